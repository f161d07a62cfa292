// Gauge initialisation: completion of the precipitation and temperature
// series, alignment with the model period, range and data checks.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "foundation/UTM.h"

namespace {

constexpr double MAX_PRECIP_RATE = 10000.0;  // mm/d
constexpr double MAX_ABS_TEMPERATURE = 60.0;  // C
constexpr double DAILY_TEMP_HALF_RANGE = 4.0;  // C, of a gauge that gives only the daily mean
// Slightly under 1 so that a daily step carrying round-off still counts as daily.
constexpr double DAILY_LIMIT = 0.9999;          // d; shorter steps are sub-daily

// Snowfall may exceed the total by this much (relative to the total, at
// least 1 mm/d) as round-off of the data; more is an error in the data.
constexpr double SNOW_ABOVE_TOTAL_ROUNDOFF = 1e-9;

void InitializeForRun(CTimeSeries &ts, const optStruct &Options) {
  ts.Initialize(Options.julian_start_day, Options.julian_start_year, Options.duration, Options.timestep, false);
}

int NumSteps(const optStruct &Options) { return CTimeSeries::NumInputSamples(Options.timestep, Options.duration); }

}  // namespace

// The order matters: temperature and precipitation series are completed first, then all series are
// aligned with the run, and only then are the sampled values checked.
void CGauge::Initialize(const optStruct &Options, int UTM_zone) {
  LatLonToUTMXY(_Loc.latitude, _Loc.longitude, UTM_zone, _Loc.UTM_x, _Loc.UTM_y);

  ExitGracefullyIf(Series(PRECIP) == nullptr && Series(RAINFALL) == nullptr,
                   "CGauge::Initialize: No precipitation time series found", EXIT_BAD_INPUT);

  const CTimeSeries *pTave = Series(TEMP_AVE);
  // A sub-daily TEMP_AVE takes precedence over any daily series. A TEMP_AVE that is itself daily
  // does not count as a source: the gauge then needs both daily extremes, or failing that the
  // daily mean.
  if (pTave != nullptr && !pTave->IsDaily()) {
    GenerateMinMaxAveTempFromSubdaily(Options);
  } else if (Series(TEMP_DAILY_MAX) != nullptr && Series(TEMP_DAILY_MIN) != nullptr) {
    GenerateAveSubdailyTempFromMinMax(Options);
  } else if (Series(TEMP_DAILY_AVE) != nullptr) {
    GenerateMinMaxSubdailyTempFromAve(Options);
  } else {
    ExitGracefully("CGauge::Initialize: Insufficient data to generate temperature time series at gauge",
                   EXIT_BAD_INPUT);
  }

  // Has to come before CompletePrecipitation, which adds a zero SNOWFALL series when none was
  // given and would hide the lack of data.
  ExitGracefullyIf(Series(SNOWFALL) == nullptr && Options.rainsnow == RAINSNOW_DATA,
                   "CGauge::Initialize: snow autogeneration is off, but no snow data has been supplied.",
                   EXIT_BAD_INPUT);

  CompletePrecipitation();

  // Covers given and generated series alike. The source temperature series were already
  // initialised by the generators, so they pass through this call twice and it must bear
  // repetition.
  for (std::unique_ptr<CTimeSeries> &pTS : _aSeries) { InitializeForRun(*pTS, Options); }

  CheckRanges();

  // Reset so that a repeated call does not add to an earlier count. The return values below can be
  // ignored because WarnAboutForcing does the counting.
  _nMissingData = 0;
  WarnAboutForcing(Options.SW_radiation == SW_RAD_DATA, SW_RADIA);
  WarnAboutForcing(Options.LW_radiation == LW_RAD_DATA, LW_RADIA);
  WarnAboutForcing(Options.cloudcov == CLOUDCOV_DATA, CLOUD_COVER);
  WarnAboutForcing(Options.ow_evaporation == PET_DATA, OW_PET);
  WarnAboutForcing(Options.evaporation == PET_DATA, PET);
  WarnAboutForcing(Options.potmelt == POTMELT_DATA, POTENTIAL_MELT);
  WarnAboutForcing(Options.relhum == RELHUM_DATA, REL_HUMIDITY);
  WarnAboutForcing(Options.airpress == AIRPRESS_DATA, AIR_PRES);
  WarnAboutForcing(Options.windvel == WINDVEL_DATA, WIND_VEL);

  CheckMonthlyNormals(Options);
}

