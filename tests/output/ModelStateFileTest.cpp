// The model-state file, the state dumps, parameters.csv and the model summary.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "model/HydroUnit.h"
#include "model/JendoMain.h"
#include "model/Model.h"
#include "output/ModelStateFile.h"
#include "output/ModelSummary.h"
#include "output/OutputTestModel.h"

using namespace output_test;

namespace {

// Checks what a model writes about itself: the state file with its dumps during a run,
// parameters.csv and the summary. The content tests write into a string stream, cut it with Lines
// and compare it with literal lines, while the tests of dumps and parameters.csv look at the files
// left in a scratch directory. Model times are days from the start date in the global Options,
// turned into dates by JulianConvert. The summary tests switch silent mode off in those same
// Options and back on afterwards.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  // A closing newline adds no entry, but an empty line in the text does, which is why the expected
  // summary ends with an empty string.
  while (std::getline(in, line)) { lines.push_back(line); }
  return lines;
}

std::string StateFileText(const CModel &m, double t) {
  time_struct tt;
  // The start date is read from Options at the time of the call, so the model has to be set up
  // first. Time 10.25 from 1 January 2000 becomes 11 January, 06:00.
  JulianConvert(t, Options.julian_start_day, Options.julian_start_year, tt);
  std::ostringstream out;
  WriteModelStateFile(out, m, tt);
  return out.str();
}

// The sub-basin's lines after ":BasinIndex <ID>,<name>": its storages, then
// ":Qout,n," n outflows and the previous one, ":Qlat,m," m values and the
// previous one, ":Qin ,k," k values each followed by a comma, and
// ":ResStage, <stage>,<previous stage>" right after it for a reservoir.
void ExpectBasinLines(const std::vector<std::string> &lines, size_t first, bool reservoir) {
  // Guards the indexing below, which reaches first + 4, or first + 5 with a reservoir. A failure
  // leaves this helper only, not the test that called it.
  ASSERT_GT(lines.size(), first + 4 + (reservoir ? 1 : 0));
  EXPECT_EQ(lines[first].rfind("    :ChannelStorage, ", 0), 0u);
  EXPECT_EQ(lines[first + 1].rfind("    :RivuletStorage, ", 0), 0u);
  const std::vector<std::string> qout = CsvCells(lines[first + 2]);
  const std::vector<std::string> qlat = CsvCells(lines[first + 3]);
  const std::vector<std::string> qin = CsvCells(lines[first + 4]);
  EXPECT_EQ(qout[0], "    :Qout");
  EXPECT_EQ(qlat[0], "    :Qlat");
  EXPECT_EQ(qin[0], "    :Qin ");
  // Three cells come on top of the counted values. For :Qout and :Qlat they are the keyword, the
  // count and the previous value; for :Qin they are the keyword, the count and the empty cell
  // after the closing comma. One outflow thus makes four cells.
  EXPECT_EQ(qout.size(), 3 + std::stoul(qout[1]));
  EXPECT_EQ(qlat.size(), 3 + std::stoul(qlat[1]));
  EXPECT_EQ(qin.size(), 3 + std::stoul(qin[1]));
  EXPECT_EQ(qin.back(), "");  // the line ends with a comma
  if (reservoir) {
    const std::vector<std::string> res = CsvCells(lines[first + 5]);
    ASSERT_EQ(res.size(), 3u);
    EXPECT_EQ(res[0], "    :ResStage");
  } else if (lines.size() > first + 5) {
    // Without a reservoir the line after :Qin belongs to the next sub-basin or closes the block,
    // so a stage here would be misplaced.
    EXPECT_EQ(lines[first + 5].find(":ResStage"), std::string::npos);
  }
}

