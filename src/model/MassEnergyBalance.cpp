// One time step of the whole model: every process in every HRU by the chosen
// numerical method, lateral flow of surface water into the sub-basins,
// routing in upstream-first order, aggregation of HRU groups.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "foundation/TextConversions.h"
#include "model/HRUGroup.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/MassBalanceWorkspace.h"
#include "model/Model.h"
#include "routing/SubBasin.h"
#include "transport/TransportModel.h"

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

void CheckConnectionCount(int n) {
  if (n > MAX_CONNECTIONS) {
    std::cout << n << std::endl;
    ExitGracefully("MassEnergyBalance:: Maximum number of connections exceeded. Please contact author.",
                   EXIT_RUNTIME_FAULT);
  }
}

bool FitsModel(const MassBalanceWorkspace &ws, const CModel &model, const optStruct &Options,
               int nConstituents, int nInitializations) {
  return ws.nHRUs == model.GetNumHRUs() && ws.nStateVars == model.GetNumStateVars() &&
         ws.nSubBasins == model.GetNumSubBasins() && ws.nProcesses == model.GetNumProcesses() &&
         ws.nConstituents == nConstituents && ws.iterative == (Options.sol_method == ITER_HEUN) &&
         ws.nInitializations == nInitializations;
}

// The one rule of every method: a connection between two stores moves the
// amount; a connection of a store onto itself changes that store alone.
inline void Move(double *S, int from, int to, double amount) {
  if (from != to) {
    S[from] -= amount;
  }
  S[to] += amount;
}

// Slots 0 and 1 carry values from one process to the next within one pass
// of the process list over one HRU; slot 4 (the gauge elevation) lives longer.
inline void ClearPassDebugVars() {
  g_debug_vars[0] = 0.0;
  g_debug_vars[1] = 0.0;
}

// Rows of a few stores are copied element by element: a library copy costs
// a call, and the solver reads single stores of the row right after it,
// which its wide stores cannot hand on to.
inline void CopyRow(double *to, const double *from, size_t n) {
  for (size_t i = 0; i < n; i++) {
    to[i] = from[i];
  }
}

// The copy back into the HRU reads every store of the step once, and also
// tells whether all were finite numbers. A double is infinite or NaN when
// every bit of its exponent is set, and only then does adding one to the
// exponent field carry into the sign bit; or-ing these sums keeps the copy
// one vector loop of integer operations. (A running sum of the stores
// would chain one floating-point addition to the next, and would overflow.)
static_assert(std::numeric_limits<double>::is_iec559, "the finiteness test reads IEEE 754 doubles");
inline bool CopyRowFinite(double *to, const double *from, size_t n) {
  constexpr uint64_t EXPONENT = 0x7ff0000000000000ull;
  constexpr uint64_t EXPONENT_ONE = 0x0010000000000000ull;
  uint64_t carry = 0;
  for (size_t i = 0; i < n; i++) {
    to[i] = from[i];
    uint64_t bits;
    std::memcpy(&bits, from + i, sizeof bits);
    carry |= (bits & EXPONENT) + EXPONENT_ONE;
  }
  return (carry >> 63) == 0;
}

// A value that is not a number stops the run before any row of the step
// is written: what follows would carry it into every output and into the
// model state a later run starts from.
void StopNotFinite(const MassBalanceWorkspace &ws, const std::string &what, double value) {
  ExitGracefully("MassEnergyBalance: " + what + " is not a finite number (" + to_string(value) + ") at " +
                     ws.ttEnd.date_string + " " + DecDaysToHours(ws.ttEnd.julian_day) + ", the end of the step",
                 EXIT_RUNTIME_FAULT);
}

void StopAtStore(const CModel &model, const MassBalanceWorkspace &ws, int k, int i, double value) {
  StopNotFinite(ws,
                CStateVariable::SVTypeToString(model.GetStateVarType(i), model.GetStateVarLayer(i)) + " of HRU " +
                    std::to_string(ws.HRUs[k]->GetID()),
                value);
}

// A rate array whose entries are 0 wherever a process may look: the loops
// that read a process's rates set them back to 0 as they go, so no
// application needs to clear them first.
struct ZeroedRates {
  ZeroedRates() { r.fill(0.0); }
  std::array<double, MAX_CONNECTIONS> r;
  double *data() { return r.data(); }
  double &operator[](int q) { return r[q]; }
};

