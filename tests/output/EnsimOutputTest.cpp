// The storage and hydrograph files in the EnSim tb0 form.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Options.h"
#include "model/Model.h"
#include "output/OutputTestModel.h"
#include "output/Tb0Header.h"

using namespace output_test;

namespace {

// Runs small models with the EnSim format selected and checks the tb0 storage and hydrograph files
// they leave in a scratch directory. ReadTb0 splits a file into header and rows; Line picks a
// header line by its keyword and Words cuts it into columns, so header and rows can be counted and
// compared. Format, run name, output interval and averaging are fields of the global Options, set
// before BuildTb0 initialises the model. Another test runs the same watershed in csv form and
// compares the two outputs cell by cell.
struct Tb0File {
  std::vector<std::string> header;  // up to :EndHeader
  std::vector<std::string> rows;
};

Tb0File ReadTb0(const std::string &path) {
  Tb0File f;
  bool in_header = true;
  for (const std::string &line : ReadLines(path)) {
    (in_header ? f.header : f.rows).push_back(line);
    // The flag changes after the line is stored, so :EndHeader is the header's last line and the
    // next line is the first row. Without that marker everything stays in the header and there are
    // no rows.
    if (line == ":EndHeader") { in_header = false; }
  }
  return f;
}

// The words of a line after its keyword; a quoted name is one word.
std::vector<std::string> Words(const std::string &line) {
  std::vector<std::string> words;
  std::string word;
  // The flag any records that a word has begun. Runs of blanks therefore yield no words, as in "mm
  // mm" of the storage units, while an empty pair of quotes still counts as one.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) { words.push_back(word); }
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) { words.push_back(word); }
  // The first word is dropped as the keyword, so the line must hold at least one word. Data rows
  // have no keyword, and callers put a dummy word in front of them.
  return std::vector<std::string>(words.begin() + 1, words.end());
}

// Matches by prefix, so the two leading blanks of the column lines belong to the key. A missing
// key fails the test without stopping it and returns the key itself, which still gives Words a
// first word to drop.
std::string Line(const Tb0File &f, const std::string &key) {
  for (const std::string &line : f.header) {
    if (line.rfind(key, 0) == 0) { return line; }
  }
  ADD_FAILURE() << "no line " << key;
  return key;
}

CModel *BuildTb0(ModelBuilder &b) {
  SmallWatershed(b);
  // The output settings have to be in place before BuildInitialized, because the headers are
  // already in the files once the model is initialised.
  Options.output_format = OUTPUT_ENSIM;
  Options.version = "3.1";
  return b.BuildInitialized();
}

// Entry 5 is only a placeholder that ExpectHeader checks by shape, since the date changes with
// each run. The last entry is the line of a run without a name, its padding kept.
const std::vector<std::string> OPENING = {
    std::string(73, '#'),
    ":FileType tb0 ASCII EnSim 1.0",
    "#",
    ":Application   Jendo",
    ":Version       3.1",
    "",  // the creation date
    "#",
    "#" + std::string(72, '-'),
    "#",
    ":RunName       ",
};

// ":CreationDate  yyyy-mm-dd hh:mm:ss"
bool IsCreationDateLine(const std::string &line) {
  const std::string key = ":CreationDate  ", shape = "dddd-dd-dd dd:dd:dd";
  // Testing the length first keeps the index in the loop inside the line: 15 characters of key and
  // 19 of date make 34.
  if (line.size() != key.size() + shape.size() || line.compare(0, key.size(), key) != 0) { return false; }
  for (size_t i = 0; i < shape.size(); i++) {
    const char c = line[key.size() + i];
    // In the shape a d stands for a digit and other characters must match as they are. The cast
    // matters because isdigit is undefined for negative char values.
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) { return false; }
  }
  return true;
}

