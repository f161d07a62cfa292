// The hydrologic process list: one row per process command, the list's
// opening and closing commands, conditions and cascades.
//
// A process row follows one fixed order of steps: keyword (word 1), the
// class's own stores, the stores named on the line, their indices, the
// process, AddProcess. Adding a process command is adding one row.
#include <string>
#include <vector>

#include "foundation/ErrorExit.h"
#include "foundation/KeywordTable.h"
#include "foundation/Parser.h"
#include "foundation/StateVariables.h"
#include "foundation/TextConversions.h"
#include "input/MainFileCommands.h"
#include "input/ReaderServices.h"
#include "model/HydroProcessABC.h"
#include "model/Model.h"
#include "processes/Abstraction.h"
#include "processes/Baseflow.h"
#include "processes/CanopyDrip.h"
#include "processes/CanopyEvaporation.h"
#include "processes/CanopySnowEvaporation.h"
#include "processes/CapillaryRise.h"
#include "processes/Convolution.h"
#include "processes/CropHeatUnits.h"
#include "processes/Flush.h"
#include "processes/GlacierInfiltration.h"
#include "processes/GlacierMelt.h"
#include "processes/GlacierRelease.h"
#include "processes/Infiltration.h"
#include "processes/Interflow.h"
#include "processes/LakeEvaporation.h"
#include "processes/OpenWaterEvaporation.h"
#include "processes/Overflow.h"
#include "processes/Percolation.h"
#include "processes/Precipitation.h"
#include "processes/SnowAlbedoEvolve.h"
#include "processes/SnowBalance.h"
#include "processes/SnowMelt.h"
#include "processes/SnowRefreeze.h"
#include "processes/SnowSqueeze.h"
#include "processes/SnowTempEvolve.h"
#include "processes/SoilEvaporation.h"
#include "processes/Sublimation.h"
#include "processes/Split.h"
#include "transport/TransportModel.h"

