/*
 * Collects the plan of a model through chained calls and turns it into a real CModel in one pass.
 * The option setters write the global Options at once, while the others store values or append to
 * lists that Build() walks in order of dependency, so entries added after Build() are not used.
 * Calls that describe an HRU or gauge must follow the one they describe. A misplaced call or
 * unknown reference is recorded as a test failure and the work goes on. The destructor deletes the
 * model only while ::pModel still points to it.
 */
#include <gtest/gtest.h>

#include <map>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "input/ParseInput.h"
#include "model/HRUGroup.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"
#include "routing/SubBasin.h"
#include "support/ClassProtocols.h"
#include "support/ModelBuilder.h"

namespace {
// The result serves as the list of required parameters when a class is made, so its keys match the
// values passed beside it.
std::vector<std::string> Keys(const std::vector<ModelBuilder::KeyedValue> &values) {
  std::vector<std::string> keys;
  for (const auto &kv : values) { keys.push_back(kv.first); }
  return keys;
}
}  // namespace

ModelBuilder::ModelBuilder() {
  // Must come first, since it would overwrite the settings below.
  SetOptionStartValues(::Options);
  ::Options.silent_mode = true;
  ::Options.noisy_mode = false;
  ::Options.duration = 10.0;
  ::Options.timestep = 1.0;
  ::Options.routing = ROUTE_NONE;
  // Soil() appends to this list and replaces nothing, so a key set again is listed twice, with the
  // later value last.
  _soil = {{"SAND_CON", 0.4}, {"CLAY_CON", 0.2}, {"ORG_CON", 0.0}, {"POROSITY", 0.4}, {"STONE_FRAC", 0.0}};
}

ModelBuilder::~ModelBuilder() {
  // Only addresses are compared: once ::pModel has moved on, _built may point to a deleted model,
  // and deleting it again would be undefined. The global is cleared before the delete so that it
  // never points to a half-destroyed model.
  if (_built != nullptr && ::pModel == _built) {
    ::pModel = nullptr;
    delete _built;
  }
}

ModelBuilder &ModelBuilder::Method(numerical_method m) {
  ::Options.sol_method = m;
  return *this;
}

ModelBuilder &ModelBuilder::Timestep(double dt) {
  ::Options.timestep = dt;
  return *this;
}

ModelBuilder &ModelBuilder::Duration(double d) {
  ::Options.duration = d;
  return *this;
}

ModelBuilder &ModelBuilder::SoilLayers(int n) {
  _nSoilLayers = n;
  return *this;
}

ModelBuilder &ModelBuilder::LayerThickness(double m) {
  _layerThickness = m;
  return *this;
}

ModelBuilder &ModelBuilder::Soil(const std::string &key, double value) {
  _soil.emplace_back(key, value);
  return *this;
}

ModelBuilder &ModelBuilder::Vegetation(const std::string &key, double value) {
  _veg.emplace_back(key, value);
  return *this;
}

ModelBuilder &ModelBuilder::LandUse(const std::string &key, double value) {
  _landUse.emplace_back(key, value);
  return *this;
}

ModelBuilder &ModelBuilder::Terrain(const std::string &key, double value) {
  _terrain.emplace_back(key, value);
  return *this;
}

ModelBuilder &ModelBuilder::ProfileWithoutHorizons(HRU_type kind) {
  _withoutHorizons.push_back(kind);
  return *this;
}

ModelBuilder &ModelBuilder::StateVariable(sv_type type, int layer) {
  _stateVars.emplace_back(type, layer);
  return *this;
}

ModelBuilder &ModelBuilder::Process(ProcessFactory make) {
  _processes.push_back(std::move(make));
  return *this;
}

ModelBuilder &ModelBuilder::SubBasin(long ID, long downstream_ID) {
  // The IDs are captured by value because the lambda runs in Build(), long after these parameters
  // are gone.
  return SubBasin([ID, downstream_ID](CModel &m) {
    return new CSubBasin(ID, "SB" + std::to_string(ID), &m, downstream_ID, nullptr, PARAM_AUTO, PARAM_AUTO, true);
  });
}

ModelBuilder &ModelBuilder::SubBasin(BasinFactory make) {
  _basins.push_back(std::move(make));
  return *this;
}

