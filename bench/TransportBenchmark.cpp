// Times constituent transport: a model of 1,000 HRUs in 10 sub-basins with
// five water fluxes between water stores and one to the atmosphere, stepped
// by the solver with one tracer (advection, analytic decay, precipitation at
// a fixed concentration, mass routing) and without it, against a
// hand-written loop doing the same water and mass arithmetic in the same
// order on plain arrays. The solver's and the hand loop's tracer masses must
// agree to round-off, or the benchmark fails.
//
// Prints the time per HRU-step of the solver with and without the tracer, of
// the hand loop with it, R = solver / hand loop (both with the tracer) and
// what the tracer adds to a step; each the least of 5 alternating repetitions.
//
// Usage: jendo_bench_transport [--smoke]   (--smoke: 50 HRUs, 30 steps, once)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "input/ParseInput.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/VegetationClass.h"
#include "routing/SubBasin.h"
#include "support/ClassProtocols.h"
#include "support/TestProcesses.h"
#include "transport/Advection.h"
#include "transport/Decay.h"
#include "transport/TransportModel.h"

namespace {

int N_HRUS = 1000;
constexpr int N_BASINS = 10;
int N_STEPS = 1000;
int REPETITIONS = 5;

constexpr double INPUT_RATE = 3.0;  // mm/d, ATMOS_PRECIP -> PONDED_WATER
constexpr int N_LINEAR = 5;
// 1/d, in process order: PONDED -> SOIL[0], SOIL[0] -> SOIL[1], SOIL[0] ->
// ATMOSPHERE, SOIL[1] -> GROUNDWATER, GROUNDWATER -> SURFACE_WATER.
constexpr double K[N_LINEAR] = {0.5, 0.1, 0.05, 0.05, 0.1};
constexpr double RAIN_CONCENTRATION = 1.0;  // mg/l
constexpr double DECAY_COEFF = 0.01;        // 1/d

struct Stores {
  int SW, atmos, precip, pond, soil0, soil1, GW, n;
  int from[N_LINEAR], to[N_LINEAR];
};

CModel *BuildModel(bool tracer, Stores &st) {
  CSoilClass *pSoil = MakeSoilClass("BENCH_SOIL", {}, {}, {{"SAND_CON", 0.4}, {"CLAY_CON", 0.2}, {"ORG_CON", 0.0}});
  CVegetationClass *pVeg = MakeVegClass("BENCH_VEG");
  CLandUseClass *pLU = MakeLandUseClass("BENCH_LU");
  CompleteGlobalParams();
  CSoilProfile *pProfile = new CSoilProfile("BENCH_PROFILE");
  pProfile->AddHorizon(0.3, pSoil);
  pProfile->AddHorizon(1.0, pSoil);

  CModel *pM = new CModel(SOIL_MULTILAYER, 2, Options);
  pModel = pM;
  const sv_type extra = GROUNDWATER;
  const int layer = 0;
  pM->AddStateVariables(&extra, &layer, 1);
  st.SW = pM->GetStateVarIndex(SURFACE_WATER);
  st.atmos = pM->GetStateVarIndex(ATMOSPHERE);
  st.precip = pM->GetStateVarIndex(ATMOS_PRECIP);
  st.pond = pM->GetStateVarIndex(PONDED_WATER);
  st.soil0 = pM->GetStateVarIndex(SOIL, 0);
  st.soil1 = pM->GetStateVarIndex(SOIL, 1);
  st.GW = pM->GetStateVarIndex(GROUNDWATER, 0);
  const int from[N_LINEAR] = {st.pond, st.soil0, st.soil0, st.soil1, st.GW};
  const int to[N_LINEAR] = {st.soil0, st.soil1, st.atmos, st.GW, st.SW};
  pM->AddProcess(new CmvConstantTest(st.precip, st.pond, INPUT_RATE, PRECIPITATION));
  for (int j = 0; j < N_LINEAR; j++) {
    st.from[j] = from[j];
    st.to[j] = to[j];
    pM->AddProcess(new CmvLinearTest(from[j], to[j], K[j]));
  }
  CTransportModel *pTM = pM->GetTransportModel();
  pTM->Prepare(Options);
  if (tracer) {
    pTM->AddConstituent("Tracer", false);
    pM->AddProcess(new CmvAdvection("Tracer", pTM));
    pM->AddProcess(new CmvDecay("Tracer", DECAY_ANALYTIC, pTM));
    pTM->SetDecayCoefficient("Tracer", DECAY_COEFF);
  }
  st.n = pM->GetNumStateVars();

  for (int b = 0; b < N_BASINS; b++) {
    pM->AddSubBasin(new CSubBasin(b + 1, "SB" + std::to_string(b + 1), pM, b == 0 ? -1 : b, nullptr, PARAM_AUTO,
                                  PARAM_AUTO, true));
  }
  for (int k = 0; k < N_HRUS; k++) {
    const int b = k % N_BASINS;
    CHydroUnit *pHRU = new CHydroUnit(pM, k + 1, k, 0.5 + 0.01 * (k % 37), b, 300.0, 45.0, -80.0, 0.0, 0.0,
                                      HRU_STANDARD, pProfile, pVeg, nullptr, nullptr, pLU);
    pM->AddHRU(pHRU);
    pM->GetSubBasin(b)->AddHRU(pHRU);
    // Near the steady state of the input, so that no store drains towards
    // subnormal numbers.
    pHRU->SetStateVarValue(st.pond, 6.0);
    pHRU->SetStateVarValue(st.soil0, 20.0 + k % 13);
    pHRU->SetStateVarValue(st.soil1, 20.0);
    pHRU->SetStateVarValue(st.GW, 20.0 + k % 7);
  }
  if (tracer) {
    pTM->AddDirichletCompartment("Tracer", st.precip, -1, RAIN_CONCENTRATION);
    for (int k = 0; k < N_HRUS; k++) {
      CHydroUnit *pHRU = pM->GetHydroUnit(k);
      for (int i : {st.pond, st.soil0, st.soil1, st.GW}) {
        const int m = pM->GetStateVarIndex(CONSTITUENT, pTM->GetLayerIndex(0, i));
        pHRU->SetStateVarValue(m, KG_PER_M2_PER_MGL_MM * RAIN_CONCENTRATION * pHRU->GetStateVarValue(i));
      }
    }
  }
  CGauge *pGauge = new CGauge("BENCH_GAUGE", 45.0, -80.0, 300.0);
  pM->AddGauge(pGauge);
  for (forcing_type f : {PRECIP, TEMP_DAILY_MIN, TEMP_DAILY_MAX}) {
    pGauge->AddTimeSeries(new CTimeSeries(ForcingToString(f), "", 0.0), f);
  }
  pM->Initialize(Options);
  return pM;
}

// The water and the tracer of every HRU on plain arrays, stepped as the
// solver and the transport processes step them.
struct HandModel {
  Stores st;
  int nA = 0;                   // advective fluxes: the input and every linear one but evaporation
  int aFrom[N_LINEAR + 1], aTo[N_LINEAR + 1], aColumn[N_LINEAR + 1];
  std::vector<double> W;        // [HRU][store]: water, mm
  std::vector<double> M;        // [HRU][store]: tracer, kg/m2 (0 outside the water stores)
  std::vector<double> sink;     // [HRU]: decayed, kg/m2
  std::vector<double> source;   // [HRU]: the source store, kg/m2
  std::vector<double> areaM2;   // [HRU]
  std::vector<int> basin;       // [HRU]
  std::vector<double> lateral;  // [sub-basin]: kg/d of the step
  double out = 0.0;             // kg left through the outlet

