/*
 * Holds what hydrologic processes share: the stores each one moves water between, the conditions
 * under which it applies to an HRU, and the cascade that passes on what a full store cannot take.
 * SetModel must come before any process is constructed, since the constructors and AddCascade
 * check indices against that one shared model. A process sets its own connection first; AddCascade
 * then appends further ones behind it. Cascade and LimitCascadeToSource work on a rates array laid
 * out in that same order.
 */
#include "model/HydroProcessABC.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "foundation/StateVariables.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"

// One pointer for all processes: set by SetModel, released by ClearModel.
const CModelABC *CHydroProcessABC::pModel = nullptr;

namespace {

// The words a condition on the HRU type may name.
struct HRUTypeKeyword {
  const char *keyword;
  HRU_type type;
};
// Both the lookup and the list of valid words in the error message are built from this table, so a
// new type needs only a row here.
const HRUTypeKeyword kHRUTypeKeywords[] = {
    {"STANDARD", HRU_STANDARD},
    {"LAKE", HRU_LAKE},
    {"GLACIER", HRU_GLACIER},
    {"ROCK", HRU_ROCK},
};

// The match is exact, including case; type is left untouched when the word is not found.
bool LookUpHRUType(const std::string &word, HRU_type &type) {
  for (const auto &row : kHRUTypeKeywords) {
    if (word == row.keyword) {
      type = row.type;
      return true;
    }
  }
  return false;
}

std::string HRUTypeKeywordList() {
  std::string list;
  for (const auto &row : kHRUTypeKeywords) {
    if (!list.empty()) {
      list += ", ";
    }
    list += std::string("\"") + row.keyword + "\"";
  }
  return list;
}

}  // namespace

// ---------------------------------------------------------------------------
// construction

CHydroProcessABC::CHydroProcessABC(process_type ptype) : _process(ptype) {
  ExitGracefullyIf(pModel == nullptr, "CHydroProcessABC::Constructor:no model associated with hydrologic process",
                   EXIT_BAD_INPUT);
}

