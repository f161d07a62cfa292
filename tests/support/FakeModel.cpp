/*
 * Holds the state variables as an ordered list of (type, layer) pairs in which a pair's position
 * is its index. Lookups scan that list, while fluxes and averages come from maps that answer 0 for
 * a missing key. The constructor puts the object in CHydroProcessABC::pModel and the destructor
 * puts the earlier pointer back, so nested instances must be destroyed in reverse order of
 * creation.
 */
#include "support/FakeModel.h"

#include "model/HydroProcessABC.h"

FakeModel::FakeModel(int nSoilLayers) : _nSoilLayers(nSoilLayers), _pPrevious(CHydroProcessABC::pModel) {
  _svs = {{SURFACE_WATER, 0}, {ATMOSPHERE, 0}, {ATMOS_PRECIP, 0}, {PONDED_WATER, 0}};
  // With nSoilLayers = 2, SOIL[0] gets index 4 and SOIL[1] index 5, after the four stores above.
  for (int m = 0; m < nSoilLayers; m++) {
    _svs.emplace_back(SOIL, m);
  }
  _options.timestep = 1.0;
  // Set directly rather than through SetModel, which accepts one model per
  // process while a test program makes many.
  CHydroProcessABC::pModel = this;
}

FakeModel::~FakeModel() {
  if (CHydroProcessABC::pModel == this) {
    CHydroProcessABC::pModel = _pPrevious;
  }
}

void FakeModel::SetStateVars(const std::vector<std::pair<sv_type, int>> &svs) {
  // Indices are positions in this list, so those obtained earlier may now mean another variable.
  _svs.clear();
  for (const auto &sv : svs) {
    _svs.emplace_back(sv.first, sv.second < 0 ? 0 : sv.second);
  }
}

int FakeModel::AddStateVar(sv_type type, int layer) {
  // The lookup turns a negative layer into 0 just as the append below does, so layers -1 and 0
  // share one entry.
  int i = GetStateVarIndex(type, layer);
  if (i != -1) {
    return i;
  }
  _svs.emplace_back(type, layer < 0 ? 0 : layer);
  return GetNumStateVars() - 1;
}

sv_type FakeModel::GetStateVarType(int i) const {
  if (i < 0 || i >= GetNumStateVars()) {
    return UNRECOGNIZED_SVTYPE;
  }
  return _svs[i].first;
}

int FakeModel::GetStateVarIndex(sv_type type, int layer) const {
  if (layer < 0) {
    layer = 0;
  }
  for (int i = 0; i < GetNumStateVars(); i++) {
    if (_svs[i].first == type && _svs[i].second == layer) {
      return i;
    }
  }
  return -1;
}

int FakeModel::GetStateVarLayer(int i) const {
  if (i < 0 || i >= GetNumStateVars()) {
    return -1;
  }
  return _svs[i].second;
}

double FakeModel::GetFlux(int k, int iFrom, int iTo, const optStruct &) const {
  auto it = _fluxByStores.find(std::make_tuple(k, iFrom, iTo));
  return it == _fluxByStores.end() ? 0.0 : it->second;
}

double FakeModel::GetFlux(int k, int js, const optStruct &) const {
  auto it = _fluxByColumn.find({k, js});
  return it == _fluxByColumn.end() ? 0.0 : it->second;
}

double FakeModel::GetAvgStateVar(int i) const {
  auto it = _avg.find(i);
  return it == _avg.end() ? 0.0 : it->second;
}

bool FakeModel::StateVarExists(sv_type type) const {
  for (const auto &sv : _svs) {
    if (sv.first == type) {
      return true;
    }
  }
  return false;
}
