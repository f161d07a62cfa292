/*
 * Checks the rates at which one precipitation process spreads a step's snow and rain over canopy,
 * snowpack, ponded and lake stores. BuildPrecipitation sets up a model whose process 0 is that
 * process, and ExpectRates puts an HRU into a given state and compares each connection's rate with
 * a hand-computed one. Tests using the fixture start from its forcing of 10 mm/d, four tenths of
 * it snow, and change single values first. Two tests go further: one steps whole models under
 * three solvers, the other reads the parameter list.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "processes/Precipitation.h"
#include "processes/SnowParameters.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "support/ProcessHarness.h"
#include "support/TestEnvironment.h"

namespace {

constexpr double SWI = 0.05;  // SNOW_SWI of these tests
constexpr double FC = 0.6;    // FOREST_COVERAGE

using Stores = std::vector<sv_type>;
using Expected = std::map<sv_type, double>;  // rate per store, mm/d (depth, MJ/m2/d); others 0

// A model with the given stores beyond the constructor's, precipitation
// first, a canopy whose capacities and fractions the vegetation class gives.
void BuildPrecipitation(ProcessHarness &h, const Stores &stores) {
  // Forest coverage scales what the two fractions catch: of 6 mm/d of rain, 0.3 * 6 = 1.8 is
  // caught under trees, and FC * 1.8 = 1.08 over the whole HRU.
  h.Builder()
      .Vegetation("MAX_CAPACITY", 4.0)
      .Vegetation("RAIN_ICEPT_PCT", 0.3)
      .Vegetation("SNOW_ICEPT_PCT", 0.4)
      .Vegetation("MAX_SNOW_CAPACITY", 6.0)
      .LandUse("FOREST_COVERAGE", FC);
  for (sv_type sv : stores) { h.Builder().StateVariable(sv); }
  // Registered as the only process, so it has index 0, which the Rates and GetProcess calls of
  // these tests rely on.
  h.Process(CmvPrecipitation::GetParticipatingStateVarList, [](CModel &) { return new CmvPrecipitation(); });
  h.Build();
  // The pack's liquid room and the snow deficit scale with this global, so the expected values use
  // the same constant.
  CGlobalParams::SetGlobalProperty("SNOW_SWI", SWI);
}

// The rates of every connection, each compared with its store's expected
// rate (0 for stores not named).
void ExpectRates(ProcessHarness &h, HRU_type kind, const std::vector<ProcessHarness::StoreValue> &state,
                 const Expected &expected) {
  // A connection's position in the result is its store's index in the model, which is why the
  // sizes must match before the loop reads r[i]. A failed ASSERT leaves only this helper, not the
  // test that called it.
  const std::vector<double> r = h.Rates(0, kind, state);
  const CModel &m = h.Model();
  ASSERT_EQ(static_cast<int>(r.size()), m.GetNumStateVars());
  for (int i = 0; i < m.GetNumStateVars(); i++) {
    // Stores are looked up by type without their layer, so layers of one type share an
    // expectation. ATMOS_PRECIP is never named as expected, so its own connection must stay at 0.
    const auto it = expected.find(m.GetStateVarType(i));
    const double want = (it == expected.end()) ? 0.0 : it->second;
    EXPECT_NEAR(r[i], want, 1e-12) << CStateVariable::SVTypeToString(m.GetStateVarType(i), -1);
  }
}

// Gives each HRU kind the same forcing: 10 mm/d at a snow fraction of 0.4 makes 4 mm/d of snow and
// 6 mm/d of rain, the figures behind most expected rates below.
class PrecipitationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (HRU_type kind : ProcessHarness::kKinds) {
      force_struct &F = h.Forcing(kind);
      F.precip = 10.0;
      F.snow_frac = 0.4;
      F.temp_ave = -3.0;
    }
  }
  // Declared before the harness, so it is constructed first and destroyed last, and the output
  // directory outlasts the model.
  ScopedOutputDir dir;
  ProcessHarness h;
};

TEST_F(PrecipitationTest, SnowpackStoresReceiveTheirShares) {
  BuildPrecipitation(h, {CANOPY, CANOPY_SNOW, SNOW, SNOW_LIQ, SNOW_DEPTH, COLD_CONTENT, SNOW_COVER});
  // The result is dropped; the call is made for its effect on the vegetation values read next.
  h.Rates(0, HRU_STANDARD);  // the derived canopy values of the step
  const veg_var_struct &V = *h.HRU(HRU_STANDARD).GetVegVarProps();
  const double Kc = V.canopy_capacity, Ks = V.snow_capacity;
  // The empty-canopy cases expect interception by fraction alone: 0.3 * 6 = 1.8 of rain and 0.4 *
  // 4 = 1.6 of snow. With smaller capacities the room left would limit it and those rates would
  // not hold.
  ASSERT_GT(Kc, 1.8);  // room for the whole intercepted rain
  ASSERT_GT(Ks, 1.6);

  struct Case {
    std::vector<ProcessHarness::StoreValue> state;
    double temp;  // C
    Expected rates;
    const char *label;
  };
  const double cold = 3.0 * 1.938 / 1000.0;  // MJ/m2 per mm of snow at -3 C
  // Turns mm of water into mm of snow depth. It holds for -3 C only, so the 2 C case carries its
  // own density.
  const double depth = 917.0 / CalcFreshSnowDensity(-3.0);
  // Gs is 4 - 0.96 = 3.04 and Gr is 6 - 1.08 = 4.92.
  const double Gs = 4.0 - FC * 1.6, Gr = 6.0 - FC * 1.8;  // mm/d to the ground under an empty canopy
  const double Kl = SWI * 50.0;                           // liquid room of a 50 mm pack
  // In each case the water rates add up to 10 mm/d; depth and cold content come on top and are not
  // water. In the first, the 2.5 mm of liquid room counts only for the covered half, so 1.25 goes
  // to SNOW_LIQ and 4.92 - 1.25 = 3.67 to PONDED_WATER.
  const Case cases[] = {
      {{{SNOW, -1, 50.0}, {SNOW_COVER, -1, 0.5}},
       -3.0,
       {{CANOPY, FC * 1.8}, {CANOPY_SNOW, FC * 1.6}, {SNOW, Gs}, {SNOW_DEPTH, depth * Gs}, {COLD_CONTENT, cold * Gs},
        {SNOW_LIQ, 0.5 * Kl}, {PONDED_WATER, Gr - 0.5 * Kl}},
       "empty canopy over a half-covered pack"},
      {{{SNOW, -1, 50.0}, {SNOW_COVER, -1, 1.0}, {SNOW_LIQ, -1, Kl - 0.5}, {CANOPY, -1, Kc}, {CANOPY_SNOW, -1, Ks}},
       -3.0,
       {{SNOW, 4.0}, {SNOW_DEPTH, depth * 4.0}, {COLD_CONTENT, cold * 4.0}, {SNOW_LIQ, 0.5}, {PONDED_WATER, 5.5}},
       "full canopy intercepts nothing; the pack's liquid room is 0.5 mm"},
      {{{SNOW, -1, 50.0}, {SNOW_LIQ, -1, Kl}, {CANOPY, -1, Kc + 5.0}, {CANOPY_SNOW, -1, Ks + 5.0}},
       -3.0,
       {{SNOW, 4.0}, {SNOW_DEPTH, depth * 4.0}, {COLD_CONTENT, cold * 4.0}, {PONDED_WATER, 6.0}},
       "overfull canopy neither intercepts nor loses; a full pack takes no rain"},
      {{{SNOW, -1, 0.0}, {SNOW_COVER, -1, 1.0}},
       2.0,
       {{CANOPY, FC * 1.8}, {CANOPY_SNOW, FC * 1.6}, {SNOW, Gs}, {SNOW_DEPTH, 917.0 / 159.17 * Gs},
        {PONDED_WATER, Gr}},
       "rain on bare ground goes to ponded water; warm snow brings no cold content"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Land, glacier and rock must share out precipitation alike; lakes have their own test.
    for (HRU_type kind : {HRU_STANDARD, HRU_GLACIER, HRU_ROCK}) {
      h.Forcing(kind).temp_ave = c.temp;
      ExpectRates(h, kind, c.state, c.rates);
    }
  }

  // No forest: nothing is intercepted, whatever the fractions.
  CLandUseClass::GetLUClass(0)->SetSurfaceProperty("FOREST_COVERAGE", 0.0);
  // The last case left this at 2 C, where snow would bring no cold content.
  h.Forcing(HRU_STANDARD).temp_ave = -3.0;
  ExpectRates(h, HRU_STANDARD, {{SNOW, -1, 0.0}},
              {{SNOW, 4.0}, {SNOW_DEPTH, depth * 4.0}, {COLD_CONTENT, cold * 4.0}, {PONDED_WATER, 6.0}});
}

// Snow and rain are not told apart on a lake: all 10 mm/d reach the lake storage, even with 20 mm
// of snow in the state. Moving the lake storage after the build must redirect the next rates.
TEST_F(PrecipitationTest, LakesTakeEverythingIntoTheLakeStorage) {
  BuildPrecipitation(h, {CANOPY, SNOW, SNOW_DEPTH, DEPRESSION});
  ExpectRates(h, HRU_LAKE, {{SNOW, -1, 20.0}}, {{SURFACE_WATER, 10.0}});
  h.Model().SetLakeStorage(DEPRESSION, -1);
  ExpectRates(h, HRU_LAKE, {}, {{DEPRESSION, 10.0}});
}

// Even a snow fraction of 1 counts as rain without a SNOW store: 0.3 * 5 = 1.5 is caught under
// trees, so CANOPY gets 0.9 and PONDED_WATER 4.1.
TEST_F(PrecipitationTest, WithoutASnowpackAllIsRain) {
  BuildPrecipitation(h, {CANOPY});
  h.Forcing(HRU_STANDARD).snow_frac = 1.0;
  h.Forcing(HRU_STANDARD).precip = 5.0;
  ExpectRates(h, HRU_STANDARD, {}, {{CANOPY, FC * 1.5}, {PONDED_WATER, 5.0 - FC * 1.5}});
}

// With NEW_SNOW present, the pack, its depth, cold content and deficit stay untouched, and rain
// skips SNOW_LIQ although the 30 mm pack is dry.
TEST_F(PrecipitationTest, NewSnowTakesTheSnowfallAlone) {
  BuildPrecipitation(h, {SNOW, NEW_SNOW, SNOW_DEPTH, COLD_CONTENT, SNOW_LIQ, SNOW_DEFICIT});
  ExpectRates(h, HRU_STANDARD, {{SNOW, -1, 30.0}}, {{NEW_SNOW, 4.0}, {PONDED_WATER, 6.0}});
}

// New snow on an existing pack adds SWI * 4 = 0.2 mm/d of deficit; on an empty pack it adds none.
TEST_F(PrecipitationTest, DeficitGrowsWithNewSnowAndRainBypassesTheLiquidStore) {
  BuildPrecipitation(h, {SNOW, SNOW_LIQ, SNOW_DEFICIT});
  ExpectRates(h, HRU_STANDARD, {{SNOW, -1, 30.0}}, {{SNOW, 4.0}, {SNOW_DEFICIT, SWI * 4.0}, {PONDED_WATER, 6.0}});
  ExpectRates(h, HRU_STANDARD, {{SNOW, -1, 0.0}}, {{SNOW, 4.0}, {PONDED_WATER, 6.0}});
}

// Precipitation draws nothing but water from ATMOS_PRECIP: the depth, cold
// content and deficit change from their own connections.
TEST_F(PrecipitationTest, OnlyWaterLeavesAtmosPrecipUnderEveryMethod) {
  for (numerical_method method : {EULER, ORDERED_SERIES, ITER_HEUN}) {
    SCOPED_TRACE(method);
    ProcessHarness hm;
    // Method and time step have to be chosen before BuildPrecipitation, which also builds the
    // model.
    hm.Builder().Method(method).Timestep(0.5);
    for (HRU_type kind : ProcessHarness::kKinds) { hm.Forcing(kind) = h.Forcing(kind); }
    hm.SetForcingRule([](int step, HRU_type, force_struct &F) { F.precip = 4.0 + step; });
    BuildPrecipitation(hm, {CANOPY, CANOPY_SNOW, SNOW, SNOW_LIQ, SNOW_DEPTH, COLD_CONTENT, SNOW_DEFICIT});
    const CHydroProcessABC *p = hm.Model().GetProcess(0);
    const int iAtmosPrecip = hm.Index(ATMOS_PRECIP);
    ASSERT_EQ(p->GetNumConnections(), hm.Model().GetNumStateVars());
    for (int i = 0; i < p->GetNumConnections(); i++) {
      const sv_type type = hm.Model().GetStateVarType(i);
      // These three are not water, so their connections start and end at the same store and take
      // nothing from ATMOS_PRECIP.
      const bool own = type == SNOW_DEPTH || type == COLD_CONTENT || type == SNOW_DEFICIT;
      EXPECT_EQ(p->GetFromIndices()[i], own ? i : iAtmosPrecip) << CStateVariable::SVTypeToString(type, -1);
      EXPECT_EQ(p->GetToIndices()[i], i);
    }
    hm.Step(6);  // 4 + 5 + ... + 9 mm/d over half days: 19.5 mm
    for (HRU_type kind : ProcessHarness::kKinds) { EXPECT_NEAR(hm.Get(kind, ATMOS_PRECIP), -19.5, 1e-12); }
    // The canopy fills within a step; depth and deficit follow the snow the
    // pack received, at the rates of the step's start like all precipitation.
    const double snow = hm.Get(HRU_STANDARD, SNOW);
    EXPECT_NEAR(hm.Get(HRU_STANDARD, SNOW_DEPTH), 917.0 / CalcFreshSnowDensity(-3.0) * snow, 1e-10);
    // The first step brings 0.4 * 4 * 0.5 = 0.8 mm of snow, of which 0.76 passes the canopy; this
    // 0.608 mm adds no deficit.
    EXPECT_NEAR(hm.Get(HRU_STANDARD, SNOW_DEFICIT), SWI * (snow - 0.4 * 4.0 * 0.5 * (1.0 - 0.4 * FC)), 1e-10)
        << "no deficit in the first step, before the pack exists";
  }
}

TEST(PrecipitationParameters, ListFollowsTheCanopyStoresAndTheInterceptionOption) {
  struct Case {
    Stores stores;
    icept_method method;
    std::vector<std::pair<std::string, class_type>> params;
    const char *label;
  };
  const std::vector<std::pair<std::string, class_type>> base = {
      {"SAI_HT_RATIO", CLASS_VEGETATION}, {"FOREST_SPARSENESS", CLASS_LANDUSE}, {"MAX_LAI", CLASS_VEGETATION}};
  // Appends to the shared parameters. The order counts, because the lists are compared entry by
  // entry.
  auto with = [&](std::vector<std::pair<std::string, class_type>> more) {
    std::vector<std::pair<std::string, class_type>> all = base;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // A canopy store adds its capacity, and the option decides what follows: a PCT parameter for
  // user fractions, a FACT parameter for leaf area, nothing for the exponential form. RELATIVE_LAI
  // comes with CANOPY only.
  const Case cases[] = {
      {{}, PRECIP_ICEPT_USER, base, "no canopy"},
      {{CANOPY},
       PRECIP_ICEPT_USER,
       with({{"MAX_CAPACITY", CLASS_VEGETATION}, {"RELATIVE_LAI", CLASS_VEGETATION}, {"RAIN_ICEPT_PCT", CLASS_VEGETATION}}),
       "canopy, user fractions"},
      {{CANOPY, CANOPY_SNOW},
       PRECIP_ICEPT_LAI,
       with({{"MAX_CAPACITY", CLASS_VEGETATION},
             {"RELATIVE_LAI", CLASS_VEGETATION},
             {"RAIN_ICEPT_FACT", CLASS_VEGETATION},
             {"MAX_SNOW_CAPACITY", CLASS_VEGETATION},
             {"SNOW_ICEPT_FACT", CLASS_VEGETATION}}),
       "both canopies, fractions from leaf area"},
      {{CANOPY_SNOW}, PRECIP_ICEPT_EXPLAI, with({{"MAX_SNOW_CAPACITY", CLASS_VEGETATION}}),
       "snow canopy, exponential fractions"},
      {{CANOPY_SNOW}, PRECIP_ICEPT_USER,
       with({{"MAX_SNOW_CAPACITY", CLASS_VEGETATION}, {"SNOW_ICEPT_PCT", CLASS_VEGETATION}}), "snow canopy, user"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    BuildPrecipitation(h, c.stores);
    // The list takes no option argument, so the global has to be set before it is asked for.
    Options.precip_icept_frac = c.method;
    std::string names[100];
    class_type owners[100];
    int nP = 0;
    h.Model().GetProcess(0)->GetParticipatingParamList(names, owners, nP);
    ASSERT_EQ(nP, static_cast<int>(c.params.size()));
    for (int i = 0; i < nP; i++) {
      EXPECT_EQ(names[i], c.params[i].first);
      EXPECT_EQ(owners[i], c.params[i].second) << names[i];
    }
  }
  sv_type types[MAX_STATE_VARS];
  int layers[MAX_STATE_VARS];
  int nSV = 0;
  // Only the source is demanded; receiving stores are optional, as the case without a canopy
  // shows.
  CmvPrecipitation::GetParticipatingStateVarList(types, layers, nSV);
  ASSERT_EQ(nSV, 1);
  EXPECT_EQ(types[0], ATMOS_PRECIP);
  EXPECT_EQ(layers[0], -1);
}

}  // namespace
