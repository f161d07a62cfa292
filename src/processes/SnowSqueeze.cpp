/*
 * Releases the liquid that the pack cannot hold, sized so that one step removes the whole excess.
 * Initialize must run before the rates are computed, because until then _iSnow is -1 and the
 * capacity counts as 0.
 */
#include "processes/SnowSqueeze.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "processes/SnowParameters.h"

CmvSnowSqueeze::CmvSnowSqueeze(int to_index) : CHydroProcessABC(SNOWSQUEEZE), _iSnow(-1) {
  ExitGracefullyIf(to_index == -1, "CmvSnowSqueeze Constructor: invalid 'to' compartment specified",
                   EXIT_BAD_INPUT);
  DynamicSpecifyConnections(1);
  iFrom[0] = pModel->GetStateVarIndex(SNOW_LIQ);
  iTo[0] = to_index;
}

void CmvSnowSqueeze::GetParticipatingStateVarList(sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  // SNOW is read but not listed, which is why its index may be missing later.
  stores.Add(SNOW_LIQ);
}

void CmvSnowSqueeze::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  ParamListWriter params(aP, aPC, nP);
  params.Add("SNOW_SWI", CLASS_GLOBAL);
}

void CmvSnowSqueeze::Initialize() { _iSnow = pModel->GetStateVarIndex(SNOW); }

void CmvSnowSqueeze::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU,
                                      const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->IsLake()) {
    return;
  }
  const double SWE = (_iSnow == -1) ? 0.0 : state_vars[_iSnow];
  // The depth passed as 0.0 has no effect, since the capacity depends on SWE alone.
  const double capacity = CalculateSnowLiquidCapacity(SWE, 0.0, Options);
  // For 100 mm of SWE, a SNOW_SWI of 0.05 and 8 mm of liquid, the excess is 8 - 5 = 3 mm, or 6
  // mm/d over half a day.
  rates[0] = std::max(state_vars[iFrom[0]] - capacity, 0.0) / Options.timestep;
}

void CmvSnowSqueeze::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &,
                                      const time_struct &, double *rates) const {
  if (pHRU->IsLake()) {
    return;
  }
  if (state_vars[iFrom[0]] <= 0.0) {
    rates[0] = 0.0;
  }
  rates[0] = std::max(rates[0], 0.0);
}