CHydroProcessABC::CHydroProcessABC(process_type ptype, int From_index, int To_index) : _process(ptype) {
  ExitGracefullyIf(pModel == nullptr, "CHydroProcessABC::Constructor:no model associated with hydrologic process",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(From_index < 0 || To_index < 0, "CHydroProcessABC::Constructor:negative state variable index",
                   EXIT_BAD_INPUT);
  const int nSV = pModel->GetNumStateVars();
  ExitGracefullyIf(From_index >= nSV || To_index >= nSV,
                   "CHydroProcessABC::Constructor:invalid state variable index", EXIT_BAD_INPUT);
  // Sets both lists to one entry of -1, so the indices must be written after this call.
  DynamicSpecifyConnections(1);
  iFrom[0] = From_index;
  iTo[0] = To_index;
}

// A second call is refused while a model is set, even for the same model; ClearModel has to come
// between.
void CHydroProcessABC::SetModel(const CModelABC *pM) {
  ExitGracefullyIf(pM == nullptr, "CHydroProcessABC::SetModel: NULL Model!", EXIT_BAD_INPUT);
  ExitGracefullyIf(pModel != nullptr, "CHydroProcessABC::SetModel: Cannot specify more than one model in Jendo",
                   EXIT_BAD_INPUT);
  pModel = pM;
}

// ---------------------------------------------------------------------------
// connections

void CHydroProcessABC::DynamicSpecifyConnections(int nConnects) {
  // The cascade connections take their source from the own connection, so a
  // new own list would leave them pointing at a store the process no longer uses.
  ExitGracefullyIf(cascading,
                   "CHydroProcessABC::DynamicSpecifyConnections: cannot re-specify the connections of a process with a cascade",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(nConnects < 0, "CHydroProcessABC::DynamicSpecifyConnections: negative number of connections",
                   EXIT_BAD_INPUT);
  // -1 marks an end not yet set; the caller fills in the real store indices.
  iFrom.assign(nConnects, -1);
  iTo.assign(nConnects, -1);
  nConnections = nConnects;
  // The entries are positions in the old lists and would mark the wrong connections in the new
  // ones.
  _inPlace.clear();
}

// Equal ends alone are not enough: the connection must also be listed in _inPlace. Cascade
// connections, at nConnections and beyond, always give false.
bool CHydroProcessABC::ChangesStoreInPlace(int q) const {
  return q < nConnections && iFrom[q] == iTo[q] && std::find(_inPlace.begin(), _inPlace.end(), q) != _inPlace.end();
}

// ---------------------------------------------------------------------------
// conditions

void CHydroProcessABC::AddCondition(condition_basis basis, comparison compare_method, const std::string &data) {
  HRU_type type;
  // Only HRU type words are checked here. The check lets ShouldApply look the word up again
  // without testing the result.
  if (basis == BASIS_HRU_TYPE && !LookUpHRUType(data, type)) {
    ExitGracefully("CHydroProcessABC::AddCondition: unrecognized HRU type \"" + data + "\" (valid types: " +
                       HRUTypeKeywordList() + ")",
                   EXIT_BAD_INPUT);
    return;
  }
  pConditions.push_back(condition{basis, compare_method, data});
}

// All conditions must hold, so the first one that fails decides; a process without conditions
// applies everywhere. With "is LAKE", a GLACIER HRU gives false.
bool CHydroProcessABC::ShouldApply(const CHydroUnit *pHRU) const {
  for (const condition &cond : pConditions) {
    switch (cond.basis) {
      case BASIS_HRU_TYPE: {
        HRU_type type = HRU_STANDARD;
        LookUpHRUType(cond.data, type);
        const bool same = (pHRU->GetType() == type);
        if (cond.compare_method == COMPARE_IS && !same) {
          return false;
        }
        if (cond.compare_method == COMPARE_IS_NOT && same) {
          return false;
        }
        break;
      }
      case BASIS_HRU_GROUP:
        ExitGracefully("CHydroProcessABC::ShouldApply:BASIS_HRU_GROUP", EXIT_STUB_CALLED);
        return false;
      case BASIS_LANDCLASS:
        ExitGracefully("CHydroProcessABC::ShouldApply:BASIS_LANDCLASS", EXIT_STUB_CALLED);
        return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// cascade

void CHydroProcessABC::AddCascade(const int *indices, int nIndices) {
  ExitGracefullyIf(nConnections > 1,
                   "CHydroProcessABC::AddCascade: cannot currently support cascading for multi-connection processes",
                   EXIT_BAD_INPUT);
  // Each cascade connection draws on the own connection's source.
  ExitGracefullyIf(nConnections < 1,
                   "CHydroProcessABC::AddCascade: cannot cascade a process that has no connection of its own",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(nIndices < 1, "CHydroProcessABC::AddCascade: no cascade compartments specified",
                   EXIT_BAD_INPUT);
  // A new cascade replaces the old one. Cutting the lists back to nConnections drops the appended
  // connections, so the new ones again follow directly after the own connection.
  if (cascading) {
    WriteWarning("Cascade is being overwritten!", true);
    iCascade.clear();
    iFrom.resize(nConnections);
    iTo.resize(nConnections);
    nCascades = 0;
    cascading = false;
  }
  const int nSV = pModel->GetNumStateVars();
  for (int i = 0; i < nIndices; i++) {
    ExitGracefullyIf(indices[i] < 0 || indices[i] >= nSV,
                     "CHydroProcessABC::AddCascade: invalid cascade compartment specified", EXIT_BAD_INPUT);
  }
  // The excess moves out of the own source: back into it, it would be water
  // made from nothing.
  for (int i = 1; i < nIndices; i++) {
    // Starts at the second compartment because the first is held to the process's own target store
    // below.
    ExitGracefullyIf(indices[i] == iFrom[0],
                     "CHydroProcessABC::AddCascade: the cascade compartment " +
                         CStateVariable::SVTypeToString(pModel->GetStateVarType(indices[i]),
                                                        pModel->GetStateVarLayer(indices[i])) +
                         " is the store the process draws from; the excess must go to another store",
                     EXIT_BAD_INPUT);
  }
  // The first compartment's room caps the own connection, so it must be the
  // store that connection fills; any other would be filled past its room.
  ExitGracefullyIf(indices[0] != iTo[nConnections - 1],
                   "CHydroProcessABC::AddCascade: the first cascade compartment must be the store the process "
                   "fills",
                   EXIT_BAD_INPUT);
  // The list includes the own target, so there is one cascade connection fewer than compartments:
  // an own connection 1 to 3 with indices 3, 5, 7 gains 1 to 5 and 1 to 7, and nCascades is 2.
  iCascade.assign(indices, indices + nIndices);
  nCascades = nIndices - 1;
  cascading = true;
  // A source of type ATMOSPHERE or ATMOS_PRECIP sets no limit, and LimitCascadeToSource then
  // returns at once.
  const sv_type source = pModel->GetStateVarType(iFrom[nConnections - 1]);
  _cascadeSourceLimited = source != ATMOSPHERE && source != ATMOS_PRECIP;

  // The excess beyond a compartment's room never entered it, so it moves from
  // the own source straight into the next compartment.
  for (int j = 0; j < nCascades; j++) {
    iFrom.push_back(iFrom[0]);
    iTo.push_back(iCascade[j + 1]);
  }
}

// Caps each compartment's rate at its room and hands the rest to the next connection. With a step
// of 0.5, a rate of 10 and room for 4, 5 would enter, so the rate becomes 4 / 0.5 = 8 and the next
// one 2. The last compartment is not capped. rates needs nConnections + nCascades entries, and an
// entry that receives no excess keeps the value it came with.
void CHydroProcessABC::Cascade(double *rates, const double *state_vars, const double *maximum_state_vars,
                               const double &tstep) const {
  if (!cascading) {
    return;
  }
  int k = nConnections - 1;
  for (int i = 0; i < nCascades; i++) {
    const int c = iCascade[i];
    const double room = maximum_state_vars[c] - state_vars[c];
    if (rates[k] * tstep > room) {
      rates[k + 1] = rates[k] - room / tstep;
      rates[k] = room / tstep;
    }
    k++;
  }
}

// Cuts the rates until together they take no more than the source holds. Since positive rates are
// only lowered, caps set earlier by Cascade still hold.
void CHydroProcessABC::LimitCascadeToSource(double *rates, const double *state_vars,
                                            const double &tstep) const {
  if (!cascading || !_cascadeSourceLimited) {
    return;
  }
  const int own = nConnections - 1;
  const double held = state_vars[iFrom[own]];
  // A negative store counts as empty, which leaves a budget of 0.
  const double budget = (held > 0.0 ? held : 0.0) / tstep;
  double total = 0.0;
  for (int q = own; q <= own + nCascades; q++) {
    total += rates[q];
  }
  double excess = total - budget;
  // Cuts from the last compartment back, so the own connection loses water last. Rates 4, 3, 3
  // against a budget of 6 have an excess of 4: the last falls to 0, the middle one to 2, and the
  // own stays at 4.
  for (int q = own + nCascades; q >= own && excess > 0.0; q--) {
    if (rates[q] > 0.0) {
      const double cut = rates[q] < excess ? rates[q] : excess;
      rates[q] -= cut;
      excess -= cut;
    }
  }
}

// model lifetime
void CHydroProcessABC::ClearModel(const CModelABC *pM) {
  // A model that is not the registered one changes nothing here, so it cannot detach the processes
  // from the model in use.
  if (pModel == pM) { pModel = nullptr; }
}
