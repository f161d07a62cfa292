// Advection: mass follows every water flux between water stores at the
// concentration of the store it leaves, stays behind when water evaporates,
// and fixed-concentration sources hold their stores.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forcing/TimeSeries.h"
#include "model/HRUGroup.h"
#include "processes/Flush.h"
#include "routing/SubBasin.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"
#include "transport/TransportFixtures.h"

namespace {

constexpr int iPOND = 3, iSOIL0 = 4, iSOIL1 = 5;  // builder layout with two soil layers

class AdvectionTest : public ::testing::Test {
 protected:
  ScopedOutputDir dir;
};
using AdvectionDeathTest = AdvectionTest;

using Network = std::function<void(ModelBuilder &)>;

// One HRU of 1 km2 with 20, 50 and 80 mm in ponded water and the two soil
// layers, the water moved by `flows`, and one tracer after them.
CModel *BuildOneHRU(ModelBuilder &b, const Network &flows) {
  flows(b);
  Constituent(b, "Tracer");
  b.SubBasin(1, -1).HRU(1, 1, 1.0).State(PONDED_WATER, -1, 20.0).State(SOIL, 0, 50.0).State(SOIL, 1, 80.0);
  b.Gauge("G");
  return b.Build();
}

// However water moves between liquid stores, a uniform concentration stays
// that concentration in every store and in the water leaving the outlet.
TEST_F(AdvectionTest, UniformConcentrationStaysUniform) {
  struct Row {
    const char *label;
    Network flows;
  };
  const std::vector<Row> rows = {
      {"a chain through three stores in one step",
       [](ModelBuilder &b) {
         Flow(b, PONDED_WATER, -1, SOIL, 0, 3.0);
         Flow(b, SOIL, 0, SOIL, 1, 10.0);
         Flow(b, SOIL, 1, SURFACE_WATER, -1, 3.0);
       }},
      {"a flux running backwards",
       [](ModelBuilder &b) {
         Flow(b, SOIL, 1, SOIL, 0, -4.0);
         Flow(b, PONDED_WATER, -1, SOIL, 1, 2.0);
       }},
      {"cycles and a store drained two ways",
       [](ModelBuilder &b) {
         Flow(b, SOIL, 0, PONDED_WATER, -1, 3.0);
         Flow(b, PONDED_WATER, -1, SOIL, 0, 6.0);
         Flow(b, SOIL, 0, SOIL, 1, 2.0);
         Flow(b, SOIL, 1, SOIL, 0, 1.0);
         Flow(b, SOIL, 0, SURFACE_WATER, -1, 1.5);
       }},
      {"rates that follow the storage",
       [](ModelBuilder &b) {
         b.Process([](CModel &) { return new CmvLinearTest(iSOIL0, iSOIL1, 0.3); });
         b.Process([](CModel &) { return new CmvLinearTest(iSOIL1, 0, 0.2); });
         b.Process([](CModel &) { return new CmvLinearTest(iPOND, iSOIL0, 0.5, 3); });
       }},
  };
  const double C = 7.5;  // mg/l
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    ModelBuilder b;
    CModel *m = BuildOneHRU(b, row.flows);
    for (sv_type type : {PONDED_WATER, SOIL}) {
      for (int layer = 0; layer < (type == SOIL ? 2 : 1); layer++) { SetConcentration(*m, 0, 0, type, layer, C); }
    }
    m->Initialize(::Options);
    TransportStepper stepper(m);
    for (int n = 1; n <= 5; n++) {
      stepper.Step();
      SCOPED_TRACE(n);
      EXPECT_NEAR(Concentration(*m, 0, 0, PONDED_WATER), C, 1e-12 * C);
      EXPECT_NEAR(Concentration(*m, 0, 0, SOIL, 0), C, 1e-12 * C);
      EXPECT_NEAR(Concentration(*m, 0, 0, SOIL, 1), C, 1e-12 * C);
      if (m->GetSubBasin(0)->GetOutflowRate() > 0.0) {
        EXPECT_NEAR(m->GetTransportModel()->GetOutflowConcentration(0, 0), C, 1e-12 * C);
      }
      ExpectBudgetCloses(*m, 0, "after the step");
    }
  }
}

