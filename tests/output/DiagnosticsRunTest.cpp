// The program run on five input files: rain that runs straight off one
// sub-basin, its outflow observed in the time-series file, and custom outputs
// of the rain. The outflow of day d is known beforehand (rain x area / 86.4),
// so the observation written from it must fit perfectly through the reader,
// the pairing and Diagnostics.csv.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ErrorExit.h"
#include "output/DiagnosticsTestModel.h"
#include "support/TestEnvironment.h"

namespace {

constexpr int DAYS = 31;
constexpr double AREA = 50.0;  // km2: the two HRUs of the tiny model

double Rain(int d) { return (d * 7) % 11 * 1.5; }  // mm/d

std::string FixtureText(const std::string &name) { return ReadTextFile(std::string(JENDO_FIXTURES) + "/" + name); }

std::string Block(const std::string &command, const std::vector<double> &values) {
  std::ostringstream out;
  out.precision(17);
  out << command << "\n  2001-01-01 00:00:00 1.0 " << values.size() << "\n ";
  for (double v : values) { out << " " << v; }
  out << "\n:End" << command.substr(1, command.find(' ') - 1) << "\n";
  return out.str();
}

std::string MainFile(const std::string &extra) {
  return ":StartDate 2001-01-01 00:00:00\n:Duration " + std::to_string(DAYS) +
         "\n:TimeStep 1.0\n:Method ORDERED_SERIES\n:SoilModel SOIL_ONE_LAYER\n:Routing ROUTE_NONE\n"
         ":CatchmentRoute ROUTE_DUMP\n:RainSnowFraction RAINSNOW_DINGMAN\n:SnapshotHydrograph\n"
         ":HydrologicProcesses\n  :Precipitation PRECIP_ALL ATMOS_PRECIP MULTIPLE\n"
         "  :Flush FLUSH_ALL PONDED_WATER SURFACE_WATER\n:EndHydrologicProcesses\n" +
         extra;
}

// The gauge's rain and mild temperatures, and the observed outflow: the
// reader dates a hydrograph's value i at the end of day i, where the model's
// outflow is the rain of day i running off.
std::string TimeSeriesFile(const std::vector<double> &observed) {
  std::vector<double> rain, cool(DAYS, 5.0), warm(DAYS, 15.0);
  for (int d = 0; d < DAYS; d++) { rain.push_back(Rain(d)); }
  return ":Gauge Station\n  :Latitude 45.0\n  :Longitude -80.0\n  :Elevation 255\n" + Block(":Precipitation", rain) +
         Block(":MinTemperature", cool) + Block(":MaxTemperature", warm) + ":EndGauge\n" +
         Block(":ObservationData HYDROGRAPH 1", observed);
}

struct JendoRun {
  int status = -1;
  std::string console;
};

JendoRun RunJendo(const ScopedOutputDir &dir, const std::string &jdi, const std::string &jdt) {
  WriteTextFile(dir.Path() + "m.jdi", jdi);
  WriteTextFile(dir.Path() + "m.jdt", jdt);
  for (const char *ext : {"jdp", "jdh", "jdc"}) {
    WriteTextFile(dir.Path() + "m." + ext, FixtureText(std::string("tiny/tiny.") + ext));
  }
  JendoRun r;
  r.status = RunCommand("cd '" + dir.Path() + "' && '" + std::string(JENDO_EXE) + "' m -s < /dev/null 2>&1", r.console);
  return r;
}

std::vector<double> KnownOutflow() {
  std::vector<double> q;
  for (int d = 0; d < DAYS; d++) { q.push_back(Rain(d) * AREA / 86.4); }
  return q;
}

TEST(DiagnosticsRunTest, ObservedOutflowFitsPerfectlyThroughTheFiles) {
  ScopedOutputDir dir;
  const JendoRun r = RunJendo(dir,
                         MainFile(":EvaluationMetrics NASH_SUTCLIFFE RMSE PCT_BIAS R2 ABSMAX\n"
                                  ":CustomOutput DAILY MAXIMUM PRECIP ENTIRE_WATERSHED\n"
                                  ":CustomOutput MONTHLY AVERAGE PRECIP BY_HRU\n"),
                         TimeSeriesFile(KnownOutflow()));
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "SIMULATION COMPLETE :)");

