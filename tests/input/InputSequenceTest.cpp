// The five input files read in their order, as the program reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "input/MainFileReader.h"
#include "input/ParseInput.h"
#include "model/Model.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"
#include "support/TestEnvironment.h"

namespace {

// Checks how the five input files are read one after another, and where a run stops when one of
// them is bad. Two tests work in this process: they fill the shared globals Options and pModel and
// look at them afterwards. The others write files into a scoped directory, start the real
// executable there through RunJendo, and judge it by exit status, captured output and the errors
// file it leaves. The files must be in place before the program starts, and the errors file is
// read after it has ended.
struct JendoRun {
  int status;
  std::string out;
};

// The cd makes relative names such as m.jdi resolve inside dir. args is left unquoted so that "m
// -s" arrives as two words, while the quoted paths may hold spaces. Input comes from /dev/null, so
// a prompt meets end of file instead of waiting, and stderr is merged into out.
JendoRun RunJendo(const ScopedOutputDir &dir, const std::string &args) {
  JendoRun r;
  r.status = RunCommand("cd '" + dir.Path() + "' && '" + std::string(JENDO_EXE) + "' " + args + " < /dev/null 2>&1",
                        r.out);
  return r;
}

// The files read after m.jdi. m.jdp comes first here because it is the next one opened, which the
// errors test below relies on.
const char *const OTHER_FILES[] = {"m.jdp", "m.jdh", "m.jdc", "m.jdt"};

TEST(InputSequenceTest, AllFiveReadGivesTheParsedNotice) {
  MainFileReader r;
  WriteTextFile("m.jdi", ":SoilModel SOIL_TWO_LAYER\n:Duration 10\n");
  for (const char *f : OTHER_FILES) { WriteTextFile(f, "# nothing yet\n"); }
  Options.jdi_filename = "m.jdi";
  Options.jdp_filename = "m.jdp";
  Options.jdh_filename = "m.jdh";
  Options.jdc_filename = "m.jdc";
  Options.jdt_filename = "m.jdt";
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(ParseInputFiles(pModel, Options));
  // The class-properties reader's progress lines come first.
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string notice = "...model input successfully parsed\n\n";
  // Guards the subtraction below: with a shorter output the unsigned difference would wrap round
  // and substr would throw.
  ASSERT_GE(out.size(), notice.size()) << out;
  EXPECT_EQ(out.substr(out.size() - notice.size()), notice);
  // Each reader's place ended with its file: later messages carry none of them.
  EXPECT_EQ(ScopedReaderContext::CurrentPlace(), "");
  ASSERT_NE(pModel, nullptr);
  EXPECT_EQ(pModel->GetNumSoilLayers(), 2);
  EXPECT_EQ(Options.duration, 10.0);
  EXPECT_FALSE(Options.write_reservoir_stages);
}

TEST(InputSequenceTest, AReservoirInAnySubBasinTurnsTheStageOutputOn) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(":SoilModel SOIL_ONE_LAYER\n:Routing ROUTE_NONE\n"));
  pModel->AddSubBasin(new CSubBasin(1, "upper", pModel, 2, nullptr, 1000.0, 1.0, false));
  pModel->AddSubBasin(new CSubBasin(2, "lower", pModel, -1, nullptr, 1000.0, 1.0, true));
  // The flag is worked out from the model at the time of the call, so the same call is repeated
  // once a reservoir exists.
  SetReservoirStageOutput(*pModel, Options);
  EXPECT_FALSE(Options.write_reservoir_stages);
  pModel->GetSubBasin(1)->AddReservoir(new CReservoir("Lake", 2, RESROUTE_STANDARD, 5.0e5, 1.0, 8.0, 1.0, 2.0e5, 0.0));
  SetReservoirStageOutput(*pModel, Options);
  EXPECT_TRUE(Options.write_reservoir_stages);
}

