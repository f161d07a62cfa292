// The per-step forcing update: every gauge's series sampled into the gauge
// table, then every HRU's record built from its gauges, corrected for
// elevation and completed by the estimators, in an order where each step
// reads only what the steps before it have finished.
#include <array>
#include <cmath>

#include "forcing/ForcingEstimators.h"
#include "forcing/ForcingWorkspace.h"
#include "forcing/Gauge.h"
#include "forcing/PotentialEvap.h"
#include "forcing/Radiation.h"
#include "forcing/SameBits.h"
#include "forcing/SolarGeometry.h"
#include "forcing/WeightedFields.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Thermodynamics.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "model/StepIndex.h"
#include "output/CustomOutput.h"
#include "properties/LandUseClass.h"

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

// An HRU's gauges of non-zero weight, (gauge position, weight), in the
// table of every HRU's.
struct GaugeRange {
  const std::pair<int, double> *first, *last;
  const std::pair<int, double> *begin() const { return first; }
  const std::pair<int, double> *end() const { return last; }
};

// The gauges of every HRU laid out one after the other, once for the run:
// a list per HRU, each in a block of its own, costs the pass a cache miss
// per HRU in a large model.
void LayOutGauges(ForcingWorkspace &W) {
  W.hru_gauge_list.clear();
  W.hru_gauge_start.assign(1, 0);
  for (const std::vector<std::pair<int, double>> &gauges : W.hru_gauges) {
    W.hru_gauge_list.insert(W.hru_gauge_list.end(), gauges.begin(), gauges.end());
    W.hru_gauge_start.push_back(W.hru_gauge_list.size());
  }
}

// Step 3: the weighted sums of the fields that later steps read and of the
// gauges' elevations (the reference elevation, returned), each over the
// gauges in their order; four sums at a time, so that they proceed side by
// side (a row's last block may run into columns no sum is taken of).
double AddWeighted(const ForcingWorkspace &W, const WeightedFields &fields, const GaugeRange &gauges,
                   force_struct &F) {
  constexpr int ROW = ForcingWorkspace::GAUGE_ROW;
  static_assert(ROW % 4 == 0, "whole blocks of four in a row");
  const double *table = W.gauge_weighted.data();
  const int nSums = fields.count + 1;  // the elevation follows the fields in a row
  double ref_elev = 0.0;
  auto store = [&](int j, double sum) {
    if (j < fields.count) {
      F.*fields.field[j] = sum;
    } else if (j == fields.count) {
      ref_elev = sum;
    }
  };
  for (int j = 0; j < nSums; j += 4) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (const std::pair<int, double> &gw : gauges) {
      const double *v = table + gw.first * ROW + j;
      s0 += gw.second * v[0];
      s1 += gw.second * v[1];
      s2 += gw.second * v[2];
      s3 += gw.second * v[3];
    }
    store(j, s0);
    store(j + 1, s1);
    store(j + 2, s2);
    store(j + 3, s3);
  }
  return ref_elev;
}

// Step 12: the precipitation with the gauges' rain and snow corrections.
void AddCorrectedPrecip(const ForcingWorkspace &W, const GaugeRange &gauges, force_struct &F) {
  F.precip = F.precip_daily_ave = F.precip_5day = 0.0;
  for (const std::pair<int, double> &gw : gauges) {
    const ForcingWorkspace::GaugePrecip &P = W.gauge_precip[static_cast<size_t>(gw.first)];
    const double corr = F.snow_frac * P.snowfall_corr + (1.0 - F.snow_frac) * P.rainfall_corr;
    F.precip += gw.second * corr * P.precip;
    F.precip_daily_ave += gw.second * corr * P.precip_daily_ave;
    F.precip_5day += gw.second * corr * P.precip_5day;
  }
}

// The last result of an estimator with the inputs it was made from, for one
// pass over the HRUs: HRUs that follow one another with the same inputs (the
// same gauges, elevation and classes) take it without computing it again.
// Equal bits give equal results; the inputs are every value the estimator
// reads but the options and the parameters, which a pass does not change.
template <int N, class Value>
class LastResult {
 public:
  template <class Compute>
  const Value &Of(const std::array<double, N> &inputs, Compute compute) {
    bool same = _made;
    for (int i = 0; i < N && same; i++) { same = SameBits(inputs[i], _inputs[i]); }
    if (!same) {
      _inputs = inputs;
      _value = compute();
      _made = true;
    }
    return _value;
  }

 private:
  std::array<double, N> _inputs{};
  Value _value{};
  bool _made = false;
};

// What the clear-sky short-wave gives: the radiation and the extraterrestrial radiation.
struct ClearSkyResult {
  double SW = 0.0, ET = 0.0;  // MJ/m2/d
};

// The estimators of the HRU pass that take a power, an exponential, a
// logarithm or a division.
struct PassResults {
  LastResult<1, double> satvap;        // of temp_ave
  LastResult<3, double> air_pres;      // of elevation, temp_ave, the weighted air_pres
  LastResult<3, double> air_dens;      // of temp_ave, air_pres, the saturated vapour pressure
  LastResult<2, double> dew_point;     // of temp_ave, rel_humidity
  LastResult<4, ClearSkyResult> sky;   // of the geometry and the dew point
  LastResult<7, double> longwave;      // of the fields the long-wave methods read
};

