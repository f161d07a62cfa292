// One step of a custom output: a sample of every unit gathered into its
// buffer and, when the step ends the period, one row of the statistics.
#include <cmath>
#include <string>

#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Options.h"
#include "model/HRUGroup.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "routing/SubBasin.h"

namespace {
constexpr double MG_PER_L_PER_MASS_PER_MM = 1.0e6;  // mass per area = 1e-6 x mg/l x mm
constexpr double DRY_STORE = 1.0e-6;                // mm; no concentration in a store this empty
}  // namespace

void CCustomOutput::WriteCustomOutput(const time_struct &tt, const optStruct &Options) {
  if (Options.output_format == OUTPUT_ENSIM) {
    WriteEnSimCustomOutput(tt, Options);
  } else {
    WriteCSVCustomOutput(tt, Options);
  }
}

void CCustomOutput::WriteCSVCustomOutput(const time_struct &tt, const optStruct &Options) {
  WriteRow(tt, Options, false, ',');
}

void CCustomOutput::WriteEnSimCustomOutput(const time_struct &tt, const optStruct &Options) {
  WriteRow(tt, Options, true, ' ');
}

namespace {
// A day holds the steps that start in it (days counted in model time from
// the start). Step n runs from (n - 1) dt to n dt; its ends come from the
// step count, not from the running sum of the steps, and the slack lets an
// end that falls on a whole day by rounding count as on it.
struct StepSpan {
  double start, end;
};
StepSpan SpanOfStep(long long n, double dt) { return {static_cast<double>(n - 1) * dt, static_cast<double>(n) * dt}; }
double DayOf(double t, double dt) { return std::floor(t + 1.0e-6 * dt); }
}  // namespace

bool CCustomOutput::PeriodEnds(const time_struct &tt, const optStruct &Options) const {
  switch (_timeAgg) {
    case DAILY: {
      // The first step that ends at or after the end of its day closes it.
      const StepSpan step = SpanOfStep(_stepsTaken, Options.timestep);
      return DayOf(step.end, Options.timestep) > DayOf(step.start, Options.timestep);
    }
    case MONTHLY:
    case YEARLY: {
      // The first step that ends in a new month (year) ends the period, so a
      // step over a day closes it as a daily one does, and the later steps
      // of the 1st stay in the new period.
      time_struct start;
      JulianConvert(tt.model_time - Options.timestep, Options.julian_start_day, Options.julian_start_year, start);
      if (start.year != tt.year) { return true; }
      return _timeAgg == MONTHLY && start.month != tt.month;
    }
    case CONTINUOUS: return true;
    default: return false;
  }
}

// The day before the step's end names the period that ends; steps shorter
// than a day name the day they started in, so that no two days share a date;
// a step over a day names its start for a month or a year.
double CCustomOutput::LabelTime(const time_struct &tt, const optStruct &Options) const {
  const double dt = Options.timestep;
  if (_timeAgg != DAILY) { return tt.model_time - Max(1.0, dt); }
  if (dt >= 1.0) { return tt.model_time - 1.0; }
  return DayOf(SpanOfStep(_stepsTaken, dt).start, dt);
}

double CCustomOutput::Sample(int k) const {
  if (_isConcentration) {  // BY_HRU alone, checked at initialisation
    const CHydroUnit &HRU = *_pModel->GetHydroUnit(k);
    const double water = HRU.GetStateVarValue(_waterIndex);
    if (std::fabs(water) <= DRY_STORE) { return 0.0; }
    return HRU.GetStateVarValue(_svIndex) / water * MG_PER_L_PER_MASS_PER_MM;
  }
  const bool state = _varKind == VAR_STATE_VAR;
  switch (_spaceAgg) {
    case BY_HRU: {
      const CHydroUnit &HRU = *_pModel->GetHydroUnit(k);
      return state ? HRU.GetStateVarValue(_svIndex) : HRU.GetForcing(_forcingName);
    }
    case BY_BASIN: {
      const CSubBasin &basin = *_pModel->GetSubBasin(k);
      return state ? basin.GetAvgStateVar(_svIndex) : basin.GetAvgForcing(_forcingName);
    }
    case ENTIRE_WATERSHED: return state ? _pModel->GetAvgStateVar(_svIndex) : _pModel->GetAvgForcing(_forcingName);
    case BY_HRU_GROUP: {
      const CHRUGroup &group = *_pModel->GetHRUGroup(k);
      return state ? group.GetAvgStateVar(_svIndex) : group.GetAvgForcing(_forcingName);
    }
    case BY_HRU_IN_GROUP: {
      const CHydroUnit &HRU = *_pModel->GetHRUGroup(_groupIndex)->GetHRU(k);
      return state ? HRU.GetStateVarValue(_svIndex) : HRU.GetForcing(_forcingName);
    }
    default: return 0.0;
  }
}

