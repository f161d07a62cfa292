#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "foundation/UTM.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/TerrainClass.h"
#include "properties/TransientParam.h"
#include "properties/VegetationClass.h"
#include "routing/SubBasin.h"
#include "support/ClassProtocols.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

namespace {

// Sets its connections only when initialised, as the precipitation process
// does: one from each soil layer to surface water.
class ReconnectingProcess : public CHydroProcessABC {
 public:
  explicit ReconnectingProcess(process_type type) : CHydroProcessABC(type) {}
  void Initialize() override {
    const int nLayers = pModel->GetNumSoilLayers();
    DynamicSpecifyConnections(nLayers);
    for (int m = 0; m < nLayers; m++) {
      iFrom[m] = pModel->GetStateVarIndex(SOIL, m);
      iTo[m] = pModel->GetStateVarIndex(SURFACE_WATER);
    }
  }
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
};

CHydroProcessABC *SoilToSurface(CModel &m) {
  return new CmvLinearTest(m.GetStateVarIndex(SOIL, 0), m.GetStateVarIndex(SURFACE_WATER), 0.1, FLUSH);
}

// The smallest model that initialises: one sub-basin, one HRU, one gauge and
// one process.
void Minimal(ModelBuilder &b) {
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G").Forcing(PRECIP, 0.0).Process(SoilToSurface);
}

// Initialise with the progress lines on and keep them.
std::vector<std::string> InitializeAndCapture(CModel &m) {
  Options.silent_mode = false;
  std::ostringstream captured;
  std::streambuf *old = std::cout.rdbuf(captured.rdbuf());
  m.Initialize(Options);
  std::cout.rdbuf(old);
  Options.silent_mode = true;
  std::vector<std::string> lines;
  std::istringstream in(captured.str());
  for (std::string line; std::getline(in, line);) { lines.push_back(line); }
  return lines;
}

const std::vector<std::string> kProgressLines = {
    "  Generating Gauge Interpolation Weights...",
    "  Calculating basin & watershed areas...",
    "  Calculating routing network topology...",
    "  Initializing Basins, calculating watershed area, setting initial flow conditions...",
    "  Calculating initial system water storage...",
    "  Writing Output File Headers...",
};

}  // namespace

// ---- structural checks ---------------------------------------------------