// Fills in whichever of PRECIP, RAINFALL and SNOWFALL the input left out. The three flags are
// taken before any series is set, so each later branch judges by what was given and not by what
// this method has just made.
void CGauge::CompletePrecipitation() {
  const bool has_precip = Series(PRECIP) != nullptr;
  const bool has_rain = Series(RAINFALL) != nullptr;
  const bool snow_given = Series(SNOWFALL) != nullptr;

  if (has_rain && snow_given) {
    // A PRECIP series given beside both parts is replaced, so that the total agrees with rain plus
    // snow.
    SetSeries(CTimeSeries::Sum(Series(RAINFALL), Series(SNOWFALL), "PRECIP"), PRECIP);
  } else if (has_precip && snow_given) {
    // Rain is what of the total does not fall as snow.
    const CTimeSeries &total = *Series(PRECIP);
    // Works on a copy because the gauge's own SNOWFALL must stay positive; adding the negated copy
    // to the total performs the subtraction.
    CTimeSeries negated_snow("SNOWFALL", *Series(SNOWFALL));
    for (int i = 0; i < negated_snow.GetNumValues(); i++) { negated_snow.SetValue(i, -negated_snow.GetValue(i)); }
    std::unique_ptr<CTimeSeries> pRain = CTimeSeries::Sum(&total, &negated_snow, "RAINFALL");
    for (int i = 0; i < pRain->GetNumValues(); i++) {
      const double rain = pRain->GetValue(i);
      if (rain < 0.0) {
        // For a total of 20 mm/d an excess of up to 2e-8 mm/d is set to 0; for a total of 0.2 mm/d
        // the limit is 1e-9 mm/d, since the scale never drops below 1. A larger excess is reported
        // as bad input.
        ExitGracefullyIf(-rain > SNOW_ABOVE_TOTAL_ROUNDOFF * std::fmax(1.0, total.GetValue(i)),
                         "CGauge::Initialize: snowfall exceeds total precipitation at gauge " + _name +
                             " (value " + std::to_string(i + 1) + " of the SNOWFALL series)",
                         EXIT_BAD_INPUT);
        pRain->SetValue(i, 0.0);
      }
    }
    SetSeries(std::move(pRain), RAINFALL);
  } else if (!has_rain && !snow_given) {
    ExitGracefullyIf(!has_precip, "CGauge::Initialize: no precipitation or rainfall/snowfall supplied at gauge",
                     EXIT_BAD_INPUT);
    // With only a total given, all of it enters as rain and the SNOWFALL added below is zero.
    SetSeries(std::make_unique<CTimeSeries>("RAINFALL", *Series(PRECIP)), RAINFALL);
  }
  if (!snow_given) { SetSeries(std::make_unique<CTimeSeries>("SNOWFALL", "", 0.0), SNOWFALL); }
  // Snow is zero in this case, so the total is a copy of the rain. It is a separate object because
  // each slot owns its series.
  if (has_rain && !has_precip && !snow_given) {
    SetSeries(std::make_unique<CTimeSeries>("PRECIP", *Series(RAINFALL)), PRECIP);
  }
}

