// Times the process classes on models built in code.
//  1. Every variant's GetRatesOfChange + ApplyConstraints over 1,000 HRUs of
//     varied states and forcings: ns per call, one line per variant (glacier
//     processes on glacier HRUs, the others on standard HRUs).
//  2. A GR4J-like HRU (precipitation, open-water and soil evaporation,
//     production store, percolation, the two unit hydrographs, exchange,
//     routing store) stepped by the solver under ORDERED_SERIES, beside a
//     hand-written loop of the same equations in the same order on flat
//     arrays; the final stores must agree, or the benchmark fails, and the
//     ratio of the times is printed.
//
// Usage: jendo_bench_processes [--smoke]   (--smoke: 50 HRUs, 30 steps, once)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "input/ParseInput.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "processes/Abstraction.h"
#include "processes/Baseflow.h"
#include "processes/CanopyDrip.h"
#include "processes/CanopyEvaporation.h"
#include "processes/CanopySnowEvaporation.h"
#include "processes/CapillaryRise.h"
#include "processes/Convolution.h"
#include "processes/CropHeatUnits.h"
#include "processes/GlacierInfiltration.h"
#include "processes/GlacierMelt.h"
#include "processes/GlacierRelease.h"
#include "processes/Flush.h"
#include "processes/Infiltration.h"
#include "processes/Interflow.h"
#include "processes/LakeEvaporation.h"
#include "processes/OpenWaterEvaporation.h"
#include "processes/Percolation.h"
#include "processes/Precipitation.h"
#include "processes/SnowAlbedoEvolve.h"
#include "processes/SnowBalance.h"
#include "processes/SnowMelt.h"
#include "processes/SnowRefreeze.h"
#include "processes/SnowSqueeze.h"
#include "processes/SnowTempEvolve.h"
#include "processes/SoilEvaporation.h"
#include "processes/Sublimation.h"
#include "processes/Split.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"
#include "routing/SubBasin.h"
#include "support/ClassProtocols.h"
#include "support/TestProcesses.h"

