/*
 * Computes the sun's position, the radiation above the atmosphere, the share of it that reaches an
 * HRU under a clear sky, and net long-wave radiation. Functions taking radians wrap them with
 * AngleOf and forward to the Angle forms, which hold the arithmetic. Clear-sky radiation is built
 * in two stages: ClearSkyGeometryOf gathers air mass and extraterrestrial radiation, then
 * ClearSkySolarRadiation applies the moisture, so one geometry can serve several dew points. The
 * Estimate functions choose a method by the options and need the day angle and day length already
 * set in the forcings. Cloud and canopy corrections are returned as factors for the caller to
 * apply.
 */
#include "forcing/Radiation.h"

#include <cmath>

#include "forcing/ForcingEstimators.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Options.h"
#include "foundation/Thermodynamics.h"
#include "model/HydroUnit.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/VegetationClass.h"

namespace {

constexpr double SOLAR_CONSTANT = 118.1;            // MJ/m2/d
constexpr double TWO_PI_DAY_ANGLE = 6.2831853071796;  // the precision of the day angle
// This differs from the day angle's two pi by about 3e-7. Merging the two constants would change
// the low digits of results.
constexpr double TWO_PI_HOUR = 6.283185;              // the precision of the hour-angle terms
constexpr double ONE_OVER_TWO_PI = 0.15915495087284556;
constexpr double ANGLE_80_DEG = 1.3962634015954667;  // rad
// LOW_SUN gives the same value at mu = 0: 1.5383222 / 0.03716 - 1.69726 = 39.70, so the air mass
// does not jump at sunset.
constexpr double AIR_MASS_SUN_DOWN = 39.7;           // the sun at or below the horizon
constexpr double STEFAN_BOLTZMANN = 4.9e-9;          // MJ/m2/d/K4
constexpr double ZERO_CELSIUS = 273.16;              // K
constexpr double LANGLEY_PER_HOUR = 1.00416;         // MJ/m2/d per langley per hour

// The two approximations of the air mass by the cosine mu of the zenith angle.
struct AirMassConstants {
  double a, b, c;
};
constexpr AirMassConstants HIGH_SUN = {0.008307, 1.02129227, -0.01287829};   // zenith below 80 deg
constexpr AirMassConstants LOW_SUN = {0.03716, 1.5383222, -1.69726057};      // from 80 deg on

// HIGH_SUN gives 1.0 for a sun overhead (mu = 1). At 80 degrees both sets give 5.60, so switching
// between them there leaves no step.
double AirMass(const AirMassConstants &k, double mu) { return k.b / (k.a + mu) + k.c; }

double Cos80() {
  static const double cos80 = std::cos(ANGLE_80_DEG);  // computed once
  return cos80;
}

double PrecipitableWater(double dew_pt) { return 1.12 * std::exp(0.0614 * dew_pt); }  // cm

// The two transmissivities of precipitable water w (cm) at air mass M.
double ScatteringTransmissivity(double w, double M) {
  // The exponent grows more negative with both moisture and path length. A dew point of 0 C gives
  // w = 1.12, and at M = 1 the result is 0.784.
  return std::exp(-0.124 - 0.0207 * w + (-0.0682 - 0.0248 * w) * M);
}
double DiffScatteringTransmissivity(double w, double M) {
  return std::exp(-0.0363 - 0.0084 * w + (-0.0572 - 0.0173 * w) * M);
}

}  // namespace

double CRadiation::DayAngle(double day, int year) {
  return TWO_PI_DAY_ANGLE * day / (IsLeapYear(year) ? 366.0 : 365.0);
}

// The peak is 0.40928 rad, or 23.45 degrees, at a day angle of 2.955, which is about day 172 of
// 365.
double CRadiation::SolarDeclination(double day_angle) { return 0.40928 * std::sin(day_angle - 1.384); }

