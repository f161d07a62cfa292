// Snow albedo, snow temperature and sublimation in small models stepped by the solver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "model/Model.h"
#include "processes/SnowAlbedoEvolve.h"
#include "processes/SnowTempEvolve.h"
#include "processes/Sublimation.h"
#include "properties/GlobalParams.h"
#include "support/ProcessHarness.h"
#include "support/ProcessLists.h"
#include "support/TestEnvironment.h"

namespace {

// ---- albedo -------------------------------------------------------------------------

void SetAlbedoParameters() {
  // The same values as in the tests of the bare relation, so the same hand numbers apply. They go
  // through a static setter and not into a model, so a test that changes one has to account for
  // what later code reads.
  CGlobalParams::SetGlobalProperty("UBC_MAX_SNOW_ALBEDO", 0.95);
  CGlobalParams::SetGlobalProperty("UBC_MIN_SNOW_ALBEDO", 0.3);
  CGlobalParams::SetGlobalProperty("UBC_ALBASE", 0.65);
  CGlobalParams::SetGlobalProperty("UBC_ALBREC", 0.9);
  CGlobalParams::SetGlobalProperty("UBC_MAX_CUM_MELT", 600.0);
  CGlobalParams::SetGlobalProperty("UBC_ALBSNW", 15.0);
}

// Makes the albedo process the only one in the model, so it has index 0. All HRU kinds start alike
// with 50 mm of snow and an albedo of 0.94, which lets a test tell an HRU that was skipped from
// one that was treated.
void BuildAlbedo(ProcessHarness &h) {
  h.Process(CmvSnowAlbedoEvolve::GetParticipatingStateVarList, SNOALB_UBCWM, [](CModel &) {
    // The parameters are set inside the factory, before the process exists, so that its Initialize
    // finds UBC_MAX_CUM_MELT above 0.
    SetAlbedoParameters();
    return new CmvSnowAlbedoEvolve(SNOALB_UBCWM);
  });
  for (HRU_type kind : ProcessHarness::kKinds) {
    h.State(kind, SNOW, -1, 50.0);
    h.State(kind, SNOW_ALBEDO, -1, 0.94);
  }
  h.Build();
}

TEST(SnowAlbedoModel, StoresParametersAndConnection) {
  EXPECT_EQ(StoresOf(CmvSnowAlbedoEvolve::GetParticipatingStateVarList, SNOALB_UBCWM),
            (StoreList{{SNOW_ALBEDO, -1}, {SNOW, -1}, {CUM_SNOWMELT, -1}}));
  EXPECT_EQ(ParamsOf(CmvSnowAlbedoEvolve::GetParticipatingParamList, SNOALB_UBCWM),
            Owned(CLASS_GLOBAL, {"UBC_MAX_SNOW_ALBEDO", "UBC_MIN_SNOW_ALBEDO", "UBC_ALBASE", "UBC_ALBREC",
                                 "UBC_MAX_CUM_MELT", "UBC_ALBSNW"}));
  ScopedOutputDir dir;
  ProcessHarness h;
  BuildAlbedo(h);
  const CHydroProcessABC *p = h.Model().GetProcess(0);
  EXPECT_EQ(p->GetProcessType(), SNOW_ALBEDO_EVOLVE);
  EXPECT_EQ(GetProcessName(SNOW_ALBEDO_EVOLVE), "Snow Albedo Evolution");
  // Stops the test here if the count is wrong, because the next lines read element 0 of both index
  // arrays.
  ASSERT_EQ(p->GetNumConnections(), 1);
  // The connection runs from the albedo to itself: its rate is a change of the store and not a
  // transfer between two stores.
  EXPECT_EQ(p->GetFromIndices()[0], h.Index(SNOW_ALBEDO));
  EXPECT_EQ(p->GetToIndices()[0], h.Index(SNOW_ALBEDO));
}

// The step lengths go 1, 24, 1, 4 per day, so a recession factor kept from an earlier model would
// show up as a wrong albedo in the next one. For the right factor the albedo after a day is 0.94 *
// 0.9 = 0.846 in all four.
TEST(SnowAlbedoModel, DailyRecessionIsTheRunningModelsWhateverTheModelsBuiltBefore) {
  // Models of daily and hourly steps built one after the other in one process.
  for (int steps_per_day : {1, 24, 1, 4}) {
    SCOPED_TRACE(steps_per_day);
    ScopedOutputDir dir;
    ProcessHarness h;
    // Set before the build, so the model is initialised with the step it will run at.
    h.Builder().Timestep(1.0 / steps_per_day);
    BuildAlbedo(h);
    h.Step(steps_per_day);
    EXPECT_NEAR(h.Get(HRU_STANDARD, SNOW_ALBEDO), 0.94 * 0.9, 1e-12);
    EXPECT_DOUBLE_EQ(h.Get(HRU_LAKE, SNOW_ALBEDO), 0.94) << "nothing on lakes";
  }
}

// Checks the process around the relation: it turns the new albedo into a rate and holds the result
// within 1. In the last row 0.9 recedes to 0.81, full snowfall would lift it to the maximum of
// 1.3, and the cut at 1 leaves a rate of 1 - 0.9 = 0.1.
TEST(SnowAlbedoModel, SnowfallRestoresAndTheAlbedoStaysWithinZeroAndOne) {
  ScopedOutputDir dir;
  ProcessHarness h;
  BuildAlbedo(h);
  struct Row {
    double albedo, snow, snowfall, max_albedo, rate;
    const char *label;
  };
  const Row rows[] = {
      {0.5, 50, 15, 0.95, 0.45, "UBC_ALBSNW mm of snowfall restores the maximum"},
      {0.5, 0, 0, 0.95, 0.0, "no snow and no snowfall: unchanged"},
      {0.9, 50, 15, 1.3, 0.1, "never above 1"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    // Changed after the build, so the row relies on the process reading the parameter when it
    // computes rates and not keeping the value from set-up.
    CGlobalParams::SetGlobalProperty("UBC_MAX_SNOW_ALBEDO", r.max_albedo);
    h.Forcing(HRU_STANDARD).precip = r.snowfall;
    // With a snow fraction of 1 all the precipitation counts as snowfall, so precip is the
    // snowfall in mm/d.
    h.Forcing(HRU_STANDARD).snow_frac = 1.0;
    EXPECT_NEAR(h.Rates(0, HRU_STANDARD, {{SNOW_ALBEDO, -1, r.albedo}, {SNOW, -1, r.snow}})[0], r.rate,
                1e-12);
  }
}

using SnowAlbedoTempSublimationDeathTest = ::testing::Test;

// Each block makes its own harness, because a model whose set-up stopped cannot be used for the
// next case. The blocks differ in what is wrong: a missing store, an undefined algorithm or a
// parameter out of range.
TEST(SnowAlbedoTempSublimationDeathTest, SetUpMessages) {
  ScopedOutputDir dir;
  {
    ProcessHarness h;
    // Goes through the builder directly and not through h.Process, so the process's own list of
    // stores is not added and the albedo store is absent.
    h.Builder().Process([](CModel &) { return new CmvSnowAlbedoEvolve(SNOALB_UBCWM); });
    EXPECT_STOPS_WITH(dir, h.Build(), "SNOW ALBEDO EVOLVE: snow albedo state variable required");
  }
  {
    ProcessHarness h;
    // The stores are listed for a valid algorithm, so set-up gets as far as the constructor and it
    // is the cast value that stops it.
    h.Process(CmvSnowAlbedoEvolve::GetParticipatingStateVarList, SNOALB_UBCWM,
              [](CModel &) { return new CmvSnowAlbedoEvolve(static_cast<snowalb_type>(1)); });
    EXPECT_STOPS_WITH(dir, h.Build(), "CmvSnowAlbedoEvolve::Constructor: undefined snow albedo algorithm");
  }
  {
    // The old-snow decay divides by UBC_MAX_CUM_MELT: checked before the first step.
    ProcessHarness h;
    h.Process(CmvSnowAlbedoEvolve::GetParticipatingStateVarList, SNOALB_UBCWM, [](CModel &) {
      SetAlbedoParameters();
      // Has to follow SetAlbedoParameters, which would otherwise put 600 back.
      CGlobalParams::SetGlobalProperty("UBC_MAX_CUM_MELT", 0.0);
      return new CmvSnowAlbedoEvolve(SNOALB_UBCWM);
    });
    EXPECT_STOPS_WITH(
        dir, h.Build(),
        "CmvSnowAlbedoEvolve::Initialize: UBC_MAX_CUM_MELT is " + to_string(0.0) + "; it must be above 0");
  }
  {
    ProcessHarness h;
    // As above, the store list is bypassed, so the constructor finds no snow store.
    h.Builder().Process([](CModel &) { return new CmvSublimation(SUBLIM_KUZMIN); });
    EXPECT_STOPS_WITH(dir, h.Build(), "CmvSublimation: snow state variable required");
  }
  // Both limits are exclusive. The relation uses ln(8 m / roughness), which has no finite value at
  // 0, is undefined for a negative roughness and is 0 at 8000 mm, where the rate would divide by
  // 0.
  for (double roughness : {0.0, -1.0, 8000.0}) {
    ProcessHarness h;
    h.Process(CmvSublimation::GetParticipatingStateVarList, SUBLIM_SVERDRUP, [roughness](CModel &) {
      CGlobalParams::SetGlobalProperty("SNOW_ROUGHNESS", roughness);
      return new CmvSublimation(SUBLIM_SVERDRUP);
    });
    EXPECT_STOPS_WITH(dir, h.Build(),
                      "CmvSublimation::Initialize: SNOW_ROUGHNESS is " + to_string(roughness) +
                          "; it must be above 0 and below " + to_string(8000.0) + " mm for SUBLIM_SVERDRUP");
  }
  // Output arguments for the three calls below. The calls stop on the undefined algorithm, and the
  // test reads nothing from the arrays.
  std::string names[100];
  class_type owners[100];
  int nP = 0;
  EXPECT_STOPS_WITH(
      dir, CmvSnowAlbedoEvolve::GetParticipatingParamList(static_cast<snowalb_type>(1), names, owners, nP),
      "CmvSnowAlbedoEvolve::GetParticipatingParamList: undefined snow albedo algorithm");
  EXPECT_STOPS_WITH(
      dir,
      CmvSnowTempEvolve::GetParticipatingParamList(static_cast<snowtemp_evolve_type>(1), names, owners, nP),
      "CmvSnowTempEvolve::GetParticipatingParamList: undefined snow melt algorithm");
  EXPECT_STOPS_WITH(
      dir, CmvSublimation::GetParticipatingParamList(static_cast<sublimation_type>(5), names, owners, nP),
      "CmvSublimation::GetParticipatingParamList: undefined sublimation algorithm");
}

// ---- snow temperature -----------------------------------------------------------------

TEST(SnowTempModel, NewtonsLawNeverAboveFreezing) {
  // Both lists are checked first. Then each row runs one step in a fresh model and compares the
  // stored temperature with T + coeff * (air - T), held at 0: -5 + 0.5 * (-1 + 5) = -3, while -5 +
  // 1 * 15 would reach 10 and ends at 0.
  EXPECT_EQ(StoresOf(CmvSnowTempEvolve::GetParticipatingStateVarList, SNOTEMP_NEWTONS),
            (StoreList{{SNOW_TEMP, -1}}));
  EXPECT_EQ(ParamsOf(CmvSnowTempEvolve::GetParticipatingParamList, SNOTEMP_NEWTONS),
            Owned(CLASS_GLOBAL, {"AIRSNOW_COEFF"}));
  struct Row {
    double snow_temp, air, coeff, after;
    const char *label;
  };
  const Row rows[] = {
      {-5, 10, 1, 0, "-5 C snow in +10 C air: the rate 15 C/d is cut to 5, exactly 0 after a day"},
      {-5, -15, 1, -15, "cooling towards colder air is not cut"},
      {-5, -1, 0.5, -3, "half the way"},
      {0, 4, 1, 0, "a thawing pack stays at 0"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Process(CmvSnowTempEvolve::GetParticipatingStateVarList, SNOTEMP_NEWTONS,
              [](CModel &) { return new CmvSnowTempEvolve(SNOTEMP_NEWTONS); });
    // Lakes get the same start and air temperature as land, since this process, unlike the albedo,
    // is expected to act on them too.
    for (HRU_type kind : ProcessHarness::kKinds) {
      h.State(kind, SNOW_TEMP, -1, r.snow_temp);
      h.Forcing(kind).temp_ave = r.air;
    }
    h.Build();
    // Set after the build, and the step still has to use it: the coefficient is read when the rate
    // is computed.
    CGlobalParams::SetGlobalProperty("AIRSNOW_COEFF", r.coeff);
    EXPECT_EQ(h.Model().GetProcess(0)->GetProcessType(), SNOWTEMP_EVOLVE);
    h.Step();
    for (HRU_type kind : ProcessHarness::kKinds) {
      // Compared exactly and not within a tolerance, so a warming pack must end on 0 itself and
      // not slightly to one side of it.
      EXPECT_EQ(h.Get(kind, SNOW_TEMP), r.after) << "every HRU kind";
    }
  }
}

// ---- sublimation -----------------------------------------------------------------------

TEST(SublimationModel, StoresParametersAndConnections) {
  // The parameters differ between variants, but the stores do not: the loop expects SNOW and
  // ATMOSPHERE for all five.
  struct Row {
    sublimation_type type;
    ParamList params;
  };
  const Row rows[] = {
      {SUBLIM_SVERDRUP, Owned(CLASS_GLOBAL, {"SNOW_ROUGHNESS", "SNOW_TEMPERATURE"})},
      {SUBLIM_KUZMIN, {}},
      {SUBLIM_CENTRAL_SIERRA, Owned(CLASS_GLOBAL, {"SNOW_TEMPERATURE"})},
      {SUBLIM_PBSM, {}},
      {SUBLIM_WILLIAMS, Owned(CLASS_GLOBAL, {"SNOW_TEMPERATURE"})},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(CmvSublimation::Keywords.Name(r.type));
    EXPECT_EQ(StoresOf(CmvSublimation::GetParticipatingStateVarList, r.type),
              (StoreList{{SNOW, -1}, {ATMOSPHERE, -1}}));
    EXPECT_EQ(ParamsOf(CmvSublimation::GetParticipatingParamList, r.type), r.params);
  }
  // The snow depth is optional. With it the process gains a second connection, and the same checks
  // run in both cases so that neither form disturbs the first connection.
  for (bool depth : {false, true}) {
    SCOPED_TRACE(depth ? "with a snow depth" : "without");
    ScopedOutputDir dir;
    ProcessHarness h;
    if (depth) {
      // Has to be asked for here, because the process's own store list does not contain it and the
      // connection appears only if the model has the store.
      h.Builder().StateVariable(SNOW_DEPTH);
    }
    h.Process(CmvSublimation::GetParticipatingStateVarList, SUBLIM_KUZMIN,
              [](CModel &) { return new CmvSublimation(SUBLIM_KUZMIN); });
    h.State(HRU_STANDARD, SNOW, -1, 30.0);
    if (depth) {
      h.State(HRU_STANDARD, SNOW_DEPTH, -1, 250.0);
    }
    h.Build();
    const CHydroProcessABC *p = h.Model().GetProcess(0);
    EXPECT_EQ(p->GetProcessType(), SUBLIMATION);
    // The indices of connection 1 are read further down only when the depth exists, so the count
    // has to be right before going on.
    ASSERT_EQ(p->GetNumConnections(), depth ? 2 : 1);
    EXPECT_EQ(p->GetFromIndices()[0], h.Index(SNOW));
    EXPECT_EQ(p->GetToIndices()[0], h.Index(ATMOSPHERE));
    // Air at 30 % humidity with some wind gives a Kuzmin rate above 0, which the strict comparison
    // after the step needs.
    h.Forcing(HRU_STANDARD).temp_ave = 2.0;
    h.Forcing(HRU_STANDARD).rel_humidity = 0.3;
    h.Forcing(HRU_STANDARD).wind_vel = 3.0;
    if (depth) {
      EXPECT_EQ(p->GetFromIndices()[1], h.Index(SNOW_DEPTH));
      EXPECT_EQ(p->GetToIndices()[1], h.Index(SNOW_DEPTH));
      // The depth connection is present but carries a rate of exactly 0, so sublimation takes
      // water from the pack and leaves the 250 mm of depth alone.
      EXPECT_EQ(h.Rates(0, HRU_STANDARD)[1], 0.0);
    }
    h.Step();
    EXPECT_LT(h.Get(HRU_STANDARD, SNOW), 30.0);
    if (depth) {
      EXPECT_EQ(h.Get(HRU_STANDARD, SNOW_DEPTH), 250.0) << "the depth is kept";
    }
  }
}

// The process puts two limits around the bare relation: a negative rate becomes 0, and a positive
// one takes no more than the pack holds in the step. A pack of 0 or -2 mm therefore gives 0.
TEST(SublimationModel, NoCondensationAndNoMoreThanThePack) {
  ScopedOutputDir dir;
  ProcessHarness h;
  h.Process(CmvSublimation::GetParticipatingStateVarList, SUBLIM_SVERDRUP, [](CModel &) {
    CGlobalParams::SetGlobalProperty("SNOW_ROUGHNESS", 0.2);
    return new CmvSublimation(SUBLIM_SVERDRUP);
  });
  h.Build();
  struct Row {
    double snow, Ta, rh, snow_temp, wind, rate;  // rate < 0: the relation's own, unconstrained
    const char *label;
  };
  const Row rows[] = {
      {30, -5, 0.5, -6, 4, -1, "dry air: the relation's rate"},
      {30, 0, 1.0, -5, 3, 0, "air more humid than saturation at the snow: no condensation"},
      {0, -5, 0.5, -6, 4, 0, "no snow"},
      {-2, -5, 0.5, -6, 4, 0, "a negative pack"},
      {1e-4, -5, 0.2, 0, 20, 1e-4, "at most the pack in a step"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    CGlobalParams::SetGlobalProperty("SNOW_TEMPERATURE",
                                     r.snow_temp);  // no SNOW_TEMP store: the HRU's snow temperature
    // The weather is written to all HRU kinds because the rates are read from all of them, lakes
    // included.
    for (HRU_type kind : ProcessHarness::kKinds) {
      force_struct &F = h.Forcing(kind);
      F.temp_ave = r.Ta;
      F.rel_humidity = r.rh;
      F.wind_vel = r.wind;
      F.air_pres = 95.0;
      F.air_dens = 1.25;
    }
    // A negative entry marks the row whose expectation is taken from the relation itself. In the
    // last row the relation alone would give roughly 12 mm/d, so the 1e-4 mm pack is what sets the
    // rate.
    const double expected =
        (r.rate < 0.0) ? SublimationRate(SUBLIM_SVERDRUP, h.Forcing(HRU_STANDARD), r.snow_temp, 0.2) : r.rate;
    // Guards the marked row: if the relation turned negative there, the process would cut it to 0
    // and the comparison would no longer test the plain rate.
    ASSERT_GE(expected, 0.0);
    for (HRU_type kind : ProcessHarness::kKinds) {
      EXPECT_NEAR(h.Rates(0, kind, {{SNOW, -1, r.snow}})[0], expected, 1e-15) << "every HRU kind";
    }
  }
}

// These two variants can be constructed and initialised, and they stop only when a rate is asked
// for. A model that lists one therefore builds without complaint, which the plain h.Build()
// confirms before the step is tried.
TEST(SnowAlbedoTempSublimationDeathTest, UnbuiltSublimationStopsAtTheFirstStep) {
  struct Row {
    sublimation_type type;
    const char *message;
  };
  const Row rows[] = {{SUBLIM_PBSM, "CmvSublimation:PBSM"},
                      {SUBLIM_WILLIAMS, "CmvSublimation:WILLIAMS: not working correctly"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.message);
    ScopedOutputDir dir;
    ProcessHarness h;
    // A copy for the factory to capture by value, so it depends on neither the row nor the loop.
    const sublimation_type type = r.type;
    h.Process(CmvSublimation::GetParticipatingStateVarList, type,
              [type](CModel &) { return new CmvSublimation(type); });
    h.Build();  // reads and initialises normally
    EXPECT_STOPS_WITH(dir, h.Step(), r.message);
  }
}

}  // namespace
