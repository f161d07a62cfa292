/*
 * Turns a step's forcings and an HRU's snow, surface and vegetation properties into a melt rate in
 * mm/d. CModel::EstimatePotentialMelt selects one method by the options: some scale a temperature
 * by a melt factor, others sum energy fluxes in MJ/m2/d and divide them by the latent heat of
 * fusion. The energy balance branch and the public heat functions go through the same helpers, so
 * their formulas cannot drift apart. No state is kept between calls, and several methods return
 * negative values in cold conditions.
 */
#include "forcing/PotentialMelt.h"

#include <cmath>

#include "forcing/ForcingEstimators.h"
#include "foundation/Constants.h"
#include "foundation/Forcings.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Options.h"
#include "foundation/Thermodynamics.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"

namespace {

constexpr double LH_FUSION = 0.334;          // MJ/kg
constexpr double SPH_WATER = 0.004186;       // MJ/kg/K
constexpr double LH_VAPOR = 2.501;           // MJ/kg
constexpr double VON_KARMAN = 0.42;
constexpr double FREEZING_TEMP = 0.0;        // C
constexpr double AIR_HEAT_CAPACITY = 0.001182016;  // MJ/m3/K, density times specific heat of air
constexpr double DENSITY_WATER = 1000.0;     // kg/m3
constexpr double HBV_WINTER_DAY_ANGLE = 6.111043;  // rad, day 355
constexpr double UBC_RAIN_MELT_COEFF = SPH_WATER / LH_FUSION;  // 0.012532934131736525
constexpr double UBC_RAIN_MELT_COEFF_BUG = 0.00125;            // the UBCWM's own coefficient

double MeltOfEnergy(double energy) { return energy / LH_FUSION; }  // MJ/m2/d -> mm/d

double USACEMelt(const force_struct &F, const CHydroUnit &hru, double rain, double albedo) {
  const surface_struct &S = *hru.GetSurfaceProps();
  const double Fc = S.FOREST_COVERAGE;
  const double k = S.WIND_EXPOSURE;
  const double Ta = F.temp_daily_ave;
  const double Tmin = F.temp_daily_min;
  const double v = F.wind_vel * 3600.0 / 1000.0;  // km/h
  const double N = F.cloud_cover;
  // The 1.1 divided out here is multiplied back in both short-wave terms below, so these act on
  // F.SW_radia itself.
  const double Rs = F.SW_radia / 1.1;
  // A spread of 5 C between Ta and Tmin gives h of about 610 m; with a lapse rate of 6.5 C/km, Tc
  // lies 3.96 C below Ta.
  const double h = (Ta - Tmin) * 400.0 / 3.28;
  const double Tc = Ta - h * CGlobalParams::GetParams()->ADIABATIC_LAPSE / 1000.0;  // cloud base, C
  if (rain > 0.0) {
    if (Fc >= 0.8) { return (3.38 + 0.0126 * rain) * Ta + 1.3; }
    return (1.33 + 0.239 * k * v + 0.0126 * rain) * Ta + 2.3;
  }
  const double wind_term = k * 0.239 * v * (0.22 * Ta + 0.78 * Tmin);
  // The cover limits are tested from dense to open, so each return implies the upper bound of its
  // class. Short-wave radiation counts only below a cover of 0.6, and wind only below 0.8.
  if (Fc >= 0.8) { return 3.38 * (0.53 * Ta + 0.47 * Tmin); }
  if (Fc >= 0.6) { return wind_term + 1.33 * Fc * Ta; }
  if (Fc >= 0.1) { return 1.1 * (1.0 - Fc) * 2.43 * Rs * (1.0 - albedo) + wind_term + 1.33 * Fc * Ta; }
  return 1.1 * (1.0 - Fc) * 3.08 * Rs * (1.0 - albedo) + (1.0 - N) * (0.969 * Ta - 21.34) + N * 1.33 * Tc +
         wind_term;
}

// The heat terms from what they share: ln_z = ln(z_ref/z0), the vapour
// pressures e (kPa) of the air and at the snow.
double SensibleHeat(double Ta, double Ts, double V, double ln_z) {
  // The flux is positive when the air is warmer than the snow. ln_z must not be zero, so the
  // reference and roughness heights must differ.
  const double transfer = VON_KARMAN / ln_z;
  return AIR_HEAT_CAPACITY * transfer * transfer * V * (Ta - Ts) * SEC_PER_DAY;
}

// Positive when the air holds more vapour than the snow surface, so condensation adds heat and
// evaporation removes it.
double LatentHeat(double P, double e_air, double e_snow, double V, double ln_z) {
  return 0.726496 * VON_KARMAN * VON_KARMAN / (P * ln_z * ln_z) * LH_VAPOR * V * (e_air - e_snow) * SEC_PER_DAY;
}

double RainHeat(double Ts, double R, double e_snow) {
  if (!(Ts <= FREEZING_TEMP)) { return 0.0; }  // snow above freezing takes no heat from the rain
  const double rain_temp = DewPointFromVaporPressure(e_snow);  // C
  const double mass = R / MM_PER_METER * DENSITY_WATER;       // kg/m2/d
  // Rain on snow below freezing also freezes and releases its latent heat: 10 mm at 0 C gives 3.34
  // MJ/m2/d. At exactly 0 C only the sensible part counts.
  if (Ts < FREEZING_TEMP) { return mass * (SPH_WATER * (rain_temp - FREEZING_TEMP) + LH_FUSION); }
  return mass * SPH_WATER * (rain_temp - FREEZING_TEMP);
}

}  // namespace

