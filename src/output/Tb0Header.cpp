/*
 * Writes the opening and closing lines of a tb0 header and formats the time values that go between
 * them. The caller writes its own keyword and column lines after the opening block and before the
 * end lines.
 */
#include "output/Tb0Header.h"

#include <cmath>
#include <cstdio>

#include "foundation/DateTime.h"
#include "foundation/Options.h"

namespace {
// Fills the key with blanks up to width; a key already that long gets one blank, so key and value
// never run together.
std::string Padded(const std::string &key, int width) {
  return key.size() >= static_cast<size_t>(width) ? key + " " : key + std::string(width - key.size(), ' ');
}
}  // namespace

void WriteTb0OpeningBlock(std::ostream &out, const optStruct &Options, int run_name_column) {
  out << std::string(73, '#') << "\n";
  out << ":FileType tb0 ASCII EnSim 1.0" << "\n";
  out << "#" << "\n";
  out << Padded(":Application", 15) << "Jendo" << "\n";
  out << Padded(":Version", 15) << Options.version << "\n";
  out << Padded(":CreationDate", 15) << GetCurrentTime() << "\n";
  out << "#" << "\n";
  out << "#" << std::string(72, '-') << "\n";
  out << "#" << "\n";
  out << Padded(":RunName", run_name_column) << Options.run_name << std::endl;
}

std::string Tb0TimeStamp(double t, const optStruct &Options) {
  time_struct tt;
  JulianConvert(t, Options.julian_start_day, Options.julian_start_year, tt);
  return tt.date_string + " " + DecDaysToHours(tt.julian_day);
}

// Splits the days into whole hours, whole minutes and remaining seconds. Hours are not wrapped at
// 24, so 1.5 days gives 36:00:00.00.
std::string Tb0Duration(double days) {
  if (!std::isfinite(days)) { days = 0.0; }  // no step of the run is endless; keeps the cast defined
  const double hours = days * 24.0;
  const double mins = (hours - std::floor(hours)) * 60.0;
  double secs = (mins - std::floor(mins)) * 60.0;
  long hr = static_cast<long>(std::floor(hours));
  int min = static_cast<int>(std::floor(mins));
  // Rounding can leave 8 hours as 7 h 59 min 59.999 s; the carry makes it 08:00:00.00. Seconds
  // must carry before minutes, since they can raise the minutes to 60.
  if (secs >= 59.995) {  // would print as 60.00
    min++;
    secs = 0.0;
  }
  if (min == 60) {
    hr++;
    min = 0;
  }
  char text[48];
  std::snprintf(text, sizeof(text), "%2.2ld:%2.2d:%05.2f", hr, min, secs);
  return text;
}

void WriteTb0HeaderEnd(std::ostream &out) {
  out << ":EndColumnMetaData" << "\n";
  // The flush pushes the header out, so a failed write shows in the stream state when the caller
  // checks it.
  out << ":EndHeader" << std::endl;
}