namespace {

// These four sizes are plain globals because main shrinks them for --smoke before anything is
// built. Arrays, models and the divisors of the printed times all read them at run time, so they
// must not change once a benchmark has started.
int N_HRUS = 1000;
int N_PASSES = 200;  // passes over the HRUs per timing of a variant
int N_REPEATS = 3;   // the fastest timing counts
int N_DAYS = 365;    // steps of the GR4J-like run

// Both times come from the steady clock, which cannot step backwards, so a difference is never
// negative.
double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Lets MakeClasses hand over the names and the values of a class from one table, so the two lists
// cannot drift apart.
std::vector<std::string> Keys(const KeyedValues &values) {
  std::vector<std::string> keys;
  for (const auto &kv : values) { keys.push_back(kv.first); }
  return keys;
}

// One class of each kind, all values given (so completion keeps them), and
// a profile of the given horizon thicknesses (m).
void MakeClasses(const std::vector<double> &horizons, CSoilProfile *&pProfile, CVegetationClass *&pVeg,
                 CLandUseClass *&pLU, CTerrainClass *&pTerrain) {
  // Part 2 depends on some of these values: POROSITY 0.4 over a 0.75 m horizon gives the 300 mm of
  // X1, and GR4J_X2 and GR4J_X3 are repeated as X2 and X3. Change one side without the other and
  // the hand loop no longer solves the same equations.
  const KeyedValues soil = {
      {"SAND_CON", 0.4},          {"CLAY_CON", 0.2},           {"ORG_CON", 0.0},          {"POROSITY", 0.4},
      {"STONE_FRAC", 0.0},        {"FIELD_CAPACITY", 0.3},     {"SAT_WILT", 0.1},         {"HYDRAUL_COND", 24.0},
      {"WETTING_FRONT_PSI", 100.0}, {"HBV_BETA", 2.0},         {"MAX_PERC_RATE", 5.0},    {"PERC_N", 2.0},
      {"PERC_COEFF", 0.1},        {"SAC_PERC_ALPHA", 2.0},     {"SAC_PERC_EXPON", 1.5},   {"MAX_BASEFLOW_RATE", 4.0},
      {"BASEFLOW_N", 2.0},        {"BASEFLOW_COEFF", 0.05},    {"BASEFLOW_THRESH", 0.2},  {"GR4J_X2", 0.5},
      {"GR4J_X3", 100.0},         {"MAX_CAP_RISE_RATE", 2.0},  {"MAX_INTERFLOW_RATE", 8.0},
      {"UBC_EVAP_SOIL_DEF", 50.0}, {"UBC_INFIL_SOIL_DEF", 40.0}, {"VIC_ALPHA", 1.0},      {"VIC_ZMAX", 1.5},
      {"VIC_ZMIN", 0.5},          {"VIC_EVAP_GAMMA", 2.0},     {"PET_CORRECTION", 1.0}};
  // IMPERMEABLE_FRAC is repeated in the constant IMPERMEABLE, and GR4J_X4 in the 2.5 given to
  // UnitHydrograph in TimeGR4J. The hand loop applies no correction to the evaporation demand, so
  // OW_PET_CORR here and PET_CORRECTION in the soil table have to stay at 1.
  const KeyedValues land_use = {{"SCS_CN", 80.0},          {"SCS_IA_FRACTION", 0.2}, {"PARTITION_COEFF", 0.3},
                                {"B_EXP", 0.5},            {"MAX_SAT_AREA_FRAC", 0.6}, {"IMPERMEABLE_FRAC", 0.1},
                                {"DEP_MAX", 5.0},          {"ABST_PERCENT", 0.2},    {"OW_PET_CORR", 1.0},
                                {"LAKE_PET_CORR", 1.0},    {"GR4J_X4", 2.5},         {"FOREST_COVERAGE", 0.5},
                                {"CC_DECAY_COEFF", 0.1},   {"SNOW_PATCH_LIMIT", 20.0}, {"REFREEZE_FACTOR", 2.0},
                                {"HBV_MELT_GLACIER_CORR", 1.2}, {"GLAC_STORAGE_COEFF", 0.1},
                                {"HBV_GLACIER_KMIN", 0.05}, {"HBV_GLACIER_AG", 0.1}};
  const KeyedValues veg = {{"CHU_MATURITY", 1000.0}, {"MAX_CAPACITY", 4.0}, {"RAIN_ICEPT_PCT", 0.3},
                           {"SNOW_ICEPT_PCT", 0.4}, {"MAX_SNOW_CAPACITY", 6.0}, {"TRUNK_FRACTION", 0.2},
                           {"STEMFLOW_FRAC", 0.1},  {"DRIP_PROPORTION", 0.5}};
  CSoilClass *pSoil = MakeSoilClass("BENCH_SOIL", Keys(soil), {}, soil);  // the registries own the classes
  pVeg = MakeVegClass("BENCH_VEG", Keys(veg), {}, veg);
  pLU = MakeLandUseClass("BENCH_LU", Keys(land_use), {}, land_use);
  pTerrain = MakeTerrainClass("BENCH_TERRAIN", {"LAMBDA"}, {}, {{"LAMBDA", 10.0}});
  // Completion runs before the loop below, so the values set there are the last ones written.
  CompleteGlobalParams();
  const std::pair<const char *, double> globals[] = {
      {"SNOW_SWI", 0.05},         {"AVG_ANNUAL_SNOW", 100.0},    {"MAX_SWE_SURFACE", 20.0},
      {"AIRSNOW_COEFF", 1.0},     {"SNOW_ROUGHNESS", 0.2},       {"UBC_GW_SPLIT", 0.3},
      {"UBC_FLASH_PONDING", 10.0}, {"UBC_MAX_SNOW_ALBEDO", 0.95}, {"UBC_MIN_SNOW_ALBEDO", 0.3},
      {"UBC_ALBASE", 0.65},       {"UBC_ALBREC", 0.9},           {"UBC_MAX_CUM_MELT", 600.0},
      {"UBC_ALBSNW", 15.0}};
  for (const auto &g : globals) { CGlobalParams::SetGlobalProperty(g.first, g.second); }
  pProfile = new CSoilProfile("BENCH_PROFILE");
  // One soil class serves every horizon, so the layers differ in capacity only through their
  // thickness.
  for (double thickness : horizons) { pProfile->AddHorizon(thickness, pSoil); }
}

// The list function fills the types, layers and count of the stores a process needs. It writes
// into fixed arrays, so it may return at most MAX_STATE_VARS entries.
void AddStores(CModel *pM, void (*list)(sv_type *, int *, int &)) {
  sv_type aSV[MAX_STATE_VARS];
  int aLev[MAX_STATE_VARS];
  int nSV = 0;
  list(aSV, aLev, nSV);
  pM->AddStateVariables(aSV, aLev, nSV);
}

// Overload for processes whose stores depend on the chosen type. The template parameter stands for
// the enum of the process and has nothing to do with the struct Variant below.
template <class Variant>
void AddStores(CModel *pM, void (*list)(Variant, sv_type *, int *, int &), Variant type) {
  sv_type aSV[MAX_STATE_VARS];
  int aLev[MAX_STATE_VARS];
  int nSV = 0;
  list(type, aSV, aLev, nSV);
  pM->AddStateVariables(aSV, aLev, nSV);
}

// ---------------------------------------------------------------------------
// 1. rates of every variant

struct Variant {
  std::string name;
  // A factory rather than a finished process, because the store indices it needs exist only once a
  // model is built. The caller owns the process it returns.
  std::function<CHydroProcessABC *(CModel &)> make;
  HRU_type kind = HRU_STANDARD;  // the HRUs it is timed on: those it acts on
};

void AddSnowCanopyGlacierVariants(std::vector<Variant> &v);

// Builds the list without any model: each entry captures its type and looks up store indices when
// TimeRates calls it. Loops over a Keywords table pick up new types by themselves; the entries
// written out by hand do not.
std::vector<Variant> Variants() {
  std::vector<Variant> v;
  // This lambda captures nothing and is copied into the factories, so they stay valid after the
  // function returns. Layer -1 stands for a store without layers.
  auto idx = [](CModel &m, sv_type t, int layer = -1) { return m.GetStateVarIndex(t, layer); };
  v.push_back({"PRECIPITATION", [](CModel &) { return new CmvPrecipitation(); }});
  for (int i = 0; i < CmvConvolution::Keywords.Count(); i++) {
    const convolution_type type = CmvConvolution::Keywords.Row(i).value;
    v.push_back({CmvConvolution::Keywords.Row(i).keyword, [=](CModel &m) {
                   CmvConvolution::ResetInstanceCount();  // every instance uses the stores of instance 0
                   return new CmvConvolution(type, idx(m, SOIL, 1));
                 }});
  }
  for (int i = 0; i < CmvAbstraction::Keywords.Count(); i++) {
    const abstraction_type type = CmvAbstraction::Keywords.Row(i).value;
    v.push_back({CmvAbstraction::Keywords.Row(i).keyword, [=](CModel &) { return new CmvAbstraction(type); }});
  }
  v.push_back({"OPEN_WATER_EVAP", [=](CModel &m) { return new CmvOWEvaporation(OPEN_WATER_EVAP, idx(m, DEPRESSION)); }});
  v.push_back({"LAKE_EVAP_BASIC", [=](CModel &m) { return new CmvLakeEvaporation(LAKE_EVAP_BASIC, idx(m, SURFACE_WATER)); }});
  for (int i = 0; i < CmvInfiltration::Keywords.Count(); i++) {
    const infil_type type = CmvInfiltration::Keywords.Row(i).value;
    // A type can have more than one keyword. Only the row whose keyword is the one Name returns is
    // kept, so such a type is timed once. The std::string makes this a comparison of text, not of
    // pointers.
    if (CmvInfiltration::Keywords.Name(type) != std::string(CmvInfiltration::Keywords.Row(i).keyword)) { continue; }
    v.push_back({CmvInfiltration::Keywords.Row(i).keyword, [=](CModel &) { return new CmvInfiltration(type); }});
  }
  for (int i = 0; i < CmvBaseflow::Keywords.Count(); i++) {
    const baseflow_type type = CmvBaseflow::Keywords.Row(i).value;
    v.push_back({CmvBaseflow::Keywords.Row(i).keyword, [=](CModel &m) { return new CmvBaseflow(type, idx(m, SOIL, 2)); }});
  }
  v.push_back({"INTERFLOW_PRMS", [=](CModel &m) { return new CmvInterflow(INTERFLOW_PRMS, idx(m, SOIL, 1)); }});
  for (int i = 0; i < CmvPercolation::Keywords.Count(); i++) {
    const perc_type type = CmvPercolation::Keywords.Row(i).value;
    if (CmvPercolation::Keywords.Name(type) != std::string(CmvPercolation::Keywords.Row(i).keyword)) { continue; }
    // The two exchange types move water between a store and groundwater, so their second index is
    // GROUNDWATER; the other types drain SOIL[0] into SOIL[1].
    const bool exchange = type == PERC_GR4JEXCH || type == PERC_GR4JEXCH2;
    v.push_back({CmvPercolation::Keywords.Row(i).keyword, [=](CModel &m) {
                   return new CmvPercolation(type, idx(m, SOIL, 0), exchange ? idx(m, GROUNDWATER, 0) : idx(m, SOIL, 1));
                 }});
  }
  v.push_back({"RISE_HBV", [=](CModel &m) { return new CmvCapillaryRise(RISE_HBV, idx(m, SOIL, 2), idx(m, SOIL, 1)); }});
  for (int i = 0; i < CmvSoilEvap::Keywords.Count(); i++) {
    const soilevap_type type = CmvSoilEvap::Keywords.Row(i).value;
    v.push_back({CmvSoilEvap::Keywords.Row(i).keyword, [=](CModel &) { return new CmvSoilEvap(type); }});
  }
  v.push_back({"CHU_ONTARIO", [](CModel &) { return new CmvCropHeatUnitEvolve(CHU_ONTARIO); }});
  AddSnowCanopyGlacierVariants(v);
  return v;
}

// The snow, canopy and glacier classes; the variants that stop at their first rate are left out.
void AddSnowCanopyGlacierVariants(std::vector<Variant> &v) {
  auto idx = [](CModel &m, sv_type t, int layer = -1) { return m.GetStateVarIndex(t, layer); };
  for (int i = 0; i < CmvSnowBalance::Keywords.Count(); i++) {
    const snowbal_type type = CmvSnowBalance::Keywords.Row(i).value;
    if (CmvSnowBalance::Keywords.Name(type) != std::string(CmvSnowBalance::Keywords.Row(i).keyword)) { continue; }
    v.push_back({CmvSnowBalance::Keywords.Row(i).keyword, [=](CModel &m) {
                   // The simple melt type is given the store that receives its water, here the
                   // ponded water; the other types use the constructor without a target.
                   return type == SNOBAL_SIMPLE_MELT ? new CmvSnowBalance(type, idx(m, PONDED_WATER))
                                                     : new CmvSnowBalance(type);
                 }});
  }
  v.push_back({"MELT_POTMELT", [=](CModel &m) { return new CmvSnowMelt(MELT_POTMELT, idx(m, SNOW_LIQ)); }});
  v.push_back({"FREEZE_DEGREE_DAY", [](CModel &) { return new CmvSnowRefreeze(FREEZE_DEGREE_DAY); }});
  v.push_back({"SNOW_SQUEEZE", [=](CModel &m) { return new CmvSnowSqueeze(idx(m, PONDED_WATER)); }});
  v.push_back({"SNOALB_UBCWM", [](CModel &) { return new CmvSnowAlbedoEvolve(SNOALB_UBCWM); }});
  v.push_back({"SNOTEMP_NEWTONS", [](CModel &) { return new CmvSnowTempEvolve(SNOTEMP_NEWTONS); }});
  for (sublimation_type type : {SUBLIM_SVERDRUP, SUBLIM_KUZMIN, SUBLIM_CENTRAL_SIERRA}) {
    v.push_back({CmvSublimation::Keywords.Name(type), [=](CModel &) { return new CmvSublimation(type); }});
  }
  for (int i = 0; i < CmvCanopyEvap::Keywords.Count(); i++) {
    const canevap_type type = CmvCanopyEvap::Keywords.Row(i).value;
    v.push_back({CmvCanopyEvap::Keywords.Row(i).keyword, [=](CModel &) { return new CmvCanopyEvap(type); }});
  }
  for (canevap_type type : {CANEVP_MAXIMUM, CANEVP_ALL}) {
    // These types share the enum of the canopy evaporation above, so the prefix keeps the two
    // groups apart in the printed table.
    v.push_back({std::string("SNOW ") + CmvCanopySnowEvap::Keywords.Name(type),
                 [=](CModel &) { return new CmvCanopySnowEvap(type); }});
  }
  for (int i = 0; i < CmvCanopyDrip::Keywords.Count(); i++) {
    const candrip_type type = CmvCanopyDrip::Keywords.Row(i).value;
    v.push_back({CmvCanopyDrip::Keywords.Row(i).keyword,
                 [=](CModel &m) { return new CmvCanopyDrip(type, idx(m, PONDED_WATER)); }});
  }
  // From here on the third member is given, which moves these variants to the model made of
  // glacier HRUs; entries that omit it stay on standard HRUs.
  for (glacial_melt_type type : {GMELT_SIMPLE_MELT, GMELT_HBV, GMELT_UBC}) {
    v.push_back({CmvGlacierMelt::Keywords.Name(type), [=](CModel &) { return new CmvGlacierMelt(type); },
                 HRU_GLACIER});
  }
  for (glacial_release_type type : {GRELEASE_LINEAR, GRELEASE_LINEAR_ANALYTIC, GRELEASE_HBV_EC}) {
    v.push_back({CmvGlacierRelease::Keywords.Name(type), [=](CModel &) { return new CmvGlacierRelease(type); },
                 HRU_GLACIER});
  }
  v.push_back({"GINFIL_UBCWM", [](CModel &) { return new CmvGlacierInfil(GINFIL_UBCWM); }, HRU_GLACIER});
}

// 1,000 HRUs of one kind with every store these variants use, states and
// forcings drawn once from a fixed seed.
CModel *BuildRatesModel(HRU_type kind) {
  CSoilProfile *pProfile;
  CVegetationClass *pVeg;
  CLandUseClass *pLU;
  CTerrainClass *pTerrain;
  // Four thicknesses for the four soil layers requested from CModel two lines below; the two
  // counts belong together.
  MakeClasses({0.5, 0.5, 1.0, 1.0}, pProfile, pVeg, pLU, pTerrain);
  CModel *pM = new CModel(SOIL_MULTILAYER, 4, Options);
  // The global model pointer is set while the model is being built. TimeRates clears it again
  // before deleting the model.
  pModel = pM;
  const sv_type extra[] = {DEPRESSION, CUM_INFIL, GA_MOISTURE_INIT, SNOW,        SNOW_LIQ,      SNOW_DEPTH,
                           COLD_CONTENT, CANOPY,  CANOPY_SNOW,      CROP_HEAT_UNITS, GROUNDWATER,
                           NEW_SNOW, ENERGY_LOSSES, SNOW_TEMP, SNOW_COVER, CUM_SNOWMELT, SNOW_ALBEDO, SNOW_DEFICIT,
                           GLACIER, GLACIER_ICE, GLACIER_CC, TRUNK};
  for (sv_type sv : extra) {
    // Groundwater is addressed by layer, as in idx(m, GROUNDWATER, 0) of the exchange variants;
    // the other stores of this list have no layer or use the default one.
    const int layer = (sv == GROUNDWATER) ? 0 : -1;
    pM->AddStateVariables(&sv, &layer, 1);
  }
  const sv_type layered[] = {SNOW_LIQ, COLD_CONTENT};  // the two-layer snowpack's bottom layer
  const int bottom[] = {1, 1};
  pM->AddStateVariables(layered, bottom, 2);
  // Only one set of convolution stores is added, although several convolution variants are timed.
  // That is enough because their factory resets the instance count before each construction.
  AddStores(pM, CmvConvolution::GetParticipatingStateVarList, CONVOL_GR4J_1);
  pM->AddSubBasin(new CSubBasin(1, "SB1", pM, -1, nullptr, PARAM_AUTO, PARAM_AUTO, true));

  // With a fixed seed, repeated runs of the same build see the same states and forcings. Draws are
  // taken in order of HRU and store, so adding a store or a draw shifts all numbers after it, and
  // timings from before and after are then for different states.
  std::mt19937 gen(8);
  auto uniform = [&gen](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
  for (int k = 0; k < N_HRUS; k++) {
    CHydroUnit *pHRU = new CHydroUnit(pM, k + 1, k, 1.0, 0, 300.0, 45.0, -80.0, 0.0, 0.0, kind, pProfile, pVeg,
                                      nullptr, pTerrain, pLU);
    pM->AddHRU(pHRU);
    pM->GetSubBasin(0)->AddHRU(pHRU);
    for (int i = 0; i < pM->GetNumStateVars(); i++) {
      const sv_type type = pM->GetStateVarType(i);
      // A general range in the store's own unit, replaced below where a type needs another one.
      // The draw is made even when it is replaced, so it counts in the random sequence.
      double value = uniform(0.0, 60.0);
      // Reaches 5 % above capacity so that overfull layers occur too: a 0.5 m layer at porosity
      // 0.4 holds 200 mm and can start with up to 210 mm.
      if (type == SOIL) { value = uniform(0.0, 1.05) * pHRU->GetSoilCapacity(pM->GetStateVarLayer(i)); }
      // HRUs with even k have no snow, the others up to 60 mm, so the snow variants run through
      // both cases.
      if (type == SNOW && k % 2 == 0) { value = 0.0; }
      // The range passes CHU_MATURITY (1000) at the top and goes below zero at the bottom, so both
      // ends of the crop's development are covered.
      if (type == CROP_HEAT_UNITS) { value = uniform(-1.0, 1500.0); }
      // Goes past DEP_MAX (5 mm), so some depressions start fuller than their maximum.
      if (type == DEPRESSION) { value = uniform(0.0, 6.0); }
      if (type == CANOPY || type == CANOPY_SNOW) { value = uniform(0.0, 3.0); }
      if (type == ATMOSPHERE || type == ATMOS_PRECIP) { value = 0.0; }
      if (type == COLD_CONTENT || type == GLACIER_CC) { value = uniform(0.0, 3.0); }
      if (type == SNOW_TEMP) { value = uniform(-8.0, 0.0); }
      if (type == SNOW_COVER || type == SNOW_ALBEDO) { value = uniform(0.2, 1.0); }
      pHRU->SetStateVarValue(i, value);
    }
    force_struct F;
    // Clears the fields that are not drawn below, so no process reads an uninitialised forcing.
    ZeroOutForcings(F);
    F.precip = uniform(0.0, 40.0);
    F.snow_frac = uniform(0.0, 1.0);
    F.temp_ave = uniform(-10.0, 25.0);
    F.temp_daily_ave = F.temp_ave;
    F.temp_daily_max = F.temp_ave + 5.0;
    F.temp_daily_min = F.temp_ave - 5.0;
    F.precip_5day = uniform(0.0, 80.0);
    F.PET = uniform(0.0, 6.0);
    F.OW_PET = F.PET * 1.1;
    // Follows the temperature through zero: -10 degrees gives -30 and 25 degrees gives 75, so
    // variants that distinguish melt from freezing see both signs.
    F.potential_melt = 3.0 * F.temp_ave;
    F.day_length = uniform(0.3, 0.7);
    F.subdaily_corr = 1.0;
    F.rel_humidity = uniform(0.2, 1.0);
    F.wind_vel = uniform(0.0, 8.0);
    F.air_pres = 95.0;
    F.air_dens = 1.2;
    pHRU->UpdateForcingFunctions(F);
  }
  pM->AddGauge(new CGauge("BENCH_GAUGE", 45.0, -80.0, 300.0));
  return pM;
}

// Times each variant alone, outside the solver: the process is built on a finished model but not
// added to it, and its rates are thrown away. The states therefore stay as drawn, and the order of
// the variants does not change what each one computes.
void TimeRates() {
  // One buffer large enough for any process is reused, so no allocation falls inside the timed
  // loop.
  std::vector<double> rates(MAX_CONNECTIONS, 0.0);
  // Summing a result of each call and printing the sum at the end keeps the compiler from dropping
  // the calls as unused.
  double checksum = 0.0;
  std::printf("\nRates and constraints of one process for one HRU (%d HRUs of varied states, min of %d):\n", N_HRUS,
              N_REPEATS);
  const std::vector<Variant> variants = Variants();
  // One model per kind of HRU, built and deleted within the loop, so only one is alive at a time.
  for (HRU_type kind : {HRU_STANDARD, HRU_GLACIER}) {
    CModel *pM = BuildRatesModel(kind);
    time_struct tt;
    JulianConvert(0.0, Options.julian_start_day, Options.julian_start_year, tt);
    // Done by hand because this part does not call the model's Initialize. The parameters are
    // computed once and stay fixed for all variants of this kind.
    pM->RecalculateHRUDerivedParams(Options, tt);
    for (const Variant &variant : variants) {
      if (variant.kind != kind) { continue; }
      // The process is not handed to the model, so the unique_ptr frees it at the end of the
      // round.
      std::unique_ptr<CHydroProcessABC> p(variant.make(*pM));
      p->Initialize();
      // Read after Initialize, when the connections are set up; n is the part of the buffer that
      // is cleared before each call.
      const int n = p->GetNumConnections();
      double best = 1e99;
      for (int r = 0; r < N_REPEATS; r++) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int pass = 0; pass < N_PASSES; pass++) {
          for (int k = 0; k < N_HRUS; k++) {
            const CHydroUnit *pHRU = pM->GetHydroUnit(k);
            const double *S = pHRU->GetStateVarArray();
            // Without this, a rate that a variant leaves untouched would still hold the value of
            // the previous HRU. The cost of clearing is part of the printed time.
            std::fill(rates.begin(), rates.begin() + n, 0.0);
            p->GetRatesOfChange(S, pHRU, Options, tt, rates.data());
            // The constraints see the same states and the rates just computed, and correct those
            // rates in place, so it must follow GetRatesOfChange.
            p->ApplyConstraints(S, pHRU, Options, tt, rates.data());
            checksum += rates[0];
          }
        }
        best = std::min(best, Seconds(t0, std::chrono::steady_clock::now()));
      }
      // The fastest repetition is divided by its number of calls: 0.01 s over 200 passes of 1,000
      // HRUs is 50 ns per call.
      std::printf("  %-24s %3d connections %8.1f ns per call%s\n", variant.name.c_str(), n,
                  best * 1e9 / (static_cast<double>(N_PASSES) * N_HRUS), kind == HRU_GLACIER ? " (glacier HRUs)" : "");
    }
    // Cleared first, so the global does not point to a deleted model while the next one is being
    // built.
    pModel = nullptr;
    delete pM;
  }
  std::printf("  (checksum %.6g)\n", checksum);
}