void ExpectHeader(const std::vector<std::string> &header, const std::vector<std::string> &tail) {
  // A wrong size returns from this helper before entries are indexed, but the calling test goes
  // on.
  ASSERT_EQ(header.size(), OPENING.size() + tail.size());
  for (size_t i = 0; i < OPENING.size(); i++) {
    if (i == 5) {
      EXPECT_TRUE(IsCreationDateLine(header[i])) << header[i];
    } else {
      EXPECT_EQ(header[i], OPENING[i]) << "line " << i + 1;
    }
  }
  EXPECT_EQ(std::vector<std::string>(header.begin() + OPENING.size(), header.end()), tail);
}

TEST(EnsimOutputTest, HeadersOfBothFiles) {
  ScopedOutputDir dir;
  ModelBuilder b;
  CModel *m = BuildTb0(b);
  // The model is never stepped, so the files hold what initialisation wrote; closing the streams
  // flushes it to disk before it is read.
  m->CloseOutputStreams();
  ExpectHeader(ReadTb0(dir.Path() + "WatershedStorage.tb0").header,
               {":Format         Instantaneous", "#", ":StartTime 2000-01-01 00:00:00.00", ":DeltaT 24:00:00.00", "#",
                ":ColumnMetaData",
                "  :ColumnName rainfall snowfall \"Channel storage\" \"Rivulet storage\" \"Surface Water\" \"Cum. "
                "Losses to Atmosphere\" \"Ponded Water\" \"Soil Water[0]\" \"Soil Water[1]\" \"Total storage\" "
                "\"Cum. precip\" \"Cum. outflow\" \"MB error\"",
                "  :ColumnUnits mm/d mm/d mm mm  mm mm mm mm mm mm mm mm mm",
                "  :ColumnType float float float float float float float float float float float float float",
                "  :ColumnFormat -1 -1 0 0 0 0 0 0 0 0 0 0 0", ":EndColumnMetaData", ":EndHeader"});
  ExpectHeader(ReadTb0(dir.Path() + "Hydrographs.tb0").header,
               {"#", ":Format         PeriodEnding", ":StartTime 2000-01-01 00:00:00.00", ":DeltaT 24:00:00.00", "#",
                ":ColumnMetaData", "  :ColumnName precip Q_1 Q_2", "  :ColumnUnits mm/d m3/s m3/s",
                "  :ColumnType float float float", "  :ColumnFormat 1 1 1", ":EndColumnMetaData", ":EndHeader"});
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "WatershedStorage.csv"));
}

// The meta-data lines name as many columns as every row holds, and the keyed
// values of the opening block start in column 16.
TEST(EnsimOutputTest, MetaCountsMatchTheRowsAndKeyedValuesStartInTheirColumn) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(3.0);
  Options.run_name = "calib7";
  CModel *m = BuildTb0(b);
  RunAndClose(*m);
  for (const char *file : {"calib7_WatershedStorage.tb0", "calib7_Hydrographs.tb0"}) {
    SCOPED_TRACE(file);
    const Tb0File f = ReadTb0(dir.Path() + file);
    const size_t n = Words(Line(f, "  :ColumnName")).size();
    EXPECT_EQ(Words(Line(f, "  :ColumnUnits")).size(), n);
    EXPECT_EQ(Words(Line(f, "  :ColumnType")).size(), n);
    EXPECT_EQ(Words(Line(f, "  :ColumnFormat")).size(), n);
    // Three daily steps and the row of time 0 make four rows.
    ASSERT_EQ(f.rows.size(), 4u);
    for (const std::string &row : f.rows) {
      EXPECT_EQ(row[0], ' ');
      EXPECT_EQ(row.find("  "), std::string::npos);  // single blanks
      // A row starts with a blank, so the dummy "row" stands as a word of its own and is the one
      // Words drops.
      EXPECT_EQ(Words("row" + row).size(), n) << row;
    }
    for (const char *key : {":Application", ":Version", ":CreationDate", ":RunName"}) {
      const std::string line = Line(f, key);
      // Position 15 counted from 0 is column 16; ":RunName" has 8 characters and is followed by 7
      // blanks.
      EXPECT_EQ(line.find_first_not_of(' ', std::string(key).size()), 15u) << line;
    }
    EXPECT_EQ(Line(f, ":RunName"), ":RunName       calib7");
  }
  EXPECT_EQ(Words("x " + ReadTb0(dir.Path() + "calib7_WatershedStorage.tb0").rows[0]).size(), 13u);
}

