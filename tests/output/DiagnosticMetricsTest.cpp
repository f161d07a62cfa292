#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "output/DiagnosticMetrics.h"
#include "output/SampledSeries.h"

namespace {

constexpr double B = CTimeSeriesABC::BLANK_DATA;
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Observed, modelled and optional weight samples, daily from 1 January 2001.
struct Data {
  std::vector<double> o, m, w;
};

struct Held {
  std::unique_ptr<CTimeSeries> obs, mod, wts;
  MetricSeries Series() const { return {*mod, *obs, wts.get()}; }
};

Held Make(const Data &d) {
  Held h{SampledSeries(d.o), SampledSeries(d.m), nullptr};
  if (!d.w.empty()) { h.wts = SampledSeries(d.w); }
  return h;
}

struct Metric {
  const char *name;
  double (*compute)(const MetricSeries &);
};
double MonthlyFromJanuary(const MetricSeries &s) { return MonthlyErrorSum(s, 0.0, 2001); }

const Metric kMetrics[] = {
    {"NASH_SUTCLIFFE", NashSutcliffe},
    {"RMSE", RootMeanSquareError},
    {"PCT_BIAS", PercentBias},
    {"ABSERR", MeanAbsoluteError},
    {"ABSMAX", LargestAbsoluteError},
    {"PDIFF", PeakDifference},
    {"TMVOL", MonthlyFromJanuary},
    {"RCOEF", ResidualCoefficient},
    {"NSC", SignChanges},
    {"RSR", RMSEToStandardDeviation},
    {"R2", CoefficientOfDetermination},
};

// NaN equals NaN here, infinities compare by sign, numbers to 1e-6.
void ExpectMetric(double expected, double actual) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
  } else if (std::isinf(expected)) {
    EXPECT_EQ(expected, actual);
  } else {
    EXPECT_NEAR(expected, actual, 1e-6);
  }
}

std::vector<double> ComputeAll(const Data &d) {
  const Held h = Make(d);
  std::vector<double> values;
  for (const Metric &metric : kMetrics) { values.push_back(metric.compute(h.Series())); }
  return values;
}

// o = 1 2 3 4, m = 1 3 2 4: residuals o - m = 0 -1 1 0, sum of squares 2,
// mean o 2.5, spread 5. RCOEF over the pairs (0,1) (1,2) (2,3): residual
// products 0, -1, 0 over means 2 and 2 of the first members, spreads 2 and 2,
// so (-1/3) / (2/3). NSC: one sign change, -1 to 1.
const Data kReference = {{1, 2, 3, 4}, {1, 3, 2, 4}, {}};
const double kReferenceValues[] = {0.6, 0.707107, 0.0, 0.5, 1.0, 0.0, 0.0, -0.5, 1.0, 0.632456, 0.64};

TEST(DiagnosticMetricsTest, HandComputedReferenceOfEveryMetric) {
  const std::vector<double> values = ComputeAll(kReference);
  for (size_t k = 0; k < values.size(); k++) {
    SCOPED_TRACE(kMetrics[k].name);
    ExpectMetric(kReferenceValues[k], values[k]);
  }
}

TEST(DiagnosticMetricsTest, UnevenWeightsWeightEverySum) {
  // w = 1 2 1 1: W 5, weighted mean o 2.4 and m 2.6, weighted squared error
  // 3, spread 5.2 (both series), weighted bias 1 over a weighted total 12,
  // covariance 3.8. Pair metrics only select by weight: as the reference.
  const std::vector<double> values = ComputeAll({{1, 2, 3, 4}, {1, 3, 2, 4}, {1, 2, 1, 1}});
  const double expected[] = {1.0 - 3.0 / 5.2, std::sqrt(0.6), 100.0 / 12.0, 0.6, 1.0, 0.0, 0.04, -0.5, 1.0,
                             std::sqrt(3.0 / 5.2), 3.8 * 3.8 / (5.2 * 5.2)};
  for (size_t k = 0; k < values.size(); k++) {
    SCOPED_TRACE(kMetrics[k].name);
    ExpectMetric(expected[k], values[k]);
  }
}

