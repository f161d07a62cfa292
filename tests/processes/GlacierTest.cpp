// Glacier melt, release and infiltration in small models stepped by the solver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "processes/GlacierInfiltration.h"
#include "processes/GlacierMelt.h"
#include "processes/GlacierRelease.h"
#include "processes/Infiltration.h"
#include "processes/SnowMelt.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "support/ProcessHarness.h"
#include "support/ProcessLists.h"
#include "support/TestEnvironment.h"

namespace {

// Melt and release both have to leave these HRU types untouched, so the rate tests loop over them
// and compare with exactly 0.0 instead of a tolerance.
constexpr HRU_type kOtherKinds[] = {HRU_STANDARD, HRU_LAKE, HRU_ROCK};

// ---- melt ---------------------------------------------------------------------------

TEST(GlacierMeltModel, StoresParametersAndConnections) {
  // One row per melt variant. The expected lists are compared as whole lists, so the order of
  // their entries counts, and connections holds (from, to) pairs in the order of the process's own
  // connection index q.
  struct Row {
    glacial_melt_type type;
    StoreList stores;
    ParamList params;
    std::vector<std::pair<sv_type, sv_type>> connections;
  };
  const Row rows[] = {
      {GMELT_SIMPLE_MELT, {{GLACIER_ICE, -1}, {GLACIER, -1}}, {}, {{GLACIER_ICE, GLACIER}}},
      {GMELT_HBV,
       {{GLACIER_ICE, -1}, {GLACIER, -1}},
       Owned(CLASS_LANDUSE, {"HBV_MELT_GLACIER_CORR"}),
       {{GLACIER_ICE, GLACIER}}},
      {GMELT_UBC,
       {{GLACIER_ICE, -1}, {GLACIER, -1}, {GLACIER_CC, -1}, {SNOW_COVER, -1}},
       {},
       {{GLACIER_ICE, PONDED_WATER}, {GLACIER_CC, GLACIER_CC}}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(CmvGlacierMelt::Keywords.Name(r.type));
    EXPECT_EQ(StoresOf(CmvGlacierMelt::GetParticipatingStateVarList, r.type), r.stores);
    EXPECT_EQ(ParamsOf(CmvGlacierMelt::GetParticipatingParamList, r.type), r.params);
    ScopedOutputDir dir;
    ProcessHarness h;
    // SNOW is added by hand because the HBV variant does not list it among its stores, yet its
    // Initialize stops the run when the model has none. Without this line the HBV row would end
    // inside Build.
    h.Builder().StateVariable(SNOW);
    const glacial_melt_type type = r.type;
    h.Process(CmvGlacierMelt::GetParticipatingStateVarList, type,
              [type](CModel &) { return new CmvGlacierMelt(type); });
    h.Build();
    const CHydroProcessABC *p = h.Model().GetProcess(0);
    EXPECT_EQ(p->GetProcessType(), GLACIER_MELT);
    // This has to be an ASSERT: with a different number of connections the loop below would read
    // past the end of r.connections or of the index arrays.
    ASSERT_EQ(p->GetNumConnections(), static_cast<int>(r.connections.size()));
    for (int q = 0; q < p->GetNumConnections(); q++) {
      EXPECT_EQ(p->GetFromIndices()[q], h.Index(r.connections[q].first));
      EXPECT_EQ(p->GetToIndices()[q], h.Index(r.connections[q].second));
    }
  }
  EXPECT_EQ(GetProcessName(GLACIER_MELT), "Glacier Melt");
}

TEST(GlacierMeltModel, RatesOfEveryVariant) {
  // The inputs are potential melt and its sub-daily correction, then the snow depth, snow cover
  // and cold content of the glacier. melt is the expected rate of the first connection and
  // cold_rate that of the second, which only the UBC variant has.
  struct Row {
    glacial_melt_type type;
    double pm, corr, snow, cover, cold;
    double melt, cold_rate;
    const char *label;
  };
  // The HBV value of 6 is 4 mm/d times the factor 1.5 set below. For UBC, a cover of 0.25 leaves 4
  // * (1 - 0.25) = 3. Cold content is served before melt: with 3 mm/d of melt, a content of 5
  // takes all of it (melt 0, cold rate -3), while a content of 1 takes only 1 and lets 2 through.
  const Row rows[] = {
      {GMELT_SIMPLE_MELT, 5, 1, 0, 0, 0, 5, 0, "simple: the potential melt"},
      {GMELT_SIMPLE_MELT, -3, 1, 0, 0, 0, 0, 0, "never freezes water into ice"},
      {GMELT_HBV, 4, 1, 0, 0, 0, 6, 0, "HBV: corrected potential melt on bare ice"},
      {GMELT_HBV, 4, 1, 1, 0, 0, 0, 0, "HBV: 1 mm of snow shields the ice"},
      {GMELT_HBV, 4, 1, 1e-13, 0, 0, 6, 0, "HBV: a trace of snow does not"},
      {GMELT_HBV, -4, 1, 0, 0, 0, 0, 0, "HBV: negative potential melt"},
      {GMELT_UBC, 4, 1, 0, 0, 0, 4, 0, "UBC: bare, warm glacier"},
      {GMELT_UBC, 4, 1, 0, 1, 0, 0, 0, "UBC: full snow cover"},
      {GMELT_UBC, 4, 1, 0, 0.25, 0, 3, 0, "UBC: the snow-free part melts"},
      {GMELT_UBC, 4, 0.5, 0, 0, 0, 2, 0, "UBC: sub-daily correction"},
      {GMELT_UBC, 3, 1, 0, 0, 5, 0, -3, "UBC: cold content above the melt absorbs it and keeps the rest"},
      {GMELT_UBC, 3, 1, 0, 0, 1, 2, -1, "UBC: cold content below the melt is spent"},
      {GMELT_UBC, -3, 1, 0, 0, 5, 0, 0, "UBC: no melt, the cold content stays"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().StateVariable(SNOW).StateVariable(SNOW_COVER).LandUse("HBV_MELT_GLACIER_CORR", 1.5);
    const glacial_melt_type type = r.type;
    h.Process(CmvGlacierMelt::GetParticipatingStateVarList, type,
              [type](CModel &) { return new CmvGlacierMelt(type); });
    h.Build();
    for (HRU_type kind : ProcessHarness::kKinds) {
      h.Forcing(kind).potential_melt = r.pm;
      h.Forcing(kind).subdaily_corr = r.corr;
    }
    const std::vector<ProcessHarness::StoreValue> state = {
        {SNOW, -1, r.snow}, {SNOW_COVER, -1, r.cover}, {GLACIER_CC, -1, r.cold}};
    // Only the UBC variant brings GLACIER_CC into the model, so the state is filtered down to
    // stores that exist before it is handed to Rates. The simple and HBV rows therefore run with
    // SNOW and SNOW_COVER alone.
    std::vector<ProcessHarness::StoreValue> present;
    for (const auto &s : state) {
      if (h.Model().StateVarExists(s.type)) {
        present.push_back(s);
      }
    }
    const std::vector<double> rates = h.Rates(0, HRU_GLACIER, present);
    EXPECT_NEAR(rates[0], r.melt, 1e-12);
    // The simple and HBV variants have a single connection, so there is no second rate to compare.
    // For UBC the second connection runs from GLACIER_CC to itself, and a negative rate means that
    // the cold content shrinks.
    if (rates.size() > 1) {
      EXPECT_NEAR(rates[1], r.cold_rate, 1e-12);
    }
    // The other HRU types get the same store values as the glacier, so it is the type of the HRU
    // that has to bring the rate to zero, not an empty store.
    for (HRU_type kind : kOtherKinds) {
      for (double rate : h.Rates(0, kind, present)) {
        EXPECT_EQ(rate, 0.0) << "glacier HRUs only";
      }
    }
  }
}

TEST(GlacierMeltModel, IceMeltsBelowZeroAndTheColdContentIsSpentOverSteps) {
  ScopedOutputDir dir;
  ProcessHarness h;
  h.AllowNegative(GLACIER_ICE);  // the user's ice is all there is; melt has no source limit
  h.Process(CmvGlacierMelt::GetParticipatingStateVarList, GMELT_UBC,
            [](CModel &) { return new CmvGlacierMelt(GMELT_UBC); });
  h.State(HRU_GLACIER, GLACIER_ICE, -1, 2.0);
  h.State(HRU_GLACIER, GLACIER_CC, -1, 5.0);
  h.Build();
  h.Forcing(HRU_GLACIER).potential_melt = 3.0;
  h.Forcing(HRU_GLACIER).subdaily_corr = 1.0;
  // Each step offers 3 mm of melt. Step one spends it on the cold content (5 to 2), step two
  // spends the last 2 and ponds 1, and step three ponds all 3, which gives 4 in total. The ice
  // loses only what ponds, so it ends at 2 - 4 = -2, and this is why it must be allowed below
  // zero.
  const double cold[] = {2.0, 0.0, 0.0};
  const double ponded[] = {0.0, 1.0, 4.0};
  for (int n = 0; n < 3; n++) {
    SCOPED_TRACE(n);
    h.Step();
    EXPECT_DOUBLE_EQ(h.Get(HRU_GLACIER, GLACIER_CC), cold[n]);
    EXPECT_DOUBLE_EQ(h.Get(HRU_GLACIER, PONDED_WATER), ponded[n]);
  }
  EXPECT_DOUBLE_EQ(h.Get(HRU_GLACIER, GLACIER_ICE), -2.0);
}

// ---- release -----------------------------------------------------------------------------

void BuildRelease(ProcessHarness &h, glacial_release_type type, double k) {
  h.Builder()
      .LandUse("GLAC_STORAGE_COEFF", k)
      .LandUse("HBV_GLACIER_KMIN", 0.05)
      .LandUse("HBV_GLACIER_AG", 0.1);
  h.Process(CmvGlacierRelease::GetParticipatingStateVarList, type,
            [type](CModel &) { return new CmvGlacierRelease(type); });
  for (HRU_type kind : ProcessHarness::kKinds) {
    h.State(kind, GLACIER, -1, 100.0);
  }
  h.Build();
}

// The HBV-EC variant lists SNOW and SNOW_LIQ although it moves water only out of GLACIER: the two
// depths set its release coefficient. The connection to SURFACE_WATER is checked on the linear
// variant.
TEST(GlacierReleaseModel, StoresParametersAndConnection) {
  EXPECT_EQ(StoresOf(CmvGlacierRelease::GetParticipatingStateVarList, GRELEASE_LINEAR),
            (StoreList{{GLACIER, -1}}));
  EXPECT_EQ(StoresOf(CmvGlacierRelease::GetParticipatingStateVarList, GRELEASE_LINEAR_ANALYTIC),
            (StoreList{{GLACIER, -1}}));
  EXPECT_EQ(StoresOf(CmvGlacierRelease::GetParticipatingStateVarList, GRELEASE_HBV_EC),
            (StoreList{{GLACIER, -1}, {SNOW, -1}, {SNOW_LIQ, -1}}));
  EXPECT_EQ(ParamsOf(CmvGlacierRelease::GetParticipatingParamList, GRELEASE_LINEAR),
            Owned(CLASS_LANDUSE, {"GLAC_STORAGE_COEFF"}));
  EXPECT_EQ(ParamsOf(CmvGlacierRelease::GetParticipatingParamList, GRELEASE_LINEAR_ANALYTIC),
            Owned(CLASS_LANDUSE, {"GLAC_STORAGE_COEFF"}));
  EXPECT_EQ(ParamsOf(CmvGlacierRelease::GetParticipatingParamList, GRELEASE_HBV_EC),
            Owned(CLASS_LANDUSE, {"HBV_GLACIER_KMIN", "GLAC_STORAGE_COEFF", "HBV_GLACIER_AG"}));
  ScopedOutputDir dir;
  ProcessHarness h;
  BuildRelease(h, GRELEASE_LINEAR, 0.1);
  const CHydroProcessABC *p = h.Model().GetProcess(0);
  EXPECT_EQ(p->GetProcessType(), GLACIER_RELEASE);
  EXPECT_EQ(GetProcessName(GLACIER_RELEASE), "Glacier Release");
  EXPECT_EQ(p->GetFromIndices()[0], h.Index(GLACIER));
  EXPECT_EQ(p->GetToIndices()[0], h.Index(SURFACE_WATER));
}

TEST(GlacierReleaseModel, NeverMoreThanTheGlacierHolds) {
  // k is GLAC_STORAGE_COEFF, S the water in the GLACIER store, and snow and liquid the two depths
  // that only the HBV-EC variant reads. rate is the expected outflow in mm/d.
  struct Row {
    glacial_release_type type;
    double k, S, snow, liquid, rate;
    const char *label;
  };
  // The linear rate is k * S held to what the store has: 2.5 * 100 would be 250, so 100 is
  // expected. HBV-EC takes its coefficient from KMIN + (k - KMIN) * exp(-AG * (snow + liquid)).
  // With 6 + 4 mm of snow the exponent is -0.1 * 10 = -1, so the coefficient is 0.05 + 0.15 *
  // 0.368 = 0.105 and the rate about 10.5 mm/d. Under 1000 mm the exponential vanishes and only
  // 0.05 remains.
  const Row rows[] = {
      {GRELEASE_LINEAR_ANALYTIC, 0.2, 100, 0, 0, 100 * (1 - std::exp(-0.2)),
       "exact: 18.127 mm/d from 100 mm"},
      {GRELEASE_LINEAR_ANALYTIC, 30, 100, 0, 0, 100 * (1 - std::exp(-30.0)), "exact, k dt 30"},
      {GRELEASE_LINEAR, 0.2, 100, 0, 0, 20, "linear"},
      {GRELEASE_LINEAR, 2.5, 100, 0, 0, 100, "k dt above 1: the store in one step"},
      {GRELEASE_LINEAR, 0.2, -5, 0, 0, 0, "a negative store releases nothing"},
      {GRELEASE_HBV_EC, 0.2, 100, 0, 0, 20, "HBV-EC, no snow: GLAC_STORAGE_COEFF"},
      {GRELEASE_HBV_EC, 0.2, 100, 500, 500, 5, "deep snow: HBV_GLACIER_KMIN"},
      {GRELEASE_HBV_EC, 0.2, 100, 6, 4, 100 * (0.05 + 0.15 * std::exp(-1.0)), "snow and its liquid"},
      {GRELEASE_HBV_EC, 3.0, 100, 0, 0, 100, "k dt above 1"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    BuildRelease(h, r.type, r.k);
    std::vector<ProcessHarness::StoreValue> state = {{GLACIER, -1, r.S}};
    // The linear variants do not bring SNOW or SNOW_LIQ into the model, so these two values are
    // passed for HBV-EC alone.
    if (r.type == GRELEASE_HBV_EC) {
      state.push_back({SNOW, -1, r.snow});
      state.push_back({SNOW_LIQ, -1, r.liquid});
    }
    EXPECT_NEAR(h.Rates(0, HRU_GLACIER, state)[0], r.rate, 1e-9);
    for (HRU_type kind : kOtherKinds) {
      EXPECT_EQ(h.Rates(0, kind, state)[0], 0.0) << "glacier HRUs only";
    }
    h.Step(3);  // the harness checks that the glacier never goes below 0
  }
}

TEST(GlacierReleaseModel, ExactReservoirOverDays) {
  // The analytic decay factors multiply to the same total whatever the step length: ten days at k
  // = 0.2 leave 100 * exp(-2) = 13.53 mm after 10, 40 or 5 steps. Each length divides ten days
  // evenly, so the cast to int below loses nothing.
  for (double tstep : {1.0, 0.25, 2.0}) {
    SCOPED_TRACE(tstep);
    ScopedOutputDir dir;
    ProcessHarness h;
    // The time step has to be set before BuildRelease, which builds the model.
    h.Builder().Timestep(tstep);
    BuildRelease(h, GRELEASE_LINEAR_ANALYTIC, 0.2);
    h.Step(static_cast<int>(10.0 / tstep));
    EXPECT_NEAR(h.Get(HRU_GLACIER, GLACIER), 100.0 * std::exp(-2.0), 1e-10);
    EXPECT_DOUBLE_EQ(h.Get(HRU_STANDARD, GLACIER), 100.0);
  }
}

// ---- infiltration ------------------------------------------------------------------------

constexpr double POROSITY = 0.4;
// This comes to 200 mm, which needs STONE_FRAC at 0 as set below. A top layer of 150 mm thus has a
// deficit of 50, and one of 200 mm has none.
constexpr double LAYER_CAPACITY = 1000.0 * 0.5 * POROSITY;  // mm, the harness's 0.5 m layers
constexpr double PERC_RATE = 5.0;                           // mm/d
constexpr double SOIL_DEF = 40.0;                           // mm
constexpr double GW_SPLIT = 0.3;
constexpr double FLASH_PONDING = 10.0;  // mm/d

// Puts UBC infiltration and glacier infiltration into one model in either order. GLACIER is added
// explicitly because the glacier process fills it without listing it, and its constructor stops
// when the store is absent. Both factories set the two global parameters, so the values are in
// place whichever process is created first.
void BuildGlacierInfiltration(ProcessHarness &h, double impermeable, bool ubc_infiltration_first) {
  h.Builder()
      .Soil("POROSITY", POROSITY)
      .Soil("STONE_FRAC", 0.0)
      .Soil("MAX_PERC_RATE", PERC_RATE)
      .Soil("UBC_INFIL_SOIL_DEF", SOIL_DEF)
      .LandUse("IMPERMEABLE_FRAC", impermeable)
      .StateVariable(GLACIER);
  auto infiltration = [&h]() {
    h.Process(CmvInfiltration::GetParticipatingStateVarList, INF_UBC, [](CModel &) {
      CGlobalParams::SetGlobalProperty("UBC_GW_SPLIT", GW_SPLIT);
      CGlobalParams::SetGlobalProperty("UBC_FLASH_PONDING", FLASH_PONDING);
      return new CmvInfiltration(INF_UBC);
    });
  };
  if (ubc_infiltration_first) {
    infiltration();
  }
  h.Process(CmvGlacierInfil::GetParticipatingStateVarList, GINFIL_UBCWM, [](CModel &) {
    CGlobalParams::SetGlobalProperty("UBC_GW_SPLIT", GW_SPLIT);
    CGlobalParams::SetGlobalProperty("UBC_FLASH_PONDING", FLASH_PONDING);
    return new CmvGlacierInfil(GINFIL_UBCWM);
  });
  if (!ubc_infiltration_first) {
    infiltration();
  }
  h.Build();
}

// The glacier HRU's own effective impermeable fraction, by UBC infiltration's rule.
double ImpermeableFraction(double F_imp, double top_soil, double w) {
  const double D = std::max(0.0, LAYER_CAPACITY - top_soil);
  const double b = (F_imp < 1.0) ? F_imp * std::pow(10.0, -D / SOIL_DEF) : 1.0;
  double a = (w > FLASH_PONDING) ? 1.0 + std::log(w / 1800.0) / std::log(1800.0 / FLASH_PONDING) : 0.0;
  a = std::min(std::max(a, 0.0), 1.0);
  return b + (1.0 - b) * a;
}

TEST(GlacierInfiltrationModel, StoresParametersAndConnections) {
  EXPECT_EQ(StoresOf(CmvGlacierInfil::GetParticipatingStateVarList, GINFIL_UBCWM),
            (StoreList{{PONDED_WATER, -1}, {SOIL, 2}, {SOIL, 3}}));
  EXPECT_EQ(ParamsOf(CmvGlacierInfil::GetParticipatingParamList, GINFIL_UBCWM),
            (ParamList{{"IMPERMEABLE_FRAC", CLASS_LANDUSE},
                       {"MAX_PERC_RATE", CLASS_SOIL},
                       {"UBC_INFIL_SOIL_DEF", CLASS_SOIL},
                       {"POROSITY", CLASS_SOIL},
                       {"UBC_GW_SPLIT", CLASS_GLOBAL},
                       {"UBC_FLASH_PONDING", CLASS_GLOBAL}}));
  ScopedOutputDir dir;
  ProcessHarness h(4);
  BuildGlacierInfiltration(h, 0.3, true);
  // Index 1, since UBC infiltration was asked to come first and holds index 0.
  const CHydroProcessABC *p = h.Model().GetProcess(1);
  EXPECT_EQ(p->GetProcessType(), GLACIER_INFIL);
  EXPECT_EQ(GetProcessName(GLACIER_INFIL), "Glacier Infiltration");
  ASSERT_EQ(p->GetNumConnections(), 3);
  const std::pair<sv_type, int> to[] = {{GLACIER, -1}, {SOIL, 2}, {SOIL, 3}};
  for (int q = 0; q < 3; q++) {
    EXPECT_EQ(p->GetFromIndices()[q], h.Index(PONDED_WATER));
    EXPECT_EQ(p->GetToIndices()[q], h.Index(to[q].first, to[q].second));
  }
}

TEST(GlacierInfiltrationModel, OwnImpermeableFractionWhateverTheOrderAndTheOtherHRUs) {
  struct Row {
    double F_imp, ponded, top_soil;
    const char *label;
  };
  const Row rows[] = {
      {0.3, 20.0, 150.0, "flash ponding and a soil deficit"},
      {0.3, 4.0, 150.0, "below the flash threshold, below the percolation rate"},
      {1.0, 20.0, 150.0, "an impermeable glacier sends all to its storage"},
      {0.0, 4.0, 150.0, "a permeable glacier percolates all into the deep soil"},
      {0.6, 3000.0, 200.0, "a full top layer and a flash beyond the reference"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    const double E = ImpermeableFraction(r.F_imp, r.top_soil, r.ponded);
    const double c = std::min(PERC_RATE, r.ponded) * (1.0 - E);
    // At most 5 mm/d percolates, only through the pervious part, and GW_SPLIT shares it between
    // the two deep layers. The rest goes to the GLACIER store. The first row, with E = 0.148,
    // gives c = 4.26, hence 15.74 mm to GLACIER, 2.98 to layer 2 and 1.28 to layer 3, which add up
    // to the 20 mm ponded.
    const double expected[3] = {r.ponded * E + std::max(r.ponded * (1.0 - E) - c, 0.0), c * (1.0 - GW_SPLIT),
                                c * GW_SPLIT};
    // The expected numbers are worked out once, outside these loops, so neither the order of the
    // two processes nor the ponded water on the standard HRU may change the glacier's result. The
    // 500 mm lies above the flash threshold and gives the standard HRU a quite different fraction.
    for (bool ubc_first : {true, false}) {
      for (double standard_ponded : {0.0, 500.0}) {
        ScopedOutputDir dir;
        ProcessHarness h(4);
        BuildGlacierInfiltration(h, r.F_imp, ubc_first);
        h.Set(HRU_STANDARD, PONDED_WATER, -1, standard_ponded);
        h.Set(HRU_GLACIER, PONDED_WATER, -1, r.ponded);
        h.Set(HRU_GLACIER, SOIL, 0, r.top_soil);
        // The standard HRU's infiltration runs first and leaves its own fraction behind.
        g_debug_vars[0] = 0.77;
        h.Step();
        const int j = ubc_first ? 1 : 0;
        // The three target stores start empty, so their content after one step is exactly what
        // each connection moved.
        const double moved[3] = {h.Get(HRU_GLACIER, GLACIER), h.Get(HRU_GLACIER, SOIL, 2),
                                 h.Get(HRU_GLACIER, SOIL, 3)};
        for (int q = 0; q < 3; q++) {
          EXPECT_NEAR(moved[q], expected[q], 1e-9)
              << "connection " << q << (ubc_first ? ", after" : ", before") << " INF_UBC, process " << j;
        }
        EXPECT_NEAR(h.Get(HRU_GLACIER, PONDED_WATER), 0.0, 1e-9);
        for (HRU_type kind : {HRU_LAKE, HRU_ROCK}) {
          EXPECT_EQ(h.Get(kind, GLACIER), 0.0);
        }
      }
    }
  }
}

// Only the HRUs the process acts on are held to the record they read:
// lakes and rocks without horizons keep their blank record, and a glacier
// that a condition excludes is not asked.
TEST(GlacierInfiltrationModel, BlankRecordsOfOtherHRUsAreNotRefused) {
  // bare names the HRU type whose soil profile gets no horizons. With exclude_glacier set, the
  // process carries a condition that keeps it off glacier HRUs.
  struct Row {
    HRU_type bare;
    bool exclude_glacier;
    const char *label;
  };
  const Row rows[] = {{HRU_LAKE, false, "a lake without horizons"},
                      {HRU_ROCK, false, "a rock without horizons"},
                      {HRU_GLACIER, true, "a glacier without horizons that the process skips"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    ScopedOutputDir dir;
    ProcessHarness h(4);
    h.Builder()
        .StateVariable(GLACIER)
        .Soil("UBC_INFIL_SOIL_DEF", SOIL_DEF)
        .Soil("MAX_PERC_RATE", PERC_RATE)
        .LandUse("IMPERMEABLE_FRAC", 0.3)
        .ProfileWithoutHorizons(r.bare);
    const bool exclude = r.exclude_glacier;
    h.Process(CmvGlacierInfil::GetParticipatingStateVarList, GINFIL_UBCWM, [exclude](CModel &) {
      CGlobalParams::SetGlobalProperty("UBC_GW_SPLIT", GW_SPLIT);
      CGlobalParams::SetGlobalProperty("UBC_FLASH_PONDING", FLASH_PONDING);
      CmvGlacierInfil *p = new CmvGlacierInfil(GINFIL_UBCWM);
      if (exclude) { p->AddCondition(BASIS_HRU_TYPE, COMPARE_IS_NOT, "GLACIER"); }
      return p;
    });
    h.State(HRU_GLACIER, PONDED_WATER, -1, 10.0);
    h.Build();
    h.Step();  // every store stays finite
    // The glacier has 10 mm ponded and at most 5 can percolate, so GLACIER must gain water
    // whenever the process acts on it. When the condition excludes the glacier, the store has to
    // stay empty.
    EXPECT_EQ(h.Get(HRU_GLACIER, GLACIER) > 0.0, !exclude);
  }
}

using GlacierDeathTest = ::testing::Test;

// GoogleTest runs suites whose names end in DeathTest before the others. Build sits inside the
// macro because the constructors and Initialize, which raise these stops, run during it.
TEST(GlacierDeathTest, ModelsTheVariantCannotServeStop) {
  ScopedOutputDir dir;
  {
    ProcessHarness h;
    h.Process(CmvGlacierMelt::GetParticipatingStateVarList, GMELT_HBV,
              [](CModel &) { return new CmvGlacierMelt(GMELT_HBV); });
    EXPECT_STOPS_WITH(
        dir, h.Build(),
        "CmvGlacierMelt::Initialize:GMELT_HBV glacier melt requires a SNOW state variable; add a snow "
        "process to the model or use a different glacier melt algorithm");
  }
  struct InfilCase {
    int layers;
    bool glacier_store;
    double soil_def;        // mm, of the soil class
    bool bare_glacier;      // the glacier HRU's profile has no horizons
    const char *message;
  };
  // Each case spoils one requirement and keeps the others met, so the message can only come from
  // that one: too few layers, no GLACIER store, a zero in the soil class, or a glacier whose
  // profile has no horizons.
  const InfilCase infil_cases[] = {
      {3, true, SOIL_DEF, false,
       "GINFIL_UBCWM glacier infiltration algorithm requires at least 4 soil layers to operate. Please "
       "use a different :SoilModel or replace this glacier infiltration algorithm."},
      {4, false, SOIL_DEF, false,
       "CmvGlacierInfil Constructor: GINFIL_UBCWM glacier infiltration requires a GLACIER state "
       "variable; list a glacier melt or release process before it"},
      {4, true, 0.0, false,
       "CmvGlacierInfil::Initialize: UBC_INFIL_SOIL_DEF of soil class BUILT_SOIL is 0; it must be "
       "above 0"},
      // The blank record of a profile without horizons, whose UBC_INFIL_SOIL_DEF
      // of 0 the soil classes do not show.
      {4, true, SOIL_DEF, true,
       "CmvGlacierInfil::Initialize: UBC_INFIL_SOIL_DEF of soil layer 0 of HRU 3 (from its soil profile, which "
       "has no horizons) is 0; it must be above 0"},
  };
  for (const InfilCase &c : infil_cases) {
    SCOPED_TRACE(c.message);
    ProcessHarness h(c.layers);
    h.Builder().Soil("UBC_INFIL_SOIL_DEF", c.soil_def);
    if (c.glacier_store) { h.Builder().StateVariable(GLACIER); }
    if (c.bare_glacier) { h.Builder().ProfileWithoutHorizons(HRU_GLACIER); }
    h.Process(CmvGlacierInfil::GetParticipatingStateVarList, GINFIL_UBCWM,
              [](CModel &) { return new CmvGlacierInfil(GINFIL_UBCWM); });
    EXPECT_STOPS_WITH(dir, h.Build(), c.message);
  }
  // These only satisfy the signature. The casts below produce values that are no known variant,
  // and each list function has to stop with its own message.
  std::string names[100];
  class_type owners[100];
  int nP = 0;
  EXPECT_STOPS_WITH(
      dir, CmvGlacierMelt::GetParticipatingParamList(static_cast<glacial_melt_type>(3), names, owners, nP),
      "CmvGlacierMelt::GetParticipatingParamList: undefined glacial melt algorithm");
  EXPECT_STOPS_WITH(
      dir,
      CmvGlacierRelease::GetParticipatingParamList(static_cast<glacial_release_type>(3), names, owners, nP),
      "CmvGlacierRelease::GetParticipatingParamList: undefined glacial release algorithm");
  EXPECT_STOPS_WITH(
      dir, CmvGlacierInfil::GetParticipatingParamList(static_cast<glacial_infil_type>(1), names, owners, nP),
      "CmvGlacierInfil::GetParticipatingParamList: undefined glacial release algorithm");
}

}  // namespace
