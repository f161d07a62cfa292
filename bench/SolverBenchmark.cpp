// Times the solver on a model built in code: 1000 HRUs in 10 sub-basins,
// six processes (a steady input, split, overflow, two linear reservoirs and a
// flush to the sub-basin), ten years of daily steps, by each numerical method.
// The input keeps the stores near a steady state: stores that drained towards
// zero would reach subnormal numbers and time the floating-point unit instead.
#include <chrono>
#include <cstdio>
#include <string>

#include "forcing/Gauge.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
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

constexpr int N_HRUS = 1000;
constexpr int N_BASINS = 10;
constexpr int N_STEPS = 3650;

// Calls of the input's rates: every process applies to every HRU, so this
// times the number of processes counts the process applications (ITER_HEUN
// applies each process twice per iteration).
long long g_inputApplications = 0;

// Precipitation at a constant rate (mm/d).
class CmvConstantInput : public CHydroProcessABC {
 public:
  CmvConstantInput(int from, int to, double rate) : CHydroProcessABC(PRECIPITATION, from, to), _rate(rate) {}
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *rates) const override {
    g_inputApplications++;
    rates[0] = _rate;
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}

 private:
  double _rate;  // mm/d
};

CModel *BuildModel() {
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
  const int iSW = pM->GetStateVarIndex(SURFACE_WATER);
  const int iPond = pM->GetStateVarIndex(PONDED_WATER);
  const int iSoil0 = pM->GetStateVarIndex(SOIL, 0);
  const int iSoil1 = pM->GetStateVarIndex(SOIL, 1);
  const int iGW = pM->GetStateVarIndex(GROUNDWATER, 0);
  const int iDep = pM->GetStateVarIndex(DEPRESSION);
  pM->AddProcess(new CmvConstantInput(pM->GetStateVarIndex(ATMOS_PRECIP), iPond, 3.0));
  pM->AddProcess(new CmvSplit(iPond, iSoil0, iDep, 0.6));
  pM->AddProcess(new CmvOverflow(iSoil0, iSoil1));
  pM->AddProcess(new CmvLinearTest(iSoil1, iGW, 0.05));
  pM->AddProcess(new CmvLinearTest(iGW, iPond, 0.1));
  pM->AddProcess(new CmvFlush(iDep, iSW));

  for (int b = 0; b < N_BASINS; b++) {
    // A chain: basin b + 1 drains into basin b, basin 1 is the outlet.
    pM->AddSubBasin(new CSubBasin(b + 1, "SB" + std::to_string(b + 1), pM, b == 0 ? -1 : b, nullptr, PARAM_AUTO,
                                  PARAM_AUTO, true));
  }
  for (int k = 0; k < N_HRUS; k++) {
    const int b = k % N_BASINS;
    CHydroUnit *pHRU = new CHydroUnit(pM, k + 1, k, 0.5 + 0.01 * (k % 37), b, 300.0, 45.0, -80.0, 0.0, 0.0,
                                      HRU_STANDARD, pProfile, pVeg, nullptr, nullptr, pLU);
    pM->AddHRU(pHRU);
    pM->GetSubBasin(b)->AddHRU(pHRU);
    pHRU->SetStateVarValue(iPond, 20.0 + k % 13);
    pHRU->SetStateVarValue(iSoil0, 50.0);
    pHRU->SetStateVarValue(iSoil1, 100.0 + k % 7);
    pHRU->SetStateVarValue(iGW, 400.0);
  }
  pM->AddGauge(new CGauge("BENCH_GAUGE", 45.0, -80.0, 300.0));
  pM->Initialize(Options);
  return pM;
}

void Run(numerical_method method, const char *name) {
  SetOptionStartValues(Options);
  Options.silent_mode = true;
  Options.sol_method = method;
  Options.routing = ROUTE_NONE;  // the sub-basins have no channel profile
  Options.timestep = 1.0;
  Options.duration = N_STEPS;
  CModel *pM = BuildModel();

  g_inputApplications = 0;
  const auto start = std::chrono::steady_clock::now();
  RunSteps(pM, N_STEPS);
  const auto stop = std::chrono::steady_clock::now();
  const double ns = std::chrono::duration<double, std::nano>(stop - start).count();
  const double HRU_steps = static_cast<double>(N_HRUS) * N_STEPS;
  const double applications = static_cast<double>(g_inputApplications) * pM->GetNumProcesses();
  std::printf("%-15s %8.3f s   %8.1f ns per HRU-step   %7.1f ns per process application\n", name, ns * 1e-9,
              ns / HRU_steps, ns / applications);

  pModel = nullptr;
  delete pM;
}

}  // namespace

int main() {
  std::printf("MassEnergyBalance: %d HRUs, %d sub-basins, %d daily steps, 6 processes\n", N_HRUS, N_BASINS,
              N_STEPS);
  Run(EULER, "EULER");
  Run(ORDERED_SERIES, "ORDERED_SERIES");
  Run(ITER_HEUN, "ITER_HEUN");
  return 0;
}
