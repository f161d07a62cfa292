/*
 * Evaporates lake storage in two passes over a single connection: GetRatesOfChange writes the
 * potential rate and ApplyConstraints cuts it to what the store can give. The constructor fixes
 * both ends of the connection, so pModel must be set and know its stores by then. Initialize then
 * checks the receiving end before any rate is computed.
 */
#include "processes/LakeEvaporation.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/LandUseClass.h"

namespace {
// The full keyword stands before its synonym because KeywordTable::Name returns the first row of a
// variant.
constexpr KeywordRow<lakeevap_type> kLakeEvapKeywords[] = {
    {"LAKE_EVAP_BASIC", LAKE_EVAP_BASIC},
    {"BASIC", LAKE_EVAP_BASIC},
};
}  // namespace

const KeywordTable<lakeevap_type> CmvLakeEvaporation::Keywords{kLakeEvapKeywords};

CmvLakeEvaporation::CmvLakeEvaporation(lakeevap_type type, int from_index)
    : CHydroProcessABC(LAKE_EVAPORATION), _type(type) {
  // The index is checked before it is stored, because ApplyConstraints later uses it directly on
  // state_vars.
  ExitGracefullyIf(from_index < 0 || from_index >= pModel->GetNumStateVars(),
                   "CmvLakeEvaporation Constructor: invalid 'from' compartment specified", EXIT_BAD_INPUT);
  DynamicSpecifyConnections(1);
  iFrom[0] = from_index;
  // The lookup result is stored unchecked here; Initialize rejects a negative index.
  iTo[0] = pModel->GetStateVarIndex(ATMOSPHERE);
}

void CmvLakeEvaporation::GetParticipatingStateVarList(lakeevap_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter(aSV, aLev, nSV).Add(ATMOSPHERE);
}

void CmvLakeEvaporation::GetParticipatingParamList(lakeevap_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);  // LAKE_PET_CORR is read without being listed
  if (type != LAKE_EVAP_BASIC) {
    ExitGracefully("CmvLakeEvaporation::GetParticipatingParamList: undefined lake evaporation algorithm",
                   EXIT_BAD_INPUT);
  }
}

void CmvLakeEvaporation::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvLakeEvaporation::Initialize() {
  // The negative test comes first, so the type lookup is skipped for an index that names no store.
  ExitGracefullyIf(iTo[0] < 0 || pModel->GetStateVarType(iTo[0]) != ATMOSPHERE,
                   "CmvLakeEvaporation::Initialize:Open Water evaporation must go to atmosphere", EXIT_BAD_INPUT);
}

void CmvLakeEvaporation::GetRatesOfChange(const double *, const CHydroUnit *pHRU, const optStruct &,
                                          const time_struct &, double *rates) const {
  // On other HRUs rates[0] keeps the value the caller gave it.
  if (!pHRU->IsLake()) { return; }
  if (_type == LAKE_EVAP_BASIC) {
    rates[0] = pHRU->GetSurfaceProps()->LAKE_PET_CORR * pHRU->GetForcingFunctions()->OW_PET;
  } else {
    ExitGracefully("CmvLakeEvaporation::GetRatesOfChange: undefined lake evaporation type", EXIT_BAD_INPUT);
  }
}

void CmvLakeEvaporation::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                          const time_struct &, double *rates) const {
  if (!pHRU->IsLake()) { return; }
  const double storage = state_vars[iFrom[0]];
  if (storage <= 0.0) { rates[0] = 0.0; }
  // After this floor the cap below cannot make the rate negative, as the cap itself is at least 0.
  // With 3 mm stored and a step of 0.5 d the cap is 6 mm/d, so a rate of 8 becomes 6.
  rates[0] = std::max(rates[0], 0.0);
  // A negative lake never takes water back from the atmosphere.
  rates[0] = std::min(rates[0], std::max(storage, 0.0) / Options.timestep);
}
