// The bundled example's Diagnostics.csv against the fit computed here, in
// the plainest way, from its own Hydrographs.csv: each row there shows the
// modelled outflow at the gauge beside the observed one it is paired with.
// And the fit its README claims for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "output/OutputTestModel.h"
#include "support/TestEnvironment.h"

namespace {

using output_test::Number;
using output_test::ReadCsv;

void RunExample(const ScopedOutputDir &dir) {
  std::string console;
  ASSERT_EQ(RunCommand("'" + std::string(JENDO_EXE) + "' '" + std::string(JENDO_EXAMPLE_DIR) +
                           "/falling_river' -o '" + dir.Path() + "' -s < /dev/null 2>&1",
                       console),
            0)
      << console;
}

// The modelled (m) and observed (o) outflow at the gauge, rows of days 1 to
// 1095: the last day's window reaches past the run.
void ReadGaugeSeries(const ScopedOutputDir &dir, std::vector<double> &m, std::vector<double> &o) {
  const auto rows = ReadCsv(dir.Path() + "FallingRiver_Hydrographs.csv");
  ASSERT_EQ(rows.size(), 1u + 1u + 1096u);
  ASSERT_EQ(rows[0][7], "LowerFalling [m3/s]");
  ASSERT_EQ(rows[0][8], "LowerFalling (observed) [m3/s]");
  for (size_t r = 2; r + 1 < rows.size(); r++) {
    m.push_back(Number(rows[r][7]));
    o.push_back(Number(rows[r][8]));
  }
}

// The value below which a share p of the sorted values lies, interpolated
// between the two nearest ranks.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const double rank = p * static_cast<double>(v.size() - 1);
  const size_t below = static_cast<size_t>(rank);
  const size_t above = std::min(below + 1, v.size() - 1);
  return v[below] + (v[above] - v[below]) * (rank - static_cast<double>(below));
}

// Of m[i + lead] against o[i], over the days both cover.
double NashSutcliffe(const std::vector<double> &o, const std::vector<double> &m, size_t lead) {
  const size_t n = o.size() - lead;
  double obar = 0.0;
  for (size_t i = 0; i < n; i++) { obar += o[i] / static_cast<double>(n); }
  double sse = 0.0, sst = 0.0;
  for (size_t i = 0; i < n; i++) {
    sse += (o[i] - m[i + lead]) * (o[i] - m[i + lead]);
    sst += (o[i] - obar) * (o[i] - obar);
  }
  return 1.0 - sse / sst;
}

TEST(BundledExampleDiagnosticsTest, DiagnosticsAgreeWithTheHydrographsFile) {
  ScopedOutputDir dir;
  ASSERT_NO_FATAL_FAILURE(RunExample(dir));

  const auto diagnostics = ReadCsv(dir.Path() + "FallingRiver_Diagnostics.csv");
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0], (std::vector<std::string>{"observed data series", "filename", "DIAG_NASH_SUTCLIFFE",
                                                      "DIAG_RMSE", "DIAG_PCT_BIAS", "DIAG_R2", ""}));
  ASSERT_EQ(diagnostics[1].size(), 7u);
  EXPECT_EQ(diagnostics[1][0], "HYDROGRAPH");
  EXPECT_NE(diagnostics[1][1].find("falling_river.jdt"), std::string::npos);

  std::vector<double> m, o;
  ASSERT_NO_FATAL_FAILURE(ReadGaugeSeries(dir, m, o));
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

// Daily fit over 2000-2002, volume error and low flows as examples/README.md
// states them: a change of the example or of the program that spoils the fit
// fails here before anyone reads a stale README.
TEST(BundledExampleDiagnosticsTest, FitsItsRiverAsItsReadmeSays) {
  ScopedOutputDir dir;
  ASSERT_NO_FATAL_FAILURE(RunExample(dir));
  const auto diagnostics = ReadCsv(dir.Path() + "FallingRiver_Diagnostics.csv");
  ASSERT_EQ(diagnostics.size(), 2u);
  ASSERT_EQ(diagnostics[1].size(), 7u);
  EXPECT_GE(Number(diagnostics[1][2]), 0.5);              // Nash-Sutcliffe
  EXPECT_LE(std::fabs(Number(diagnostics[1][4])), 10.0);  // percent bias

  std::vector<double> m, o;
  ASSERT_NO_FATAL_FAILURE(ReadGaugeSeries(dir, m, o));
  const double low_m = Percentile(m, 0.05), low_o = Percentile(o, 0.05);
  EXPECT_GE(low_m, 0.5 * low_o);
  EXPECT_LE(low_m, 2.0 * low_o);

  // Not late: the model moved a day earlier fits worse than as it stands.
  EXPECT_GT(NashSutcliffe(o, m, 0), NashSutcliffe(o, m, 1));
}

}  // namespace
