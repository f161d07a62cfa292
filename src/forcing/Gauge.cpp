/*
 * Keeps one gauge's series in the order they were added and finds them through a table from
 * forcing kind to position. Reads go through Series, which yields null for an absent kind, so the
 * numeric queries answer 0 rather than fail. Writes go through SetSeries, which takes ownership
 * and leaves the other kinds' positions unchanged. Initialize, which completes and aligns the
 * series, has to run before values are read by model step.
 */
#include "forcing/Gauge.h"

#include <algorithm>
#include <cmath>

#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"

CGauge::CGauge(const std::string &gauge_name, double latit, double longit, double elev)
    : _name(gauge_name),
      _elevation(elev),
      _rainfall_corr(1.0),
      _snowfall_corr(1.0),
      _cloud_min_temp(-20.0),
      _cloud_max_temp(40.0) {
  _Loc.latitude = latit;
  _Loc.longitude = longit;
  // -1 marks a kind without a series. The normals start as PARAM_UNSPECIFIED so that
  // CheckMonthlyNormals can tell a month never given from a true 0.
  std::fill(std::begin(_aSeriesIndex), std::end(_aSeriesIndex), -1);
  std::fill(std::begin(_aAveTemp), std::end(_aAveTemp), PARAM_UNSPECIFIED);
  std::fill(std::begin(_aMinTemp), std::end(_aMinTemp), PARAM_UNSPECIFIED);
  std::fill(std::begin(_aMaxTemp), std::end(_aMaxTemp), PARAM_UNSPECIFIED);
  std::fill(std::begin(_aAvePET), std::end(_aAvePET), PARAM_UNSPECIFIED);
}

// Defined here because the header only forward-declares CTimeSeries, and deleting the owned series
// needs the full type.
CGauge::~CGauge() = default;

bool CGauge::SetProperty(const std::string &prop_tag, double value) {
  const std::string label = StringToUppercase(prop_tag);
  if (label == "RAINFALL_CORR") {
    _rainfall_corr = value;
  } else if (label == "SNOWFALL_CORR") {
    _snowfall_corr = value;
  } else if (label == "ELEVATION") {
    _elevation = value;
  } else if (label == "CLOUD_MIN_RANGE") {
    _cloud_min_temp = value;
  } else if (label == "CLOUD_MAX_RANGE") {
    _cloud_max_temp = value;
  } else if (label == "LATITUDE") {
    _Loc.latitude = value;
  } else if (label == "LONGITUDE") {
    _Loc.longitude = value;
  } else {
    WriteWarning("CGauge::SetProperty: unrecognized gauge property " + prop_tag, false);
    return false;
  }
  return true;
}

void CGauge::SetMonthlyAveTemps(const double temps[MONTHS_IN_YEAR]) {
  std::copy(temps, temps + MONTHS_IN_YEAR, _aAveTemp);
}
void CGauge::SetMonthlyMinTemps(const double temps[MONTHS_IN_YEAR]) {
  std::copy(temps, temps + MONTHS_IN_YEAR, _aMinTemp);
}
void CGauge::SetMonthlyMaxTemps(const double temps[MONTHS_IN_YEAR]) {
  std::copy(temps, temps + MONTHS_IN_YEAR, _aMaxTemp);
}
void CGauge::SetMonthlyPET(const double pet[MONTHS_IN_YEAR]) { std::copy(pet, pet + MONTHS_IN_YEAR, _aAvePET); }

void CGauge::AddTimeSeries(CTimeSeries *pTS, forcing_type ftype) {
  // A null stored in a slot would be dereferenced by the loops over _aSeries in Initialize and
  // CheckRanges.
  ExitGracefullyIf(pTS == nullptr, "AddTempTimeSeries::NULL time series added", EXIT_BAD_INPUT);
  SetSeries(std::unique_ptr<CTimeSeries>(pTS), ftype);
}

void CGauge::SetSeries(std::unique_ptr<CTimeSeries> pTS, forcing_type ftype) {
  // Kinds outside the table (none of the readers makes one) would index past it.
  ExitGracefullyIf(ftype < 0 || ftype >= NUM_FORCING_KINDS, "CGauge::AddTimeSeries: invalid forcing type",
                   EXIT_RUNTIME_FAULT);
  if (pTS != nullptr) { pTS->SetOwner("gauge " + _name); }
  const int i = _aSeriesIndex[ftype];
  if (i >= 0) {
    // The old series is destroyed here, so pointers to it obtained earlier from Series or
    // GetTimeSeries dangle.
    _aSeries[static_cast<size_t>(i)] = std::move(pTS);
  } else {
    _aSeries.push_back(std::move(pTS));
    _aSeriesIndex[ftype] = static_cast<int>(_aSeries.size()) - 1;
  }
}

CTimeSeries *CGauge::Series(forcing_type ftype) const {
  if (ftype < 0 || ftype >= NUM_FORCING_KINDS) { return nullptr; }
  const int i = _aSeriesIndex[ftype];
  return i < 0 ? nullptr : _aSeries[static_cast<size_t>(i)].get();
}

const CTimeSeries *CGauge::GetTimeSeries(forcing_type ftype) const { return Series(ftype); }

double CGauge::GetForcingValue(forcing_type ftype, int n) const {
  const CTimeSeries *pTS = Series(ftype);
  return pTS == nullptr ? 0.0 : pTS->GetSampledValue(n);
}

double CGauge::GetForcingValue(forcing_type ftype, double t, double tstep) const {
  const CTimeSeries *pTS = Series(ftype);
  return pTS == nullptr ? 0.0 : pTS->GetAvgValue(t, tstep);
}

double CGauge::GetPrecipTotalBefore(double t, double days) const {
  const CTimeSeries *pTS = Series(PRECIP);
  if (pTS == nullptr) { return 0.0; }
  double start = t - days;  // model time
  // Before the first stamp there is no precipitation on record.
  const double first_stamp = -pTS->GetModelOffset();
  // With t = 3, days = 5 and a first stamp at -1, start moves from -2 to -1 and 4 days are
  // covered.
  if (start < first_stamp) { start = first_stamp; }
  const double covered = t - start;  // d
  // Holds when t is at or before the first stamp; the negated form also catches NaN.
  if (!(covered > 0.0)) { return 0.0; }
  // Mean rate (mm/d) times days gives mm.
  return pTS->GetAvgValue(start, covered) * covered;
}

double CGauge::GetAverageSnowFrac(int n) const {
  const double rain = GetForcingValue(RAINFALL, n);
  const double snow = GetForcingValue(SNOWFALL, n);
  // Avoids 0/0 on a dry step.
  return (rain + snow) == 0.0 ? 0.0 : snow / (rain + snow);
}

// The factor is 2 pi, a period of one day, so whole days in t drop out.
double CGauge::DailyTempCorrection(double t) { return -std::cos(6.2831853071796 * (t - 0.125)); }
