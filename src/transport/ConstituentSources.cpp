// Fixed-concentration sources: a water store of every HRU, or of the HRUs of
// one group, held at a given concentration or at a series' concentration.
// The last source declared for a constituent and store governs that pair.
#include <iostream>

#include "forcing/TimeSeries.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "model/HRUGroup.h"
#include "model/Model.h"
#include "transport/TransportModel.h"

namespace {
std::string StoreName(const CModel &model, int i) {
  return CStateVariable::SVTypeToString(model.GetStateVarType(i), model.GetStateVarLayer(i));
}
}  // namespace

// A source on a store that is no water compartment would never be applied.
void CTransportModel::AddSource(constituent_source source, const std::string &caller,
                                const std::string &unknown_name_message) {
  // An unknown name does not return at once, so the store and the concentration given with it are
  // still checked and reported. The test before push_back then keeps the source off the list,
  // since its index of -1 would reach outside the tables.
  const bool known_constituent = source.constit_index != -1;
  if (!known_constituent) { ExitGracefully(unknown_name_message, EXIT_BAD_INPUT_NOTED); }
  if (source.i_stor == -1 || source.i_stor >= _pModel->GetNumStateVars()) {
    ExitGracefully(caller + ": invalid storage compartment index", EXIT_BAD_INPUT_NOTED);
    return;
  }
  // The compartment mapping is the same for every constituent, so constituent 0 serves to ask
  // whether the store is a water compartment. Prepare fills that mapping and has to run first:
  // with an empty mapping every store is refused here.
  if (GetLayerIndex(0, source.i_stor) == -1) {
    ExitGracefully(caller + ": " + StoreName(*_pModel, source.i_stor) +
                       " holds no water: a fixed concentration needs one of the water stores of the model",
                   EXIT_BAD_INPUT_NOTED);
    return;
  }
  // The negated comparison also refuses NaN. A source with a series skips the test because its
  // -1.0 is only a filler; CheckSourceSeries tests the values of the series instead.
  if (source.pTS == nullptr && !(source.concentration >= 0.0)) {
    ExitGracefully(caller + ": the concentration of " + StoreName(*_pModel, source.i_stor) +
                       " may not be negative (" + to_string(source.concentration) + " mg/l given)",
                   EXIT_BAD_INPUT_NOTED);
    return;
  }
  if (known_constituent) { _aSources.push_back(source); }
}

void CTransportModel::AddDirichletCompartment(const std::string &const_name, int i_stor, int kk, double Cs) {
  AddSource({FindConstituent(const_name, true), i_stor, kk, Cs, nullptr}, "AddDirichletCompartment",
            "AddDirichletCompartment: invalid constituent name");
}

void CTransportModel::AddDirichletTimeSeries(const std::string &const_name, int i_stor, int kk, CTimeSeries *pTS) {
  std::cout << "CTransportModel::AddDirichletTimeSeries: " << const_name << std::endl;
  // Ownership passes to this method at once, so a series whose source is refused is deleted on
  // return.
  std::unique_ptr<CTimeSeries> series(pTS);
  ExitGracefullyIf(pTS == nullptr, "CTransportModel::AddDirichletTimeSeries: NULL time series", EXIT_BAD_INPUT);
  const size_t nSources = _aSources.size();
  AddSource({FindConstituent(const_name, true), i_stor, kk, -1.0, pTS}, "AddDirichletTimeSeries",
            "AddDirichletTimeSeries: invalid constituent name " + const_name);
  // A longer list is the sign that AddSource accepted the source. Moving the unique_ptr leaves the
  // series where it is, so the raw pointer held in the source stays valid.
  if (_aSources.size() > nSources) { _aSourceSeries.push_back(std::move(series)); }
}

