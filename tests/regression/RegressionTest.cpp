// The program on the tiny whole models of this folder and on the bundled
// example, run as a user runs it: the five input files in a directory of
// their own, jendo on the command line, and every file the run writes
// compared byte for byte with the expected file kept beside the case
// (<case>/expected/, bundled_example/expected/). Every case also closes its
// water balance row by row.
//
// To take a deliberate change of results into the expected files, run the
// tests with JENDO_UPDATE_EXPECTED=1 and say why in the commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

const std::string CASES_DIR = JENDO_REGRESSION_DIR;

const char *const CASES[] = {"linear_reservoir", "two_basins", "reservoir", "subdaily", "restart"};

// Copies the case's input files into dir and runs jendo on them there.
int RunCase(const std::string &name, const std::string &dir, std::string &console) {
  for (const auto &entry : fs::directory_iterator(CASES_DIR + "/" + name)) {
    if (entry.is_regular_file()) { fs::copy_file(entry.path(), dir + entry.path().filename().string()); }
  }
  return RunCommand("cd '" + dir + "' && '" + std::string(JENDO_EXE) + "' " + name + " -o ./ -s < /dev/null 2>&1",
                    console);
}

// The cells of a line: split at commas, and for the comparison at blanks too.
std::vector<std::string> Cells(const std::string &line, bool at_blanks = true) {
  std::vector<std::string> cells(1);
  for (char c : line) {
    if (c == ',' || (at_blanks && c == ' ')) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

bool AsNumber(const std::string &cell, double &v) {
  if (cell.empty()) { return false; }
  char *end = nullptr;
  v = std::strtod(cell.c_str(), &end);
  return *end == '\0';
}

// The names of the regular files in dir, but those in `inputs`.
std::set<std::string> FilesIn(const std::string &dir, const std::set<std::string> &inputs = {}) {
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && inputs.count(name) == 0) { names.insert(name); }
  }
  return names;
}

// Every file the run wrote into actual_dir (but its inputs) against the file
// of that name in expected_dir, byte for byte; expected_dir holds no others.
void ExpectSameOutputs(const std::string &expected_dir, const std::string &actual_dir,
                       const std::set<std::string> &inputs) {
  const std::set<std::string> written = FilesIn(actual_dir, inputs);
  if (std::getenv("JENDO_UPDATE_EXPECTED") != nullptr) {
    fs::remove_all(expected_dir);
    fs::create_directories(expected_dir);
    for (const std::string &name : written) { fs::copy_file(actual_dir + name, expected_dir + name); }
  }
  ASSERT_TRUE(fs::is_directory(expected_dir)) << "no expected files in " << expected_dir;
  EXPECT_EQ(written, FilesIn(expected_dir));
  for (const std::string &name : written) {
    if (!fs::exists(expected_dir + name)) { continue; }
    const std::string expected = ReadTextFile(expected_dir + name), actual = ReadTextFile(actual_dir + name);
    if (expected == actual) { continue; }
    const size_t at = std::mismatch(expected.begin(), expected.begin() + std::min(expected.size(), actual.size()),
                                    actual.begin()).first - expected.begin();
    const size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = line_start == std::string::npos || at == 0 ? 0 : line_start + 1;
    auto line_of = [from](const std::string &text) {
      return from >= text.size() ? std::string("(end of file)") : text.substr(from, text.find('\n', from) - from);
    };
    ADD_FAILURE() << name << " differs at byte " << at << ", line "
                  << std::count(expected.begin(), expected.begin() + from, '\n') + 1
                  << "\n  expected: " << line_of(expected) << "\n  actual:   " << line_of(actual);
  }
}

