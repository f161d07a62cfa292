// The frame of the main model file's reader: line classification, :End,
// header words, unknown words, the defaults at opening, the noisy echo and
// the completeness of the command set.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/Parser.h"
#include "input/MainFileCommands.h"
#include "input/MainFileReader.h"
#include "input/MainInputFile.h"
#include "model/HRUGroup.h"
#include "model/HydroProcessABC.h"
#include "model/Model.h"
#include "output/CustomOutput.h"

namespace {

const std::string SOIL_MODEL = ":SoilModel SOIL_ONE_LAYER\n";

TEST(MainFileFrameTest, LinesThatAreNoCommandAreSkippedOrWarnedAbout) {
  struct Case {
    const char *line;       // line 2, between :SoilModel and :Duration 7
    const char *warning;    // the one errors-file line, or "" for none
  };
  // Three groups: separators and comments, header words accepted without effect, and words that
  // are not commands. "#" opens a comment even when joined to a word: were "#:SoilModel" taken as
  // a command, the second soil model would stop the run. ":duration" shows that matching is
  // case-sensitive.
  const Case cases[] = {
      {", \t ,", ""},
      {"# a comment", ""},
      {"#", ""},
      {"#:SoilModel SOIL_TWO_LAYER", ""},
      {"%", ""},
      {"% a comment", ""},
      {"*", ""},
      {"* a comment", ""},
      {":FileType jdi ASCII Jendo 1.0", ""},
      {":Application Jendo", ""},
      {":Version 2.1", ""},
      {":WrittenBy someone", ""},
      {":CreationDate 2020-01-01 10:00", ""},
      {":SourceFile basin.xls", ""},
      {":Name Upper basin", ""},
      {":Bogus 1 2", "WARNING : IGNORING unrecognized command: :Bogus in .jdi file (file model.jdi, line 2)"},
      {":duration 3", "WARNING : IGNORING unrecognized command: :duration in .jdi file (file model.jdi, line 2)"},
      {":RedirectToFile more.jdi",
       "WARNING : IGNORING unrecognized command: :RedirectToFile in .jdi file (file model.jdi, line 2)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    MainFileReader r;
    // This file exists so that a redirect would have something to open. If reading moved there for
    // good, the duration would end as 99 instead of 7.
    WriteTextFile(r.Dir().Path() + "more.jdi", ":Duration 99\n");
    ASSERT_TRUE(r.Read(SOIL_MODEL + c.line + "\n:Duration 7\n"));
    EXPECT_EQ(Options.duration, 7.0);  // reading went on, in this file
    // An empty warning means no lines at all, not one blank line, because the whole errors file is
    // compared.
    const std::vector<std::string> expected =
        std::string(c.warning).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning};
    EXPECT_EQ(r.ErrorsFile(), expected);
  }
}

TEST(MainFileFrameDeathTest, AFirstWordWithoutColonStops) {
  // "*" and "%" open a comment only when they stand alone as the first word. Joined to other text,
  // as in "*x", they make an ordinary word that lacks its colon.
  for (const char *word : {"*x", "%x", "Duration", "SoilModel"}) {
    SCOPED_TRACE(word);
    MainFileReader r;
    // The empty pattern accepts whatever the child prints; the message itself is checked in the
    // errors file, where it takes two lines.
    EXPECT_EXIT(r.Read(SOIL_MODEL + word + " 3\n"), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{"ERROR : Unrecognized command in .jdi file:",
                                                        std::string("   ") + word + At(2)}));
  }
}

TEST(MainFileFrameTest, EndStopsReadingAndTheChecksStillRun) {
  MainFileReader r;
  // Both lines after :End would show if they were read: the first would change the duration to 9,
  // and the second has no colon and would stop the run.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":Duration 7\n:End\n:Duration 9\nno command at all\n"));
  EXPECT_EQ(Options.duration, 7.0);
}