  HandModel(const CModel &m, const Stores &stores) : st(stores) {
    const int n = st.n;
    W.assign(static_cast<size_t>(N_HRUS) * n, 0.0);
    M.assign(W.size(), 0.0);
    sink.assign(N_HRUS, 0.0);
    source.assign(N_HRUS, 0.0);
    lateral.assign(N_BASINS, 0.0);
    const CTransportModel *pTM = m.GetTransportModel();
    aFrom[0] = st.precip;
    aTo[0] = st.pond;
    aColumn[0] = 0;
    nA = 1;
    for (int j = 0; j < N_LINEAR; j++) {
      if (st.to[j] == st.atmos) { continue; }
      aFrom[nA] = st.from[j];
      aTo[nA] = st.to[j];
      aColumn[nA] = j + 1;
      nA++;
    }
    for (int k = 0; k < N_HRUS; k++) {
      const CHydroUnit *pHRU = m.GetHydroUnit(k);
      for (int i = 0; i < n; i++) {
        W[static_cast<size_t>(k) * n + i] = pHRU->GetStateVarValue(i);
        const int layer = pTM->GetLayerIndex(0, i);
        if (layer != -1) {
          M[static_cast<size_t>(k) * n + i] = pHRU->GetStateVarValue(m.GetStateVarIndex(CONSTITUENT, layer));
        }
      }
      areaM2.push_back(pHRU->GetArea() * M2_PER_KM2);
      basin.push_back(pHRU->GetSubBasinIndex());
    }
  }

