// A model stand-in for unit tests of processes and HRUs: a settable list of
// state variables, options, soil and aquifer layer counts, and canned fluxes
// and averages. While it lives it is the processes' model.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/VegetationClass.h"
#include "support/ClassProtocols.h"

class FakeModel : public CModelABC {
 public:
  // The stores every model starts with (SURFACE_WATER, ATMOSPHERE,
  // ATMOS_PRECIP, PONDED_WATER), then SOIL[0] to SOIL[nSoilLayers - 1]; a
  // time step of 1 d. Becomes CHydroProcessABC::pModel until destroyed.
  explicit FakeModel(int nSoilLayers = 1);
  ~FakeModel() override;
  FakeModel(const FakeModel &) = delete;
  FakeModel &operator=(const FakeModel &) = delete;

  // Replaces the whole list; layer -1 is stored as 0. Counts are untouched.
  void SetStateVars(const std::vector<std::pair<sv_type, int>> &svs);
  // Appends (type, layer) unless held already; gives its index either way.
  int AddStateVar(sv_type type, int layer = -1);
  void SetNumSoilLayers(int n) { _nSoilLayers = n; }
  void SetNumAquiferLayers(int n) { _nAquiferLayers = n; }
  void SetLakeStorageIndex(int i) { _lakeIndex = i; }
  void SetAvgStateVar(int i, double value) { _avg[i] = value; }
  void SetFlux(int k, int js, double rate) { _fluxByColumn[{k, js}] = rate; }
  void SetFlux(int k, int iFrom, int iTo, double rate) { _fluxByStores[std::make_tuple(k, iFrom, iTo)] = rate; }
  optStruct &GetOptions() { return _options; }

  int GetNumStateVars() const override { return static_cast<int>(_svs.size()); }
  sv_type GetStateVarType(int i) const override;  // UNRECOGNIZED_SVTYPE out of range
  int GetStateVarIndex(sv_type type) const override { return GetStateVarIndex(type, 0); }
  int GetStateVarIndex(sv_type type, int layer) const override;
  int GetStateVarLayer(int i) const override;  // -1 out of range
  double GetFlux(int k, int iFrom, int iTo, const optStruct &Options) const override;  // 0 unless set
  double GetFlux(int k, int js, const optStruct &Options) const override;              // 0 unless set
  int GetNumSoilLayers() const override { return _nSoilLayers; }
  int GetNumAquiferLayers() const override { return _nAquiferLayers; }
  double GetAvgStateVar(int i) const override;  // 0 unless set
  bool StateVarExists(sv_type type) const override;
  int GetLakeStorageIndex() const override { return _lakeIndex; }
  const optStruct *GetOptStruct() const override { return &_options; }
  int GetNumHRUs() const override { return 0; }  // HRUs made on it are not its own
  CHydroUnit *GetHydroUnit(int) const override { return nullptr; }

 private:
  std::vector<std::pair<sv_type, int>> _svs;
  int _nSoilLayers;
  int _nAquiferLayers = 0;
  int _lakeIndex = 0;
  optStruct _options;
  std::map<int, double> _avg;
  std::map<std::pair<int, int>, double> _fluxByColumn;
  std::map<std::tuple<int, int, int>, double> _fluxByStores;
  const CModelABC *_pPrevious;  // the processes' model before this one; borrowed
};

// One soil class (POROSITY 0.4, no stones), a profile of nLayers horizons of
// it, one vegetation and one land-use class, all completed from their start
// values; HRUs of any kind on a model built from them. The class registries
// are emptied when it goes, so create it after the output directory (the
// completion may warn) and destroy the HRUs first.
// Defined inline so that FakeModel alone never needs CHydroUnit at link time.
class FakeHRUClasses {
 public:
  explicit FakeHRUClasses(int nLayers = 1, double thickness = 0.5 /* m */) {
    // POROSITY is required, as the reader marks it with the options' start values.
    CSoilClass *soil = MakeSoilClass("FAKE_SOIL", {"POROSITY"}, {}, {{"POROSITY", 0.4}, {"STONE_FRAC", 0.0}});
    _profile = new CSoilProfile("FAKE_PROFILE");
    for (int m = 0; m < nLayers; m++) {
      _profile->AddHorizon(thickness, soil);
    }
    _veg = MakeVegClass("FAKE_VEG");
    _landUse = MakeLandUseClass("FAKE_LU");
  }
  ~FakeHRUClasses() {
    CSoilProfile::DestroyAllSoilProfiles();
    CSoilClass::DestroyAllSoilClasses();
    CVegetationClass::DestroyAllVegClasses();
    CLandUseClass::DestroyAllLUClasses();
  }
  FakeHRUClasses(const FakeHRUClasses &) = delete;
  FakeHRUClasses &operator=(const FakeHRUClasses &) = delete;

  // An HRU of 1 km2 at 45 N, 80 W, flat, sub-basin 0, every state 0.
  std::unique_ptr<CHydroUnit> MakeHRU(const CModelABC &model, HRU_type type = HRU_STANDARD, int ID = 1,
                                      int global_index = 0) const {
    return std::make_unique<CHydroUnit>(&model, ID, global_index, 1.0, 0, 100.0, 45.0, -80.0, 0.0, 0.0, type,
                                        _profile, _veg, nullptr, nullptr, _landUse);
  }

 private:
  CSoilProfile *_profile;    // borrowed from the registry
  CVegetationClass *_veg;    // borrowed from the registry
  CLandUseClass *_landUse;   // borrowed from the registry
};