void CTransportModel::BuildSourceIndices() {
  // The table has one row per constituent and one column per state variable: with 20 state
  // variables, constituent 1 in store 3 has entry 23. The column count is kept because IsDirichlet
  // must use the same stride.
  _nSourceStateVars = _pModel->GetNumStateVars();
  _aSourceIndices.assign(static_cast<size_t>(GetNumConstituents()) * _nSourceStateVars, -1);
  _aSourceHRUs.assign(_aSources.size(), std::vector<char>());
  for (size_t s = 0; s < _aSources.size(); s++) {
    const constituent_source &source = _aSources[s];
    // Taking the sources in order of declaration is what lets the last one win, as each overwrites
    // the entry of an earlier one.
    _aSourceIndices[static_cast<size_t>(source.constit_index) * _nSourceStateVars + source.i_stor] =
        static_cast<int>(s);
    // An empty member list stands for every HRU. A group's list gets one flag per HRU, which
    // IsDirichlet reads without asking the group again.
    if (source.kk == -1) { continue; }
    ExitGracefullyIf(source.kk < 0 || source.kk >= _pModel->GetNumHRUGroups(),
                     "CTransportModel::Initialize: invalid HRU group index of a fixed-concentration source",
                     EXIT_BAD_INPUT);
    const CHRUGroup *pGroup = _pModel->GetHRUGroup(source.kk);
    _aSourceHRUs[s].assign(_pModel->GetNumHRUs(), 0);
    for (int k = 0; k < _pModel->GetNumHRUs(); k++) { _aSourceHRUs[s][k] = pGroup->IsInGroup(k) ? 1 : 0; }
  }
}

// A missing value (BLANK_DATA) would hold a store at a negative concentration.
void CTransportModel::CheckSourceSeries() const {
  for (const constituent_source &source : _aSources) {
    if (source.pTS == nullptr) { continue; }
    for (int n = 0; n < source.pTS->GetNumValues(); n++) {
      if (!(source.pTS->GetValue(n) >= 0.0)) {
        ExitGracefully("CTransportModel::Initialize: the concentration series " + source.pTS->GetName() +
                           " holds a negative or missing value (" + to_string(source.pTS->GetValue(n)) +
                           ") at position " + to_string(n + 1),
                       EXIT_BAD_INPUT);
      }
    }
  }
}

std::string CTransportModel::SourceDescription(const constituent_source &s) const {
  std::string text = _aConstituents[s.constit_index].name + " in " + StoreName(*_pModel, s.i_stor);
  text += s.kk == -1 ? std::string(" of every HRU") : " of HRU group " + _pModel->GetHRUGroup(s.kk)->GetName();
  text += s.pTS == nullptr ? " (fixed at " + to_string(s.concentration) + " mg/l)"
                           : " (series " + s.pTS->GetName() + ")";
  return text;
}

void CTransportModel::WarnOverriddenSources() const {
  const bool to_screen = _pModel->GetOptStruct()->noisy_mode;
  // Each source is reported at most once, against the next one for the same pair. Three sources A,
  // B and C of one constituent in one store give two warnings: A overridden by B, and B by C.
  for (size_t s = 0; s < _aSources.size(); s++) {
    for (size_t t = s + 1; t < _aSources.size(); t++) {
      if (_aSources[t].constit_index == _aSources[s].constit_index && _aSources[t].i_stor == _aSources[s].i_stor) {
        WriteWarning("CTransportModel::Initialize: the source of " + SourceDescription(_aSources[s]) +
                         " is overridden by the later source of " + SourceDescription(_aSources[t]) +
                         ": only the last source of a constituent in a store applies, whatever HRU groups they name",
                     to_screen);
        break;
      }
    }
  }
}

// Cs is 0 whenever the answer is false. The upper end of c is not checked, so the caller must pass
// the index of a declared constituent.
bool CTransportModel::IsDirichlet(int i_stor, int c, int k, const time_struct &tt, double &Cs) const {
  Cs = 0.0;
  if (c < 0 || i_stor < 0 || i_stor >= _nSourceStateVars) { return false; }
  const int s = _aSourceIndices[static_cast<size_t>(c) * _nSourceStateVars + i_stor];
  if (s == -1) { return false; }
  const std::vector<char> &members = _aSourceHRUs[s];
  // For a group source, an HRU index out of range counts as outside the group. A source for every
  // HRU does not look at k.
  if (!members.empty() && (k < 0 || k >= static_cast<int>(members.size()) || members[k] == 0)) { return false; }
  const constituent_source &source = _aSources[s];
  Cs = source.pTS == nullptr ? source.concentration : source.pTS->GetValue(tt.model_time);
  return true;
}
