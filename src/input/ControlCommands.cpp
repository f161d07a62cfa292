// Simulation control: period, time step, numerical method, console modes,
// the pause at the end, the other input files and the output directory.
#include <cmath>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "input/MainFileCommands.h"
#include "output/OutputDirectory.h"

namespace {

// The switch of :EndPause and :DebugMode: on without a word, or for a word
// that reads YES, ON or TRUE in any case.
bool SwitchIsOn(const Words &s, int Len) {
  if (Len < 2) { return true; }
  const std::string w = StringToUppercase(s[1]);
  return w == "YES" || w == "ON" || w == "TRUE";
}

std::string JoinWords(const Words &s, int first, int Len) {
  std::string text = s[first];
  for (int i = first + 1; i < Len; i++) { text += " " + s[i]; }
  return text;
}

// Round-off of model time, d: the driver runs while t < duration - this.
constexpr double DRIVER_ROUNDOFF = 0.0001;

// The steps a duration and a time step in force make must be a run that
// every series can be resampled to: at least one and at most MAX_TIME_STEPS.
// False, with the error recorded, when they are not. A step of 0 or less is
// left to the end-of-file check.
bool MakesSaneRun(double duration, double timestep) {
  if (!(timestep > 0.0)) { return true; }
  const double steps = std::ceil((duration - DRIVER_ROUNDOFF) / timestep);
  if (steps >= 1.0 && steps <= MAX_TIME_STEPS) { return true; }
  ExitGracefully("ParseMainInputFile: :Duration " + to_string(duration) + " d at :TimeStep " +
                     to_string(timestep) + " d makes " + to_string(steps > 0.0 ? steps : 0.0) +
                     " time steps; a run takes 1 to " + std::to_string(MAX_TIME_STEPS),
                 EXIT_BAD_INPUT_NOTED);
  return false;
}

void Duration(const Words &s, int, MainFileState &st) {
  double duration = 0.0;
  if (!ReadFinite(s[1], ":Duration", duration)) { return; }
  if (MakesSaneRun(duration, st.Options.timestep)) { st.Options.duration = duration; }
}

void StartDate(const Words &s, int, MainFileState &st) {
  const time_struct tt = DateStringToTimeStruct(s[1], s[2]);
  st.Options.julian_start_day = tt.julian_day;
  st.Options.julian_start_year = tt.year;
}

void TimeStep(const Words &s, int, MainFileState &st) {
  const std::string &w = s[1];
  const bool time_of_day = w.size() >= 2 && (w[1] == ':' || (w.size() >= 3 && w[2] == ':'));
  double timestep = 0.0;
  if (time_of_day) {
    timestep = DateStringToTimeStruct("0000-01-01", w).julian_day;
  } else if (!ReadFinite(w, ":TimeStep", timestep)) {
    return;
  }
  if (MakesSaneRun(st.Options.duration, timestep)) { st.Options.timestep = timestep; }
}

void NumericalMethod(const Words &s, int Len, MainFileState &st) {
  numerical_method method = EULER;
  if (!NUMERICAL_METHOD_KEYWORDS.Find(s[1], method)) {
    // A misspelt method would otherwise run another one unseen.
    WriteWarning("ParseMainInputFile: unrecognized numerical method \"" + s[1] + "\" (valid: " +
                     NUMERICAL_METHOD_KEYWORDS.List() + "); the method stays " +
                     NUMERICAL_METHOD_KEYWORDS.Name(st.Options.sol_method),
                 st.Options.noisy_mode);
    return;
  }
  if (method == ITER_HEUN) {
    if (!st.HasWords(Len, 4, ":NumericalMethod")) { return; }  // tolerance and iteration limit
    st.Options.convergence_criterion = FiniteValue(s[2], ":NumericalMethod ITER_HEUN tolerance");
    st.Options.max_iterations = FiniteValue(s[3], ":NumericalMethod ITER_HEUN iteration limit");
  }
  st.Options.sol_method = method;
}

void EndPause(const Words &s, int Len, MainFileState &st) {
  st.Options.end_pause = SwitchIsOn(s, Len);
  st.Echo(st.Options.end_pause ? "End of Simulation Pause ON" : "End of Simulation Pause OFF");
}

void DebugMode(const Words &s, int Len, MainFileState &st) {
  if (!SwitchIsOn(s, Len)) { return; }
  st.Echo("Debug Mode ON");
  st.Options.debug_mode = true;
  st.Options.write_mass_balance = true;
  st.Options.write_energy_storage = true;
  st.Options.write_forcing_functions = true;
  st.Options.write_parameters = true;
}

// The echo shows word 1, so it comes after the count.
CommandRow FileNameCommand(const std::string &command, const std::string &label, std::string optStruct::*field) {
  return {{command}, 2, ModelNeed::NONE, nullptr, [label, field](const Words &s, int, MainFileState &st) {
            st.Echo(label + s[1]);
            st.Options.*field = s[1];
          }};
}

void OutputDirectory(const Words &s, int Len, MainFileState &st) {
  st.Echo("Output directory: " + s[1]);
  st.Options.output_dir = JoinWords(s, 1, Len);
  PrepareOutputdirectory(st.Options);
}

}  // namespace

