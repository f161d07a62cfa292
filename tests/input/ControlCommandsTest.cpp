// Simulation control: period, step, method, switches, modes, file names and
// the output directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "input/MainFileReader.h"

namespace {

const std::string SOIL_MODEL = ":SoilModel SOIL_ONE_LAYER\n";

// The text holds the soil model alone, so the values checked here are the ones in force when no
// control command sets them. Day 0 of 2000 is 1 January, and as 2000 has 366 days, 365 daily steps
// end one day short of the year's end.
TEST(ControlCommandsTest, FileWithoutControlCommandsRunsAYearOfDailySteps) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL));
  EXPECT_EQ(Options.julian_start_day, 0.0);
  EXPECT_EQ(Options.julian_start_year, 2000);
  EXPECT_EQ(Options.duration, 365.0);
  EXPECT_EQ(Options.timestep, 1.0);
  EXPECT_EQ(Options.sol_method, ORDERED_SERIES);
  EXPECT_EQ(Options.convergence_criterion, 0.01);
  EXPECT_EQ(Options.max_iterations, 30.0);
  EXPECT_FALSE(Options.end_pause);
  EXPECT_FALSE(Options.debug_mode);
  EXPECT_FALSE(Options.retain_UBCWM_bugs);
  EXPECT_FALSE(Options.distrib_lat_inflow);
}

TEST(ControlCommandsTest, StartOfTheSimulation) {
  struct Case {
    const char *lines;
    // Days since 1 January, which is day 0 and not day 1.
    double day;
    int year;
  };
  // 1 October 2001 follows nine months of 273 days in all, so it is day 273. 1 March 2000 is 31 +
  // 29 = 60 because of the leap day. 30 February 2001 is taken as 31 days of January plus 29,
  // which is also 60 and means 2 March. The last case shows that :JulianStartDay replaces only the
  // day and leaves the year that :StartDate gave.
  const Case cases[] = {
      {":StartDate 2001-10-01 00:00:00", 273.0, 2001},
      {":StartDate 2000-03-01 00:00:00", 60.0, 2000},
      {":StartDate 2001/10/01 00:00:00", 273.0, 2001},
      {":StartDate 2001-02-30 0:00:00", 60.0, 2001},  // a day past the month's end runs on
      {":JulianStartDay 32\n:JulianStartYear 1999", 32.0, 1999},
      {":JulianStartDay 32.0\n:JulianStartYear 1999.0", 32.0, 1999},
      {":StartDate 2001-10-01 00:00:00\n:JulianStartDay 5", 5.0, 2001},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    MainFileReader r;
    ASSERT_TRUE(r.Read(SOIL_MODEL + c.lines + "\n"));
    EXPECT_DOUBLE_EQ(Options.julian_start_day, c.day);
    EXPECT_EQ(Options.julian_start_year, c.year);
    // Even the 30 February case passes without a recorded message, so a day past the month's end
    // is accepted silently.
    EXPECT_TRUE(r.ErrorsFile().empty());
  }
}