TEST(MainFileFrameDeathTest, EndOfFileChecksRunAfterEnd) {
  MainFileReader r;
  // The zero time step stands before :End and a valid one after it. Reading past :End would
  // replace 0 by 1 and the check would pass, so the stop proves both that reading ended and that
  // the check still ran.
  EXPECT_STOPS_WITH(r.Dir(), r.Read(SOIL_MODEL + ":TimeStep 0\n:End\n:TimeStep 1\n"),
                    std::string("ParseMainInputFile::Must have a postitive time step") + AT_END);
}

TEST(MainFileFrameTest, MissingFileIsReportedOnTheConsoleAndChangesNothing) {
  MainFileReader r;
  Options.jdi_filename = "nowhere.jdi";
  // 42 differs from the default of 365, so finding it again shows that the defaults are restored
  // only once the file has been opened.
  Options.duration = 42.0;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(ParseMainInputFile(pModel, Options));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Cannot find file nowhere.jdi\n");
  EXPECT_EQ(Options.duration, 42.0);
  EXPECT_EQ(pModel, nullptr);
}

TEST(MainFileFrameTest, OpeningRestoresDefaultsButKeepsWhatTheCommandLineSet) {
  struct Case {
    bool silent, noisy;              // from the command line
    bool silent_after, noisy_after;  // once the file is open
  };
  // The noisy flag lasts through opening only together with the silent flag: noisy alone comes
  // back false, while both set stay set. Silent is kept in either case.
  const Case cases[] = {
      {false, true, false, false},
      {true, true, true, true},
      {true, false, true, false},
  };
  for (const Case &c : cases) {
    MainFileReader r;
    // These values differ from the defaults, so the checks below can tell a reset option from an
    // untouched one. The file name and output directory must survive, since they are set before
    // the file is read.
    Options.duration = 5.0;
    Options.end_pause = true;
    Options.write_parameters = true;
    Options.jdp_filename = "classes.jdp";
    const std::string dir = Options.output_dir;
    Options.silent_mode = c.silent;
    Options.noisy_mode = c.noisy;
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(r.Read(SOIL_MODEL));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Options.duration, 365.0);
    EXPECT_FALSE(Options.end_pause);
    EXPECT_FALSE(Options.write_parameters);
    EXPECT_EQ(Options.jdp_filename, "classes.jdp");
    EXPECT_EQ(Options.output_dir, dir);
    EXPECT_EQ(Options.silent_mode, c.silent_after);
    EXPECT_EQ(Options.noisy_mode, c.noisy_after);
  }
  // Options is global and outlives this test, so flags left on would change the console output of
  // later ones.
  Options.silent_mode = false;
  Options.noisy_mode = false;
}