  const std::vector<std::string> lines = ReadLines(dir.Path() + "Diagnostics.csv");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "observed data series,filename,DIAG_NASH_SUTCLIFFE,DIAG_RMSE,DIAG_PCT_BIAS,DIAG_R2,DIAG_ABSMAX,");
  const std::vector<std::string> row = CsvCells(lines[1]);
  ASSERT_EQ(row.size(), 8u);
  EXPECT_EQ(row[0], "HYDROGRAPH");
  EXPECT_NE(row[1].find("m.jdt"), std::string::npos);
  EXPECT_EQ(row[2], "1");
  for (size_t c : {3u, 4u, 6u}) {
    SCOPED_TRACE(c);
    EXPECT_LT(std::fabs(std::strtod(row[c].c_str(), nullptr)), 1e-9);
  }
  EXPECT_EQ(row[5], "1");

  // The daily maximum of the watershed's rain is the day's rain; January's
  // mean in each HRU the mean of the 31 days.
  const std::vector<std::string> daily = ReadLines(dir.Path() + "PRECIP_Daily_Maximum_ByWatershed.csv");
  ASSERT_EQ(daily.size(), 2u + DAYS);
  EXPECT_EQ(daily[0], ",Watershed:,Watershed,");
  for (int d = 0; d < DAYS; d++) {
    SCOPED_TRACE(d);
    const std::vector<std::string> cells = CsvCells(daily[2 + d]);
    EXPECT_EQ(cells[0], std::to_string(d + 1));
    EXPECT_DOUBLE_EQ(std::strtod(cells[2].c_str(), nullptr), Rain(d));
  }
  double sum = 0.0;
  for (int d = 0; d < DAYS; d++) { sum += Rain(d); }
  const std::vector<std::string> monthly = ReadLines(dir.Path() + "PRECIP_Monthly_Average_ByHRU.csv");
  ASSERT_EQ(monthly.size(), 3u);
  EXPECT_EQ(monthly[0], ",HRU:,1,2,");
  const std::vector<std::string> january = CsvCells(monthly[2]);
  EXPECT_EQ(january[1], "2001-01");
  EXPECT_NEAR(std::strtod(january[2].c_str(), nullptr), sum / DAYS, 1e-4);
  EXPECT_NEAR(std::strtod(january[3].c_str(), nullptr), sum / DAYS, 1e-4);
}

// Weights that start on 11 January, while the observation is sampled from
// the start of the run: the samples before them have no weight and are left
// out, so the nine days that miss by 1 m3/s (the hydrograph's values are
// dated at the ends of their days, samples 1 to 9) cost nothing and the rest
// fit perfectly.
TEST(DiagnosticsRunTest, SamplesWithoutAWeightAreLeftOut) {
  ScopedOutputDir dir;
  std::vector<double> observed = KnownOutflow();
  for (int d = 0; d < 9; d++) { observed[d] += 1.0; }
  std::string ones;
  for (int d = 0; d < DAYS; d++) { ones += " 1"; }
  const JendoRun r = RunJendo(dir, MainFile(":EvaluationMetrics RMSE ABSERR NASH_SUTCLIFFE\n"),
                              TimeSeriesFile(observed) + ":ObservationWeights HYDROGRAPH 1\n  2001-01-11 00:00:00 1.0 " +
                                  std::to_string(DAYS) + "\n " + ones + "\n:EndObservationWeights\n");
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string> lines = ReadLines(dir.Path() + "Diagnostics.csv");
  ASSERT_EQ(lines.size(), 2u);
  const std::vector<std::string> row = CsvCells(lines[1]);
  ASSERT_EQ(row.size(), 6u);
  EXPECT_LT(std::fabs(std::strtod(row[2].c_str(), nullptr)), 1e-9) << lines[1];
  EXPECT_LT(std::fabs(std::strtod(row[3].c_str(), nullptr)), 1e-9) << lines[1];
  EXPECT_EQ(row[4], "1") << lines[1];
}

