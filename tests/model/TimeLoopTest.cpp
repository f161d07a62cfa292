/*
 * Checks the time loop on a fake model that notes its calls, so the order, number and times of the
 * steps can be read back. RunTimeZero prepares the time_struct and writes the row of time 0,
 * RunTimeLoop steps on from there, and FinishRun ends the process. Runs that end the process
 * happen in a gtest child whose memory the parent cannot read, so the fake also reports on stderr
 * and the tests match that text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/Options.h"
#include "model/JendoMain.h"
#include "support/TestEnvironment.h"

namespace fake {

// A stand-in model that records which operation ran at which model time.
struct FakeModel {
  std::vector<std::string> calls;
  // The default of -1 never matches, as steps is at least 1 when MassEnergyBalance compares it.
  int steps_before_stopfile = -1;  // creates "stop" in the working directory after this many steps
  int steps = 0;

  void Record(const std::string &what, const time_struct &tt) {
    calls.push_back(what + "@" + std::to_string(tt.model_time));
  }
  void RecalculateHRUDerivedParams(const optStruct &, const time_struct &tt) { Record("derived", tt); }
  void UpdateHRUForcingFunctions(const optStruct &, const time_struct &tt) { Record("forcings", tt); }
  void UpdateDiagnostics(const optStruct &, const time_struct &tt) { Record("diagnostics", tt); }
  void UpdateTransientParams(const optStruct &, const time_struct &tt) { Record("transient", tt); }
  void IncrementCumulInput(const optStruct &, const time_struct &tt) { Record("input", tt); }
  void IncrementCumOutflow(const optStruct &) { calls.push_back("outflow"); }
  void WriteMinorOutput(const optStruct &, const time_struct &tt) { Record("minor", tt); }
  // Const, so it cannot add to calls; the exit tests match its line on stderr instead.
  void WriteMajorOutput(const std::string &name, const optStruct &, const time_struct &tt, bool final) const {
    std::cerr << "major " << name << " t=" << tt.model_time << (final ? " final" : "") << std::endl;
  }
  void RunDiagnostics(const optStruct &) { calls.push_back("rundiagnostics"); }
  void CloseOutputStreams() { std::cerr << "closed after " << steps << " steps" << std::endl; }
};

// Being in the namespace of FakeModel, it is found by argument-dependent lookup when a template
// calls MassEnergyBalance unqualified with a FakeModel pointer.
void MassEnergyBalance(FakeModel *m, const optStruct &, const time_struct &tt) {
  m->Record("solver", tt);
  // Counted before the comparison, so a value of 5 makes the file at the end of the fifth step.
  // Opening the stream is enough to create it.
  m->steps++;
  if (m->steps == m->steps_before_stopfile) { std::ofstream("stop") << ""; }
}

}  // namespace fake

namespace {

optStruct LoopOptions(double duration, double timestep) {
  optStruct opt;
  opt.duration = duration;
  opt.timestep = timestep;
  opt.julian_start_day = 0.0;
  opt.julian_start_year = 2001;
  return opt;
}

TEST(TimeLoopTest, StepCountAndFinalTime) {
  struct Case {
    const char *label;
    double duration, timestep;
    int steps;
    double end_time;
  };
  // With steps of 0.3 the third ends at 0.9, still short of 1.0, so a fourth runs and the model
  // time ends at 1.2.
  const Case cases[] = {
      {"a year of daily steps", 365.0, 1.0, 365, 365.0},
      {"a duration that is no whole number of steps ends after it", 1.0, 0.3, 4, 1.2},
      {"no duration takes no step", 0.0, 1.0, 0, 0.0},
      {"hourly steps over two days", 2.0, 1.0 / 24.0, 48, 2.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const optStruct opt = LoopOptions(c.duration, c.timestep);
    fake::FakeModel model;
    time_struct tt;
    RunTimeZero(model, opt, tt);
    EXPECT_EQ(RunTimeLoop(model, opt, tt), c.steps);
    EXPECT_EQ(model.steps, c.steps);
    EXPECT_NEAR(tt.model_time, c.end_time, 1e-9);
  }
}

TEST(TimeLoopTest, OperationsRunInOrderWithTheStartOfTheStep) {
  const optStruct opt = LoopOptions(2.0, 1.0);
  fake::FakeModel model;
  time_struct tt;
  RunTimeZero(model, opt, tt);
  RunTimeLoop(model, opt, tt);
  // The first row comes from RunTimeZero, which runs no solver. The whole list is compared, so a
  // call too many fails just as a missing or misplaced one does.
  const std::vector<std::string> expected = {
      "derived@0.000000", "forcings@0.000000", "diagnostics@0.000000", "minor@0.000000",
      // step 1: everything sees its start, the output rows its end
      "transient@0.000000", "derived@0.000000", "forcings@0.000000", "diagnostics@0.000000",
      "solver@0.000000", "input@0.000000", "outflow", "minor@1.000000",
      // step 2
      "transient@1.000000", "derived@1.000000", "forcings@1.000000", "diagnostics@1.000000",
      "solver@1.000000", "input@1.000000", "outflow", "minor@2.000000"};
  EXPECT_EQ(model.calls, expected);
  EXPECT_EQ(tt.date_string, "2001-01-03");
}

// A step that does not advance the model time would loop for ever.
TEST(TimeLoopDeathTest, TimeStepMustBePositive) {
  // NaN is in the list because dt <= 0 is false for it; a check written as !(dt > 0) catches all
  // three.
  const double steps[] = {0.0, -1.0, std::nan("")};
  for (double dt : steps) {
    SCOPED_TRACE(dt);
    ScopedOutputDir dir;
    const optStruct opt = LoopOptions(10.0, dt);
    fake::FakeModel model;
    time_struct tt;
    EXPECT_STOPS_WITH(dir, RunTimeLoop(model, opt, tt), "RunTimeLoop: the time step must be greater than 0");
  }
}

// An allocation that fails where no caller catches it ends through the
// no-memory exit with status 1, not an abort; a run that needs no more ends
// as it would have.
TEST(TimeLoopDeathTest, AFailedAllocationEndsThroughTheNoMemoryExit) {
  // The three bodies raise different types: std::bad_alloc, std::length_error from reserve, and
  // std::bad_array_new_length. length_error does not derive from bad_alloc, so a handler for
  // bad_alloc alone would miss it.
  const struct {
    const char *label;
    void (*body)();
  } cases[] = {
      {"an allocation refused", [] { throw std::bad_alloc(); }},
      {"more elements than a vector holds",
       [] {
         std::vector<double> v;
         v.reserve(v.max_size() + 1);
       }},
      {"an array of a negative length",
       [] {
         // volatile keeps the compiler from working with a known constant. Converted to size_t, -1
         // becomes the largest value, and the array's size in bytes overflows.
         volatile long long n = -1;
         delete[] new double[static_cast<size_t>(n)];
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    EXPECT_STOPS_WITH(dir, RunWithNoMemoryExit(c.body), "main::Out of memory");
  }
  bool ran = false;
  RunWithNoMemoryExit([&] { ran = true; });
  EXPECT_TRUE(ran);
}

// The stop file lives in the working directory, so these run in a directory of their own.
class StopFileDeathTest : public ::testing::Test {
 protected:
  ScopedOutputDir dir;
};

TEST_F(StopFileDeathTest, StopFilePresentAtStartEndsAfterTheFirstStep) {
  const optStruct opt = LoopOptions(10.0, 0.5);
  // chdir runs in the child only, so the parent's working directory stays as it was. Exit codes 3
  // and 4 tell a failed chdir and a loop that returned from the expected 0.
  EXPECT_EXIT(
      {
        if (chdir(dir.Path().c_str()) != 0) { std::exit(3); }
        std::ofstream("stop") << "";
        fake::FakeModel model;
        time_struct tt;
        RunTimeZero(model, opt, tt);
        RunTimeLoop(model, opt, tt);
        std::exit(4);  // not reached: the stop file ends the run
      },
      ::testing::ExitedWithCode(0), "major solution t=0.5 final\nclosed after 1 steps");
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "SIMULATION COMPLETE :)");
}

TEST_F(StopFileDeathTest, StopFileCreatedDuringTheRunIsSeenAfterStep101) {
  // The file appears in step 5, yet the run goes on to step 101, so the loop does not look for it
  // after every step. A duration of 500 days leaves room for that.
  const optStruct opt = LoopOptions(500.0, 1.0);
  EXPECT_EXIT(
      {
        if (chdir(dir.Path().c_str()) != 0) { std::exit(3); }
        fake::FakeModel model;
        model.steps_before_stopfile = 5;
        time_struct tt;
        RunTimeZero(model, opt, tt);
        RunTimeLoop(model, opt, tt);
        std::exit(4);
      },
      ::testing::ExitedWithCode(0), "major solution t=101 final\nclosed after 101 steps");
}

TEST_F(StopFileDeathTest, FinishedRunEndsThroughTheErrorExit) {
  optStruct opt = LoopOptions(1.0, 1.0);
  opt.silent_mode = true;
  // No std::exit follows FinishRun: if it returned, the death test would fail.
  EXPECT_EXIT(
      {
        fake::FakeModel model;
        time_struct tt;
        RunTimeZero(model, opt, tt);
        RunTimeLoop(model, opt, tt);
        FinishRun(model, opt, tt, 0, 0);
      },
      ::testing::ExitedWithCode(0), "major solution t=1 final\nclosed after 1 steps");
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "SIMULATION COMPLETE :)");
}

}  // namespace