  void Step(double dt) {
    std::fill(lateral.begin(), lateral.end(), 0.0);
    const int n = st.n;
    const double decay = 1.0 - std::exp(-DECAY_COEFF * dt);
    double moved[N_LINEAR + 1];  // mm of each process in the step
    for (int k = 0; k < N_HRUS; k++) {
      double *S = &W[static_cast<size_t>(k) * n];
      double *C = &M[static_cast<size_t>(k) * n];
      moved[0] = INPUT_RATE * dt;
      S[st.precip] -= moved[0];
      S[st.pond] += moved[0];
      for (int j = 0; j < N_LINEAR; j++) {
        moved[j + 1] = K[j] * S[st.from[j]] * dt;
        S[st.from[j]] -= moved[j + 1];
        S[st.to[j]] += moved[j + 1];
      }
      // Advection: rewind the advective moves, replay them carrying mass.
      double V[MAX_STATE_VARS];
      for (int i = 0; i < n; i++) { V[i] = S[i]; }
      for (int q = 0; q < nA; q++) {
        const double a = moved[aColumn[q]] / dt * dt;
        V[aFrom[q]] += a;
        V[aTo[q]] -= a;
      }
      for (int q = 0; q < nA; q++) {
        const double Q = moved[aColumn[q]] / dt;
        double rate = 0.0;
        if (aFrom[q] == st.precip) {
          rate = Q * RAIN_CONCENTRATION * KG_PER_M2_PER_MGL_MM;
        } else if (V[aFrom[q]] > 1e-6) {
          rate = std::min(Q * C[aFrom[q]] / V[aFrom[q]], C[aFrom[q]] / dt);
        }
        V[aFrom[q]] -= Q * dt;
        V[aTo[q]] += Q * dt;
        C[aFrom[q]] -= rate * dt;
        C[aTo[q]] += rate * dt;
        if (aFrom[q] == st.precip) {  // the precipitation store held at its concentration
          const double target = KG_PER_M2_PER_MGL_MM * RAIN_CONCENTRATION * V[st.precip];
          source[k] -= target - C[st.precip];
          C[st.precip] = target;
        }
      }
      // Decay of every store but the precipitation store, which its source holds.
      for (int i : {st.SW, st.atmos, st.pond, st.soil0, st.soil1, st.GW}) {
        if (!(C[i] > 0.0)) { continue; }
        const double lost = std::min(C[i] * decay / dt, C[i] / dt) * dt;
        C[i] -= lost;
        sink[k] += lost;
      }
    }
    for (int k = 0; k < N_HRUS; k++) {
      double *S = &W[static_cast<size_t>(k) * n];
      double *C = &M[static_cast<size_t>(k) * n];
      S[st.SW] = 0.0;
      lateral[basin[k]] += C[st.SW] * areaM2[k] / dt;
      C[st.SW] = 0.0;
    }
    // Without channel routing every sub-basin passes its mass on in the step.
    for (double m : lateral) { out += m * dt; }
  }
};

bool SameTracer(const CModel &m, const HandModel &h) {
  const CTransportModel *pTM = m.GetTransportModel();
  for (int k = 0; k < N_HRUS; k++) {
    for (int i : {h.st.pond, h.st.soil0, h.st.soil1, h.st.GW}) {
      const double solver =
          m.GetHydroUnit(k)->GetStateVarValue(m.GetStateVarIndex(CONSTITUENT, pTM->GetLayerIndex(0, i)));
      const double hand = h.M[static_cast<size_t>(k) * h.st.n + i];
      if (std::fabs(solver - hand) > 1e-12 * std::fabs(hand) + 1e-20) {
        std::printf("HRU %d, store %d: solver %.17g, hand loop %.17g\n", k, i, solver, hand);
        return false;
      }
    }
  }
  const double solver_out = pTM->GetConstituent(0)->cumul_output;
  if (std::fabs(solver_out - h.out) > 1e-12 * h.out) {
    std::printf("outflow: solver %.17g kg, hand loop %.17g kg\n", solver_out, h.out);
    return false;
  }
  return true;
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void ResetOptions() {
  SetOptionStartValues(Options);
  Options.silent_mode = true;
  g_suppress_warnings = true;
  Options.sol_method = ORDERED_SERIES;
  Options.routing = ROUTE_NONE;  // the sub-basins have no channel profile
  Options.catchment_routing = ROUTE_DUMP;
  Options.timestep = 1.0;
  Options.duration = N_STEPS;
  Options.output_format = OUTPUT_NONE;
}

struct Timing {
  double with = 1e99, without = 1e99, hand = 1e99;  // s, least of the repetitions
};

// The hand loop starts from the stores of a model built as the solver's is.
HandModel BuildHand() {
  ResetOptions();
  Stores st;
  CModel *pM = BuildModel(true, st);
  HandModel hand(*pM, st);
  pModel = nullptr;
  delete pM;
  return hand;
}

bool Repetition(Timing &best) {
  std::vector<time_struct> tt(N_STEPS);
  HandModel hand = BuildHand();
  const auto h0 = std::chrono::steady_clock::now();
  for (int n = 0; n < N_STEPS; n++) { hand.Step(1.0); }
  const auto h1 = std::chrono::steady_clock::now();
  best.hand = std::min(best.hand, Seconds(h0, h1));
  for (int tracer = 0; tracer < 2; tracer++) {
    ResetOptions();
    for (int n = 0; n < N_STEPS; n++) {
      JulianConvert(n * Options.timestep, Options.julian_start_day, Options.julian_start_year, tt[n]);
    }
    Stores st;
    CModel *pM = BuildModel(tracer == 1, st);
    const auto t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < N_STEPS; n++) {
      MassEnergyBalance(pM, Options, tt[n]);
      pM->IncrementCumOutflow(Options);
    }
    const auto t1 = std::chrono::steady_clock::now();
    double &slot = tracer == 1 ? best.with : best.without;
    slot = std::min(slot, Seconds(t0, t1));
    const bool same = tracer == 0 || SameTracer(*pM, hand);
    pModel = nullptr;
    delete pM;
    if (!same) { return false; }
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (bench::Smoke(argc, argv)) {
    N_HRUS = 50;
    N_STEPS = 30;
    REPETITIONS = 1;
  }
  bench::CScratchDir scratch("transport");
  std::printf("Constituent transport: %d HRUs in %d sub-basins, 6 water processes, one tracer with advection and\n"
              "analytic decay, %d daily steps, least of %d alternating repetitions\n\n",
              N_HRUS, N_BASINS, N_STEPS, REPETITIONS);
  Timing t;
  for (int r = 0; r < REPETITIONS; r++) {
    if (!Repetition(t)) {
      std::printf("FAILED: the solver's tracer is not that of the hand loop\n");
      return 1;
    }
  }
  const double HRU_steps = static_cast<double>(N_HRUS) * N_STEPS;
  std::printf("%-34s %10.1f ns/HRU-step\n", "solver with the tracer", t.with / HRU_steps * 1e9);
  std::printf("%-34s %10.1f ns/HRU-step\n", "solver without it", t.without / HRU_steps * 1e9);
  std::printf("%-34s %10.1f ns/HRU-step\n", "hand loop with the tracer", t.hand / HRU_steps * 1e9);
  std::printf("%-34s %10.2f\n", "R = solver / hand loop", t.with / t.hand);
  std::printf("%-34s %10.1f ns/HRU-step\n", "the tracer adds", (t.with - t.without) / HRU_steps * 1e9);
  return 0;
}
