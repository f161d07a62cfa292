/*
 * Moves snow held in the canopy to the atmosphere, either at the potential rate scaled by forest
 * cover or by emptying the store within one step. The method comes from the enum shared with
 * canopy rain evaporation, but the keyword table and the parameter needs are separate. Initialize
 * verifies the two ends that the constructor looked up, GetRatesOfChange sets the rate, and
 * ApplyConstraints afterwards holds it to the snow available.
 */
#include "processes/CanopySnowEvaporation.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/LandUseClass.h"

namespace {

// Several spellings lead to the same enum value, so the switches below see only the value and a
// further alias needs just a row here.
constexpr KeywordRow<canevap_type> kCanopySnowEvapKeywords[] = {
    {"CANEVP_RUTTER", CANEVP_RUTTER},
    {"CANEVP_MAXIMUM", CANEVP_MAXIMUM},
    {"MAXIMUM", CANEVP_MAXIMUM},
    {"CANEVP_ALL", CANEVP_ALL},
    {"ALL", CANEVP_ALL},
    {"HBV", CANEVP_ALL},
};

}  // namespace

const KeywordTable<canevap_type> CmvCanopySnowEvap::Keywords{kCanopySnowEvapKeywords};

CmvCanopySnowEvap::CmvCanopySnowEvap(canevap_type type)
    : CHydroProcessABC(CANOPY_SNOW_EVAPORATION), _type(type) {
  DynamicSpecifyConnections(1);
  iFrom[0] = pModel->GetStateVarIndex(CANOPY_SNOW);
  iTo[0] = pModel->GetStateVarIndex(ATMOSPHERE);
}

void CmvCanopySnowEvap::GetParticipatingStateVarList(canevap_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(CANOPY_SNOW);
  stores.Add(ATMOSPHERE);
}

void CmvCanopySnowEvap::GetParticipatingParamList(canevap_type type, std::string *aP, class_type *aPC,
                                                  int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case CANEVP_MAXIMUM:
      params.Add("FOREST_COVERAGE", CLASS_LANDUSE);
      break;
    case CANEVP_RUTTER:
    case CANEVP_ALL:
      break;
    default:
      ExitGracefully(
          "CmvCanopySnowEvap::GetParticipatingParamList: undefined canopy snowpack evaporation algorithm",
          EXIT_BAD_INPUT);
      break;
  }
}

void CmvCanopySnowEvap::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvCanopySnowEvap::Initialize() {
  // Testing for a negative index first short-circuits the type lookup, so a model without canopy
  // snow ends with this message.
  ExitGracefullyIf(iFrom[0] < 0 || pModel->GetStateVarType(iFrom[0]) != CANOPY_SNOW,
                   "CmvCanopySnowEvap::Initialize:Canopy evaporation must come from canopy unit",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(iTo[0] < 0 || pModel->GetStateVarType(iTo[0]) != ATMOSPHERE,
                   "CmvCanopySnowEvap::Initialize:Canopy evaporation must go to atmosphere", EXIT_BAD_INPUT);
}

void CmvCanopySnowEvap::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU,
                                         const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) {
    return;
  }
  const double Fc = pHRU->GetSurfaceProps()->FOREST_COVERAGE;
  // Returns without writing rates[0], so the caller's value stands, whichever method is selected.
  if (Fc == 0.0) {
    return;
  }
  switch (_type) {
    case CANEVP_MAXIMUM:
      // PET is not floored at zero here, unlike in the canopy rain process. With Fc = 0.5 and PET
      // = -0.4 mm/d the rate is -0.2 mm/d, which runs the connection backwards and adds to the
      // canopy snow.
      rates[0] = Fc * pHRU->GetForcingFunctions()->PET;
      break;
    case CANEVP_ALL:
      // Dividing the stored depth by the step removes all of it: 3 mm with a step of 0.5 d gives 6
      // mm/d.
      rates[0] = state_vars[iFrom[0]] / Options.timestep;
      break;
    case CANEVP_RUTTER:
      ExitGracefully("CmvCanopyEvap: this process not coded yet", EXIT_STUB_CALLED);
      break;
    default:
      break;
  }
}

void CmvCanopySnowEvap::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU,
                                         const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) {
    return;
  }
  // Only an upper limit is applied, because a floor at zero would wipe out the negative rates that
  // CANEVP_MAXIMUM can produce. With 1 mm of snow and a step of 1 d, a rate of 1.5 mm/d becomes 1,
  // while -0.2 stays as it is.
  rates[0] = std::min(rates[0], state_vars[iFrom[0]] / Options.timestep);
}
