/*
 * Checks special functions and the cumulative distributions built on them against closed forms,
 * the standard library's tgamma and erf, and high-precision reference values. Small helpers give
 * the closed forms: P1 to POneAndHalf for the incomplete gamma function and ErlangCdf for the
 * reservoir cascade. Besides accuracy, the tests ask that distributions stay within 0 and 1 and do
 * not fall as their argument grows, and they fix what happens at zero, at infinity and where a
 * factor overflows. Tolerances are relative where results span many magnitudes and absolute where
 * a result may approach 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/ErrorExit.h"
#include "foundation/Distributions.h"
#include "support/TestEnvironment.h"

namespace {

// This is Gamma(1/2), and so also the factor between the scaled and unscaled incomplete gamma
// function at shape 0.5.
const double kSqrtPi = std::sqrt(3.14159265358979323846);

// ---- LambertN -----------------------------------------------------------

TEST(LambertNTest, SolvesWExpWOnTheLowerBranch) {
  // Runs from just inside the branch point, -1/e = -0.36788, to almost 0, where W falls without
  // bound.
  const double xs[] = {-0.3678, -0.36, -0.3, -0.2, -0.1, -1e-2, -1e-5, -1e-20, -1e-100, -1e-300};
  for (double x : xs) {
    SCOPED_TRACE(testing::Message() << "x=" << x);
    const double W = LambertN(x, 3);
    // The equation has a second solution above -1 for these x, so a small residual alone would not
    // show that the right branch was taken.
    EXPECT_LE(W, -1.0);
    EXPECT_NEAR(W * std::exp(W), x, 1e-11 * std::fabs(x));
  }
  // Choosing W first gives x with a known answer, so W itself is tested here and not only the
  // residual.
  EXPECT_NEAR(LambertN(-2.0 * std::exp(-2.0), 3), -2.0, 1e-11);
  EXPECT_NEAR(LambertN(-3.0 * std::exp(-3.0), 3), -3.0, 1e-11);
}

TEST(LambertNTest, PassesCount) {
  const double x = -0.1;
  // n <= 2 corrects once; every level above 2 once more, each closer.
  EXPECT_EQ(LambertN(x, 1), LambertN(x, 2));
  // Counts below 1 are taken as the lowest level, not as zero corrections.
  EXPECT_EQ(LambertN(x, -4), LambertN(x, 2));
  // The solution on the lower branch at x = -0.1.
  const double exact = -3.577152063957297;
  EXPECT_LT(std::fabs(LambertN(x, 3) - exact), std::fabs(LambertN(x, 2) - exact));
  EXPECT_NEAR(LambertN(x, 2), exact, 1e-5);
  EXPECT_NEAR(LambertN(x, 3), exact, 1e-11);
  // A huge count must neither run forever nor drift away. 1e-14 is only some 20 units in the last
  // place of a number this size.
  EXPECT_NEAR(LambertN(x, 1000000000), exact, 1e-14);
}

TEST(LambertNTest, BranchPointAndBeyond) {
  // Below -1/e the equation has no real solution; the value at the branch point, -1, is given
  // instead of NaN.
  const double branch = -std::exp(-1.0);
  EXPECT_EQ(LambertN(branch, 3), -1.0);
  EXPECT_EQ(LambertN(-0.5, 3), -1.0);
  EXPECT_EQ(LambertN(-1e10, 3), -1.0);
  // Just inside the branch point: finite, on the branch, and close to -1.
  double x = branch;
  // Steps through 2000 neighbouring doubles. Near the branch point W leaves -1 like the square
  // root of the distance, and rounding can make so small a distance negative, hence the check for
  // a finite value. After all the steps x has moved about 1.1e-13 and W only about 8e-7.
  for (int k = 0; k < 2000; k++) {
    x = std::nextafter(x, 0.0);
    const double W = LambertN(x, 3);
    ASSERT_TRUE(std::isfinite(W)) << k;
    ASSERT_LE(W, -1.0) << k;
    ASSERT_GT(W, -1.001) << k;
  }
}

TEST(LambertNTest, AtAndAboveZeroGivesTheEndOfTheBranch) {
  // The branch tends to -infinity as x -> 0-; x >= 0 takes the value at the
  // smallest negative double, about -751.
  const double end = LambertN(-std::numeric_limits<double>::denorm_min(), 3);
  // Follows from W = ln(-x) - ln(-W): the smallest double has a logarithm near -744.44, and
  // ln(751.06) is 6.62.
  EXPECT_NEAR(end, -751.0615595398791, 1e-9);
  EXPECT_EQ(LambertN(0.0, 3), end);
  EXPECT_EQ(LambertN(-0.0, 3), end);
  EXPECT_EQ(LambertN(0.5, 3), end);
  EXPECT_LT(end, LambertN(-1e-300, 3));
}

// ---- Gamma --------------------------------------------------------------

TEST(GammaTest, WholeNumbersAreFactorials) {
  struct Row {
    double x, expected;
  };
  // Gamma(n) is (n - 1)!. Doubles hold every value here exactly, even 20!, because of its many
  // factors of 2, so equality can be asked for.
  const Row rows[] = {{1, 1}, {2, 1}, {3, 2}, {5, 24}, {11, 3628800}, {21, 2432902008176640000.0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "x=" << r.x);
    EXPECT_EQ(Gamma(r.x), r.expected);
  }
  // 170! does not fit a double exactly, so only a relative match is possible.
  EXPECT_NEAR(Gamma(171.0) / std::tgamma(171.0), 1.0, 1e-13);
}

TEST(GammaTest, SeriesOnTheUnitIntervalMatchesTgamma) {
  // This range is the series alone: it checks every coefficient of the table.
  for (double c = 0.005; c < 1.0; c += 0.01) {
    SCOPED_TRACE(testing::Message() << "x=" << c);
    EXPECT_NEAR(Gamma(c) / std::tgamma(c), 1.0, 2e-15);
  }
  // Towards -1, 1/Gamma tends to 0, so there the series' error is absolute.
  for (double c = -0.995; c < 1.0; c += 0.01) {
    // Starting at -0.995 with steps of 0.01 keeps the samples about 0.005 away from 0, where Gamma
    // would stop the program.
    SCOPED_TRACE(testing::Message() << "x=" << c);
    EXPECT_NEAR(1.0 / Gamma(c), 1.0 / std::tgamma(c), 1e-15);
  }
}

TEST(GammaTest, MatchesTgammaOnItsWholeDomain) {
  struct Row {
    // Set for each row, because the error grows with the distance from the unit interval. 171.6 is
    // close to the largest argument with a finite result.
    double x, rel_tol;
  };
  // Above 1 the recurrence adds one rounding per unit of x; below -1 the
  // reflection's sin(PI x) takes PI = 3.1415926535898.
  const Row rows[] = {
      {0.5, 2e-15},   {1.5, 2e-15},   {2.5, 2e-15},    {3.3, 3e-15},    {10.1, 5e-15},   {50.5, 2e-14},
      {100.7, 4e-14}, {170.5, 6e-14}, {171.5, 6e-14},  {171.6, 6e-14},  {-0.5, 3e-15},   {-1.5, 1e-13},
      {-2.5, 1e-13},  {-10.3, 1e-12}, {-100.5, 1e-11}, {-170.5, 1e-10}, {-171.5, 1e-10}, {-171.9, 1e-9},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "x=" << r.x);
    EXPECT_NEAR(Gamma(r.x) / std::tgamma(r.x), 1.0, r.rel_tol);
  }
  EXPECT_NEAR(Gamma(0.5), kSqrtPi, 1e-15);
  // From Gamma(x) = Gamma(x + 1) / x, which gives Gamma(0.5) / -0.5.
  EXPECT_NEAR(Gamma(-0.5), -2.0 * kSqrtPi, 1e-14);
}

TEST(GammaTest, BeyondTheDoubleRange) {
  EXPECT_EQ(Gamma(172.0), HUGE_VAL);
  EXPECT_EQ(Gamma(171.7), HUGE_VAL);
  EXPECT_EQ(Gamma(1e300), HUGE_VAL);
  EXPECT_EQ(Gamma(std::numeric_limits<double>::infinity()), HUGE_VAL);
  // Gamma is negative between -1 and 0 and changes sign at each whole number below, so it is
  // negative here as well. Since -0.0 equals 0.0, this line cannot see the sign and the next one
  // asks for it.
  EXPECT_EQ(Gamma(-200.5), 0.0);
  EXPECT_TRUE(std::signbit(Gamma(-200.5)));  // the sign of the reflection survives
}

using GammaDeathTest = ::testing::Test;

// Gamma has a pole at 0 as at the negative whole numbers, so 0 stops with the same message.
TEST_F(GammaDeathTest, WholeNumbersAtOrBelowZeroStop) {
  ScopedOutputDir dir;
  EXPECT_STOPS_WITH(dir, Gamma(0.0), "Gamma:negative integer values not allowed");
  EXPECT_STOPS_WITH(dir, Gamma(-3.0), "Gamma:negative integer values not allowed");
}

// ---- incomplete gamma ---------------------------------------------------

double P1(double x) { return -std::expm1(-x); }
// For a whole shape the integral is a finite sum. Subtracting from 1 loses relative accuracy for
// small x, so these forms are compared with an absolute tolerance only.
double P2(double x) { return 1.0 - std::exp(-x) * (1.0 + x); }
double P3(double x) { return 1.0 - std::exp(-x) * (1.0 + x + 0.5 * x * x); }
double PHalf(double x) { return std::erf(std::sqrt(x)); }
// One step up from shape 0.5: P(a + 1, x) = P(a, x) - x^a exp(-x) / Gamma(a + 1), where Gamma(1.5)
// is half the square root of pi.
double POneAndHalf(double x) {
  return std::erf(std::sqrt(x)) - 2.0 * std::sqrt(x / 3.14159265358979323846) * std::exp(-x);
}

TEST(GammaCumDistTest, MatchesClosedFormsIncludingLargeX) {
  // 3.9 and 4.1 lie on either side of a + 1 for shape 3. At 1000 and beyond exp(-x) is 0 in a
  // double, so the closed forms themselves give exactly 1.
  const double xs[] = {1e-3, 0.1, 0.5, 1.0, 2.0, 3.0, 3.9, 4.1, 10.0, 50.0, 399.0, 450.0, 500.0, 1000.0, 1e6};
  for (double x : xs) {
    SCOPED_TRACE(testing::Message() << "x=" << x);
    EXPECT_NEAR(GammaCumDist(x, 1.0), P1(x), 1e-14);
    EXPECT_NEAR(GammaCumDist(x, 2.0), P2(x), 1e-14);
    EXPECT_NEAR(GammaCumDist(x, 3.0), P3(x), 1e-14);
    EXPECT_NEAR(GammaCumDist(x, 0.5), PHalf(x), 1e-14);
    EXPECT_NEAR(GammaCumDist(x, 1.5), POneAndHalf(x), 1e-14);
  }
  EXPECT_EQ(GammaCumDist(500.0, 3.0), 1.0);
  EXPECT_EQ(GammaCumDist(1000.0, 3.0), 1.0);
}

TEST(GammaCumDistTest, SmallXKeepsRelativeAccuracy) {
  // P(3, x) ~ x^3 / 6 for small x; a difference from 1 would lose it.
  const double xs[] = {1e-3, 1e-6, 1e-20};
  for (double x : xs) {
    SCOPED_TRACE(testing::Message() << "x=" << x);
    // The first two terms of the series. The next adds 0.3 x^2, which is 3e-7 at x = 1e-3 and so
    // stays inside the tolerance.
    const double series = x * x * x / 6.0 * (1.0 - 0.75 * x);
    EXPECT_NEAR(GammaCumDist(x, 3.0) / series, 1.0, 1e-6);
  }
}

TEST(GammaCumDistTest, LargeShapesDoNotDivideByAnOverflowedGamma) {
  // References from 40-digit arithmetic.
  struct Row {
    // Beyond a = 171.6 Gamma(a) is too large for a double although the result is an ordinary
    // number, such as 0.509 at x = a = 200. The last two rows have shapes where Gamma(a) is still
    // finite.
    double x, a, expected;
  };
  const Row rows[] = {
      {200.0, 200.0, 0.50940341800723632503}, {150.0, 200.0, 0.000057096885742082442735},
      {260.0, 200.0, 0.99995249987555699124}, {170.0, 172.5, 0.434133453149653803},
      {520.0, 500.0, 0.81530885090125639576}, {1000.0, 1000.0, 0.5042052441802155085},
      {40.0, 50.0, 0.070335066659394954437},  {7.0, 2.5, 0.98439058389973308527},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "x=" << r.x << " a=" << r.a);
    // The absolute part keeps rows with a small result, such as 5.7e-5, from needing more digits
    // than the sum can give.
    EXPECT_NEAR(GammaCumDist(r.x, r.a), r.expected, 1e-12 + 1e-11 * r.expected);
  }
}

TEST(GammaCumDistTest, IsADistributionOverAWideGrid) {
  const double shapes[] = {0.3, 1.0, 3.0, 17.5, 171.5, 400.0};
  for (double a : shapes) {
    double last = 0.0;
    for (double x = 0.0; x <= 2000.0; x += 0.37) {
      const double p = GammaCumDist(x, a);
      // Lets the value fall by a rounding error between steps but never rise above 1, even by one.
      ASSERT_TRUE(p >= last - 1e-15 && p <= 1.0) << "a=" << a << " x=" << x << " p=" << p;
      last = p;
    }
    EXPECT_EQ(GammaCumDist(1e5, a), 1.0) << a;
  }
}

TEST(GammaCumDistTest, EdgeValues) {
  EXPECT_EQ(GammaCumDist(0.0, 3.0), 0.0);
  EXPECT_EQ(GammaCumDist(-2.0, 3.0), 0.0);
  EXPECT_EQ(GammaCumDist(std::numeric_limits<double>::infinity(), 3.0), 1.0);
  // A shape of 0 or less puts the whole distribution at 0.
  EXPECT_EQ(GammaCumDist(0.5, 0.0), 1.0);
  EXPECT_EQ(GammaCumDist(0.5, -2.0), 1.0);
  // The test on x comes before the one on the shape, so x = 0 gives 0 even where all the weight
  // lies at 0.
  EXPECT_EQ(GammaCumDist(0.0, 0.0), 0.0);
}

TEST(TwoParamGammaTest, LowerIncompleteGamma) {
  // Without the division by Gamma(a), the result is P(a, x) times 2 for shape 3, or times the
  // square root of pi for shape 0.5.
  const double xs[] = {0.01, 1.0, 3.5, 4.5, 30.0, 500.0, 1000.0};
  for (double x : xs) {
    SCOPED_TRACE(testing::Message() << "x=" << x);
    EXPECT_NEAR(two_param_gamma(x, 3.0), 2.0 * P3(x), 2e-14);
    EXPECT_NEAR(two_param_gamma(x, 0.5), kSqrtPi * PHalf(x), 2e-14);
  }
  EXPECT_EQ(two_param_gamma(0.0, 3.0), 0.0);
  EXPECT_EQ(two_param_gamma(0.0, 0.7), 0.0);
  // Here the remaining tail is too small for a double, so the whole of Gamma(3) = 2 is reached
  // exactly.
  EXPECT_EQ(two_param_gamma(2000.0, 3.0), 2.0);
  EXPECT_NEAR(two_param_gamma(std::numeric_limits<double>::infinity(), 4.5) / std::tgamma(4.5), 1.0, 1e-14);
  // Where Gamma(a) itself overflows so does gamma(a, x) for x near a.
  EXPECT_EQ(two_param_gamma(300.0, 200.0), HUGE_VAL);
}

// ---- unit hydrograph distributions ----------------------------------------

TEST(TriCumDistTest, TriangleAreas) {
  struct Row {
    // Up to the peak the area is t^2 / (tc tp), after it 1 - (tc - t)^2 / (tc (tc - tp)). With tc
    // = 4 and tp = 1, t = 0.5 gives 0.25 / 4 = 0.0625 and t = 2 gives 1 - 4 / 12 = 2 / 3. A peak
    // at either end leaves one limb without width and its formula with a zero divisor.
    double t, tc, tp, expected;
    const char *label;
  };
  // Areas of the triangle of height 2/tc on [0, tc] with its peak at tp.
  const Row rows[] = {
      {-1.0, 4.0, 1.0, 0.0, "before the start"},
      {0.0, 4.0, 1.0, 0.0, "at the start"},
      {0.5, 4.0, 1.0, 0.0625, "rising limb"},
      {1.0, 4.0, 1.0, 0.25, "at the peak: tp / tc"},
      {2.0, 4.0, 1.0, 2.0 / 3.0, "falling limb"},
      {4.0, 4.0, 1.0, 1.0, "at the base time"},
      {9.0, 4.0, 1.0, 1.0, "after the base time"},
      {1.0, 4.0, 0.0, 7.0 / 16.0, "peak at 0"},
      {4.0, 4.0, 0.0, 1.0, "peak at 0, at the base time"},
      {2.0, 4.0, 4.0, 0.25, "peak at the base time"},
      {4.0, 4.0, 4.0, 1.0, "peak at the base time, at it"},
      {0.0, 0.0, 0.0, 0.0, "base time 0 at 0"},
      {0.1, 0.0, 0.0, 1.0, "base time 0 after 0"},
      {0.1, 0.0, 2.0, 1.0, "base time 0, peak beyond it"},
      {2.0, 4.0, 6.0, 0.25, "a peak beyond the base is moved to it"},
      {1.0, 4.0, -1.0, 7.0 / 16.0, "a negative peak is moved to 0"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(TriCumDist(r.t, r.tc, r.tp), r.expected, 1e-15);
  }
}

TEST(TriCumDistTest, DegenerateTrianglesStayDistributions) {
  const double peaks[] = {0.0, 1.5, 3.0};
  for (double tp : peaks) {
    double last = 0.0;
    // Goes on past the base time of 3, so the flat part at 1 is covered too. No slack is allowed
    // for a fall.
    for (double t = 0.0; t <= 4.0; t += 0.01) {
      const double F = TriCumDist(t, 3.0, tp);
      ASSERT_TRUE(F >= last && F <= 1.0) << "tp=" << tp << " t=" << t;
      last = F;
    }
  }
}

// 1 - exp(-kt) sum_{i<N} (kt)^i / i!, for moderate arguments.
double ErlangCdf(double kt, int N) {
  // Carries (kt)^i / i! from one pass to the next, so no power or factorial is formed by itself.
  // With N = 1 the loop is skipped and 1 - exp(-kt) is left.
  double term = 1.0;
  double sum = 1.0;
  for (int i = 1; i < N; i++) {
    term *= kt / i;
    sum += term;
  }
  return 1.0 - std::exp(-kt) * sum;
}

TEST(NashCumDistTest, CascadeOfLinearReservoirs) {
  const double times[] = {0.0, 0.1, 0.5, 1.0, 2.5, 6.0, 20.0};
  const int counts[] = {1, 2, 3, 5, 10};
  for (int N : counts) {
    for (double t : times) {
      SCOPED_TRACE(testing::Message() << "N=" << N << " t=" << t);
      EXPECT_NEAR(NashCumDist(t, 0.8, N), ErlangCdf(0.8 * t, N), 1e-14);
    }
  }
  EXPECT_NEAR(NashCumDist(2.0, 0.5, 1), 1.0 - std::exp(-1.0), 1e-15);
  // N equal reservoirs in a row give the gamma distribution with whole shape N at x = kt, here 0.5
  // * 2 = 1, so the two functions must agree.
  EXPECT_NEAR(NashCumDist(2.0, 0.5, 4), GammaCumDist(1.0, 4.0), 1e-15);
}

TEST(NashCumDistTest, EdgeValues) {
  EXPECT_EQ(NashCumDist(-1.0, 0.5, 3), 0.0);
  EXPECT_EQ(NashCumDist(0.0, 0.5, 3), 0.0);
  // N of 0 or less sums the first term only, as for one reservoir.
  EXPECT_EQ(NashCumDist(2.0, 0.5, 0), NashCumDist(2.0, 0.5, 1));
  EXPECT_EQ(NashCumDist(2.0, 0.5, -3), NashCumDist(2.0, 0.5, 1));
  // A rate of 0 or less lets nothing through.
  EXPECT_EQ(NashCumDist(2.0, 0.0, 3), 0.0);
  EXPECT_EQ(NashCumDist(2.0, -0.5, 3), 0.0);
  // Many reservoirs and a long time: the sum alone overflows.
  EXPECT_NEAR(NashCumDist(1000.0, 1.0, 1000), 0.5042052441802155085, 1e-11);
  // Here exp(-5000) is 0 and the sum is beyond a double; multiplied as they stand they would give
  // NaN.
  EXPECT_EQ(NashCumDist(5000.0, 1.0, 1000), 1.0);
  // A small k t: never below 0 from cancellation.
  EXPECT_GT(NashCumDist(1e-6, 1.0, 3), 0.0);
  // For small kt the result is (kt)^3 / 3!. Next to 1 a number this small is lost, so it cannot
  // come from a subtraction.
  EXPECT_NEAR(NashCumDist(1e-6, 1.0, 3) / (1e-18 / 6.0), 1.0, 1e-5);
}

TEST(ADRCumDistTest, MatchesTheIntegratedTravelTimeDensity) {
  // References: the density integrated in 30-digit arithmetic.
  struct Row {
    // Time, reach length, flow velocity and diffusivity, in matching units. L / v is the mean
    // travel time: 2000 / 1000 = 2 in the first rows, and 5000 / 86400 = 0.058 days in the reach
    // at 1 m/s.
    double t, L, v, D, expected;
    const char *label;
  };
  const Row rows[] = {
      {0.5, 2000, 1000, 1e5, 1.6970663045525003e-6, "early"},
      {1.0, 2000, 1000, 1e5, 0.017453372140657152, "rising"},
      {2.0, 2000, 1000, 1e5, 0.56160697004394611, "near the mean travel time"},
      {3.0, 2000, 1000, 1e5, 0.92790403327212784, "falling"},
      {5.0, 2000, 1000, 1e5, 0.99927102247131218, "tail"},
      {0.02, 5000, 86400, 8.64e6, 1.9539223830976002e-8, "1 m/s reach, early"},
      {0.05, 5000, 86400, 8.64e6, 0.26236975891192968, "1 m/s reach, mean"},
      {0.1, 5000, 86400, 8.64e6, 0.9980129285943467, "1 m/s reach, tail"},
      {10.0, 5000, 86400, 8.64e6, 1.0, "1 m/s reach, long after: peak narrower than t / 500"},
      {50.0, 5000, 86400, 8.64e6, 1.0, "1 m/s reach, much later"},
      {0.58, 50000, 86400, 864000, 0.5485027855349257, "long reach, exp(vL/D) overflows alone"},
      {0.6, 50000, 86400, 864000, 0.96540213056267423, "long reach, tail"},
      {20.0, 50000, 86400, 864000, 1.0, "long reach, long after"},
      {1.0, 1000, -200, 1e5, 0.0086281071176604972, "against the flow"},
      {1e4, 1000, -200, 1e5, 0.13533528323661269, "against the flow: exp(vL/D) arrives in all"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    // In the long reach vL / D is 5000, so exp(vL / D) overflows unless it is joined with its tiny
    // partner. Against the flow it is -2, and only exp(-2) = 0.1353 of the whole ever arrives.
    EXPECT_NEAR(ADRCumDist(r.t, r.L, r.v, r.D), r.expected, 1e-12 + 1e-10 * r.expected);
  }
}

TEST(ADRCumDistTest, EdgeValues) {
  EXPECT_EQ(ADRCumDist(0.0, 1000.0, 500.0, 1e4), 0.0);
  EXPECT_EQ(ADRCumDist(-1.0, 1000.0, 500.0, 1e4), 0.0);
  EXPECT_EQ(ADRCumDist(1e-300, 1000.0, 500.0, 1e4), 0.0);
  // A reach of length 0 is crossed at once.
  EXPECT_EQ(ADRCumDist(0.5, 0.0, 500.0, 1e4), 1.0);
  // The time is looked at before the length: nothing has arrived at time 0, even over no distance.
  EXPECT_EQ(ADRCumDist(0.0, 0.0, 500.0, 1e4), 0.0);
  EXPECT_EQ(ADRCumDist(std::numeric_limits<double>::infinity(), 1000.0, 500.0, 1e4), 1.0);
  double last = 0.0;
  // Begins well before the mean travel time of 0.058 and runs far past it, so both the steep rise
  // and the long stretch near 1 are covered.
  for (double t = 0.001; t < 3.0; t += 0.001) {
    const double F = ADRCumDist(t, 5000.0, 86400.0, 8.64e6);
    ASSERT_TRUE(F >= last - 1e-15 && F <= 1.0) << t;  // rounding near 1
    last = F;
  }
}

using ADRCumDistDeathTest = ::testing::Test;

TEST_F(ADRCumDistDeathTest, DiffusivityAtOrBelowZeroStops) {
  ScopedOutputDir dir;
  EXPECT_STOPS_WITH(dir, ADRCumDist(1.0, 1000.0, 500.0, 0.0), "ADRCumDist: Invalid diffusivity");
  // At time 0 the answer would otherwise be 0, so this row shows that the diffusivity is checked
  // first.
  EXPECT_STOPS_WITH(dir, ADRCumDist(0.0, 1000.0, 500.0, -5.0), "ADRCumDist: Invalid diffusivity");
}

}  // namespace