// A weight below 0 means nothing: refused as it is read, and the run stops
// after reading. The blank marker is a missing weight and is read.
TEST(DiagnosticsRunTest, NegativeWeightsAreRefusedWhenRead) {
  struct Case {
    const char *block;
    const char *error;  // empty: no error at all
  };
  const Case cases[] = {
      {":ObservationWeights HYDROGRAPH 1\n  2001-01-01 00:00:00 1.0 3\n  1 0.5 -0.5\n:EndObservationWeights\n",
       "ERROR : :ObservationWeights HYDROGRAPH 1: weight -0.5 (value 3) is below 0; a weight is 0 (sample left out) "
       "or more"},
      {":IrregularWeights HYDROGRAPH 1 2\n  2001-01-02 00:00:00 1\n  2001-01-05 00:00:00 -2\n"
       ":EndIrregularWeights\n",
       "ERROR : :IrregularWeights HYDROGRAPH 1: weight -2 (value 2) is below 0; a weight is 0 (sample left out) or "
       "more"},
      {":ObservationWeights HYDROGRAPH 1\n  2001-01-01 00:00:00 1.0 3\n  1 -1.2345 0\n:EndObservationWeights\n",
       ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.block);
    ScopedOutputDir dir;
    const JendoRun r =
        RunJendo(dir, MainFile(":EvaluationMetrics RMSE\n"), TimeSeriesFile(KnownOutflow()) + c.block);
    bool found = false;
    for (const std::string &line : ReadLines(dir.ErrorsFilePath())) {
      found = found || (line.rfind("ERROR", 0) == 0 && line.rfind(c.error, 0) == 0);
    }
    EXPECT_EQ(r.status, *c.error != '\0' ? 1 : 0) << r.console;
    EXPECT_EQ(found, *c.error != '\0') << c.error;
  }
}

TEST(DiagnosticsRunTest, BadDefinitionsEndWithTheirMessageAndWriteNothing) {
  struct Case {
    const char *extra;
    const char *error;
  };
  const Case cases[] = {
      {":CustomOutput HOURLY AVERAGE PRECIP BY_HRU\n",
       "ERROR : ParseMainInputFile: :CustomOutput HOURLY has no output period; use DAILY, MONTHLY, YEARLY or "
       "CONTINUOUS"},
      {":CustomOutput DAILY HISTOGRAM PRECIP BY_HRU 0 10 41\n",
       "ERROR : ParseMainInputFile: :CustomOutput HISTOGRAM needs 1 to 40 bins and an upper bound above the lower "
       "(0 10 41)"},
      {":CustomOutput DAILY AVERAGE PRECIP BY_HRU ONLY Nowhere\n",
       "ERROR : CCustomOutput Constructor: invalid HRU group index for Select HRU Aggregation. Undefined HRU group?"},
      {":CustomOutput DAILY MOST PRECIP BY_HRU\n",
       "ERROR : ParseMainInputFile: Unrecognized custom output processing method"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.extra);
    ScopedOutputDir dir;
    const JendoRun r = RunJendo(dir, MainFile(std::string(":EvaluationMetrics RMSE\n") + c.extra),
                           TimeSeriesFile(KnownOutflow()));
    EXPECT_EQ(r.status, 1) << r.console;
    bool found = false;
    for (const std::string &line : ReadLines(dir.ErrorsFilePath())) {
      found = found || line.rfind(c.error, 0) == 0;
    }
    EXPECT_TRUE(found) << c.error;
    EXPECT_EQ(FilesIn(dir.Path()),
              (std::vector<std::string>{ERRORS_FILE_NAME, "m.jdc", "m.jdh", "m.jdi", "m.jdp", "m.jdt"}));
  }
}

}  // namespace
