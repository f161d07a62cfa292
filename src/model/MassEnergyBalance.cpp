// One time step of the whole model: every process in every HRU by the chosen
// numerical method, lateral flow of surface water into the sub-basins,
// routing in upstream-first order, aggregation of HRU groups.
#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <memory>
#include <new>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "model/HRUGroup.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/MassBalanceWorkspace.h"
#include "model/Model.h"
#include "routing/SubBasin.h"
#include "transport/TransportModel.h"

// Checks on the per-step path use a plain if: ExitGracefullyIf would build its
// message text, an allocation, on every call.

namespace {

// The driver runs a step while its start is below duration less this (d), so
// a step is the last of the run when the next start would not be. Model time
// is a running sum of steps and may fall short of n x timestep.
constexpr double END_OF_RUN_TOLERANCE = 0.0001;

template <class T>
void Allocate(std::vector<T> &v, size_t n, const char *message) {
  try {
    v.assign(n, T());
  } catch (const std::bad_alloc &) {
    ExitGracefully(message, EXIT_NO_MEMORY);
  }
}

int LargestConnectionCount(const CModel &model) {
  int widest = 0;
  for (int j = 0; j < model.GetNumProcesses(); j++) {
    const int n = model.GetProcess(j)->GetNumConnections();
    if (n > widest) {
      widest = n;
    }
  }
  return widest;
}

void CheckConnectionCount(int n) {
  if (n > MAX_CONNECTIONS) {
    std::cout << n << std::endl;
    ExitGracefully("MassEnergyBalance:: Maximum number of connections exceeded. Please contact author.",
                   EXIT_RUNTIME_FAULT);
  }
}

bool FitsModel(const MassBalanceWorkspace &ws, const CModel &model, const optStruct &Options,
               int nConstituents) {
  const bool iterative = Options.sol_method == ITER_HEUN;
  return ws.nHRUs == model.GetNumHRUs() && ws.nStateVars == model.GetNumStateVars() &&
         ws.nSubBasins == model.GetNumSubBasins() && ws.nProcesses == model.GetNumProcesses() &&
         ws.nConstituents == nConstituents && ws.iterative == iterative &&
         (!iterative || ws.rateRowWidth >= LargestConnectionCount(model));
}

std::unique_ptr<MassBalanceWorkspace> CreateWorkspace(const CModel &model, const optStruct &Options,
                                                      int nConstituents) {
  std::unique_ptr<MassBalanceWorkspace> ws(new (std::nothrow) MassBalanceWorkspace);
  if (ws == nullptr) {
    ExitGracefully("MassEnergyBalance", EXIT_NO_MEMORY);
  }
  ws->nHRUs = model.GetNumHRUs();
  ws->nStateVars = model.GetNumStateVars();
  ws->nSubBasins = model.GetNumSubBasins();
  ws->nProcesses = model.GetNumProcesses();
  ws->nConstituents = nConstituents;
  ws->iterative = Options.sol_method == ITER_HEUN;

  const size_t states = static_cast<size_t>(ws->nHRUs) * ws->nStateVars;
  Allocate(ws->aPhi, states, "MassEnergyBalance");
  Allocate(ws->aPhinew, states, "MassEnergyBalance");
  Allocate(ws->aPhiPrevIter, states, "MassEnergyBalance");
  if (ws->iterative) {
    // A row per process as wide as the process with most connections: a
    // row of (state variables)^2 would be too narrow for a process with
    // more connections than that.
    ws->rateRowWidth = LargestConnectionCount(model);
    CheckConnectionCount(ws->rateRowWidth);
    Allocate(ws->rate_guess, static_cast<size_t>(ws->nProcesses) * ws->rateRowWidth, "MassEnergyBalance");
    Allocate(ws->applied, ws->nProcesses, "MassEnergyBalance");
  }
  Allocate(ws->aQinnew, ws->nSubBasins, "MassEnergyBalance");
  Allocate(ws->aRouted, ws->nSubBasins, "MassEnergyBalance");
  Allocate(ws->aQoutnew, MAX_RIVER_SEGS, "MassEnergyBalance");
  if (nConstituents > 0) {
    const size_t masses = static_cast<size_t>(ws->nSubBasins) * nConstituents;
    Allocate(ws->aMinnew, masses, "MassEnergyBalance(2)");
    Allocate(ws->aRoutedMass, masses, "MassEnergyBalance(2)");
    Allocate(ws->aMoutnew, static_cast<size_t>(MAX_RIVER_SEGS) * nConstituents, "MassEnergyBalance(3)");
  }
  return ws;
}

// The one rule of every method: a connection between two stores moves the
// amount; a connection of a store onto itself changes that store alone.
inline void Move(double *S, int from, int to, double amount) {
  if (from != to) {
    S[from] -= amount;
  }
  S[to] += amount;
}

using IndexArray = std::array<int, MAX_CONNECTIONS>;
using RateArray = std::array<double, MAX_CONNECTIONS>;

// EULER and ORDERED_SERIES: each process is applied and booked before the next.
void SolveInSeries(CModel &model, const optStruct &Options, const time_struct &tt, MassBalanceWorkspace &ws,
                   IndexArray &iFrom, IndexArray &iTo, RateArray &rates) {
  const double tstep = Options.timestep;
  const bool euler = Options.sol_method == EULER;
  for (int k = 0; k < ws.nHRUs; k++) {
    const CHydroUnit *pHRU = model.GetHydroUnit(k);
    double *S = ws.Phinew(k);
    const double *state = euler ? ws.Phi(k) : S;
    int column = 0;
    for (int j = 0; j < ws.nProcesses; j++) {
      int n = 0;
      if (model.ApplyProcess(j, state, pHRU, Options, tt, iFrom.data(), iTo.data(), n, rates.data())) {
        for (int q = 0; q < n; q++) {
          const double amount = rates[q] * tstep;
          Move(S, iFrom[q], iTo[q], amount);
          model.IncrementBalance(column, k, amount);
          column++;
        }
      } else {
        column += n;
      }
    }
  }
}

// ITER_HEUN: the trapezoid of the rates at the start and at the latest end
// estimate, iterated until the end state settles.
void SolveIterHeun(CModel &model, const optStruct &Options, const time_struct &tt, MassBalanceWorkspace &ws,
                   IndexArray &iFrom, IndexArray &iTo, RateArray &rates0, RateArray &rates1,
                   int iAtmosPrecip) {
  const double tstep = Options.timestep;
  const int nSV = ws.nStateVars;
  for (int k = 0; k < ws.nHRUs; k++) {
    const CHydroUnit *pHRU = model.GetHydroUnit(k);
    const double *S0 = ws.Phi(k);
    double *S = ws.Phinew(k);
    double *P = ws.PhiPrevIter(k);
    int iteration = 0;
    while (true) {
      iteration++;
      for (int i = 0; i < nSV; i++) {
        P[i] = S[i];
        S[i] = S0[i];
      }
      for (int j = 0; j < ws.nProcesses; j++) {
        int n = 0;
        ws.applied[j] =
            model.ApplyProcess(j, S0, pHRU, Options, tt, iFrom.data(), iTo.data(), n, rates0.data());
        if (!ws.applied[j]) {
          continue;
        }
        model.ApplyProcess(j, P, pHRU, Options, ws.ttEnd, iFrom.data(), iTo.data(), n, rates1.data());
        double *G = ws.RateGuess(j);
        // Precipitation is known for the step; its end rate is no better estimate
        // (its snow-depth, cold-content and deficit rates included).
        const bool known = model.GetProcessType(j) == PRECIPITATION;
        for (int q = 0; q < n; q++) {
          G[q] = (known || iFrom[q] == iAtmosPrecip) ? rates0[q] : 0.5 * (rates0[q] + rates1[q]);
          Move(S, iFrom[q], iTo[q], G[q] * tstep);
        }
      }
      double change = 0.0;
      for (int i = 0; i < nSV; i++) {
        change += std::fabs(S[i] - P[i]);
      }
      if (nSV > 0) {
        change /= nSV;
      }
      if (change <= Options.convergence_criterion || iteration >= Options.max_iterations) {
        break;
      }
    }
    int column = 0;
    for (int j = 0; j < ws.nProcesses; j++) {
      const int n = model.GetProcess(j)->GetNumConnections();
      const double *G = ws.RateGuess(j);
      for (int q = 0; q < n; q++) {
        if (ws.applied[j]) {
          model.IncrementBalance(column, k, G[q] * tstep);
        }
        column++;
      }
    }
  }
}

// Surface water never stays in an HRU from one step to the next: it becomes
// lateral inflow of the HRU's sub-basin.
void CollectLateralFlow(const CModel &model, MassBalanceWorkspace &ws, int iSW) {
  for (int b = 0; b < ws.nSubBasins; b++) {
    ws.aRouted[b] = 0.0;
    ws.aQinnew[b] = 0.0;
  }
  if (iSW == -1) {
    return;
  }
  for (int k = 0; k < ws.nHRUs; k++) {
    const CHydroUnit *pHRU = model.GetHydroUnit(k);
    const int b = pHRU->GetSubBasinIndex();
    if (b < 0 || b >= ws.nSubBasins) {
      ExitGracefully("MassEnergyBalance: HRU drains to an invalid sub-basin index", EXIT_RUNTIME_FAULT);
    }
    double *S = ws.Phinew(k);
    ws.aRouted[b] += (S[iSW] * METER_PER_MM) * (pHRU->GetArea() * M2_PER_KM2);
    S[iSW] = 0.0;
  }
}

void RouteWaterDownstream(const CModel &model, const optStruct &Options, const time_struct &tt,
                          MassBalanceWorkspace &ws) {
  const double tstep = Options.timestep;
  for (int m = 0; m < ws.nSubBasins; m++) {
    const int p = model.GetOrderedSubBasinIndex(m);
    CSubBasin *pBasin = model.GetSubBasin(p);
    if (pBasin->GetNumSegments() > MAX_RIVER_SEGS) {
      ExitGracefully("MassEnergyBalance: a sub-basin has more reach segments than the solver supports",
                     EXIT_RUNTIME_FAULT);
    }
    pBasin->UpdateFlowRules(tt, Options);
    ws.aQinnew[p] += pBasin->GetSpecifiedInflow(tt.model_time + tstep);
    pBasin->SetInflow(ws.aQinnew[p]);
    pBasin->SetLateralInflow(ws.aRouted[p] / (tstep * SEC_PER_DAY));
    double res_ht = 0.0;
    pBasin->RouteWater(ws.aQoutnew.data(), res_ht, Options, tt);
    pBasin->UpdateOutflows(ws.aQoutnew.data(), res_ht, Options, false);
    const int d = model.GetDownstreamBasin(p);
    if (d != -1) {
      ws.aQinnew[d] += pBasin->GetOutflowRate();
    }
  }
}

// Constituent mass of each HRU's surface water leaves with the water: it
// becomes lateral mass influx of the HRU's sub-basin (kg/d), and the mass is
// routed upstream first, each outlet's mass outflow entering the sub-basin
// downstream.
void RouteConstituentMass(const CModel &model, const optStruct &Options, MassBalanceWorkspace &ws, int iSW) {
  CTransportModel *pTransport = model.GetTransportModel();
  const int nC = ws.nConstituents;
  std::fill(ws.aMinnew.begin(), ws.aMinnew.end(), 0.0);
  std::fill(ws.aRoutedMass.begin(), ws.aRoutedMass.end(), 0.0);
  for (int k = 0; k < ws.nHRUs && iSW != -1; k++) {
    const CHydroUnit *pHRU = model.GetHydroUnit(k);
    double *S = ws.Phinew(k);
    double *M = ws.aRoutedMass.data() + static_cast<size_t>(pHRU->GetSubBasinIndex()) * nC;
    const double area = pHRU->GetArea() * M2_PER_KM2;  // m2
    for (int c = 0; c < nC; c++) {
      const int i = model.GetStateVarIndex(CONSTITUENT, pTransport->GetLayerIndex(c, iSW));
      M[c] += S[i] * area / Options.timestep;
      S[i] = 0.0;
    }
  }
  for (int m = 0; m < ws.nSubBasins; m++) {
    const int p = model.GetOrderedSubBasinIndex(m);
    pTransport->SetMassInflows(p, ws.aMinnew.data() + static_cast<size_t>(p) * nC);
    pTransport->SetLateralInfluxes(p, ws.aRoutedMass.data() + static_cast<size_t>(p) * nC);
    pTransport->RouteMass(p, ws.aMoutnew.data(), Options);
    pTransport->UpdateMassOutflows(p, ws.aMoutnew.data(), 0.0, Options, false);
    const int d = model.GetDownstreamBasin(p);
    if (d != -1) {
      const double *outlet = ws.aMoutnew.data() + static_cast<size_t>(model.GetSubBasin(p)->GetNumSegments() - 1) * nC;
      for (int c = 0; c < nC; c++) { ws.aMinnew[static_cast<size_t>(d) * nC + c] += outlet[c]; }
    }
  }
}

// Groups that aggregate a store give every member the group's area-weighted mean.
void AggregateGroups(const CModel &model, MassBalanceWorkspace &ws) {
  for (int i = 0; i < ws.nStateVars; i++) {
    for (int g = 0; g < model.GetNumHRUGroups(); g++) {
      const CHRUGroup *pGroup = model.GetHRUGroup(g);
      if (!pGroup->IsAggregatorGroup(i)) {
        continue;
      }
      double sum = 0.0;
      double area = 0.0;
      for (int kk = 0; kk < pGroup->GetNumHRUs(); kk++) {
        const CHydroUnit *pHRU = pGroup->GetHRU(kk);
        sum += pHRU->GetArea() * ws.Phinew(pHRU->GetGlobalIndex())[i];
        area += pHRU->GetArea();
      }
      if (!(area > 0.0)) {
        continue;
      }
      const double mean = sum / area;
      for (int kk = 0; kk < pGroup->GetNumHRUs(); kk++) {
        ws.Phinew(pGroup->GetHRU(kk)->GetGlobalIndex())[i] = mean;
      }
    }
  }
}

}  // namespace