// A factor on the solar constant for the changing distance to the sun: at day angle 0 it is 1.035,
// so radiation is 3.5 % above the mean.
double CRadiation::EccentricityCorr(double day_angle) {
  return 1.00011 + 0.034221 * std::cos(day_angle) + 0.00128 * std::sin(day_angle) +
         0.000719 * std::cos(2.0 * day_angle) + 0.000077 * std::sin(2.0 * day_angle);
}

CRadiation::Angle CRadiation::AngleOf(double rad) { return {rad, std::sin(rad), std::cos(rad), std::tan(rad)}; }

double CRadiation::DayLength(double lat, double declination) {
  // Sine and cosine are left at zero because the called form reads only the tangents; these Angles
  // must not be passed to other functions.
  return DayLength(Angle{lat, 0.0, 0.0, std::tan(lat)}, Angle{declination, 0.0, 0.0, std::tan(declination)});
}

double CRadiation::DayLength(const Angle &lat, const Angle &declination) {
  // x is the cosine of the hour angle at sunset. The two tests keep acos within its domain. At 45
  // degrees north with a declination of 0.409, x is -0.434 and the day lasts 0.643 d, about 15.4
  // hours.
  const double x = -declination.tan * lat.tan;
  if (x >= 1.0) { return 0.0; }   // polar night
  if (x <= -1.0) { return 1.0; }  // polar day
  return std::acos(x) / PI;
}

double CRadiation::RadCorr(double declin, double solar_noon, double lat, double t1, double t2, double t,
                           bool daily) {
  return RadCorr(AngleOf(declin), solar_noon, AngleOf(lat), t1, t2, t, daily);
}

double CRadiation::RadCorr(const Angle &declin, double solar_noon, const Angle &lat, double t1, double t2, double t,
                           bool daily) {
  const double w = TWO_PI_HOUR;
  if (daily) {
    // This is the closed integral of the instantaneous form below, hence the division by w; t is
    // not read. On the equator with zero declination, -0.25 to 0.25 d gives 2 / w = 0.318.
    return declin.sin * lat.sin * (t2 - t1) +
           declin.cos * lat.cos * (std::sin(w * (t2 - solar_noon)) - std::sin(w * (t1 - solar_noon))) / w;
  }
  if (t <= t1 || t >= t2) { return 0.0; }
  return declin.sin * lat.sin + declin.cos * lat.cos * std::cos(w * (t - solar_noon));
}

double CRadiation::CalcETRadiation(double lat, double lat_eq, double declin, double ecc, double slope,
                                   double solar_noon, double day_length, double t, bool daily) {
  return CalcETRadiation(AngleOf(lat), AngleOf(lat_eq), AngleOf(declin), ecc, slope, solar_noon, day_length, t,
                         daily);
}

double CRadiation::CalcETRadiation(const Angle &lat, const Angle &lat_eq, const Angle &declin, double ecc,
                                   double slope, double solar_noon, double day_length, double t, bool daily) {
  // A slope is treated as a horizontal surface at the equivalent latitude lat_eq, with its noon
  // shifted by solar_noon. A zero slope uses the true latitude and the given day length.
  const Angle &lat_s = (slope != 0.0) ? lat_eq : lat;
  const double half_day = day_length / 2.0;
  const double half_day_s = (slope != 0.0) ? DayLength(lat_s, declin) / 2.0 : half_day;
  // The slope is lit only while the sun is above both the real horizon and the slope's own plane.
  // With both half days 0.25 and a shift of 0.1, the period is -0.15 to 0.25.
  double t1 = Max(-half_day, solar_noon - half_day_s);
  double t2 = Min(half_day, solar_noon + half_day_s);
  // Without overlap the interval collapses to a point, for which RadCorr returns zero in both
  // modes.
  if (t1 > t2) { t1 = t2 = 0.0; }
  double I = RadCorr(declin, solar_noon, lat_s, t1, t2, t, daily);
  // The slope's lit period may wrap past midnight.
  const double a = 1.0 + solar_noon - half_day_s;
  const double b = solar_noon - 1.0 + half_day_s;
  // a is the slope's sunrise one day later and b its sunset one day earlier, so a slope can be lit
  // twice in a long day. With a half day of 0.45, a slope half day of 0.4 and a shift of -0.2, the
  // first period is -0.45 to 0.2 and a second runs from 0.4 to 0.45.
  if (half_day > a) {
    I += RadCorr(declin, solar_noon, lat_s, a, half_day, t, daily);
  } else if (b > -half_day) {
    I += RadCorr(declin, solar_noon, lat_s, -half_day, b, t, daily);
  }
  return SOLAR_CONSTANT * ecc * I;
}

