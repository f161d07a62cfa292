/*
 * Keeps the members of an HRU group in two forms that AddHRU fills together: a list in order of
 * adding, which serves positions, areas and means, and flags by global index, which serve
 * membership tests. An HRU's global index must therefore be final before it is added. The
 * aggregation flags are independent of the members.
 */
#include "model/HRUGroup.h"

#include <string>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"

CHRUGroup::CHRUGroup(const std::string &name, int global_ind)
    : _name(name), _globalIndex(global_ind), _aAggregate{} {}

void CHRUGroup::AddHRU(CHydroUnit *pHRU) {
  if (pHRU == nullptr) {
    ExitGracefully("CHRUGroup::AddHRU: adding NULL HRU", EXIT_BAD_INPUT);
    return;
  }
  _aHRUs.push_back(pHRU);
  const int k = pHRU->GetGlobalIndex();
  // Without a valid global index the HRU still counts in the list and the means, but IsInGroup
  // cannot find it.
  if (k < 0) { return; }
  // Grows only when needed: index 5 on an empty vector gives six flags, 0 to 4 false.
  if (static_cast<size_t>(k) >= _isMember.size()) { _isMember.resize(static_cast<size_t>(k) + 1, false); }
  _isMember[static_cast<size_t>(k)] = true;
}

// Here k is a position in the list, not a global index as in IsInGroup.
CHydroUnit *CHRUGroup::GetHRU(int k) const {
  if (k < 0 || k >= GetNumHRUs()) {
    ExitGracefully("CHRUGroup GetHydroUnit::improper index", EXIT_BAD_INPUT);
    return nullptr;
  }
  return _aHRUs[k];
}

// An index past the flags is simply no member; the bounds tests must precede the read.
bool CHRUGroup::IsInGroup(int k) const {
  return k >= 0 && static_cast<size_t>(k) < _isMember.size() && _isMember[static_cast<size_t>(k)];
}

void CHRUGroup::SetAsAggregator(int i) {
  if (i < 0 || i >= MAX_STATE_VARS) {
    ExitGracefully("CHRUGroup::SetAsAggregator: state variable index " + std::to_string(i) + " outside 0-" +
                       std::to_string(MAX_STATE_VARS - 1) + " in HRU group " + _name,
                   EXIT_RUNTIME_FAULT);
    return;
  }
  _aAggregate[i] = true;
}

bool CHRUGroup::IsAggregatorGroup(int i) const { return i >= 0 && i < MAX_STATE_VARS && _aAggregate[i]; }

double CHRUGroup::GetTotalArea() const {
  double area = 0.0;
  for (const CHydroUnit *pHRU : _aHRUs) {
    area += pHRU->GetArea();
  }
  return area;
}

// A group without members (or without area) has no mean: 0 is given, and the
// solver skips such groups, so their states stay as they are.
double CHRUGroup::GetAvgStateVar(int i) const {
  double sum = 0.0;
  double area = 0.0;
  for (const CHydroUnit *pHRU : _aHRUs) {
    sum += pHRU->GetArea() * pHRU->GetStateVarValue(i);
    area += pHRU->GetArea();
  }
  // Areas 1 and 3 with values 10 and 2 give (10 + 6) / 4 = 4.
  return area > 0.0 ? sum / area : 0.0;
}

double CHRUGroup::GetAvgForcing(const std::string &forcing_string) const {
  double sum = 0.0;
  double area = 0.0;
  for (const CHydroUnit *pHRU : _aHRUs) {
    sum += pHRU->GetArea() * pHRU->GetForcing(forcing_string);
    area += pHRU->GetArea();
  }
  return area > 0.0 ? sum / area : 0.0;
}
