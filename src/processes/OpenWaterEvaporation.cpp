/*
 * Evaporates a surface store at a corrected potential rate and shares the result with other code
 * through a global array. GetRatesOfChange computes the demand without looking at the store;
 * ApplyConstraints limits it and then publishes it. Only the constrained value reaches
 * g_debug_vars, so a reader must run after ApplyConstraints for the same HRU.
 */
#include "processes/OpenWaterEvaporation.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/LandUseClass.h"

namespace {
constexpr KeywordRow<owevap_type> kOWEvapKeywords[] = {
    {"OPEN_WATER_EVAP", OPEN_WATER_EVAP},
};
}  // namespace

const KeywordTable<owevap_type> CmvOWEvaporation::Keywords{kOWEvapKeywords};

// The receiver is looked up while the base class is being built. A null pModel gives index -1
// instead of a call through a null pointer.
CmvOWEvaporation::CmvOWEvaporation(owevap_type type, int from_index)
    : CHydroProcessABC(OPEN_WATER_EVAPORATION, from_index,
                       pModel == nullptr ? -1 : pModel->GetStateVarIndex(ATMOSPHERE)),
      _type(type) {}

void CmvOWEvaporation::GetParticipatingStateVarList(owevap_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter(aSV, aLev, nSV).Add(ATMOSPHERE);
}

void CmvOWEvaporation::GetParticipatingParamList(owevap_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case OPEN_WATER_EVAP: params.Add("OW_PET_CORR", CLASS_LANDUSE); break;
    default:
      ExitGracefully("CmvOWEvaporation::GetParticipatingParamList: undefined open water evaporation algorithm",
                     EXIT_BAD_INPUT);
      break;
  }
}

void CmvOWEvaporation::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvOWEvaporation::Initialize() {
  // The source comes from the command and could be any store, so its type is checked once here
  // rather than at each step.
  const sv_type from = pModel->GetStateVarType(iFrom[0]);
  ExitGracefullyIf(from != DEPRESSION && from != PONDED_WATER,
                   "CmvOWEvaporation::Initialize:Open Water evaporation must come from depression unit",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(pModel->GetStateVarType(iTo[0]) != ATMOSPHERE,
                   "CmvOWEvaporation::Initialize:Open Water evaporation must go to atmosphere", EXIT_BAD_INPUT);
}

void CmvOWEvaporation::GetRatesOfChange(const double *, const CHydroUnit *pHRU, const optStruct &,
                                        const time_struct &, double *rates) const {
  if (_type == OPEN_WATER_EVAP) {
    // There is no test of the HRU kind, and the demand may exceed the store until ApplyConstraints
    // has run.
    rates[0] = pHRU->GetSurfaceProps()->OW_PET_CORR * pHRU->GetForcingFunctions()->OW_PET;
  } else {
    ExitGracefully("CmvOWEvaporation::GetRatesOfChange: undefined open water evaporation type", EXIT_BAD_INPUT);
  }
}

void CmvOWEvaporation::ApplyConstraints(const double *state_vars, const CHydroUnit *, const optStruct &Options,
                                        const time_struct &, double *rates) const {
  const double storage = state_vars[iFrom[0]];
  rates[0] = std::max(rates[0], 0.0);
  // With 4 mm stored and a step of 0.5 d the cap is 8 mm/d.
  rates[0] = std::min(rates[0], storage / Options.timestep);
  // This has to follow the cap: a store of -2 mm with a step of 1 d turns the rate into -2, which
  // is reset to 0 here.
  if (storage <= 0.0) { rates[0] = 0.0; }
  // Each call overwrites the slot, so it holds the rate of the latest HRU only.
  g_debug_vars[OW_EVAP_DEBUG_SLOT] = rates[0];
}