TEST(MainFileFrameTest, NoisyEchoCompletesTheLineTheFrameOpens) {
  MainFileReader r;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(r.Read(":NoisyMode\n, ,\n# c\n:Duration 5\n:FileType x\n:Bogus\n:RunName r\n" + SOIL_MODEL +
                     ":MultilayerSnow 2\n:End\n"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "reading line 2: \n"
            "reading line 3: *\n"
            "reading line 4: Simulation duration\n"
            "reading line 5: Filetype\n"
            "reading line 6: WARNING!: IGNORING unrecognized command: :Bogus in .jdi file (file model.jdi, line 6)\n"
            "reading line 7: Using Run Name: r\n"
            "reading line 8: Soil Model\n"
            "reading line 9: reading line 10: EOF\n");
  Options.noisy_mode = false;
}

// Every command of the main model file, aliases included.
const char *const ALL_COMMANDS[] = {
    ":SoilModel", ":LakeStorage", ":AquiferLayers", ":MultilayerSnow", ":DefineHRUGroup", ":DefineHRUGroups",
    ":Alias", ":StorageVars", ":StateVariables", ":AggregatedVariable",
    ":HydrologicProcesses", ":ProcessBegin", ":EndHydrologicProcesses", ":Precipitation", ":Abstraction",
    ":Infiltration", ":Baseflow", ":Interflow", ":Percolation", ":CapillaryRise", ":SoilEvaporation",
    ":OpenWaterEvaporation", ":LakeEvaporation", ":CanopyEvaporation", ":CanopySnowEvaporation", ":CanopySnowEvap",
    ":CanopyDrip", ":SnowBalance", ":SnowMelt", ":Snowmelt", ":SnowRefreeze", ":Refreeze", ":SnowSqueeze",
    ":SnowAlbedoEvolve", ":SnowTempEvolve", ":Sublimation", ":GlacierMelt", ":GlacialMelt", ":GlacierRelease",
    ":GlacierInfiltration", ":CropHeatUnitEvolve", ":Flush", ":Split", ":Overflow", ":-->Overflow", ":Convolve",
    ":-->Conditional", ":-->Cascade",
    ":Transport", ":FixedConcentration", ":MassInflux", ":GeochemicalProcesses", ":EndGeochemicalProcesses",
    ":Decay", ":Advection", ":Transformation",
    ":Routing", ":CatchmentRoute", ":CatchmentRouting", ":Evaporation", ":OW_Evaporation", ":Interpolation",
    ":InterpolationMethod", ":MetGaugeInterpolation", ":RainSnowFraction", ":RainSnowMethod", ":CloudCoverMethod",
    ":LWRadiationMethod", ":SWRadiationMethod", ":SWCanopyCorrect", ":SWCloudCorrect",
    ":MonthlyInterpolationMethod", ":RelativeHumidityMethod", ":WindspeedMethod", ":AirPressureMethod",
    ":PrecipIceptFract", ":OroTempCorrect", ":OroPrecipCorrect", ":OroPETCorrect", ":PotentialMeltMethod",
    ":SubdailyMethod", ":EmulationMode",
    ":JulianStartDay", ":JulianStartYear", ":StartDate", ":Duration", ":TimeStep", ":NumericalMethod", ":Method",
    ":EndPause", ":RetainUBCWMBugs", ":DebugMode", ":NoisyMode", ":SilentMode", ":QuietMode", ":SuppressWarnings",
    ":jdh_Filename", ":jdp_Filename", ":jdt_Filename", ":jdc_Filename", ":OutputDirectory",
    ":OutputInterval", ":WriteMassBalanceFile", ":WriteForcingFunctions", ":WriteEnergyStorage",
    ":WriteParametersFile", ":WriteEnsimFormat", ":WriteExhaustiveMB", ":RunName", ":OutputDump",
    ":MajorOutputInterval", ":SnapshotHydrograph", ":HRUStorageOutput", ":SuppressOutputICs", ":SuppressOutput",
    ":EvaluationMetrics", ":CustomOutput",
};

// Accepts a normal exit with status 0 or 1. WIFEXITED has to come first: WEXITSTATUS has a meaning
// only for a process that exited by itself, and a child killed by a signal must fail the test.
bool ReadOrStopped(int status) { return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1); }

// Runs each command in a child without its arguments, since many of them may stop the program. A
// handler may complain about the short line, but a word absent from the command table would leave
// an IGNORING warning in the errors file, which the parent looks for afterwards. A new command
// needs an entry in ALL_COMMANDS to be covered.
TEST(MainFileFrameDeathTest, EveryCommandIsRecognised) {
  for (const char *command : ALL_COMMANDS) {
    SCOPED_TRACE(command);
    MainFileReader r;
    // Alone on its line: read, warned about as short, or stopped; never ignored.
    EXPECT_EXIT(
        {
          r.Read(SOIL_MODEL + command + "\n");
          std::exit(0);
        },
        ReadOrStopped, "");
    for (const std::string &line : r.ErrorsFile()) { EXPECT_EQ(line.find("IGNORING"), std::string::npos) << line; }
  }
}