TEST(ModelStateFileTest, LinesOfTheInitialConditionsLanguage) {
  ScopedOutputDir dir;
  ModelBuilder b;
  SmallWatershed(b);
  CModel *m = b.BuildInitialized();
  const std::vector<std::string> lines = Lines(StateFileText(*m, 10.25));
  const std::vector<std::string> head = {
      ":TimeStamp 2000-01-11 06:00:00.00",
      ":HRUStateVariableTable",
      "  :Attributes,SURFACE_WATER,ATMOSPHERE,ATMOS_PRECIP,PONDED_WATER,SOIL[0],SOIL[1]",
      "  :Units,mm,mm,mm,mm,mm,mm",
      "  11,0,0,0,0,20,40",
      "  12,0,0,0,0,30,10",
      "  21,0,0,0,4,5,0",
      ":EndHRUStateVariableTable",
      ":BasinStateVariables",
      "  :BasinIndex 1,SB1",
  };
  // The 10 lines of the head run up to the first :BasinIndex. Five lines of that sub-basin, six of
  // the second with its own index line and the closing line make 22. The size is asserted first
  // because the iterators below depend on it.
  ASSERT_EQ(lines.size(), head.size() + 5 + 6 + 1);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
  ExpectBasinLines(lines, head.size(), false);
  EXPECT_EQ(lines[head.size() + 5], "  :BasinIndex 2,SB2");
  ExpectBasinLines(lines, head.size() + 6, false);
  EXPECT_EQ(lines.back(), ":EndBasinStateVariables");
}

TEST(ModelStateFileTest, ReservoirStageFollowsTheInflowHistory) {
  ScopedOutputDir dir;
  ModelBuilder b;
  ReservoirWatershed(b);
  CModel *m = b.BuildInitialized();
  const std::vector<std::string> lines = Lines(StateFileText(*m, 0.0));
  std::vector<std::string> basins;
  // The index lines are searched for rather than counted, and each block is checked as one with a
  // reservoir. The third sub-basin has no name, so its index line ends at the comma.
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i].rfind("  :BasinIndex ", 0) == 0) {
      basins.push_back(lines[i]);
      ExpectBasinLines(lines, i + 1, true);
    }
  }
  EXPECT_EQ(basins, (std::vector<std::string>{"  :BasinIndex 1,Dam", "  :BasinIndex 2,Hidden", "  :BasinIndex 3,"}));
  EXPECT_EQ(lines.back(), ":EndBasinStateVariables");
}

// Every state value is written with enough digits to be read back exactly,
// so a restart from the file continues the run it came from.
TEST(ModelStateFileTest, StateValuesReadBackExactly) {
  ScopedOutputDir dir;
  ModelBuilder b;
  SmallWatershed(b);
  CModel *m = b.BuildInitialized();
  // One value for each of the six state variables, chosen so that short output would lose digits:
  // 123456789.123456789 in six digits is 1.23457e+08. Large, small, negative and endless binary
  // fractions are all included.
  const double values[] = {0.1, 1.0 / 3.0, 1.5e6, 2.5e-05, 123456789.123456789, -7.0 / 9.0};
  CHydroUnit *pHRU = m->GetHydroUnit(0);
  for (int i = 0; i < m->GetNumStateVars(); i++) { pHRU->SetStateVarValue(i, values[i]); }
  const std::vector<std::string> lines = Lines(StateFileText(*m, 0.0));
  const std::vector<std::string> cells = CsvCells(lines[4]);
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells[0], "  11");
  for (int i = 0; i < 6; i++) {
    SCOPED_TRACE(cells[i + 1]);
    // Exact equality is intended; a tolerance would hide the lost digits that this test is there
    // to find.
    EXPECT_EQ(std::strtod(cells[i + 1].c_str(), nullptr), values[i]);
  }
  // The six-digit form elsewhere is unchanged by the state file.
  std::ostringstream other;
  other << 1.0 / 3.0;
  EXPECT_EQ(other.str(), "0.333333");
}

time_struct At(double t) {
  time_struct tt;
  // Uses the start date held in Options when called, so it must come after the builder has set the
  // run up.
  JulianConvert(t, Options.julian_start_day, Options.julian_start_year, tt);
  return tt;
}

std::vector<std::string> StateFiles(const std::string &dir) {
  std::vector<std::string> names;
  // The order of FilesIn is kept, and both the expected names and the expected time stamps rely on
  // it.
  for (const std::string &name : FilesIn(dir)) {
    if (name.rfind("state_", 0) == 0) { names.push_back(name); }
  }
  return names;
}