// ---------------------------------------------------------------------------
// 2. a GR4J-like HRU: the solver against a hand-written loop

constexpr double X1 = 300.0;  // mm, production store (SOIL[0], 0.75 m at porosity 0.4)
// X2 and X3 must equal GR4J_X2 and GR4J_X3 in MakeClasses.
constexpr double X2 = 0.5;    // mm/d
constexpr double X3 = 100.0;  // mm
constexpr double LAYER = 400.0;  // mm, capacity of SOIL[1] to SOIL[3]
constexpr double IMPERMEABLE = 0.1;  // IMPERMEABLE_FRAC of the land use

// Store positions in the solver's state array, used to set the start values and to compare with
// HandHRU. The members are filled by position in BuildGR4JModel, so their order here matters.
struct GR4JIndices {
  int iAP, iPond, iAtm, iSW, iS0, iS1, iS2, iS3, iGW, iC0, iC1;
  int iStor0, iStor1;  // first sub-store of each convolution
};

// Adds the processes in the order in which HandStep computes them. ORDERED_SERIES lets each
// process see the changes of those before it, so swapping two of them here alone would make the
// comparison fail.
CModel *BuildGR4JModel(GR4JIndices &ix) {
  CSoilProfile *pProfile;
  CVegetationClass *pVeg;
  CLandUseClass *pLU;
  CTerrainClass *pTerrain;
  MakeClasses({0.75, 1.0, 1.0, 1.0}, pProfile, pVeg, pLU, pTerrain);
  CModel *pM = new CModel(SOIL_MULTILAYER, 4, Options);
  pModel = pM;
  const sv_type gw = GROUNDWATER;
  const int layer0 = 0;
  pM->AddStateVariables(&gw, &layer0, 1);
  AddStores(pM, CmvPrecipitation::GetParticipatingStateVarList);
  auto idx = [pM](sv_type t, int layer = -1) { return pM->GetStateVarIndex(t, layer); };
  // The last four are -1 because the convolution stores do not exist yet. The other indices stay
  // in use after those stores are added, so adding stores must not renumber the existing ones.
  ix = {idx(ATMOS_PRECIP), idx(PONDED_WATER), idx(ATMOSPHERE), idx(SURFACE_WATER), idx(SOIL, 0), idx(SOIL, 1),
        idx(SOIL, 2),      idx(SOIL, 3),      idx(GROUNDWATER, 0), -1, -1, -1, -1};

  // The count decides which stores a convolution uses. Starting at zero makes the next one
  // instance 0 and the one after it instance 1, whatever was built before by TimeRates.
  CmvConvolution::ResetInstanceCount();
  CHydroProcessABC *precip = new CmvPrecipitation();
  pM->AddProcess(precip);
  pM->AddProcess(new CmvOWEvaporation(OPEN_WATER_EVAP, ix.iPond));
  pM->AddProcess(new CmvSoilEvap(SOILEVAP_GR4J));
  pM->AddProcess(new CmvInfiltration(INF_GR4J));
  pM->AddProcess(new CmvPercolation(PERC_GR4J, ix.iS0, ix.iS2));
  pM->AddProcess(new CmvFlush(ix.iS2, ix.iSW));
  AddStores(pM, CmvConvolution::GetParticipatingStateVarList, CONVOL_GR4J_1);
  pM->AddProcess(new CmvConvolution(CONVOL_GR4J_1, ix.iS1));
  // Called again after the first convolution is constructed, so that this call adds the stores of
  // the second instance.
  AddStores(pM, CmvConvolution::GetParticipatingStateVarList, CONVOL_GR4J_2);
  pM->AddProcess(new CmvConvolution(CONVOL_GR4J_2, ix.iS3));
  ix.iC0 = idx(CONVOLUTION, 0);
  ix.iC1 = idx(CONVOLUTION, 1);
  ix.iStor0 = idx(CONV_STOR, 0);
  // Each instance takes a block of MAX_CONVOL_STORES sub-stores, so the second block begins at
  // that number.
  ix.iStor1 = idx(CONV_STOR, MAX_CONVOL_STORES);
  // The split comes after the convolutions in the list, as a reader would
  // build it once the stores exist; it feeds them for the next step.
  pM->AddProcess(new CmvSplit(ix.iSW, ix.iC0, ix.iC1, 0.9));
  pM->AddProcess(new CmvPercolation(PERC_GR4JEXCH, ix.iS1, ix.iGW));
  pM->AddProcess(new CmvPercolation(PERC_GR4JEXCH2, ix.iS3, ix.iGW));
  pM->AddProcess(new CmvBaseflow(BASE_GR4J, ix.iS1));
  pM->AddProcess(new CmvFlush(ix.iS3, ix.iSW));
  precip->Initialize();

  pM->AddSubBasin(new CSubBasin(1, "SB1", pM, -1, nullptr, PARAM_AUTO, PARAM_AUTO, true));
  for (int k = 0; k < N_HRUS; k++) {
    CHydroUnit *pHRU = new CHydroUnit(pM, k + 1, k, 1.0, 0, 300.0, 45.0, -80.0, 0.0, 0.0, HRU_STANDARD, pProfile,
                                      pVeg, nullptr, pTerrain, pLU);
    pM->AddHRU(pHRU);
    pM->GetSubBasin(0)->AddHRU(pHRU);
    // Start values differ between HRUs: 150 to 160 mm here and 50 to 56 mm in the next line. As 11
    // and 7 share no factor, 77 different pairs occur before they repeat.
    pHRU->SetStateVarValue(ix.iS0, 0.5 * X1 + (k % 11));
    pHRU->SetStateVarValue(ix.iS1, 0.5 * X3 + (k % 7));
  }
  // The gauge initialisation needs precipitation and daily temperatures; the
  // forcings of the run are set into each HRU's record directly.
  CGauge *pGauge = new CGauge("BENCH_GAUGE", 45.0, -80.0, 300.0);
  pM->AddGauge(pGauge);
  for (forcing_type type : {PRECIP, TEMP_DAILY_MIN, TEMP_DAILY_MAX}) {
    pGauge->AddTimeSeries(new CTimeSeries(ForcingToString(type), "", 0.0), type);
  }
  pM->Initialize(Options);
  return pM;
}

