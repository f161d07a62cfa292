/*
 * Turns potential evaporation into actual evaporation from one or two soil layers, as a share set
 * mostly by soil moisture. The constructor fixes the method and wires the connections, so rates[0]
 * belongs to SOIL[0] and rates[1], where the method has it, to SOIL[1]. Initialize then finds the
 * optional stores and checks the parameters that UBC and CHU divide by, so it has to run before
 * rates are computed. GetRatesOfChange may return more than a layer holds, or a negative rate;
 * ApplyConstraints brings both back into range.
 */
#include "processes/SoilEvaporation.h"

#include <algorithm>
#include <cmath>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/Infiltration.h"
#include "processes/OpenWaterEvaporation.h"
#include "processes/ParameterChecks.h"
#include "processes/ProcessLists.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/VegetationClass.h"

namespace {

constexpr KeywordRow<soilevap_type> kSoilEvapKeywords[] = {
    {"SOILEVAP_VIC", SOILEVAP_VIC},
    {"SOILEVAP_TOPMODEL", SOILEVAP_TOPMODEL},
    {"SOILEVAP_SEQUEN", SOILEVAP_SEQUEN},
    {"SOILEVAP_ROOT", SOILEVAP_ROOT},
    {"SOILEVAP_ROOT_CONSTRAIN", SOILEVAP_ROOT_CONSTRAIN},
    {"SOILEVAP_HBV", SOILEVAP_HBV},
    {"SOILEVAP_UBC", SOILEVAP_UBC},
    {"SOILEVAP_CHU", SOILEVAP_CHU},
    {"SOILEVAP_GR4J", SOILEVAP_GR4J},
};

// Share of the potential taken by the top layer under the root-weighted methods.
constexpr double TOP_ROOT_SHARE = 0.7;
// Together with TOP_ROOT_SHARE this makes 1, so both layers at full moisture give exactly the
// corrected potential.
constexpr double LOWER_ROOT_SHARE = 0.3;
constexpr double SNOW_PRESENT = REAL_SMALL;  // mm SWE

// Decides the number of connections in the constructor and the stores in the participating list. A
// method that writes rates[1] has to be named here, or it has no second connection to write to.
bool TwoLayers(soilevap_type type) {
  return type == SOILEVAP_SEQUEN || type == SOILEVAP_ROOT || type == SOILEVAP_ROOT_CONSTRAIN;
}

// min(S/T, 1), 0 where T is not positive.
double MoistureFactor(double S, double T) { return (T > 0.0) ? std::min(S / T, 1.0) : 0.0; }

}  // namespace

const KeywordTable<soilevap_type> CmvSoilEvap::Keywords{kSoilEvapKeywords};

// For S between 0 and K the result never exceeds S: as En grows, t nears 1 and the fraction nears
// S. With S = 150, K = 300 and En = 3, x is 0.5 and t about 0.01, so the depth is about 2.25 /
// 1.005 = 2.24 mm.
double GR4JSoilEvaporation(double S, double K, double En) {
  // Written as a negated test so that a NaN capacity also returns 0.
  if (!(K > 0.0)) { return 0.0; }
  const double x = S / K;
  const double t = std::tanh(En / K);
  return S * (2.0 - x) * t / (1.0 + (1.0 - x) * t);
}

CmvSoilEvap::CmvSoilEvap(soilevap_type type) : CHydroProcessABC(SOIL_EVAPORATION), _type(type) {
  // Comes before the wiring, which would otherwise look up a SOIL[1] the model does not have.
  ExitGracefullyIf(TwoLayers(type) && pModel->GetNumSoilLayers() < 2,
                   "This soil infiltration algorithm requires at least 2 soil layers to operate. Please use a "
                   "different :SoilModel or replace this evaporation algorithm.",
                   EXIT_BAD_INPUT);
  const int iAtmos = pModel->GetStateVarIndex(ATMOSPHERE);
  // The loop below runs to nConnections and fills iFrom and iTo, so the connections must be set up
  // first.
  DynamicSpecifyConnections(TwoLayers(type) ? 2 : 1);
  for (int q = 0; q < nConnections; q++) {
    iFrom[q] = pModel->GetStateVarIndex(SOIL, q);
    iTo[q] = iAtmos;
  }
}

void CmvSoilEvap::GetParticipatingStateVarList(soilevap_type type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(SOIL, 0);
  if (TwoLayers(type)) { stores.Add(SOIL, 1); }
  stores.Add(ATMOSPHERE);
  if (type == SOILEVAP_UBC) { stores.Add(SNOW); }
  if (type == SOILEVAP_CHU) { stores.Add(CROP_HEAT_UNITS); }
}