namespace {

// A word of the line that names a store.
struct StoreWord {
  int word;    // position on the line, the command being word 0
  bool added;  // added to the model first; otherwise it must already exist
};

using KeywordLookup = bool (*)(const std::string &keyword, int &variant);
using StoreList = void (*)(int variant, sv_type *aSV, int *aLev, int &nSV);
// The process from its variant and the indices of its store words, in order.
using ProcessMaker = CHydroProcessABC *(*)(int variant, const std::vector<int> &index, const Words &s,
                                           const MainFileState &st);

// Holds as data what differs from one process command to the next, so that RunProcessCommand can
// keep a single order of steps for them.
struct ProcessLayout {
  KeywordLookup keyword;       // null: word 1 is not read
  const char *unrecognized;    // message of a keyword no variant has
  StoreList own_stores;        // the class's own list; null: it asks none
  // The order matters: entry n supplies index[n] to make, whatever its word position. With {{2,
  // true}, {3, true}}, index[0] comes from word 2 and index[1] from word 3.
  std::vector<StoreWord> stores;
  // Called once the stores have been added and looked up. It returns a newly allocated process,
  // which RunProcessCommand hands to the model.
  ProcessMaker make;
  // RunProcessCommand does not read this; ProcessCommand copies it into the command row. It stays
  // empty for layouts without a keyword table.
  std::vector<std::string> keywords = {};  // of the keyword table
};

// The line must hold word 1 if a keyword is read, and every word listed in the layout's stores;
// the row's minimum word count has to ensure that. For ":Percolation K A B", K gives the variant,
// the class's stores for that variant are added, then A and B, and the process is built from the
// variant and the indices of A and B.
void RunProcessCommand(const std::string &command, const ProcessLayout &L, const Words &s, MainFileState &st) {
  int variant = 0;
  // Without a keyword lookup the variant stays 0, and the layouts of that kind ignore it. When the
  // lookup fails, the return keeps the steps below from running with a variant that was not found.
  if (L.keyword != nullptr && !L.keyword(s[1], variant)) {
    ExitGracefully(L.unrecognized, EXIT_BAD_INPUT_NOTED);
    return;
  }
  // A store the command only looks up must be there already; like a bad
  // keyword, it leaves the model as it was.
  for (const StoreWord &w : L.stores) {
    // An index of -1 means the model has no such store. This runs before the class's own stores
    // are added, so a store that only that later step would bring in still counts as missing.
    if (!w.added && ParseSVTypeIndex(s[w.word], st.pModel) == -1) {
      ExitGracefully("ParseMainInputFile: " + command + " names the store " + s[w.word] +
                         ", which the model does not hold at this line",
                     EXIT_BAD_INPUT_NOTED);
      return;
    }
  }
  if (L.own_stores != nullptr) {
    // The class's function fills the shared scratch lists and sets the count. They are passed to
    // the model at once, because the next step writes over them from slot 0.
    int nSV = 0;
    L.own_stores(variant, st.tmpS, st.tmpLev, nSV);
    st.pModel->AddStateVariables(st.tmpS, st.tmpLev, nSV);
  }
  // Counts only the words marked as added, so the scratch lists have no gaps. For a layout with
  // the single entry {3, false} it stays 0 and no store is added.
  int nSV = 0;
  for (const StoreWord &w : L.stores) {
    if (!w.added) { continue; }
    // Type and level go into the same slot, so the count may only move on after both are written.
    st.tmpS[nSV] = CStateVariable::StringToSVType(s[w.word], st.tmpLev[nSV], true);
    nSV++;
  }
  st.pModel->AddStateVariables(st.tmpS, st.tmpLev, nSV);

  std::vector<int> index;
  // Lookup waits until the additions are done, since a store new to the model has no index before
  // that. Words that were only checked are looked up here too, so the list has one index for each
  // entry of the layout.
  for (const StoreWord &w : L.stores) { index.push_back(ParseSVTypeIndex(s[w.word], st.pModel)); }

  CHydroProcessABC *process = L.make(variant, index, s, st);
  // Conditional and Cascade lines attach to this pointer, so it has to follow every process that
  // is added.
  st.pLastProcess = process;
  st.pModel->AddProcess(process);
  // Each precipitation process is kept with its input line number for
  // CheckPrecipitationConnections, whereas pLastPrecip holds only the newest, which is the one
  // EndHydrologicProcesses initializes.
  if (process->GetProcessType() == PRECIPITATION) {
    st.pLastPrecip = process;
    st.precipitation.push_back({process, st.p.GetLineNumber()});
  }
}

// The first name stands for the command in the missing-store message, whichever alias the line
// used. The list of names must not be empty, because front() needs an element.
CommandRow ProcessCommand(const std::vector<std::string> &names, int min_words, const char *echo,
                          const ProcessLayout &layout) {
  const std::string command = names.front();
  // The lambda captures the command and the layout by value, because the row outlives this call
  // and the temporary layout passed to it. Capturing by reference would leave it dangling.
  return {names, min_words, ModelNeed::STOP, echo,
          [command, layout](const Words &s, int, MainFileState &st) { RunProcessCommand(command, layout, s, st); },
          layout.keywords};
}

// ---- the list's own commands -----------------------------------------------

void EndHydrologicProcesses(const Words &, int, MainFileState &st) {
  // Initialization waits for the end of the list so that the stores added by the process lines
  // before it are already in the model. The pointer is null when no precipitation process was
  // added.
  if (st.pLastPrecip != nullptr) { st.pLastPrecip->Initialize(); }
  st.Echo("Preparing Transport Model...");
  st.pModel->GetTransportModel()->Prepare(st.Options);
  // Set only after Prepare has returned, so the flag never claims a preparation that is still to
  // come.
  st.transport_prepared = true;
  st.Echo("  ...prepared");
}

constexpr KeywordRow<condition_basis> CONDITION_BASIS_ROWS[] = {
    {"HRU_TYPE", BASIS_HRU_TYPE},
    {"HRU_GROUP", BASIS_HRU_GROUP},
    {"LAND_CLASS", BASIS_LANDCLASS},
};
constexpr KeywordTable<condition_basis> CONDITION_BASES(CONDITION_BASIS_ROWS);
constexpr KeywordRow<comparison> COMPARISON_ROWS[] = {
    {"IS", COMPARE_IS},
    {"IS_NOT", COMPARE_IS_NOT},
};
constexpr KeywordTable<comparison> COMPARISONS(COMPARISON_ROWS);

// Ties a condition to the process added last. For ":-->Conditional HRU_GROUP IS_NOT Forest" the
// call is AddCondition(BASIS_HRU_GROUP, COMPARE_IS_NOT, "Forest"). Word 3 is passed on as text and
// is not checked here.
void Conditional(const Words &s, int, MainFileState &st) {
  // The starting value is never used as a result: either Find accepts the word or the function
  // returns. The same goes for the comparison below.
  condition_basis basis = BASIS_HRU_TYPE;
  if (!CONDITION_BASES.Find(s[1], basis)) {
    ExitGracefully("ParseMainInputFile: Conditional statement has invalid basis", EXIT_BAD_INPUT_NOTED);
    return;
  }
  comparison compare = COMPARE_IS;
  if (!COMPARISONS.Find(s[2], compare)) {
    ExitGracefully("ParseMainInputFile: Conditional statement has invalid condition", EXIT_BAD_INPUT_NOTED);
    return;
  }
  // Null until a process command has succeeded, so a condition cannot open the list.
  if (st.pLastProcess == nullptr) {
    ExitGracefully("ParseMainInputFile: Cannot add hydrological process condition without corresponding process",
                   EXIT_BAD_INPUT_NOTED);
    return;
  }
  st.pLastProcess->AddCondition(basis, compare, s[3]);
}

// Len counts the command word itself. For ":-->Cascade A B C" it is 4, giving three stores taken
// from words 1 to 3.
void Cascade(const Words &s, int Len, MainFileState &st) {
  const int nStores = Len - 1;
  // Must come before the first write. The same bound covers the local index array further down,
  // and exactly MAX_STATE_VARS stores still fit.
  if (nStores > MAX_STATE_VARS) {  // the scratch lists hold one cascade
    ExitGracefully("ParseMainInputFile: :-->Cascade names " + std::to_string(nStores) +
                       " stores; a cascade holds at most " + std::to_string(MAX_STATE_VARS),
                   EXIT_BAD_INPUT_NOTED);
    return;
  }
  for (int i = 0; i < nStores; i++) {
    st.tmpS[i] = CStateVariable::StringToSVType(s[i + 1], st.tmpLev[i], true);
  }
  st.pModel->AddStateVariables(st.tmpS, st.tmpLev, nStores);
  if (st.pLastProcess == nullptr) {
    ExitGracefully("ParseMainInputFile: Cannot add cascade without corresponding process", EXIT_BAD_INPUT_NOTED);
    return;
  }
  int index[MAX_STATE_VARS];
  // A second pass over the words is needed because a new store gets its index only when it is
  // added above. The order of the line is kept: index[0] belongs to word 1.
  for (int i = 0; i < nStores; i++) { index[i] = ParseSVTypeIndex(s[i + 1], st.pModel); }
  // The array is local, so the pointer is valid only for the duration of this call.
  st.pLastProcess->AddCascade(index, nStores);
}

// ---- the processes ---------------------------------------------------------

// A process whose variant word 1 names in its class's keyword table; the
// class lists the stores that variant needs.
template <class Process, class Variant>
ProcessLayout KeywordProcess(const char *unrecognized, std::vector<StoreWord> stores, ProcessMaker make) {
  // ProcessLayout is not a template, so the variant travels as an int and is cast back to Variant
  // where the class needs it. The lambdas capture nothing, which lets them convert to the plain
  // function pointers the layout holds; the class is fixed by the template arguments.
  return {[](const std::string &word, int &variant) {
            Variant v{};
            // On a miss the caller's variant is left untouched and false leads to the
            // unrecognized-keyword message.
            if (!Process::Keywords.Find(word, v)) { return false; }
            variant = static_cast<int>(v);
            return true;
          },
          unrecognized,
          [](int variant, sv_type *aSV, int *aLev, int &nSV) {
            // Needs a static function that takes the variant first. CmvPrecipitation and
            // CmvSnowSqueeze have one without a variant, which is why they get layouts of their
            // own.
            Process::GetParticipatingStateVarList(static_cast<Variant>(variant), aSV, aLev, nSV);
          },
          std::move(stores), make, KeywordsOf(Process::Keywords)};
}

// The process of a variant alone, or of a variant and the indices of its store words.
template <class Process, class Variant>
CHydroProcessABC *MakeOf(int v, const std::vector<int> &, const Words &, const MainFileState &) {
  // Ignores the index list, so it belongs with an empty store list; a store named there would be
  // added to the model but not reach the process.
  return new Process(static_cast<Variant>(v));
}
template <class Process, class Variant>
CHydroProcessABC *MakeFrom(int v, const std::vector<int> &i, const Words &, const MainFileState &) {
  // Reads the first index unchecked, so the layout must list at least one store word.
  return new Process(static_cast<Variant>(v), i[0]);
}
template <class Process, class Variant>
CHydroProcessABC *MakeFromTo(int v, const std::vector<int> &i, const Words &, const MainFileState &) {
  // Needs two store words, listed in the order of the constructor's arguments. Swapping the
  // entries in the layout would swap the two stores of the process.
  return new Process(static_cast<Variant>(v), i[0], i[1]);
}

ProcessLayout PrecipitationLayout() {
  // No word after the command is read: the stores come from the class alone, and the connections
  // are made later, when EndHydrologicProcesses initializes the process.
  return {nullptr, nullptr,
          [](int, sv_type *aSV, int *aLev, int &nSV) { CmvPrecipitation::GetParticipatingStateVarList(aSV, aLev, nSV); },
          {},
          [](int, const std::vector<int> &, const Words &, const MainFileState &) -> CHydroProcessABC * {
            return new CmvPrecipitation();
          }};
}

// Draws on the lake store as it stands at this line; words 2 and 3 are not read.
CHydroProcessABC *MakeLakeEvaporation(int v, const std::vector<int> &, const Words &, const MainFileState &st) {
  // Because make runs after the class's own stores have been added, the index is asked for with
  // those stores already in the model.
  return new CmvLakeEvaporation(static_cast<lakeevap_type>(v), st.pModel->GetLakeStorageIndex());
}

// Word 3 names the melt's store only for SNOBAL_SIMPLE_MELT; the other
// variants fix their stores and do not read it.
void SnowBalanceCommand(const Words &s, int, MainFileState &st) {
  const char *unrecognized = "ParseMainInputFile: Unrecognized snow balance process representation";
  snowbal_type type = SNOBAL_SIMPLE_MELT;
  // The type starts out as SNOBAL_SIMPLE_MELT, so the result of Find must be tested as well;
  // otherwise an unknown keyword could pass for the simple melt. An unknown one takes the else
  // branch, where RunProcessCommand looks it up again and reports it.
  const bool simple = CmvSnowBalance::Keywords.Find(s[1], type) && type == SNOBAL_SIMPLE_MELT;
  if (simple) {
    // The store list depends on the variant, so the layout is chosen for each input line instead
    // of being fixed in the row.
    RunProcessCommand(":SnowBalance",
                      KeywordProcess<CmvSnowBalance, snowbal_type>(unrecognized, {{3, true}},
                                                                   MakeFrom<CmvSnowBalance, snowbal_type>),
                      s, st);
  } else {
    // With no store words listed, MakeOf is the matching maker, as there is no index to pass.
    RunProcessCommand(":SnowBalance",
                      KeywordProcess<CmvSnowBalance, snowbal_type>(unrecognized, {}, MakeOf<CmvSnowBalance, snowbal_type>),
                      s, st);
  }
}

// The unrecognised-keyword message quotes the keyword.
void SnowAlbedoCommand(const Words &s, int, MainFileState &st) {
  snowalb_type type = SNOALB_UBCWM;
  // Looked up here first because a layout can carry only a fixed message, not one built from the
  // word on the line.
  if (!CmvSnowAlbedoEvolve::Keywords.Find(s[1], type)) {
    ExitGracefully("ParseMainInputFile: Unrecognized snow albedo algorithm " + s[1], EXIT_BAD_INPUT_NOTED);
    return;
  }
  // The null message is never used: the same word was just found in the same table, so the second
  // lookup succeeds too.
  RunProcessCommand(":SnowAlbedoEvolve",
                    KeywordProcess<CmvSnowAlbedoEvolve, snowalb_type>(nullptr, {},
                                                                      MakeOf<CmvSnowAlbedoEvolve, snowalb_type>),
                    s, st);
}

ProcessLayout SnowSqueezeLayout() {
  // The keyword slots are null, so words 1 and 2 are not read. Word 3 names the one store that the
  // process receives, in addition to those from the class's list.
  return {nullptr, nullptr,
          [](int, sv_type *aSV, int *aLev, int &nSV) { CmvSnowSqueeze::GetParticipatingStateVarList(aSV, aLev, nSV); },
          {{3, true}},
          [](int, const std::vector<int> &i, const Words &, const MainFileState &) -> CHydroProcessABC * {
            return new CmvSnowSqueeze(i[0]);
          }};
}

ProcessLayout FlushLayout() {
  // Has neither a keyword nor a class list, so the stores in words 2 and 3 are the only ones this
  // command adds. Word 1 is not read.
  return {nullptr, nullptr, nullptr, {{2, true}, {3, true}},
          [](int, const std::vector<int> &i, const Words &, const MainFileState &) -> CHydroProcessABC * {
            return new CmvFlush(i[0], i[1]);
          }};
}

ProcessLayout SplitLayout() {
  return {nullptr,
          nullptr,
          nullptr,
          {{2, true}, {3, true}, {4, true}},
          [](int, const std::vector<int> &i, const Words &s, const MainFileState &) -> CHydroProcessABC * {
            // For ":Split X A B C 0.25" this passes the indices of A, B and C and the fraction
            // 0.25; X is not read. The fraction is converted only here, after the three stores
            // have been added to the model.
            return new CmvSplit(i[0], i[1], i[2], FiniteValue(s[5], ":Split fraction"));
          }};
}

ProcessLayout OverflowLayout() {
  // Reads the line as FlushLayout does and differs only in the process it builds.
  return {nullptr, nullptr, nullptr, {{2, true}, {3, true}},
          [](int, const std::vector<int> &i, const Words &, const MainFileState &) -> CHydroProcessABC * {
            return new CmvOverflow(i[0], i[1]);
          }};
}

}  // namespace

