// The transport model: advective connections and compartments, constituent
// state variables and their names, initialisation and its checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "routing/RoutingFixtures.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"
#include "transport/TransportFixtures.h"

namespace {

// Builder layout with two soil layers: SURFACE_WATER 0, ATMOSPHERE 1,
// ATMOS_PRECIP 2, PONDED_WATER 3, SOIL[0] 4, SOIL[1] 5, then the extras.
constexpr int iAP = 2, iPOND = 3, iSOIL0 = 4, iSOIL1 = 5;

// Small models from ModelBuilder check how the transport model is laid out, what it refuses and
// how it starts. Water processes come first, the first constituent fixes the advective connections
// and compartments, and each constituent then adds its own mass stores and advection process.
// Build stops short of initialisation, which suits tests of indices and names; BuildInitialized,
// or a later Initialize, also runs the checks and sums the initial mass. Refusals are read back
// from the errors file, and cases that end the process run as death tests.
class TransportModelTest : public ::testing::Test {
 protected:
  // Holds the errors file that LastLine reads and that EXPECT_STOPS_WITH is given.
  ScopedOutputDir dir;
};
using TransportModelDeathTest = TransportModelTest;

// A connection is advective between two different water stores, never into
// the atmosphere; every connection counts towards the flat column index.
TEST_F(TransportModelTest, AdvectiveConnectionsFollowTheWaterFluxesBetweenWaterStores) {
  // The order of the calls below sets the flat column index: each process takes one column per
  // connection, whether or not the connection is advective.
  ModelBuilder b;
  b.StateVariable(CUM_INFIL);
  Flow(b, PONDED_WATER, -1, SOIL, 0, 1.0);   // column 0: advective
  Flow(b, SOIL, 0, SOIL, 0, 1.0);            // 1: a store onto itself
  Flow(b, SOIL, 0, ATMOSPHERE, -1, 1.0);     // 2: solutes stay behind
  Flow(b, SOIL, 0, CUM_INFIL, -1, 1.0);      // 3: no water store
  // Two connections between the same pair of stores are kept apart, one advective connection each.
  // They take columns 4 and 5, so the next process starts at column 6.
  b.Process([](CModel &) { return new CmvLinearTest(iSOIL0, iSOIL1, 0.1, 2); });  // 4, 5
  Flow(b, ATMOS_PRECIP, -1, PONDED_WATER, -1, 1.0);  // 6
  // The first Constituent call prepares the transport model, so the water processes have to stand
  // above this line to be among its connections.
  Constituent(b, "Tracer");
  Constituent(b, "Salt");
  b.Process([](CModel &m) {  // a water store made after the compartments were fixed
    const sv_type type = DEPRESSION;
    const int layer = -1;
    m.AddStateVariables(&type, &layer, 1);
    const int i = m.GetStateVarIndex(DEPRESSION);
    // From a store onto itself at rate 0, the process moves no water; it is here for the store it
    // creates.
    return new CmvConstantTest(i, i, 0.0);
  });
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  // Build leaves the model uninitialised; the indices are fixed by then, and the checks of
  // Initialize are not wanted here.
  CModel *m = b.Build();
  const CTransportModel *pTM = m->GetTransportModel();

  struct Row {
    int from, to, js;
  };
  // Columns 1, 2 and 3 drop out, so connection q and column js part ways: q = 1 is column 4 and q
  // = 3 is column 6.
  const std::vector<Row> expected = {{iPOND, iSOIL0, 0}, {iSOIL0, iSOIL1, 4}, {iSOIL0, iSOIL1, 5}, {iAP, iPOND, 6}};
  ASSERT_EQ(pTM->GetNumAdvConnections(), static_cast<int>(expected.size()));
  for (int q = 0; q < pTM->GetNumAdvConnections(); q++) {
    SCOPED_TRACE(q);
    EXPECT_EQ(pTM->GetFromWaterIndex(q), expected[q].from);
    EXPECT_EQ(pTM->GetToWaterIndex(q), expected[q].to);
    EXPECT_EQ(pTM->GetJsIndex(q), expected[q].js);
  }

  // Compartments: the water stores in table order; CUM_INFIL is none.
  ASSERT_EQ(pTM->GetNumWaterCompartments(), 6);
  // The six water stores take the first six places of the state variable table, so compartment and
  // table index agree here. That follows from the builder's layout and is no general rule.
  for (int ii = 0; ii < 6; ii++) { EXPECT_EQ(pTM->GetStorWaterIndex(ii), ii); }
  EXPECT_EQ(pTM->GetLayerIndex(0, m->GetStateVarIndex(CUM_INFIL)), -1);
  // A layer is constituent x 6 + compartment: 1 x 6 + 5 = 11 for Salt in the lower soil layer.
  EXPECT_EQ(pTM->GetLayerIndex(1, iSOIL1), 11);
  EXPECT_EQ(pTM->GetLayerIndex(-1, iSOIL1), -1);
  EXPECT_EQ(pTM->GetLayerIndex(0, -1), -1);
  // DEPRESSION holds water but came after the compartments were fixed, so it has no layer.
  EXPECT_EQ(pTM->GetLayerIndex(0, m->GetStateVarIndex(DEPRESSION)), -1);

  // Each constituent: a mass per compartment, its source and its sink.
  for (int c = 0; c < 2; c++) {
    SCOPED_TRACE(c);
    for (int ii = 0; ii < 6; ii++) {
      const int i = pTM->GetStorIndex(c, ii);
      ASSERT_NE(i, -1);
      EXPECT_EQ(m->GetStateVarType(i), CONSTITUENT);
      // The constituents follow one another in blocks of six layers: Tracer has 0 to 5 and Salt 6
      // to 11.
      EXPECT_EQ(m->GetStateVarLayer(i), c * 6 + ii);
    }
    EXPECT_NE(m->GetStateVarIndex(CONSTITUENT_SRC, c), -1);
    EXPECT_NE(m->GetStateVarIndex(CONSTITUENT_SW, c), -1);
    EXPECT_EQ(pTM->GetDecaySinkIndex(c), -1);  // no decay process
  }

  // The advection of the second constituent connects its own masses.
  const CHydroProcessABC *pAdv = m->GetProcess(m->GetNumProcesses() - 2);
  ASSERT_EQ(pAdv->GetProcessType(), ADVECTION);
  const int nA = 4;
  // Three blocks of four connections and a closing one, 13 in all: 0-3 carry mass between stores,
  // 4-7 run from the source to the giving store, 8-11 from the source to the receiving store.
  ASSERT_EQ(pAdv->GetNumConnections(), 3 * nA + 1);
  const int src = m->GetStateVarIndex(CONSTITUENT_SRC, 1);
  for (int q = 0; q < nA; q++) {
    SCOPED_TRACE(q);
    // Layer 6 + water index is Salt's mass in that store. For q = 0 it goes from layer 9, the
    // pond, to layer 10, the upper soil.
    const int Mfrom = m->GetStateVarIndex(CONSTITUENT, 6 + expected[q].from);
    const int Mto = m->GetStateVarIndex(CONSTITUENT, 6 + expected[q].to);
    EXPECT_EQ(pAdv->GetFromIndices()[q], Mfrom);
    EXPECT_EQ(pAdv->GetToIndices()[q], Mto);
    EXPECT_EQ(pAdv->GetFromIndices()[nA + q], src);
    EXPECT_EQ(pAdv->GetToIndices()[nA + q], Mfrom);
    EXPECT_EQ(pAdv->GetFromIndices()[2 * nA + q], src);
    EXPECT_EQ(pAdv->GetToIndices()[2 * nA + q], Mto);
  }
  // The closing connection takes Salt's mass in surface water, layer 1 x 6 + 0, to its own
  // CONSTITUENT_SW store.
  EXPECT_EQ(pAdv->GetFromIndices()[3 * nA], m->GetStateVarIndex(CONSTITUENT, 6));
  EXPECT_EQ(pAdv->GetToIndices()[3 * nA], m->GetStateVarIndex(CONSTITUENT_SW, 1));
}

TEST_F(TransportModelTest, WithoutAdvectiveConnectionsTheAdvectionHasTheSinkConnectionOnly) {
  ModelBuilder b;
  Constituent(b, "Tracer");
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.BuildInitialized();
  EXPECT_EQ(m->GetTransportModel()->GetNumAdvConnections(), 0);
  // With no advective connections, 3 x 0 + 1 leaves the connection from surface water to
  // CONSTITUENT_SW.
  EXPECT_EQ(m->GetProcess(0)->GetNumConnections(), 1);
  // Nothing is compared afterwards; the step has to get through the solver with empty connection
  // blocks.
  TransportStepper(m).Step();
}

TEST_F(TransportModelTest, NamesOfConstituentStoresReadAndWrite) {
  ModelBuilder b;
  Constituent(b, "Nitrate");
  Constituent(b, "Cl");
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.Build();
  const CTransportModel *pTM = m->GetTransportModel();

  struct Row {
    const char *name;
    int layer;
    int expected;
  };
  // A name reads as "!constituent|store", both parts without regard to case, and the layer beside
  // it is the store's own. Soil layer 1 of Nitrate gives 0 x 6 + 5 = 5 and ATMOS_PRECIP of Cl
  // gives 1 x 6 + 2 = 8. A missing "!" or store, an unknown constituent or a layer that does not
  // exist gives -1.
  const std::vector<Row> rows = {
      {"!Nitrate|SOIL", 1, 5},          {"!NITRATE|soil", 0, 4}, {"!cl|SURFACE_WATER", -1, 6},
      {"!Cl|ATMOS_PRECIP", -1, 8},      {"Nitrate|SOIL", 1, -1}, {"!Nitrate", 1, -1},
      {"!Phosphate|SOIL", 1, -1},       {"!Nitrate|SOIL", 7, -1},  // no such soil layer
      {"!Nitrate|SOIL", 150, -1},       // beyond the table's layers
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CTransportModel::GetLayerIndexFromName(row.name, row.layer), row.expected);
  }
  EXPECT_EQ(CTransportModel::GetConstituentIndex("nitrate"), 0);
  EXPECT_EQ(CTransportModel::GetConstituentIndex("CL"), 1);
  EXPECT_EQ(CTransportModel::GetConstituentIndex("Cl2"), -1);
  // This call takes a layer, and 11 lies in the second block of six. GetConstituentTypeName2 below
  // takes the constituent's index instead.
  EXPECT_EQ(CTransportModel::GetConstituentTypeName(11), "Cl");
  EXPECT_EQ(CTransportModel::GetConstituentTypeName2(0), "Nitrate");
  EXPECT_EQ(CTransportModel::GetConstituentLongName(5), "Nitrate in Soil Water[1]");
  EXPECT_EQ(pTM->GetWaterStorIndexFromLayer(11), iSOIL1);
  int c = -1, ii = -1;
  // The inverse of the layer formula: 9 = 1 x 6 + 3.
  pTM->m_to_cj(9, c, ii);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(ii, 3);

