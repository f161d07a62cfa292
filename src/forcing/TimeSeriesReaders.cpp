// Readers of the data blocks of the time-series and class-properties files.
// Each reads the body of its block, up to and including the closing line, so
// that the caller's next read meets the next command.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <new>
#include <vector>

#include "forcing/IrregularTimeSeries.h"
#include "forcing/TimeSeries.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Parser.h"
#include "foundation/TextConversions.h"

namespace {

// Room reserved before reading: a count mistyped in a header must not claim
// memory the block does not hold; the arrays grow past it as values arrive.
constexpr int RESERVE_LIMIT = 1 << 16;

// Both header forms are brought to this one shape, so the readers below need not know which was
// used. The count is kept as read, zero or negative included; each reader of a regular block
// checks it before it reserves room or reads values.
struct BlockHeader {
  double start_day = 0.0;  // Julian day of the first value, with fraction
  int start_year = 0;
  double interval = 0.0;   // d
  int count = 0;           // values, or rows
};

// Looks only at the length and the fifth character, which is enough to tell 2002-10-01 from a
// plain number such as 365 or 273.0. The digits and ranges of the date are checked later, in
// DateStringToTimeStruct.
bool IsDateWord(const std::string &w) { return w.size() == 10 && (w[4] == '/' || w[4] == '-'); }

std::string LineText(const CParser *p) {
  return "line " + std::to_string(p->GetLineNumber()) + " of file " + p->GetFilename();
}

// What the words of a block stand for, in the messages of a word that is no
// finite number: "time series PRECIP" and the like.
std::string SeriesText(const std::string &name, const std::string &tag) {
  return "time series " + name + (tag.empty() ? "" : " " + tag);
}

// Header line of a regular block, dated or legacy form. A header without its
// four words has no start, interval or count to go on with: the run stops.
BlockHeader ReadHeader(CParser *p, const std::string &reader, bool report_length, const std::string &series) {
  // Tokenize returns true when the file has no further line, so a true result here, and in the
  // readers below, means the block was cut short.
  std::vector<std::string> s;
  int Len = 0;
  if (p->Tokenize(s, Len)) {
    ExitGracefully(reader + ": file " + p->GetFilename() + " ends before the header line of a time series",
                   EXIT_BAD_INPUT);
  }
  if (Len < 4) {
    p->ImproperFormat(s);
    if (report_length) { std::cout << "Length:" << Len << std::endl; }
    ExitGracefully(reader + ": the header line (" + LineText(p) +
                       ") needs four words: date, time, interval and number of values, or number of "
                       "values, start day, start year and interval",
                   EXIT_BAD_INPUT);
  }
  BlockHeader h;
  // The two forms hold the same four facts in a different order. For example "2002-10-01 00:00:00
  // 1.0 365" and "365 273.0 2002 1.0" both give start day 273 of 2002, a 1-day interval and 365
  // values.
  if (IsDateWord(s[0])) {
    const time_struct tt = DateStringToTimeStruct(s[0], s[1]);
    h.start_day = tt.julian_day;
    h.start_year = tt.year;
    h.interval = FiniteValue(s[2], "The interval of " + series);
    h.count = FiniteInteger(s[3], "The number of values of " + series);
  } else {
    h.count = FiniteInteger(s[0], "The number of values of " + series);
    h.start_day = FiniteValue(s[1], "The start day of " + series);
    h.start_year = FiniteInteger(s[2], "The start year of " + series);
    h.interval = FiniteValue(s[3], "The interval of " + series);
  }
  return h;
}

// ValueOrNote still hands back 0.0 after this call, so if control returns, the number of values
// read stays in step with the number of words.
void NoteNonNumeric(const CParser *p) {
  ExitGracefully("Non-numeric value found in time series (line " + std::to_string(p->GetLineNumber()) +
                     " of file " + p->GetFilename() + ")",
                 EXIT_BAD_INPUT_NOTED);
}

// One conversion tells both the value and whether the word is a number (a
// word of no number reads 0, as s_to_d gives it): these loops read millions.
double ValueOrNote(const std::string &word, const CParser *p, const std::string &meaning) {
  const char *start = word.c_str();
  char *end = nullptr;
  const double v = std::strtod(start, &end);
  // strtod leaves end at the start of the word only when it could convert nothing, so this test
  // tells a word without a number from a true zero.
  if (end == start) {
    NoteNonNumeric(p);
    return 0.0;
  }
  // strtod also accepts words such as "inf" and "nan", and turns an overflowing number into
  // infinity. These pass the test above and are caught here, before they can enter a series.
  if (!std::isfinite(v)) {
    NoteNonFinite(word, meaning);
    return 0.0;
  }
  return v;
}

// Reserves at most 65536 places, whatever the header claims. The count must be positive: a
// negative one would become a huge size_t in the cast, which is why both callers stop on a count
// of zero or less first.
void ReserveValues(std::vector<double> &v, int count) {
  try {
    v.reserve(static_cast<size_t>(std::min(count, RESERVE_LIMIT)));
  } catch (const std::bad_alloc &) { ExitGracefully("CTimeSeries::Parse", EXIT_NO_MEMORY); }
}

}  // namespace