// The stores of one HRU in the hand-written loop.
struct HandHRU {
  // ap is only ever reduced by precipitation, so it is minus the total rain since the start; atm
  // and GW collect what leaves the HRU or is exchanged.
  double S0, S1, S2, S3, GW, pond, atm, ap, SW;
  double C[2];                          // convolution totals
  double stor[2][MAX_CONVOL_STORES];    // sub-stores; [0] is never read
};

// The release and shift of one convolution, as the process moves them.
void HandConvolve(double &total, double *stor, const double *u, int N, double &receiver) {
  // Works on a copy, then applies the differences to stor. Example with u = 0.5, 0.3, 0.2 and 10
  // mm of inflow: the first step releases 5, the second 0.3 * 5 / 0.5 = 3, the third 0.2 * 2 / 0.2
  // = 2, so each step releases its ordinate times the original 10 mm. N must not exceed
  // MAX_CONVOL_STORES.
  double S[MAX_CONVOL_STORES];
  double older = 0.0;
  for (int i = 1; i < N; i++) {
    S[i] = stor[i];
    older += S[i];
  }
  // Inflow is added to the total alone, so whatever the older sub-stores do not explain is the
  // water that came in since the last call.
  S[0] = total - older;
  double released[MAX_CONVOL_STORES];
  double c = 1.0;
  for (int i = 0; i < N; i++) {
    // c is the share of the hydrograph not yet released, so u[i] / c turns an ordinate of the
    // original inflow into a fraction of what is left. The guard avoids dividing by zero once the
    // ordinates are used up.
    released[i] = (c < REAL_SMALL) ? 0.0 : u[i] * S[i] / c;
    S[i] -= released[i];
    c -= u[i];
  }
  double shifted[MAX_CONVOL_STORES] = {};
  // Runs from the back so that each parcel moves by one place. Running forwards would carry the
  // first parcel through the whole chain in one step.
  for (int i = N - 2; i >= 0; i--) {
    shifted[i] = S[i];
    S[i + 1] += S[i];
    S[i] = 0.0;
  }
  double in_chain = 0.0;
  // Starts at 1 because the shift has emptied S[0].
  for (int i = 1; i < N; i++) { in_chain += S[i]; }
  for (int i = 0; i < N; i++) {
    stor[i] -= released[i];
    receiver += released[i];
  }
  for (int i = 0; i + 1 < N; i++) {
    stor[i] -= shifted[i];
    stor[i + 1] += shifted[i];
  }
  // Leaves the total at in_chain, apart from rounding: released water is gone and the rest waits
  // for the next step.
  total += in_chain - total;
}

