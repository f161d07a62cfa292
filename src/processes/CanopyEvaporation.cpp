/*
 * Evaporates canopy water to the atmosphere at a rate set by the potential evaporation, the forest
 * cover and, for one method, how full the canopy is. GetRatesOfChange picks the formula and passes
 * the Rutter case to a free function that works on plain numbers. ApplyConstraints then bounds the
 * result by the stored water. Initialize must run first, since it checks both ends of the
 * connection and notes whether trunks are modelled.
 */
#include "processes/CanopyEvaporation.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/LandUseClass.h"
#include "properties/VegetationClass.h"

namespace {

constexpr KeywordRow<canevap_type> kCanopyEvapKeywords[] = {
    {"CANEVP_RUTTER", CANEVP_RUTTER},
    {"CANEVP_MAXIMUM", CANEVP_MAXIMUM},
    {"CANEVP_ALL", CANEVP_ALL},
};

}  // namespace

const KeywordTable<canevap_type> CmvCanopyEvap::Keywords{kCanopyEvapKeywords};

double RutterCanopyEvaporation(double S, double cap, double Fc, double PET, double trunk_share) {
  const double full = cap * Fc;  // mm over the HRU
  // Without capacity or forest there is no fill ratio to form, so the division below is avoided.
  if (full == 0.0) {
    return 0.0;
  }
  // Limiting the held water to the capacity keeps the fill ratio between 0 and 1, so an overfull
  // canopy evaporates no faster than a full one. With cap = 4, Fc = 0.5, S = 1, PET = 3 and a
  // trunk share of 0.2, full is 2 and the rate is 0.8 x 0.5 x 3 x 1/2 = 0.6 mm/d.
  const double held = std::min(std::max(S, 0.0), full);
  return (1.0 - trunk_share) * Fc * std::max(PET, 0.0) * held / full;
}

CmvCanopyEvap::CmvCanopyEvap(canevap_type type) : CHydroProcessABC(CANOPY_EVAPORATION), _type(type) {
  DynamicSpecifyConnections(1);
  iFrom[0] = pModel->GetStateVarIndex(CANOPY);
  iTo[0] = pModel->GetStateVarIndex(ATMOSPHERE);
}

void CmvCanopyEvap::GetParticipatingStateVarList(canevap_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(CANOPY);
  stores.Add(ATMOSPHERE);
}

void CmvCanopyEvap::GetParticipatingParamList(canevap_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case CANEVP_RUTTER:
      params.Add("FOREST_COVERAGE", CLASS_LANDUSE);
      params.Add({"MAX_CAPACITY", "TRUNK_FRACTION"}, CLASS_VEGETATION);
      break;
    case CANEVP_MAXIMUM:
      params.Add("FOREST_COVERAGE", CLASS_LANDUSE);
      break;
    case CANEVP_ALL:
      break;
    default:
      ExitGracefully("CmvCanopyEvap::GetParticipatingParamList: undefined canopy evaporation algorithm",
                     EXIT_BAD_INPUT);
      break;
  }
}

void CmvCanopyEvap::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvCanopyEvap::Initialize() {
  // The constructor stores the looked-up indices unchecked, so a model lacking either store is
  // caught here and in the next test.
  ExitGracefullyIf(iFrom[0] < 0 || pModel->GetStateVarType(iFrom[0]) != CANOPY,
                   "CmvCanopyEvap::Initialize:Canopy evaporation must come from canopy unit", EXIT_BAD_INPUT);
  ExitGracefullyIf(iTo[0] < 0 || pModel->GetStateVarType(iTo[0]) != ATMOSPHERE,
                   "CmvCanopyEvap::Initialize:Canopy evaporation must go to atmosphere", EXIT_BAD_INPUT);
  _hasTrunk = pModel->StateVarExists(TRUNK);
}

void CmvCanopyEvap::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU,
                                     const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) {
    return;
  }
  const double Fc = pHRU->GetSurfaceProps()->FOREST_COVERAGE;
  // This applies to CANEVP_ALL too: where there is no forest cover, its rate is not set even if
  // the canopy store holds water.
  if (Fc == 0.0) {
    return;
  }
  const double S = state_vars[iFrom[0]];
  const double PET = pHRU->GetForcingFunctions()->PET;
  switch (_type) {
    case CANEVP_RUTTER: {
      // Without a trunk store the share is zero, so the canopy term keeps the full potential
      // evaporation.
      const double t = _hasTrunk ? pHRU->GetVegetationProps()->TRUNK_FRACTION : 0.0;
      rates[0] = RutterCanopyEvaporation(S, pHRU->GetVegVarProps()->canopy_capacity, Fc, PET, t);
      break;
    }
    case CANEVP_MAXIMUM:
      // Takes no account of storage, so a nearly dry canopy relies on ApplyConstraints: a rate of
      // 1.5 mm/d with 1 mm held and a step of 1 d becomes 1.
      rates[0] = Fc * std::max(PET, 0.0);
      break;
    case CANEVP_ALL:
      rates[0] = S / Options.timestep;
      break;
    default:
      break;
  }
}

void CmvCanopyEvap::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU,
                                     const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) {
    return;
  }
  // The storage limit follows the zero floor and so has the last word on the rate.
  rates[0] = std::max(rates[0], 0.0);
  rates[0] = std::min(rates[0], state_vars[iFrom[0]] / Options.timestep);
}
