/*
 * Computes the snow water lost to the atmosphere from wind and the vapour pressure difference
 * between snow or air at saturation and the actual air. The constructor wires the snow store, and
 * Initialize checks the roughness that only the Sverdrup relation uses. SublimationRate does the
 * arithmetic without looking at the pack, so its result can be negative or larger than the pack.
 * ApplyConstraints then limits it to what the snow can give.
 */
#include "processes/Sublimation.h"

#include <algorithm>
#include <cmath>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/TextConversions.h"
#include "foundation/Thermodynamics.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/GlobalParams.h"

namespace {

constexpr KeywordRow<sublimation_type> kSublimationKeywords[] = {
    {"SUBLIM_SVERDRUP", SUBLIM_SVERDRUP},
    {"SUBLIM_KUZMIN", SUBLIM_KUZMIN},
    {"SUBLIM_CENTRAL_SIERRA", SUBLIM_CENTRAL_SIERRA},
    {"SUBLIM_PBSM", SUBLIM_PBSM},
    {"SUBLIM_WILLIAMS", SUBLIM_WILLIAMS},
};

constexpr double MB_PER_KPA = 10.0;
constexpr double VON_KARMAN = 0.42;
constexpr double SVERDRUP_REFERENCE_HEIGHT = 800.0;  // cm
constexpr double MM_PER_CM = 10.0;
constexpr double M_PER_CM = 0.01;
constexpr double G_PER_KG = 1000.0;
constexpr double CM3_PER_M3 = 1.0e6;
constexpr double CM_PER_M = 100.0;
constexpr double DENSITY_WATER = 1000.0;  // kg/m3
constexpr double MPH_PER_MPS = 2.237;
constexpr double MM_PER_INCH = 25.4;

// Works in centimetres, grams and seconds, with both vapour pressures in mb like P, so that their
// units cancel.
double SverdrupRate(const force_struct &F, double e_s, double e_a, double snow_roughness) {
  const double z0 = snow_roughness / MM_PER_CM;           // cm
  const double rho = G_PER_KG * F.air_dens / CM3_PER_M3;  // g/cm3
  const double u = CM_PER_M * F.wind_vel;                 // cm/s
  const double P = MB_PER_KPA * F.air_pres;               // mb
  // Squared in the divisor below, so a roughness equal to the reference height would divide by
  // zero; Initialize rules that out.
  const double ln_z = std::log(SVERDRUP_REFERENCE_HEIGHT / z0);
  const double E = 0.623 * rho * VON_KARMAN * VON_KARMAN * u * (e_s - e_a) / (P * ln_z * ln_z);  // g/cm2/s
  // The factors come to 86400 times 10, since 1 g/cm2 of water is 10 mm deep. A flux of 1e-6
  // g/cm2/s becomes 0.864 mm/d.
  return E * SEC_PER_DAY / G_PER_KG / DENSITY_WATER * MM_PER_METER / M_PER_CM / M_PER_CM;
}

}  // namespace

const KeywordTable<sublimation_type> CmvSublimation::Keywords{kSublimationKeywords};

double SublimationRate(sublimation_type type, const force_struct &F, double snow_temp,
                       double snow_roughness) {
  const double e_a = MB_PER_KPA * GetVaporPressure(F.temp_ave, F.rel_humidity);
  switch (type) {
    case SUBLIM_SVERDRUP:
      return SverdrupRate(F, MB_PER_KPA * GetSaturatedVaporPressure(snow_temp), e_a, snow_roughness);
    case SUBLIM_KUZMIN:
      // Uses saturation at air temperature, not snow temperature. At 4 m/s each mb of difference
      // gives 0.18 + 0.392 = 0.572 mm/d.
      return (0.18 + 0.098 * F.wind_vel) * (MB_PER_KPA * GetSaturatedVaporPressure(F.temp_ave) - e_a);
    case SUBLIM_CENTRAL_SIERRA:
      // The wind enters in miles per hour and the result leaves in inches, hence both conversions.
      // At 4 m/s each mb gives about 1.43 mm/d.
      return 0.0063 * (MB_PER_KPA * GetSaturatedVaporPressure(snow_temp) - e_a) * (MPH_PER_MPS * F.wind_vel) *
             MM_PER_INCH;
    default:
      return 0.0;
  }
}

