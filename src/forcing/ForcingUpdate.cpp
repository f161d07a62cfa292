// The per-step forcing update: every gauge's series sampled into the gauge
// table, then every HRU's record built from its gauges, corrected for
// elevation and completed by the estimators, in an order where each step
// reads only what the steps before it have finished.
#include <cmath>

#include "forcing/ForcingEstimators.h"
#include "forcing/ForcingWorkspace.h"
#include "forcing/Gauge.h"
#include "forcing/PotentialEvap.h"
#include "forcing/Radiation.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Thermodynamics.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "model/StepIndex.h"

namespace {

constexpr double PRECIP_HISTORY_DAYS = 5.0;  // d, the window of precip_5day

void FillGaugeRecord(const CGauge &gauge, int n, double t, int month, force_struct &F) {
  ZeroOutForcings(F);
  F.precip = gauge.GetForcingValue(PRECIP, n);
  F.precip_daily_ave = gauge.GetForcingValue(PRECIP, std::floor(t), 1.0);
  F.precip_5day = gauge.GetPrecipTotalBefore(t, PRECIP_HISTORY_DAYS);
  F.snow_frac = gauge.GetAverageSnowFrac(n);
  F.temp_ave = gauge.GetForcingValue(TEMP_AVE, n);
  F.temp_daily_ave = gauge.GetForcingValue(TEMP_DAILY_AVE, n);
  F.temp_daily_min = gauge.GetForcingValue(TEMP_DAILY_MIN, n);
  F.temp_daily_max = gauge.GetForcingValue(TEMP_DAILY_MAX, n);
  F.temp_ave_unc = F.temp_daily_ave;
  F.temp_min_unc = F.temp_daily_min;
  F.temp_max_unc = F.temp_daily_max;
  F.temp_month_max = gauge.GetMonthlyMaxTemp(month);
  F.temp_month_min = gauge.GetMonthlyMinTemp(month);
  F.temp_month_ave = gauge.GetMonthlyAveTemp(month);
  F.PET_month_ave = gauge.GetMonthlyAvePET(month);
  F.LW_radia = gauge.GetForcingValue(LW_RADIA, n);
  F.SW_radia = gauge.GetForcingValue(SW_RADIA, n);
  F.SW_radia_net = gauge.GetForcingValue(SW_RADIA_NET, n);
  F.ET_radia = gauge.GetForcingValue(ET_RADIA, n);
  F.SW_radia_unc = F.SW_radia;
  F.PET = gauge.GetForcingValue(PET, n);
  F.OW_PET = gauge.GetForcingValue(OW_PET, n);
  F.potential_melt = gauge.GetForcingValue(POTENTIAL_MELT, n);
  F.air_pres = gauge.GetForcingValue(AIR_PRES, n);
  F.rel_humidity = gauge.GetForcingValue(REL_HUMIDITY, n);
  F.cloud_cover = gauge.GetForcingValue(CLOUD_COVER, n);
  F.wind_vel = gauge.GetForcingValue(WIND_VEL, n);
}

// Step 3: the weighted sums of one gauge record into the HRU's.
void AddWeighted(double w, const force_struct &G, force_struct &F) {
  F.precip += w * G.precip;
  F.precip_daily_ave += w * G.precip_daily_ave;
  F.precip_5day += w * G.precip_5day;
  F.snow_frac += w * G.snow_frac;
  F.temp_ave += w * G.temp_ave;
  F.temp_daily_ave += w * G.temp_daily_ave;
  F.temp_daily_min += w * G.temp_daily_min;
  F.temp_daily_max += w * G.temp_daily_max;
  F.temp_month_max += w * G.temp_month_max;
  F.temp_month_min += w * G.temp_month_min;
  F.temp_month_ave += w * G.temp_month_ave;
  F.air_pres += w * G.air_pres;
  F.rel_humidity += w * G.rel_humidity;
  F.wind_vel += w * G.wind_vel;
  F.cloud_cover += w * G.cloud_cover;
  F.ET_radia += w * G.ET_radia;
  F.LW_radia += w * G.LW_radia;
  F.SW_radia += w * G.SW_radia;
  F.SW_radia_net += w * G.SW_radia_net;
  F.PET_month_ave += w * G.PET_month_ave;
  F.PET += w * G.PET;
  F.OW_PET += w * G.OW_PET;
  F.potential_melt += w * G.potential_melt;
}

}  // namespace

