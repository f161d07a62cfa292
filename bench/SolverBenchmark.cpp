// Times the solver on a model built in code: HRUs in 10 sub-basins, six
// processes (a steady input, split, overflow, two linear reservoirs and a
// flush to the sub-basin), daily steps, against a hand-written loop that does
// the same arithmetic in the same order on plain arrays. The two must end
// with the same stores and balances to the last bit, or the benchmark fails.
//
// Prints, at 1,000 and 10,000 HRUs, the time per HRU-step of the solver and
// of the hand loop and R = solver / hand loop for EULER and ORDERED_SERIES
// (each the least of 5 alternating repetitions), and ITER_HEUN's time as a
// multiple of EULER's for the same model.
//
// Usage: jendo_bench_solver [--smoke]   (--smoke: 100 HRUs, 30 steps, once)
//
// The input keeps the stores near a steady state: stores that drained towards
// zero would reach subnormal numbers and time the floating-point unit instead.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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
#include "processes/Flush.h"
#include "processes/Overflow.h"
#include "processes/Split.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/VegetationClass.h"
#include "routing/SubBasin.h"
#include "support/ClassProtocols.h"
#include "support/TestProcesses.h"

namespace {

constexpr int N_BASINS = 10;
int REPETITIONS = 5;

// The model's constants, shared by the solver's processes and the hand loop.
constexpr double INPUT_RATE = 3.0;     // mm/d
constexpr double SPLIT_FRACTION = 0.6;  // to SOIL[0]; the rest to DEPRESSION
constexpr double K_SOIL = 0.05;        // 1/d, SOIL[1] -> GROUNDWATER
constexpr double K_GROUNDWATER = 0.1;  // 1/d, GROUNDWATER -> PONDED_WATER

// Precipitation at a constant rate (mm/d); no constraints.
class CmvConstantInput : public CHydroProcessABC {
 public:
  CmvConstantInput(int from, int to, double rate) : CHydroProcessABC(PRECIPITATION, from, to), _rate(rate) {
    DeclareUnconstrained();
  }
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *rates) const override {
    rates[0] = _rate;
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}

 private:
  double _rate;  // mm/d
};

// Store positions in the model.
struct Stores {
  int SW, precip, pond, soil0, soil1, GW, dep, n;
};

CModel *BuildModel(int nHRUs, Stores &st) {
  // The registries own the classes.
  CSoilClass *pSoil =
      MakeSoilClass("BENCH_SOIL", {}, {}, {{"SAND_CON", 0.4}, {"CLAY_CON", 0.2}, {"ORG_CON", 0.0}});
  CVegetationClass *pVeg = MakeVegClass("BENCH_VEG");
  CLandUseClass *pLU = MakeLandUseClass("BENCH_LU");
  CompleteGlobalParams();
  CSoilProfile *pProfile = new CSoilProfile("BENCH_PROFILE");
  pProfile->AddHorizon(0.3, pSoil);
  pProfile->AddHorizon(1.0, pSoil);

  CModel *pM = new CModel(SOIL_MULTILAYER, 2, Options);
  pModel = pM;
  const sv_type extra[] = {GROUNDWATER, DEPRESSION};
  const int layers[] = {0, -1};
  pM->AddStateVariables(extra, layers, 2);
  st.SW = pM->GetStateVarIndex(SURFACE_WATER);
  st.precip = pM->GetStateVarIndex(ATMOS_PRECIP);
  st.pond = pM->GetStateVarIndex(PONDED_WATER);
  st.soil0 = pM->GetStateVarIndex(SOIL, 0);
  st.soil1 = pM->GetStateVarIndex(SOIL, 1);
  st.GW = pM->GetStateVarIndex(GROUNDWATER, 0);
  st.dep = pM->GetStateVarIndex(DEPRESSION);
  st.n = pM->GetNumStateVars();
  pM->AddProcess(new CmvConstantInput(st.precip, st.pond, INPUT_RATE));
  pM->AddProcess(new CmvSplit(st.pond, st.soil0, st.dep, SPLIT_FRACTION));
  pM->AddProcess(new CmvOverflow(st.soil0, st.soil1));
  pM->AddProcess(new CmvLinearTest(st.soil1, st.GW, K_SOIL));
  pM->AddProcess(new CmvLinearTest(st.GW, st.pond, K_GROUNDWATER));
  pM->AddProcess(new CmvFlush(st.dep, st.SW));

  for (int b = 0; b < N_BASINS; b++) {
    // A chain: basin b + 1 drains into basin b, basin 1 is the outlet.
    pM->AddSubBasin(new CSubBasin(b + 1, "SB" + std::to_string(b + 1), pM, b == 0 ? -1 : b, nullptr, PARAM_AUTO,
                                  PARAM_AUTO, true));
  }
  for (int k = 0; k < nHRUs; k++) {
    const int b = k % N_BASINS;
    CHydroUnit *pHRU = new CHydroUnit(pM, k + 1, k, 0.5 + 0.01 * (k % 37), b, 300.0, 45.0, -80.0, 0.0, 0.0,
                                      HRU_STANDARD, pProfile, pVeg, nullptr, nullptr, pLU);
    pM->AddHRU(pHRU);
    pM->GetSubBasin(b)->AddHRU(pHRU);
    pHRU->SetStateVarValue(st.pond, 20.0 + k % 13);
    pHRU->SetStateVarValue(st.soil0, 50.0);
    pHRU->SetStateVarValue(st.soil1, 100.0 + k % 7);
    pHRU->SetStateVarValue(st.GW, 400.0);
  }
  // Gauge initialisation wants precipitation and daily temperatures; the
  // solver reads none of them.
  CGauge *pGauge = new CGauge("BENCH_GAUGE", 45.0, -80.0, 300.0);
  pM->AddGauge(pGauge);
  for (forcing_type f : {PRECIP, TEMP_DAILY_MIN, TEMP_DAILY_MAX}) {
    pGauge->AddTimeSeries(new CTimeSeries(ForcingToString(f), "", 0.0), f);
  }
  pM->Initialize(Options);
  return pM;
}