  // The registry writes and reads them through these names.
  int layer = 0;
  // Writing uses the constituent layer itself, 10 = 1 x 6 + 4, not the soil layer it stands for.
  EXPECT_EQ(CStateVariable::SVTypeToString(CONSTITUENT, 10), "!Cl[10]");
  // Reading starts from the soil layer in the brackets and hands back the constituent layer
  // through the second argument.
  EXPECT_EQ(CStateVariable::StringToSVType("!cl|soil[0]", layer, true), CONSTITUENT);
  EXPECT_EQ(layer, 10);
  EXPECT_EQ(CStateVariable::GetStateVarUnits(CONSTITUENT), "kg/m2");
}

TEST_F(TransportModelDeathTest, LayerOutsideTheConstituentsStops) {
  ModelBuilder b;
  Constituent(b, "Nitrate");
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  b.Build();
  // One constituent has layers 0 to 5, so 6 is the first one past the end.
  for (int layer : {-1, 6, 99}) {
    SCOPED_TRACE(layer);
    EXPECT_STOPS_WITH(dir, CTransportModel::GetConstituentTypeName(layer),
                      "CTransportModel::LayerIndToConstitData: invalid layer index");
    EXPECT_STOPS_WITH(dir, CTransportModel::GetConstituentLongName(layer),
                      "CTransportModel::LayerIndToConstitData: invalid layer index");
  }
}