// Reads the header, then as many values as it announces, then one closing line. The values may be
// laid out over the lines in any way, because values are counted and not lines.
std::unique_ptr<CTimeSeries> CTimeSeries::Parse(CParser *p, bool is_pulse, const std::string &name,
                                                const std::string &tag, bool shift_to_period_ending) {
  const std::string series = SeriesText(name, tag);
  BlockHeader h = ReadHeader(p, "CTimeSeries::Parse", true, series);
  ExitGracefullyIf(h.count <= 0, "CTimeSeries: Constructor: no entries in time series", EXIT_BAD_INPUT);

  // Moves the stamp one interval later. A daily series that starts on day 364 of 2001 would then
  // start on day 365, which does not exist in that year, so it becomes day 0 of 2002.
  if (shift_to_period_ending) {
    h.start_day += h.interval;
    const double year_length = IsLeapYear(h.start_year) ? 366.0 : 365.0;
    if (h.start_day == year_length) {
      h.start_day = 0.0;
      h.start_year++;
    }
  }

  std::vector<double> values;
  ReserveValues(values, h.count);
  const std::string meaning = "A value of " + series;
  std::vector<std::string> s;
  int Len = 0;
  // A line without words adds nothing and the loop reads on. End of file before the count is
  // reached stops the run.
  while (static_cast<int>(values.size()) < h.count) {
    if (p->Tokenize(s, Len)) {
      std::cout << p->GetFilename() << std::endl;
      std::cout << " n | nMeasurements " << values.size() << " " << h.count << std::endl;
      ExitGracefully("CTimeSeries::Parse: Bad number of time series points", EXIT_BAD_INPUT);
    }
    for (int i = 0; i < Len; i++) {
      // Tested before each value, so a line that runs past the count stops the run instead of
      // being cut off. With a count of 4 and lines of 3 words, the second word of the second line
      // stops it.
      if (static_cast<int>(values.size()) >= h.count) {
        std::cout << " n | nMeasurements " << values.size() << " " << h.count << std::endl;
        ExitGracefully("CTimeSeries::Parse: Bad number of time series points", EXIT_BAD_INPUT);
      }
      values.push_back(ValueOrNote(s[i], p, meaning));
    }
  }
  p->Tokenize(s, Len);  // the closing line, whatever it holds

  return std::make_unique<CTimeSeries>(name, tag, p->GetFilename(), h.start_day, h.start_year, h.interval,
                                       values, is_pulse);
}

