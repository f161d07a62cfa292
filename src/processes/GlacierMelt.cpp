/*
 * Turns the potential melt of a glacier HRU into melt of glacier ice by one of three methods. The
 * type chosen in the constructor fixes the connections, and GetRatesOfChange branches on the same
 * type, so the two switches must stay in step. The simple method passes the potential melt on, the
 * HBV method waits until the snow is gone, and the UBC method first uses melt energy to pay off a
 * cold content. ApplyConstraints then removes negative melt.
 */
#include "processes/GlacierMelt.h"

#include <algorithm>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/LandUseClass.h"

namespace {

constexpr KeywordRow<glacial_melt_type> kGlacierMeltKeywords[] = {
    {"GMELT_SIMPLE_MELT", GMELT_SIMPLE_MELT},
    {"SIMPLE", GMELT_SIMPLE_MELT},
    {"GMELT_HBV", GMELT_HBV},
    {"HBV", GMELT_HBV},
    {"GMELT_UBC", GMELT_UBC},
    {"UBC", GMELT_UBC},
};

constexpr int MELT = 0;
constexpr int COLD_CONTENT_CHANGE = 1;  // GMELT_UBC

}  // namespace

const KeywordTable<glacial_melt_type> CmvGlacierMelt::Keywords{kGlacierMeltKeywords};

// The receiver differs by method: UBC melt goes to PONDED_WATER, while the other two fill GLACIER.
// An unknown type gets no connections.
CmvGlacierMelt::CmvGlacierMelt(glacial_melt_type type) : CHydroProcessABC(GLACIER_MELT), _type(type) {
  switch (type) {
    case GMELT_SIMPLE_MELT:
    case GMELT_HBV:
      DynamicSpecifyConnections(1);
      iFrom[MELT] = pModel->GetStateVarIndex(GLACIER_ICE);
      iTo[MELT] = pModel->GetStateVarIndex(GLACIER);
      break;
    case GMELT_UBC:
      DynamicSpecifyConnections(2);
      iFrom[MELT] = pModel->GetStateVarIndex(GLACIER_ICE);
      iTo[MELT] = pModel->GetStateVarIndex(PONDED_WATER);
      // Source and target are the same store, so the rate on this connection changes the cold
      // content in place.
      iFrom[COLD_CONTENT_CHANGE] = iTo[COLD_CONTENT_CHANGE] = pModel->GetStateVarIndex(GLACIER_CC);
      _iSnowCover = pModel->GetStateVarIndex(SNOW_COVER);
      break;
    default:
      break;
  }
}

void CmvGlacierMelt::GetParticipatingStateVarList(glacial_melt_type type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  if (type != GMELT_SIMPLE_MELT && type != GMELT_HBV && type != GMELT_UBC) {
    return;
  }
  stores.Add(GLACIER_ICE);
  stores.Add(GLACIER);
  if (type == GMELT_UBC) {
    stores.Add(GLACIER_CC);
    stores.Add(SNOW_COVER);
  }
}

void CmvGlacierMelt::GetParticipatingParamList(glacial_melt_type type, std::string *aP, class_type *aPC,
                                               int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case GMELT_SIMPLE_MELT:
    case GMELT_UBC:
      break;
    case GMELT_HBV:
      params.Add("HBV_MELT_GLACIER_CORR", CLASS_LANDUSE);
      break;
    default:
      ExitGracefully("CmvGlacierMelt::GetParticipatingParamList: undefined glacial melt algorithm",
                     EXIT_BAD_INPUT);
      break;
  }
}

void CmvGlacierMelt::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

// The index found here is used by the HBV branch of GetRatesOfChange, so this must run before the
// first step. SNOW is not among the stores this process requests itself, hence the check.
void CmvGlacierMelt::Initialize() {
  if (_type != GMELT_HBV) {
    return;
  }
  // The glacier melts only where no snow lies on it, which a snow process keeps.
  _iSnow = pModel->GetStateVarIndex(SNOW);
  ExitGracefullyIf(
      _iSnow == -1,
      "CmvGlacierMelt::Initialize:GMELT_HBV glacier melt requires a SNOW state variable; add a snow "
      "process to the model or use a different glacier melt algorithm",
      EXIT_BAD_INPUT);
}

void CmvGlacierMelt::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU,
                                      const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_GLACIER) {
    return;
  }
  const force_struct *F = pHRU->GetForcingFunctions();
  const double pm = F->potential_melt;
  switch (_type) {
    case GMELT_SIMPLE_MELT:
      // The potential melt may be negative here; ApplyConstraints raises it to 0.
      rates[MELT] = pm;
      break;
    case GMELT_HBV:
      // Any snow above the tolerance stops ice melt entirely; it is not scaled by the covered area
      // as in the UBC method.
      if (state_vars[_iSnow] > REAL_SMALL) {
        return;
      }
      rates[MELT] = pHRU->GetSurfaceProps()->HBV_MELT_GLACIER_CORR * std::max(pm, 0.0);
      break;
    case GMELT_UBC: {
      const double tstep = Options.timestep;
      double M = pm * F->subdaily_corr;
      // Only the snow-free part of the glacier melts, and a negative potential melt counts as
      // none, so it does not build up cold content.
      M = (M > 0.0) ? (1.0 - state_vars[_iSnowCover]) * M : 0.0;
      const double cold = state_vars[iFrom[COLD_CONTENT_CHANGE]] / tstep;  // mm/d of melt
      // Melt energy is split between cold content and ice, and both parts together equal M. With a
      // step of 1 d and 3 mm of cold content, M = 8 melts 5 mm and clears the cold content; M = 2
      // melts nothing and leaves 1 mm.
      rates[MELT] = std::max(M - cold, 0.0);
      rates[COLD_CONTENT_CHANGE] = -std::min(cold, M);
      break;
    }
    default:
      break;
  }
}

void CmvGlacierMelt::ApplyConstraints(const double *, const CHydroUnit *pHRU, const optStruct &,
                                      const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_GLACIER || nConnections == 0) {
    return;
  }
  // Only the melt is held at 0 or above. The cold content rate must stay free to be negative,
  // since that is how the store is used up.
  rates[MELT] = std::max(rates[MELT], 0.0);
}
