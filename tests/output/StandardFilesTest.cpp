// The standard csv files of a run: their headers, cells, timing and the
// water balance they report.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Options.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "output/Diagnostic.h"
#include "output/OutputDirectory.h"
#include "output/OutputTestModel.h"

using namespace output_test;

namespace {

// Every standard file on, HRUs 11 and 21 in the output group.
CModel *BuildWithEveryFile(ModelBuilder &b) {
  SmallWatershed(b);
  b.HRUGroup("Out", {11, 21});
  // Options is shared by the builder and the model, so these switches have to be on before Build
  // and Initialize run. A duration the caller has already put on the builder, such as
  // Duration(5.0), still holds after SmallWatershed, and the row counts in the tests depend on
  // that.
  Options.write_energy_storage = true;
  Options.write_reservoir_stages = true;
  Options.write_mass_balance = true;
  Options.write_exhaustive_mass_balance = true;
  Options.write_forcing_functions = true;
  CModel *m = b.Build();
  // The group can be set only once Build has made the model, and it comes before Initialize, which
  // is why BuildInitialized is not used here. The header test closes the streams straight after
  // this function, so the headers must be out by the time Initialize returns.
  m->SetOutputGroup(m->GetHRUGroup("Out"));
  m->Initialize(Options);
  return m;
}

// The five state columns common to the watershed and HRU storage headers. There is no comma at
// either end, so the text around it supplies its own.
const char *const STORES = "Surface Water [mm],Cum. Losses to Atmosphere [mm],Ponded Water [mm],"
                           "Soil Water[0] [mm],Soil Water[1] [mm]";

// A file may open with more than one header line. The first line fixes the expected number of
// cells, and the number of lines shifts where the data rows begin.
struct FileHeader {
  const char *file;
  std::vector<std::string> lines;
};

// The texts are compared character by character, so the uneven blanks after commas and before
// units belong to them. ForcingFunctions.csv has to stay the last entry, because the field count
// test picks it with back().
std::vector<FileHeader> ExpectedHeaders() {
  const std::string stores = STORES;
  return {
      {"WatershedStorage.csv",
       {"time[d],date,hour,rainfall[mm/day],snowfall[mm/d SWE],Channel Storage[mm],Rivulet Storage[mm]," +
        stores + ", Total [mm], Cum. Inputs [mm], Cum. Outflow [mm], MB Error [mm]"}},
      {"Hydrographs.csv", {"time,date,hour,precip[mm/day],SB1 [m3/s],SB2 [m3/s]"}},
      {"ReservoirStages.csv", {"time,date,hour,precip[mm/day]"}},
      {"HRUStorage_11.csv",
       {"time[d],date,hour,rainfall[mm/day],snowfall[mm/d SWE]," + stores + ", Total [mm]"}},
      {"HRUStorage_21.csv",
       {"time[d],date,hour,rainfall[mm/day],snowfall[mm/d SWE]," + stores + ", Total [mm]"}},
      {"WatershedEnergyStorage.csv",
       {"time[d],date,hour,temp[C],net incoming [MJ/m2/d], Total [MJ/m2], Cum. In [MJ/m2], Cum. Out [MJ/m2], "
        "EB Error [MJ/m2]"}},
      {"WatershedMassEnergyBalance.csv",
       {"time[d],date,hour,Precipitation[mm],Percolation[mm],Baseflow[mm],Soil Evaporation[mm]",
        ",,from:,ATMOS_PRECIP,SOIL[0],SOIL[1],SOIL[0]", ",,to:,SOIL[0],SOIL[1],SURFACE_WATER,ATMOSPHERE"}},
      {"ExhaustiveMassBalance.csv",
       {"time[d],date,hour,SURFACE_WATER,,,,ATMOSPHERE,,,,ATMOS_PRECIP,,,,PONDED_WATER,,,SOIL[0],,,,,,SOIL[1],,,,",
        ",,,Baseflow,cumulative,storage,error,Soil Evaporation,cumulative,storage,error,Precipitation,cumulative,"
        "storage,error,cumulative,storage,error,Percolation,Soil Evaporation,Precipitation,cumulative,storage,"
        "error,Baseflow,Percolation,cumulative,storage,error"}},
      {"ForcingFunctions.csv",
       {"time[d],date,hour,day_angle,rain [mm/d], snow [mm/d], temp [C], temp_daily_min [C], temp_daily_max "
        "[C],temp_daily_ave[C],temp_monthly_min[C],temp_monthly_max[C],air dens. [kg/m3], air pres. [KPa], rel "
        "hum. [-],cloud cover [-],ET radiation [W/m2], SW radiation [W/m2], LW radiation [W/m2], wind vel. "
        "[m/s],PET [mm/d], OW PET [mm/d],daily correction [-],potential melt [mm/d]"}},
  };
}

// No step is run here, so each file must hold its header lines and nothing else, not even a row
// for model time 0. Closing the streams first flushes whatever is still buffered before the files
// are read back.
TEST(StandardFilesTest, HeadersAreTheLiteralsOfEveryFile) {
  ScopedOutputDir dir;
  ModelBuilder b;
  CModel *m = BuildWithEveryFile(b);
  m->CloseOutputStreams();
  for (const FileHeader &h : ExpectedHeaders()) {
    SCOPED_TRACE(h.file);
    EXPECT_EQ(ReadLines(dir.Path() + h.file), h.lines);
  }
}

// Every row of every file has its header's number of cells, and a cell
// for every one of the 24 forcing columns.
TEST(StandardFilesTest, EveryRowHasItsHeadersFieldCount) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(5.0);
  CModel *m = BuildWithEveryFile(b);
  RunAndClose(*m);
  for (const FileHeader &h : ExpectedHeaders()) {
    SCOPED_TRACE(h.file);
    const std::vector<std::vector<std::string>> rows = ReadCsv(dir.Path() + h.file);
    // WatershedMassEnergyBalance.csv has three header lines and so 3 + 6 = 9 lines in all, while a
    // file with one header line has 7.
    ASSERT_EQ(rows.size(), h.lines.size() + 6);  // model time 0 and five steps
    // The loop starts at 0, so second and third header lines are held to the same width. In
    // ExhaustiveMassBalance.csv the empty cells at the end of the first line count too: both of
    // its header lines come to 29 cells.
    const size_t width = CsvCells(h.lines[0]).size();
    for (size_t r = 0; r < rows.size(); r++) { EXPECT_EQ(rows[r].size(), width) << "line " << r + 1; }
  }
  // The loop above only compares rows with their own header, so a column dropped from both would
  // pass there. This fixes the number itself.
  EXPECT_EQ(CsvCells(ExpectedHeaders().back().lines[0]).size(), 24u);
}