// One day for one HRU. Each block reads stores already changed by the blocks before it, as in
// ORDERED_SERIES. The step is one day, so a rate in mm/d is also the amount in mm and no step
// length appears.
void HandStep(HandHRU &h, double P, double E, const double *u1, int N1, const double *u2, int N2) {
  // precipitation
  h.ap -= P;
  h.pond += P;
  // open-water evaporation
  double ow = std::max(E, 0.0);
  // Evaporation cannot exceed the pond. With a demand of 2 mm and 0.5 mm of rain, 0.5 mm leaves
  // here and 1.5 mm of demand is left for the soil.
  ow = std::min(ow, h.pond);
  if (h.pond <= 0.0) { ow = 0.0; }
  h.pond -= ow;
  h.atm += ow;
  // soil evaporation net of it
  double es = GR4JSoilEvaporation(h.S0, X1, std::max(E - ow, 0.0));
  es = std::max(std::min(es, std::max(h.S0, 0.0)), 0.0);
  h.S0 -= es;
  h.atm += es;
  // production store
  const double x = std::min(std::max(h.S0 / X1, 0.0), 1.0);
  const double w = std::max(h.pond, 0.0);
  double ps = GR4JProductionInflow(h.pond, X1, x, IMPERMEABLE);
  double runoff = w - ps;
  ps = std::min(ps, std::max(h.pond, 0.0));
  // Inflow that does not fit is turned into runoff before ps is cut. With 10 mm ponded, an inflow
  // of 6 and room for 4, runoff goes from 4 to 6 and ps becomes 4, so the two together still empty
  // the pond.
  const double room = std::max(X1 - h.S0, 0.0);
  runoff += ps - std::min(ps, room);
  ps = std::min(ps, room);
  h.pond -= ps;
  h.S0 += ps;
  h.pond -= runoff;
  h.SW += runoff;
  // percolation, and its flush with the runoff
  double perc = GR4JPercolation(h.S0, X1);
  // Limited both by the water in S0 and by the room in S2, then kept from going negative.
  perc = std::max(std::min(std::min(perc, std::max(h.S0, 0.0)), std::max(LAYER - h.S2, 0.0)), 0.0);
  h.S0 -= perc;
  h.S2 += perc;
  h.SW += h.S2;
  h.S2 -= h.S2;
  // the unit hydrographs release what the split gave them last step
  HandConvolve(h.C[0], h.stor[0], u1, N1, h.S1);
  HandConvolve(h.C[1], h.stor[1], u2, N2, h.S3);
  // Both shares are taken from SW before either is removed. The second is written as 1.0 - 0.9,
  // which in floating point is not exactly 0.1.
  const double to1 = 0.9 * h.SW, to2 = (1.0 - 0.9) * h.SW;
  h.SW -= to1;
  h.C[0] += to1;
  h.SW -= to2;
  h.C[1] += to2;
  // exchange, routing store, direct flow
  const double F1 = GR4JExchange(X2, X3, h.S1);
  h.S1 -= F1;
  h.GW += F1;
  // Uses S1 after the first exchange, though the water is taken from S3; reusing F1 here would
  // give a different result.
  const double F2 = GR4JExchange(X2, X3, h.S1);
  h.S3 -= F2;
  h.GW += F2;
  const double S = std::min(std::max(h.S1, 0.0), LAYER);
  // Outflow rises steeply with the filling: at S = X3 = 100 mm the factor is 1 - 2^-0.25, about
  // 0.16, so roughly 15.9 mm leave in the day.
  double Q = S * (1.0 - std::pow(1.0 + std::pow(S / X3, 4.0), -0.25));
  Q = std::max(std::min(Q, h.S1), 0.0);
  h.S1 -= Q;
  h.SW += Q;
  h.SW += h.S3;
  h.S3 -= h.S3;
  h.SW = 0.0;  // to the sub-basin
}