void AddControlCommands(std::vector<CommandRow> &rows) {
  using M = ModelNeed;
  rows.push_back(
      {{":JulianStartDay"}, 2, M::NONE, "Julian Start Day", [](const Words &s, int, MainFileState &st) {
         st.Options.julian_start_day = FiniteValue(s[1], ":JulianStartDay");
       }});
  rows.push_back(
      {{":JulianStartYear"}, 2, M::NONE, "Julian Start Year", [](const Words &s, int, MainFileState &st) {
         st.Options.julian_start_year = FiniteInteger(s[1], ":JulianStartYear");
       }});
  rows.push_back({{":StartDate"}, 3, M::NONE, "Simulation Start Date", StartDate});
  rows.push_back({{":Duration"}, 2, M::NONE, "Simulation duration", Duration});
  rows.push_back({{":TimeStep"}, 2, M::NONE, "Simulation Time Step", TimeStep});
  rows.push_back({{":NumericalMethod", ":Method"}, 2, M::NONE, "Numerical Simulation Method", NumericalMethod});
  rows.push_back({{":EndPause"}, 1, M::NONE, nullptr, EndPause});
  rows.push_back({{":RetainUBCWMBugs"}, 1, M::NONE, ":RetainUBCWMBugs",
                  [](const Words &, int, MainFileState &st) { st.Options.retain_UBCWM_bugs = true; }});
  rows.push_back({{":DebugMode"}, 1, M::NONE, nullptr, DebugMode});
  // The echo comes before the change of mode.
  rows.push_back({{":NoisyMode"}, 1, M::NONE, "Noisy Mode!!!!",
                  [](const Words &, int, MainFileState &st) { st.Options.noisy_mode = true; }});
  rows.push_back({{":SilentMode"}, 1, M::NONE, "", [](const Words &, int, MainFileState &st) {
                    st.Options.noisy_mode = false;
                    st.Options.silent_mode = true;
                  }});
  rows.push_back({{":QuietMode"}, 1, M::NONE, "", [](const Words &, int, MainFileState &st) {
                    st.Options.noisy_mode = false;
                    st.Options.silent_mode = false;
                  }});
  rows.push_back({{":SuppressWarnings"}, 1, M::NONE, "Suppressing Warnings",
                  [](const Words &, int, MainFileState &) { g_suppress_warnings = true; }});
  rows.push_back(FileNameCommand(":jdh_Filename", "jdh filename: ", &optStruct::jdh_filename));
  rows.push_back(FileNameCommand(":jdp_Filename", "jdp filename: ", &optStruct::jdp_filename));
  rows.push_back(FileNameCommand(":jdt_Filename", "jdt filename: ", &optStruct::jdt_filename));
  rows.push_back(FileNameCommand(":jdc_Filename", "jdc filename: ", &optStruct::jdc_filename));
  rows.push_back({{":OutputDirectory"}, 2, M::NONE, nullptr, OutputDirectory});
}