struct TimingCase {
  double timestep, interval;
  bool suppress, period_ending, averaged;
  std::string storage_start, hydro_start, delta;
  const char *label;
};

TEST(EnsimOutputTest, StartTimeAndTimeStepOfTheRows) {
  // The interval counts time steps, not days: steps of 0.25 d written every 2 steps give 0.25 x 2
  // x 24 = 12 hours. With initial conditions suppressed the first row, and so the start time,
  // moves on by one such interval.
  const TimingCase cases[] = {
      {1.0, 1.0, false, false, true, "2000-01-01 00:00:00.00", "2000-01-01 00:00:00.00", "24:00:00.00", "daily"},
      {0.25, 1.0, false, false, true, "2000-01-01 00:00:00.00", "2000-01-01 00:00:00.00", "06:00:00.00",
       "six-hourly"},
      {1.0 / 24.0, 1.0, false, false, true, "2000-01-01 00:00:00.00", "2000-01-01 00:00:00.00", "01:00:00.00",
       "hourly"},
      {2.0, 1.0, false, false, true, "2000-01-01 00:00:00.00", "2000-01-01 00:00:00.00", "48:00:00.00",
       "two-day steps write their total hours"},
      {1.0, 3.0, false, false, true, "2000-01-01 00:00:00.00", "2000-01-01 00:00:00.00", "72:00:00.00",
       "rows every third day are three days apart"},
      {0.25, 2.0, false, false, true, "2000-01-01 00:00:00.00", "2000-01-01 00:00:00.00", "12:00:00.00",
       "every second six-hour step"},
      {1.0, 1.0, true, false, true, "2000-01-02 00:00:00.00", "2000-01-02 00:00:00.00", "24:00:00.00",
       "initial conditions suppressed"},
      {1.0, 2.0, true, false, true, "2000-01-03 00:00:00.00", "2000-01-03 00:00:00.00", "48:00:00.00",
       "suppressed, every second day: the first row is at day 2"},
      {1.0, 1.0, false, true, true, "2000-01-01 00:00:00.00", "2000-01-02 00:00:00.00", "24:00:00.00",
       "period-ending mean flows start at the end of the first step"},
      {1.0, 1.0, false, true, false, "2000-01-01 00:00:00.00", "2000-01-01 00:00:00.00", "24:00:00.00",
       "period-ending instantaneous flows"},
  };
  for (const TimingCase &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Timestep(c.timestep).Duration(6.0);
    Options.output_interval = c.interval;
    Options.suppress_output_ICs = c.suppress;
    Options.period_ending = c.period_ending;
    Options.average_hydrographs = c.averaged;
    CModel *m = BuildTb0(b);
    RunAndClose(*m);
    const Tb0File storage = ReadTb0(dir.Path() + "WatershedStorage.tb0");
    const Tb0File hydro = ReadTb0(dir.Path() + "Hydrographs.tb0");
    EXPECT_EQ(Line(storage, ":StartTime"), ":StartTime " + c.storage_start);
    EXPECT_EQ(Line(hydro, ":StartTime"), ":StartTime " + c.hydro_start);
    EXPECT_EQ(Line(storage, ":DeltaT"), ":DeltaT " + c.delta);
    EXPECT_EQ(Line(hydro, ":DeltaT"), ":DeltaT " + c.delta);
    // Rows as many as the csv form writes, the hydrographs' row of time 0 left
    // out when the file starts after it.
    const size_t steps = static_cast<size_t>(6.0 / c.timestep / c.interval + 0.5);
    const size_t expected_rows = steps + (c.suppress ? 0 : 1);
    EXPECT_EQ(storage.rows.size(), expected_rows);
    // Period-ending mean flows have no value at time 0, so six daily steps give 7 storage rows but
    // 6 hydrograph rows. With suppressed initial conditions both files already lack that row.
    EXPECT_EQ(hydro.rows.size(), expected_rows - (c.hydro_start != c.storage_start && !c.suppress ? 1 : 0));
    // The sign of the column formats follows period_ending and the 1 or 0 of the flow columns
    // follows averaging, which gives the literal "-0" for period-ending instantaneous flows. The
    // :Format line depends on averaging alone.
    const std::string formats = c.period_ending ? (c.averaged ? "-1 -1 -1" : "-1 -0 -0") : (c.averaged ? "1 1 1" : "1 0 0");
    EXPECT_EQ(Line(hydro, "  :ColumnFormat"), "  :ColumnFormat " + formats);
    EXPECT_EQ(Line(hydro, ":Format"), c.averaged ? ":Format         PeriodEnding" : ":Format         Instantaneous");
  }
}