void MassEnergyBalance(CModel *pModel, const optStruct &Options, const time_struct &tt) {
  CModel &model = *pModel;
  const CTransportModel *pTransport = model.GetTransportModel();
  const int nConstituents = pTransport == nullptr ? 0 : pTransport->GetNumConstituents();
  const double tstep = Options.timestep;
  const double t = tt.model_time;

  if (model._pWorkspace == nullptr || !FitsModel(*model._pWorkspace, model, Options, nConstituents)) {
    model._pWorkspace = CreateWorkspace(model, Options, nConstituents);
  }
  MassBalanceWorkspace &ws = *model._pWorkspace;

  ws.ttEnd = tt;
  JulianConvert(t + tstep, Options.julian_start_day, Options.julian_start_year, ws.ttEnd);

  IndexArray iFrom;
  IndexArray iTo;
  RateArray rates0;
  RateArray rates1;
  iFrom.fill(-1);
  iTo.fill(-1);
  rates0.fill(0.0);

  for (int k = 0; k < ws.nHRUs; k++) {
    const CHydroUnit *pHRU = model.GetHydroUnit(k);
    double *S0 = ws.Phi(k);
    double *S = ws.Phinew(k);
    double *P = ws.PhiPrevIter(k);
    for (int i = 0; i < ws.nStateVars; i++) {
      S0[i] = S[i] = P[i] = pHRU->GetStateVarValue(i);
    }
  }
  const int iSW = model.GetStateVarIndex(SURFACE_WATER);
  const int iAtmosPrecip = model.GetStateVarIndex(ATMOS_PRECIP);

  if (Options.sol_method == ITER_HEUN) {
    SolveIterHeun(model, Options, tt, ws, iFrom, iTo, rates0, rates1, iAtmosPrecip);
  } else {
    SolveInSeries(model, Options, tt, ws, iFrom, iTo, rates0);
  }

  CollectLateralFlow(model, ws, iSW);
  RouteWaterDownstream(model, Options, tt, ws);
  if (nConstituents > 0) {
    RouteConstituentMass(model, Options, ws, iSW);
  }
  AggregateGroups(model, ws);

  for (int k = 0; k < ws.nHRUs; k++) {
    CHydroUnit *pHRU = model.GetHydroUnit(k);
    const double *S = ws.Phinew(k);
    for (int i = 0; i < ws.nStateVars; i++) {
      pHRU->SetStateVarValue(i, S[i]);
    }
  }

  if (t + tstep >= Options.duration - END_OF_RUN_TOLERANCE) {
    model._pWorkspace.reset();
  }
}

