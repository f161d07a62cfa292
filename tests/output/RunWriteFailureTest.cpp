// Whole runs of the program whose output files cannot be written: every kind
// of output file, a file-size limit and a full disk each end the run with
// status 1 and a message naming the file that failed, and the model-state
// file of an earlier run is never lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

const std::string WRITE_FAILED = " (disk full or file not writable?)";

bool EndsWith(const std::string &text, const std::string &tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The tracer model of the fixtures, with its two gauged sub-basins, its
// reservoir and its constituent, so that one model makes every kind of
// file; extra lines go at the end of its main model file.
void WriteTracerModel(const ScopedOutputDir &dir, const std::string &extra_main_lines,
                      const std::string &extra_series = "") {
  const std::string fixture = std::string(JENDO_FIXTURES) + "/tracer/tracer.";
  for (const char *ext : {"jdp", "jdc"}) { WriteTextFile(dir.Path() + "tracer." + ext, ReadTextFile(fixture + ext)); }
  WriteTextFile(dir.Path() + "tracer.jdt", ReadTextFile(fixture + "jdt") + extra_series);
  WriteTextFile(dir.Path() + "tracer.jdi", ReadTextFile(fixture + "jdi") + ":DefineHRUGroups Out\n" + extra_main_lines);
  WriteTextFile(dir.Path() + "tracer.jdh", ReadTextFile(fixture + "jdh") + ":HRUGroup Out\n  1\n:EndHRUGroup\n");
  std::filesystem::create_directory(dir.Path() + "out");
}

int RunTracerModel(const ScopedOutputDir &dir, std::string &console) {
  return RunCommand("cd '" + dir.Path() + "' && '" + std::string(JENDO_EXE) + "' tracer -o out/ -s < /dev/null 2>&1",
                    console);
}

// Three days of outflow observed at the outlet, for the diagnostics.
const char *const OBSERVED_OUTFLOW =
    ":ObservationData HYDROGRAPH 2\n  2001-01-01 00:00:00 1.0 3\n  1.0 2.0 3.0\n:EndObservationData\n";

// A model-state file of an earlier run, which no failure may cost.
const std::string EARLIER_STATE = ":TimeStamp 2000-12-31 00:00:00.00\n:HRUStateVariableTable\n";

TEST(RunWriteFailureTest, EveryOutputFileThatCannotBeWrittenFailsTheRunNamingIt) {
  struct Case {
    const char *file;     // as the run names it, from its working directory
    const char *command;  // the main-file lines that make it
    const char *series = "";  // and the time-series file's
  };
  const Case cases[] = {
      {"out/WatershedStorage.csv", ""},
      {"out/Hydrographs.csv", ""},
      {"out/ReservoirStages.csv", ""},
      {"out/TracerConcentrations.csv", ""},
      {"out/TracerPollutographs.csv", ""},
      {"out/WatershedEnergyStorage.csv", ":WriteEnergyStorage\n"},
      {"out/WatershedMassEnergyBalance.csv", ":WriteMassBalanceFile\n"},
      {"out/ExhaustiveMassBalance.csv", ":WriteExhaustiveMB\n"},
      {"out/ForcingFunctions.csv", ":WriteForcingFunctions\n"},
      {"out/HRUStorage_1.csv", ":HRUStorageOutput Out\n"},
      {"out/SOIL[0]_Daily_Average_ByHRU.csv", ":CustomOutput DAILY AVERAGE SOIL[0] BY_HRU\n"},
      {"out/SOIL[0]_Monthly_Median_ByHRU.csv", ":CustomOutput MONTHLY MEDIAN SOIL[0] BY_HRU\n"},
      {"out/soil.txt", ":CustomOutput CONTINUOUS MAXIMUM SOIL[0] ENTIRE_WATERSHED soil.txt\n"},
      {"out/parameters.csv", ":WriteParametersFile\n"},
      {"out/Diagnostics.csv", ":EvaluationMetrics RMSE\n", OBSERVED_OUTFLOW},
      {"jendo_debug.csv", ":DebugMode\n"},
      {"out/WatershedStorage.tb0", ":WriteEnsimFormat\n"},
      {"out/Hydrographs.tb0", ":WriteEnsimFormat\n"},
      {"out/TracerConcentrations.tb0", ":WriteEnsimFormat\n"},
      {"out/TracerPollutographs.tb0", ":WriteEnsimFormat\n"},
      {"out/SOIL[0]_Daily_Average_ByHRU.tb0", ":WriteEnsimFormat\n:CustomOutput DAILY AVERAGE SOIL[0] BY_HRU\n"},
      {"out/SOIL[0]_Yearly_Range_ByHRU.tb0", ":WriteEnsimFormat\n:CustomOutput YEARLY RANGE SOIL[0] BY_HRU\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    ScopedOutputDir dir;
    WriteTracerModel(dir, c.command, c.series);
    std::filesystem::create_symlink("/dev/full", dir.Path() + c.file);
    std::string console;
    EXPECT_EQ(RunTracerModel(dir, console), 1) << console;
    const std::string last = LastLine(dir.Path() + "out/Jendo_errors.txt");
    const std::string named = ": Unable to write to output file " + std::string(c.file) + WRITE_FAILED;
    EXPECT_EQ(last.rfind("ERROR : ", 0), 0u) << last;
    EXPECT_TRUE(EndsWith(last, named)) << last;
    EXPECT_EQ(console.find("Successful Simulation"), std::string::npos);
  }
}

// The model-state files are replaced whole, never written through what
// stands at their name: a link to /dev/full or to another file is replaced
// by the state, and what it pointed to is left alone.
TEST(RunWriteFailureTest, StateFilesReplaceLinksInsteadOfWritingThroughThem) {
  ScopedOutputDir dir;
  WriteTracerModel(dir, ":OutputDump 2001-01-10 00:00:00\n");
  WriteTextFile(dir.Path() + "precious.txt", "keep\n");
  std::filesystem::create_symlink("/dev/full", dir.Path() + "out/state_2001-01-10.jdc");
  std::filesystem::create_symlink("../precious.txt", dir.Path() + "out/solution.jdc");
  std::string console;
  ASSERT_EQ(RunTracerModel(dir, console), 0) << console;
  EXPECT_EQ(ReadTextFile(dir.Path() + "precious.txt"), "keep\n");
  for (const char *file : {"out/state_2001-01-10.jdc", "out/solution.jdc"}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(std::filesystem::is_symlink(dir.Path() + file));
    EXPECT_EQ(LastLine(dir.Path() + file), ":EndBasinStateVariables");
  }
}

// The tiny model of the fixtures with its mass-balance file: three files
// that grow every day, and a model-state file of some 600 bytes.
void WriteTinyModel(const ScopedOutputDir &dir) {
  const std::string fixture = std::string(JENDO_FIXTURES) + "/tiny/tiny.";
  for (const char *ext : {"jdp", "jdh", "jdc", "jdt"}) {
    WriteTextFile(dir.Path() + "tiny." + ext, ReadTextFile(fixture + ext));
  }
  WriteTextFile(dir.Path() + "tiny.jdi", ReadTextFile(fixture + "jdi") + ":WriteMassBalanceFile\n");
  std::filesystem::create_directory(dir.Path() + "out");
}

// The last line of the errors file names the file that failed: its path.
std::string FailedPath(const std::string &errors_line) {
  const std::string before = "Unable to write to output file ";
  const size_t from = errors_line.find(before);
  const size_t to = errors_line.rfind(WRITE_FAILED);
  if (from == std::string::npos || to == std::string::npos || to < from + before.size()) { return ""; }
  return errors_line.substr(from + before.size(), to - from - before.size());
}

// As a shell's "ulimit -f" runs it: no file may grow past the limit, and the
// signal for a write past it has its default action, which ends a process
// that does not ignore it.
int RunUnderFileSizeLimit(const std::string &dir, rlim_t bytes) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (chdir(dir.c_str()) != 0 || null < 0) { _exit(126); }
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    execl(JENDO_EXE, JENDO_EXE, "tiny", "-o", "out/", "-s", static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(RunWriteFailureTest, AFileSizeLimitEndsTheRunAsAFailedWriteDoes) {
  constexpr rlim_t LIMIT = 4096;
  ScopedOutputDir dir;
  WriteTinyModel(dir);
  const int status = RunUnderFileSizeLimit(dir.Path(), LIMIT);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string last = LastLine(dir.Path() + "out/Jendo_errors.txt");
  EXPECT_EQ(last.rfind("ERROR : CModel::WriteMinorOutput: ", 0), 0u) << last;
  const std::string failed = FailedPath(last);
  ASSERT_FALSE(failed.empty()) << last;
  EXPECT_EQ(std::filesystem::file_size(dir.Path() + failed), LIMIT) << "the file named is the one cut";
  EXPECT_EQ(LastLine(dir.Path() + "out/solution.jdc"), ":EndBasinStateVariables");
}

// A device that fills up: a small memory file system, mounted where only
// this run sees it (a user and mount namespace), which a system that allows
// neither cannot offer. The first file that cannot grow is the one named;
// the state, which no longer fits, leaves the earlier one as it was.
TEST(RunWriteFailureTest, AFullDiskKeepsTheEarlierStateAndNamesTheFirstFailure) {
  ScopedOutputDir dir;
  WriteTinyModel(dir);
  std::filesystem::create_directory(dir.Path() + "probe");
  std::string ignored;
  if (RunCommand("cd '" + dir.Path() + "' && unshare -rm sh -c 'mount -t tmpfs -o size=24k tmpfs probe' 2>&1",
                 ignored) != 0) {
    GTEST_SKIP() << "no unprivileged mount namespace here: " << ignored;
  }
  std::filesystem::create_directory(dir.Path() + "saved");
  WriteTextFile(dir.Path() + "earlier.jdc", EARLIER_STATE);
  // Six pages of 4 KiB: the errors file, the earlier state and the three
  // growing files take five, so the disk fills in the middle of the run.
  const std::string script = "mount -t tmpfs -o size=24k tmpfs out && cp earlier.jdc out/solution.jdc && { '" +
                             std::string(JENDO_EXE) +
                             "' tiny -o out/ -s < /dev/null > console.txt 2>&1; echo \\$? > status.txt; }; "
                             "cp -a out/. saved/";
  std::string console;
  ASSERT_EQ(RunCommand("cd '" + dir.Path() + "' && unshare -rm sh -c \"" + script + "\" 2>&1", console), 0)
      << console;
  EXPECT_EQ(ReadTextFile(dir.Path() + "status.txt"), "1\n");
  console = ReadTextFile(dir.Path() + "console.txt");
  const std::string failed = FailedPath(console.substr(console.find("Exiting Gracefully: ")));
  EXPECT_FALSE(failed.empty()) << console;
  EXPECT_NE(failed, "out/solution.jdc");
  EXPECT_EQ(console.find("Successful Simulation"), std::string::npos);
  EXPECT_NE(console.find("WARNING!: CModel::WriteMajorOutput: Unable to write to output file out/solution.jdc"),
            std::string::npos)
      << console;
  EXPECT_EQ(ReadTextFile(dir.Path() + "saved/solution.jdc"), EARLIER_STATE);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "saved/solution.jdc.partial"));
}

}  // namespace