// The first failing check names the fault, so the checks' order decides the
// message when several things are missing at once.
TEST(ModelInitializeDeathTest, StructuralChecksInOrder) {
  struct Case {
    std::function<void(ModelBuilder &)> build;
    const char *message;
    const char *label;
  };
  const Case cases[] = {
      {[](ModelBuilder &) {}, "CModel::Initialize: Must have at least one SubBasin", "empty model"},
      {[](ModelBuilder &b) { b.HRU(1, 1, 1.0).Gauge("G").Process(SoilToSurface); },
       "CModel::Initialize: Must have at least one SubBasin", "no sub-basin, all else present"},
      {[](ModelBuilder &b) { b.SubBasin(1, -1).Gauge("G").Process(SoilToSurface); },
       "CModel::Initialize: Must have at least one hydrologic unit", "no HRU"},
      {[](ModelBuilder &b) { b.SubBasin(1, -1).HRU(1, 1, 1.0).Process(SoilToSurface); },
       "CModel::Initialize: Must have at least one meteorological gauge station", "no gauge"},
      {[](ModelBuilder &b) { b.SubBasin(1, -1).HRU(1, 1, 1.0).HRU(1, 1, 1.0).Gauge("G"); },
       "CModel::Initialize: must have at least one hydrological process included in model",
       "no process, before the duplicate HRU"},
      {[](ModelBuilder &b) {
         Minimal(b);
         b.SubBasin(2, -1).SubBasin(1, -1).HRU(1, 2, 1.0);
       },
       "CModel::Initialize: non-unique basin identifier found: two sub-basins have ID 1",
       "first and third sub-basin share an ID"},
      {[](ModelBuilder &b) {
         Minimal(b);
         b.HRU(2, 1, 1.0).HRU(3, 1, 1.0).HRU(2, 1, 1.0);
       },
       "CModel::Initialize: non-unique HRU identifier found: two HRUs have ID 2", "second and fourth HRU share an ID"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    c.build(b);
    EXPECT_STOPS_WITH(dir, b.BuildInitialized(), c.message);
  }
}

// The orographic correction check comes last: it stops only a model that
// passed everything else, and two gauges satisfy it.
TEST(ModelInitializeDeathTest, OroTempCorrectionUBCWM2NeedsTwoGauges) {
  ScopedOutputDir dir;
  {
    ModelBuilder b;
    Minimal(b);
    Options.orocorr_temp = OROCORR_UBCWM2;
    EXPECT_STOPS_WITH(
        dir, b.BuildInitialized(),
        "CModel::Initialize: at least 2 gauges necessary to use :OroTempCorrect method OROCORR_UBCWM2");
  }
  {
    ModelBuilder b;
    Minimal(b);
    b.Gauge("G2").Elevation(500.0).Forcing(PRECIP, 0.0);
    Options.orocorr_temp = OROCORR_UBCWM2;
    CModel *m = b.BuildInitialized();
    EXPECT_EQ(m->GetNumGauges(), 2);
  }
}

// The process table is built in step 16, after gauges, routing and initial
// flows: a fault there comes first, and the group condition stops the run
// before the output headers.
TEST(ModelInitializeDeathTest, HRUGroupConditionStopsAfterTheBasinsAreSetUp) {
  auto grouped = [](ModelBuilder &b) {
    b.Process([](CModel &m) {
      CHydroProcessABC *p = SoilToSurface(m);
      p->AddCondition(BASIS_HRU_GROUP, COMPARE_IS, "Forest");
      return p;
    });
  };
  {
    ScopedOutputDir dir;
    ModelBuilder b;
    Minimal(b);
    grouped(b);
    b.SubBasin(2, 99).HRU(2, 2, 1.0);
    EXPECT_STOPS_WITH(dir, b.BuildInitialized(),
                      "CModel::InitializeRoutingNetwork: downstream basin ID not found: sub-basin 2 drains into 99, "
                      "which no sub-basin has");
  }
  {
    ScopedOutputDir dir;
    ModelBuilder b;
    Minimal(b);
    grouped(b);
    Options.orocorr_temp = OROCORR_UBCWM2;  // checked later, so it is not the message
    const std::string out = dir.Path() + "stdout.txt";
    auto initialize_printing = [&] {
      CModel *m = b.Build();
      if (std::freopen(out.c_str(), "w", stdout) == nullptr) { std::_Exit(3); }
      Options.silent_mode = false;
      m->Initialize(Options);
    };
    EXPECT_STOPS_WITH(dir, initialize_printing(), "CHydroProcessABC::ShouldApply:BASIS_HRU_GROUP");
    const std::vector<std::string> printed = ReadLines(out);
    const std::vector<std::string> before(kProgressLines.begin(), kProgressLines.end() - 1);
    ASSERT_GE(printed.size(), before.size());
    EXPECT_EQ(std::vector<std::string>(printed.begin(), printed.begin() + before.size()), before);
    for (const std::string &line : printed) { EXPECT_NE(line, kProgressLines.back()); }
  }
}

TEST(ModelInitializeTest, ProgressLinesFollowSilentMode) {
  ScopedOutputDir dir;
  {
    ModelBuilder b;
    Minimal(b);
    EXPECT_EQ(InitializeAndCapture(*b.Build()), kProgressLines);
  }
  {
    ModelBuilder b;
    Minimal(b);
    CModel *m = b.Build();
    std::ostringstream captured;
    std::streambuf *old = std::cout.rdbuf(captured.rdbuf());
    m->Initialize(Options);  // the builder runs silent
    std::cout.rdbuf(old);
    EXPECT_EQ(captured.str(), "");
  }
}

// ---- steps 2 to 6: snow layers, connections, balance tables, UTM zone -----

// A process that sets its connections in Initialize counts with its final
// number; the precipitation process is the reader's to initialise, so its
// Initialize is not called again.
TEST(ModelInitializeTest, ConnectionsAreCountedAfterTheProcessesAreInitialized) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.SoilLayers(3).SubBasin(1, -1).HRU(1, 1, 1.0).HRU(2, 1, 2.0).Gauge("G");
  b.Process(SoilToSurface)
      .Process([](CModel &) { return new ReconnectingProcess(INFILTRATION); })
      .Process([](CModel &) { return new ReconnectingProcess(PRECIPITATION); });
  CModel *m = b.Build();
  ASSERT_EQ(m->GetProcess(1)->GetNumConnections(), 0);
  m->Initialize(Options);

  EXPECT_EQ(m->GetProcess(1)->GetNumConnections(), 3);
  EXPECT_EQ(m->GetProcess(2)->GetNumConnections(), 0);
  EXPECT_EQ(m->GetTotalConnections(), 1 + 3 + 0);
  ASSERT_EQ(m->aCumulativeBal.size(), 2u);
  ASSERT_EQ(m->aFlowBal.size(), 2u);
  ASSERT_EQ(m->aCumulativeBal.columns(), 4u);
  ASSERT_EQ(m->aFlowBal.columns(), 4u);
  for (int k = 0; k < 2; k++) {
    EXPECT_EQ(std::vector<double>(m->aCumulativeBal[k], m->aCumulativeBal[k] + 4), std::vector<double>(4, 0.0));
    EXPECT_EQ(std::vector<double>(m->aFlowBal[k], m->aFlowBal[k] + 4), std::vector<double>(4, 0.0));
  }
  EXPECT_EQ(m->GetCumulativeInput(), 0.0);
  EXPECT_EQ(m->GetCumulativeOutflow(), 0.0);
  EXPECT_EQ(m->GetCumulativeEnergyGain(), 0.0);
  EXPECT_EQ(m->GetCumulativeEnergyLoss(), 0.0);
}

TEST(ModelInitializeTest, OneSnowLayerWhenTheModelHoldsSnow) {
  ScopedOutputDir dir;
  for (bool snow : {false, true}) {
    SCOPED_TRACE(snow ? "with SNOW" : "without SNOW");
    ModelBuilder b;
    Minimal(b);
    if (snow) { b.StateVariable(SNOW); }
    CModel *m = b.BuildInitialized();
    EXPECT_EQ(m->GetNumSnowLayers(), snow ? 1 : 0);
  }
}