// Step 16's short-wave radiation; may write F.ET_radia. The clear-sky
// geometry is the HRU's group's.
double ShortwaveRadiation(CSolarGeometry &solar, PassResults &last, int k, const optStruct &Options,
                          force_struct &F, const CHydroUnit &hru, const time_struct &tt) {
  if (Options.SW_radiation != SW_RAD_DEFAULT) {
    return CRadiation::EstimateShortwaveRadiation(Options, F, &hru, tt, F.ET_radia);
  }
  const CRadiation::ClearSkyGeometry &geometry = solar.ClearSky(k, Options, F, hru, tt);
  const double dew_point = last.dew_point.Of(
      {F.temp_ave, F.rel_humidity}, [&] { return DewPointFromHumidity(F.temp_ave, F.rel_humidity); });
  const ClearSkyResult &sky =
      last.sky.Of({geometry.air_mass, geometry.ET_slope, geometry.ET_horiz, dew_point}, [&] {
        ClearSkyResult r;
        r.SW = CRadiation::ClearSkySolarRadiation(geometry, dew_point, r.ET);
        return r;
      });
  F.ET_radia = sky.ET;
  return sky.SW;
}

// Whether anything of the run reads an HRU's net short-wave radiation: the
// PET methods on net radiation, and custom outputs of that forcing. The PET
// methods that do not read it are named, so that a new one counts as reading.
bool NetShortwaveIsRead(const CModel &model, const optStruct &Options) {
  auto reads = [](evap_method m) {
    switch (m) {
      case PET_CONSTANT:
      case PET_DATA:
      case PET_FROMMONTHLY:
      case PET_MONTHLY_FACTOR:
      case PET_HARGREAVES:
      case PET_HARGREAVES_1985:
      case PET_HAMON:
      case PET_TURC_1961: return false;
      default: return true;
    }
  };
  if (reads(Options.evaporation) || reads(Options.ow_evaporation)) { return true; }
  for (int i = 0; i < model.GetNumCustomOutputs(); i++) {
    const CCustomOutput &co = *model.GetCustomOutput(i);
    const bool forcing = co.GetSVIndex() == -1;
    if (forcing && GetForcingTypeFromString(co.GetForcingName()) == SW_RADIA_NET) { return true; }
  }
  return false;
}

// The corrections whose chosen method changes the record: the others (NONE,
// or a daily step for the sub-daily factor, which is then 1) are not called.
struct Corrections {
  bool temp, subdaily, precip, SW_cloud, SW_canopy;
  explicit Corrections(const optStruct &O)
      : temp(O.orocorr_temp != OROCORR_NONE),
        subdaily(O.timestep < 1.0 && O.subdaily != SUBDAILY_NONE),
        precip(O.orocorr_precip != OROCORR_NONE),
        SW_cloud(O.SW_cloudcorr != SW_CLOUD_CORR_NONE),
        SW_canopy(O.SW_canopycorr != SW_CANOPY_CORR_NONE) {}
};

}  // namespace

