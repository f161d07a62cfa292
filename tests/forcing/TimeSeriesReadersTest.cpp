// The data-block readers and the EnSim tb0 reader, on small texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "forcing/IrregularTimeSeries.h"
#include "forcing/TimeSeries.h"
#include "foundation/ErrorExit.h"
#include "foundation/Parser.h"
#include "support/TestEnvironment.h"

namespace {

// Stands in for a file name; the parser reads from a string stream and nothing is opened under it.
// It comes back from GetSourceFile and inside the stop messages, whose expected texts below spell
// out block.jdt, so the two must change together.
const char *const BLOCK_FILE = "block.jdt";

// Parses the text as a single pulse series named RAINFALL. The stream and the parser end with this
// call, so the returned series is used without them. With shift set, the start moves on by one
// interval: in the cases below, with an interval of 1.0, day 273 becomes day 274.
std::unique_ptr<CTimeSeries> ParseBlock(const std::string &text, bool shift = false) {
  std::istringstream in(text);
  CParser p(in, BLOCK_FILE, 0);
  return CTimeSeries::Parse(&p, true, "RAINFALL", "tag", shift);
}

// The count and the kinds come back through n and types, the series through the return value. The
// caller must give types room for MAX_MULTIDATA entries, since one is written for each column.
std::vector<std::unique_ptr<CTimeSeries>> ParseMulti(const std::string &text, int &n, forcing_type *types) {
  std::istringstream in(text);
  CParser p(in, BLOCK_FILE, 0);
  return CTimeSeries::ParseMultiple(&p, n, types, true);
}

// An irregular block has no header line, so the number of observations to expect is passed in as N
// instead of being read from the text.
std::unique_ptr<CIrregularTimeSeries> ParseIrregular(const std::string &text, int N) {
  std::istringstream in(text);
  CParser p(in, BLOCK_FILE, 0);
  return CIrregularTimeSeries::Parse(&p, "HYDROGRAPH", "7", N);
}

// Reads the stored values by index. The loop variable must stay an int: a double argument would
// select the GetValue overload that takes a model time.
std::vector<double> Values(const CTimeSeries &ts) {
  std::vector<double> v;
  for (int i = 0; i < ts.GetNumValues(); i++) { v.push_back(ts.GetValue(i)); }
  return v;
}

// ---- single-series blocks ---------------------------------------------------

TEST(TimeSeriesParseTest, HeaderFormsAndValueLayouts) {
  struct Case {
    std::string text;
    bool shift;
    double start_day;
    int start_year;
    double interval;
    std::vector<double> values;
    const char *label;
  };
  const std::vector<double> v3 = {0.0, 2.5, 11.0};
  // Days count from zero, so 1 October 2001 is 31+28+31+30+31+30+31+31+30 = 273, and noon adds
  // 0.5. A shifted 31 December 2001 is 364 + 1 = 365, the length of that year, and so becomes day
  // 0 of 2002. In the leap year 2000 the same date is day 365, and only 366 rolls over. In the
  // legacy header the number of values comes first, then start day, year and interval.
  const Case cases[] = {
      {"2001-10-01 00:00:00 1.0 3\n0.0 2.5 11.0\n:EndRainfall\n", false, 273, 2001, 1.0, v3, "dated, one line"},
      {"2001-10-01 00:00:00 1.0 3\n0.0\n2.5\n\n11.0\n:EndRainfall\n", false, 273, 2001, 1.0, v3, "values over lines"},
      {"3 273 2001 1.0\n0.0 2.5 11.0\n:EndRainfall\n", false, 273, 2001, 1.0, v3, "legacy header"},
      {"2001/10/01 00:00:00 1.0 3 extra words\n0.0 2.5 11.0\n:End\n", false, 273, 2001, 1.0, v3, "slashes"},
      {"2001-10-01 12:00:00 0.25 3\n0.0 2.5 11.0\n:End\n", false, 273.5, 2001, 0.25, v3, "time of day"},
      {"2001-12-31 00:00:00 1.0 3\n0.0 2.5 11.0\n:End\n", true, 0, 2002, 1.0, v3, "period ending, new year"},
      {"2000-12-31 00:00:00 1.0 3\n0.0 2.5 11.0\n:End\n", true, 0, 2001, 1.0, v3, "period ending, leap year"},
      {"2001-10-01 00:00:00 1.0 3\n0.0 2.5 11.0\n:End\n", true, 274, 2001, 1.0, v3, "period ending, mid-year"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<CTimeSeries> ts = ParseBlock(c.text, c.shift);
    EXPECT_DOUBLE_EQ(ts->GetStartDay(), c.start_day);
    EXPECT_EQ(ts->GetStartYear(), c.start_year);
    EXPECT_DOUBLE_EQ(ts->GetInterval(), c.interval);
    // The values 0.0, 2.5 and 11.0 have exact binary forms, so the vectors can be compared without
    // a tolerance.
    EXPECT_EQ(Values(*ts), c.values);
    EXPECT_EQ(ts->GetName(), "RAINFALL");
    EXPECT_EQ(ts->GetTag(), "tag");
    EXPECT_EQ(ts->GetSourceFile(), BLOCK_FILE);
    EXPECT_TRUE(ts->IsPulseType());
  }
}

// Reads one more line from the same parser to see where Parse stopped, which is why ParseBlock,
// whose parser is gone on return, does not serve here. In the first text :EndRainfall is consumed
// and :Gauge comes next. In the second, :Gauge is taken as the closing line, so :Next follows.
TEST(TimeSeriesParseTest, LeavesTheParserAfterTheClosingLine) {
  // Without its closing line a block swallows the next command line.
  const struct {
    const char *text;
    const char *next;
  } cases[] = {
      {"2 0 2000 1.0\n1 2\n:EndRainfall\n:Gauge next\n", ":Gauge"},
      {"2 0 2000 1.0\n1 2\n:Gauge swallowed\n:Next\n", ":Next"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    CParser p(in, BLOCK_FILE, 0);
    CTimeSeries::Parse(&p, true, "PRECIP", "", false);
    std::vector<std::string> s;
    int Len = 0;
    // Tokenize returns false when it has delivered a line. The test has to end here otherwise,
    // because s could be empty when s[0] is read.
    ASSERT_FALSE(p.Tokenize(s, Len));
    EXPECT_EQ(s[0], c.next);
  }
}

// A word that is not wholly a number: its leading number, if any, is not taken.
TEST(TimeSeriesParseTest, NonNumericValuesAreRecordedAndReadingGoesOn) {
  // The words cover no number at all, a number with letters after it, and an exponent without
  // digits. A reader that accepted leading digits would store 12 for 12abc, where 0 is expected.
  for (const char *word : {"abc", "12abc", "5.0x", "1e"}) {
    SCOPED_TRACE(word);
    ScopedOutputDir dir;
    std::unique_ptr<CTimeSeries> ts = ParseBlock(std::string("3 0 2000 1.0\n0 ") + word + "\n0.0\n:End\n");
    EXPECT_EQ(Values(*ts), (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(GetNumRecordedErrors(), 1);
    EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
              "ERROR : Non-numeric value found in time series (line 2 of file block.jdt)");
    // The record of errors outlives the series, so it is cleared here; otherwise the second word
    // would find a count of 2 instead of 1.
    ResetRecordedMessages();
  }
}

// Googletest runs suites whose names end in DeathTest ahead of the others. The cases go from a
// missing or short header, through counts and intervals that the constructor refuses, to data that
// do not match the count: four values for a count of 3 stop with the same message as two values.
TEST(TimeSeriesParseDeathTest, BadBlocksStopWithTheirMessage) {
  const struct {
    const char *text;
    const char *message;
  } cases[] = {
      {"", "CTimeSeries::Parse: file block.jdt ends before the header line of a time series"},
      {"3 0 2000\n1 2 3\n:End\n",
       "CTimeSeries::Parse: the header line (line 1 of file block.jdt) needs four words: date, time, interval and "
       "number of values, or number of values, start day, start year and interval"},
      {"-2 0 2000 1.0\n:End\n", "CTimeSeries: Constructor: no entries in time series"},
      {"0 0 2000 1.0\n:End\n", "CTimeSeries: Constructor: no entries in time series"},
      {"2 0 2000 0.0\n1 2\n:End\n", "CTimeSeries: Constructor: negative time interval is not allowed"},
      {"3 0 2000 1.0\n1 2\n3 4\n:End\n", "CTimeSeries::Parse: Bad number of time series points"},
      {"3 0 2000 1.0\n1 2\n", "CTimeSeries::Parse: Bad number of time series points"},
      {"2001-13-01 00:00:00 1.0 3\n1 2 3\n", "DateStringToTimeStruct: Invalid time format used (month>12): 2001-13-01"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    ScopedOutputDir dir;
    EXPECT_STOPS_WITH(dir, ParseBlock(c.text), c.message);
  }
}

// ---- :MultiData blocks --------------------------------------------------------

TEST(TimeSeriesParseMultipleTest, ColumnsBecomeSeriesNamedByTheirKind) {
  forcing_type types[MAX_MULTIDATA];
  int n = 0;
  // Rows are time steps and columns are series, so the rows 1.5 10 and 2.5 12 give {1.5, 2.5} and
  // {10, 12}. The empty line before the data is skipped and does not count as one of the two rows.
  auto series = ParseMulti(
      "2 273 2001 1.0\n:Parameters PRECIP TEMP_MAX\n:Units mm/d C\n\n1.5 10\n2.5 12\n:EndMultiData\n", n, types);
  ASSERT_EQ(n, 2);
  // The size is asserted because the lines below index the series directly.
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(types[0], PRECIP);
  EXPECT_EQ(types[1], TEMP_DAILY_MAX);
  // The column is headed TEMP_MAX, but the series takes the name of its kind, TEMP_DAILY_MAX, not
  // the heading from the text.
  EXPECT_EQ(series[1]->GetName(), "TEMP_DAILY_MAX");
  EXPECT_EQ(Values(*series[0]), (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(Values(*series[1]), (std::vector<double>{10.0, 12.0}));
  EXPECT_DOUBLE_EQ(series[1]->GetStartDay(), 273.0);
  EXPECT_EQ(series[1]->GetSourceFile(), BLOCK_FILE);
}

// Ten columns are the upper limit: the death test below stops on eleven. The single word after
// :Units shows that units are not matched against the number of columns.
TEST(TimeSeriesParseMultipleTest, TenColumnsAreAccepted) {
  forcing_type types[MAX_MULTIDATA];
  int n = 0;
  auto series = ParseMulti(
      "1 0 2000 1.0\n:Parameters PRECIP RAINFALL SNOWFALL TEMP_AVE TEMP_MIN TEMP_MAX PET SHORTWAVE LONGWAVE "
      "WIND_VEL\n:Units x\n1 2 3 4 5 6 7 8 9 10\n:EndMultiData\n",
      n, types);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(series[9]->GetValue(0), 10.0);
}

// The :Parameters line and the :Units line must both be there, in that order; leaving out either
// gives the same message. After them come an unknown kind, a row that is too short, too few rows
// (one for a count of 2) and too many (two for a count of 1), each with its own message.
TEST(TimeSeriesParseMultipleDeathTest, BadBlocksStopWithTheirMessage) {
  const struct {
    const char *text;
    const char *message;
  } cases[] = {
      {"1 0 2000 1.0\n:Parameters P P P P P P P P P P P\n:Units\n",
       "CTimeSeries::ParseMultiple: exceeded max entries in :Multidata time series input"},
      {"1 0 2000 1.0\n:Units mm\n", "CTimeSeries::ParseMultiple : MultiData command improperly formatted"},
      {"1 0 2000 1.0\n:Parameters PRECIP\n1.0\n", "CTimeSeries::ParseMultiple : MultiData command improperly formatted"},
      {"1 0 2000 1.0\n:Parameters PRECIP RAIN\n:Units\n",
       "CTimeSeries::ParseMultiple : unrecognized time series type RAIN in MultiData command"},
      {"2 0 2000 1.0\n:Parameters PRECIP PET\n:Units\n1 2\n3\n:EndMultiData\n",
       "CTimeSeries:ParseMultiple: wrong number of columns in :MultiData data. File: block.jdt"},
      {"2 0 2000 1.0\n:Parameters PRECIP PET\n:Units\n1 2\n:EndMultiData\n",
       "CTimeSeries::ParseMultiple: nsufficient number of time series points. File: block.jdt"},
      {"1 0 2000 1.0\n:Parameters PRECIP PET\n:Units\n1 2\n3 4\n:EndMultiData\n",
       "CTimeSeries::ParseMultiple: Bad number of time series points. File: block.jdt"},
      {"1 0 2000\n:Parameters PRECIP\n:Units\n1\n",
       "CTimeSeries::ParseMultiple: the header line (line 1 of file block.jdt) needs four words: date, time, "
       "interval and number of values, or number of values, start day, start year and interval"},
      {"-1 0 2000 1.0\n:Parameters PRECIP\n:Units\n", "CTimeSeries: Constructor: no entries in time series"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    ScopedOutputDir dir;
    forcing_type types[MAX_MULTIDATA];
    int n = 0;
    EXPECT_STOPS_WITH(dir, ParseMulti(c.text, n, types), c.message);
  }
}

// ---- irregular blocks -----------------------------------------------------------

TEST(IrregularTimeSeriesParseTest, DatedAndJulianLinesGiveTheSameObservation) {
  // 15 June 2002 is day 151 + 14 = 165 counted from zero, and noon makes it 165.5, so both lines
  // give one and the same instant. Two observations at equal times are accepted, and a word after
  // the value is ignored.
  auto ts = ParseIrregular("2002-06-15 12:00:00 3.4\n165.5 2002 3.4 ignored\n:EndIrregularObservations\n", 2);
  ASSERT_EQ(ts->GetNumValues(), 2);
  // Observation times are given relative to the model start set here: 165.5 - 165.0 = 0.5.
  ts->Initialize(165.0, 2002, 10.0, 1.0, true);
  EXPECT_DOUBLE_EQ(ts->GetTime(0), 0.5);
  EXPECT_DOUBLE_EQ(ts->GetTime(1), 0.5);
  EXPECT_DOUBLE_EQ(ts->GetValue(1), 3.4);
  EXPECT_EQ(ts->GetName(), "HYDROGRAPH");
  EXPECT_EQ(ts->GetTag(), "7");
}

// A line with two words instead of three and a text that ends after one of two observations give
// the same message. A negative count gets as far as the constructor, which refuses it.
TEST(IrregularTimeSeriesParseDeathTest, BadBlocksStopWithTheirMessage) {
  const struct {
    const char *text;
    int N;
    const char *message;
  } cases[] = {
      {"165 2002 3.4\n165 2002\n:End\n", 2, "CIrregularTimeSeries::Parse: Bad number of time series points"},
      {"165 2002 3.4\n", 2, "CIrregularTimeSeries::Parse: Bad number of time series points"},
      {":End\n", -3, "CIrregularTimeSeries: Constructor: no entries in time series"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    ScopedOutputDir dir;
    EXPECT_STOPS_WITH(dir, ParseIrregular(c.text, c.N), c.message);
  }
}

// ---- EnSim tb0 files ----------------------------------------------------------------

const char *const TB0_HEADER =
    "#########\n:FileType tb0 ASCII EnSim 1.0\n:RunName ignored\n:StartTime 2000-01-01 00:00:00\n"
    ":DeltaT 24:00:00\n:ColumnMetaData\n:ColumnName PRECIP TEMP_AVE\n:ColumnUnits mm C\n:EndColumnMetaData\n"
    ":EndHeader\n";

// The tb0 reader takes a path, so the text is first written to forcing.tb0 in the test's own
// directory. The path is joined without a separator, which relies on dir.Path() ending in one.
// Whatever n held before, it is 0 when the reader starts.
std::vector<std::unique_ptr<CTimeSeries>> ReadTb0(const ScopedOutputDir &dir, const std::string &text, int &n,
                                                  forcing_type *types) {
  const std::string path = dir.Path() + "forcing.tb0";
  WriteTextFile(path, text);
  n = 0;
  return CTimeSeries::ParseEnsimTb0(path, n, types);
}

TEST(EnsimTb0Test, HeaderAndRowsGiveOneSeriesPerColumn) {
  struct Case {
    std::string text;
    double start_day;
    int start_year;
    double interval;
    const char *label;
  };
  const std::string rows = "1.0 -2\n\n2.0 -1\n3.0 0";  // an empty line, no final line feed
  // PeriodEnding moves the start back by one interval, the opposite direction to the shift of the
  // block reader: 1 January 2000 becomes day 364 of 1999, and 1 March 2000, day 31 + 29 = 60,
  // becomes day 59. DeltaT is hours, minutes and seconds turned into days, so 01:00:00 gives 1/24.
  // Without :StartTime the series starts on day 0 of 1900, and without :DeltaT its interval is one
  // day.
  const Case cases[] = {
      {std::string(TB0_HEADER) + rows, 0.0, 2000, 1.0, "daily"},
      {":Format PeriodEnding\n" + std::string(TB0_HEADER) + rows, 364.0, 1999, 1.0, "period ending, year before"},
      {":Format PeriodEnding\n:StartTime 2000-03-01 00:00:00\n:DeltaT 24:00:00\n:ColumnName PRECIP TEMP_AVE\n"
       ":EndHeader\n" + rows,
       59.0, 2000, 1.0, "period ending, leap year"},
      {":StartTime 2000/01/01 00:00:00\n:DeltaT 01:00:00\n:ColumnName PRECIP TEMP_AVE\n:EndHeader\n" + rows, 0.0,
       2000, 1.0 / 24.0, "hourly"},
      {":DeltaT 1:00:00\n:ColumnName PRECIP TEMP_AVE\n:EndHeader\n" + rows, 0.0, 1900, 1.0 / 24.0,
       "short hour, default start"},
      {":ColumnName PRECIP TEMP_AVE\n:EndHeader\n" + rows, 0.0, 1900, 1.0, "defaults"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    forcing_type types[MAX_MULTIDATA];
    int n = 0;
    auto series = ReadTb0(dir, c.text, n, types);
    ASSERT_EQ(n, 2);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(types[0], PRECIP);
    EXPECT_EQ(types[1], TEMP_AVE);
    EXPECT_EQ(series[1]->GetName(), "TEMP_AVE");
    EXPECT_EQ(Values(*series[0]), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(Values(*series[1]), (std::vector<double>{-2.0, -1.0, 0.0}));
    // Start day and interval are worked out from clock times, and 1/24 has no exact binary form,
    // hence the small tolerances here and below.
    EXPECT_NEAR(series[0]->GetStartDay(), c.start_day, 1e-12);
    EXPECT_EQ(series[0]->GetStartYear(), c.start_year);
    EXPECT_NEAR(series[0]->GetInterval(), c.interval, 1e-15);
    EXPECT_TRUE(series[0]->IsPulseType());
  }
}

// Repeating one kind is allowed, and each repeated column still becomes a series of its own. The
// tenth is the last column accepted; eleven names stop in the death test below.
TEST(EnsimTb0Test, TenColumnsAreAccepted) {
  ScopedOutputDir dir;
  forcing_type types[MAX_MULTIDATA];
  int n = 0;
  auto series = ReadTb0(dir, ":ColumnName PRECIP PRECIP PRECIP PRECIP PRECIP PRECIP PRECIP PRECIP PRECIP PRECIP\n:EndHeader\n"
                       "1 2 3 4 5 6 7 8 9 10\n", n, types);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(series[9]->GetValue(0), 10.0);
}

// A value that is not wholly a finite number is recorded, naming its column
// and line, reads 0, and the reading goes on.
TEST(EnsimTb0Test, AValueThatIsNoFiniteNumberIsRecorded) {
  // The wording depends on how the word fails: abc and 3.5mm are not numbers as a whole, while nan
  // and -inf are numbers but not finite.
  const struct {
    const char *word;
    const char *kind;
  } cases[] = {{"abc", "a number"}, {"3.5mm", "a number"}, {"nan", "a finite number"}, {"-inf", "a finite number"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    ScopedOutputDir dir;
    forcing_type types[MAX_MULTIDATA];
    int n = 0;
    auto series = ReadTb0(dir, std::string(TB0_HEADER) + "1.0 -2\n" + c.word + " -1\n", n, types);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(Values(*series[0]), (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(GetNumRecordedErrors(), 1);
    EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "ERROR : A value of time series PRECIP (line 12 of file " + dir.Path() +
                                                  "forcing.tb0) must be " + c.kind + ", not " + c.word);
    ResetRecordedMessages();
  }
}

TEST(EnsimTb0Test, AFileWithoutEndHeaderOrColumnsGivesNoSeries) {
  // The first text has a column and rows but never closes its header; the second closes it without
  // naming a column. Neither is an error: the result is simply empty.
  for (const char *text : {":ColumnName PRECIP\n1\n2\n", ":StartTime 2000-01-01 00:00:00\n:EndHeader\n"}) {
    SCOPED_TRACE(text);
    ScopedOutputDir dir;
    forcing_type types[MAX_MULTIDATA];
    int n = -1;
    EXPECT_TRUE(ReadTb0(dir, text, n, types).empty());
    EXPECT_EQ(n, 0);
  }
}

// The row of three blanks stops the reader as a row with the wrong number of columns, while the
// wholly empty line in the rows above is skipped. A file with a complete header but no rows fails
// in the constructor, for want of entries.
TEST(EnsimTb0DeathTest, BadFilesStopWithTheirMessage) {
  const struct {
    const char *text;
    const char *message;
  } cases[] = {
      {":DeltaT 1.0\n", "ParseEnsimTb0: Bad DeltaT format: 1.0"},
      {":StartTime 01/01/2000 00:00:00\n", "ParseEnsimTb0: Bad date format: 01/01/2000"},
      {":ColumnName P P P P P P P P P P P\n",
       "CTimeSeries::ParseMultiple : exceeded max number of time series in MultiData command"},
      {":ColumnName PRECIP RAIN\n", "CTimeSeries::ParseEnsimtb0 : unrecognized time series type in MultiData command"},
      {":ColumnName PRECIP\n:EndHeader\n1\n2 3\n", "CTimeSeries:ParseMultiple: wrong number of columns in Ensim tb0 data"},
      {":ColumnName PRECIP\n:EndHeader\n1\n   \n2\n",
       "CTimeSeries:ParseMultiple: wrong number of columns in Ensim tb0 data"},
      {":ColumnName PRECIP\n:EndHeader\n", "CTimeSeries: Constructor: no entries in time series"},
      {":StartTime 2000-01-01\n", "ParseEnsimTb0: :StartTime needs 2 words after it (line 1 of file "},
      {"# c\n:DeltaT\n", "ParseEnsimTb0: :DeltaT needs 1 word after it (line 2 of file "},
      {":Format\n", "ParseEnsimTb0: :Format needs 1 word after it (line 1 of file "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    ScopedOutputDir dir;
    forcing_type types[MAX_MULTIDATA];
    int n = 0;
    const std::string message = c.message;
    // The path of the directory is known only at run time, so a message that ends in a space is a
    // prefix, to be completed with the path and a closing bracket.
    const bool names_file = message.back() == ' ';
    // The reader runs in a child process, so n and types stay unchanged here. What it leaves
    // behind is the errors file on disk, which is read afterwards. The empty pattern accepts any
    // output on stderr.
    EXPECT_EXIT(ReadTb0(dir, c.text, n, types), ::testing::ExitedWithCode(1), "");
    const std::string expected = "ERROR : " + message + (names_file ? dir.Path() + "forcing.tb0)" : "");
    EXPECT_EQ(LastLine(dir.ErrorsFilePath()), expected);
  }
}

TEST(EnsimTb0DeathTest, AMissingFileStops) {
  for (const bool directory : {false, true}) {  // a directory would read as a file without rows
    SCOPED_TRACE(directory ? "a directory" : "no file");
    ScopedOutputDir dir;
    forcing_type types[MAX_MULTIDATA];
    int n = 0;
    const std::string path = dir.Path() + "forcing.tb0";
    if (directory) { std::filesystem::create_directory(path); }
    // The reader is called directly because ReadTb0 would create the file first.
    EXPECT_STOPS_WITH(dir, CTimeSeries::ParseEnsimTb0(path, n, types), "ERROR opening file: " + path);
  }
}

}  // namespace