// Every command of the file is built now; a row for one that is not yet
// stops naming the first of its aliases.
TEST(MainFileFrameDeathTest, CommandsNotBuiltYetStopNamingThemselves) {
  // The handler is called below with the second alias, so the expected text proves that the name
  // comes from the front of the list and not from the word in the file.
  const CommandRow row = StubCommand({":Future", ":FutureAlias"});
  ScopedOutputDir dir;
  std::istringstream in("");
  CParser p(in, "model.jdi", 0);
  CModel *none = nullptr;
  MainFileState st(p, none, Options);
  // Death tests match their pattern against stderr alone, hence the redirection. The comma
  // expression makes it happen inside the child, just before the handler runs.
  EXPECT_EXIT((ConsoleToStderr(), row.handler({":FutureAlias"}, 1, st)), ::testing::ExitedWithCode(1),
              "Error Type: Stub function called");
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "ERROR : ParseMainInputFile: the :Future command is not available in this version of Jendo");
}

}  // namespace

namespace {

// Reads one complete file from the fixtures and checks that commands of different kinds work
// together: dates, methods, stores, processes, groups and outputs. The expected numbers belong to
// two_layer_basin.jdi, so a change there has to be matched here.
TEST(MainFileFrameTest, AWholeMainFileReadsIntoOptionsAndModel) {
  MainFileReader r;
  ASSERT_TRUE(r.ReadFixture("two_layer_basin.jdi"));
  EXPECT_TRUE(r.ErrorsFile().empty());
  EXPECT_EQ(Options.julian_start_day, 273.0);
  EXPECT_EQ(Options.julian_start_year, 2001);
  EXPECT_EQ(Options.timestep, 0.25);
  EXPECT_EQ(Options.run_name, "basin");
  EXPECT_EQ(Options.routing, ROUTE_MUSKINGUM);
  EXPECT_EQ(Options.catchment_routing, ROUTE_TRI_CONVOLUTION);
  EXPECT_EQ(Options.evaporation, PET_PRIESTLEY_TAYLOR);
  EXPECT_EQ(Options.ow_evaporation, PET_DATA);
  EXPECT_EQ(Options.rainsnow, RAINSNOW_HBV);
  // The name contains a space, so it has to be put together again from more than one word of the
  // line.
  EXPECT_EQ(Options.interpolation_file, "gauge weights.txt");
  EXPECT_TRUE(Options.write_mass_balance);

  // SURFACE_WATER ATMOSPHERE ATMOS_PRECIP PONDED_WATER SOIL[0] SOIL[1] GROUNDWATER[0] SNOW DEPRESSION WETLAND
  EXPECT_EQ(pModel->GetNumStateVars(), 10);
  // Stops the test here if the count is wrong, because the checks below index processes 0 to 2.
  ASSERT_EQ(pModel->GetNumProcesses(), 3);
  EXPECT_EQ(pModel->GetProcessType(0), OVERFLOW_PROC);
  EXPECT_EQ(pModel->GetNumConnections(0), 3);  // its own and two cascade connections
  EXPECT_EQ(pModel->GetProcessType(1), SPLIT);
  EXPECT_EQ(pModel->GetProcess(1)->GetToIndices()[0], pModel->GetStateVarIndex(SOIL, 0));
  EXPECT_EQ(pModel->GetProcessType(2), FLUSH);
  EXPECT_TRUE(pModel->GetHRUGroup(0)->IsAggregatorGroup(pModel->GetStateVarIndex(SNOW)));

  EXPECT_EQ(pModel->GetOutputTimes().size(), 1u + 3u);  // the dump, then 120, 240, 360
  EXPECT_EQ(pModel->GetOutputTimes()[0], 106.0);
  // Compares pointers: the output group must be the model's own second group, not another one with
  // equal contents.
  EXPECT_EQ(pModel->GetOutputGroup(), pModel->GetHRUGroup(1));
  EXPECT_EQ(pModel->GetNumDiagnostics(), 2);
  ASSERT_EQ(pModel->GetNumCustomOutputs(), 2);
  // The name is built from the output directory, the run name "basin", and then the variable,
  // period, statistic and grouping.
  EXPECT_EQ(pModel->GetCustomOutput(0)->FileNameFor(Options), Options.output_dir + "basin_SNOW_Monthly_Average_ByHRUGroup.csv");
  EXPECT_EQ(pModel->GetCustomOutput(1)->GetNumBins(), 10);
}

}  // namespace
