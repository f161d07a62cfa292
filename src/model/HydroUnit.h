// A hydrologic response unit: one area of a sub-basin sharing a soil profile
// and a vegetation, land-use and terrain class. It holds the current value of
// every state variable for its area and points to its class records.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "properties/SoilClass.h"
#include "properties/VegVarStruct.h"

class CModelABC;
class CSoilProfile;
class CAquiferStack;
class CLandUseClass;
class CVegetationClass;
struct veg_struct;
class CTerrainClass;
struct surface_struct;
struct terrain_struct;
struct optStruct;
struct time_struct;

enum HRU_type { HRU_STANDARD = 0, HRU_LAKE = 1, HRU_GLACIER = 2, HRU_ROCK = 3 };

struct location {
  double latitude = 0.0;   // decimal degrees
  double longitude = 0.0;  // decimal degrees
  double UTM_x = 0.0;      // m
  double UTM_y = 0.0;      // m
};

constexpr double FRESH_SNOW_DENS = 119.0;  // kg/m3

class CHydroUnit {
 public:
  CHydroUnit(const CModelABC *pMod, int ID, int global_ind, double area, int basin_index, double elev,
             double lat, double lon, double slope, double aspect, HRU_type typ, const CSoilProfile *soil_prof,
             const CVegetationClass *veg_class, const CAquiferStack *aq_stack, const CTerrainClass *terrain_class,
             const CLandUseClass *lult_class);
  ~CHydroUnit() = default;
  // HRUs are made in the order of the model's list and live in its blocks.
  static void *operator new(std::size_t size);
  static void operator delete(void *p, std::size_t size) noexcept;
  CHydroUnit(const CHydroUnit &) = delete;
  CHydroUnit &operator=(const CHydroUnit &) = delete;

  void Initialize(int UTM_zone);
  void RecalculateDerivedParams(const optStruct &Options, const time_struct &tt);
  // The same in parts, for HRUs that share their classes: the values the
  // classes and the date decide, made once for all of them and taken into
  // the record when it is next read (the root resistances of the HRU's
  // layers follow); null makes the record the HRU's own again. Then the
  // conductances of the HRU's own forcings.
  void ShareDailyCanopyParams(const shared_veg_var *daily);
  void RecalculateConductances();
  void UpdateForcingFunctions(const force_struct &F) {
    if (_pOwnRecord == nullptr) { MakeOwnForcingRecord(); }
    *_pOwnRecord = F;
  }
  void CopyDailyForcings(force_struct &F) const;

  // The most store i can hold at the given states; 1e99 means no limit.
  // Capacities that only a class parameter changes come from the model's
  // cache once it is set, so the solver's look-up reads one number.
  double GetStateVarMax(int i, const double *curr_state_var, const optStruct &Options) const {
    if (_pCapacity != nullptr && !std::isnan(_pCapacity[i])) {
      return _pCapacity[i];
    }
    return ComputeStateVarMax(i, curr_state_var, Options);
  }
  // The capacity of store i when it depends on class parameters alone, else
  // NaN (the canopy stores, the snow's liquid water, a soil layer the HRU lacks).
  double FixedStateVarMax(int i) const;
  double GetSnowAlbedo() const;
  double GetSnowTemperature() const;
  double GetSnowSWE() const;
  double GetSnowCover() const;
  double GetTotalAlbedo() const;

  int GetID() const { return _ID; }
  // The row of the HRU file that made the HRU, for the messages of later checks.
  InputPlace GetInputPlace() const { return _place.Place(); }
  int GetGlobalIndex() const { return _globalIndex; }
  int GetSubBasinIndex() const { return _subBasinIndex; }
  double GetArea() const { return _area; }
  location GetCentroid() const { return _centroid; }
  double GetElevation() const { return _elevation; }
  double GetSlope() const { return _slope; }
  double GetAspect() const { return _aspect; }
  double GetLatRad() const { return _latRad; }
  double GetLatEq() const { return _latEq; }
  double GetSolarNoon() const { return _solarNoon; }
  HRU_type GetType() const { return _type; }
  bool IsLake() const { return _type == HRU_LAKE; }

  double GetStateVarValue(int i) const { return _aStateVar[i]; }
  void SetStateVarValue(int i, double v) { _aStateVar[i] = v; }
  const double *GetStateVarArray() const { return _aStateVar; }
  double *GetStateVarArray() { return _aStateVar; }
  int GetNumStateVarSlots() const { return _nStateVars; }

  // The model keeps the states of all its HRUs in one block, the fixed
  // capacities in another and the forcing records in a third; each HRU
  // reads and writes its own row. The states and the record move into the
  // rows; all rows are the model's.
  void BindStateStorage(double *row);
  void SetCapacityCache(const double *row) { _pCapacity = row; }
  void BindForcingStorage(force_struct *record);

  double GetPrecipMultiplier() const { return _precipMultiplier; }
  void SetPrecipMultiplier(double factor) { _precipMultiplier = factor; }

  const veg_struct *GetVegetationProps() const { return _pVeg; }
  const CVegetationClass *GetVegetationClass() const { return _pVegClass; }
  const surface_struct *GetSurfaceProps() const { return _pSurface; }
  const terrain_struct *GetTerrainProps() const { return _pTerrain; }  // null without a terrain class
  const veg_var_struct *GetVegVarProps() const {
    if (_pDaily != nullptr && _dailyVersion != _pDaily->version) { TakeDailyCanopyParams(); }
    return &_vegVar;
  }
  const force_struct *GetForcingFunctions() const { return _pForcings; }
  double GetForcing(const std::string &forcing_string) const;