// Reads the values sampled at the model steps, so every series must have been through
// InitializeForRun.
void CGauge::CheckRanges() const {
  // Every sample reaches the forcing records: none may be NaN or infinite.
  for (const std::unique_ptr<CTimeSeries> &pTS : _aSeries) {
    for (int n = 0; n < pTS->GetNumSampledValues(); n++) {
      // Done before the range tests because NaN compares false with both limits and would pass
      // them unnoticed.
      if (!std::isfinite(pTS->GetSampledValue(n))) {
        ExitGracefully("CGauge::Initialize: time series " + pTS->GetName() + " at gauge " + _name +
                           " holds a value that is not a finite number",
                       EXIT_BAD_INPUT);
      }
    }
  }
  if (const CTimeSeries *pTS = Series(PRECIP)) {
    for (int n = 0; n < pTS->GetNumSampledValues(); n++) {
      const double v = pTS->GetSampledValue(n);
      // The limits themselves are accepted: 0 and exactly 10000 mm/d pass.
      if (v < 0.0 || v > MAX_PRECIP_RATE) {
        std::cout << _name << " " << n << " " << v << std::endl;
        ExitGracefully(
            "CGauge::Initialize: negative or excessively large (>10000mm/d) precipitation intensity reported at "
            "gauge",
            EXIT_BAD_INPUT);
      }
    }
  }
  // Every gauge has this series by now, given or generated, so the test reaches all gauges
  // whatever temperature data they started from.
  if (const CTimeSeries *pTS = Series(TEMP_DAILY_AVE)) {
    for (int n = 0; n < pTS->GetNumSampledValues(); n++) {
      const double v = pTS->GetSampledValue(n);
      ExitGracefullyIf(v < -MAX_ABS_TEMPERATURE || v > MAX_ABS_TEMPERATURE,
                       "CGauge::Initialize: excessively small or large average temperature (<-60C or >60C) "
                       "reported at gauge",
                       EXIT_BAD_INPUT);
    }
  }
  if (const CTimeSeries *pTS = Series(PET)) {
    for (int n = 0; n < pTS->GetNumSampledValues(); n++) {
      ExitGracefullyIf(pTS->GetSampledValue(n) < 0.0, "CGauge::Initialize: negative PET reported at gauge",
                       EXIT_BAD_INPUT);
    }
  }
  // A fraction: the estimators take powers and logarithms of 1 - RH and RH.
  if (const CTimeSeries *pTS = Series(REL_HUMIDITY)) {
    for (int n = 0; n < pTS->GetNumSampledValues(); n++) {
      const double v = pTS->GetSampledValue(n);
      // Humidity given in percent is caught here: 85 stops the run, 0.85 passes.
      if (v < 0.0 || v > 1.0) {
        ExitGracefully("CGauge::Initialize: relative humidity outside 0 to 1 reported at gauge " + _name +
                           " (value " + to_string(v) + " at step " + std::to_string(n) + ")",
                       EXIT_BAD_INPUT);
      }
    }
  }
}

// Handles both mismatches between method and data. Data that a method needs and the gauge lacks is
// recorded as an error and counted; data that no method reads only draws a warning. Counting lets
// CModel::InitializeGauges go through all gauges before it stops, so one run lists every missing
// series.
bool CGauge::WarnAboutForcing(bool method_uses_data, forcing_type ftype) {
  const bool has_data = Series(ftype) != nullptr;
  if (method_uses_data && !has_data) {
    ExitGracefully("USE_DATA is specified as the means of generating " + ForcingToString(ftype) +
                       ", but no data is provided at gauge " + _name,
                   EXIT_BAD_INPUT_NOTED);
    _nMissingData++;
    return true;
  }
  if (!method_uses_data && has_data) {
    WriteWarning(ForcingToString(ftype) + " data supplied at gauge " + _name +
                     " but will not be used due to choice of forcing generation algorithm",
                 false);
  }
  return false;
}

