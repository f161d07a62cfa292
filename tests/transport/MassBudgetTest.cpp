// The constituent's watershed budget closes on every step, with everything
// that moves mass at once: precipitation at a fixed concentration, water
// moving between stores and evaporating, decay, delayed lateral flow, a
// routed reach and a reservoir.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/HRUGroup.h"
#include "processes/Flush.h"
#include "routing/Reservoir.h"
#include "routing/RoutingFixtures.h"
#include "routing/SubBasin.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"
#include "transport/TransportFixtures.h"

namespace {

// Runs a two-basin model for 30 days under three combinations of decay, channel routing, catchment
// routing and time step, and checks the tracer's budget at the start and after every step. Water
// and mass go from precipitation through ponded water and two soil layers to surface water, then
// down the upstream reach to the outlet basin and its reservoir. The processes address stores by
// fixed state indices, with 0 for surface water and 1 for the atmosphere, so these constants must
// match the model's layout.
constexpr int iPOND = 3, iSOIL0 = 4, iSOIL1 = 5;

TEST(MassBudgetTest, ClosesOnEveryStepWithRoutingAReservoirAndDecay) {
  struct Row {
    decay_type decay;
    routing_method routing;
    catchment_route_method catchment;
    double timestep;  // d
  };
  // The last row has neither channel routing nor a delay in the catchment, so it covers the case
  // where nothing has to stay in transit.
  const std::vector<Row> rows = {{DECAY_ANALYTIC, ROUTE_PLUG_FLOW, ROUTE_TRI_CONVOLUTION, 1.0},
                                 {DECAY_BASIC, ROUTE_DIFFUSIVE_WAVE, ROUTE_DELAYED_FIRST_ORDER, 0.25},
                                 {DECAY_ANALYTIC, ROUTE_NONE, ROUTE_DUMP, 0.5}};
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::Message() << "routing " << row.routing << " step " << row.timestep);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Timestep(row.timestep).Duration(30.0);
    Flow(b, ATMOS_PRECIP, -1, PONDED_WATER, -1, 6.0);
    b.Process([](CModel &) { return new CmvLinearTest(iPOND, iSOIL0, 0.6); });
    b.Process([](CModel &) { return new CmvLinearTest(iSOIL0, iSOIL1, 0.1); });
    b.Process([](CModel &) { return new CmvLinearTest(iSOIL0, 1, 0.05); });  // to the atmosphere
    b.Process([](CModel &) { return new CmvLinearTest(iSOIL1, 0, 0.2); });   // to surface water
    b.Process([](CModel &) { return new CmvLinearTest(iPOND, 0, 0.3); });
    Constituent(b, "Tracer");
    Decay(b, "Tracer", row.decay);
    b.SubBasin([](CModel &m) {
      return new CSubBasin(1, "Up", &m, 2, LinearChannel("C1", 0.5, 10.0, 0.001), 1.2 * SEC_PER_DAY, 1.0, true);
    });
    b.SubBasin([](CModel &m) {
      CSubBasin *pBasin =
          new CSubBasin(2, "Out", &m, -1, LinearChannel("C2", 0.5, 10.0, 0.001), 0.7 * SEC_PER_DAY, 1.0, true);
      pBasin->AddReservoir(new CReservoir("Pond", 2, RESROUTE_STANDARD, 2.0e5, 1.2, 5.0, 1.5, 4.0e4, 0.5));
      return pBasin;
    });
    b.HRU(1, 1, 2.0).State(SOIL, 0, 40.0).State(SOIL, 1, 60.0);
    b.HRU(2, 1, 0.5).State(SOIL, 0, 10.0).State(PONDED_WATER, -1, 5.0);
    b.HRU(3, 2, 1.5).State(SOIL, 1, 30.0);
    b.HRUGroup("Wet", {2}).Gauge("G");
    ::Options.catchment_routing = row.catchment;
    CModel *m = b.Build();
    // The sub-basins exist only after Build, and the time of concentration has to be in place
    // before Initialize.
    for (int p = 0; p < 2; p++) { m->GetSubBasin(p)->SetBasinProperties("TIME_CONC", 2.0); }
    CTransportModel *pTM = m->GetTransportModel();
    pTM->SetDecayCoefficient("Tracer", 0.05);
    pTM->AddDirichletCompartment("Tracer", m->GetStateVarIndex(ATMOS_PRECIP), -1, 1.5);
    // Holds the lower soil layer of HRU 2 alone at 0.5 mg/l. Keeping it there adds or removes
    // mass, which the budget must also account for.
    pTM->AddDirichletCompartment("Tracer", iSOIL1, m->GetHRUGroup("Wet")->GetGlobalIndex(), 0.5);
    SetConcentration(*m, 0, 0, SOIL, 0, 8.0);
    SetConcentration(*m, 0, 0, SOIL, 1, 3.0);
    SetConcentration(*m, 1, 0, PONDED_WATER, -1, 20.0);
    SetConcentration(*m, 2, 0, SOIL, 1, 1.0);
    ::Options.routing = row.routing;
    m->Initialize(::Options);

    TransportStepper stepper(m);
    // Checked before any step, so that an imbalance in the initial state is not mistaken for an
    // error in stepping.
    ExpectBudgetCloses(*m, 0, "at the start");
    bool in_transit = false;
    // The small margin keeps rounding in the summed time from causing one step too many.
    while (stepper.Time() < ::Options.duration - 1e-9) {
      stepper.Step();
      ExpectBudgetCloses(*m, 0, "at t = " + std::to_string(stepper.Time()));
      // Remembered across steps, because mass seen in the channel at one time may have left by the
      // end.
      in_transit = in_transit || pTM->GetChannelMass(0) > 0.0;
    }
    const constituent_budget B = pTM->GetMassBudget(0);
    EXPECT_GT(B.loading, 0.0);
    EXPECT_GT(pTM->GetConstituent(0)->cumul_output, 0.0);
    // Outflow is part of the lost mass, so the strict inequality holds only if decay removed some
    // too.
    EXPECT_GT(B.lost, pTM->GetConstituent(0)->cumul_output);  // decay counts as lost
    // Mass from the fixed concentrations counts as loading, and no inflow from outside is given,
    // so influx stays exactly 0.
    EXPECT_EQ(B.influx, 0.0);
    if (row.routing != ROUTE_NONE || row.catchment != ROUTE_DUMP) { EXPECT_TRUE(in_transit); }
  }
}

}  // namespace