void CModel::UpdateHRUForcingFunctions(const optStruct &Options, const time_struct &tt) {
  ExitGracefullyIf(_pForcing == nullptr || _pForcing->hru_gauges.size() != _aHRUs.size(),
                   "CModel::UpdateHRUForcingFunctions: the model must be initialized first", EXIT_RUNTIME_FAULT);
  ForcingWorkspace &W = *_pForcing;
  const double t = tt.model_time;
  const int n = GetStepIndex(t, Options.timestep);
  const int month = tt.month;
  const bool new_day = tt.day_changed;
  const double day_centre = std::floor(tt.julian_day) + 0.5;

  // ---- gauge pass ----------------------------------------------------------
  for (size_t g = 0; g < _aGauges.size(); g++) {
    force_struct &Fg = W.gauge_forcings[g];
    FillGaugeRecord(*_aGauges[g], n, t, month, Fg);
    if (Fg.temp_daily_min > Fg.temp_daily_max) {
      WriteWarning("UpdateHRUForcingFunctions: max_temp<min_temp at gauge: " + _aGauges[g]->GetName() + " on " +
                       tt.date_string,
                   Options.noisy_mode);
    }
  }
  g_debug_vars[4] = _aGauges[0]->GetElevation();

  // ---- HRU pass --------------------------------------------------------------
  force_struct F;
  for (size_t k = 0; k < _aHRUs.size(); k++) {
    CHydroUnit *pHRU = _aHRUs[k].get();
    const int kk = static_cast<int>(k);
    const double elev = pHRU->GetElevation();
    const std::vector<std::pair<int, double>> &gauges = W.hru_gauges[k];

    ZeroOutForcings(F);  // 1
    if (new_day) {        // 2
      F.day_angle = CRadiation::DayAngle(day_centre, tt.year);
      F.day_length = CRadiation::DayLength(pHRU->GetLatRad(), CRadiation::SolarDeclination(F.day_angle));
    }
    double ref_elev = 0.0;  // 3
    for (const std::pair<int, double> &gw : gauges) {
      AddWeighted(gw.second, W.gauge_forcings[static_cast<size_t>(gw.first)], F);
      ref_elev += gw.second * _aGauges[static_cast<size_t>(gw.first)]->GetElevation();
    }
    F.temp_ave_unc = F.temp_daily_ave;  // 4
    F.temp_min_unc = F.temp_daily_min;
    F.temp_max_unc = F.temp_daily_max;

    CorrectTemp(Options, F, elev, ref_elev, tt);  // 5
    if (!new_day) { pHRU->CopyDailyForcings(F); }  // 6
    F.subdaily_corr = CalculateSubDailyCorrection(F, Options, elev, ref_elev, tt, kk);  // 7
    F.air_pres = EstimateAirPressure(Options.airpress, F, elev);                        // 8
    F.air_dens = GetAirDensity(F.temp_ave, F.air_pres);                                 // 9
    F.rel_humidity = EstimateRelativeHumidity(Options.relhum, F);                       // 10
    F.snow_frac = EstimateSnowFraction(Options.rainsnow, F, Options);                   // 11

    F.precip = F.precip_daily_ave = F.precip_5day = 0.0;  // 12
    for (const std::pair<int, double> &gw : gauges) {
      const CGauge &gauge = *_aGauges[static_cast<size_t>(gw.first)];
      const force_struct &Fg = W.gauge_forcings[static_cast<size_t>(gw.first)];
      const double corr = F.snow_frac * gauge.GetSnowfallCorr() + (1.0 - F.snow_frac) * gauge.GetRainfallCorr();
      F.precip += gw.second * corr * Fg.precip;
      F.precip_daily_ave += gw.second * corr * Fg.precip_daily_ave;
      F.precip_5day += gw.second * corr * Fg.precip_5day;
    }
    CorrectPrecip(Options, F, elev, ref_elev, kk, tt);  // 13

    F.wind_vel = EstimateWindVelocity(Options, F, kk);    // 14
    F.cloud_cover = EstimateCloudCover(Options, F, kk);  // 15

    const double ET_before = F.ET_radia;  // 16
    F.SW_radia = CRadiation::EstimateShortwaveRadiation(Options, F, pHRU, tt, F.ET_radia);
    // Without gauge data and without a short-wave method that gives it, the
    // extraterrestrial radiation is computed as the clear-sky method does.
    const bool SW_gives_ET = (Options.SW_radiation == SW_RAD_DEFAULT) ||
                             (Options.SW_radiation == SW_RAD_UBCWM && new_day);
    if (!SW_gives_ET && !W.ET_radia_from_gauges[k] && F.ET_radia == ET_before) {
      F.ET_radia = CRadiation::EstimateETRadiation(Options, F, pHRU, tt);
    }
    F.SW_radia_unc = F.SW_radia;
    F.SW_radia *= CRadiation::SWCloudCoverCorrection(Options, F);
    F.SW_radia *= CRadiation::SWCanopyCorrection(Options, pHRU);
    F.SW_radia_net = F.SW_radia * (1.0 - pHRU->GetTotalAlbedo());

    F.LW_radia = CRadiation::EstimateLongwaveRadiation(Options, F, pHRU);  // 17
    F.potential_melt = EstimatePotentialMelt(&F, Options, pHRU, tt);      // 18
    F.PET = EstimatePET(F, pHRU, Options.evaporation, tt, false);          // 19
    F.OW_PET = EstimatePET(F, pHRU, Options.ow_evaporation, tt, true);
    CorrectPET(Options, F, pHRU, elev, ref_elev, kk);  // 20
    pHRU->UpdateForcingFunctions(F);                   // 21
  }
}

