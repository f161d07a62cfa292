/*
 * Defines the program's globals and its start-up helpers. The command line is turned into file
 * names, an output directory and the silent flag in an optStruct, which the banner, errors file
 * and progress helpers then read. The arguments must therefore be processed before the errors file
 * is created, since its path begins with the output directory.
 */
#include "model/JendoMain.h"

#include <filesystem>
#include <sstream>

#include "foundation/Globals.h"
#include "model/Model.h"

#ifndef JENDO_VERSION
#define JENDO_VERSION "0.1.0"
#endif

namespace {
// __DATE__ pads a one-digit day with a blank: "Dec  1 2026" becomes "Dec 1 2026".
std::string BuildDate() {
  std::istringstream in(__DATE__);
  std::string month, day, year;
  in >> month >> day >> year;
  return month + " " + day + " " + year;
}
}  // namespace

// Globals of the main unit, in the order static initialisation sets them.
optStruct Options;
std::string g_output_directory;
std::string JendoBuildDate = BuildDate();
CModel *pModel = nullptr;
bool g_suppress_warnings = false;
double g_debug_vars[5] = {0.0, 0.0, 0.0, 0.0, 0.0};

const std::string JENDO_VERSION_TEXT = JENDO_VERSION;

// Words gather in pending until a flag or the end of the line, when store files them under the
// current mode. They are joined by blanks, so an unquoted name with spaces survives: "basin one -o
// out/" gives "basin one.jdi" and its sister files, and the output directory "out/".
void ProcessExecutableArguments(int argc, char *argv[], optStruct &Options) {
  enum mode_type { BASE_NAME, CLASS_FILE, HRU_FILE, TIMESERIES_FILE, INITIAL_FILE, OUTPUT_DIR, DONE };

  Options.jdi_filename = Options.jdh_filename = Options.jdp_filename = "";
  Options.jdt_filename = Options.jdc_filename = Options.output_dir = "";
  Options.silent_mode = false;
  Options.noisy_mode = false;

  mode_type mode = BASE_NAME;
  std::string pending;
  // "-s" stores what came before it without ending the mode; an empty text
  // right after that must not wipe the value it stored.
  bool stored = false;
  auto store = [&]() {
    if (stored && pending.empty()) { return; }
    stored = true;
    switch (mode) {
      case BASE_NAME:
        Options.jdi_filename = pending + ".jdi";
        Options.jdp_filename = pending + ".jdp";
        Options.jdh_filename = pending + ".jdh";
        Options.jdt_filename = pending + ".jdt";
        Options.jdc_filename = pending + ".jdc";
        // Further words that follow "-s" are dropped rather than taken as a new base name.
        mode = DONE;
        break;
      case CLASS_FILE: Options.jdp_filename = pending; break;
      case HRU_FILE: Options.jdh_filename = pending; break;
      case TIMESERIES_FILE: Options.jdt_filename = pending; break;
      case INITIAL_FILE: Options.jdc_filename = pending; break;
      case OUTPUT_DIR: Options.output_dir = pending; break;
      case DONE: break;
    }
    pending.clear();
  };

  for (int i = 1; i < argc; i++) {
    const std::string word = argv[i];
    const bool is_flag = word == "-p" || word == "-h" || word == "-t" || word == "-c" ||
                         word == "-o" || word == "-s";
    if (!is_flag) {
      pending += pending.empty() ? word : " " + word;
      stored = false;
      continue;
    }
    store();
    if (word == "-s") {
      Options.silent_mode = true;
      continue;
    }
    if (word == "-p") { mode = CLASS_FILE; }
    else if (word == "-h") { mode = HRU_FILE; }
    else if (word == "-t") { mode = TIMESERIES_FILE; }
    else if (word == "-c") { mode = INITIAL_FILE; }
    else { mode = OUTPUT_DIR; }
    stored = false;
  }
  store();

  // Has to follow the last store, which has just built names from an empty text when there are no
  // arguments.
  if (argc <= 1) {
    Options.jdi_filename = "model.jdi";
    Options.jdp_filename = "model.jdp";
    Options.jdh_filename = "model.jdh";
    Options.jdt_filename = "model.jdt";
    Options.jdc_filename = "model.jdc";
  }

  std::error_code ec;
  // The error_code form does not throw on failure, so the error ends in the program's own exit
  // message.
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  ExitGracefullyIf(static_cast<bool>(ec), "JendoMain: unable to retrieve current directory.", EXIT_RUNTIME_FAULT);
  Options.working_dir = cwd.string();
}

void PrintBanner(const optStruct &Options) {
  const std::string rule(58, '=');
  std::cout << rule << "\n";
  std::cout << "                        JENDO                             " << "\n";
  std::cout << "     Semi-distributed Hydrological Simulation Model       " << "\n";
  std::cout << "                    Version " << Options.version << "\n";
  std::cout << "                BuildDate " << JendoBuildDate << "\n";
  std::cout << rule << std::endl;
}

// Opening with trunc empties the messages of an earlier run and shows early whether the directory
// can be written. The path is joined as plain text, so output_dir must bring its own closing
// separator.
void CreateErrorsFile(const optStruct &Options) {
  std::ofstream errors(Options.output_dir + ERRORS_FILE_NAME, std::ios::trunc);
  if (!errors.is_open()) {
    ExitGracefully("Main::Unable to open Jendo_errors.txt. Bad output directory specified?", EXIT_RUNTIME_FAULT);
  }
}

void PrintProgress(const optStruct &Options, const std::string &line) {
  if (Options.silent_mode) { return; }
  // std::endl flushes, so the line appears while the run goes on.
  std::cout << std::string(54, '=') << "\n" << line << std::endl;
}

// Counts a million ticks as one second: 2500000 ticks give 2.5. The subtraction is done in
// clock_t, before float's shorter precision could blur a small difference.
float ProcessorSeconds(std::clock_t from, std::clock_t to) {
  return static_cast<float>(to - from) / 1.0e6f;
}
