// Regular time series: values at a fixed interval from a first stamp.
//
// A pulse series holds value i over the series-time span
// [i * interval, (i + 1) * interval) (period totals or averages such as daily
// precipitation); a point series has value i at the instant i * interval and
// is interpolated linearly in between (inflow hydrographs).
//
// Series time = model time + model offset, days since the first stamp.
//
// Samples: after Initialize, sample n is the series over model step n, the
// time-weighted average of the pulses over [n dt, (n + 1) dt) for a pulse
// series, the value at n dt for a point series (which gets one sample more,
// the instant at the end of the run). An input series has a sample for every
// step the driver runs, and at least one (the forcings of model time 0).
//
// Coverage: a series used as input (not an observation) must cover the
// whole window of the last model step; Initialize stops the run otherwise,
// so an input series never hands BLANK_DATA to the model as a value. A read
// past its last sample is a fault in the caller and stops the run.
// Observations may have gaps: their windows without data read BLANK_DATA.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "forcing/TimeSeriesABC.h"
#include "foundation/Forcings.h"

class CParser;

// At most this many series share one :MultiData block or one tb0 file.
constexpr int MAX_MULTIDATA = 10;

class CTimeSeries : public CTimeSeriesABC {
 public:
  // Constant: the value at every time and for any model dates.
  CTimeSeries(const std::string &name, const std::string &tag, double value);
  // From an array of num_vals values, the first stamped at start_day of
  // start_year; interval in days.
  CTimeSeries(const std::string &name, const std::string &tag, const std::string &filename, double start_day,
              int start_year, double interval, const double *vals, int num_vals, bool is_pulse);
  CTimeSeries(const std::string &name, const std::string &tag, const std::string &filename, double start_day,
              int start_year, double interval, const std::vector<double> &vals, bool is_pulse);
  // Blank: num_vals values of BLANK_DATA, to be filled with SetValue (the
  // modelled companion of an observation).
  CTimeSeries(const std::string &name, const std::string &tag, const std::string &filename, double start_day,
              int start_year, double interval, int num_vals, bool is_pulse);
  // Copy under a new name: values and dates of t, no samples, offset 0.
  CTimeSeries(const std::string &name, const CTimeSeries &t);
  ~CTimeSeries() override = default;

  void Initialize(double model_start_day, int model_start_year, double model_duration, double timestep,
                  bool is_observation) override;

  double GetInterval() const override { return series_interval; }
  double GetTime(int n) const override;  // series time of value n, d
  double GetValue(int n) const override;
  int GetNumValues() const override { return static_cast<int>(values.size()); }

  double GetAvgValue(const double &t, const double &tstep) const override;
  double GetMinValue(const double &t, const double &tstep) const override;
  double GetMaxValue(const double &t, const double &tstep) const override;

  double GetSampledValue(int nn) const override;
  double GetSampledTime(int nn) const override;
  double GetSampledInterval() const override { return sample_interval; }
  int GetNumSampledValues() const override { return static_cast<int>(sampled_values.size()); }

  double GetStartDay() const { return first_day; }
  int GetStartYear() const { return first_year; }
  bool IsPulseType() const { return is_pulse; }
  bool IsDaily() const { return !subdaily; }
  double GetModelOffset() const { return model_offset; }  // series time of the model start, d

  // Value at model time t: the covering pulse, or the interpolated point
  // value; before the first stamp the first value, after the last the last.
  double GetValue(const double &t) const;

  // Index of the stored value covering series time t_loc, clamped to the data.
  int GetTimeIndex(const double &t_loc) const;

  // Samples on step tstep over model_duration (both d).
  void Resample(const double &tstep, const double &model_duration);
  // Room for nSampVal samples at sampInterval, all BLANK_DATA; the model
  // offset is kept.
  void InitializeResample(int nSampVal, double sampInterval);

  // Value of this modelled companion to set against an observation of the
  // given kind at model time t.
  double GetModelledValue(const double &t, ts_type obs_type) const;

  void SetValue(int n, const double &val);
  void SetSampledValue(int nn, const double &val);

  // Element-wise sum of two series with the same start, interval and count;
  // the caller owns the result.
  static std::unique_ptr<CTimeSeries> Sum(const CTimeSeries *pTS1, const CTimeSeries *pTS2,
                                          const std::string &name);

  // Samples an input series holds once initialised: one for every step the
  // driver runs over the duration, and at least one. Durations in days.
  static int NumInputSamples(double tstep, double duration);

  // ---- readers (the caller owns what they return) --------------------------
  // The body of a single-series data block: a header line (dated
  // "yyyy-mm-dd hh:mm:ss interval N" or legacy "N start_day year interval"),
  // N values on any number of lines, and a closing line that is skipped.
  // With shift_to_period_ending the start moves one interval later.
  static std::unique_ptr<CTimeSeries> Parse(CParser *p, bool is_pulse, const std::string &name,
                                            const std::string &tag, bool shift_to_period_ending);
  // The body of a :MultiData block: header, :Parameters (one forcing keyword
  // per column, at most MAX_MULTIDATA), :Units, N rows, :EndMultiData.
  // Sets nSeries and aTypes[0 .. nSeries - 1].
  static std::vector<std::unique_ptr<CTimeSeries>> ParseMultiple(CParser *p, int &nSeries, forcing_type *aTypes,
                                                                 bool is_pulse);
  // A whole EnSim tb0 file: one pulse series per :ColumnName; none (and
  // nSeries 0) when the file ends before :EndHeader.
  static std::vector<std::unique_ptr<CTimeSeries>> ParseEnsimTb0(const std::string &filename, int &nSeries,
                                                                 forcing_type *aTypes);

 private:
  double first_day;                    // Julian day of the first stamp, with fraction
  int first_year;                      // year of the first stamp
  double series_interval;              // d between stored values, > 0
  std::vector<double> values;          // the stored values, never empty
  std::vector<double> sampled_values;  // one per model step; empty until resampled
  double sample_interval;              // d between samples
  bool subdaily;                       // interval shorter than 0.9999 d
  double model_offset;                 // d from the first stamp to the model start
  bool is_pulse;
  bool is_constant;       // the constant series: no alignment, no checks
  bool is_forcing_input;  // last initialised as input, not as an observation

  double InterpolatedValue(double t_loc) const;  // linear between stamps, at series time
  void FillSamples();                            // every sample from the stored values
};
