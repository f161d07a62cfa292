// The balance, energy, forcing and debug files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/ForcingFunctionsFile.h"
#include "output/OutputTestModel.h"

using namespace output_test;

namespace {

// The watershed amount of balance column j, from the model's own table.
double WatershedAmount(const CModel &m, int j) {
  double sum = 0.0;
  for (int k = 0; k < m.GetNumHRUs(); k++) { sum += m.aCumulativeBal[k][j] * m.GetHydroUnit(k)->GetArea(); }
  return sum / m.GetWatershedArea();
}

TEST(BalanceFilesTest, MassBalanceRowsHoldTheWatershedAmountOfEveryConnection) {
  ScopedOutputDir dir;
  ModelBuilder b;
  SmallWatershed(b);
  b.Duration(7.0);
  Options.write_mass_balance = true;
  CModel *m = b.BuildInitialized();
  RunAndClose(*m);
  const std::vector<std::vector<std::string>> rows = ReadCsv(dir.Path() + "WatershedMassEnergyBalance.csv");
  ASSERT_EQ(rows.size(), 3u + 8u);
  const std::vector<std::string> &last = rows.back();
  ASSERT_EQ(last.size(), 3u + m->GetTotalConnections());
  for (int j = 0; j < m->GetTotalConnections(); j++) {
    SCOPED_TRACE(j);
    const double expected = WatershedAmount(*m, j);
    EXPECT_GT(expected, 0.0);
    EXPECT_NEAR(Number(last[3 + j]), expected, 1e-5 * expected);
  }
  EXPECT_NEAR(Number(last[3]), 35.0, 1e-9);  // 5 mm/d of rain over 7 days
}

// The exhaustive file: per water store its outgoing (-M) and incoming (+M)
// cells, their sum, the storage and cumulative - storage. A store no
// connection touches shows minus its water; a connection of a store onto
// itself has a cell on both sides.
TEST(BalanceFilesTest, ExhaustiveGroupsBalanceStoreByStore) {
  ScopedOutputDir dir;
  ModelBuilder b;
  SmallWatershed(b);
  b.Process(Linear(SOIL, 1, SOIL, 1, 0.3, INTERFLOW));  // onto itself
  b.Duration(4.0);
  Options.write_exhaustive_mass_balance = true;
  CModel *m = b.BuildInitialized();
  RunAndClose(*m);
  const std::vector<std::vector<std::string>> rows = ReadCsv(dir.Path() + "ExhaustiveMassBalance.csv");
  ASSERT_EQ(rows.size(), 2u + 5u);
  const std::vector<std::string> &names = rows[0], &kinds = rows[1], &last = rows.back();
  ASSERT_EQ(names.size(), last.size());
  ASSERT_EQ(kinds.size(), last.size());

  struct Group {
    std::string store;
    std::vector<double> cells;  // outgoing, incoming
    double cumulative, storage, error;
  };
  std::vector<Group> groups;
  for (size_t i = 3; i < names.size(); i++) {
    if (!names[i].empty()) { groups.push_back({names[i], {}, 0, 0, 0}); }
    ASSERT_FALSE(groups.empty());
    if (kinds[i] == "cumulative") {
      groups.back().cumulative = Number(last[i]);
      groups.back().storage = Number(last[i + 1]);
      groups.back().error = Number(last[i + 2]);
      i += 2;
    } else {
      groups.back().cells.push_back(Number(last[i]));
    }
  }
  std::vector<std::string> stores;
  for (const Group &g : groups) {
    SCOPED_TRACE(g.store);
    stores.push_back(g.store);
    double sum = 0.0, size = 1.0;  // cells carry six significant digits
    for (double c : g.cells) {
      sum += c;
      size += std::fabs(c);
    }
    EXPECT_NEAR(g.cumulative, sum, 1e-5 * size);
    EXPECT_NEAR(g.error, g.cumulative - g.storage, 1e-5 * std::fmax(1.0, std::fabs(g.storage)));
  }
  EXPECT_EQ(stores, (std::vector<std::string>{"SURFACE_WATER", "ATMOSPHERE", "ATMOS_PRECIP", "PONDED_WATER",
                                                "SOIL[0]", "SOIL[1]"}));
  const Group &ponded = groups[3];
  EXPECT_TRUE(ponded.cells.empty());
  EXPECT_EQ(ponded.cumulative, 0.0);
  EXPECT_EQ(ponded.storage, 2.0);  // 4 mm over half of the watershed
  EXPECT_EQ(ponded.error, -2.0);
  // SOIL[1]: Baseflow and the self connection out, Percolation and the self connection in.
  const Group &soil1 = groups[5];
  ASSERT_EQ(soil1.cells.size(), 4u);
  EXPECT_LT(soil1.cells[1], 0.0);
  EXPECT_EQ(soil1.cells[1], -soil1.cells[3]);
  EXPECT_NEAR(soil1.cells[1], -WatershedAmount(*m, 4), 1e-5 * WatershedAmount(*m, 4));
}

TEST(BalanceFilesTest, EnergyStorageRows) {
  struct Case {
    bool cold_content;
    std::vector<std::string> header_tail, row_tail;  // after time, date, hour
    const char *label;
  };
  const Case cases[] = {
      {false,
       {"temp[C]", "net incoming [MJ/m2/d]", " Total [MJ/m2]", " Cum. In [MJ/m2]", " Cum. Out [MJ/m2]",
        " EB Error [MJ/m2]"},
       {"3", "TMP_DEBUG", "0", "0", "0", "0"},
       "no energy store"},
      {true,
       {"temp[C]", "net incoming [MJ/m2/d]", "COLD_CONTENT [MJ/m2]", " Total [MJ/m2]", " Cum. In [MJ/m2]",
        " Cum. Out [MJ/m2]", " EB Error [MJ/m2]"},
       {"3", "TMP_DEBUG", "1.5", "1.5", "0", "0", "-1.5"},
       "a cold content of 3 MJ/m2 over half of the watershed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    SmallWatershed(b);
    if (c.cold_content) { b.StateVariable(COLD_CONTENT); }
    b.Duration(2.0);
    Options.write_energy_storage = true;
    CModel *m = b.Build();
    if (c.cold_content) { m->GetHydroUnit(2)->SetStateVarValue(m->GetStateVarIndex(COLD_CONTENT), 3.0); }
    m->Initialize(Options);
    RunAndClose(*m);
    const std::vector<std::vector<std::string>> rows = ReadCsv(dir.Path() + "WatershedEnergyStorage.csv");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 3, rows[0].end()), c.header_tail);
    for (size_t r = 1; r < rows.size(); r++) {
      EXPECT_EQ(std::vector<std::string>(rows[r].begin() + 3, rows[r].end()), c.row_tail) << "row " << r;
    }
  }
}