void CmvSoilEvap::GetParticipatingParamList(soilevap_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case SOILEVAP_VIC:
      params.Add({"VIC_ALPHA", "VIC_ZMAX", "VIC_ZMIN", "VIC_EVAP_GAMMA", "POROSITY", "PET_CORRECTION"}, CLASS_SOIL);
      break;
    case SOILEVAP_TOPMODEL:
    case SOILEVAP_SEQUEN:
    case SOILEVAP_ROOT:
    case SOILEVAP_ROOT_CONSTRAIN:
    case SOILEVAP_HBV:
      params.Add({"PET_CORRECTION", "POROSITY", "FIELD_CAPACITY", "SAT_WILT"}, CLASS_SOIL);
      if (type == SOILEVAP_HBV) { params.Add("FOREST_COVERAGE", CLASS_LANDUSE); }
      break;
    case SOILEVAP_UBC:
      params.Add("PET_CORRECTION", CLASS_SOIL);
      params.Add("IMPERMEABLE_FRAC", CLASS_LANDUSE);
      params.Add({"UBC_EVAP_SOIL_DEF", "UBC_INFIL_SOIL_DEF", "POROSITY"}, CLASS_SOIL);
      break;
    case SOILEVAP_CHU: params.Add("CHU_MATURITY", CLASS_VEGETATION); break;
    case SOILEVAP_GR4J: break;
    default:
      ExitGracefully("CmvSoilEvap::GetParticipatingParamList: undefined soil evaporation algorithm", EXIT_BAD_INPUT);
      return;
  }
  params.Add("PET_CORRECTION", CLASS_SOIL);  // every list names it once more at its end
}

void CmvSoilEvap::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvSoilEvap::Initialize() {
  // A lumped soil has no SOIL[0]; the solver would write through index -1.
  ExitGracefullyIf(iFrom[0] < 0, "CmvSoilEvap::Initialize: soil evaporation needs soil layer SOIL[0]",
                   EXIT_BAD_INPUT);
  // These stores are optional for most methods. HBV tests _iSnow before reading it, while CHU
  // reads _iCHU untested and relies on the check below.
  _iSnow = pModel->GetStateVarIndex(SNOW);
  _iPonded = pModel->GetStateVarIndex(PONDED_WATER);
  _iCHU = pModel->GetStateVarIndex(CROP_HEAT_UNITS);
  if (_type == SOILEVAP_UBC) {
    // A profile without horizons gives its HRUs the blank record, which no soil class shows.
    for (const char *param : {"UBC_EVAP_SOIL_DEF", "UBC_INFIL_SOIL_DEF"}) {
      CheckSoilParameter("CmvSoilEvap::Initialize", param, 0.0);
      CheckHRUSoilParameter(*this, HRU_STANDARD, 0, "CmvSoilEvap::Initialize", param, 0.0);
    }
  }
  if (_type == SOILEVAP_CHU) {
    ExitGracefullyIf(_iCHU < 0, "CmvSoilEvap::Initialize: SOILEVAP_CHU needs the CROP_HEAT_UNITS store",
                     EXIT_BAD_INPUT);
    CheckVegetationParameter("CmvSoilEvap::Initialize", "CHU_MATURITY", 0.0);
  }
}