// The model's HRUs as plain arrays, and the hand-written step on them.
struct HandModel {
  Stores st;
  int nHRUs = 0;
  int nColumns = 7;
  std::vector<double> X;         // [HRU][store]: at the start of the step
  std::vector<double> Xnew;      // [HRU][store]: being built for its end
  std::vector<double> CB, FB;    // [HRU][connection]
  std::vector<double> capacity;  // [HRU]: of SOIL[0], mm
  std::vector<double> areaM2;    // [HRU]
  std::vector<int> basin;        // [HRU]
  std::vector<double> routed;    // [sub-basin]: m3 of the step

  explicit HandModel(const CModel &m, const Stores &stores) : st(stores), nHRUs(m.GetNumHRUs()) {
    X.resize(static_cast<size_t>(nHRUs) * st.n);
    Xnew.resize(X.size());
    CB.assign(static_cast<size_t>(nHRUs) * nColumns, 0.0);
    FB.assign(static_cast<size_t>(nHRUs) * nColumns, 0.0);
    routed.assign(N_BASINS, 0.0);
    for (int k = 0; k < nHRUs; k++) {
      const CHydroUnit *pHRU = m.GetHydroUnit(k);
      std::memcpy(&X[static_cast<size_t>(k) * st.n], pHRU->GetStateVarArray(), st.n * sizeof(double));
      capacity.push_back(pHRU->GetSoilCapacity(0));
      areaM2.push_back(pHRU->GetArea() * M2_PER_KM2);
      basin.push_back(pHRU->GetSubBasinIndex());
    }
  }

  // One connection moved and booked, as the solver does it.
  static inline void MoveBook(double *S, int from, int to, double rate, double dt, double *cb, double *fb) {
    const double a = rate * dt;
    S[from] -= a;
    S[to] += a;
    *cb += a;
    *fb = a;
  }

  // EULER: every rate from the start of the step; ORDERED_SERIES: each from
  // the stores the processes before it left.
  template <bool ORDERED>
  void Step(double dt) {
    std::fill(routed.begin(), routed.end(), 0.0);
    const int n = st.n;
    for (int k = 0; k < nHRUs; k++) {
      const double *S0 = &X[static_cast<size_t>(k) * n];
      double *S = &Xnew[static_cast<size_t>(k) * n];
      for (int i = 0; i < n; i++) {
        S[i] = S0[i];
      }
      const double *R = ORDERED ? S : S0;
      double *cb = &CB[static_cast<size_t>(k) * nColumns];
      double *fb = &FB[static_cast<size_t>(k) * nColumns];

      MoveBook(S, st.precip, st.pond, INPUT_RATE, dt, cb + 0, fb + 0);
      const double pond = R[st.pond];
      const double toSoil = SPLIT_FRACTION * pond / dt;
      const double toDep = (1.0 - SPLIT_FRACTION) * pond / dt;
      MoveBook(S, st.pond, st.soil0, toSoil, dt, cb + 1, fb + 1);
      MoveBook(S, st.pond, st.dep, toDep, dt, cb + 2, fb + 2);
      const double cap = std::max(capacity[k], 0.0);
      MoveBook(S, st.soil0, st.soil1, std::max(R[st.soil0] - cap, 0.0) / dt, dt, cb + 3, fb + 3);
      MoveBook(S, st.soil1, st.GW, K_SOIL * R[st.soil1], dt, cb + 4, fb + 4);
      MoveBook(S, st.GW, st.pond, K_GROUNDWATER * R[st.GW], dt, cb + 5, fb + 5);
      MoveBook(S, st.dep, st.SW, R[st.dep] / dt, dt, cb + 6, fb + 6);
    }
    for (int k = 0; k < nHRUs; k++) {
      double *S = &Xnew[static_cast<size_t>(k) * n];
      routed[basin[k]] += (S[st.SW] * METER_PER_MM) * areaM2[k];
      S[st.SW] = 0.0;
    }
    X.swap(Xnew);
  }
};