// The zone of the area-weighted mean longitude; HRUs and gauges then carry
// UTM coordinates in that zone.
TEST(ModelInitializeTest, UTMZoneOfTheAreaWeightedLongitude) {
  struct Case {
    std::vector<std::pair<double, double>> HRUs;  // longitude, area km2
    int zone;
    const char *label;
  };
  const Case cases[] = {
      {{{-120.0, 1.0}, {-114.0, 2.0}}, 11, "mean -116"},
      {{{3.0, 1.0}}, 31, "one HRU at 3"},
      {{{-180.0, 1.0}}, 1, "one HRU at -180"},
      {{{-120.0, 3.0}, {-108.0, 1.0}}, 11, "mean -117 by area, not -114 by count"},
  };
  ScopedOutputDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ModelBuilder b;
    b.SubBasin(1, -1).Gauge("G").At(50.0, c.HRUs[0].first).Process(SoilToSurface);
    for (size_t k = 0; k < c.HRUs.size(); k++) {
      b.HRU(static_cast<int>(k) + 1, 1, c.HRUs[k].second).At(50.0, c.HRUs[k].first);
    }
    CModel *m = b.BuildInitialized();
    EXPECT_EQ(m->GetUTMZone(), c.zone);

    double x = 0.0, y = 0.0;
    LatLonToUTMXY(50.0, c.HRUs[0].first, c.zone, x, y);
    EXPECT_DOUBLE_EQ(m->GetHydroUnit(0)->GetCentroid().UTM_x, x);
    EXPECT_DOUBLE_EQ(m->GetHydroUnit(0)->GetCentroid().UTM_y, y);
    EXPECT_DOUBLE_EQ(m->GetGauge(0)->GetLocation().UTM_x, x);
  }
}

// ---- steps 11 to 16: areas, storage, which process applies where --------

TEST(ModelInitializeTest, AreasAndInitialWaterStorage) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.StateVariable(SNOW).StateVariable(SNOW_DEPTH).SubBasin(1, 2).SubBasin(2, -1);
  b.HRU(1, 1, 1.0).State(SOIL, 0, 10.0).State(ATMOS_PRECIP, -1, -20.0);
  b.HRU(2, 2, 3.0).State(SOIL, 0, 50.0).State(SOIL, 1, 4.0).State(SNOW, -1, 8.0).State(SNOW_DEPTH, -1, 300.0);
  b.Gauge("G").Process(SoilToSurface);
  CModel *m = b.BuildInitialized();

  EXPECT_DOUBLE_EQ(m->GetWatershedArea(), 4.0);
  EXPECT_DOUBLE_EQ(m->GetSubBasin(0)->GetBasinArea(), 1.0);
  EXPECT_DOUBLE_EQ(m->GetSubBasin(1)->GetDrainageArea(), 4.0);
  // The atmospheric stores hold water in this count; a snow depth does not.
  EXPECT_DOUBLE_EQ(m->GetInitialWaterStorage(), (10.0 - 20.0 + 3.0 * (50.0 + 4.0 + 8.0)) / 4.0);
}

// The model takes the HRUs' states and forcing records into blocks of its
// own, at each initialisation: each HRU keeps what it held, and its own.
TEST(ModelInitializeTest, HRUsKeepTheirStatesAndForcingsInTheModelsBlocks) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.SubBasin(1, -1).Gauge("G").Forcing(PRECIP, 0.0).Process(SoilToSurface);
  for (int k = 0; k < 3; k++) { b.HRU(k + 1, 1, 1.0).State(SOIL, 0, 10.0 * (k + 1)); }
  CModel *m = b.Build();
  for (int k = 0; k < 2; k++) {  // the third keeps the cleared record
    force_struct F;
    F.precip = 1.0 + k;
    F.potential_melt = 0.5 * k;
    m->GetHydroUnit(k)->UpdateForcingFunctions(F);
  }
  const int iSoil = m->GetStateVarIndex(SOIL, 0);
  for (int pass = 0; pass < 2; pass++) {
    SCOPED_TRACE(pass);
    m->Initialize(Options);
    for (int k = 0; k < 3; k++) {
      SCOPED_TRACE(k);
      const CHydroUnit &h = *m->GetHydroUnit(k);
      EXPECT_EQ(h.GetStateVarValue(iSoil), 10.0 * (k + 1));
      EXPECT_EQ(h.GetForcingFunctions()->precip, k < 2 ? 1.0 + k : 0.0);
      EXPECT_EQ(h.GetForcingFunctions()->potential_melt, k < 2 ? 0.5 * k : 0.0);
    }
  }
  force_struct F;
  F.precip = 7.0;
  m->GetHydroUnit(2)->UpdateForcingFunctions(F);
  EXPECT_EQ(m->GetHydroUnit(1)->GetForcingFunctions()->precip, 2.0);
  EXPECT_EQ(m->GetHydroUnit(2)->GetForcingFunctions()->precip, 7.0);
}

// The soil's own porosity, which nothing requires here, sets the layers'
// capacity: 0.5 m at 0.4, not the texture's estimate of 0.4386.
TEST(ModelInitializeTest, LayerCapacityFollowsTheGivenPorosity) {
  ScopedOutputDir dir;
  ModelBuilder b;
  Minimal(b);
  b.SoilLayers(2).LayerThickness(0.5);
  CModel *m = b.BuildInitialized();
  const CHydroUnit *pHRU = m->GetHydroUnit(0);
  for (int layer = 0; layer < 2; layer++) {
    EXPECT_DOUBLE_EQ(pHRU->GetSoilCapacity(layer), 200.0) << "layer " << layer;
  }
}

