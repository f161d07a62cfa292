// The lists a process class gives for a variant, as vectors a test can compare.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/StateVariables.h"
#include "properties/ParameterMarkers.h"

using ParamList = std::vector<std::pair<std::string, class_type>>;
using StoreList = std::vector<std::pair<sv_type, int>>;

// Calls the list function with room for 100 entries, which it must not exceed, and copies the
// first nP of them. The count starts at -1, so a list that never sets it gives an empty vector.
template <class Variant>
ParamList ParamsOf(void (*list)(Variant, std::string *, class_type *, int &), Variant type) {
  std::string names[100];
  class_type owners[100];
  int nP = -1;
  list(type, names, owners, nP);
  ParamList out;
  for (int i = 0; i < nP; i++) { out.emplace_back(names[i], owners[i]); }
  return out;
}

// Works as ParamsOf does, with room for MAX_STATE_VARS stores.
template <class Variant>
StoreList StoresOf(void (*list)(Variant, sv_type *, int *, int &), Variant type) {
  sv_type types[MAX_STATE_VARS];
  int layers[MAX_STATE_VARS];
  int nSV = -1;
  list(type, types, layers, nSV);
  StoreList out;
  for (int i = 0; i < nSV; i++) { out.emplace_back(types[i], layers[i]); }
  return out;
}

// Parameters of one owner, in order.
inline ParamList Owned(class_type owner, const std::vector<std::string> &names) {
  // Order and duplicates are kept, so equality with ParamsOf tests the order too.
  ParamList out;
  for (const std::string &n : names) { out.emplace_back(n, owner); }
  return out;
}