double CRadiation::MassFunct(double lat, double declin, double x, double a, double b, double c, double t) {
  return MassFunct(AngleOf(lat), AngleOf(declin), x, a, b, c, t);
}

// Integrates the air mass formula b / (a + mu) + c from noon to t in closed form. The caller must
// pass x as the cosine of the hour angle at t. The result is zero at noon, so the difference of
// two calls is the integral between their times.
double CRadiation::MassFunct(const Angle &lat, const Angle &declin, double x, double a, double b, double c,
                             double t) {
  const double P = a + lat.sin * declin.sin;
  const double Q = lat.cos * declin.cos;
  const double bb = ONE_OVER_TWO_PI * b;
  // The antiderivative has three forms, chosen so that no root is taken of a negative number and
  // none divides by zero when P equals Q.
  if (P > Q) {
    return bb / std::sqrt(P * P - Q * Q) * std::acos((Q + P * x) / (P + Q * x)) + c * t;
  }
  if (P < Q) {
    const double u = std::sqrt(Q + P) * std::sqrt(1.0 + x);
    const double v = std::sqrt(Q - P) * std::sqrt(1.0 - x);
    return bb / std::sqrt(Q * Q - P * P) * std::log((u + v) / (u - v)) + c * t;
  }
  return bb / P * std::tan(std::acos(x) / 2.0) + c * t;
}

double CRadiation::OpticalAirMass(double lat, double declin, double day_length, double t, bool daily) {
  return OpticalAirMass(AngleOf(lat), AngleOf(declin), day_length, t, daily);
}

double CRadiation::OpticalAirMass(const Angle &lat, const Angle &declin, double day_length, double t, bool daily) {
  const double half_day = day_length / 2.0;
  // Without daylight there is nothing to average, and the daily branch would divide by zero.
  if (half_day == 0.0) { return AIR_MASS_SUN_DOWN; }
  const double sin_part = lat.sin * declin.sin;
  const double cos_part = lat.cos * declin.cos;
  if (!daily) {
    const double mu = sin_part + cos_part * std::cos(TWO_PI_HOUR * t);
    if (mu < 0.0) { return AIR_MASS_SUN_DOWN; }
    return mu > Cos80() ? AirMass(HIGH_SUN, mu) : AirMass(LOW_SUN, mu);
  }
  // The largest zenith angle of the lit day; a right angle where the sun sets.
  const double zenith_max =
      (std::fabs(lat.rad + declin.rad) <= PI / 2.0) ? PI / 2.0 : std::acos(sin_part - cos_part);
  // The smallest zenith angle occurs at noon and is the distance between latitude and declination,
  // limited to a right angle.
  const double zenith_min =
      (std::fabs(lat.rad - declin.rad) <= PI / 2.0) ? std::fabs(lat.rad - declin.rad) : PI / 2.0;
  const double o = std::cos(TWO_PI_HOUR * half_day);
  const AirMassConstants &A = HIGH_SUN;
  const AirMassConstants &B = LOW_SUN;
  // The day is symmetric about noon, so the mean over half of it is the daily mean. One set of
  // constants suffices when the sun stays on one side of 80 degrees.
  if (zenith_max <= ANGLE_80_DEG) { return MassFunct(lat, declin, o, A.a, A.b, A.c, half_day) / half_day; }
  if (zenith_min >= ANGLE_80_DEG) { return MassFunct(lat, declin, o, B.a, B.b, B.c, half_day) / half_day; }
  // Reached only when the sun crosses 80 degrees during the day, which keeps the acos argument in
  // range.
  const double t80 = std::acos((Cos80() - sin_part) / cos_part) * ONE_OVER_TWO_PI;  // d from noon
  const double r = std::cos(TWO_PI_HOUR * t80);
  // High-sun constants cover noon to t80. The two low-sun calls are subtracted to leave only t80
  // to sunset.
  return (MassFunct(lat, declin, r, A.a, A.b, A.c, t80) + MassFunct(lat, declin, o, B.a, B.b, B.c, half_day) -
          MassFunct(lat, declin, r, B.a, B.b, B.c, t80)) /
         half_day;
}