// The first three cells: model time in the default notation, date, time of day.
TEST(StandardFilesTest, RowsBeginWithTimeDateAndHour) {
  ScopedOutputDir dir;
  ModelBuilder b;
  SmallWatershed(b);
  b.Timestep(0.25).Duration(1.5);
  // Start days count from 0 at 1 January, so 31.0 is the first day of February. Both values must
  // be set before BuildInitialized.
  Options.julian_start_day = 31.0;  // 1 February
  Options.julian_start_year = 2004;
  b.BuildInitialized();
  RunAndClose(*b.Model());
  const std::vector<std::vector<std::string>> rows = ReadCsv(dir.Path() + "WatershedStorage.csv");
  // 1.5 days in steps of 0.25 are 6 steps; with the header and the row of model time 0 that makes
  // 8. The comparison below skips the header by reading rows[r + 1].
  ASSERT_EQ(rows.size(), 8u);
  const std::vector<std::vector<std::string>> expected = {
      {"0", "2004-02-01", "00:00:00.00"}, {"0.25", "2004-02-01", "06:00:00.00"},
      {"0.5", "2004-02-01", "12:00:00.00"}, {"0.75", "2004-02-01", "18:00:00.00"},
      {"1", "2004-02-02", "00:00:00.00"},   {"1.25", "2004-02-02", "06:00:00.00"},
      {"1.5", "2004-02-02", "12:00:00.00"}};
  for (size_t r = 0; r < expected.size(); r++) {
    SCOPED_TRACE(r);
    EXPECT_EQ(std::vector<std::string>(rows[r + 1].begin(), rows[r + 1].begin() + 3), expected[r]);
  }
}

