#include "forcing/TimeSeries.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <new>

#include "foundation/ErrorExit.h"

namespace {

constexpr double CONSTANT_INTERVAL = ALMOST_INF;  // d; one pulse covers any model period
constexpr int CONSTANT_START_YEAR = 1900;
constexpr double SUBDAILY_LIMIT = 0.9999;  // d; shorter intervals are sub-daily
// A remainder of the duration below this fraction of a step makes no step;
// the same fraction of a step is the round-off allowed in the coverage check.
constexpr double STEP_ROUNDOFF = 0.0001;
// Round-off of model time, d: the driver runs while t < duration - TIME_ROUNDOFF,
// and window extremes are trimmed by it at both ends.
constexpr double TIME_ROUNDOFF = 0.0001;

// Steps of tstep in duration (d, d); stops when that is no usable count.
int CountSteps(double tstep, double duration) {
  const double steps = duration / tstep - STEP_ROUNDOFF;
  ExitGracefullyIf(!(tstep > 0.0) || !(std::fabs(steps) < INT_MAX - 2.0),
                   "CTimeSeries::Resample: bad # of samples", EXIT_RUNTIME_FAULT);
  return static_cast<int>(std::ceil(steps));
}

// Samples an input series needs: one for every step the driver runs
// (the forcings of model time 0 are read even when the run has no step).
int CountInputSteps(double tstep, double duration) {
  const int count = CountSteps(tstep, duration);
  const double driver_steps = std::ceil((duration - TIME_ROUNDOFF) / tstep);
  return std::max({count, static_cast<int>(std::max(driver_steps, 0.0)), 1});
}

}  // namespace

int CTimeSeries::NumInputSamples(double tstep, double duration) { return CountInputSteps(tstep, duration); }

// ---- construction ------------------------------------------------------------

CTimeSeries::CTimeSeries(const std::string &name, const std::string &tag, double value)
    : CTimeSeriesABC(TS_REGULAR, name, tag, ""),
      first_day(0.0),
      first_year(CONSTANT_START_YEAR),
      series_interval(CONSTANT_INTERVAL),
      values(2, value),
      sample_interval(0.0),
      subdaily(false),
      model_offset(0.0),
      is_pulse(true),
      is_constant(true),
      is_forcing_input(false) {}

CTimeSeries::CTimeSeries(const std::string &name, const std::string &tag, const std::string &filename,
                         double start_day, int start_year, double interval, const double *vals, int num_vals,
                         bool is_pulse_type)
    : CTimeSeries(name, tag, filename, start_day, start_year, interval, num_vals, is_pulse_type) {
  // The blank series has checked num_vals and holds that many values.
  ExitGracefullyIf(vals == nullptr, "CTimeSeries: Constructor: no values given", EXIT_RUNTIME_FAULT);
  std::copy(vals, vals + num_vals, values.begin());
}

CTimeSeries::CTimeSeries(const std::string &name, const std::string &tag, const std::string &filename,
                         double start_day, int start_year, double interval, const std::vector<double> &vals,
                         bool is_pulse_type)
    : CTimeSeries(name, tag, filename, start_day, start_year, interval, vals.data(),
                  static_cast<int>(vals.size()), is_pulse_type) {}

CTimeSeries::CTimeSeries(const std::string &name, const std::string &tag, const std::string &filename,
                         double start_day, int start_year, double interval, int num_vals, bool is_pulse_type)
    : CTimeSeriesABC(TS_REGULAR, name, tag, filename),
      first_day(start_day),
      first_year(start_year),
      series_interval(interval),
      sample_interval(0.0),
      subdaily(interval < SUBDAILY_LIMIT),
      model_offset(0.0),
      is_pulse(is_pulse_type),
      is_constant(false),
      is_forcing_input(false) {
  ExitGracefullyIf(num_vals <= 0, "CTimeSeries: Constructor: no entries in time series", EXIT_BAD_INPUT);
  ExitGracefullyIf(!(interval > 0.0), "CTimeSeries: Constructor: negative time interval is not allowed",
                   EXIT_BAD_INPUT);
  try {
    values.assign(static_cast<size_t>(std::max(num_vals, 0)), BLANK_DATA);
  } catch (const std::bad_alloc &) {
    ExitGracefully("CTimeSeries: Constructor", EXIT_NO_MEMORY);
  }
}