TEST(DiagnosticMetricsTest, WeightsAndSkippedIndicesLeaveTheReferenceUnchanged) {
  const Data cases[] = {
      {{1, 2, 3, 4}, {1, 3, 2, 4}, {2, 2, 2, 2}},
      {{1, 2, 3, 4}, {1, 3, 2, 4}, {1, 1, 1, 1}},
      {{1, 2, 3, 4, B}, {1, 3, 2, 4, 7}, {}},
      {{1, 2, 3, 4, 7}, {1, 3, 2, 4, B}, {}},
      {{1, 2, 3, 4, 7}, {1, 3, 2, 4, 9}, {1, 1, 1, 1, 0}},
      {{B, 1, 2, 3, 4}, {5, 1, 3, 2, 4}, {}},
      {{7, 1, 2, 3, 4}, {9, 1, 3, 2, 4}, {0, 0.5, 0.5, 0.5, 0.5}},
      // A missing or negative weight leaves its sample out, as 0 does.
      {{1, 2, 3, 4, 7}, {1, 3, 2, 4, 9}, {1, 1, 1, 1, B}},
      {{7, 1, 2, 3, 4}, {9, 1, 3, 2, 4}, {B, 1, 1, 1, 1}},
      {{1, 2, 3, 4, 7}, {1, 3, 2, 4, 9}, {1, 1, 1, 1, -2}},
  };
  for (const Data &d : cases) {
    SCOPED_TRACE(::testing::PrintToString(d.o) + " " + ::testing::PrintToString(d.m) + " " +
                 ::testing::PrintToString(d.w));
    const std::vector<double> values = ComputeAll(d);
    for (size_t k = 0; k < values.size(); k++) {
      SCOPED_TRACE(kMetrics[k].name);
      ExpectMetric(kReferenceValues[k], values[k]);
    }
  }
}

TEST(DiagnosticMetricsTest, SkippedIndexInsideTheSeriesBreaksOnlyThePairs) {
  // A blank between 2 and 3 removes the pairs (1,2) and (2,3): RCOEF and NSC
  // see the pairs (0,1) and (3,4) alone; every other metric the reference.
  const std::vector<double> values = ComputeAll({{1, 2, B, 3, 4}, {1, 3, 0, 2, 4}, {}});
  for (size_t k = 0; k < values.size(); k++) {
    SCOPED_TRACE(kMetrics[k].name);
    const std::string name = kMetrics[k].name;
    if (name == "RCOEF") {
      // Residuals m - o of the pairs: (0, 1) and (-1, 0), so K = 0.
      ExpectMetric(0.0, values[k]);
    } else if (name == "NSC") {
      ExpectMetric(0.0, values[k]);
    } else {
      ExpectMetric(kReferenceValues[k], values[k]);
    }
  }
}

TEST(DiagnosticMetricsTest, PerfectFitGivesOneForEfficienciesAndZeroForErrors) {
  const std::vector<double> values = ComputeAll({{1, 3, 2, 5, 4}, {1, 3, 2, 5, 4}, {1, 2, 0.5, 1, 3}});
  const double expected[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  for (size_t k = 0; k < values.size(); k++) {
    SCOPED_TRACE(kMetrics[k].name);
    ExpectMetric(expected[k], values[k]);
  }
}

TEST(DiagnosticMetricsTest, EfficiencyIsOneLessTheSquaredRatioForAnyData) {
  // A fixed pseudo-random sequence, with gaps and uneven weights.
  unsigned state = 12345u;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) % 10000) / 100.0;
  };
  for (int trial = 0; trial < 20; trial++) {
    SCOPED_TRACE(trial);
    Data d;
    for (int i = 0; i < 30; i++) {
      d.o.push_back(i % 7 == 3 ? B : next());
      d.m.push_back(i % 11 == 5 ? B : next());
      d.w.push_back(trial % 2 == 0 ? 1.0 : 0.1 + next() / 10.0);
    }
    const Held h = Make(d);
    const double rsr = RMSEToStandardDeviation(h.Series());
    EXPECT_NEAR(NashSutcliffe(h.Series()), 1.0 - rsr * rsr, 1e-12);
  }
}

TEST(DiagnosticMetricsTest, EdgeValuesOfConstantAndUnpairedData) {
  struct Case {
    const char *label;
    Data d;
    double expected[11];
  };
  const Case cases[] = {
      // Observed 2 everywhere, modelled off by 1 at one index: zero spread.
      {"constant observed, imperfect", {{2, 2, 2}, {2, 3, 2}, {}},
       {-Inf, 0.57735, 100.0 / 6.0, 0.333333, 1, 1, 0.111111, NaN, 0, Inf, NaN}},
      {"constant observed, perfect", {{2, 2, 2}, {2, 2, 2}, {}}, {NaN, 0, 0, 0, 0, 0, 0, NaN, 0, NaN, NaN}},
      // Each series has data, but never at the same index.
      {"no valid index", {{1, 2, B, B}, {B, B, 3, 4}, {}}, {NaN, NaN, NaN, NaN, 0, 0, 0, NaN, 0, NaN, NaN}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<double> values = ComputeAll(c.d);
    for (size_t k = 0; k < values.size(); k++) {
      SCOPED_TRACE(kMetrics[k].name);
      ExpectMetric(c.expected[k], values[k]);
    }
  }
}

TEST(DiagnosticMetricsTest, PeaksStartAtZero) {
  const Held h = Make({{1, 5, 2}, {-3, -1, -2}, {}});
  EXPECT_DOUBLE_EQ(PeakDifference(h.Series()), -5.0);
  EXPECT_DOUBLE_EQ(LargestAbsoluteError(Make({{1, 2}, {1, 2}, {}}).Series()), 0.0);
}

TEST(DiagnosticMetricsTest, SignChangesOfResidualsRoundedUpToAThousandth) {
  struct Case {
    std::vector<double> residuals;  // o - m, in thousandths
    double changes;
  };
  const Case cases[] = {
      {{0.5, -0.5}, 0},  // -0.5 rounds up to 0
      {{-2, 0.5}, 1},    // 0.5 rounds up to +1
      {{1.5, -1.5, 1.5, -1.5}, 3},
      {{3, 0, -3}, 0},  // a zero residual makes no change on either side
      {{-1.5, 0.2}, 1},  // -1.5 rounds up to -1
      {{-0.9, 0.2}, 0},  // -0.9 rounds up to 0
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.residuals));
    Data d;
    for (double r : c.residuals) {
      d.o.push_back(10.0 + r / 1000.0);
      d.m.push_back(10.0);
    }
    EXPECT_DOUBLE_EQ(SignChanges(Make(d).Series()), c.changes);
  }
}