double GetSensibleHeatSnow(const double &Ta, const double &Ts, const double &V, const double &z_ref,
                           const double &z0) {
  return SensibleHeat(Ta, Ts, V, std::log(z_ref / z0));
}

double GetLatentHeatSnow(const double &P, const double &Ta, const double &Ts, const double &rh, const double &V,
                         const double &z_ref, const double &z0) {
  return LatentHeat(P, GetVaporPressure(Ta, rh), GetVaporPressure(Ts, rh), V, std::log(z_ref / z0));
}

double GetRainHeatInput(const double &Ts, const double &R, const double &rh) {
  return RainHeat(Ts, R, GetVaporPressure(Ts, rh));
}

double UBC_DailyPotentialMelt(const optStruct &Options, const force_struct &F, const CHydroUnit *pHRU,
                              const time_struct &tt) {
  (void)tt;
  double albedo = pHRU->GetSnowAlbedo();
  if (pHRU->GetType() == HRU_GLACIER && pHRU->GetSnowSWE() <= 0.0) {
    // The absorbed share is reduced once more on a glacier without snow: albedos of 0.6 and 0.3
    // combine to 1 - 0.4 * 0.7 = 0.72.
    albedo = 1.0 - (1.0 - albedo) * (1.0 - CGlobalParams::GetParams()->UBC_MIN_SNOW_ALBEDO);
  }
  const double M_sw = (1.0 - albedo) * MeltOfEnergy(F.SW_radia);
  const double M_lw = MeltOfEnergy(F.LW_radia);
  const double p = F.air_pres / 101.325;
  const double v = F.wind_vel / 1000.0 * 3600.0;  // km/h
  const double Ta = F.temp_daily_ave;
  double M_conv = 0.0, M_cond = 0.0;
  if (v > 0.0) {  // still air carries no heat to the snow
    const double RI = 0.095 * Ta / (v * v);
    // B damps the exchange when warm air lies over the snow and strengthens it when Ta is
    // negative, within 0 to 1.6. At 5 C, a wind of 10 km/h gives 0.96 and one of 2 km/h only 0.09.
    // The wind test above also keeps v * v from being a zero divisor.
    const double B = Min(Max(1.0 - 7.7 * RI, 0.0), 1.6);
    const double Fc = pHRU->GetSurfaceProps()->FOREST_COVERAGE;
    M_conv = 0.113 * p * Ta * B * v;
    M_cond = 0.44 * Max(F.temp_daily_min, 0.0) * B * v * ((1.0 - Fc) * p + Fc * 1.0);
  }
  const double c = Options.retain_UBCWM_bugs ? UBC_RAIN_MELT_COEFF_BUG : UBC_RAIN_MELT_COEFF;
  const double M_rain = c * Max(Ta, 0.0) * F.precip_daily_ave * (1.0 - F.snow_frac);
  return M_sw + M_lw + M_conv + M_cond + M_rain;
}

