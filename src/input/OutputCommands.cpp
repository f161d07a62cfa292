// Output options: interval, format and optional files, run name, model-state
// times, the HRU-storage group, evaluation metrics and custom outputs.
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "input/MainFileCommands.h"
#include "input/ReaderServices.h"
#include "model/HRUGroup.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "output/Diagnostic.h"

namespace {

// Switch words of :WriteEnsimFormat and :SuppressOutput: on unless word 1
// reads NO, OFF or FALSE in any case.
bool SwitchIsOn(const Words &s, int Len) {
  // The bare command means on, so a word is needed only to switch it off.
  if (Len < 2) { return true; }
  // Uppercase first, so "off" and "Off" both match "OFF". A word outside the three counts as on.
  const std::string w = StringToUppercase(s[1]);
  return !(w == "NO" || w == "OFF" || w == "FALSE");
}

void OutputInterval(const Words &s, int, MainFileState &st) {
  const double interval = FiniteValue(s[1], ":OutputInterval");
  // The output-step test divides by it: no row would ever be written.
  if (interval <= 0.0) {
    // Recorded, and the interval keeps the value it had before this line.
    ExitGracefully("ParseMainInputFile: :OutputInterval must be positive (" + s[1] + ")", EXIT_BAD_INPUT_NOTED);
    return;
  }
  st.Options.output_interval = interval;
}

void WriteEnsimFormat(const Words &s, int Len, MainFileState &st) {
  // Tested before the switch. PERIODENDING is not one of the off words, so such a line sets the
  // period-ending flag and also selects the format below.
  if (Len >= 2 && StringToUppercase(s[1]) == "PERIODENDING") { st.Options.period_ending = true; }
  // Off means that the line does nothing: a format chosen earlier is kept, not reset.
  if (!SwitchIsOn(s, Len)) { return; }
  st.Echo("Write Ensim Format ON");
  st.Options.output_format = OUTPUT_ENSIM;
}

void SuppressOutput(const Words &s, int Len, MainFileState &st) {
  if (!SwitchIsOn(s, Len)) { return; }
  st.Echo("Suppressing output");
  // Shares the output_format field with :WriteEnsimFormat, so of the two commands the later line
  // in the file decides.
  st.Options.output_format = OUTPUT_NONE;
}

void RunName(const Words &s, int, MainFileState &st) {
  st.Echo("Using Run Name: " + s[1]);
  st.Options.run_name = s[1];
}

void OutputDump(const Words &s, int, MainFileState &st) {
  st.Echo("Output dump @ " + s[1]);
  const std::string &date = s[1];
  // The length is tested first, which makes index 4 valid. "2002-10-01" passes; "01/10/2002" also
  // has ten characters but a digit at index 4, so it is refused.
  if (date.size() != 10 || (date[4] != '/' && date[4] != '-')) {
    ExitGracefully("ParseMainInputFile: bad timestamp format in :OutputDump command", EXIT_BAD_INPUT_NOTED);
    return;
  }
  // s[1] is the date and s[2] the time of day; the row's minimum of three words guarantees both.
  st.pModel->AddModelOutputTime(DateStringToTimeStruct(s[1], s[2]), st.Options);
}

// Uses the duration and start date as they stand when this line is read, so the commands that set
// them must come earlier in the file.
void MajorOutputInterval(const Words &s, int, MainFileState &st) {
  st.Echo("Major model output interval of " + s[1] + " days");
  const double interval = FiniteValue(s[1], ":MajorOutputInterval");
  // Times are added while below the duration: the interval must move on.
  if (interval <= 0.0) {
    ExitGracefully("ParseMainInputFile: :MajorOutputInterval must be positive (" + s[1] + ")",
                   EXIT_BAD_INPUT_NOTED);
    return;
  }
  // One time per interval is kept: their count is bounded before any is.
  if (st.Options.duration / interval > MAX_TIME_STEPS) {
    // The bound also limits the loop below, which would otherwise add times for as long as a tiny
    // interval fits into the duration.
    ExitGracefully("ParseMainInputFile: :MajorOutputInterval " + s[1] + " makes more than " +
                       std::to_string(MAX_TIME_STEPS) + " model-state times in the run",
                   EXIT_BAD_INPUT_NOTED);
    return;
  }
  time_struct tt;
  // With a duration of 365 and an interval of 100 this adds 100, 200 and 300. The start is not
  // added, and neither is a time equal to the duration: 300 with 100 gives only 100 and 200.
  // Multiplying by n avoids the rounding error that repeated addition would build up.
  for (int n = 1; n * interval < st.Options.duration; n++) {
    JulianConvert(n * interval, st.Options.julian_start_day, st.Options.julian_start_year, tt);
    st.pModel->AddModelOutputTime(tt, st.Options);
  }
}

// A name that matches no group leaves the output group as it was.
void HRUStorageOutput(const Words &s, int, MainFileState &st) {
  // With equal names the last group declared wins.
  for (int kk = 0; kk < st.pModel->GetNumHRUGroups(); kk++) {
    if (st.pModel->GetHRUGroup(kk)->GetName() == s[1]) { st.pModel->SetOutputGroup(st.pModel->GetHRUGroup(kk)); }
  }
}

void EvaluationMetrics(const Words &s, int Len, MainFileState &st) {
  for (int i = 1; i < Len; i++) {
    // Only a start value for Find to overwrite; a diagnostic is added only when the keyword was
    // found. An unknown word is skipped and the words after it are still read.
    diag_type typ = DIAG_NASH_SUTCLIFFE;
    if (DIAG_TYPE_KEYWORDS.Find(s[i], typ)) {
      st.pModel->AddDiagnostic(new CDiagnostic(typ));
    } else {
      WriteWarning("Invalid diagnostic (" + s[i] + ") found in .jdi file", st.Options.noisy_mode);
    }
  }
}

// Word positions of :CustomOutput, the command being word 0.
constexpr int TIME_WORD = 1;
// Words 1 to 4 have fixed meanings and are covered by the row's minimum of five words. The later
// ones are optional and depend on the form of the line, so Len must be tested before they are
// read.
constexpr int STAT_WORD = 2;
constexpr int VARIABLE_WORD = 3;
constexpr int SPACE_WORD = 4;
// "BY_HRU ONLY Upland out.csv" puts the group at 6 and the file name at 7; a histogram with "0 10
// 20 out.csv" after its spatial word puts the bounds at 5 and 6, the bins at 7 and the file name
// at 8.
constexpr int ONLY_WORD = 5;   // "ONLY" after BY_HRU, or the histogram's lower bound
constexpr int GROUP_WORD = 6;  // the group after "ONLY", or the histogram's upper bound
constexpr int BINS_WORD = 7;

// Reads the line from left to right and creates the output object only when the checks have
// passed. An unknown aggregation or statistic stops the run, unusable combinations are recorded,
// and an unknown variable is only warned about.
void CustomOutput(const Words &s, int Len, MainFileState &st) {
  time_agg how_long = DAILY;
  ExitGracefullyIf(!TIME_AGG_KEYWORDS.Find(s[TIME_WORD], how_long),
                   "ParseMainInputFile: Unrecognized custom output temporal aggregation method", EXIT_BAD_INPUT);
  agg_stat stat = AVERAGE;
  ExitGracefullyIf(!AGG_STAT_KEYWORDS.Find(s[STAT_WORD], stat),
                   "ParseMainInputFile: Unrecognized custom output processing method", EXIT_BAD_INPUT);
  if (how_long == HOURLY) {  // no period closes for it, so no row would be written
    ExitGracefully("ParseMainInputFile: :CustomOutput HOURLY has no output period; use DAILY, MONTHLY, YEARLY or "
                   "CONTINUOUS",
                   EXIT_BAD_INPUT_NOTED);
    return;
  }

  diagnostic kind = VAR_STATE_VAR;
  sv_type sv = UNRECOGNIZED_SVTYPE;
  std::string forcing;
  const std::string &variable = s[VARIABLE_WORD];
  // State variables are tried before forcings, so a name known as both is taken as a state
  // variable. For a forcing the index stays -1 and the name itself identifies it.
  const int index = ParseSVTypeIndex(variable, st.pModel);
  if (index != -1) {
    sv = st.pModel->GetStateVarType(index);
  } else if (GetForcingTypeFromString(variable) != FORCING_UNRECOGNIZED) {
    kind = VAR_FORCING_FUNCTION;
    forcing = variable;
  } else {
    WriteWarning("Custom output variable " + variable + " is unrecognized. No output will be written.",
                 st.Options.noisy_mode);
    return;
  }

  spatial_agg over_what = BY_HRU;
  ExitGracefullyIf(!SPATIAL_AGG_KEYWORDS.Find(s[SPACE_WORD], over_what),
                   "ParseMainInputFile: Unrecognized custom output spatial aggregation method", EXIT_BAD_INPUT);

  int group = -1;
  // The length is tested before the words are read. The group form applies only to BY_HRU; with
  // another spatial aggregation "ONLY" has no special meaning.
  const bool only_group = over_what == BY_HRU && Len > GROUP_WORD && s[ONLY_WORD] == "ONLY";
  // Bounds count as given only when words 5 to 7 all exist. Otherwise SetHistogramParams is not
  // called.
  const bool histogram_bounds = stat == HISTOGRAM && Len > BINS_WORD;
  if (only_group) {
    if (histogram_bounds) {  // they would be read from "ONLY" and the group name
      ExitGracefully("ParseMainInputFile: :CustomOutput HISTOGRAM restricted with ONLY cannot take bounds: they would "
                     "be read from ONLY and the group name",
                     EXIT_BAD_INPUT_NOTED);
      return;
    }
    over_what = BY_HRU_IN_GROUP;
    // The loop does not stop at a match, so the last group with the name is used.
    for (int kk = 0; kk < st.pModel->GetNumHRUGroups(); kk++) {
      if (st.pModel->GetHRUGroup(kk)->GetName() == s[GROUP_WORD]) { group = st.pModel->GetHRUGroup(kk)->GetGlobalIndex(); }
    }
  }

  double low = 0.0, high = 0.0;
  int bins = 0;
  if (histogram_bounds) {
    // "0 10 20" after the spatial word gives a range of 0 to 10 in 20 bins. Equal bounds such as
    // "10 10 20" are refused because the range would have no width.
    low = FiniteValue(s[ONLY_WORD], ":CustomOutput HISTOGRAM lower bound");
    high = FiniteValue(s[GROUP_WORD], ":CustomOutput HISTOGRAM upper bound");
    bins = FiniteInteger(s[BINS_WORD], ":CustomOutput HISTOGRAM bin count");
    // Room for 40 bins; 0 bins divides the bin width.
    if (bins < 1 || bins > MAX_HISTOGRAM_BINS || !(high > low)) {
      ExitGracefully("ParseMainInputFile: :CustomOutput HISTOGRAM needs 1 to " + std::to_string(MAX_HISTOGRAM_BINS) +
                         " bins and an upper bound above the lower (" + s[ONLY_WORD] + " " + s[GROUP_WORD] + " " +
                         s[BINS_WORD] + ")",
                     EXIT_BAD_INPUT_NOTED);
      return;
    }
  }

  // The file name starts after the last word that the chosen form uses: 7 after a group, 8 after
  // histogram bounds, 5 otherwise. The group form is tested first, and the two cannot both hold
  // here because that pair returned above.
  const int first_name_word = only_group ? BINS_WORD : (histogram_bounds ? BINS_WORD + 1 : ONLY_WORD);
  std::string filename;
  // The remaining words are joined without a space, and the name is empty when there are none.
  for (int i = first_name_word; i < Len; i++) { filename += s[i]; }

  CCustomOutput *pCO =
      new CCustomOutput(kind, sv, index, forcing, stat, how_long, over_what, filename, group, st.pModel, st.Options);
  st.pModel->AddCustomOutput(pCO);
  // Set through the pointer after the object has been handed to the model, so the model must still
  // hold that same object.
  if (histogram_bounds) { pCO->SetHistogramParams(low, high, bins); }
}

}  // namespace