// Dumps fall due at the first call past their time less half a step, at
// most one a call, and are named by the date of that call; a second dump on
// the same date gets the time of day as well.
TEST(ModelStateFileTest, DumpTimesAndNames) {
  struct Case {
    double timestep;
    std::vector<double> times;
    bool suppress;
    std::vector<std::string> files;
    std::vector<std::string> stamps;  // :TimeStamp of each file, in file order
    const char *label;
  };
  // With daily steps, requests at 1.4 and 1.2 fall due from 0.9 and 0.7 on, so both are due at the
  // call of day 1. One is written there, dated 2 January, and the other waits for day 2. With
  // initial conditions suppressed there is no call at time 0, and a request for it is met at day
  // 1.
  const Case cases[] = {
      {1.0, {0.0, 2.0}, false, {"state_2000-01-01.jdc", "state_2000-01-03.jdc"},
       {":TimeStamp 2000-01-01 00:00:00.00", ":TimeStamp 2000-01-03 00:00:00.00"}, "start and day 2"},
      {1.0, {1.4, 1.2}, false, {"state_2000-01-02.jdc", "state_2000-01-03.jdc"},
       {":TimeStamp 2000-01-02 00:00:00.00", ":TimeStamp 2000-01-03 00:00:00.00"},
       "two inside one step: the second at the next step"},
      {0.25, {0.25, 0.5, 1.0}, false,
       {"state_2000-01-01.jdc", "state_2000-01-01_12-00.jdc", "state_2000-01-02.jdc"},
       {":TimeStamp 2000-01-01 06:00:00.00", ":TimeStamp 2000-01-01 12:00:00.00",
        ":TimeStamp 2000-01-02 00:00:00.00"},
       "sub-daily: the second of a date keeps the first"},
      {1.0, {0.0}, true, {"state_2000-01-02.jdc"}, {":TimeStamp 2000-01-02 00:00:00.00"},
       "no call at time 0 without initial conditions"},
      {1.0, {}, false, {}, {}, "no dump requested"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    SmallWatershed(b);
    b.Timestep(c.timestep).Duration(3.0);
    Options.suppress_output_ICs = c.suppress;
    // The option is on so that the missing parameters.csv at the end shows that dumps leave it
    // out, not that it was never asked for.
    Options.write_parameters = true;
    CModel *m = b.Build();
    // The requests go in between Build and Initialize, which is why this test does not use
    // BuildInitialized.
    for (double t : c.times) { m->AddModelOutputTime(At(t), Options); }
    m->Initialize(Options);
    RunAndClose(*m);
    const std::vector<std::string> files = StateFiles(dir.Path());
    EXPECT_EQ(files, c.files);
    std::vector<std::string> stamps;
    // The time stamp is the first line of a state file; at() throws on an empty file instead of
    // reading past its end.
    for (const std::string &f : files) { stamps.push_back(ReadLines(dir.Path() + f).at(0)); }
    EXPECT_EQ(stamps, c.stamps);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "parameters.csv"));  // a dump never writes it
  }
}

// parameters.csv only with the end-of-run flag and the option; its blocks
// in order, each opened by an empty line and its heading.
TEST(ModelStateFileTest, ParametersFileAtTheEndOfARunOnly) {
  struct Case {
    bool write_parameters, final;
    bool written;
  };
  const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.write_parameters) + std::to_string(c.final));
    ScopedOutputDir dir;
    ModelBuilder b;
    SmallWatershed(b);
    Options.write_parameters = c.write_parameters;
    CModel *m = b.BuildInitialized();
    // The output is written directly, without a run. The state file is expected in all cases, and
    // parameters.csv only when the option and the end-of-run flag are both set.
    m->WriteMajorOutput("solution", Options, At(10.0), c.final);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "solution.jdc"));
    ASSERT_EQ(std::filesystem::exists(dir.Path() + "parameters.csv"), c.written);
    if (!c.written) { continue; }
    std::vector<std::string> headings;
    const std::vector<std::string> lines = ReadLines(dir.Path() + "parameters.csv");
    // Each empty line announces a heading on the next line. Writing the bound as i + 1 < size
    // keeps lines[i + 1] valid and also holds for an empty file, where size() - 1 would wrap
    // around.
    for (size_t i = 0; i + 1 < lines.size(); i++) {
      if (lines[i].empty()) { headings.push_back(lines[i + 1]); }
    }
    EXPECT_EQ(lines.at(0), "");
    EXPECT_EQ(headings, (std::vector<std::string>{
                            "---Global Parameters---------------------", "---Soil Class Parameters---------------------",
                            "---Vegetation Parameters---------------------", "---Land Use Parameters---------------------",
                            "---Terrain Class Parameters---------------------"}));
    // The newline in front ties the soil class name to the start of a row.
    EXPECT_NE(ReadTextFile(dir.Path() + "parameters.csv").find("\nBUILT_SOIL,"), std::string::npos);
  }
}