void CGauge::CheckMonthlyNormals(const optStruct &Options) const {
  // A single missing month makes the whole set count as not given.
  auto all_given = [](const double *normals) {
    for (int m = 0; m < MONTHS_IN_YEAR; m++) {
      if (IsParamUnspecified(normals[m])) { return false; }
    }
    return true;
  };
  // The land and the open-water estimates read the same normals.
  for (evap_method method : {Options.evaporation, Options.ow_evaporation}) {
    // PET_FROMMONTHLY needs both temperature and PET normals, so it is tested here and again in
    // the next check.
    ExitGracefullyIf(method == PET_FROMMONTHLY && !all_given(_aAveTemp),
                     "CGauge::Initialize: monthly temps for gauge not specified, but are needed", EXIT_BAD_INPUT);
    ExitGracefullyIf((method == PET_FROMMONTHLY || method == PET_MONTHLY_FACTOR) && !all_given(_aAvePET),
                     "CGauge::Initialize: monthly PET values for gauge not specified, but are needed",
                     EXIT_BAD_INPUT);
    ExitGracefullyIf(method == PET_HARGREAVES && (!all_given(_aMaxTemp) || !all_given(_aMinTemp)),
                     "PET_HARGREAVES requires minimum and maximum monthly temperatures", EXIT_BAD_INPUT);
  }
  // The PRMS correction compares the February and July normals.
  constexpr int FEBRUARY = 1, JULY = 6;
  // Only these two months are required, so a gauge with the other ten unspecified passes. The
  // indices count from 0.
  ExitGracefullyIf(Options.orocorr_PET == OROCORR_PRMS &&
                       (IsParamUnspecified(_aAveTemp[FEBRUARY]) || IsParamUnspecified(_aAveTemp[JULY])),
                   "CGauge::Initialize: monthly temps for gauge not specified, but are needed", EXIT_BAD_INPUT);
}

// ---- temperature series -------------------------------------------------------

std::unique_ptr<CTimeSeries> CGauge::DailySeries(forcing_type ftype, const std::vector<double> &vals,
                                                 const optStruct &Options) const {
  // vals[i] holds for day i counted from the model start, with an interval of 1 d whatever the
  // model step.
  return std::make_unique<CTimeSeries>(ForcingToString(ftype), "", "", Options.julian_start_day,
                                       Options.julian_start_year, 1.0, vals, true);
}

namespace {
// Whole days from the model start that hold every step of the run.
int NumDays(const optStruct &Options) {
  // Ten steps of 0.25 d cover 2.5 d and give 3 days. The small deduction keeps round-off from
  // adding a day: with a step of 0.1 d, 3.0000000001 still gives 3. At least one day is returned,
  // so the daily series are never empty.
  const double covered = NumSteps(Options) * Options.timestep;  // d
  return std::max(1, static_cast<int>(std::ceil(covered - 0.0001 * Options.timestep)));
}

// Turns a failed allocation into a fatal exit whose message names the calling method.
std::vector<double> WorkArray(int n, const char *message) {
  std::vector<double> v;
  try {
    v.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc &) { ExitGracefully(message, EXIT_NO_MEMORY); }
  return v;
}
}  // namespace

// Derives the daily minimum, maximum and mean from the sub-daily TEMP_AVE, replacing any daily
// series the input gave. TEMP_AVE itself is kept.
void CGauge::GenerateMinMaxAveTempFromSubdaily(const optStruct &Options) {
  // The reference survives the SetSeries calls below: growing _aSeries moves the owning pointers,
  // not the series they point to.
  CTimeSeries &T = *Series(TEMP_AVE);
  // The windows below are in model time, so the series must be aligned with the run before it is
  // queried.
  InitializeForRun(T, Options);
  const int nDays = NumDays(Options);
  std::vector<double> tmin = WorkArray(nDays, "GenerateMinMaxAveTempFromSubdaily");
  std::vector<double> tmax = WorkArray(nDays, "GenerateMinMaxAveTempFromSubdaily");
  std::vector<double> tave = WorkArray(nDays, "GenerateMinMaxAveTempFromSubdaily");
  for (int i = 0; i < nDays; i++) {
    const double t = i;
    const double day = 1.0;
    // Day i is the window from i to i + 1 d after the model start.
    tmin[i] = T.GetMinValue(t, day);
    tmax[i] = T.GetMaxValue(t, day);
    tave[i] = T.GetAvgValue(t, day);
  }
  SetSeries(DailySeries(TEMP_DAILY_MIN, tmin, Options), TEMP_DAILY_MIN);
  SetSeries(DailySeries(TEMP_DAILY_MAX, tmax, Options), TEMP_DAILY_MAX);
  SetSeries(DailySeries(TEMP_DAILY_AVE, tave, Options), TEMP_DAILY_AVE);
}