TEST(ModelInitializeTest, ProcessesApplyWhereTheirConditionsHold) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.SubBasin(1, -1).HRU(1, 1, 1.0).HRU(2, 1, 1.0, HRU_LAKE).HRU(3, 1, 1.0, HRU_GLACIER).Gauge("G");
  b.Process(SoilToSurface).Process([](CModel &m) {
    CHydroProcessABC *p = SoilToSurface(m);
    p->AddCondition(BASIS_HRU_TYPE, COMPARE_IS, "LAKE");
    return p;
  });
  CModel *m = b.BuildInitialized();

  time_struct tt;
  JulianConvert(0.0, Options.julian_start_day, Options.julian_start_year, tt);
  int iFrom[MAX_CONNECTIONS], iTo[MAX_CONNECTIONS], n = -1;
  double rates[MAX_CONNECTIONS];
  const bool expected[2][3] = {{true, true, true}, {false, true, false}};
  for (int j = 0; j < 2; j++) {
    for (int k = 0; k < 3; k++) {
      SCOPED_TRACE("process " + std::to_string(j) + ", HRU " + std::to_string(k));
      const CHydroUnit *pHRU = m->GetHydroUnit(k);
      EXPECT_EQ(m->ApplyProcess(j, pHRU->GetStateVarArray(), pHRU, Options, tt, iFrom, iTo, n, rates),
                expected[j][k]);
      EXPECT_EQ(n, 1);
    }
  }
}

TEST(ModelInitializeTest, OutputTimesAreSorted) {
  ScopedOutputDir dir;
  ModelBuilder b;
  Minimal(b);
  CModel *m = b.Build();
  for (double t : {7.0, 2.0, 9.0, 2.0, 0.0}) {
    time_struct tt;
    JulianConvert(t, Options.julian_start_day, Options.julian_start_year, tt);
    m->AddModelOutputTime(tt, Options);
  }
  m->Initialize(Options);
  EXPECT_EQ(m->GetOutputTimes(), (std::vector<double>{0.0, 2.0, 2.0, 7.0, 9.0}));
}

// ---- the per-step operations ---------------------------------------------

// Model time is a running sum of hourly steps, which soon falls short of
// n/24 by more than any fixed epsilon; the step index must still be n, so
// the parameter takes the value of its own step.
TEST(ModelInitializeTest, TransientParameterFollowsItsStepWithHourlySteps) {
  ScopedOutputDir dir;
  const double dt = 1.0 / 24.0;
  const int nSteps = 24 * 60;
  ModelBuilder b;
  Minimal(b);
  b.Timestep(dt).Duration(nSteps * dt);
  CModel *m = b.Build();
  std::vector<double> values(nSteps);
  for (int n = 0; n < nSteps; n++) { values[n] = 1.0 + 0.001 * n; }
  m->AddTransientParameter(new CTransientParam(new CTimeSeries("HBV_BETA", "", "", Options.julian_start_day,
                                                               Options.julian_start_year, dt, values, true),
                                               "HBV_BETA", CLASS_SOIL, "BUILT_SOIL"));
  m->Initialize(Options);
  const CSoilClass *pSoil = CSoilClass::StringToSoilClass("BUILT_SOIL");
  ASSERT_NE(pSoil, nullptr);

  time_struct tt;
  double t = 0.0;
  int truncated_wrong = 0;  // steps whose index plain truncation would miss
  for (int n = 0; n < nSteps; n++, t += dt) {
    SCOPED_TRACE("step " + std::to_string(n));
    tt.model_time = t;
    m->UpdateTransientParams(Options, tt);
    ASSERT_DOUBLE_EQ(pSoil->GetSoilStruct()->HBV_BETA, values[n]);
    if (static_cast<int>((t + 1e-12) / dt) != n) { truncated_wrong++; }
  }
  EXPECT_GT(truncated_wrong, 0) << "the hourly sum should drift below n/24";
}

// Every owner kind: initialisation finds each parameter's class, and each
// step writes the step's value into that class's record and no other.
TEST(ModelInitializeTest, TransientParametersOfEveryOwnerKind) {
  struct Row {
    class_type owner;
    const char *name;
    const char *class_name;
    double first;  // value of step 0; step n gives first + n
    std::function<double()> current;
  };
  const Row rows[] = {
      {CLASS_SOIL, "HBV_BETA", "BUILT_SOIL", 1.0,
       [] { return CSoilClass::StringToSoilClass("BUILT_SOIL")->GetSoilProperty("HBV_BETA"); }},
      {CLASS_VEGETATION, "MAX_CAPACITY", "BUILT_VEG", 10.0,
       [] { return CVegetationClass::StringToVegClass("BUILT_VEG")->GetVegetationProperty("MAX_CAPACITY"); }},
      {CLASS_LANDUSE, "MELT_FACTOR", "built_lu", 20.0,
       [] { return CLandUseClass::StringToLUClass("BUILT_LU")->GetSurfaceProperty("MELT_FACTOR"); }},
      {CLASS_TERRAIN, "DRAINAGE_DENSITY", "BUILT_TERRAIN", 30.0,
       [] { return CTerrainClass::StringToTerrainClass("BUILT_TERRAIN")->GetTerrainProperty("DRAINAGE_DENSITY"); }},
      {CLASS_GLOBAL, "SNOW_SWI", "", 40.0,
       [] { return CGlobalParams::GetGlobalProperty(*CGlobalParams::GetParams(), "SNOW_SWI"); }},
  };
  ScopedOutputDir dir;
  const int nSteps = 3;
  ModelBuilder b;
  Minimal(b);
  b.Duration(nSteps);
  MakeTerrainClass("BUILT_TERRAIN");  // the registry owns it; the model destroys it
  CModel *m = b.Build();
  for (const Row &row : rows) {
    std::vector<double> values;
    for (int n = 0; n < nSteps; n++) { values.push_back(row.first + n); }
    m->AddTransientParameter(new CTransientParam(new CTimeSeries(row.name, "", "", Options.julian_start_day,
                                                                 Options.julian_start_year, 1.0, values, true),
                                                 row.name, row.owner, row.class_name));
  }
  m->Initialize(Options);

  time_struct tt;
  for (int n = 0; n < nSteps; n++) {
    tt.model_time = n;
    m->UpdateTransientParams(Options, tt);
    for (const Row &row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", step " + std::to_string(n));
      EXPECT_EQ(row.current(), row.first + n);
    }
  }
}