CTimeSeries::CTimeSeries(const std::string &name, const CTimeSeries &t)
    : CTimeSeriesABC(name, t),
      first_day(t.first_day),
      first_year(t.first_year),
      series_interval(t.series_interval),
      sample_interval(0.0),
      subdaily(t.subdaily),
      model_offset(0.0),
      is_pulse(t.is_pulse),
      is_constant(t.is_constant),
      is_forcing_input(false) {
  try {
    values = t.values;
  } catch (const std::bad_alloc &) {
    ExitGracefully("CTimeSeries copy constructor", EXIT_NO_MEMORY);
  }
}

// ---- alignment and resampling ------------------------------------------------

void CTimeSeries::Initialize(double model_start_day, int model_start_year, double model_duration,
                             double timestep, bool is_observation) {
  is_forcing_input = !is_observation;
  // The constant series has its value for any dates, also before its nominal start.
  model_offset =
      is_constant ? 0.0 : model_start_day - first_day + DaysBetweenYearStarts(first_year, model_start_year);

  if (is_observation) {  // gaps allowed; the extra step holds the end of the run
    Resample(timestep, model_duration + timestep);
    return;
  }

  const int num_steps = CountInputSteps(timestep, model_duration);
  if (!is_constant) {
    const double length = GetNumValues() * series_interval;
    // The whole window of the last step must lie inside the data, so that no
    // sample of an input series is blank.
    const double last_window_end = num_steps * timestep;
    auto stop = [&](const std::string &message) {
      std::cout << " Time series " << GetName() << std::endl;
      std::cout << "  time series start day, year, duration :" << first_day << "," << first_year << " "
                << length << std::endl;
      std::cout << "  model start day, year, duration :" << model_start_day << "," << model_start_year << " "
                << model_duration << std::endl;
      StopForCoverage(message, first_day, first_year, length, model_start_day, model_start_year,
                      last_window_end);
    };
    if (model_offset > length) {
      stop(
          "CTimeSeries::Initialize: time series forcing data not available for entire model simulation duration");
    }
    if (model_offset + last_window_end > length + STEP_ROUNDOFF * timestep) {
      stop(
          "CTimeSeries::Initialize: time series forcing data not available at end of model simulation");
    }
    if (model_offset < 0.0 || first_year > model_start_year) {
      stop(
          "CTimeSeries::Initialize: time series forcing data not available at beginning of model simulation");
    }
  }
  InitializeResample(is_pulse ? num_steps : num_steps + 1, timestep);
  FillSamples();
}

void CTimeSeries::Resample(const double &tstep, const double &model_duration) {
  const int count = CountSteps(tstep, model_duration);
  InitializeResample(is_pulse ? count : count + 1, tstep);
  FillSamples();
}

void CTimeSeries::InitializeResample(int nSampVal, double sampInterval) {
  ExitGracefullyIf(nSampVal <= 0, "CTimeSeries::Resample: bad # of samples", EXIT_RUNTIME_FAULT);
  sample_interval = sampInterval;
  try {
    sampled_values.assign(static_cast<size_t>(std::max(nSampVal, 0)), BLANK_DATA);
  } catch (const std::bad_alloc &) {
    ExitGracefully("CTimeSeries::Resample", EXIT_NO_MEMORY);
  }
}

void CTimeSeries::FillSamples() {
  for (size_t i = 0; i < sampled_values.size(); i++) {
    const double t = static_cast<double>(i) * sample_interval;  // no drift over long runs
    sampled_values[i] = is_pulse ? GetAvgValue(t, sample_interval) : GetValue(t);
  }
}

