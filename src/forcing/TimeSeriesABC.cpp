#include "forcing/TimeSeriesABC.h"

#include "foundation/DateTime.h"

CTimeSeriesABC::CTimeSeriesABC(ts_type type, const std::string &name, const std::string &tag,
                               const std::string &filename)
    : series_type(type), series_name(name), series_tag(tag), source_filename(filename) {}

CTimeSeriesABC::CTimeSeriesABC(const std::string &name, const CTimeSeriesABC &t)
    : series_type(t.series_type), series_name(name), series_tag(t.series_tag), source_filename() {}

double CTimeSeriesABC::DaysBetweenYearStarts(int from_year, int to_year) {
  double days = 0.0;
  for (int y = from_year; y < to_year; y++) {
    days += IsLeapYear(y) ? 366.0 : 365.0;
  }
  for (int y = to_year; y < from_year; y++) {
    days -= IsLeapYear(y) ? 366.0 : 365.0;
  }
  return days;
}