// On every row: the total is the sum of the storages, the error cell is
// (Total - initial Total) + (Cum. Outflow - Cum. Inputs), and it stays at
// round-off.
void ExpectBalanceClosesOnEveryRow(const std::string &path) {
  const std::vector<std::string> lines = ReadLines(path);
  ASSERT_GT(lines.size(), 2u);
  const size_t n = Cells(lines[0], false).size();
  double initial = 0.0;
  for (size_t r = 1; r < lines.size(); r++) {
    const std::vector<std::string> cells = Cells(lines[r], false);
    ASSERT_EQ(cells.size(), n) << "line " << r + 1;
    std::vector<double> v(n, 0.0);
    for (size_t i = 5; i < n; i++) { ASSERT_TRUE(AsNumber(cells[i], v[i])) << cells[i]; }
    const double total = v[n - 4], input = v[n - 3], outflow = v[n - 2], error = v[n - 1];
    if (r == 1) { initial = total; }
    double sum = 0.0;
    for (size_t i = 5; i < n - 4; i++) { sum += v[i]; }
    const double scale = std::fmax(1.0, std::fmax(std::fabs(total), std::fabs(input)));
    EXPECT_NEAR(sum, total, 1e-5 * scale) << "line " << r + 1;  // the cells carry six digits
    EXPECT_NEAR((total - initial) + (outflow - input), error, 1e-5 * scale) << "line " << r + 1;
    EXPECT_LE(std::fabs(error), 1e-9 * std::fmax(1.0, total)) << "line " << r + 1;
  }
}

TEST(RegressionTest, EveryCaseMatchesItsExpectedOutputs) {
  for (const char *name : CASES) {
    SCOPED_TRACE(name);
    ScopedOutputDir dir;
    std::string console;
    ASSERT_EQ(RunCase(name, dir.Path(), console), 0) << console;
    EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "SIMULATION COMPLETE :)");
    ExpectBalanceClosesOnEveryRow(dir.Path() + "WatershedStorage.csv");
    ExpectSameOutputs(CASES_DIR + "/" + name + "/expected/", dir.Path(), FilesIn(CASES_DIR + "/" + name));
  }
}

// The bundled example as its README runs it, from the top of a copy of the
// project: every file of its output folder as expected.
TEST(RegressionTest, BundledExampleMatchesItsExpectedOutputs) {
  ScopedOutputDir dir;
  fs::create_directories(dir.Path() + "examples");
  fs::copy(JENDO_EXAMPLE_DIR, dir.Path() + "examples/falling_river", fs::copy_options::recursive);
  fs::create_directories(dir.Path() + "out");
  std::string console;
  ASSERT_EQ(RunCommand("cd '" + dir.Path() + "' && '" + std::string(JENDO_EXE) +
                           "' examples/falling_river/falling_river -o out/ < /dev/null 2>&1",
                       console),
            0)
      << console;
  ExpectSameOutputs(CASES_DIR + "/bundled_example/expected/", dir.Path() + "out/", {});
}

