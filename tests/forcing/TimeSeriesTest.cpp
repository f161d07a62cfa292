/*
 * Checks how a CTimeSeries is lined up with a model run and what it answers afterwards. Most tests
 * build a short series with Series, call Initialize with the model's start, duration and time
 * step, and then read the offset, the samples or the window statistics. The last argument of
 * Initialize decides the strictness: with false the series is a model input and must cover the
 * run, with true it is an observation and reads blank where it has no data. Stops are tested with
 * a ScopedOutputDir alive, so that the message can be read from its errors file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forcing/TimeSeries.h"
#include "support/References.h"
#include "support/TestEnvironment.h"

namespace {

// The three messages tell the coverage failures apart: here the series ends before the model
// starts, in the next the data run out before the last step ends, and in the third the series
// starts after the model.
const char *const kNotForEntireRun =
    "CTimeSeries::Initialize: time series forcing data not available for entire model simulation "
    "duration";
const char *const kNotAtEnd =
    "CTimeSeries::Initialize: time series forcing data not available at end of model simulation";
const char *const kNotAtBeginning =
    "CTimeSeries::Initialize: time series forcing data not available at beginning of model "
    "simulation";

// Marks a value or sample without data. It is assigned and never computed, so the tests compare it
// exactly.
constexpr double kBlank = CTimeSeriesABC::BLANK_DATA;
// One hour in days, the unit of all times and intervals here.
constexpr double kHour = 1.0 / 24.0;

// Each value is computed from its index and not from the one before it, so rounding does not build
// up along a long ramp. Ramp(3, 1.0, 1.0) gives 1, 2, 3.
std::vector<double> Ramp(int n, double first, double step) {
  std::vector<double> v;
  for (int i = 0; i < n; i++) {
    v.push_back(first + i * step);
  }
  return v;
}

// Unless told otherwise the series holds pulses and starts on day 0, 1 January, of 2001, a common
// year of 365 days. The interval is in days, and the caller owns the result.
std::unique_ptr<CTimeSeries> Series(const std::vector<double> &v, double interval, double start_day = 0.0,
                                    int start_year = 2001, bool pulse = true) {
  return std::make_unique<CTimeSeries>("RAINFALL", "gauge1", "met.jdt", start_day, start_year, interval, v,
                                       pulse);
}

std::vector<double> Samples(const CTimeSeries &ts) {
  std::vector<double> s;
  for (int i = 0; i < ts.GetNumSampledValues(); i++) {
    s.push_back(ts.GetSampledValue(i));
  }
  return s;
}

// The count is checked first, because reading past the samples of an input series stops the
// process. A failed ASSERT leaves only this helper, not the test that called it.
void ExpectSamples(const CTimeSeries &ts, const std::vector<double> &expected) {
  ASSERT_EQ(ts.GetNumSampledValues(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_NEAR(ts.GetSampledValue(static_cast<int>(i)), expected[i], 1e-9) << "sample " << i;
  }
}

}  // namespace

// ---- alignment ------------------------------------------------------------------

TEST(TimeSeriesAlignmentTest, OffsetCountsWholeYearsWithLeapDays) {
  // The offset is the model start minus the series start in days, so it is positive when the
  // series starts first.
  struct Row {
    double series_day;
    int series_year;
    double model_day;
    int model_year;
    double offset;
    double first_sample;  // of the values 10, 20, 30, 40
    const char *label;
  };
  // With days counted from zero, 28 February is day 58. In 2000, 1 March is day 60, so the offset
  // is 2 and the first sample is the third value, 30. Where the offset has a fraction, the first
  // sample mixes two pulses: an offset of 1.5 gives 0.5 * 20 + 0.5 * 30 = 25, and 0.25 gives 0.75
  // * 10 + 0.25 * 20 = 12.5.
  const Row rows[] = {
      {0.0, 2001, 0.0, 2001, 0.0, 10, "same start"},
      {58.0, 2000, 60.0, 2000, 2.0, 30, "Feb 28 to Mar 1 across Feb 29 of a leap year"},
      {58.0, 2001, 59.0, 2001, 1.0, 20, "Feb 28 to Mar 1 in a common year"},
      {58.0, 1900, 59.0, 1900, 1.0, 20, "1900 is not a leap year"},
      {364.0, 1999, 0.0, 2000, 1.0, 20, "Dec 31 to Jan 1"},
      {365.0, 2000, 0.0, 2001, 1.0, 20, "Dec 31 of a leap year to Jan 1"},
      {364.5, 2003, 1.0, 2004, 1.5, 25, "series starts at noon the year before"},
      {0.0, 2001, 0.25, 2001, 0.25, 12.5, "model starts six hours into the first pulse"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    auto ts = Series({10, 20, 30, 40}, 1.0, row.series_day, row.series_year);
    ts->Initialize(row.model_day, row.model_year, 1.0, 1.0, false);
    EXPECT_DOUBLE_EQ(ts->GetModelOffset(), row.offset);
    EXPECT_DOUBLE_EQ(ts->GetSampledValue(0), row.first_sample);
  }
}

TEST(TimeSeriesAlignmentTest, OffsetMatchesCalendarArithmeticAcrossCenturies) {
  // Observations need not cover the run, so every pair of dates can be
  // aligned, including a model that starts before the series.
  const double series_day = 59.25;
  const double model_day = 300.5;
  // Together the loops reach from 1795 to 2204. The spans therefore cross 1900 and 2100, which
  // have no 29 February, as well as 2000, which has one.
  for (int y0 = 1896; y0 <= 2104; y0 += 7) {
    for (int dy : {-101, -4, -1, 0, 1, 3, 4, 100, 105}) {
      const int y1 = y0 + dy;
      SCOPED_TRACE("series year " + std::to_string(y0) + ", model year " + std::to_string(y1));
      auto ts = Series({1.0}, 1.0, series_day, y0);
      // The series has a single value and seldom overlaps the run, so it must be initialised as an
      // observation; as an input it would stop.
      ts->Initialize(model_day, y1, 1.0, 1.0, true);
      // The reference takes the day number of 1 January in both years and adds the day within the
      // year. For equal years this leaves 300.5 - 59.25 = 241.25. Both fractions are exact in
      // binary, so no tolerance beyond EXPECT_DOUBLE_EQ is needed.
      const double expected = static_cast<double>(DaysFromCivil(y1, 1, 1) + model_day) -
                              static_cast<double>(DaysFromCivil(y0, 1, 1) + series_day);
      EXPECT_DOUBLE_EQ(ts->GetModelOffset(), expected);
    }
  }
}

// ---- resampling -----------------------------------------------------------------

TEST(TimeSeriesResampleTest, PulseSamplesAverageTheirStep) {
  struct Row {
    std::vector<double> values;
    double interval;
    double model_day;  // the series starts at day 0 of the model's year
    double duration;
    double timestep;
    std::vector<double> expected;
    const char *label;
  };
  std::vector<double> hourly = Ramp(48, 0.0, 1.0);
  // A sample is the mean of the pulses over its step, weighted by the time each one covers.
  // Starting at 0.75, a one-day step has a quarter day of 4 and three quarters of 8: 1 + 6 = 7.
  // Two-day steps over 1, 3, 5, 7 give 2 and 6, but starting a day later the first one averages 3
  // and 5. The hourly values 0 to 23 have the mean 11.5, and 24 to 47 the mean 35.5.
  const Row rows[] = {
      {{1, 2, 4}, 1.0, 0.0, 3.0, 0.25, {1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4}, "daily to 6-hourly"},
      {{1, 2, 4},
       1.0,
       0.5,
       2.5,
       0.25,
       {1, 1, 2, 2, 2, 2, 4, 4, 4, 4},
       "daily to 6-hourly, model starts at noon"},
      {{1, 3, 5, 7}, 1.0, 0.0, 4.0, 2.0, {2, 6}, "daily to 2-daily"},
      {{1, 3, 5, 7}, 1.0, 1.0, 2.0, 2.0, {4}, "daily to 2-daily, model starts a day in"},
      {{4, 8}, 1.0, 0.75, 1.0, 1.0, {7}, "a quarter of one pulse and three quarters of the next"},
      {hourly, kHour, 0.0, 2.0, 1.0, {11.5, 35.5}, "hourly to daily: mean of the day's 24 values"},
      {{2, 6, 10}, 1.0, 0.0, 3.0, 1.0, {2, 6, 10}, "same step: the values themselves"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    auto ts = Series(row.values, row.interval, 0.0, 2001);
    ts->Initialize(row.model_day, 2001, row.duration, row.timestep, false);
    EXPECT_DOUBLE_EQ(ts->GetSampledInterval(), row.timestep);
    ExpectSamples(*ts, row.expected);
  }
}

// The data end at the very instant the run ends. This has to pass the coverage check, and with
// equal steps the 365 values must come through unchanged.
TEST(TimeSeriesResampleTest, DailyYearOfDataRunForItsYear) {
  auto ts = Series(Ramp(365, 1.0, 1.0), 1.0, 0.0, 2001);
  ts->Initialize(0.0, 2001, 365.0, 1.0, false);
  EXPECT_DOUBLE_EQ(ts->GetModelOffset(), 0.0);
  ExpectSamples(*ts, Ramp(365, 1.0, 1.0));
}

TEST(TimeSeriesResampleTest, PointSeriesInterpolatesAndAddsTheEndInstant) {
  // Eleven stamps from day 0 to day 10 hold 0 to 100. With the model starting at 0.5, sample 9
  // lies at series time 9.5 and reads 95. The end instant is series time 10.5, after the last
  // stamp, where the last value, 100, holds.
  auto ts = Series(Ramp(11, 0.0, 10.0), 1.0, 0.0, 2001, false);
  ts->Initialize(0.5, 2001, 10.0, 1.0, false);
  // Sample i is the value at model time i, half a day after stamp i.
  ExpectSamples(*ts, {5, 15, 25, 35, 45, 55, 65, 75, 85, 95, 100});
}

TEST(TimeSeriesResampleTest, InputSeriesHasASampleForEveryStepTheDriverRuns) {
  // The driver steps while t < duration - 0.0001 and reads step (t + 0.0001) / dt.
  auto ts = Series(std::vector<double>(400, 3.0), 1.0, 0.0, 2001);
  // The durations include ones that lie close to the driver's tolerance. 10.00015 less 0.0001 is
  // still above 10, so with a step of 2 there is another step at t = 10. The 400 days of data are
  // enough for the longest case, where 53 steps of 7 days reach day 371.
  for (double duration : {0.0, 0.5, 1.0, 1.2, 10.0, 10.00015, 365.0, 365.9999}) {
    for (double dt : {kHour, 0.25, 0.3, 1.0, 2.0, 7.0}) {
      SCOPED_TRACE("duration " + std::to_string(duration) + ", step " + std::to_string(dt));
      ts->Initialize(0.0, 2001, duration, dt, false);
      int steps = 0;
      // A run of zero length still reads step 0, which the second condition allows for. Since t is
      // built up by adding dt, it can end up slightly below a multiple of dt; the 0.0001 in the
      // index keeps the truncation from falling back to the previous step.
      for (double t = 0.0; t < duration - 0.0001 || steps == 0; t += dt, steps++) {
        const int n = static_cast<int>((t + 0.0001) / dt);
        // Asserted, because reading a sample that is not there would stop the whole test process
        // instead of failing this case.
        ASSERT_LT(n, ts->GetNumSampledValues());
        EXPECT_DOUBLE_EQ(ts->GetSampledValue(n), 3.0);
      }
    }
  }
}

// A duration of 1.0 with steps of 0.3 needs 3.33 steps, so four samples are made and the last one
// ends at 1.2. The 400 days of data keep the coverage check from interfering.
TEST(TimeSeriesResampleTest, SampleCounts) {
  struct Row {
    double duration;
    double timestep;
    bool pulse;
    int count;
    const char *label;
  };
  const Row rows[] = {
      {365.0, 1.0, true, 365, "one per step"},
      {1.0, 0.3, true, 4, "a last step that ends after the run"},
      {10.0, 1.0, false, 11, "a point series adds the end instant"},
      {0.0, 1.0, true, 1, "a run without steps still reads the forcings of time 0"},
      {10.00015, 2.0, true, 6, "the driver's sixth step starts before the end"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    auto ts = Series(std::vector<double>(400, 1.0), 1.0, 0.0, 2001, row.pulse);
    ts->Initialize(0.0, 2001, row.duration, row.timestep, false);
    EXPECT_EQ(ts->GetNumSampledValues(), row.count);
  }
}

TEST(TimeSeriesResampleTest, ObservationsReadBlankOutsideTheirData) {
  // The series starts two days after the model, an offset of -2. Samples 0 and 1 are blank,
  // samples 2 to 6 hold the five values, and 7 to 10 are blank again.
  auto ts = Series({1, 2, 3, 4, 5}, 1.0, 2.0, 2001);
  ts->Initialize(0.0, 2001, 10.0, 1.0, true);
  // The extra sample covers the step that ends the run.
  ExpectSamples(*ts, {kBlank, kBlank, 1, 2, 3, 4, 5, kBlank, kBlank, kBlank, kBlank});
  // An observation answers blank for an index on either side of its samples. An input series stops
  // in the same situation, as a test further down shows.
  EXPECT_EQ(ts->GetSampledValue(11), kBlank);
  EXPECT_EQ(ts->GetSampledValue(-1), kBlank);
}

// Both runs produce four samples, so the count alone would not show leftovers. The second run
// starts at day 2 with half-day steps and must read 3, 3, 4, 4 instead of the earlier 1, 2, 3, 4.
TEST(TimeSeriesResampleTest, ReinitialisingReplacesOffsetAndSamples) {
  auto ts = Series({1, 2, 3, 4}, 1.0, 0.0, 2001);
  ts->Initialize(0.0, 2001, 4.0, 1.0, false);
  ts->Initialize(2.0, 2001, 2.0, 0.5, false);
  EXPECT_DOUBLE_EQ(ts->GetModelOffset(), 2.0);
  ExpectSamples(*ts, {3, 3, 4, 4});
}

// ---- coverage of an input series ------------------------------------------------

TEST(TimeSeriesCoverageTest, SeriesThatCoverTheLastStepAreAccepted) {
  struct Row {
    double model_day;
    double duration;
    double timestep;
    const char *label;
  };
  // In the first four rows the model start plus the duration is exactly 365, the end of the data:
  // 0.5 + 364.5, or 100 + 265. These are the tightest runs that may pass, so a check that is too
  // strict by a rounding error shows here.
  const Row rows[] = {
      {0.0, 365.0, 1.0, "ends exactly at the end of the run"},
      {0.0, 365.0, kHour, "hourly steps to the last hour"},
      {0.5, 364.5, 0.5, "model starts at noon"},
      {100.0, 265.0, 5.0, "series starts before the model"},
      {0.0, 364.0, 1.0, "data beyond the end of the run"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    auto ts = Series(Ramp(365, 1.0, 1.0), 1.0, 0.0, 2001);
    ts->Initialize(row.model_day, 2001, row.duration, row.timestep, false);
    const std::vector<double> s = Samples(*ts);
    // Without this an empty result would pass, as the loop below would have nothing to test.
    ASSERT_FALSE(s.empty());
    for (size_t i = 0; i < s.size(); i++) {
      EXPECT_NE(s[i], kBlank) << "sample " << i;
    }
  }
}

// What counts is the end of the last step, not the end of the run: a duration of 365.5 with daily
// steps needs a step that ends on day 366. A model start on day 1 with 365 days reaches 366 as
// well. Day 10 of 2002 is 375 days after the series starts and so beyond its end, while a start on
// exactly day 365 is still reported as missing data at the end. Day 365 of 2000 is 31 December,
// one day too early.
TEST(TimeSeriesCoverageDeathTest, SeriesThatDoNotCoverTheRunStop) {
  struct Row {
    double model_day;
    int model_year;
    double duration;
    double timestep;
    const char *message;
    const char *label;
  };
  // A daily series of 365 values from 1 January 2001.
  const Row rows[] = {
      {0.0, 2001, 366.0, 1.0, kNotAtEnd, "one step short: the last step would read blank"},
      {0.0, 2001, 367.0, 1.0, kNotAtEnd, "two steps short"},
      {0.0, 2001, 365.0 + kHour, kHour, kNotAtEnd, "one hour short"},
      {1.0, 2001, 365.0, 1.0, kNotAtEnd, "a later start leaves the last day uncovered"},
      {0.0, 2001, 365.5, 1.0, kNotAtEnd, "the last step reaches past the data"},
      {365.0, 2001, 1.0, 1.0, kNotAtEnd, "series ends exactly at the model start"},
      {10.0, 2002, 5.0, 1.0, kNotForEntireRun, "series ends before the model starts"},
      {365.0, 2000, 5.0, 1.0, kNotAtBeginning, "model starts the day before the series"},
      {0.0, 1990, 5.0, 1.0, kNotAtBeginning, "series starts in a later year"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    ScopedOutputDir dir;
    auto ts = Series(Ramp(365, 1.0, 1.0), 1.0, 0.0, 2001);
    EXPECT_STOPS_WITH(dir, ts->Initialize(row.model_day, row.model_year, row.duration, row.timestep, false),
                      row.message);
  }
}

TEST(TimeSeriesCoverageDeathTest, SeriesEndingBeforeTheModelIsReportedFirst) {
  // The end check fails as well; the first check names the real fault.
  ScopedOutputDir dir;
  auto ts = Series({1, 2, 3}, 1.0, 0.0, 2001);
  EXPECT_STOPS_WITH(dir, ts->Initialize(50.0, 2001, 1000.0, 1.0, false), kNotForEntireRun);
}

TEST(TimeSeriesCoverageDeathTest, TheStopDescribesSeriesAndModelOnTheConsole) {
  ScopedOutputDir dir;
  // The console text goes to a file because it is printed in the child process, where the test
  // cannot read it directly.
  const std::string out = dir.Path() + "console.txt";
  auto ts = Series(Ramp(365, 1.0, 1.0), 1.0, 0.0, 2001);
  // EXPECT_EXIT runs the block in a child process, so redirecting stdout there leaves the output
  // of the test program itself alone.
  EXPECT_EXIT(
      {
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) {
          // Aborting ends the child by a signal instead of exit code 1, so a redirection that
          // failed cannot pass for the expected stop.
          std::abort();
        }
        ts->Initialize(0.0, 2001, 366.0, 1.0, false);
      },
      ::testing::ExitedWithCode(1), "");
  // The numbers are start day, start year and length in days: 365 for the data against 366 for the
  // run, the one day that is missing.
  const std::vector<std::string> expected = {
      " Time series RAINFALL",
      "  time series start day, year, duration :0,2001 365",
      "  model start day, year, duration :0,2001 366",
  };
  std::vector<std::string> lines = ReadLines(out);
  // Taking the smaller size means that the list is only ever cut. If too few lines were printed,
  // it stays short and the comparison fails, instead of being padded with empty strings.
  lines.resize(std::min(lines.size(), expected.size()));  // the error exit prints after them
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), std::string("ERROR : ") + kNotAtEnd);
}

// Three daily steps give samples 0 to 2, so 3 is the first index past them. For an input a blank
// must not slip into the model's forcings unnoticed, so the read stops, naming the step and the
// series.
TEST(TimeSeriesCoverageDeathTest, ReadingPastTheSamplesOfAnInputSeriesIsAFault) {
  ScopedOutputDir dir;
  auto ts = Series({1, 2, 3}, 1.0, 0.0, 2001);
  ts->Initialize(0.0, 2001, 3.0, 1.0, false);
  EXPECT_STOPS_WITH(dir, ts->GetSampledValue(3),
                    "CTimeSeries::GetSampledValue: step 3 lies outside the samples of time series "
                    "RAINFALL");
  EXPECT_STOPS_WITH(dir, ts->GetSampledValue(-1),
                    "CTimeSeries::GetSampledValue: step -1 lies outside the samples of time "
                    "series RAINFALL");
}

// ---- values at a model time and window statistics --------------------------------

TEST(TimeSeriesValueTest, ValueAtAnyModelTime) {
  // The series time is t + 0.5. For pulses, 1.7 becomes 2.2 and falls into the third pulse, 20.
  // For points, 1.75 becomes 2.25 and gives 20 + 0.25 * 10 = 22.5. Outside the stamps both kinds
  // hold the nearest end value and do not return blank.
  struct Row {
    bool pulse;
    double t;
    double expected;
    const char *label;
  };
  // Values 0, 10, 20, 30 from day 0; the model starts half a day in.
  const Row rows[] = {
      {true, 0.0, 0, "pulse: inside the first pulse"},
      {true, 1.7, 20, "pulse: the covering pulse"},
      {true, -3.0, 0, "pulse: before the first stamp"},
      {true, 10.0, 30, "pulse: after the last stamp"},
      {false, 0.0, 5, "point: between stamps"},
      {false, 1.75, 22.5, "point: interpolated"},
      {false, 2.5, 30, "point: on the last stamp"},
      {false, -0.75, 0, "point: before the first stamp gives the first value"},
      {false, -3.0, 0, "point: long before the first stamp"},
      {false, 10.0, 30, "point: after the last stamp"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    auto ts = Series({0, 10, 20, 30}, 1.0, 0.0, 2001, row.pulse);
    ts->Initialize(0.5, 2001, 1.0, 1.0, true);
    // The double argument selects the overload that takes a model time; an int would read a stored
    // value by index.
    EXPECT_NEAR(ts->GetValue(row.t), row.expected, 1e-12);
  }
}

// Four values at half-day intervals cover times 0 to 2. A time on a stamp belongs to the interval
// that begins there, so 0.5 gives index 1. Time 2.0 would give index 4 and is held at 3, and
// negative times are held at 0. The argument is series time, so no Initialize is needed.
TEST(TimeSeriesValueTest, TimeIndexIsClampedToTheData) {
  auto ts = Series({1, 2, 3, 4}, 0.5);
  const std::pair<double, int> rows[] = {{-1.0, 0}, {0.0, 0}, {0.49, 0}, {0.5, 1},
                                         {1.99, 3}, {2.0, 3}, {100.0, 3}};
  for (const auto &row : rows) {
    EXPECT_EQ(ts->GetTimeIndex(row.first), row.second) << "series time " << row.first;
  }
}

TEST(TimeSeriesWindowTest, AverageMinimumAndMaximumOverAWindow) {
  struct Row {
    double t;
    double dt;
    double avg;
    double min;
    double max;
    const char *label;
  };
  // A pulse that begins just where the window ends does not count, which matters most for the
  // minimum and maximum: the window from 0 to 1 must not see the 1, nor the one from 1 to 2 the 9.
  // From 0.5 to 1.5 the average is 0.5 * 5 + 0.5 * 1 = 3. From 3.5 to 4.5 half the window lies
  // after the data, and the last value, 3, fills it.
  const Row rows[] = {
      {0.0, 1.0, 5, 5, 5, "one whole pulse; the next one is left out"},
      {1.0, 1.0, 1, 1, 1, "one whole pulse; a larger next one is left out"},
      {1.2, 0.5, 1, 1, 1, "inside one pulse"},
      {0.5, 1.0, 3, 1, 5, "halves of two pulses"},
      {0.75, 0.5, 3, 1, 5, "a quarter day of each of two pulses"},
      {1.0, 2.0, 5, 1, 9, "starts and ends on pulse boundaries"},
      {0.0, 4.0, 4.5, 1, 9, "the whole series"},
      {3.5, 1.0, 3, 3, 3, "reaches past the end: the last pulse continues"},
  };
  auto ts = Series({5, 1, 9, 3}, 1.0);
  // Model and series start together, so the window times in the table are also series times.
  ts->Initialize(0.0, 2001, 4.0, 1.0, false);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_NEAR(ts->GetAvgValue(row.t, row.dt), row.avg, 1e-12);
    EXPECT_EQ(ts->GetMinValue(row.t, row.dt), row.min);
    EXPECT_EQ(ts->GetMaxValue(row.t, row.dt), row.max);
  }
}

TEST(TimeSeriesWindowTest, AverageOutsideTheDataIsBlank) {
  auto ts = Series({5, 1, 9, 3}, 1.0, 1.0);
  ts->Initialize(0.0, 2001, 1.0, 1.0, true);  // the data start on model day 1
  EXPECT_EQ(ts->GetAvgValue(0.0, 1.0), kBlank);
  EXPECT_EQ(ts->GetAvgValue(0.5, 1.0), kBlank);  // starts before the data
  EXPECT_EQ(ts->GetAvgValue(5.0, 1.0), kBlank);  // starts at the end of the data
  EXPECT_EQ(ts->GetAvgValue(4.5, 1.0), 3.0);
}

TEST(TimeSeriesWindowDeathTest, PointSeriesHaveNoWindowStatistics) {
  struct Row {
    // Held as a function so that the call is made only inside the death check, not while the table
    // is being built.
    std::function<double(const CTimeSeries &)> call;
    const char *message;
  };
  const Row rows[] = {
      {[](const CTimeSeries &ts) { return ts.GetAvgValue(0.0, 1.0); },
       "CTimeSeries::GetAvgValue (non-pulse)"},
      {[](const CTimeSeries &ts) { return ts.GetMinValue(0.0, 1.0); },
       "CTimeSeries::GetMinValue (non-pulse)"},
      {[](const CTimeSeries &ts) { return ts.GetMaxValue(0.0, 1.0); },
       "CTimeSeries::GetMaxValue (non-pulse)"},
  };
  // The series is never initialised: the refusal depends on the missing pulse flag and not on the
  // alignment.
  auto ts = Series({1, 2, 3}, 1.0, 0.0, 2001, false);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.message);
    ScopedOutputDir dir;
    EXPECT_STOPS_WITH(dir, row.call(*ts), row.message);
  }
}

// ---- the other constructors -------------------------------------------------------

TEST(TimeSeriesConstantTest, AnswersItsValueForAnyDates) {
  // A constant series has 1900 as its start year, so 1850 lies before it and 2024 long after its
  // two stored values. It is initialised as an input all the same and must not stop for lack of
  // coverage.
  for (int year : {1850, 1900, 2024}) {
    SCOPED_TRACE("model year " + std::to_string(year));
    CTimeSeries ts("TEMP_AVE", "gauge1", 7.5);
    ts.Initialize(100.5, year, 10.0, 0.25, false);
    // Ten days in steps of 0.25 make 10 / 0.25 = 40 samples.
    EXPECT_EQ(ts.GetNumSampledValues(), 40);
    for (double v : Samples(ts)) {
      EXPECT_EQ(v, 7.5);
    }
    EXPECT_EQ(ts.GetAvgValue(3.3, 2.0), 7.5);
    EXPECT_EQ(ts.GetMinValue(0.0, 1000.0), 7.5);
    EXPECT_EQ(ts.GetMaxValue(0.0, 1000.0), 7.5);
    EXPECT_EQ(ts.GetValue(12345.0), 7.5);
  }
  CTimeSeries ts("TEMP_AVE", "gauge1", 7.5);
  EXPECT_EQ(ts.GetNumValues(), 2);
  EXPECT_EQ(ts.GetStartYear(), 1900);
  EXPECT_TRUE(ts.IsPulseType());
  EXPECT_TRUE(ts.IsDaily());
  EXPECT_EQ(ts.GetSourceFile(), "");
}

TEST(TimeSeriesCopyTest, CopyTakesDataButNotAlignment) {
  auto original = Series({1, 2, 3, 4}, 0.5, 10.25, 1999);
  // Gives the original an offset of 10.5 - 10.25 = 0.25 and two samples. Without them the zeros
  // expected from the copy would prove nothing.
  original->Initialize(10.5, 1999, 1.0, 0.5, false);
  CTimeSeries copy("PRECIP", *original);
  EXPECT_EQ(copy.GetName(), "PRECIP");
  EXPECT_EQ(copy.GetTag(), "gauge1");
  // The original names met.jdt as its source; the copy has none, although it keeps the tag.
  EXPECT_EQ(copy.GetSourceFile(), "");
  EXPECT_EQ(copy.GetType(), CTimeSeriesABC::TS_REGULAR);
  EXPECT_EQ(copy.GetStartDay(), 10.25);
  EXPECT_EQ(copy.GetStartYear(), 1999);
  EXPECT_EQ(copy.GetInterval(), 0.5);
  EXPECT_FALSE(copy.IsDaily());
  EXPECT_TRUE(copy.IsPulseType());
  EXPECT_EQ(copy.GetModelOffset(), 0.0);
  EXPECT_EQ(copy.GetNumSampledValues(), 0);
  ASSERT_EQ(copy.GetNumValues(), 4);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(copy.GetValue(i), i + 1.0);
  }
}

TEST(TimeSeriesBlankTest, CompanionIsFilledByTheDiagnostics) {
  // This constructor takes a count in place of values and fills the series with blanks, to be
  // replaced through SetValue.
  CTimeSeries ts("HYDROGRAPH", "12", "", 0.0, 2001, 1.0, 5, true);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(ts.GetValue(i), kBlank);
  }
  ts.Initialize(2.0, 2001, 1.0, 1.0, true);
  // Replaces the samples with three blank ones, half a day apart, so sample 2 lies at time 2 * 0.5
  // = 1.0.
  ts.InitializeResample(3, 0.5);
  EXPECT_EQ(ts.GetModelOffset(), 2.0);  // kept
  ExpectSamples(ts, {kBlank, kBlank, kBlank});
  EXPECT_EQ(ts.GetSampledInterval(), 0.5);
  EXPECT_EQ(ts.GetSampledTime(2), 1.0);
  ts.SetSampledValue(2, 4.0);
  EXPECT_EQ(ts.GetSampledValue(2), 4.0);
  // Stores 1 to 5. With the offset of 2, the average from model time 0 over the sample interval of
  // 0.5 covers series time 2.0 to 2.5, inside the third value, 3. Model time 0.25 is series time
  // 2.25, and interpolating between 3 and 4 gives 3.25.
  for (int i = 0; i < 5; i++) {
    ts.SetValue(i, i + 1.0);
  }
  // Against a regular observation: the average over the sample interval.
  EXPECT_EQ(ts.GetModelledValue(0.0, CTimeSeriesABC::TS_REGULAR), 3.0);
  // Against an irregular one: interpolated whatever the pulse flag.
  EXPECT_NEAR(ts.GetModelledValue(0.25, CTimeSeriesABC::TS_IRREGULAR), 3.25, 1e-12);
  // Model time 10 is series time 12, after the last stamp at 4, so the last value holds.
  EXPECT_EQ(ts.GetModelledValue(10.0, CTimeSeriesABC::TS_IRREGULAR), 5.0);
}

// The sum is a new series owned by the caller; the inputs are passed as plain pointers and keep
// their owners. It takes over start and interval, but neither tag nor source file. The values add
// up to 11, 22 and 33.
TEST(TimeSeriesSumTest, ElementWiseSum) {
  auto rain = Series({1, 2, 3}, 1.0, 3.5, 2001);
  auto snow = Series({10, 20, 30}, 1.0, 3.5, 2001);
  std::unique_ptr<CTimeSeries> sum = CTimeSeries::Sum(rain.get(), snow.get(), "PRECIP");
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->GetName(), "PRECIP");
  EXPECT_EQ(sum->GetTag(), "");
  EXPECT_EQ(sum->GetSourceFile(), "");
  EXPECT_EQ(sum->GetStartDay(), 3.5);
  EXPECT_EQ(sum->GetStartYear(), 2001);
  EXPECT_EQ(sum->GetInterval(), 1.0);
  ASSERT_EQ(sum->GetNumValues(), 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(sum->GetValue(i), 11.0 * (i + 1));
  }
  EXPECT_EQ(rain->GetValue(0), 1.0);  // inputs unchanged
}

// Each row departs from the first series in a single property, so the message shows which
// comparison stopped. Day and year of the start share one message.
TEST(TimeSeriesSumDeathTest, SeriesMustShareTheirTimeAxis) {
  struct Row {
    double day;
    int year;
    double interval;
    int count;
    const char *message;
  };
  const Row rows[] = {
      {0.5, 2001, 1.0, 3, "CTimeSeries::Sum: time series must have same start date"},
      {0.0, 2002, 1.0, 3, "CTimeSeries::Sum: time series must have same start date"},
      {0.0, 2001, 0.5, 3, "CTimeSeries::Sum: time series must have same interval"},
      {0.0, 2001, 1.0, 4, "CTimeSeries::Sum: time series must have same number of data points"},
  };
  auto first = Series({1, 2, 3}, 1.0, 0.0, 2001);
  for (const Row &row : rows) {
    SCOPED_TRACE(row.message);
    ScopedOutputDir dir;
    auto second = Series(std::vector<double>(row.count, 1.0), row.interval, row.day, row.year);
    EXPECT_STOPS_WITH(dir, CTimeSeries::Sum(first.get(), second.get(), "PRECIP"), row.message);
  }
}

TEST(TimeSeriesConstructorDeathTest, EmptySeriesAndBadIntervalsStop) {
  const char *const no_entries = "CTimeSeries: Constructor: no entries in time series";
  const char *const bad_interval = "CTimeSeries: Constructor: negative time interval is not allowed";
  const double v[] = {1.0, 2.0};
  ScopedOutputDir dir;
  EXPECT_STOPS_WITH(dir, CTimeSeries("A", "", "", 0.0, 2001, 1.0, v, 0, true), no_entries);
  EXPECT_STOPS_WITH(dir, CTimeSeries("A", "", "", 0.0, 2001, 1.0, -3, true), no_entries);
  // Both the count and the interval are unusable here. The message about entries shows that the
  // count is checked first.
  EXPECT_STOPS_WITH(dir, CTimeSeries("A", "", "", 0.0, 2001, 0.0, v, 0, true), no_entries);
  // An interval of zero is refused just like a negative one.
  EXPECT_STOPS_WITH(dir, CTimeSeries("A", "", "", 0.0, 2001, 0.0, v, 2, true), bad_interval);
  EXPECT_STOPS_WITH(dir, CTimeSeries("A", "", "", 0.0, 2001, -1.0, 2, true), bad_interval);
}

TEST(TimeSeriesIndexDeathTest, IndicesOutsideTheArraysStop) {
  ScopedOutputDir dir;
  auto ts = Series({1, 2, 3}, 1.0);
  EXPECT_STOPS_WITH(dir, ts->GetValue(3), "CTimeSeries::GetValue: no value 3 in time series RAINFALL");
  EXPECT_STOPS_WITH(dir, ts->GetValue(-1), "CTimeSeries::GetValue: no value -1 in time series RAINFALL");
  EXPECT_STOPS_WITH(dir, ts->SetValue(3, 1.0), "CTimeSeries::SetValue: Overwriting array allocation");
  EXPECT_STOPS_WITH(dir, ts->SetValue(-1, 1.0), "CTimeSeries::SetValue: Overwriting array allocation");
  // No samples exist before Initialize, so even index 0 is out of range.
  EXPECT_STOPS_WITH(dir, ts->SetSampledValue(0, 1.0),
                    "CTimeSeries::SetSampledValue: Overwriting array allocation");
  // As an observation the series gets one sample more than the three steps, so index 3 still
  // exists and 4 is the first one outside.
  ts->Initialize(0.0, 2001, 3.0, 1.0, true);
  EXPECT_STOPS_WITH(dir, ts->SetSampledValue(4, 1.0),
                    "CTimeSeries::SetSampledValue: Overwriting array allocation");
}

// A count of zero is refused when given directly, and so is a time step of zero or below, from
// which no count can be derived. The last two calls show this for an input and for an observation;
// the three days of data would cover the run.
TEST(TimeSeriesResampleDeathTest, UnusableSampleCountsStop) {
  const char *const bad_count = "CTimeSeries::Resample: bad # of samples";
  ScopedOutputDir dir;
  auto ts = Series({1, 2, 3}, 1.0);
  EXPECT_STOPS_WITH(dir, ts->InitializeResample(0, 1.0), bad_count);
  EXPECT_STOPS_WITH(dir, ts->Resample(1.0, 0.0), bad_count);
  EXPECT_STOPS_WITH(dir, ts->Initialize(0.0, 2001, 3.0, 0.0, false), bad_count);
  EXPECT_STOPS_WITH(dir, ts->Initialize(0.0, 2001, 3.0, -1.0, true), bad_count);
}