// Two constituents of one name would open the same output files; a name
// becomes part of file names, so it may not leave the output directory.
TEST_F(TransportModelTest, RefusedNamesAreRecordedAndAddNothing) {
  struct Row {
    const char *name;
    const char *message;
  };
  const std::vector<Row> rows = {
      {"TRACER",
       "CTransportModel::AddConstituent: a constituent named TRACER is declared already (names are compared "
       "without regard to case); each constituent writes its own output files"},
      {"tracer",
       "CTransportModel::AddConstituent: a constituent named tracer is declared already (names are compared "
       "without regard to case); each constituent writes its own output files"},
      {"a/b",
       "CTransportModel::AddConstituent: the constituent name a/b may not hold \"/\", \"\\\" or \"..\": it "
       "becomes part of output file names"},
      {"a\\b",
       "CTransportModel::AddConstituent: the constituent name a\\b may not hold \"/\", \"\\\" or \"..\": it "
       "becomes part of output file names"},
      {"..",
       "CTransportModel::AddConstituent: the constituent name .. may not hold \"/\", \"\\\" or \"..\": it "
       "becomes part of output file names"},
  };
  ModelBuilder b;
  Constituent(b, "Tracer");
  CModel *m = b.Build();  // no HRUs yet: stores may still be added
  CTransportModel *pTM = m->GetTransportModel();
  // The count of state variables shows that a refused name is turned down before any store is made
  // for it.
  const int nSV = m->GetNumStateVars();
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(pTM->AddConstituent(row.name, false));
    // A refusal is recorded and returns false without ending the process, so the loop can go on
    // with the same model.
    EXPECT_EQ(LastLine(dir.ErrorsFilePath()), std::string("ERROR : ") + row.message);
    EXPECT_EQ(pTM->GetNumConstituents(), 1);
    EXPECT_EQ(m->GetNumStateVars(), nSV);
  }
  EXPECT_TRUE(pTM->AddConstituent("Tracer.2", false));  // one dot is a plain name
}

