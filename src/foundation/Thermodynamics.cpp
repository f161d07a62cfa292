#include "foundation/Thermodynamics.h"

#include <cmath>

namespace {
// Magnus-form coefficients over water (T >= 0) and over ice (T < 0).
constexpr double ES_AT_ZERO = 0.61078;  // kPa
constexpr double MAGNUS_A_WATER = 17.26939;
constexpr double MAGNUS_B_WATER = 237.3;  // C
constexpr double MAGNUS_A_ICE = 21.87456;
constexpr double MAGNUS_B_ICE = 265.5;                   // C
constexpr double SLOPE_COEFF_WATER = 4098.026247000001;  // MAGNUS_A_WATER * MAGNUS_B_WATER
constexpr double SLOPE_COEFF_ICE = 5807.69568;           // MAGNUS_A_ICE * MAGNUS_B_ICE

constexpr double CP_OVER_EPSILON = 0.0016270096463022509;         // 0.001012 MJ/kg/K / 0.622
constexpr double VAPOR_DENSITY_DEFICIT = 0.378;                   // 1 - 0.622
constexpr double GAS_CONSTANT_DRY_AIR = 287.042;                  // J/kg/K
constexpr double ZERO_CELSIUS_IN_K = 273.16;                      // as the density formula has it
constexpr double EPSILON_TIMES_AIR_DENSITY = 0.7264959999999999;  // 0.622 * 1.168 kg/m3
constexpr double VON_KARMAN = 0.42;
constexpr double INV_KARMAN_SQUARED = 6.25;  // 1 / 0.4^2, the transport efficiency's own constant

// Dew-point forms: Magnus inverse, and a fit in ln(e).
constexpr double DEW_A = 17.27;
constexpr double DEW_B = 237.7;  // C
constexpr double DEW_E_OFFSET = 0.4926;
constexpr double DEW_E_NUM = 0.0708;
constexpr double DEW_E_SLOPE = 0.00421;
}  // namespace

double GetSaturatedVaporPressure(const double &T) {
  if (T >= 0.0) {
    return ES_AT_ZERO * std::exp(MAGNUS_A_WATER * T / (T + MAGNUS_B_WATER));
  }
  return ES_AT_ZERO * std::exp(MAGNUS_A_ICE * T / (T + MAGNUS_B_ICE));
}

// At exactly 0 C the pressure is the water one and the slope the ice one.
double GetSatVapSlope(const double &T, const double &satvap) {
  if (T > 0.0) {
    return SLOPE_COEFF_WATER / ((T + MAGNUS_B_WATER) * (T + MAGNUS_B_WATER)) * satvap;
  }
  return SLOPE_COEFF_ICE / ((T + MAGNUS_B_ICE) * (T + MAGNUS_B_ICE)) * satvap;
}

double GetLatentHeatVaporization(const double &T) { return 2.495 - 0.002361 * T; }

double GetPsychometricConstant(const double &P, const double &LH_vapor) {
  return CP_OVER_EPSILON * P / LH_vapor;
}

// Saturated moist air: the vapour is taken at its saturated pressure.
double GetAirDensity(const double &T, const double &P) { return GetAirDensity(T, P, GetSaturatedVaporPressure(T)); }

double GetAirDensity(const double &T, const double &P, const double &satvap) {
  return (P - VAPOR_DENSITY_DEFICIT * satvap) / (GAS_CONSTANT_DRY_AIR * (T + ZERO_CELSIUS_IN_K)) * 1000.0;
}

double CelsiusToFarenheit(const double &T) { return 1.8 * T + 32.0; }

// Without a log profile above the surface (measurement height at or below
// zd + z0) there is no turbulent transport: 0.
double GetVerticalTransportEfficiency(const double &P, const double &meas_ht, const double &zero_pl,
                                      const double &rough) {
  const double ratio = (meas_ht - zero_pl) / rough;
  if (!(ratio > 0.0)) {
    return 0.0;
  }
  const double lnz = std::log(ratio);
  if (lnz == 0.0) {
    return 0.0;
  }
  return EPSILON_TIMES_AIR_DENSITY / (1000.0 * P * INV_KARMAN_SQUARED * lnz * lnz);
}

// mm/s. A zero displacement gives 0, and so does a height without a log
// profile (a log of 0 or of a non-positive ratio).
double CalcAtmosphericConductance(const double &wind_vel, const double &meas_ht, const double &zero_pl,
                                  const double &rough_ht, const double &vap_rough_ht) {
  if (zero_pl == 0.0) {
    return 0.0;
  }
  const double ratio_m = (meas_ht - zero_pl) / rough_ht;
  const double ratio_v = (meas_ht - zero_pl) / vap_rough_ht;
  if (!(ratio_m > 0.0) || !(ratio_v > 0.0)) {
    return 0.0;
  }
  const double logs = std::log(ratio_m) * std::log(ratio_v);
  if (logs == 0.0) {
    return 0.0;
  }
  return 1000.0 * wind_vel * VON_KARMAN * VON_KARMAN / logs;
}

double GetVaporPressure(const double &T, const double &rel_hum) {
  return rel_hum * GetSaturatedVaporPressure(T);
}

// Dry air (rh <= 0) takes the limit of the formula as rh -> 0+: -DEW_B.
double GetDewPointTemp(const double &T, const double &rel_hum) {
  if (rel_hum <= 0.0) {
    return -DEW_B;
  }
  const double b = DEW_A * T / (DEW_B + T) + std::log(rel_hum);
  return DEW_B * b / (DEW_A - b);
}

// No vapour (e <= 0) takes the limit of the fit as e -> 0+: -1 / DEW_E_SLOPE.
double GetDewPointTemp(const double &e) {
  if (e <= 0.0) {
    return -1.0 / DEW_E_SLOPE;
  }
  const double lne = std::log(e);
  return (lne + DEW_E_OFFSET) / (DEW_E_NUM - DEW_E_SLOPE * lne);
}