// Reads a table with one column per series and one row per time. nSeries and aTypes are outputs:
// aTypes must have room for MAX_MULTIDATA entries, and entry i belongs to element i of the
// returned vector.
std::vector<std::unique_ptr<CTimeSeries>> CTimeSeries::ParseMultiple(CParser *p, int &nSeries,
                                                                     forcing_type *aTypes, bool is_pulse) {
  const BlockHeader h = ReadHeader(p, "CTimeSeries::ParseMultiple", false, "the :MultiData block");

  std::vector<std::string> s;
  int Len = 0;
  if (p->Tokenize(s, Len) || Len < 1 || s[0] != ":Parameters") {
    ExitGracefully("CTimeSeries::ParseMultiple : MultiData command improperly formatted", EXIT_BAD_INPUT);
  }
  // Must come before the loop below, which writes into the caller's array and has no other bound.
  ExitGracefullyIf(Len - 1 > MAX_MULTIDATA,
                   "CTimeSeries::ParseMultiple: exceeded max entries in :Multidata time series input",
                   EXIT_BAD_INPUT);
  // Word 0 is the keyword itself, so a line with two names has Len 3 and gives two series, named
  // by words 1 and 2.
  nSeries = Len - 1;
  for (int i = 0; i < nSeries; i++) {
    aTypes[i] = GetForcingTypeFromString(s[i + 1]);
    if (aTypes[i] == FORCING_UNRECOGNIZED) {
      ExitGracefully(
          "CTimeSeries::ParseMultiple : unrecognized time series type " + s[i + 1] + " in MultiData command",
          EXIT_BAD_INPUT);
    }
  }
  // Only the keyword of this line is checked. The unit words are not looked at, and the values are
  // stored as they are written.
  if (p->Tokenize(s, Len) || Len < 1 || s[0] != ":Units") {
    ExitGracefully("CTimeSeries::ParseMultiple : MultiData command improperly formatted", EXIT_BAD_INPUT);
  }
  ExitGracefullyIf(h.count <= 0, "CTimeSeries: Constructor: no entries in time series", EXIT_BAD_INPUT);

  std::vector<std::vector<double>> columns(static_cast<size_t>(nSeries));
  for (std::vector<double> &c : columns) { ReserveValues(c, h.count); }
  // Built once per column, so that the loop over the rows does not assemble a message text for
  // every value.
  std::vector<std::string> meaning;  // of each column's values
  for (int i = 0; i < nSeries; i++) {
    meaning.push_back("A value of " + SeriesText(ForcingToString(aTypes[i]), ""));
  }
  int rows = 0;
  // Ends at the closing command or at the end of the file; the row check after the loop then stops
  // a block that came out short. The closing line is consumed here, so no further read follows as
  // it does in Parse.
  while (!p->Tokenize(s, Len)) {
    if (Len == 0) { continue; }
    if (s[0] == ":EndMultiData") { break; }
    // Every row must fill every column, which keeps the columns equally long and row n of each at
    // the same time. The closing command is tested first because it would otherwise be taken for a
    // row.
    if (Len != nSeries) {
      std::cout << "line number: " << p->GetLineNumber() << std::endl;
      std::cout << "measurement " << rows + 1 << " of " << h.count << std::endl;
      ExitGracefully("CTimeSeries:ParseMultiple: wrong number of columns in :MultiData data. File: " +
                         p->GetFilename(),
                     EXIT_BAD_INPUT);
    }
    if (rows >= h.count) {
      std::cout << " first val | nMeaurements: " << s[0] << " | " << h.count << " nMeasurements" << std::endl;
      ExitGracefully("CTimeSeries::ParseMultiple: Bad number of time series points. File: " + p->GetFilename(),
                     EXIT_BAD_INPUT);
    }
    for (int i = 0; i < Len; i++) {
      columns[static_cast<size_t>(i)].push_back(ValueOrNote(s[i], p, meaning[static_cast<size_t>(i)]));
    }
    rows++;
  }
  ExitGracefullyIf(rows < h.count,
                   "CTimeSeries::ParseMultiple: nsufficient number of time series points. File: " +
                       p->GetFilename(),
                   EXIT_BAD_INPUT);

  // All series share the header's start and interval; they differ only in name and values.
  std::vector<std::unique_ptr<CTimeSeries>> series;
  for (int i = 0; i < nSeries; i++) {
    series.push_back(std::make_unique<CTimeSeries>(ForcingToString(aTypes[i]), "", p->GetFilename(),
                                                   h.start_day, h.start_year, h.interval,
                                                   columns[static_cast<size_t>(i)], is_pulse));
  }
  return series;
}

// Reads N observations, one per line, and then the closing line. The count comes from the caller,
// since this block has no header line here, and the observations stay in file order.
std::unique_ptr<CIrregularTimeSeries> CIrregularTimeSeries::Parse(CParser *p, const std::string &name,
                                                                  const std::string &tag, int N) {
  ExitGracefullyIf(N <= 0, "CIrregularTimeSeries: Constructor: no entries in time series", EXIT_BAD_INPUT);
  std::vector<double> values, days;
  std::vector<int> years;
  try {
    const size_t room = static_cast<size_t>(std::min(N, RESERVE_LIMIT));
    values.reserve(room);
    days.reserve(room);
    years.reserve(room);
  } catch (const std::bad_alloc &) { ExitGracefully("CIrregularTimeSeries: Parse", EXIT_NO_MEMORY); }

  const std::string series = SeriesText(name, tag);
  const std::string day_meaning = "The day of an observation of " + series,
                    year_meaning = "The year of an observation of " + series,
                    meaning = "A value of " + series;
  std::vector<std::string> s;
  int Len = 0;
  for (int n = 0; n < N; n++) {
    if (p->Tokenize(s, Len)) {
      ExitGracefully("CIrregularTimeSeries::Parse: Bad number of time series points", EXIT_BAD_INPUT);
    }
    // Each line must give a stamp of two words and a value. A line with fewer words, even an empty
    // one, stops the run; words after the third are ignored.
    if (Len < 3) {
      p->ImproperFormat(s);
      std::cout << "Length:" << Len << std::endl;
      ExitGracefully("CIrregularTimeSeries::Parse: Bad number of time series points", EXIT_BAD_INPUT);
    }
    // The stamp is either date and time or day and year, so the value is word 2 in both forms. Day
    // and year are taken together from the converted date, because a time of 24:00:00 on 31
    // December belongs to day 0 of the following year.
    if (IsDateWord(s[0])) {
      const time_struct tt = DateStringToTimeStruct(s[0], s[1]);
      days.push_back(tt.julian_day);
      years.push_back(tt.year);
    } else {
      days.push_back(FiniteValue(s[0], day_meaning));
      years.push_back(FiniteInteger(s[1], year_meaning));
    }
    values.push_back(FiniteValue(s[2], meaning));
  }
  p->Tokenize(s, Len);  // the closing line, whatever it holds

  return std::make_unique<CIrregularTimeSeries>(name, tag, p->GetFilename(), values.data(), days.data(),
                                                years.data(), N);
}