void CModel::UpdateHRUForcingFunctions(const optStruct &Options, const time_struct &tt) {
  ExitGracefullyIf(_pForcing == nullptr || _pForcing->hru_gauges.size() != _aHRUs.size(),
                   "CModel::UpdateHRUForcingFunctions: the model must be initialized first", EXIT_RUNTIME_FAULT);
  ForcingWorkspace &W = *_pForcing;
  if (W.hru_gauge_start.size() != W.hru_gauges.size() + 1) {  // the run's first update
    LayOutGauges(W);
    W.net_SW_read = NetShortwaveIsRead(*this, Options);
  }
  const double t = tt.model_time;
  const int n = GetStepIndex(t, Options.timestep);
  const int month = tt.month;
  const bool new_day = tt.day_changed;
  // The same for every HRU of a new day.
  const double day_angle = CRadiation::DayAngle(std::floor(tt.julian_day) + 0.5, tt.year);
  const double declination = CRadiation::SolarDeclination(day_angle);

  const WeightedFields weighted = WeightedFields::ReadBy(Options, new_day);
  const Corrections corrects(Options);

  // ---- gauge pass ----------------------------------------------------------
  for (size_t g = 0; g < _aGauges.size(); g++) {
    const CGauge &gauge = *_aGauges[g];
    force_struct &Fg = W.gauge_forcings[g];
    FillGaugeRecord(gauge, n, t, month, Fg);
    // What the HRU pass reads of the record, in compact rows.
    double *row = &W.gauge_weighted[g * ForcingWorkspace::GAUGE_ROW];
    for (int j = 0; j < weighted.count; j++) { row[j] = Fg.*weighted.field[j]; }
    row[weighted.count] = gauge.GetElevation();
    W.gauge_precip[g] = {gauge.GetSnowfallCorr(), gauge.GetRainfallCorr(), Fg.precip, Fg.precip_daily_ave,
                         Fg.precip_5day};
    if (Fg.temp_daily_min > Fg.temp_daily_max) {
      WriteWarning("UpdateHRUForcingFunctions: max_temp<min_temp at gauge: " + gauge.GetName() + " on " +
                       tt.date_string,
                   Options.noisy_mode);
    }
  }
  g_debug_vars[4] = _aGauges[0]->GetElevation();

  // ---- HRU pass --------------------------------------------------------------
  // Step 1 copies one record cleared by ZeroOutForcings: the same record,
  // cheaper than clearing every HRU's anew.
  force_struct cleared, F;
  ZeroOutForcings(cleared);
  PassResults last;
  for (size_t k = 0; k < _aHRUs.size(); k++) {
    CHydroUnit *pHRU = _aHRUs[k].get();
    const int kk = static_cast<int>(k);
    const double elev = pHRU->GetElevation();
    const GaugeRange gauges{W.hru_gauge_list.data() + W.hru_gauge_start[k],
                            W.hru_gauge_list.data() + W.hru_gauge_start[k + 1]};

    F = cleared;  // 1
    if (new_day) {        // 2
      F.day_angle = day_angle;
      F.day_length = W.solar.DayLength(kk, pHRU->GetLatRad(), declination);
    }
    const double ref_elev = AddWeighted(W, weighted, gauges, F);  // 3
    F.temp_ave_unc = F.temp_daily_ave;  // 4
    F.temp_min_unc = F.temp_daily_min;
    F.temp_max_unc = F.temp_daily_max;

    if (corrects.temp) { CorrectTemp(Options, F, elev, ref_elev, tt); }  // 5
    if (!new_day) { pHRU->CopyDailyForcings(F); }  // 6
    F.subdaily_corr = corrects.subdaily ? CalculateSubDailyCorrection(F, Options, elev, ref_elev, tt, kk) : 1.0;  // 7
    F.air_pres = last.air_pres.Of({elev, F.temp_ave, F.air_pres},
                                  [&] { return EstimateAirPressure(Options.airpress, F, elev); });  // 8
    // The air temperature is final from here on: its saturated vapour
    // pressure serves the density, the long-wave and the PET.
    const double satvap = last.satvap.Of({F.temp_ave}, [&] { return GetSaturatedVaporPressure(F.temp_ave); });
    F.air_dens = last.air_dens.Of({F.temp_ave, F.air_pres, satvap},
                                  [&] { return GetAirDensity(F.temp_ave, F.air_pres, satvap); });  // 9
    F.rel_humidity = EstimateRelativeHumidity(Options.relhum, F);                       // 10
    F.snow_frac = EstimateSnowFraction(Options.rainsnow, F, Options);                   // 11

    AddCorrectedPrecip(W, gauges, F);                   // 12
    if (corrects.precip) { CorrectPrecip(Options, F, elev, ref_elev, kk, tt); }  // 13

    F.wind_vel = EstimateWindVelocity(Options, F, kk);    // 14
    F.cloud_cover = EstimateCloudCover(Options, F, kk);  // 15

    const double ET_before = F.ET_radia;  // 16
    F.SW_radia = ShortwaveRadiation(W.solar, last, kk, Options, F, *pHRU, tt);
    // Without gauge data and without a short-wave method that gives it, the
    // extraterrestrial radiation is computed as the clear-sky method does.
    // The UBCWM method gives it on the first step of a day, which the later
    // steps keep with the other daily fields.
    const bool SW_gives_ET = (Options.SW_radiation == SW_RAD_DEFAULT) || (Options.SW_radiation == SW_RAD_UBCWM);
    if (!SW_gives_ET && !W.ET_radia_from_gauges[k] && F.ET_radia == ET_before) {
      F.ET_radia = W.solar.ETRadiation(kk, Options, F, *pHRU, tt);
    }
    F.SW_radia_unc = F.SW_radia;
    if (corrects.SW_cloud) { F.SW_radia *= CRadiation::SWCloudCoverCorrection(Options, F); }
    if (corrects.SW_canopy) { F.SW_radia *= CRadiation::SWCanopyCorrection(Options, pHRU); }
    // Nothing else reads the net short-wave or the albedo it takes.
    if (W.net_SW_read) { F.SW_radia_net = F.SW_radia * (1.0 - pHRU->GetTotalAlbedo()); }

    const double forest = pHRU->GetSurfaceProps()->FOREST_COVERAGE;
    F.LW_radia = last.longwave.Of(
        {F.temp_ave, F.cloud_cover, forest, satvap, F.LW_radia, F.temp_daily_ave, F.temp_daily_min},
        [&] { return CRadiation::EstimateLongwaveRadiation(Options, F, pHRU, satvap); });  // 17
    F.potential_melt = EstimatePotentialMelt(&F, Options, pHRU, tt);      // 18
    EstimateLandAndOpenWaterPET(Options, F, pHRU, tt, satvap);              // 19
    CorrectPET(Options, F, pHRU, elev, ref_elev, kk);  // 20
    pHRU->UpdateForcingFunctions(F);                   // 21
  }
}
