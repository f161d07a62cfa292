/*
 * Returns liquid water to the frozen pack on days colder than freezing, the reverse path of melt.
 * GetRatesOfChange derives a demand from the air temperature and a land use factor alone;
 * ApplyConstraints then limits that same rates[0] by the liquid present and so has to follow it.
 * Lakes are skipped in both.
 */
#include "processes/SnowRefreeze.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/LandUseClass.h"

namespace {

constexpr KeywordRow<refreeze_type> kRefreezeKeywords[] = {{"FREEZE_DEGREE_DAY", FREEZE_DEGREE_DAY}};
constexpr double FREEZING_TEMP = 0.0;  // C

}  // namespace

const KeywordTable<refreeze_type> CmvSnowRefreeze::Keywords{kRefreezeKeywords};

CmvSnowRefreeze::CmvSnowRefreeze(refreeze_type type) : CHydroProcessABC(REFREEZE), _type(type) {
  ExitGracefullyIf(type != FREEZE_DEGREE_DAY, "CmvSnowRefreeze::Constructor: undefined snow refreeze type",
                   EXIT_BAD_INPUT);
  DynamicSpecifyConnections(1);
  iFrom[0] = pModel->GetStateVarIndex(SNOW_LIQ);
  iTo[0] = pModel->GetStateVarIndex(SNOW);
}

void CmvSnowRefreeze::GetParticipatingStateVarList(refreeze_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(SNOW_LIQ);
  stores.Add(SNOW);
}

void CmvSnowRefreeze::GetParticipatingParamList(refreeze_type type, std::string *aP, class_type *aPC,
                                                int &nP) {
  ParamListWriter params(aP, aPC, nP);
  if (type != FREEZE_DEGREE_DAY) {
    ExitGracefully("CmvSnowRefreeze::GetParticipatingParamList: undefined refreeze algorithm",
                   EXIT_BAD_INPUT);
    // Without this return an unknown type would still list REFREEZE_FACTOR if ExitGracefully came
    // back.
    return;
  }
  params.Add("REFREEZE_FACTOR", CLASS_LANDUSE);
}

void CmvSnowRefreeze::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvSnowRefreeze::GetRatesOfChange(const double *, const CHydroUnit *pHRU, const optStruct &,
                                       const time_struct &, double *rates) const {
  if (pHRU->IsLake()) {
    return;
  }
  const double Ta = pHRU->GetForcingFunctions()->temp_daily_ave;
  // With a factor of 2 and a daily mean of -3 C the rate is 2 * 3 = 6 mm/d; at +3 C the product is
  // -6 and the maximum makes it 0, so warm days do not melt snow here.
  rates[0] = std::max(pHRU->GetSurfaceProps()->REFREEZE_FACTOR * (FREEZING_TEMP - Ta), 0.0);
}

void CmvSnowRefreeze::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU,
                                       const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->IsLake()) {
    return;
  }
  const double S_liq = state_vars[iFrom[0]];
  if (S_liq <= 0.0) {
    rates[0] = 0.0;
  }
  // The order of the two limits matters. A store at -1 mm makes this one negative, and the maximum
  // after it brings the rate back to 0; swapped, the negative rate would survive and move water
  // from SNOW to SNOW_LIQ.
  rates[0] = std::min(rates[0], S_liq / Options.timestep);
  rates[0] = std::max(rates[0], 0.0);
}
