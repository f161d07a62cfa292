// Reader of EnSim tb0 forcing files: a header closed by :EndHeader, then one
// row per interval with one number per :ColumnName.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "forcing/TimeSeries.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Parser.h"
#include "foundation/TextConversions.h"

namespace {

std::string LineText(const CParser &p) {
  return "line " + std::to_string(p.GetLineNumber()) + " of file " + p.GetFilename();
}

// A header command without the words it needs has nothing to take: stop,
// naming the line.
void RequireWords(const CParser &p, int Len, int needed, const std::string &command) {
  // Len and needed both count the command itself, so :StartTime with its date and time passes 3
  // and the message asks for 2 words.
  if (Len < needed) {
    ExitGracefully("ParseEnsimTb0: " + command + " needs " + std::to_string(needed - 1) + " word" +
                       (needed > 2 ? "s" : "") + " after it (" + LineText(p) + ")",
                   EXIT_BAD_INPUT);
  }
}

bool IsIgnoredHeaderCommand(const std::string &w) {
  static const char *const ignored[] = {":FileType",   ":Application",     ":Version",
                                        ":WrittenBy",  ":CreationDate",    ":ColumnMetaData",
                                        ":EndColumnMetaData", ":ColumnUnits", ":ColumnType", ":ColumnFormat"};
  for (const char *c : ignored) {
    if (w == c) { return true; }
  }
  return false;
}

}  // namespace

