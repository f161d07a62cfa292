/*
 * Checks calendar conversion, time formatting and parsing, and monthly interpolation against
 * values reached another way. In the day-by-day sweeps DaysFromCivil numbers the days,
 * CivilFromDays turns a number back into a date and DateText writes it out, so JulianConvert and
 * DateStringToTimeStruct are compared with a text built without either. Edge cases sit in tables
 * of rows, and SCOPED_TRACE names the row that failed. Malformed texts and an unfilled record must
 * stop with a given message. The day of the year counts from 0 throughout, so 1 January is 0 and
 * 31 December of a leap year is 365.
 */
#include "foundation/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "foundation/Options.h"
#include "support/References.h"
#include "support/TestEnvironment.h"

namespace {
// The inverse of DaysFromCivil, by the same era arithmetic: a method unrelated
// to the year-by-year search under test.
struct Civil {
  long long year;
  int month;
  int day;
};

// Counts in years that begin on 1 March, which puts the leap day last and lets one formula serve
// every month. Adding 719468 moves day 0 to 1 March of year 0. For z = 0: era 4, doe 135080, yoe
// 369, doy 306, mp 10, which gives 1 January 1970.
Civil CivilFromDays(long long z) {
  z += 719468;
  // Division truncates towards zero, so a negative z is first lowered by 146096 to get the floor:
  // z = -1 gives era -1 and doe 146096, the last day of that era, rather than a negative doe.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters on one day only: doe
  // 146096 gives 145999 / 365 = 399, where without it 146000 / 365 would give a year 400 outside
  // the era.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months from March, 0 to 11: five months in a row from March or August hold 153 days, and the
  // integer rounding places the 30s and 31s.
  const long long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close a March-based year but belong to the next calendar year.
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// Pads the year to four digits, so year 0 reads "0000-01-01", the form expected of date_string.
std::string DateText(long long y, int m, int d) {
  char text[64];
  std::snprintf(text, sizeof(text), "%04lld-%02d-%02d", y, m, d);
  return text;
}

// Starts from a new record each time, so no result can lean on an earlier call. The day_changed
// test keeps one record across its calls instead.
time_struct Convert(double t, double start_day, int start_year) {
  time_struct tt;
  JulianConvert(t, start_day, start_year, tt);
  return tt;
}
}  // namespace

TEST(IsLeapYearTest, GregorianRule) {
  struct Row {
    int year;
    bool leap;
  };
  // Holds both sides of the century rule: 1700, 1900 and 2100 are common, while 1600, 2000, 2400
  // and 0 divide by 400 and are leap.
  const std::vector<Row> rows = {{1600, true}, {1700, false}, {1900, false}, {1999, false}, {2000, true},
                                 {2001, false}, {2004, true},  {2100, false}, {2400, true},  {0, true}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.year);
    EXPECT_EQ(IsLeapYear(r.year), r.leap);
  }
  // A year is leap exactly when its 1 January and the next lie 366 days apart. The range takes in
  // negative years too, where the remainder of a division can be negative.
  for (int y = -800; y <= 2800; y++) {
    ASSERT_EQ(IsLeapYear(y), DaysFromCivil(y + 1, 1, 1) - DaysFromCivil(y, 1, 1) == 366) << y;
  }
}

// Every day from 1899 to 2101 (so 1900, 2000, 2004 and 2100 are crossed), at
// midnight and at a quarter past six, against the era arithmetic.
TEST(JulianConvertTest, MatchesGregorianCalendarEveryDay) {
  const long long base = DaysFromCivil(1899, 1, 1);
  const long long last = DaysFromCivil(2101, 12, 31);
  // Both fractions are exact in binary, so n + frac carries no rounding that could blur the day.
  for (double frac : {0.0, 0.25}) {
    for (long long n = 0; n <= last - base; n++) {
      const Civil c = CivilFromDays(base + n);
      const time_struct tt = Convert(n + frac, 0.0, 1899);
      const double jday = static_cast<double>(base + n - DaysFromCivil(c.year, 1, 1)) + frac;
      // ASSERT ends the test at the first wrong day; otherwise one slip in the calendar would be
      // reported for thousands of days after it.
      ASSERT_EQ(tt.date_string, DateText(c.year, c.month, c.day)) << "model time " << n + frac;
      ASSERT_EQ(tt.year, c.year) << n;
      ASSERT_EQ(tt.month, c.month) << n;
      ASSERT_EQ(tt.day_of_month, c.day) << n;
      ASSERT_DOUBLE_EQ(tt.julian_day, jday) << n;
      ASSERT_EQ(tt.leap_year, IsLeapYear(c.year)) << n;
    }
  }
}