time_struct At(double t) {
  time_struct tt;
  JulianConvert(t, Options.julian_start_day, Options.julian_start_year, tt);
  return tt;
}

// Watershed-average forcings; radiation in W/m2 (x 11.574), rain and snow
// from the precipitation and its snow fraction; the row of model time 0 too.
// The HRUs' forcing records are set here, so the rows show the file's own
// arithmetic whatever the forcing methods make of a gauge.
TEST(BalanceFilesTest, ForcingFunctionsRows) {
  ScopedOutputDir dir;
  ModelBuilder b;
  SmallWatershed(b);
  Options.write_forcing_functions = true;
  CModel *m = b.BuildInitialized();
  for (int k = 0; k < m->GetNumHRUs(); k++) {
    const bool first_half = k < 2;  // HRUs 11 and 12 hold half of the area
    force_struct F;
    F.precip = 5.0;
    F.snow_frac = first_half ? 0.4 : 0.0;
    F.temp_ave = first_half ? 2.0 : 4.0;
    F.SW_radia = first_half ? 10.0 : 0.0;
    F.LW_radia = first_half ? 2.0 : 0.0;
    F.PET = first_half ? 1.25 : 0.0;
    F.day_angle = 0.5;
    m->GetHydroUnit(k)->UpdateForcingFunctions(F);
  }
  m->WriteMinorOutput(Options, At(0.0));
  m->WriteMinorOutput(Options, At(1.0));
  m->CloseOutputStreams();
  const std::vector<std::vector<std::string>> rows = ReadCsv(dir.Path() + "ForcingFunctions.csv");
  ASSERT_EQ(rows.size(), 3u);
  for (size_t r = 1; r < rows.size(); r++) {
    SCOPED_TRACE(r);
    ASSERT_EQ(rows[r].size(), 24u);
    const std::vector<std::string> &row = rows[r];
    EXPECT_EQ(row[3], "0.5");      // day angle
    EXPECT_EQ(row[4], "4");        // rain: 5 x (1 - 0.2)
    EXPECT_EQ(row[5], "1");        // snow: 5 x 0.2
    EXPECT_EQ(row[6], "3");        // temperature
    EXPECT_EQ(row[17], "57.87");   // SW: 5 MJ/m2/d
    EXPECT_EQ(row[18], "11.574");  // LW: 1 MJ/m2/d
    EXPECT_EQ(row[20], "0.625");   // PET
  }
}

