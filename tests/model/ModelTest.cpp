/*
 * Exercises the model from construction to destruction: its table of state variables, look-ups,
 * output times, area-weighted averages, and the messages with which it stops on bad input. Models
 * come from MakeModel, which hands the test a bare one to own, or from ModelBuilder, which
 * assembles sub-basins, HRUs and gauges and keeps ownership of the result. A state variable is
 * addressed by its position in the table, so expected indices follow from the order in which
 * stores were added. One model may exist at a time, so loops let each go before making the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "input/ParseInput.h"
#include "model/HRUGroup.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "output/Diagnostic.h"
#include "properties/AquiferStack.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/TerrainClass.h"
#include "properties/TransientParam.h"
#include "properties/VegetationClass.h"
#include "routing/ChannelXSect.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"
#include "support/FakeModel.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "transport/TransportModel.h"

namespace {

// A process whose connections are given as they stand, bad ones included,
// so that the model's own check is what meets them.
class ConnectionsProcess : public CHydroProcessABC {
 public:
  // A connection from a store to itself is declared in place unless in_place is false.
  explicit ConnectionsProcess(const std::vector<std::pair<int, int>> &connections, bool in_place = true)
      : CHydroProcessABC(FLUSH) {
    // Sizes iFrom and iTo, so it must run before the loop writes to them. An empty list leaves a
    // process with zero connections, which AddProcess accepts.
    DynamicSpecifyConnections(static_cast<int>(connections.size()));
    for (size_t q = 0; q < connections.size(); q++) {
      iFrom[q] = connections[q].first;
      iTo[q] = connections[q].second;
      // An undeclared connection from a store to itself is refused by AddProcess. Passing in_place
      // as false is how RegistrationStops reaches that refusal.
      if (in_place && iFrom[q] == iTo[q]) { DeclareInPlace(static_cast<int>(q)); }  // moves nothing
    }
  }
  // The count is set even with nothing to list, because a caller reads it to learn how many
  // entries were written.
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  // The output array is left as the caller filled it, so this process contributes no change of its
  // own.
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
};

// Moves nothing: for models that only need a process to initialise.
CHydroProcessABC *NoOpProcess(CModel &) { return new ConnectionsProcess({{0, 0}}); }

class ModelTest : public ::testing::Test {
 protected:
  // Runs anew for each test, so a test may edit opts freely, but has to do so before it makes a
  // model that should see the change during construction.
  ModelTest() { SetOptionStartValues(opts); }

  // The model keeps the address of opts, as the GetOptStruct check shows, so opts must outlive it;
  // a pointer local to a test body is gone before the fixture's members are. With the default
  // arguments the table holds six stores: the four fixed ones, then soil layers 0 and 1 at indices
  // 4 and 5.
  std::unique_ptr<CModel> MakeModel(soil_model SM = SOIL_MULTILAYER, int nLayers = 2) {
    return std::make_unique<CModel>(SM, nLayers, opts);
  }

  ScopedOutputDir dir;
  optStruct opts;
};

using ModelDeathTest = ModelTest;

// Pairs (type, layer as GetStateVarLayer counts it) by position.
using Layout = std::vector<std::pair<sv_type, int>>;

// Entry i of the result is the store with index i, so comparing two layouts checks order and count
// as well as content.
Layout LayoutOf(const CModel &m) {
  Layout out;
  for (int i = 0; i < m.GetNumStateVars(); i++) {
    out.emplace_back(m.GetStateVarType(i), m.GetStateVarLayer(i));
  }
  return out;
}

// These hold indices 0 to 3 under each of the soil models tested, which puts the first soil layer
// or the landform store at index 4. Literal indices in the tests below rest on this.
const Layout FIRST_FOUR = {{SURFACE_WATER, 0}, {ATMOSPHERE, 0}, {ATMOS_PRECIP, 0}, {PONDED_WATER, 0}};

Layout FirstFourAnd(const Layout &rest) {
  Layout out = FIRST_FOUR;
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Days count from 0.0 at the start of a year. With a start on day 10 of 2000, day 0.0 of 2001 is
// therefore 366 - 10 = 356 days later.
time_struct Date(int year, double julian_day) {
  time_struct tt;
  tt.year = year;
  tt.julian_day = julian_day;
  return tt;
}

// ---- the state-variable table ------------------------------------------------

TEST_F(ModelTest, ConstructorLaysOutTheFirstStateVariables) {
  struct Row {
    soil_model SM;
    int nLayers;
    Layout expected;
    const char *label;
  };
  const Row rows[] = {
      {SOIL_LUMPED, 1, FirstFourAnd({{LUMPED_LANDFORM, 0}}), "lumped: a landform store and no soil"},
      {SOIL_ONE_LAYER, 1, FirstFourAnd({{SOIL, 0}}), "one layer"},
      {SOIL_TWO_LAYER, 2, FirstFourAnd({{SOIL, 0}, {SOIL, 1}}), "two layers"},
      {SOIL_MULTILAYER, 3, FirstFourAnd({{SOIL, 0}, {SOIL, 1}, {SOIL, 2}}), "three layers"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    // The pointer goes out of scope at the end of each pass, which frees the model before the next
    // row constructs another.
    std::unique_ptr<CModel> m = MakeModel(row.SM, row.nLayers);
    EXPECT_EQ(LayoutOf(*m), row.expected);
    EXPECT_EQ(m->GetNumSoilLayers(), row.nLayers);
    EXPECT_EQ(m->GetNumAquiferLayers(), 0);
    EXPECT_EQ(m->GetNumSnowLayers(), 0);
    // Index 0 is SURFACE_WATER, which serves as lake storage until SetLakeStorage names another
    // store.
    EXPECT_EQ(m->GetLakeStorageIndex(), 0);
    EXPECT_EQ(m->GetUTMZone(), -1);
    EXPECT_EQ(m->GetOptStruct(), &opts);
    EXPECT_NE(m->GetTransportModel(), nullptr);
    // Soil layers and the landform store exclude each other: the lumped model has the second and
    // none of the first, although it still reports one soil layer.
    EXPECT_EQ(m->StateVarExists(SOIL), row.SM != SOIL_LUMPED);
    EXPECT_EQ(m->StateVarExists(LUMPED_LANDFORM), row.SM == SOIL_LUMPED);
  }
}

// A result of -1 means that the pair lies within bounds but is not in the table; a recognised type
// with a layer out of bounds stops the program instead. Soil layer 2 is found at 4 + 2 = 6, and
// layer 99 is the highest that may be asked for.
TEST_F(ModelTest, LookUpsOfTheMultilayerSoil) {
  std::unique_ptr<CModel> m = MakeModel(SOIL_MULTILAYER, 3);
  struct Row {
    sv_type type;
    int layer;
    int expected;
    const char *label;
  };
  const Row rows[] = {
      {SOIL, 2, 6, "last soil layer"},        {SOIL, 0, 4, "first soil layer"},
      {SOIL, -1, 4, "-1 means layer 0"},      {SOIL, 3, -1, "a layer beyond the soil"},
      {SURFACE_WATER, -1, 0, "single layer"}, {SURFACE_WATER, 0, 0, "single layer as layer 0"},
      {SNOW, -1, -1, "absent type"},          {CONSTITUENT_SW, 99, -1, "last cell of the table"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(m->GetStateVarIndex(row.type, row.layer), row.expected);
  }
  EXPECT_EQ(m->GetStateVarIndex(SOIL), 4);
  EXPECT_EQ(m->GetStateVarLayer(6), 2);
  EXPECT_FALSE(m->StateVarExists(SNOW));
}

// The upper limit itself is allowed: 4 fixed stores and 50 layers make 54, and layer 49 sits at 4
// + 49 = 53. One layer more is refused by the constructor.
TEST_F(ModelTest, FiftySoilLayersAreAccepted) {
  std::unique_ptr<CModel> m = MakeModel(SOIL_MULTILAYER, MAX_SOILLAYERS);
  EXPECT_EQ(m->GetNumStateVars(), MAX_SOILLAYERS + 4);
  EXPECT_EQ(m->GetStateVarIndex(SOIL, MAX_SOILLAYERS - 1), MAX_SOILLAYERS + 3);
}

// A pair already in the table is skipped without an error or warning, so several processes can ask
// for the same store. Layer -1 is entered as layer 0, which is why (SNOW, -1) and (SNOW, 0) cannot
// both be added.
TEST_F(ModelTest, AddStateVariablesAppendsOnlyNewStores) {
  struct Row {
    std::vector<std::pair<sv_type, int>> added;
    Layout expected_tail;  // after the model's first six (two soil layers)
    const char *label;
  };
  const Row rows[] = {
      {{{SNOW, -1}, {CANOPY, -1}}, {{SNOW, 0}, {CANOPY, 0}}, "two new stores in order"},
      {{{SNOW, -1}, {SNOW, -1}}, {{SNOW, 0}}, "a pair twice in one call"},
      {{{SOIL, 1}, {SURFACE_WATER, -1}}, {}, "stores of the constructor"},
      {{{SNOW, -1}, {SNOW, 0}}, {{SNOW, 0}}, "(SNOW, -1) and (SNOW, 0) are one store"},
      {{{SNOW, 0}, {SNOW, -1}}, {{SNOW, 0}}, "(SNOW, 0) then (SNOW, -1)"},
      {{{SURFACE_WATER, 0}}, {}, "layer 0 of a single-layer store of the constructor"},
      {{{GROUNDWATER, 0}, {GROUNDWATER, 1}, {GROUNDWATER, 0}},
       {{GROUNDWATER, 0}, {GROUNDWATER, 1}},
       "layers of a multi-layer store"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    std::unique_ptr<CModel> m = MakeModel();
    std::vector<sv_type> types;
    std::vector<int> layers;
    for (const auto &p : row.added) {
      types.push_back(p.first);
      layers.push_back(p.second);
    }
    // types and layers are read in parallel, one pair per position, so both must hold at least the
    // number of elements passed as the count.
    m->AddStateVariables(types.data(), layers.data(), static_cast<int>(types.size()));
    Layout expected = FirstFourAnd({{SOIL, 0}, {SOIL, 1}});
    expected.insert(expected.end(), row.expected_tail.begin(), row.expected_tail.end());
    EXPECT_EQ(LayoutOf(*m), expected);
    EXPECT_EQ(GetNumRecordedErrors(), 0);
    EXPECT_EQ(GetNumRecordedWarnings(), 0);
  }
}

TEST_F(ModelTest, SnowAndAquiferLayers) {
  std::unique_ptr<CModel> m = MakeModel();
  const sv_type snow = SNOW;
  const int single = -1;
  m->AddStateVariables(&snow, &single, 1);  // a single-layer snow first, as a process asks for it
  // Snow layer 0 is already at index 6, so this adds just layers 1 and 2, at 7 and 8. Groundwater
  // then starts at 9, which gives layer 1 index 10.
  m->SetNumSnowLayers(3);
  m->AddAquiferStateVars(2);
  EXPECT_EQ(LayoutOf(*m),
            FirstFourAnd(
                {{SOIL, 0}, {SOIL, 1}, {SNOW, 0}, {SNOW, 1}, {SNOW, 2}, {GROUNDWATER, 0}, {GROUNDWATER, 1}}));
  EXPECT_EQ(m->GetStateVarIndex(SNOW, 2), 8);
  EXPECT_EQ(m->GetStateVarIndex(GROUNDWATER, 1), 10);
  EXPECT_EQ(m->GetNumAquiferLayers(), 2);
  EXPECT_EQ(m->GetNumSnowLayers(), 0);  // set by initialisation, not here

  // Zero layers add nothing. The table therefore still ends at index 10 when the next call runs,
  // and a stray snow store would shift the index checked below.
  m->SetNumSnowLayers(0);
  m->AddAquiferStateVars(MAX_AQUIFER_LAYERS);
  EXPECT_EQ(m->GetNumAquiferLayers(), MAX_AQUIFER_LAYERS);
  // Aquifer layers 0 and 1 exist already, so layers 2 to 9 go to indices 11 to 18; with a limit of
  // ten layers the last is at 11 + 10 - 3 = 18.
  EXPECT_EQ(m->GetStateVarIndex(GROUNDWATER, MAX_AQUIFER_LAYERS - 1), 11 + MAX_AQUIFER_LAYERS - 3);
}

TEST_F(ModelTest, TwoHundredStateVariablesFit) {
  std::unique_ptr<CModel> m = MakeModel(SOIL_MULTILAYER, 2);  // 6 stores
  std::vector<sv_type> types;
  std::vector<int> layers;
  // One type has room for 100 layers, so 194 new stores need two types: CONSTITUENT takes layers 0
  // to 99 and CONSTITUENT_SRC takes 0 to 93. With the six stores of the constructor that makes
  // 200.
  for (int i = 0; static_cast<int>(types.size()) < MAX_STATE_VARS - 6; i++) {
    types.push_back(i < 100 ? CONSTITUENT : CONSTITUENT_SRC);
    layers.push_back(i % 100);
  }
  m->AddStateVariables(types.data(), layers.data(), static_cast<int>(types.size()));
  EXPECT_EQ(m->GetNumStateVars(), MAX_STATE_VARS);
  // Six stores, then 100, then 93 more come before it: 6 + 100 + 93 = 199, the last position of a
  // full table.
  EXPECT_EQ(m->GetStateVarIndex(CONSTITUENT_SRC, 93), MAX_STATE_VARS - 1);
  // A store already held is no 201st.
  m->AddStateVariables(types.data(), layers.data(), 1);
  EXPECT_EQ(m->GetNumStateVars(), MAX_STATE_VARS);
}

// Lake storage is a single index that a later call replaces, while aggregation is a mark kept by
// each HRU group for each state variable. Group names need not be unique, and a mark goes to each
// group whose name matches exactly.
TEST_F(ModelTest, LakeStorageAndAggregatedVariables) {
  ModelBuilder b;
  b.StateVariable(DEPRESSION)
      .SubBasin(1, -1)
      .HRU(1, 1, 1.0)
      .HRU(2, 1, 1.0)
      .HRUGroup("Forest", {1})
      .HRUGroup("FOREST", {2})
      .HRUGroup("Forest", {2})
      .Gauge("G");
  // The builder owns this model, so the test neither deletes it nor uses it after b is gone.
  CModel *m = b.Build();
  const int iDep = m->GetStateVarIndex(DEPRESSION);

  m->SetLakeStorage(DEPRESSION, -1);
  EXPECT_EQ(m->GetLakeStorageIndex(), iDep);

  m->SetAggregatedVariable(DEPRESSION, -1, "Forest");
  EXPECT_TRUE(m->GetHRUGroup(0)->IsAggregatorGroup(iDep));
  EXPECT_FALSE(m->GetHRUGroup(1)->IsAggregatorGroup(iDep)) << "names are compared case-sensitively";
  EXPECT_TRUE(m->GetHRUGroup(2)->IsAggregatorGroup(iDep)) << "every group of the name";
  // Marking DEPRESSION leaves index 0, SURFACE_WATER, unmarked: the mark belongs to one state
  // variable and not to the group as a whole.
  EXPECT_FALSE(m->GetHRUGroup(0)->IsAggregatorGroup(0));

  // An unknown group is passed over, but an unknown state variable stops the program, as
  // RegistrationStops shows. A misspelt group name therefore has no visible effect.
  m->SetAggregatedVariable(SURFACE_WATER, -1, "NoSuchGroup");  // changes nothing, reports nothing
  for (int kk = 0; kk < m->GetNumHRUGroups(); kk++) {
    EXPECT_FALSE(m->GetHRUGroup(kk)->IsAggregatorGroup(0));
  }
  EXPECT_EQ(GetNumRecordedErrors(), 0);
}

// ---- look-ups ------------------------------------------------------------------

TEST_F(ModelTest, LookUpsReportAbsenceByTheirResult) {
  ModelBuilder b;
  b.SubBasin(10, 20)
      .SubBasin(20, -1)
      .SubBasin(10, -1)
      .HRU(7, 20, 1.0)
      .HRU(3, 10, 1.0)
      .HRU(7, 10, 1.0)
      .HRUGroup("FOREST", {7})
      .HRUGroup("Forest", {3})
      .Gauge("Alpha")
      .Gauge("alpha")
      .Gauge("Alpha");
  CModel *m = b.Build();

  struct IndexRow {
    long ID;
    int expected;
    const char *label;
  };
  const IndexRow index_rows[] = {
      {10, 0, "first of two with the ID"},       {20, 1, "second"},
      {-1, -1, "a negative ID marks an outlet"}, {-5, -1, "any negative ID"},
      {30, -2, "an ID no sub-basin has"},        {0, -2, "ID 0 is an ordinary ID"}};
  for (const IndexRow &row : index_rows) {
    SCOPED_TRACE(row.label);
    // The two negative results differ in meaning: -1 comes back for a negative ID, which marks an
    // outlet, and -2 for an ID that should name a sub-basin but does not. Code that tests for -1
    // alone would take the second for a valid index.
    EXPECT_EQ(m->GetSubBasinIndex(row.ID), row.expected);
    // The look-up by ID gives a null pointer in both cases, so the reason for the absence is
    // visible through the index alone.
    EXPECT_EQ(m->GetSubBasinByID(row.ID), row.expected < 0 ? nullptr : m->GetSubBasin(row.expected));
  }

  EXPECT_EQ(m->GetHRUByID(7), m->GetHydroUnit(0)) << "the first HRU with the ID";
  EXPECT_EQ(m->GetHRUByID(3), m->GetHydroUnit(1));
  EXPECT_EQ(m->GetHRUByID(4), nullptr);

  EXPECT_EQ(m->GetHRUGroup("Forest"), m->GetHRUGroup(1));
  EXPECT_EQ(m->GetHRUGroup("FOREST"), m->GetHRUGroup(0));
  EXPECT_EQ(m->GetHRUGroup("forest"), nullptr);
  EXPECT_EQ(m->GetHRUGroup(""), nullptr);

  EXPECT_EQ(m->GetGaugeIndexFromName("Alpha"), 0);
  EXPECT_EQ(m->GetGaugeIndexFromName("alpha"), 1);
  EXPECT_EQ(m->GetGaugeIndexFromName("ALPHA"), -1);
  EXPECT_EQ(m->GetNumGauges(), 3);
}

// Process indices follow the order of AddProcess, and connections keep the order in which they
// were declared.
TEST_F(ModelTest, ProcessesKeepTheirOrderAndConnections) {
  std::unique_ptr<CModel> m = MakeModel();
  m->AddProcess(new ConnectionsProcess({}));  // connected only at initialisation
  m->AddProcess(new ConnectionsProcess({{4, 5}, {5, 0}}));
  m->AddProcess(new ConnectionsProcess({{0, 0}}));
  // Index 5 is the highest a connection may name in this six-store model; RegistrationStops shows
  // that index 6 is refused.
  const int last = m->GetNumStateVars() - 1;
  m->AddProcess(new ConnectionsProcess({{last, 0}}));
  ASSERT_EQ(m->GetNumProcesses(), 4);
  EXPECT_EQ(m->GetNumConnections(0), 0);
  EXPECT_EQ(m->GetNumConnections(1), 2);
  EXPECT_EQ(m->GetProcessType(1), FLUSH);
  // Process 1 was given 4 to 5 and then 5 to 0, so its second source is 5.
  EXPECT_EQ(m->GetProcess(1)->GetFromIndices()[1], 5);
}

// ---- output times --------------------------------------------------------------

TEST_F(ModelTest, OutputTimesCountDaysFromTheStart) {
  opts.julian_start_year = 2000;
  opts.julian_start_day = 10.0;
  opts.duration = 1000.0;
  struct Row {
    time_struct date;
    double expected;  // d
    const char *label;
  };
  // Worked through: day 5 of 2002 is 366 + 365 + 5 - 10 = 726, and day 360 of 1999 is 360 - 365 -
  // 10 = -15. For 2401 a whole cycle and the leap year 2400 have passed: 146097 + 366 - 10 =
  // 146453.
  const Row rows[] = {
      {Date(2000, 10.0), 0.0, "the start itself"},
      {Date(2000, 40.5), 30.5, "same year"},
      {Date(2001, 0.0), 356.0, "across the leap year 2000"},
      {Date(2002, 5.0), 726.0, "two years on"},
      {Date(2002, 294.0), 1015.0, "after the end: appended with a warning"},
      {Date(1999, 360.0), -15.0, "the year before the start"},
      {Date(1998, 100.0), -640.0, "two years before"},
      // Whole 400-year cycles hold 146097 days each.
      {Date(2401, 0.0), 146453.0, "401 years on, 2400 a leap year"},
      {Date(3200, 5.0), 438286.0, "three cycles on"},
      {Date(1599, 0.0), -146472.0, "401 years before"},
      {Date(-1999998000, 0.0), -730485000010.0, "two billion years before"},
  };
  std::unique_ptr<CModel> m = MakeModel();
  std::vector<double> expected;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    // The counters keep growing over the rows, so each row is judged by the difference from the
    // values taken before its call.
    const int errors = GetNumRecordedErrors();
    const int warnings = GetNumRecordedWarnings();
    m->AddModelOutputTime(row.date, opts);
    expected.push_back(row.expected);
    ASSERT_EQ(m->GetOutputTimes().size(), expected.size());
    EXPECT_DOUBLE_EQ(m->GetOutputTimes().back(), row.expected);
    EXPECT_EQ(GetNumRecordedErrors() - errors, row.expected < 0.0 ? 1 : 0);
    EXPECT_EQ(GetNumRecordedWarnings() - warnings, row.expected > opts.duration ? 1 : 0);
    if (row.expected < 0.0) {
      EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
                "ERROR : AddModelOutputTime: Cannot have model output time prior to start of simulation");
    } else if (row.expected > opts.duration) {
      EXPECT_EQ(
          LastLine(dir.ErrorsFilePath()),
          "WARNING : AddModelOutputTime: model output time specified after end of simulation. It will be "
          "ignored");
    }
  }
  // The times are not sorted: the negative ones requested late stay behind larger ones, so code
  // that walks this list cannot assume ascending order.
  EXPECT_EQ(m->GetOutputTimes(), expected) << "kept in order of request";
}

// ---- watershed averages and totals ----------------------------------------------

TEST_F(ModelTest, WatershedAveragesWeightByArea) {
  // The HRUs differ in area, 1 and 3 km2, so a plain mean would give different results: 30 for the
  // soil store where the weighted mean is (10 + 150) / 4 = 40.
  ModelBuilder b;
  b.SoilLayers(1)
      .Process(NoOpProcess)
      .SubBasin(1, -1)
      .SubBasin(2, -1)
      .HRU(1, 1, 1.0)
      .State(SOIL, 0, 10.0)
      .HRU(2, 2, 3.0)
      .State(SOIL, 0, 50.0)
      .Gauge("G");
  CModel *m = b.BuildInitialized();
  ASSERT_DOUBLE_EQ(m->GetWatershedArea(), 4.0);

  EXPECT_DOUBLE_EQ(m->GetAvgStateVar(m->GetStateVarIndex(SOIL)), (10.0 * 1.0 + 50.0 * 3.0) / 4.0);
  // No HRU was given surface water, so the average of index 0 stays at zero.
  EXPECT_DOUBLE_EQ(m->GetAvgStateVar(0), 0.0);

  // Fields not set here enter the averages as zero. F1 has no air density, for example, so the
  // expected average is 1.2 * 3 / 4 = 0.9.
  force_struct F1, F2;
  F1.precip = 8.0;
  F1.snow_frac = 0.5;
  F1.temp_ave = -2.0;
  F1.subdaily_corr = 1.0;
  F1.PET_month_ave = 4.0;
  F2.precip = 4.0;
  F2.snow_frac = 0.0;
  F2.temp_ave = 6.0;
  F2.subdaily_corr = 1.0;
  F2.air_dens = 1.2;
  m->GetHydroUnit(0)->UpdateForcingFunctions(F1);
  m->GetHydroUnit(1)->UpdateForcingFunctions(F2);

  EXPECT_DOUBLE_EQ(m->GetAveragePrecip(), (8.0 + 12.0) / 4.0);
  // Snowfall is precipitation times snow fraction per HRU, averaged afterwards: 8 * 0.5 * 1 / 4 =
  // 1. Multiplying the averaged fields would give 5 * 0.125 = 0.625 instead.
  EXPECT_DOUBLE_EQ(m->GetAverageSnowfall(), 8.0 * 0.5 / 4.0);
  EXPECT_DOUBLE_EQ(m->GetAvgForcing("TEMP_AVE"), (-2.0 + 18.0) / 4.0);
  EXPECT_DOUBLE_EQ(m->GetAvgForcing("PRECIP"), m->GetAveragePrecip());

  const force_struct avg = m->GetAverageForcings();
  EXPECT_DOUBLE_EQ(avg.precip, 5.0);
  // The fraction is weighted by area like the other fields, 0.5 * 1 / 4 = 0.125, and not by
  // precipitation, which would give 4 / 20 = 0.2.
  EXPECT_DOUBLE_EQ(avg.snow_frac, 0.125);
  EXPECT_DOUBLE_EQ(avg.temp_ave, 4.0);
  EXPECT_DOUBLE_EQ(avg.subdaily_corr, 1.0) << "the last value of the record is averaged too";
  EXPECT_DOUBLE_EQ(avg.PET_month_ave, 1.0);
  EXPECT_DOUBLE_EQ(avg.air_dens, 0.9);
  EXPECT_DOUBLE_EQ(avg.wind_vel, 0.0);
}

// Channel volumes are held in m3 per sub-basin, while the total is a depth over the whole
// watershed. The areas add up to 1 km2, or 1,000,000 m2, so 1000 m3 spread over it is 0.001 m.
TEST_F(ModelTest, StorageTotalsOfTheSubBasinsInMillimetres) {
  ModelBuilder b;
  b.Process(NoOpProcess).SubBasin(1, -1).SubBasin(2, -1).HRU(1, 1, 0.25).HRU(2, 2, 0.75).Gauge("G");
  CModel *m = b.BuildInitialized();
  ASSERT_DOUBLE_EQ(m->GetWatershedArea(), 1.0);
  EXPECT_DOUBLE_EQ(m->GetTotalChannelStorage(), 0.0);
  EXPECT_DOUBLE_EQ(m->GetTotalRivuletStorage(), 0.0);

  // Water on its way in the reaches: 400 m3 and 600 m3.
  m->GetSubBasin(0)->SetChannelStorage(400.0);
  m->GetSubBasin(1)->SetChannelStorage(600.0);
  ASSERT_DOUBLE_EQ(m->GetSubBasin(0)->GetChannelStorage() + m->GetSubBasin(1)->GetChannelStorage(), 1000.0);
  EXPECT_DOUBLE_EQ(m->GetTotalChannelStorage(), 1.0) << "1000 m3 over 1 km2 is 1 mm";
}

// ---- model lifetime ------------------------------------------------------------

struct RegistryCounts {
  int soils, vegs, landUses, terrains, profiles, stacks, channels;
};

RegistryCounts CurrentRegistries() {
  return {CSoilClass::GetNumClasses(),    CVegetationClass::GetNumClasses(), CLandUseClass::GetNumClasses(),
          CTerrainClass::GetNumClasses(), CSoilProfile::GetNumProfiles(),    CAquiferStack::GetNumAqStacks(),
          CChannelXSect::GetNumChannelXSects()};
}

// Counts cannot be negative, so a sum of zero means that each registry is empty. The two static
// pointers must be null as well, since the next model can be constructed only after the last has
// let go of them.
void ExpectNothingLeftOf(const char *label) {
  SCOPED_TRACE(label);
  const RegistryCounts c = CurrentRegistries();
  EXPECT_EQ(c.soils + c.vegs + c.landUses + c.terrains + c.profiles + c.stacks + c.channels, 0);
  EXPECT_EQ(CHydroProcessABC::pModel, nullptr);
  EXPECT_EQ(CTransportModel::pTransModel, nullptr);
}

// Each stage adds to the model what the readers add next; deleting after any
// of them must free exactly what exists (checked by the sanitizer build).
TEST_F(ModelTest, DestroyedCleanlyAtEveryStageOfAssembly) {
  using Stage = std::function<void(CModel &)>;
  // Each stage may rely on those before it: sub-basins, for instance, come after the property
  // classes, and the process names stores that the constructor laid out.
  const std::vector<std::pair<const char *, Stage>> stages = {
      {"state variables",
       [](CModel &m) {
         m.SetNumSnowLayers(2);
         m.AddAquiferStateVars(2);
         // Needs the two snow layers set just above; without layer 1 in the table this call would
         // stop the program.
         m.SetLakeStorage(SNOW, 1);
         m.GetTransportModel()->AddConstituent("Tracer");
       }},
      {"processes",
       [](CModel &m) {
         m.AddProcess(new ConnectionsProcess({{4, 0}}));
       }},
      {"property classes",
       [](CModel &) {
         // The returned pointers are dropped on purpose: the objects are counted by their classes'
         // registries, and deleting the model has to empty those again.
         new CSoilClass("SAND");
         new CVegetationClass("GRASS");
         new CLandUseClass("OPEN");
         new CTerrainClass("FLAT");
         new CSoilProfile("PROFILE");
         new CAquiferStack("STACK");
       }},
      {"outputs",
       [](CModel &m) {
         m.AddDiagnostic(new CDiagnostic(DIAG_RMSE));
         m.AddCustomOutput(new CCustomOutput(VAR_STATE_VAR, SURFACE_WATER, 0, "", AVERAGE, DAILY, BY_HRU, "", -1, &m,
                                             *m.GetOptStruct()));
         m.AddModelOutputTime(Date(2000, 3.0), *m.GetOptStruct());
       }},
      {"sub-basins and groups",
       [](CModel &m) {
         const double x[3] = {0.0, 5.0, 10.0}, z[3] = {1.0, 0.0, 1.0}, n[3] = {0.03, 0.03, 0.03};
         // Counted among the registries checked after the delete, so the model's end must remove
         // it although the sub-basin merely receives a pointer to it.
         const CChannelXSect *pChannel = new CChannelXSect("VEE", 3, x, z, n, 0.001);
         CSubBasin *pBasin = new CSubBasin(1, "one", &m, -1, pChannel, 1000.0, PARAM_AUTO, true);
         // The reservoir and the inflow series are reachable through the sub-basin alone, so
         // freeing the sub-basin has to free them too.
         pBasin->AddReservoir(new CReservoir("Pond", 1, RESROUTE_STANDARD, 1000.0, 1.0, 10.0, 1.0, 1000.0, 0.0));
         pBasin->AddInflowHydrograph(new CTimeSeries("INFLOW", "1", 1.0));
         m.AddSubBasin(pBasin);
         m.AddHRUGroup(new CHRUGroup("Empty", 0));
       }},
      {"gauges and series",
       [](CModel &m) {
         CGauge *g = new CGauge("G", 45.0, -80.0, 100.0);
         // The gauge takes charge of its series. The observed series and weights below go straight
         // to the model, and the transient parameter wraps a series of its own, so three different
         // paths of release are covered.
         g->AddTimeSeries(new CTimeSeries("PRECIP", "G", 1.0), PRECIP);
         m.AddGauge(g);
         m.AddObservedTimeSeries(new CTimeSeries("HYDROGRAPH", "1", 2.0));
         m.AddObservedWeightsTS(new CTimeSeries("WEIGHTS", "1", 1.0));
         m.AddTransientParameter(new CTransientParam(new CTimeSeries("MELT_FACTOR", "", 3.0), "MELT_FACTOR",
                                                     CLASS_LANDUSE, "OPEN"));
       }},
  };
  // Runs seven times for six stages: n = 0 deletes a model straight from the constructor, and each
  // later pass repeats the earlier stages before adding one more.
  for (size_t n = 0; n <= stages.size(); n++) {
    const std::string label =
        n == 0 ? std::string("constructor only") : std::string("up to ") + stages[n - 1].first;
    SCOPED_TRACE(label);
    CModel *m = new CModel(SOIL_MULTILAYER, 2, opts);
    for (size_t s = 0; s < n; s++) {
      stages[s].second(*m);
    }
    delete m;
    // Must come after the delete, since the registries and static pointers are cleared by the
    // destructor.
    ExpectNothingLeftOf(label.c_str());
  }
}

// Initialisation gives the model more to release, so the same assembly is destroyed once without
// it and once with it.
TEST_F(ModelTest, DestroyedCleanlyWhenBuiltOrInitialised) {
  for (int initialise = 0; initialise < 2; initialise++) {
    SCOPED_TRACE(initialise ? "initialised" : "as the readers leave it");
    {
      ModelBuilder b;
      b.StateVariable(SNOW)
          .Process(NoOpProcess)
          .SubBasin(1, -1)
          .SubBasin(2, 1)
          .HRU(1, 1, 2.0)
          .HRU(2, 2, 1.0)
          .HRUGroup("All", {1, 2})
          .Gauge("G")
          .Forcing(PRECIP, 2.0);
      CModel *m = initialise ? b.BuildInitialized() : b.Build();
      // The inner block ends here, destroying the builder and its model; the check that follows
      // would otherwise find the registries still filled.
      m->SetAggregatedVariable(SNOW, -1, "All");
    }
    ExpectNothingLeftOf("after the builder");
  }
}

// The static pointers have to follow the living model on each pass. If destruction left the first
// one set, the second construction would stop with the message tested in OneModelPerProcess.
TEST_F(ModelTest, ModelsFollowOneAnother) {
  for (int i = 0; i < 3; i++) {
    std::unique_ptr<CModel> m = MakeModel(SOIL_ONE_LAYER, 1);
    EXPECT_EQ(CHydroProcessABC::pModel, m.get());
    EXPECT_EQ(CTransportModel::pTransModel, m->GetTransportModel());
  }
  EXPECT_EQ(CHydroProcessABC::pModel, nullptr);
}

// ---- stops ---------------------------------------------------------------------

TEST_F(ModelDeathTest, ConstructorRefusesImproperSoilLayerCounts) {
  EXPECT_STOPS_WITH(dir, CModel(SOIL_MULTILAYER, 0, opts),
                    "CModel constructor::improper number of soil layers. SoilModel not specified?");
  EXPECT_STOPS_WITH(dir, CModel(SOIL_MULTILAYER, -3, opts),
                    "CModel constructor::improper number of soil layers. SoilModel not specified?");
  EXPECT_STOPS_WITH(
      dir, CModel(SOIL_MULTILAYER, MAX_SOILLAYERS + 1, opts),
      "CModel constructor::improper number of soil layers. No more than 50 soil layers are allowed");
}

// The refusal comes from the process base class, whose static model pointer is still set by m.
// Destroying m first would let the second construction succeed.
TEST_F(ModelDeathTest, OneModelPerProcess) {
  std::unique_ptr<CModel> m = MakeModel();
  EXPECT_STOPS_WITH(dir, CModel(SOIL_ONE_LAYER, 1, opts),
                    "CHydroProcessABC::SetModel: Cannot specify more than one model in Jendo");
}

TEST_F(ModelDeathTest, RegistrationStops) {
  std::unique_ptr<CModel> m = MakeModel(SOIL_MULTILAYER, 2);
  // Six stores, so valid indices end at 5 and nSV itself is the first index out of range.
  const int nSV = m->GetNumStateVars();
  struct Row {
    std::function<void(CModel &)> action;
    std::string message;
  };
  // The connection rows put the bad index at different places: as the source of a second pair, as
  // a target one past the end, and as a negative target of a second pair. A check of the first
  // connection or of one side alone would miss some of them.
  const Row rows[] = {
      {[](CModel &x) { x.AddHRU(nullptr); }, "CModel::AddHRU: adding NULL HRU"},
      {[](CModel &x) { x.AddHRUGroup(nullptr); }, "CModel::AddHRUGroup: adding NULL HRU Group"},
      {[](CModel &x) { x.AddSubBasin(nullptr); }, "CModel::AddSubBasin: adding NULL SubBasin"},
      {[](CModel &x) { x.AddGauge(nullptr); }, "CModel::AddGauge: adding NULL Gauge"},
      {[](CModel &x) { x.AddTransientParameter(nullptr); },
       "CModel::AddTransientParameter: adding NULL transient parameter"},
      {[](CModel &x) { x.AddObservedTimeSeries(nullptr); },
       "CModel::AddObservedTimeSeries: adding NULL observation time series"},
      {[](CModel &x) { x.AddObservedWeightsTS(nullptr); },
       "CModel::AddObservedWeightsTS: adding NULL observed weights time series"},
      {[](CModel &x) { x.AddDiagnostic(nullptr); }, "CModel::AddDiagnostic: adding NULL diagnostic"},
      {[](CModel &x) { x.AddCustomOutput(nullptr); }, "CModel::AddCustomOutput: adding NULL custom output"},
      {[](CModel &x) { x.AddProcess(nullptr); }, "CModel AddProcess::NULL process"},
      {[](CModel &x) {
         x.AddProcess(new ConnectionsProcess({{4, 0}, {-1, 0}}));
       },
       "CModel AddProcess::improper storage index"},
      {[nSV](CModel &x) {
         x.AddProcess(new ConnectionsProcess({{0, nSV}}));
       },
       "CModel AddProcess::improper storage index"},
      {[](CModel &x) {
         x.AddProcess(new ConnectionsProcess({{0, 0}, {0, -1}}));
       },
       "CModel AddProcess::improper storage index"},
      {[](CModel &x) {
         x.AddProcess(new ConnectionsProcess({{3, 4}, {5, 5}}, false));
       },
       "CModel AddProcess: Flush names SOIL[1] as both the store it moves water from and the store it moves water "
       "to"},
      {[](CModel &x) { x.SetNumSnowLayers(-1); },
       "CModel::SetNumSnowLayers: cannot set negative number of snow layers"},
      {[](CModel &x) { x.AddAquiferStateVars(MAX_AQUIFER_LAYERS + 1); },
       "CModel::AddAquiferStateVars: no more than 10 aquifer layers are allowed"},
      {[](CModel &x) { x.AddAquiferStateVars(-1); },
       "CModel::AddAquiferStateVars: cannot set negative number of aquifer layers"},
      {[](CModel &x) { x.SetLakeStorage(SNOW, -1); }, "CModel::SetLakeStorage: non-existent state variable"},
      {[](CModel &x) { x.SetLakeStorage(SOIL, 2); }, "CModel::SetLakeStorage: non-existent state variable"},
      {[](CModel &x) { x.SetAggregatedVariable(SNOW, -1, "Forest"); },
       "CModel::SetAggregatedVariable: non-existent state variable"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.message);
    EXPECT_STOPS_WITH(dir, row.action(*m), row.message);
  }
  // The refused calls must leave this model's table as it was; the snow and aquifer counts in
  // particular are rejected before any store is added.
  EXPECT_EQ(m->GetNumStateVars(), nSV);
}

TEST_F(ModelDeathTest, StateVariableBoundsAreChecked) {
  std::unique_ptr<CModel> m = MakeModel();
  struct Row {
    // Held as int so that the table can carry values that name no state variable; the cast to
    // sv_type comes just before the call.
    int type;
    int layer;
    const char *add_message;
    const char *lookup_message;
    const char *label;
  };
  const Row rows[] = {
      {NUM_SV_TYPES + 1, -1, "CModel::AddStateVariables: bad type specified",
       "CModel::GetStateVarIndex: bad type specified (44)", "first type past the table and the unrecognised one"},
      {-1, 0, "CModel::AddStateVariables: bad type specified",
       "CModel::GetStateVarIndex: bad type specified (-1)", "negative type"},
      {MAX_STATE_VARS, 0, "CModel::AddStateVariables: bad type specified",
       "CModel::GetStateVarIndex: bad type specified (200)", "type 200"},
      {SNOW, -2, "CModel::AddStateVariables: bad layer index specified",
       "CModel::GetStateVarIndex: bad layer index specified (-2)", "layer below -1"},
      {SOIL, MAX_SV_LAYERS, "CModel::AddStateVariables: bad layer index specified",
       "CModel::GetStateVarIndex: bad layer index specified (100)", "layer 100"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    const sv_type typ = static_cast<sv_type>(row.type);
    // Adding and looking up check their bounds separately and word them differently: the look-up
    // message also gives the offending number.
    EXPECT_STOPS_WITH(dir, m->AddStateVariables(&typ, &row.layer, 1), row.add_message);
    EXPECT_STOPS_WITH(dir, m->GetStateVarIndex(typ, row.layer), row.lookup_message);
  }
  const sv_type bad = static_cast<sv_type>(NUM_SV_TYPES + 1);
  EXPECT_STOPS_WITH(dir, m->GetStateVarIndex(bad), "CModel::GetStateVarIndex: bad type specified (44)");
  // StateVarExists stops with the message of GetStateVarIndex, so it answers through that look-up
  // and shares its limits.
  EXPECT_STOPS_WITH(dir, m->StateVarExists(bad), "CModel::GetStateVarIndex: bad type specified (44)");
  const sv_type unrecognized = UNRECOGNIZED_SVTYPE;
  const int layer = 0;
  // Adding is stricter than asking: the unrecognised type is refused here, whereas a look-up of it
  // merely returns -1.
  EXPECT_STOPS_WITH(dir, m->AddStateVariables(&unrecognized, &layer, 1),
                    "CModel::AddStateVariables: bad type specified");
}

// A reader that meets a word naming no store gets the unrecognised type and
// may ask about it without a guard: it is simply absent.
TEST_F(ModelTest, UnrecognisedTypeIsAbsent) {
  std::unique_ptr<CModel> m = MakeModel();
  EXPECT_FALSE(m->StateVarExists(UNRECOGNIZED_SVTYPE));
  EXPECT_EQ(m->GetStateVarIndex(UNRECOGNIZED_SVTYPE), -1);
  // Layer 100 stops the program for SOIL but gives -1 here, so the unrecognised type has to be
  // dealt with before the layer is checked.
  for (int layer : {-1, 0, 3, MAX_SV_LAYERS}) {
    EXPECT_EQ(m->GetStateVarIndex(UNRECOGNIZED_SVTYPE, layer), -1) << "layer " << layer;
  }
  // Repeats the question through the base class, so that callers holding a CModelABC get the same
  // answer.
  const CModelABC &abstract = *m;
  EXPECT_FALSE(abstract.StateVarExists(UNRECOGNIZED_SVTYPE));
}

// Every HRU's state array is sized when it is built, so a state variable
// added later would lie past the end of every one of them.
TEST_F(ModelDeathTest, StateVariablesCannotBeAddedOnceHRUsExist) {
  ModelBuilder b;
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.Build();
  const int nSV = m->GetNumStateVars();
  const sv_type present = SOIL;
  const int layer0 = 0;
  // The test for a store already held comes before the test for HRUs, so a repeated request stays
  // harmless after assembly.
  m->AddStateVariables(&present, &layer0, 1);
  EXPECT_EQ(m->GetNumStateVars(), nSV) << "a store already held is no addition";
  const char *message = "CModel::AddStateVariables: state variables cannot be added once HRUs exist";
  const sv_type snow = SNOW;
  const int single = -1;
  EXPECT_STOPS_WITH(dir, m->AddStateVariables(&snow, &single, 1), message);
  // The same message appears for snow and aquifer layers because both calls add their stores
  // through AddStateVariables.
  EXPECT_STOPS_WITH(dir, m->SetNumSnowLayers(2), message);
  EXPECT_STOPS_WITH(dir, m->AddAquiferStateVars(1), message);
}

// An HRU built for another set of state variables (another model's) is
// refused before anything reads its states.
TEST_F(ModelDeathTest, InitializeChecksEveryHRUsStateArray) {
  ModelBuilder b;
  b.SoilLayers(2).Process(NoOpProcess).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.Build();
  // Two soil layers give this model the same six stores as the real one, and SNOW makes the
  // seventh. The HRU sizes its states by the model passed to it.
  FakeModel other(2);
  other.AddStateVar(SNOW);  // seven stores, one more than the model's
  CHydroUnit *pHRU = m->GetHydroUnit(0);
  // AddHRU takes the HRU without comparing sizes; the mismatch is found at the start of
  // Initialize, whose message names the HRU by its ID, 2.
  m->AddHRU(new CHydroUnit(&other, 2, 1, 1.0, 0, 0.0, 45.0, -80.0, 0.0, 0.0, HRU_STANDARD,
                           CSoilProfile::StringToSoilProfile("BUILT_PROFILE"), pHRU->GetVegetationClass(), nullptr,
                           nullptr, CLandUseClass::StringToLUClass("BUILT_LU")));
  EXPECT_STOPS_WITH(dir, m->Initialize(opts), "CModel::Initialize: HRU 2 holds 7 state variables, the model 6");
}

TEST_F(ModelDeathTest, TheTwoHundredAndFirstStateVariableStops) {
  std::unique_ptr<CModel> m = MakeModel(SOIL_MULTILAYER, 2);
  // Fills the table to exactly 200 with the same scheme as TwoHundredStateVariablesFit: the first
  // 100 entries keep CONSTITUENT, and the remaining 94 switch to CONSTITUENT_SRC with layers
  // starting again at 0.
  std::vector<sv_type> types(MAX_STATE_VARS - 6, CONSTITUENT);
  std::vector<int> layers;
  for (int i = 0; i < MAX_STATE_VARS - 6; i++) {
    if (i >= 100) {
      types[i] = CONSTITUENT_SRC;
    }
    layers.push_back(i % 100);
  }
  m->AddStateVariables(types.data(), layers.data(), static_cast<int>(types.size()));
  ASSERT_EQ(m->GetNumStateVars(), MAX_STATE_VARS);
  // SNOW is not in the full table, so it needs a 201st position; a store already held would have
  // been accepted.
  const sv_type extra = SNOW;
  const int layer = -1;
  EXPECT_STOPS_WITH(dir, m->AddStateVariables(&extra, &layer, 1),
                    "CModel::AddStateVariables: exceeded maximum number of state variables in model");
}

TEST_F(ModelDeathTest, TheTwoHundredAndFiftyFirstGaugeStops) {
  std::unique_ptr<CModel> m = MakeModel();
  for (int g = 0; g < MAX_GAUGES; g++) {
    m->AddGauge(new CGauge("G" + std::to_string(g), 45.0, -80.0, 0.0));
  }
  // The 250th gauge still fits, which places the stop below at the first one past the limit.
  EXPECT_EQ(m->GetNumGauges(), MAX_GAUGES);
  EXPECT_STOPS_WITH(dir, m->AddGauge(new CGauge("one too many", 45.0, -80.0, 0.0)),
                    "CModel::AddGauge: no more than 250 gauges are allowed");
}

}  // namespace
