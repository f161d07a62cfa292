/*
 * Ages the snow albedo over a step and lets snowfall brighten it again. The constructor ties
 * SNOW_ALBEDO to itself and looks up the pack and cumulative melt; Initialize then checks the melt
 * scale used as a divisor. In each step GetRatesOfChange turns the new value from UBCSnowAlbedo
 * into a rate, which ApplyConstraints limits.
 */
#include "processes/SnowAlbedoEvolve.h"

#include <algorithm>
#include <cmath>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/GlobalParams.h"

namespace {

constexpr KeywordRow<snowalb_type> kSnowAlbedoKeywords[] = {{"SNOALB_UBCWM", SNOALB_UBCWM},
                                                            {"UBC", SNOALB_UBCWM}};

}  // namespace

const KeywordTable<snowalb_type> CmvSnowAlbedoEvolve::Keywords{kSnowAlbedoKeywords};

double UBCSnowAlbedo(double albedo, double swe, double cum_melt, double snowfall, double tstep,
                     const global_struct &G) {
  // With neither pack nor snowfall the albedo comes back untouched, not even held to its limits,
  // so the rate is 0.
  if (swe <= REAL_SMALL && snowfall <= REAL_SMALL) {
    return albedo;
  }
  // The cap comes first, so that aging starts from no more than the maximum and the snowfall term
  // below cannot turn negative.
  double a = std::min(albedo, G.UBC_MAX_SNOW_ALBEDO);
  if (a > G.UBC_ALBASE) {
    // The recession is per day; the running model's step sets the power.
    a *= std::pow(G.UBC_ALBREC, tstep);
  } else if (a < G.UBC_ALBASE) {
    // Computed afresh from the cumulative melt, not from the previous albedo: at Cum equal to
    // UBC_MAX_CUM_MELT it is 0.368 of UBC_ALBASE. Snow that recedes past UBC_ALBASE in this step
    // changes to this curve in the next one.
    a = G.UBC_ALBASE * std::exp(-cum_melt / G.UBC_MAX_CUM_MELT);
  }
  a = std::max(a, G.UBC_MIN_SNOW_ALBEDO);
  if (snowfall > 0.0) {
    // Snowfall of 10 mm/d over 0.5 d with UBC_ALBSNW 15 restores a third of the gap: from 0.5
    // towards 0.95 gives 0.65. The cap of 1 stops heavy snowfall from overshooting the maximum.
    a += std::min(snowfall * tstep / G.UBC_ALBSNW, 1.0) * (G.UBC_MAX_SNOW_ALBEDO - a);
  }
  return a;
}

CmvSnowAlbedoEvolve::CmvSnowAlbedoEvolve(snowalb_type type)
    : CHydroProcessABC(SNOW_ALBEDO_EVOLVE), _type(type), _iSnow(-1), _iCumMelt(-1) {
  // The stores are looked up during construction, so they must already be in the model.
  const int iAlbedo = pModel->GetStateVarIndex(SNOW_ALBEDO);
  ExitGracefullyIf(iAlbedo == -1, "SNOW ALBEDO EVOLVE: snow albedo state variable required", EXIT_BAD_INPUT);
  ExitGracefullyIf(type != SNOALB_UBCWM, "CmvSnowAlbedoEvolve::Constructor: undefined snow albedo algorithm",
                   EXIT_BAD_INPUT);
  DynamicSpecifyConnections(1);
  iFrom[0] = iTo[0] = iAlbedo;
  _iSnow = pModel->GetStateVarIndex(SNOW);
  _iCumMelt = pModel->GetStateVarIndex(CUM_SNOWMELT);
}

void CmvSnowAlbedoEvolve::GetParticipatingStateVarList(snowalb_type type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(SNOW_ALBEDO);
  if (type == SNOALB_UBCWM) {
    stores.Add(SNOW);
    stores.Add(CUM_SNOWMELT);
  }
}

void CmvSnowAlbedoEvolve::GetParticipatingParamList(snowalb_type type, std::string *aP, class_type *aPC,
                                                    int &nP) {
  ParamListWriter params(aP, aPC, nP);
  if (type != SNOALB_UBCWM) {
    ExitGracefully("CmvSnowAlbedoEvolve::GetParticipatingParamList: undefined snow albedo algorithm",
                   EXIT_BAD_INPUT);
    return;
  }
  params.Add({"UBC_MAX_SNOW_ALBEDO", "UBC_MIN_SNOW_ALBEDO", "UBC_ALBASE", "UBC_ALBREC", "UBC_MAX_CUM_MELT",
              "UBC_ALBSNW"},
             CLASS_GLOBAL);
}

void CmvSnowAlbedoEvolve::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvSnowAlbedoEvolve::Initialize() {
  // An old pack at the season's start (no melt yet) would give 0/0.
  const double cum_scale = CGlobalParams::GetParams()->UBC_MAX_CUM_MELT;
  // Written as a negated comparison so that NaN is rejected as well as zero and negative values.
  ExitGracefullyIf(
      !(cum_scale > 0.0),
      "CmvSnowAlbedoEvolve::Initialize: UBC_MAX_CUM_MELT is " + to_string(cum_scale) + "; it must be above 0",
      EXIT_BAD_INPUT);
}

void CmvSnowAlbedoEvolve::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU,
                                           const optStruct &Options, const time_struct &,
                                           double *rates) const {
  if (pHRU->IsLake() || _type != SNOALB_UBCWM) {
    return;
  }
  const force_struct *F = pHRU->GetForcingFunctions();
  const double albedo = state_vars[iFrom[0]];
  const double a = UBCSnowAlbedo(albedo, state_vars[_iSnow], state_vars[_iCumMelt], F->precip * F->snow_frac,
                                 Options.timestep, *CGlobalParams::GetParams());
  // Over one step this rate brings the store from its old value exactly to the new one.
  rates[0] = (a - albedo) / Options.timestep;
}

void CmvSnowAlbedoEvolve::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU,
                                           const optStruct &Options, const time_struct &,
                                           double *rates) const {
  if (pHRU->IsLake()) {
    return;
  }
  const double albedo = state_vars[iFrom[0]];
  // The bounds are the rates that would reach 1 or 0 within the step: at albedo 0.9 and a step of
  // 0.5 d the rate stays between -1.8 and 0.2 per day.
  rates[0] = std::min(rates[0], (1.0 - albedo) / Options.timestep);
  rates[0] = std::max(rates[0], -albedo / Options.timestep);
}