bool CModel::ApplyProcess(int j, const double *state_var, const CHydroUnit *pHRU, const optStruct &Options,
                          const time_struct &tt, int *iFrom, int *iTo, int &nConnections,
                          double *rates_of_change) const {
  if (j < 0 || j >= GetNumProcesses()) {
    ExitGracefully("CModel ApplyProcess::improper index", EXIT_BAD_INPUT);
  }
  const CHydroProcessABC *pProcess = _aProcesses[j].get();
  nConnections = pProcess->GetNumConnections();
  CheckConnectionCount(nConnections);

  const int k = pHRU->GetGlobalIndex();
  if (static_cast<size_t>(j) >= _aShouldApplyProcess.size() || k < 0 ||
      static_cast<size_t>(k) >= _aShouldApplyProcess[j].size()) {
    ExitGracefully("CModel ApplyProcess::improper HRU index", EXIT_RUNTIME_FAULT);
  }
  if (!_aShouldApplyProcess[j][k]) {
    return false;
  }

  // Cascade connections take the process's own source as registered, so
  // the excess leaves the store that holds it.
  const int *from = pProcess->GetFromIndices();
  const int *to = pProcess->GetToIndices();
  for (int q = 0; q < nConnections; q++) {
    iFrom[q] = from[q];
    iTo[q] = to[q];
    rates_of_change[q] = 0.0;
  }

  pProcess->GetRatesOfChange(state_var, pHRU, Options, tt, rates_of_change);

  if (pProcess->HasCascade()) {
    // Only the compartments that cap a connection are asked for their room;
    // the last one takes whatever reaches it.
    std::array<double, MAX_STATE_VARS> max_state_var;
    max_state_var.fill(ALMOST_INF);
    const int *chain = pProcess->GetCascadeToIndices();
    const int first = pProcess->GetCascadeFromIndex();
    max_state_var[first] = pHRU->GetStateVarMax(first, state_var, Options);
    for (int i = 0; i + 1 < pProcess->GetNumCascades(); i++) {
      max_state_var[chain[i]] = pHRU->GetStateVarMax(chain[i], state_var, Options);
    }
    pProcess->Cascade(rates_of_change, state_var, max_state_var.data(), Options.timestep);
  }

  pProcess->ApplyConstraints(state_var, pHRU, Options, tt, rates_of_change);
  return true;
}

