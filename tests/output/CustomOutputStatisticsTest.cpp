#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/CustomOutputStatistics.h"

namespace {

std::vector<double> OneTo(int n) {
  std::vector<double> x;
  for (int i = 1; i <= n; i++) { x.push_back(i); }
  return x;
}

TEST(CustomOutputStatisticsTest, QuartilesOfOneToN) {
  struct Case {
    int n;
    double q1, q2, q3;
  };
  // The third quartile's lower index comes from n - 2: 3, not 3.5, for
  // 1..4 and 6, not 6.5, for 1..8.
  const Case cases[] = {
      {1, 1, 1, 1},       {2, 1, 1.5, 2},     {3, 1.5, 2, 3},     {4, 1.5, 2.5, 3},
      {5, 2, 3, 3.5},     {6, 2, 3.5, 5},     {7, 2.5, 4, 6},     {8, 2.5, 4.5, 6},
      {9, 3, 5, 6.5},     {12, 3.5, 6.5, 9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.n);
    const std::vector<double> x = OneTo(c.n);
    double q1 = 0, q2 = 0, q3 = 0;
    GetQuartiles(x.data(), c.n, q1, q2, q3);
    EXPECT_DOUBLE_EQ(q1, c.q1);
    EXPECT_DOUBLE_EQ(q2, c.q2);
    EXPECT_DOUBLE_EQ(q3, c.q3);
  }
}

TEST(CustomOutputStatisticsTest, QuartilesOfOneSampleReadOnlyThatSample) {
  // The sample sits at the end of a larger array: any read before it or
  // after it would show up as another value.
  const double x[] = {-100.0, 7.5, 100.0};
  double q1 = 0, q2 = 0, q3 = 0;
  GetQuartiles(x + 1, 1, q1, q2, q3);
  EXPECT_EQ(q1, 7.5);
  EXPECT_EQ(q2, 7.5);
  EXPECT_EQ(q3, 7.5);
}

TEST(CustomOutputStatisticsTest, NinetyFiveIntervalIndices) {
  struct Case {
    int n, lower, upper;  // lower and upper as 0-based positions in sorted order
  };
  const Case cases[] = {
      {1, 0, 0},     // one sample twice
      {2, 0, 1},
      {41, 1, 39},   // the 2nd and the 40th smallest
      {365, 9, 355}, // the 10th and the 356th smallest
      {366, 9, 356},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.n);
    int lower = -1, upper = -1;
    ConfidenceInterval95Indices(c.n, lower, upper);
    EXPECT_EQ(lower, c.lower);
    EXPECT_EQ(upper, c.upper);
  }
}

TEST(CustomOutputStatisticsTest, HistogramBinsAreHalfOpen) {
  const double x[] = {0.0, 5.0, 10.0, -1.0, 4.999, 9.999, 2.5};
  int counts[MAX_HISTOGRAM_BINS];
  HistogramCounts(x, 7, 0.0, 10.0, 2, counts);
  EXPECT_EQ(counts[0], 3);  // 0, 4.999, 2.5
  EXPECT_EQ(counts[1], 2);  // 5, 9.999; 10 and -1 in none

  HistogramCounts(x, 7, 0.0, 10.0, 1, counts);
  EXPECT_EQ(counts[0], 5);

  // Negative bounds and 40 bins: every bin of width 0.5 from -10 to 10.
  std::vector<double> y;
  for (int j = 0; j < 40; j++) { y.push_back(-10.0 + 0.5 * j + 0.25); }
  HistogramCounts(y.data(), 40, -10.0, 10.0, MAX_HISTOGRAM_BINS, counts);
  for (int j = 0; j < 40; j++) {
    SCOPED_TRACE(j);
    EXPECT_EQ(counts[j], 1);
  }
}

TEST(CustomOutputStatisticsTest, HistogramBinBounds) {
  EXPECT_DOUBLE_EQ(HistogramBinBound(0.0, 10.0, 1, 0), 0.0);
  EXPECT_DOUBLE_EQ(HistogramBinBound(0.0, 10.0, 1, 1), 10.0);
  EXPECT_DOUBLE_EQ(HistogramBinBound(-2.0, 4.0, 3, 1), 0.0);
  EXPECT_DOUBLE_EQ(HistogramBinBound(-2.0, 4.0, 3, 2), 2.0);
  EXPECT_DOUBLE_EQ(HistogramBinBound(1.0, 2.0, 4, 3), 1.75);
}

}  // namespace
