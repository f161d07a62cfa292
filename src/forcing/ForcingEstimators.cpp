/*
 * Picks one formula per quantity from the method in the options and returns the estimate; the
 * record F is only read, and the caller stores the result. The data methods hand back the value
 * already in F, and an unlisted method falls to a fixed default. The order of calls matters:
 * UpdateHRUForcingFunctions stores the humidity before it asks for the snow fraction, because the
 * HSPF method derives a dew point from it.
 */
#include "forcing/ForcingEstimators.h"

#include <cmath>

#include "forcing/Gauge.h"
#include "foundation/Forcings.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Thermodynamics.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"

namespace {
constexpr double STANDARD_PRESSURE = 101.3;  // kPa
constexpr double WIND_DEFAULT = 2.0;         // m/s
constexpr double KMH_TO_MS = 0.2777777777777778;
}  // namespace

// The HRU pass reuses its last pressure while elev, F.temp_ave and F.air_pres are unchanged, so a
// method that reads another field needs that field added to the inputs there. At 1000 m and 15 C
// the basic method gives about 89.8 kPa, the UBC one 91.2.
double EstimateAirPressure(airpress_method method, const force_struct &F, double elev) {
  switch (method) {
    case AIRPRESS_DATA: return F.air_pres;
    case AIRPRESS_BASIC: return STANDARD_PRESSURE * std::pow(1.0 - 0.0065 * elev / (273.16 + F.temp_ave), 5.26);
    case AIRPRESS_UBC: return 101.325 * (1.0 - 0.0001 * elev);
    case AIRPRESS_CONST:
    default: return STANDARD_PRESSURE;
  }
}

double EstimateRelativeHumidity(relhum_method method, const force_struct &F) {
  switch (method) {
    case RELHUM_MINDEWPT:
      // Takes the daily minimum as the dew point; the cap matters when temp_ave lies below that
      // minimum.
      return Min(GetSaturatedVaporPressure(F.temp_daily_min) / GetSaturatedVaporPressure(F.temp_ave), 1.0);
    case RELHUM_DATA: return F.rel_humidity;
    case RELHUM_CONSTANT:
    default: return 0.5;
  }
}

double EstimateSnowFraction(rainsnow_method method, const force_struct &F, const optStruct &Options) {
  (void)Options;
  const global_struct &G = *CGlobalParams::GetParams();
  const double T_rs = G.RAINSNOW_TEMP;
  const double dT_rs = G.RAINSNOW_DELTA;
  // A linear ramp of width dT_rs centred on T_rs: with 0 and 2 C, a T of 0.5 gives 0.25. With a
  // width of 0 the two tests catch every ordinary T, so the division is not reached.
  auto ubcwm = [&]() {
    const double T = F.temp_daily_ave;
    if (T <= T_rs - 0.5 * dT_rs) { return 1.0; }
    if (T >= T_rs + 0.5 * dT_rs) { return 0.0; }
    return 0.5 + (T_rs - T) / dT_rs;
  };
  switch (method) {
    case RAINSNOW_DATA: return F.snow_frac;
    case RAINSNOW_DINGMAN:
      if (T_rs >= F.temp_daily_max) { return 1.0; }
      if (F.temp_daily_min >= T_rs) { return 0.0; }
      // The two tests above also catch equal extremes, so the divisor is not 0. From -2 to 6 C
      // with T_rs at 0 this is 2 / 8 = 0.25.
      return (T_rs - F.temp_daily_min) / (F.temp_daily_max - F.temp_daily_min);
    case RAINSNOW_UBCWM: return ubcwm();
    // The ramp splits only what the record does not already count as snow: 0.2 in F and a ramp of
    // 0.5 give 0.6.
    case RAINSNOW_HBV: return ubcwm() * (1.0 - F.snow_frac) + F.snow_frac;
    case RAINSNOW_HSPF: {
      const double T = F.temp_ave;
      const double T_dew = DewPointFromHumidity(T, F.rel_humidity);
      return (T < T_rs + (T - T_dew) * (0.3072 + 0.0144 * T)) ? 1.0 : 0.0;
    }
    default: return 0.0;
  }
}

double DewPointFromHumidity(double T, double rh) {
  // Written as a negation so that a NaN takes this branch too.
  if (!(rh > 0.0)) { return -237.7; }  // the limit as ln(rh) falls without bound
  return GetDewPointTemp(T, rh);
}

double DewPointFromVaporPressure(double e) {
  if (!(e > 0.0)) { return -1.0 / 0.00421; }  // the limit as ln(e) falls without bound
  return GetDewPointTemp(e);
}

// ---- wind and cloud: they read the HRU and its gauges ------------------------------

double CModel::EstimateWindVelocity(const optStruct &Options, const force_struct &F, int k) const {
  switch (Options.windvel) {
    case WINDVEL_DATA: return F.wind_vel;
    case WINDVEL_UBCWM: {
      const UBC_lapse &L = CGlobalParams::GetParams()->UBC_lapse_params;
      const CHydroUnit &hru = *_aHRUs[static_cast<size_t>(k)];
      const double z = hru.GetElevation();
      double range = Max(F.temp_daily_max - F.temp_daily_min, 0.0);  // C
      // Both branches agree at 2000 m, so the limit has no jump there.
      double range_max = (z < 2000.0) ? 25.0 - 0.001 * L.UBC_P0TEDL * z
                                      : 25.0 - 0.001 * L.UBC_P0TEDL * 2000.0 - 0.001 * L.UBC_P0TEDU * (z - 2000.0);
      range_max = Min(range_max, L.UBC_MAX_RANGE_TEMP);
      range = Min(range, range_max);
      const double b = Min(range / 25.0, 1.0);
      // A wide daily range means calm air: a range of 10 gives b = 0.4 and 5.2 km/h.
      double V = 8.0 * (1.0 - b) + 1.0 * b;  // km/h
      V = Max(Min(V, 7.0), 1.0);
      const double Fc = hru.GetSurfaceProps()->FOREST_COVERAGE;
      // The height factor stays 1 up to 1000 m and reaches 2 at 4000 m; full forest cover leaves
      // 0.7 of the wind.
      V *= Max(std::sqrt(Max(z, 0.0) / 1000.0), 1.0) * (0.7 * Fc + (1.0 - Fc));
      return V * KMH_TO_MS;
    }
    case WINDVEL_CONSTANT:
    default: return WIND_DEFAULT;
  }
}

double CModel::EstimateCloudCover(const optStruct &Options, const force_struct &F, int k) const {
  switch (Options.cloudcov) {
    case CLOUDCOV_DATA: return F.cloud_cover;
    case CLOUDCOV_UBCWM: {
      // The caller fills these two before CorrectTemp runs.
      const double range = F.temp_max_unc - F.temp_min_unc;  // C
      double range_min = 0.0, range_max = 0.0;
      for (int g = 0; g < GetNumGauges(); g++) {
        const double w = _aGaugeWeights[static_cast<size_t>(k)][static_cast<size_t>(g)];
        range_min += w * _aGauges[static_cast<size_t>(g)]->GetCloudMinRange();
        range_max += w * _aGauges[static_cast<size_t>(g)]->GetCloudMaxRange();
      }
      // Equal bounds make the cover a step at that range.
      if (range_max == range_min) { return range <= range_min ? 1.0 : 0.0; }
      // With bounds of 5 and 15 C, a range of 8 gives 0.7; ranges outside the bounds are clamped
      // below.
      const double cover = 1.0 - (range - range_min) / (range_max - range_min);
      return Max(Min(cover, 1.0), 0.0);
    }
    case CLOUDCOV_NONE:
    default: return 0.0;
  }
}