// ---- queries ---------------------------------------------------------------------

double CTimeSeries::GetTime(int n) const { return n * series_interval; }

double CTimeSeries::GetValue(int n) const {
  ExitGracefullyIf(n < 0 || n >= GetNumValues(),
                   "CTimeSeries::GetValue: no value " + std::to_string(n) + " in time series " + GetName(),
                   EXIT_RUNTIME_FAULT);
  return values[static_cast<size_t>(n)];
}

int CTimeSeries::GetTimeIndex(const double &t_loc) const {
  double idx = std::floor(t_loc / series_interval);
  const double last = GetNumValues() - 1;
  if (!(idx > 0.0)) {
    idx = 0.0;
  }  // also a NaN time
  if (idx > last) {
    idx = last;
  }
  return static_cast<int>(idx);
}

double CTimeSeries::InterpolatedValue(double t_loc) const {
  const int n = GetTimeIndex(t_loc);
  if (t_loc <= 0.0 || n == GetNumValues() - 1) {
    return values[static_cast<size_t>(n)];
  }
  const double v0 = values[static_cast<size_t>(n)];
  const double v1 = values[static_cast<size_t>(n) + 1];
  return v0 + (t_loc - n * series_interval) / series_interval * (v1 - v0);
}

double CTimeSeries::GetValue(const double &t) const {
  const double t_loc = t + model_offset;
  if (is_pulse) {
    return values[static_cast<size_t>(GetTimeIndex(t_loc))];
  }
  return InterpolatedValue(t_loc);
}

double CTimeSeries::GetAvgValue(const double &t, const double &tstep) const {
  const double t_loc = t + model_offset;
  if (t_loc < 0.0 || t_loc >= GetNumValues() * series_interval) {
    return BLANK_DATA;
  }
  if (!is_pulse) {
    ExitGracefully("CTimeSeries::GetAvgValue (non-pulse)", EXIT_STUB_CALLED);
    return BLANK_DATA;
  }
  const int j = GetTimeIndex(t_loc);
  const int k = GetTimeIndex(t_loc + tstep);
  if (j == k) {
    return values[static_cast<size_t>(j)];
  }

  // Each pulse weighted by its overlap with the window; past the end of the
  // data the last pulse is taken as continuing. The overlaps add up to tstep;
  // dividing by their computed sum keeps the average within the range of its
  // pulses despite the round-off of long series times.
  const double first_overlap = (j + 1) * series_interval - t_loc;
  const double last_overlap = t_loc + tstep - k * series_interval;
  double sum = values[static_cast<size_t>(j)] * first_overlap;
  double overlap = first_overlap;
  for (int n = j + 1; n < k; n++) {
    sum += values[static_cast<size_t>(n)] * series_interval;
    overlap += series_interval;
  }
  sum += values[static_cast<size_t>(k)] * last_overlap;
  overlap += last_overlap;
  return overlap > 0.0 ? sum / overlap : values[static_cast<size_t>(j)];
}

double CTimeSeries::GetMinValue(const double &t, const double &tstep) const {
  const double t_loc = t + model_offset;
  // Trimmed so that a window ending on a pulse boundary leaves the next pulse out.
  const int j = GetTimeIndex(t_loc + TIME_ROUNDOFF);
  const int k = GetTimeIndex(t_loc + tstep - TIME_ROUNDOFF);
  if (!is_pulse) {
    ExitGracefully("CTimeSeries::GetMinValue (non-pulse)", EXIT_STUB_CALLED);
    return BLANK_DATA;
  }
  if (j == k) {
    return values[static_cast<size_t>(j)];
  }
  double vmin = ALMOST_INF;
  for (int n = std::min(j, k); n <= std::max(j, k); n++) {
    vmin = std::min(vmin, values[static_cast<size_t>(n)]);
  }
  return vmin;
}