TEST(ModelSummaryTest, SizeOfTheModel) {
  ScopedOutputDir dir;
  ModelBuilder b;
  SmallWatershed(b);
  Options.run_name = "r1";
  CModel *m = b.BuildInitialized();
  // The summary prints nothing in silent mode, so it is off while the text is written. Options
  // outlives the test, hence the reset right after.
  Options.silent_mode = false;
  std::ostringstream out;
  WriteModelSummary(out, *m, Options);
  Options.silent_mode = true;
  // These 23 entries are the number of lines that the silent-mode test expects on the console for
  // the same watershed. The six state variables and four processes are listed one to a line below
  // their counts.
  const std::vector<std::string> expected = {
      "==MODEL SUMMARY=======================================",
      "       Model Run: r1",
      "     # SubBasins: 2 (0 reservoirs)",
      "          # HRUs: 3",
      "        # Gauges: 1",
      "#State Variables: 6",
      "                -Surface Water (SURFACE_WATER)",
      "                -Cum. Losses to Atmosphere (ATMOSPHERE)",
      "                -Cum. Precipitation (ATMOS_PRECIP)",
      "                -Ponded Water (PONDED_WATER)",
      "                -Soil Water[0] (SOIL[0])",
      "                -Soil Water[1] (SOIL[1])",
      "     # Processes: 4",
      "                - Precipitation",
      "                - Percolation",
      "                - Baseflow",
      "                - Soil Evaporation",
      "    #Connections: 4",
      "        Duration: 10 d",
      "       Time step: 1 d",
      "  Watershed Area: 20 km2",
      std::string(54, '='),
      "",
  };
  EXPECT_EQ(Lines(out.str()), expected);
}

TEST(ModelSummaryTest, CountsTheReservoirs) {
  ScopedOutputDir dir;
  ModelBuilder b;
  ReservoirWatershed(b);
  CModel *m = b.BuildInitialized();
  Options.silent_mode = false;
  std::ostringstream out;
  WriteModelSummary(out, *m, Options);
  Options.silent_mode = true;
  // The third line of the summary; at() throws if the text is shorter.
  EXPECT_EQ(Lines(out.str()).at(2), "     # SubBasins: 3 (3 reservoirs)");
}

// On the console unless silent: in silent mode not even its frame lines.
TEST(ModelSummaryTest, SilentModePrintsNothing) {
  ScopedOutputDir dir;
  ModelBuilder b;
  SmallWatershed(b);
  CModel *m = b.BuildInitialized();
  for (bool silent : {true, false}) {
    SCOPED_TRACE(silent);
    Options.silent_mode = silent;
    std::ostringstream captured;
    // The console stream writes into the string while the summary is printed. The saved buffer
    // must be put back before captured goes out of scope, or std::cout would be left pointing at a
    // destroyed buffer.
    std::streambuf *saved = std::cout.rdbuf(captured.rdbuf());
    m->SummarizeToScreen(Options);
    std::cout.rdbuf(saved);
    const std::vector<std::string> lines = Lines(captured.str());
    // Silent mode must leave no line at all, and otherwise the whole summary of 23 lines appears,
    // its empty last line included.
    EXPECT_EQ(lines.size(), silent ? 0u : 23u);
    if (!silent) { EXPECT_EQ(lines.front(), "==MODEL SUMMARY======================================="); }
  }
  Options.silent_mode = true;
}

}  // namespace