namespace {
// One time-varying parameter per row, its series starting with the model
// and sampled at the interval given (d).
struct TransientRow {
  const char *name;
  class_type owner;
  const char *class_name;
  const std::vector<double> &values;
};
void AddTransientParameters(CModel &m, double interval, const std::vector<TransientRow> &rows) {
  for (const TransientRow &r : rows) {
    CTimeSeries *series = new CTimeSeries(r.name, "", "", Options.julian_start_day, Options.julian_start_year,
                                          interval, r.values, true);
    m.AddTransientParameter(new CTransientParam(series, r.name, r.owner, r.class_name));
  }
}
}  // namespace

// The capacities that only class parameters change are kept from
// initialisation; a time-varying soil or land-use parameter refreshes them
// in the step it changes. Those that follow the states or the season are
// worked out when asked.
TEST(ModelInitializeTest, CapacitiesFollowTimeVaryingParameters) {
  ScopedOutputDir dir;
  const int nSteps = 3;
  const std::vector<double> dep_max = {12.5, 20.0, 0.0};
  const std::vector<double> porosity = {0.4, 0.3, 0.2};
  ModelBuilder b;
  Minimal(b);
  b.Duration(nSteps).SoilLayers(2).LayerThickness(0.5).LandUse("DEP_MAX", 12.5);
  b.StateVariable(DEPRESSION).StateVariable(SNOW).StateVariable(SNOW_LIQ).StateVariable(CANOPY);
  CModel *m = b.Build();
  AddTransientParameters(*m, 1.0,
                         {{"DEP_MAX", CLASS_LANDUSE, "BUILT_LU", dep_max},
                          {"POROSITY", CLASS_SOIL, "BUILT_SOIL", porosity}});
  m->Initialize(Options);
  CHydroUnit *pHRU = m->GetHydroUnit(0);
  const int iDep = m->GetStateVarIndex(DEPRESSION), iSoil = m->GetStateVarIndex(SOIL, 1);
  const int iSnow = m->GetStateVarIndex(SNOW), iLiquid = m->GetStateVarIndex(SNOW_LIQ);
  auto max = [&](int i, const double *state) { return pHRU->GetStateVarMax(i, state, Options); };
  EXPECT_EQ(max(iDep, pHRU->GetStateVarArray()), 12.5);
  EXPECT_DOUBLE_EQ(max(iSoil, pHRU->GetStateVarArray()), 200.0);

  time_struct tt;
  for (int n = 0; n < nSteps; n++) {
    SCOPED_TRACE("step " + std::to_string(n));
    tt.model_time = n;
    m->UpdateTransientParams(Options, tt);
    EXPECT_EQ(max(iDep, pHRU->GetStateVarArray()), dep_max[n] > 0.0 ? dep_max[n] : ALMOST_INF);
    EXPECT_DOUBLE_EQ(max(iSoil, pHRU->GetStateVarArray()), 1000.0 * 0.5 * porosity[n]);
  }
  // The liquid the pack holds follows the states it is asked with.
  std::vector<double> state(pHRU->GetStateVarArray(), pHRU->GetStateVarArray() + m->GetNumStateVars());
  state[iSnow] = 100.0;
  EXPECT_NEAR(max(iLiquid, state.data()), 5.0, 1e-12);
  state[iSnow] = 40.0;
  EXPECT_NEAR(max(iLiquid, state.data()), 2.0, 1e-12);
}