void CModel::IncrementBalance(int q_star, int k, double moved) {
  // The tables are those of the last initialisation; an HRU or column outside them is never written.
  if (q_star < 0 || q_star >= _nTotalConnections || k < 0 ||
      static_cast<size_t>(k) >= aCumulativeBal.size() ||
      static_cast<size_t>(q_star) >= aCumulativeBal[k].size()) {
    ExitGracefully("CModel::IncrementBalance: bad index", EXIT_RUNTIME_FAULT);
  }
  aCumulativeBal[k][q_star] += moved;
  aFlowBal[k][q_star] = moved;
}

double CModel::GetFlux(int k, int iFrom, int iTo, const optStruct &Options) const {
  if (k < 0 || k >= GetNumHRUs()) {
    ExitGracefully("CModel::GetFlux: bad HRU index", EXIT_RUNTIME_FAULT);
  }
  if (iFrom == iTo) {
    return 0.0;
  }
  const std::vector<double> *pRow = static_cast<size_t>(k) < aFlowBal.size() ? &aFlowBal[k] : nullptr;
  const int nColumns = pRow == nullptr ? 0 : static_cast<int>(pRow->size());
  double flux = 0.0;
  int column = 0;
  for (int j = 0; j < GetNumProcesses(); j++) {
    const CHydroProcessABC *pProcess = _aProcesses[j].get();
    const int *from = pProcess->GetFromIndices();
    const int *to = pProcess->GetToIndices();
    for (int q = 0; q < pProcess->GetNumConnections() && column < nColumns; q++, column++) {
      if (from[q] == iFrom && to[q] == iTo) {
        flux += (*pRow)[column];
      } else if (from[q] == iTo && to[q] == iFrom) {
        flux -= (*pRow)[column];
      }
    }
  }
  return flux / Options.timestep;
}

double CModel::GetFlux(int k, int js, const optStruct &Options) const {
  if (k < 0 || k >= GetNumHRUs() || static_cast<size_t>(k) >= aFlowBal.size()) {
    ExitGracefully("CModel::GetFlux: bad HRU index", EXIT_RUNTIME_FAULT);
  }
  if (js < 0 || static_cast<size_t>(js) >= aFlowBal[k].size()) {
    ExitGracefully("CModel::GetFlux: bad connection index", EXIT_RUNTIME_FAULT);
  }
  return aFlowBal[k][js] / Options.timestep;
}