ModelBuilder &ModelBuilder::HRU(int ID, long basin_ID, double area, HRU_type type) {
  HRUPlan h;
  h.ID = ID;
  h.basin_ID = basin_ID;
  h.area = area;
  h.type = type;
  _HRUs.push_back(h);
  // Later At and Elevation calls go to this HRU until a gauge is declared.
  _last = Last::HRU;
  return *this;
}

ModelBuilder &ModelBuilder::At(double latitude, double longitude) {
  if (_last == Last::HRU) {
    _HRUs.back().latitude = latitude;
    _HRUs.back().longitude = longitude;
  } else if (_last == Last::GAUGE) {
    _gauges.back().latitude = latitude;
    _gauges.back().longitude = longitude;
  } else {
    ADD_FAILURE() << "ModelBuilder::At needs an HRU or a gauge before it";
  }
  return *this;
}

ModelBuilder &ModelBuilder::Elevation(double elev) {
  if (_last == Last::HRU) {
    _HRUs.back().elevation = elev;
  } else if (_last == Last::GAUGE) {
    _gauges.back().elevation = elev;
  } else {
    ADD_FAILURE() << "ModelBuilder::Elevation needs an HRU or a gauge before it";
  }
  return *this;
}

ModelBuilder &ModelBuilder::State(sv_type type, int layer, double value) {
  // Looks at the HRU list and not at _last, so a state still goes to the last HRU when a gauge was
  // declared in between.
  if (_HRUs.empty()) {
    ADD_FAILURE() << "ModelBuilder::State needs an HRU before it";
  } else {
    _HRUs.back().states.push_back({{type, layer}, value});
  }
  return *this;
}

ModelBuilder &ModelBuilder::HRUGroup(const std::string &name, const std::vector<int> &HRU_IDs) {
  _groups.emplace_back(name, HRU_IDs);
  return *this;
}

ModelBuilder &ModelBuilder::Gauge(const std::string &name) {
  GaugePlan g;
  g.name = name;
  _gauges.push_back(g);
  _last = Last::GAUGE;
  return *this;
}

ModelBuilder &ModelBuilder::Forcing(forcing_type type, double value) {
  // As with State, an HRU declared after the gauge does not redirect the forcing.
  if (_gauges.empty()) {
    ADD_FAILURE() << "ModelBuilder::Forcing needs a gauge before it";
  } else {
    _gauges.back().forcings.emplace_back(type, value);
  }
  return *this;
}