TEST(JulianConvertTest, StartWithinAYear) {
  // The same moments reached from starts spread over a leap year.
  const long long base = DaysFromCivil(2004, 1, 1);
  // The last start, 364, plus the longest time, 793, is 1157 days after 1 January 2004, which lies
  // in 2007. The runs so cross the end of the leap year and of common years. The half day comes in
  // through the start day here, not through the time.
  for (int start = 0; start < 366; start += 7) {
    for (int t = 0; t < 800; t += 13) {
      const Civil c = CivilFromDays(base + start + t);
      const time_struct tt = Convert(t, start + 0.5, 2004);
      ASSERT_EQ(tt.date_string, DateText(c.year, c.month, c.day)) << start << " + " << t;
      ASSERT_DOUBLE_EQ(tt.julian_day, base + start + t - DaysFromCivil(c.year, 1, 1) + 0.5);
    }
  }
}

TEST(JulianConvertTest, EdgeCases) {
  struct Row {
    // The inputs come first; everything from date on is what the record must hold.
    double t, start_day;
    int start_year;
    std::string date;
    double julian_day;
    int day, month, year;
    bool leap;
    double model_time;
    const char *label;
  };
  // Whole years are taken off the sum of t and start_day: 400 + 0.5 - 366 = 34.5, and day 34 after
  // January's 31 is 4 February. A time a hair short of midnight is moved on: 0.99995 becomes day 1
  // with model_time 1.0, while 0.9999 stays, so the limit lies between them. A start of -1 keeps
  // julian_day -1 although the date reads 1 January.
  const std::vector<Row> rows = {
      {0, 0, 2000, "2000-01-01", 0, 1, 1, 2000, true, 0, "first day"},
      {0, 154, 2004, "2004-06-03", 154, 3, 6, 2004, true, 0, "June of a leap year"},
      {0, 59, 2004, "2004-02-29", 59, 29, 2, 2004, true, 0, "leap day"},
      {0, 59, 2001, "2001-03-01", 59, 1, 3, 2001, false, 0, "no leap day"},
      {366, 0, 2000, "2001-01-01", 0, 1, 1, 2001, false, 366, "past a leap year"},
      {0, 365, 2001, "2002-01-01", 0, 1, 1, 2002, false, 0, "start day past the year"},
      {400, 0.5, 2000, "2001-02-04", 34.5, 4, 2, 2001, false, 400, "fraction kept"},
      {397, 3.75, 1999, "2000-02-05", 35.75, 5, 2, 2000, true, 397, "into a leap year"},
      {366, 0, 1999, "2000-01-02", 1, 2, 1, 2000, true, 366, "from a common year"},
      {1, 0, 2000, "2000-01-02", 1, 2, 1, 2000, true, 1, "one day"},
      {0.99995, 0, 2001, "2001-01-02", 1, 2, 1, 2001, false, 1.0, "moved to the next day"},
      {0.9999, 0, 2001, "2001-01-01", 0.9999, 1, 1, 2001, false, 0.9999, "not moved"},
      {0, -1, 2001, "2001-01-01", -1, 1, 1, 2001, false, 0, "negative count stays"},
      {0, 0, 0, "0000-01-01", 0, 1, 1, 0, true, 0, "year 0"},
      {0, 365, 1900, "1901-01-01", 0, 1, 1, 1901, false, 0, "1900 is common"},
      {0, 365, 2100, "2101-01-01", 0, 1, 1, 2101, false, 0, "2100 is common"},
      {0, 365, 2000, "2000-12-31", 365, 31, 12, 2000, true, 0, "2000 is leap"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    const time_struct tt = Convert(r.t, r.start_day, r.start_year);
    EXPECT_EQ(tt.date_string, r.date);
    EXPECT_DOUBLE_EQ(tt.julian_day, r.julian_day);
    EXPECT_EQ(tt.day_of_month, r.day);
    EXPECT_EQ(tt.month, r.month);
    EXPECT_EQ(tt.year, r.year);
    EXPECT_EQ(tt.leap_year, r.leap);
    // Compared exactly, since the time is handed on as given except where it is moved to the next
    // day.
    EXPECT_EQ(tt.model_time, r.model_time);
  }
}

TEST(JulianConvertTest, DayChangedFollowsTheWholeDay) {
  time_struct tt;
  // One record serves the whole sequence. The 1.5 below must report a change though it is no
  // midnight, so the flag cannot come from the fraction alone: 0.75 to 1.5 enters a new day, 1.5
  // to 1.75 does not.
  JulianConvert(0.0, 0.0, 2000, tt);
  EXPECT_TRUE(tt.day_changed);
  JulianConvert(0.75, 0.0, 2000, tt);
  EXPECT_FALSE(tt.day_changed);
  JulianConvert(1.5, 0.0, 2000, tt);
  EXPECT_TRUE(tt.day_changed);
  JulianConvert(1.75, 0.0, 2000, tt);
  EXPECT_FALSE(tt.day_changed);
  JulianConvert(2.0, 0.0, 2000, tt);
  EXPECT_TRUE(tt.day_changed);
}

TEST(JulianConvertTest, FarTimesStayExactAndFinish) {
  // A million years on: the result must still match the calendar.
  const double t = 365254845.0;
  const long long base = DaysFromCivil(2000, 1, 1);
  const Civil c = CivilFromDays(base + static_cast<long long>(t));
  // At this size a double still holds the half day exactly, so julian_day must keep its .5. The
  // time reaches the year 1002033.
  const time_struct tt = Convert(t + 0.5, 0.0, 2000);
  EXPECT_EQ(tt.year, c.year);
  EXPECT_EQ(tt.month, c.month);
  EXPECT_EQ(tt.day_of_month, c.day);
  EXPECT_DOUBLE_EQ(tt.julian_day, base + static_cast<long long>(t) - DaysFromCivil(c.year, 1, 1) + 0.5);

  // Non-finite and absurd times give some record instead of hanging.
  for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                     1e300, -1e300}) {
    SCOPED_TRACE(bad);
    const time_struct odd = Convert(bad, 0.0, 2000);
    // Such times have no true date, so only a month within 1 to 12 is asked for, which keeps it
    // usable as an index.
    EXPECT_GE(odd.month, 1);
    EXPECT_LE(odd.month, 12);
  }
}

