/*
 * Tests the reader of the time-series file by writing its text into a per-test directory, parsing
 * it into a nearly empty model, and looking at the gauges, series and observations the model then
 * holds and at the messages in the errors file. File names and settings pass through the global
 * Options, which constructing a ReaderModel resets, so a test changes them only after that. Tests
 * that refer to sub-basins read the class and HRU fixtures first. Input that ends the process is
 * run in death tests, whose message is read from the errors file afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "input/ClassPropertiesReader.h"
#include "input/HRUFileReader.h"
#include "input/ReaderTestSupport.h"
#include "input/TimeSeriesFileReader.h"
#include "model/Model.h"

namespace {

// The two sub-basins of the HRU fixture (IDs 10 and 20) and an errors file
// that then holds only what the time-series file gives.
void ReadBasin(ReaderModel &r) {
  Options.jdp_filename = r.File("basin.jdp", FixtureText("jdh/basin.jdp"));
  // A failed ASSERT here leaves only this helper: the test is marked as failed, but its remaining
  // lines still run.
  ASSERT_TRUE(ParseClassPropertiesFile(r.model, Options));
  Options.jdh_filename = r.File("basin.jdh", FixtureText("jdh/basin.jdh"));
  ASSERT_TRUE(ParseHRUPropsFile(r.model, Options));
  WriteTextFile(r.dir.ErrorsFilePath(), "");
}

// Writes the text and parses it in one step. The parser takes the path from Options, so the path
// must be set before the call.
bool ReadJDT(ReaderModel &r, const std::string &text, const std::string &name = "model.jdt") {
  Options.jdt_filename = r.File(name, text);
  return ParseTimeSeriesFile(r.model, Options);
}

// The gauge is left open on purpose, so that tests can add series and settings to it; they close
// it with :EndGauge themselves.
const std::string kGauge = ":Gauge G1\n :Latitude 45\n :Longitude -80\n :Elevation 300\n";

// Builds one regular series block: the command, a line with start date, time, interval and number
// of values, the values, and the closing command. Block(":Rain", " 1 2 3") gives ":Rain", "
// 2001-01-01 00:00:00 1.0 3", " 1 2 3" and ":EndRain".
std::string Block(const std::string &command, const std::string &values,
                  const std::string &start = "2001-01-01 00:00:00 1.0") {
  int n = 0;
  // The number of values is the number of spaces, so each value needs exactly one space before it,
  // the first included. "1 2" would be announced as one value.
  for (char c : values) { n += c == ' ' ? 1 : 0; }
  // substr(1) drops the colon, so that End can be put in front of the command's name. Words after
  // the command stay: ":Data TEMP_AVE" is closed by ":EndData TEMP_AVE".
  return command + "\n " + start + " " + std::to_string(n) + "\n" + values + "\n:End" + command.substr(1) + "\n";
}

// The gauge is given by its index from 0. The result is null when the gauge has no series of that
// kind, which tests also use to show that nothing was stored.
const CTimeSeries *Series(const ReaderModel &r, int g, forcing_type kind) {
  return r.model->GetGauge(g)->GetTimeSeries(kind);
}

// Counts whole-line matches, so an expected 1 rules out both a missing and a repeated message.
int Count(const std::vector<std::string> &lines, const std::string &line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST(TimeSeriesFileReaderTest, GaugesAndTheirSeries) {
  ReaderModel r;
  Options.interpolation = INTERP_AVERAGE_ALL;  // the unnamed gauges have no location
  ASSERT_TRUE(ReadJDT(r, kGauge + Block(":Rain", " 1 2 3") + Block(":Rain", " 4 5") + Block(":MinTemperature", " -1 -2") +
                             Block(":MaxTemperature", " 5 6") + Block(":Precipitation", " 7") +
                             Block(":Data TEMP_AVE", " 9 9") + " :RainCorrection 1.1\n :CloudTempRanges 2 18\n"
                             " :MonthlyAveEvaporation 1 2 3 4 5 6 7 8 9 10 11 12 13\n:EndGauge\n"
                             ":Gauge\n:Gauge #comment\n"));
  // The two unnamed gauges at the end are never closed, and the end of the file records no error
  // for them.
  EXPECT_EQ(r.Errors(), std::vector<std::string>{});
  ASSERT_EQ(r.model->GetNumGauges(), 3);
  const CGauge *g = r.model->GetGauge(0);
  EXPECT_EQ(g->GetName(), "G1");
  EXPECT_DOUBLE_EQ(g->GetLocation().latitude, 45.0);
  EXPECT_DOUBLE_EQ(g->GetElevation(), 300.0);
  EXPECT_DOUBLE_EQ(g->GetRainfallCorr(), 1.1);
  EXPECT_DOUBLE_EQ(g->GetCloudMaxRange(), 18.0);
  // Months count from 1, so month 12 holds the twelfth number; the thirteenth on the line does not
  // displace it.
  EXPECT_DOUBLE_EQ(g->GetMonthlyAvePET(12), 12.0);
  const CTimeSeries *rain = Series(r, 0, RAINFALL);
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(rain->GetName(), "RAINFALL");
  ASSERT_EQ(rain->GetNumValues(), 2);  // the second block replaced the first
  EXPECT_DOUBLE_EQ(rain->GetValue(0), 4.0);
  // A series is named after its forcing type and not after the command that gave it:
  // :MinTemperature becomes TEMP_DAILY_MIN and :Precipitation becomes PRECIP.
  EXPECT_EQ(Series(r, 0, TEMP_DAILY_MIN)->GetName(), "TEMP_DAILY_MIN");
  EXPECT_EQ(Series(r, 0, PRECIP)->GetName(), "PRECIP");
  EXPECT_EQ(Series(r, 0, TEMP_AVE)->GetName(), "TEMP_AVE");
  EXPECT_EQ(r.model->GetGauge(1)->GetName(), "Gauge2");  // no name, or a comment for one
  EXPECT_EQ(r.model->GetGauge(2)->GetName(), "Gauge3");
}

// A :Data kind that is no forcing keyword is an error naming it; its block
// is still read, so its lines are not taken for commands.
TEST(TimeSeriesFileReaderTest, AnUnknownDataKindIsRecorded) {
  ReaderModel r;
  ASSERT_TRUE(ReadJDT(r, kGauge + Block(":Data RAINFAL", " 1 2") + ":EndGauge\n"));
  EXPECT_EQ(r.Errors(), std::vector<std::string>{"ParseTimeSeriesFile: :Data command: unrecognized forcing type "
                                                 "RAINFAL"});
  // The misspelled kind is not matched to the nearest keyword, so no rainfall series exists.
  EXPECT_EQ(Series(r, 0, RAINFALL), nullptr);
}

TEST(TimeSeriesFileReaderTest, ObservationsAndTheirWeights) {
  ReaderModel r;
  ReadBasin(r);
  ASSERT_TRUE(ReadJDT(r, Block(":ObservationData HYDROGRAPH 10", " 1 2") + Block(":ObservationData hydrograph 10", " 1 2") +
                             Block(":ObservationWeights HYDROGRAPH 10", " 1 1") +
                             ":IrregularObservations SOIL[0] 1 2\n 2001-01-01 00:00:00 5\n 2001-01-03 00:00:00 6\n"
                             ":EndIrregularObservations\n"));
  // Four blocks give three observations, because the weights are kept apart from them.
  ASSERT_EQ(r.model->GetNumObservations(), 3);
  // Observations are handed out as the base type. The cast gives null for a series that is not
  // regular, so both pointers are checked before use.
  const auto *shifted = dynamic_cast<const CTimeSeries *>(r.model->GetObservedTS(0));
  const auto *plain = dynamic_cast<const CTimeSeries *>(r.model->GetObservedTS(1));
  ASSERT_NE(shifted, nullptr);
  ASSERT_NE(plain, nullptr);
  // Both blocks start on 2001-01-01, day 0, with an interval of one day. The spelling makes the
  // difference: HYDROGRAPH in capitals is moved by one interval to day 1, while hydrograph in
  // small letters stays at day 0.
  EXPECT_DOUBLE_EQ(shifted->GetStartDay(), 1.0);  // period ending: one day later
  EXPECT_DOUBLE_EQ(plain->GetStartDay(), 0.0);
  EXPECT_EQ(shifted->GetTag(), "10");
  EXPECT_EQ(r.model->GetObservedTS(2)->GetType(), CTimeSeriesABC::TS_IRREGULAR);
}

TEST(TimeSeriesFileReaderTest, InflowsOfSubBasinsNotInTheModelAreReadAndWarned) {
  ReaderModel r;
  ReadBasin(r);
  // IDs are read as numbers, so 0012 is reported as 12, and a command without an ID is reported as
  // -1. Sub-basin 10 exists but has no reservoir, so its extraction gets a different warning from
  // that of the unknown sub-basin 7.
  ASSERT_TRUE(ReadJDT(r, Block(":BasinInflowHydrograph 0012", " 1 2") + Block(":BasinInflowHydrograph", " 1 2") +
                             Block(":ReservoirExtraction 10", " 1") + Block(":ReservoirExtraction 7", " 1")));
  const std::vector<std::string> w = r.Warnings();
  EXPECT_EQ(Count(w, "Subbasin 12 not in model, cannot set inflow hydrograph"), 1);
  EXPECT_EQ(Count(w, "Subbasin -1 not in model, cannot set inflow hydrograph"), 1);
  EXPECT_EQ(Count(w, "Reservoir extraction history specified for basin without reservoir"), 1);
  EXPECT_EQ(Count(w, "Subbasin 7 not in model, cannot set Reservoir Extraction"), 1);
}

TEST(TimeSeriesFileReaderDeathTest, ASecondInflowOfOneSubBasinStops) {
  ReaderModel r;
  ReadBasin(r);
  // 0010 and 1e1 both read as the number 10, so the second block is a second inflow for the same
  // sub-basin.
  EXPECT_READER_STOPS(r, ReadJDT(r, Block(":BasinInflowHydrograph 0010", " 1 2") +
                                        Block(":BasinInflowHydrograph 1e1", " 1 2")),
                      "CSubBasin::AddInflowHydrograph: only one inflow hydrograph may be specified per basin");
}

TEST(TimeSeriesFileReaderTest, GaugeListsAndDataTables) {
  ReaderModel r;
  // The :Attributes line names the columns that follow a gauge's name. In the data table the first
  // column is not a value: row "3 12 22" gives 12 to A and 22 to B.
  ASSERT_TRUE(ReadJDT(r, ":GaugeList\n :Attributes LATITUDE LONGITUDE ELEVATION\n :Units deg deg m\n"
                         " A 45 -80 100\n # a comment\n B 46 -81 200\n:EndGaugeList\n"
                         ":GaugeDataTable\n :DataType PRECIP\n :Units mm/d\n :NumMeasurements 5\n :TimeIncrement 1.0\n"
                         " :Gauge A B\n 1 10 20\n 2 11 21\n 3 12 22\n:EndGaugeDataTable\n"
                         ":MonthlyAveTemperatures\n B 1 2 3 4 5 6 7 8 9 10 11 12\n:End\n"
                         ":Gauge C\n :Latitude 1\n :Longitude 2\n:EndGauge\n"));
  EXPECT_EQ(r.Errors(), std::vector<std::string>{});
  ASSERT_EQ(r.model->GetNumGauges(), 3);  // the ":End" closed only the monthly block
  EXPECT_DOUBLE_EQ(r.model->GetGauge(1)->GetLocation().longitude, -81.0);
  EXPECT_DOUBLE_EQ(r.model->GetGauge(1)->GetElevation(), 200.0);
  const CTimeSeries *p = Series(r, 1, PRECIP);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetNumValues(), 3);  // the rows read, fewer than stated
  EXPECT_DOUBLE_EQ(p->GetValue(2), 22.0);
  EXPECT_DOUBLE_EQ(p->GetStartDay(), 0.0);  // without :StartTime, day 0 of 1863
  EXPECT_EQ(p->GetStartYear(), 1863);
  // The third of B's twelve numbers, as months count from 1.
  EXPECT_DOUBLE_EQ(r.model->GetGauge(1)->GetMonthlyAveTemp(3), 3.0);
}

// Listed gauges get no location check: with several gauges and distance
// weights, a gauge without one is an error.
TEST(TimeSeriesFileReaderTest, SeveralGaugesWeightedByDistanceNeedLocations) {
  struct Case {
    interp_method method;
    int errors;
  };
  const Case cases[] = {{INTERP_NEAREST_NEIGHBOR, 1}, {INTERP_INVERSE_DISTANCE, 1}, {INTERP_AVERAGE_ALL, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.method);
    ReaderModel r;
    // Set after the ReaderModel is made, since its constructor puts the options back to their
    // start values.
    Options.interpolation = c.method;
    ASSERT_TRUE(ReadJDT(r, ":GaugeList\n :Attributes ELEVATION\n :Units m\n A 100\n:EndGaugeList\n" + kGauge +
                               ":EndGauge\n"));
    // This constructor makes c.errors copies of the message, so 0 gives an empty list. G1 has a
    // location, so gauge A alone is named.
    const std::vector<std::string> expected(
        c.errors, "ParseTimeSeriesFile: gauge A has no latitude or longitude, which the interpolation of several "
                  "gauges by distance needs");
    EXPECT_EQ(r.Errors(), expected);
  }
}

TEST(TimeSeriesFileReaderTest, ShortLinesAreReportedAndSkipped) {
  ReaderModel r;
  // A command without its value leaves what the gauge already has: latitude 45 and elevation 300
  // stand. A monthly line with two numbers, or with thirteen, records no error either.
  ASSERT_TRUE(ReadJDT(r, kGauge + " :Latitude\n :Elevation\n :RainCorrection\n :MonthlyAveTemperature 1 2\n"
                                  " :MonthlyAveTemperature 1 2 3 4 5 6 7 8 9 10 11 12 13\n:EndGauge\n"));
  EXPECT_DOUBLE_EQ(r.model->GetGauge(0)->GetLocation().latitude, 45.0);
  EXPECT_DOUBLE_EQ(r.model->GetGauge(0)->GetElevation(), 300.0);
  EXPECT_EQ(r.Errors(), std::vector<std::string>{});
}

TEST(TimeSeriesFileReaderTest, EndOfFileEndsEveryBlock) {
  struct Case {
    std::string text;
    const char *message;
  };
  // The files break off at different depths: before the :Units line, after a listed gauge, within
  // a table's header, after one of two announced rows, and within a monthly block. Each reading
  // still succeeds and records exactly one error, which names the open block.
  const Case cases[] = {
      {":GaugeList\n :Attributes ELEVATION\n", ":GaugeList: end of file before :EndGaugeList"},
      {":GaugeList\n :Attributes ELEVATION\n :Units m\n A 1\n", ":GaugeList: end of file before :EndGaugeList"},
      {":GaugeDataTable\n :DataType PRECIP\n", ":GaugeDataTable: end of file before :EndGaugeDataTable"},
      {kGauge + ":EndGauge\n:GaugeDataTable\n :DataType PRECIP\n :NumMeasurements 2\n :TimeIncrement 1\n :Gauge G1\n 1 1\n",
       ":GaugeDataTable: end of file before :EndGaugeDataTable"},
      {kGauge + ":EndGauge\n:MonthlyMaxTemperatures\n G1 1 2 3 4 5 6 7 8 9 10 11 12\n",
       ":MonthlyMaxTemperatures: end of file before :EndMonthlyMaxTemperatures"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    ReaderModel r;
    ASSERT_TRUE(ReadJDT(r, c.text));
    EXPECT_EQ(r.Errors(), std::vector<std::string>{c.message});
  }
}

TEST(TimeSeriesFileReaderDeathTest, BadLinesStop) {
  struct Case {
    const char *label;
    std::string text;
    const char *message;
  };
  // A complete table header for one gauge and one measurement, to which cases add rows or from
  // which they remove a line. A valid row therefore has two columns, and a second row is one too
  // many.
  const std::string table = kGauge + ":EndGauge\n:GaugeDataTable\n :DataType PRECIP\n :NumMeasurements 1\n"
                                     " :TimeIncrement 1\n :Gauge G1\n";
  // Listing gauges does not open one, so a :Latitude after a list is still outside a gauge. The
  // number of measurements is checked at the table's :Gauge line, but the interval and data type
  // only at its end. Where a block is given up early, its next line is taken for a command: G1
  // after a short monthly row, and the date after an observation without its tag.
  const Case cases[] = {
      {"a series before any gauge", Block(":Rain", " 1"),
       "ParseTimeSeriesFile::Rainfall data added before specifying a gauge station and its properties"},
      {"a latitude before any gauge, after a list", ":GaugeList\n :Attributes\n :Units\n A\n:EndGaugeList\n:Latitude 4\n",
       "ParseTimeSeriesFile::Latitude specified outside of a :Gauge-:EndGauge statement"},
      {"a gauge without latitude", ":Gauge X\n :Longitude 5\n:EndGauge\n",
       "ParseTimeSeriesFile::latitude not specified for gauge station"},
      {":EndGauge before :Gauge", ":EndGauge\n", "ParseTimeSeriesFile:: :EndGauge encountered before :Gauge"},
      {"an unknown gauge in a monthly block", ":MonthlyMinTemperatures\n Z 1 2 3 4 5 6 7 8 9 10 11 12\n:End\n",
       "ParseTimeSeriesFile:: :MonthlyMinTemperatures: invalid gauge name"},
      {"an evaporation alias names its block", ":MonthlyEvapFactors\n Z 1 2 3 4 5 6 7 8 9 10 11 12\n:End\n",
       "ParseTimeSeriesFile:: :MonthlyAveEvaporations: invalid gauge name"},
      {"a short monthly row ends the block", kGauge + ":EndGauge\n:MonthlyAveTemperatures\n G1 1 2\n G1 3 4\n",
       "Unrecognized command in .jdt file: |G1| file: "},
      {"an unknown data type", ":GaugeDataTable\n :DataType RAIN\n",
       "ParseTimeSeriesFile:GaugeDataTable: invalid data type specifier"},
      {"no measurements", ":GaugeDataTable\n :DataType PRECIP\n :Gauge\n",
       "ParseTimeSeriesFile:GaugeDataTable: :NumMeasurements not specified or invalid"},
      {"an unknown table gauge", ":GaugeDataTable\n :NumMeasurements 2\n :Gauge Q\n",
       "ParseTimeSeriesFile:GaugeDataTable: unrecognized gauge name"},
      {"a table row of the wrong width", table + " 1 2 3\n", "ParseTimeSeriesFile:GaugeDataTable: incorrect number of "
                                                               "columns in table"},
      {"more rows than measurements", table + " 1 2\n 2 3\n",
       "ParseTimeSeriesFile:GaugeDataTable: more measurement entries than specified by :NumMeasurements"},
      {"a table without interval", Replaced(table, " :TimeIncrement 1\n", "") + " 1 2\n:EndGaugeDataTable\n",
       "ParseTimeSeriesFile:GaugeDataTable: invalid interval"},
      {"a table without data type", Replaced(table, " :DataType PRECIP\n", "") + " 1 2\n:EndGaugeDataTable\n",
       "ParseTimeSeriesFile:GaugeDataTable: unrecognized datatype"},
      {"a word that is no command", "rain 5\n", "Unrecognized command in .jdt file: |rain| file: "},
      {"an observation without its tag", ":ObservationData HYDROGRAPH\n 2001-01-01 00:00:00 1.0 1\n 1\n",
       "Unrecognized command in .jdt file: |2001-01-01| file: "},
      {"a tb0 file that is not there", kGauge + ":EnsimTimeSeries none.tb0\n", "ERROR opening file: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ReaderModel r;
    EXPECT_EXIT(ReadJDT(r, c.text), ::testing::ExitedWithCode(1), "");
    // Only the beginning is compared, because some messages go on with a path that differs from
    // run to run. An empty last error fails the comparison and is printed.
    EXPECT_EQ(r.LastError().compare(0, std::string(c.message).size(), c.message), 0) << r.LastError();
  }
}

// A tb0 file named without the time-series file's directory is looked for in it.
TEST(TimeSeriesFileReaderTest, EnsimFilesAreFoundBesideTheTimeSeriesFile) {
  ReaderModel r;
  // Each column of the tb0 file becomes a series of the forcing its header names, so value 1 of
  // TEMP_AVE is the second row's 11.
  r.File("met.tb0", ":ColumnName PRECIP TEMP_AVE\n:StartTime 2001-01-01 00:00:00\n:DeltaT 24:00:00\n:EndHeader\n"
                    "1 10\n2 11\n");
  ASSERT_TRUE(ReadJDT(r, kGauge + ":EnsimTimeSeries met.tb0\n:EndGauge\n"));
  ASSERT_NE(Series(r, 0, PRECIP), nullptr);
  EXPECT_DOUBLE_EQ(Series(r, 0, TEMP_AVE)->GetValue(1), 11.0);
}

TEST(TimeSeriesFileReaderTest, CommentsAndUnknownCommands) {
  ReaderModel r;
  Options.noisy_mode = false;
  // A command with a colon that the reader does not know is passed over, here without a warning,
  // while a plain word would stop the reading. The text after :End is such a word and would end
  // the process if it were read.
  ASSERT_TRUE(ReadJDT(r, "# c\n* c\n% c\n:FileType jdt\n:Unknown 1\n" + kGauge + ":EndGauge\n:End\nnever read\n"));
  EXPECT_EQ(r.model->GetNumGauges(), 1);
  EXPECT_EQ(r.Warnings(), std::vector<std::string>{});
}
