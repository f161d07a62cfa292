/*
 * Checks the SCS curve number functions, the three abstraction variants that move ponded water
 * into depressions, and evaporation from depressions and lakes. Free functions such as
 * SCSRunoffDepth are called directly with tabled numbers. The processes run inside a small model:
 * a fixture sets parameters on the harness builder, registers a process with a factory, calls
 * Build, and then reads single rates through Rates or advances the stores with Step. Parameters
 * and starting states have to be set before Build, while forcings and stores can still be changed
 * after it. The death tests expect bad parameters, store indices and variants to stop the run with
 * an exact message.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "processes/Abstraction.h"
#include "processes/LakeEvaporation.h"
#include "processes/OpenWaterEvaporation.h"
#include "processes/SCSCurveNumber.h"
#include "support/ProcessHarness.h"
#include "support/ProcessLists.h"
#include "support/TestEnvironment.h"

namespace {

// ---------------------------------------------------------------------------
// the SCS curve number

TEST(SCSCurveNumber, MoistureClassByMonthAndFiveDayPrecipitation) {
  // Rows sit on and just beside each limit, because the comparisons are strict: a depth equal to a
  // limit stays in class II. The limits depend on the month. In these rows January, April,
  // September and December use 12.7 and 27.94 mm, while May to August use 35.56 and 53.34 mm. So
  // 28.0 mm is class III in April, though the same depth in June would be class I.
  struct Case {
    double P5;  // mm
    int month;
    SCS_moisture_class expected;
    const char *label;
  };
  const Case cases[] = {
      {25.4, 1, SCS_CLASS_II, "1.0 in in January: class II"},
      {25.4, 6, SCS_CLASS_I, "1.0 in in June: class I"},
      {12.6, 1, SCS_CLASS_I, "below 0.5 in in January"},
      {12.7, 12, SCS_CLASS_II, "0.5 in is not below 0.5 in"},
      {28.0, 4, SCS_CLASS_III, "above 1.1 in in April"},
      {27.94, 9, SCS_CLASS_II, "1.1 in is not above it"},
      {35.56, 5, SCS_CLASS_II, "1.4 in in May is not below 1.4 in"},
      {53.4, 8, SCS_CLASS_III, "above 2.1 in in August"},
      {53.3, 7, SCS_CLASS_II, "2.1 in July"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(SCSMoistureClass(c.P5, c.month), c.expected);
  }
}

TEST(SCSCurveNumber, AdjustmentHeldAtOneHundred) {
  struct Case {
    double CN;
    SCS_moisture_class cls;
    double expected;
    const char *label;
  };
  const Case cases[] = {
      {80.0, SCS_CLASS_II, 80.0, "class II is the curve number itself"},
      {80.0, SCS_CLASS_I, 66.168, "class I of 80"},
      {80.0, SCS_CLASS_III, 90.128, "class III of 80"},
      {99.0, SCS_CLASS_I, 100.0, "99 would give 100.22 in class I"},
      {99.0, SCS_CLASS_III, 100.0, "99 would give 100.30 in class III"},
      {100.0, SCS_CLASS_I, 100.0, "100 would give 102.31"},
      {100.0, SCS_CLASS_III, 100.0, "100 would give 100.86"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_NEAR(SCSAdjustedCurveNumber(c.CN, c.cls), c.expected, 1e-9);
  }
}

// The NRCS runoff equation, tabled in TR-55: CN 80 (class II) and 2 in of
// rain give 0.56 in.
TEST(SCSCurveNumber, RunoffDepthMatchesTheNRCSTable) {
  // The initial abstraction is given as a fraction of the retention, and the loop turns it into a
  // depth, so a row with CN 100 has no abstraction whatever its fraction.
  struct Case {
    double P, CN, ia_fraction, expected;  // mm, -, -, mm
    const char *label;
  };
  const Case cases[] = {
      {50.8, 80.0, 0.2, 14.29, "TR-55: 2 in at CN 80 give 0.56 in"},
      {50.8, 100.0, 0.2, 50.8, "CN 100: no retention, everything runs off"},
      {12.7, 80.0, 0.2, 0.0, "P equal to Ia"},
      {5.0, 80.0, 0.2, 0.0, "P below Ia"},
      {0.0, 100.0, 0.2, 0.0, "a dry step at CN 100 is 0, not 0/0"},
      {50.8, 80.0, 0.0, 50.8 * 50.8 / (50.8 + 63.5), "no initial abstraction"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // At CN 80 the retention is 25400/80 - 254 = 63.5 mm and Ia is 0.2 x 63.5 = 12.7 mm. For 50.8
    // mm of rain the runoff is 38.1 squared over (38.1 + 63.5), which is 14.29 mm. Rain of 12.7 mm
    // just equals Ia and gives nothing.
    const double S = SCSRetention(c.CN);
    EXPECT_NEAR(SCSRunoffDepth(c.P, S, c.ia_fraction * S), c.expected, 0.005);
  }
}

// ---------------------------------------------------------------------------
// abstraction

class AbstractionTest : public ::testing::Test {
 protected:
  // Sets the parameters of all three variants, so one setup serves whichever type is asked for. To
  // change a land use value a test has to configure the harness itself, since this method already
  // ends in Build.
  void Build(abstraction_type type) {
    h.Builder().LandUse("ABST_PERCENT", 0.25).LandUse("DEP_MAX", 5.0).LandUse("SCS_CN", 80.0).LandUse(
        "SCS_IA_FRACTION", 0.2);
    // The list function takes the variant, and the factory builds the process with the same type;
    // the two must agree for the model to hold the stores that the process connects.
    h.Process(CmvAbstraction::GetParticipatingStateVarList, type, [type](CModel &) {
      return new CmvAbstraction(type);
    });
    h.Build();
    h.Forcing(HRU_STANDARD).precip_5day = 20.0;  // class II in January
  }
  // Returns the first rate of process 0, the flow from ponded water to the depression. The given
  // stores apply to this evaluation and are no starting state for a later Step.
  double Rate(std::vector<ProcessHarness::StoreValue> state) { return h.Rates(0, HRU_STANDARD, state)[0]; }

  ScopedOutputDir dir;
  ProcessHarness h;
};
using AbstractionDeathTest = AbstractionTest;

// The rate is ABST_PERCENT of the ponded water, then limited by the room left under DEP_MAX and
// kept from going negative.
TEST_F(AbstractionTest, PercentageAndLimits) {
  Build(ABST_PERCENTAGE);
  const CHydroProcessABC *p = h.Model().GetProcess(0);
  EXPECT_EQ(p->GetProcessType(), ABSTRACTION);
  EXPECT_EQ(p->GetFromIndices()[0], h.Index(PONDED_WATER));
  EXPECT_EQ(p->GetToIndices()[0], h.Index(DEPRESSION));
  struct Case {
    double ponded, depression, rate;
    const char *label;
  };
  // With 8 mm ponded the wanted rate is 0.25 x 8 = 2 mm/d. At 4.5 mm in the depression just 5 -
  // 4.5 = 0.5 mm fits. At 7 mm the room would be -2, which has to count as 0 or water would flow
  // backwards.
  const Case cases[] = {
      {8.0, 0.0, 2.0, "a quarter of the ponded water"},
      {8.0, 4.5, 0.5, "up to the depression's room"},
      {8.0, 7.0, 0.0, "an overfull depression takes nothing and gives nothing back"},
      {-4.0, 0.0, 0.0, "negative ponded water never drains the depression"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_DOUBLE_EQ(Rate({{PONDED_WATER, -1, c.ponded}, {DEPRESSION, -1, c.depression}}), c.rate);
  }
}

// The rate is the smaller of the ponded water and the room, per step. The room is held between 0
// and DEP_MAX, so a depression at -2 mm offers 5 mm and not 7.
TEST_F(AbstractionTest, FillUpToTheDepressionCapacity) {
  Build(ABST_FILL);
  struct Case {
    double ponded, depression, rate;
    const char *label;
  };
  const Case cases[] = {
      {8.0, 0.0, 5.0, "fills to DEP_MAX"},
      {3.0, 1.0, 3.0, "takes all when the room is larger"},
      {8.0, 5.0, 0.0, "a full depression moves nothing"},
      {8.0, -2.0, 5.0, "from a negative depression, its room is DEP_MAX at most"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_DOUBLE_EQ(Rate({{PONDED_WATER, -1, c.ponded}, {DEPRESSION, -1, c.depression}}), c.rate);
  }
}

// Configures the harness itself instead of calling Build of the fixture, because DEP_MAX has to be
// 0 before the model is built.
TEST_F(AbstractionTest, FillWithoutDepressionCapacityTakesEverything) {
  h.Builder().LandUse("DEP_MAX", 0.0);
  h.Process(CmvAbstraction::GetParticipatingStateVarList, ABST_FILL,
            [](CModel &) { return new CmvAbstraction(ABST_FILL); });
  // Starting states are handed over before Build; the Step further down begins from these 12 mm.
  for (HRU_type kind : ProcessHarness::kKinds) { h.State(kind, PONDED_WATER, -1, 12.0); }
  h.Build();
  // DEP_MAX not positive: the depression has no limit and takes all the ponded water.
  EXPECT_DOUBLE_EQ(h.Rates(0, HRU_STANDARD, {{DEPRESSION, -1, 40.0}})[0], 12.0);
  // The 40 mm passed to Rates above must not remain in the model, otherwise the standard HRU would
  // not end at exactly 12 mm in the depression.
  h.Step();
  for (HRU_type kind : ProcessHarness::kKinds) {
    EXPECT_DOUBLE_EQ(h.Get(kind, DEPRESSION), 12.0);
    EXPECT_DOUBLE_EQ(h.Get(kind, PONDED_WATER), 0.0);
  }
}

// The SCS rate is the smallest of three depths per step: the ponded water, Ia and the depression's
// room. The table goes through the process, where the 5 mm room hides Ia, so the calls after it
// test AbstractionSCS directly, without a depression.
TEST_F(AbstractionTest, SCSTakesTheInitialAbstraction) {
  Build(ABST_SCS);
  const double Ia = 0.2 * 63.5;  // mm at CN 80
  struct Case {
    double ponded, depression, P5;
    int month;
    double rate;
    const char *label;
  };
  // In the second row a depression at -20 mm would have 25 mm of room if that were not capped at
  // DEP_MAX, and the rate would then be Ia = 12.7 instead of 5.
  const Case cases[] = {
      {5.0, 0.0, 20.0, 1, 5.0, "less than Ia: all the ponded water, to the room"},
      {30.0, -20.0, 20.0, 1, 5.0, "more than Ia, limited by the depression's room"},
      {3.0, 0.0, 20.0, 1, 3.0, "less than the room"},
      {-1.0, 0.0, 20.0, 1, 0.0, "negative ponded water"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    h.Forcing(HRU_STANDARD).precip_5day = c.P5;
    EXPECT_NEAR(Rate({{PONDED_WATER, -1, c.ponded}, {DEPRESSION, -1, c.depression}}), c.rate, 1e-12);
  }
  // Guards the table above: it can show the limit of the room only as long as Ia is larger than
  // the 5 mm of DEP_MAX.
  EXPECT_GT(Ia, 5.0);
  // Class I (June, dry): a larger retention; class III (wet January): Ia of CN 90.128.
  EXPECT_NEAR(AbstractionSCS(80.0, 0.2, 50.0, 1, 30.0, 1.0), 0.2 * SCSRetention(90.128), 1e-9);
  EXPECT_NEAR(AbstractionSCS(80.0, 0.2, 10.0, 6, 30.0, 1.0), 0.2 * SCSRetention(66.168), 1e-9);
  // The abstraction is a depth per step, so over half a day 12.7 mm becomes a rate of 25.4 mm/d.
  EXPECT_NEAR(AbstractionSCS(80.0, 0.2, 20.0, 1, 30.0, 0.5), Ia / 0.5, 1e-9);
  // Mended: at CN 99 in class I the curve number stays 100, so Ia is 0, never negative.
  EXPECT_EQ(AbstractionSCS(99.0, 0.2, 0.0, 1, 30.0, 1.0), 0.0);
  EXPECT_EQ(AbstractionSCS(100.0, 0.2, 60.0, 1, 30.0, 1.0), 0.0);
}

// Compares the parameters that each variant reports, with the class that owns them. An empty list
// is a valid answer, as for LAKE_EVAP_BASIC.
TEST(AbstractionParameters, ListPerVariant) {
  EXPECT_EQ(ParamsOf(CmvAbstraction::GetParticipatingParamList, ABST_PERCENTAGE),
            ParamList({{"ABST_PERCENT", CLASS_LANDUSE}}));
  EXPECT_EQ(ParamsOf(CmvAbstraction::GetParticipatingParamList, ABST_FILL), ParamList({{"DEP_MAX", CLASS_LANDUSE}}));
  EXPECT_EQ(ParamsOf(CmvAbstraction::GetParticipatingParamList, ABST_SCS),
            ParamList({{"SCS_CN", CLASS_LANDUSE}, {"SCS_IA_FRACTION", CLASS_LANDUSE}}));
  EXPECT_EQ(ParamsOf(CmvOWEvaporation::GetParticipatingParamList, OPEN_WATER_EVAP),
            ParamList({{"OW_PET_CORR", CLASS_LANDUSE}}));
  EXPECT_EQ(ParamsOf(CmvLakeEvaporation::GetParticipatingParamList, LAKE_EVAP_BASIC), ParamList());
}

// The ends of the abstraction's range are values it may take: none, and
// all of the retention.
TEST(AbstractionSCS, FractionAtTheEndsOfItsRange) {
  // A new harness is built for each fraction, since the parameter is fixed once the model is
  // built.
  for (double fraction : {0.0, 1.0}) {
    SCOPED_TRACE(fraction);
    ScopedOutputDir dir;
    ProcessHarness h;
    // DEP_MAX of 100 mm and 80 mm of ponded water both exceed the full retention of 63.5 mm, so
    // neither limit can hide the effect of the fraction.
    h.Builder().LandUse("DEP_MAX", 100.0).LandUse("SCS_CN", 80.0).LandUse("SCS_IA_FRACTION", fraction);
    h.Process(CmvAbstraction::GetParticipatingStateVarList, ABST_SCS,
              [](CModel &) { return new CmvAbstraction(ABST_SCS); });
    h.Build();
    h.Forcing(HRU_STANDARD).precip_5day = 20.0;  // class II in January
    EXPECT_NEAR(h.Rates(0, HRU_STANDARD, {{PONDED_WATER, -1, 80.0}})[0], fraction * 63.5, 1e-12);
  }
}

// The suite is an alias of the abstraction fixture under a name ending in DeathTest, which makes
// GoogleTest run it ahead of the ordinary suites. The ranges are open at 0 for the curve number
// and closed at both ends for the fraction.
TEST_F(AbstractionDeathTest, SCSParametersOutsideTheirRangesStopNamingTheClass) {
  struct Case {
    const char *key;
    double value;
    const char *message;
  };
  const Case cases[] = {
      {"SCS_CN", 0.0,
       "CmvAbstraction::Initialize: SCS_CN of land use class BUILT_LU is 0; it must be above 0 and at most 100"},
      {"SCS_CN", 100.5,
       "CmvAbstraction::Initialize: SCS_CN of land use class BUILT_LU is 100.5; it must be above 0 and at most 100"},
      {"SCS_CN", -3.0,
       "CmvAbstraction::Initialize: SCS_CN of land use class BUILT_LU is -3; it must be above 0 and at most 100"},
      // A negative abstraction would be read as none without a word.
      {"SCS_IA_FRACTION", -0.1,
       "CmvAbstraction::Initialize: SCS_IA_FRACTION of land use class BUILT_LU is -0.1; it must be at least 0 and "
       "at most 1"},
      {"SCS_IA_FRACTION", 1.5,
       "CmvAbstraction::Initialize: SCS_IA_FRACTION of land use class BUILT_LU is 1.5; it must be at least 0 and "
       "at most 1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    ProcessHarness hc;
    // The second call overrides the first when the key is SCS_CN. For the fraction rows the valid
    // curve number of 80 remains, so the stop can come only from the fraction.
    hc.Builder().LandUse("SCS_CN", 80.0).LandUse(c.key, c.value);
    hc.Process(CmvAbstraction::GetParticipatingStateVarList, ABST_SCS,
               [](CModel &) { return new CmvAbstraction(ABST_SCS); });
    EXPECT_STOPS_WITH(dir, hc.Build(), c.message);
  }
  // The list function writes into arrays of the caller. The value 3 belongs to no variant and has
  // to stop instead of returning an empty list; a new variant numbered 3 would need another value
  // here.
  std::string names[100];
  class_type owners[100];
  int nP = 0;
  EXPECT_STOPS_WITH(dir,
                    CmvAbstraction::GetParticipatingParamList(static_cast<abstraction_type>(3), names, owners, nP),
                    "CmvAbstraction::GetParticipatingParamList: undefined abstraction algorithm");
}

// Heun's method evaluates the rate again from an estimated end state, so the test fixes no path
// for the filling. It checks what must hold after any number of steps: the depression stays within
// its 5 mm and the two stores still add up to 8 mm.
TEST_F(AbstractionTest, SteppedFillKeepsTheBalanceOnEveryHRUKind) {
  h.Builder().LandUse("DEP_MAX", 5.0).Method(ITER_HEUN);
  h.Process(CmvAbstraction::GetParticipatingStateVarList, ABST_FILL,
            [](CModel &) { return new CmvAbstraction(ABST_FILL); });
  for (HRU_type kind : ProcessHarness::kKinds) { h.State(kind, PONDED_WATER, -1, 8.0); }
  h.Build();
  h.Step(3);
  for (HRU_type kind : ProcessHarness::kKinds) {
    EXPECT_LE(h.Get(kind, DEPRESSION), 5.0 + 1e-12);
    EXPECT_NEAR(h.Get(kind, DEPRESSION) + h.Get(kind, PONDED_WATER), 8.0, 1e-12);
  }
}

// ---------------------------------------------------------------------------
// open-water and lake evaporation

class EvaporationTest : public ::testing::Test {
 protected:
  // Registers open-water evaporation as process 0 and lake evaporation as process 1; the tests use
  // these numbers in Rates, so the order must stay. DEPRESSION is declared explicitly because the
  // first factory looks up its index in the model.
  void Build() {
    h.Builder().LandUse("OW_PET_CORR", 0.8).LandUse("LAKE_PET_CORR", 1.2).StateVariable(DEPRESSION);
    h.Process(CmvOWEvaporation::GetParticipatingStateVarList, OPEN_WATER_EVAP, [](CModel &m) {
      return new CmvOWEvaporation(OPEN_WATER_EVAP, m.GetStateVarIndex(DEPRESSION));
    });
    h.Process(CmvLakeEvaporation::GetParticipatingStateVarList, LAKE_EVAP_BASIC, [](CModel &m) {
      return new CmvLakeEvaporation(LAKE_EVAP_BASIC, m.GetLakeStorageIndex());
    });
    for (HRU_type kind : ProcessHarness::kKinds) { h.Forcing(kind).OW_PET = 5.0; }
    h.Build();
  }
  ScopedOutputDir dir;
  ProcessHarness h;
};
using EvaporationDeathTest = EvaporationTest;

// The wanted rate is 0.8 x 5 = 4 mm/d, cut to the 1.5 mm in the second row. Negative storage and
// negative potential both give 0, so the process never adds water to the depression. The result is
// the same for every HRU kind of the harness.
TEST_F(EvaporationTest, OpenWaterAtCorrectedPotentialWithinTheStore) {
  Build();
  struct Case {
    double storage, OW_PET, rate;
    const char *label;
  };
  const Case cases[] = {
      {10.0, 5.0, 4.0, "OW_PET_CORR x OW_PET"},
      {1.5, 5.0, 1.5, "at most the store"},
      {0.0, 5.0, 0.0, "an empty store"},
      {-2.0, 5.0, 0.0, "a negative store"},
      {10.0, -3.0, 0.0, "negative potential evaporation"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    for (HRU_type kind : ProcessHarness::kKinds) {
      h.Forcing(kind).OW_PET = c.OW_PET;
      // A value that no row expects is written first, so a slot left over from the previous pass
      // cannot satisfy the check below.
      g_debug_vars[OW_EVAP_DEBUG_SLOT] = -99.0;
      EXPECT_DOUBLE_EQ(h.Rates(0, kind, {{DEPRESSION, -1, c.storage}})[0], c.rate);
      EXPECT_DOUBLE_EQ(g_debug_vars[OW_EVAP_DEBUG_SLOT], c.rate) << "the constrained rate is passed on";
    }
  }
}

// The wanted rate is 1.2 x 5 = 6 mm/d, limited to the water in the lake: with 4 mm it is 4.
// Surface water on the standard and glacier HRUs is left alone, even at 20 mm.
TEST_F(EvaporationTest, LakeEvaporationOnLakesOnly) {
  Build();
  struct Case {
    HRU_type kind;
    double storage, rate;
    const char *label;
  };
  const Case cases[] = {
      {HRU_LAKE, 20.0, 6.0, "LAKE_PET_CORR x OW_PET"},
      {HRU_LAKE, 4.0, 4.0, "never below zero within the step"},
      {HRU_LAKE, -1.0, 0.0, "a negative lake"},
      {HRU_STANDARD, 20.0, 0.0, "a standard HRU"},
      {HRU_GLACIER, 20.0, 0.0, "a glacier"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_DOUBLE_EQ(h.Rates(1, c.kind, {{SURFACE_WATER, -1, c.storage}})[0], c.rate);
  }
  // Both processes now run together. Open-water evaporation could take 4 mm a day, so the first
  // step empties the 3 mm and the second finds nothing. The atmosphere must hold exactly these 3
  // mm, with no share from the lake process.
  h.Set(HRU_LAKE, DEPRESSION, -1, 3.0);
  h.Step(2);  // the lake's surface water leaves each step; the depression dries
  EXPECT_NEAR(h.Get(HRU_LAKE, DEPRESSION), 0.0, 1e-12);
  EXPECT_NEAR(h.Get(HRU_LAKE, ATMOSPHERE), 3.0, 1e-12);
}

// The factories run inside Build, so checks in a constructor and checks in Initialize are both met
// by the same statement.
TEST_F(EvaporationDeathTest, StoresOfTheWrongKindStop) {
  ProcessHarness bad;
  // A soil layer is a valid index, so the constructor accepts it and the kind of store is refused
  // later, in Initialize.
  bad.Process(CmvOWEvaporation::GetParticipatingStateVarList, OPEN_WATER_EVAP, [](CModel &m) {
    return new CmvOWEvaporation(OPEN_WATER_EVAP, m.GetStateVarIndex(SOIL, 0));
  });
  EXPECT_STOPS_WITH(dir, bad.Build(),
                    "CmvOWEvaporation::Initialize:Open Water evaporation must come from depression unit");

  ProcessHarness none;
  none.Process(CmvLakeEvaporation::GetParticipatingStateVarList, LAKE_EVAP_BASIC,
               [](CModel &) { return new CmvLakeEvaporation(LAKE_EVAP_BASIC, -1); });
  EXPECT_STOPS_WITH(dir, none.Build(), "CmvLakeEvaporation Constructor: invalid 'from' compartment specified");

  // The same index of -1 is stopped at a different place than in the lake process: here the
  // message is that of the base class constructor.
  ProcessHarness missing;
  missing.Process(CmvOWEvaporation::GetParticipatingStateVarList, OPEN_WATER_EVAP,
                  [](CModel &) { return new CmvOWEvaporation(OPEN_WATER_EVAP, -1); });
  EXPECT_STOPS_WITH(dir, missing.Build(), "CHydroProcessABC::Constructor:negative state variable index");
}

}  // namespace
