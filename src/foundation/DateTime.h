// Dates and times. The model counts days; the calendar is a year and a
// 0-based day of that year with a fraction ("Julian day": 1 Jan 00:00 is 0.0).
#pragma once

#include <string>

struct optStruct;

struct time_struct {
  std::string date_string;  // yyyy-mm-dd
  double model_time = 0.0;  // d since the start of the simulation
  double julian_day = 0.0;  // 0-based day of the year, with fraction
  int day_of_month = 0;     // 1-31
  int month = 0;            // 1-12
  int year = 0;
  bool leap_year = false;
  bool day_changed = false;  // this record starts a new day
};

extern const double DAYS_PER_MONTH[12];

bool IsLeapYear(int year);
// The days of the whole 400-year cycles (146097 days each) from from_year
// towards to_year, negative when to_year is earlier; from_year moves on by
// them, so that the years left to count one by one are fewer than 400.
double SkipYearCycles(int &from_year, int to_year);
void JulianConvert(double model_time, double start_day, int start_year, time_struct &tt);
std::string DecDaysToHours(double dec_date);
time_struct DateStringToTimeStruct(std::string sDate, std::string sTime);
std::string GetCurrentTime();
double InterpolateMo(const double aVal[12], const time_struct &tt, const optStruct &Options);