// The first and second half of a run, the second restarted from the model
// state the first wrote, give the whole run: every restored HRU state and
// every hydrograph row after the restart, to 1e-12.
TEST(RegressionTest, RestartFromTheStateFileContinuesTheRun) {
  ScopedOutputDir whole, first, second;
  std::string console;
  ASSERT_EQ(RunCase("restart", whole.Path(), console), 0) << console;
  ASSERT_EQ(RunCase("restart", first.Path(), console), 0) << console;  // inputs copied; now halve it
  auto edit = [](const std::string &path, const std::string &from, const std::string &to) {
    std::string text = ReadTextFile(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    WriteTextFile(path, text);
  };
  edit(first.Path() + "restart.jdi", ":Duration           20", ":Duration           10");
  ASSERT_EQ(RunCommand("cd '" + first.Path() + "' && '" + std::string(JENDO_EXE) + "' restart -o ./ -s < /dev/null",
                       console),
            0);
  ASSERT_EQ(RunCase("restart", second.Path(), console), 0) << console;
  edit(second.Path() + "restart.jdi", ":Duration           20", ":Duration           10");
  edit(second.Path() + "restart.jdi", ":StartDate          2001-04-01", ":StartDate          2001-04-11");
  fs::copy_file(first.Path() + "solution.jdc", second.Path() + "restart.jdc", fs::copy_options::overwrite_existing);
  ASSERT_EQ(RunCommand("cd '" + second.Path() + "' && '" + std::string(JENDO_EXE) +
                           "' restart -o ./ -s < /dev/null",
                       console),
            0);
  EXPECT_EQ(LastLine(second.ErrorsFilePath()), "SIMULATION COMPLETE :)");

  auto same = [](const std::string &a, const std::string &b) {
    double x, y;
    if (!AsNumber(a, x) || !AsNumber(b, y)) { return a == b; }
    return std::fabs(x - y) <= 1e-12 * std::fmax(std::fabs(x), std::fabs(y));
  };
  // Hydrographs: the rows after model time 0 of the restart are rows 11 on of the whole run.
  const std::vector<std::string> whole_rows = ReadLines(whole.Path() + "Hydrographs.csv");
  const std::vector<std::string> second_rows = ReadLines(second.Path() + "Hydrographs.csv");
  ASSERT_EQ(whole_rows.size(), 22u);
  ASSERT_EQ(second_rows.size(), 12u);
  for (size_t r = 2; r < second_rows.size(); r++) {
    const std::vector<std::string> w = Cells(whole_rows[r + 10]), s = Cells(second_rows[r]);
    ASSERT_EQ(w.size(), s.size());
    for (size_t i = 1; i < w.size(); i++) {
      EXPECT_TRUE(same(w[i], s[i])) << "row " << r << ": " << whole_rows[r + 10] << " / " << second_rows[r];
    }
  }
  // The HRU states at the end, but the three the initial conditions do not restore.
  auto table = [](const std::string &path) {
    std::vector<std::vector<std::string>> rows;
    bool in = false;
    for (const std::string &line : ReadLines(path)) {
      if (line == ":EndHRUStateVariableTable") { break; }
      if (in) { rows.push_back(Cells(line)); }
      if (line == ":HRUStateVariableTable") { in = true; }
    }
    return rows;
  };
  const std::vector<std::vector<std::string>> w = table(whole.Path() + "solution.jdc");
  const std::vector<std::vector<std::string>> s = table(second.Path() + "solution.jdc");
  ASSERT_EQ(w.size(), s.size());
  ASSERT_GT(w.size(), 2u);
  const std::vector<std::string> &names = w[0];  // "", "", ":Attributes", names...
  for (size_t r = 2; r < w.size(); r++) {
    ASSERT_EQ(w[r].size(), s[r].size());
    for (size_t i = 3; i < w[r].size(); i++) {
      const std::string &name = names[i];
      if (name == "ATMOSPHERE" || name == "ATMOS_PRECIP" || name == "GLACIER_ICE") { continue; }
      EXPECT_TRUE(same(w[r][i], s[r][i])) << name << " of HRU " << w[r][2] << ": " << w[r][i] << " / " << s[r][i];
    }
  }
}

// parameters.csv holds the values the class-properties file gave, each under
// its own column, for every class.
TEST(RegressionTest, ParametersFileHoldsTheValuesRead) {
  ScopedOutputDir dir;
  std::string console;
  ASSERT_EQ(RunCase("two_basins", dir.Path(), console), 0) << console;  // inputs in place
  WriteTextFile(dir.Path() + "two_basins.jdi", ReadTextFile(dir.Path() + "two_basins.jdi") + ":WriteParametersFile\n");
  ASSERT_EQ(RunCommand("cd '" + dir.Path() + "' && '" + std::string(JENDO_EXE) + "' two_basins -o ./ -s < /dev/null",
                       console),
            0);
  const std::vector<std::string> lines = ReadLines(dir.Path() + "parameters.csv");
  // Each block: an empty line, its heading, its column line, one line per class.
  auto block = [&](const std::string &heading) {
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i + 1 < lines.size(); i++) {
      if (lines[i + 1] != heading) { continue; }
      EXPECT_EQ(lines[i], "");
      for (size_t j = i + 2; j < lines.size() && !lines[j].empty(); j++) { rows.push_back(Cells(lines[j], false)); }
    }
    return rows;
  };
  auto value = [](const std::vector<std::vector<std::string>> &rows, const std::string &cls, const std::string &name) {
    for (const std::vector<std::string> &row : rows) {
      if (row[0] != cls) { continue; }
      for (size_t i = 1; i < rows[0].size(); i++) {
        double v;
        if (rows[0][i] == name && AsNumber(row[i], v)) { return v; }
      }
    }
    ADD_FAILURE() << "no " << name << " of " << cls;
    return -1.0;
  };
  const std::vector<std::vector<std::string>> soils = block("---Soil Class Parameters---------------------");
  ASSERT_GE(soils.size(), 3u);  // the columns, TOPSOIL, SUBSOIL
  for (const std::vector<std::string> &row : soils) { EXPECT_EQ(row.size(), soils[0].size()) << row[0]; }
  struct Given {
    const char *cls, *name;
    double value;
  };
  const Given given[] = {
      {"TOPSOIL", "SAND_CON", 0.5},        {"TOPSOIL", "CLAY_CON", 0.15},      {"TOPSOIL", "ORG_CON", 0.02},
      {"TOPSOIL", "POROSITY", 0.45},       {"TOPSOIL", "FIELD_CAPACITY", 0.3}, {"TOPSOIL", "HBV_BETA", 2.0},
      {"TOPSOIL", "PERC_COEFF", 0.05},     {"SUBSOIL", "CLAY_CON", 0.35},      {"SUBSOIL", "POROSITY", 0.4},
      {"SUBSOIL", "BASEFLOW_COEFF", 0.03},
  };
  for (const Given &g : given) { EXPECT_EQ(value(soils, g.cls, g.name), g.value) << g.cls << " " << g.name; }
  const std::vector<std::vector<std::string>> land_use = block("---Land Use Parameters---------------------");
  ASSERT_GE(land_use.size(), 3u);
  EXPECT_EQ(value(land_use, "WOODS", "FOREST_COVERAGE"), 1.0);
  EXPECT_EQ(value(land_use, "MEADOW", "FOREST_COVERAGE"), 0.0);
  EXPECT_EQ(block("---Vegetation Parameters---------------------").size(), 3u);
}