// The number in each row is the minimum word count, with the command included, and it must exceed
// the highest word position the row's action reads. A row that reads word 3 therefore asks for at
// least 4, as nothing further down checks the length of the line.
void AddProcessCommands(std::vector<CommandRow> &rows) {
  using M = ModelNeed;
  // The action is empty and needs no model; the row lets the opening command be recognized and
  // echoed.
  rows.push_back({{":HydrologicProcesses", ":ProcessBegin"}, 1, M::NONE, "Begin Hydrologic Process List",
                  [](const Words &, int, MainFileState &) {}});
  rows.push_back({{":EndHydrologicProcesses"}, 1, M::STOP, "End Hydrologic Process List", EndHydrologicProcesses});
  // Four words, because the condition's value is word 3. The cascade row below asks for two, which
  // means at least one store.
  rows.push_back({{":-->Conditional"}, 4, M::STOP, "Hydro Process Conditional Statement", Conditional});
  rows.push_back({{":-->Cascade"}, 2, M::STOP, "Cascade", Cascade});

  // clang-format off
  rows.push_back(ProcessCommand({":Precipitation"}, 4, "Precipitation Process", PrecipitationLayout()));
  // The empty store list leaves the stores entirely to the class's list for the variant. The line
  // must still have four words, though words 2 and 3 are not read.
  rows.push_back(ProcessCommand({":Abstraction"}, 4, "Rainfall/Snowmelt Abstraction Process",
      KeywordProcess<CmvAbstraction, abstraction_type>("ParseMainInputFile: Unrecognized abstraction algorithm",
          {}, MakeOf<CmvAbstraction, abstraction_type>)));
  rows.push_back(ProcessCommand({":Infiltration"}, 4, "Infiltration Process",
      KeywordProcess<CmvInfiltration, infil_type>(
          "ParseMainInputFile: Unrecognized infiltration process representation",
          {}, MakeOf<CmvInfiltration, infil_type>)));
  // The store is word 2 here; word 3 has to be present but is not read.
  rows.push_back(ProcessCommand({":Baseflow"}, 4, "Baseflow Process",
      KeywordProcess<CmvBaseflow, baseflow_type>("ParseMainInputFile: Unrecognized baseflow process representation",
          {{2, true}}, MakeFrom<CmvBaseflow, baseflow_type>)));
  rows.push_back(ProcessCommand({":Interflow"}, 4, "Interflow Process",
      KeywordProcess<CmvInterflow, interflow_type>(
          "ParseMainInputFile: Unrecognized interflow process representation",
          {{2, true}}, MakeFrom<CmvInterflow, interflow_type>)));
  // Word 2 becomes the first store argument and word 3 the second; both are added if the model
  // lacks them.
  rows.push_back(ProcessCommand({":Percolation"}, 4, "Percolation Process",
      KeywordProcess<CmvPercolation, perc_type>(
          "ParseMainInputFile: Unrecognized percolation process representation",
          {{2, true}, {3, true}}, MakeFromTo<CmvPercolation, perc_type>)));
  rows.push_back(ProcessCommand({":CapillaryRise"}, 4, "Capillary Rise Process",
      KeywordProcess<CmvCapillaryRise, crise_type>(
          "ParseMainInputFile: Unrecognized capillary rise process representation",
          {{2, true}, {3, true}}, MakeFromTo<CmvCapillaryRise, crise_type>)));
  rows.push_back(ProcessCommand({":SoilEvaporation"}, 4, "Soil Evaporation Process",
      KeywordProcess<CmvSoilEvap, soilevap_type>(
          "ParseMainInputFile: Unrecognized soil evaporation process representation",
          {}, MakeOf<CmvSoilEvap, soilevap_type>)));
  // Two words are enough, since only the keyword is read.
  rows.push_back(ProcessCommand({":CropHeatUnitEvolve"}, 2, "Crop Heat Unit Evolution Process",
      KeywordProcess<CmvCropHeatUnitEvolve, CHUevolve_type>(
          "ParseMainInputFile: Unrecognized crop heat evolution algorithm",
          {}, MakeOf<CmvCropHeatUnitEvolve, CHUevolve_type>)));
  rows.push_back(ProcessCommand({":OpenWaterEvaporation"}, 4, "Open Water Evaporation Process",
      KeywordProcess<CmvOWEvaporation, owevap_type>(
          "ParseMainInputFile: Unrecognized Open Water Evaporation process representation",
          {{2, true}}, MakeFrom<CmvOWEvaporation, owevap_type>)));
  // Has its own maker because the constructor also takes the lake storage index, which comes from
  // the model and not from the line.
  rows.push_back(ProcessCommand({":LakeEvaporation"}, 4, "Lake Evaporation Process",
      KeywordProcess<CmvLakeEvaporation, lakeevap_type>(
          "ParseMainInputFile: Unrecognized Lake Evaporation process representation",
          {}, MakeLakeEvaporation)));
  rows.push_back(ProcessCommand({":Flush"}, 4, "Flushing Process", FlushLayout()));
  // Six words, because the fraction is word 5.
  rows.push_back(ProcessCommand({":Split"}, 6, "Split Process", SplitLayout()));
  // Despite its prefix, ":-->Overflow" does not modify the last process as the Conditional and
  // Cascade commands do. It adds a process of its own, and later conditions and cascades attach to
  // that one.
  rows.push_back(ProcessCommand({":Overflow", ":-->Overflow"}, 4, "Overflow Process", OverflowLayout()));
  // Word 3 must name a store the model already holds.
  rows.push_back(ProcessCommand({":Convolve"}, 4, "Convolution Process",
      KeywordProcess<CmvConvolution, convolution_type>(
          "ParseMainInputFile: Unrecognized convolution process representation",
          {{3, false}}, MakeFrom<CmvConvolution, convolution_type>)));
  // clang-format on

  // clang-format off
  rows.push_back({{":SnowBalance"}, 4, M::STOP, "Snow Balance (Melt/Refreeze) Processes", SnowBalanceCommand,
                  KeywordsOf(CmvSnowBalance::Keywords)});
  // The store is word 3 here, unlike Baseflow and Interflow, which take it from word 2.
  rows.push_back(ProcessCommand({":SnowMelt", ":Snowmelt"}, 4, "Snow Melt Process",
      KeywordProcess<CmvSnowMelt, snowmelt_type>("ParseMainInputFile: Unrecognized snowmelt process representation",
          {{3, true}}, MakeFrom<CmvSnowMelt, snowmelt_type>)));
  rows.push_back(ProcessCommand({":SnowRefreeze", ":Refreeze"}, 4, "Snow Refreeze Process",
      KeywordProcess<CmvSnowRefreeze, refreeze_type>(
          "ParseMainInputFile: Unrecognized snow refreeze process representation",
          {}, MakeOf<CmvSnowRefreeze, refreeze_type>)));
  rows.push_back(ProcessCommand({":SnowSqueeze"}, 4, "Liquid Snow Release Process", SnowSqueezeLayout()));
  // Written without ProcessCommand because SnowAlbedoCommand does its own keyword check, so the
  // keywords have to be passed to the row explicitly.
  rows.push_back({{":SnowAlbedoEvolve"}, 2, M::STOP, "Snow Albedo Evolution Process", SnowAlbedoCommand,
                  KeywordsOf(CmvSnowAlbedoEvolve::Keywords)});
  rows.push_back(ProcessCommand({":SnowTempEvolve"}, 3, "Snow temperature evolution Process",
      KeywordProcess<CmvSnowTempEvolve, snowtemp_evolve_type>(
          "ParseMainInputFile: Unrecognized snow temp evolution process representation",
          {}, MakeOf<CmvSnowTempEvolve, snowtemp_evolve_type>)));
  rows.push_back(ProcessCommand({":Sublimation"}, 4, "Sublimation Process",
      KeywordProcess<CmvSublimation, sublimation_type>(
          "ParseMainInputFile: Unrecognized sublimation process representation",
          {}, MakeOf<CmvSublimation, sublimation_type>)));
  rows.push_back(ProcessCommand({":CanopyEvaporation"}, 4, "Canopy Evaporation Process",
      KeywordProcess<CmvCanopyEvap, canevap_type>(
          "ParseMainInputFile: Unrecognized canopy evaporation process representation",
          {}, MakeOf<CmvCanopyEvap, canevap_type>)));
  // Shares the variant type canevap_type with CanopyEvaporation but searches its own class's
  // keyword table, so a word added to one table is not thereby accepted by the other command.
  rows.push_back(ProcessCommand({":CanopySnowEvaporation", ":CanopySnowEvap"}, 4, "Canopy Snow Evaporation Process",
      KeywordProcess<CmvCanopySnowEvap, canevap_type>(
          "ParseMainInputFile: Unrecognized canopy snow evaporation process representation",
          {}, MakeOf<CmvCanopySnowEvap, canevap_type>)));
  // Adds the store in word 3 besides those the class lists for the variant.
  rows.push_back(ProcessCommand({":CanopyDrip"}, 4, "Canopy Drip Process",
      KeywordProcess<CmvCanopyDrip, candrip_type>(
          "ParseMainInputFile: Unrecognized canopy drip process representation",
          {{3, true}}, MakeFrom<CmvCanopyDrip, candrip_type>)));
  rows.push_back(ProcessCommand({":GlacierMelt", ":GlacialMelt"}, 4, "Glacier Melt Process",
      KeywordProcess<CmvGlacierMelt, glacial_melt_type>(
          "ParseMainInputFile: Unrecognized Glacier Melt process representation",
          {}, MakeOf<CmvGlacierMelt, glacial_melt_type>)));
  rows.push_back(ProcessCommand({":GlacierRelease"}, 4, "Glacial Release Process",
      KeywordProcess<CmvGlacierRelease, glacial_release_type>(
          "ParseMainInputFile: Unrecognized Glacier Release process representation",
          {}, MakeOf<CmvGlacierRelease, glacial_release_type>)));
  rows.push_back(ProcessCommand({":GlacierInfiltration"}, 4, "Glacial Infiltration Process",
      KeywordProcess<CmvGlacierInfil, glacial_infil_type>(
          "ParseMainInputFile: Unrecognized Glacier Infiltration process representation",
          {}, MakeOf<CmvGlacierInfil, glacial_infil_type>)));
  // clang-format on
}

