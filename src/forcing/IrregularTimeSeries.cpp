/*
 * Turns stamped observations into model times and answers queries by position, by time window or
 * by sample number. The constructor copies values, days and years; Initialize derives the parallel
 * array times from them, along with the start and length of the run of samples. Window and sample
 * queries rest on that state, so Initialize has to come first: before it, windows are empty and no
 * sample exists. GetValue needs just the constructor.
 */
#include "forcing/IrregularTimeSeries.h"

#include <algorithm>
#include <new>

#include "foundation/ErrorExit.h"

CIrregularTimeSeries::CIrregularTimeSeries(const std::string &name, const std::string &tag,
                                           const std::string &filename, const double *vals,
                                           const double *ObsDays, const int *ObsYears, int numObs)
    : CTimeSeriesABC(TS_IRREGULAR, name, tag, filename),
      first_in_period(-1),
      num_in_period(0),
      is_forcing_input(false) {
  ExitGracefullyIf(numObs <= 0, "CIrregularTimeSeries: Constructor: no entries in time series",
                   EXIT_BAD_INPUT);
  // Keeps a zero or negative count away from the pointer arithmetic below, should the check above
  // return.
  if (numObs <= 0) {
    return;
  }
  ExitGracefullyIf(vals == nullptr || ObsDays == nullptr || ObsYears == nullptr,
                   "CIrregularTimeSeries: Constructor: no values given", EXIT_RUNTIME_FAULT);
  try {
    values.assign(vals, vals + numObs);
    days.assign(ObsDays, ObsDays + numObs);
    years.assign(ObsYears, ObsYears + numObs);
  } catch (const std::bad_alloc &) {
    ExitGracefully("CIrregularTimeSeries: Constructor", EXIT_NO_MEMORY);
  }
}

void CIrregularTimeSeries::Initialize(double model_start_day, int model_start_year, double model_duration,
                                      double /*timestep*/, bool is_observation) {
  is_forcing_input = !is_observation;
  try {
    times.assign(values.size(), 0.0);
  } catch (const std::bad_alloc &) {
    ExitGracefully("CIrregularTimeSeries: Initialize", EXIT_NO_MEMORY);
  }
  // Found afresh, so that a second initialisation does not count twice.
  first_in_period = -1;
  num_in_period = 0;
  for (size_t i = 0; i < times.size(); i++) {
    // A stamp at day 5.5 of the year after a start on day 90, with 365 days between the year
    // starts, gives 5.5 - 90 + 365 = 280.5.
    times[i] = days[i] - model_start_day + DaysBetweenYearStarts(model_start_year, years[i]);
    // Times -2, 1, 4, 10 with a duration of 10 give first_in_period 1 and num_in_period 2, so
    // samples 0 and 1 sit at positions 1 and 2. A start and a count can describe the samples
    // because the stamps ascend; unsorted stamps would break the run.
    if (times[i] >= 0.0 && first_in_period == -1) {
      first_in_period = static_cast<int>(i);
    }
    if (times[i] >= 0.0 && times[i] < model_duration) {
      num_in_period++;
    }
  }
  // An observation series may miss the simulation entirely, a forcing input may not. The earliest
  // stamp is searched for, so the message does not depend on the stored order.
  if (!is_observation && num_in_period < 1) {
    // The constructor refused a series without stamps.
    const auto bounds = std::minmax_element(times.begin(), times.end());
    const size_t first = static_cast<size_t>(bounds.first - times.begin());
    StopForCoverage(
        "CIrregularTimeSeries::Initialize: time series data not available during model simulation",
        days[first], years[first], *bounds.second - *bounds.first, model_start_day, model_start_year,
        model_duration);
  }
}

double CIrregularTimeSeries::GetTime(int n) const {
  // times is empty until Initialize has run, so before that every n is refused.
  ExitGracefullyIf(n < 0 || n >= static_cast<int>(times.size()),
                   "CIrregularTimeSeries::GetTime: no time " + std::to_string(n) + " in time series " +
                       GetName() + " (is it initialised?)",
                   EXIT_RUNTIME_FAULT);
  return times[static_cast<size_t>(n)];
}

double CIrregularTimeSeries::GetValue(int n) const {
  ExitGracefullyIf(
      n < 0 || n >= GetNumValues(),
      "CIrregularTimeSeries::GetValue: no value " + std::to_string(n) + " in time series " + GetName(),
      EXIT_RUNTIME_FAULT);
  return values[static_cast<size_t>(n)];
}

namespace {

// Observations at model times within the closed window [t, t + tstep].
template <class Visit>
int VisitWindow(const std::vector<double> &times, const std::vector<double> &values, double t, double tstep,
                Visit visit) {
  // No match, or empty times, gives 0, which the callers turn into BLANK_DATA.
  int count = 0;
  for (size_t i = 0; i < times.size(); i++) {
    if (times[i] >= t && times[i] <= t + tstep) {
      visit(values[i]);
      count++;
    }
  }
  return count;
}

}  // namespace

double CIrregularTimeSeries::GetAvgValue(const double &t, const double &tstep) const {
  double sum = 0.0;
  // A plain mean, not weighted by the time between observations: 2 and 6 give 4 wherever they lie
  // in the window.
  const int count = VisitWindow(times, values, t, tstep, [&](double v) { sum += v; });
  return count == 0 ? BLANK_DATA : sum / count;
}

double CIrregularTimeSeries::GetMinValue(const double &t, const double &tstep) const {
  double vmin = ALMOST_INF;
  const int count = VisitWindow(times, values, t, tstep, [&](double v) { vmin = std::min(vmin, v); });
  // The count decides, so the starting ALMOST_INF is not handed out for an empty window.
  return count == 0 ? BLANK_DATA : vmin;
}

double CIrregularTimeSeries::GetMaxValue(const double &t, const double &tstep) const {
  double vmax = -ALMOST_INF;
  const int count = VisitWindow(times, values, t, tstep, [&](double v) { vmax = std::max(vmax, v); });
  return count == 0 ? BLANK_DATA : vmax;
}

// Position of sample nn in the stored order, or -1 when there is none.
int CIrregularTimeSeries::SampleIndex(int nn) const {
  // An observation past the end of the simulation can set first_in_period; num_in_period is then 0
  // and each nn is refused.
  if (first_in_period < 0 || nn < 0 || nn >= num_in_period) {
    return -1;
  }
  return first_in_period + nn;
}

double CIrregularTimeSeries::GetSampledValue(int nn) const {
  const int i = SampleIndex(nn);
  if (i >= 0) {
    return values[static_cast<size_t>(i)];
  }
  // A missing forcing value is an error, while a missing observation is reported as BLANK_DATA.
  ExitGracefullyIf(is_forcing_input,
                   "CIrregularTimeSeries::GetSampledValue: observation " + std::to_string(nn) +
                       " lies outside the model period of time series " + GetName(),
                   EXIT_RUNTIME_FAULT);
  return BLANK_DATA;
}

double CIrregularTimeSeries::GetSampledTime(int nn) const {
  const int i = SampleIndex(nn);
  // Unlike a missing value, a missing time is an error for observation series too.
  ExitGracefullyIf(i < 0,
                   "CIrregularTimeSeries::GetSampledTime: observation " + std::to_string(nn) +
                       " lies outside the model period of time series " + GetName(),
                   EXIT_RUNTIME_FAULT);
  return i < 0 ? BLANK_DATA : times[static_cast<size_t>(i)];
}
