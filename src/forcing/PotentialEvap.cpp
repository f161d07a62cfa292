#include "forcing/PotentialEvap.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Thermodynamics.h"
#include "model/HydroUnit.h"
#include "properties/LandUseClass.h"

namespace {

constexpr double PET_CONSTANT_RATE = 3.0;   // mm/d
constexpr double MJ_TO_CAL_PER_CM2 = 23.8846;  // cal/cm2 per MJ/m2
constexpr double RADIATION_PER_MM = 2.501;   // MJ/m2 evaporating 1 mm (latent heat of vaporisation at 0 C)
constexpr double NEGATIVE_PET_LIMIT = -1e-12;  // mm/d

// Moist-air quantities at the step's air temperature.
struct AirState {
  double es;      // kPa, saturated vapour pressure
  double delta;   // kPa/C, slope of the saturation curve
  double lambda;  // MJ/kg, latent heat of vaporisation
  double gamma;   // kPa/C, psychrometric constant
  double Rn;      // MJ/m2/d, net radiation, not below 0
  double D;       // kPa, vapour pressure deficit
};

// es: the saturated vapour pressure at F.temp_ave (kPa).
AirState MoistAir(const force_struct &F, double es) {
  AirState a;
  a.es = es;
  a.delta = GetSatVapSlope(F.temp_ave, a.es);
  a.lambda = GetLatentHeatVaporization(F.temp_ave);
  a.gamma = GetPsychometricConstant(F.air_pres, a.lambda);
  a.Rn = Max(F.SW_radia_net + F.LW_radia, 0.0);
  a.D = a.es * (1.0 - F.rel_humidity);
  return a;
}

// The methods on moist air, es given as for MoistAir.
double PenmanMonteith(const force_struct &F, double es, double atmos_cond, double canopy_cond) {
  if (canopy_cond == 0.0) { return 0.0; }
  const AirState a = MoistAir(F, es);
  const double Ca = atmos_cond;  // mm/s
  return (a.delta * a.Rn + 0.001012 * F.air_dens * a.D * (SEC_PER_DAY * Ca / MM_PER_METER)) /
         ((a.delta + a.gamma * (1.0 + Ca / canopy_cond)) * a.lambda * 1000.0) * MM_PER_METER;
}

double PenmanCombination(const force_struct &F, double es, double vert_trans_eff) {
  const AirState a = MoistAir(F, es);
  // The aerodynamic term is a flux per second: per day like the radiation term.
  const double aero = a.gamma * vert_trans_eff * 1000.0 * a.lambda * F.wind_vel * a.D * SEC_PER_DAY;
  return Max(0.0, (a.delta * a.Rn + aero) / (1000.0 * a.lambda * (a.delta + a.gamma))) * MM_PER_METER;
}

double PriestleyTaylor(const force_struct &F, double es) {
  const AirState a = MoistAir(F, es);
  return 1.28 * a.delta / (a.delta + a.gamma) * a.Rn / a.lambda / 1000.0 * MM_PER_METER;
}

double Makkink1957(const force_struct &F, double es) {
  const AirState a = MoistAir(F, es);
  return Max(0.0, 0.61 * a.delta / (a.delta + a.gamma) * F.SW_radia * MJ_TO_CAL_PER_CM2 / 58.5 - 0.12);
}

}  // namespace

double PenmanMonteithEvap(const force_struct &F, double atmos_cond, double canopy_cond) {
  return PenmanMonteith(F, GetSaturatedVaporPressure(F.temp_ave), atmos_cond, canopy_cond);
}

double PenmanCombinationEvap(const force_struct &F, double vert_trans_eff) {
  return PenmanCombination(F, GetSaturatedVaporPressure(F.temp_ave), vert_trans_eff);
}

double PriestleyTaylorEvap(const force_struct &F) {
  return PriestleyTaylor(F, GetSaturatedVaporPressure(F.temp_ave));
}

double HargreavesEvap(const force_struct &F) {
  ExitGracefullyIf(F.temp_month_max == PARAM_UNSPECIFIED,
                   "PET_HARGREAVES requires minimum and maximum monthly temperatures", EXIT_BAD_INPUT);
  const double Ra = F.ET_radia / RADIATION_PER_MM;  // mm/d
  const double Kh = (F.rel_humidity < 0.54) ? 0.125 : 0.035 * std::pow(100.0 * (1.0 - F.rel_humidity), 0.333);
  const double range = CelsiusToFarenheit(F.temp_month_max) - CelsiusToFarenheit(F.temp_month_min);  // F
  if (range < 0.0) { return 0.0; }  // no temperature range to drive it
  return Max(0.0, 0.0075 * Ra * Kh * std::sqrt(range) * CelsiusToFarenheit(F.temp_ave));
}

double Hargreaves1985Evap(const force_struct &F) {
  const double range = F.temp_daily_max - F.temp_daily_min;  // C
  if (range < 0.0) { return 0.0; }
  return Max(0.0, 0.0023 * (F.ET_radia / RADIATION_PER_MM) * std::sqrt(range) * (F.temp_ave + 17.8));
}