// Within an HRU advection only moves mass: the constituent's stores,
// source included, hold the same total after the step.
TEST_F(AdvectionTest, OneStepConservesTheMassOfEveryHRU) {
  ModelBuilder b;
  Flow(b, PONDED_WATER, -1, SOIL, 0, 4.0);
  Flow(b, SOIL, 0, SOIL, 1, 12.0);
  Flow(b, SOIL, 1, PONDED_WATER, -1, -3.0);
  Flow(b, SOIL, 0, ATMOSPHERE, -1, 2.0);
  Constituent(b, "Tracer");
  b.SubBasin(1, -1);
  const std::vector<double> areas = {1.0, 2.5, 0.3};
  for (int k = 0; k < 3; k++) {
    b.HRU(k + 1, 1, areas[k]).State(PONDED_WATER, -1, 10.0 * (k + 1)).State(SOIL, 0, 40.0 - 5 * k);
    b.State(SOIL, 1, 60.0 + k);
  }
  b.HRUGroup("Second", {2});
  b.Gauge("G");
  CModel *m = b.Build();
  m->GetTransportModel()->AddDirichletCompartment("Tracer", iSOIL1, m->GetHRUGroup("Second")->GetGlobalIndex(), 4.0);
  for (int k = 0; k < 3; k++) {
    SetConcentration(*m, k, 0, PONDED_WATER, -1, 1.0 + k);
    SetConcentration(*m, k, 0, SOIL, 0, 5.0 - k);
    SetConcentration(*m, k, 0, SOIL, 1, 2.0 * k);
  }
  m->Initialize(::Options);
  auto total = [m](int k) {
    double sum = 0.0;
    for (int i = 0; i < m->GetNumStateVars(); i++) {
      const sv_type t = m->GetStateVarType(i);
      if (t == CONSTITUENT || t == CONSTITUENT_SRC || t == CONSTITUENT_SW) { sum += m->GetHydroUnit(k)->GetStateVarValue(i); }
    }
    return sum;
  };
  std::vector<double> before;
  for (int k = 0; k < 3; k++) { before.push_back(total(k)); }
  TransportStepper(m).Step();
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(total(k), before[k], 1e-15);
  }
  EXPECT_LT(m->GetHydroUnit(1)->GetStateVarValue(m->GetStateVarIndex(CONSTITUENT_SRC, 0)), 0.0);
  ExpectBudgetCloses(*m, 0, "after the step");
}

// Water that evaporates leaves its solutes behind: the mass stays, the
// concentration rises, and none reaches the atmosphere.
TEST_F(AdvectionTest, EvaporatingStoreConcentrates) {
  ModelBuilder b;
  CModel *m = BuildOneHRU(b, [](ModelBuilder &mb) {
    Flow(mb, SOIL, 0, ATMOSPHERE, -1, 10.0);
    Flow(mb, SOIL, 0, SOIL, 1, 5.0);
  });
  SetConcentration(*m, 0, 0, SOIL, 0, 6.0);
  m->Initialize(::Options);
  const double M0 = Mass(*m, 0, 0, SOIL, 0);
  TransportStepper(m).Step();
  // Evaporation comes first in the list: the 5 mm to the lower layer leave
  // 40 mm that hold all the mass, at 6 x 50 / 40 mg/l.
  EXPECT_NEAR(Mass(*m, 0, 0, SOIL, 1), 5.0 * 6.0 * 50.0 / 40.0 * KG_PER_M2_PER_MGL_MM, 1e-18);
  EXPECT_NEAR(Concentration(*m, 0, 0, SOIL, 0), 6.0 * 50.0 / 40.0, 1e-12);
  EXPECT_NEAR(Mass(*m, 0, 0, SOIL, 0) + Mass(*m, 0, 0, SOIL, 1), M0, 1e-18);
  EXPECT_EQ(Mass(*m, 0, 0, ATMOSPHERE), 0.0);
  ExpectBudgetCloses(*m, 0, "after the step");
}

