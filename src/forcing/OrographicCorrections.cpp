/*
 * Moves temperature, precipitation and PET in a forcing record from a reference elevation to that
 * of an HRU, by the method the options choose for each. The CModel members change F in place; a
 * method their switch does not list leaves F as it is, apart from the sub-daily factor on PET.
 * UBCWM lapse rates come from the record's own daily range and precipitation, so they are taken
 * before the temperatures are altered. The UBCWM precipitation multiplier is worked out when the
 * day changes and kept in the HRU for later steps.
 */
#include "forcing/OrographicCorrections.h"

#include <cmath>

#include "forcing/Gauge.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Thermodynamics.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/VegetationClass.h"

namespace {

constexpr double UBC_REFERENCE_ELEV = 2000.0;  // m; the UBCWM lapse rates change here
constexpr double HBV_PRECIP_GRADIENT = 0.00008;  // 1/m
constexpr double HBV_PRECIP_MAX_ELEV = 5000.0;   // m
constexpr double HBV_PET_GRADIENT = 0.0005;      // 1/m
constexpr double FEET_PER_METER = 3.28;
constexpr int FEBRUARY = 2, JULY = 7;

// The UBCWM lapse rates of one day (C per 1000 m): maximum, minimum, mean
// and step rates, below (m) and at or above (h) 2000 m.
struct UBCRates {
  double x_m, n_m, a_m, s_m;
  double x_h, n_h, a_h, s_h;
};

UBCRates UBCLapseRates(const force_struct &F, const global_struct &G) {
  const UBC_lapse &L = G.UBC_lapse_params;
  const double T = F.temp_ave, Tn = F.temp_daily_min, Tx = F.temp_daily_max;
  // p is the wetness of the day from 0 to 1: precipitation of 5 against a UBC_A0PPTP of 10 gives
  // 0.5, which puts base halfway between the two adiabatic rates. A parameter of 0 or less counts
  // as dry, which avoids dividing by it.
  const double p = (L.UBC_A0PPTP > 0.0) ? Min(F.precip_daily_ave / L.UBC_A0PPTP, 1.0) : 0.0;
  const double base = p * G.WET_ADIABATIC_LAPSE + (1.0 - p) * G.ADIABATIC_LAPSE;
  // r blends base with the parameter rates: at r = 0 all four rates equal base, at r = 1 they
  // equal the parameters.
  const double r = (Tx - Tn) / L.UBC_MAX_RANGE_TEMP;
  UBCRates R;
  R.x_m = r * L.UBC_A0TLXM + (1.0 - r) * base;
  R.n_m = r * L.UBC_A0TLNM + (1.0 - r) * base;
  R.x_h = r * L.UBC_A0TLXH + (1.0 - r) * base;
  R.n_h = r * L.UBC_A0TLNH + (1.0 - r) * base;
  R.a_m = (R.x_m + R.n_m) / 2.0;
  R.a_h = (R.x_h + R.n_h) / 2.0;
  if (Tx != Tn) {
    // Places the step's temperature within the day's range: at the minimum the rate is n, at the
    // maximum x, halfway their mean.
    R.s_m = R.n_m + (T - Tn) * (R.x_m - R.n_m) / (Tx - Tn);
    R.s_h = R.n_h + (T - Tn) * (R.x_h - R.n_h) / (Tx - Tn);
  } else {  // no daily range to place the step in: the day's mean rate
    R.s_m = R.a_m;
    R.s_h = R.a_h;
  }
  return R;
}

// From the reference elevation up to 2000 m at the rate of its range, then
// from 2000 m to the HRU at the rate of the HRU's range.
double UBCLapse(double v, double rate_ref, double rate_hru, double elev, double ref_elev) {
  // Both legs are signed, so the sum also holds when the two elevations lie on the same side of
  // 2000 m. From 500 m to 1500 m at 6 C per 1000 m the change is -9 + 3 = -6 C; from 1500 m to
  // 2500 m at 6 and then 4 it is -3 - 2 = -5 C.
  return v - rate_ref * (UBC_REFERENCE_ELEV - ref_elev) / 1000.0 - rate_hru * (elev - UBC_REFERENCE_ELEV) / 1000.0;
}

}  // namespace

double UBCOroAdjust(const UBC_lapse &L, double G, double dz, double T) {
  // At or below 0 C the gradient keeps its full strength: G = 5 and dz = 200 give 1.05^2 = 1.1025,
  // and dz = -200 the reciprocal. Once UBC_A0STAB * T^2 reaches 1 the factor is 1.
  const double warm = Max(T, 0.0);
  return std::pow(1.0 + 0.01 * G * Max(1.0 - L.UBC_A0STAB * warm * warm, 0.0), 0.01 * dz);
}

