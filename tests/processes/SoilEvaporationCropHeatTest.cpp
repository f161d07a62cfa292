/*
 * Checks soil evaporation rates, their effect on the stores, and the crop heat units that one
 * variant reads, against values worked by hand. BuildSoilEvap sets up the model that most
 * evaporation tests share: parameters go to the builder, the process is registered, Build runs,
 * and PET is set last. Rates gives mm/d per connection for a state, while Step advances the model,
 * so a limit that depends on the time step is tested through both. The GR4J tests also depend on a
 * global slot, g_debug_vars, which carries open-water evaporation into the soil process. Further
 * tests cover parameter lists and set-ups that must stop with a given message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "processes/CropHeatUnits.h"
#include "processes/OpenWaterEvaporation.h"
#include "processes/SoilEvaporation.h"
#include "properties/SoilClass.h"
#include "support/ProcessHarness.h"
#include "support/ProcessLists.h"
#include "support/TestEnvironment.h"

namespace {

using Params = ParamList;

constexpr double PET_C = 4.0;  // mm/d: PET 5 at PET_CORRECTION 0.8

// Soil evaporation on the harness: layers of 200 mm with 40 mm of tension
// storage and the wilting point at 20 mm.
void BuildSoilEvap(ProcessHarness &h, soilevap_type type, double impermeable = 0.2) {
  // The parameters of all the variants are given together, so one set-up serves whichever type is
  // passed. With 200 mm layers, field capacity 0.3 and wilting 0.1 stand for 60 and 20 mm, which
  // leaves the 40 mm of tension storage that the expected rates divide by.
  h.Builder()
      .Soil("PET_CORRECTION", 0.8)
      .Soil("FIELD_CAPACITY", 0.3)
      .Soil("SAT_WILT", 0.1)
      .Soil("VIC_ALPHA", 1.0)
      .Soil("VIC_ZMAX", 1.5)
      .Soil("VIC_ZMIN", 0.5)
      .Soil("VIC_EVAP_GAMMA", 2.0)
      .Soil("UBC_EVAP_SOIL_DEF", 50.0)
      .Soil("UBC_INFIL_SOIL_DEF", 40.0)
      .LandUse("FOREST_COVERAGE", 0.4)
      .LandUse("IMPERMEABLE_FRAC", impermeable)
      .Vegetation("CHU_MATURITY", 1000.0);
  h.Process(CmvSoilEvap::GetParticipatingStateVarList, type, [type](CModel &) { return new CmvSoilEvap(type); });
  h.Build();
  // Every kind gets the same demand, so a zero rate on a lake, glacier or rock comes from the kind
  // of HRU and not from a missing PET.
  for (HRU_type kind : ProcessHarness::kKinds) { h.Forcing(kind).PET = 5.0; }
}

// Variants that draw on two layers have two connections, top layer first. SEQUEN with 20 mm in
// both takes 4 x 20/40 = 2 from the top layer, then half of the remaining 2, that is 1, from the
// second.
TEST(SoilEvaporationRates, EveryVariantOnItsEdges) {
  struct Case {
    soilevap_type type;
    std::vector<ProcessHarness::StoreValue> state;
    std::vector<double> rates;  // mm/d per connection
    const char *label;
  };
  // The UBC case starts with 150 of 200 mm, a deficit of 50 mm. Ponded water of 10 mm lowers it,
  // and the evaporation at the old deficit, 4 x 10^-1 = 0.4, raises it again, giving 40.4 mm. The
  // rate depends on this updated deficit, which is not allowed below 0.
  const double D1 = std::max(50.0 - 10.0 + PET_C * std::pow(10.0, -50.0 / 50.0), 0.0);
  // At 40.4 mm the first factor is 10^-0.808, about 0.156, and the impermeable share of 0.2
  // shrinks to about 0.02, so the rate is close to 0.61 mm/d.
  const double ubc = PET_C * std::pow(10.0, -D1 / 50.0) * (1.0 - 0.2 * std::pow(10.0, -D1 / 40.0));
  // The root variants split the potential 0.7 to 0.3: ROOT gives 0.7 x 4 x 20/40 = 1.4 and 0.3 x 4
  // = 1.2. ROOT_CONSTRAIN at 21 mm would take 1.47 from the top layer but has 1 mm above wilting,
  // and its second layer stops at its content of 0.5 mm, below its share of 1.2. HBV under snow
  // keeps the forest's 0.4 of 2.0. VIC at half full gives 1 - 0.5^2 = 0.75 of the potential.
  const Case cases[] = {
      {SOILEVAP_TOPMODEL, {{SOIL, 0, 20.0}}, {2.0}, "half the tension storage"},
      {SOILEVAP_TOPMODEL, {{SOIL, 0, 150.0}}, {PET_C}, "above it"},
      {SOILEVAP_TOPMODEL, {{SOIL, 0, -5.0}}, {0.0}, "a negative layer takes nothing from the atmosphere"},
      {SOILEVAP_TOPMODEL, {{SOIL, 0, 0.5}}, {0.05}, "a nearly dry layer"},
      {SOILEVAP_HBV, {{SOIL, 0, 20.0}}, {2.0}, "HBV without snow"},
      {SOILEVAP_HBV, {{SOIL, 0, 20.0}, {SNOW, -1, 10.0}}, {0.8}, "HBV under snow: the forest only"},
      {SOILEVAP_HBV, {{SOIL, 0, 20.0}, {SNOW, -1, 1e-13}}, {2.0}, "a trace of snow is none"},
      {SOILEVAP_VIC, {{SOIL, 0, 100.0}}, {PET_C * 0.75}, "VIC, x = 0.5 at i_m = 1"},
      {SOILEVAP_VIC, {{SOIL, 0, 300.0}}, {PET_C}, "VIC, an overfull layer counts as full"},
      {SOILEVAP_VIC, {{SOIL, 0, -30.0}}, {0.0}, "VIC, a negative layer"},
      {SOILEVAP_SEQUEN, {{SOIL, 0, 60.0}, {SOIL, 1, 100.0}}, {PET_C, 0.0}, "a saturated top layer takes it all"},
      {SOILEVAP_SEQUEN, {{SOIL, 0, 20.0}, {SOIL, 1, 20.0}}, {2.0, 1.0}, "the rest from the second layer"},
      {SOILEVAP_SEQUEN, {{SOIL, 0, -20.0}, {SOIL, 1, 60.0}}, {0.0, PET_C}, "a negative top layer"},
      {SOILEVAP_ROOT, {{SOIL, 0, 20.0}, {SOIL, 1, 40.0}}, {1.4, 1.2}, "root-weighted"},
      {SOILEVAP_ROOT_CONSTRAIN, {{SOIL, 0, 20.0}, {SOIL, 1, 40.0}}, {0.0, 1.2}, "top layer at its wilting point"},
      {SOILEVAP_ROOT_CONSTRAIN, {{SOIL, 0, 21.0}, {SOIL, 1, 0.5}}, {1.0, 0.5}, "down to wilting; the second layer's content"},
      {SOILEVAP_CHU, {{CROP_HEAT_UNITS, -1, 500.0}, {SOIL, 0, 50.0}}, {2.0}, "half way to maturity"},
      {SOILEVAP_CHU, {{CROP_HEAT_UNITS, -1, -1.0}, {SOIL, 0, 50.0}}, {0.0}, "out of season"},
      {SOILEVAP_CHU, {{CROP_HEAT_UNITS, -1, 2500.0}, {SOIL, 0, 50.0}}, {PET_C}, "beyond maturity"},
      {SOILEVAP_UBC, {{SOIL, 0, 150.0}, {PONDED_WATER, -1, 10.0}}, {ubc}, "UBC"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    // The store list of HBV does not name SNOW, so the store has to be declared here for the cases
    // that set it.
    h.Builder().StateVariable(SNOW);
    BuildSoilEvap(h, c.type);
    const std::vector<double> r = h.Rates(0, HRU_STANDARD, c.state);
    // A wrong number of connections ends the test here, before the loop below could index past the
    // end of the expected rates.
    ASSERT_EQ(r.size(), c.rates.size());
    for (size_t q = 0; q < r.size(); q++) { EXPECT_NEAR(r[q], c.rates[q], 1e-12) << "connection " << q; }
    // The same stores that feed a standard HRU must give exact zeros on the other kinds, with as
    // many connections as before.
    for (HRU_type kind : {HRU_LAKE, HRU_GLACIER, HRU_ROCK}) {
      EXPECT_EQ(h.Rates(0, kind, c.state), std::vector<double>(r.size(), 0.0));
    }
  }
}

TEST(SoilEvaporationRates, VICBeyondItsCurveTakesThePotential) {
  ScopedOutputDir dir;
  ProcessHarness h;
  BuildSoilEvap(h, SOILEVAP_VIC);
  // Set after the build, which gives 1.5. With 180 of 200 mm the layer is at 0.9, above 0.8, so
  // the base 1 - 0.9/0.8 is -0.125. Squared by the exponent of 2 it would give about 0.98 of the
  // potential, and a fractional exponent would give NaN; the test expects the full potential.
  CSoilClass::GetSoilClass(0)->SetSoilProperty("VIC_ZMAX", 1.1);  // i_m = 0.8: x above it, a negative base
  EXPECT_DOUBLE_EQ(h.Rates(0, HRU_STANDARD, {{SOIL, 0, 180.0}})[0], PET_C);
}

// The wilting-point limit is a depth: at 2-day steps it allows half a day's
// worth per day, so the layer stops at its wilting point.
TEST(SoilEvaporationRates, RootConstrainStopsAtTheWiltingPointAtAnyStep) {
  // The top layer starts 2 mm above wilting and its demand is 0.7 x 4 x 22/40 = 1.54 mm/d. At 1
  // day the limit is 2 and at half a day 4, so the demand decides; at 2 days the limit is 1 mm/d
  // and decides instead.
  for (double tstep : {1.0, 2.0, 0.5}) {
    SCOPED_TRACE(tstep);
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().Timestep(tstep).Method(EULER);
    // These are initial stores, so they are given before BuildSoilEvap builds the model.
    for (HRU_type kind : ProcessHarness::kKinds) { h.State(kind, SOIL, 0, 22.0).State(kind, SOIL, 1, 100.0); }
    BuildSoilEvap(h, SOILEVAP_ROOT_CONSTRAIN);
    EXPECT_NEAR(h.Rates(0, HRU_STANDARD)[0], std::min(0.7 * PET_C * 22.0 / 40.0, 2.0 / tstep), 1e-12);
    // Four days in all, whatever the step. With daily steps the layer goes from 22 to 20.46 mm,
    // and the second step may take no more than the 0.46 mm left, so it ends at 20 mm like the
    // others.
    h.Step(static_cast<int>(4.0 / tstep));
    EXPECT_GE(h.Get(HRU_STANDARD, SOIL, 0), 20.0 - 1e-12) << "never below wilting";
    EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 0), 20.0, 1e-12);
  }
}

// The arguments are content, capacity and potential. For 150, 300 and 5, tanh(5/300) is 0.016665,
// and 150 x 1.5 x 0.016665 / (1 + 0.5 x 0.016665) is 3.7187. The tolerance of 5e-5 matches the
// four decimals of that value.
TEST(SoilEvaporationRates, GR4JNetOfOpenWaterEvaporation) {
  EXPECT_NEAR(GR4JSoilEvaporation(150.0, 300.0, 5.0), 3.7187, 5e-5) << "Perrin et al. 2003 by hand";
  EXPECT_EQ(GR4JSoilEvaporation(150.0, 0.0, 5.0), 0.0) << "no capacity";
  ScopedOutputDir dir;
  ProcessHarness h;
  BuildSoilEvap(h, SOILEVAP_GR4J);
  struct Case {
    double open_water, rate;
    const char *label;
  };
  // The expected rates come from the function tested above, so these cases check what is passed to
  // it: the 200 mm capacity and the potential net of open water, 4 - 1.5 = 2.5. Once open water
  // reaches or exceeds 4 nothing is left, and the rate is 0 and not negative.
  const Case cases[] = {
      {0.0, GR4JSoilEvaporation(100.0, 200.0, PET_C), "no open water"},
      {1.5, GR4JSoilEvaporation(100.0, 200.0, PET_C - 1.5), "the rest of the potential"},
      {PET_C, 0.0, "open water met the whole potential"},
      {7.0, 0.0, "and more"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Written directly in place of running the open-water process, and it must still be there when
    // Rates evaluates the soil process. Each case overwrites the value of the one before.
    g_debug_vars[OW_EVAP_DEBUG_SLOT] = c.open_water;
    EXPECT_NEAR(h.Rates(0, HRU_STANDARD, {{SOIL, 0, 100.0}})[0], c.rate, 1e-12);
  }
}

// Open-water evaporation passes its rate on within one HRU's pass; an HRU where
// it did not run must not see another HRU's or an earlier step's value.
TEST(SoilEvaporationTest, GR4JStepsWithoutOpenWaterEvaporationReadNone) {
  ScopedOutputDir dir;
  ProcessHarness h;
  h.Builder().Method(EULER);
  h.State(HRU_STANDARD, SOIL, 0, 100.0);
  BuildSoilEvap(h, SOILEVAP_GR4J);
  // A leftover equal to the whole potential is the most telling value: if the step read it,
  // evaporation would be 0 and the layer would stay at 100 mm instead of falling to about 97.03.
  g_debug_vars[OW_EVAP_DEBUG_SLOT] = PET_C;  // left over from elsewhere
  const double expected = 100.0 - GR4JSoilEvaporation(100.0, 200.0, PET_C);
  h.Step(1);
  EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 0), expected, 1e-12);
}

// With an impermeable share of 1 the usual factor 1 - 10^(-D/40) is not applied. The difference is
// plainest in the second check: the deficit there is 0, so that factor would be 0 and stop
// evaporation, whereas the expected rate is the full 4 mm/d.
TEST(SoilEvaporationRates, UBCWithAnImpermeableSurface) {
  ScopedOutputDir dir;
  ProcessHarness h;
  BuildSoilEvap(h, SOILEVAP_UBC, 1.0);
  const double D1 = 50.0 + PET_C * 0.1;  // no ponded water
  EXPECT_NEAR(h.Rates(0, HRU_STANDARD, {{SOIL, 0, 150.0}})[0], PET_C * std::pow(10.0, -D1 / 50.0), 1e-12)
      << "b = 0 where the surface is impermeable, as the method has it";
  EXPECT_NEAR(h.Rates(0, HRU_STANDARD, {{SOIL, 0, 200.0}, {PONDED_WATER, -1, 5.0}})[0], PET_C, 1e-12)
      << "a full layer under ponded water evaporates at the potential";
}

// A deficit scale that falls to 0 during a run (a time-varying parameter)
// takes the limit of 10^(-D/V): 1 without a deficit, 0 with one.
TEST(SoilEvaporationRates, UBCAtADeficitScaleOfZeroTakesItsLimit) {
  struct Case {
    const char *key;
    double top_soil, ponded, rate;  // mm, mm, mm/d
    const char *label;
  };
  const double D1 = 50.0 + PET_C * 0.1;  // the deficit after the step at 150 mm, no ponded water
  // Under 10 mm of ponded water a full layer keeps a deficit of 0, since 4 mm/d of evaporation
  // does not use up the ponding, so both limits are 1 and the rate is 4 x 0.8 = 3.2. Without
  // ponding the same 4 mm open a deficit, and the limit drops to 0.
  const Case cases[] = {
      {"UBC_EVAP_SOIL_DEF", 150.0, 0.0, 0.0, "a deficit stops evaporation"},
      {"UBC_EVAP_SOIL_DEF", 200.0, 10.0, PET_C * (1.0 - 0.2), "a full layer under ponded water: no deficit"},
      {"UBC_EVAP_SOIL_DEF", 200.0, 0.0, 0.0, "a full layer: the step's own evaporation opens a deficit"},
      {"UBC_INFIL_SOIL_DEF", 150.0, 0.0, PET_C * std::pow(10.0, -D1 / 50.0),
       "a deficit leaves no impermeable share"},
      {"UBC_INFIL_SOIL_DEF", 200.0, 10.0, PET_C * (1.0 - 0.2), "no deficit leaves all of it"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    BuildSoilEvap(h, SOILEVAP_UBC);
    // The 0 has to be set after the build, because Initialize stops on a scale of 0 that is
    // already there at the start.
    CSoilClass::GetSoilClass(0)->SetSoilProperty(c.key, 0.0);
    EXPECT_NEAR(h.Rates(0, HRU_STANDARD, {{SOIL, 0, c.top_soil}, {PONDED_WATER, -1, c.ponded}})[0], c.rate, 1e-12);
  }
}

// Only the HRUs the process acts on are held to the record they read:
// other kinds without horizons keep their blank record, and a standard HRU
// that a condition excludes is not asked.
TEST(SoilEvaporationTest, UBCLeavesTheBlankRecordsOfOtherHRUsAlone) {
  struct Row {
    HRU_type bare;
    bool exclude_standard;
    const char *label;
  };
  const Row rows[] = {{HRU_LAKE, false, "a lake without horizons"},
                      {HRU_GLACIER, false, "a glacier without horizons"},
                      {HRU_ROCK, false, "a rock without horizons"},
                      {HRU_STANDARD, true, "a standard HRU without horizons that the process skips"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder()
        .StateVariable(SNOW)
        .Soil("PET_CORRECTION", 1.0)
        .Soil("UBC_EVAP_SOIL_DEF", 50.0)
        .Soil("UBC_INFIL_SOIL_DEF", 40.0)
        .LandUse("IMPERMEABLE_FRAC", 0.2)
        .ProfileWithoutHorizons(r.bare);
    const bool exclude = r.exclude_standard;
    // The condition restricts the process to HRUs that are not STANDARD, so in the last row the
    // HRU without horizons is one the process does not act on. Build must then pass, although the
    // same profile stops it when no condition is set.
    h.Process(CmvSoilEvap::GetParticipatingStateVarList, SOILEVAP_UBC, [exclude](CModel &) {
      CmvSoilEvap *p = new CmvSoilEvap(SOILEVAP_UBC);
      if (exclude) { p->AddCondition(BASIS_HRU_TYPE, COMPARE_IS_NOT, "STANDARD"); }
      return p;
    });
    h.State(HRU_STANDARD, SOIL, 0, 150.0);
    h.Build();
    h.Forcing(HRU_STANDARD).PET = 5.0;
    h.Step();  // every store stays finite
    // The layer must fall below 150 mm exactly when the standard HRU is not excluded. This shows
    // that the process did run in the first three rows, so their clean build is not due to an idle
    // process.
    EXPECT_EQ(h.Get(HRU_STANDARD, SOIL, 0) < 150.0, !exclude);
  }
}

// The demand is 30 x 0.8 = 24 mm/d, or 12 mm in each half-day step, against 3 and 2 mm in the
// layers, so stores run short at once. No expectation follows Step, so the test relies on the
// checks made while stepping.
TEST(SoilEvaporationTest, SteppedKeepsBalanceAndBounds) {
  for (soilevap_type type : {SOILEVAP_SEQUEN, SOILEVAP_ROOT, SOILEVAP_TOPMODEL, SOILEVAP_GR4J}) {
    for (numerical_method method : {EULER, ITER_HEUN}) {
      SCOPED_TRACE(CmvSoilEvap::Keywords.Name(type));
      ScopedOutputDir dir;
      ProcessHarness h;
      h.Builder().Method(method).Timestep(0.5);
      for (HRU_type kind : ProcessHarness::kKinds) { h.State(kind, SOIL, 0, 3.0).State(kind, SOIL, 1, 2.0); }
      BuildSoilEvap(h, type);
      h.SetForcingRule([](int, HRU_type, force_struct &F) { F.PET = 30.0; });
      h.Step(6);
    }
  }
}

TEST(SoilEvaporationLists, StoresAndParametersPerVariant) {
  // PET_CORRECTION is expected twice here, and also for VIC, HBV and UBC, but once for CHU and
  // GR4J. A layer index of -1 in the store lists marks a store without layers.
  const Params moisture = {{"PET_CORRECTION", CLASS_SOIL},
                           {"POROSITY", CLASS_SOIL},
                           {"FIELD_CAPACITY", CLASS_SOIL},
                           {"SAT_WILT", CLASS_SOIL},
                           {"PET_CORRECTION", CLASS_SOIL}};
  const StoreList one = {{SOIL, 0}, {ATMOSPHERE, -1}};
  const StoreList two = {{SOIL, 0}, {SOIL, 1}, {ATMOSPHERE, -1}};
  struct Case {
    soilevap_type type;
    StoreList stores;
    Params params;
  };
  const Case cases[] = {
      {SOILEVAP_VIC,
       one,
       {{"VIC_ALPHA", CLASS_SOIL},
        {"VIC_ZMAX", CLASS_SOIL},
        {"VIC_ZMIN", CLASS_SOIL},
        {"VIC_EVAP_GAMMA", CLASS_SOIL},
        {"POROSITY", CLASS_SOIL},
        {"PET_CORRECTION", CLASS_SOIL},
        {"PET_CORRECTION", CLASS_SOIL}}},
      {SOILEVAP_TOPMODEL, one, moisture},
      {SOILEVAP_SEQUEN, two, moisture},
      {SOILEVAP_ROOT, two, moisture},
      {SOILEVAP_ROOT_CONSTRAIN, two, moisture},
      {SOILEVAP_HBV,
       one,
       {{"PET_CORRECTION", CLASS_SOIL},
        {"POROSITY", CLASS_SOIL},
        {"FIELD_CAPACITY", CLASS_SOIL},
        {"SAT_WILT", CLASS_SOIL},
        {"FOREST_COVERAGE", CLASS_LANDUSE},
        {"PET_CORRECTION", CLASS_SOIL}}},
      {SOILEVAP_UBC,
       {{SOIL, 0}, {ATMOSPHERE, -1}, {SNOW, -1}},
       {{"PET_CORRECTION", CLASS_SOIL},
        {"IMPERMEABLE_FRAC", CLASS_LANDUSE},
        {"UBC_EVAP_SOIL_DEF", CLASS_SOIL},
        {"UBC_INFIL_SOIL_DEF", CLASS_SOIL},
        {"POROSITY", CLASS_SOIL},
        {"PET_CORRECTION", CLASS_SOIL}}},
      {SOILEVAP_CHU,
       {{SOIL, 0}, {ATMOSPHERE, -1}, {CROP_HEAT_UNITS, -1}},
       {{"CHU_MATURITY", CLASS_VEGETATION}, {"PET_CORRECTION", CLASS_SOIL}}},
      {SOILEVAP_GR4J, one, {{"PET_CORRECTION", CLASS_SOIL}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(CmvSoilEvap::Keywords.Name(c.type));
    EXPECT_EQ(StoresOf(CmvSoilEvap::GetParticipatingStateVarList, c.type), c.stores);
    EXPECT_EQ(ParamsOf(CmvSoilEvap::GetParticipatingParamList, c.type), c.params);
  }
  EXPECT_EQ(StoresOf(CmvCropHeatUnitEvolve::GetParticipatingStateVarList, CHU_ONTARIO),
            StoreList({{CROP_HEAT_UNITS, -1}}));
  EXPECT_EQ(ParamsOf(CmvCropHeatUnitEvolve::GetParticipatingParamList, CHU_ONTARIO), ParamList());
}

using SoilEvaporationDeathTest = ::testing::Test;

// The stops come at different stages: the SEQUEN constructor rejects a single layer, HBV on a
// lumped soil is built and then stops in Initialize, and the table cases stop while the harness
// builds its model.
TEST(SoilEvaporationDeathTest, ModelsAndParametersTheVariantCannotUseStop) {
  ScopedOutputDir dir;
  EXPECT_STOPS_WITH(dir,
                    {
                      CModel one_layer(SOIL_MULTILAYER, 1, Options);
                      CmvSoilEvap evap(SOILEVAP_SEQUEN);
                    },
                    "This soil infiltration algorithm requires at least 2 soil layers to operate. Please use a "
                    "different :SoilModel or replace this evaporation algorithm.");
  EXPECT_STOPS_WITH(dir,
                    {
                      CModel lumped(SOIL_LUMPED, 1, Options);
                      CmvSoilEvap evap(SOILEVAP_HBV);
                      evap.Initialize();
                    },
                    "CmvSoilEvap::Initialize: soil evaporation needs soil layer SOIL[0]");
  struct Case {
    soilevap_type type;
    const char *key;  // set to 0 in its class; none where the record is blank
    const char *message;
  };
  const Case cases[] = {
      {SOILEVAP_UBC, "UBC_EVAP_SOIL_DEF",
       "CmvSoilEvap::Initialize: UBC_EVAP_SOIL_DEF of soil class BUILT_SOIL is 0; it must be above 0"},
      {SOILEVAP_UBC, "UBC_INFIL_SOIL_DEF",
       "CmvSoilEvap::Initialize: UBC_INFIL_SOIL_DEF of soil class BUILT_SOIL is 0; it must be above 0"},
      // A standard HRU on a profile without horizons reads the blank record,
      // whose deficit scales of 0 the soil classes do not show.
      {SOILEVAP_UBC, nullptr,
       "CmvSoilEvap::Initialize: UBC_EVAP_SOIL_DEF of soil layer 0 of HRU 1 (from its soil profile, which has no "
       "horizons) is 0; it must be above 0"},
      {SOILEVAP_CHU, "CHU_MATURITY",
       "CmvSoilEvap::Initialize: CHU_MATURITY of vegetation class BUILT_VEG is 0; it must be above 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    ProcessHarness h;
    if (c.type == SOILEVAP_CHU) {
      h.Builder().Vegetation(c.key, 0.0);
    } else {
      // Both scales first get valid values and then the one under test is set to 0, so the message
      // can name no other parameter. With a null key the class keeps its valid values, and the 0
      // comes from the profile without horizons.
      h.Builder().Soil("UBC_EVAP_SOIL_DEF", 50.0).Soil("UBC_INFIL_SOIL_DEF", 40.0);
      if (c.key == nullptr) {
        h.Builder().ProfileWithoutHorizons(HRU_STANDARD);
      } else {
        h.Builder().Soil(c.key, 0.0);
      }
    }
    const soilevap_type type = c.type;
    h.Process(CmvSoilEvap::GetParticipatingStateVarList, type, [type](CModel &) { return new CmvSoilEvap(type); });
    EXPECT_STOPS_WITH(dir, h.Build(), c.message);
  }
  std::string names[100];
  class_type owners[100];
  int nP = 0;
  // The cast makes a value that matches no algorithm the list knows, so the call must stop instead
  // of returning an empty list.
  EXPECT_STOPS_WITH(dir, CmvSoilEvap::GetParticipatingParamList(static_cast<soilevap_type>(2), names, owners, nP),
                    "CmvSoilEvap::GetParticipatingParamList: undefined soil evaporation algorithm");
}

// ---------------------------------------------------------------------------
// crop heat units

TEST(CropHeatUnits, OntarioFormula) {
  struct Case {
    double H, T_max, T_min, T_avg;
    int month;
    double expected;
    const char *label;
  };
  // For 25 and 15 C the day part is 3.33 x 15 - 0.084 x 15^2 = 31.05 and the night part 1.8 x 10.6
  // = 19.08; their mean is 25.065. The value -1 marks the time outside the season, and the day
  // that opens it sets 0 without adding units. T_avg is judged by itself: with the same extremes,
  // 12 keeps the season closed and 13 opens it.
  const Case cases[] = {
      {100.0, 25.0, 15.0, 20.0, 7, 125.065, "a warm July day adds 25.065"},
      {-1.0, 25.0, 15.0, 12.0, 5, -1.0, "before the season: unchanged"},
      {-1.0, 25.0, 15.0, 13.0, 5, 0.0, "a day above 12.8 C begins it"},
      {-0.4, 25.0, 15.0, 20.0, 7, -0.4 + 25.065, "-0.4 is within the season"},
      {300.0, 25.0, 15.0, 20.0, 10, -1.0, "October ends it whatever the temperature"},
      {300.0, 5.0, -8.0, -3.0, 6, -1.0, "a day below -2 C ends it"},
      {300.0, 10.0, 4.4, 6.0, 6, 300.0, "T_max 10 and T_min 4.4 add nothing"},
      {300.0, 52.0, 3.0, 30.0, 7, 300.0, "too hot a day adds no negative units"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_NEAR(OntarioCropHeatUnits(c.H, c.T_max, c.T_min, c.T_avg, c.month), c.expected, 1e-12);
  }
}

TEST(CropHeatUnits, AddedOncePerDayWhateverTheStep) {
  struct Case {
    double tstep;
    int steps;
    double expected;
    const char *label;
  };
  // Units are added in the first step of a day. Nine quarter-day steps reach 2.25 days, so the
  // third day has already been counted. A two-day step adds one day's units, not two.
  const Case cases[] = {
      {1.0, 10, 250.65, "ten daily steps"},
      {1.0 / 24.0, 48, 2.0 * 25.065, "two days of hourly steps: twice, not 48 times"},
      {0.25, 9, 3.0 * 25.065, "quarter days into the third day"},
      {2.0, 5, 5.0 * 25.065, "two-day steps: once per step"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().Timestep(c.tstep).Method(ORDERED_SERIES);
    h.Process(CmvCropHeatUnitEvolve::GetParticipatingStateVarList, CHU_ONTARIO,
              [](CModel &) { return new CmvCropHeatUnitEvolve(CHU_ONTARIO); });
    h.Build();
    // The glacier gets the same warm days as the standard HRU, so its 0 below is due to its kind
    // and not to its temperatures.
    for (HRU_type kind : ProcessHarness::kKinds) {
      h.Forcing(kind).temp_daily_max = 25.0;
      h.Forcing(kind).temp_daily_min = 15.0;
      h.Forcing(kind).temp_daily_ave = 20.0;
    }
    h.Step(c.steps);
    EXPECT_NEAR(h.Get(HRU_STANDARD, CROP_HEAT_UNITS), c.expected, 1e-9);
    EXPECT_EQ(h.Get(HRU_GLACIER, CROP_HEAT_UNITS), 0.0) << "standard HRUs only";
  }
}

// The first harness registers the process without its store list, so the crop heat store is
// missing. The second supplies the list of the valid variant, so the store is there and the
// undefined type is what stops the build.
TEST(CropHeatUnitsDeathTest, NeedsItsStoreAndItsVariant) {
  ScopedOutputDir dir;
  {
    ProcessHarness h;
    h.Builder().Process([](CModel &) { return new CmvCropHeatUnitEvolve(CHU_ONTARIO); });
    EXPECT_STOPS_WITH(dir, h.Build(), "CROP HEAT EVOLVE: crop heat unit state variable required");
  }
  ProcessHarness h;
  h.Process(CmvCropHeatUnitEvolve::GetParticipatingStateVarList, CHU_ONTARIO,
            [](CModel &) { return new CmvCropHeatUnitEvolve(static_cast<CHUevolve_type>(1)); });
  EXPECT_STOPS_WITH(dir, h.Build(), "CmvCropHeatUnitEvolve::Constructor: undefined crop heat evolution algorithm");
}

}  // namespace
