// The program as a user runs it: the jendo executable in a directory of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

// out holds stdout and stderr together, as RunJendo merges them.
struct JendoRun {
  int status;
  std::string out;
};

// Changes to the test's directory, then starts bash for the here-string <<<, which a plain sh may
// lack. Without input the program reads /dev/null, so its wait for ENTER meets end of file and
// cannot hang the test. args is not quoted, so the shell splits it into words; a double quote in
// it would end the bash -c string early.
JendoRun RunJendo(const ScopedOutputDir &dir, const std::string &args, const std::string &input = "") {
  JendoRun r;
  const std::string feed = input.empty() ? "< /dev/null" : "<<< '" + input + "'";
  r.status = RunCommand("cd '" + dir.Path() + "' && bash -c \"'" + std::string(JENDO_EXE) + "' " + args +
                            " " + feed + "\" 2>&1",
                        r.out);
  return r;
}

const std::string RULE58(58, '=');

TEST(DriverTest, BannerThenTheErrorForTheMissingMainModelFile) {
  ScopedOutputDir dir;
  const JendoRun r = RunJendo(dir, "");
  EXPECT_EQ(r.status, 1);
  const std::string banner_start = RULE58 + "\n                        JENDO                             \n";
  EXPECT_EQ(r.out.substr(0, banner_start.size()), banner_start);
  EXPECT_NE(r.out.find("\n                    Version "), std::string::npos);
  EXPECT_NE(r.out.find("\n                BuildDate "), std::string::npos);
  EXPECT_NE(r.out.find("Exiting Gracefully: Cannot find or read .jdi file\nError Type: Bad input data"),
            std::string::npos);
  // The run stopped before the main model file was open, so it waits for ENTER.
  EXPECT_NE(r.out.find("Press the ENTER key to continue"), std::string::npos);
  // Exactly one line: the banner and the error type stay on the console.
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()), std::vector<std::string>{"ERROR : Cannot find or read .jdi file"});
}

TEST(DriverTest, BannerLinesAreOfFixedWidth) {
  ScopedOutputDir dir;
  const JendoRun r = RunJendo(dir, "");
  std::vector<std::string> lines;
  size_t start = 0;
  for (int i = 0; i < 6; i++) {
    const size_t end = r.out.find('\n', start);
    // Must stop here on a missing line break: npos + 1 wraps to 0, and the loop would read the
    // first line again.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(r.out.substr(start, end - start));
    start = end + 1;
  }
  EXPECT_EQ(lines[0], RULE58);
  EXPECT_EQ(lines[1].size(), 58u);
  EXPECT_EQ(lines[2].size(), 58u);
  EXPECT_EQ(lines[5], RULE58);
}

// With -s the banner title is gone, but the block that tells of the stop still reaches the
// console.
TEST(DriverTest, SilentModeStillShowsTheExitBlock) {
  ScopedOutputDir dir;
  const JendoRun r = RunJendo(dir, "-s");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("JENDO"), std::string::npos);
  EXPECT_NE(r.out.find("===============Exiting Gracefully=============="), std::string::npos);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "ERROR : Cannot find or read .jdi file");
}

// Each case adds the next file, and the one reported missing gives the order: jdi, jdp, jdh, jdc,
// jdt. With m.jdi alone four files are absent, yet .jdp is named, as reading stops at the first.
TEST(DriverTest, InputFilesAreOpenedInTheirOrder) {
  struct Case {
    std::vector<std::string> present;
    const char *missing;
  };
  const Case cases[] = {
      {{}, ".jdi"},
      {{"m.jdi"}, ".jdp"},
      {{"m.jdi", "m.jdp"}, ".jdh"},
      {{"m.jdi", "m.jdp", "m.jdh"}, ".jdc"},
      {{"m.jdi", "m.jdp", "m.jdh", "m.jdc"}, ".jdt"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.missing);
    ScopedOutputDir dir;
    // The main model file creates the model; the others are only opened.
    for (const std::string &f : c.present) {
      WriteTextFile(dir.Path() + f, f == "m.jdi" ? ":SoilModel SOIL_ONE_LAYER\n" : "# empty\n");
    }
    const JendoRun r = RunJendo(dir, "m -s");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(LastLine(dir.ErrorsFilePath()), std::string("ERROR : Cannot find or read ") + c.missing + " file");
  }
}

// The old entry is absent from the result, so the errors file under the -o directory is emptied
// before the new error goes in, not appended to.
TEST(DriverTest, OnlyTheCommandLineDirectoryErrorsFileIsEmptied) {
  ScopedOutputDir dir;
  std::filesystem::create_directories(dir.Path() + "out");
  WriteTextFile(dir.Path() + "out/Jendo_errors.txt", "ERROR : left by an earlier run\n");
  const JendoRun r = RunJendo(dir, "-o out/ -s");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadLines(dir.Path() + "out/Jendo_errors.txt"),
            std::vector<std::string>{"ERROR : Cannot find or read .jdi file"});
}

// The directory nowhere/ is not created, so the errors file cannot be opened. The message then has
// no file to go to and is shown on the console as unrecorded.
TEST(DriverTest, BadOutputDirectoryEndsWithTheErrorsFileNotice) {
  ScopedOutputDir dir;
  const JendoRun r = RunJendo(dir, "-o nowhere/ -s");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Exiting Gracefully: Unable to open errors file (nowhere/Jendo_errors.txt)\n"
                       "Unrecorded message: Main::Unable to open Jendo_errors.txt. Bad output directory "
                       "specified?\nError Type: Unknown"),
            std::string::npos);
}

}  // namespace
