// The first whole run from the five input files: the tiny model of
// tests/fixtures/tiny, one sub-basin of two HRUs under 5 mm/d of rain for
// 100 days, half of it running off at once and half draining from the soil
// through a linear reservoir (0.2/d).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/StateVariables.h"
#include "input/ParseInput.h"
#include "input/ReaderTestSupport.h"
#include "model/JendoMain.h"
#include "model/Model.h"
#include "routing/SubBasin.h"

namespace {

constexpr double RAIN = 5.0;         // mm/d, every day
constexpr double AREA = 50.0;        // km2, both HRUs
constexpr double MM_KM2_PER_D_TO_M3_PER_S = 1.0 / 86.4;

// What the watershed holds (mm): its water stores but the precipitation
// source, plus the water in its channels.
double WatershedStorage(const CModel &m) {
  const int iPrecip = m.GetStateVarIndex(ATMOS_PRECIP);
  double total = m.GetTotalChannelStorage() + m.GetTotalRivuletStorage();
  for (int i = 0; i < m.GetNumStateVars(); i++) {
    if (i != iPrecip && CStateVariable::IsWaterStorage(m.GetStateVarType(i))) { total += m.GetAvgStateVar(i); }
  }
  return total;
}

}  // namespace

// As a user runs it: the program ends normally and records no error.
TEST(TinyModelTest, JendoRunsItToTheEnd) {
  ScopedOutputDir dir;
  for (const char *ext : {"jdi", "jdp", "jdh", "jdc", "jdt"}) {
    WriteTextFile(dir.Path() + "tiny." + ext, FixtureText(std::string("tiny/tiny.") + ext));
  }
  std::string console;
  const int status =
      RunCommand("cd '" + dir.Path() + "' && '" + std::string(JENDO_EXE) + "' tiny < /dev/null 2>&1", console);
  EXPECT_EQ(status, 0) << console;
  EXPECT_NE(console.find("Successful Simulation"), std::string::npos) << console;
  for (const std::string &line : ReadLines(dir.ErrorsFilePath())) {
    EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  }
}

// Read and run in this process: the water balance closes, and the outflow
// reaches the steady state of constant rain, rain x area.
TEST(TinyModelTest, BalancesItsWaterAndReachesTheSteadyOutflow) {
  ReaderModel r;  // for its output directory; the files make their own model
  ::pModel = nullptr;
  delete r.model;
  r.model = nullptr;
  Options.jdi_filename = FixturePath("tiny/tiny.jdi");
  Options.jdp_filename = FixturePath("tiny/tiny.jdp");
  Options.jdh_filename = FixturePath("tiny/tiny.jdh");
  Options.jdc_filename = FixturePath("tiny/tiny.jdc");
  Options.jdt_filename = FixturePath("tiny/tiny.jdt");
  Options.output_dir = r.dir.Path();
  Options.silent_mode = true;
  CStateVariable::Initialize();
  ASSERT_TRUE(ParseInputFiles(::pModel, Options));
  ASSERT_EQ(GetNumRecordedErrors(), 0);
  r.model = ::pModel;
  CModel &m = *r.model;
  m.Initialize(Options);

  time_struct tt;
  RunTimeZero(m, Options, tt);
  const double initial = m.GetInitialWaterStorage();
  EXPECT_NEAR(initial, 20.0, 1e-12);  // the uniform soil water
  const int steps = RunTimeLoop(m, Options, tt);
  EXPECT_EQ(steps, 100);

  const double input = m.GetCumulativeInput();
  const double outflow = m.GetCumulativeOutflow();
  EXPECT_NEAR(input, 100 * RAIN, 1e-9);
  const double error = WatershedStorage(m) - initial + outflow - input;
  EXPECT_LE(std::fabs(error), 1e-10 * (initial + input)) << "balance error " << error << " mm";

  const double steady = RAIN * AREA * MM_KM2_PER_D_TO_M3_PER_S;  // m3/s
  EXPECT_NEAR(m.GetSubBasin(0)->GetOutflowRate(), steady, 1e-6 * steady);
}