// The bundled example, as `make run` runs it: to the normal end, its water
// balance closed on every row, its gauge's observed column filled.
TEST(RegressionTest, BundledExampleRunsToTheEndAndBalances) {
  ScopedOutputDir dir;
  std::string console;
  ASSERT_EQ(RunCommand("'" + std::string(JENDO_EXE) + "' '" + std::string(JENDO_EXAMPLE_DIR) +
                           "/falling_river' -o '" + dir.Path() + "' < /dev/null 2>&1",
                       console),
            0)
      << console;
  EXPECT_NE(console.find("Exiting Gracefully: Successful Simulation"), std::string::npos);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "SIMULATION COMPLETE :)");
  ExpectBalanceClosesOnEveryRow(dir.Path() + "FallingRiver_WatershedStorage.csv");
  const std::vector<std::string> rows = ReadLines(dir.Path() + "FallingRiver_Hydrographs.csv");
  ASSERT_EQ(rows.size(), 1u + 1u + 1096u);
  EXPECT_EQ(rows[0],
            "time,date,hour,precip[mm/day],UpperFalling [m3/s],ReedyCreek [m3/s],ReedyCreek [res inflow] [m3/s],"
            "LowerFalling [m3/s],LowerFalling (observed) [m3/s]");
  int observed = 0;
  for (size_t r = 2; r < rows.size(); r++) {
    double v;
    if (AsNumber(Cells(rows[r], false).back(), v)) { observed++; }
  }
  EXPECT_EQ(observed, 1096);
  for (const char *file : {"FallingRiver_ReservoirStages.csv", "FallingRiver_solution.jdc",
                           "FallingRiver_WatershedMassEnergyBalance.csv", "FallingRiver_ForcingFunctions.csv"}) {
    EXPECT_TRUE(fs::exists(dir.Path() + file)) << file;
  }
}

}  // namespace