TEST_F(AdvectionTest, AlmostDryStorePassesNoMass) {
  struct Row {
    double water;  // mm in ponded water before it is flushed
    bool moves;
  };
  const std::vector<Row> rows = {{1e-7, false}, {1e-6, false}, {2e-6, true}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.water);
    ModelBuilder b;
    CModel *m = BuildOneHRU(b, [](ModelBuilder &mb) {
      mb.Process([](CModel &) { return new CmvFlush(iPOND, iSOIL0); });
    });
    m->GetHydroUnit(0)->SetStateVarValue(iPOND, row.water);
    const double M = 3e-9;  // kg/m2
    m->GetHydroUnit(0)->SetStateVarValue(MassIndex(*m, 0, PONDED_WATER, -1), M);
    m->Initialize(::Options);
    TransportStepper(m).Step();
    EXPECT_EQ(Water(*m, 0, PONDED_WATER), 0.0);
    EXPECT_NEAR(Mass(*m, 0, 0, PONDED_WATER), row.moves ? 0.0 : M, 1e-24);
    EXPECT_NEAR(Mass(*m, 0, 0, SOIL, 0), row.moves ? M : 0.0, 1e-24);
  }
}

// More water out of a store than it held (a process without constraints):
// the store passes its whole mass, no more.
TEST_F(AdvectionTest, FluxNeverTakesMoreThanTheWholeMass) {
  ModelBuilder b;
  CModel *m = BuildOneHRU(b, [](ModelBuilder &mb) { Flow(mb, PONDED_WATER, -1, SOIL, 0, 30.0); });
  SetConcentration(*m, 0, 0, PONDED_WATER, -1, 2.0);
  m->Initialize(::Options);
  const double M = Mass(*m, 0, 0, PONDED_WATER);
  TransportStepper(m).Step();
  EXPECT_EQ(Water(*m, 0, PONDED_WATER), -10.0);
  EXPECT_NEAR(Mass(*m, 0, 0, PONDED_WATER), 0.0, 1e-21);
  EXPECT_NEAR(Mass(*m, 0, 0, SOIL, 0), M, 1e-21);
}

// Water a cascade passes on beyond a full store moves from the process's
// source straight into the next store, and carries the source's concentration.
TEST_F(AdvectionTest, CascadeWaterCarriesItsSourcesConcentration) {
  ModelBuilder b;
  b.Process([](CModel &) {
    CmvFlush *pFlush = new CmvFlush(iPOND, iSOIL0);
    const int chain[2] = {iSOIL0, iSOIL1};
    pFlush->AddCascade(chain, 2);
    return pFlush;
  });
  Constituent(b, "Tracer");
  b.SubBasin(1, -1).HRU(1, 1, 1.0).State(PONDED_WATER, -1, 80.0).State(SOIL, 0, 190.0).State(SOIL, 1, 80.0);
  b.Gauge("G");
  CModel *m = b.Build();
  ASSERT_EQ(m->GetHydroUnit(0)->GetSoilCapacity(0), 200.0);  // 0.5 m at a porosity of 0.4
  SetConcentration(*m, 0, 0, PONDED_WATER, -1, 10.0);
  SetConcentration(*m, 0, 0, SOIL, 0, 2.0);
  SetConcentration(*m, 0, 0, SOIL, 1, 1.0);
  m->Initialize(::Options);
  TransportStepper(m).Step();
  ASSERT_DOUBLE_EQ(Water(*m, 0, SOIL, 0), 200.0);
  ASSERT_DOUBLE_EQ(Water(*m, 0, SOIL, 1), 150.0);
  EXPECT_NEAR(Mass(*m, 0, 0, SOIL, 0), (190.0 * 2.0 + 10.0 * 10.0) * KG_PER_M2_PER_MGL_MM, 1e-18);
  EXPECT_NEAR(Mass(*m, 0, 0, SOIL, 1), (80.0 * 1.0 + 70.0 * 10.0) * KG_PER_M2_PER_MGL_MM, 1e-18);
  EXPECT_NEAR(Mass(*m, 0, 0, PONDED_WATER), 0.0, 1e-18);
}