double CRadiation::CalcScatteringTransmissivity(double dew_pt, double air_mass) {
  return ScatteringTransmissivity(PrecipitableWater(dew_pt), air_mass);
}

double CRadiation::CalcDiffScatteringTransmissivity(double dew_pt, double air_mass) {
  return DiffScatteringTransmissivity(PrecipitableWater(dew_pt), air_mass);
}

CRadiation::ClearSkyGeometry CRadiation::ClearSkyGeometryOf(double julian_day, double lat, double lat_eq,
                                                            double slope, double day_angle, double day_length,
                                                            double solar_noon, bool daily) {
  return ClearSkyGeometryOf(julian_day, AngleOf(lat), AngleOf(lat_eq), slope, AngleOf(SolarDeclination(day_angle)),
                            EccentricityCorr(day_angle), day_length, solar_noon, daily);
}

CRadiation::ClearSkyGeometry CRadiation::ClearSkyGeometryOf(double julian_day, const Angle &lat, const Angle &lat_eq,
                                                            double slope, const Angle &declin, double ecc,
                                                            double day_length, double solar_noon, bool daily) {
  // A day fraction of 0.75 gives 0.25, six hours after noon. Daily calls do not use it.
  const double t = (julian_day - std::floor(julian_day)) - 0.5;  // d from noon at the step start
  ClearSkyGeometry g;
  g.air_mass = OpticalAirMass(lat, declin, day_length, t, daily);
  g.ET_slope = CalcETRadiation(lat, lat_eq, declin, ecc, slope, solar_noon, day_length, t, daily);
  // Zero slope and zero noon shift make the same function return the value for level ground.
  g.ET_horiz = CalcETRadiation(lat, lat_eq, declin, ecc, 0.0, 0.0, day_length, t, daily);
  return g;
}

CRadiation::ClearSkyGeometry CRadiation::ClearSkyGeometryOf(const optStruct &Options, const force_struct &F,
                                                            const CHydroUnit *pHRU, const time_struct &tt) {
  return ClearSkyGeometryOf(tt.julian_day, pHRU->GetLatRad(), pHRU->GetLatEq(), pHRU->GetSlope(), F.day_angle,
                            F.day_length, pHRU->GetSolarNoon(), Options.timestep >= 1.0);
}

double CRadiation::ClearSkySolarRadiation(const ClearSkyGeometry &geometry, double dew_pt, double &ET_rad) {
  const double M = geometry.air_mass;
  const double w = PrecipitableWater(dew_pt);
  // tau acts on the direct beam on the slope, tau_diff on scattered light, which is taken from the
  // horizontal value; the last term in the sum adds light reflected between ground and sky. With a
  // dew point of 0 C, M = 1 and both inputs at 40, the parts are 30.4, 2.8 and 0.7, or 33.9 in
  // total.
  const double tau = ScatteringTransmissivity(w, M) - 0.025;
  const double tau_diff = 0.5 * (1.0 - DiffScatteringTransmissivity(w, M) + 0.025);
  const double K_slope = geometry.ET_slope;
  const double K_horiz = geometry.ET_horiz;
  ET_rad = K_slope;
  return tau * K_slope + tau_diff * K_horiz + 0.3 * tau_diff * (tau_diff + tau) * K_slope;
}