CmvSublimation::CmvSublimation(sublimation_type type) : CHydroProcessABC(SUBLIMATION), _type(type) {
  const int iSnow = pModel->GetStateVarIndex(SNOW);
  ExitGracefullyIf(iSnow == -1, "CmvSublimation: snow state variable required", EXIT_BAD_INPUT);
  const int iDepth = pModel->GetStateVarIndex(SNOW_DEPTH);
  DynamicSpecifyConnections(iDepth == -1 ? 1 : 2);
  iFrom[0] = iSnow;
  iTo[0] = pModel->GetStateVarIndex(ATMOSPHERE);
  if (iDepth != -1) {
    // The depth store is connected to itself, so this connection moves nothing between stores.
    // GetRatesOfChange and ApplyConstraints work on rates[0] only.
    iFrom[1] = iTo[1] = iDepth;
  }
}

void CmvSublimation::GetParticipatingStateVarList(sublimation_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(SNOW);
  stores.Add(ATMOSPHERE);
}

void CmvSublimation::GetParticipatingParamList(sublimation_type type, std::string *aP, class_type *aPC,
                                               int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case SUBLIM_SVERDRUP:
      params.Add({"SNOW_ROUGHNESS", "SNOW_TEMPERATURE"}, CLASS_GLOBAL);
      break;
    case SUBLIM_CENTRAL_SIERRA:
    case SUBLIM_WILLIAMS:
      params.Add("SNOW_TEMPERATURE", CLASS_GLOBAL);
      break;
    case SUBLIM_KUZMIN:
    case SUBLIM_PBSM:
      break;
    default:
      ExitGracefully("CmvSublimation::GetParticipatingParamList: undefined sublimation algorithm",
                     EXIT_BAD_INPUT);
      break;
  }
}

void CmvSublimation::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvSublimation::Initialize() {
  if (_type != SUBLIM_SVERDRUP) {
    return;
  }
  // The log profile needs a roughness above 0 and below the reference height.
  const double z0 = CGlobalParams::GetParams()->SNOW_ROUGHNESS;
  const double z_max = SVERDRUP_REFERENCE_HEIGHT * MM_PER_CM;
  // The negated form also refuses a NaN roughness, which would pass a test for being too low or
  // too high.
  ExitGracefullyIf(!(z0 > 0.0 && z0 < z_max),
                   "CmvSublimation::Initialize: SNOW_ROUGHNESS is " + to_string(z0) +
                       "; it must be above 0 and below " + to_string(z_max) + " mm for SUBLIM_SVERDRUP",
                   EXIT_BAD_INPUT);
}

void CmvSublimation::GetRatesOfChange(const double *, const CHydroUnit *pHRU, const optStruct &,
                                      const time_struct &, double *rates) const {
  switch (_type) {
    case SUBLIM_PBSM:
      ExitGracefully("CmvSublimation:PBSM", EXIT_STUB_CALLED);
      break;
    case SUBLIM_WILLIAMS:
      ExitGracefully("CmvSublimation:WILLIAMS: not working correctly", EXIT_STUB_CALLED);
      break;
    // The relations that are built share this call; roughness is passed to each, though only
    // Sverdrup reads it.
    default:
      rates[0] = SublimationRate(_type, *pHRU->GetForcingFunctions(), pHRU->GetSnowTemperature(),
                                 CGlobalParams::GetParams()->SNOW_ROUGHNESS);
      break;
  }
}

void CmvSublimation::ApplyConstraints(const double *state_vars, const CHydroUnit *, const optStruct &Options,
                                      const time_struct &, double *rates) const {
  const double S_snow = state_vars[iFrom[0]];
  if (S_snow <= 0.0) {
    rates[0] = 0.0;
  }
  // Air moister than the snow surface gives a negative rate, which would be condensation onto the
  // pack; it is dropped here.
  rates[0] = std::max(rates[0], 0.0);
  // A pack at or below 0 gives nothing, and takes nothing back either.
  rates[0] = std::min(rates[0], std::max(S_snow, 0.0) / Options.timestep);
}