double UBCPreciptiationByElev(double T, double ref_elev, double elev, const UBC_lapse &L) {
  const double EL = L.UBC_E0LLOW, EM = L.UBC_E0LMID, EH = L.UBC_E0LHI;
  const double GL = L.UBC_P0GRADL, GM = L.UBC_P0GRADM, GU = L.UBC_P0GRADU;
  auto A = [&](double G, double dz) { return UBCOroAdjust(L, G, dz, T); };
  // Multipliers at EL, EM and EH relative to ref_elev, chained outward from the band that holds
  // it. Steps with one gradient multiply to the factor of their summed dz, so an HRU at ref_elev
  // gets 1.
  double ML, MM, MH;
  if (ref_elev <= EM) {
    ML = A(GL, EL - ref_elev);
    MM = ML * A(GL, EM - EL);
    MH = MM * A(GM, EH - EM);
  } else if (ref_elev <= EH) {
    MH = A(GM, EH - ref_elev);
    MM = A(GM, EM - ref_elev);
    ML = MM * A(GL, EL - EM);
  } else {
    MH = A(GU, EH - ref_elev);
    MM = MH * A(GM, EM - EH);
    ML = MM * A(GL, EL - EM);
  }
  // EL is an anchor and not a change of gradient: GL holds on both sides of it, up to EM.
  if (elev <= EM) { return ML * A(GL, elev - EL); }
  if (elev <= EH) { return MM * A(GM, elev - EM); }
  return MH * A(GU, elev - EH);
}

void CModel::CorrectTemp(const optStruct &Options, force_struct &F, double elev, double ref_elev,
                         const time_struct &tt) const {
  const global_struct &G = *CGlobalParams::GetParams();
  const double tstep = Options.timestep;
  switch (Options.orocorr_temp) {
    case OROCORR_SIMPLELAPSE:
    case OROCORR_HBV: {
      // At 6 C per 1000 m an HRU 500 m above its reference elevation becomes 3 C colder, and one
      // 500 m below 3 C warmer.
      const double dT = G.ADIABATIC_LAPSE / 1000.0 * (elev - ref_elev);
      F.temp_ave -= dT;
      if (tt.day_changed) {
        F.temp_daily_ave -= dT;
        F.temp_daily_min -= dT;
        F.temp_daily_max -= dT;
        F.temp_month_max -= dT;
        F.temp_month_min -= dT;
        // HBV leaves the monthly mean at the reference elevation.
        if (Options.orocorr_temp == OROCORR_SIMPLELAPSE) { F.temp_month_ave -= dT; }
      }
      break;
    }
    case OROCORR_UBCWM: {
      const UBCRates R = UBCLapseRates(F, G);
      const bool ref_low = ref_elev < UBC_REFERENCE_ELEV;
      const bool hru_low = elev < UBC_REFERENCE_ELEV;
      if (tt.day_changed) {
        const double Tx = F.temp_daily_max, Tn = F.temp_daily_min, Ta = F.temp_daily_ave;
        F.temp_daily_max = UBCLapse(Tx, ref_low ? R.x_m : R.x_h, hru_low ? R.x_m : R.x_h, elev, ref_elev);
        F.temp_daily_min = UBCLapse(Tn, ref_low ? R.n_m : R.n_h, hru_low ? R.n_m : R.n_h, elev, ref_elev);
        F.temp_daily_ave = UBCLapse(Ta, ref_low ? R.a_m : R.a_h, hru_low ? R.a_m : R.a_h, elev, ref_elev);
        // The extremes move at different rates and can cross: 5 and 4 C, lapsed by 10 and 5 C,
        // become -5 and -1 C.
        upperswap(F.temp_daily_max, F.temp_daily_min);
      }
      // At daily or longer steps the midpoint of the corrected extremes replaces the separately
      // lapsed daily mean.
      if (tstep >= 1.0) {
        F.temp_daily_ave = (F.temp_daily_max + F.temp_daily_min) / 2.0;
        F.temp_ave = F.temp_daily_ave;
      } else {
        F.temp_ave = UBCLapse(F.temp_ave, ref_low ? R.s_m : R.s_h, hru_low ? R.s_m : R.s_h, elev, ref_elev);
      }
      break;
    }
    case OROCORR_UBCWM2: {
      // Initialisation has checked that the first two gauges differ in elevation.
      const CGauge &g0 = *_aGauges[0];
      const CGauge &g1 = *_aGauges[1];
      const double z0 = g0.GetElevation(), z1 = g1.GetElevation();
      const double t = tt.model_time;
      auto interpolate = [&](forcing_type type) {
        const double a = g0.GetForcingValue(type, t, tstep);
        const double b = g1.GetForcingValue(type, t, tstep);
        // The line through both gauges also extrapolates beyond them: 10 C at 500 m and 4 C at
        // 1500 m give a slope of -0.006, so 10 + 3 - 12 = 1 C at 2000 m. The result replaces the
        // value in F, and ref_elev plays no part.
        const double slope = (b - a) / (z1 - z0);
        return a - slope * z0 + slope * elev;
      };
      if (tt.day_changed) {
        F.temp_daily_max = interpolate(TEMP_DAILY_MAX);
        F.temp_daily_min = interpolate(TEMP_DAILY_MIN);
        upperswap(F.temp_daily_max, F.temp_daily_min);
        F.temp_daily_ave = (F.temp_daily_max + F.temp_daily_min) / 2.0;
      }
      F.temp_ave = (tstep >= 1.0) ? F.temp_daily_ave : interpolate(TEMP_AVE);
      break;
    }
    default: break;
  }
}