// The row of model time 0: "---" for the rainfall, snowfall and precipitation
// of the step that has not run; the reservoir file writes its value.
TEST(StandardFilesTest, TheRowOfModelTimeZeroHasNoStepValues) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(1.0);
  BuildWithEveryFile(b);
  RunAndClose(*b.Model());
  struct Case {
    const char *file;
    std::vector<std::string> time_zero, after_one_step;  // the cells after the first three
    // Must equal the length of both vectors above, as it sets how many cells are cut from the row.
    // The storage files give rainfall and snowfall apart, hence 2; the other two files give one
    // precipitation cell.
    size_t cells;
  };
  const Case cases[] = {
      {"WatershedStorage.csv", {"---", "---"}, {"5", "0"}, 2},
      {"HRUStorage_11.csv", {"---", "---"}, {"5", "0"}, 2},
      {"Hydrographs.csv", {"---"}, {"5"}, 1},
      {"ReservoirStages.csv", {"5"}, {"5"}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<std::vector<std::string>> rows = ReadCsv(dir.Path() + c.file);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 3, rows[1].begin() + 3 + c.cells), c.time_zero);
    EXPECT_EQ(std::vector<std::string>(rows[2].begin() + 3, rows[2].begin() + 3 + c.cells), c.after_one_step);
  }
}