// The derived canopy values the classes and the date decide are made once
// for the HRUs that share their classes, and once a day; each HRU still holds
// exactly what it would derive itself, and a time-varying vegetation or
// land-use parameter reaches it in the step it changes, within a day too.
// The conductances follow each HRU's forcings at every step where an
// estimate reads them; elsewhere they are not computed.
TEST(ModelInitializeTest, DerivedCanopyValuesFollowTheDateAndTimeVaryingParameters) {
  const struct {
    evap_method evaporation;
    bool conductances_read;
  } cases[] = {{PET_PENMAN_MONTEITH, true}, {PET_HARGREAVES_1985, false}};
  const int nSteps = 6;  // three days of half-day steps
  const std::vector<double> max_lai = {4.0, 4.0, 2.0, 3.0, 3.0, 3.0};
  const std::vector<double> sparseness = {0.0, 0.5, 0.5, 0.5, 0.2, 0.2};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.conductances_read ? "conductances read" : "conductances not read");
    ScopedOutputDir dir;
    ModelBuilder b;
    Minimal(b);
    b.Timestep(0.5).Duration(nSteps * 0.5).HRU(2, 1, 3.0).At(50.0, -80.0);
    b.Vegetation("MAX_HEIGHT", 12.0).Vegetation("MAX_LAI", 4.0).Vegetation("MAX_LEAF_COND", 5.0);
    Options.evaporation = c.evaporation;
    Options.julian_start_day = 40.0;  // end of February: the season moves from day to day
    CModel *m = b.Build();
    AddTransientParameters(*m, 0.5,
                           {{"MAX_LAI", CLASS_VEGETATION, "BUILT_VEG", max_lai},
                            {"FOREST_SPARSENESS", CLASS_LANDUSE, "BUILT_LU", sparseness}});
    m->Initialize(Options);

    time_struct tt;
    std::vector<double> lai_before(m->GetNumHRUs(), -1.0);
    for (int n = 0; n < nSteps; n++) {
      SCOPED_TRACE("step " + std::to_string(n));
      JulianConvert(0.5 * n, Options.julian_start_day, Options.julian_start_year, tt);
      m->UpdateTransientParams(Options, tt);
      for (int k = 0; k < m->GetNumHRUs(); k++) {
        force_struct F;
        ZeroOutForcings(F);
        F.temp_ave = 5.0 + 3.0 * n + k;
        F.SW_radia = 10.0 + n;
        F.rel_humidity = 0.6;
        F.air_dens = 1.2;
        F.air_pres = 100.0;
        m->GetHydroUnit(k)->UpdateForcingFunctions(F);
      }
      m->RecalculateHRUDerivedParams(Options, tt);
      for (int k = 0; k < m->GetNumHRUs(); k++) {
        const CHydroUnit *pHRU = m->GetHydroUnit(k);
        const veg_var_struct &held = *pHRU->GetVegVarProps();
        veg_var_struct own = held;
        CVegetationClass::RecalculateCanopyParams(own, pHRU, m, tt, Options);
        CVegetationClass::RecalculateRootParams(own, pHRU, m, tt, Options);
        if (!c.conductances_read) {
          EXPECT_EQ(held.canopy_conductance, 0.0);
          own.leaf_conductance = held.leaf_conductance;
          own.canopy_conductance = held.canopy_conductance;
        }
        EXPECT_EQ(std::memcmp(&own, &held, sizeof own), 0) << "HRU " << k << ": lai " << held.lai << ", own "
                                                             << own.lai;
        EXPECT_DOUBLE_EQ(held.lai, (1.0 - sparseness[n]) * max_lai[n] *
                                       InterpolateMo(pHRU->GetVegetationProps()->RELATIVE_LAI, tt, Options));
        if (n > 0 && (max_lai[n] != max_lai[n - 1] || sparseness[n] != sparseness[n - 1])) {
          EXPECT_NE(held.lai, lai_before[k]) << "the parameter changed in this step";
        }
        lai_before[k] = held.lai;
      }
    }
  }
}

// A soil store past the HRUs' layers holds nothing to cache: initialisation
// goes on, and asking its capacity names the missing layer (the third soil
// store counts as layer 2, whatever layer it was registered with).
TEST(ModelInitializeDeathTest, SoilStorePastTheLayersStopsWhenAsked) {
  ScopedOutputDir dir;
  ModelBuilder b;
  Minimal(b);
  b.SoilLayers(2).StateVariable(SOIL, 3);
  CModel *m = b.BuildInitialized();
  const CHydroUnit *pHRU = m->GetHydroUnit(0);
  EXPECT_STOPS_WITH(dir, pHRU->GetStateVarMax(m->GetStateVarIndex(SOIL, 3), pHRU->GetStateVarArray(), Options),
                    "CHydroUnit::GetSoilCapacity: HRU 1 has no soil layer 2");
}

// Each outlet's volume counts over the whole watershed: two outlets of 100
// and 300 km2 each releasing 1 mm over their own area release 1 mm in all.
TEST(ModelInitializeTest, CumulativeOutflowOfSeveralOutlets) {
  struct Case {
    long down_of_first;   // downstream ID of sub-basin 1 (sub-basin 2 is an outlet)
    double depth_first;   // mm over sub-basin 1's drainage area
    double depth_second;  // mm over sub-basin 2's drainage area
    double expected;      // mm over the watershed
    const char *label;
  };
  const Case cases[] = {
      {-1, 1.0, 1.0, 1.0, "two outlets, 1 mm each"},
      {-1, 2.0, 0.0, 0.5, "only the 100 km2 outlet releases"},
      {-1, 0.0, 2.0, 1.5, "only the 300 km2 outlet releases"},
      {2, 5.0, 1.0, 1.0, "the upstream sub-basin's outflow is not counted"},
  };
  ScopedOutputDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ModelBuilder b;
    b.SubBasin(1, c.down_of_first).SubBasin(2, -1).HRU(1, 1, 100.0).HRU(2, 2, 300.0).Gauge("G");
    b.Process(SoilToSurface);
    CModel *m = b.BuildInitialized();
    const double depths[2] = {c.depth_first, c.depth_second};
    for (int p = 0; p < 2; p++) {
      CSubBasin *pB = m->GetSubBasin(p);
      const double Q =
          depths[p] / MM_PER_METER * pB->GetDrainageArea() * M2_PER_KM2 / (Options.timestep * SEC_PER_DAY);
      pB->UpdateOutflows(&Q, 0.0, Options, true);
      pB->UpdateOutflows(&Q, 0.0, Options, true);  // the outflow at the start of the step as well
    }
    m->IncrementCumOutflow(Options);
    EXPECT_NEAR(m->GetCumulativeOutflow(), c.expected, 1e-12);
    m->IncrementCumOutflow(Options);
    EXPECT_NEAR(m->GetCumulativeOutflow(), 2.0 * c.expected, 1e-12);
  }
}