TEST(EnsimOutputTest, DurationsInHours) {
  struct Case {
    double days;
    const char *text;
  };
  // Hours are not wrapped into days, so 5.5 days read 132 hours, and 0.1 day is 2.4 hours or
  // 02:24. One second as a fraction of a day is inexact in binary and must still print as a whole
  // second.
  const Case cases[] = {{1.0, "24:00:00.00"}, {0.25, "06:00:00.00"},  {1.0 / 24.0, "01:00:00.00"},
                        {2.0, "48:00:00.00"}, {0.1, "02:24:00.00"},   {1.0 / 1440.0, "00:01:00.00"},
                        {5.5, "132:00:00.00"}, {1.0 / 86400.0, "00:00:01.00"}};
  for (const Case &c : cases) { EXPECT_EQ(Tb0Duration(c.days), c.text) << c.days; }
}

// The tb0 rows hold the values of the csv rows in the same order, with
// "0.0" in place of the step values at model time 0.
TEST(EnsimOutputTest, RowsHoldTheCsvValues) {
  std::vector<std::vector<std::string>> csv_storage, csv_hydro;
  {
    // The csv run has its own block, so its builder and directory are destroyed before the tb0 run
    // begins and only the cells read from it remain. Duration and averaging must be the same in
    // both runs for the rows to correspond.
    ScopedOutputDir dir;
    ModelBuilder b;
    SmallWatershed(b);
    b.Duration(4.0);
    Options.average_hydrographs = false;
    b.BuildInitialized();
    RunAndClose(*b.Model());
    csv_storage = ReadCsv(dir.Path() + "WatershedStorage.csv");
    csv_hydro = ReadCsv(dir.Path() + "Hydrographs.csv");
  }
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(4.0);
  Options.average_hydrographs = false;
  CModel *m = BuildTb0(b);
  RunAndClose(*m);
  const Tb0File storage = ReadTb0(dir.Path() + "WatershedStorage.tb0");
  const Tb0File hydro = ReadTb0(dir.Path() + "Hydrographs.tb0");
  // The csv files have one heading line above their rows, hence the 1 here and the r + 1 below.
  ASSERT_EQ(storage.rows.size() + 1, csv_storage.size());
  ASSERT_EQ(hydro.rows.size() + 1, csv_hydro.size());
  for (size_t r = 0; r < storage.rows.size(); r++) {
    SCOPED_TRACE(r);
    // The first three csv cells have no counterpart in a tb0 row. The rest are compared as text,
    // so the number format has to agree as well as the value.
    std::vector<std::string> expected(csv_storage[r + 1].begin() + 3, csv_storage[r + 1].end());
    std::vector<std::string> hydro_expected(csv_hydro[r + 1].begin() + 3, csv_hydro[r + 1].end());
    if (r == 0) {
      // These are rainfall and snowfall in the storage row and precip in the hydrograph row.
      expected[0] = expected[1] = hydro_expected[0] = "0.0";
    }
    EXPECT_EQ(Words("row" + storage.rows[r]), expected);
    EXPECT_EQ(Words("row" + hydro.rows[r]), hydro_expected);
  }
}

}  // namespace
