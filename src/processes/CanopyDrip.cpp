/*
 * Turns water held in the canopy into a drip rate towards the store chosen by the command. The
 * excess over what the forested part can hold is found first, and the selected method then either
 * reduces it by the stemflow share or adds a slow drainage term. Initialize must come before the
 * rates, as it records whether a trunk store exists, and ApplyConstraints finally limits the drip
 * to the water present.
 */
#include "processes/CanopyDrip.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/LandUseClass.h"
#include "properties/VegetationClass.h"

namespace {

constexpr KeywordRow<candrip_type> kCanopyDripKeywords[] = {
    {"CANDRIP_RUTTER", CANDRIP_RUTTER},
    {"CANDRIP_SLOWDRAIN", CANDRIP_SLOWDRAIN},
};

}  // namespace

const KeywordTable<candrip_type> CmvCanopyDrip::Keywords{kCanopyDripKeywords};

CmvCanopyDrip::CmvCanopyDrip(candrip_type type, int to_index) : CHydroProcessABC(CANOPY_DRIP), _type(type) {
  ExitGracefullyIf(to_index == -1, "CmvCanopyDrip Constructor: invalid to compartment specified",
                   EXIT_BAD_INPUT);
  DynamicSpecifyConnections(1);
  iFrom[0] = pModel->GetStateVarIndex(CANOPY);
  iTo[0] = to_index;
}

void CmvCanopyDrip::GetParticipatingStateVarList(candrip_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(CANOPY);
}

void CmvCanopyDrip::GetParticipatingParamList(candrip_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case CANDRIP_RUTTER:
      params.Add("FOREST_COVERAGE", CLASS_LANDUSE);
      params.Add({"MAX_CAPACITY", "STEMFLOW_FRAC"}, CLASS_VEGETATION);
      break;
    case CANDRIP_SLOWDRAIN:
      params.Add({"DRIP_PROPORTION", "MAX_CAPACITY"}, CLASS_VEGETATION);
      params.Add("FOREST_COVERAGE", CLASS_LANDUSE);
      break;
    default:
      ExitGracefully("CmvCanopyDrip::GetParticipatingParamList: undefined canopy drip algorithm",
                     EXIT_BAD_INPUT);
      break;
  }
}

void CmvCanopyDrip::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvCanopyDrip::Initialize() {
  // The index is tested first, so the type lookup is not made with a negative index when the model
  // has no canopy store.
  ExitGracefullyIf(iFrom[0] < 0 || pModel->GetStateVarType(iFrom[0]) != CANOPY,
                   "CmvCanopyDrip::Initialize:Canopy drip must come from canopy unit", EXIT_BAD_INPUT);
  _hasTrunk = pModel->StateVarExists(TRUNK);
}

void CmvCanopyDrip::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU,
                                     const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) {
    return;
  }
  const double Fc = pHRU->GetSurfaceProps()->FOREST_COVERAGE;
  // Leaves rates[0] as the caller set it, and protects the divisions by Fc further down.
  if (Fc == 0.0) {
    return;
  }
  const double tstep = Options.timestep;
  const double S = state_vars[iFrom[0]];
  // Storage is a depth over the whole HRU, while capacity is per unit of forest, hence the factor
  // Fc. With Fc = 0.5 and a capacity of 4 mm the canopy holds 2 mm, so S = 3 mm and a step of 1 d
  // give an excess of 1 mm/d.
  const double excess = std::max((S - Fc * pHRU->GetVegVarProps()->canopy_capacity) / tstep, 0.0);  // mm/d
  switch (_type) {
    case CANDRIP_RUTTER: {
      const double s = _hasTrunk ? pHRU->GetVegetationProps()->STEMFLOW_FRAC : 0.0;
      rates[0] = (1.0 - s) * excess;
      break;
    }
    case CANDRIP_SLOWDRAIN:
      // S / Fc is the depth over the forested part alone, and the min stops the slow term from
      // exceeding that depth per step. Continuing with S = 3, Fc = 0.5 and an excess of 1,
      // DRIP_PROPORTION 0.1 gives 1 + 0.6 = 1.6 mm/d. A proportion of 0.8 gives 1 + 4.8 = 5.8,
      // more than is stored, which ApplyConstraints cuts to 3.
      rates[0] = excess + std::min(pHRU->GetVegetationProps()->DRIP_PROPORTION * S / Fc, (S / Fc) / tstep);
      break;
    default:
      break;
  }
}

void CmvCanopyDrip::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU,
                                     const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) {
    return;
  }
  rates[0] = std::min(rates[0], state_vars[iFrom[0]] / Options.timestep);
}