// Checks that every recorded precipitation process reaches each store that is not a constituent.
// It has to run after EndHydrologicProcesses, which makes the connections. With stores 0, 1 and 2
// and connections to 0 and 2, store 1 is reported. With no precipitation recorded there is nothing
// to check.
void CheckPrecipitationConnections(const MainFileState &st) {
  for (const PrecipitationLine &precip : st.precipitation) {
    const int *to = precip.process->GetToIndices();
    const int nConnections = precip.process->GetNumConnections();
    for (int i = 0; i < st.pModel->GetNumStateVars(); i++) {
      const sv_type typ = st.pModel->GetStateVarType(i);
      // These constituent types are exempt, so they may be in the model without a precipitation
      // connection.
      if (typ == CONSTITUENT || typ == CONSTITUENT_SRC || typ == CONSTITUENT_SW || typ == CONSTITUENT_SINK) {
        continue;
      }
      bool connected = false;
      // Stops at the first match. With no connections the array is not read at all, and the first
      // store that is not exempt is reported.
      for (int q = 0; q < nConnections && !connected; q++) { connected = (to[q] == i); }
      if (!connected) {
        ExitGracefully("ParseMainInputFile: the :Precipitation of line " + std::to_string(precip.line) +
                           " is not connected to " +
                           CStateVariable::SVTypeToString(typ, st.pModel->GetStateVarLayer(i)) +
                           " (stores are connected at :EndHydrologicProcesses, which must follow every process "
                           "command; only the last :Precipitation before it is connected)",
                       EXIT_BAD_INPUT_NOTED);
        // Leaves the store loop only, so each precipitation line gives at most one message and the
        // next one is still checked.
        break;
      }
    }
  }
}
