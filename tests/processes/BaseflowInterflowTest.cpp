/*
 * Checks baseflow and interflow, the flows that drain soil stores to surface water. The bare
 * relations are first compared with hand-worked rates through BaseflowRate, which does not limit
 * the result to the water in the store. The same variants then run as processes in a small model,
 * where that limit applies, and are stepped against closed solutions. The last test expects wrong
 * stores, lacking terrain or aquifer data and unknown variants to stop with a given message, some
 * while the model is built and others not before the first step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "processes/Baseflow.h"
#include "processes/Interflow.h"
#include "properties/SoilClass.h"
#include "support/ProcessHarness.h"
#include "support/ProcessLists.h"
#include "support/TestEnvironment.h"

namespace {

using Params = ParamList;

// One parameter set for all the relations. With it a capacity of 200 mm has its field capacity at
// 60 mm and its threshold at 40 mm, the two depths at which the table expects flow to be still 0.
soil_struct BaseflowSoil() {
  soil_struct P;
  P.MAX_BASEFLOW_RATE = 4.0;  // mm/d
  P.BASEFLOW_COEFF = 0.1;     // 1/d
  P.BASEFLOW_N = 2.0;
  P.BASEFLOW_THRESH = 0.2;
  P.FIELD_CAPACITY = 0.3;
  P.GR4J_X3 = 100.0;  // mm
  return P;
}

// The last two arguments of BaseflowRate in the loop are the terrain LAMBDA, 10, and the step, 1
// day. The store is first held between 0 and the capacity K, which is why 250 mm in a 200 mm layer
// flows like 200 mm.
TEST(BaseflowRate, EveryRelationByHand) {
  const soil_struct P = BaseflowSoil();
  struct Case {
    baseflow_type type;
    double S, K;  // mm
    double rate;  // mm/d
    const char *label;
  };
  // BASE_LINEAR_CONSTRAIN switches on above field capacity but then drains by the whole store: 0.1
  // x 80 = 8, not 0.1 x (80 - 60) = 2. The threshold power law scales the part above the
  // threshold: (0.6 - 0.2) / (1 - 0.2) = 0.5, and 4 x 0.5^2 = 1. The power law gives 250 mm/d from
  // a store of 50 mm, as nothing is cut at this level.
  const Case cases[] = {
      {BASE_CONSTANT, 50.0, 200.0, 4.0, "constant"},
      {BASE_LINEAR, 50.0, 200.0, 5.0, "linear"},
      {BASE_LINEAR, 250.0, 200.0, 20.0, "a store above its capacity counts as full"},
      {BASE_LINEAR, -5.0, 200.0, 0.0, "a negative store counts as empty"},
      {BASE_LINEAR_CONSTRAIN, 80.0, 200.0, 8.0, "above field capacity"},
      {BASE_LINEAR_CONSTRAIN, 60.0, 200.0, 0.0, "at field capacity"},
      {BASE_LINEAR_ANALYTIC, 100.0, 200.0, 100.0 * (1.0 - std::exp(-0.1)), "exact linear reservoir"},
      {BASE_VIC, 100.0, 200.0, 1.0, "VIC, half full, n 2"},
      {BASE_TOPMODEL, 100.0, 200.0, 1.0, "TOPMODEL: 4 (200/2) 10^-2 0.5^2"},
      {BASE_POWER_LAW, 50.0, 200.0, 0.1 * 2500.0, "power law"},
      {BASE_GR4J, 50.0, 200.0, 0.7521, "GR4J routing store R 50, X3 100"},
      {BASE_THRESH_POWER, 120.0, 200.0, 1.0, "threshold power, halfway above 0.2"},
      {BASE_THRESH_POWER, 40.0, 200.0, 0.0, "at the threshold"},
      {BASE_THRESH_POWER, 200.0, 200.0, 4.0, "full: the maximum rate"},
      {BASE_VIC, 10.0, 0.0, 0.0, "no capacity: nothing divides by it"},
      {BASE_THRESH_POWER, 10.0, -5.0, 0.0, "a negative capacity"},
      {BASE_LINEAR_CONSTRAIN, 10.0, 0.0, 0.0, "no capacity, linear above field capacity"},
      {BASE_POWER_LAW, 10.0, 0.0, 0.0, "no capacity, power law"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // The tolerance is no tighter than 1e-4 because the GR4J value is written with four decimals:
    // 50 x (1 - (1 + 0.5^4)^(-1/4)) = 0.7521.
    EXPECT_NEAR(BaseflowRate(c.type, P, c.S, c.K, 10.0, 1.0), c.rate, 1e-4);
  }
  soil_struct no_store = P;
  // With both the store and X3 at 0 their ratio is undefined, and an unguarded relation would
  // return NaN.
  no_store.GR4J_X3 = 0.0;
  EXPECT_EQ(BaseflowRate(BASE_GR4J, no_store, 0.0, 200.0, 10.0, 1.0), 0.0) << "X3 = 0: no 0/0";
  // GR4J yields a depth for the step, so the same 0.7521 mm released in half a day is a rate of
  // 1.5042 mm/d.
  EXPECT_NEAR(BaseflowRate(BASE_GR4J, P, 50.0, 200.0, 10.0, 0.5), 2.0 * 0.7521, 1e-4) << "a depth per step";
}

// Baseflow from SOIL[1] of the harness (200 mm) with its parameters.
void BuildBaseflow(ProcessHarness &h, baseflow_type type) {
  // Sets the parameters of all variants, so any type can be built from here. Callers must set the
  // time step, the method and starting states on the harness beforehand, because this function
  // ends with Build.
  h.Builder()
      .Soil("BASEFLOW_COEFF", 0.1)
      .Soil("MAX_BASEFLOW_RATE", 4.0)
      .Soil("BASEFLOW_N", 2.0)
      .Soil("BASEFLOW_THRESH", 0.2)
      .Soil("GR4J_X3", 100.0)
      .Soil("FIELD_CAPACITY", 0.3)
      .Terrain("LAMBDA", 10.0);
  h.Process(CmvBaseflow::GetParticipatingStateVarList, type, [type](CModel &m) {
    return new CmvBaseflow(type, m.GetStateVarIndex(SOIL, 1));
  });
  h.Build();
}

// The process cuts the relation's rate to what the store can give within one step. For the linear
// reservoir with a 20-day step, 0.1 x 60 = 6 mm/d would take 120 mm out of 60, so the rate becomes
// 60 / 20 = 3 mm/d. The analytic form removes a share of 1 - exp(-2), which is below 1, and is
// left as it is.
TEST(BaseflowTest, ConstraintsLimitToTheSourceAndNeverReverse) {
  struct Case {
    baseflow_type type;
    double S, tstep, rate;
    const char *label;
  };
  const Case cases[] = {
      {BASE_CONSTANT, 2.0, 1.0, 2.0, "constant rate cut to the store"},
      {BASE_CONSTANT, -3.0, 1.0, 0.0, "a negative store gives nothing back"},
      {BASE_LINEAR, 60.0, 20.0, 3.0, "coefficient x step above 1: the store per step"},
      {BASE_LINEAR_ANALYTIC, 60.0, 20.0, 60.0 * (1.0 - std::exp(-2.0)) / 20.0, "the exact form needs no cut"},
      {BASE_TOPMODEL, 100.0, 1.0, 1.0, "TOPMODEL reads the terrain class"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Step length and variant are fixed when the model is built, so each row needs its own
    // harness.
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().Timestep(c.tstep);
    BuildBaseflow(h, c.type);
    for (HRU_type kind : ProcessHarness::kKinds) {
      EXPECT_NEAR(h.Rates(0, kind, {{SOIL, 1, c.S}})[0], c.rate, 1e-12) << "every HRU kind";
    }
  }
}

// The rows all cover 10 days with a coefficient of 0.1 per day. The analytic variant has to end at
// 100 exp(-1) whatever the step length or method, while the explicit one multiplies the store by
// 0.9 each day and ends near 34.87 mm.
TEST(BaseflowTest, LinearReservoirsAgainstClosedForms) {
  struct Case {
    baseflow_type type;
    numerical_method method;
    double tstep;
    int steps;
    double expected;  // mm after steps x tstep
    const char *label;
  };
  const Case cases[] = {
      {BASE_LINEAR_ANALYTIC, EULER, 1.0, 10, 100.0 * std::exp(-1.0), "analytic, daily"},
      {BASE_LINEAR_ANALYTIC, ORDERED_SERIES, 2.5, 4, 100.0 * std::exp(-1.0), "analytic, 2.5-day steps"},
      {BASE_LINEAR_ANALYTIC, EULER, 0.25, 40, 100.0 * std::exp(-1.0), "analytic, quarter days"},
      {BASE_LINEAR, EULER, 1.0, 10, 100.0 * std::pow(0.9, 10), "explicit linear reservoir"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().Method(c.method).Timestep(c.tstep);
    for (HRU_type kind : ProcessHarness::kKinds) { h.State(kind, SOIL, 1, 100.0); }
    BuildBaseflow(h, c.type);
    h.Step(c.steps);
    EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 1), c.expected, 1e-10);
    // A number written out by hand, so that the closed form in the table is not checked against
    // itself alone.
    if (c.type == BASE_LINEAR_ANALYTIC) { EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 1), 36.788, 5e-4); }
    // The stores of all HRU kinds started at 100 mm, and the total that left is five times the
    // loss of one of them. This also shows that the other kinds drained like the standard HRU.
    EXPECT_NEAR(h.Left(), (100.0 - c.expected) * 5.0, 1e-9) << "all of it left through the sub-basin";
  }
}

// The nonlinear store has no exact step in the code, so the explicit method leaves an error. The
// test checks its order: a first-order method must lose half of the error when the step is halved.
TEST(BaseflowTest, PowerLawConvergesAtFirstOrder) {
  // dS/dt = -a S^2 from 100 mm: S(t) = 100 / (1 + 100 a t), 50 mm at 10 d for a = 0.001.
  double error[2];
  const double steps[2] = {0.1, 0.05};
  for (int i = 0; i < 2; i++) {
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().Method(EULER).Timestep(steps[i]).Soil("BASEFLOW_COEFF", 0.001).Soil("BASEFLOW_N", 2.0);
    h.Process(CmvBaseflow::GetParticipatingStateVarList, BASE_POWER_LAW, [](CModel &m) {
      return new CmvBaseflow(BASE_POWER_LAW, m.GetStateVarIndex(SOIL, 0));
    });
    h.State(HRU_STANDARD, SOIL, 0, 100.0);
    h.Build();
    // Rounded, because 10 / 0.1 need not be exact in floating point, and truncation could drop a
    // step and ruin the comparison at 10 days.
    h.Step(static_cast<int>(std::lround(10.0 / steps[i])));
    // The sign is kept, so the ratio below is near 2 only if both runs miss on the same side.
    error[i] = h.Get(HRU_STANDARD, SOIL, 0) - 50.0;
    EXPECT_LT(std::fabs(error[i]), 0.2);
  }
  EXPECT_NEAR(error[0] / error[1], 2.0, 0.05) << "halving the step halves the error";
}

// The store list names only the receiving surface water, the same for each variant. The source is
// missing from it on purpose of the interface: it is given to the constructor as an index. A layer
// of -1 marks a store without layers.
TEST(BaseflowLists, StoresAndParametersPerVariant) {
  const Params max_n = {{"MAX_BASEFLOW_RATE", CLASS_SOIL}, {"BASEFLOW_N", CLASS_SOIL}};
  struct Case {
    baseflow_type type;
    Params params;
  };
  const Case cases[] = {
      {BASE_CONSTANT, {{"MAX_BASEFLOW_RATE", CLASS_SOIL}}},
      {BASE_LINEAR, {{"BASEFLOW_COEFF", CLASS_SOIL}}},
      {BASE_LINEAR_CONSTRAIN, {{"BASEFLOW_COEFF", CLASS_SOIL}}},
      {BASE_LINEAR_ANALYTIC, {{"BASEFLOW_COEFF", CLASS_SOIL}}},
      {BASE_VIC, max_n},
      {BASE_TOPMODEL, {{"MAX_BASEFLOW_RATE", CLASS_SOIL}, {"BASEFLOW_N", CLASS_SOIL}, {"LAMBDA", CLASS_TERRAIN}}},
      {BASE_POWER_LAW, {{"BASEFLOW_COEFF", CLASS_SOIL}, {"BASEFLOW_N", CLASS_SOIL}}},
      {BASE_GR4J, {{"GR4J_X3", CLASS_SOIL}}},
      {BASE_THRESH_POWER,
       {{"MAX_BASEFLOW_RATE", CLASS_SOIL}, {"BASEFLOW_N", CLASS_SOIL}, {"BASEFLOW_THRESH", CLASS_SOIL}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(CmvBaseflow::Keywords.Name(c.type));
    EXPECT_EQ(ParamsOf(CmvBaseflow::GetParticipatingParamList, c.type), c.params);
    EXPECT_EQ(StoresOf(CmvBaseflow::GetParticipatingStateVarList, c.type), StoreList({{SURFACE_WATER, -1}}));
  }
  EXPECT_EQ(ParamsOf(CmvInterflow::GetParticipatingParamList, INTERFLOW_PRMS),
            Owned(CLASS_SOIL, {"MAX_INTERFLOW_RATE", "POROSITY", "FIELD_CAPACITY", "SAT_WILT"}));
  EXPECT_EQ(StoresOf(CmvInterflow::GetParticipatingStateVarList, INTERFLOW_PRMS),
            StoreList({{SOIL, 0}, {SURFACE_WATER, -1}}));
}

// ---------------------------------------------------------------------------
// interflow

TEST(InterflowTest, FreeWaterAboveTheTensionStorage) {
  ScopedOutputDir dir;
  ProcessHarness h;
  // SOIL[1]: 200 mm, tension storage 200 (0.3 - 0.1) = 40 mm.
  h.Builder().Soil("FIELD_CAPACITY", 0.3).Soil("SAT_WILT", 0.1).Soil("MAX_INTERFLOW_RATE", 8.0);
  h.Process(CmvInterflow::GetParticipatingStateVarList, INTERFLOW_PRMS, [](CModel &m) {
    return new CmvInterflow(INTERFLOW_PRMS, m.GetStateVarIndex(SOIL, 1));
  });
  h.Build();
  struct Case {
    HRU_type kind;
    double S, rate;
    const char *label;
  };
  const Case cases[] = {
      {HRU_STANDARD, 120.0, 4.0, "half the free water"},
      {HRU_STANDARD, 40.0, 0.0, "at the tension storage"},
      {HRU_STANDARD, 10.0, 0.0, "below it"},
      {HRU_STANDARD, 200.0, 8.0, "full"},
      {HRU_STANDARD, -5.0, 0.0, "a negative layer takes nothing back"},
      {HRU_LAKE, 120.0, 0.0, "a lake"},
      {HRU_ROCK, 120.0, 0.0, "rock"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_NEAR(h.Rates(0, c.kind, {{SOIL, 1, c.S}})[0], c.rate, 1e-12);
  }
  // A capacity equal to or below the tension storage leaves no range to scale by. The result has
  // to be 0 even though the layer holds 50 mm.
  EXPECT_EQ(InterflowPRMS(8.0, 50.0, 40.0, 40.0), 0.0) << "no free water: no 0/0";
  EXPECT_EQ(InterflowPRMS(8.0, 50.0, 30.0, 40.0), 0.0);
  h.Set(HRU_STANDARD, SOIL, 1, 120.0);
  // Each daily step takes 8 / 160 = 0.05 of the free water, so with explicit steps the 80 mm
  // shrink to about 61.9 mm and the layer to about 101.9 mm. The bounds are looser: above the
  // tension storage, and below 104 mm.
  h.Step(5);
  EXPECT_GT(h.Get(HRU_STANDARD, SOIL, 1), 40.0);
  EXPECT_LT(h.Get(HRU_STANDARD, SOIL, 1), 120.0 - 4.0 * 4.0);
}

using BaseflowDeathTest = ::testing::Test;

TEST(BaseflowDeathTest, BadStoresAndVariantsStop) {
  ScopedOutputDir dir;
  struct Case {
    ModelBuilder::ProcessFactory make;
    const char *message;
  };
  // An index of -1 is refused by the constructors. Ponded water is a valid index of the wrong kind
  // and gets as far as the check of the source type. Both happen within Build, where the factory
  // is run.
  const Case cases[] = {
      {[](CModel &) { return new CmvBaseflow(BASE_LINEAR, -1); },
       "CmvBaseflow Constructor: invalid from compartment specified"},
      {[](CModel &m) { return new CmvBaseflow(BASE_LINEAR, m.GetStateVarIndex(PONDED_WATER)); },
       "CmvBaseflow::Initialize:Baseflow must come from soil or groundwater unit"},
      {[](CModel &) { return new CmvInterflow(INTERFLOW_PRMS, -1); },
       "CmvInterflow Constructor: invalid 'from' compartment specified"},
      {[](CModel &m) { return new CmvInterflow(INTERFLOW_PRMS, m.GetStateVarIndex(PONDED_WATER)); },
       "CmvInterflow::Invalid 'from' type"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    ProcessHarness h;
    h.Builder().Process(c.make);
    EXPECT_STOPS_WITH(dir, h.Build(), c.message);
  }
  {
    // TOPMODEL needs the terrain class the HRU file may leave out.
    ProcessHarness h;
    h.Process(CmvBaseflow::GetParticipatingStateVarList, BASE_TOPMODEL, [](CModel &m) {
      return new CmvBaseflow(BASE_TOPMODEL, m.GetStateVarIndex(SOIL, 1));
    });
    // Build stays outside the expectation, since the lacking terrain class does not stop it; the
    // stop comes when the first step asks for a rate.
    h.Build();
    EXPECT_STOPS_WITH(dir, h.Step(), "CmvBaseflow::GetRatesOfChange: BASE_TOPMODEL needs a terrain class for HRU 1");
  }
  {
    // HRUs carry no aquifer: a groundwater source stops at its first rate, naming the HRU.
    ProcessHarness h;
    // The aquifer store has to be declared, otherwise the lookup in the factory would not yield a
    // usable index and the run would not get as far as the check meant here. Groundwater is an
    // accepted source kind, so Build succeeds.
    h.Builder().StateVariable(GROUNDWATER, 0);
    h.Process(CmvBaseflow::GetParticipatingStateVarList, BASE_LINEAR, [](CModel &m) {
      return new CmvBaseflow(BASE_LINEAR, m.GetStateVarIndex(GROUNDWATER, 0));
    });
    h.Build();
    EXPECT_STOPS_WITH(dir, h.Step(), "CHydroUnit::GetAquiferProps: HRU 1 has no aquifer layer 0");
  }
  std::string names[100];
  class_type owners[100];
  int nP = 0;
  // The value 6 matches none of the nine baseflow variants tabled above, so the numbering has a
  // gap there. A new variant given this number would need another value in this check and the
  // next.
  EXPECT_STOPS_WITH(dir, CmvBaseflow::GetParticipatingParamList(static_cast<baseflow_type>(6), names, owners, nP),
                    "CmvBaseflow::GetParticipatingParamList: undefined baseflow algorithm");
  // The free function reports an unknown type under the name of the process method, so the
  // expected text does not mention BaseflowRate.
  EXPECT_STOPS_WITH(dir, BaseflowRate(static_cast<baseflow_type>(6), soil_struct(), 1.0, 1.0, 1.0, 1.0),
                    "CmvBaseflow::GetRatesOfChange: undefined baseflow type");
  EXPECT_STOPS_WITH(dir,
                    CmvInterflow::GetParticipatingParamList(static_cast<interflow_type>(1), names, owners, nP),
                    "CmvInterflow::GetParticipatingParamList: undefined interflow algorithm");
}

}  // namespace