// Whole cycles skipped plus the years left, one by one, give the calendar's
// days between the two 1 Januaries, far apart or near, either way.
TEST(SkipYearCyclesTest, CyclesAndTheYearsLeftGiveTheCalendarDays) {
  const int spans[][2] = {{2000, 2000}, {2000, 2399}, {2000, 2400}, {2001, 2402}, {2000, 3210},
                          {2010, 1609}, {1601, 2001}, {-1999998000, 2000}, {2000, -1999998000},
                          {2147483000, -2147483000}};
  for (const auto &span : spans) {
    SCOPED_TRACE(std::to_string(span[0]) + " to " + std::to_string(span[1]));
    // A copy, because SkipYearCycles moves from towards to and returns the days it passed over.
    // From 2000 to 3210, three cycles of 146097 days lead to 3200 and the first loop adds the ten
    // years left.
    int from = span[0];
    const int to = span[1];
    double days = SkipYearCycles(from, to);
    // Subtracts in long long, since the widest span exceeds an int and would overflow had from not
    // moved.
    EXPECT_LT(std::llabs(static_cast<long long>(to) - from), 400);
    // At most one of the two loops runs: the first when from is still short of to, the second when
    // it lies beyond.
    for (int y = from; y < to; y++) { days += IsLeapYear(y) ? 366.0 : 365.0; }
    for (int y = to; y < from; y++) { days -= IsLeapYear(y) ? 366.0 : 365.0; }
    // Exact equality is fair here: the sums are whole numbers near 1.6e12 at most, far below 2^53.
    EXPECT_EQ(days, static_cast<double>(DaysFromCivil(to, 1, 1) - DaysFromCivil(span[0], 1, 1)));
  }
}

