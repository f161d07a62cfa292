#include "transport/Advection.h"

#include <array>
#include <cmath>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "transport/TransportModel.h"

namespace {
constexpr double MIN_CARRYING_WATER = 1e-6;  // mm: less water carries no mass
constexpr double NEGATIVE_MASS = -1e-9;      // kg/m2: below this a mass is a fault, not round-off
}  // namespace

CmvAdvection::CmvAdvection(const std::string &constit_name, CTransportModel *pTransportModel)
    : CHydroProcessABC(ADVECTION), _pTransModel(pTransportModel) {
  ExitGracefullyIf(pTransportModel == nullptr, "CmvAdvection constructor: NULL transport model", EXIT_BAD_INPUT);
  _constit_index = pTransportModel->FindConstituent(constit_name, false);
  ExitGracefullyIf(_constit_index == -1, "CmvAdvection constructor: invalid constituent name " + constit_name,
                   EXIT_BAD_INPUT);
  const int c = _constit_index;
  const int nA = pTransportModel->GetNumAdvConnections();
  const int iSource = pModel->GetStateVarIndex(CONSTITUENT_SRC, c);
  DynamicSpecifyConnections(3 * nA + 1);
  for (int q = 0; q < nA; q++) {
    iFrom[q] = pTransportModel->GetFromIndex(c, q);
    iTo[q] = pTransportModel->GetToIndex(c, q);
    iFrom[nA + q] = iSource;
    iTo[nA + q] = iFrom[q];
    iFrom[2 * nA + q] = iSource;
    iTo[2 * nA + q] = iTo[q];
  }
  const int iSW = pModel->GetStateVarIndex(SURFACE_WATER);
  iFrom[3 * nA] = pModel->GetStateVarIndex(CONSTITUENT, pTransportModel->GetLayerIndex(c, iSW));
  iTo[3 * nA] = pModel->GetStateVarIndex(CONSTITUENT_SW, c);
  DeclareUnconstrained();
}

void CmvAdvection::GetParticipatingParamList(std::string *, class_type *, int &nP) const { nP = 0; }

// The process follows every hydrologic process of the step, so the state it
// is given holds the water after all of the step's moves. Rewinding the
// step's advective water moves and replaying them in process order, each
// carrying the concentration its store has at that point, moves the mass
// through several stores within one step as the water went.
void CmvAdvection::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                    const time_struct &tt, double *rates) const {
  if (Options.sol_method != ORDERED_SERIES) {
    ExitGracefully("CmvAdvection: Advection only works with ordered series solution approach", EXIT_BAD_INPUT);
  }
  const CTransportModel &TM = *_pTransModel;
  const int c = _constit_index;
  const int nA = TM.GetNumAdvConnections();
  const int nSV = pModel->GetNumStateVars();
  const int k = pHRU->GetGlobalIndex();
  const double dt = Options.timestep;

  std::array<double, MAX_STATE_VARS> S;
  std::array<double, MAX_CONNECTIONS> Q;  // mm/d
  for (int i = 0; i < nSV; i++) { S[i] = state_vars[i]; }
  for (int q = 0; q < nA; q++) {
    Q[q] = pModel->GetFlux(k, TM.GetJsIndex(q), Options);
    S[TM.GetFromWaterIndex(q)] += Q[q] * dt;
    S[TM.GetToWaterIndex(q)] -= Q[q] * dt;
  }

  for (int q = 0; q < nA; q++) {
    const int iWfrom = TM.GetFromWaterIndex(q);
    const int iWto = TM.GetToWaterIndex(q);
    const int iMfrom = iFrom[q];
    const int iMto = iTo[q];
    double rate = 0.0;
    if (Q[q] != 0.0) {
      const bool forward = Q[q] > 0.0;
      const double M = forward ? S[iMfrom] : S[iMto];      // kg/m2
      const double V = forward ? S[iWfrom] : S[iWto];      // mm
      if (V > MIN_CARRYING_WATER) {
        if (M < NEGATIVE_MASS) { ExitGracefully("CmvAdvection - negative mass", EXIT_RUNTIME_FAULT); }
        rate = Q[q] * M / V;
        if (std::fabs(rate) > M / dt) { rate = forward ? M / dt : -M / dt; }
      }
    }
    double Cs_from = 0.0;
    const bool fixed_from = TM.IsDirichlet(iWfrom, c, k, tt, Cs_from);
    if (fixed_from && pModel->GetStateVarType(iWfrom) == ATMOS_PRECIP) {
      rate = Q[q] * Cs_from * KG_PER_M2_PER_MGL_MM;  // precipitation brings its concentration
    }
    S[iWfrom] -= Q[q] * dt;
    S[iWto] += Q[q] * dt;
    S[iMfrom] -= rate * dt;
    S[iMto] += rate * dt;
    rates[q] = rate;

    if (fixed_from) {
      const double target = KG_PER_M2_PER_MGL_MM * Cs_from * S[iWfrom];
      rates[nA + q] = (target - S[iMfrom]) / dt;
      S[iMfrom] = target;
    }
    double Cs_to = 0.0;
    if (TM.IsDirichlet(iWto, c, k, tt, Cs_to)) {
      const double target = KG_PER_M2_PER_MGL_MM * Cs_to * S[iWto];
      rates[2 * nA + q] = (target - S[iMto]) / dt;
      S[iMto] = target;
    }
  }
  rates[3 * nA] = 0.0;
}

void CmvAdvection::ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                                    double *) const {}