TEST(ControlCommandsDeathTest, BadStartsStop) {
  struct Case {
    const char *line;
    std::string message;
  };
  const Case cases[] = {
      {":StartDate 2001-10-01 12:00:00", std::string("ParseMainInputFile: the simulation starting time must be at "
                                                     "midnight") + AT_END},
      {":JulianStartDay 0.5", std::string("ParseMainInputFile: the simulation starting time must be at midnight") +
                                  AT_END},
      {":StartDate 2001-1-15 00:00:00", "DateStringToTimeStruct: Invalid date format used: 2001-1-15" + At(2)},
      {":StartDate 2001-13-01 00:00:00",
       "DateStringToTimeStruct: Invalid time format used (month>12): 2001-13-01" + At(2)},
      {":StartDate 2001-10-01 00:00", "DateStringToTimeStruct: Invalid time format used (hourstamp): 00:00" + At(2)},
      {":StartDate 2001-10-01 000:00:00", "DateStringToTimeStruct: Invalid time format used" + At(2)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    MainFileReader r;
    EXPECT_STOPS_WITH(r.Dir(), r.Read(SOIL_MODEL + c.line + "\n"), c.message);
  }
}

TEST(ControlCommandsTest, TimeStepInDaysOrAsTimeOfDay) {
  struct Case {
    const char *word;
    double step;  // d
  };
  // A word with colons is a time of day and becomes a fraction of a day: 6 h / 24 h = 0.25, and 15
  // min / 1440 min = 1/96. A word without colons is already in days, and steps longer than a day
  // are accepted. The hour may have one digit or two.
  const Case cases[] = {
      {"0.25", 0.25}, {"6:00:00", 0.25}, {"06:00:00", 0.25}, {"1:00:00", 1.0 / 24.0},
      {"01:00:00", 1.0 / 24.0}, {"00:15:00", 1.0 / 96.0}, {"2", 2.0}, {"1.5", 1.5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    MainFileReader r;
    ASSERT_TRUE(r.Read(SOIL_MODEL + ":TimeStep " + c.word + "\n"));
    EXPECT_DOUBLE_EQ(Options.timestep, c.step);
  }
}

// A time of day must carry its seconds. 6:00 stops the run and is not read as six hours or as the
// plain number 6.
TEST(ControlCommandsDeathTest, ShortTimeOfDayStops) {
  MainFileReader r;
  EXPECT_STOPS_WITH(r.Dir(), r.Read(SOIL_MODEL + ":TimeStep 6:00\n"),
                    "DateStringToTimeStruct: Invalid time format used (hourstamp): 6:00" + At(2));
}

TEST(ControlCommandsTest, NumericalMethodAndItsIterationSettings) {
  struct Case {
    const char *line;
    numerical_method method;
    double tolerance, iterations;
  };
  // Only the ITER_HEUN case gives a tolerance and an iteration count; the others keep the defaults
  // of 0.01 and 30. STANDARD is a second word for ORDERED_SERIES, :Method does the same as
  // :NumericalMethod, and when both appear the later line wins.
  const Case cases[] = {
      {":NumericalMethod ITER_HEUN 0.001 50", ITER_HEUN, 0.001, 50.0},
      {":Method EULER", EULER, 0.01, 30.0},
      {":NumericalMethod STANDARD", ORDERED_SERIES, 0.01, 30.0},
      {":NumericalMethod EULER\n:Method ORDERED_SERIES", ORDERED_SERIES, 0.01, 30.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    MainFileReader r;
    ASSERT_TRUE(r.Read(SOIL_MODEL + c.line + "\n"));
    EXPECT_EQ(Options.sol_method, c.method);
    EXPECT_DOUBLE_EQ(Options.convergence_criterion, c.tolerance);
    EXPECT_DOUBLE_EQ(Options.max_iterations, c.iterations);
    EXPECT_TRUE(r.ErrorsFile().empty());
  }
}

TEST(ControlCommandsTest, PauseAndDebugSwitches) {
  struct Case {
    const char *lines;
    bool pause, debug;
  };
  // A switch with no word turns on. A word that is not recognised, such as "later", turns it off
  // just as NO does, and letter case does not matter in the words tried. The two off cases for the
  // pause first turn it on, so that the second line has something to change.
  const Case cases[] = {
      {":EndPause", true, false},
      {":EndPause yes", true, false},
      {":EndPause On", true, false},
      {":EndPause TRUE", true, false},
      {":EndPause\n:EndPause NO", false, false},
      {":EndPause\n:EndPause later", false, false},
      {":DebugMode", false, true},
      {":DebugMode on", false, true},
      {":DebugMode no", false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    MainFileReader r;
    ASSERT_TRUE(r.Read(SOIL_MODEL + c.lines + "\n"));
    EXPECT_EQ(Options.end_pause, c.pause);
    EXPECT_EQ(Options.debug_mode, c.debug);
    // :DebugMode also turns on these four outputs, and the pause cases check that :EndPause leaves
    // them off.
    for (bool flag : {Options.write_mass_balance, Options.write_energy_storage, Options.write_forcing_functions,
                      Options.write_parameters}) {
      EXPECT_EQ(flag, c.debug);
    }
  }
}

TEST(ControlCommandsTest, ConsoleModesAndTheirEchoes) {
  MainFileReader r;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":NoisyMode\n:NoisyMode\n:EndPause no\n:DebugMode\n:jdh_Filename basin.jdh\n"
                            ":OutputDirectory ./\n:RetainUBCWMBugs x\n:SilentMode\n:Duration 3\n"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "reading line 3: Noisy Mode!!!!\n"
            "reading line 4: End of Simulation Pause OFF\n"
            "reading line 5: Debug Mode ON\n"
            "reading line 6: jdh filename: basin.jdh\n"
            "reading line 7: Output directory: ./\n"
            "reading line 8: :RetainUBCWMBugs\n"
            "reading line 9: \n");
  EXPECT_TRUE(Options.silent_mode);
  EXPECT_FALSE(Options.noisy_mode);
  // The word after :RetainUBCWMBugs has no effect: "x" still turns the option on.
  EXPECT_TRUE(Options.retain_UBCWM_bugs);

  // silent_mode is still true from the first read, and the next test shows that :NoisyMode does
  // not clear it, so it is :QuietMode that turns both flags off.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":NoisyMode\n:QuietMode\n"));
  EXPECT_FALSE(Options.silent_mode);
  EXPECT_FALSE(Options.noisy_mode);
}

TEST(ControlCommandsTest, SilentModeFromTheCommandLineStaysWhileNoisyModeIsTurnedOn) {
  MainFileReader r;
  // Stands for the command line, which sets the option before the file is read. Reading must not
  // reset it, and :NoisyMode changes only its own flag.
  Options.silent_mode = true;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":NoisyMode\n"));
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Options.silent_mode);
  EXPECT_TRUE(Options.noisy_mode);
  // Options is a global shared by the tests, so both flags are put back for those that run later.
  Options.silent_mode = false;
  Options.noisy_mode = false;
}

