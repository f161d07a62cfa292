/*
 * Relaxes the stored snow temperature towards the air temperature. GetRatesOfChange gives the
 * unbounded rate from the gap between the two, and ApplyConstraints afterwards caps the warming so
 * that the step ends no higher than freezing.
 */
#include "processes/SnowTempEvolve.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/GlobalParams.h"

namespace {

constexpr KeywordRow<snowtemp_evolve_type> kSnowTempKeywords[] = {{"SNOTEMP_NEWTONS", SNOTEMP_NEWTONS}};
constexpr double FREEZING_TEMP = 0.0;  // C

}  // namespace

const KeywordTable<snowtemp_evolve_type> CmvSnowTempEvolve::Keywords{kSnowTempKeywords};

CmvSnowTempEvolve::CmvSnowTempEvolve(snowtemp_evolve_type type)
    : CHydroProcessABC(SNOWTEMP_EVOLVE), _type(type) {
  DynamicSpecifyConnections(1);
  // Both ends name the same store, so the rate is a change of that store itself and not a transfer
  // between two.
  iFrom[0] = iTo[0] = pModel->GetStateVarIndex(SNOW_TEMP);
}

void CmvSnowTempEvolve::GetParticipatingStateVarList(snowtemp_evolve_type, sv_type *aSV, int *aLev,
                                                     int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(SNOW_TEMP);
}

void CmvSnowTempEvolve::GetParticipatingParamList(snowtemp_evolve_type type, std::string *aP, class_type *aPC,
                                                  int &nP) {
  ParamListWriter params(aP, aPC, nP);
  if (type != SNOTEMP_NEWTONS) {
    ExitGracefully("CmvSnowTempEvolve::GetParticipatingParamList: undefined snow melt algorithm",
                   EXIT_BAD_INPUT);
    return;
  }
  params.Add("AIRSNOW_COEFF", CLASS_GLOBAL);
}

void CmvSnowTempEvolve::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvSnowTempEvolve::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &,
                                         const time_struct &, double *rates) const {
  if (_type != SNOTEMP_NEWTONS) {
    return;
  }
  const double Ta = pHRU->GetForcingFunctions()->temp_ave;
  // The sign follows the gap: with a coefficient of 0.5, air at -10 C and snow at -4 C give 0.5 *
  // -6 = -3 C/d, a cooling.
  rates[0] = CGlobalParams::GetParams()->AIRSNOW_COEFF * (Ta - state_vars[iFrom[0]]);
}

void CmvSnowTempEvolve::ApplyConstraints(const double *state_vars, const CHydroUnit *,
                                         const optStruct &Options, const time_struct &, double *rates) const {
  // Snow at -2 C with a step of 0.5 d may warm by at most 4 C/d. A stored value above 0 makes the
  // cap negative and forces the snow back to 0 or lower. Cooling has no limit here.
  rates[0] = std::min(rates[0], (FREEZING_TEMP - state_vars[iFrom[0]]) / Options.timestep);
}