// On every row, recomputed from the row's own cells: the total is the sum of
// the storages, and (Total - initial Total) + (Cum. Outflow - Cum. Inputs) is
// the balance error, which stays at round-off.
TEST(StandardFilesTest, WatershedStorageRowsCloseTheWaterBalance) {
  struct Case {
    numerical_method method;
    double timestep, duration;
    const char *label;
  };
  const Case cases[] = {
      {ORDERED_SERIES, 1.0, 30.0, "daily"},
      {EULER, 1.0 / 24.0, 3.0, "hourly"},
      {ITER_HEUN, 1.0, 10.0, "iterated Heun"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    SmallWatershed(b);
    b.Method(c.method).Timestep(c.timestep).Duration(c.duration);
    b.BuildInitialized();
    RunAndClose(*b.Model());
    const std::vector<std::vector<std::string>> rows = ReadCsv(dir.Path() + "WatershedStorage.csv");
    ASSERT_GT(rows.size(), 2u);
    const size_t n = rows[0].size();
    // The last four columns are Total, Cum. Inputs, Cum. Outflow and MB Error. Counting them from
    // the end keeps the indexes right when the number of storage columns changes.
    const double initial_total = Number(rows[1][n - 4]);
    double largest_error = 0.0;
    for (size_t r = 1; r < rows.size(); r++) {
      SCOPED_TRACE(r);
      double sum = 0.0;
      // Cells 0 to 4 are time, date, hour, rainfall and snowfall. With the 16 columns of the
      // expected header, i runs from 5 to 11 and adds seven storages. Cumulative losses to the
      // atmosphere are one of them, so evaporated water stays in the total.
      for (size_t i = 5; i < n - 4; i++) { sum += Number(rows[r][i]); }
      const double total = Number(rows[r][n - 4]), input = Number(rows[r][n - 3]);
      const double outflow = Number(rows[r][n - 2]), error = Number(rows[r][n - 1]);
      // Rounding in the printed cells grows with their size, so the tolerance does too: a total of
      // 250 mm allows 0.0025 mm. The lower bound of 1 keeps it from shrinking to nothing when the
      // stores are almost empty.
      const double scale = std::fmax(1.0, std::fmax(total, input));
      EXPECT_NEAR(sum, total, 1e-5 * scale);  // cells carry six significant digits
      EXPECT_NEAR((total - initial_total) + (outflow - input), error, 1e-5 * scale);
      // This can be much stricter than the checks above because the error is printed as a number
      // of its own, so a tiny value keeps its digits instead of being lost in the rounding of a
      // large total.
      EXPECT_LE(std::fabs(error), 1e-9 * std::fmax(1.0, total));
      largest_error = std::fmax(largest_error, std::fabs(error));
    }
    EXPECT_GT(Number(rows.back()[n - 2]), 0.0);  // water did leave
  }
}

// Skips a single header line, so it does not suit WatershedMassEnergyBalance.csv, whose three
// header lines the test below steps over itself.
std::vector<std::string> RowTimes(const std::string &path) {
  std::vector<std::string> times;
  const std::vector<std::vector<std::string>> rows = ReadCsv(path);
  for (size_t r = 1; r < rows.size(); r++) { times.push_back(rows[r][0]); }
  return times;
}

// Rows on output steps only; with suppressed initial conditions the call at
// model time 0 writes nothing at all.
TEST(StandardFilesTest, OutputIntervalAndSuppressedInitialConditions) {
  struct Case {
    // Counted in time steps, not days: 4.0 with half-day steps gives a row every 2 days.
    double interval;
    bool suppress;
    double timestep;
    std::vector<std::string> times;
    const char *label;
  };
  const Case cases[] = {
      {1.0, false, 1.0, {"0", "1", "2", "3", "4", "5", "6"}, "every step"},
      {2.0, false, 1.0, {"0", "2", "4", "6"}, "every second step"},
      {3.0, false, 1.0, {"0", "3", "6"}, "every third step"},
      {1.0, true, 1.0, {"1", "2", "3", "4", "5", "6"}, "no initial conditions"},
      {2.0, true, 1.0, {"2", "4", "6"}, "every second step without initial conditions"},
      {4.0, false, 0.5, {"0", "2", "4", "6"}, "half-day steps, every fourth"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    SmallWatershed(b);
    b.Timestep(c.timestep).Duration(6.0);
    Options.output_interval = c.interval;
    Options.suppress_output_ICs = c.suppress;
    Options.write_forcing_functions = true;
    Options.write_mass_balance = true;
    b.BuildInitialized();
    RunAndClose(*b.Model());
    for (const char *file : {"WatershedStorage.csv", "Hydrographs.csv", "ForcingFunctions.csv"}) {
      SCOPED_TRACE(file);
      EXPECT_EQ(RowTimes(dir.Path() + file), c.times);
    }
    std::vector<std::string> balance_times;
    const std::vector<std::vector<std::string>> rows = ReadCsv(dir.Path() + "WatershedMassEnergyBalance.csv");
    for (size_t r = 3; r < rows.size(); r++) { balance_times.push_back(rows[r][0]); }
    EXPECT_EQ(balance_times, c.times);
  }
}

// Averaged hydrographs hold the mean outflow of the step, the trapezoid of
// the outflows at its start and end; instantaneous ones the outflow at its
// end. The row of model time 0 is instantaneous in both.
TEST(StandardFilesTest, AveragedAndInstantaneousHydrographs) {
  // Index 0 holds the instantaneous run and index 1 the averaged one. They are kept outside the
  // loop because each run has its own output directory and the two are compared afterwards.
  std::vector<std::vector<std::string>> rows[2];
  for (int averaged = 0; averaged < 2; averaged++) {
    ScopedOutputDir dir;
    ModelBuilder b;
    SmallWatershed(b);
    b.Duration(4.0);
    Options.average_hydrographs = averaged == 1;
    b.BuildInitialized();
    RunAndClose(*b.Model());
    rows[averaged] = ReadCsv(dir.Path() + "Hydrographs.csv");
    ASSERT_EQ(rows[averaged].size(), 6u);
    for (size_t r = 0; r < rows[averaged].size(); r++) {
      // The comparison below indexes columns 4 and 5 directly, so a short row has to stop the test
      // here rather than be read past its end.
      ASSERT_EQ(rows[averaged][r].size(), rows[averaged][0].size()) << "row " << r << " of Hydrographs.csv";
    }
    ASSERT_GE(rows[averaged][0].size(), 6u);
  }
  const std::vector<std::vector<std::string>> &inst = rows[0], &mean = rows[1];
  // Columns 4 and 5 are the outflows of SB1 and SB2, after time, date, hour and precipitation.
  for (size_t column : {4u, 5u}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(mean[1][column], inst[1][column]);
    // Row 1 is model time 0 and has no earlier outflow to average with, so the trapezoid starts at
    // row 2. Instantaneous outflows of 2 and 3 would give a mean of 2.5.
    for (size_t r = 2; r < inst.size(); r++) {
      SCOPED_TRACE(r);
      const double expected = 0.5 * (Number(inst[r][column]) + Number(inst[r - 1][column]));
      EXPECT_NEAR(Number(mean[r][column]), expected, 1e-5 * expected);
      // With a steady flow both kinds of hydrograph would agree and the test would prove nothing.
      // The change demanded between rows is 100 times the tolerance above.
      EXPECT_GT(std::fabs(Number(inst[r][column]) - Number(inst[r - 1][column])), 1e-3 * expected);
    }
  }
}

// The output directory and the run name prefix every file; OUTPUT_NONE
// leaves out only the storage and hydrograph files.
TEST(StandardFilesTest, PrefixesAndSuppressedOutput) {
  struct Case {
    std::string subdir, run_name;
    out_format format;
    std::vector<std::string> present, absent;
    const char *label;
  };
  const Case cases[] = {
      {"", "", OUTPUT_STANDARD, {"WatershedStorage.csv", "Hydrographs.csv", "ForcingFunctions.csv", "solution.jdc"},
       {}, "plain names"},
      {"out/", "r1", OUTPUT_STANDARD,
       {"out/r1_WatershedStorage.csv", "out/r1_Hydrographs.csv", "out/r1_ForcingFunctions.csv", "out/r1_solution.jdc"},
       {"out/WatershedStorage.csv"}, "directory and run name"},
      {"out", "", OUTPUT_STANDARD, {"outWatershedStorage.csv", "outHydrographs.csv"}, {}, "a prefix without separator"},
      {"", "", OUTPUT_NONE, {"ForcingFunctions.csv", "solution.jdc"}, {"WatershedStorage.csv", "Hydrographs.csv"},
       "suppressed output"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    // Made for each case, though only "out/" writes into it. With "out" and no slash the text is
    // simply put before the file name, so the files land beside this directory.
    std::filesystem::create_directories(dir.Path() + "out");
    ModelBuilder b;
    SmallWatershed(b);
    b.Duration(2.0);
    Options.output_dir = dir.Path() + c.subdir;
    Options.run_name = c.run_name;
    Options.output_format = c.format;
    Options.write_forcing_functions = true;
    b.BuildInitialized();
    const time_struct tt = RunAndClose(*b.Model());
    // Called directly with the time that RunAndClose returned, so that the state file is among the
    // names checked. The caller passes the bare name; the prefix and the .jdc ending are added to
    // it.
    b.Model()->WriteMajorOutput("solution", Options, tt, true);
    for (const std::string &f : c.present) { EXPECT_TRUE(std::filesystem::exists(dir.Path() + f)) << f; }
    for (const std::string &f : c.absent) { EXPECT_FALSE(std::filesystem::exists(dir.Path() + f)) << f; }
  }
}

TEST(StandardFilesTest, OutputPathRule) {
  struct Case {
    const char *dir, *run_name, *file, *path;
  };
  const Case cases[] = {
      {"", "", "Hydrographs.csv", "Hydrographs.csv"},
      {"out/", "r1", "Hydrographs.csv", "out/r1_Hydrographs.csv"},
      {"out", "", "Hydrographs.csv", "outHydrographs.csv"},
      {"", "r1", "solution.jdc", "r1_solution.jdc"},
  };
  for (const Case &c : cases) {
    // A local set of options is enough, since the path depends on the directory, the run name and
    // the file name. The directory is joined as it stands, and a run name that is not empty is
    // followed by an underscore.
    optStruct opt;
    opt.output_dir = c.dir;
    opt.run_name = c.run_name;
    EXPECT_EQ(FilenamePrepare(c.file, opt), c.path);
  }
}

// Reservoirs: the reservoir-inflow column after the outflow of every gauged
// sub-basin that has one, unnamed sub-basins labelled by ID, ungauged ones
// left out; ReservoirStages.csv holds the stages of the gauged reservoirs.
TEST(StandardFilesTest, ReservoirColumnsAndStages) {
  for (bool averaged : {true, false}) {
    SCOPED_TRACE(averaged ? "averaged" : "instantaneous");
    ScopedOutputDir dir;
    ModelBuilder b;
    ReservoirWatershed(b);
    b.Duration(5.0);
    Options.write_reservoir_stages = true;
    Options.average_hydrographs = averaged;
    CModel *m = b.BuildInitialized();
    RunAndClose(*m);
    const std::vector<std::vector<std::string>> hydro = ReadCsv(dir.Path() + "Hydrographs.csv");
    const std::vector<std::vector<std::string>> stages = ReadCsv(dir.Path() + "ReservoirStages.csv");
    // The label of an unnamed sub-basin has two blanks before the unit of its inflow, the label of
    // a named one has one. The comparison is exact, so both spellings matter to whoever reads
    // these columns by name.
    EXPECT_EQ(hydro[0], (std::vector<std::string>{"time", "date", "hour", "precip[mm/day]", "Dam [m3/s]",
                                                    "Dam [res inflow] [m3/s]", "ID=3 [m3/s]",
                                                    "ID=3 [res inflow]  [m3/s]"}));
    EXPECT_EQ(stages[0], (std::vector<std::string>{"time", "date", "hour", "precip[mm/day]", "Dam [m]", "ID=3 [m]"}));
    ASSERT_EQ(hydro.size(), 7u);
    ASSERT_EQ(stages.size(), 7u);
    EXPECT_EQ(stages[1][3], "5");  // the precipitation, also at model time 0
    // These are positions, not IDs: the sub-basin labelled ID=3 stands at position 2. Position 1
    // is passed over because it has no columns in either file.
    const CSubBasin *basins[2] = {m->GetSubBasin(0), m->GetSubBasin(2)};
    for (int n = 0; n < 2; n++) {
      SCOPED_TRACE(n);
      const CSubBasin &basin = *basins[n];
      const double stage = basin.GetReservoir()->GetStage();
      EXPECT_NEAR(Number(stages.back()[4 + n]), stage, 1e-5 * stage);
      // The integrated flows are volumes over the one-day step, and dividing by 86400 s turns them
      // into m3/s: 172800 m3 would be 2 m3/s. The model still holds the values of its last step,
      // so they are compared with the last row.
      const double inflow = averaged ? basin.GetIntegratedReservoirInflow(1.0) / 86400.0 : basin.GetReservoirInflow();
      EXPECT_GT(inflow, 0.0);
      // Outflow and inflow columns alternate from column 4 on, so for n = 1 the outflow is in
      // column 6 and the inflow in column 7. The stages have one column each and use 4 + n.
      EXPECT_NEAR(Number(hydro.back()[5 + 2 * n]), inflow, 1e-5 * inflow);
      const double outflow = averaged ? basin.GetIntegratedOutflow(1.0) / 86400.0 : basin.GetOutflowRate();
      EXPECT_NEAR(Number(hydro.back()[4 + 2 * n]), outflow, 1e-5 * outflow);
    }
    EXPECT_EQ(hydro[1][5], "0");  // the reservoir inflow at model time 0, instantaneous
  }
}

// The console shows the date of the first output step of every month.
TEST(StandardFilesTest, MonthlyDateLineOnTheConsole) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "not silent");
    ScopedOutputDir dir;
    ModelBuilder b;
    SmallWatershed(b);
    // Day 20 of 2000 is 21 January, and 70 days later is day 90, 31 March. The run therefore
    // passes 1 February (day 31) and 1 March (day 60) but stops short of 1 April (day 91).
    b.Duration(70.0);
    Options.julian_start_day = 20.0;
    b.BuildInitialized();
    Options.silent_mode = silent;
    std::ostringstream console;
    std::streambuf *saved = std::cout.rdbuf(console.rdbuf());
    RunAndClose(*b.Model());
    // The buffer belongs to console, which dies at the end of this pass, so std::cout must get its
    // own buffer back before then.
    std::cout.rdbuf(saved);
    // Options outlives this test, so the pass that turned silent mode off has to turn it on again
    // for whatever runs next.
    Options.silent_mode = true;
    EXPECT_EQ(console.str(), silent ? "" : "2000-02-01\n2000-03-01\n");
  }
}