TEST(DecDaysToHoursTest, TimeOfDay) {
  struct Row {
    double days;
    std::string text;
  };
  // Only the fraction of the day counts, measured up from the day below, so -0.25 is 18:00.
  // Rounding to hundredths must carry: 59.999 s becomes 00:01:00.00 rather than a 60 in the
  // seconds, and 0.99999999 wraps round to 00:00:00.00.
  const std::vector<Row> rows = {
      {1800.0, "00:00:00.00"},   {37.5, "12:00:00.00"},     {18.25, "06:00:00.00"},
      {37.041667, "01:00:00.03"}, {37.999, "23:58:33.60"},   {37.6293, "15:06:11.52"},
      {0.99999999, "00:00:00.00"}, {0.0, "00:00:00.00"},     {-0.25, "18:00:00.00"},
      {10.0 + 59.999 / 86400.0, "00:01:00.00"},              {10.0 + 3599.999 / 86400.0, "01:00:00.00"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.days);
    EXPECT_EQ(DecDaysToHours(r.days), r.text);
  }
}

TEST(DateStringToTimeStructTest, EdgeCases) {
  struct Row {
    std::string date, time;
    std::string date_string;
    double julian_day;
    int year, month, day;
  };
  // Days and times past their end roll over: 30 February is day 31 + 29 = 60, which is 2 March in
  // 2001 but 1 March in 2004, and 24:00:00 on 31 December opens the next year. Seconds keep three
  // decimals, the rest being cut: 2.0155 is read as 2.015, not rounded to 2.016.
  const std::vector<Row> rows = {
      {"2012-03-27", "12:43:02.01", "2012-03-27", 86 + 12 / 24.0 + 43 / 1440.0 + 2.01 / 86400.0, 2012, 3, 27},
      {"2000-12-31", "12:00:00", "2000-12-31", 365.5, 2000, 12, 31},
      {"1997/12/31", "23:00:00.0000", "1997-12-31", 364 + 23 / 24.0, 1997, 12, 31},
      {"0000/01/01", "23:59:00.0000", "0000-01-01", 23 / 24.0 + 59 / 1440.0, 0, 1, 1},
      {"2001-03-01", "6:00:00", "2001-03-01", 59.25, 2001, 3, 1},
      {"2004-03-01", "00:00:00", "2004-03-01", 60, 2004, 3, 1},
      {"2001-12-31", "24:00:00", "2002-01-01", 0, 2002, 1, 1},
      {"2001-02-30", "00:00:00", "2001-03-02", 60, 2001, 3, 2},
      {"2004-02-30", "00:00:00", "2004-03-01", 60, 2004, 3, 1},
      {"2001-12-32", "00:00:00", "2002-01-01", 0, 2002, 1, 1},
      {"2012-03-27", "12:43:02.0155", "2012-03-27", 86 + 12 / 24.0 + 43 / 1440.0 + 2.015 / 86400.0, 2012, 3,
       27},
      {"2001-01-01", "00:90:00", "2001-01-01", 1.5 / 24.0, 2001, 1, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.date + " " + r.time);
    const time_struct tt = DateStringToTimeStruct(r.date, r.time);
    EXPECT_EQ(tt.date_string, r.date_string);
    // 1e-9 of a day is about 0.09 ms, fine enough to tell 2.015 s from 2.0155 s.
    EXPECT_NEAR(tt.julian_day, r.julian_day, 1e-9);
    EXPECT_EQ(tt.year, r.year);
    EXPECT_EQ(tt.month, r.month);
    EXPECT_EQ(tt.day_of_month, r.day);
    EXPECT_EQ(tt.model_time, 0.0);
    EXPECT_TRUE(tt.day_changed);
  }
  // The reference has seven decimals, so the tolerance is half a unit of the last one.
  EXPECT_NEAR(DateStringToTimeStruct("2012-03-27", "12:43:02.01").julian_day, 86.5298844, 5e-8);
}

