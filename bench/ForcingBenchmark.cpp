// Times the per-step forcing update apart from the solver on a model built in
// code: HRUs spread over a region, 10 gauges with daily series, inverse-
// distance weights; the default methods at daily steps and a heavy set
// (clear-sky short-wave, Penman-Monteith, energy-balance melt, UBC sub-daily
// correction) at hourly steps. The reference is the plainest form of the
// update's core: a hand-written loop weighting the same gauge samples into
// every HRU's record.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "input/ParseInput.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/VegetationClass.h"
#include "routing/SubBasin.h"
#include "support/ClassProtocols.h"
#include "support/TestProcesses.h"

namespace {

constexpr int N_GAUGES = 10;
constexpr int N_FIELDS = 23;  // the weighted fields of a record

std::vector<double> DailyValues(int nDays, double mean, double amplitude, double phase) {
  std::vector<double> v(static_cast<size_t>(nDays));
  for (int i = 0; i < nDays; i++) { v[i] = mean + amplitude * std::sin(6.2831853 * i / 365.0 + phase); }
  return v;
}

CModel *BuildModel(int nHRUs, int nDays) {
  CSoilClass *pSoil = MakeSoilClass("BENCH_SOIL", {}, {}, {{"SAND_CON", 0.4}, {"CLAY_CON", 0.2}, {"ORG_CON", 0.0}});
  CVegetationClass *pVeg = MakeVegClass("BENCH_VEG");
  CLandUseClass *pLU = MakeLandUseClass("BENCH_LU");
  CompleteGlobalParams();
  const std::pair<const char *, double> globals[] = {
      {"RAINSNOW_TEMP", 0.0}, {"RAINSNOW_DELTA", 2.0}, {"SNOW_TEMPERATURE", 0.0}, {"ADIABATIC_LAPSE", 6.4}};
  for (const auto &kv : globals) { CGlobalParams::SetGlobalProperty(kv.first, kv.second); }
  pLU->SetSurfaceProperty("MELT_FACTOR", 3.0);
  CSoilProfile *pProfile = new CSoilProfile("BENCH_PROFILE");
  pProfile->AddHorizon(0.5, pSoil);

  CModel *pM = new CModel(SOIL_MULTILAYER, 1, Options);
  pModel = pM;
  pM->AddProcess(new CmvLinearTest(pM->GetStateVarIndex(SOIL, 0), pM->GetStateVarIndex(SURFACE_WATER), 0.05));
  pM->AddSubBasin(new CSubBasin(1, "SB1", pM, -1, nullptr, PARAM_AUTO, PARAM_AUTO, true));
  for (int k = 0; k < nHRUs; k++) {
    const double lat = 45.0 + 0.01 * (k % 50), lon = -80.5 + 0.01 * (k / 50);
    CHydroUnit *pHRU = new CHydroUnit(pM, k + 1, k, 1.0, 0, 200.0 + k % 300, lat, lon, 0.05, 3.0, HRU_STANDARD,
                                      pProfile, pVeg, nullptr, nullptr, pLU);
    pM->AddHRU(pHRU);
    pM->GetSubBasin(0)->AddHRU(pHRU);
    pHRU->SetStateVarValue(pM->GetStateVarIndex(SOIL, 0), 100.0);
  }
  for (int g = 0; g < N_GAUGES; g++) {
    CGauge *pG = new CGauge("G" + std::to_string(g), 44.9 + 0.06 * g, -80.6 + 0.05 * (g % 4), 150.0 + 40.0 * g);
    pM->AddGauge(pG);
    auto add = [&](forcing_type type, const std::vector<double> &v) {
      pG->AddTimeSeries(new CTimeSeries(ForcingToString(type), "", "", Options.julian_start_day,
                                        Options.julian_start_year, 1.0, v, true),
                        type);
    };
    std::vector<double> precip = DailyValues(nDays, 2.0, 2.0, g);
    for (double &p : precip) { p = std::max(p, 0.0); }
    add(PRECIP, precip);
    add(TEMP_DAILY_MIN, DailyValues(nDays, 2.0, 12.0, 0.1 * g));
    add(TEMP_DAILY_MAX, DailyValues(nDays, 12.0, 12.0, 0.1 * g));
  }
  pM->Initialize(Options);
  return pM;
}

// The plain loop: every HRU's record the weighted sum of its gauges' samples.
double PlainWeighting(const CModel &m, int nSteps, std::vector<force_struct> &out) {
  const int nHRUs = m.GetNumHRUs();
  std::vector<double> samples(static_cast<size_t>(N_GAUGES) * N_FIELDS);
  std::vector<double> weights(static_cast<size_t>(nHRUs) * N_GAUGES);
  for (int k = 0; k < nHRUs; k++) {
    for (int g = 0; g < N_GAUGES; g++) { weights[k * N_GAUGES + g] = m.GetGaugeWeight(k, g); }
  }
  double check = 0.0;
  for (int n = 0; n < nSteps; n++) {
    for (int g = 0; g < N_GAUGES; g++) {
      const CGauge &G = *m.GetGauge(g);
      for (int f = 0; f < N_FIELDS; f++) { samples[g * N_FIELDS + f] = G.GetForcingValue(PRECIP, n) + f; }
    }
    for (int k = 0; k < nHRUs; k++) {
      double acc[N_FIELDS] = {};
      for (int g = 0; g < N_GAUGES; g++) {
        const double w = weights[k * N_GAUGES + g];
        for (int f = 0; f < N_FIELDS; f++) { acc[f] += w * samples[g * N_FIELDS + f]; }
      }
      out[k].precip = acc[0];
      out[k].temp_ave = acc[1];
      check += acc[N_FIELDS - 1];
    }
  }
  return check;
}

void Run(const char *label, int nHRUs, int nSteps, double tstep, void (*methods)(optStruct &)) {
  SetOptionStartValues(Options);
  Options.silent_mode = true;
  Options.timestep = tstep;
  Options.duration = nSteps * tstep;
  Options.interpolation = INTERP_INVERSE_DISTANCE;
  Options.routing = ROUTE_NONE;  // the sub-basin has no channel profile
  methods(Options);
  const int nDays = static_cast<int>(std::ceil(Options.duration)) + 1;
  CModel *pM = BuildModel(nHRUs, nDays);

  time_struct tt;
  const auto t0 = std::chrono::steady_clock::now();
  for (int n = 0; n < nSteps; n++) {
    JulianConvert(n * tstep, Options.julian_start_day, Options.julian_start_year, tt);
    pM->UpdateHRUForcingFunctions(Options, tt);
  }
  const auto t1 = std::chrono::steady_clock::now();
  for (int n = 0; n < nSteps; n++) {
    JulianConvert(n * tstep, Options.julian_start_day, Options.julian_start_year, tt);
    MassEnergyBalance(pM, Options, tt);
  }
  const auto t2 = std::chrono::steady_clock::now();
  std::vector<force_struct> plain(static_cast<size_t>(nHRUs));
  const double check = PlainWeighting(*pM, nSteps, plain);
  const auto t3 = std::chrono::steady_clock::now();

  const double HRU_steps = static_cast<double>(nHRUs) * nSteps;
  const double ns_forcing = std::chrono::duration<double, std::nano>(t1 - t0).count() / HRU_steps;
  const double ns_solver = std::chrono::duration<double, std::nano>(t2 - t1).count() / HRU_steps;
  const double ns_plain = std::chrono::duration<double, std::nano>(t3 - t2).count() / HRU_steps;
  std::printf("%-34s %5d HRUs %6d steps   forcing %8.1f ns/HRU-step   solver %7.1f ns/HRU-step   "
              "plain weighting %6.1f ns/HRU-step   forcing/plain %6.1f   (%g)\n",
              label, nHRUs, nSteps, ns_forcing, ns_solver, ns_plain, ns_forcing / ns_plain, check > 0 ? 1.0 : 0.0);
  pModel = nullptr;
  delete pM;
}

void DefaultMethods(optStruct &) {}

void HeavyMethods(optStruct &O) {
  O.SW_radiation = SW_RAD_DEFAULT;
  O.evaporation = PET_PENMAN_MONTEITH;
  O.potmelt = POTMELT_EB;
  O.subdaily = SUBDAILY_UBC;
}

}  // namespace

int main() {
  std::printf("Forcing update: %d gauges with daily series, inverse-distance weights\n", N_GAUGES);
  Run("default methods, daily steps", 1000, 3650, 1.0, DefaultMethods);
  Run("heavy set, hourly steps", 200, 24 * 60, 1.0 / 24.0, HeavyMethods);
  return 0;
}
