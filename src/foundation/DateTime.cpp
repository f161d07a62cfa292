/*
 * Converts between model time, calendar dates and clock text, and interpolates monthly values to a
 * day. JulianConvert is the centre: it turns a start date and an elapsed time into a full time
 * record, and DateStringToTimeStruct uses it with no elapsed time to bring a parsed date into its
 * proper year. Days of the year count from 0, while months and days of the month count from 1. A
 * time record carries state from call to call, since its previous model time decides whether a new
 * day has begun.
 */
#include "foundation/DateTime.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"

const double DAYS_PER_MONTH[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {
// Month lengths of a common year for the calendar steps (InterpolateMo alone
// reads DAYS_PER_MONTH).
const int MONTH_LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// 400 * 365 + 97 = 146097.
const double DAYS_PER_400_YEARS = 146097.0;  // every 400 Gregorian years hold 97 leap years

int YearLength(int year) { return IsLeapYear(year) ? 366 : 365; }

// A day count cast to int without undefined behaviour for absurd values.
int ToInt(double v) {
  if (std::isnan(v)) { return 0; }
  if (v <= static_cast<double>(INT_MIN)) { return INT_MIN; }
  if (v >= static_cast<double>(INT_MAX)) { return INT_MAX; }
  return static_cast<int>(v);
}

// Runs vsnprintf twice, first to learn the length and then to write. The first run uses up its
// argument list, so the second needs the copy taken beforehand.
std::string Format(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string out(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) { std::vsnprintf(&out[0], out.size() + 1, fmt, again); }
  va_end(again);
  return out;
}

bool AllDigits(const std::string &s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits with at most one decimal point, at least one digit.
bool IsDecimalSeconds(const std::string &s) {
  int points = 0;
  int digits = 0;
  for (char c : s) {
    if (c == '.') {
      points++;
    } else if (c >= '0' && c <= '9') {
      digits++;
    } else {
      return false;
    }
  }
  return digits > 0 && points <= 1;
}
}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Moves from_year toward to_year by whole 400-year cycles and returns the days skipped, leaving
// less than 400 years to count one by one. From 2000 to 2850 it returns 292194 and leaves
// from_year at 2800; from 2000 to 1500 it returns -146097 and leaves 1600. The difference is taken
// in long long so that it cannot overflow.
double SkipYearCycles(int &from_year, int to_year) {
  const long long cycles = (static_cast<long long>(to_year) - from_year) / 400;  // toward zero
  from_year = static_cast<int>(from_year + 400 * cycles);
  return static_cast<double>(cycles) * DAYS_PER_400_YEARS;
}

void JulianConvert(double model_time, double start_day, int start_year, time_struct &tt) {
  double t = model_time;
  // Summed time steps can fall just short of a whole day. A time of 2.99995 is taken as 3, so the
  // date changes at the step where it is due.
  if (t - std::floor(t) > 0.9999) { t = std::floor(t + 0.0001); }

  double dday = start_day + t;
  int year = start_year;

  if (std::isfinite(dday)) {
    // Whole 400-year cycles first: the same result as year by year, in bounded
    // time, and the year never passes the int range.
    const double cycles = std::floor(dday / DAYS_PER_400_YEARS);
    // Limits the skip so that the year still fits an int after the multiplication.
    const double max_cycles = std::floor((static_cast<double>(INT_MAX) - 400.0 - year) / 400.0);
    const double skip = std::min(cycles, max_cycles);
    if (skip >= 1.0) {
      dday -= skip * DAYS_PER_400_YEARS;
      year = static_cast<int>(year + 400.0 * skip);
    }
    // Carries the day into the year it belongs to: day 364 of 2001 plus 2 days is 366, which
    // becomes day 1 of 2002.
    while (dday >= YearLength(year) && year < INT_MAX) {
      dday -= YearLength(year);
      year++;
    }
  }

  int month = 1;
  int month_length = MONTH_LENGTHS[0];
  int sum = month_length;
  // sum is the first day after the current month, and it stops growing once the day lies before
  // it. Day 59 of 2001 passes 31 and 59 and lands in March; in a leap year February ends at 60, so
  // day 59 stays in February.
  for (int k = 1; k < 12; k++) {
    if (dday >= sum) {
      month++;
      month_length = MONTH_LENGTHS[k] + ((k == 1 && IsLeapYear(year)) ? 1 : 0);
      sum += month_length;
    }
  }
  const double into_month = dday - sum + month_length;

  // Must come before the next line, because it compares the new time with the model time still
  // held from the previous call.
  tt.day_changed = (t <= 1e-12) || (std::trunc(t) > std::trunc(tt.model_time));
  tt.model_time = t;
  tt.julian_day = dday;
  // The small addition lifts an exact midnight to the day it begins: 0 days into the month gives
  // 1, and 28 gives 29.
  tt.day_of_month = ToInt(std::ceil(into_month + 1e-12));
  if (tt.day_of_month == 0) { tt.day_of_month = 1; }
  tt.month = month;
  tt.year = year;
  tt.date_string = Format("%4.4d-%2.2i-%2.2d", tt.year, tt.month, tt.day_of_month);
  tt.leap_year = IsLeapYear(year);
}

std::string DecDaysToHours(double dec_date) {
  const double hours = (dec_date - std::floor(dec_date)) * 24.0;
  const double mins = (hours - std::floor(hours)) * 60.0;
  double secs = (mins - std::floor(mins)) * 60.0;
  int hr = ToInt(std::floor(hours));
  int min = ToInt(std::floor(mins));
  // Rounding up is carried from seconds to minutes to hours. A fraction of 0.99999999 would be
  // 23:59:59.999 and is printed as 00:00:00.00; the date is not part of the result, so the caller
  // sees no change of day.
  if (secs >= 59.995) {  // would print as 60.00
    min++;
    secs = 0.0;
  }
  if (min == 60) {
    hr++;
    min = 0;
  }
  if (hr == 24) { hr = 0; }
  return Format("%2.2d:%2.2d:%05.2f", hr, min, secs);
}

// Reads the fields at fixed positions and stops the run on bad input. The result has model time 0
// and day_changed set, as follows from converting with no elapsed time.
time_struct DateStringToTimeStruct(std::string sDate, std::string sTime) {
  if (sDate.length() != 10) {
    ExitGracefully("DateStringToTimeStruct: Invalid date format used: " + sDate, EXIT_BAD_INPUT);
  }
  if (sTime.length() < 7) {
    ExitGracefully("DateStringToTimeStruct: Invalid time format used (hourstamp): " + sTime, EXIT_BAD_INPUT);
  }

  // The separators at 4 and 7 are not looked at: 1997/12/31 is a valid date.
  const std::string year_text = sDate.substr(0, 4);
  const std::string month_text = sDate.substr(5, 2);
  const std::string day_text = sDate.substr(8, 2);
  if (!AllDigits(year_text) || !AllDigits(month_text) || !AllDigits(day_text)) {
    ExitGracefully("DateStringToTimeStruct: Invalid date format used: " + sDate, EXIT_BAD_INPUT);
  }
  const int year = s_to_i(year_text);
  const int month = s_to_i(month_text);
  const int day = s_to_i(day_text);
  if (month > 12) {
    ExitGracefully("DateStringToTimeStruct: Invalid time format used (month>12): " + sDate, EXIT_BAD_INPUT);
  }
  if (month < 1) {
    ExitGracefully("DateStringToTimeStruct: Invalid date format used: " + sDate, EXIT_BAD_INPUT);
  }

  // A day past the month's end runs on into the next month.
  double jday = day - 1;
  // Gives the 0-based day of the year: 2004-03-01 is 0 + 31 + 28, plus 1 for the leap day, which
  // is 60.
  for (int k = 0; k < month - 1; k++) { jday += MONTH_LENGTHS[k]; }
  if (IsLeapYear(year) && month > 2) { jday += 1; }

  // Pads a one-digit hour, so that 0:00:00 becomes 00:00:00 and the positions used below hold. The
  // length check above ensures that these characters exist.
  if (sTime[1] == ':') { sTime = "0" + sTime; }
  if (sTime[2] != ':' || sTime[5] != ':') {
    ExitGracefully("DateStringToTimeStruct: Invalid time format used", EXIT_BAD_INPUT);
  }
  const std::string hour_text = sTime.substr(0, 2);
  const std::string min_text = sTime.substr(3, 2);
  const std::string sec_text = sTime.substr(6, 6);
  if (!AllDigits(hour_text) || !AllDigits(min_text) || !IsDecimalSeconds(sec_text)) {
    ExitGracefully("DateStringToTimeStruct: Invalid time format used", EXIT_BAD_INPUT);
  }
  // Hours and minutes have no upper limit: 24:00:00 is midnight of the next day.
  jday += s_to_i(hour_text) / 24.0;
  jday += s_to_i(min_text) / 24.0 / 60.0;
  jday += s_to_d(sec_text) / 86400.0;

  time_struct tt;
  // Moves a day past the year's end into the next year: 2001-12-31 24:00:00 is day 364 + 1 = 365,
  // which becomes day 0 of 2002.
  JulianConvert(0.0, jday, year, tt);
  return tt;
}

std::string GetCurrentTime() {
  const std::time_t now = std::time(nullptr);
  const std::tm *local = std::localtime(&now);
  if (local == nullptr) { return Format("%4i-%02i-%02i %02i:%02i:%02i", 0, 0, 0, 0, 0, 0); }
  return Format("%4i-%02i-%02i %02i:%02i:%02i", local->tm_year + 1900, local->tm_mon + 1, local->tm_mday,
                local->tm_hour, local->tm_min, local->tm_sec);
}

// Weights the values of two neighbouring months by the day of the month. The methods differ in the
// day on which a month's own value holds in full.
double InterpolateMo(const double aVal[12], const time_struct &tt, const optStruct &Options) {
  if (tt.month < 1 || tt.month > 12) {
    ExitGracefully("InterpolateMo: invalid month in time record", EXIT_RUNTIME_FAULT);
    return 0.0;
  }
  const int mon = tt.month - 1;  // 0-based
  const int next = (mon + 1) % 12;
  // Adding 11 instead of subtracting 1 keeps the index from going negative: January (0) gives
  // December (11).
  const int prev = (mon + 11) % 12;
  const double day = tt.day_of_month;
  auto length = [&tt](int k) { return DAYS_PER_MONTH[k] + ((k == 1 && IsLeapYear(tt.year)) ? 1.0 : 0.0); };

  switch (Options.month_interp) {
    case MONTHINT_UNIFORM:
      return aVal[mon];
    case MONTHINT_LINEAR_FOM: {
      // On day 15 of a 30-day month both values count half; on the last day the weight is 0 and
      // the next month's value holds in full.
      const double wt = 1.0 - day / length(mon);
      return wt * aVal[mon] + (1.0 - wt) * aVal[next];
    }
    case MONTHINT_LINEAR_21:
    case MONTHINT_LINEAR_MID: {
      double anchor = 21.0;
      if (Options.month_interp == MONTHINT_LINEAR_MID) {
        // Half the month's length, so 15.5 for January and 14.5 for February of a leap year.
        anchor = 0.5 * DAYS_PER_MONTH[mon] + ((mon == 1 && IsLeapYear(tt.year)) ? 0.5 : 0.0);
      }
      // The earlier anchor is taken one length of the earlier month back.
      if (anchor >= day) {
        // With the anchor at 21, a previous month of 30 days and day 6, the weight is 1 - 15 / 30
        // = 0.5. On the anchor day itself it is 0, so this month's value holds in full and the
        // formula below continues from there without a jump.
        const double wt = 1.0 - (day + length(prev) - anchor) / length(prev);
        return wt * aVal[prev] + (1.0 - wt) * aVal[mon];
      }
      const double wt = 1.0 - (day - anchor) / length(mon);
      return wt * aVal[mon] + (1.0 - wt) * aVal[next];
    }
  }
  // Reached only when the method matches none of the cases, since each of them returns.
  ExitGracefully("InterpolateMo: invalid monthly interpolation method", EXIT_RUNTIME_FAULT);
  return 0.0;
}
