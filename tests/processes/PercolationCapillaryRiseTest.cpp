/*
 * Checks percolation and capillary rise between soil layers on three levels: the bare GR4J and HBV
 * functions, the rates a process gives for chosen storages, and the storages left after whole time
 * steps. BuildPercolation sets one shared group of soil parameters, adds the process and builds
 * the model, so the expected numbers of the percolation tests rest on those values. Time step,
 * numerical method and initial storages have to be set on the harness before that call, while soil
 * properties can still be changed after it. Further tests compare the parameter and store lists of
 * the variants and the messages with which bad set-ups stop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "processes/CapillaryRise.h"
#include "processes/Percolation.h"
#include "properties/SoilClass.h"
#include "support/ProcessHarness.h"
#include "support/ProcessLists.h"
#include "support/TestEnvironment.h"

namespace {

using Params = ParamList;

// GR4J by hand (Perrin et al. 2003): percolation of the production store
// X1 = 300 mm, and the exchange of X2 = 1 mm/d at R/X3 = 0.5.
TEST(GR4JGroundwater, PercolationAndExchangeByHand) {
  // A full store has S/X1 = 1: 300 x (1 - (1 + (4/9)^4)^(-1/4)) = 2.857 mm. Half full, the fourth
  // power makes the loss far smaller, 0.0913 mm. The tolerances match the rounding of the hand
  // values.
  EXPECT_NEAR(GR4JPercolation(300.0, 300.0), 2.857, 5e-4);
  EXPECT_NEAR(GR4JPercolation(150.0, 300.0), 0.0913, 5e-5);
  // The size is X2 x (R/X3)^3.5 = 0.5^3.5 = 0.0884. The sign follows the direction of percolation,
  // where positive means out of the source, so a positive X2 gives a negative rate.
  EXPECT_NEAR(GR4JExchange(1.0, 100.0, 50.0), -0.0884, 5e-5) << "into the source";
  EXPECT_NEAR(GR4JExchange(-1.0, 100.0, 50.0), 0.0884, 5e-5) << "a negative X2 moves water down";
  // Here R/X3 is 2.5, and without the upper limit the exchange would be about -24.7 instead of -1.
  EXPECT_NEAR(GR4JExchange(1.0, 100.0, 250.0), -1.0, 1e-15) << "the ratio is held at 1";
  EXPECT_EQ(GR4JExchange(1.0, 100.0, -20.0), 0.0) << "no power of a negative ratio";
  EXPECT_EQ(GR4JExchange(1.0, 0.0, 20.0), 0.0) << "a store without capacity";
}

// Percolation from SOIL[0] of the harness: 200 mm, field capacity 60 mm,
// tension storage 40 mm; the receiver SOIL[1] alike.
void BuildPercolation(ProcessHarness &h, perc_type type, sv_type to = SOIL, int to_layer = 1, int from_layer = 0) {
  // The layer holds 200 mm, so field capacity is 0.3 x 200 = 60 mm, tension storage is (0.3 - 0.1)
  // x 200 = 40 mm, and the water above field capacity can reach 140 mm. Changing a value here
  // shifts the expected rates in the tests below.
  h.Builder()
      .Soil("FIELD_CAPACITY", 0.3)
      .Soil("SAT_WILT", 0.1)
      .Soil("MAX_PERC_RATE", 5.0)
      .Soil("PERC_N", 2.0)
      .Soil("PERC_COEFF", 0.1)
      .Soil("SAC_PERC_ALPHA", 2.0)
      .Soil("SAC_PERC_EXPON", 1.5)
      .Soil("MAX_BASEFLOW_RATE", 4.0)
      .Soil("GR4J_X2", 1.0)
      .Soil("GR4J_X3", 100.0);
  // GROUNDWATER is added only for tests that send water there, and before the factory below asks
  // the model for its index.
  if (to == GROUNDWATER) { h.Builder().StateVariable(GROUNDWATER, to_layer); }
  // State variable indices are known only to the model, so the process is made by a factory that
  // gets the model and looks up both stores there.
  h.Process(CmvPercolation::GetParticipatingStateVarList, type, [=](CModel &m) {
    return new CmvPercolation(type, m.GetStateVarIndex(SOIL, from_layer), m.GetStateVarIndex(to, to_layer));
  });
  h.Build();
}

// Runs each relation for chosen storages of source and receiver and then repeats it on a lake,
// where the rate must be zero. Limits in mm compare directly with rates in mm/d because the
// harness steps by one day unless told otherwise: 3 mm in the source allows at most 3 mm/d.
TEST(PercolationRates, EveryRelationWithItsLimits) {
  struct Case {
    perc_type type;
    double S, S_to;  // mm
    double rate;     // mm/d
    const char *label;
  };
  // Maximum baseflow 4 times the free water share (120 - 40) / (200 - 40) = 0.5, increased by the
  // receiver's deficit (200 - 50) / 200 = 0.75. This gives about 4.6 mm/d.
  const double sac = 4.0 * 0.5 * (1.0 + 2.0 * std::pow(0.75, 1.5));
  // The other numbers follow from the shared parameters. GAWSER at 130 mm gives 5 x (130 - 60) /
  // 140 = 2.5, the power law at 100 mm gives 5 x (100/200)^2 = 1.25, and PRMS at 120 mm gives 5 x
  // (80/160)^2 = 1.25. A negative rate moves water from the receiver up into the source, which
  // only the constrained GAWSER and the exchange do here.
  const Case cases[] = {
      {PERC_CONSTANT, 100.0, 0.0, 5.0, "constant"},
      {PERC_CONSTANT, 3.0, 0.0, 3.0, "at most the source"},
      {PERC_CONSTANT, -3.0, 0.0, 0.0, "a negative source pulls nothing back"},
      {PERC_CONSTANT, 100.0, 198.0, 2.0, "at most the receiver's room"},
      {PERC_CONSTANT, 100.0, 200.0, 0.0, "a full receiver stops downward percolation"},
      {PERC_CONSTANT, 100.0, 230.0, 0.0, "an overfull receiver gives nothing back"},
      {PERC_GAWSER, 130.0, 0.0, 2.5, "GAWSER: half the water above field capacity"},
      {PERC_GAWSER, 60.0, 0.0, 0.0, "GAWSER at field capacity"},
      {PERC_GAWSER, 50.0, 0.0, 0.0, "GAWSER below field capacity"},
      {PERC_GAWSER_CONSTRAIN, 130.0, 0.0, 2.5, "above field capacity as GAWSER"},
      {PERC_GAWSER_CONSTRAIN, 61.0, 0.0, 5.0 / 140.0, "just above field capacity"},
      {PERC_GAWSER_CONSTRAIN, 50.0, 30.0, -10.0, "below field capacity: refilled to it from below"},
      {PERC_GAWSER_CONSTRAIN, 50.0, 4.0, -4.0, "no more than the receiver holds"},
      {PERC_GAWSER_CONSTRAIN, 50.0, -1.0, 0.0, "an overdrawn receiver gives nothing"},
      {PERC_POWER_LAW, 100.0, 0.0, 1.25, "power law"},
      {PERC_POWER_LAW, -10.0, 0.0, 0.0, "power law of a negative store"},
      {PERC_PRMS, 120.0, 0.0, 1.25, "PRMS"},
      {PERC_PRMS, 30.0, 0.0, 0.0, "PRMS within the tension storage"},
      {PERC_SACRAMENTO, 120.0, 50.0, sac, "Sacramento from the top layer: the receiver's deficit"},
      {PERC_SACRAMENTO, 120.0, 260.0, 0.0, "Sacramento into an overfull layer: no room, no NaN"},
      {PERC_LINEAR, 100.0, 0.0, 10.0, "linear"},
      {PERC_LINEAR, -10.0, 0.0, 0.0, "linear of a negative store"},
      {PERC_LINEAR_ANALYTIC, 100.0, 0.0, 100.0 * (1.0 - std::exp(-0.1)), "exact linear reservoir"},
      {PERC_GR4J, 150.0, 0.0, GR4JPercolation(150.0, 200.0), "GR4J, a depth used as the rate"},
      {PERC_GR4J, -5.0, 0.0, 0.0, "GR4J of a negative store"},
      {PERC_GR4JEXCH, 50.0, 0.0, -0.0884, "exchange into the source"},
      {PERC_GR4JEXCH, 50.0, 200.0, -0.0884, "an exchange passes a full receiver"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    BuildPercolation(h, c.type);
    // Percolation treats these three kinds of HRU alike, glaciers included, unlike capillary rise
    // further down. The tolerance allows for the exchange rate being written with four decimals.
    for (HRU_type kind : {HRU_STANDARD, HRU_GLACIER, HRU_ROCK}) {
      EXPECT_NEAR(h.Rates(0, kind, {{SOIL, 0, c.S}, {SOIL, 1, c.S_to}})[0], c.rate, 5e-5);
    }
    EXPECT_EQ(h.Rates(0, HRU_LAKE, {{SOIL, 0, c.S}, {SOIL, 1, c.S_to}})[0], 0.0) << "no percolation on lakes";
  }
}

// A layer without free water above field capacity or tension storage
// percolates nothing where a relation divides by it.
TEST(PercolationRates, LayerWithoutFreeWaterGivesNothing) {
  struct Case {
    perc_type type;
    const char *key;
    double value;
  };
  // Each row makes a divisor zero. For GAWSER it is capacity minus field capacity, for PRMS and
  // Sacramento capacity minus tension storage. A division by it would give infinity or NaN instead
  // of a rate.
  const Case cases[] = {
      {PERC_GAWSER, "FIELD_CAPACITY", 1.0},
      {PERC_PRMS, "SAT_WILT", 0.0},        // tension storage = capacity
      {PERC_SACRAMENTO, "SAT_WILT", 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(CmvPercolation::Keywords.Name(c.type));
    ScopedOutputDir dir;
    ProcessHarness h;
    BuildPercolation(h, c.type);
    // Field capacity goes to 1.0 first for all three cases, because tension storage is field
    // capacity minus SAT_WILT. Only with both settings does it become (1.0 - 0.0) x 200 = 200 mm,
    // the whole layer.
    CSoilClass::GetSoilClass(0)->SetSoilProperty("FIELD_CAPACITY", 1.0);
    CSoilClass::GetSoilClass(0)->SetSoilProperty(c.key, c.value);
    EXPECT_EQ(h.Rates(0, HRU_STANDARD, {{SOIL, 0, 150.0}})[0], 0.0);
  }
  ScopedOutputDir dir;
  ProcessHarness h;
  BuildPercolation(h, PERC_CONSTANT);
  // The constant relation does not divide by the free water, so this zero comes from the layer
  // having no capacity at all.
  CSoilClass::GetSoilClass(0)->SetSoilProperty("POROSITY", 0.0);
  EXPECT_EQ(h.Rates(0, HRU_STANDARD, {{SOIL, 0, 10.0}})[0], 0.0) << "a layer without capacity writes no rate";
}

TEST(PercolationRates, SacramentoBelowTheTopLayerSeesNoDeficit) {
  ScopedOutputDir dir;
  ProcessHarness h(3);
  // Percolation runs from SOIL[1] to SOIL[2] here, which is why the harness gets three layers.
  BuildPercolation(h, PERC_SACRAMENTO, SOIL, 2, 1);
  for (double S_to : {0.0, 100.0, 200.0}) {
    // The free water share is again 0.5, so the base rate is 2 mm/d, and the deficit counts as 1
    // whatever the receiver holds: 2 x (1 + 2) = 6. With 100 mm in the receiver the rate stays at
    // 6, and only a full one brings it to 0 for lack of room.
    EXPECT_NEAR(h.Rates(0, HRU_STANDARD, {{SOIL, 1, 120.0}, {SOIL, 2, S_to}})[0], S_to < 200.0 ? 3.0 * 2.0 : 0.0,
                1e-9)
        << "receiver " << S_to << " mm: (1 + alpha) x 2 mm/d, up to the room";
  }
}

TEST(PercolationRates, SecondExchangeReadsTheSecondLayer) {
  ScopedOutputDir dir;
  ProcessHarness h(3);
  // The process leads from SOIL[0] to SOIL[2], yet the exchange depends on SOIL[1], which is
  // neither its source nor its receiver. The first check fills only SOIL[1] and finds the
  // exchange, the second fills only SOIL[0] and finds none.
  BuildPercolation(h, PERC_GR4JEXCH2, SOIL, 2, 0);
  EXPECT_NEAR(h.Rates(0, HRU_STANDARD, {{SOIL, 0, 0.0}, {SOIL, 1, 50.0}})[0], -0.0884, 5e-5);
  EXPECT_NEAR(h.Rates(0, HRU_STANDARD, {{SOIL, 0, 90.0}, {SOIL, 1, 0.0}})[0], 0.0, 1e-15);
}

TEST(PercolationTest, LinearAnalyticAtAnyStep) {
  for (double tstep : {1.0, 0.5, 2.0}) {
    SCOPED_TRACE(tstep);
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().Timestep(tstep).Method(EULER);
    for (HRU_type kind : ProcessHarness::kKinds) { h.State(kind, SOIL, 0, 100.0); }
    BuildPercolation(h, PERC_LINEAR_ANALYTIC);
    // Covers ten days in 10, 20 or 5 steps. Because each step multiplies the storage by exp(-0.1 x
    // step), the result is 100 x exp(-1) = 36.788 for all of them. A plain linear rate with daily
    // Euler steps would end at 100 x 0.9^10 = 34.87.
    h.Step(static_cast<int>(10.0 / tstep));
    EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 0), 36.788, 5e-4);
    EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 1), 100.0 - 36.788, 5e-4);
    // Lakes do not percolate, so the storage is exactly the initial one and can be compared
    // without a tolerance.
    EXPECT_EQ(h.Get(HRU_LAKE, SOIL, 0), 100.0);
  }
}

// Below field capacity PERC_GAWSER_CONSTRAIN draws water up from the
// receiver; an empty receiver is never overdrawn.
TEST(PercolationTest, UpwardFlowNeverOverdrawsTheReceiver) {
  for (numerical_method method : {EULER, ORDERED_SERIES, ITER_HEUN}) {
    SCOPED_TRACE(method);
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().Method(method);
    for (HRU_type kind : ProcessHarness::kKinds) {
      // SOIL[0] lies 40 mm below its field capacity of 60 mm, but the receiver has only 6 mm to
      // give, so the receiver is what limits the flow.
      h.State(kind, SOIL, 0, 20.0).State(kind, SOIL, 1, 6.0);
    }
    BuildPercolation(h, PERC_GAWSER_CONSTRAIN);
    h.Step(3);  // the harness checks SOIL[1] >= 0 after every step
    // Euler and the ordered series move all 6 mm in the first step and nothing afterwards, so 20 +
    // 6 = 26 mm is exact. Heun averages rates within a step and need not empty the receiver, so
    // for it only the check inside Step applies.
    if (method != ITER_HEUN) {
      EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 0), 26.0, 1e-12);
      EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 1), 0.0, 1e-12);
    }
  }
}

// The exchange store stands for the world outside the catchment.
TEST(PercolationTest, ExchangeStoreMayGoNegative) {
  ScopedOutputDir dir;
  ProcessHarness h;
  h.Builder().Method(ORDERED_SERIES);
  for (HRU_type kind : ProcessHarness::kKinds) { h.State(kind, SOIL, 0, 50.0); }
  BuildPercolation(h, PERC_GR4JEXCH, GROUNDWATER, 0);
  // Exempts this one store from the harness's check for negative storage, and has to come before
  // the first step.
  h.AllowNegative(GROUNDWATER, 0);
  h.Step(4);
  // Each day brings at least 0.0884 mm into SOIL[0], and slightly more as its storage rises, so
  // four days take over 0.35 mm from GROUNDWATER. The sum of both stores must stay at the initial
  // 50 mm.
  EXPECT_LT(h.Get(HRU_STANDARD, GROUNDWATER, 0), -0.3);
  EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 0) + h.Get(HRU_STANDARD, GROUNDWATER, 0), 50.0, 1e-12);
}

TEST(PercolationLists, ParametersPerVariant) {
  struct Case {
    perc_type type;
    Params params;
  };
  auto soil = [](const std::vector<std::string> &names) { return Owned(CLASS_SOIL, names); };
  // The lists name what a variant needs from the soil class. PERC_GR4J needs no entry because its
  // store size X1 is the capacity of the layer, 200 mm in the rate test above.
  const Case cases[] = {
      {PERC_CONSTANT, soil({"MAX_PERC_RATE"})},
      {PERC_GAWSER, soil({"MAX_PERC_RATE", "FIELD_CAPACITY", "POROSITY"})},
      {PERC_GAWSER_CONSTRAIN, soil({"MAX_PERC_RATE", "FIELD_CAPACITY", "POROSITY"})},
      {PERC_POWER_LAW, soil({"MAX_PERC_RATE", "PERC_N", "POROSITY"})},
      {PERC_PRMS, soil({"MAX_PERC_RATE", "PERC_N", "POROSITY", "FIELD_CAPACITY", "SAT_WILT"})},
      {PERC_SACRAMENTO,
       soil({"SAC_PERC_EXPON", "SAC_PERC_ALPHA", "MAX_BASEFLOW_RATE", "POROSITY", "FIELD_CAPACITY", "SAT_WILT"})},
      {PERC_LINEAR, soil({"PERC_COEFF"})},
      {PERC_LINEAR_ANALYTIC, soil({"PERC_COEFF"})},
      {PERC_GR4J, {}},
      {PERC_GR4JEXCH, soil({"GR4J_X2"})},
      {PERC_GR4JEXCH2, soil({"GR4J_X2"})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(CmvPercolation::Keywords.Name(c.type));
    EXPECT_EQ(ParamsOf(CmvPercolation::GetParticipatingParamList, c.type), c.params);
    // The list is empty for every variant because source and receiver are passed to the
    // constructor and do not follow from the type.
    EXPECT_EQ(StoresOf(CmvPercolation::GetParticipatingStateVarList, c.type), StoreList());
  }
  EXPECT_EQ(ParamsOf(CmvCapillaryRise::GetParticipatingParamList, RISE_HBV), soil({"MAX_CAP_RISE_RATE"}));
  EXPECT_EQ(StoresOf(CmvCapillaryRise::GetParticipatingStateVarList, RISE_HBV), StoreList());
}

// ---------------------------------------------------------------------------
// capillary rise

TEST(CapillaryRiseTest, IntoTheDrierLayerAbove) {
  ScopedOutputDir dir;
  ProcessHarness h;
  h.Builder().Soil("MAX_CAP_RISE_RATE", 2.0);
  // The source is the lower layer SOIL[1] and the receiver the upper SOIL[0], so a positive rate
  // means upward flow.
  h.Process(CmvCapillaryRise::GetParticipatingStateVarList, RISE_HBV, [](CModel &m) {
    return new CmvCapillaryRise(RISE_HBV, m.GetStateVarIndex(SOIL, 1), m.GetStateVarIndex(SOIL, 0));
  });
  h.Build();
  struct Case {
    HRU_type kind;
    double S_from, S_to, rate;
    const char *label;
  };
  // The rate falls linearly with the filling of the receiver: 2 x (1 - 100/200) = 1 when half
  // full. The filling is held between 0 and 1, so an overfull receiver cannot turn the flow round
  // and a negative one cannot raise it above the maximum. The available source water then limits
  // the result.
  const Case cases[] = {
      {HRU_STANDARD, 50.0, 0.0, 2.0, "an empty receiver: the maximum rate"},
      {HRU_STANDARD, 50.0, 100.0, 1.0, "half full"},
      {HRU_STANDARD, 50.0, 200.0, 0.0, "a full receiver"},
      {HRU_STANDARD, 50.0, 230.0, 0.0, "an overfull receiver gives nothing back"},
      {HRU_STANDARD, 50.0, -20.0, 2.0, "a negative receiver counts as empty"},
      {HRU_STANDARD, 1.5, 0.0, 1.5, "limited by the source"},
      {HRU_STANDARD, -4.0, 0.0, 0.0, "a negative source takes nothing"},
      {HRU_GLACIER, 50.0, 0.0, 0.0, "a glacier"},
      {HRU_LAKE, 50.0, 0.0, 0.0, "a lake"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_NEAR(h.Rates(0, c.kind, {{SOIL, 1, c.S_from}, {SOIL, 0, c.S_to}})[0], c.rate, 1e-12);
  }
  EXPECT_EQ(CapillaryRiseHBV(2.0, 10.0, 0.0), 0.0) << "a receiver without capacity";
}

using PercolationDeathTest = ::testing::Test;

// GoogleTest runs suites whose names end in DeathTest before the others, so the suffix matters
// when renaming.
TEST(PercolationDeathTest, BadStoresVariantsAndModelsStop) {
  ScopedOutputDir dir;
  struct Case {
    ModelBuilder::ProcessFactory make;
    const char *message;
  };
  // Index -1 stands for a store that is not in the model and is refused by a constructor. A valid
  // index of an unsuitable store passes the constructor and is refused by Initialize. The messages
  // must match the program's text letter for letter, including its spelling of the class name.
  const Case cases[] = {
      {[](CModel &m) {
         return new CmvPercolation(PERC_LINEAR, m.GetStateVarIndex(PONDED_WATER), m.GetStateVarIndex(SOIL, 1));
       },
       "CmvPercoclation::Initialize: percolation must be from a soil unit"},
      {[](CModel &m) {
         return new CmvPercolation(PERC_LINEAR, m.GetStateVarIndex(SOIL, 0), m.GetStateVarIndex(SURFACE_WATER));
       },
       "CmvPercoclation::Initialize: percolation must be between two soil or groundwater units"},
      {[](CModel &m) { return new CmvPercolation(PERC_LINEAR, m.GetStateVarIndex(SOIL, 0), -1); },
       "CHydroProcessABC::Constructor:negative state variable index"},
      {[](CModel &m) { return new CmvCapillaryRise(RISE_HBV, -1, m.GetStateVarIndex(SOIL, 0)); },
       "CmvCapillaryRise Constructor: invalid 'from' compartment specified"},
      {[](CModel &m) { return new CmvCapillaryRise(RISE_HBV, m.GetStateVarIndex(SOIL, 1), -1); },
       "CmvCapillaryRise Constructor: invalid 'to' compartment specified"},
      {[](CModel &m) {
         return new CmvCapillaryRise(RISE_HBV, m.GetStateVarIndex(PONDED_WATER), m.GetStateVarIndex(SOIL, 0));
       },
       "CmvCapillaryRise::Initialize:CapillaryRise must come from soil or groundwater unit"},
      {[](CModel &m) {
         return new CmvCapillaryRise(RISE_HBV, m.GetStateVarIndex(SOIL, 1), m.GetStateVarIndex(DEPRESSION));
       },
       "CmvCapillaryRise::Initialize:CapillaryRise must go to soil or groundwater unit"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    ProcessHarness h;
    // DEPRESSION is added so that the last case refers to an existing store and gets as far as the
    // check in Initialize.
    h.Builder().StateVariable(DEPRESSION).Process(c.make);
    // The factory runs during Build, so failures of constructors and of Initialize both happen
    // inside this one statement.
    EXPECT_STOPS_WITH(dir, h.Build(), c.message);
  }
  // The number of layers is checked in the constructor, so creating the process on a one-layer
  // model is enough. The index 4 only has to be non-negative to get past the base class check.
  EXPECT_STOPS_WITH(dir,
                    {
                      CModel one_layer(SOIL_MULTILAYER, 1, Options);
                      CmvPercolation p(PERC_GR4JEXCH2, 4, 4);
                    },
                    "PERC_GR4JEXCH2 percolation algorithm requires at least 2 soil layers to operate. Please use a "
                    "different :SoilModel or replace this percolation algorithm.");
  std::string names[100];
  class_type owners[100];
  int nP = 0;
  // 11 and 1 are the first values after the last variants, PERC_GR4JEXCH2 (10) and RISE_HBV (0). A
  // variant added at the end of either enum would take that value, and the test would need a
  // higher one.
  EXPECT_STOPS_WITH(dir, CmvPercolation::GetParticipatingParamList(static_cast<perc_type>(11), names, owners, nP),
                    "CmvPercolation::GetParticipatingParamList: undefined percolation algorithm");
  EXPECT_STOPS_WITH(dir, CmvCapillaryRise::GetParticipatingParamList(static_cast<crise_type>(1), names, owners, nP),
                    "CmvCapillaryRise::GetParticipatingParamList: undefined Capillary Rise algorithm");
}

}  // namespace
