// Diagnostics.csv at the end of a run: a watershed whose outlet flow is
// known beforehand, observed exactly, gives a perfect fit; the file's
// layout, its cells and when it is not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "forcing/TimeSeries.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/JendoMain.h"
#include "model/Model.h"
#include "output/Diagnostic.h"
#include "output/DiagnosticsTestModel.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"

namespace {

constexpr double B = CTimeSeriesABC::BLANK_DATA;
constexpr double AREA = 10.0;  // km2
constexpr int DAYS = 20;

// Daily rain into the empty soil of one HRU of sub-basin 1, flushed from it
// to the surface water in the same step: the outlet flow at the end of day d
// is rain(d) x area / 86.4 m3/s.
CModel *KnownOutlet(ModelBuilder &b) {
  b.Duration(DAYS).SoilLayers(1).SubBasin(1, -1).HRU(1, 1, AREA).Gauge("G").Forcing(PRECIP, 0.0);
  b.Process([](CModel &) { return new output_test::RainIntoSoil(); }).Process([](CModel &m) {
    return new CmvFlush(m.GetStateVarIndex(SOIL, 0), m.GetStateVarIndex(SURFACE_WATER));
  });
  CModel *m = b.Build();
  MakeRainUneven(*m);
  return m;
}

double RainOfDay(int d) {
  const double pattern[] = {0.0, 12.0, 3.0, 25.0, 0.0, 7.0, 1.0};  // as UnevenRain()
  return pattern[d % 7];
}

// The observed hydrograph equal to the outlet flow, daily from the start:
// sample k (the day from k to k + 1) holds the flow at its start, or, with
// averaged hydrographs, the mean over the day before, its ends averaged.
CTimeSeries *ObservedOutflow(bool averaged, const std::string &source = "obs.jdt") {
  std::vector<double> q;
  for (int k = 0; k <= DAYS; k++) {
    const double at_start = k >= 1 ? RainOfDay(k - 1) * AREA / 86.4 : 0.0;
    const double before = k >= 2 ? RainOfDay(k - 2) * AREA / 86.4 : 0.0;
    if (k == 0 || (averaged && k == 1)) {
      q.push_back(B);  // the flow before the run is not known here
    } else {
      q.push_back(averaged ? (before + at_start) / 2.0 : at_start);
    }
  }
  return new CTimeSeries("HYDROGRAPH", "1", source, 0.0, 2000, 1.0, q, true);
}

// The whole driver from initialisation to its normal end, in a child process.
void RunToTheEnd(CModel &m) {
  EXPECT_EXIT(
      {
        m.Initialize(Options);
        time_struct tt;
        RunTimeZero(m, Options, tt);
        RunTimeLoop(m, Options, tt);
        FinishRun(m, Options, tt, 0, 0);
      },
      ::testing::ExitedWithCode(0), "");
}

class DiagnosticsFileTest : public ::testing::Test {
 protected:
  ScopedOutputDir dir;
  ModelBuilder b;
};

TEST_F(DiagnosticsFileTest, ObservedOutletFlowFitsPerfectly) {
  for (bool averaged : {false, true}) {
    SCOPED_TRACE(averaged ? "averaged hydrographs" : "snapshot hydrographs");
    ScopedOutputDir scenario;
    ModelBuilder builder;
    CModel *m = KnownOutlet(builder);
    Options.average_hydrographs = averaged;
    m->AddObservedTimeSeries(ObservedOutflow(averaged));
    // The same flow a day late: a pairing off by one step.
    CTimeSeries *late = ObservedOutflow(averaged, "late.jdt");
    for (int k = DAYS; k >= 1; k--) { late->SetValue(k, late->GetValue(k - 1)); }
    m->AddObservedTimeSeries(late);
    for (diag_type kind : {DIAG_NASH_SUTCLIFFE, DIAG_RMSE, DIAG_PCT_BIAS, DIAG_R2}) {
      m->AddDiagnostic(new CDiagnostic(kind));
    }
    RunToTheEnd(*m);

    const auto rows = output_test::ReadCsv(scenario.Path() + "Diagnostics.csv");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"observed data series", "filename", "DIAG_NASH_SUTCLIFFE",
                                                 "DIAG_RMSE", "DIAG_PCT_BIAS", "DIAG_R2", ""}));
    ASSERT_EQ(rows[1].size(), 7u);
    EXPECT_EQ(rows[1][0], "HYDROGRAPH");
    EXPECT_EQ(rows[1][1], "obs.jdt");
    EXPECT_EQ(rows[1][2], "1");
    EXPECT_LT(std::fabs(std::strtod(rows[1][3].c_str(), nullptr)), 1e-9);
    EXPECT_LT(std::fabs(std::strtod(rows[1][4].c_str(), nullptr)), 1e-9);
    EXPECT_EQ(rows[1][5], "1");
    EXPECT_EQ(rows[1][6], "");
    ASSERT_EQ(rows[2].size(), 7u);
    EXPECT_LT(std::strtod(rows[2][2].c_str(), nullptr), 0.5) << "a day off fits poorly";
    EXPECT_EQ(LastLine(scenario.ErrorsFilePath()), "SIMULATION COMPLETE :)");
  }
}