TEST(ModelInitializeTest, CumulativeInputIsTheWatershedPrecipitation) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.SubBasin(1, -1).HRU(1, 1, 1.0).At(45.0, -80.0).HRU(2, 1, 3.0).At(45.0, -70.0);
  b.Gauge("West").At(45.0, -80.0).Forcing(PRECIP, 8.0).Gauge("East").At(45.0, -70.0).Forcing(PRECIP, 4.0);
  b.Process(SoilToSurface).Timestep(0.5);
  CModel *m = b.BuildInitialized();
  time_struct tt;
  JulianConvert(0.0, Options.julian_start_day, Options.julian_start_year, tt);
  m->UpdateHRUForcingFunctions(Options, tt);
  m->IncrementCumulInput(Options, tt);
  EXPECT_DOUBLE_EQ(m->GetCumulativeInput(), (8.0 * 1.0 + 4.0 * 3.0) / 4.0 * 0.5);
}

// ---- routing network -----------------------------------------------------

TEST(RoutingNetworkTest, UpstreamFirstOrderAndDrainageAreas) {
  ScopedOutputDir dir;
  ModelBuilder b;
  // 4 -> 2 -> 1 <- 3, and 5 alone; listed outlet first.
  b.SubBasin(1, -1).SubBasin(2, 1).SubBasin(3, 1).SubBasin(4, 2).SubBasin(5, -1);
  const double areas[5] = {1.0, 2.0, 4.0, 8.0, 16.0};
  for (int p = 0; p < 5; p++) { b.HRU(p + 1, p + 1, areas[p]); }
  b.Gauge("G").Process(SoilToSurface);
  CModel *m = b.BuildInitialized();

  const int down[5] = {-1, 0, 0, 1, -1};
  const int order[5] = {0, 1, 1, 2, 0};
  const double drainage[5] = {15.0, 10.0, 4.0, 8.0, 16.0};
  for (int p = 0; p < 5; p++) {
    SCOPED_TRACE("sub-basin " + std::to_string(p + 1));
    EXPECT_EQ(m->GetDownstreamBasin(p), down[p]);
    EXPECT_EQ(m->GetBasinOrder(p), order[p]);
    EXPECT_DOUBLE_EQ(m->GetSubBasin(p)->GetDrainageArea(), drainage[p]);
  }
  std::vector<int> routed;
  for (int i = 0; i < 5; i++) { routed.push_back(m->GetOrderedSubBasinIndex(i)); }
  EXPECT_EQ(routed, (std::vector<int>{3, 1, 2, 0, 4}));
}

TEST(RoutingNetworkDeathTest, BadConnectionsStop) {
  struct Case {
    std::vector<std::pair<long, long>> basins;  // ID, downstream ID
    const char *message;
    const char *label;
  };
  const Case cases[] = {
      {{{1, -1}, {2, 2}},
       "CModel::InitializeRoutingNetwork: subbasin empties into itself: circular reference! (sub-basin 2)",
       "drains into itself"},
      {{{1, -1}, {2, 7}},
       "CModel::InitializeRoutingNetwork: downstream basin ID not found: sub-basin 2 drains into 7, which no "
       "sub-basin has",
       "unknown ID"},
      {{{1, 2}, {2, 3}, {3, 1}, {4, -1}},
       "CModel::InitializeRoutingNetwork: exceeded maximum iterations. Circular reference in basin "
       "connections? Sub-basins 1 -> 2 -> 3 -> 1",
       "a loop of three"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    for (const auto &basin : c.basins) {
      b.SubBasin(basin.first, basin.second).HRU(basin.first, basin.first, 1.0);
    }
    b.Gauge("G").Process(SoilToSurface);
    EXPECT_STOPS_WITH(dir, b.BuildInitialized(), c.message);
  }
}

TEST(RoutingNetworkDeathTest, OrderedIndexOutsideTheSubBasins) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.SubBasin(1, -1).SubBasin(2, 1).HRU(1, 1, 1.0).HRU(2, 2, 1.0).Gauge("G").Process(SoilToSurface);
  CModel *m = b.BuildInitialized();
  EXPECT_EQ(m->GetOrderedSubBasinIndex(1), 0);
  for (int place : {-1, 2}) {
    SCOPED_TRACE(place);
    EXPECT_STOPS_WITH(dir, m->GetOrderedSubBasinIndex(place),
                      "CModel::GetOrderedSubBasinIndex: invalid subbasin index");
  }
}