// False when the solver and the hand loop disagree.
bool TimeGR4J() {
  // Starts from default options again, so the settings main made for the first benchmark do not
  // carry over.
  SetOptionStartValues(Options);
  Options.silent_mode = true;
  Options.sol_method = ORDERED_SERIES;
  // The same one-day step is built into HandStep and passed as 1.0 to UnitHydrograph below; all
  // three must agree.
  Options.timestep = 1.0;
  Options.duration = N_DAYS;
  Options.routing = ROUTE_NONE;  // the HRUs are timed, not the channel
  GR4JIndices ix{};
  CModel *pM = BuildGR4JModel(ix);

  // Forcings are drawn before the clock starts, so random numbers cost neither side time and both
  // read identical values. The entry for day n and HRU k is at n * N_HRUS + k.
  std::vector<double> P(static_cast<size_t>(N_DAYS) * N_HRUS), E(P.size());
  std::mt19937 gen(4);
  for (int n = 0; n < N_DAYS; n++) {
    const double season = 1.0 + 0.8 * std::sin(6.2831853 * n / 365.0);
    for (int k = 0; k < N_HRUS; k++) {
      const double wet = std::uniform_real_distribution<double>(0.0, 1.0)(gen);
      // About 40 % of the draws bring rain, at most 25 * 0.4 * 1.8 = 18 mm at the height of the
      // season.
      P[static_cast<size_t>(n) * N_HRUS + k] = wet < 0.4 ? 25.0 * wet * season : 0.0;
      E[static_cast<size_t>(n) * N_HRUS + k] = 2.0 * season;
    }
  }
  std::vector<HandHRU> hand(N_HRUS);
  for (int k = 0; k < N_HRUS; k++) {
    HandHRU &h = hand[k];
    h = HandHRU{};
    const CHydroUnit *pHRU = pM->GetHydroUnit(k);
    // Read back from the model after its Initialize, so the hand loop starts from what the solver
    // really holds. The remaining hand stores start at zero, so the model's must as well.
    h.S0 = pHRU->GetStateVarValue(ix.iS0);
    h.S1 = pHRU->GetStateVarValue(ix.iS1);
  }
  double u1[MAX_CONVOL_STORES], u2[MAX_CONVOL_STORES];
  int N1 = 0, N2 = 0;
  // Computed once and outside the timing, since the ordinates depend only on the two constants and
  // not on the HRU.
  CmvConvolution::UnitHydrograph(CONVOL_GR4J_1, 2.5, 1.0, u1, N1);
  CmvConvolution::UnitHydrograph(CONVOL_GR4J_2, 2.5, 1.0, u2, N2);

  double solver_s = 1e99, hand_s = 1e99;
  double max_diff = 0.0;
  for (int r = 0; r < N_REPEATS; r++) {
    // The solver: each HRU's record of the step, then the step.
    std::vector<std::vector<double>> start(N_HRUS);
    for (int k = 0; k < N_HRUS; k++) {
      const CHydroUnit *pHRU = pM->GetHydroUnit(k);
      // A copy of the full state array, taken before the clock starts, so the next repetition can
      // run from the same start.
      start[k].assign(pHRU->GetStateVarArray(), pHRU->GetStateVarArray() + pM->GetNumStateVars());
    }
    const std::vector<HandHRU> hand_start = hand;
    // One record is reused for every HRU; fields other than precip, PET and OW_PET stay at zero
    // throughout.
    force_struct F;
    ZeroOutForcings(F);
    time_struct tt;
    auto t0 = std::chrono::steady_clock::now();
    for (int n = 0; n < N_DAYS; n++) {
      JulianConvert(static_cast<double>(n), Options.julian_start_day, Options.julian_start_year, tt);
      for (int k = 0; k < N_HRUS; k++) {
        F.precip = P[static_cast<size_t>(n) * N_HRUS + k];
        F.PET = F.OW_PET = E[static_cast<size_t>(n) * N_HRUS + k];
        // Setting the forcings and converting the date fall inside the solver's time, whereas the
        // hand loop takes its forcings straight from the arrays.
        pM->GetHydroUnit(k)->UpdateForcingFunctions(F);
      }
      MassEnergyBalance(pM, Options, tt);
    }
    auto t1 = std::chrono::steady_clock::now();
    // Days outside and HRUs inside, as for the solver, so both sides walk through memory in a
    // comparable way.
    for (int n = 0; n < N_DAYS; n++) {
      for (int k = 0; k < N_HRUS; k++) {
        HandStep(hand[k], P[static_cast<size_t>(n) * N_HRUS + k], E[static_cast<size_t>(n) * N_HRUS + k], u1, N1,
                 u2, N2);
      }
    }
    auto t2 = std::chrono::steady_clock::now();
    solver_s = std::min(solver_s, Seconds(t0, t1));
    hand_s = std::min(hand_s, Seconds(t1, t2));
    for (int k = 0; k < N_HRUS; k++) {
      const CHydroUnit *pHRU = pM->GetHydroUnit(k);
      const HandHRU &h = hand[k];
      // Pond, S2 and SW are not compared: HandStep leaves them empty at the end of each step,
      // apart from rounding.
      const double pairs[][2] = {{pHRU->GetStateVarValue(ix.iS0), h.S0}, {pHRU->GetStateVarValue(ix.iS1), h.S1},
                                 {pHRU->GetStateVarValue(ix.iS3), h.S3}, {pHRU->GetStateVarValue(ix.iGW), h.GW},
                                 {pHRU->GetStateVarValue(ix.iC0), h.C[0]}, {pHRU->GetStateVarValue(ix.iC1), h.C[1]},
                                 {pHRU->GetStateVarValue(ix.iAtm), h.atm}, {pHRU->GetStateVarValue(ix.iAP), h.ap}};
      for (const auto &p : pairs) {
        // Relative for values above 1 and absolute below, so a store close to zero does not blow
        // up a rounding difference. The maximum is kept over all HRUs, stores and repetitions.
        max_diff = std::max(max_diff, std::fabs(p[0] - p[1]) / std::max(1.0, std::fabs(p[1])));
      }
    }
    // Back to the start for the next repetition.
    for (int k = 0; k < N_HRUS; k++) {
      // Only the state values are put back; the forcings are overwritten at each step anyway.
      for (int i = 0; i < pM->GetNumStateVars(); i++) { pM->GetHydroUnit(k)->SetStateVarValue(i, start[k][i]); }
    }
    hand = hand_start;
  }
  const double HRU_steps = static_cast<double>(N_HRUS) * N_DAYS;
  std::printf("\nGR4J-like HRU, %d HRUs, %d daily steps, %d processes, ORDERED_SERIES (min of %d):\n", N_HRUS,
              N_DAYS, pM->GetNumProcesses(), N_REPEATS);
  std::printf("  solver      %8.1f ns per HRU-step\n", solver_s * 1e9 / HRU_steps);
  std::printf("  hand loop   %8.1f ns per HRU-step\n", hand_s * 1e9 / HRU_steps);
  std::printf("  ratio       %8.2f (solver / hand loop); largest relative difference of the stores %.2e\n",
              solver_s / hand_s, max_diff);
  // Leaves room for the rounding of sums taken in a different order, but not for a real difference
  // in the equations.
  const bool same = max_diff < 1e-9;
  if (!same) { std::printf("  FAILED: the solver and the hand loop disagree\n"); }
  pModel = nullptr;
  delete pM;
  return same;
}

}  // namespace

int main(int argc, char **argv) {
  // The sizes must be reduced before TimeRates and TimeGR4J, which build their models and arrays
  // from them.
  if (bench::Smoke(argc, argv)) {
    N_HRUS = 50;
    N_PASSES = 1;
    N_REPEATS = 1;
    N_DAYS = 30;
  }
  bench::CScratchDir scratch("processes");
  SetOptionStartValues(Options);
  Options.silent_mode = true;
  Options.timestep = 1.0;
  Options.duration = 1.0;
  TimeRates();
  // Only a disagreement between solver and hand loop makes the exit code 1; slow timings do not.
  // The smoke run makes the same comparison over fewer HRUs and days.
  return TimeGR4J() ? 0 : 1;
}
