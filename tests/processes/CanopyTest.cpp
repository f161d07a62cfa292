// Canopy evaporation, canopy snow evaporation and canopy drip in small models.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "processes/CanopyDrip.h"
#include "processes/CanopyEvaporation.h"
#include "processes/CanopySnowEvaporation.h"
#include "properties/LandUseClass.h"
#include "support/ProcessHarness.h"
#include "support/ProcessLists.h"
#include "support/TestEnvironment.h"

namespace {

constexpr double FC = 0.6;   // FOREST_COVERAGE
constexpr double PET = 1.0;  // mm/d, less than the canopies here hold

// The HRU kinds on which canopy rates must be zero and canopy stores must stay as they were.
constexpr HRU_type kOtherKinds[] = {HRU_LAKE, HRU_GLACIER, HRU_ROCK};

// Canopy evaporation [0], canopy snow evaporation [1] and drip [2] of one
// forest; the canopy's capacity comes from its vegetation class.
class CanopyProcesses : public ::testing::Test {
 protected:
  // Call this first in each test. The order of the three Process calls fixes the indices 0, 1 and
  // 2 that Rate() takes, so a process added between them would shift the later ones.
  void Build(canevap_type evap, canevap_type snow_evap, candrip_type drip, bool trunk = false) {
    h.Builder()
        .Vegetation("MAX_CAPACITY", 4.0)
        .Vegetation("MAX_SNOW_CAPACITY", 6.0)
        .Vegetation("TRUNK_FRACTION", 0.2)
        .Vegetation("STEMFLOW_FRAC", 0.25)
        .Vegetation("DRIP_PROPORTION", 0.5)
        .LandUse("FOREST_COVERAGE", FC);
    // TRUNK_FRACTION and STEMFLOW_FRAC are set in either case, but the expected rates include them
    // only when the model has a TRUNK store.
    if (trunk) {
      h.Builder().StateVariable(TRUNK);
    }
    h.Process(CmvCanopyEvap::GetParticipatingStateVarList, evap,
              [evap](CModel &) { return new CmvCanopyEvap(evap); });
    h.Process(CmvCanopySnowEvap::GetParticipatingStateVarList, snow_evap,
              [snow_evap](CModel &) { return new CmvCanopySnowEvap(snow_evap); });
    // The receiver is looked up inside the factory because its index can only be asked of a model
    // that has its stores.
    h.Process(CmvCanopyDrip::GetParticipatingStateVarList, drip,
              [drip](CModel &m) { return new CmvCanopyDrip(drip, m.GetStateVarIndex(PONDED_WATER)); });
    h.Build();
    for (HRU_type kind : ProcessHarness::kKinds) {
      h.Forcing(kind).PET = PET;
    }
    // The rates themselves are dropped. The call has to come before canopy_capacity is read, and
    // the assertion on cap below catches a capacity that was not filled in.
    h.Rates(0, HRU_STANDARD);  // the derived canopy values of the step
    cap = h.HRU(HRU_STANDARD).GetVegVarProps()->canopy_capacity;
    ASSERT_GT(cap, 0.0);
  }
  // Rate of the process's first connection, in mm/d, with both canopy stores set to the given
  // amounts. An amount left out of the call is 0, so a test of liquid water has no snow in the
  // canopy.
  double Rate(int process, double canopy, double canopy_snow = 0.0, HRU_type kind = HRU_STANDARD) {
    return h.Rates(process, kind, {{CANOPY, -1, canopy}, {CANOPY_SNOW, -1, canopy_snow}})[0];
  }
  // Members are destroyed in reverse order of declaration, so the output directory outlives the
  // harness that runs in it.
  ScopedOutputDir dir;
  ProcessHarness h;
  // Filled by Build(). An HRU as a whole holds cap * FC, which is why the tests scale by both.
  double cap = 0.0;  // mm per unit forest area
};

// The stores are the same for every variant, while the parameters follow the formula: Rutter needs
// the capacity and the trunk share, the maximum variant only the forest cover, and CANEVP_ALL
// nothing, as it empties the store. ParamsOf is compared as a list, so the order of the entries
// counts too.
TEST(CanopyLists, StoresAndParametersOfEveryVariant) {
  for (canevap_type type : {CANEVP_RUTTER, CANEVP_MAXIMUM, CANEVP_ALL}) {
    EXPECT_EQ(StoresOf(CmvCanopyEvap::GetParticipatingStateVarList, type),
              (StoreList{{CANOPY, -1}, {ATMOSPHERE, -1}}));
    EXPECT_EQ(StoresOf(CmvCanopySnowEvap::GetParticipatingStateVarList, type),
              (StoreList{{CANOPY_SNOW, -1}, {ATMOSPHERE, -1}}));
  }
  EXPECT_EQ(ParamsOf(CmvCanopyEvap::GetParticipatingParamList, CANEVP_RUTTER),
            (ParamList{{"FOREST_COVERAGE", CLASS_LANDUSE},
                       {"MAX_CAPACITY", CLASS_VEGETATION},
                       {"TRUNK_FRACTION", CLASS_VEGETATION}}));
  EXPECT_EQ(ParamsOf(CmvCanopyEvap::GetParticipatingParamList, CANEVP_MAXIMUM),
            Owned(CLASS_LANDUSE, {"FOREST_COVERAGE"}));
  EXPECT_EQ(ParamsOf(CmvCanopyEvap::GetParticipatingParamList, CANEVP_ALL), ParamList{});
  EXPECT_EQ(ParamsOf(CmvCanopySnowEvap::GetParticipatingParamList, CANEVP_MAXIMUM),
            Owned(CLASS_LANDUSE, {"FOREST_COVERAGE"}));
  // Snow evaporation lists no parameters for CANEVP_RUTTER and does not stop here; that variant
  // stops only when it is stepped, as the death test below shows.
  EXPECT_EQ(ParamsOf(CmvCanopySnowEvap::GetParticipatingParamList, CANEVP_RUTTER), ParamList{});
  EXPECT_EQ(ParamsOf(CmvCanopySnowEvap::GetParticipatingParamList, CANEVP_ALL), ParamList{});
  EXPECT_EQ(StoresOf(CmvCanopyDrip::GetParticipatingStateVarList, CANDRIP_RUTTER), (StoreList{{CANOPY, -1}}));
  EXPECT_EQ(ParamsOf(CmvCanopyDrip::GetParticipatingParamList, CANDRIP_RUTTER),
            (ParamList{{"FOREST_COVERAGE", CLASS_LANDUSE},
                       {"MAX_CAPACITY", CLASS_VEGETATION},
                       {"STEMFLOW_FRAC", CLASS_VEGETATION}}));
  EXPECT_EQ(ParamsOf(CmvCanopyDrip::GetParticipatingParamList, CANDRIP_SLOWDRAIN),
            (ParamList{{"DRIP_PROPORTION", CLASS_VEGETATION},
                       {"MAX_CAPACITY", CLASS_VEGETATION},
                       {"FOREST_COVERAGE", CLASS_LANDUSE}}));
  for (process_type kind : {CANOPY_EVAPORATION, CANOPY_SNOW_EVAPORATION, CANOPY_DRIP}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(GetProcessName(kind).empty());
  }
  EXPECT_EQ(GetProcessName(CANOPY_EVAPORATION), "Canopy Evaporation");
  EXPECT_EQ(GetProcessName(CANOPY_SNOW_EVAPORATION), "Canopy Snow Evaporation");
  EXPECT_EQ(GetProcessName(CANOPY_DRIP), "Canopy Drip");
}

TEST_F(CanopyProcesses, RutterEvaporatesAsFullAsTheCanopyIs) {
  Build(CANEVP_RUTTER, CANEVP_MAXIMUM, CANDRIP_RUTTER);
  struct Row {
    double canopy, PET, rate;
    const char *label;
  };
  // The rate is FC * PET times the filled part of cap * FC, at most 1: half full gives 0.5 * 0.6 *
  // 1 = 0.3 mm/d. With PET = 50 the forest would ask for 30 mm/d, more than is held, so the
  // expected rate falls back to the whole store over a one-day step.
  const Row rows[] = {
      {0.5 * cap * FC, PET, 0.5 * FC * PET, "half full: half the forest's potential"},
      {cap * FC, PET, FC * PET, "full"},
      {2.0 * cap * FC, PET, FC * PET, "overfull evaporates as full"},
      {cap * FC, 50.0, cap * FC, "no more than the canopy holds"},
      {0.0, PET, 0.0, "empty"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    // PET is set on every kind, so a zero on the other kinds below comes from the kind of HRU and
    // not from a missing demand.
    for (HRU_type kind : ProcessHarness::kKinds) {
      h.Forcing(kind).PET = r.PET;
    }
    EXPECT_NEAR(Rate(0, r.canopy), r.rate, 1e-12);
    for (HRU_type kind : kOtherKinds) {
      EXPECT_EQ(Rate(0, r.canopy, 0.0, kind), 0.0) << "standard HRUs only";
    }
  }
  h.Forcing(HRU_STANDARD).PET = -1.0;
  EXPECT_EQ(Rate(0, cap * FC), 0.0) << "negative PET";
}

TEST_F(CanopyProcesses, RutterLeavesTheTrunksShare) {
  Build(CANEVP_RUTTER, CANEVP_MAXIMUM, CANDRIP_RUTTER, true);
  // The trunk takes 0.2 of the evaporation, leaving 0.8 * 0.5 * 0.6 * 1 = 0.24 mm/d to the canopy.
  // In the same way 0.25 of the 2 mm excess goes to stemflow, leaving 1.5 mm/d of drip.
  EXPECT_NEAR(Rate(0, 0.5 * cap * FC), 0.8 * 0.5 * FC * PET, 1e-12);
  // Drip leaves the stemflow share.
  EXPECT_NEAR(Rate(2, cap * FC + 2.0), 0.75 * 2.0, 1e-12);
}

TEST_F(CanopyProcesses, MaximumAndAll) {
  Build(CANEVP_MAXIMUM, CANEVP_MAXIMUM, CANDRIP_RUTTER);
  // Unlike Rutter, this variant ignores how full the canopy is: 10 mm evaporates at 0.6 * 1 = 0.6
  // mm/d. With only 0.2 mm held, that rate would overdraw the store, so 0.2 mm/d is expected.
  EXPECT_NEAR(Rate(0, 10.0), FC * PET, 1e-12);
  EXPECT_NEAR(Rate(0, 0.2), 0.2, 1e-12) << "at most the canopy";
  EXPECT_NEAR(Rate(1, 0.0, 10.0), FC * PET, 1e-12);
  // A negative PET separates the two processes: the liquid rate stops at 0, while the snow rate
  // turns to -0.3 mm/d, a gain for the canopy snow.
  h.Forcing(HRU_STANDARD).PET = -0.5;
  EXPECT_EQ(Rate(0, 10.0), 0.0) << "rain in the canopy does not condense";
  EXPECT_NEAR(Rate(1, 0.0, 10.0), -0.5 * FC, 1e-12) << "canopy snow does";
  for (HRU_type kind : kOtherKinds) {
    EXPECT_EQ(Rate(1, 0.0, 10.0, kind), 0.0);
  }
}

TEST(CanopyAll, EverythingHeldEvaporatesInTheStep) {
  ScopedOutputDir dir;
  ProcessHarness all;
  // The half-day step shows that the rate is the store divided by the step: 3 mm has to leave at 6
  // mm/d. A rate of 3 mm/d would leave 1.5 mm behind.
  all.Builder().LandUse("FOREST_COVERAGE", FC).Timestep(0.5);
  all.Process(CmvCanopyEvap::GetParticipatingStateVarList, CANEVP_ALL,
              [](CModel &) { return new CmvCanopyEvap(CANEVP_ALL); });
  all.Process(CmvCanopySnowEvap::GetParticipatingStateVarList, CANEVP_ALL,
              [](CModel &) { return new CmvCanopySnowEvap(CANEVP_ALL); });
  all.State(HRU_STANDARD, CANOPY, -1, 3.0);
  all.State(HRU_STANDARD, CANOPY_SNOW, -1, 5.0);
  all.State(HRU_ROCK, CANOPY, -1, 3.0);
  all.Build();
  all.Step();
  EXPECT_EQ(all.Get(HRU_STANDARD, CANOPY), 0.0);
  EXPECT_EQ(all.Get(HRU_STANDARD, CANOPY_SNOW), 0.0);
  // Rock has water in its canopy store from the start, and it must keep exactly that amount
  // although the variant empties everything on the standard HRU.
  EXPECT_EQ(all.Get(HRU_ROCK, CANOPY), 3.0);
}

TEST_F(CanopyProcesses, DripIsWhatExceedsTheCapacity) {
  Build(CANEVP_MAXIMUM, CANEVP_MAXIMUM, CANDRIP_RUTTER);
  struct Row {
    double canopy, rate;
    const char *label;
  };
  // The threshold is FC * cap, not cap, since the store is counted over the whole HRU and only the
  // forested part holds water.
  const Row rows[] = {
      {FC * cap + 2.0, 2.0, "the excess over FOREST_COVERAGE x capacity"},
      {FC * cap, 0.0, "at the capacity"},
      {0.5 * FC * cap, 0.0, "below it"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(Rate(2, r.canopy), r.rate, 1e-12);
    for (HRU_type kind : kOtherKinds) {
      EXPECT_EQ(Rate(2, r.canopy, 0.0, kind), 0.0);
    }
  }
}

TEST_F(CanopyProcesses, SlowDrainDrainsTheHeldWaterToo) {
  Build(CANEVP_MAXIMUM, CANEVP_MAXIMUM, CANDRIP_SLOWDRAIN);
  struct Row {
    double canopy, rate;
    const char *label;
  };
  // The slow drain acts on the depth over the forested part, S / FC. If cap were 4, a half-full
  // canopy of 1.2 mm would drain 0.5 * 1.2 / 0.6 = 1 mm/d, below the 1.2 mm held.
  const Row rows[] = {
      {0.5 * FC * cap, 0.5 * 0.5 * FC * cap / FC, "below the capacity: DRIP_PROPORTION S / FOREST_COVERAGE"},
      {FC * cap + 2.0, 2.0 + 0.5 * (FC * cap + 2.0) / FC, "the excess and the slow drain"},
      {0.0, 0.0, "empty"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    // Excess and slow drain together can ask for more than is there. If cap were 4, then 4.4 mm
    // held would give 2 + 0.5 * 4.4 / 0.6 = 5.67 mm/d, so the smaller value, the store itself, is
    // expected.
    EXPECT_NEAR(Rate(2, r.canopy), std::min(r.rate, r.canopy), 1e-12);
  }
}

TEST_F(CanopyProcesses, NoForestNoCanopyRates) {
  Build(CANEVP_RUTTER, CANEVP_MAXIMUM, CANDRIP_SLOWDRAIN);
  // The coverage is changed on the class after the model is built, so the test relies on the rates
  // using the current class value. Zero forest also makes both cap * FC and the S / FC of the slow
  // drain degenerate, and each process must still return exactly 0.
  CLandUseClass::GetLUClass(0)->SetSurfaceProperty("FOREST_COVERAGE", 0.0);
  for (int process = 0; process < 3; process++) {
    SCOPED_TRACE(process);
    EXPECT_EQ(Rate(process, 3.0, 3.0), 0.0);
  }
}

TEST_F(CanopyProcesses, CanopyWaterIsKeptOverDays) {
  Build(CANEVP_RUTTER, CANEVP_MAXIMUM, CANDRIP_SLOWDRAIN);
  for (HRU_type kind : ProcessHarness::kKinds) {
    h.Set(kind, CANOPY, -1, 3.0);
    h.Set(kind, CANOPY_SNOW, -1, 2.0);
  }
  h.Step(5);  // the harness checks balance and bounds
  EXPECT_LT(h.Get(HRU_STANDARD, CANOPY), 3.0);
  EXPECT_LT(h.Get(HRU_STANDARD, CANOPY_SNOW), 2.0);
  // Exact equality is intended: no canopy process may touch these kinds, not even by a rounding
  // error.
  for (HRU_type kind : kOtherKinds) {
    EXPECT_EQ(h.Get(kind, CANOPY), 3.0);
    EXPECT_EQ(h.Get(kind, CANOPY_SNOW), 2.0);
  }
}

using CanopyDeathTest = ::testing::Test;

TEST(CanopyDeathTest, MessagesAndTheUnbuiltVariant) {
  ScopedOutputDir dir;
  {
    // The factory runs inside Build(), so a receiver index of -1 stops there and not at the
    // Process() call.
    ProcessHarness h;
    h.Process(CmvCanopyDrip::GetParticipatingStateVarList, CANDRIP_RUTTER,
              [](CModel &) { return new CmvCanopyDrip(CANDRIP_RUTTER, -1); });
    EXPECT_STOPS_WITH(dir, h.Build(), "CmvCanopyDrip Constructor: invalid to compartment specified");
  }
  {
    ProcessHarness h;
    h.Builder().LandUse("FOREST_COVERAGE", FC);
    h.Process(CmvCanopySnowEvap::GetParticipatingStateVarList, CANEVP_RUTTER,
              [](CModel &) { return new CmvCanopySnowEvap(CANEVP_RUTTER); });
    h.Build();  // reads and initialises normally
    // The Rutter variant is accepted for canopy snow while the model is built. It stops only when
    // the first step asks for its rates, and the message carries the name of the liquid process.
    EXPECT_STOPS_WITH(dir, h.Step(), "CmvCanopyEvap: this process not coded yet");
  }
  std::string names[100];
  class_type owners[100];
  int nP = 0;
  // The casts make values outside the variants tested above, to reach the branch for an unknown
  // type in each parameter list.
  EXPECT_STOPS_WITH(dir,
                    CmvCanopyEvap::GetParticipatingParamList(static_cast<canevap_type>(3), names, owners, nP),
                    "CmvCanopyEvap::GetParticipatingParamList: undefined canopy evaporation algorithm");
  EXPECT_STOPS_WITH(
      dir, CmvCanopySnowEvap::GetParticipatingParamList(static_cast<canevap_type>(3), names, owners, nP),
      "CmvCanopySnowEvap::GetParticipatingParamList: undefined canopy snowpack evaporation algorithm");
  EXPECT_STOPS_WITH(dir,
                    CmvCanopyDrip::GetParticipatingParamList(static_cast<candrip_type>(2), names, owners, nP),
                    "CmvCanopyDrip::GetParticipatingParamList: undefined canopy drip algorithm");
}

}  // namespace
