// The cells every csv row of the standard files begins with, and the end of
// a row: model time in days, the date (yyyy-mm-dd) and the time of day
// (hh:mm:ss.ss), then a flushed line end.
#pragma once

#include <ostream>
#include <string>

#include "foundation/DateTime.h"

inline void WriteTimeCells(std::ostream &out, const time_struct &tt, const std::string &hour) {
  out << tt.model_time << ',' << tt.date_string << ',' << hour;
}

inline void EndRow(std::ostream &out) { out << std::endl; }