double Hamon1961Evap(const force_struct &F) {
  const double Td = F.temp_daily_ave;
  const double vapor_density = 216.7 * 10.0 * GetSaturatedVaporPressure(Td) / (273.16 + Td);  // g/m3
  return 0.022 * vapor_density * F.day_length * F.day_length * 25.4;  // inches to mm
}

double TurcEvap(const force_struct &F) {
  const double T = Max(0.0, F.temp_daily_ave);
  double PET = 0.013 * T / (T + 15.0) * (MJ_TO_CAL_PER_CM2 * F.SW_radia + 50.0);
  if (F.rel_humidity < 0.5) { PET *= (1.0 + (50.0 - 100.0 * F.rel_humidity) / 70.0); }
  return Max(0.0, PET);
}

double Makkink1957Evap(const force_struct &F) { return Makkink1957(F, GetSaturatedVaporPressure(F.temp_ave)); }

namespace {

// PET of one method before the guard against negative values; es as for MoistAir.
double PETOfMethod(const force_struct &F, const CHydroUnit *pHRU, evap_method method, bool for_open_water,
                   double es) {
  switch (method) {
    case PET_CONSTANT: return PET_CONSTANT_RATE;
    case PET_DATA: return for_open_water ? F.OW_PET : F.PET;
    case PET_FROMMONTHLY:
      return F.PET_month_ave * Max(0.0, Min(2.0, 1.0 + 0.5 * (F.temp_ave_unc - F.temp_month_ave)));
    case PET_MONTHLY_FACTOR: {
      const double Fc = pHRU->GetSurfaceProps()->FOREST_COVERAGE;
      const double forest_factor = pHRU->GetSurfaceProps()->FOREST_PET_CORR * Fc + 1.0 * (1.0 - Fc);
      const double first_gauge_elev = g_debug_vars[4];
      const double lapse = 0.0009 * (first_gauge_elev - pHRU->GetElevation());
      return Max(forest_factor * (F.PET_month_ave * F.temp_max_unc + lapse), 0.0);
    }
    case PET_PENMAN_MONTEITH: {
      const veg_var_struct &V = *pHRU->GetVegVarProps();
      const double Ca = CalcAtmosphericConductance(F.wind_vel, V.reference_height, V.zero_plane_disp, V.roughness,
                                                   0.1 * V.roughness);
      return PenmanMonteith(F, es, Ca, V.canopy_conductance);
    }
    case PET_PENMAN_COMBINATION: {
      const veg_var_struct &V = *pHRU->GetVegVarProps();
      return PenmanCombination(
          F, es, GetVerticalTransportEfficiency(F.air_pres, V.reference_height, V.zero_plane_disp, V.roughness));
    }
    case PET_PRIESTLEY_TAYLOR: return PriestleyTaylor(F, es);
    case PET_HARGREAVES: return HargreavesEvap(F);
    case PET_HARGREAVES_1985: return Hargreaves1985Evap(F);
    case PET_HAMON: return Hamon1961Evap(F);
    case PET_TURC_1961: return TurcEvap(F);
    case PET_MAKKINK_1957: return Makkink1957(F, es);
    default: ExitGracefully("CModel::UpdateHRUPET: Invalid Evaporation Type", EXIT_BAD_INPUT); return 0.0;
  }
}

// Written so that a value that is not a number is replaced as well.
double WithoutNegative(double PET) {
  if (PET >= NEGATIVE_PET_LIMIT) { return PET; }
  if (std::isnan(PET)) {
    WriteWarning("PET that is not a number calculated in CModel::UpdateHRUPET", false);
    return 0.0;
  }
  char value[64];
  std::snprintf(value, sizeof(value), "%.6f", PET);
  WriteWarning(std::string("negative PET (") + value + " mm/d) calculated in CModel::UpdateHRUPET", false);
  return 0.0;
}

}  // namespace

double EstimatePET(const force_struct &F, const CHydroUnit *pHRU, evap_method method, const time_struct &tt,
                   bool for_open_water) {
  (void)tt;
  return WithoutNegative(PETOfMethod(F, pHRU, method, for_open_water, GetSaturatedVaporPressure(F.temp_ave)));
}

void EstimateLandAndOpenWaterPET(const optStruct &Options, force_struct &F, const CHydroUnit *pHRU,
                                 const time_struct &tt, double satvap) {
  (void)tt;
  const double land = PETOfMethod(F, pHRU, Options.evaporation, false, satvap);
  F.PET = WithoutNegative(land);
  // One method for both gives one value: only the data method tells land and
  // open water apart, and no other method reads the PET fields. Each still
  // warns of its own negative value.
  const bool same = Options.ow_evaporation == Options.evaporation && Options.evaporation != PET_DATA;
  F.OW_PET = WithoutNegative(same ? land : PETOfMethod(F, pHRU, Options.ow_evaporation, true, satvap));
}
