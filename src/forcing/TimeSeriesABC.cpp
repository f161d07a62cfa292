/*
 * Gives a series its identity, its fatal message for data that do not cover the run, and the day
 * count between years that aligns it with the model. The derived class finds the gap and passes
 * both spans as start and length; they are reported as calendar dates.
 */
#include "forcing/TimeSeriesABC.h"

#include "foundation/DateTime.h"

CTimeSeriesABC::CTimeSeriesABC(ts_type type, const std::string &name, const std::string &tag,
                               const std::string &filename)
    : series_type(type), series_name(name), series_tag(tag), source_filename(filename) {}

// The filename is left empty, but place and owner carry over, so a coverage stop on the copy still
// reports them.
CTimeSeriesABC::CTimeSeriesABC(const std::string &name, const CTimeSeriesABC &t)
    : series_type(t.series_type),
      series_name(name),
      series_tag(t.series_tag),
      source_filename(),
      series_place(t.series_place),
      series_owner(t.series_owner) {}

namespace {
std::string DateText(double start_day, int start_year, double days_after) {
  time_struct tt;
  JulianConvert(days_after, start_day, start_year, tt);
  return tt.date_string + " " + DecDaysToHours(tt.julian_day);
}
}  // namespace

void CTimeSeriesABC::StopForCoverage(const std::string &message, double data_day, int data_year,
                                     double data_days, double run_day, int run_year, double run_days) const {
  const std::string of = series_owner.empty() ? "" : " of " + series_owner;
  // Named so that it outlives the ExitGracefully call; an unnamed temporary would end on this
  // line.
  const ScopedCommandPlace at(series_place);
  ExitGracefully(message + ": series " + series_name + of + " has data from " +
                     DateText(data_day, data_year, 0.0) + " to " + DateText(data_day, data_year, data_days) +
                     "; the run needs it from " + DateText(run_day, run_year, 0.0) + " to " +
                     DateText(run_day, run_year, run_days),
                 EXIT_BAD_INPUT);
}

double CTimeSeriesABC::DaysBetweenYearStarts(int from_year, int to_year) {
  double days = SkipYearCycles(from_year, to_year);
  for (int y = from_year; y < to_year; y++) {
    days += IsLeapYear(y) ? 366.0 : 365.0;
  }
  // Backward spans count negative: 2001 to 2000 crosses leap year 2000 and gives -366.
  for (int y = to_year; y < from_year; y++) {
    days -= IsLeapYear(y) ? 366.0 : 365.0;
  }
  return days;
}
