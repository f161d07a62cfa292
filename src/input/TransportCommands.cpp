// Constituent transport: constituents with their advection, fixed
// concentrations, decay, and the commands accepted without effect or
// refused as unimplemented. Each works on the model's one transport model,
// prepared by :EndHydrologicProcesses.
#include <string>

#include "foundation/ErrorExit.h"
#include "foundation/KeywordTable.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "foundation/TextConversions.h"
#include "input/MainFileCommands.h"
#include "model/HRUGroup.h"
#include "model/Model.h"
#include "transport/Advection.h"
#include "transport/Decay.h"
#include "transport/TransportModel.h"

namespace {

// The words :Decay accepts as its first argument; Decay refuses a word without a row here.
constexpr KeywordRow<decay_type> DECAY_ROWS[] = {
    {"DECAY_BASIC", DECAY_BASIC},
    {"DECAY_ANALYTIC", DECAY_ANALYTIC},
};
constexpr KeywordTable<decay_type> DECAY_KEYWORDS(DECAY_ROWS);

// Adds the constituent named by word 1 to the transport model together with an advection process
// for it, which becomes the last process of the reading state.
void Transport(const Words &s, int, MainFileState &st) {
  ExitGracefullyIf(!st.transport_prepared,
                   ":Transport command must be after :EndHydrologicProcesses command in .jdi file", EXIT_BAD_INPUT);
  CTransportModel *pTM = st.pModel->GetTransportModel();
  // When the constituent is not added, no advection process is made either, and the process list
  // and pLastProcess stay as they were.
  if (!pTM->AddConstituent(s[1], false)) { return; }
  CmvAdvection *pAdvection = new CmvAdvection(s[1], pTM);
  st.pModel->AddProcess(pAdvection);
  st.pLastProcess = pAdvection;
}

// Steps shared by :FixedConcentration and :MassInflux: the store of word 2
// and the HRU group of word 4 (-1: every HRU). False when the line is skipped.
bool SourceStoreAndGroup(const Words &s, int Len, MainFileState &st, const std::string &command, int &i_stor,
                         int &kk) {
  // Each refusal below returns false after its message, so the calling command adds nothing even
  // when ExitGracefully comes back.
  if (!st.transport_prepared) {
    ExitGracefully(command + " command must be after :Transport command in .jdi file", EXIT_BAD_INPUT_NOTED);
    return false;
  }
  // Starts at -1, the one negative value that the range test below lets through to the index
  // lookup.
  int layer = -1;
  const sv_type type = CStateVariable::StringToSVType(s[2], layer, false);
  // A name that is no state variable at all costs only a warning and the line; a valid name whose
  // store the model lacks goes to ExitGracefully further down.
  if (type == UNRECOGNIZED_SVTYPE) {
    WriteWarning(command + " command: unrecognized storage variable name: " + s[2], st.Options.noisy_mode);
    return false;
  }
  // A layer beyond the store table names a store no model holds.
  i_stor = (layer < -1 || layer >= MAX_SV_LAYERS) ? -1 : st.pModel->GetStateVarIndex(type, layer);
  if (i_stor == -1) {
    ExitGracefully(command + " command: invalid state variable name", EXIT_BAD_INPUT_NOTED);
    return false;
  }
  // The command, constituent, store and value are words 0 to 3, so a line without a group has Len
  // 4 and keeps -1; a fifth word must name an existing group.
  kk = -1;
  if (Len > 4) {
    const CHRUGroup *pGroup = st.pModel->GetHRUGroup(s[4]);
    if (pGroup == nullptr) {
      ExitGracefully("Invalid HRU Group name supplied in " + command + " command in .jdi file", EXIT_BAD_INPUT_NOTED);
      return false;
    }
    kk = pGroup->GetGlobalIndex();
  }
  return true;
}

// Nothing reaches the transport model until store, group and concentration have all been accepted.
void FixedConcentration(const Words &s, int Len, MainFileState &st) {
  int i_stor = -1, kk = -1;
  if (!SourceStoreAndGroup(s, Len, st, ":FixedConcentration", i_stor, kk)) { return; }
  // A word that is no number would read as 0 mg/l.
  if (!is_numeric(s[3])) {
    ExitGracefully(":FixedConcentration command: the concentration " + s[3] + " is not a number",
                   EXIT_BAD_INPUT_NOTED);
    return;
  }
  double concentration = 0.0;
  if (!ReadFinite(s[3], ":FixedConcentration concentration", concentration)) { return; }
  st.pModel->GetTransportModel()->AddDirichletCompartment(s[1], i_stor, kk, concentration);
}

// The store and group are checked first, so a faulty line gets its own message; a line that passes
// them ends at the unimplemented stop.
void MassInflux(const Words &s, int Len, MainFileState &st) {
  int i_stor = -1, kk = -1;
  if (!SourceStoreAndGroup(s, Len, st, ":MassInflux", i_stor, kk)) { return; }
  ExitGracefully(":MassInflux command", EXIT_STUB_CALLED);
}

// ":Decay keyword constituent ...": the constituent is word 2.
void Decay(const Words &s, int, MainFileState &st) {
  decay_type type = DECAY_BASIC;
  if (!DECAY_KEYWORDS.Find(s[1], type)) {
    ExitGracefully("ParseMainInputFile: Unrecognized decay process representation", EXIT_BAD_INPUT_NOTED);
    return;
  }
  CTransportModel *pTM = st.pModel->GetTransportModel();
  // The constituent must already be in the transport model, so its :Transport line comes before
  // its :Decay line. Testing here keeps a decay process from being made for an unknown name.
  if (pTM->FindConstituent(s[2], false) == -1) {
    ExitGracefully("CmvDecay constructor: invalid constituent name in :Decay command", EXIT_BAD_INPUT_NOTED);
    return;
  }
  CmvDecay *pDecay = new CmvDecay(s[2], type, pTM);
  st.pModel->AddProcess(pDecay);
  st.pLastProcess = pDecay;
}

// Shared by commands that change no state. :Advection needs no work of its own because Transport
// already adds an advection process with each constituent.
void Nothing(const Words &, int, MainFileState &) {}

void Transformation(const Words &, int, MainFileState &) {
  ExitGracefully(":Transformation input command", EXIT_STUB_CALLED);
}

}  // namespace

// The handlers index the words directly and test Len only for word 4, so the count in a row must
// stay above the highest index its handler reads: 2 for :Transport, which reads s[1], and 4 for
// :FixedConcentration, which reads s[3]. RECORDED goes with the handlers that use the model, NONE
// with those that leave it alone.
void AddTransportCommands(std::vector<CommandRow> &rows) {
  using M = ModelNeed;
  rows.push_back({{":Transport"}, 2, M::RECORDED, "Transport constituent", Transport});
  rows.push_back({{":FixedConcentration"}, 4, M::RECORDED, "Fixed concentration transport constituent",
                  FixedConcentration});
  rows.push_back({{":MassInflux"}, 4, M::RECORDED, "Mass Influx of constituent", MassInflux});
  rows.push_back({{":Decay"}, 4, M::RECORDED, "Decay Process", Decay});
  rows.push_back({{":GeochemicalProcesses"}, 1, M::NONE, "Start Geochemical Processes", Nothing});
  rows.push_back({{":EndGeochemicalProcesses"}, 1, M::NONE, "End Geochemical Processes", Nothing});
  rows.push_back({{":Advection"}, 1, M::NONE, "Advection process", Nothing});
  rows.push_back({{":Transformation"}, 1, M::NONE, "Transformation process", Transformation});
}