TEST_F(DiagnosticsFileTest, ZeroWeightsLeaveOutWhatTheyWeigh) {
  CModel *m = KnownOutlet(b);
  Options.average_hydrographs = false;
  CTimeSeries *obs = ObservedOutflow(false);
  obs->SetValue(5, 1000.0);  // wrong, but weighted 0
  m->AddObservedTimeSeries(obs);
  std::vector<double> w(DAYS + 1, 2.0);
  w[5] = 0.0;
  m->AddObservedWeightsTS(new CTimeSeries("HYDROGRAPH", "1", "obs.jdt", 0.0, 2000, 1.0, w, true));
  m->AddDiagnostic(new CDiagnostic(DIAG_NASH_SUTCLIFFE));
  m->AddDiagnostic(new CDiagnostic(DIAG_ABSMAX));
  RunToTheEnd(*m);
  const auto rows = output_test::ReadCsv(dir.Path() + "Diagnostics.csv");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][2], "1");
  EXPECT_LT(std::strtod(rows[1][3].c_str(), nullptr), 1e-9);
}

TEST_F(DiagnosticsFileTest, CellsOfNamesAndFilesStayWhole) {
  CModel *m = KnownOutlet(b);
  Options.run_name = "r7";
  m->AddObservedTimeSeries(ObservedOutflow(true, "data, \"final\".jdt"));
  m->AddObservedTimeSeries(new CTimeSeries("SNOW", "99", "", 0.0, 2000, 1.0, std::vector<double>(DAYS + 1, 1.0), true));
  m->AddDiagnostic(new CDiagnostic(DIAG_RMSE));
  m->AddDiagnostic(new CDiagnostic(DIAG_NSC));
  RunToTheEnd(*m);
  const std::string path = dir.Path() + "r7_Diagnostics.csv";
  const std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "observed data series,filename,DIAG_RMSE,DIAG_NSC,");
  const std::string quoted = "HYDROGRAPH,\"data, \"\"final\"\".jdt\",";
  EXPECT_EQ(lines[1].substr(0, quoted.size()), quoted);
  // HRU 99 does not exist: its companion stays blank and no metric is performed.
  EXPECT_EQ(lines[2], "SNOW,,-1e+99,-1e+99,");
  const auto rows = output_test::ReadCsv(path);
  EXPECT_EQ(rows[1].size(), 5u);
  EXPECT_EQ(rows[1][1], "data, \"final\".jdt");
  const std::vector<std::string> errors = ReadLines(dir.ErrorsFilePath());
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      "WARNING : DIAG_RMSE not performed correctly. Check MODELED_DATA  "),
            errors.end());
}

TEST_F(DiagnosticsFileTest, NoFileWithoutMetricsOrWithoutObservations) {
  {
    ScopedOutputDir scenario;
    ModelBuilder builder;
    CModel *m = KnownOutlet(builder);
    m->AddObservedTimeSeries(ObservedOutflow(true));
    RunToTheEnd(*m);
    EXPECT_FALSE(std::filesystem::exists(scenario.Path() + "Diagnostics.csv"));
  }
  {
    ScopedOutputDir scenario;
    ModelBuilder builder;
    CModel *m = KnownOutlet(builder);
    m->AddDiagnostic(new CDiagnostic(DIAG_RMSE));
    RunToTheEnd(*m);
    EXPECT_FALSE(std::filesystem::exists(scenario.Path() + "Diagnostics.csv"));
  }
}

TEST_F(DiagnosticsFileTest, FileThatCannotBeOpenedStopsTheRun) {
  CModel *m = KnownOutlet(b);
  m->AddObservedTimeSeries(ObservedOutflow(true));
  m->AddDiagnostic(new CDiagnostic(DIAG_RMSE));
  m->Initialize(Options);
  std::filesystem::create_directory(dir.Path() + "Diagnostics.csv");  // in the file's place
  EXPECT_STOPS_WITH(dir, m->RunDiagnostics(Options),
                    "CModel::WriteOutputFileHeaders: Unable to open output file " + dir.Path() +
                        "Diagnostics.csv for writing.");
}

}  // namespace