// A watershed without area is refused before any output file exists.
TEST(StandardFilesDeathTest, WatershedWithoutAreaIsRefusedBeforeAnyFile) {
  struct Case {
    std::vector<double> areas;  // km2, of HRUs 1 and 2 in sub-basin 1
    const char *label;
  };
  // The second case has a total of 3 km2, so a check of the sum alone would let it through; in the
  // third, both areas differ from zero but the sum is 0.
  const Case cases[] = {{{0.0, 0.0}, "no HRU has area"}, {{3.0, 0.0}, "one HRU without area"},
                        {{2.0, -2.0}, "areas that cancel"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    // EXPECT_EXIT runs this in a child process, so the model and the changed Options never reach
    // the test itself. What remains to be examined is the files left in dir, which the parent made
    // beforehand.
    auto build = [&] {
      ModelBuilder b;
      b.SubBasin(1, -1).HRU(1, 1, c.areas[0]).HRU(2, 1, c.areas[1]);
      b.Gauge("G").Forcing(PRECIP, 1.0);
      b.Process(Linear(SOIL, 0, SURFACE_WATER, -1, 0.1));
      b.BuildInitialized();
    };
    EXPECT_EXIT(build(), ::testing::ExitedWithCode(1), "");
    const std::string error = LastLine(dir.ErrorsFilePath());
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(error.rfind("ERROR : ", 0), 0u);
    EXPECT_NE(error.find("area"), std::string::npos) << error;
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"Jendo_errors.txt"});
  }
}

}  // namespace