// Rows with a null echo have handlers that write their own label, if any: the two switch commands
// do so only when the switch is on.
void AddOutputCommands(std::vector<CommandRow> &rows) {
  using M = ModelNeed;
  // Builds a handler that turns one flag on. The field is captured by value, since the parameter
  // is gone when the handler runs. Other words on the line are not read, so these commands have no
  // off form.
  auto set = [](bool optStruct::*field) {
    return [field](const Words &, int, MainFileState &st) { st.Options.*field = true; };
  };
  rows.push_back({{":OutputInterval"}, 2, M::NONE, "Output File Interval", OutputInterval});
  rows.push_back({{":WriteMassBalanceFile"}, 1, M::NONE, "Write Mass Balance File ON",
                  set(&optStruct::write_mass_balance)});
  rows.push_back({{":WriteForcingFunctions"}, 1, M::NONE, "Write Forcing Functions File ON",
                  set(&optStruct::write_forcing_functions)});
  rows.push_back({{":WriteEnergyStorage"}, 1, M::NONE, "Write Energy Storage File ON",
                  set(&optStruct::write_energy_storage)});
  rows.push_back({{":WriteParametersFile"}, 1, M::NONE, "Write Parameters File ON", set(&optStruct::write_parameters)});
  rows.push_back({{":WriteExhaustiveMB"}, 1, M::NONE, "Exhaustive Mass Balance ON",
                  set(&optStruct::write_exhaustive_mass_balance)});
  rows.push_back({{":WriteEnsimFormat"}, 1, M::NONE, nullptr, WriteEnsimFormat});
  rows.push_back({{":SuppressOutput"}, 1, M::NONE, nullptr, SuppressOutput});
  rows.push_back({{":SuppressOutputICs"}, 1, M::NONE, nullptr, set(&optStruct::suppress_output_ICs)});
  // Turns a flag off, so the helper above, which only stores true, does not fit.
  rows.push_back({{":SnapshotHydrograph"}, 1, M::NONE, "Snapshot hydrographs",
                  [](const Words &, int, MainFileState &st) { st.Options.average_hydrographs = false; }});
  // The echoes below show word 1, so they come after the count.
  rows.push_back({{":RunName"}, 2, M::NONE, nullptr, RunName});
  // The four RECORDED rows from here on have handlers that use the model without testing it; they
  // rely on RunCommand to skip the line when there is none.
  rows.push_back({{":OutputDump"}, 3, M::RECORDED, nullptr, OutputDump});
  rows.push_back({{":MajorOutputInterval"}, 2, M::RECORDED, nullptr, MajorOutputInterval});
  rows.push_back({{":HRUStorageOutput"}, 2, M::RECORDED, "HRU Storage Output", HRUStorageOutput});
  rows.push_back({{":EvaluationMetrics"}, 1, M::RECORDED, "Evaluation Metrics", EvaluationMetrics});
  rows.push_back({{":CustomOutput"}, 5, M::NONE, "Custom Output", CustomOutput});
}