// Layers 0-99 hold nConstituents x 6 compartments: the 17th constituent does not fit.
TEST_F(TransportModelDeathTest, ConstituentBeyondTheLayerLimitStops) {
  ModelBuilder b;
  // Sixteen constituents fill layers 0 to 95; the seventeenth would need 96 to 101. The
  // constituents are added when Build runs, which is why Build is the statement expected to stop.
  for (int c = 0; c < 17; c++) { Constituent(b, "C" + std::to_string(c)); }
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  EXPECT_STOPS_WITH(dir, b.Build(), "CModel::AddStateVariables: bad layer index specified");
}

TEST_F(TransportModelTest, InitialisationEmptiesDryStoresAndSumsTheInitialMass) {
  ModelBuilder b;
  Constituent(b, "Tracer");
  b.SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, 100.0).State(SOIL, 1, 1e-10);
  b.HRU(2, 1, 3.0).State(SOIL, 0, 50.0).State(SOIL, 1, -2.0).State(PONDED_WATER, -1, 1e-9);
  b.Gauge("G");
  CModel *m = b.Build();
  for (int k = 0; k < 2; k++) {
    // Mass goes into all six compartments, wet or dry, after Build has made the stores and before
    // Initialize. What is left afterwards shows which ones were emptied.
    for (int ii = 0; ii < 6; ii++) { m->GetHydroUnit(k)->SetStateVarValue(m->GetTransportModel()->GetStorIndex(0, ii), 2e-4); }
  }
  m->Initialize(::Options);
  for (int k = 0; k < 2; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Mass(*m, k, 0, SOIL, 0), 2e-4);
    // HRU 1 holds 1e-10 mm here and HRU 2 holds -2 mm; both count as dry and lose their mass.
    EXPECT_EQ(Mass(*m, k, 0, SOIL, 1), 0.0);  // below 1e-9 mm, or negative
    EXPECT_EQ(Mass(*m, k, 0, ATMOS_PRECIP), 0.0);
  }
  EXPECT_EQ(Mass(*m, 1, 0, PONDED_WATER), 2e-4);  // 1e-9 mm is not below
  EXPECT_EQ(Mass(*m, 0, 0, PONDED_WATER), 0.0);
  // kg: (2e-4 x 1 + 2 x 2e-4 x 3) kg/m2-km2 x 1e6 m2/km2
  EXPECT_NEAR(m->GetTransportModel()->GetConstituent(0)->initial_mass, 1400.0, 1e-9);
}