void CCustomOutput::WriteRow(const time_struct &tt, const optStruct &Options, bool ensim, char sep) {
  const double t = tt.model_time;
  if (t == 0.0) { return; }  // the call before the first step gathers nothing
  _stepsTaken++;

  const bool ends = PeriodEnds(tt, Options);
  if (ends) {
    time_struct prev;
    JulianConvert(LabelTime(tt, Options), Options.julian_start_day, Options.julian_start_year, prev);
    const std::string ymd = std::to_string(prev.year) + "-" + std::to_string(prev.month) + "-" +
                            std::to_string(prev.day_of_month);
    switch (_timeAgg) {
      case YEARLY:
        if (ensim) {
          _stream << prev.year << sep << t << sep;
        } else {
          _stream << t << sep << prev.year << sep;
        }
        break;
      case MONTHLY:
        if (ensim) {
          _stream << ymd << sep << t << sep;
        } else {
          _stream << t << sep << prev.date_string.substr(0, 7) << sep;
        }
        break;
      case DAILY:
        if (ensim) {
          _stream << ymd << sep << t << sep;
        } else {
          _stream << t << sep << prev.date_string << sep;
        }
        break;
      case CONTINUOUS:
        if (ensim) {
          _stream << "\"" << tt.date_string << " " << DecDaysToHours(tt.julian_day) << "\"" << sep << t << sep;
        } else {
          _stream << t << sep << tt.date_string << sep << DecDaysToHours(tt.julian_day) << sep;
        }
        break;
      default: break;
    }
  }

  for (int k = 0; k < _numUnits; k++) {
    const double v = Sample(k);
    if (k == 0) { _numSamples++; }
    const int n = _numSamples;
    std::vector<double> &b = _data[static_cast<size_t>(k)];
    switch (_aggStat) {
      case AVERAGE: b[0] = (static_cast<double>(n) - 1.0) / n * b[0] + v / n; break;
      case MAXIMUM:
        if (v > b[0]) { b[0] = v; }
        break;
      case MINIMUM:
        if (v < b[0]) { b[0] = v; }
        break;
      case RANGE:
        if (v < b[0]) { b[0] = v; }
        if (v > b[1]) { b[1] = v; }
        break;
      default:  // the order statistics keep every sample of the period
        ExitGracefullyIf(n > _bufferLength,
                         "CCustomOutput::WriteCustomOutput: more samples in one period than its buffer holds",
                         EXIT_RUNTIME_FAULT);
        b[static_cast<size_t>(n - 1)] = v;
        break;
    }
    if (ends) {
      WriteStatistic(k, sep);
      ResetBuffer(k);
    }
  }
  if (ends) {
    _numSamples = 0;
    _stream << std::endl;
  }
}

void CCustomOutput::WriteStatistic(int k, char sep) {
  std::vector<double> &b = _data[static_cast<size_t>(k)];
  const int n = _numSamples;
  switch (_aggStat) {
    case AVERAGE:
    case MAXIMUM:
    case MINIMUM: _stream << b[0] << sep; return;
    case RANGE: _stream << b[0] << sep << b[1] << sep; return;
    default: break;
  }
  quickSort(b.data(), 0, n - 1);
  switch (_aggStat) {
    case MEDIAN:
    case QUARTILES: {
      double q1 = 0.0, q2 = 0.0, q3 = 0.0;
      GetQuartiles(b.data(), n, q1, q2, q3);
      if (_aggStat == MEDIAN) {
        _stream << q2 << sep;
      } else {
        _stream << q1 << sep << q2 << sep << q3 << sep;
      }
      break;
    }
    case AGG_95CI: {
      int lower = 0, upper = 0;
      ConfidenceInterval95Indices(n, lower, upper);
      _stream << b[static_cast<size_t>(lower)] << sep << b[static_cast<size_t>(upper)] << sep;
      break;
    }
    case HISTOGRAM:
      HistogramCounts(b.data(), n, _histMin, _histMax, _numBins, _histCounts.data());
      for (int j = 0; j < _numBins; j++) { _stream << _histCounts[static_cast<size_t>(j)] << sep; }
      break;
    default: break;
  }
}