// The process's own rates, into rates that are all 0 as the process expects.
inline void OwnRates(const ProcessPlan &pp, const double *state, const CHydroUnit *pHRU,
                     const optStruct &Options, const time_struct &tt, double *rates) {
  pp.pProcess->GetRatesOfChange(state, pHRU, Options, tt, rates);
}

// Then its cascade, its constraints and the cascade's source limit.
inline void LimitedRates(const CModel &model, const ProcessPlan &pp, const double *state,
                         const CHydroUnit *pHRU, const optStruct &Options, const time_struct &tt,
                         double *rates) {
  if (pp.cascade) {
    model.LimitRates(pp.pProcess, state, pHRU, Options, tt, rates);
  } else if (pp.constrains) {
    pp.pProcess->ApplyConstraints(state, pHRU, Options, tt, rates);
  }
}

// EULER and ORDERED_SERIES: each process is applied and booked before the next.
void SolveInSeries(const CModel &model, const optStruct &Options, const time_struct &tt,
                   MassBalanceWorkspace &ws, BalanceTable &cumulative, BalanceTable &flow) {
  const double tstep = Options.timestep;
  const bool euler = Options.sol_method == EULER;
  const size_t nSV = static_cast<size_t>(ws.nStateVars);
  const int nHRUs = ws.nHRUs;
  const int nProcesses = ws.nProcesses;
  const ProcessPlan *plan = ws.plan.data();
  ZeroedRates rates;
  for (int k = 0; k < nHRUs; k++) {
    const CHydroUnit *pHRU = ws.HRUs[k];
    double *S = ws.Phinew(k);
    const double *S0 = ws.start[k];
    CopyRow(S, S0, nSV);
    const double *state = euler ? S0 : S;
    double *CB = cumulative[k];
    double *FB = flow[k];
    const char *applies = ws.AppliesRow(k);
    ClearPassDebugVars();
    for (int j = 0; j < nProcesses; j++) {
      if (!applies[j]) {
        continue;
      }
      const ProcessPlan &pp = plan[j];
      OwnRates(pp, state, pHRU, Options, tt, rates.data());
      LimitedRates(model, pp, state, pHRU, Options, tt, rates.data());
      double *cb = CB + pp.column;
      double *fb = FB + pp.column;
      if (pp.nConnections == 1) {
        const double amount = rates[0] * tstep;
        rates[0] = 0.0;
        Move(S, pp.from0, pp.to0, amount);
        cb[0] += amount;
        fb[0] = amount;
        continue;
      }
      const int *from = pp.iFrom;
      const int *to = pp.iTo;
      for (int q = 0; q < pp.nConnections; q++) {
        const double amount = rates[q] * tstep;
        rates[q] = 0.0;
        Move(S, from[q], to[q], amount);
        cb[q] += amount;
        fb[q] = amount;
      }
    }
  }
}

// Whether the mean absolute change between two estimates is within the
// criterion. The sum of its non-negative terms only grows, so it stops at the
// first store whose change already puts the mean past the criterion: the
// answer is that of the whole sum, and an estimate still far off costs one
// store's test.
inline bool Settled(const double *S, const double *P, int nSV, double criterion) {
  if (nSV <= 0) {
    return 0.0 <= criterion;
  }
  double change = 0.0;
  for (int i = 0; i < nSV; i++) {
    change += std::fabs(S[i] - P[i]);
    if (!(change / nSV <= criterion)) {
      return false;
    }
  }
  return true;
}