CModel *ModelBuilder::Build() {
  // A second call would make the classes again under the same names, so it returns the first model
  // instead.
  if (_built != nullptr) {
    ADD_FAILURE() << "ModelBuilder::Build called twice";
    return _built;
  }
  optStruct &Options = ::Options;
  // These two settings replace whatever the test put in Options, and must be in place before the
  // model is constructed from it.
  Options.soil_representation = SOIL_MULTILAYER;
  Options.num_soil_layers = _nSoilLayers;

  // The class-properties file: one class of each kind and the global
  // parameters. A value given for a class is a parameter some process
  // requires, so completion keeps it.
  CSoilClass *pSoil = MakeSoilClass("BUILT_SOIL", Keys(_soil), {}, _soil);  // the registries own the classes
  CVegetationClass *pVeg = MakeVegClass("BUILT_VEG", Keys(_veg), {}, _veg);
  CLandUseClass *pLU = MakeLandUseClass("BUILT_LU", Keys(_landUse), {}, _landUse);
  // Without Terrain() calls the HRUs get a null terrain class.
  CTerrainClass *pTerrain =
      _terrain.empty() ? nullptr : MakeTerrainClass("BUILT_TERRAIN", Keys(_terrain), {}, _terrain);
  CompleteGlobalParams();

  CSoilProfile *pProfile = new CSoilProfile("BUILT_PROFILE");
  for (int m = 0; m < _nSoilLayers; m++) { pProfile->AddHorizon(_layerThickness, pSoil); }
  // Null is never handed to an HRU: when the list is empty, WithoutHorizons is false for every
  // kind and pProfile is chosen.
  const CSoilProfile *pBare = _withoutHorizons.empty() ? nullptr : new CSoilProfile("BUILT_BARE_PROFILE");

  // The main model file: the model, its state variables and processes.
  CModel *pM = new CModel(SOIL_MULTILAYER, _nSoilLayers, Options);
  ::pModel = pM;
  // Recorded before the model is filled, so that the destructor can still delete it if a later
  // step throws.
  _built = pM;
  // The pointers act as arrays of length 1. Processes follow, so their factories can already look
  // up these variables.
  for (const auto &sv : _stateVars) { pM->AddStateVariables(&sv.first, &sv.second, 1); }
  for (const ProcessFactory &make : _processes) { pM->AddProcess(make(*pM)); }

  // The HRU file: sub-basins, HRUs and groups.
  for (const BasinFactory &make : _basins) { pM->AddSubBasin(make(*pM)); }
  for (const HRUPlan &h : _HRUs) {
    // The HRU count is read before AddHRU, so it is the new HRU's global index: 0 for the first, 1
    // for the second. Sub-basins must exist by now, as the ID is turned into an index here.
    CHydroUnit *pHRU =
        new CHydroUnit(pM, h.ID, pM->GetNumHRUs(), h.area, pM->GetSubBasinIndex(h.basin_ID), h.elevation, h.latitude,
                       h.longitude, 0.0, 0.0, h.type, WithoutHorizons(h.type) ? pBare : pProfile, pVeg, nullptr,
                       pTerrain, pLU);
    pM->AddHRU(pHRU);
    if (CSubBasin *pBasin = pM->GetSubBasinByID(h.basin_ID)) { pBasin->AddHRU(pHRU); }
    // The initial-conditions file.
    for (const auto &state : h.states) {
      const int i = pM->GetStateVarIndex(state.first.first, state.first.second);
      // A state does not add its variable to the model; the variable must come from StateVariable,
      // a process or the model's constructor.
      if (i < 0) {
        ADD_FAILURE() << "ModelBuilder: HRU " << h.ID << " sets a state variable the model does not have";
      } else {
        pHRU->SetStateVarValue(i, state.second);
      }
    }
  }
  // Groups come after all HRUs because members are found by ID. An unknown ID is reported and the
  // rest of the group is still filled.
  for (const auto &group : _groups) {
    CHRUGroup *pGroup = new CHRUGroup(group.first, pM->GetNumHRUGroups());
    pM->AddHRUGroup(pGroup);
    for (int ID : group.second) {
      CHydroUnit *pHRU = pM->GetHRUByID(ID);
      if (pHRU == nullptr) {
        ADD_FAILURE() << "ModelBuilder: group " << group.first << " names HRU " << ID
                      << ", which is not built";
      } else {
        pGroup->AddHRU(pHRU);
      }
    }
  }

  // The time-series file: gauges with constant series, completed with what
  // gauge initialisation requires: precipitation (0 when none is given) and
  // daily minimum and maximum temperatures equal to the given TEMP_AVE (or
  // 0), so that every temperature of the gauge is that value.
  for (const GaugePlan &g : _gauges) {
    CGauge *pGauge = new CGauge(g.name, g.latitude, g.longitude, g.elevation);
    pM->AddGauge(pGauge);
    std::map<forcing_type, double> given;
    for (const auto &f : g.forcings) {
      pGauge->AddTimeSeries(new CTimeSeries(ForcingToString(f.first), "", f.second), f.first);
      // Remembers which types were supplied, so that the checks below add only what is missing.
      given[f.first] = f.second;
    }
    auto add = [&](forcing_type type, double value) {
      pGauge->AddTimeSeries(new CTimeSeries(ForcingToString(type), "", value), type);
    };
    // Either PRECIP or RAINFALL counts as precipitation.
    if (given.count(PRECIP) == 0 && given.count(RAINFALL) == 0) { add(PRECIP, 0.0); }
    const bool has_min_max = given.count(TEMP_DAILY_MIN) > 0 && given.count(TEMP_DAILY_MAX) > 0;
    // A given TEMP_DAILY_AVE also counts as daily temperatures, so nothing is added then. With
    // only TEMP_AVE at 4.0, both the minimum and the maximum become 4.0.
    if (!has_min_max && given.count(TEMP_DAILY_AVE) == 0) {
      const double T = given.count(TEMP_AVE) > 0 ? given[TEMP_AVE] : 0.0;
      add(TEMP_DAILY_MIN, T);
      add(TEMP_DAILY_MAX, T);
    }
  }
  return pM;
}

CModel *ModelBuilder::BuildInitialized() {
  CModel *pM = Build();
  pM->Initialize(::Options);
  return pM;
}

// Compares the pointers without following them, so it can be called after the model has been
// deleted and ::pModel reset.
CModel *ModelBuilder::Model() const { return ::pModel == _built ? _built : nullptr; }