TEST(DateStringToTimeStructTest, MatchesGregorianCalendarEveryDay) {
  for (long long n = DaysFromCivil(1899, 1, 1); n <= DaysFromCivil(2101, 12, 31); n++) {
    const Civil c = CivilFromDays(n);
    const std::string text = DateText(c.year, c.month, c.day);
    // 18:00 is exactly 0.75 of a day, and the parsed date must come back as the same text.
    const time_struct tt = DateStringToTimeStruct(text, "18:00:00");
    ASSERT_EQ(tt.date_string, text);
    ASSERT_DOUBLE_EQ(tt.julian_day, n - DaysFromCivil(c.year, 1, 1) + 0.75) << text;
    ASSERT_EQ(tt.leap_year, IsLeapYear(static_cast<int>(c.year))) << text;
  }
}

TEST(DateStringToTimeStructDeathTest, MalformedTextsStop) {
  struct Row {
    std::string date, time, message;
  };
  // The date message ends with the text that was refused, so the rows append it.
  const std::string bad_date = "DateStringToTimeStruct: Invalid date format used: ";
  const std::string bad_time = "DateStringToTimeStruct: Invalid time format used";
  // Several bad dates have the right ten characters but a sign or a blank where a digit belongs,
  // which a lenient number reader would accept. Times of five or six characters get the hourstamp
  // message, whereas seven, as in "6:00:00", are enough. Month 00 counts as a bad date, but 13 and
  // above have a message of their own.
  const std::vector<Row> rows = {
      {"2001-1-01", "00:00:00", bad_date + "2001-1-01"},
      {"", "00:00:00", bad_date},
      {"2001-01-011", "00:00:00", bad_date + "2001-01-011"},
      {"2001-1-01", "00:00", bad_date + "2001-1-01"},  // the date is checked first
      {"2001-01-01", "00:00", "DateStringToTimeStruct: Invalid time format used (hourstamp): 00:00"},
      {"2001-01-01", "1:00:0", "DateStringToTimeStruct: Invalid time format used (hourstamp): 1:00:0"},
      {"2001-13-01", "00:00:00", "DateStringToTimeStruct: Invalid time format used (month>12): 2001-13-01"},
      {"2001-99-01", "00:00:00", "DateStringToTimeStruct: Invalid time format used (month>12): 2001-99-01"},
      {"2001-00-15", "00:00:00", bad_date + "2001-00-15"},
      {"20x1-01-01", "00:00:00", bad_date + "20x1-01-01"},
      {"2001-ab-01", "00:00:00", bad_date + "2001-ab-01"},
      {"2001-01-0x", "00:00:00", bad_date + "2001-01-0x"},
      {"2001-01- 1", "00:00:00", bad_date + "2001-01- 1"},
      {"-001-01-01", "00:00:00", bad_date + "-001-01-01"},
      {"2001--1-01", "00:00:00", bad_date + "2001--1-01"},
      {"yyyy-mm-dd", "00:00:00", bad_date + "yyyy-mm-dd"},
      {"2001-01-01", "00-00-00", bad_time},
      {"2001-01-01", "0:0:0000", bad_time},
      {"2001-01-01", "aa:00:00", bad_time},
      {"2001-01-01", "-1:00:00", bad_time},
      {"2001-01-01", "12:bb:00", bad_time},
      {"2001-01-01", "12:-5:00", bad_time},
      {"2001-01-01", "12:00:cc", bad_time},
      {"2001-01-01", "12:00:-5", bad_time},
      {"2001-01-01", "12:00:0.5.", bad_time},
      {"2001-01-01", "12:00:..", bad_time},
      {"2001-01-01", "12:00:00:00", bad_time},
      {"2001-01-01", "hh:mm:ss", bad_time},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE("'" + r.date + "' '" + r.time + "'");
    // Built inside the loop, so each row has its own and it is gone before the next row starts.
    ScopedOutputDir dir;
    EXPECT_STOPS_WITH(dir, DateStringToTimeStruct(r.date, r.time), r.message);
  }
}

