/*
 * Drains water above the tension storage of a soil layer sideways to surface water. The
 * constructor fixes the source store, Initialize checks that it is soil and finds its layer, and
 * GetRatesOfChange feeds that layer's properties to InterflowPRMS. ApplyConstraints then limits
 * the rate to the water present. Initialize must come before the rates, which read the layer it
 * sets.
 */
#include "processes/Interflow.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/SoilClass.h"

namespace {
constexpr KeywordRow<interflow_type> kInterflowKeywords[] = {
    {"INTERFLOW_PRMS", INTERFLOW_PRMS},
};
}  // namespace

const KeywordTable<interflow_type> CmvInterflow::Keywords{kInterflowKeywords};

double InterflowPRMS(double max_rate, double S, double K, double T) {
  if (!(K > T)) { return 0.0; }  // no free water
  // Rises linearly from 0 at tension storage T to max_rate at capacity K. With max_rate = 10, T =
  // 40, K = 100 and S = 70 the rate is 5. Storage above K gives more than max_rate, as nothing
  // caps it here.
  return max_rate * std::max(S - T, 0.0) / (K - T);
}

CmvInterflow::CmvInterflow(interflow_type type, int from_index) : CHydroProcessABC(INTERFLOW), _type(type) {
  // Only the index range is checked here; the kind of store is checked in Initialize.
  ExitGracefullyIf(from_index < 0 || from_index >= pModel->GetNumStateVars(),
                   "CmvInterflow Constructor: invalid 'from' compartment specified", EXIT_BAD_INPUT);
  DynamicSpecifyConnections(1);
  iFrom[0] = from_index;
  iTo[0] = pModel->GetStateVarIndex(SURFACE_WATER);
}

void CmvInterflow::GetParticipatingStateVarList(interflow_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(SOIL, 0);
  stores.Add(SURFACE_WATER);
}

void CmvInterflow::GetParticipatingParamList(interflow_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);
  if (type != INTERFLOW_PRMS) {
    ExitGracefully("CmvInterflow::GetParticipatingParamList: undefined interflow algorithm", EXIT_BAD_INPUT);
    return;
  }
  params.Add({"MAX_INTERFLOW_RATE", "POROSITY", "FIELD_CAPACITY", "SAT_WILT"}, CLASS_SOIL);
}

void CmvInterflow::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvInterflow::Initialize() {
  ExitGracefullyIf(pModel->GetStateVarType(iFrom[0]) != SOIL, "CmvInterflow::Invalid 'from' type", EXIT_BAD_INPUT);
  // The same layer must serve the storage, the soil record and both capacities, so it is derived
  // from the source index.
  _layer = std::max(pModel->GetStateVarLayer(iFrom[0]), 0);
}

void CmvInterflow::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &,
                                    const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) { return; }
  if (_type != INTERFLOW_PRMS) {
    rates[0] = 0.0;
    ExitGracefully("CmvInterflow::GetRatesOfChange: undefined interflow type", EXIT_BAD_INPUT);
    return;
  }
  rates[0] = InterflowPRMS(pHRU->GetSoilProps(_layer)->MAX_INTERFLOW_RATE, state_vars[iFrom[0]],
                           pHRU->GetSoilCapacity(_layer), pHRU->GetSoilTensionStorageCapacity(_layer));
}

void CmvInterflow::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                    const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) { return; }
  // A negative storage counts as empty, so the limit is itself never below 0.
  rates[0] = std::min(rates[0], std::max(state_vars[iFrom[0]], 0.0) / Options.timestep);
  rates[0] = std::max(rates[0], 0.0);
}
