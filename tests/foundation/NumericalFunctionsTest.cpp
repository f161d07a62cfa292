/*
 * Checks small numerical helpers: plain and smoothed maximum and minimum, one-sided updates, a
 * growing pointer array, an in-place sort and a centred remainder. Most tests walk a table of
 * labelled rows or compare with a result from the standard library, and the edge cases sit in the
 * rows. The array tests share a fixture that owns the pointer block, because DynArrayAppend
 * changes both the pointer and the count it is given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "foundation/NumericalFunctions.h"
#include "support/TestEnvironment.h"

namespace {

TEST(MaxMinTest, PickTheRightValue) {
  EXPECT_EQ(Max(1.5, -2.0), 1.5);
  EXPECT_EQ(Max(-2.0, 1.5), 1.5);
  EXPECT_EQ(Min(1.5, -2.0), -2.0);
  EXPECT_EQ(Min(-2.0, 1.5), -2.0);
  EXPECT_EQ(Max(3, 7), 7);
  EXPECT_EQ(Min(3, 7), 3);
  EXPECT_EQ(Max(-4, -9), -4);
  EXPECT_EQ(Min(-4, -9), -9);
  EXPECT_EQ(threshPositive(-0.25), 0.0);
  EXPECT_EQ(threshPositive(0.25), 0.25);
}

// upperswap only ever raises its first argument to the second and lowerswap only lowers it. From
// 1, the value 0.5 changes nothing and 2 raises it to 2; then 3 changes nothing and -1 lowers it
// to -1.
TEST(SwapTest, OneSidedUpdates) {
  double a = 1.0;
  upperswap(a, 0.5);
  EXPECT_EQ(a, 1.0);
  upperswap(a, 2.0);
  EXPECT_EQ(a, 2.0);
  lowerswap(a, 3.0);
  EXPECT_EQ(a, 2.0);
  lowerswap(a, -1.0);
  EXPECT_EQ(a, -1.0);
  int n = 4;
  upperswap(n, 3);
  EXPECT_EQ(n, 4);
  upperswap(n, 9);
  EXPECT_EQ(n, 9);
}

TEST(ThresholdTest, SmoothAndPlainForms) {
  struct Row {
    double a, b, w, max_expected, min_expected;
    const char *label;
  };
  const double s = std::sqrt(10004.0);  // sqrt(d^2 + 4 w^2) at d = 100, w = 1
  // The smooth maximum is 0.5 * (a + b + sqrt((a - b)^2 + 4 w^2)) and the minimum is a + b less
  // that. For a = b = 0 and w = 1 the root is 2, which gives 1 and -1.
  const Row rows[] = {
      {1, 3, 0, 3, 1, "width 0 is the plain form"},
      {3, 1, 0, 3, 1, "width 0, arguments swapped"},
      {0, 0, 1, 1, -1, "equal values are moved by the width"},
      {0, 200, 1, 200, 0, "beyond 100 widths: exact"},
      {200, 0, 1, 200, 0, "beyond 100 widths, swapped"},
      {0, 100, 1, 0.5 * (100 + s), 100 - 0.5 * (100 + s), "exactly 100 widths is still smooth"},
      {0, 0, -1, 1, -1, "a negative width acts as its magnitude"},
      {0, 500, -1, 0.5 * (500 + std::sqrt(250004.0)), 500 - 0.5 * (500 + std::sqrt(250004.0)),
       "a negative width never takes the cut-over"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_DOUBLE_EQ(threshMax(r.a, r.b, r.w), r.max_expected);
    EXPECT_DOUBLE_EQ(threshMin(r.a, r.b, r.w), r.min_expected);
  }
  // Repeated with exact equality: past the cut-over the plain values come back unrounded, where
  // the smooth form would give about 200.005 and -0.005.
  EXPECT_EQ(threshMax(0, 200, 1), 200.0);
  EXPECT_EQ(threshMin(0, 200, 1), 0.0);
}

TEST(ThresholdTest, SmoothFormsBoundThePlainOnesAndSumToTheArguments) {
  // The arguments lie up to 6 apart. With width 0.01 the cut-over is at a distance of 1, so both
  // forms are met; the two larger widths stay in the smooth form throughout.
  const double widths[] = {0.01, 0.5, 2.0};
  for (double w : widths) {
    for (double a = -3.0; a <= 3.0; a += 0.75) {
      for (double b = -3.0; b <= 3.0; b += 0.5) {
        SCOPED_TRACE(testing::Message() << "a=" << a << " b=" << b << " w=" << w);
        const double hi = threshMax(a, b, w);
        const double lo = threshMin(a, b, w);
        EXPECT_GE(hi, Max(a, b));
        EXPECT_LE(lo, Min(a, b));
        EXPECT_NEAR(hi + lo, a + b, 1e-12);
      }
    }
  }
}

// Owns the counted array the way a model does: the block, not the elements.
class DynArrayFixture : public ::testing::Test {
 protected:
  // Frees only the block of pointers. The elements are the fixture's own items and must not be
  // deleted, and a block that was never made is null, which delete[] accepts.
  ~DynArrayFixture() override { delete[] arr; }
  int items[6] = {10, 11, 12, 13, 14, 15};
  // A null array together with count 0 is the valid empty state that the first append starts from.
  int **arr = nullptr;
  int count = 0;
};

TEST_F(DynArrayFixture, GrowsByOneInCallOrder) {
  ASSERT_TRUE(DynArrayAppend(arr, &items[0], count));
  EXPECT_EQ(count, 1);
  ASSERT_NE(arr, nullptr);
  // Compares addresses: the array holds the caller's pointers, not copies of the integers.
  EXPECT_EQ(arr[0], &items[0]);
  for (int i = 1; i < 5; i++) {
    ASSERT_TRUE(DynArrayAppend(arr, &items[i], count));
  }
  EXPECT_EQ(count, 5);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(arr[i], &items[i]) << i;
  }
}

TEST_F(DynArrayFixture, RefusesNullElementAndNullArrayWithCount) {
  ASSERT_TRUE(DynArrayAppend(arr, &items[0], count));
  // Kept to show that a refused append leaves the block, and not just its contents, in place.
  int **before = arr;
  EXPECT_FALSE(DynArrayAppend(arr, static_cast<int *>(nullptr), count));
  EXPECT_EQ(arr, before);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(arr[0], &items[0]);

  int **none = nullptr;
  // A count of 3 contradicts a null array, so the call refuses and leaves both as they were.
  int claimed = 3;
  EXPECT_FALSE(DynArrayAppend(none, &items[1], claimed));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(claimed, 3);
}

using DynArrayDeathTest = DynArrayFixture;

TEST_F(DynArrayDeathTest, NullExistingEntryStops) {
  ScopedOutputDir dir;
  ASSERT_TRUE(DynArrayAppend(arr, &items[0], count));
  ASSERT_TRUE(DynArrayAppend(arr, &items[1], count));
  // Damages an entry the array already holds, while the element to add is valid, so the stop must
  // come from checking the existing entries.
  arr[0] = nullptr;
  EXPECT_STOPS_WITH(dir, DynArrayAppend(arr, &items[2], count), "DynArrayAppend::Bad existing array");
}

TEST(QuickSortTest, SortsTheRangeAscending) {
  struct Row {
    std::vector<double> in;
    const char *label;
  };
  // The row with signed zeros works because -0.0 and 0.0 compare equal, so either order of the two
  // passes.
  const Row rows[] = {
      {{}, "empty"},
      {{4.0}, "one value"},
      {{2.0, 1.0}, "two values"},
      {{1, 2, 3, 4, 5, 6}, "already sorted"},
      {{6, 5, 4, 3, 2, 1}, "reversed"},
      {{7, 7, 7, 7, 7}, "all equal"},
      {{3, 1, 3, 1, 2, 2, 3, 1}, "many duplicates"},
      {{0.5, -1e300, 1e300, -0.0, 0.0, -2.5}, "extremes and signed zeros"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    std::vector<double> v = r.in;
    std::vector<double> expected = r.in;
    std::sort(expected.begin(), expected.end());
    // Both bounds are inclusive. For the empty row the upper one is -1, and the call must return
    // without touching the data.
    quickSort(v.data(), 0, static_cast<int>(v.size()) - 1);
    EXPECT_EQ(v, expected);
  }
}

TEST(QuickSortTest, TouchesOnlyTheGivenRange) {
  std::vector<double> v = {9, 8, 7, 6, 5, 4, 3};
  // Indices 2 to 5 hold 7, 6, 5, 4 and become 4, 5, 6, 7; the 9 and 8 before them and the 3 after
  // them stay.
  quickSort(v.data(), 2, 5);
  EXPECT_EQ(v, (std::vector<double>{9, 8, 4, 5, 6, 7, 3}));
  quickSort(v.data(), 4, 4);
  // A range whose start lies after its end counts as empty and changes nothing.
  quickSort(v.data(), 5, 1);
  EXPECT_EQ(v, (std::vector<double>{9, 8, 4, 5, 6, 7, 3}));
}

TEST(QuickSortTest, LargeArraysWithFewDistinctValues) {
  std::mt19937 gen(12345);
  // Ten distinct values among 200000 leave about 20000 copies of each. Long runs of equal keys can
  // drive a quicksort that splits them unevenly into quadratic time or very deep recursion.
  std::uniform_int_distribution<int> few(0, 9);
  std::vector<double> v(200000);
  for (double &x : v) {
    x = few(gen) * 0.5;
  }
  std::vector<double> expected = v;
  std::sort(expected.begin(), expected.end());
  quickSort(v.data(), 0, static_cast<int>(v.size()) - 1);
  EXPECT_EQ(v, expected);

  std::vector<double> organ(20001);  // ascending then descending, as a hydrograph
  for (int i = 0; i < 20001; i++) {
    // Rises to 10000 at the middle index and falls back to 0, so each value but the peak occurs
    // twice.
    organ[i] = (i <= 10000) ? i : 20000 - i;
  }
  expected = organ;
  std::sort(expected.begin(), expected.end());
  quickSort(organ.data(), 0, static_cast<int>(organ.size()) - 1);
  EXPECT_EQ(organ, expected);
}

TEST(FfmodTest, CentredRemainder) {
  struct Row {
    double a, b, expected;
    const char *label;
  };
  // The rows agree with a - b * trunc(a / b + 0.5). For 7 and 2 the quotient 3.5 becomes 4 and
  // leaves -1; for -1.2 and 2 it is -0.6 + 0.5 = -0.1, which truncates to 0 and leaves -1.2.
  const Row rows[] = {
      {7, 2, -1, "a tie goes to the upper multiple"},
      {6.9, 2, 0.9, "just below the tie"},
      {7.1, 2, -0.9, "just above the tie"},
      {-1.2, 2, -1.2, "below -b/2 the truncation keeps the quotient 0"},
      {0, 1, 0, "zero"},
      {9, 3, 0, "an exact multiple"},
      {2.9999999, 3, -1e-7, "just below a multiple"},
      {1e20, 1, 0, "a quotient no int holds"},
      {5, 0, 5, "the only multiple of 0 is 0"},
      {-3, 0, -3, "negative a, b = 0"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    const double got = ffmod(r.a, r.b);
    // Matters for the rows with b = 0, where dividing and multiplying back would give infinity
    // times zero, which is NaN.
    EXPECT_FALSE(std::isnan(got));
    EXPECT_NEAR(got, r.expected, 1e-12);
  }
}

TEST(FfmodTest, PicksOutputStepsOfAnInterval) {
  // Daily steps, an output every 3 days: rows at 0, 3, 6 and 9.
  std::vector<int> written;
  for (int step = 0; step <= 10; step++) {
    // The magnitude is needed because the remainder is negative just before a multiple: step 2
    // gives -1 and step 4 gives 1. Half a daily step as the limit therefore picks only step 3 of
    // these.
    if (std::fabs(ffmod(step * 1.0, 3.0)) <= 0.5) {
      written.push_back(step);
    }
  }
  EXPECT_EQ(written, (std::vector<int>{0, 3, 6, 9}));
}

}  // namespace
