/*
 * Tests how a soil profile spreads its horizons over the model's soil layers, how profiles are
 * found by tag or number, and how bad input stops the run. Constructing a profile, aquifer stack
 * or soil class enters it in a static registry, so the tests share that state and teardown has to
 * empty it, or numbers and counts would carry over into the next test. Allocate passes
 * AllocateSoilLayers two arrays with a spare slot and hands them back for comparison. The death
 * tests expect the process to end with a given message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "properties/AquiferStack.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "support/TestEnvironment.h"

namespace {

// Differs from every thickness expected here, so finding it unchanged proves that a slot was not
// written.
constexpr double UNWRITTEN = 12345.678;

// Soil classes A and B, a profile of 0.1 m of A over 0.5 m of B; every
// registry is emptied after each test.
class SoilProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pA = new CSoilClass("A");
    pB = new CSoilClass("B");
    pAB = new CSoilProfile("AB");
    pAB->AddHorizon(0.1, pA);
    pAB->AddHorizon(0.5, pB);
  }
  // Profiles and stacks refer to soil classes without owning them, so they go first and no
  // registry is left holding pointers to deleted classes. Many tests create no aquifer stack, so
  // destroying an empty registry has to work.
  void TearDown() override {
    CSoilProfile::DestroyAllSoilProfiles();
    CAquiferStack::DestroyAllAqStacks();
    CSoilClass::DestroyAllSoilClasses();
  }

  struct Layers {
    std::vector<const soil_struct *> soils;
    std::vector<double> thickness;
  };
  // One slot more than asked, so a write past the layers shows.
  static Layers Allocate(const CSoilProfile &profile, int n) {
    // Slot n keeps nullptr and UNWRITTEN unless the call writes too far. With n = 0 both vectors
    // still have one element, so data() points at real storage.
    Layers l{std::vector<const soil_struct *>(n + 1, nullptr), std::vector<double>(n + 1, UNWRITTEN)};
    profile.AllocateSoilLayers(n, l.soils.data(), l.thickness.data());
    return l;
  }

  ScopedOutputDir dir;
  CSoilClass *pA = nullptr;
  CSoilClass *pB = nullptr;
  CSoilProfile *pAB = nullptr;
};

using SoilProfileDeathTest = SoilProfileTest;

TEST_F(SoilProfileTest, HorizonsMapOntoLayers) {
  const soil_struct *A = pA->GetSoilStruct();
  const soil_struct *B = pB->GetSoilStruct();
  struct Case {
    int n;
    std::vector<const soil_struct *> soils;
    std::vector<double> thickness;  // m
    const char *label;
  };
  // Each horizon gets n / 2 layers of equal thickness. For n = 4 that is two layers each: 0.1 / 2
  // = 0.05 m of A, then 0.5 / 2 = 0.25 m of B.
  const Case cases[] = {
      {2, {A, B}, {0.1, 0.5}, "one layer per horizon"},
      {4, {A, A, B, B}, {0.05, 0.05, 0.25, 0.25}, "each horizon halved"},
      {6,
       {A, A, A, B, B, B},
       {0.1 / 3, 0.1 / 3, 0.1 / 3, 0.5 / 3, 0.5 / 3, 0.5 / 3},
       "each horizon in thirds"},
      {0, {}, {}, "no layers: nothing filled"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    Layers l = Allocate(*pAB, c.n);
    for (int m = 0; m < c.n; m++) {
      EXPECT_EQ(l.soils[m], c.soils[m]) << "layer " << m;
      EXPECT_DOUBLE_EQ(l.thickness[m], c.thickness[m]) << "layer " << m;
    }
    // Index c.n is the spare slot. For n = 0 the loop above does not run and these two checks are
    // the whole case.
    EXPECT_EQ(l.soils[c.n], nullptr);
    EXPECT_EQ(l.thickness[c.n], UNWRITTEN);
  }
}

TEST_F(SoilProfileTest, SingleHorizonSplitsIntoEqualLayers) {
  CSoilProfile &one = *new CSoilProfile("ONE");  // the registry owns it
  one.AddHorizon(0.9, pB);
  // With a single horizon any positive count divides evenly, odd ones included; n = 5 gives layers
  // of 0.18 m.
  for (int n : {1, 3, 5}) {
    SCOPED_TRACE(n);
    Layers l = Allocate(one, n);
    double total = 0.0;
    for (int m = 0; m < n; m++) {
      EXPECT_EQ(l.soils[m], pB->GetSoilStruct());
      EXPECT_DOUBLE_EQ(l.thickness[m], 0.9 / n);
      total += l.thickness[m];
    }
    // Adding up rounded quotients can miss 0.9 by a few last digits, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(total, 0.9, 1e-15);
  }
}

TEST_F(SoilProfileTest, ProfileWithoutHorizonsGivesTheBlankRecord) {
  CSoilProfile &lake = *new CSoilProfile("LAKE");
  EXPECT_EQ(lake.GetNumHorizons(), 0);
  // Three layers for zero horizons is accepted: there is nothing to split, so each layer gets the
  // same record and a token thickness of 1e-12, which is positive and not zero.
  Layers l = Allocate(lake, 3);
  for (int m = 0; m < 3; m++) {
    EXPECT_EQ(l.soils[m], l.soils[0]);
    EXPECT_EQ(l.thickness[m], 1e-12);
  }
  EXPECT_EQ(l.thickness[3], UNWRITTEN);

  const soil_struct &blank = *l.soils[0];
  EXPECT_NE(&blank, pA->GetSoilStruct());
  EXPECT_EQ(blank.POROSITY, 0.0);
  EXPECT_EQ(blank.HYDRAUL_COND, 0.0);
  EXPECT_EQ(blank.cap_ratio, 0.0);  // no water capacity
  // No marker is left for a process on a lake, glacier or rock to meet.
  EXPECT_EQ(blank.STONE_FRAC, 0.0);
  EXPECT_EQ(blank.FIELD_CAPACITY, 0.0);
  EXPECT_EQ(blank.MAX_PERC_RATE, 0.0);
  EXPECT_EQ(blank.ALBEDO_DRY, 0.0);

  // A second HRU of another blank profile shares the same record.
  CSoilProfile &rock = *new CSoilProfile("ROCK");
  // Compares addresses, not contents: a separate record full of zeros would fail here.
  EXPECT_EQ(Allocate(rock, 1).soils[0], &blank);
}

TEST_F(SoilProfileTest, LayersPointIntoTheClassRecords) {
  Layers first = Allocate(*pAB, 2);
  Layers second = Allocate(*pAB, 4);
  // Layer 1 of 2 and layer 3 of 4 both fall in horizon B, so both must hold the address of B's
  // record.
  EXPECT_EQ(first.soils[1], second.soils[3]);
  // The property is set after both allocations. The new value shows through the old pointers
  // because the layers hold addresses and not copies, so a later change to a class reaches layers
  // that were already filled.
  pB->SetSoilProperty("HYDRAUL_COND", 7.5);
  EXPECT_EQ(first.soils[1]->HYDRAUL_COND, 7.5);
  EXPECT_EQ(second.soils[2]->HYDRAUL_COND, 7.5);
}

TEST_F(SoilProfileTest, HorizonsKeepTheirOrder) {
  EXPECT_EQ(pAB->GetNumHorizons(), 2);
  // Horizons are numbered from 0 in the order of the AddHorizon calls in SetUp. The thickness
  // comes back exactly as given, so plain equality is enough.
  EXPECT_EQ(pAB->GetHorizonSoilClass(0), pA);
  EXPECT_EQ(pAB->GetHorizonThickness(0), 0.1);
  EXPECT_EQ(pAB->GetHorizonSoilClass(1), pB);
  EXPECT_EQ(pAB->GetHorizonThickness(1), 0.5);
}

TEST_F(SoilProfileTest, LookUpByTagOrNumber) {
  // SetUp already registered AB as number 1, so these three become numbers 2, 3 and 4.
  CSoilProfile *pDefault = new CSoilProfile("DEFAULT_P");
  CSoilProfile *pThird = new CSoilProfile("Third");
  // A tag that is also a number: the text "2" must give the second profile, DEFAULT_P, while this
  // one is reached as "4".
  CSoilProfile *pTwo = new CSoilProfile("2");
  struct Case {
    const char *text;
    CSoilProfile *expected;
  };
  // Numbers count from 1 and a fraction is cut off, so "2.9" means 2. With four profiles, 0, -1
  // and 5 are out of range and give null instead of a stop. The trailing blank in "AB " is not
  // trimmed, so it matches no tag.
  const Case cases[] = {
      {"default_p", pDefault}, {"DEFAULT_P", pDefault}, {"ab", pAB},   {"1", pAB},        {"3", pThird},
      {"third", pThird},       {"2", pDefault},         {"4", pTwo},   {"2.9", pDefault}, {"0", nullptr},
      {"-1", nullptr},         {"5", nullptr},          {"", nullptr}, {"AB ", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "'");
    EXPECT_EQ(CSoilProfile::StringToSoilProfile(c.text), c.expected);
  }
  EXPECT_EQ(CSoilProfile::GetNumProfiles(), 4);
}

TEST_F(SoilProfileTest, DestroyingProfilesLeavesTheSoilClasses) {
  CSoilProfile::DestroyAllSoilProfiles();
  EXPECT_EQ(CSoilProfile::GetNumProfiles(), 0);
  EXPECT_EQ(CSoilProfile::StringToSoilProfile("AB"), nullptr);
  EXPECT_EQ(CSoilClass::StringToSoilClass("B"), pB);
  // Numbering starts again after the registry is emptied: the new profile is number 1, the place
  // AB had before.
  CSoilProfile *pAgain = new CSoilProfile("AGAIN");
  EXPECT_EQ(CSoilProfile::StringToSoilProfile("1"), pAgain);
}

TEST_F(SoilProfileTest, AquiferStacks) {
  CAquiferStack *pDeep = new CAquiferStack("DEEP");
  pDeep->AddLayer(2.0, pA);
  pDeep->AddLayer(10.0, pB);
  // The pointer can be dropped because the constructor registers the stack, as the count of 2
  // shows.
  new CAquiferStack("EMPTY");
  EXPECT_EQ(CAquiferStack::GetNumAqStacks(), 2);
  EXPECT_EQ(pDeep->GetTag(), "DEEP");
  EXPECT_EQ(pDeep->GetNumLayers(), 2);
  CAquiferStack::DestroyAllAqStacks();
  EXPECT_EQ(CAquiferStack::GetNumAqStacks(), 0);
  // Both classes from SetUp survive, although DEEP had layers of each.
  EXPECT_EQ(CSoilClass::GetNumClasses(), 2);
}

// Layer counts that are not a multiple of the horizon count: the counts on
// standard output, then the stop.
TEST_F(SoilProfileDeathTest, UnmappableLayerCountStops) {
  struct Case {
    int n;
    const char *counts;
  };
  // 3 and 1 leave a remainder of 1 when divided by 2 horizons. -2 leaves none, so a test of the
  // remainder alone would let it through; the sign has to be checked as well.
  const Case cases[] = {
      {3, "nSoilLayers:3 nHorizons:2"},
      {1, "nSoilLayers:1 nHorizons:2"},
      {-2, "nSoilLayers:-2 nHorizons:2"},  // would index before the caller's arrays
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.counts);
    const std::string out_path = dir.Path() + "stdout.txt";
    // Four slots hold the largest count tried, 3, so a call that failed to stop for 3 or 1 would
    // still write inside the arrays.
    std::vector<const soil_struct *> soils(4, nullptr);
    std::vector<double> thickness(4, 0.0);
    EXPECT_STOPS_WITH(
        dir,
        {
          if (std::freopen(out_path.c_str(), "w", stdout) == nullptr) {
            // Without the redirection the counts could not be read back, so the run is ended
            // before it can give the expected message.
            std::abort();
          }
          pAB->AllocateSoilLayers(c.n, soils.data(), thickness.data());
        },
        "CSoilProfile::AllocateSoilLayers: cannot currently handle # of horizons-# of layers "
        "combination");
    // Opening with "w" empties the file for each case, so the first line belongs to the current
    // one. The assertion guards out[0], which must not be read from an empty vector.
    const std::vector<std::string> out = ReadLines(out_path);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], c.counts);
  }
}

TEST_F(SoilProfileDeathTest, NegativeLayerCountStopsForABlankProfile) {
  CSoilProfile &glacier = *new CSoilProfile("GLACIER");
  std::vector<const soil_struct *> soils(1, nullptr);
  std::vector<double> thickness(1, 0.0);
  // A blank profile takes other counts freely, but a negative one must still stop. Its horizon
  // count is 0, so the check cannot depend on a remainder by that count.
  EXPECT_STOPS_WITH(dir, glacier.AllocateSoilLayers(-1, soils.data(), thickness.data()),
                    "CSoilProfile::AllocateSoilLayers: cannot currently handle # of horizons-# of layers "
                    "combination");
}

TEST_F(SoilProfileDeathTest, NullSoilClassStops) {
  // The null is refused when the horizon is added, before any layer could be pointed at it.
  EXPECT_STOPS_WITH(dir, pAB->AddHorizon(0.2, nullptr),
                    "CSoilProfile::Constructor: creating NULL soil profile");
  CAquiferStack &stack = *new CAquiferStack("S");
  EXPECT_STOPS_WITH(dir, stack.AddLayer(1.0, nullptr),
                    "CAquiferStack::Constructor: creating NULL aquifer layer");
}

TEST_F(SoilProfileDeathTest, HorizonIndexOutOfRangeStops) {
  // Index 2 is one past the last of two horizons and -1 is one before the first, so both ends of
  // the range are covered, one through each accessor.
  EXPECT_STOPS_WITH(dir, pAB->GetHorizonThickness(2),
                    "CSoilProfile: horizon index 2 out of range for soil profile AB (nHorizons:2)");
  EXPECT_STOPS_WITH(dir, pAB->GetHorizonSoilClass(-1),
                    "CSoilProfile: horizon index -1 out of range for soil profile AB (nHorizons:2)");
}

}  // namespace
