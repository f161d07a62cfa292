/*
 * Checks how a CHRUGroup averages, lists and flags its members, using HRUs made for each test. The
 * fixture owns the HRUs and class records, and a group is handed pointers to them. The fixture's
 * AddHRU writes one number as both a state and a forcing, so one expected mean checks both
 * averages. Tests on the DeathTest alias expect a bad position, member or flag to stop with a
 * given message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/Forcings.h"
#include "model/HRUGroup.h"
#include "model/HydroUnit.h"
#include "properties/LandUseClass.h"
#include "properties/SoilProfile.h"
#include "properties/VegetationClass.h"
#include "support/FakeModel.h"
#include "support/TestEnvironment.h"

namespace {

// Groups read only areas, states and forcings, so the HRUs' classes need no
// parameter values: a profile without horizons and bare class records.
class HRUGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile = new CSoilProfile("BARE");
    veg = new CVegetationClass("V");
    lu = new CLandUseClass("L");
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the HRUs in hrus still exist
    // when their classes go; no HRU may be used after this.
    CSoilProfile::DestroyAllSoilProfiles();
    CVegetationClass::DestroyAllVegClasses();
    CLandUseClass::DestroyAllLUClasses();
  }

  // An HRU of the given area holding `value` in SURFACE_WATER and as TEMP_AVE.
  CHydroUnit *AddHRU(double area, double value) {
    // Taken before the push, so the first HRU gets ID 100 and global index 0. The two differ so
    // that mixing them up would fail the membership test.
    const int k = static_cast<int>(hrus.size());
    hrus.push_back(std::make_unique<CHydroUnit>(&model, 100 + k, k, area, 0, 0.0, 45.0, -80.0, 0.0, 0.0,
                                                HRU_STANDARD, profile, veg, nullptr, nullptr, lu));
    CHydroUnit *pHRU = hrus.back().get();
    pHRU->SetStateVarValue(model.GetStateVarIndex(SURFACE_WATER), value);
    force_struct F;
    F.temp_ave = value;
    pHRU->UpdateForcingFunctions(F);
    return pHRU;
  }

  ScopedOutputDir dir;
  FakeModel model{1};
  CSoilProfile *profile = nullptr;
  CVegetationClass *veg = nullptr;
  CLandUseClass *lu = nullptr;
  // Declared after model, so the HRUs go first. Each unique_ptr keeps its HRU at one address while
  // the vector grows, which the pointers held by groups need.
  std::vector<std::unique_ptr<CHydroUnit>> hrus;
};

using HRUGroupDeathTest = HRUGroupTest;

TEST_F(HRUGroupTest, StartsEmptyWithNoAggregationFlag) {
  CHRUGroup group("Uplands", 3);
  EXPECT_EQ(group.GetName(), "Uplands");
  EXPECT_EQ(group.GetGlobalIndex(), 3);
  EXPECT_EQ(group.GetNumHRUs(), 0);
  for (int i = 0; i < MAX_STATE_VARS; i++) {
    EXPECT_FALSE(group.IsAggregatorGroup(i)) << i;
  }
}

TEST_F(HRUGroupTest, AreaWeightedMeans) {
  struct Row {
    std::vector<std::pair<double, double>> members;  // area km2, value
    double expected;
    const char *label;
  };
  // 17.5 is (1 x 10 + 3 x 20) / 4 and 25 is (10 + 10 + 80) / 4; unweighted means would be 15 and
  // 20. A total area of 0 must give 0, not a division by zero.
  const Row rows[] = {
      {{{1.0, 10.0}, {3.0, 20.0}}, 17.5, "1 and 3 km2 holding 10 and 20"}, {{{2.0, 4.0}}, 4.0, "one member"},
      {{{1.0, 10.0}, {1.0, 10.0}, {2.0, 40.0}}, 25.0, "three members"},    {{}, 0.0, "no members: no mean"},
      {{{0.0, 10.0}, {0.0, 30.0}}, 0.0, "members without area: no mean"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    CHRUGroup group("G", 0);
    for (const auto &m : r.members) {
      group.AddHRU(AddHRU(m.first, m.second));
    }
    EXPECT_DOUBLE_EQ(group.GetAvgStateVar(model.GetStateVarIndex(SURFACE_WATER)), r.expected);
    EXPECT_DOUBLE_EQ(group.GetAvgForcing("TEMP_AVE"), r.expected);
  }
}

TEST_F(HRUGroupTest, MembershipByGlobalIndexAndDuplicatesCounted) {
  CHydroUnit *a = AddHRU(1.0, 10.0);
  CHydroUnit *b = AddHRU(3.0, 20.0);
  AddHRU(5.0, 0.0);  // in no group
  CHRUGroup group("G", 0);
  group.AddHRU(a);
  group.AddHRU(b);
  group.AddHRU(a);  // listed twice, weighed twice
  EXPECT_EQ(group.GetNumHRUs(), 3);
  EXPECT_TRUE(group.IsInGroup(0));
  EXPECT_TRUE(group.IsInGroup(1));
  EXPECT_FALSE(group.IsInGroup(2));
  EXPECT_EQ(group.GetHRU(0), a);
  EXPECT_EQ(group.GetHRU(2), a);
  EXPECT_DOUBLE_EQ(group.GetTotalArea(), 5.0);
  // 80 / 5 = 16. Counting the repeated HRU once would give 70 / 4 = 17.5.
  EXPECT_DOUBLE_EQ(group.GetAvgStateVar(model.GetStateVarIndex(SURFACE_WATER)), (10.0 + 60.0 + 10.0) / 5.0);
}

TEST_F(HRUGroupTest, AggregationFlagsAreSetOneByOne) {
  CHRUGroup group("G", 0);
  group.SetAsAggregator(4);
  group.SetAsAggregator(MAX_STATE_VARS - 1);
  // Setting a flag again must leave it set, not toggle it.
  group.SetAsAggregator(4);
  for (int i = 0; i < MAX_STATE_VARS; i++) {
    EXPECT_EQ(group.IsAggregatorGroup(i), i == 4 || i == MAX_STATE_VARS - 1) << i;
  }
  EXPECT_FALSE(group.IsAggregatorGroup(-1));
  EXPECT_FALSE(group.IsAggregatorGroup(MAX_STATE_VARS));
}

TEST_F(HRUGroupDeathTest, PositionsOutsideTheMembersStop) {
  CHRUGroup group("G", 0);
  EXPECT_STOPS_WITH(dir, group.GetHRU(0), "CHRUGroup GetHydroUnit::improper index");
  // Made first but added second: its global index is 0 and its position 1, so GetHRU must go by
  // position.
  CHydroUnit *last = AddHRU(1.0, 0.0);
  group.AddHRU(AddHRU(1.0, 0.0));
  group.AddHRU(last);
  EXPECT_EQ(group.GetHRU(1), last);
  EXPECT_STOPS_WITH(dir, group.GetHRU(2), "CHRUGroup GetHydroUnit::improper index");
  EXPECT_STOPS_WITH(dir, group.GetHRU(-1), "CHRUGroup GetHydroUnit::improper index");
}

TEST_F(HRUGroupDeathTest, NullMemberStops) {
  CHRUGroup group("G", 0);
  EXPECT_STOPS_WITH(dir, group.AddHRU(nullptr), "CHRUGroup::AddHRU: adding NULL HRU");
}

TEST_F(HRUGroupDeathTest, FlagOutsideTheStateVariablesStops) {
  CHRUGroup group("Lowlands", 0);
  // 200 and 0-199 are written out, so this text has to follow a change of MAX_STATE_VARS.
  EXPECT_STOPS_WITH(
      dir, group.SetAsAggregator(MAX_STATE_VARS),
      "CHRUGroup::SetAsAggregator: state variable index 200 outside 0-199 in HRU group Lowlands");
}

}  // namespace