double CRadiation::ClearSkySolarRadiation(double julian_day, double lat, double lat_eq, double slope,
                                          double day_angle, double day_length, double solar_noon, double dew_pt,
                                          double &ET_rad, bool daily) {
  return ClearSkySolarRadiation(
      ClearSkyGeometryOf(julian_day, lat, lat_eq, slope, day_angle, day_length, solar_noon, daily), dew_pt, ET_rad);
}

double CRadiation::UBC_SolarRadiation(double lat, double elev, double day_angle, double day_length,
                                      double &ET_rad) {
  const double declin = SolarDeclination(day_angle);
  // The day is shortened by more at high latitudes: at 60 degrees by 0.111 d, about 2.7 hours.
  const double eff_length = day_length - (20.0 / 360.0) / std::cos(lat);  // d
  const double dt = eff_length / 10.0;
  ET_rad = 0.0;
  double sum = 0.0;
  // Also true for a NaN. ET_rad has been zeroed by then, so the caller gets zero for both outputs.
  if (!(dt > 0.0)) { return sum; }
  for (int i = 0; i < 10; i++) {
    const double t = -eff_length / 2.0 + (i + 0.5) * dt;  // midpoint of interval i
    const double mu = std::sin(lat) * std::sin(declin) + std::cos(lat) * std::cos(declin) * std::cos(TWO_PI_HOUR * t);
    const double Q = SOLAR_CONSTANT * mu;
    // Intervals with the sun below the horizon are skipped, which also keeps the division by mu
    // and the logarithm valid.
    if (Q > 0.0) {
      const double M = (1.0 - 0.0001 * elev) / mu;
      const double k = 0.128 - 0.023452 * std::log(M);
      if (k > 0.0) { sum += Q * std::exp(-2.0 * k * M) * dt; }
      ET_rad += Q * dt;
    }
  }
  return sum;
}

// ET_rad is written only by the default method and by the UBCWM method on a new day; in the other
// cases the caller's value stays.
double CRadiation::EstimateShortwaveRadiation(const optStruct &Options, const force_struct &F,
                                              const CHydroUnit *pHRU, const time_struct &tt, double &ET_rad) {
  switch (Options.SW_radiation) {
    case SW_RAD_DATA: return F.SW_radia;
    case SW_RAD_DEFAULT:
      return ClearSkySolarRadiation(ClearSkyGeometryOf(Options, F, pHRU, tt),
                                    DewPointFromHumidity(F.temp_ave, F.rel_humidity), ET_rad);
    case SW_RAD_UBCWM: {
      // The UBCWM value is a daily one, computed when the day changes. On later steps the
      // uncorrected value in the forcings is returned, so it must persist through the day.
      if (!tt.day_changed) { return F.SW_radia_unc; }
      const global_struct &G = *CGlobalParams::GetParams();
      const double south = 1.0 - std::fabs(pHRU->GetAspect() / PI - 1.0);  // 1 facing south, 0 north
      const double S = InterpolateMo(G.UBC_SW_S_CORR, tt, Options);
      const double N = InterpolateMo(G.UBC_SW_N_CORR, tt, Options);
      return UBC_SolarRadiation(pHRU->GetLatRad(), pHRU->GetElevation(), F.day_angle, F.day_length, ET_rad) *
             (south * S + (1.0 - south) * N);
    }
    default: return 0.0;
  }
}

double CRadiation::EstimateETRadiation(const optStruct &Options, const force_struct &F, const CHydroUnit *pHRU,
                                       const time_struct &tt) {
  // Time, noon shift and daily flag follow ClearSkyGeometryOf, so the result equals its ET_slope
  // for the same inputs.
  const double declin = SolarDeclination(F.day_angle);
  const double t = (tt.julian_day - std::floor(tt.julian_day)) - 0.5;
  return CalcETRadiation(pHRU->GetLatRad(), pHRU->GetLatEq(), declin, EccentricityCorr(F.day_angle),
                         pHRU->GetSlope(), pHRU->GetSolarNoon(), F.day_length, t, Options.timestep >= 1.0);
}