void CmvSoilEvap::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                   const time_struct &, double *rates) const {
  // Other HRU kinds leave with the rates array as the caller passed it.
  if (pHRU->GetType() != HRU_STANDARD) { return; }
  const double tstep = Options.timestep;
  const soil_struct *top = pHRU->GetSoilProps(0);
  const double PET = pHRU->GetForcingFunctions()->PET * top->PET_CORRECTION;  // mm/d
  const double S0 = state_vars[iFrom[0]];                                    // mm

  switch (_type) {
    case SOILEVAP_TOPMODEL:
    case SOILEVAP_HBV: {
      // With a potential of 4, S0 = 40 and a tension capacity of 100, the rate is 1.6 mm/d; under
      // snow HBV with a forest coverage of 0.5 halves it to 0.8.
      rates[0] = PET * MoistureFactor(S0, pHRU->GetSoilTensionStorageCapacity(0));
      if (_type == SOILEVAP_HBV && _iSnow >= 0 && state_vars[_iSnow] > SNOW_PRESENT) {
        rates[0] *= pHRU->GetSurfaceProps()->FOREST_COVERAGE;  // only the forest evaporates under snow
      }
      break;
    }
    case SOILEVAP_VIC: {
      const double K0 = pHRU->GetSoilCapacity(0);
      if (!(K0 > 0.0)) { break; }
      const double alpha = top->VIC_ALPHA;
      const double i_m = (alpha * top->VIC_ZMAX + top->VIC_ZMIN) / (1.0 + alpha);
      // Held at 0 or above because pow of a negative base with a fractional exponent is NaN. With
      // i_m = 0.3 and a saturation of 0.15 the dryness is 0.5, and an exponent of 2 gives 0.75 of
      // the potential; from i_m upwards a positive exponent gives all of it.
      const double dryness = (i_m > 0.0) ? std::max(1.0 - Clamp01(S0 / K0) / i_m, 0.0) : 0.0;
      rates[0] = PET * (1.0 - std::pow(dryness, top->VIC_EVAP_GAMMA));
      break;
    }
    case SOILEVAP_SEQUEN: {
      // A negative S0 counts as empty here; otherwise rates[0] would be negative and the second
      // layer would be offered more than the whole potential.
      rates[0] = PET * MoistureFactor(std::max(S0, 0.0), pHRU->GetSoilTensionStorageCapacity(0));
      // The lower layer sees only what the top one left: of a potential of 5, a top factor of 0.6
      // takes 3, and a lower factor of 0.5 then takes 1 of the remaining 2.
      rates[1] = (PET - rates[0]) *
                 MoistureFactor(std::max(state_vars[iFrom[1]], 0.0), pHRU->GetSoilTensionStorageCapacity(1));
      break;
    }
    case SOILEVAP_ROOT:
    case SOILEVAP_ROOT_CONSTRAIN: {
      rates[0] = TOP_ROOT_SHARE * PET * MoistureFactor(S0, pHRU->GetSoilTensionStorageCapacity(0));
      if (_type == SOILEVAP_ROOT) {
        rates[1] =
            LOWER_ROOT_SHARE * PET * MoistureFactor(state_vars[iFrom[1]], pHRU->GetSoilTensionStorageCapacity(1));
      } else {
        // Never below the wilting point within the step.
        const double above_wilting = std::max(S0 - top->SAT_WILT * pHRU->GetSoilCapacity(0), 0.0);  // mm
        // The excess is a depth, so it is divided by the step to compare with a rate: 30 mm above
        // wilting and a step of 0.5 d allow 60 mm/d.
        rates[0] = std::min(rates[0], above_wilting / tstep);
        rates[1] = LOWER_ROOT_SHARE * PET;
      }
      break;
    }
    case SOILEVAP_CHU: {
      const double maturity = pHRU->GetVegetationProps()->CHU_MATURITY;
      rates[0] = (maturity > 0.0) ? PET * std::min(std::max(state_vars[_iCHU], 0.0) / maturity, 1.0) : 0.0;
      break;
    }
    case SOILEVAP_GR4J: {
      // The slot is shared global state, so open-water evaporation must already have run for this
      // same HRU and step.
      const double En = std::max(PET - g_debug_vars[OW_EVAP_DEBUG_SLOT], 0.0);
      rates[0] = GR4JSoilEvaporation(S0, pHRU->GetSoilCapacity(0), En);
      break;
    }
    case SOILEVAP_UBC: {
      const double Ve = top->UBC_EVAP_SOIL_DEF;  // mm
      const double Vf = top->UBC_INFIL_SOIL_DEF;  // mm
      const double F_imp = pHRU->GetSurfaceProps()->IMPERMEABLE_FRAC;
      const double deficit = std::max(pHRU->GetSoilCapacity(0) - S0, 0.0);
      // Estimates the deficit at the end of the step: ponded water fills it, evaporation at the
      // starting deficit deepens it. With deficit 20, Ve 20, potential 5, ponding 0.5 and a step
      // of 1 d, it stays 20 - 0.5 + 0.5 = 20, and the rate before the impermeable share is 0.5
      // mm/d.
      const double deficit_after =
          std::max(deficit - state_vars[_iPonded] + PET * UBCDeficitFactor(deficit, Ve) * tstep, 0.0);
      const double b = (F_imp < 1.0) ? F_imp * UBCDeficitFactor(deficit_after, Vf) : 0.0;
      rates[0] = PET * UBCDeficitFactor(deficit_after, Ve) * (1.0 - b);
      break;
    }
    default:
      ExitGracefully("CmvSoilEvap::GetRatesOfChange: undefined soil evaporation type", EXIT_BAD_INPUT);
      break;
  }
}

void CmvSoilEvap::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                   const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) { return; }
  for (int q = 0; q < nConnections; q++) {
    // A layer holding 3 mm gives at most 6 mm/d over a step of 0.5 d. An overdrawn layer counts as
    // empty.
    rates[q] = std::min(rates[q], std::max(state_vars[iFrom[q]], 0.0) / Options.timestep);
    // Needed because MoistureFactor has no lower bound: a negative store gives a negative rate,
    // which would move water from the atmosphere into the soil.
    rates[q] = std::max(rates[q], 0.0);
  }
}