  // Soil layer m of the model's layers; a layer the HRU lacks stops the run.
  // The processes ask for them for every HRU at every step: one test and a
  // few reads each, in line.
  const soil_struct *GetSoilProps(int m) const {
    CheckSoilLayer(m, "GetSoilProps");
    return _aLayers[m].props;
  }
  double GetSoilThickness(int m) const {  // mm
    CheckSoilLayer(m, "GetSoilThickness");
    return _aLayers[m].thickness * MM_PER_METER;
  }
  double GetSoilCapacity(int m) const {  // mm
    CheckSoilLayer(m, "GetSoilCapacity");
    return LayerCapacity(_aLayers[m]);
  }
  double GetSoilTensionStorageCapacity(int m) const {  // mm
    CheckSoilLayer(m, "GetSoilTensionStorageCapacity");
    const soil_struct &S = *_aLayers[m].props;
    return LayerCapacity(_aLayers[m]) * (S.FIELD_CAPACITY - S.SAT_WILT);
  }

  int GetNumAquiferLayers() const { return _nAquiferLayers; }
  // Stops the run when the HRU has no aquifer layer m.
  const soil_struct *GetAquiferProps(int m) const {
    CheckAquiferLayer(m, "GetAquiferProps");
    return _aLayers[_nSoilLayers + m].props;
  }
  double GetAquiferCapacity(int m) const {  // mm
    CheckAquiferLayer(m, "GetAquiferCapacity");
    return LayerCapacity(_aLayers[_nSoilLayers + m]);
  }

 private:
  double ComputeStateVarMax(int i, const double *curr_state_var, const optStruct &Options) const;
  void TakeDailyCanopyParams() const;
  void MakeOwnForcingRecord();
  // Stop the run, naming the HRU and the layer, when the HRU lacks the layer.
  void CheckSoilLayer(int m, const char *caller) const {
    if (m < 0 || m >= _nSoilLayers) { StopForMissingLayer("soil", m, caller); }
  }
  void CheckAquiferLayer(int m, const char *caller) const {
    if (m < 0 || m >= _nAquiferLayers) { StopForMissingLayer("aquifer", m, caller); }
  }
  void StopForMissingLayer(const char *kind, int m, const char *caller) const;

  // One soil or aquifer layer: its soil record and thickness side by side.
  struct Layer {
    const soil_struct *props;  // borrowed from the soil-class registry
    double thickness;          // m
  };
  // The water the layer holds, mm.
  static double LayerCapacity(const Layer &L) { return MM_PER_METER * L.thickness * L.props->cap_ratio; }

  // The record is kept small, and what the steps read comes first, in its
  // first three cache lines: a model of thousands of HRUs touches each of
  // them every step, and each new page costs a fault when the HRUs are
  // built. The layers of an HRU with a few lie inside it.
  static constexpr int INLINE_LAYERS = 4;
  double *_aStateVar;         // one per model state variable: _ownStates, or the model's row
  const double *_pCapacity;   // the model's row of fixed capacities, NaN where computed when asked; null before
  // The forcing record, written by the forcing update every step: the
  // model's, or _ownForcings; until the first is written (or bound), a
  // cleared record that all HRUs share, so that building one costs no record.
  const force_struct *_pForcings;
  force_struct *_pOwnRecord;  // the same record, writable; null while it is the shared one
  Layer *_aLayers;            // the model's soil layers, then the aquifer stack's: _inlineLayers or _moreLayers
  const surface_struct *_pSurface;
  const veg_struct *_pVeg;
  int _nSoilLayers;     // the model's soil layers, at most MAX_SOILLAYERS
  int _nAquiferLayers;  // from the HRU's aquifer stack, at most MAX_AQUIFER_LAYERS
  Layer _inlineLayers[INLINE_LAYERS];

  // Geometry, read when the HRU is set up and by the radiation and forcing corrections.
  double _elevation;  // masl
  double _slope;      // rad
  double _latRad;     // rad
  double _latEq;      // rad, latitude of the equivalent horizontal surface
  double _solarNoon;  // d, shift of solar noon on the slope
  double _area;       // km2
  const CModelABC *_pModel;  // borrowed
  HRU_type _type;
  int _subBasinIndex;

  int _nStateVars;
  int _ID;
  int _globalIndex;
  double _aspect;     // rad, clockwise from north
  location _centroid;
  const CVegetationClass *_pVegClass;
  const terrain_struct *_pTerrain;
  double _precipMultiplier;  // written by the UBC precipitation correction before it reads it
  std::unique_ptr<Layer[]> _moreLayers;   // the layers of an HRU with more than INLINE_LAYERS
  std::unique_ptr<double[]> _ownStates;  // the states until the model binds a row of its own block
  std::unique_ptr<force_struct> _ownForcings;  // the record once written, until the model binds one of its own

  // The HRU's derived record; where its classes' values are shared, it takes
  // them when read, so a record nothing reads is not kept up to date.
  mutable veg_var_struct _vegVar;
  const shared_veg_var *_pDaily;  // borrowed from the model; null: the record is the HRU's own
  mutable unsigned _dailyVersion;  // of the shared values the record holds

  // The row of the HRU file that made the HRU, read by messages only; the
  // file's name is shared by all the HRUs of the file.
  SharedInputPlace _place = ScopedReaderContext::HereShared();
};