void CModel::CorrectPrecip(const optStruct &Options, force_struct &F, double elev, double ref_elev, int k,
                           const time_struct &tt) {
  const global_struct &G = *CGlobalParams::GetParams();
  switch (Options.orocorr_precip) {
    case OROCORR_SIMPLELAPSE: {
      const double dP = G.PRECIP_LAPSE / 1000.0 * (elev - ref_elev);
      // dP is an added amount that can be negative, so each field is floored at 0.
      F.precip = Max(F.precip + dP, 0.0);
      F.precip_5day = Max(F.precip_5day + dP, 0.0);
      F.precip_daily_ave = Max(F.precip_daily_ave + dP, 0.0);
      break;
    }
    case OROCORR_HBV: {
      const double gradient = (elev > HBV_PRECIP_MAX_ELEV) ? 0.0 : HBV_PRECIP_GRADIENT;
      // A relative change, so a dry step stays dry: 500 m above the reference gives 1 + 0.00008 *
      // 500 = 1.04.
      const double factor = Max(1.0 + gradient * (elev - ref_elev), 0.0);
      F.precip *= factor;
      F.precip_5day *= factor;
      F.precip_daily_ave *= factor;
      break;
    }
    case OROCORR_UBCWM:
    case OROCORR_UBCWM2: {
      CHydroUnit &hru = *_aHRUs[static_cast<size_t>(k)];
      if (tt.day_changed) {
        // The daily mean of the model's first HRU as it stands now (its
        // previous update, for the first HRU itself).
        const double T0 = _aHRUs[0]->GetForcingFunctions()->temp_daily_ave;
        // Kept in the HRU because steps without a change of day skip this block and still need the
        // factor.
        hru.SetPrecipMultiplier(UBCPreciptiationByElev(T0, ref_elev, elev, G.UBC_lapse_params));
      }
      const double mult = hru.GetPrecipMultiplier();
      F.precip *= mult;
      F.precip_daily_ave *= mult;
      const double f = hru.GetVegetationProps()->RAIN_ICEPT_PCT;
      const double R = hru.GetVegetationProps()->MAX_INTERCEPT_RATE;
      const double u = hru.GetSurfaceProps()->UBC_ICEPT_FACTOR;
      // The loss is taken after the multiplier and its base is capped at R: precipitation of 10
      // with R = 6, f = 0.5 and u = 1 loses 3 and leaves 7.
      F.precip -= f * Min(F.precip, R) * u;
      F.precip_daily_ave -= f * Min(F.precip_daily_ave, R) * u;
      break;
    }
    default: break;
  }
}

double PRMSPETFactor(double dz, double T_jul, double T_feb) {
  const double c = 1.0 / (68.0 - 3.6 * FEET_PER_METER * dz / 1000.0 +
                          13.0 * 10.0 * 50.0 / (GetSaturatedVaporPressure(T_jul) - GetSaturatedVaporPressure(T_feb)));
  // A value that is not a number fails c > 0, and an infinite one fails isfinite, so both give 0.
  return (c > 0.0 && std::isfinite(c)) ? c : 0.0;
}

void CModel::CorrectPET(const optStruct &Options, force_struct &F, const CHydroUnit *pHRU, double elev,
                        double ref_elev, int k) const {
  (void)pHRU;
  switch (Options.orocorr_PET) {
    case OROCORR_HBV: {
      // 200 m above the reference gives 1 - 0.0005 * 200 = 0.9; from 2000 m above it the floor
      // holds PET at 0.
      const double c = Max(1.0 - HBV_PET_GRADIENT * (elev - ref_elev), 0.0);
      F.PET *= c;
      F.OW_PET *= c;
      break;
    }
    case OROCORR_PRMS: {
      double T_jul = 0.0, T_feb = 0.0;
      for (int g = 0; g < GetNumGauges(); g++) {
        const double w = _aGaugeWeights[static_cast<size_t>(k)][static_cast<size_t>(g)];
        T_jul += w * _aGauges[static_cast<size_t>(g)]->GetMonthlyAveTemp(JULY);
        T_feb += w * _aGauges[static_cast<size_t>(g)]->GetMonthlyAveTemp(FEBRUARY);
      }
      const double c = PRMSPETFactor(elev - ref_elev, T_jul, T_feb);
      F.PET *= c;
      F.OW_PET *= c;
      break;
    }
    default: break;
  }
  F.PET *= F.subdaily_corr;
}