// Works in three stages: count the line feeds, read the header up to :EndHeader, then collect the
// rows column by column; the series are made only once all rows are in. The header can write up to
// MAX_MULTIDATA entries of aTypes, so the caller's array must have that much room.
std::vector<std::unique_ptr<CTimeSeries>> CTimeSeries::ParseEnsimTb0(const std::string &filename, int &nSeries,
                                                                     forcing_type *aTypes) {
  std::vector<std::unique_ptr<CTimeSeries>> series;
  std::ifstream in;
  if (!OpenInputFile(in, filename)) {
    ExitGracefully("ERROR opening file: " + filename, EXIT_BAD_INPUT);
    return series;
  }
  // Line feeds bound the number of rows, so each column is allocated once;
  // a pipe can be read only once, so its columns grow as they are read.
  long long line_feeds = 0;
  // The overload with an error code returns false instead of throwing; line_feeds then stays 0 and
  // the columns simply grow.
  std::error_code ec;
  if (std::filesystem::is_regular_file(filename, ec)) {
    std::ifstream raw(filename, std::ios::binary);
    for (std::istreambuf_iterator<char> it(raw), end; it != end; ++it) {
      if (*it == '\n') { line_feeds++; }
    }
  }

  CParser p(in, filename, 0);
  // These four values stand if the header lacks the matching command.
  double start_day = 0.0;  // Julian day
  int start_year = 1900;
  double interval = 1.0;   // d
  bool period_ending = false;
  nSeries = 0;

  std::vector<std::string> s;
  int Len = 0;
  bool header_ended = false;
  while (!header_ended) {
    if (p.Tokenize(s, Len)) {  // no :EndHeader: no series, and the caller stops
      nSeries = 0;
      return series;
    }
    // The test of Len comes first, since a line without words has no s[0] to look at.
    if (Len == 0 || s[0][0] == '#' || IsIgnoredHeaderCommand(s[0])) { continue; }
    if (s[0] == ":Format") {
      RequireWords(p, Len, 2, ":Format");
      period_ending = (s[1] == "PeriodEnding");
    } else if (s[0] == ":StartTime") {
      RequireWords(p, Len, 3, ":StartTime");
      // Checks only the length and the first separator, so 2002-10-01 and 2002/10/01 both pass.
      const bool date_shape = s[1].size() == 10 && (s[1][4] == '/' || s[1][4] == '-');
      ExitGracefullyIf(!date_shape, "ParseEnsimTb0: Bad date format: " + s[1], EXIT_BAD_INPUT);
      const time_struct tt = DateStringToTimeStruct(s[1], s[2]);
      start_day = tt.julian_day;
      start_year = tt.year;
    } else if (s[0] == ":DeltaT") {
      RequireWords(p, Len, 2, ":DeltaT");
      const std::string &w = s[1];
      // Accepts a colon after one or two characters, as in 1:00:00 or 06:00:00.
      const bool duration_shape = w.size() >= 2 && (w[1] == ':' || (w.size() > 2 && w[2] == ':'));
      ExitGracefullyIf(!duration_shape, "ParseEnsimTb0: Bad DeltaT format: " + w, EXIT_BAD_INPUT);
      // The duration is read as a time of day on 1 January, so the Julian day is the bare fraction
      // of a day: 06:00:00 gives 0.25.
      interval = DateStringToTimeStruct("0000-01-01", w).julian_day;
    } else if (s[0] == ":ColumnName") {
      // Must precede the loop, which writes one entry of aTypes per name.
      ExitGracefullyIf(Len - 1 > MAX_MULTIDATA,
                       "CTimeSeries::ParseMultiple : exceeded max number of time series in MultiData command",
                       EXIT_BAD_INPUT);
      for (int i = 1; i < Len; i++) {
        const forcing_type type = GetForcingTypeFromString(s[i]);
        ExitGracefullyIf(type == FORCING_UNRECOGNIZED,
                         "CTimeSeries::ParseEnsimtb0 : unrecognized time series type in MultiData command",
                         EXIT_BAD_INPUT);
        aTypes[i - 1] = type;
      }
      // A later :ColumnName line replaces the types and the count of an earlier one.
      nSeries = Len - 1;
    } else if (s[0] == ":EndHeader") {
      header_ended = true;
    }
  }

  const long long capacity = line_feeds - p.GetLineNumber() + 1;
  std::vector<std::vector<double>> columns(static_cast<size_t>(nSeries));
  // When no line feeds were counted the capacity can be negative, and the cast would turn that
  // into a huge size; hence the floor of 0.
  for (std::vector<double> &c : columns) { c.reserve(static_cast<size_t>(std::max(capacity, 0LL))); }
  std::vector<std::string> meaning;  // of each column's values
  for (int i = 0; i < nSeries; i++) {
    meaning.push_back("A value of time series " + ForcingToString(aTypes[i]));
  }
  int rows = 0;
  while (!p.Tokenize(s, Len)) {
    // Every row must fill all columns, which keeps them equally long and lets the loop index
    // meaning and columns by word. A row with no words stops here too, unless nSeries is 0.
    if (Len != nSeries) {
      std::cout << "measurement " << rows << " of " << capacity << std::endl;
      ExitGracefully("CTimeSeries:ParseMultiple: wrong number of columns in Ensim tb0 data", EXIT_BAD_INPUT);
    }
    for (int j = 0; j < Len; j++) {
      double v;
      const WordNumber kind = NumberOfWord(s[j], v);
      if (kind != WordNumber::FINITE) {  // the place read is the .jdt line that names this file
        NoteRefusedWord(kind, s[j], meaning[static_cast<size_t>(j)] + " (" + LineText(p) + ")");
      }
      columns[static_cast<size_t>(j)].push_back(v);
    }
    rows++;
  }

  if (period_ending) {
    // A period-ending stamp marks the end of the first interval, so the series starts one interval
    // earlier. From day 0 of 2001 with a 1 d interval, start_day becomes -1, the year 2000, and
    // the day -1 + 366 = 365. The year is lowered first because the length of the earlier year is
    // what must be added.
    start_day -= interval;
    if (start_day < 0.0) {
      start_year--;
      start_day += IsLeapYear(start_year) ? 366.0 : 365.0;
    }
  }
  for (int i = 0; i < nSeries; i++) {
    series.push_back(std::make_unique<CTimeSeries>(ForcingToString(aTypes[i]), "", filename, start_day,
                                                   start_year, interval, columns[static_cast<size_t>(i)], true));
  }
  return series;
}