double CModel::CalculateSubDailyCorrection(const force_struct &F, const optStruct &Options, double elev,
                                           double ref_elev, const time_struct &tt, int k) const {
  const double tstep = Options.timestep;
  if (tstep >= 1.0) { return 1.0; }
  const double t = tt.model_time;
  switch (Options.subdaily) {
    case SUBDAILY_SIMPLE: {
      // The step's share of a half-sine daylight curve from dawn to dusk.
      const double L = F.day_length;
      if (!(L > 0.0)) { return 0.0; }  // no daylight
      const double dawn = 0.5 - 0.5 * L;
      const double dusk = 0.5 + 0.5 * L;
      const double s = t - std::floor(t);
      const double start = Max(s, dawn);
      const double end = Min(s + tstep, dusk);
      if (!(end > start)) { return 0.0; }
      return -0.5 * (std::cos(PI * (end - dawn) / L) - std::cos(PI * (start - dawn) / L)) / tstep;
    }
    case SUBDAILY_UBC: {
      // The step's share of the day's positive temperature.
      const ForcingWorkspace &W = *_pForcing;
      const int first = static_cast<int>(std::floor(t) / tstep);
      const int last = static_cast<int>(std::floor(t + 1.0) / tstep);
      time_struct tt_step = tt;
      tt_step.day_changed = true;
      double sum = 0.0;
      force_struct Fs;
      // Steps past the end of the run hold no samples and add nothing.
      for (int i = Max(first, 0); i < Min(last, W.num_samples); i++) {
        ZeroOutForcings(Fs);
        const double day_start = std::floor(i * tstep);
        for (const std::pair<int, double> &gw : W.hru_gauges[static_cast<size_t>(k)]) {
          const CGauge &gauge = *_aGauges[static_cast<size_t>(gw.first)];
          Fs.precip_daily_ave += gw.second * gauge.GetForcingValue(PRECIP, day_start, 1.0);
          Fs.temp_ave += gw.second * gauge.GetForcingValue(TEMP_AVE, i);
          Fs.temp_daily_max += gw.second * gauge.GetForcingValue(TEMP_DAILY_MAX, i);
          Fs.temp_daily_min += gw.second * gauge.GetForcingValue(TEMP_DAILY_MIN, i);
        }
        tt_step.model_time = i * tstep;
        CorrectTemp(Options, Fs, elev, ref_elev, tt_step);
        sum += Max(Fs.temp_ave, 0.0);
      }
      if (sum == 0.0) { return 0.0; }
      return Max(F.temp_ave, 0.0) / sum / tstep;
    }
    default: return 1.0;
  }
}