double CRadiation::SWCloudCoverCorrection(const optStruct &Options, const force_struct &F) {
  const double c = F.cloud_cover;
  switch (Options.SW_cloudcorr) {
    // Clear sky gives 1 and full cover the penetration fraction; the next method runs from 1.035
    // down to 0.355.
    case SW_CLOUD_CORR_UBCWM: return 1.0 - (1.0 - CGlobalParams::GetParams()->UBC_CLOUD_PENET) * c;
    case SW_CLOUD_CORR_DINGMAN: return 0.355 + 0.68 * (1.0 - c);
    default: return 1.0;
  }
}

double CRadiation::SWCanopyCorrection(const optStruct &Options, const CHydroUnit *pHRU) {
  switch (Options.SW_canopycorr) {
    case SW_CANOPY_CORR_STATIC: {
      const veg_var_struct &V = *pHRU->GetVegVarProps();
      // Light decays exponentially with total leaf and stem area: an extinction of 0.5 and an area
      // of 4 pass e^-2, or 13.5 %. Without plants the factor is 1.
      return std::exp(-pHRU->GetVegetationProps()->SVF_EXTINCTION * (V.lai + V.sai));
    }
    case SW_CANOPY_CORR_UBCWM: {
      const double Fc = pHRU->GetSurfaceProps()->FOREST_COVERAGE;
      return Fc * CGlobalParams::GetParams()->UBC_EXPOSURE_FACT + (1.0 - Fc);
    }
    case SW_CANOPY_CORR_DYNAMIC:
      ExitGracefully("SWCanopyCorrection::SW_CANOPY_CORR_DYNAMIC", EXIT_STUB_CALLED);
      return 1.0;
    default: return 1.0;
  }
}

double CRadiation::EstimateLongwaveRadiation(const optStruct &Options, const force_struct &F,
                                             const CHydroUnit *pHRU) {
  return EstimateLongwaveRadiation(Options, F, pHRU, GetSaturatedVaporPressure(F.temp_ave));
}

// satvap must belong to F.temp_ave; only the default method reads it.
double CRadiation::EstimateLongwaveRadiation(const optStruct &Options, const force_struct &F,
                                             const CHydroUnit *pHRU, double satvap) {
  const double T = F.temp_ave;
  const double TK = T + ZERO_CELSIUS;
  const double c = F.cloud_cover;
  const double f = pHRU->GetSurfaceProps()->FOREST_COVERAGE;
  switch (Options.LW_radiation) {
    case LW_RAD_DATA: return F.LW_radia;
    case LW_RAD_DEFAULT: {
      const double eps_air = 1.72 * std::pow(satvap / TK, 0.14285714285714285) * (1.0 + 0.22 * c * c);
      // The canopy counts as a perfect emitter at air temperature, so full cover makes the net
      // flux zero. For open ground at 10 C, clear sky and 1.228 kPa, eps is 0.79 and the net loss
      // about 6.5 MJ/m2/d.
      const double eps = (1.0 - f) * eps_air + f;
      const double TK4 = TK * TK * TK * TK;
      return STEFAN_BOLTZMANN * 0.99 * (eps * TK4 - TK4);
    }
    case LW_RAD_UBCWM: {
      const double open = (1.0 - c) * (0.94 * F.temp_daily_ave - 20.0) + c * 1.24 * F.temp_daily_min;
      const double forest = CGlobalParams::GetParams()->UBC_LW_FOREST_FACT * F.temp_daily_ave;
      // The bracket is in mm/d of melt; 0.334 MJ/kg turns it into energy, which the UBCWM melt
      // later divides out again.
      return 0.334 * ((1.0 - f) * open + f * forest);
    }
    case LW_RAD_HSPF: {
      double L = (T > 0.0) ? 0.36 * T - 6.6 : 0.306 * T - 6.6;  // langley per hour
      // Clouds reduce a loss but leave a gain unchanged: at -10 C and half cover, -9.66 becomes
      // -4.83.
      if (L < 0.0) { L *= (1.0 - c); }
      return LANGLEY_PER_HOUR * L;
    }
    default: return 0.0;
  }
}
