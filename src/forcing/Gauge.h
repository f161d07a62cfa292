// A meteorological gauge: name, location, elevation, at most one time series
// per forcing kind, precipitation corrections, the daily temperature ranges
// that bound the UBCWM cloud cover, and monthly normals.
//
// Initialize completes the series so that every gauge offers PRECIP,
// RAINFALL, SNOWFALL, TEMP_AVE and the three daily temperatures, aligns every
// series with the model period, checks the values and checks that the data
// the chosen methods read is there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "model/HydroUnit.h"

class CTimeSeries;
struct optStruct;

constexpr int MONTHS_IN_YEAR = 12;

class CGauge {
 public:
  CGauge(const std::string &gauge_name, double latit, double longit, double elev);
  ~CGauge();
  CGauge(const CGauge &) = delete;
  CGauge &operator=(const CGauge &) = delete;

  void SetLatitude(double lat) { _Loc.latitude = lat; }
  void SetLongitude(double lon) { _Loc.longitude = lon; }
  void SetElevation(double elev) { _elevation = elev; }
  // Keys, compared in upper case: RAINFALL_CORR, SNOWFALL_CORR, ELEVATION,
  // CLOUD_MIN_RANGE, CLOUD_MAX_RANGE, LATITUDE, LONGITUDE. Others warn.
  bool SetProperty(const std::string &prop_tag, double value);
  void SetMonthlyAveTemps(const double temps[MONTHS_IN_YEAR]);  // C, January first
  void SetMonthlyMinTemps(const double temps[MONTHS_IN_YEAR]);  // C
  void SetMonthlyMaxTemps(const double temps[MONTHS_IN_YEAR]);  // C
  void SetMonthlyPET(const double pet[MONTHS_IN_YEAR]);         // mm/d

  // Takes the series over; a second series of one kind replaces the first.
  void AddTimeSeries(CTimeSeries *pTS, forcing_type ftype);
  const CTimeSeries *GetTimeSeries(forcing_type ftype) const;  // null when absent

  void Initialize(const optStruct &Options, int UTM_zone);
  // Data series that the chosen methods read and this gauge lacks, each
  // recorded as an error by Initialize; the model stops on them.
  int GetNumMissingData() const { return _nMissingData; }

  std::string GetName() const { return _name; }
  // The command that made the gauge, for the messages of later checks.
  const InputPlace &GetInputPlace() const { return _place; }
  location GetLocation() const { return _Loc; }
  double GetElevation() const { return _elevation; }  // masl
  double GetRainfallCorr() const { return _rainfall_corr; }
  double GetSnowfallCorr() const { return _snowfall_corr; }
  double GetCloudMinRange() const { return _cloud_min_temp; }  // C
  double GetCloudMaxRange() const { return _cloud_max_temp; }  // C
  // Month 1-12.
  double GetMonthlyAveTemp(int month) const { return _aAveTemp[month - 1]; }
  double GetMonthlyMinTemp(int month) const { return _aMinTemp[month - 1]; }
  double GetMonthlyMaxTemp(int month) const { return _aMaxTemp[month - 1]; }
  double GetMonthlyAvePET(int month) const { return _aAvePET[month - 1]; }

  // Sample of model step n; 0 when the gauge has no series of that kind.
  double GetForcingValue(forcing_type ftype, int n) const;
  // Average over the model-time window [t, t + tstep); 0 without the series.
  double GetForcingValue(forcing_type ftype, double t, double tstep) const;
  // Total over the window [t - days, t) of the PRECIP series (mm), the part of
  // the window before the series' first stamp counting as no precipitation.
  double GetPrecipTotalBefore(double t, double days) const;
  // SNOWFALL / (RAINFALL + SNOWFALL) at step n, 0 when their sum is 0.
  double GetAverageSnowFrac(int n) const;

  // The diurnal temperature shape at model time t (d): -1 at 03:00, +1 at 15:00.
  static double DailyTempCorrection(double t);

 private:
  CTimeSeries *Series(forcing_type ftype) const;  // borrowed; null when absent
  void SetSeries(std::unique_ptr<CTimeSeries> pTS, forcing_type ftype);

  void CompletePrecipitation();
  void CheckRanges() const;
  bool WarnAboutForcing(bool method_uses_data, forcing_type ftype);
  void CheckMonthlyNormals(const optStruct &Options) const;
  void GenerateMinMaxAveTempFromSubdaily(const optStruct &Options);
  void GenerateAveSubdailyTempFromMinMax(const optStruct &Options);
  void GenerateMinMaxSubdailyTempFromAve(const optStruct &Options);
  // A daily pulse series from the model start over the days the run's steps cover.
  std::unique_ptr<CTimeSeries> DailySeries(forcing_type ftype, const std::vector<double> &vals,
                                           const optStruct &Options) const;

  static constexpr int NUM_FORCING_KINDS = 50;

  std::string _name;
  InputPlace _place = ScopedReaderContext::Here();
  location _Loc;
  double _elevation;  // masl
  std::vector<std::unique_ptr<CTimeSeries>> _aSeries;  // in the order added
  int _aSeriesIndex[NUM_FORCING_KINDS];                // forcing kind -> position in _aSeries, -1 when none
  double _aAveTemp[MONTHS_IN_YEAR];  // C; PARAM_UNSPECIFIED when not given
  double _aMinTemp[MONTHS_IN_YEAR];  // C
  double _aMaxTemp[MONTHS_IN_YEAR];  // C
  double _aAvePET[MONTHS_IN_YEAR];   // mm/d
  double _rainfall_corr;   // multiplier of rainfall
  double _snowfall_corr;   // multiplier of snowfall
  double _cloud_min_temp;  // C, daily range at which UBCWM cloud cover is 1
  double _cloud_max_temp;  // C, daily range at which UBCWM cloud cover is 0
  int _nMissingData = 0;
};