// The solver's and the hand loop's stores and balances, bit for bit.
bool SameResults(const CModel &m, const HandModel &h) {
  for (int k = 0; k < h.nHRUs; k++) {
    const double *solver = m.GetHydroUnit(k)->GetStateVarArray();
    const double *hand = &h.X[static_cast<size_t>(k) * h.st.n];
    if (std::memcmp(solver, hand, h.st.n * sizeof(double)) != 0 ||
        std::memcmp(m.aCumulativeBal[k], &h.CB[static_cast<size_t>(k) * h.nColumns],
                    h.nColumns * sizeof(double)) != 0 ||
        std::memcmp(m.aFlowBal[k], &h.FB[static_cast<size_t>(k) * h.nColumns], h.nColumns * sizeof(double)) !=
            0) {
      std::printf("HRU %d: the solver and the hand loop differ\n", k);
      return false;
    }
  }
  return true;
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void ResetOptions(numerical_method method, int nSteps) {
  SetOptionStartValues(Options);
  Options.silent_mode = true;
  g_suppress_warnings = true;
  Options.sol_method = method;
  Options.routing = ROUTE_NONE;  // the sub-basins have no channel profile
  Options.timestep = 1.0;
  Options.duration = nSteps;
}

struct Timing {
  double solver = 1e99;  // s, least of the repetitions
  double hand = 1e99;
};

// One repetition: a fresh model stepped by the solver, its twin by the hand
// loop; false when they differ.
bool Repetition(numerical_method method, int nHRUs, int nSteps, Timing &best) {
  ResetOptions(method, nSteps);
  Stores st;
  CModel *pM = BuildModel(nHRUs, st);
  HandModel hand(*pM, st);
  std::vector<time_struct> tt(static_cast<size_t>(nSteps));
  for (int n = 0; n < nSteps; n++) {
    JulianConvert(n * Options.timestep, Options.julian_start_day, Options.julian_start_year, tt[n]);
  }

  const auto t0 = std::chrono::steady_clock::now();
  for (int n = 0; n < nSteps; n++) {
    MassEnergyBalance(pM, Options, tt[n]);
  }
  const auto t1 = std::chrono::steady_clock::now();
  bool same = true;
  if (method != ITER_HEUN) {
    const auto h0 = std::chrono::steady_clock::now();
    for (int n = 0; n < nSteps; n++) {
      if (method == EULER) {
        hand.Step<false>(Options.timestep);
      } else {
        hand.Step<true>(Options.timestep);
      }
    }
    const auto h1 = std::chrono::steady_clock::now();
    best.hand = std::min(best.hand, Seconds(h0, h1));
    same = SameResults(*pM, hand);
  }
  best.solver = std::min(best.solver, Seconds(t0, t1));

  pModel = nullptr;
  delete pM;
  return same;
}

}  // namespace

int main(int argc, char **argv) {
  struct Size {
    int nHRUs, nSteps;
  };
  std::vector<Size> sizes = {{1000, 3650}, {10000, 365}};
  if (bench::Smoke(argc, argv)) {
    sizes = {{100, 30}};
    REPETITIONS = 1;
  }
  bench::CScratchDir scratch("solver");
  std::printf("MassEnergyBalance against a hand-written loop: %d sub-basins, 6 processes, daily steps,\n"
              "least of %d alternating repetitions\n\n",
              N_BASINS, REPETITIONS);
  std::printf("%7s  %-15s %14s %14s %8s\n", "HRUs", "method", "solver ns/HRU", "hand ns/HRU", "R");
  std::vector<double> euler_ns(sizes.size(), 0.0);
  for (size_t s = 0; s < sizes.size(); s++) {
    const Size &z = sizes[s];
    const double HRU_steps = static_cast<double>(z.nHRUs) * z.nSteps;
    Timing euler, ordered, heun;
    for (int r = 0; r < REPETITIONS; r++) {
      if (!Repetition(EULER, z.nHRUs, z.nSteps, euler) || !Repetition(ORDERED_SERIES, z.nHRUs, z.nSteps, ordered)) {
        std::printf("FAILED: the solver's results are not those of the hand loop\n");
        return 1;
      }
      Repetition(ITER_HEUN, z.nHRUs, z.nSteps, heun);
    }
    const struct {
      const char *name;
      const Timing &t;
    } rows[] = {{"EULER", euler}, {"ORDERED_SERIES", ordered}};
    for (const auto &row : rows) {
      std::printf("%7d  %-15s %14.1f %14.1f %8.2f\n", z.nHRUs, row.name, row.t.solver / HRU_steps * 1e9,
                  row.t.hand / HRU_steps * 1e9, row.t.solver / row.t.hand);
    }
    std::printf("%7d  %-15s %14.1f %14s %8s   %.2f x EULER\n", z.nHRUs, "ITER_HEUN", heun.solver / HRU_steps * 1e9,
                "", "", heun.solver / euler.solver);
    euler_ns[s] = euler.solver / HRU_steps * 1e9;
  }
  if (sizes.size() == 2) {
    std::printf("\nEULER per HRU-step, 10,000 HRUs against 1,000: %.2f x\n", euler_ns[1] / euler_ns[0]);
  }
  return 0;
}