// Needs both daily extremes. The daily mean is their midpoint, and for sub-daily steps TEMP_AVE
// follows the diurnal cosine between them. Any TEMP_DAILY_AVE or daily TEMP_AVE already held is
// replaced.
void CGauge::GenerateAveSubdailyTempFromMinMax(const optStruct &Options) {
  CTimeSeries &Tmin = *Series(TEMP_DAILY_MIN);
  CTimeSeries &Tmax = *Series(TEMP_DAILY_MAX);
  InitializeForRun(Tmin, Options);
  InitializeForRun(Tmax, Options);
  const int nDays = NumDays(Options);
  std::vector<double> tave = WorkArray(nDays, "GenerateAveSubdailyTempFromMinMax");
  for (int i = 0; i < nDays; i++) {
    // The middle of the day stays clear of the day's edges, where round-off could pick the
    // neighbouring day's value.
    const double noon = i + 0.5;
    tave[i] = 0.5 * (Tmin.GetValue(noon) + Tmax.GetValue(noon));
  }
  SetSeries(DailySeries(TEMP_DAILY_AVE, tave, Options), TEMP_DAILY_AVE);

  const double tstep = Options.timestep;
  if (tstep < DAILY_LIMIT) {
    const int nSteps = NumSteps(Options);
    std::vector<double> tstep_ave = WorkArray(nSteps, "GenerateAveSubdailyTempFromMinMax");
    for (int j = 0; j < nSteps; j++) {
      const double t = j * tstep;
      // The extremes are read at mid-step for the same reason: a step ending at midnight keeps its
      // own day's range.
      const double mid = t + 0.5 * tstep;
      const double x = Tmax.GetValue(mid);
      const double n = Tmin.GetValue(mid);
      // The midpoint plus the half range times the mean of the cosine at both ends of the step.
      // With extremes 0 and 10 C and a step from 0.5 to 0.75 d, both ends give 0.707, so the
      // result is 5 + 5 * 0.707 = 8.54 C.
      tstep_ave[j] = 0.5 * (x + n) + 0.5 * (x - n) * 0.5 * (DailyTempCorrection(t) + DailyTempCorrection(t + tstep));
    }
    SetSeries(std::make_unique<CTimeSeries>("TEMP_AVE", "", "", Options.julian_start_day, Options.julian_start_year,
                                            tstep, tstep_ave, true),
              TEMP_AVE);
  } else {
    // At daily steps the diurnal shape has no part to play, and TEMP_AVE is a copy of the daily
    // mean.
    SetSeries(std::make_unique<CTimeSeries>("TEMP_AVE", *Series(TEMP_DAILY_AVE)), TEMP_AVE);
  }
}

// Assumes a fixed range around the daily mean: 10 C gives extremes of 6 and 14 C. This path is
// also taken when only one extreme was given, and that one is then replaced.
void CGauge::GenerateMinMaxSubdailyTempFromAve(const optStruct &Options) {
  CTimeSeries &Tave = *Series(TEMP_DAILY_AVE);
  InitializeForRun(Tave, Options);
  const int nDays = NumDays(Options);
  std::vector<double> tmin = WorkArray(nDays, "GenerateMinMaxSubdailyTempFromAve");
  std::vector<double> tmax = WorkArray(nDays, "GenerateMinMaxSubdailyTempFromAve");
  for (int i = 0; i < nDays; i++) {
    const double a = Tave.GetValue(i + 0.5);
    tmin[i] = a - DAILY_TEMP_HALF_RANGE;
    tmax[i] = a + DAILY_TEMP_HALF_RANGE;
  }
  SetSeries(DailySeries(TEMP_DAILY_MIN, tmin, Options), TEMP_DAILY_MIN);
  SetSeries(DailySeries(TEMP_DAILY_MAX, tmax, Options), TEMP_DAILY_MAX);
  // Both extremes must be set before this call. It replaces TEMP_DAILY_AVE, which destroys the
  // series Tave refers to, so Tave must not be used afterwards.
  GenerateAveSubdailyTempFromMinMax(Options);
}
