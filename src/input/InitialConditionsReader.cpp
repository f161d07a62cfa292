/*
 * Sets the starting state of an already built model from the .jdc file: HRU state variables,
 * sub-basin flows and storages, and reservoir stages. ParseInitialConditionsFile runs the frame's
 * loop, which sends commands through kCommands to handlers that write straight into the model, so
 * where two commands set the same state the later one wins. Names of state variables go through
 * StateVarPosition, whose two negative answers tell an unknown name from one the model lacks.
 * ApplyStateLimits runs after the last command and lowers states that are above their maximum.
 */
#include "input/InitialConditionsReader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "foundation/TextConversions.h"
#include "input/ReaderFrame.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"

namespace {

const ReaderTexts kTexts{
    ".jdc",
    "ERROR opening initial conditions file: ",
    "Parsing Initial conditions File ",
    COMMENT_IS_COMMENT,
    BLOCK_EOF_WARNED,
    [](const std::string &w, const CParser &) { return "IGNORING unrecognized command: " + w + " in .jdc file"; },
    [](const std::string &w, const CParser &) { return "Unrecognized command in .jdc file:\n   " + w; },
};

// Carries nothing from one command to the next but these references; what a command reads goes
// into the model at once.
struct JDCState {
  CReaderFrame &f;
  CModel &model;
  const optStruct &Options;
};

// The model's position of a named state variable: -1 when the model has none
// (a layer outside the table included), UNRECOGNIZED when the name is no state variable.
constexpr int UNRECOGNIZED = -2;
// Also hands back the type, which callers use to leave out certain stores. UNRECOGNIZED is
// negative too, so callers have to test for it before they test i < 0, or an unknown name would
// pass for one the model lacks.
int StateVarPosition(const CModel &model, const std::string &name, sv_type &type) {
  int layer = -1;
  type = CStateVariable::StringToSVType(name, layer, false);
  if (type == UNRECOGNIZED_SVTYPE) { return UNRECOGNIZED; }
  // Turned away before the look-up, so that GetStateVarIndex is not asked for a layer outside the
  // table. The lowest layer let through is -1, the value it starts with above.
  if (layer < -1 || layer >= MAX_SV_LAYERS) { return -1; }
  return model.GetStateVarIndex(type, layer);
}

void WarnNotInModel(const JDCState &st, const std::string &name) {
  WriteWarning("Initial conditions specified for state variable not in model (" + name + ")", st.f.Noisy());
}

void UniformInitialConditions(JDCState &st) {
  if (st.f.Len != 3) {
    st.f.ImproperFormat();
    return;
  }
  const std::string name = st.f.s[1];
  sv_type type;
  const int i = StateVarPosition(st.model, name, type);
  if (i == UNRECOGNIZED) {
    WriteWarning(":UniformInitialConditions: unrecognized state variable type " + name, st.f.Noisy());
    return;
  }
  if (i < 0) {
    WarnNotInModel(st, name);
    return;
  }
  // Read only once the variable is known to be in the model, so a bad number for one that is not
  // goes unreported. The command word is put in the text because :ALL shares this handler.
  const double value = FiniteValue(st.f.s[2], st.f.s[0] + " " + name);
  for (int k = 0; k < st.model.GetNumHRUs(); k++) { st.model.GetHydroUnit(k)->SetStateVarValue(i, value); }
}

// Source and accumulator stores are the model's own doing, never a state to set.
bool IsSetByTable(sv_type type) { return type != ATMOSPHERE && type != ATMOS_PRECIP && type != GLACIER_ICE; }

// Columns are matched by name but rows by order: the first data row goes to the first HRU, and so
// on. HRUs beyond the last row keep the values they had.
void HRUStateVariableTable(JDCState &st) {
  CReaderFrame &f = st.f;
  // The :Attributes line is read here and not by ReadRows, since the columns must be known before
  // the first row can be used.
  if (!f.ReadLine()) {
    f.ReportEndOfFile(":HRUStateVariableTable", ":EndHRUStateVariableTable");
    return;
  }
  if (f.Len == 0 || f.s[0] != ":Attributes") {
    // The table is left with its rows unread, so they go on to the frame's loop, where the closing
    // word has an entry of its own in kCommands.
    WriteWarning(":HRUStateVariableTable command: first line must begin with :Attributes", f.Noisy());
    return;
  }
  std::vector<int> column;  // model position of each column's state variable, -1 when not used
  std::vector<std::string> meaning;  // of each column's values
  for (int w = 1; w < f.Len; w++) {
    const std::string &name = f.s[w];
    // Both lists get an entry for each name, used or not, so that index c fits both of them and
    // word c + 1 of a row.
    meaning.push_back(":HRUStateVariableTable " + name);
    sv_type type;
    int i = StateVarPosition(st.model, name, type);
    if (i == UNRECOGNIZED) {
      WriteWarning(":HRUStateVariableTable: unrecognized state variable type " + name, f.Noisy());
      i = -1;
    } else if (i < 0) {
      WarnNotInModel(st, name);
    } else if (!IsSetByTable(type)) {
      // A known variable that the table may not set is marked like a missing one, but without a
      // warning.
      i = -1;
    }
    column.push_back(i);
  }
  // One more than the columns, for the ID in front: three names after :Attributes call for rows of
  // exactly 4 words.
  const int width = static_cast<int>(column.size()) + 1;
  int k = 0;
  const BlockRules rules{":HRUStateVariableTable", ":EndHRUStateVariableTable", false, false,
                         [](const Words &s, int Len) { return SkipIsComment(s, Len) || s[0] == ":Units"; }};
  f.ReadRows(rules, [&](const Words &s, int Len) {
    ExitGracefullyIf(Len != width,
                     "Parse Initial Conditions File: incorrect number of columns in HRU State Variable Table ",
                     EXIT_BAD_INPUT);
    // Has to come before GetHydroUnit(k). With 10 HRUs, the eleventh row arrives with k at 10 and
    // ends here.
    ExitGracefullyIf(k >= st.model.GetNumHRUs(), "Parse: HRUStateVariableTable: # of rows more than # of HRUs",
                     EXIT_BAD_INPUT);
    CHydroUnit *pHRU = st.model.GetHydroUnit(k);  // by position, whatever ID the row gives
    for (size_t c = 0; c < column.size(); c++) {
      // The words of unused columns are not converted, so they need not be numbers, but they still
      // count towards the row's width.
      if (column[c] >= 0) { pHRU->SetStateVarValue(column[c], FiniteValue(s[c + 1], meaning[c])); }
    }
    k++;
    return true;
  });
}

void InitialConditions(JDCState &st) {
  CReaderFrame &f = st.f;
  if (f.Len < 2) {
    f.ImproperFormat();
    return;
  }
  // Copied, as reading the value lines replaces f.s and the name is needed again for the warnings
  // at the end.
  const std::string name = f.s[1];
  f.Echo("   Reading Initial Conditions for " + name);
  sv_type type;
  const int i = StateVarPosition(st.model, name, type);
  if (i == UNRECOGNIZED) {
    WriteWarning("Unrecognized State Variable type " + name + " in :InitialConditions command", f.Noisy());
    return;
  }
  const int nHRUs = st.model.GetNumHRUs();
  const std::string meaning = ":InitialConditions " + name;
  std::vector<double> values;  // one per HRU at most: surplus words are counted, never kept
  long long count = 0;
  // The values may be spread over the lines in any way. The loop ends when enough words are seen,
  // at the closing word or at the end of the file. In the first case the closing word is still
  // unread and goes to its Nothing entry in kCommands.
  while (count < nHRUs) {
    if (!f.ReadLine()) {
      f.ReportEndOfFile(":InitialConditions", ":EndInitialConditions");
      break;
    }
    if (SkipIsComment(f.s, f.Len)) { continue; }
    if (f.s[0] == ":EndInitialConditions") { break; }
    // A line is counted to its end even when the HRUs are already served. With 5 HRUs and lines of
    // 3 and 4 words, count ends at 7 while values holds 5, and the mismatch is reported below.
    for (int w = 0; w < f.Len; w++, count++) {
      if (count < nHRUs) { values.push_back(FiniteValue(f.s[w], meaning)); }
    }
  }
  // For a variable the model lacks, i is -1: its values were read only to get past them and are
  // dropped here. The two atmosphere stores are dropped as well, while GLACIER_ICE, which the
  // table leaves out, is set.
  if (i >= 0 && type != ATMOSPHERE && type != ATMOS_PRECIP) {
    // Goes by the values found, not by the HRUs: with 3 values for 5 HRUs the first three are set
    // and the other two stay as they were.
    for (size_t k = 0; k < values.size(); k++) {
      st.model.GetHydroUnit(static_cast<int>(k))->SetStateVarValue(i, values[k]);
    }
  }
  if (count != nHRUs) {
    WriteWarning("Initial condition count is incorrect for state variable \"" + name + "\"", f.Noisy());
  }
  if (i < 0) {
    WriteWarning("Unused state Variable " + name + " in :InitialConditions command will be ignored", f.Noisy());
  }
}

void BasinInitialConditions(JDCState &st) {
  const BlockRules rules{":BasinInitialConditions", ":EndBasinInitialConditions", false, false,
                         [](const Words &s, int Len) {
                           return SkipIsComment(s, Len) || s[0] == ":Attributes" || s[0] == ":Units";
                         }};
  st.f.ReadRows(rules, [&](const Words &s, int) {
    st.f.RequireWords(2, "ParseInitialConditionsFile: a :BasinInitialConditions row needs a sub-basin ID and an "
                         "outflow");
    const long ID = static_cast<long>(s_to_l(s[0]));
    CSubBasin *pSB = st.model.GetSubBasinByID(ID);
    if (pSB == nullptr) {
      WriteWarning("Subbasin " + std::to_string(ID) + " not in model, cannot set initial conditions", st.f.Noisy());
      return true;
    }
    // The row gives a single outflow, which is repeated over the full size of the array, so the
    // segments all start from the same flow however many the sub-basin uses.
    double aQout[MAX_RIVER_SEGS];
    std::fill(aQout, aQout + MAX_RIVER_SEGS,
              FiniteValue(s[1], ":BasinInitialConditions outflow of sub-basin " + std::to_string(ID)));
    // The reservoir keeps the stage it has (an earlier stage or flow line set it).
    const CReservoir *pRes = pSB->GetReservoir();
    pSB->UpdateOutflows(aQout, pRes == nullptr ? 0.0 : pRes->GetStage(), st.Options, true);
    return true;
  });
}

// The n values after the count of a history line, and the one after them
// when with_last; false when the line is too short for them.
bool HistoryValues(const JDCState &st, bool with_last, std::vector<double> &values, double &last) {
  // Word 0 is the command, word 1 the count n, the values start at word 2, and the last value, if
  // there is one, is word 2 + n. So a :Qout line with n = 3 has 6 words.
  const Words &s = st.f.s;
  if (st.f.Len < 3) { return false; }
  const int n = FiniteInteger(s[1], s[0] + " history length");
  if (n < 1) {
    WriteWarning("ParseInitialConditionsFile: " + s[0] + " with a history of " + std::to_string(n) +
                     " values is passed over",
                 st.f.Noisy());
    return false;
  }
  // 2LL makes the sum a long long, which cannot overflow even for a count near the largest int. A
  // line that is too short gives false without a warning, and leaves values and last untouched.
  if (st.f.Len < 2LL + n + (with_last ? 1 : 0)) { return false; }
  const std::string meaning = s[0] + " history value";
  values.clear();
  for (int j = 0; j < n; j++) { values.push_back(FiniteValue(s[2 + j], meaning)); }
  last = with_last ? FiniteValue(s[2 + n], s[0] + " last value") : 0.0;
  return true;
}

void BasinStateVariables(JDCState &st) {
  CReaderFrame &f = st.f;
  // The sub-basin that the state lines apply to. It is set by :BasinIndex and holds until the next
  // one.
  CSubBasin *pSB = nullptr;
  while (true) {
    if (!f.ReadLine()) {
      f.ReportEndOfFile(":BasinStateVariables", ":EndBasinStateVariables");
      return;
    }
    if (SkipIsComment(f.s, f.Len)) { continue; }
    // Refers to the frame's own words, so it stands for the current line only and must not be used
    // after the next ReadLine.
    const std::string &w = f.s[0];
    if (w == ":EndBasinStateVariables") { return; }
    if (w == ":BasinIndex") {
      pSB = f.Len >= 2 ? st.model.GetSubBasinByID(s_to_i(f.s[1])) : nullptr;
      ExitGracefullyIf(pSB == nullptr, "ParseInitialConditionsFile: bad basin index in .jdc file", EXIT_BAD_INPUT);
      f.Echo("     Reading Basin " + std::to_string(pSB->GetID()) + ": " + pSB->GetName());
      continue;
    }
    const bool is_state_line = w == ":ChannelStorage" || w == ":RivuletStorage" || w == ":Qout" || w == ":Qlat" ||
                               w == ":Qin" || w == ":ResStage";
    // Comes before the test of pSB, so words not listed above are passed over even ahead of the
    // first :BasinIndex.
    if (!is_state_line) { continue; }
    ExitGracefullyIf(pSB == nullptr,
                     "ParseInitialConditionsFile: " + w + " in :BasinStateVariables comes before any :BasinIndex",
                     EXIT_BAD_INPUT);
    std::vector<double> values;
    double last = 0.0;
    // The length tests are part of the conditions, so a listed word on too short a line matches no
    // branch and sets nothing. HistoryValues is called only after its word has matched, and fills
    // values and last for that branch.
    if (w == ":ChannelStorage" && f.Len >= 2) {
      pSB->SetChannelStorage(FiniteValue(f.s[1], ":ChannelStorage"));
    } else if (w == ":RivuletStorage" && f.Len >= 2) {
      pSB->SetRivuletStorage(FiniteValue(f.s[1], ":RivuletStorage"));
    } else if (w == ":Qout" && HistoryValues(st, true, values, last)) {
      pSB->SetQoutArray(static_cast<int>(values.size()), values.data(), last);
    } else if (w == ":Qlat" && HistoryValues(st, true, values, last)) {
      pSB->SetQlatHist(static_cast<int>(values.size()), values.data(), last);
    } else if (w == ":Qin" && HistoryValues(st, false, values, last)) {
      // An inflow history has no extra value after its n, so with n = 3 the line needs just 5
      // words.
      pSB->SetQinHist(static_cast<int>(values.size()), values.data());
    } else if (w == ":ResStage" && f.Len >= 3) {
      // The previous stage first, so that the reservoir ends where the run that wrote it stopped.
      pSB->SetReservoirStage(FiniteValue(f.s[2], ":ResStage previous stage"));
      pSB->SetReservoirStage(FiniteValue(f.s[1], ":ResStage stage"));
    }
  }
}

// Reads s[1] without a length test of its own, so callers have to check HasWords first. The null
// test comes before the pointer is followed, which lets callers use the reference directly.
CSubBasin &ReservoirBasin(const JDCState &st, const char *message) {
  CSubBasin *pSB = st.model.GetSubBasinByID(static_cast<long>(s_to_l(st.f.s[1])));
  ExitGracefullyIf(pSB == nullptr, message, EXIT_BAD_INPUT);
  return *pSB;
}

void InitialReservoirFlow(JDCState &st) {
  if (!st.f.HasWords(3)) { return; }
  CSubBasin &SB =
      ReservoirBasin(st, "ParseInitialConditionsFile: bad basin index in :InitialReservoirFlow command (.jdc file)");
  const double Q = FiniteAutoOrDouble(st.f.s[2], ":InitialReservoirFlow");
  if (Q != PARAM_AUTO) { SB.SetReservoirFlow(Q); }  // AUTO: the reservoir stays as it is
}

void InitialReservoirStage(JDCState &st) {
  if (!st.f.HasWords(3)) { return; }
  CSubBasin &SB =
      ReservoirBasin(st, "ParseInitialConditionsFile: bad basin index in :InitialReservoirStage command (.jdc file)");
  // The stage has to be a number; unlike the flow, it has no AUTO that leaves the reservoir as it
  // is.
  SB.SetReservoirStage(FiniteValue(st.f.s[2], ":InitialReservoirStage"));
}

void TimeStamp(JDCState &st) {
  if (st.f.Len < 3) { return; }
  const time_struct tt = DateStringToTimeStruct(st.f.s[1], st.f.s[2]);
  // Day and year both have to equal the start of the run, with no tolerance. A difference only
  // brings a warning: the states are used all the same and the start date does not move.
  if (tt.julian_day != st.Options.julian_start_day || tt.year != st.Options.julian_start_year) {
    WriteWarning(":Timestamp command in initial conditions (.jdc) file is not consistent with :StartDate command in "
                 "model (.jdi) file",
                 st.f.Noisy());
  }
}

// For words that ask for no work but would be treated as unrecognized without an entry. A closing
// word arrives here when its block's handler stopped before reading it, as InitialConditions does
// once it has enough values.
void Nothing(JDCState &) {}

// :InitialConditions has no progress text here because its handler echoes one that includes the
// variable's name.
const CommandEntry<JDCState> kCommands[] = {
    {":UniformInitialConditions", "Initial Conditions (Uniform)", UniformInitialConditions},
    {":ALL", "Initial Conditions (Uniform)", UniformInitialConditions},
    {":HRUStateVariableTable", "   Reading HRU Initial Condition Table...", HRUStateVariableTable},
    {":InitialConditions", nullptr, InitialConditions},
    {":BasinInitialConditions", "Basin Initial Conditions...", BasinInitialConditions},
    {":BasinStateVariables", "   Reading Basin State Variables", BasinStateVariables},
    {":InitialReservoirFlow", nullptr, InitialReservoirFlow},
    {":InitialReservoirStage", nullptr, InitialReservoirStage},
    {":TimeStamp", nullptr, TimeStamp},
    {":HRUInitialConditions", "   Reading HRU Initial Conditions...", Nothing},
    {":EndHRUInitialConditions", nullptr, Nothing},
    {":EndHRUStateVariableTable", nullptr, Nothing},
    {":EndInitialConditions", nullptr, Nothing},
    {":EndBasinStateVariables", nullptr, Nothing},
};

// Every state above its maximum is lowered to it; the maxima of one HRU all
// come from its states as the file left them.
void ApplyStateLimits(const CModel &model, const optStruct &Options) {
  for (int k = 0; k < model.GetNumHRUs(); k++) {
    CHydroUnit *pHRU = model.GetHydroUnit(k);
    // Taken before the loop because SetStateVarValue changes the HRU itself. Maxima worked out
    // from the live values would depend on which variables had been lowered before.
    const std::vector<double> copy(pHRU->GetStateVarArray(), pHRU->GetStateVarArray() + model.GetNumStateVars());
    for (int i = 0; i < model.GetNumStateVars(); i++) {
      // A maximum below zero is raised to 0, so with a maximum of -2 a state of 5 is lowered to 0.
      // Only the upper side is checked: a state below its maximum, even a negative one, stays.
      const double max = std::max(pHRU->GetStateVarMax(i, copy.data(), Options), 0.0);
      if (pHRU->GetStateVarValue(i) > max) {
        WriteWarning("maximum state variable limit exceeded in initial conditions for " +
                         CStateVariable::GetStateVarLongName(model.GetStateVarType(i), model.GetStateVarLayer(i)) +
                         " (in HRU " + std::to_string(pHRU->GetID()) + ") in .jdc file",
                     Options.noisy_mode);
        pHRU->SetStateVarValue(i, max);
      }
    }
  }
}

}  // namespace

// The HRUs and sub-basins must be in the model already, as the handlers only look them up. False
// means that the file could not be opened, and then the state limits are not applied either.
bool ParseInitialConditionsFile(CModel *&pModel, const optStruct &Options) {
  ExitGracefullyIf(pModel == nullptr, "ParseInitialConditionsFile: model has not yet been created.", EXIT_BAD_INPUT);
  CReaderFrame frame(Options.jdc_filename, kTexts, Options);
  if (!frame.Open()) { return false; }
  frame.PrintBanner();
  JDCState st{frame, *pModel, Options};
  frame.Run([&](const std::string &word) { return DispatchCommand(kCommands, word, st, frame); });
  // Left until the file is read to its end, because a maximum is worked out from the HRU's other
  // states, which a later command could still change.
  ApplyStateLimits(*pModel, Options);
  return true;
}

std::vector<std::string> InitialConditionsCommandNames() { return CommandNames(kCommands); }