TEST(GetCurrentTimeTest, LocalWallClock) {
  auto clock_text = [] {
    const std::time_t now = std::time(nullptr);
    char text[64];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return std::string(text);
  };
  // The clock may tick during the call, so it is read on both sides: with 10:00:00 before and
  // 10:00:01 after, either stamp is right.
  const std::string before = clock_text();
  const std::string stamp = GetCurrentTime();
  const std::string after = clock_text();
  EXPECT_TRUE(stamp == before || stamp == after) << stamp;
}

TEST(InterpolateMoTest, MonthlyMethods) {
  // Each value is its month's number, so a result reads as a place in the year: 4.5 is halfway
  // from April to May.
  const double values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  struct Row {
    monthly_interp_method method;
    std::string date;
    double expected;
  };
  // The linear methods differ in the day on which a month's own value holds: its start, the 21st
  // or its middle. Steps before that day are measured in the previous month's length, later ones
  // in the current month's. February 2004 has its middle at 14.5, so the 14th gives 2 - 0.5 / 31
  // and the 15th 2 + 0.5 / 29. December runs on into January: 1 January under the 21st rule is 12
  // - 11 * 11 / 31.
  const std::vector<Row> rows = {
      {MONTHINT_UNIFORM, "2001-04-01", 4},
      {MONTHINT_UNIFORM, "2001-04-30", 4},
      {MONTHINT_UNIFORM, "2001-12-31", 12},
      {MONTHINT_LINEAR_FOM, "2001-01-01", 1 + 1 / 31.0},
      {MONTHINT_LINEAR_FOM, "2001-01-31", 2},
      {MONTHINT_LINEAR_FOM, "2001-12-31", 1},
      {MONTHINT_LINEAR_FOM, "2004-02-29", 3},
      {MONTHINT_LINEAR_21, "2001-03-21", 3},
      {MONTHINT_LINEAR_21, "2001-03-22", 3 + 1 / 31.0},
      {MONTHINT_LINEAR_21, "2001-01-01", 12 + (1 - 12) * (1 + 31 - 21) / 31.0},
      {MONTHINT_LINEAR_MID, "2001-01-31", 1.5},
      {MONTHINT_LINEAR_MID, "2001-04-30", 4.5},
      {MONTHINT_LINEAR_MID, "2004-03-01", 2.5},
      {MONTHINT_LINEAR_MID, "2004-02-14", 2 - 0.5 / 31},
      {MONTHINT_LINEAR_MID, "2004-02-15", 2 + 0.5 / 29},
      {MONTHINT_LINEAR_MID, "2001-12-31", 12 + (1 - 12) * 15.5 / 31},
  };
  optStruct opts;
  for (const Row &r : rows) {
    SCOPED_TRACE(std::to_string(r.method) + " " + r.date);
    opts.month_interp = r.method;
    const time_struct tt = DateStringToTimeStruct(r.date, "00:00:00");
    EXPECT_NEAR(InterpolateMo(values, tt, opts), r.expected, 1e-12);
    // The time of day does not change the value.
    const time_struct late = DateStringToTimeStruct(r.date, "23:00:00");
    EXPECT_NEAR(InterpolateMo(values, late, opts), r.expected, 1e-12);
  }
}

TEST(InterpolateMoDeathTest, RecordWithoutMonthStops) {
  const double values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  optStruct opts;
  ScopedOutputDir dir;
  // No converter has filled this record. Its month would pick among twelve values, so the call has
  // to stop rather than read outside them.
  const time_struct empty;
  EXPECT_STOPS_WITH(dir, InterpolateMo(values, empty, opts), "InterpolateMo: invalid month in time record");
}
