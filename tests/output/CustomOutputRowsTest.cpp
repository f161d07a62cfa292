// Custom output rows: when a period closes, the time cells, the statistics
// of the period's samples, and the spatial means, csv and tb0 alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "output/DiagnosticsTestModel.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "transport/Advection.h"
#include "transport/TransportModel.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The rows after the header: csv cells, or the blank-separated tb0 cells.
Rows RowsOf(const CCustomOutput &co) {
  // A csv has two header lines, so its rows begin at index 2. A tb0 file is known by the '#' of
  // its first line, not by the output options, and its rows begin after :EndHeader. If that line
  // were absent, first would end past the last line and no rows would come back.
  const std::vector<std::string> lines = ReadLines(co.GetFileName());
  Rows rows;
  const bool tb0 = !lines.empty() && lines[0][0] == '#';
  size_t first = 2;
  if (tb0) {
    first = 0;
    while (first < lines.size() && lines[first] != ":EndHeader") { first++; }
    first++;
  }
  for (size_t i = first; i < lines.size(); i++) {
    if (!tb0) {
      rows.push_back(CsvCells(lines[i]));
      continue;
    }
    // The tb0 line starts with one open cell, and each blank outside quotes opens the next. A
    // blank at the end of the line therefore leaves a last empty cell, as the last comma of a csv
    // row does, which is why the expected rows end in "".
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (char c : lines[i]) {
      // The quote toggles the state and is kept in the cell too. The continuous time stamp, which
      // has a blank between date and hour, so stays one cell and is compared with its quotes on.
      if (c == '"') { quoted = !quoted; }
      if (c == ' ' && !quoted) {
        cells.emplace_back();
      } else {
        cells.back() += c;
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

// A cell that holds no number reads as 0, so an empty cell can pass for a zero here. Tests that
// care about the exact text compare the strings instead.
double Num(const std::string &cell) { return std::strtod(cell.c_str(), nullptr); }

// One HRU under one gauge whose precipitation and temperature follow the
// given series from 1 January of year at interval days.
class CustomOutputRowsTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the output directory outlives the builder declared
  // after it.
  ScopedOutputDir dir;
  ModelBuilder b;

  // The constant forcings of 0 given to the builder are only placeholders: after Build the series
  // takes the place of the precipitation, and of the temperatures if temp is given. Sample k of a
  // series covers the k-th interval from the start, so with interval equal to timestep each step
  // sees exactly one value.
  CModel *Forced(double timestep, double duration, int year, double interval, const std::vector<double> &precip,
                 const std::vector<double> &temp = {}) {
    Options.julian_start_year = year;
    b.Timestep(timestep).Duration(duration);
    b.SoilLayers(1).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G").Forcing(PRECIP, 0.0).Forcing(TEMP_AVE, 0.0);
    EmptyFlush(b);
    CModel *m = b.Build();
    SetGaugeSeries(*m, 0, PRECIP, interval, precip, year);
    if (!temp.empty()) {  // daily temperatures are made from the daily extremes
      // The same series goes into the average, the minimum and the maximum, so a temperature made
      // from the extremes is again the value the test wrote.
      for (forcing_type type : {TEMP_AVE, TEMP_DAILY_MIN, TEMP_DAILY_MAX}) {
        SetGaugeSeries(*m, 0, type, interval, temp, year);
      }
    }
    return m;
  }
};

// Cycles through pattern until n values are there. The pattern must not be empty, for the index is
// taken modulo its size. Callers ask for more values than the run has steps.
std::vector<double> Repeat(const std::vector<double> &pattern, size_t n) {
  std::vector<double> v;
  for (size_t i = 0; i < n; i++) { v.push_back(pattern[i % pattern.size()]); }
  return v;
}

// The step from 1 to 2 January ends at time 1, and its row shows time 1 beside the date
// 2000-01-01, the day the sample belongs to. Each day holds a single sample, so the average is
// that day's precipitation, and the fourth day still gets its row because the run ends exactly at
// its close.
TEST_F(CustomOutputRowsTest, DailyRowsAtADailyStepAreDatedTheDayBefore) {
  CModel *m = Forced(1.0, 4.0, 2000, 1.0, Repeat({1, 2, 3, 4, 5}, 10));
  CCustomOutput *csv = Define(*m, "PRECIP", AVERAGE, DAILY, BY_HRU);
  InitializeRunAndClose(*m);
  EXPECT_EQ(RowsOf(*csv), (Rows{{"1", "2000-01-01", "1", ""},
                                {"2", "2000-01-02", "2", ""},
                                {"3", "2000-01-03", "3", ""},
                                {"4", "2000-01-04", "4", ""}}));
}

// In tb0 the date comes before the time, and the daily date has no leading zeros. The daily row is
// named by the day just past, but the continuous row by the moment its step ends, so the same
// first step shows 2000-1-1 in one file and 2000-01-02 00:00 in the other. With one sample both
// ends of the range are equal.
TEST_F(CustomOutputRowsTest, Tb0RowsStartWithTheDate) {
  Options.output_format = OUTPUT_ENSIM;
  CModel *m = Forced(1.0, 2.0, 2000, 1.0, Repeat({1.5, 2.5}, 10));
  CCustomOutput *daily = Define(*m, "PRECIP", RANGE, DAILY, BY_HRU);
  CCustomOutput *continuous = Define(*m, "PRECIP", MEDIAN, CONTINUOUS, ENTIRE_WATERSHED);
  InitializeRunAndClose(*m);
  EXPECT_EQ(RowsOf(*daily), (Rows{{"2000-1-1", "1", "1.5", "1.5", ""}, {"2000-1-2", "2", "2.5", "2.5", ""}}));
  EXPECT_EQ(RowsOf(*continuous),
            (Rows{{"\"2000-01-02 00:00:00.00\"", "1", "1.5", ""}, {"\"2000-01-03 00:00:00.00\"", "2", "2.5", ""}}));
}

TEST_F(CustomOutputRowsTest, DailyPeriodsOfHourlyStepsHoldTwentyFourSamples) {
  std::vector<double> hourly;
  // 37 and 24 share no factor, so any 24 consecutive hours run through 0 to 23 once, out of order;
  // statistics that need sorted samples can't pass by luck. The 100 added for each day, from the
  // integer division h / 24, makes a slip of the day's border visible: one hour taken from the
  // next day in place of one of its own moves the mean by about 4.
  for (int h = 0; h < 96; h++) { hourly.push_back((h * 37) % 24 + 100.0 * (h / 24)); }
  for (bool ensim : {false, true}) {
    SCOPED_TRACE(ensim ? "tb0" : "csv");
    ScopedOutputDir scenario;
    ModelBuilder builder;
    Options.julian_start_year = 2000;
    builder.Timestep(1.0 / 24.0).Duration(3.0);
    builder.SoilLayers(1).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G").Forcing(PRECIP, 0.0);
    EmptyFlush(builder);
    CModel *m = builder.Build();
    SetGaugeSeries(*m, 0, PRECIP, 1.0 / 24.0, hourly, 2000);
    // The format is set before the outputs are initialised, which is when the file name and the
    // layout are settled.
    Options.output_format = ensim ? OUTPUT_ENSIM : OUTPUT_STANDARD;
    CCustomOutput *mean = Define(*m, "PRECIP", AVERAGE, DAILY, BY_HRU);
    CCustomOutput *quart = Define(*m, "PRECIP", QUARTILES, DAILY, BY_HRU);
    InitializeRunAndClose(*m);
    const Rows means = RowsOf(*mean);
    const Rows quarts = RowsOf(*quart);
    ASSERT_EQ(means.size(), 3u);
    ASSERT_EQ(quarts.size(), 3u);
    const char *dates[][2] = {{"2000-01-01", "2000-1-1"}, {"2000-01-02", "2000-1-2"}, {"2000-01-03", "2000-1-3"}};
    for (size_t d = 0; d < 3; d++) {
      SCOPED_TRACE(d);
      // The two layouts swap their first two cells, csv having time then date and tb0 date then
      // time. The statistics start at cell 2 in both.
      const size_t time_cell = ensim ? 1 : 0, date_cell = ensim ? 0 : 1;
      EXPECT_EQ(means[d][date_cell], dates[d][ensim ? 1 : 0]);
      EXPECT_NEAR(Num(means[d][time_cell]), d + 1.0, 1e-9);
      // Each day holds the 24 values 0 .. 23 (a permutation) plus 100 d.
      EXPECT_NEAR(Num(means[d][2]), 11.5 + 100.0 * d, 1e-4);
      EXPECT_NEAR(Num(quarts[d][2]), 5.5 + 100.0 * d, 1e-4);   // (x5 + x6) / 2
      EXPECT_NEAR(Num(quarts[d][3]), 11.5 + 100.0 * d, 1e-4);  // (x11 + x12) / 2
      EXPECT_NEAR(Num(quarts[d][4]), 17.0 + 100.0 * d, 1e-4);  // (x18 + x16) / 2
    }
  }
}

// Since day d holds the value d, a month's maximum is also the day on which it closes: 31, then 31
// + 28 = 59, up to 365. The yearly mean is (1 + 365) / 2 = 183. The 366th day belongs to January
// 2002, which is still open at the end of the run, so there are 12 monthly rows and not 13.
TEST_F(CustomOutputRowsTest, MonthlyAndYearlyFirstRows) {
  std::vector<double> days(400);
  std::iota(days.begin(), days.end(), 1.0);  // day d of 2001 holds d
  CModel *m = Forced(1.0, 366.0, 2001, 1.0, days);
  CCustomOutput *monthly = Define(*m, "PRECIP", MAXIMUM, MONTHLY, BY_HRU);
  CCustomOutput *yearly = Define(*m, "PRECIP", AVERAGE, YEARLY, BY_HRU);
  Options.output_format = OUTPUT_STANDARD;
  InitializeRunAndClose(*m);
  const Rows months = RowsOf(*monthly);
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months[0], (std::vector<std::string>{"31", "2001-01", "31", ""}));
  EXPECT_EQ(months[1], (std::vector<std::string>{"59", "2001-02", "59", ""}));
  EXPECT_EQ(months[11], (std::vector<std::string>{"365", "2001-12", "365", ""}));
  EXPECT_EQ(RowsOf(*yearly), (Rows{{"365", "2001", "183", ""}})) << "the day of 2002 starts a period that never ends";
}

// The run ends at the very moment January does, which is enough to close the month but not the
// year. The yearly file then has its header and no rows. The monthly date carries the day, 31,
// where the csv cell shows the year and month alone.
TEST_F(CustomOutputRowsTest, MonthlyTb0DateIsTheLastDayOfTheMonth) {
  Options.output_format = OUTPUT_ENSIM;
  CModel *m = Forced(1.0, 31.0, 2001, 1.0, Repeat({2.0}, 40));
  CCustomOutput *monthly = Define(*m, "PRECIP", MINIMUM, MONTHLY, BY_HRU);
  CCustomOutput *yearly = Define(*m, "PRECIP", MINIMUM, YEARLY, BY_HRU);
  InitializeRunAndClose(*m);
  EXPECT_EQ(RowsOf(*monthly), (Rows{{"2001-1-31", "31", "2", ""}}));
  EXPECT_TRUE(RowsOf(*yearly).empty());
}

// A continuous period holds one sample, so every statistic must give back that sample. The run
// stops at 18:00, so all three steps end on 1 January. The value -1.5 would expose a maximum that
// starts from 0, and 4 and 7.25 a minimum that does.
TEST_F(CustomOutputRowsTest, ContinuousRowsHoldTheSampleOfTheStep) {
  CModel *m = Forced(0.25, 0.75, 2000, 0.25, Repeat({0.0}, 8), Repeat({4.0, -1.5, 7.25}, 8));
  const agg_stat stats[] = {AVERAGE, MAXIMUM, MINIMUM, MEDIAN, RANGE, AGG_95CI, QUARTILES};
  std::vector<CCustomOutput *> outputs;
  for (agg_stat stat : stats) { outputs.push_back(Define(*m, "TEMP_AVE", stat, CONTINUOUS, BY_HRU)); }
  InitializeRunAndClose(*m);
  const char *times[] = {"0.25", "0.5", "0.75"};
  const char *hours[] = {"06:00:00.00", "12:00:00.00", "18:00:00.00"};
  const char *values[] = {"4", "-1.5", "7.25"};
  // Cells the statistic writes for one HRU, in the order of stats: two for the range and the 95%
  // interval, three for the quartiles, one for the others.
  const size_t copies[] = {1, 1, 1, 1, 2, 2, 3};
  for (size_t s = 0; s < outputs.size(); s++) {
    SCOPED_TRACE(s);
    const Rows rows = RowsOf(*outputs[s]);
    ASSERT_EQ(rows.size(), 3u);
    for (size_t r = 0; r < 3; r++) {
      std::vector<std::string> expected = {times[r], "2000-01-01", hours[r]};
      for (size_t c = 0; c < copies[s]; c++) { expected.push_back(values[r]); }
      expected.push_back("");
      EXPECT_EQ(rows[r], expected);
    }
  }
}

// An extreme that started from 0 would report 0 as the maximum of the negative temperatures and as
// the minimum of the positive precipitation.
TEST_F(CustomOutputRowsTest, ExtremesAreTheTrueOnesWhateverTheSign) {
  // January: every temperature below 0, every precipitation above 0.
  const std::vector<double> temp = Repeat({-8.0, -3.5, -12.0, -4.0}, 40);
  const std::vector<double> precip = Repeat({6.0, 2.5, 9.0}, 40);
  CModel *m = Forced(1.0, 31.0, 2001, 1.0, precip, temp);
  CCustomOutput *maximum = Define(*m, "TEMP_AVE", MAXIMUM, MONTHLY, BY_HRU);
  CCustomOutput *minimum = Define(*m, "PRECIP", MINIMUM, MONTHLY, BY_HRU);
  CCustomOutput *range = Define(*m, "TEMP_AVE", RANGE, MONTHLY, BY_HRU);
  CCustomOutput *mean = Define(*m, "TEMP_AVE", AVERAGE, MONTHLY, BY_HRU);
  InitializeRunAndClose(*m);
  EXPECT_EQ(RowsOf(*maximum)[0][2], "-3.5");
  EXPECT_EQ(RowsOf(*minimum)[0][2], "2.5");
  EXPECT_EQ(RowsOf(*range)[0][2], "-12");
  EXPECT_EQ(RowsOf(*range)[0][3], "-3.5");
  double sum = 0.0;
  // Seven rounds of -27.5 and the three days -8, -3.5 and -12 give -216, so the mean is -216 / 31,
  // about -6.968. It has no short decimal form, hence the tolerance instead of a text comparison.
  for (int d = 0; d < 31; d++) { sum += temp[static_cast<size_t>(d)]; }
  EXPECT_NEAR(Num(RowsOf(*mean)[0][2]), sum / 31.0, 1e-4);
}

TEST_F(CustomOutputRowsTest, HistogramCountsAndNinetyFivePercentIndices) {
  // Day 1 in 41 steps holds a permutation of 1 .. 41; day 2 the histogram's edges.
  std::vector<double> values;
  // 17 and 41 share no factor, so the day holds each of 1 to 41 once in mixed order, and the value
  // at sorted position k is k + 1. The interval's positions 1 and 39 for 41 samples can then be
  // read straight from the cells as 2 and 40.
  for (int i = 0; i < 41; i++) { values.push_back((i * 17) % 41 + 1.0); }
  const double edges[] = {0.0, 5.0, 10.0, -1.0, 4.999, 9.999, 2.5};
  for (int i = 0; i < 41; i++) { values.push_back(edges[i % 7]); }
  CModel *m = Forced(1.0 / 41.0, 2.0, 2000, 1.0 / 41.0, Repeat({0.0}, 82), values);
  CCustomOutput *ci = Define(*m, "TEMP_AVE", AGG_95CI, DAILY, BY_HRU);
  CCustomOutput *histogram = Define(*m, "TEMP_AVE", HISTOGRAM, DAILY, BY_HRU);
  // The bounds are given before the run so that the header and the counts use the same two bins,
  // [0, 5) and [5, 10).
  histogram->SetHistogramParams(0.0, 10.0, 2);
  InitializeRunAndClose(*m);
  const Rows cis = RowsOf(*ci);
  ASSERT_EQ(cis.size(), 2u);
  EXPECT_EQ(cis[0][2], "2") << "the 2nd smallest of 41";
  EXPECT_EQ(cis[0][3], "40") << "the 40th smallest of 41";
  const Rows counts = RowsOf(*histogram);
  ASSERT_EQ(counts.size(), 2u);
  // Day 2: five rounds of the seven edges and the first six of a sixth.
  int first = 0, second = 0;
  for (int i = 0; i < 41; i++) {
    const double x = edges[i % 7];
    if (x >= 0.0 && x < 5.0) { first++; }
    if (x >= 5.0 && x < 10.0) { second++; }
  }
  EXPECT_EQ(counts[1][2], std::to_string(first));
  EXPECT_EQ(counts[1][3], std::to_string(second));
  // One round of the seven edges puts 0, 4.999 and 2.5 in the first bin and 5 and 9.999 in the
  // second, with 10 and -1 in neither. Five rounds make 15 and 10, and the six values left add 2
  // to each. These fixed numbers check the counting loop above, which otherwise only agrees with
  // itself.
  EXPECT_EQ(first, 17);
  EXPECT_EQ(second, 12);
}

// Each of 1 to 365 occurs once in the year, so the 10th and 356th smallest samples are 10 and 356.
// This needs the samples of the whole year kept and sorted, and a run of exactly 365 days to close
// it.
TEST_F(CustomOutputRowsTest, NinetyFivePercentOfAYear) {
  std::vector<double> days;
  for (int d = 0; d < 400; d++) { days.push_back((d * 101) % 365 + 1.0); }  // 2001: a permutation of 1 .. 365
  CModel *m = Forced(1.0, 365.0, 2001, 1.0, days);
  CCustomOutput *ci = Define(*m, "PRECIP", AGG_95CI, YEARLY, BY_HRU);
  InitializeRunAndClose(*m);
  EXPECT_EQ(RowsOf(*ci), (Rows{{"365", "2001", "10", "356", ""}}));
}

TEST_F(CustomOutputRowsTest, MonthsCloseAtTheFirstStepThatEndsInTheNextMonth) {
  // 5-day steps from 1 January 2001: no step ends on the 1st of a month.
  // January gathers the steps ending on days 5 .. 35 (5 February), February
  // those ending on 40 .. 60 (2 March); March is still open at the end.
  std::vector<double> steps(20);
  std::iota(steps.begin(), steps.end(), 1.0);
  CModel *m = Forced(5.0, 70.0, 2001, 5.0, steps);
  CCustomOutput *median = Define(*m, "PRECIP", MEDIAN, MONTHLY, BY_HRU);
  CCustomOutput *yearly = Define(*m, "PRECIP", MEDIAN, YEARLY, BY_HRU);
  InitializeRunAndClose(*m);
  // January has seven samples, 1 to 7, with the median 4, and February five, 8 to 12, with the
  // median 10. The time cell is the end of the closing step, day 35 or 60, while the label stays
  // with the month that was gathered.
  EXPECT_EQ(RowsOf(*median), (Rows{{"35", "2001-01", "4", ""}, {"60", "2001-02", "10", ""}}));
  EXPECT_TRUE(RowsOf(*yearly).empty());
}

TEST_F(CustomOutputRowsTest, SubDailyStepsCloseAMonthOnce) {
  // 6-hour steps: the step ending 1 February 00:00 closes January; the
  // three later steps of 1 February belong to February.
  CModel *m = Forced(0.25, 31.75, 2001, 0.25, Repeat({1.0, 2.0, 3.0, 4.0}, 140));
  CCustomOutput *mean = Define(*m, "PRECIP", AVERAGE, MONTHLY, BY_HRU);
  CCustomOutput *quart = Define(*m, "PRECIP", QUARTILES, MONTHLY, BY_HRU);
  InitializeRunAndClose(*m);
  EXPECT_EQ(RowsOf(*mean), (Rows{{"31", "2001-01", "2.5", ""}}));
  EXPECT_EQ(RowsOf(*quart), (Rows{{"31", "2001-01", "1.5", "2.5", "3.5", ""}}));
}

// The calendar date of a day counted from 1 January 2001, worked out here
// on its own.
struct Date {
  int year, month, day;
};
// Day 0 is 1 January 2001, and day must not be negative. Whole years are taken off first, then
// whole months: day 59 loses 31 and 28 and becomes 1 March.
Date DateOfDay(long long day) {
  int year = 2001;
  auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  // The length is looked up for the current year before year++ moves on, so a leap year takes off
  // its own 366 days.
  while (day >= (leap(year) ? 366 : 365)) { day -= leap(year++) ? 366 : 365; }
  // Built only once the year is settled, since the length of February depends on it.
  const int lengths[] = {31, leap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (day >= lengths[month]) { day -= lengths[month++]; }
  return {year, month + 1, static_cast<int>(day) + 1};
}
// Daily and continuous rows both show the full date, with leading zeros as in the csv; the other
// two periods cut it short.
std::string Text(const Date &d, time_agg period) {
  char text[16];
  if (period == YEARLY) {
    std::snprintf(text, sizeof(text), "%d", d.year);
  } else if (period == MONTHLY) {
    std::snprintf(text, sizeof(text), "%d-%02d", d.year, d.month);
  } else {
    std::snprintf(text, sizeof(text), "%d-%02d-%02d", d.year, d.month, d.day);
  }
  return text;
}

// Whole-minute steps that do and do not divide a day, over two years: every
// period gathers the steps that start in it and closes at the first step that
// ends at or after its end, so no day, month or year is skipped or written
// twice, and no period holds more samples than its buffer.
TEST_F(CustomOutputRowsTest, EveryPeriodAtStepsThatDoAndDoNotDivideADay) {
  constexpr long long MINUTES_PER_DAY = 1440;
  // Whole minutes keep the expected borders in exact integer arithmetic, apart from the fractional
  // day the model steps by. 60 and 1440 divide a day; 320, for one, makes 4.5 steps a day; and the
  // last three are longer than a day.
  const long long step_minutes[] = {60, 320, 576, 640, 700, 1440, 2000, 2880, 4320};
  const time_agg periods[] = {DAILY, MONTHLY, YEARLY, CONTINUOUS};
  const double days = 731.0;  // 2001 and 2002, and a day of 2003
  for (long long minutes : step_minutes) {
    SCOPED_TRACE(std::to_string(minutes) + " minutes");
    ScopedOutputDir scenario;
    ModelBuilder builder;
    Options.julian_start_year = 2001;
    const double dt = static_cast<double>(minutes) / MINUTES_PER_DAY;
    builder.Timestep(dt).Duration(days);
    builder.SoilLayers(1).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G").Forcing(PRECIP, 0.0);
    EmptyFlush(builder);
    CModel *m = builder.Build();
    std::vector<CCustomOutput *> outputs;
    for (time_agg period : periods) {  // one bin that counts every sample
      outputs.push_back(Define(*m, "PRECIP", HISTOGRAM, period, BY_HRU));
      // The gauge gives 0 throughout, which lies in the one bin from -1 to 1, so the count in a
      // row is the number of samples its period gathered.
      outputs.back()->SetHistogramParams(-1.0, 1.0, 1);
    }
    InitializeRunAndClose(*m);

    for (size_t p = 0; p < outputs.size(); p++) {
      const time_agg period = periods[p];
      SCOPED_TRACE(TIME_AGG_WORDS.Name(period));
      // The period of a moment: its day, month or year; every step its own.
      auto key = [&](long long minute, long long n) -> long long {
        const Date d = DateOfDay(minute / MINUTES_PER_DAY);
        switch (period) {
          case DAILY: return minute / MINUTES_PER_DAY;
          // Twelve times the year plus the month differs for every month: December 2001 gives
          // 24024 and January 2002 gives 24025.
          case MONTHLY: return d.year * 12LL + d.month;
          case YEARLY: return d.year;
          default: return n;
        }
      };
      Rows expected;
      int samples = 0;
      // A step is run if it starts before the end of the run, so the last one may end after it: at
      // 320 minutes 731 days take 3290 steps, though they hold only 3289.5.
      for (long long n = 1; static_cast<double>((n - 1) * minutes) < (days - 0.0001) * MINUTES_PER_DAY; n++) {
        samples++;
        const long long start = (n - 1) * minutes, end = n * minutes;
        // A period closes when the step's end lies in another period than its start, and an end at
        // midnight already counts as the next day. At 320 minutes the fifth step runs from 1280 to
        // 1600 and closes the first day with 5 samples; the second day closes at 2880 with 4.
        if (period != CONTINUOUS && key(end, n) == key(start, n)) { continue; }
        // Named by the day before the end; a step over a day names its start for a month or a year.
        long long back = period == DAILY ? MINUTES_PER_DAY : std::max(MINUTES_PER_DAY, minutes);
        if (period == CONTINUOUS) { back = 0; }
        // At 3-day steps January closes with the step from day 30 to day 33. One day before its
        // end is 2 February, the wrong month, but three days before is 31 January. A daily row
        // keeps the one day, so the first step there is named 3 January.
        const std::string label = Text(DateOfDay((end - back) / MINUTES_PER_DAY), period);
        expected.push_back({label, std::to_string(samples)});
        samples = 0;
      }
      const Rows rows = RowsOf(*outputs[p]);
      ASSERT_EQ(rows.size(), expected.size());
      for (size_t r = 0; r < rows.size(); r++) {
        ASSERT_GE(rows[r].size(), 4u);
        // A continuous row has an hour cell after the date, which moves its count from cell 2 to
        // cell 3; the size check above covers both.
        EXPECT_EQ((std::vector<std::string>{rows[r][1], rows[r][period == CONTINUOUS ? 3 : 2]}), expected[r])
            << "row " << r;
      }
    }
  }
}

TEST_F(CustomOutputRowsTest, SpatialMeansAreAreaWeighted) {
  // HRU 1 (1 km2) near gauge A with 2 mm/d, HRU 2 (3 km2) near gauge B with 6.
  Options.julian_start_year = 2000;
  b.Duration(1.0).SoilLayers(1).SubBasin(1, -1).SubBasin(2, -1);
  b.HRU(1, 1, 1.0).At(45.0, -80.0).State(SOIL, 0, 10.0).HRU(2, 2, 3.0).At(50.0, -70.0).State(SOIL, 0, 30.0);
  b.HRUGroup("Both", {1, 2}).HRUGroup("Second", {2});
  b.Gauge("A").At(45.0, -80.0).Forcing(PRECIP, 2.0).Gauge("B").At(50.0, -70.0).Forcing(PRECIP, 6.0);
  EmptyFlush(b);
  CModel *m = b.Build();
  // Group Both averages to (1 x 2 + 3 x 6) / 4 = 5 and the soil of the watershed to (1 x 10 + 3 x
  // 30) / 4 = 25, where means without areas would give 4 and 20. Each sub-basin has one HRU and
  // shows its value unchanged. The last output takes group index 1, Second, and so has a column
  // for HRU 2 alone.
  CCustomOutput *group = Define(*m, "PRECIP", AVERAGE, DAILY, BY_HRU_GROUP);
  CCustomOutput *watershed = Define(*m, "SOIL[0]", AVERAGE, DAILY, ENTIRE_WATERSHED);
  CCustomOutput *basins = Define(*m, "PRECIP", AVERAGE, DAILY, BY_BASIN);
  CCustomOutput *members = Define(*m, "SOIL[0]", AVERAGE, DAILY, BY_HRU_IN_GROUP, "", 1);
  InitializeRunAndClose(*m);
  EXPECT_EQ(RowsOf(*group), (Rows{{"1", "2000-01-01", "5", "6", ""}}));
  EXPECT_EQ(RowsOf(*watershed), (Rows{{"1", "2000-01-01", "25", ""}}));
  EXPECT_EQ(RowsOf(*basins), (Rows{{"1", "2000-01-01", "2", "6", ""}}));
  EXPECT_EQ(RowsOf(*members), (Rows{{"1", "2000-01-01", "30", ""}}));
}

TEST_F(CustomOutputRowsTest, CallAtTimeZeroAndConcentrations) {
  b.SoilLayers(2).SubBasin(1, -1).HRU(1, 1, 1.0).HRU(2, 1, 1.0).Gauge("G").Forcing(PRECIP, 0.0);
  b.Process([](CModel &model) {  // as the main model file's :Transport adds it
    CTransportModel *pTM = model.GetTransportModel();
    pTM->Prepare(Options);
    pTM->AddConstituent("Tracer", false);
    return new CmvAdvection("Tracer", pTM);
  });
  CModel *m = b.Build();
  // The tracer in SOIL[1], the sixth water store; 2 mg/l in 50 mm is 1e-4 kg/m2.
  const int layer = m->GetTransportModel()->GetLayerIndex(0, m->GetStateVarIndex(SOIL, 1));
  const int iMass = m->GetStateVarIndex(CONSTITUENT, layer);
  // Pins the layer, so that a change in the numbering of the water stores fails here and not as a
  // puzzling concentration further down.
  ASSERT_EQ(m->GetStateVarLayer(iMass), 5);
  CHydroUnit &wet = *m->GetHydroUnit(0);
  CHydroUnit &dry = *m->GetHydroUnit(1);
  wet.SetStateVarValue(m->GetStateVarIndex(SOIL, 1), 50.0);
  // 50 mm over a square metre is 50 litres, and 1e-4 kg is 100 mg, hence 2 mg/l. The dry HRU holds
  // the same mass in 1e-7 mm, which as a plain quotient would be 1e9 mg/l; its cell must show 0
  // instead.
  wet.SetStateVarValue(iMass, 1.0e-4);
  dry.SetStateVarValue(m->GetStateVarIndex(SOIL, 1), 1.0e-7);
  dry.SetStateVarValue(iMass, 1.0e-4);
  CCustomOutput *pCO =
      new CCustomOutput(VAR_STATE_VAR, CONSTITUENT, iMass, "", AVERAGE, CONTINUOUS, BY_HRU, "", -1, m, Options);
  m->AddCustomOutput(pCO);
  // The calls a run would make are made by hand here, in the order they need: initialising names
  // the file and sets up the buffers, the header comes next, and rows follow.
  pCO->InitializeCustomOutput(Options);
  pCO->WriteFileHeader(Options);
  time_struct tt;
  JulianConvert(0.0, 0.0, 2000, tt);
  pCO->WriteCustomOutput(tt, Options);
  EXPECT_EQ(pCO->GetNumSamples(), 0) << "time 0 gathers nothing";
  JulianConvert(1.0, 0.0, 2000, tt);
  pCO->WriteCustomOutput(tt, Options);
  // The file is closed before it is read back, so that the row is no longer waiting in a buffer.
  pCO->CloseFiles();
  EXPECT_EQ(RowsOf(*pCO), (Rows{{"1", "2000-01-02", "00:00:00.00", "2", "0", ""}}))
      << "a store this dry holds no concentration";
}

}  // namespace
