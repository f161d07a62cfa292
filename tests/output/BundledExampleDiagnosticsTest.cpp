// The bundled example's Diagnostics.csv against the fit computed here, in
// the plainest way, from its own Hydrographs.csv: each row there shows the
// modelled outflow at the gauge beside the observed one it is paired with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "output/OutputTestModel.h"
#include "support/TestEnvironment.h"

namespace {

using output_test::Number;
using output_test::ReadCsv;

TEST(BundledExampleDiagnosticsTest, DiagnosticsAgreeWithTheHydrographsFile) {
  ScopedOutputDir dir;
  std::string console;
  ASSERT_EQ(RunCommand("'" + std::string(JENDO_EXE) + "' '" + std::string(JENDO_EXAMPLE_DIR) +
                           "/falling_river' -o '" + dir.Path() + "' -s < /dev/null 2>&1",
                       console),
            0)
      << console;

  const auto diagnostics = ReadCsv(dir.Path() + "FallingRiver_Diagnostics.csv");
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0], (std::vector<std::string>{"observed data series", "filename", "DIAG_NASH_SUTCLIFFE",
                                                      "DIAG_RMSE", "DIAG_PCT_BIAS", "DIAG_R2", ""}));
  ASSERT_EQ(diagnostics[1].size(), 7u);
  EXPECT_EQ(diagnostics[1][0], "HYDROGRAPH");
  EXPECT_NE(diagnostics[1][1].find("falling_river.jdt"), std::string::npos);

  // Rows of days 1 to 1095: the last day's window reaches past the run.
  const auto rows = ReadCsv(dir.Path() + "FallingRiver_Hydrographs.csv");
  ASSERT_EQ(rows.size(), 1u + 1u + 1096u);
  ASSERT_EQ(rows[0][7], "LowerFalling [m3/s]");
  ASSERT_EQ(rows[0][8], "LowerFalling (observed) [m3/s]");
  std::vector<double> m, o;
  for (size_t r = 2; r + 1 < rows.size(); r++) {
    m.push_back(Number(rows[r][7]));
    o.push_back(Number(rows[r][8]));
  }
  const double n = static_cast<double>(o.size());
  double obar = 0.0, mbar = 0.0, sum_o = 0.0, bias = 0.0;
  for (size_t i = 0; i < o.size(); i++) {
    obar += o[i] / n;
    mbar += m[i] / n;
    sum_o += o[i];
    bias += m[i] - o[i];
  }
  double sse = 0.0, sst = 0.0, smm = 0.0, smo = 0.0;
  for (size_t i = 0; i < o.size(); i++) {
    sse += (o[i] - m[i]) * (o[i] - m[i]);
    sst += (o[i] - obar) * (o[i] - obar);
    smm += (m[i] - mbar) * (m[i] - mbar);
    smo += (m[i] - mbar) * (o[i] - obar);
  }
  EXPECT_NEAR(Number(diagnostics[1][2]), 1.0 - sse / sst, 1e-4);
  EXPECT_NEAR(Number(diagnostics[1][3]), std::sqrt(sse / n), 1e-4);
  EXPECT_NEAR(Number(diagnostics[1][4]), 100.0 * bias / sum_o, 1e-3);
  EXPECT_NEAR(Number(diagnostics[1][5]), smo * smo / (smm * sst), 1e-4);

  const auto soil = ReadCsv(dir.Path() + "FallingRiver_SOIL[0]_Monthly_Average_ByHRU.csv");
  ASSERT_EQ(soil.size(), 2u + 36u);  // 2000 to 2002, every month closed by 1 January 2003
  EXPECT_EQ(soil[1][0], "time");
  EXPECT_EQ(soil[2][1], "2000-01");
  EXPECT_EQ(soil.back()[1], "2002-12");
}

}  // namespace
