// Builds whole models in code, in the order the input readers will: options,
// property classes completed with default options, one soil profile, the
// model with its state variables and processes, then sub-basins, HRUs with
// their initial state values, HRU groups and gauges with constant series
// (completed so that gauge initialisation accepts them).
//
//   ScopedOutputDir dir;                      // first: the builder keeps its paths
//   ModelBuilder b;                           // Options get the reader's start values
//   b.SoilLayers(2).StateVariable(SNOW)
//    .Process([](CModel &m) { return new CmvFlush(...); })
//    .SubBasin(1, -1).HRU(1, 1, 2.0).State(SOIL, 0, 50.0)
//    .Gauge("G1").Forcing(PRECIP, 5.0);
//   CModel *m = b.BuildInitialized();         // also pModel; b deletes it at scope end
//
// The builder works on the global Options record (the one the error exit
// reads): its constructor gives it the main model file's start values with a
// 1-day step, a 10-day run, silent mode and ROUTE_NONE; change any other field
// of Options before Build().
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Forcings.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "model/HydroUnit.h"

class CModel;
class CHydroProcessABC;
class CSubBasin;

class ModelBuilder {
 public:
  using ProcessFactory = std::function<CHydroProcessABC *(CModel &)>;
  using BasinFactory = std::function<CSubBasin *(CModel &)>;
  using KeyedValue = std::pair<std::string, double>;

  ModelBuilder();
  ~ModelBuilder();  // deletes the built model unless the error exit already did
  ModelBuilder(const ModelBuilder &) = delete;
  ModelBuilder &operator=(const ModelBuilder &) = delete;

  // ---- options ---------------------------------------------------------
  ModelBuilder &Method(numerical_method m);  // default ORDERED_SERIES
  ModelBuilder &Timestep(double dt);         // d, default 1
  ModelBuilder &Duration(double d);          // d, default 10

  // ---- classes (one soil, vegetation and land-use class, all HRUs share) --
  ModelBuilder &SoilLayers(int n);                                 // SOIL_MULTILAYER with n layers; default 2
  ModelBuilder &LayerThickness(double m);                          // m, every layer; default 0.5
  ModelBuilder &Soil(const std::string &key, double value);        // keyed value of the soil class
  ModelBuilder &Vegetation(const std::string &key, double value);  // of the vegetation class
  ModelBuilder &LandUse(const std::string &key, double value);     // of the land-use class
  ModelBuilder &Terrain(const std::string &key, double value);     // a terrain class; none unless given
  // HRUs of this kind get a profile without horizons (as a lake, glacier or
  // rock profile may be), whose layers read the blank soil record.
  ModelBuilder &ProfileWithoutHorizons(HRU_type kind);

  // ---- model description -------------------------------------------------
  ModelBuilder &StateVariable(sv_type type, int layer = -1);  // beyond the constructor's
  // Made once the model and its state variables exist, in the order given.
  ModelBuilder &Process(ProcessFactory make);
  // Without a channel profile, so the builder's routing is ROUTE_NONE.
  ModelBuilder &SubBasin(long ID, long downstream_ID);  // a negative downstream ID: an outlet
  ModelBuilder &SubBasin(BasinFactory make);            // made after the processes, in the order given
  // An HRU of the sub-basin with that ID, registered in the order given.
  ModelBuilder &HRU(int ID, long basin_ID, double area, HRU_type type = HRU_STANDARD);  // km2
  ModelBuilder &At(double latitude, double longitude);         // of the last HRU or gauge; default 45, -80
  ModelBuilder &Elevation(double elev);                        // m, of the last HRU or gauge; default 0
  ModelBuilder &State(sv_type type, int layer, double value);  // initial value in the last HRU
  ModelBuilder &HRUGroup(const std::string &name, const std::vector<int> &HRU_IDs);
  ModelBuilder &Gauge(const std::string &name);
  // A constant series of the last gauge. Build() adds PRECIP 0 to a gauge
  // without precipitation and daily minimum and maximum equal to TEMP_AVE
  // (or 0) to a gauge without daily temperatures.
  ModelBuilder &Forcing(forcing_type type, double value);

  // ---- building ------------------------------------------------------------
  CModel *Build();             // assembled as the readers leave it; also the global pModel
  CModel *BuildInitialized();  // Build() then CModel::Initialize(Options)
  CModel *Model() const;       // the built model while it lives, else null

 private:
  struct HRUPlan {
    int ID = 0;
    long basin_ID = 0;
    double area = 0.0;  // km2
    HRU_type type = HRU_STANDARD;
    double latitude = 45.0;
    double longitude = -80.0;
    double elevation = 0.0;  // m
    std::vector<std::pair<std::pair<sv_type, int>, double>> states;
  };
  struct GaugePlan {
    std::string name;
    double latitude = 45.0;
    double longitude = -80.0;
    double elevation = 0.0;  // m
    std::vector<std::pair<forcing_type, double>> forcings;
  };
  enum class Last { NONE, HRU, GAUGE };
  bool WithoutHorizons(HRU_type kind) const {
    return std::find(_withoutHorizons.begin(), _withoutHorizons.end(), kind) != _withoutHorizons.end();
  }

  int _nSoilLayers = 2;
  double _layerThickness = 0.5;  // m
  std::vector<KeyedValue> _soil, _veg, _landUse, _terrain;
  std::vector<HRU_type> _withoutHorizons;
  std::vector<std::pair<sv_type, int>> _stateVars;
  std::vector<ProcessFactory> _processes;
  std::vector<BasinFactory> _basins;
  std::vector<HRUPlan> _HRUs;
  std::vector<std::pair<std::string, std::vector<int>>> _groups;
  std::vector<GaugePlan> _gauges;
  Last _last = Last::NONE;
  CModel *_built = nullptr;  // borrowed from pModel, which owns it
};
