// In-channel mass routing: mass convolved with the hydrographs that route
// the water, so that it leaves with the water's delay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processes/Flush.h"
#include "routing/RoutingFixtures.h"
#include "routing/SubBasin.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "transport/TransportFixtures.h"

namespace {

constexpr int iPOND = 3;

class MassRoutingTest : public ::testing::Test {
 protected:
  ScopedOutputDir dir;
};

// Upstream sub-basin 1 drains into outlet 2; one HRU of 1 km2 in each.
CModel *BuildTwoBasins(ModelBuilder &b) {
  Constituent(b, "Tracer");
  b.SubBasin(1, 2).SubBasin(2, -1).HRU(1, 1, 1.0).HRU(2, 2, 1.0).Gauge("G");
  return b.BuildInitialized();
}

// Without channel routing and with the dump unit hydrograph, an outlet's
// mass outflow is the step's inflow from upstream plus its lateral influx.
TEST_F(MassRoutingTest, WithoutRoutingTheOutflowIsTheStepsInflowAndLateralMass) {
  ModelBuilder b;
  CModel *m = BuildTwoBasins(b);
  CTransportModel *pTM = m->GetTransportModel();
  struct Row {
    double inflow, lateral;  // kg/d
  };
  const std::vector<Row> rows = {{3.0, 2.0}, {7.0, 1.0}, {0.0, 0.0}, {0.5, 4.0}};
  double out[MAX_RIVER_SEGS] = {};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.inflow);
    pTM->SetMassInflows(1, &row.inflow);
    pTM->SetLateralInfluxes(1, &row.lateral);
    pTM->RouteMass(1, out, ::Options);
    pTM->UpdateMassOutflows(1, out, 0.0, ::Options, false);
    EXPECT_EQ(pTM->GetIntegratedMassOutflow(1, 0), row.inflow + row.lateral);
  }
  EXPECT_EQ(pTM->GetChannelMass(0), 0.0);  // everything that entered has left
}

// The pulse of one step's runoff at 4 mg/l, routed through two reaches:
// mass leaves exactly when and as the water does, so the outlet's water is at
// 4 mg/l whenever it flows, and all mass arrives.
TEST_F(MassRoutingTest, PulseLeavesWithTheWatersDelay) {
  struct Row {
    routing_method routing;
    int first_step;  // the first step with outflow; -1 when spread from the start
    const char *label;
  };
  // Plug flow: the lateral pulse leaves the upstream outlet in its own step,
  // and 2.5 days of travel split it between steps 2 and 3 downstream.
  const std::vector<Row> rows = {{ROUTE_PLUG_FLOW, 2, "plug flow"}, {ROUTE_DIFFUSIVE_WAVE, -1, "diffusive wave"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    ModelBuilder b;
    b.Duration(40.0).Process([](CModel &) { return new CmvFlush(iPOND, 0); });
    Constituent(b, "Tracer");
    // Travel times of 1.5 and 2.5 days at 1 m/s.
    b.SubBasin([](CModel &m) {
      return new CSubBasin(1, "Up", &m, 2, LinearChannel("C1", 1.0, 10.0, 0.001), 1.5 * SEC_PER_DAY, 1.0, true);
    });
    b.SubBasin([](CModel &m) {
      return new CSubBasin(2, "Out", &m, -1, LinearChannel("C2", 1.0, 10.0, 0.001), 2.5 * SEC_PER_DAY, 1.0, true);
    });
    b.HRU(1, 1, 2.0).State(PONDED_WATER, -1, 30.0).HRU(2, 2, 1.0).Gauge("G");
    CModel *m = b.Build();
    SetConcentration(*m, 0, 0, PONDED_WATER, -1, 4.0);
    ::Options.routing = row.routing;
    m->Initialize(::Options);
    const double M_in = m->GetTransportModel()->GetConstituent(0)->initial_mass;  // kg
    ASSERT_NEAR(M_in, 30.0 * 4.0 * KG_PER_M2_PER_MGL_MM * 2.0e6, 1e-9);

    TransportStepper stepper(m);
    const CSubBasin *pOut = m->GetSubBasin(1);
    int first_water = -1, first_mass = -1;
    for (int n = 0; n < 35; n++) {
      SCOPED_TRACE(n);
      stepper.Step();
      const double Q = pOut->GetOutflowRate();
      const double M = m->GetTransportModel()->GetIntegratedMassOutflow(1, 0);
      if (Q > 1e-12 && first_water == -1) { first_water = n; }
      if (M > 1e-12 && first_mass == -1) { first_mass = n; }
      if (Q > 1e-9) { EXPECT_NEAR(m->GetTransportModel()->GetOutflowConcentration(1, 0), 4.0, 1e-9); }
      ExpectBudgetCloses(*m, 0, "after the step");
    }
    if (row.first_step != -1) { EXPECT_EQ(first_water, row.first_step); }
    EXPECT_EQ(first_mass, first_water);
    EXPECT_NEAR(m->GetTransportModel()->GetConstituent(0)->cumul_output, M_in, 1e-9 * M_in);
    EXPECT_NEAR(m->GetTransportModel()->GetChannelMass(0), 0.0, 1e-9 * M_in);
  }
}

TEST_F(MassRoutingTest, MassInTransitIsChannelStorage) {
  ModelBuilder b;
  b.Process([](CModel &) { return new CmvFlush(iPOND, 0); });
  Constituent(b, "Tracer");
  b.SubBasin([](CModel &m) {
    return new CSubBasin(1, "Out", &m, -1, LinearChannel("C1", 1.0, 10.0, 0.001), 1.0, 1.0, true);
  });
  b.HRU(1, 1, 1.0).State(PONDED_WATER, -1, 10.0).Gauge("G");
  ::Options.catchment_routing = ROUTE_TRI_CONVOLUTION;
  CModel *m = b.Build();
  m->GetSubBasin(0)->SetBasinProperties("TIME_CONC", 3.0);
  SetConcentration(*m, 0, 0, PONDED_WATER, -1, 1.0);
  ::Options.routing = ROUTE_NONE;
  m->Initialize(::Options);
  TransportStepper stepper(m);
  stepper.Step();
  const double M_in = 10.0 * 1.0 * KG_PER_M2_PER_MGL_MM * 1.0e6;
  const CTransportModel *pTM = m->GetTransportModel();
  const double out = pTM->GetConstituent(0)->cumul_output;
  EXPECT_GT(out, 0.0);
  EXPECT_LT(out, M_in);
  EXPECT_NEAR(pTM->GetChannelMass(0), M_in - out, 1e-12);
  const constituent_budget B = pTM->GetMassBudget(0);
  EXPECT_NEAR(B.channel, M_in - out, 1e-12);
  EXPECT_NEAR(B.total, M_in - out, 1e-12);
  ExpectBudgetCloses(*m, 0, "mid-pulse");
}

TEST_F(MassRoutingTest, NoOutflowMeansNoConcentration) {
  ModelBuilder b;
  CModel *m = BuildTwoBasins(b);
  ASSERT_EQ(m->GetSubBasin(1)->GetOutflowRate(), 0.0);
  double inflow = 5.0, out[MAX_RIVER_SEGS] = {};
  m->GetTransportModel()->SetMassInflows(1, &inflow);
  m->GetTransportModel()->RouteMass(1, out, ::Options);
  m->GetTransportModel()->UpdateMassOutflows(1, out, 0.0, ::Options, false);
  EXPECT_EQ(m->GetTransportModel()->GetOutflowConcentration(1, 0), 0.0);
}

}  // namespace