// ITER_HEUN: the trapezoid of the rates at the start and at the latest end
// estimate, iterated until the end state settles.
void SolveIterHeun(const CModel &model, const optStruct &Options, const time_struct &tt,
                   MassBalanceWorkspace &ws, BalanceTable &cumulative, BalanceTable &flow, int iAtmosPrecip) {
  const double tstep = Options.timestep;
  const int nSV = ws.nStateVars;
  ZeroedRates rates0;
  ZeroedRates rates1;
  for (int k = 0; k < ws.nHRUs; k++) {
    const CHydroUnit *pHRU = ws.HRUs[k];
    const double *S0 = ws.start[k];
    const char *applies = ws.AppliesRow(k);
    // Two rows take turns: the estimate being built (S) and the one before
    // it (P); the first iteration's earlier estimate is the start state.
    double *const result = ws.Phinew(k);
    double *S = result;
    double *P = ws.PhiPrevIter(k);
    CopyRow(P, S0, static_cast<size_t>(nSV));
    int iteration = 0;
    while (true) {
      iteration++;
      CopyRow(S, S0, static_cast<size_t>(nSV));
      ClearPassDebugVars();
      for (int j = 0; j < ws.nProcesses; j++) {
        if (!applies[j]) {
          continue;
        }
        const ProcessPlan &pp = ws.plan[j];
        // A cascade fills each store to its room before the next gets water
        // only when it divides the rate of the step, not each end's rate.
        OwnRates(pp, S0, pHRU, Options, tt, rates0.data());
        if (!pp.cascade) {
          LimitedRates(model, pp, S0, pHRU, Options, tt, rates0.data());
        }
        OwnRates(pp, P, pHRU, Options, ws.ttEnd, rates1.data());
        if (!pp.cascade) {
          LimitedRates(model, pp, P, pHRU, Options, ws.ttEnd, rates1.data());
        }
        double *G = ws.RateGuess(j);
        const int *from = pp.iFrom;
        const int *to = pp.iTo;
        for (int q = 0; q < pp.nConnections; q++) {
          // Precipitation is known for the step; its end rate is no better estimate
          // (its snow-depth, cold-content and deficit rates included).
          G[q] = (pp.startRatesOnly || from[q] == iAtmosPrecip) ? rates0[q] : 0.5 * (rates0[q] + rates1[q]);
          rates0[q] = 0.0;
          rates1[q] = 0.0;
          if (!pp.cascade) {
            Move(S, from[q], to[q], G[q] * tstep);
          }
        }
        if (pp.cascade) {
          model.LimitRates(pp.pProcess, S0, pHRU, Options, tt, G);
          for (int q = 0; q < pp.nConnections; q++) {
            Move(S, from[q], to[q], G[q] * tstep);
          }
        }
      }
      if (iteration >= Options.max_iterations || Settled(S, P, nSV, Options.convergence_criterion)) {
        break;
      }
      std::swap(S, P);
    }
    if (S != result) {
      CopyRow(result, S, static_cast<size_t>(nSV));
    }
    double *CB = cumulative[k];
    double *FB = flow[k];
    for (int j = 0; j < ws.nProcesses; j++) {
      if (!applies[j]) {
        continue;
      }
      const ProcessPlan &pp = ws.plan[j];
      const double *G = ws.RateGuess(j);
      for (int q = 0; q < pp.nConnections; q++) {
        const double amount = G[q] * tstep;
        CB[pp.column + q] += amount;
        FB[pp.column + q] = amount;
      }
    }
  }
}

// Surface water never stays in an HRU from one step to the next: it becomes
// lateral inflow of the HRU's sub-basin. The store is emptied where the
// states are written back, so that a volume that is not a number can still
// name the HRU it came from before it is routed.
void CollectLateralFlow(const CModel &model, MassBalanceWorkspace &ws, int iSW) {
  for (int b = 0; b < ws.nSubBasins; b++) {
    ws.aRouted[b] = 0.0;
    ws.aQinnew[b] = 0.0;
  }
  if (iSW == -1) {
    return;
  }
  for (int k = 0; k < ws.nHRUs; k++) {
    ws.aRouted[ws.basinOf[k]] += (ws.Phinew(k)[iSW] * METER_PER_MM) * ws.areaM2[k];
  }
  for (int b = 0; b < ws.nSubBasins; b++) {
    if (std::isfinite(ws.aRouted[b])) {
      continue;
    }
    for (int k = 0; k < ws.nHRUs; k++) {
      if (ws.basinOf[k] == b && !std::isfinite(ws.Phinew(k)[iSW])) {
        StopAtStore(model, ws, k, iSW, ws.Phinew(k)[iSW]);
      }
    }
    StopNotFinite(ws, "the lateral inflow volume of sub-basin " + std::to_string(model.GetSubBasin(b)->GetID()),
                  ws.aRouted[b]);
  }
}

