/*
 * Drains the liquid water stored in a glacier to surface water, at a rate proportional to that
 * storage. The constructor sets up one connection and the store indices, GetRatesOfChange hands
 * storage, snow and land-use coefficients to the free function GlacierReleaseRate, and
 * ApplyConstraints then trims the result. The raw rate may exceed what the glacier holds, so it is
 * usable only after the trimming.
 */
#include "processes/GlacierRelease.h"

#include <algorithm>
#include <cmath>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/LandUseClass.h"

namespace {

constexpr KeywordRow<glacial_release_type> kGlacierReleaseKeywords[] = {
    {"GRELEASE_LINEAR", GRELEASE_LINEAR},
    {"LINEAR_STORAGE", GRELEASE_LINEAR},
    {"GRELEASE_LINEAR_ANALYTIC", GRELEASE_LINEAR_ANALYTIC},
    {"GRELEASE_HBV_EC", GRELEASE_HBV_EC},
    {"HBV_EC", GRELEASE_HBV_EC},
};

}  // namespace

const KeywordTable<glacial_release_type> CmvGlacierRelease::Keywords{kGlacierReleaseKeywords};

double GlacierReleaseRate(glacial_release_type type, const surface_struct &LU, double S, double snow,
                          double tstep) {
  const double k = LU.GLAC_STORAGE_COEFF;
  switch (type) {
    case GRELEASE_LINEAR:
      return k * S;
    case GRELEASE_LINEAR_ANALYTIC:
      // The loss of an exponentially decaying store, averaged over the step, so it stays below
      // S/dt however large k is. With S = 100 mm, k = 0.5 and a step of 1 d it gives 39.3 mm/d,
      // against 50 for the linear form.
      return S * (1.0 - std::exp(-k * tstep)) / tstep;
    case GRELEASE_HBV_EC: {
      const double kmin = LU.HBV_GLACIER_KMIN;
      // The coefficient slides from k on bare ice towards kmin under deep snow. With k = 0.5, kmin
      // = 0.1, HBV_GLACIER_AG = 0.01 and 100 mm of snow it is 0.1 + 0.4 * 0.368 = 0.247.
      return (kmin + (k - kmin) * std::exp(-LU.HBV_GLACIER_AG * snow)) * S;
    }
    default:
      return 0.0;
  }
}

CmvGlacierRelease::CmvGlacierRelease(glacial_release_type type)
    : CHydroProcessABC(GLACIER_RELEASE), _type(type) {
  // An unknown type leaves the process without connections, which is why the rate methods test
  // nConnections before touching rates[0].
  if (type != GRELEASE_LINEAR && type != GRELEASE_LINEAR_ANALYTIC && type != GRELEASE_HBV_EC) {
    return;
  }
  DynamicSpecifyConnections(1);
  iFrom[0] = pModel->GetStateVarIndex(GLACIER);
  iTo[0] = pModel->GetStateVarIndex(SURFACE_WATER);
  _iSnow = pModel->GetStateVarIndex(SNOW);
  _iSnowLiq = pModel->GetStateVarIndex(SNOW_LIQ);
}

void CmvGlacierRelease::GetParticipatingStateVarList(glacial_release_type type, sv_type *aSV, int *aLev,
                                                     int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(GLACIER);
  if (type == GRELEASE_HBV_EC) {
    stores.Add(SNOW);
    stores.Add(SNOW_LIQ);
  }
}

void CmvGlacierRelease::GetParticipatingParamList(glacial_release_type type, std::string *aP, class_type *aPC,
                                                  int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case GRELEASE_LINEAR:
    case GRELEASE_LINEAR_ANALYTIC:
      params.Add("GLAC_STORAGE_COEFF", CLASS_LANDUSE);
      break;
    case GRELEASE_HBV_EC:
      params.Add({"HBV_GLACIER_KMIN", "GLAC_STORAGE_COEFF", "HBV_GLACIER_AG"}, CLASS_LANDUSE);
      break;
    default:
      ExitGracefully("CmvGlacierRelease::GetParticipatingParamList: undefined glacial release algorithm",
                     EXIT_BAD_INPUT);
      break;
  }
}

void CmvGlacierRelease::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvGlacierRelease::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU,
                                         const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_GLACIER || nConnections == 0) {
    return;
  }
  // Only GRELEASE_HBV_EC requests the snow stores, so their indices must not be used for the other
  // types.
  const double snow = (_type == GRELEASE_HBV_EC) ? state_vars[_iSnow] + state_vars[_iSnowLiq] : 0.0;
  rates[0] =
      GlacierReleaseRate(_type, *pHRU->GetSurfaceProps(), state_vars[iFrom[0]], snow, Options.timestep);
}

void CmvGlacierRelease::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU,
                                         const optStruct &Options, const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_GLACIER || nConnections == 0) {
    return;
  }
  // A coefficient times the step above 1 would take more than the glacier holds.
  rates[0] = std::min(rates[0], state_vars[iFrom[0]] / Options.timestep);
  // The floor comes last because a negative storage makes the limit above negative too.
  rates[0] = std::max(rates[0], 0.0);
}