TEST_F(AdvectionTest, BackwardFluxCarriesTheConcentrationOfItsToStore) {
  ModelBuilder b;
  CModel *m = BuildOneHRU(b, [](ModelBuilder &mb) { Flow(mb, SOIL, 0, SOIL, 1, -5.0); });
  SetConcentration(*m, 0, 0, SOIL, 0, 1.0);
  SetConcentration(*m, 0, 0, SOIL, 1, 9.0);
  m->Initialize(::Options);
  TransportStepper(m).Step();
  EXPECT_EQ(Water(*m, 0, SOIL, 0), 55.0);
  EXPECT_NEAR(Mass(*m, 0, 0, SOIL, 0), (50.0 * 1.0 + 5.0 * 9.0) * KG_PER_M2_PER_MGL_MM, 1e-18);
  EXPECT_NEAR(Concentration(*m, 0, 0, SOIL, 1), 9.0, 1e-12);
}

// The store a source holds ends each step at exactly the fixed
// concentration; the mass it takes or gives goes through the source store.
TEST_F(AdvectionTest, FixedConcentrationStoreHoldsItsConcentration) {
  ModelBuilder b;
  CModel *m = BuildOneHRU(b, [](ModelBuilder &mb) {
    Flow(mb, PONDED_WATER, -1, SOIL, 0, 4.0);
    Flow(mb, SOIL, 0, SOIL, 1, 7.0);
  });
  CTransportModel *pTM = m->GetTransportModel();
  pTM->AddDirichletCompartment("tracer", iSOIL0, -1, 3.0);
  pTM->AddDirichletCompartment("TRACER", iPOND, -1, 0.0);
  SetConcentration(*m, 0, 0, PONDED_WATER, -1, 10.0);
  SetConcentration(*m, 0, 0, SOIL, 1, 1.0);
  m->Initialize(::Options);
  TransportStepper stepper(m);
  for (int n = 1; n <= 3; n++) {
    SCOPED_TRACE(n);
    stepper.Step();
    EXPECT_DOUBLE_EQ(Mass(*m, 0, 0, SOIL, 0), 3.0 * KG_PER_M2_PER_MGL_MM * Water(*m, 0, SOIL, 0));
    EXPECT_EQ(Mass(*m, 0, 0, PONDED_WATER), 0.0);
    ExpectBudgetCloses(*m, 0, "after the step");
  }
  // The ponded water gives its excess to the source, which supplies the soil.
  EXPECT_NE(m->GetHydroUnit(0)->GetStateVarValue(m->GetStateVarIndex(CONSTITUENT_SRC, 0)), 0.0);
}

TEST_F(AdvectionTest, StoreNoFluxTouchesIsNotCorrected) {
  ModelBuilder b;
  CModel *m = BuildOneHRU(b, [](ModelBuilder &mb) { Flow(mb, PONDED_WATER, -1, SOIL, 0, 4.0); });
  m->GetTransportModel()->AddDirichletCompartment("Tracer", iSOIL1, -1, 3.0);
  SetConcentration(*m, 0, 0, SOIL, 1, 1.0);
  m->Initialize(::Options);
  const double M = Mass(*m, 0, 0, SOIL, 1);
  TransportStepper(m).Step();
  EXPECT_EQ(Mass(*m, 0, 0, SOIL, 1), M);
}

// Precipitation at a fixed concentration brings Q x Cs x 1e-6 kg/m2/d
// whatever its store holds, and counts as loading.
TEST_F(AdvectionTest, PrecipitationBringsItsFixedConcentration) {
  ModelBuilder b;
  CModel *m = BuildOneHRU(b, [](ModelBuilder &mb) { Flow(mb, ATMOS_PRECIP, -1, PONDED_WATER, -1, 10.0); });
  m->GetTransportModel()->AddDirichletCompartment("Tracer", m->GetStateVarIndex(ATMOS_PRECIP), -1, 2.0);
  m->Initialize(::Options);
  TransportStepper stepper(m);
  for (int n = 1; n <= 3; n++) {
    SCOPED_TRACE(n);
    stepper.Step();
    EXPECT_NEAR(Mass(*m, 0, 0, PONDED_WATER), n * 10.0 * 2.0 * KG_PER_M2_PER_MGL_MM, 1e-18);
    const constituent_budget B = m->GetTransportModel()->GetMassBudget(0);
    EXPECT_NEAR(B.loading, n * 10.0 * 2.0 * KG_PER_M2_PER_MGL_MM * 1e6, 1e-9);
    ExpectBudgetCloses(*m, 0, "after the step");
  }
}

