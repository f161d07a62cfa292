// First-order decay of constituent mass in every water store, into the
// constituent's decay sink.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "transport/TransportFixtures.h"

namespace {

// Checks decay from the bare rate formulas up to whole transport steps, and the sink and
// connections that a decay process sets up. The stepping tests declare the constituent before the
// decay that names it, build the model, set the coefficient and any starting concentrations, and
// only then initialise and step. Mass lost by the stores must reappear in the constituent's sink,
// so several tests compare the stores, the sink and the overall budget.
class DecayTest : public ::testing::Test {
 protected:
  ScopedOutputDir dir;
};

TEST_F(DecayTest, RatesOfBothVariants) {
  struct Row {
    double k, M, dt, basic, analytic;
  };
  // The basic rate is k M = 0.2 * 3 = 0.6 whatever the step. The analytic rate is the exact loss
  // over the step divided by its length, hence the leading 2.0 and the exponent 0.1 for a step of
  // 0.5. A zero coefficient or an empty store must give exactly 0.
  const std::vector<Row> rows = {
      {0.2, 3.0, 1.0, 0.6, 3.0 * (1.0 - std::exp(-0.2))},
      {0.2, 3.0, 0.5, 0.6, 2.0 * 3.0 * (1.0 - std::exp(-0.1))},
      {0.0, 3.0, 1.0, 0.0, 0.0},
      {5.0, 0.0, 1.0, 0.0, 0.0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::Message() << "k " << row.k << " dt " << row.dt);
    EXPECT_DOUBLE_EQ(BasicDecayRate(row.k, row.M), row.basic);
    EXPECT_DOUBLE_EQ(AnalyticDecayRate(row.k, row.M, row.dt), row.analytic);
  }
}

// One HRU whose soil holds 2 mg/l and ponded water 5 mg/l, nothing moving;
// the masses after N steps against first-order decay.
TEST_F(DecayTest, MassFollowsTheExponentialOrItsExplicitSteps) {
  struct Row {
    decay_type type;
    double dt;  // d
    int N;
  };
  const std::vector<Row> rows = {{DECAY_ANALYTIC, 1.0, 10}, {DECAY_ANALYTIC, 0.5, 20}, {DECAY_ANALYTIC, 0.1, 30},
                                 {DECAY_ANALYTIC, 2.0, 5},  {DECAY_BASIC, 1.0, 10},    {DECAY_BASIC, 0.25, 12}};
  const double k = 0.3;  // 1/d
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::Message() << (row.type == DECAY_BASIC ? "basic" : "analytic") << " dt " << row.dt);
    ModelBuilder b;
    // One step more than is taken, so the stepper stays inside the simulated period.
    b.Timestep(row.dt).Duration(row.dt * (row.N + 1));
    Constituent(b, "Tracer");
    Decay(b, "Tracer", row.type);
    b.SubBasin(1, -1).HRU(1, 1, 2.0).State(SOIL, 0, 50.0).State(PONDED_WATER, -1, 10.0).Gauge("G");
    CModel *m = b.Build();
    m->GetTransportModel()->SetDecayCoefficient("Tracer", k);
    SetConcentration(*m, 0, 0, SOIL, 0, 2.0);
    SetConcentration(*m, 0, 0, PONDED_WATER, -1, 5.0);
    m->Initialize(::Options);
    // Masses are read after Initialize and serve as the reference for the expected decay.
    const double M0 = Mass(*m, 0, 0, SOIL, 0);
    const double P0 = Mass(*m, 0, 0, PONDED_WATER);
    TransportStepper stepper(m);
    for (int n = 0; n < row.N; n++) { stepper.Step(); }
    // The analytic variant depends only on elapsed time: 10 steps of 1 day, 20 of 0.5 and 5 of 2
    // all leave exp(-3), about 0.050. The basic variant depends on the step: 10 steps of 1 day
    // leave 0.7^10, about 0.028.
    const double factor =
        row.type == DECAY_ANALYTIC ? std::exp(-k * row.N * row.dt) : std::pow(1.0 - k * row.dt, row.N);
    EXPECT_NEAR(Mass(*m, 0, 0, SOIL, 0), M0 * factor, 1e-12 * M0);
    EXPECT_NEAR(Mass(*m, 0, 0, PONDED_WATER), P0 * factor, 1e-12 * P0);
    const int iSink = m->GetTransportModel()->GetDecaySinkIndex(0);
    // Both stores feed the same sink, so it must hold the sum of their losses.
    EXPECT_NEAR(m->GetHydroUnit(0)->GetStateVarValue(iSink), (M0 + P0) * (1.0 - factor), 1e-12 * M0);
    ExpectBudgetCloses(*m, 0, "at the end");
  }
}

TEST_F(DecayTest, NoMoreThanTheStoreLeavesInOneStep) {
  ModelBuilder b;
  Constituent(b, "Tracer");
  Decay(b, "Tracer", DECAY_BASIC);
  b.SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, 50.0).Gauge("G");
  CModel *m = b.Build();
  m->GetTransportModel()->SetDecayCoefficient("Tracer", 1.5);  // k dt above 1
  SetConcentration(*m, 0, 0, SOIL, 0, 2.0);
  m->Initialize(::Options);
  TransportStepper(m).Step();
  // The basic rate alone would take 1.5 times the mass in a one-day step and leave the store
  // negative. The loss has to be capped at what is there, which leaves exactly 0.
  EXPECT_EQ(Mass(*m, 0, 0, SOIL, 0), 0.0);
}