// A flow may be a number while the volume it carries over a step is not. A
// reservoir stops the run itself on a stage that is not a number.
inline void CheckSubBasin(const MassBalanceWorkspace &ws, const CSubBasin &basin, double Qout, double tstep) {
  const double values[4] = {Qout, basin.GetIntegratedOutflow(tstep), basin.GetReachStorage(),
                            basin.GetRivuletStorage()};
  if (std::isfinite(values[0] + values[1] + values[2] + values[3])) {
    return;
  }
  const char *names[4] = {"the outflow", "the outflow volume of the step", "the channel storage",
                          "the rivulet storage"};
  for (int n = 0; n < 4; n++) {
    if (!std::isfinite(values[n])) {
      StopNotFinite(ws, std::string(names[n]) + " of sub-basin " + std::to_string(basin.GetID()), values[n]);
    }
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
    const double Qout = pBasin->GetOutflowRate();
    CheckSubBasin(ws, *pBasin, Qout, tstep);
    const int d = model.GetDownstreamBasin(p);
    if (d != -1) {
      ws.aQinnew[d] += Qout;
    }
  }
}

// Constituent mass of each HRU's surface water leaves with the water: it
// becomes lateral mass influx of the HRU's sub-basin (kg/d), and the mass is
// routed upstream first, each outlet's mass outflow entering the sub-basin
// downstream.
void RouteConstituentMass(const CModel &model, const optStruct &Options, MassBalanceWorkspace &ws) {
  CTransportModel *pTransport = model.GetTransportModel();
  const int nC = ws.nConstituents;
  std::fill(ws.aMinnew.begin(), ws.aMinnew.end(), 0.0);
  std::fill(ws.aRoutedMass.begin(), ws.aRoutedMass.end(), 0.0);
  const int *iMass = ws.iSurfaceMass.data();
  for (int k = 0; k < ws.nHRUs; k++) {
    double *S = ws.Phinew(k);
    double *M = ws.aRoutedMass.data() + static_cast<size_t>(ws.basinOf[k]) * nC;
    const double per_day = ws.areaM2[k] / Options.timestep;
    for (int c = 0; c < nC; c++) {
      if (!std::isfinite(S[iMass[c]])) {
        StopAtStore(model, ws, k, iMass[c], S[iMass[c]]);
      }
      M[c] += S[iMass[c]] * per_day;
      S[iMass[c]] = 0.0;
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
      for (int c = 0; c < nC; c++) {
        ws.aMinnew[static_cast<size_t>(d) * nC + c] += outlet[c];
      }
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

// The checks that hold for the whole run are made here, once: the model is
// initialised, every process has no more connections than a step can hold
// and books within the balance tables, every HRU drains to a sub-basin.
std::unique_ptr<MassBalanceWorkspace> CModel::BuildWorkspace(const optStruct &Options, int nConstituents) const {
  std::unique_ptr<MassBalanceWorkspace> ws(new (std::nothrow) MassBalanceWorkspace);
  if (ws == nullptr) {
    ExitGracefully("MassEnergyBalance", EXIT_NO_MEMORY);
  }
  ws->nHRUs = GetNumHRUs();
  ws->nStateVars = GetNumStateVars();
  ws->nSubBasins = GetNumSubBasins();
  ws->nProcesses = GetNumProcesses();
  ws->nConstituents = nConstituents;
  ws->nInitializations = _nInitializations;
  ws->iterative = Options.sol_method == ITER_HEUN;

  const bool initialized = _aShouldApplyProcess.size() == _aProcesses.size() &&
                           aCumulativeBal.size() == _aHRUs.size() && aFlowBal.size() == _aHRUs.size() &&
                           aCumulativeBal.columns() == static_cast<size_t>(_nTotalConnections);
  ExitGracefullyIf(!initialized, "MassEnergyBalance: the model must be initialized first", EXIT_RUNTIME_FAULT);

  int column = 0;
  for (int j = 0; j < ws->nProcesses; j++) {
    const CHydroProcessABC *pProcess = _aProcesses[j].get();
    const int n = pProcess->GetNumConnections();
    CheckConnectionCount(n);
    ExitGracefullyIf(_aShouldApplyProcess[j].size() != _aHRUs.size(), "CModel ApplyProcess::improper HRU index",
                     EXIT_RUNTIME_FAULT);
    const int from0 = n > 0 ? pProcess->GetFromIndices()[0] : -1;
    const int to0 = n > 0 ? pProcess->GetToIndices()[0] : -1;
    ws->plan.push_back(ProcessPlan{pProcess, pProcess->GetFromIndices(), pProcess->GetToIndices(), n, column, from0,
                                   to0, pProcess->HasCascade(), pProcess->AppliesConstraints(),
                                   pProcess->GetProcessType() == PRECIPITATION});
    ws->rateRowWidth = std::max(ws->rateRowWidth, n);
    column += n;
  }
  // A process that changed its connections since initialisation would book
  // past the columns the tables were made with.
  ExitGracefullyIf(column != _nTotalConnections, "CModel::IncrementBalance: bad index", EXIT_RUNTIME_FAULT);

  Allocate(ws->applies, static_cast<size_t>(ws->nHRUs) * ws->nProcesses, "MassEnergyBalance");
  Allocate(ws->basinOf, ws->nHRUs, "MassEnergyBalance");
  Allocate(ws->areaM2, ws->nHRUs, "MassEnergyBalance");
  Allocate(ws->start, ws->nHRUs, "MassEnergyBalance");
  Allocate(ws->HRUs, ws->nHRUs, "MassEnergyBalance");
  for (int k = 0; k < ws->nHRUs; k++) {
    const CHydroUnit *pHRU = _aHRUs[k].get();
    for (int j = 0; j < ws->nProcesses; j++) {
      ws->applies[static_cast<size_t>(k) * ws->nProcesses + j] = _aShouldApplyProcess[j][k] ? 1 : 0;
    }
    const int b = pHRU->GetSubBasinIndex();
    if (b < 0 || b >= ws->nSubBasins) {
      ExitGracefully("MassEnergyBalance: HRU drains to an invalid sub-basin index", EXIT_RUNTIME_FAULT);
    }
    ws->basinOf[k] = b;
    ws->areaM2[k] = pHRU->GetArea() * M2_PER_KM2;
    ws->start[k] = _aHRUs[k]->GetStateVarArray();
    ws->HRUs[k] = pHRU;
  }

  const size_t states = static_cast<size_t>(ws->nHRUs) * ws->nStateVars;
  Allocate(ws->aPhinew, states, "MassEnergyBalance");
  if (ws->iterative) {
    // A row per process as wide as the process with most connections: a
    // row of (state variables)^2 would be too narrow for a process with
    // more connections than that.
    Allocate(ws->aPhiPrevIter, states, "MassEnergyBalance");
    Allocate(ws->rate_guess, static_cast<size_t>(ws->nProcesses) * ws->rateRowWidth, "MassEnergyBalance");
  }
  Allocate(ws->aQinnew, ws->nSubBasins, "MassEnergyBalance");
  Allocate(ws->aRouted, ws->nSubBasins, "MassEnergyBalance");
  Allocate(ws->aQoutnew, MAX_RIVER_SEGS, "MassEnergyBalance");
  if (nConstituents > 0) {
    const size_t masses = static_cast<size_t>(ws->nSubBasins) * nConstituents;
    Allocate(ws->aMinnew, masses, "MassEnergyBalance(2)");
    Allocate(ws->aRoutedMass, masses, "MassEnergyBalance(2)");
    Allocate(ws->aMoutnew, static_cast<size_t>(MAX_RIVER_SEGS) * nConstituents, "MassEnergyBalance(3)");
    Allocate(ws->iSurfaceMass, nConstituents, "MassEnergyBalance(4)");
    const int iSW = GetStateVarIndex(SURFACE_WATER);
    for (int c = 0; c < nConstituents; c++) {
      const int layer = _pTransportModel->GetLayerIndex(c, iSW);
      ExitGracefullyIf(iSW == -1 || layer == -1, "MassEnergyBalance: no constituent store in surface water",
                       EXIT_RUNTIME_FAULT);
      ws->iSurfaceMass[c] = GetStateVarIndex(CONSTITUENT, layer);
    }
  }
  return ws;
}

void MassEnergyBalance(CModel *pModel, const optStruct &Options, const time_struct &tt) {
  CModel &model = *pModel;
  const CTransportModel *pTransport = model.GetTransportModel();
  const int nConstituents = pTransport == nullptr ? 0 : pTransport->GetNumConstituents();
  const double tstep = Options.timestep;
  const double t = tt.model_time;

  if (model._pWorkspace == nullptr ||
      !FitsModel(*model._pWorkspace, model, Options, nConstituents, model._nInitializations)) {
    model._pWorkspace = model.BuildWorkspace(Options, nConstituents);
  }
  MassBalanceWorkspace &ws = *model._pWorkspace;

  ws.ttEnd = tt;
  JulianConvert(t + tstep, Options.julian_start_day, Options.julian_start_year, ws.ttEnd);

  const int iSW = model.GetStateVarIndex(SURFACE_WATER);
  const int iAtmosPrecip = model.GetStateVarIndex(ATMOS_PRECIP);

  if (Options.sol_method == ITER_HEUN) {
    SolveIterHeun(model, Options, tt, ws, model.aCumulativeBal, model.aFlowBal, iAtmosPrecip);
  } else {
    SolveInSeries(model, Options, tt, ws, model.aCumulativeBal, model.aFlowBal);
  }

  CollectLateralFlow(model, ws, iSW);
  RouteWaterDownstream(model, Options, tt, ws);
  if (nConstituents > 0) {
    RouteConstituentMass(model, Options, ws);
  }
  AggregateGroups(model, ws);

  // Nothing reads an HRU's new states before all HRUs are solved. Its
  // surface water has left for the sub-basin.
  const size_t nSV = static_cast<size_t>(ws.nStateVars);
  double *const *start = ws.start.data();
  const double *S = ws.aPhinew.data();
  for (int k = 0; k < ws.nHRUs; k++, S += nSV) {
    double *to = start[k];
    if (!CopyRowFinite(to, S, nSV)) {
      const double *bad = std::find_if(S, S + nSV, [](double v) { return !std::isfinite(v); });
      StopAtStore(model, ws, k, static_cast<int>(bad - S), *bad);
    }
    if (iSW != -1) {
      to[iSW] = 0.0;
    }
  }

  if (t + tstep >= Options.duration - END_OF_RUN_TOLERANCE) {
    model._pWorkspace.reset();
  }
}

bool CModel::ApplyProcess(int j, const double *state_var, const CHydroUnit *pHRU, const optStruct &Options,
                          const time_struct &tt, int *iFrom, int *iTo, int &nConnections,
                          double *rates_of_change) const {
  return ApplyProcess(j, state_var, pHRU, Options, tt, iFrom, iTo, nConnections, rates_of_change, true);
}

bool CModel::ApplyProcess(int j, const double *state_var, const CHydroUnit *pHRU, const optStruct &Options,
                          const time_struct &tt, int *iFrom, int *iTo, int &nConnections, double *rates_of_change,
                          bool limit) const {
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
  if (limit) {
    LimitRates(pProcess, state_var, pHRU, Options, tt, rates_of_change);
  }
  return true;
}

void CModel::LimitRates(const CHydroProcessABC *pProcess, const double *state_var, const CHydroUnit *pHRU,
                        const optStruct &Options, const time_struct &tt, double *rates) const {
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
    pProcess->Cascade(rates, state_var, max_state_var.data(), Options.timestep);
  }
  if (pProcess->AppliesConstraints()) {
    pProcess->ApplyConstraints(state_var, pHRU, Options, tt, rates);
  }
  pProcess->LimitCascadeToSource(rates, state_var, Options.timestep);
}

void CModel::IncrementBalance(int q_star, int k, double moved) {
  // The tables are those of the last initialisation; an HRU or column outside them is never written.
  if (q_star < 0 || q_star >= _nTotalConnections || k < 0 || static_cast<size_t>(k) >= aCumulativeBal.size() ||
      static_cast<size_t>(q_star) >= aCumulativeBal.columns()) {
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
  const bool booked = static_cast<size_t>(k) < aFlowBal.size();
  const double *row = booked ? aFlowBal[k] : nullptr;
  const int nColumns = booked ? static_cast<int>(aFlowBal.columns()) : 0;
  double flux = 0.0;
  int column = 0;
  for (int j = 0; j < GetNumProcesses(); j++) {
    const CHydroProcessABC *pProcess = _aProcesses[j].get();
    const int *from = pProcess->GetFromIndices();
    const int *to = pProcess->GetToIndices();
    for (int q = 0; q < pProcess->GetNumConnections() && column < nColumns; q++, column++) {
      if (from[q] == iFrom && to[q] == iTo) {
        flux += row[column];
      } else if (from[q] == iTo && to[q] == iFrom) {
        flux -= row[column];
      }
    }
  }
  return flux / Options.timestep;
}

double CModel::GetFlux(int k, int js, const optStruct &Options) const {
  if (k < 0 || k >= GetNumHRUs() || static_cast<size_t>(k) >= aFlowBal.size()) {
    ExitGracefully("CModel::GetFlux: bad HRU index", EXIT_RUNTIME_FAULT);
  }
  if (js < 0 || static_cast<size_t>(js) >= aFlowBal.columns()) {
    ExitGracefully("CModel::GetFlux: bad connection index", EXIT_RUNTIME_FAULT);
  }
  return aFlowBal[k][js] / Options.timestep;
}
