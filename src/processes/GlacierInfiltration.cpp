/*
 * Splits the ponded water of a glacier HRU between the glacier's liquid store and two deep soil
 * stores. The constructor wires the three connections and Initialize checks the soil set-up and
 * finds the top soil store, which GetRatesOfChange needs for the moisture deficit. That deficit
 * and the ponding rate give an impermeable share, and the percolation limit then divides the rest.
 * ApplyConstraints afterwards limits only the glacier connection.
 */
#include "processes/GlacierInfiltration.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/Infiltration.h"
#include "processes/ParameterChecks.h"
#include "processes/ProcessLists.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"

namespace {

constexpr KeywordRow<glacial_infil_type> kGlacierInfilKeywords[] = {{"GINFIL_UBCWM", GINFIL_UBCWM}};

constexpr int TO_GLACIER = 0;
constexpr int TO_SOIL2 = 1;
constexpr int TO_SOIL3 = 2;
constexpr int UBC_LAYERS = 4;

}  // namespace

const KeywordTable<glacial_infil_type> CmvGlacierInfil::Keywords{kGlacierInfilKeywords};

CmvGlacierInfil::CmvGlacierInfil(glacial_infil_type type) : CHydroProcessABC(GLACIER_INFIL), _type(type) {
  // An unknown type ends up without connections, which is why the rate and constraint methods test
  // nConnections before they index anything.
  if (type != GINFIL_UBCWM) {
    return;
  }
  const int iPonded = pModel->GetStateVarIndex(PONDED_WATER);
  DynamicSpecifyConnections(3);
  iFrom[TO_GLACIER] = iFrom[TO_SOIL2] = iFrom[TO_SOIL3] = iPonded;
  iTo[TO_GLACIER] = pModel->GetStateVarIndex(GLACIER);
  // GetParticipatingStateVarList does not ask for GLACIER, so another process must have brought it
  // into the model by now.
  ExitGracefullyIf(iTo[TO_GLACIER] == -1,
                   "CmvGlacierInfil Constructor: GINFIL_UBCWM glacier infiltration requires a GLACIER state "
                   "variable; list a glacier melt or release process before it",
                   EXIT_BAD_INPUT);
  iTo[TO_SOIL2] = pModel->GetStateVarIndex(SOIL, 2);
  iTo[TO_SOIL3] = pModel->GetStateVarIndex(SOIL, 3);
}

void CmvGlacierInfil::GetParticipatingStateVarList(glacial_infil_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(PONDED_WATER);
  stores.Add(SOIL, 2);
  stores.Add(SOIL, 3);
}

void CmvGlacierInfil::GetParticipatingParamList(glacial_infil_type type, std::string *aP, class_type *aPC,
                                                int &nP) {
  ParamListWriter params(aP, aPC, nP);
  if (type != GINFIL_UBCWM) {
    ExitGracefully("CmvGlacierInfil::GetParticipatingParamList: undefined glacial release algorithm",
                   EXIT_BAD_INPUT);
    return;
  }
  params.Add("IMPERMEABLE_FRAC", CLASS_LANDUSE);
  params.Add({"MAX_PERC_RATE", "UBC_INFIL_SOIL_DEF", "POROSITY"}, CLASS_SOIL);
  params.Add({"UBC_GW_SPLIT", "UBC_FLASH_PONDING"}, CLASS_GLOBAL);
}

void CmvGlacierInfil::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

// Must run before the first GetRatesOfChange: until then _iTopSoil is -1 and cannot be used as an
// index. The layer count is checked because the connections reach down to SOIL[3].
void CmvGlacierInfil::Initialize() {
  if (_type != GINFIL_UBCWM) {
    return;
  }
  ExitGracefullyIf(
      pModel->GetNumSoilLayers() < UBC_LAYERS,
      "GINFIL_UBCWM glacier infiltration algorithm requires at least 4 soil layers to operate. Please "
      "use a different :SoilModel or replace this glacier infiltration algorithm.",
      EXIT_BAD_INPUT);
  _iTopSoil = pModel->GetStateVarIndex(SOIL, 0);
  CheckSoilParameter("CmvGlacierInfil::Initialize", "UBC_INFIL_SOIL_DEF", 0.0);
  // A glacier's profile may have no horizons; its HRUs then read the blank record.
  CheckHRUSoilParameter(*this, HRU_GLACIER, 0, "CmvGlacierInfil::Initialize", "UBC_INFIL_SOIL_DEF", 0.0);
}

void CmvGlacierInfil::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU,
                                       const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_GLACIER || nConnections == 0) {
    return;
  }
  const global_struct *G = CGlobalParams::GetParams();
  // A slightly negative ponded store counts as empty, so no negative input enters the split.
  const double P = std::max(state_vars[iFrom[TO_GLACIER]], 0.0) / Options.timestep;        // mm/d
  const double deficit = std::max(0.0, pHRU->GetSoilCapacity(0) - state_vars[_iTopSoil]);  // mm
  const double E = UBCEffectiveImpermeableFraction(*pHRU, deficit, P);
  // Percolation is limited by the layer below the top one and happens only on the permeable share.
  // With P = 20, E = 0.3 and MAX_PERC_RATE = 5, c is 3.5.
  const double c = std::min(pHRU->GetSoilProps(1)->MAX_PERC_RATE, P) * (1.0 - E);  // mm/d
  // The glacier takes the impermeable share plus what cannot percolate: 6 + (14 - 3.5) = 16.5 in
  // that example. With UBC_GW_SPLIT = 0.4 the soil stores get 2.1 and 1.4, so the three rates add
  // up to P. Keep that balance when changing a term, or the ponded store will be over- or
  // underdrawn.
  rates[TO_GLACIER] = P * E + std::max(P * (1.0 - E) - c, 0.0);
  rates[TO_SOIL2] = c * (1.0 - G->UBC_GW_SPLIT);
  rates[TO_SOIL3] = c * G->UBC_GW_SPLIT;
}

void CmvGlacierInfil::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU,
                                       const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_GLACIER || nConnections == 0) {
    return;
  }
  // The two soil rates pass through unchanged; they are already shares of the ponded water.
  rates[TO_GLACIER] = std::max(rates[TO_GLACIER], 0.0);
  rates[TO_GLACIER] = std::min(rates[TO_GLACIER], state_vars[iFrom[TO_GLACIER]] / Options.timestep);
}