double CTimeSeries::GetMaxValue(const double &t, const double &tstep) const {
  const double t_loc = t + model_offset;
  const int j = GetTimeIndex(t_loc + TIME_ROUNDOFF);
  const int k = GetTimeIndex(t_loc + tstep - TIME_ROUNDOFF);
  if (!is_pulse) {
    ExitGracefully("CTimeSeries::GetMaxValue (non-pulse)", EXIT_STUB_CALLED);
    return BLANK_DATA;
  }
  if (j == k) {
    return values[static_cast<size_t>(j)];
  }
  double vmax = -ALMOST_INF;
  for (int n = std::min(j, k); n <= std::max(j, k); n++) {
    vmax = std::max(vmax, values[static_cast<size_t>(n)]);
  }
  return vmax;
}

double CTimeSeries::GetSampledValue(int nn) const {
  if (nn >= 0 && nn < GetNumSampledValues()) {
    return sampled_values[static_cast<size_t>(nn)];
  }
  // Coverage is checked at initialisation, so only a faulty caller gets here
  // for an input series; observations read their missing steps as blank.
  ExitGracefullyIf(is_forcing_input,
                   "CTimeSeries::GetSampledValue: step " + std::to_string(nn) +
                       " lies outside the samples of time series " + GetName(),
                   EXIT_RUNTIME_FAULT);
  return BLANK_DATA;
}

double CTimeSeries::GetSampledTime(int nn) const { return nn * sample_interval; }

double CTimeSeries::GetModelledValue(const double &t, ts_type obs_type) const {
  if (obs_type == TS_REGULAR) {
    return GetAvgValue(t, sample_interval);
  }
  return InterpolatedValue(t + model_offset);
}

void CTimeSeries::SetValue(int n, const double &val) {
  ExitGracefullyIf(n < 0 || n >= GetNumValues(), "CTimeSeries::SetValue: Overwriting array allocation",
                   EXIT_BAD_INPUT);
  values[static_cast<size_t>(n)] = val;
}

void CTimeSeries::SetSampledValue(int nn, const double &val) {
  ExitGracefullyIf(nn < 0 || nn >= GetNumSampledValues(),
                   "CTimeSeries::SetSampledValue: Overwriting array allocation", EXIT_BAD_INPUT);
  sampled_values[static_cast<size_t>(nn)] = val;
}

std::unique_ptr<CTimeSeries> CTimeSeries::Sum(const CTimeSeries *pTS1, const CTimeSeries *pTS2,
                                              const std::string &name) {
  ExitGracefullyIf(pTS1 == nullptr || pTS2 == nullptr, "CTimeSeries::Sum: NULL time series",
                   EXIT_RUNTIME_FAULT);
  ExitGracefullyIf(pTS1->first_day != pTS2->first_day || pTS1->first_year != pTS2->first_year,
                   "CTimeSeries::Sum: time series must have same start date", EXIT_BAD_INPUT);
  ExitGracefullyIf(pTS1->series_interval != pTS2->series_interval,
                   "CTimeSeries::Sum: time series must have same interval", EXIT_BAD_INPUT);
  ExitGracefullyIf(pTS1->GetNumValues() != pTS2->GetNumValues(),
                   "CTimeSeries::Sum: time series must have same number of data points", EXIT_BAD_INPUT);
  std::vector<double> sum(pTS1->values.size());
  for (int i = 0; i < pTS1->GetNumValues(); i++) {
    sum[static_cast<size_t>(i)] = pTS1->GetValue(i) + pTS2->GetValue(i);
  }
  auto pSum = std::make_unique<CTimeSeries>(name, "", "", pTS1->first_day, pTS1->first_year,
                                            pTS1->series_interval, sum, pTS1->is_pulse);
  pSum->is_constant = pTS1->is_constant && pTS2->is_constant;
  return pSum;
}
