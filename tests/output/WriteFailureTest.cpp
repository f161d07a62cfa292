// Output files that cannot be written: every failure ends the run with
// status 1 and names the file, and the model state is saved first wherever
// it can be.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/ErrorExit.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "output/DiagnosticsTestModel.h"
#include "output/OutputTestModel.h"

using namespace output_test;

namespace {

const std::string WRITE_FAILED = " (disk full or file not writable?)";

// How a test spoils a file: a link to /dev/full takes no byte, so writing
// fails once the buffer is flushed; a directory in its place cannot be opened.
// The state files replace whatever stands at their name, so for them a file
// size limit stands for the full disk.
enum class Fault { FULL, UNOPENABLE };

void Spoil(const std::string &path, Fault fault) {
  std::filesystem::remove(path);
  if (fault == Fault::FULL) {
    std::filesystem::create_symlink("/dev/full", path);
  } else {
    std::filesystem::create_directory(path);
  }
}

std::string FailureMessage(const std::string &caller, const std::string &path, Fault fault) {
  return fault == Fault::UNOPENABLE ? caller + ": Unable to open output file " + path + " for writing."
                                    : caller + ": Unable to write to output file " + path + WRITE_FAILED;
}

void EnableEveryFile(ModelBuilder &b) {
  SmallWatershed(b);
  b.HRUGroup("Out", {11});
  Options.write_energy_storage = true;
  Options.write_mass_balance = true;
  Options.write_exhaustive_mass_balance = true;
  Options.write_forcing_functions = true;
}

CModel *BuildWithGroup(ModelBuilder &b) {
  CModel *m = b.Build();
  m->SetOutputGroup(m->GetHRUGroup("Out"));
  m->Initialize(Options);
  return m;
}

void RunToTheEnd(CModel &m) {
  time_struct tt;
  RunTimeZero(m, Options, tt);
  RunTimeLoop(m, Options, tt);
  FinishRun(m, Options, tt, 0, 0);
}

bool SolutionIsComplete(const ScopedOutputDir &dir) {
  return LastLine(dir.Path() + "solution.jdc") == ":EndBasinStateVariables";
}

// A full disk, as far as one process can see one: no file grows past this
// many bytes. The headers and the rows of a short run stay below it, the
// state of a model with EnoughHRUsToOutgrowTheLimit does not.
constexpr rlim_t FILE_SIZE_LIMIT = 8000;

void LimitFileSizes() {
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of ending the process
  const rlimit limit{FILE_SIZE_LIMIT, FILE_SIZE_LIMIT};
  setrlimit(RLIMIT_FSIZE, &limit);
}

// Some 20 bytes of state each, whatever their values.
void EnoughHRUsToOutgrowTheLimit(ModelBuilder &b) {
  for (int k = 0; k < 500; k++) { b.HRU(1000 + k, 2, 0.01).State(SOIL, 0, 10.0); }
}

// A model-state file of an earlier run, which a failed write must leave as it was.
const std::string EARLIER_STATE = ":TimeStamp 1999-12-31 00:00:00.00\n:HRUStateVariableTable\n";

TEST(WriteFailureDeathTest, HeaderFileThatCannotBeMadeStopsTheRun) {
  const char *const HEADERS = "CModel::WriteOutputFileHeaders";
  const char *const ENSIM = "CModel::WriteEnsimStandardHeaders";
  struct Case {
    const char *file;
    out_format format;
    Fault fault;
    const char *caller;
  };
  const Case cases[] = {
      {"WatershedStorage.csv", OUTPUT_STANDARD, Fault::FULL, HEADERS},
      {"Hydrographs.csv", OUTPUT_STANDARD, Fault::FULL, HEADERS},
      {"ForcingFunctions.csv", OUTPUT_STANDARD, Fault::FULL, HEADERS},
      {"WatershedMassEnergyBalance.csv", OUTPUT_STANDARD, Fault::FULL, HEADERS},
      {"HRUStorage_11.csv", OUTPUT_STANDARD, Fault::FULL, HEADERS},
      {"WatershedStorage.tb0", OUTPUT_ENSIM, Fault::FULL, ENSIM},
      {"Hydrographs.tb0", OUTPUT_ENSIM, Fault::FULL, ENSIM},
      {"ExhaustiveMassBalance.csv", OUTPUT_STANDARD, Fault::UNOPENABLE, HEADERS},
      {"Hydrographs.tb0", OUTPUT_ENSIM, Fault::UNOPENABLE, ENSIM},
      {"WatershedStorage.csv", OUTPUT_STANDARD, Fault::UNOPENABLE, nullptr},  // its own lower-case text
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    ScopedOutputDir dir;
    const std::string path = dir.Path() + c.file;
    Spoil(path, c.fault);
    auto build = [&] {
      ModelBuilder b;
      EnableEveryFile(b);
      Options.output_format = c.format;
      BuildWithGroup(b);
    };
    const std::string message =
        c.caller != nullptr ? FailureMessage(c.caller, path, c.fault)
                            : std::string(HEADERS) + ": unable to open output file " + path + " for writing.";
    EXPECT_STOPS_WITH(dir, build(), message);
  }
}

// A file spoiled during the run: the row that fails ends the run, after the
// model state of that moment is saved.
TEST(WriteFailureDeathTest, RowThatCannotBeWrittenEndsTheRunAfterSavingTheState) {
  struct Case {
    const char *file;
    Fault fault;
  };
  const Case cases[] = {
      {"WatershedMassEnergyBalance.csv", Fault::FULL},
      {"HRUStorage_11.csv", Fault::FULL},
      {"ExhaustiveMassBalance.csv", Fault::UNOPENABLE},
      {"WatershedEnergyStorage.csv", Fault::UNOPENABLE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    ScopedOutputDir dir;
    const std::string path = dir.Path() + c.file;
    auto run = [&] {
      ModelBuilder b;
      EnableEveryFile(b);
      CModel *m = BuildWithGroup(b);
      Spoil(path, c.fault);
      RunToTheEnd(*m);
    };
    EXPECT_STOPS_WITH(dir, run(), FailureMessage("CModel::WriteMinorOutput", path, c.fault));
    EXPECT_TRUE(SolutionIsComplete(dir));
    EXPECT_EQ(ReadLines(dir.Path() + "solution.jdc").at(0), ":TimeStamp 2000-01-01 00:00:00.00");
  }
}

// A long-lived stream that fills up in the middle of the run: the file
// size limit lets the headers and the first rows through, then no more.
TEST(WriteFailureDeathTest, LongLivedStreamThatFillsUpEndsTheRun) {
  ScopedOutputDir dir;
  auto run = [&] {
    ModelBuilder b;
    SmallWatershed(b);
    b.Duration(60.0);
    CModel *m = b.BuildInitialized();
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of ending the process
    const rlimit limit{4000, 4000};
    setrlimit(RLIMIT_FSIZE, &limit);
    RunToTheEnd(*m);
  };
  const std::string path = dir.Path() + "WatershedStorage.csv";
  EXPECT_STOPS_WITH(dir, run(), "CModel::WriteMinorOutput: Unable to write to output file " + path + WRITE_FAILED);
  const std::vector<std::vector<std::string>> rows = ReadCsv(path);
  ASSERT_GT(rows.size(), 3u);
  EXPECT_LT(rows.size(), 60u);
  EXPECT_TRUE(SolutionIsComplete(dir));
}

// A custom output that fills the disk in the middle of the run ends it as a
// standard file does, in either form, with the state saved.
TEST(WriteFailureDeathTest, CustomOutputThatFillsUpEndsTheRun) {
  for (out_format format : {OUTPUT_STANDARD, OUTPUT_ENSIM}) {
    SCOPED_TRACE(format == OUTPUT_ENSIM ? "tb0" : "csv");
    ScopedOutputDir dir;
    auto run = [&] {
      ModelBuilder b;
      SmallWatershed(b);
      b.Duration(400.0);
      Options.output_format = format;
      CModel *m = b.Build();
      // 40 counts per HRU and step: its rows grow faster than any standard file's.
      Define(*m, "SOIL[0]", HISTOGRAM, CONTINUOUS, BY_HRU, "soil.txt")->SetHistogramParams(0.0, 100.0, 40);
      m->Initialize(Options);
      LimitFileSizes();
      RunToTheEnd(*m);
    };
    const std::string path = dir.Path() + "soil.txt";
    EXPECT_STOPS_WITH(dir, run(), FailureMessage("CModel::WriteMinorOutput", path, Fault::FULL));
    EXPECT_EQ(std::filesystem::file_size(path), FILE_SIZE_LIMIT);
    EXPECT_TRUE(SolutionIsComplete(dir));
  }
}

// A state dump that cannot be written ends the run like a failed row. The
// dump of that date and the final state of an earlier run are replaced only
// by whole files: a dump that does not fit leaves both as they were.
TEST(WriteFailureDeathTest, DumpThatCannotBeWrittenEndsTheRunAfterSavingTheState) {
  for (Fault fault : {Fault::FULL, Fault::UNOPENABLE}) {
    SCOPED_TRACE(fault == Fault::FULL ? "cannot be written" : "cannot be created");
    ScopedOutputDir dir;
    const std::string path = dir.Path() + "state_2000-01-03.jdc";
    if (fault == Fault::FULL) {
      WriteTextFile(path, EARLIER_STATE);
      WriteTextFile(dir.Path() + "solution.jdc", EARLIER_STATE);
    } else {
      Spoil(path, fault);
    }
    auto run = [&] {
      ModelBuilder b;
      SmallWatershed(b);
      if (fault == Fault::FULL) { EnoughHRUsToOutgrowTheLimit(b); }
      CModel *m = b.Build();
      time_struct day2;
      JulianConvert(2.0, Options.julian_start_day, Options.julian_start_year, day2);
      m->AddModelOutputTime(day2, Options);
      m->Initialize(Options);
      if (fault == Fault::FULL) { LimitFileSizes(); }
      RunToTheEnd(*m);
    };
    EXPECT_STOPS_WITH(dir, run(), FailureMessage("CModel::WriteMinorOutput", path, fault));
    if (fault == Fault::FULL) {
      EXPECT_EQ(ReadTextFile(path), EARLIER_STATE);
      EXPECT_EQ(ReadTextFile(dir.Path() + "solution.jdc"), EARLIER_STATE);
      EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
      EXPECT_FALSE(std::filesystem::exists(dir.Path() + "solution.jdc.partial"));
    } else {
      EXPECT_TRUE(SolutionIsComplete(dir));
      EXPECT_EQ(ReadLines(dir.Path() + "solution.jdc").at(0), ":TimeStamp 2000-01-03 00:00:00.00");
    }
  }
}

// The final state that cannot be written fails the run; it never ends with
// "Successful Simulation", and the state of an earlier run is kept whole.
TEST(WriteFailureDeathTest, FinalStateThatCannotBeWrittenFailsTheRun) {
  for (Fault fault : {Fault::FULL, Fault::UNOPENABLE}) {
    SCOPED_TRACE(fault == Fault::FULL ? "cannot be written" : "cannot be created");
    ScopedOutputDir dir;
    const std::string path = dir.Path() + "solution.jdc";
    if (fault == Fault::FULL) {
      WriteTextFile(path, EARLIER_STATE);
    } else {
      Spoil(path, fault);
    }
    auto run = [&] {
      ModelBuilder b;
      SmallWatershed(b);
      if (fault == Fault::FULL) { EnoughHRUsToOutgrowTheLimit(b); }
      CModel *m = b.BuildInitialized();
      if (fault == Fault::FULL) { LimitFileSizes(); }
      RunToTheEnd(*m);
    };
    EXPECT_STOPS_WITH(dir, run(), FailureMessage("CModel::WriteMajorOutput", path, fault));
    EXPECT_EQ(ReadTextFile(dir.ErrorsFilePath()).find("SIMULATION COMPLETE"), std::string::npos);
    if (fault == Fault::FULL) {
      EXPECT_EQ(ReadTextFile(path), EARLIER_STATE);
      EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
    }
  }
}

// On a full disk the first file that fails is the one reported; the state
// that no longer fits is only warned about, and the earlier one is kept.
TEST(WriteFailureDeathTest, TheFirstFailureIsReportedWhenTheStateCannotBeSavedEither) {
  ScopedOutputDir dir;
  const std::string solution = dir.Path() + "solution.jdc";
  WriteTextFile(solution, EARLIER_STATE);
  auto run = [&] {
    ModelBuilder b;
    SmallWatershed(b);
    EnoughHRUsToOutgrowTheLimit(b);
    b.Duration(200.0);
    Options.output_format = OUTPUT_NONE;
    Options.write_mass_balance = true;
    CModel *m = b.BuildInitialized();
    LimitFileSizes();
    RunToTheEnd(*m);
  };
  const std::string balance = dir.Path() + "WatershedMassEnergyBalance.csv";
  EXPECT_STOPS_WITH(dir, run(), FailureMessage("CModel::WriteMinorOutput", balance, Fault::FULL));
  EXPECT_EQ(std::filesystem::file_size(balance), FILE_SIZE_LIMIT);
  EXPECT_EQ(ReadTextFile(solution), EARLIER_STATE);
  const std::vector<std::string> lines = ReadLines(dir.ErrorsFilePath());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "WARNING : " + FailureMessage("CModel::WriteMajorOutput", solution, Fault::FULL));
}

// parameters.csv that cannot be written stops the run, after the state is saved.
TEST(WriteFailureDeathTest, ParametersFileFailureKeepsTheFinalState) {
  ScopedOutputDir dir;
  const std::string path = dir.Path() + "parameters.csv";
  Spoil(path, Fault::UNOPENABLE);
  auto run = [&] {
    ModelBuilder b;
    SmallWatershed(b);
    Options.write_parameters = true;
    RunToTheEnd(*b.BuildInitialized());
  };
  EXPECT_STOPS_WITH(dir, run(), FailureMessage("CModel::WriteMajorOutput", path, Fault::UNOPENABLE));
  EXPECT_TRUE(SolutionIsComplete(dir));
  EXPECT_EQ(ReadLines(dir.Path() + "solution.jdc").at(0), ":TimeStamp 2000-01-11 00:00:00.00");
}

// A model that writes down which end-of-run operation ran when.
struct EndOfRunRecorder {
  void UpdateDiagnostics(const optStruct &, const time_struct &) { std::cerr << "update "; }
  void RunDiagnostics(const optStruct &) { std::cerr << "diagnostics "; }
  void WriteMajorOutput(const std::string &name, const optStruct &, const time_struct &, bool) const {
    std::cerr << name << " ";
  }
  void CloseOutputStreams() { std::cerr << "close" << std::endl; }
};

// The diagnostics report comes after the final state, so that a report that
// cannot be written does not cost the state.
TEST(WriteFailureDeathTest, TheFinalStateComesBeforeTheReports) {
  ScopedOutputDir dir;
  optStruct opt;
  opt.silent_mode = true;
  EndOfRunRecorder recorder;
  time_struct tt;
  EXPECT_EXIT(FinishRun(recorder, opt, tt, 0, 0), ::testing::ExitedWithCode(0), "update solution diagnostics close");
}

// The stop file ends the run as a finished one, with the state, the
// parameters file and the rows written so far.
TEST(WriteFailureDeathTest, StopFileWritesWhatAStopWrites) {
  ScopedOutputDir dir;
  auto run = [&] {
    ScopedWorkingDir cwd(dir.Path());
    std::ofstream("stop") << "";
    ModelBuilder b;
    SmallWatershed(b);
    Options.write_parameters = true;
    RunToTheEnd(*b.BuildInitialized());
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "SIMULATION COMPLETE :)");
  EXPECT_TRUE(SolutionIsComplete(dir));
  EXPECT_EQ(ReadLines(dir.Path() + "solution.jdc").at(0), ":TimeStamp 2000-01-02 00:00:00.00");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() + "parameters.csv"));
  EXPECT_EQ(ReadLines(dir.Path() + "WatershedStorage.csv").size(), 3u);  // header, time 0, the first step
}

}  // namespace
