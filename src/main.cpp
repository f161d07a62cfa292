// jendo: one simulation from the command line to the end of the run.
#include <csignal>
#include <ctime>

#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/StateVariables.h"
#include "input/ParseInput.h"
#include "model/JendoMain.h"
#include "model/Model.h"
#include "output/OutputDirectory.h"

namespace {

void RunSimulation(int argc, char *argv[]) {
  time_struct tt;
  ProcessExecutableArguments(argc, argv, Options);
  PrepareOutputdirectory(Options);
  Options.end_pause = true;  // until the main model file's reader resets the options
  Options.version = JENDO_VERSION_TEXT;
  for (double &v : g_debug_vars) { v = 0.0; }
  if (!Options.silent_mode) { PrintBanner(Options); }
  CreateErrorsFile(Options);

  const std::clock_t parse_start = std::clock();
  CStateVariable::Initialize();
  ParseInputFiles(pModel, Options);
  CheckForErrorWarnings();

  PrintProgress(Options, "Initializing Model...");
  pModel->Initialize(Options);
  pModel->SummarizeToScreen(Options);
  PrintProgress(Options, "Simulation Start...");

  RunTimeZero(*pModel, Options, tt);
  const std::clock_t sim_start = std::clock();
  RunTimeLoop(*pModel, Options, tt);
  FinishRun(*pModel, Options, tt, parse_start, sim_start);
}

}  // namespace

int main(int argc, char *argv[]) {
#ifdef SIGXFSZ
  // Past a file-size limit (ulimit -f) a write then fails, and the output
  // files report it and save the state, instead of the signal ending the run.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  RunWithNoMemoryExit([&] { RunSimulation(argc, argv); });
  return 0;
}