// The precipitation store's mass is the negative of what precipitation at a
// fixed concentration brought; decaying it would create mass.
TEST_F(DecayTest, StoreWithoutMassLosesNone) {
  ModelBuilder b;
  Flow(b, ATMOS_PRECIP, -1, PONDED_WATER, -1, 5.0);
  Constituent(b, "Tracer");
  Decay(b, "Tracer", DECAY_BASIC);
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.Build();
  CTransportModel *pTM = m->GetTransportModel();
  pTM->SetDecayCoefficient("Tracer", 0.5);
  pTM->AddDirichletCompartment("Tracer", m->GetStateVarIndex(ATMOS_PRECIP), -1, 2.0);
  m->Initialize(::Options);
  TransportStepper stepper(m);
  for (int n = 1; n <= 3; n++) {
    SCOPED_TRACE(n);
    stepper.Step();
    // Each step brings 5 mm at 2 mg/l, so after three steps the store stands at -30 mg/l mm times
    // the unit factor. Any decay of this store would shift that figure.
    EXPECT_DOUBLE_EQ(Mass(*m, 0, 0, ATMOS_PRECIP), -n * 5.0 * 2.0 * KG_PER_M2_PER_MGL_MM);
    // The ponded water does decay, so the sink may grow, but a negative value would mean that
    // negative mass had been decayed.
    EXPECT_GE(m->GetHydroUnit(0)->GetStateVarValue(pTM->GetDecaySinkIndex(0)), 0.0);
    ExpectBudgetCloses(*m, 0, "after the step");
  }
}

TEST_F(DecayTest, StoreHeldAtAFixedConcentrationDoesNotDecay) {
  ModelBuilder b;
  Constituent(b, "Tracer");
  Decay(b, "Tracer", DECAY_ANALYTIC);
  b.SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, 50.0).State(SOIL, 1, 50.0).Gauge("G");
  CModel *m = b.Build();
  CTransportModel *pTM = m->GetTransportModel();
  pTM->SetDecayCoefficient("Tracer", 0.5);
  pTM->AddDirichletCompartment("Tracer", m->GetStateVarIndex(SOIL, 1), -1, 2.0);
  SetConcentration(*m, 0, 0, SOIL, 0, 2.0);
  SetConcentration(*m, 0, 0, SOIL, 1, 2.0);
  m->Initialize(::Options);
  const double M = Mass(*m, 0, 0, SOIL, 1);
  TransportStepper(m).Step();
  EXPECT_EQ(Mass(*m, 0, 0, SOIL, 1), M);
  // The free layer starts with the same water and concentration, so its loss shows that decay
  // really ran and that only the fixed source spared the other layer.
  EXPECT_LT(Mass(*m, 0, 0, SOIL, 0), M);
}

TEST_F(DecayTest, DecaySinkIsAStateVariableOfItsConstituent) {
  ModelBuilder b;
  Constituent(b, "Nitrate");
  Constituent(b, "Chloride");
  Decay(b, "nitrate", DECAY_BASIC);
  Decay(b, "Nitrate", DECAY_ANALYTIC);  // one sink however many decay processes
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.Build();
  const CTransportModel *pTM = m->GetTransportModel();
  const int iSink = pTM->GetDecaySinkIndex(0);
  ASSERT_NE(iSink, -1);
  // Chloride has no decay process, so it gets no sink.
  EXPECT_EQ(pTM->GetDecaySinkIndex(1), -1);
  EXPECT_EQ(m->GetStateVarIndex(CONSTITUENT_SINK, 0), iSink);
  EXPECT_EQ(CStateVariable::SVTypeToString(CONSTITUENT_SINK, 0), "!Nitrate_SINK");
  EXPECT_EQ(CStateVariable::GetStateVarLongName(CONSTITUENT_SINK, 0), "Decay Sink of Nitrate");
  // For constituent variables the layer carries the constituent's index, so parsing must change
  // this from -1 to 0, the index of Nitrate.
  int layer = -1;
  EXPECT_EQ(CStateVariable::StringToSVType("!NITRATE_SINK", layer, true), CONSTITUENT_SINK);
  EXPECT_EQ(layer, 0);
  // Process indices 2 and 3 are the two decay processes. They depend on the order of the builder
  // calls, so a process added earlier would shift them.
  for (int j : {2, 3}) {
    const CHydroProcessABC *pDecay = m->GetProcess(j);
    ASSERT_EQ(pDecay->GetNumConnections(), 6);
    for (int ii = 0; ii < 6; ii++) {
      // Connections follow the order of the water stores, one for each, and all lead to the shared
      // sink.
      EXPECT_EQ(pDecay->GetFromIndices()[ii], pTM->GetStorIndex(0, ii));
      EXPECT_EQ(pDecay->GetToIndices()[ii], iSink);
    }
  }
}

TEST_F(DecayTest, UnknownConstituentIsRecordedAndConnectsNothing) {
  ModelBuilder b;
  Constituent(b, "Tracer");
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.Build();
  // Built directly instead of through the builder, so that the rejected object can be inspected.
  // Its first argument is taken as a constituent name, and the model has none called DECAY_BASIC.
  CmvDecay decay("DECAY_BASIC", DECAY_BASIC, m->GetTransportModel());
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "ERROR : CmvDecay constructor: invalid constituent name in :Decay command");
  EXPECT_EQ(decay.GetNumConnections(), 0);
  EXPECT_EQ(decay.GetConstituentIndex(), -1);
}

TEST_F(DecayTest, ZeroCoefficientIsWarnedAtInitialisation) {
  ModelBuilder b;
  Constituent(b, "Tracer");
  Decay(b, "Tracer", DECAY_BASIC);
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  // No coefficient is set, so it is still 0 when Initialize checks it. This is only a warning, and
  // the run goes on.
  b.BuildInitialized();
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "WARNING : CmvDecay: the decay coefficient of Tracer is 0, so its :Decay process removes nothing (give it "
            "with :DecayCoefficient in the .jdp file)");
}

}  // namespace
