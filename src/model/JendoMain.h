// The program driver: command line, banner, errors file, stop file and the
// time loop. main() reads like the start-up list; its steps live here so
// that tests can run them.
#pragma once

#include <ctime>
#include <fstream>
#include <iostream>
#include <new>
#include <stdexcept>
#include <string>

#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"

extern const std::string JENDO_VERSION_TEXT;

void ProcessExecutableArguments(int argc, char *argv[], optStruct &Options);
void PrintBanner(const optStruct &Options);
void CreateErrorsFile(const optStruct &Options);  // empties the errors file of the -o directory
void PrintProgress(const optStruct &Options, const std::string &line);  // a rule, then the line
float ProcessorSeconds(std::clock_t from, std::clock_t to);

// The stop file "stop" in the working directory ends the run after writing
// the model state; without it this gives false.
template <class ModelT>
bool CheckForStopfile(ModelT &model, const optStruct &Options, const time_struct &tt) {
  std::ifstream stop("stop");
  if (!stop.is_open()) { return false; }
  stop.close();
  model.WriteMajorOutput("solution", Options, tt, true);
  model.CloseOutputStreams();
  ExitGracefully("CheckForStopfile: simulation interrupted by user using stopfile", EXIT_FINISHED);
  return true;
}

// Runs the whole program. An allocation that fails where no caller catches
// it with a message of its own ends through the no-memory exit, status 1,
// never an abort (a vector asked for more than it can hold counts as one).
template <class Body>
void RunWithNoMemoryExit(Body body) {
  try {
    body();
  } catch (const std::bad_alloc &) {
    ExitGracefully("main::Out of memory", EXIT_NO_MEMORY);
  } catch (const std::length_error &) {
    ExitGracefully("main::Out of memory", EXIT_NO_MEMORY);
  }
}

// Derived parameters, forcings, diagnostics and output rows of model time 0.
template <class ModelT>
void RunTimeZero(ModelT &model, const optStruct &Options, time_struct &tt) {
  JulianConvert(0.0, Options.julian_start_day, Options.julian_start_year, tt);
  model.RecalculateHRUDerivedParams(Options, tt);
  model.UpdateHRUForcingFunctions(Options, tt);
  model.UpdateDiagnostics(Options, tt);
  model.WriteMinorOutput(Options, tt);
}

// Steps the model from model time 0 to the end of the run; gives the number
// of steps taken. While a step is computed tt holds its start; the rows
// written after it carry its end.
template <class ModelT>
int RunTimeLoop(ModelT &model, const optStruct &Options, time_struct &tt) {
  // A step that does not advance the model time would never end the loop.
  ExitGracefullyIf(!(Options.timestep > 0.0), "RunTimeLoop: the time step must be greater than 0",
                   EXIT_BAD_INPUT);
  int step = 0;
  for (double t = 0.0; t < Options.duration - 0.0001; t += Options.timestep) {
    model.UpdateTransientParams(Options, tt);
    model.RecalculateHRUDerivedParams(Options, tt);
    model.UpdateHRUForcingFunctions(Options, tt);
    model.UpdateDiagnostics(Options, tt);
    MassEnergyBalance(&model, Options, tt);
    model.IncrementCumulInput(Options, tt);
    model.IncrementCumOutflow(Options);
    JulianConvert(t + Options.timestep, Options.julian_start_day, Options.julian_start_year, tt);
    model.WriteMinorOutput(Options, tt);
    if (step % 100 == 0) { CheckForStopfile(model, Options, tt); }
    step++;
  }
  return step;
}

// End-of-run diagnostics, model state, closing of the files, timing lines and
// the normal exit.
template <class ModelT>
void FinishRun(ModelT &model, const optStruct &Options, const time_struct &tt,
               std::clock_t parse_start, std::clock_t sim_start) {
  model.UpdateDiagnostics(Options, tt);
  // The state before the reports: a report that cannot be written must not
  // cost the run its final state.
  model.WriteMajorOutput("solution", Options, tt, true);
  model.RunDiagnostics(Options);
  model.CloseOutputStreams();
  if (!Options.silent_mode) {
    const std::string rule(54, '=');
    std::cout << rule << std::endl;
    std::cout << "...Simulation Complete: " << Options.run_name << std::endl;
    std::cout << "  Parsing & initialization: " << ProcessorSeconds(parse_start, sim_start)
              << " seconds elapsed . " << std::endl;
    std::cout << "                Simulation: " << ProcessorSeconds(sim_start, std::clock())
              << " seconds elapsed . " << std::endl;
    if (!Options.output_dir.empty()) { std::cout << "  Output written to " << Options.output_dir << std::endl; }
    std::cout << rule << std::endl;
  }
  ExitGracefully("Successful Simulation", EXIT_FINISHED);
}