double CModel::EstimatePotentialMelt(const force_struct *F, const optStruct &Options, const CHydroUnit *pHRU,
                                     const time_struct &tt) const {
  const surface_struct &S = *pHRU->GetSurfaceProps();
  const double Ta = F->temp_daily_ave;
  const double albedo = pHRU->GetSnowAlbedo();
  const double Fc = S.FOREST_COVERAGE;
  const double rain = F->precip * (1.0 - F->snow_frac);  // mm/d
  switch (Options.potmelt) {
    case POTMELT_DEGREE_DAY: return S.MELT_FACTOR * (Ta - FREEZING_TEMP);
    case POTMELT_EB: {
      const veg_var_struct &V = *pHRU->GetVegVarProps();
      const double Ts = pHRU->GetSnowTemperature();
      const double Q_sw = (1.0 - albedo) * F->SW_radia;
      const double Q_lw = F->LW_radia;
      // The three heat terms share the log profile and the vapour pressure at the snow.
      const double ln_z = std::log(V.reference_height / V.roughness);
      const double e_snow = GetVaporPressure(Ts, F->rel_humidity);
      const double Q_h = SensibleHeat(F->temp_ave, Ts, F->wind_vel, ln_z);
      const double Q_e = LatentHeat(F->air_pres, GetVaporPressure(F->temp_ave, F->rel_humidity), e_snow,
                                    F->wind_vel, ln_z);
      const double Q_r = RainHeat(Ts, rain, e_snow);
      return MeltOfEnergy(Q_sw + Q_lw + Q_h + Q_e + Q_r);
    }
    case POTMELT_RESTRICTED:
      // Each part is floored by itself, so cold air cannot cancel radiation: -8 mm/d from
      // temperature and 5 from radiation give 5, not -3.
      return Max(S.MELT_FACTOR * (Ta - FREEZING_TEMP), 0.0) +
             Max(MeltOfEnergy((1.0 - albedo) * F->SW_radia + F->LW_radia), 0.0);
    case POTMELT_UBCWM: return UBC_DailyPotentialMelt(Options, *F, pHRU, tt);
    case POTMELT_HBV: {
      const double Mmax = S.MELT_FACTOR, Mmin = S.MIN_MELT_FACTOR;
      // The factor swings over the year from Mmin, where the day angle equals the winter angle, to
      // Mmax half a year later.
      double Ma = Mmin + (Mmax - Mmin) * 0.5 * (1.0 - std::cos(F->day_angle - HBV_WINTER_DAY_ANGLE));
      Ma *= (1.0 - Fc) * 1.0 + Fc * S.HBV_MELT_FOR_CORR;
      const double s = (1.0 - Fc) * 1.0 + Fc * std::sin(pHRU->GetSlope());
      // An aspect of 0 lowers the melt and one of pi raises it: with a correction of 0.4 and s of
      // 1 the factors are 0.6 and 1.4. The floor stops a large correction from reversing the sign
      // of the melt.
      Ma *= Max(1.0 - S.HBV_MELT_ASP_CORR * s * std::cos(pHRU->GetAspect()), 0.0);
      return Ma * (Ta - FREEZING_TEMP);
    }
    case POTMELT_DATA: return F->potential_melt;
    case POTMELT_USACE: return USACEMelt(*F, *pHRU, rain, albedo);
    default: return 0.0;
  }
}
