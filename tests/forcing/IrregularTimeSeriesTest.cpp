/*
 * Checks how observations stamped with a year and a day become model times, which of them count as
 * samples of the run, and how windows over them are evaluated. Observations builds a series from
 * Stamp rows; Initialize then works out the times and picks the samples, so times and samples are
 * read after it. Its last argument separates observations, which may run out and then give blanks,
 * from model input, where the same lack of data stops the run. The final test drives a regular and
 * an irregular series through their common base.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "forcing/IrregularTimeSeries.h"
#include "forcing/TimeSeries.h"
#include "support/TestEnvironment.h"

namespace {

constexpr double kBlank = CTimeSeriesABC::BLANK_DATA;

// The day counts from 0 at the start of the year and may have a fraction: 59.5 in 2000 is noon on
// 29 February.
struct Stamp {
  int year;
  double day;
  double value;
};

std::unique_ptr<CIrregularTimeSeries> Observations(const std::vector<Stamp> &stamps) {
  std::vector<double> values, days;
  std::vector<int> years;
  for (const Stamp &s : stamps) {
    values.push_back(s.value);
    days.push_back(s.day);
    years.push_back(s.year);
  }
  // The arrays end with this function while the tests read the series later, so they rely on the
  // constructor copying the values.
  return std::make_unique<CIrregularTimeSeries>("HYDROGRAPH", "12", "obs.jdt", values.data(), days.data(),
                                                years.data(), static_cast<int>(stamps.size()));
}

// Model from 1 January 2000 (a leap year) for 366 days.
const std::vector<Stamp> kYear2000 = {
    {1999, 364.0, 1.0},  // 31 Dec 1999: t = -1
    {2000, 0.0, 2.0},    // the model start: t = 0
    {2000, 59.5, 3.0},   // 29 Feb, noon
    {2000, 365.0, 4.0},  // 31 Dec 2000: t = 365
    {2001, 0.0, 5.0},    // the end of the run: outside [0, 366)
};

}  // namespace

TEST(IrregularTimeSeriesTest, ObservationTimesAndThePeriodRun) {
  auto ts = Observations(kYear2000);
  EXPECT_EQ(ts->GetType(), CTimeSeriesABC::TS_IRREGULAR);
  EXPECT_EQ(ts->GetSourceFile(), "obs.jdt");
  ts->Initialize(0.0, 2000, 366.0, 1.0, true);
  const double times[] = {-1.0, 0.0, 59.5, 365.0, 366.0};
  ASSERT_EQ(ts->GetNumValues(), 5);
  for (int i = 0; i < 5; i++) {
    EXPECT_DOUBLE_EQ(ts->GetTime(i), times[i]) << "observation " << i;
  }
  // Of the five, t = 0, 59.5 and 365 lie in [0, 366). The start belongs to the run, the end does
  // not.
  ASSERT_EQ(ts->GetNumSampledValues(), 3);
  EXPECT_EQ(ts->GetSampledValue(0), 2.0);
  EXPECT_EQ(ts->GetSampledValue(2), 4.0);
  EXPECT_EQ(ts->GetSampledTime(1), 59.5);
  EXPECT_EQ(ts->GetSampledValue(3), kBlank);  // an observation may run out
  // Irregular stamps have no fixed spacing, which is reported as 0.
  EXPECT_EQ(ts->GetInterval(), 0.0);
  EXPECT_EQ(ts->GetSampledInterval(), 0.0);
}

TEST(IrregularTimeSeriesTest, StampAtALeapYearModelStartIsFirstInPeriod) {
  auto ts = Observations({{2000, 58.0, 1.0}, {2000, 59.0, 2.0}, {2001, 59.0, 3.0}});
  ts->Initialize(59.0, 2000, 400.0, 1.0, true);
  EXPECT_DOUBLE_EQ(ts->GetTime(0), -1.0);
  EXPECT_DOUBLE_EQ(ts->GetTime(1), 0.0);
  // From day 59 of 2000 there are 366 - 59 = 307 days left in the year, plus 59 in 2001. Taking
  // 365 days for 2000 would give 365.
  EXPECT_DOUBLE_EQ(ts->GetTime(2), 366.0);  // 29 Feb 2000 to 1 Mar 2001
  EXPECT_EQ(ts->GetSampledValue(0), 2.0);
  EXPECT_EQ(ts->GetSampledTime(0), 0.0);
  EXPECT_EQ(ts->GetNumSampledValues(), 2);
}

TEST(IrregularTimeSeriesTest, WindowsAreClosedAtBothEnds) {
  struct Row {
    double t;
    double dt;
    double avg;
    double min;
    double max;
    const char *label;
  };
  // The first window holds t = 0 and t = 59.5, so its mean is (2 + 3) / 2. The third lies wholly
  // before the run: windows read all observations, not just the sampled ones.
  const Row rows[] = {
      {0.0, 59.5, 2.5, 2, 3, "observations on both boundaries"},
      {59.5, 305.5, 3.5, 3, 4, "the boundary observation also belongs to the next window"},
      {-5.0, 5.0, 1.5, 1, 2, "before the model start"},
      {50.0, 1.0, kBlank, kBlank, kBlank, "no observation in the window"},
  };
  auto ts = Observations(kYear2000);
  ts->Initialize(0.0, 2000, 366.0, 1.0, true);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_DOUBLE_EQ(ts->GetAvgValue(row.t, row.dt), row.avg);
    EXPECT_EQ(ts->GetMinValue(row.t, row.dt), row.min);
    EXPECT_EQ(ts->GetMaxValue(row.t, row.dt), row.max);
  }
}

TEST(IrregularTimeSeriesTest, ReinitialisingDoesNotCountTwice) {
  auto ts = Observations(kYear2000);
  ts->Initialize(0.0, 2000, 366.0, 1.0, true);
  // The new start moves t = 59.5 to 0 and 365 to 305.5, and the longer run now takes in the stamp
  // of 2001 at 306.5. That makes three samples; adding to the earlier three would give six.
  ts->Initialize(59.5, 2000, 400.0, 1.0, true);
  EXPECT_EQ(ts->GetNumSampledValues(), 3);
  EXPECT_EQ(ts->GetSampledValue(0), 3.0);
  EXPECT_DOUBLE_EQ(ts->GetSampledTime(1), 305.5);
}

TEST(IrregularTimeSeriesTest, ObservationOutsideTheRunHasNoSamples) {
  auto ts = Observations({{1990, 10.0, 1.0}});
  ts->Initialize(0.0, 2000, 10.0, 1.0, true);
  EXPECT_EQ(ts->GetNumSampledValues(), 0);
  EXPECT_EQ(ts->GetSampledValue(0), kBlank);
}

TEST(IrregularTimeSeriesDeathTest, InputWithoutDataInTheRunStops) {
  ScopedOutputDir dir;
  // The second stamp falls at t = 10, exactly the end of the run, and so does not count as data
  // within it.
  auto ts = Observations({{1990, 10.0, 1.0}, {2000, 10.0, 2.0}});
  EXPECT_STOPS_WITH(dir, ts->Initialize(0.0, 2000, 10.0, 1.0, false),
                    "CIrregularTimeSeries::Initialize: time series data not available during "
                    "model simulation");
}

TEST(IrregularTimeSeriesDeathTest, CompanionOfAnEmptyObservationStops) {
  ScopedOutputDir dir;
  auto obs = Observations({{1990, 10.0, 1.0}});
  obs->Initialize(0.0, 2000, 10.0, 1.0, true);
  CTimeSeries companion("HYDROGRAPH", "12", "", 0.0, 2000, 1.0, 10, true);
  // The empty observation passes on a sample count of 0, which the regular series refuses.
  EXPECT_STOPS_WITH(dir, companion.InitializeResample(obs->GetNumSampledValues(), 1.0),
                    "CTimeSeries::Resample: bad # of samples");
}

TEST(IrregularTimeSeriesDeathTest, BadCountsAndIndicesStop) {
  ScopedOutputDir dir;
  const double v[] = {1.0};
  const int y[] = {2000};
  EXPECT_STOPS_WITH(dir, CIrregularTimeSeries("A", "", "", v, v, y, 0),
                    "CIrregularTimeSeries: Constructor: no entries in time series");
  auto ts = Observations(kYear2000);
  // Times exist only after Initialize, so even index 0 stops. Values are there from construction,
  // and index 5 fails merely because the five observations are numbered 0 to 4.
  EXPECT_STOPS_WITH(dir, ts->GetTime(0),
                    "CIrregularTimeSeries::GetTime: no time 0 in time series HYDROGRAPH (is it "
                    "initialised?)");
  EXPECT_STOPS_WITH(dir, ts->GetValue(5),
                    "CIrregularTimeSeries::GetValue: no value 5 in time series HYDROGRAPH");
  // With false as last argument, reading sample 3 stops; the first test passes true and gets a
  // blank for the same index.
  ts->Initialize(0.0, 2000, 366.0, 1.0, false);
  EXPECT_STOPS_WITH(dir, ts->GetSampledValue(3),
                    "CIrregularTimeSeries::GetSampledValue: observation 3 lies outside the model "
                    "period of time series HYDROGRAPH");
  EXPECT_STOPS_WITH(dir, ts->GetSampledTime(-1),
                    "CIrregularTimeSeries::GetSampledTime: observation -1 lies outside the model "
                    "period of time series HYDROGRAPH");
}

TEST(TimeSeriesABCTest, BothKindsServeThroughTheBase) {
  std::vector<std::unique_ptr<CTimeSeriesABC>> all;
  all.push_back(
      std::make_unique<CTimeSeries>("RAINFALL", "", "", 0.0, 2000, 1.0, std::vector<double>{1, 2, 3}, true));
  all.push_back(Observations(kYear2000));
  for (auto &ts : all) {
    ts->Initialize(0.0, 2000, 3.0, 1.0, false);
  }
  EXPECT_EQ(all[0]->GetSampledValue(2), 3.0);
  EXPECT_EQ(all[1]->GetSampledValue(0), 2.0);
  // In a run of three days only the observation at t = 0 remains.
  EXPECT_EQ(all[1]->GetNumSampledValues(), 1);
  EXPECT_EQ(CTimeSeriesABC::BLANK_DATA, BLANK_DATA);
}