TEST(InputSequenceTest, FilesNamedInTheMainFileAreTheOnesRead) {
  ScopedOutputDir dir;
  // Neither other.jdh nor m.jdh is written, so the name in the message shows which one was tried.
  // m.jdp exists, which lets the run get as far as the .jdh file.
  WriteTextFile(dir.Path() + "m.jdi", ":SoilModel SOIL_ONE_LAYER\n:SilentMode\n:jdh_Filename other.jdh\n");
  for (const char *f : {"m.jdp", "m.jdc", "m.jdt"}) { WriteTextFile(dir.Path() + f, ""); }
  const JendoRun r = RunJendo(dir, "m");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ERROR opening file: other.jdh\n"), std::string::npos) << r.out;
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "ERROR : Cannot find or read .jdh file");
}

TEST(InputSequenceTest, MissingMainFileNamesItAndNothingLater) {
  ScopedOutputDir dir;
  const JendoRun r = RunJendo(dir, "m -s");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Cannot find file m.jdi\n"), std::string::npos) << r.out;
  // No mention of jdp means that the run ended at the main file and did not go on to the next one.
  EXPECT_EQ(r.out.find("jdp"), std::string::npos) << r.out;
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()), std::vector<std::string>{"ERROR : Cannot find or read .jdi file"});
}

TEST(InputSequenceTest, RecordedErrorsStopTheRunOnlyAfterTheFiveFiles) {
  ScopedOutputDir dir;
  WriteTextFile(dir.Path() + "m.jdi", ":SoilModel SOIL_ONE_LAYER\n:Routing SLOW\n:Evaporation FAST\n");
  for (const char *f : OTHER_FILES) { WriteTextFile(dir.Path() + f, ""); }
  const JendoRun r = RunJendo(dir, "m -s");
  EXPECT_EQ(r.status, 1);
  // The empty class-properties file records its own errors before the stop.
  const std::vector<std::string> lines = ReadLines(dir.ErrorsFilePath());
  // Four is the least possible: two errors from m.jdi, at least one from m.jdp, and the closing
  // summary. It also keeps the index size() - 2 in range.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "ERROR : ParseMainInputFile: Unrecognized routing method (file m.jdi, line 2)");
  EXPECT_EQ(lines[1], "ERROR : ParseMainInputFile: Unrecognized PET calculation method (file m.jdi, line 3)");
  EXPECT_NE(lines[lines.size() - 2].find("(file m.jdp, end of file)"), std::string::npos) << lines[lines.size() - 2];
  EXPECT_EQ(lines.back(), "ERROR : Errors found in input data. See Jendo_errors.txt for details");

  // The same file without its other four: the first missing one stops it at once.
  ScopedOutputDir alone;
  WriteTextFile(alone.Path() + "m.jdi", ":SoilModel SOIL_ONE_LAYER\n:Routing SLOW\n");
  const JendoRun r2 = RunJendo(alone, "m -s");
  EXPECT_EQ(r2.status, 1);
  // The recorded routing error is still in the file, but the summary line is not: the run stopped
  // at the .jdp file before reaching it.
  EXPECT_EQ(ReadLines(alone.ErrorsFilePath()),
            (std::vector<std::string>{"ERROR : ParseMainInputFile: Unrecognized routing method (file m.jdi, line 2)",
                                      "ERROR : Cannot find or read .jdp file"}));
}

TEST(InputSequenceTest, StopInTheMainFileEndsTheRunAtItsLine) {
  ScopedOutputDir dir;
  WriteTextFile(dir.Path() + "m.jdi", ":SoilModel SOIL_ONE_LAYER\n\n# a comment\n:SoilModel SOIL_TWO_LAYER\n");
  for (const char *f : OTHER_FILES) { WriteTextFile(dir.Path() + f, ""); }
  const JendoRun r = RunJendo(dir, "m -s");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Exiting Gracefully: CHydroProcessABC::SetModel: Cannot specify more than one model in Jendo "
                       "(file m.jdi, line 4)\n"),
            std::string::npos)
      << r.out;
  // A single line in the errors file shows that neither a later reader nor the summary added
  // anything after the stop.
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()),
            std::vector<std::string>{"ERROR : CHydroProcessABC::SetModel: Cannot specify more than one model in "
                                     "Jendo (file m.jdi, line 4)"});
}

}  // namespace
