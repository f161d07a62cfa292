// Snow melt, refreeze and squeeze in small models stepped by the solver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "processes/SnowMelt.h"
#include "processes/SnowRefreeze.h"
#include "processes/SnowSqueeze.h"
#include "properties/GlobalParams.h"
#include "support/ProcessHarness.h"
#include "support/ProcessLists.h"
#include "support/TestEnvironment.h"

namespace {

// The kinds on which the three processes must act; lakes are checked separately for zero rates.
constexpr HRU_type kLandKinds[] = {HRU_STANDARD, HRU_GLACIER, HRU_ROCK};

// Checks the static lists first, then the connections of the processes in a built model.
TEST(SnowMeltRefreezeSqueeze, StoresParametersAndConnections) {
  EXPECT_EQ(StoresOf(CmvSnowMelt::GetParticipatingStateVarList, MELT_POTMELT), (StoreList{{SNOW, -1}}));
  EXPECT_EQ(ParamsOf(CmvSnowMelt::GetParticipatingParamList, MELT_POTMELT), ParamList{});
  EXPECT_EQ(StoresOf(CmvSnowRefreeze::GetParticipatingStateVarList, FREEZE_DEGREE_DAY),
            (StoreList{{SNOW_LIQ, -1}, {SNOW, -1}}));
  EXPECT_EQ(ParamsOf(CmvSnowRefreeze::GetParticipatingParamList, FREEZE_DEGREE_DAY),
            Owned(CLASS_LANDUSE, {"REFREEZE_FACTOR"}));
  // The squeeze's list function takes no algorithm type, so it is called directly with arrays
  // instead of through StoresOf.
  sv_type aSV[MAX_STATE_VARS];
  int aLev[MAX_STATE_VARS];
  int nSV = 0;
  CmvSnowSqueeze::GetParticipatingStateVarList(aSV, aLev, nSV);
  ASSERT_EQ(nSV, 1);
  EXPECT_EQ(aSV[0], SNOW_LIQ);
  EXPECT_EQ(aLev[0], -1);

  ScopedOutputDir dir;
  ProcessHarness h;
  // The constructor needs the index of its target store, which has to be looked up in the model,
  // so the process is made by a function that receives the model.
  h.Process(CmvSnowMelt::GetParticipatingStateVarList, MELT_POTMELT,
            [](CModel &m) { return new CmvSnowMelt(MELT_POTMELT, m.GetStateVarIndex(PONDED_WATER)); });
  h.Process(CmvSnowRefreeze::GetParticipatingStateVarList, FREEZE_DEGREE_DAY,
            [](CModel &) { return new CmvSnowRefreeze(FREEZE_DEGREE_DAY); });
  h.Process(CmvSnowSqueeze::GetParticipatingStateVarList,
            [](CModel &m) { return new CmvSnowSqueeze(m.GetStateVarIndex(SURFACE_WATER)); });
  CModel &m = h.Build();
  struct Row {
    process_type kind;
    const char *name;
    sv_type from, to;
  };
  const Row rows[] = {{SNOWMELT, "Snow Melt", SNOW, PONDED_WATER},
                      {REFREEZE, "Snow Refreeze", SNOW_LIQ, SNOW},
                      {SNOWSQUEEZE, "Liquid snow release", SNOW_LIQ, SURFACE_WATER}};
  // Process j is the one registered j-th above, so the rows must keep the order of the h.Process
  // calls.
  for (int j = 0; j < 3; j++) {
    SCOPED_TRACE(rows[j].name);
    const CHydroProcessABC *p = m.GetProcess(j);
    EXPECT_EQ(p->GetProcessType(), rows[j].kind);
    EXPECT_EQ(GetProcessName(rows[j].kind), rows[j].name);
    // Stops here on a wrong count, because the next lines read element 0 of both index arrays.
    ASSERT_EQ(p->GetNumConnections(), 1);
    EXPECT_EQ(p->GetFromIndices()[0], m.GetStateVarIndex(rows[j].from));
    EXPECT_EQ(p->GetToIndices()[0], m.GetStateVarIndex(rows[j].to));
  }
  std::string names[100];
  class_type owners[100];
  int nP = 0;
  // The squeeze is asked for its parameters through the built process, unlike the static calls for
  // melt and refreeze above.
  m.GetProcess(2)->GetParticipatingParamList(names, owners, nP);
  ASSERT_EQ(nP, 1);
  EXPECT_EQ(names[0], "SNOW_SWI");
  EXPECT_EQ(owners[0], CLASS_GLOBAL);
}

using SnowMeltRefreezeSqueezeDeathTest = ::testing::Test;

// Each case builds its own harness, so a single faulty process is in the model when it stops.
TEST(SnowMeltRefreezeSqueezeDeathTest, SetUpMessages) {
  ScopedOutputDir dir;
  {
    ProcessHarness h;
    h.Process(CmvSnowMelt::GetParticipatingStateVarList, MELT_POTMELT,
              [](CModel &) { return new CmvSnowMelt(MELT_POTMELT, -1); });
    // The process is made while the model is built, so the constructor's message is expected from
    // h.Build().
    EXPECT_STOPS_WITH(dir, h.Build(), "CmvSnowMelt Constructor: invalid 'to' compartment specified");
  }
  {
    ProcessHarness h;
    h.Process(CmvSnowSqueeze::GetParticipatingStateVarList, [](CModel &) { return new CmvSnowSqueeze(-1); });
    EXPECT_STOPS_WITH(dir, h.Build(), "CmvSnowSqueeze Constructor: invalid 'to' compartment specified");
  }
  {
    ProcessHarness h;
    // The store list is asked with a valid type, so the undefined one first appears in the
    // constructor.
    h.Process(CmvSnowRefreeze::GetParticipatingStateVarList, FREEZE_DEGREE_DAY,
              [](CModel &) { return new CmvSnowRefreeze(static_cast<refreeze_type>(1)); });
    EXPECT_STOPS_WITH(dir, h.Build(), "CmvSnowRefreeze::Constructor: undefined snow refreeze type");
  }
  std::string names[100];
  class_type owners[100];
  int nP = 0;
  // The parameter lists must reject an undefined type themselves, without a model or a process
  // object.
  EXPECT_STOPS_WITH(dir,
                    CmvSnowMelt::GetParticipatingParamList(static_cast<snowmelt_type>(1), names, owners, nP),
                    "CmvSnowMelt::GetParticipatingParamList: undefined snow melt algorithm");
  EXPECT_STOPS_WITH(
      dir, CmvSnowRefreeze::GetParticipatingParamList(static_cast<refreeze_type>(1), names, owners, nP),
      "CmvSnowRefreeze::GetParticipatingParamList: undefined refreeze algorithm");
}

// Snow melt [0], refreeze [1] and squeeze [2] of one model; rates asked one at a time.
class SnowPackProcesses : public ::testing::Test {
 protected:
  // Chains the three processes: melt moves SNOW to SNOW_LIQ, refreeze moves it back, and the
  // squeeze passes the excess to PONDED_WATER. SNOW_LIQ is named on the builder because the melt's
  // own store list holds only SNOW. The order of registration gives the process numbers used in
  // the rows.
  void SetUp() override {
    h.Builder().LandUse("REFREEZE_FACTOR", 2.0).StateVariable(SNOW_LIQ);  // the melt's target, named first
    h.Process(CmvSnowMelt::GetParticipatingStateVarList, MELT_POTMELT,
              [](CModel &m) { return new CmvSnowMelt(MELT_POTMELT, m.GetStateVarIndex(SNOW_LIQ)); });
    h.Process(CmvSnowRefreeze::GetParticipatingStateVarList, FREEZE_DEGREE_DAY,
              [](CModel &) { return new CmvSnowRefreeze(FREEZE_DEGREE_DAY); });
    h.Process(CmvSnowSqueeze::GetParticipatingStateVarList,
              [](CModel &m) { return new CmvSnowSqueeze(m.GetStateVarIndex(PONDED_WATER)); });
    h.Build();
    // This is set through a static call and not on the builder; at 0.05 a 100 mm pack holds 5 mm
    // of liquid.
    CGlobalParams::SetGlobalProperty("SNOW_SWI", 0.05);
  }
  // Sets the potential melt in mm/d and the daily mean temperature in C on every kind, lakes
  // included, so a zero rate on a lake does not come from missing weather.
  void Weather(double pm, double Ta) {
    for (HRU_type kind : ProcessHarness::kKinds) {
      h.Forcing(kind).potential_melt = pm;
      h.Forcing(kind).temp_daily_ave = Ta;
    }
  }
  ScopedOutputDir dir;
  ProcessHarness h;
};

TEST_F(SnowPackProcesses, RatesByHand) {
  struct Row {
    int process;
    double pm, Ta, snow, liquid, rate;
    const char *label;
  };
  // A rate is limited by what its source store holds over the day. Refreeze at -2 C with factor 2
  // could take 4 mm/d, so 10 mm of liquid gives 4 and 1 mm gives 1. The squeeze releases 8 - 0.05
  // * 100 = 3 mm. Negative stores must give 0, not a reversed flow.
  const Row rows[] = {
      {0, 15, 5, 30, 0, 15, "melt: 3 mm/d/C at +5 C melts 15 mm of a 30 mm pack"},
      {0, 15, 5, 5, 0, 5, "and all of a 5 mm pack"},
      {0, 10, 5, 3, 0, 3, "3 mm of snow, 10 mm/d"},
      {0, -4, -2, 30, 0, 0, "negative potential melt"},
      {0, 10, 5, 0, 0, 0, "no snow"},
      {0, 10, 5, -1, 0, 0, "a negative pack gives nothing back"},
      {1, 0, -2, 50, 1, 1, "refreeze at -2 C, factor 2, 1 mm liquid"},
      {1, 0, -2, 50, 10, 4, "refreeze by the degree days"},
      {1, 0, 2, 50, 1, 0, "no refreeze at +2 C"},
      {1, 0, -2, 50, 0, 0, "nothing to refreeze"},
      {1, 0, -2, 50, -1, 0, "negative liquid"},
      {2, 0, 0, 100, 8, 3, "squeeze: SNOW_SWI 0.05, 100 mm snow, 8 mm liquid"},
      {2, 0, 0, 100, 4, 0, "liquid within the capacity stays"},
      {2, 0, 0, 0, 4, 4, "no pack holds no liquid"},
      {2, 0, 0, 100, -1, 0, "negative liquid"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    Weather(r.pm, r.Ta);
    for (HRU_type kind : kLandKinds) {
      // Both stores are set for every row, so no value from an earlier row carries over; element 0
      // is the process's only connection.
      EXPECT_NEAR(h.Rates(r.process, kind, {{SNOW, -1, r.snow}, {SNOW_LIQ, -1, r.liquid}})[0], r.rate, 1e-12);
    }
    EXPECT_EQ(h.Rates(r.process, HRU_LAKE, {{SNOW, -1, r.snow}, {SNOW_LIQ, -1, r.liquid}})[0], 0.0)
        << "nothing on lakes";
  }
}

// Steps all three processes together, so each one works on stores the others change.
TEST_F(SnowPackProcesses, MeltRefreezeAndSqueezeOverDays) {
  for (HRU_type kind : ProcessHarness::kKinds) {
    h.Set(kind, SNOW, -1, 40.0);
  }
  // At +3 C nothing refreezes, so the first two days show melt and squeeze alone.
  Weather(6.0, 3.0);
  h.Step(2);  // 12 mm melt into the liquid; the 28 mm pack holds 5 % of itself, the rest is squeezed out
  EXPECT_DOUBLE_EQ(h.Get(HRU_STANDARD, SNOW), 28.0);
  // The capacity follows the shrunken pack: 5 % of 28 mm is 1.4 mm, and 12 - 1.4 = 10.6 mm is
  // ponded.
  EXPECT_NEAR(h.Get(HRU_STANDARD, SNOW_LIQ), 0.05 * 28.0, 1e-12);
  EXPECT_NEAR(h.Get(HRU_STANDARD, PONDED_WATER), 12.0 - 0.05 * 28.0, 1e-12);
  // At -10 C factor 2 allows 20 mm/d, far more than the 1.4 mm held, so the liquid is used up in
  // one step.
  Weather(0.0, -10.0);
  h.Step();  // the held liquid refreezes
  EXPECT_DOUBLE_EQ(h.Get(HRU_STANDARD, SNOW_LIQ), 0.0);
  // The lake had the same snow and weather and must keep all 40 mm.
  EXPECT_DOUBLE_EQ(h.Get(HRU_LAKE, SNOW), 40.0);
}

// The squeeze names only SNOW_LIQ as its store, so a model can have it without SNOW. The capacity
// is then zero and the whole 6 mm leaves in one day.
TEST(SnowSqueeze, WithoutASnowStoreThePackHoldsNoLiquid) {
  ScopedOutputDir dir;
  ProcessHarness h;
  h.Process(CmvSnowSqueeze::GetParticipatingStateVarList,
            [](CModel &m) { return new CmvSnowSqueeze(m.GetStateVarIndex(PONDED_WATER)); });
  h.State(HRU_STANDARD, SNOW_LIQ, -1, 6.0);
  CModel &m = h.Build();
  // Guards the premise: with a SNOW store in the model the checks below would test an ordinary
  // empty pack instead.
  ASSERT_FALSE(m.StateVarExists(SNOW));
  EXPECT_DOUBLE_EQ(h.Rates(0, HRU_STANDARD)[0], 6.0);
  h.Step();
  EXPECT_DOUBLE_EQ(h.Get(HRU_STANDARD, SNOW_LIQ), 0.0);
  EXPECT_DOUBLE_EQ(h.Get(HRU_STANDARD, PONDED_WATER), 6.0);
}

}  // namespace