TEST(DiagnosticMetricsTest, MonthlyErrorSumGroupsRunsOfOneMonthNumber) {
  const double e = 0.5;
  // 15 January to 15 March 2001: three months of the same error.
  Data three_months;
  for (int i = 0; i < 60; i++) {
    three_months.o.push_back(1.0 + i);
    three_months.m.push_back(1.0 + i + e);
  }
  const Held h = Make(three_months);
  EXPECT_NEAR(MonthlyErrorSum(h.Series(), 14.0, 2001), 3 * e * e, 1e-12);

  // 15 January 2001 and 20 January 2002 alone are valid: one group.
  Data two_januaries;
  for (int i = 0; i <= 370; i++) {
    const bool valid = i == 0 || i == 370;
    two_januaries.o.push_back(valid ? 4.0 : B);
    two_januaries.m.push_back(valid ? 4.0 - e : 4.0);
  }
  EXPECT_NEAR(MonthlyErrorSum(Make(two_januaries).Series(), 14.0, 2001), e * e, 1e-12);

  // Weighted means per month: January errors 1 (w 1) and 4 (w 3) give 3.25;
  // February's error 2 gives 2.
  Data weighted = {{0, 0, 0}, {1, 4, 2}, {1, 3, 1}};
  const Held hw = Make(weighted);
  EXPECT_NEAR(MonthlyErrorSum(hw.Series(), 29.0, 2001), 3.25 * 3.25 + 4.0, 1e-12);
}

TEST(DiagnosticMetricsTest, DataPresenceIsTakenSeriesBySeries) {
  struct Case {
    const char *label;
    Data d;
    bool single[3];  // observed, modelled, weights
    bool pairs[3];
  };
  const Case cases[] = {
      {"complete", {{1, 2}, {1, 2}, {}}, {true, true, true}, {true, true, true}},
      {"observed all blank", {{B, B}, {1, 2}, {}}, {false, true, true}, {false, true, true}},
      {"modelled all blank", {{1, 2}, {B, B}, {}}, {true, false, true}, {true, false, true}},
      {"weights all zero", {{1, 2}, {1, 2}, {0, 0}}, {true, true, false}, {true, true, false}},
      {"weights blank or negative", {{1, 2}, {1, 2}, {B, -1}}, {true, true, false}, {true, true, false}},
      {"no neighbouring pair", {{1, B, 3}, {1, B, 3}, {1, 0, 1}}, {true, true, true}, {false, false, false}},
      {"one sample", {{1}, {1}, {}}, {true, true, true}, {false, false, false}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const Held h = Make(c.d);
    const DataPresence one = SampleDataPresence(h.Series());
    const DataPresence two = PairDataPresence(h.Series());
    EXPECT_EQ(one.observed, c.single[0]);
    EXPECT_EQ(one.modelled, c.single[1]);
    EXPECT_EQ(one.weights, c.single[2]);
    EXPECT_EQ(two.observed, c.pairs[0]);
    EXPECT_EQ(two.modelled, c.pairs[1]);
    EXPECT_EQ(two.weights, c.pairs[2]);
  }
  // No sample at all: nothing is present, and every metric still returns.
  const std::unique_ptr<CIrregularTimeSeries> empty = SeriesWithoutSamples(10.0);
  const std::unique_ptr<CTimeSeries> mod = SampledSeries({1, 2});
  const MetricSeries s{*mod, *empty, nullptr};
  EXPECT_FALSE(SampleDataPresence(s).observed || SampleDataPresence(s).modelled || SampleDataPresence(s).weights);
  EXPECT_FALSE(PairDataPresence(s).All());
  EXPECT_TRUE(std::isnan(NashSutcliffe(s)));
}

}  // namespace