// The debug file lies in the working directory whatever the output directory
// and the run name, and prints the five debug values.
TEST(BalanceFilesTest, DebugFileInTheWorkingDirectory) {
  ScopedOutputDir dir;
  std::filesystem::create_directories(dir.Path() + "work");
  std::filesystem::create_directories(dir.Path() + "out");
  ScopedWorkingDir cwd(dir.Path() + "work");
  ModelBuilder b;
  SmallWatershed(b);
  Options.debug_mode = true;
  Options.run_name = "r1";
  Options.output_dir = dir.Path() + "out/";
  CModel *m = b.BuildInitialized();
  const double saved[5] = {g_debug_vars[0], g_debug_vars[1], g_debug_vars[2], g_debug_vars[3], g_debug_vars[4]};
  const double values[5] = {1.0, -2.5, 0.0, 1e-07, 3e+08};
  for (int i = 0; i < 5; i++) { g_debug_vars[i] = values[i]; }
  m->WriteMinorOutput(Options, At(1.0));
  m->CloseOutputStreams();
  for (int i = 0; i < 5; i++) { g_debug_vars[i] = saved[i]; }
  Options.output_dir = dir.Path();

  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "out/r1_jendo_debug.csv"));
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "out/r1_WatershedStorage.csv"));
  const std::vector<std::string> lines = ReadLines(dir.Path() + "work/jendo_debug.csv");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "time[d],date,hour,debug1,debug2,debug3,debug4,debug5");
  EXPECT_EQ(lines[1], "1,2000-01-02,00:00:00.00,1,-2.5,0,1e-07,3e+08");
}

// The one-pass average of the forcing files is the model's average, to the bit.
TEST(BalanceFilesTest, WatershedAverageForcingsAreTheModelsAverages) {
  ScopedOutputDir dir;
  ModelBuilder b;
  SmallWatershed(b);
  CModel *m = b.BuildInitialized();
  for (int k = 0; k < m->GetNumHRUs(); k++) {
    force_struct F;
    for (int type = 0; type < FORCING_UNRECOGNIZED; type++) {
      if (double *field = GetForcingField(F, static_cast<forcing_type>(type))) { *field = 0.1 * (type + 1) + 1.7 * k; }
    }
    m->GetHydroUnit(k)->UpdateForcingFunctions(F);
  }
  const force_struct model_average = m->GetAverageForcings();
  const force_struct one_pass = WatershedAverageForcings(*m);
  for (int type = 0; type < FORCING_UNRECOGNIZED; type++) {
    const double *expected = GetForcingField(model_average, static_cast<forcing_type>(type));
    if (expected == nullptr) { continue; }
    SCOPED_TRACE(ForcingToString(static_cast<forcing_type>(type)));
    EXPECT_EQ(*GetForcingField(one_pass, static_cast<forcing_type>(type)), *expected);
  }
}

}  // namespace
