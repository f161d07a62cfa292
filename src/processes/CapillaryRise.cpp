/*
 * Lifts water from one soil or groundwater store into another, faster the drier the receiving
 * store is. Both ends come from the command; the constructor checks their indices and Initialize
 * their types, and Initialize also records which layer's properties apply. GetRatesOfChange looks
 * only at the receiving side, so it is ApplyConstraints that accounts for the water in the source
 * and the room left in the destination. Initialize must therefore precede any rate calculation.
 */
#include "processes/CapillaryRise.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/SoilClass.h"

namespace {
constexpr KeywordRow<crise_type> kCapillaryRiseKeywords[] = {
    {"RISE_HBV", RISE_HBV},
    {"CRISE_HBV", RISE_HBV},
};
}  // namespace

const KeywordTable<crise_type> CmvCapillaryRise::Keywords{kCapillaryRiseKeywords};

double CapillaryRiseHBV(double max_rate, double S_to, double K) {
  // Written as a negated comparison so that a NaN capacity is turned away along with zero and
  // negative ones.
  if (!(K > 0.0)) { return 0.0; }
  const double s = std::min(std::max(S_to, 0.0), K);
  // The rate falls linearly from max_rate in an empty layer to 0 in a full one: max_rate = 2, K =
  // 100 and S_to = 25 give 1.5 mm/d. The clamp above keeps an overfull layer at 0 instead of a
  // negative rate, and a negative storage at max_rate.
  return max_rate * (1.0 - s / K);
}

CmvCapillaryRise::CmvCapillaryRise(crise_type type, int from_index, int to_index)
    : CHydroProcessABC(CAPILLARY_RISE), _type(type) {
  const int nSV = pModel->GetNumStateVars();
  ExitGracefullyIf(from_index < 0 || from_index >= nSV,
                   "CmvCapillaryRise Constructor: invalid 'from' compartment specified", EXIT_BAD_INPUT);
  ExitGracefullyIf(to_index < 0 || to_index >= nSV, "CmvCapillaryRise Constructor: invalid 'to' compartment specified",
                   EXIT_BAD_INPUT);
  DynamicSpecifyConnections(1);
  iFrom[0] = from_index;
  iTo[0] = to_index;
}

void CmvCapillaryRise::GetParticipatingStateVarList(crise_type, sv_type *aSV, int *aLev, int &nSV) {
  const StoreListWriter none(aSV, aLev, nSV);  // no store beyond the command's
}

void CmvCapillaryRise::GetParticipatingParamList(crise_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);
  if (type != RISE_HBV) {
    ExitGracefully("CmvCapillaryRise::GetParticipatingParamList: undefined Capillary Rise algorithm",
                   EXIT_BAD_INPUT);
    // Returning here keeps the parameter from being listed for an unknown method, should
    // ExitGracefully come back.
    return;
  }
  params.Add("MAX_CAP_RISE_RATE", CLASS_SOIL);
}

void CmvCapillaryRise::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvCapillaryRise::Initialize() {
  const sv_type from = pModel->GetStateVarType(iFrom[0]);
  const sv_type to = pModel->GetStateVarType(iTo[0]);
  ExitGracefullyIf(from != SOIL && from != GROUNDWATER,
                   "CmvCapillaryRise::Initialize:CapillaryRise must come from soil or groundwater unit",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(to != SOIL && to != GROUNDWATER,
                   "CmvCapillaryRise::Initialize:CapillaryRise must go to soil or groundwater unit", EXIT_BAD_INPUT);
  // The layer is taken from the receiving store, not the source, because its dryness drives the
  // rise. A negative layer number is raised to 0 before it is used as an index.
  _toLayer = std::max(pModel->GetStateVarLayer(iTo[0]), 0);
  _toGroundwater = (to == GROUNDWATER);
}

void CmvCapillaryRise::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &,
                                        const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) { return; }
  if (_type != RISE_HBV) {
    ExitGracefully("CmvCapillaryRise::GetRatesOfChange: undefined Capillary Rise type", EXIT_BAD_INPUT);
    return;
  }
  // Record and capacity must come from the same kind of store, so both choices hang on the one
  // flag set in Initialize.
  const soil_struct *P = _toGroundwater ? pHRU->GetAquiferProps(_toLayer) : pHRU->GetSoilProps(_toLayer);
  const double K = _toGroundwater ? pHRU->GetAquiferCapacity(_toLayer) : pHRU->GetSoilCapacity(_toLayer);
  rates[0] = CapillaryRiseHBV(P->MAX_CAP_RISE_RATE, state_vars[iTo[0]], K);
}

void CmvCapillaryRise::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                        const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) { return; }
  const double tstep = Options.timestep;
  // Room is the destination's maximum less its present content, and it turns negative when the
  // store is overfull.
  const double room = pHRU->GetStateVarMax(iTo[0], state_vars, Options) - state_vars[iTo[0]];
  // Both limits are floored at zero, so an overdrawn source or an overfull destination stops the
  // rise instead of reversing it. With a rate of 1.5 mm/d, 1 mm in the source, 0.6 mm of room and
  // a step of 1 d, the rate drops to 1 and then to 0.6.
  rates[0] = std::min(rates[0], std::max(state_vars[iFrom[0]], 0.0) / tstep);
  rates[0] = std::min(rates[0], std::max(room, 0.0) / tstep);
  // Catches a rate that was already negative on entry, as from a negative MAX_CAP_RISE_RATE, which
  // the two upper limits let through.
  rates[0] = std::max(rates[0], 0.0);
}