// The last source of a store governs it, in its own group only; the one it
// overrides is named in a warning with it.
TEST_F(AdvectionTest, LastSourceOfAStoreGovernsItsGroupOnly) {
  ModelBuilder b;
  Flow(b, PONDED_WATER, -1, SOIL, 0, 4.0);
  Constituent(b, "Tracer");
  b.SubBasin(1, -1);
  for (int k = 1; k <= 2; k++) { b.HRU(k, 1, 1.0).State(PONDED_WATER, -1, 20.0).State(SOIL, 0, 50.0); }
  b.HRUGroup("Upland", {2}).Gauge("G");
  CModel *m = b.Build();
  CTransportModel *pTM = m->GetTransportModel();
  pTM->AddDirichletCompartment("Tracer", iSOIL0, -1, 1.0);
  pTM->AddDirichletCompartment("Tracer", iSOIL0, m->GetHRUGroup("Upland")->GetGlobalIndex(), 5.0);
  m->Initialize(::Options);
  const std::vector<std::string> lines = ReadLines(dir.ErrorsFilePath());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "WARNING : CTransportModel::Initialize: the source of Tracer in SOIL[0] of every HRU (fixed at 1 mg/l) is "
            "overridden by the later source of Tracer in SOIL[0] of HRU group Upland (fixed at 5 mg/l): only the "
            "last source of a constituent in a store applies, whatever HRU groups they name");
  TransportStepper(m).Step();
  EXPECT_EQ(Mass(*m, 0, 0, SOIL, 0), 0.0);  // the first source no longer applies here
  EXPECT_DOUBLE_EQ(Concentration(*m, 1, 0, SOIL, 0), 5.0);
}

// A series-driven source takes the series' value at the start of the step.
TEST_F(AdvectionTest, SeriesSourceFollowsItsSeries) {
  ModelBuilder b;
  CModel *m = BuildOneHRU(b, [](ModelBuilder &mb) { Flow(mb, PONDED_WATER, -1, SOIL, 0, 4.0); });
  const std::vector<double> values = {1.0, 4.0, 2.0, 8.0, 3.0, 5.0, 6.0, 7.0, 9.0, 1.0, 2.0, 3.0};
  m->GetTransportModel()->AddDirichletTimeSeries(
      "Tracer", iSOIL0, -1,
      new CTimeSeries("C", "", "", ::Options.julian_start_day, ::Options.julian_start_year, 1.0, values, true));
  m->Initialize(::Options);
  TransportStepper stepper(m);
  for (int n = 0; n < 4; n++) {
    SCOPED_TRACE(n);
    stepper.Step();
    EXPECT_DOUBLE_EQ(Concentration(*m, 0, 0, SOIL, 0), values[n]);
  }
}

TEST_F(AdvectionDeathTest, NegativeMassStops) {
  ModelBuilder b;
  CModel *m = BuildOneHRU(b, [](ModelBuilder &mb) { Flow(mb, PONDED_WATER, -1, SOIL, 0, 4.0); });
  m->Initialize(::Options);
  m->GetHydroUnit(0)->SetStateVarValue(MassIndex(*m, 0, PONDED_WATER, -1), -1e-8);
  EXPECT_STOPS_WITH(dir, TransportStepper(m).Step(), "CmvAdvection - negative mass");
}

TEST_F(AdvectionDeathTest, OtherSolversStopAtTheFirstRate) {
  ModelBuilder b;
  CModel *m = BuildOneHRU(b, [](ModelBuilder &mb) { Flow(mb, PONDED_WATER, -1, SOIL, 0, 4.0); });
  m->Initialize(::Options);
  optStruct euler = ::Options;
  euler.sol_method = EULER;
  double rates[MAX_CONNECTIONS] = {};
  time_struct tt;
  EXPECT_STOPS_WITH(dir,
                    m->GetProcess(1)->GetRatesOfChange(m->GetHydroUnit(0)->GetStateVarArray(), m->GetHydroUnit(0),
                                                       euler, tt, rates),
                    "CmvAdvection: Advection only works with ordered series solution approach");
}

}  // namespace
