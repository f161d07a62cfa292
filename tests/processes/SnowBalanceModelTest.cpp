// The snow balance in small models stepped by the solver: stores, lists and
// messages of every variant, and each variant over sequences of weather.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "forcing/PotentialMelt.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "model/Model.h"
#include "processes/Precipitation.h"
#include "processes/SnowBalance.h"
#include "processes/SnowTempEvolve.h"
#include "properties/GlobalParams.h"
#include "support/ModelBuilder.h"
#include "support/ProcessHarness.h"
#include "support/ProcessLists.h"
#include "support/TestEnvironment.h"

namespace {

// A snow balance, its stores added as the reader adds them. Global parameters
// are set just before it is made, so its Initialize sees them.
void AddSnowBalance(ProcessHarness &h, snowbal_type type,
                    const std::vector<std::pair<const char *, double>> &globals = {}) {
  // The factory runs during h.Build, after this function has returned. It captures by value
  // because a list passed as a temporary, or the empty default, would be gone by then.
  h.Process(CmvSnowBalance::GetParticipatingStateVarList, type, [type, globals](CModel &m) {
    for (const auto &g : globals) {
      CGlobalParams::SetGlobalProperty(g.first, g.second);
    }
    // Simple melt needs to be told where its water goes, and the other variants choose their own
    // stores. Each form of the constructor stops the program when given a type that belongs to the
    // other.
    if (type == SNOBAL_SIMPLE_MELT) {
      return new CmvSnowBalance(type, m.GetStateVarIndex(PONDED_WATER));
    }
    return new CmvSnowBalance(type);
  });
}

// Callers add this before the snow balance, so precipitation comes first in the process list.
void AddPrecipitation(ProcessHarness &h) {
  h.Process(CmvPrecipitation::GetParticipatingStateVarList, [](CModel &) { return new CmvPrecipitation(); });
}

// Pins the order of the connections as well as the set, because the rates array is filled in the
// same order. Later tests rely on it, reading for example rate 5 of SNOBAL_UBCWM as the cumulative
// melt.
TEST(SnowBalanceModel, StoresParametersAndConnectionsOfEveryVariant) {
  struct Row {
    snowbal_type type;
    StoreList stores;
    ParamList params;
    // Each entry is a (from, to) pair of store and layer. The store lists write -1 for a store
    // without layers, while the lookup here uses layer 0 for it. A pair with equal ends is a
    // change of one store and moves nothing between two.
    std::vector<std::pair<std::pair<sv_type, int>, std::pair<sv_type, int>>> connections;
  };
  using C = std::pair<sv_type, int>;
  const Row rows[] = {
      {SNOBAL_SIMPLE_MELT, {{SNOW, -1}}, {}, {{C{SNOW, 0}, C{PONDED_WATER, 0}}}},
      {SNOBAL_COLD_CONTENT,
       {{SNOW_LIQ, -1}, {COLD_CONTENT, -1}, {ENERGY_LOSSES, -1}, {SURFACE_WATER, -1}, {SNOW, -1}},
       Owned(CLASS_GLOBAL, {"SNOW_SWI"}),
       {{C{COLD_CONTENT, 0}, C{ENERGY_LOSSES, 0}},
        {C{SNOW_LIQ, 0}, C{SNOW, 0}},
        {C{ENERGY_LOSSES, 0}, C{COLD_CONTENT, 0}},
        {C{SNOW, 0}, C{SURFACE_WATER, 0}},
        {C{SNOW_LIQ, 0}, C{SURFACE_WATER, 0}}}},
      {SNOBAL_UBCWM,
       {{SNOW, -1},
        {SNOW_LIQ, -1},
        {PONDED_WATER, -1},
        {COLD_CONTENT, -1},
        {SNOW_COVER, -1},
        {CUM_SNOWMELT, -1},
        {SNOW_ALBEDO, -1},
        {SNOW_DEFICIT, -1}},
       {{"CC_DECAY_COEFF", CLASS_LANDUSE}, {"SNOW_SWI", CLASS_GLOBAL}, {"SNOW_PATCH_LIMIT", CLASS_LANDUSE}},
       {{C{SNOW, 0}, C{SNOW_LIQ, 0}},
        {C{SNOW_LIQ, 0}, C{PONDED_WATER, 0}},
        {C{SNOW, 0}, C{PONDED_WATER, 0}},
        {C{COLD_CONTENT, 0}, C{COLD_CONTENT, 0}},
        {C{SNOW_COVER, 0}, C{SNOW_COVER, 0}},
        {C{CUM_SNOWMELT, 0}, C{CUM_SNOWMELT, 0}},
        {C{SNOW_DEFICIT, 0}, C{SNOW_DEFICIT, 0}}}},
      {SNOBAL_CEMA_NIEGE,
       {{SNOW, -1}, {PONDED_WATER, -1}, {SNOW_COVER, -1}},
       Owned(CLASS_GLOBAL, {"AVG_ANNUAL_SNOW"}),
       {{C{SNOW, 0}, C{PONDED_WATER, 0}}, {C{SNOW_COVER, 0}, C{SNOW_COVER, 0}}}},
      {SNOBAL_TWO_LAYER,
       {{NEW_SNOW, -1},
        {SNOW, -1},
        {SNOW_LIQ, 0},
        {SNOW_LIQ, 1},
        {COLD_CONTENT, 0},
        {COLD_CONTENT, 1},
        {PONDED_WATER, -1},
        {SNOW_TEMP, -1}},
       Owned(CLASS_GLOBAL, {"MAX_SWE_SURFACE", "SNOW_SWI"}),
       {{C{NEW_SNOW, 0}, C{NEW_SNOW, 0}},
        {C{SNOW, 0}, C{SNOW, 0}},
        {C{SNOW_LIQ, 0}, C{SNOW_LIQ, 0}},
        {C{SNOW_LIQ, 1}, C{SNOW_LIQ, 1}},
        {C{COLD_CONTENT, 0}, C{COLD_CONTENT, 0}},
        {C{COLD_CONTENT, 1}, C{COLD_CONTENT, 1}},
        {C{PONDED_WATER, 0}, C{PONDED_WATER, 0}},
        {C{SNOW_TEMP, 0}, C{SNOW_TEMP, 0}}}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(CmvSnowBalance::Keywords.Name(r.type));
    EXPECT_EQ(StoresOf(CmvSnowBalance::GetParticipatingStateVarList, r.type), r.stores);
    EXPECT_EQ(ParamsOf(CmvSnowBalance::GetParticipatingParamList, r.type), r.params);

    ScopedOutputDir dir;
    ProcessHarness h;
    // The threshold is given to all variants because SNOBAL_CEMA_NIEGE stops in Initialize without
    // a positive one. The others do not list it as a parameter.
    AddSnowBalance(h, r.type, {{"AVG_ANNUAL_SNOW", 100.0}});
    CModel &m = h.Build();
    const CHydroProcessABC *p = m.GetProcess(0);
    EXPECT_EQ(p->GetProcessType(), SNOW_BALANCE);
    // Only simple melt leaves its limits to the solver's constraint call. For the other variants
    // no such call follows, so the rates they return must already respect what the stores hold.
    EXPECT_EQ(p->AppliesConstraints(), r.type == SNOBAL_SIMPLE_MELT) << "the solver skips empty constraints";
    // The loop below indexes both the process's arrays and the expected list with the same
    // counter, so a wrong count has to end the test first.
    ASSERT_EQ(p->GetNumConnections(), static_cast<int>(r.connections.size()));
    for (int q = 0; q < p->GetNumConnections(); q++) {
      SCOPED_TRACE(q);
      EXPECT_EQ(p->GetFromIndices()[q],
                m.GetStateVarIndex(r.connections[q].first.first, r.connections[q].first.second));
      EXPECT_EQ(p->GetToIndices()[q],
                m.GetStateVarIndex(r.connections[q].second.first, r.connections[q].second.second));
    }
  }
  EXPECT_EQ(GetProcessName(SNOW_BALANCE), "Snow Melt & Refreeze");
}

// A wrong melt target does not stop the program at once. The constructor records an error, the
// model still builds, and the later check of recorded errors ends the program with exit code 1.
TEST(SnowBalanceModel, SimpleMeltTargetOutsidePondedWaterOrLiquidIsRecorded) {
  ScopedOutputDir dir;
  ProcessHarness h;
  h.Process(CmvSnowBalance::GetParticipatingStateVarList, SNOBAL_SIMPLE_MELT, [](CModel &m) {
    return new CmvSnowBalance(SNOBAL_SIMPLE_MELT, m.GetStateVarIndex(SURFACE_WATER));
  });
  h.Build();  // reading goes on
  EXPECT_EQ(GetNumRecordedErrors(), 1);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "ERROR : CmvSnowBalance Constructor: SNOBAL_SIMPLE_MELT target should be either PONDED_WATER or "
            "SNOW_LIQ");
  // Runs in a child process, since the call is expected to exit.
  EXPECT_EXIT(CheckForErrorWarnings(), ::testing::ExitedWithCode(1), "");
}

using SnowBalanceDeathTest = ::testing::Test;

// The first two cases pass a valid type to the wrong form of the constructor, once with a target
// that is not wanted and once without the one that is needed. The third passes a type that is not
// defined.
TEST(SnowBalanceDeathTest, SetUpMessages) {
  ScopedOutputDir dir;
  {
    ProcessHarness h;
    h.Process(CmvSnowBalance::GetParticipatingStateVarList, SNOBAL_UBCWM,
              [](CModel &m) { return new CmvSnowBalance(SNOBAL_UBCWM, m.GetStateVarIndex(PONDED_WATER)); });
    EXPECT_STOPS_WITH(dir, h.Build(), "CmvSnowBalance::Constructor: incorrect constructor for this type.");
  }
  {
    ProcessHarness h;
    // The stores belong to a valid variant here and in the next block, so only the constructor
    // call itself can be at fault.
    h.Process(CmvSnowBalance::GetParticipatingStateVarList, SNOBAL_SIMPLE_MELT,
              [](CModel &) { return new CmvSnowBalance(SNOBAL_SIMPLE_MELT); });
    EXPECT_STOPS_WITH(dir, h.Build(), "CmvSnowBalance::Constructor: incorrect constructor for this type.");
  }
  {
    ProcessHarness h;
    h.Process(CmvSnowBalance::GetParticipatingStateVarList, SNOBAL_SIMPLE_MELT,
              [](CModel &) { return new CmvSnowBalance(static_cast<snowbal_type>(2)); });
    EXPECT_STOPS_WITH(dir, h.Build(), "CmvSnowBalance::Constructor: undefined snow balance type");
  }
  // Output arguments of the call below, which stops before the test would have a use for them.
  std::string names[100];
  class_type owners[100];
  int nP = 0;
  EXPECT_STOPS_WITH(
      dir, CmvSnowBalance::GetParticipatingParamList(static_cast<snowbal_type>(2), names, owners, nP),
      "CmvSnowBalance::GetParticipatingParamList: undefined snow balance algorithm");
  // CemaNeige's cover divides by the threshold: it is checked before the first step.
  for (double G_th : {0.0, -100.0}) {
    // A negative threshold is tried besides 0: dividing by it would raise no error but would give
    // a negative snow cover.
    ProcessHarness h;
    AddSnowBalance(h, SNOBAL_CEMA_NIEGE, {{"AVG_ANNUAL_SNOW", G_th}});
    EXPECT_STOPS_WITH(dir, h.Build(),
                      "CmvSnowBalance::Initialize: AVG_ANNUAL_SNOW is " + to_string(G_th) +
                          "; SNOBAL_CEMA_NIEGE needs it above 0");
  }
}

// ---- SNOBAL_SIMPLE_MELT -----------------------------------------------------------

TEST(SnowBalanceModel, SimpleMeltByDegreeDays) {
  // The melt is the potential melt held between 0 and the pack: 15 of 30 mm, 5 of 5 mm, and 0 when
  // either the potential or the pack is negative. Rates are checked first on given states, then
  // one real step moves the water.
  ScopedOutputDir dir;
  ProcessHarness h;
  // The melt factor of 3 mm/d/C at a daily mean of 5 C gives the 15 mm/d that the rows use.
  h.Builder().LandUse("MELT_FACTOR", 3.0);
  AddSnowBalance(h, SNOBAL_SIMPLE_MELT);
  h.Build();
  // A degree-day potential melt of 3 mm/d/C at +5 C.
  force_struct &F = h.Forcing(HRU_STANDARD);
  F.temp_daily_ave = 5.0;
  F.potential_melt = h.Model().EstimatePotentialMelt(&F, Options, &h.HRU(HRU_STANDARD), h.Time());
  ASSERT_DOUBLE_EQ(F.potential_melt, 15.0);
  struct Row {
    double snow, pm, rate;
    const char *label;
  };
  const Row rows[] = {
      {30.0, 15.0, 15.0, "15 mm of a 30 mm pack"},
      {5.0, 15.0, 5.0, "all of a 5 mm pack"},
      {30.0, -6.0, 0.0, "negative potential melt"},
      {-1.0, 15.0, 0.0, "a negative pack gives nothing back"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    F.potential_melt = r.pm;
    // F refers to the forcing of the standard HRU, so this loop rewrites the same value there and
    // adds the glacier and the rock.
    for (HRU_type kind : {HRU_STANDARD, HRU_GLACIER, HRU_ROCK}) {
      h.Forcing(kind).potential_melt = r.pm;
    }
    for (HRU_type kind : {HRU_STANDARD, HRU_GLACIER, HRU_ROCK}) {
      EXPECT_NEAR(h.Rates(0, kind, {{SNOW, -1, r.snow}})[0], r.rate, 1e-12);
    }
    // The lake gets the same potential melt, so its rate of 0 comes from the kind of HRU and not
    // from missing forcing.
    h.Forcing(HRU_LAKE).potential_melt = r.pm;
    EXPECT_EQ(h.Rates(0, HRU_LAKE, {{SNOW, -1, r.snow}})[0], 0.0) << "no melt on lakes";
  }
  h.Set(HRU_STANDARD, SNOW, -1, 5.0);
  F.potential_melt = 15.0;
  // The step asks for 15 mm from 5 mm of snow. The constraint cuts the rate, so the pack ends at 0
  // and the ponded water gains 5 mm, not 15.
  h.Step();
  EXPECT_DOUBLE_EQ(h.Get(HRU_STANDARD, SNOW), 0.0);
  EXPECT_DOUBLE_EQ(h.Get(HRU_STANDARD, PONDED_WATER), 5.0);
}

TEST(SnowBalanceModel, SimpleMeltIntoTheLiquidStaysInThePack) {
  ScopedOutputDir dir;
  ProcessHarness h;
  // Simple melt lists only SNOW among its stores, so the liquid store has to be added before it
  // can be named as the target.
  h.Builder().StateVariable(SNOW_LIQ);
  h.Process(CmvSnowBalance::GetParticipatingStateVarList, SNOBAL_SIMPLE_MELT,
            [](CModel &m) { return new CmvSnowBalance(SNOBAL_SIMPLE_MELT, m.GetStateVarIndex(SNOW_LIQ)); });
  h.State(HRU_STANDARD, SNOW, -1, 30.0);
  h.Build();
  // The liquid is one of the two accepted targets, so unlike SURFACE_WATER it leaves no recorded
  // error.
  EXPECT_EQ(GetNumRecordedErrors(), 0);
  h.Forcing(HRU_STANDARD).potential_melt = 4.0;
  // Two steps at 4 mm/d take 8 mm from the 30 mm of snow. All of it shows up as liquid, and the
  // ponded water stays at 0.
  h.Step(2);
  EXPECT_DOUBLE_EQ(h.Get(HRU_STANDARD, SNOW), 22.0);
  EXPECT_DOUBLE_EQ(h.Get(HRU_STANDARD, SNOW_LIQ), 8.0);
  EXPECT_DOUBLE_EQ(h.Get(HRU_STANDARD, PONDED_WATER), 0.0);
}

TEST(SnowBalanceModel, EnergyBalancePotentialMeltArrivesPerDay) {
  // Sensible heat of air at 5 C over snow at 0 C, 3 m/s, z_ref 2 m, z0 1 mm.
  EXPECT_NEAR(GetSensibleHeatSnow(5.0, 0.0, 3.0, 2.0, 0.001), 4.68, 0.005);  // MJ/m2/d

  ScopedOutputDir dir;
  ProcessHarness h;
  AddSnowBalance(h, SNOBAL_SIMPLE_MELT);
  h.Build();
  // Switched after the build, through the global options that are passed to the potential melt
  // below. The potential melt is computed by hand in this test and then stored in the forcing.
  Options.potmelt = POTMELT_EB;
  CGlobalParams::SetGlobalProperty("SNOW_TEMPERATURE", 0.0);
  force_struct &F = h.Forcing(HRU_STANDARD);
  // Both temperatures are set alike, so the result does not depend on which of the two the energy
  // balance reads.
  F.temp_ave = F.temp_daily_ave = 5.0;
  F.wind_vel = 3.0;
  F.air_pres = 101.3;
  F.rel_humidity = 0.0;      // no latent heat: both vapour pressures 0
  h.Rates(0, HRU_STANDARD);  // the derived heights of the step
  // Read after the Rates call above, because that call derives the reference height and roughness
  // that the expected value needs.
  const veg_var_struct &V = *h.HRU(HRU_STANDARD).GetVegVarProps();
  const double pm = h.Model().EstimatePotentialMelt(&F, Options, &h.HRU(HRU_STANDARD), h.Time());
  // The heat flux in MJ/m2/d is divided by the latent heat of fusion, 0.334 MJ/kg, which gives
  // kg/m2/d or mm/d. The 4.68 MJ of the first check would melt about 14 mm.
  EXPECT_NEAR(pm, GetSensibleHeatSnow(5.0, 0.0, 3.0, V.reference_height, V.roughness) / 0.334, 1e-9);
  // A value per second would be smaller by a factor of 86400, far below 1, so this catches a lost
  // conversion whatever the exact heights are.
  EXPECT_GT(pm, 1.0) << "mm/d, not per second";
  F.potential_melt = pm;
  // A pack of 1000 mm is far larger than the melt, so the rate is the potential melt and not the
  // limit of the store.
  EXPECT_NEAR(h.Rates(0, HRU_STANDARD, {{SNOW, -1, 1000.0}})[0], pm, 1e-12);
}

// ---- SNOBAL_CEMA_NIEGE -----------------------------------------------------------

// CemaNeige of Valery et al. (2014): thermal state eTG' = min(CTG eTG + (1 - CTG) Ta, 0),
// by Newton's law with AIRSNOW_COEFF = 1 - CTG on a day step; melt
// (0.9 min(G/G_th, 1) + 0.1) min(G, Kf Ta) when the step starts at eTG = 0.
struct CemaNeige {
  // The share of the old thermal state that is kept. The temperature process takes the complement
  // as its coefficient, so 0.25 becomes AIRSNOW_COEFF 0.75.
  double CTG;
  bool temperature_first;  // SNOTEMP_NEWTONS listed before the snow balance
};

// Adds the two processes in the order asked for, then sets the pack G and the thermal state eTG on
// the standard HRU. The inner factory copies c, because it runs only at h.Build.
void BuildCemaNeige(ProcessHarness &h, const CemaNeige &c, double G, double eTG) {
  auto temperature = [&h, c]() {
    h.Process(CmvSnowTempEvolve::GetParticipatingStateVarList, SNOTEMP_NEWTONS, [c](CModel &) {
      CGlobalParams::SetGlobalProperty("AIRSNOW_COEFF", 1.0 - c.CTG);
      return new CmvSnowTempEvolve(SNOTEMP_NEWTONS);
    });
  };
  // Just one of the two calls to temperature() takes effect, so the model holds the same two
  // processes either way and differs only in their order.
  if (c.temperature_first) {
    temperature();
  }
  AddSnowBalance(h, SNOBAL_CEMA_NIEGE, {{"AVG_ANNUAL_SNOW", 100.0}});
  if (!c.temperature_first) {
    temperature();
  }
  h.State(HRU_STANDARD, SNOW, -1, G);
  h.State(HRU_STANDARD, SNOW_TEMP, -1, eTG);
  h.Build();
}

// Both process orders must give the same numbers, so melt has to depend on the snow temperature at
// the start of the step and not on the one being computed. Two steps are needed to see this: a
// pack at -2 C warms to 0 without melting and melts 6.6 mm the next day.
TEST(SnowBalanceModel, CemaNeigeByItsPublishedEquations) {
  struct Row {
    double CTG, G, eTG, Ta;
    double melt1, eTG1, melt2;  // mm over the first and second day, thermal state after the first
    const char *label;
  };
  const double Kf = 4.0;  // mm/d/C
  // First row: cover 50/100 gives the factor 0.9 * 0.5 + 0.1 = 0.55, times 12 mm is 6.6, and the
  // second day starts from 43.4 mm. In the second row the pack limits the potential: 5 * 0.145 =
  // 0.725. In the last, 0.5 * -8 + 0.5 * 2 = -3, so the second day also starts below 0 and melts
  // nothing.
  const Row rows[] = {
      {0.25, 50, 0, 3, 6.6, 0, (0.9 * 43.4 / 100 + 0.1) * 12, "G 50 at eTG 0"},
      {0.25, 5, 0, 3, 0.725, 0, 4.275 * (0.9 * 0.04275 + 0.1), "G 5"},
      {0.25, 150, 0, 3, 12, 0, 12, "G 150"},
      {0.25, 50, -2, 3, 0, 0, 6.6, "a cold pack warms to 0 this step and melts the next"},
      {0.5, 50, -8, 2, 0, -3, 0, "CTG 0.5, eTG -8, Ta 2: eTG' -3"},
  };
  for (bool temperature_first : {true, false}) {
    for (const Row &r : rows) {
      SCOPED_TRACE(std::string(r.label) + (temperature_first ? ", temperature first" : ", balance first"));
      ScopedOutputDir dir;
      ProcessHarness h;
      BuildCemaNeige(h, {r.CTG, temperature_first}, r.G, r.eTG);
      h.Forcing(HRU_STANDARD).temp_ave = r.Ta;
      h.Forcing(HRU_STANDARD).potential_melt = Kf * r.Ta;
      h.Step();
      EXPECT_NEAR(r.G - h.Get(HRU_STANDARD, SNOW), r.melt1, 1e-12);
      EXPECT_NEAR(h.Get(HRU_STANDARD, PONDED_WATER), r.melt1, 1e-12);
      EXPECT_NEAR(h.Get(HRU_STANDARD, SNOW_TEMP), r.eTG1, 1e-12);
      // The cover follows the pack at the start of the step, before its melt, and is updated on
      // days without melt too.
      EXPECT_NEAR(h.Get(HRU_STANDARD, SNOW_COVER), std::min(r.G / 100.0, 1.0), 1e-12);
      // Taken before the second step, so the melt of that day is measured from its own start.
      const double G1 = h.Get(HRU_STANDARD, SNOW);
      h.Step();
      EXPECT_NEAR(G1 - h.Get(HRU_STANDARD, SNOW), r.melt2, 1e-12);
    }
  }
}

// Melt must start when the snow temperature is 0 up to rounding, not only when it is exactly 0.
// Over 960 hourly steps the test compares, step by step, whether the pack shrank with whether the
// step began at 0 within 1e-12.
TEST(SnowBalanceModel, CemaNeigeMeltsEveryStepItsSnowTemperatureReachesZeroAtHourlySteps) {
  ScopedOutputDir dir;
  ProcessHarness h;
  h.Builder().Timestep(1.0 / 24.0);
  BuildCemaNeige(h, {0.0, true}, 1000.0, -1.0);
  // Replaces the coefficient of 1 that the builder derived from a CTG of 0. At 3 per day an hourly
  // step closes an eighth of the gap to the air temperature.
  CGlobalParams::SetGlobalProperty("AIRSNOW_COEFF", 3.0);
  // Air temperatures that cross 0 at random; the pack never runs out.
  h.SetForcingRule([](int step, HRU_type, force_struct &F) {
    // A pseudo-random number in [0, 1) computed from the step number alone, so repeated runs see
    // the same weather: air between -4 and 6 C.
    const double u = std::fmod(std::fabs(std::sin(step * 12.9898) * 43758.5453), 1.0);
    F.temp_ave = -4.0 + 10.0 * u;
    // 0.1 mm per hour, at most 96 mm over the run. The pack of 1000 mm therefore stays above the
    // threshold of 100 mm, and the melt factor stays at 1.
    F.potential_melt = 2.4;  // mm/d
  });
  int at_zero = 0, near_zero = 0, melted = 0;
  for (int n = 0; n < 24 * 40; n++) {
    // Both values are read before the step, since the temperature at its start decides whether it
    // melts.
    const double Ts = h.Get(HRU_STANDARD, SNOW_TEMP);
    const double G = h.Get(HRU_STANDARD, SNOW);
    h.Step();
    const bool melts = G - h.Get(HRU_STANDARD, SNOW) > 0.0;
    const bool zero = std::fabs(Ts) <= 1e-12;
    at_zero += zero;
    // Counts the starts that are near 0 but not equal to it. These are the ones a plain comparison
    // with 0 would miss.
    near_zero += zero && Ts != 0.0;
    melted += melts;
    EXPECT_EQ(melts, zero) << "step " << n << ", snow temperature " << Ts;
  }
  // Keeps the test honest: if no step landed beside 0, the run would not have exercised the
  // tolerance at all.
  EXPECT_GT(near_zero, 0) << "the capped warming lands a few ulp off 0 on some steps";
  EXPECT_EQ(melted, at_zero);
}

// ---- SNOBAL_COLD_CONTENT ----------------------------------------------------------

TEST(SnowBalanceModel, ColdContentRatesAreThoseOfTheRelation) {
  // The process should pass on what the free function returns, so the expected values come from
  // that function, fed with the same state. The four rows vary the cold content, the liquid, the
  // sign of the temperature and the day length.
  ScopedOutputDir dir;
  ProcessHarness h;
  AddSnowBalance(h, SNOBAL_COLD_CONTENT);
  h.Build();
  // Set after the build, so the process has to read it when it computes the rates.
  CGlobalParams::SetGlobalProperty("SNOW_SWI", 0.05);
  struct Row {
    double CC, L, W, Ta, D;
  };
  const Row rows[] = {
      {2, 0, 100, 1, 0.4}, {0, 0, 100, -5, 0.5}, {0.334, 2, 100, 1, 0.5}, {0, 1, 100, -2, 0.5}};
  for (const Row &r : rows) {
    force_struct &F = h.Forcing(HRU_STANDARD);
    F.temp_daily_ave = r.Ta;
    F.day_length = r.D;
    const std::vector<double> rates =
        h.Rates(0, HRU_STANDARD, {{COLD_CONTENT, -1, r.CC}, {SNOW_LIQ, -1, r.L}, {SNOW, -1, r.W}});
    // Fetched after the rates, so that the leaf and stem area passed on below are those of the
    // evaluated step.
    const veg_var_struct &V = *h.HRU(HRU_STANDARD).GetVegVarProps();
    double expected[5] = {0, 0, 0, 0, 0};
    // The last member is the liquid the pack can hold, SNOW_SWI times the snow: 5 mm for 100 mm.
    // The array starts at 0, so a connection the relation leaves alone is expected to be 0.
    ColdContentRates({r.CC, r.L, r.W, r.Ta, r.D, V.lai, V.sai, 0.05 * r.W}, 1.0, expected);
    for (int q = 0; q < 5; q++) {
      EXPECT_DOUBLE_EQ(rates[q], expected[q]) << "connection " << q;
    }
    // The lake gets the full weather, so its zero rates cannot come from an empty forcing.
    h.Forcing(HRU_LAKE) = F;
    for (double rate :
         h.Rates(0, HRU_LAKE, {{COLD_CONTENT, -1, r.CC}, {SNOW_LIQ, -1, r.L}, {SNOW, -1, r.W}})) {
      EXPECT_EQ(rate, 0.0) << "no rate on lakes";
    }
  }
}

// Runs 40 steps of mixed weather under three solver methods and checks what must hold in all of
// them: the cold content does not fall below 0, and its sum with the energy losses does not
// change.
TEST(SnowBalanceModel, ColdContentOverWarmColdRainOnSnowAndDarkDays) {
  for (numerical_method method : {EULER, ORDERED_SERIES, ITER_HEUN}) {
    SCOPED_TRACE(method);
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().Method(method);
    AddPrecipitation(h);
    AddSnowBalance(h, SNOBAL_COLD_CONTENT);
    for (HRU_type kind : ProcessHarness::kKinds) {
      h.State(kind, SNOW, -1, 120.0);
      h.State(kind, COLD_CONTENT, -1, 0.5);
    }
    h.Build();
    CGlobalParams::SetGlobalProperty("SNOW_SWI", 0.05);
    // Rain only: the precipitation brings no cold content, so the two energy stores keep their sum.
    h.SetForcingRule([](int step, HRU_type, force_struct &F) {
      // The temperature swings between about -8 and 6 C, so the pack both freezes and melts. One
      // step in nine has a day length of 0, and one in four brings 6 mm of rain.
      F.temp_daily_ave = 7.0 * std::sin(0.45 * step) - 1.0;
      F.day_length = (step % 9 == 4) ? 0.0 : 0.35 + 0.15 * std::cos(0.3 * step);
      F.precip = (step % 4 == 1) ? 6.0 : 0.0;
      F.snow_frac = 0.0;
    });
    // Taken before the first step. The energy connections run only between these two stores, so
    // what one loses the other must gain.
    const double energy0 = h.Get(HRU_STANDARD, COLD_CONTENT) + h.Get(HRU_STANDARD, ENERGY_LOSSES);
    for (int n = 0; n < 40; n++) {
      h.Step();
      const double CC = h.Get(HRU_STANDARD, COLD_CONTENT);
      // The small allowance is for rounding when a step empties the store.
      EXPECT_GE(CC, -1e-12) << "step " << n;
      EXPECT_NEAR(CC + h.Get(HRU_STANDARD, ENERGY_LOSSES), energy0, 1e-12) << "step " << n;
    }
    EXPECT_LT(h.Get(HRU_STANDARD, SNOW), 120.0);  // it melted
    // The process skips lakes and no snow falls, so the lake keeps its starting 120 mm exactly.
    EXPECT_DOUBLE_EQ(h.Get(HRU_LAKE, SNOW), 120.0);
  }
}

// ---- SNOBAL_UBCWM -----------------------------------------------------------------

void BuildUBCWM(ProcessHarness &h, double patch_limit) {
  // A decay of 0 leaves the melt as the only thing that changes the cold content, which keeps the
  // expected rates simple. The land use values are given before the build.
  h.Builder().LandUse("SNOW_PATCH_LIMIT", patch_limit).LandUse("CC_DECAY_COEFF", 0.0);
  AddSnowBalance(h, SNOBAL_UBCWM);
  h.Build();
}

// Each row sets one state and reads the seven rates in connection order: snow to liquid, liquid to
// ponded water, snow to ponded water, then cold content, cover, cumulative melt and deficit.
TEST(SnowBalanceModel, UBCWMEdgeCases) {
  struct Row {
    double tstep, corr, pm, patch_limit;
    double snow, cold, cover, cum, deficit;
    std::vector<double> rates;  // the seven connections, mm/d (and mm/d of melt equivalent)
    const char *label;
  };
  // The snow left after 10 mm of potential melt on a 25 mm pack with a patch limit of 50 mm. It
  // solves dW/dm = -sqrt(W/50) from W = 25 and comes to about 18.43 mm, so 6.57 mm melt, not 10.
  const double left = std::pow(2.0 * std::sqrt(25.0 * 50.0) - 10.0, 2.0) / 200.0;
  // Potential melt pays for the cold content first, then fills the deficit, and only the rest
  // leaves the pack. With a quarter-day step 40 mm/d is 10 mm per step: 12 mm of cold content
  // absorbs it all at a rate of -40, and a 2 mm pack can give no more than 2 / 0.25 = 8 mm/d.
  const Row rows[] = {
      {1, 1, 10, 50, 25, 0, 0.5, 0, 0, {0, 0, 25 - left, 0, left / 50 - 0.5, 25 - left, 0}, "patchy snow"},
      {1, 1, 10, 0, 100, 15, 1, 0, 0, {0, 0, 0, -10, 0, 0, 0}, "the cold content takes the whole potential"},
      {1, 1, 6, 0, 100, 0, 1, 0, 10, {0, 0, 0, 0, 0, 0, -6}, "melt below the deficit is retained"},
      {1, 1, 6, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0}, "no snow: cover 0 stays"},
      {0.25,
       0,
       40,
       0,
       100,
       12,
       1,
       0,
       0,
       {0, 0, 0, -40, 0, 0, 0},
       "a sub-daily correction of 0 moves nothing but still spends cold content"},
      {0.25,
       3,
       40,
       0,
       2,
       0,
       1,
       0,
       0,
       {0, 0, 8, 0, -4 * 3, 2 * 4 * 3, 0},
       "a correction above 1 melts no more than the pack holds"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    // The rates are per day, so the same amount moved in a quarter-day step appears four times as
    // large in the expected lists.
    h.Builder().Timestep(r.tstep);
    BuildUBCWM(h, r.patch_limit);
    force_struct &F = h.Forcing(HRU_STANDARD);
    F.potential_melt = r.pm;
    F.subdaily_corr = r.corr;
    const std::vector<double> rates = h.Rates(0, HRU_STANDARD,
                                              {{SNOW, -1, r.snow},
                                               {COLD_CONTENT, -1, r.cold},
                                               {SNOW_COVER, -1, r.cover},
                                               {CUM_SNOWMELT, -1, r.cum},
                                               {SNOW_DEFICIT, -1, r.deficit}});
    // The loop reads both lists with one index, so their lengths have to agree first.
    ASSERT_EQ(rates.size(), r.rates.size());
    for (size_t q = 0; q < rates.size(); q++) {
      EXPECT_NEAR(rates[q], r.rates[q], 1e-9) << "connection " << q;
    }
  }
}

// Uses the model builder directly because the test needs one HRU on each side of the equator. The
// two see the same weather, so any difference between them comes from the latitude.
TEST(SnowBalanceModel, UBCWMCumulativeMeltRestartsEachSeason) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.LandUse("SNOW_PATCH_LIMIT", 0.0).LandUse("CC_DECAY_COEFF", 0.0);
  b.Process([](CModel &m) {
    // The store list is written into these caller-owned arrays, and nSV receives the count. The
    // stores must be in the model before the constructor looks them up.
    sv_type aSV[MAX_STATE_VARS];
    int aLev[MAX_STATE_VARS];
    int nSV = 0;
    CmvSnowBalance::GetParticipatingStateVarList(SNOBAL_UBCWM, aSV, aLev, nSV);
    m.AddStateVariables(aSV, aLev, nSV);
    return new CmvSnowBalance(SNOBAL_UBCWM);
  });
  b.SubBasin(1, -1).HRU(1, 1, 1.0).At(50.0, -80.0).HRU(2, 1, 1.0).At(-30.0, 20.0).Gauge("G");
  CModel *m = b.BuildInitialized();
  const CHydroProcessABC *p = m->GetProcess(0);
  const int iCum = m->GetStateVarIndex(CUM_SNOWMELT);
  struct Row {
    int day;              // 0-based day of 2001
    double north, south;  // CUM_SNOWMELT after a step melting 4 mm from 100 mm
    const char *label;
  };
  // Starting from 100 mm, a restart gives 4 mm and any other day 104 mm. Days count from 0:
  // January to September have 273 days, so day 273 is 1 October, and day 90 is 1 April.
  const Row rows[] = {
      {273, 4.0, 4.0, "1 October restarts the season everywhere"},
      {272, 104.0, 104.0, "30 September adds to it"},
      {90, 104.0, 4.0, "1 April restarts it south of the equator"},
      {91, 104.0, 104.0, "2 April adds to it"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    time_struct tt;
    JulianConvert(0.0, r.day, 2001, tt);
    for (int k = 0; k < 2; k++) {
      CHydroUnit *hru = m->GetHydroUnit(k);
      force_struct F;
      ZeroOutForcings(F);
      F.potential_melt = 4.0;
      F.subdaily_corr = 1.0;
      hru->UpdateForcingFunctions(F);
      // A copy of the HRU's state, so setting the snow and the cumulative melt does not change the
      // model and each row starts again from 100 mm.
      std::vector<double> state(hru->GetStateVarArray(), hru->GetStateVarArray() + m->GetNumStateVars());
      state[m->GetStateVarIndex(SNOW)] = 100.0;
      state[iCum] = 100.0;
      // Zero-filled, so a connection that the process does not write counts as no change.
      std::vector<double> rates(p->GetNumConnections(), 0.0);
      p->GetRatesOfChange(state.data(), hru, Options, tt, rates.data());
      // Connection 5 is the cumulative melt. The solver is not involved, so the test applies the
      // rate over the step itself: a restart has to show up as -96 mm, which takes 100 to 4.
      EXPECT_DOUBLE_EQ(state[iCum] + rates[5] * Options.timestep, k == 0 ? r.north : r.south) << "HRU " << k;
    }
  }
}

// ---- SNOBAL_TWO_LAYER -------------------------------------------------------------

TEST(SnowBalanceModel, TwoLayerSplitsThePackAtMaxSweSurface) {
  ScopedOutputDir dir;
  ProcessHarness h;
  // The surface layer holds at most 20 mm, so a pack of 50 mm has 30 mm in the bottom layer.
  AddSnowBalance(h, SNOBAL_TWO_LAYER, {{"MAX_SWE_SURFACE", 20.0}, {"SNOW_SWI", 0.05}});
  h.Build();
  h.Forcing(HRU_STANDARD).temp_ave = -10.0;
  // 10 mm of new snow overfill the 20 mm surface layer of a 50 mm pack: half
  // the surface (10 of 20 mm) moves to the 30 mm bottom with half its cold content.
  const std::vector<double> r =
      h.Rates(0, HRU_STANDARD, {{SNOW, -1, 50.0}, {NEW_SNOW, -1, 10.0}, {COLD_CONTENT, 0, 1.0}});
  // The new snow brings 0.001938 * 10 mm * 10 C = 0.1938 of cold content, and half of the old 1.0
  // leaves for the bottom layer, so the surface changes by -0.3062.
  EXPECT_NEAR(r[4], 0.001938 * 10.0 * 10.0 - 0.5, 1e-12);
  // What the surface gave up arrives here in full: 10 of its 20 mm carry half of 1.0.
  EXPECT_NEAR(r[5], 0.5, 1e-12);
  // The new snow store empties completely, and the next check finds the same 10 mm in SNOW. That
  // store counts both layers, so the shift between them does not show in it.
  EXPECT_NEAR(r[0], -10.0, 1e-12);
  EXPECT_NEAR(r[1], 10.0, 1e-12);
  // Nothing to do without snow or new snow; nothing on lakes.
  for (double rate :
       h.Rates(0, HRU_STANDARD, {{SNOW, -1, 0.0}, {NEW_SNOW, -1, 0.0}, {PONDED_WATER, -1, 4.0}})) {
    EXPECT_EQ(rate, 0.0);
  }
  // The same kind of snowfall that moves all the stores on land must leave the lake untouched.
  for (double rate : h.Rates(0, HRU_LAKE, {{SNOW, -1, 50.0}, {NEW_SNOW, -1, 10.0}})) {
    EXPECT_EQ(rate, 0.0);
  }
}

// Forty steps that alternate between snowfall in frost and rain on a thawing pack, under three
// solver methods. The harness checks the water balance inside Step, so the body looks only at what
// that does not cover: the sign of the cold content and the liquid held.
TEST(SnowBalanceModel, TwoLayerRainOnSnowKeepsTheWater) {
  for (numerical_method method : {EULER, ORDERED_SERIES, ITER_HEUN}) {
    SCOPED_TRACE(method);
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().Method(method);
    AddPrecipitation(h);
    AddSnowBalance(h, SNOBAL_TWO_LAYER, {{"MAX_SWE_SURFACE", 20.0}, {"SNOW_SWI", 0.05}});
    for (HRU_type kind : ProcessHarness::kKinds) {
      h.State(kind, SNOW, -1, 60.0);
    }
    h.Build();
    h.SetForcingRule([](int step, HRU_type, force_struct &F) {
      F.temp_ave = 6.0 * std::sin(0.5 * step);
      F.precip = (step % 3 == 0) ? 12.0 : 2.0;
      // The phase follows the sign of the temperature, so snow falls only below 0 C and rain
      // reaches a pack that can melt.
      F.snow_frac = (F.temp_ave < 0.0) ? 1.0 : 0.0;
      F.potential_melt = 3.0 * F.temp_ave;
    });
    for (int n = 0; n < 40; n++) {
      h.Step();
      // Both layers are checked separately, since a negative value in one could hide behind the
      // other in a sum.
      EXPECT_GE(h.Get(HRU_STANDARD, COLD_CONTENT, 0), -1e-12);
      EXPECT_GE(h.Get(HRU_STANDARD, COLD_CONTENT, 1), -1e-12);
    }
    // The sum over both layers, because the water may have drained from the surface into the
    // bottom layer by the last step.
    EXPECT_GT(h.Get(HRU_STANDARD, SNOW_LIQ, 0) + h.Get(HRU_STANDARD, SNOW_LIQ, 1),
              0.0);  // the pack holds rain
  }
}

// ---- every variant ------------------------------------------------------------------

TEST(SnowBalanceModel, EveryVariantKeepsTheWaterUnderEveryMethod) {
  // Loops over the keyword table and not over a list of its own, so a variant added to that table
  // is tested here without further changes. Each one runs with three methods and two step lengths.
  for (int i = 0; i < CmvSnowBalance::Keywords.Count(); i++) {
    const snowbal_type type = CmvSnowBalance::Keywords.Row(i).value;
    for (numerical_method method : {EULER, ORDERED_SERIES, ITER_HEUN}) {
      for (double tstep : {1.0, 0.25}) {
        SCOPED_TRACE(std::string(CmvSnowBalance::Keywords.Row(i).keyword) + ", method " +
                     std::to_string(method) + ", step " + std::to_string(tstep));
        ScopedOutputDir dir;
        ProcessHarness h;
        h.Builder()
            .Method(method)
            .Timestep(tstep)
            .LandUse("SNOW_PATCH_LIMIT", 30.0)
            .LandUse("CC_DECAY_COEFF", 0.2);
        AddPrecipitation(h);
        // The parameters of all variants are given at once. This spares a case per variant, and a
        // variant ignores those it does not use.
        AddSnowBalance(h, type, {{"AVG_ANNUAL_SNOW", 80.0}, {"MAX_SWE_SURFACE", 20.0}, {"SNOW_SWI", 0.05}});
        for (HRU_type kind : ProcessHarness::kKinds) {
          h.State(kind, SNOW, -1, 40.0);
        }
        h.Build();
        h.SetForcingRule([tstep](int step, HRU_type, force_struct &F) {
          // Time in days, so the temperature curve is the same for daily and quarter-day steps.
          // The precipitation below is counted in steps and so does differ between the two.
          const double t = step * tstep;
          F.temp_ave = F.temp_daily_ave = 8.0 * std::sin(0.4 * t) - 1.0;
          F.day_length = 0.4;
          F.precip = (step % 3 == 0) ? 10.0 : 0.0;
          F.snow_frac = (F.temp_ave < 0.0) ? 1.0 : 0.0;
          F.potential_melt = 4.0 * F.temp_ave;
          // At quarter-day steps the correction alternates between 0 and 2, which averages 1 over
          // a day. This tries both a step without melt and one with double the rate, while a daily
          // step uses 1.
          F.subdaily_corr = (tstep < 1.0) ? 2.0 * (step % 2) : 1.0;
        });
        // Thirty days either way: 30 steps of a day or 120 of a quarter.
        h.Step(static_cast<int>(30.0 / tstep));  // the harness checks balance, bounds, finiteness
      }
    }
  }
}

}  // namespace