TEST(SubBasinDeathTest, AreaNeedsHRUsWithArea) {
  struct Case {
    std::function<void(ModelBuilder &)> build;
    const char *message;
    const char *label;
  };
  const Case cases[] = {
      {[](ModelBuilder &b) { b.SubBasin(2, -1); },
       "CSubBasin::CalculateBasinArea: one or more subbasins has zero constituent HRUs",
       "a sub-basin without HRUs"},
      {[](ModelBuilder &b) { b.HRU(2, 1, 0.0); },
       "CSubBasin::CalculateBasinArea: one or more HRUs has a negative or zero area", "an HRU of zero area"},
      {[](ModelBuilder &b) { b.HRU(2, 1, -3.0); },
       "CSubBasin::CalculateBasinArea: one or more HRUs has a negative or zero area",
       "an HRU of negative area"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    Minimal(b);
    c.build(b);
    EXPECT_STOPS_WITH(dir, b.BuildInitialized(), c.message);
  }
}

// Without channel routing a reach passes inflow plus lateral inflow on; its
// outlet releases the trapezoid of the last two outflows, and what came in
// and has not left is held in the channel and the catchment.
TEST(SubBasinTest, PassThroughReach) {
  ScopedOutputDir dir;
  ModelBuilder b;
  Minimal(b);
  b.Timestep(0.5);
  CModel *m = b.BuildInitialized();
  CSubBasin &sb = *m->GetSubBasin(0);
  time_struct tt;
  const double T = 0.5 * SEC_PER_DAY;  // s in a step

  const double Q0 = 1.0;
  sb.UpdateOutflows(&Q0, 0.0, Options, true);
  sb.SetInflow(2.0);
  sb.SetLateralInflow(3.0);
  double Qnew[MAX_RIVER_SEGS] = {};
  double stage = -1.0;
  sb.RouteWater(Qnew, stage, Options, tt);
  EXPECT_DOUBLE_EQ(Qnew[0], 5.0);
  sb.UpdateOutflows(Qnew, stage, Options, false);

  EXPECT_EQ(sb.GetNumSegments(), 1);
  EXPECT_DOUBLE_EQ(sb.GetOutflowRate(), 5.0);
  EXPECT_DOUBLE_EQ(sb.GetIntegratedOutflow(0.5), 0.5 * (1.0 + 5.0) * T);
  EXPECT_DOUBLE_EQ(sb.GetChannelStorage() + sb.GetRivuletStorage(),
                   3.0 * T + 0.5 * (2.0 + 0.0) * T - 0.5 * (1.0 + 5.0) * T);
  EXPECT_EQ(sb.GetIntegratedSpecInflow(0.0, 0.5), 0.0);
}

// ---- gauges and forcings -------------------------------------------------

TEST(GaugeWeightsTest, NearestNeighbourAndAverage) {
  ScopedOutputDir dir;
  struct Case {
    interp_method method;
    std::vector<std::vector<double>> weights;  // [HRU][gauge]
    const char *label;
  };
  const Case cases[] = {
      {INTERP_NEAREST_NEIGHBOR, {{1, 0, 0}, {0, 0, 1}, {1, 0, 0}}, "nearest; of two at one place, the first"},
      {INTERP_AVERAGE_ALL,
       {{1 / 3.0, 1 / 3.0, 1 / 3.0}, {1 / 3.0, 1 / 3.0, 1 / 3.0}, {1 / 3.0, 1 / 3.0, 1 / 3.0}},
       "average of all"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ModelBuilder b;
    b.SubBasin(1, -1).Process(SoilToSurface);
    b.HRU(1, 1, 1.0).At(45.0, -80.0).HRU(2, 1, 1.0).At(45.0, -79.0).HRU(3, 1, 1.0).At(45.3, -80.0);
    // Gauges A and B stand at one place.
    b.Gauge("A").At(45.1, -80.0).Gauge("B").At(45.1, -80.0).Gauge("C").At(45.0, -79.1);
    Options.interpolation = c.method;
    CModel *m = b.BuildInitialized();
    for (int k = 0; k < 3; k++) {
      for (int g = 0; g < 3; g++) {
        EXPECT_DOUBLE_EQ(m->GetGaugeWeight(k, g), c.weights[k][g]) << k << "," << g;
      }
    }
  }
}

TEST(GaugeWeightsDeathTest, AMethodOutsideTheEnumerationStops) {
  ScopedOutputDir dir;
  ModelBuilder b;
  Minimal(b);
  Options.interpolation = static_cast<interp_method>(7);  // within the enumeration's range, no method
  EXPECT_STOPS_WITH(dir, b.BuildInitialized(), "CModel::GenerateGaugeWeights: Invalid interpolation method");
}

// Each HRU gets the weighted values of its gauges for the step that starts
// at the model time.
TEST(ForcingUpdateTest, HRUsGetTheWeightedGaugeValuesOfTheStep) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Process(SoilToSurface);
  b.Gauge("A").Forcing(TEMP_AVE, 4.0).Forcing(RAINFALL, 3.0).Forcing(SNOWFALL, 1.0);
  b.Gauge("B").Forcing(TEMP_AVE, 8.0).Forcing(RAINFALL, 1.5).Forcing(SNOWFALL, 0.5);
  Options.interpolation = INTERP_AVERAGE_ALL;
  Options.rainsnow = RAINSNOW_DATA;
  Options.evaporation = PET_DATA;
  CModel *m = b.Build();
  const std::vector<double> pet = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};
  for (int g = 0; g < 2; g++) {
    m->GetGauge(g)->AddTimeSeries(
        new CTimeSeries("PET", "", "", Options.julian_start_day, Options.julian_start_year, 1.0, pet, true),
        PET);
  }
  m->Initialize(Options);

  time_struct tt;
  for (int n : {0, 3, 9}) {
    SCOPED_TRACE(n);
    JulianConvert(n * Options.timestep, Options.julian_start_day, Options.julian_start_year, tt);
    m->UpdateHRUForcingFunctions(Options, tt);
    const force_struct &F = *m->GetHydroUnit(0)->GetForcingFunctions();
    EXPECT_DOUBLE_EQ(F.temp_ave, 6.0);
    EXPECT_DOUBLE_EQ(F.precip, 0.5 * (3.0 + 1.0) + 0.5 * 2.0);
    EXPECT_DOUBLE_EQ(F.snow_frac, 0.5 * 0.25 + 0.5 * 0.25);
    EXPECT_DOUBLE_EQ(F.PET, pet[n]);
    EXPECT_EQ(F.wind_vel, 2.0);
  }
}