TEST_F(TransportModelTest, DecayCoefficientIsSetByNameAndChecked) {
  ModelBuilder b;
  Constituent(b, "Nitrate");
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.Build();
  CTransportModel *pTM = m->GetTransportModel();
  EXPECT_EQ(pTM->GetConstituentParams(0)->decay_coeff, 0.0);
  // The name is matched without regard to case, as it is when constituents are declared.
  pTM->SetDecayCoefficient("NITRATE", 0.25);
  EXPECT_EQ(pTM->GetConstituentParams(0)->decay_coeff, 0.25);

  struct Row {
    const char *name;
    double k;
    const char *message;
  };
  const std::vector<Row> rows = {
      {"Nitrite", 0.1,
       ":DecayCoefficient command: no constituent named Nitrite (constituents are declared with :Transport in the "
       ".jdi file)"},
      {"Nitrate", -0.1, ":DecayCoefficient command: the decay coefficient of Nitrate must not be negative (-0.1 given)"},
  };
  // Both bad calls are recorded and return; the 0.25 set above has to survive them.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    pTM->SetDecayCoefficient(row.name, row.k);
    EXPECT_EQ(LastLine(dir.ErrorsFilePath()), std::string("ERROR : ") + row.message);
    EXPECT_EQ(pTM->GetConstituentParams(0)->decay_coeff, 0.25);
  }
}

// What the first step would stop for is refused when the model is initialised.
TEST_F(TransportModelDeathTest, SolverAndRoutingMethodsAreCheckedAtInitialisation) {
  struct Row {
    numerical_method method;
    routing_method routing;
    const char *message;
  };
  // Each row breaks one condition: the first two pair a solver that is refused with ROUTE_NONE or
  // plug flow, the others keep the ordered series and vary the routing.
  const std::vector<Row> rows = {
      {EULER, ROUTE_NONE, "CmvAdvection: Advection only works with ordered series solution approach"},
      {ITER_HEUN, ROUTE_PLUG_FLOW, "CmvAdvection: Advection only works with ordered series solution approach"},
      {ORDERED_SERIES, ROUTE_STORAGECOEFF, "Unrecognized or unsupported constiuent routing method"},
      {ORDERED_SERIES, ROUTE_MUSKINGUM, "Unrecognized or unsupported constiuent routing method"},
      {ORDERED_SERIES, ROUTE_MUSKINGUM_CUNGE, "Unrecognized or unsupported constiuent routing method"},
      {ORDERED_SERIES, ROUTE_HYDROLOGIC, "Unrecognized or unsupported constiuent routing method"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.message);
    ModelBuilder b;
    b.Method(row.method);
    Constituent(b, "Tracer");
    b.SubBasin([](CModel &m) {
      // The sub-basin is given a channel of its own here, unlike those the other tests make by
      // number.
      return new CSubBasin(1, "SB", &m, -1, LinearChannel("C", 1.0, 10.0, 0.001), 1000.0, 1.0, true);
    });
    b.HRU(1, 1, 1.0).Gauge("G");
    ::Options.routing = row.routing;
    EXPECT_STOPS_WITH(dir, b.BuildInitialized(), row.message);
  }
}

TEST_F(TransportModelDeathTest, WaterProcessAfterTheConstituentsIsRefused) {
  ModelBuilder b;
  Constituent(b, "Tracer");
  // This flow comes after the first constituent fixed the advective connections, so it is not
  // among them. CmvConstantTest goes by the name Baseflow in the message.
  Flow(b, PONDED_WATER, -1, SOIL, 0, 1.0);
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  EXPECT_STOPS_WITH(dir, b.BuildInitialized(),
                    "CTransportModel::Initialize: the Baseflow process follows :EndHydrologicProcesses and moves "
                    "water that would carry no constituent; list it before :EndHydrologicProcesses");
}

TEST_F(TransportModelTest, WithoutConstituentsNothingIsMadeOrChanged) {
  ModelBuilder b;
  Flow(b, PONDED_WATER, -1, SOIL, 0, 1.0);
  // EULER is refused once a constituent exists; without one the same solver must initialise and
  // step as usual.
  b.Method(EULER).SubBasin(1, -1).HRU(1, 1, 1.0).State(PONDED_WATER, -1, 10.0).Gauge("G");
  CModel *m = b.BuildInitialized();
  const int nSV = m->GetNumStateVars();
  TransportStepper stepper(m);
  stepper.Step();
  EXPECT_EQ(m->GetNumStateVars(), nSV);
  EXPECT_EQ(m->GetTransportModel()->GetNumConstituents(), 0);
  // One step at rate 1.0 moves 1 mm of the 10 mm in the pond, so the water still flows with an
  // idle transport model.
  EXPECT_EQ(Water(*m, 0, SOIL, 0), 1.0);
}

}  // namespace