TEST(ControlCommandsTest, SuppressWarningsSilencesTheRestOfTheRun) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":Bogus\n:SuppressWarnings\n:Bogus\n:Duration\n"));
  EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{
                                "WARNING : IGNORING unrecognized command: :Bogus in .jdi file" + At(2)}));
  // The flag is still set when the read is over, which carries the silence on to later stages.
  EXPECT_TRUE(g_suppress_warnings);
}

TEST(ControlCommandsTest, FileNamesOfTheOtherInputs) {
  MainFileReader r;
  Options.jdc_filename = "from the command line.jdc";
  // :jdh_Filename appears twice and the later name wins. :jdc_Filename without a name gives a
  // warning and keeps the name set before the read.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":jdh_Filename a.jdh\n:jdp_Filename b.jdp\n:jdt_Filename c.jdt\n:jdh_Filename d.jdh\n"
                            ":jdc_Filename\n"));
  EXPECT_EQ(Options.jdh_filename, "d.jdh");
  EXPECT_EQ(Options.jdp_filename, "b.jdp");
  EXPECT_EQ(Options.jdt_filename, "c.jdt");
  EXPECT_EQ(Options.jdc_filename, "from the command line.jdc");
  EXPECT_EQ(r.ErrorsFile(),
            (std::vector<std::string>{"WARNING : :jdc_Filename command: improper line format at line 6" + At(6)}));
}

TEST(ControlCommandsTest, OutputDirectoryTakesLaterMessages) {
  MainFileReader r;
  // The directory has to exist before the read, because messages are written into it as soon as
  // the command has been handled.
  std::filesystem::create_directories(r.Dir().Path() + "my output");
  // The read still returns true although :Routing none is an error: it is recorded, not fatal at
  // that point.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":Bogus\n:OutputDirectory my output/\n:Bogus2\n:Routing none\n"));
  // The directory's name contains a space, so the command takes the rest of the line and not just
  // its next word.
  EXPECT_EQ(Options.output_dir, "my output/");
  EXPECT_EQ(g_output_directory, "my output/");
  // The message from before :OutputDirectory stays in the first errors file and is not moved or
  // copied.
  EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{
                                "WARNING : IGNORING unrecognized command: :Bogus in .jdi file" + At(2)}));
  EXPECT_EQ(ReadLines(r.Dir().Path() + "my output/Jendo_errors.txt"),
            (std::vector<std::string>{"WARNING : IGNORING unrecognized command: :Bogus2 in .jdi file" + At(4),
                                      "ERROR : ParseMainInputFile: Unrecognized routing method" + At(5)}));
}

TEST(ControlCommandsTest, ShortLinesWarnWithTheCommandsName) {
  struct Case {
    const char *line;
    // The name shown in the warning, which can differ from the word on the line: :Method is
    // reported as :NumericalMethod.
    const char *name;
  };
  const Case cases[] = {
      {":JulianStartDay", ":JulianStartDay"}, {":JulianStartYear", ":JulianStartYear"},
      {":Duration", ":Duration"},             {":TimeStep", ":TimeStep"},
      {":StartDate 2001-10-01", ":StartDate"}, {":NumericalMethod", ":NumericalMethod"},
      {":Method", ":NumericalMethod"},         {":NumericalMethod ITER_HEUN 0.1", ":NumericalMethod"},
      {":OutputDirectory", ":OutputDirectory"}, {":jdh_Filename", ":jdh_Filename"},
      {":jdp_Filename", ":jdp_Filename"},      {":jdt_Filename", ":jdt_Filename"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    MainFileReader r;
    ASSERT_TRUE(r.Read(SOIL_MODEL + c.line + "\n"));
    EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{std::string("WARNING : ") + c.name +
                                                         " command: improper line format at line 2" + At(2)}));
    // A short line changes nothing, so the defaults must still hold. That includes ITER_HEUN with
    // a tolerance but no iteration count, which does not select the method.
    EXPECT_EQ(Options.duration, 365.0);
    EXPECT_EQ(Options.timestep, 1.0);
    EXPECT_EQ(Options.sol_method, ORDERED_SERIES);
    EXPECT_EQ(Options.julian_start_day, 0.0);
  }
}

}  // namespace
