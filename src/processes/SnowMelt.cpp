/*
 * Drains SNOW at the melt potential of the forcing record in two passes. GetRatesOfChange sets the
 * demand without looking at the pack, and ApplyConstraints then cuts rates[0] to what the pack
 * holds, so it must run second. On a lake both return before touching rates.
 */
#include "processes/SnowMelt.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"

namespace {

constexpr KeywordRow<snowmelt_type> kSnowMeltKeywords[] = {{"MELT_POTMELT", MELT_POTMELT}};

}  // namespace

const KeywordTable<snowmelt_type> CmvSnowMelt::Keywords{kSnowMeltKeywords};

CmvSnowMelt::CmvSnowMelt(snowmelt_type type, int to_index) : CHydroProcessABC(SNOWMELT), _type(type) {
  ExitGracefullyIf(to_index == -1, "CmvSnowMelt Constructor: invalid 'to' compartment specified",
                   EXIT_BAD_INPUT);
  DynamicSpecifyConnections(1);
  iFrom[0] = pModel->GetStateVarIndex(SNOW);
  iTo[0] = to_index;
}

void CmvSnowMelt::GetParticipatingStateVarList(snowmelt_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  // Only SNOW can be listed here: the receiving store comes from the command through the
  // constructor's to_index and is not known from the type.
  stores.Add(SNOW);
}

void CmvSnowMelt::GetParticipatingParamList(snowmelt_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);  // none
  ExitGracefullyIf(type != MELT_POTMELT,
                   "CmvSnowMelt::GetParticipatingParamList: undefined snow melt algorithm", EXIT_BAD_INPUT);
}

void CmvSnowMelt::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvSnowMelt::GetRatesOfChange(const double *, const CHydroUnit *pHRU, const optStruct &,
                                   const time_struct &, double *rates) const {
  if (pHRU->IsLake()) {
    return;
  }
  // A negative potential becomes 0, so water is not drawn back from the receiving store.
  rates[0] = std::max(pHRU->GetForcingFunctions()->potential_melt, 0.0);
}

void CmvSnowMelt::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                   const time_struct &, double *rates) const {
  if (pHRU->IsLake()) {
    return;
  }
  const double S_snow = state_vars[iFrom[0]];
  if (S_snow <= 0.0) {
    rates[0] = 0.0;
  }
  // Dividing by the step turns the content into the largest rate that just empties the pack: 5 mm
  // over 0.25 d allows 20 mm/d, so a demand of 30 falls to 20 and one of 12 stays.
  rates[0] = std::max(rates[0], 0.0);
  // A pack at or below 0 gives nothing, and takes nothing back either.
  rates[0] = std::min(rates[0], std::max(S_snow, 0.0) / Options.timestep);
}
