// Model initialisation, once per run, and the bookkeeping around each step.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "model/StepIndex.h"
#include "output/CustomOutput.h"
#include "properties/CanopyOfDay.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/TerrainClass.h"
#include "properties/TransientParam.h"
#include "properties/VegetationClass.h"
#include "routing/SubBasin.h"
#include "transport/TransportModel.h"

namespace {
void Progress(const optStruct &Options, const char *line) {
  if (!Options.silent_mode) { std::cout << line << std::endl; }
}

template <class Table>
void AllocateTable(Table &table, size_t rows, size_t columns, const char *message) {
  try {
    table.assign(rows, typename Table::value_type(columns));
  } catch (const std::bad_alloc &) { ExitGracefully(message, EXIT_NO_MEMORY); }
}

void AllocateTable(BalanceTable &table, size_t rows, size_t columns, const char *message) {
  try {
    table.assign(rows, columns);
  } catch (const std::bad_alloc &) { ExitGracefully(message, EXIT_NO_MEMORY); }
}

template <class T>
void AllocateBlock(std::vector<T> &block, size_t n, const T &value, const char *message) {
  try {
    block.assign(n, value);
  } catch (const std::bad_alloc &) { ExitGracefully(message, EXIT_NO_MEMORY); }
}

// The UTM zone of the area-weighted mean longitude of the HRU centroids.
int WatershedUTMZone(const CModel &model) {
  double sum_lon = 0.0, sum_area = 0.0, sum_plain = 0.0;
  for (int k = 0; k < model.GetNumHRUs(); k++) {
    const CHydroUnit *pHRU = model.GetHydroUnit(k);
    sum_lon += pHRU->GetCentroid().longitude * pHRU->GetArea();
    sum_area += pHRU->GetArea();
    sum_plain += pHRU->GetCentroid().longitude;
  }
  // Without positive areas (a fault reported when the basin areas are summed)
  // the plain mean keeps the zone defined.
  const double lambda = sum_area > 0.0 ? sum_lon / sum_area : sum_plain / model.GetNumHRUs();
  return static_cast<int>(std::floor((180.0 + lambda) / 6.0)) + 1;
}

// The position of the first object whose ID an earlier one has, -1 when
// every ID is unique: the model's index by ID keeps the first of each, so
// a later one is found at another position. (A hundred thousand HRUs
// compared pairwise take minutes.)
template <class Object, class Key>
int FirstRepeatedID(const std::vector<std::unique_ptr<Object>> &objects, const CFirstPositions<Key> &first) {
  for (size_t i = 0; i < objects.size(); i++) {
    if (first.Find(objects[i]->GetID()) != static_cast<int>(i)) { return static_cast<int>(i); }
  }
  return -1;
}
}  // namespace

void CModel::Initialize(const optStruct &Options) {
  // Structure; the first failing check names the fault.
  ExitGracefullyIf(_aBasins.empty(), "CModel::Initialize: Must have at least one SubBasin", EXIT_BAD_INPUT);
  ExitGracefullyIf(_aHRUs.empty(), "CModel::Initialize: Must have at least one hydrologic unit",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(_aGauges.empty(),
                   "CModel::Initialize: Must have at least one meteorological gauge station", EXIT_BAD_INPUT);
  ExitGracefullyIf(_aProcesses.empty(),
                   "CModel::Initialize: must have at least one hydrological process included in model",
                   EXIT_BAD_INPUT);
  const int basin = FirstRepeatedID(_aBasins, _basinPositions);
  if (basin >= 0) {
    ExitGracefully("CModel::Initialize: non-unique basin identifier found: two sub-basins have ID " +
                       std::to_string(_aBasins[basin]->GetID()),
                   EXIT_BAD_INPUT);
  }
  const int HRU = FirstRepeatedID(_aHRUs, _HRUPositions);
  if (HRU >= 0) {
    ExitGracefully("CModel::Initialize: non-unique HRU identifier found: two HRUs have ID " +
                       std::to_string(_aHRUs[HRU]->GetID()),
                   EXIT_BAD_INPUT);
  }

  // An HRU sized its state array from the state variables that existed
  // when it was built; every step reads and writes all of them.
  for (const std::unique_ptr<CHydroUnit> &pHRU : _aHRUs) {
    ExitGracefullyIf(pHRU->GetNumStateVarSlots() != GetNumStateVars(),
                     "CModel::Initialize: HRU " + std::to_string(pHRU->GetID()) + " holds " +
                         std::to_string(pHRU->GetNumStateVarSlots()) + " state variables, the model " +
                         std::to_string(GetNumStateVars()),
                     EXIT_BAD_INPUT);
  }

  if (_nSnowLayers == 0 && StateVarExists(SNOW)) { _nSnowLayers = 1; }

  // The reader has initialised the precipitation process already. A
  // process may set its connections in Initialize, so count them afterwards.
  _nTotalConnections = 0;
  // Messages of these checks name the command that made the object checked.
  for (const std::unique_ptr<CHydroProcessABC> &pProc : _aProcesses) {
    const ScopedCommandPlace at(pProc->GetInputPlace());
    if (pProc->GetProcessType() != PRECIPITATION) { pProc->Initialize(); }
    _nTotalConnections += pProc->GetNumConnections();
  }

  // Balance tables and running totals.
  AllocateTable(aCumulativeBal, _aHRUs.size(), _nTotalConnections, "CModel::Initialize (aCumulativeBal)");
  AllocateTable(aFlowBal, _aHRUs.size(), _nTotalConnections, "CModel::Initialize (aFlowBal)");
  _cumulInput = 0.0;
  _cumulOutflow = 0.0;
  _cumulEnergyGain = 0.0;
  _cumulEnergyLoss = 0.0;

  // Locations in the model's UTM zone, then the series on the model's steps.
  _UTMZone = WatershedUTMZone(*this);
  for (const std::unique_ptr<CHydroUnit> &pHRU : _aHRUs) {
    const InputPlace place = pHRU->GetInputPlace();
    const ScopedCommandPlace at(place);
    pHRU->Initialize(_UTMZone);
  }
  BindHRUStorage();
  InitializeGauges(Options);
  for (const std::unique_ptr<CTransientParam> &pTP : _aTransientParams) { pTP->Initialize(Options); }

  Progress(Options, "  Generating Gauge Interpolation Weights...");
  GenerateGaugeWeights(Options);

  Progress(Options, "  Calculating basin & watershed areas...");
  _watershedArea = 0.0;
  for (const std::unique_ptr<CSubBasin> &pBasin : _aBasins) {
    _watershedArea += pBasin->CalculateBasinArea();
  }
  // Every watershed average divides by it; refused before any file is written.
  ExitGracefullyIf(!(_watershedArea > 0.0), "CModel::Initialize: the watershed has no area", EXIT_BAD_INPUT);

  Progress(Options, "  Calculating routing network topology...");
  InitializeRoutingNetwork();

  Progress(Options, "  Initializing Basins, calculating watershed area, setting initial flow conditions...");
  InitializeBasinFlows(Options);

  Progress(Options, "  Calculating initial system water storage...");
  _initialWaterStorage = 0.0;
  for (int i = 0; i < GetNumStateVars(); i++) {
    if (CStateVariable::IsWaterStorage(_aStateVarTypes[i])) { _initialWaterStorage += GetAvgStateVar(i); }
  }
  _initialWaterStorage += GetTotalChannelStorage() + GetTotalRivuletStorage();

  if (_pTransportModel->GetNumConstituents() > 0) {
    Progress(Options, "  Initializing Transport Model...");
    _pTransportModel->Initialize();
  }

  // Which process applies where is decided once, here.
  AllocateTable(_aShouldApplyProcess, _aProcesses.size(), _aHRUs.size(),
                "CModel::Initialize (_aShouldApplyProcess)");
  for (size_t j = 0; j < _aProcesses.size(); j++) {
    const ScopedCommandPlace at(_aProcesses[j]->GetInputPlace());
    for (size_t k = 0; k < _aHRUs.size(); k++) {
      _aShouldApplyProcess[j][k] = _aProcesses[j]->ShouldApply(_aHRUs[k].get());
    }
  }

  for (const std::unique_ptr<CCustomOutput> &pCO : _aCustomOutputs) { pCO->InitializeCustomOutput(Options); }
  // Before the headers: observations and weights that cannot be paired are
  // refused before any output file is opened.
  InitializeObservations(Options);

  Progress(Options, "  Writing Output File Headers...");
  WriteOutputFileHeaders(Options);

  std::sort(_aOutputTimes.begin(), _aOutputTimes.end());

  _nInitializations++;

  ExitGracefullyIf(
      GetNumGauges() < 2 && Options.orocorr_temp == OROCORR_UBCWM2,
      "CModel::Initialize: at least 2 gauges necessary to use :OroTempCorrect method OROCORR_UBCWM2",
      EXIT_BAD_INPUT);
}

// The solver reads the HRUs' states from one block, row after row, without
// touching the HRU objects; the capacities that only class parameters change
// are kept beside them. The forcing records lie in one block too: the
// forcing update writes them, and the solver and the outputs read them, in
// one pass each over all HRUs.
void CModel::BindHRUStorage() {
  const size_t nSV = static_cast<size_t>(GetNumStateVars());
  std::vector<double> states;
  AllocateBlock(states, _aHRUs.size() * nSV, 0.0, "CModel::Initialize (HRU states)");
  AllocateBlock(_aCapacities, _aHRUs.size() * nSV, 0.0, "CModel::Initialize (HRU capacities)");
  std::vector<force_struct> forcings;
  AllocateBlock(forcings, _aHRUs.size(), force_struct{}, "CModel::Initialize (HRU forcings)");
  for (size_t k = 0; k < _aHRUs.size(); k++) {
    _aHRUs[k]->BindForcingStorage(&forcings[k]);  // copies the record held so far
    _aHRUs[k]->BindStateStorage(states.data() + k * nSV);
    _aHRUs[k]->SetCapacityCache(nullptr);
    for (size_t i = 0; i < nSV; i++) {
      // A store the HRU cannot hold is the fault of the command that added it.
      const ScopedCommandPlace at(_aStateVarPlaces[i]);
      _aCapacities[k * nSV + i] = _aHRUs[k]->FixedStateVarMax(static_cast<int>(i));
    }
    _aHRUs[k]->SetCapacityCache(_aCapacities.data() + k * nSV);
  }
  _aHRUStates.swap(states);  // the rows of an earlier initialisation go only now
  _aHRUForcings.swap(forcings);
  _aHRUAreas.clear();
  for (const std::unique_ptr<CHydroUnit> &pHRU : _aHRUs) { _aHRUAreas.push_back(pHRU->GetArea()); }
}

void CModel::RefreshCapacities(class_type owner) {
  const sv_type reads = owner == CLASS_SOIL ? SOIL : owner == CLASS_LANDUSE ? DEPRESSION : UNRECOGNIZED_SVTYPE;
  if (reads == UNRECOGNIZED_SVTYPE || _aCapacities.empty()) { return; }
  const size_t nSV = static_cast<size_t>(GetNumStateVars());
  for (size_t k = 0; k < _aHRUs.size(); k++) {
    for (size_t i = 0; i < nSV; i++) {
      if (_aStateVarTypes[i] == reads) {
        _aCapacities[k * nSV + i] = _aHRUs[k]->FixedStateVarMax(static_cast<int>(i));
      }
    }
  }
}

void CModel::UpdateTransientParams(const optStruct &Options, const time_struct &tt) {
  const int n = GetStepIndex(tt.model_time, Options.timestep);
  bool soil_changed = false, land_use_changed = false;
  for (const std::unique_ptr<CTransientParam> &pTP : _aTransientParams) {
    const std::string name = pTP->GetParameterName();
    const std::string class_name = pTP->GetParameterClass();
    const double v = pTP->GetTimeSeries()->GetSampledValue(n);
    // Initialisation has checked the classes; this guards a class destroyed since.
    auto require = [&](bool found) {
      if (!found) {
        ExitGracefully("CModel::UpdateTransientParams: no class " + class_name + " for parameter " + name,
                       EXIT_RUNTIME_FAULT);
      }
    };
    switch (pTP->GetParameterClassType()) {
      case CLASS_SOIL: {
        CSoilClass *pClass = CSoilClass::StringToSoilClass(class_name);
        require(pClass != nullptr);
        pClass->SetSoilProperty(name, v);
        soil_changed = true;
        break;
      }
      case CLASS_VEGETATION: {
        CVegetationClass *pClass = CVegetationClass::StringToVegClass(class_name);
        require(pClass != nullptr);
        pClass->SetVegetationProperty(name, v);
        break;
      }
      case CLASS_LANDUSE: {
        CLandUseClass *pClass = CLandUseClass::StringToLUClass(class_name);
        require(pClass != nullptr);
        pClass->SetSurfaceProperty(name, v);
        land_use_changed = true;
        break;
      }
      case CLASS_TERRAIN: {
        CTerrainClass *pClass = CTerrainClass::StringToTerrainClass(class_name);
        require(pClass != nullptr);
        pClass->SetTerrainProperty(name, v);
        break;
      }
      case CLASS_GLOBAL: CGlobalParams::SetGlobalProperty(name, v); break;
      default:
        ExitGracefully("CModel::UpdateTransientParams: bad parameter class for parameter " + name,
                       EXIT_RUNTIME_FAULT);
        break;
    }
  }
  if (soil_changed) { RefreshCapacities(CLASS_SOIL); }
  if (land_use_changed) { RefreshCapacities(CLASS_LANDUSE); }
}

// What each HRU would derive itself: the values of its two classes and the
// date once per group and day, which its record takes when read, and the
// conductances, which follow the forcings, every step, but only when an
// estimate reads them.
void CModel::RecalculateHRUDerivedParams(const optStruct &Options, const time_struct &tt) {
  if (_pCanopy == nullptr || _pCanopy->NumHRUs() != _aHRUs.size()) {
    _pCanopy = std::make_unique<CCanopyOfDay>();
    _pCanopy->Group(_aHRUs);
    for (size_t k = 0; k < _aHRUs.size(); k++) {
      _aHRUs[k]->ShareDailyCanopyParams(_pCanopy->Of(static_cast<int>(k)));
    }
  }
  _pCanopy->Update(tt, Options);
  if (CVegetationClass::ConductanceIsRead(Options)) {
    for (const std::unique_ptr<CHydroUnit> &pHRU : _aHRUs) { pHRU->RecalculateConductances(); }
  }
}

void CModel::IncrementCumulInput(const optStruct &Options, const time_struct &tt) {
  const double tstep = Options.timestep;
  _cumulInput += GetAveragePrecip() * tstep;
  for (const std::unique_ptr<CSubBasin> &pBasin : _aBasins) {
    _cumulInput +=
        pBasin->GetIntegratedSpecInflow(tt.model_time, tstep) / (M2_PER_KM2 * _watershedArea) * MM_PER_METER;
  }
  _pTransportModel->IncrementCumulInput(Options, tt);
}

// The volumes of all outlets are spread over the whole watershed, so the
// total compares with the cumulative input however many outlets there are.
// Water that reservoirs evaporate or extract leaves the watershed too.
void CModel::IncrementCumOutflow(const optStruct &Options) {
  ExitGracefullyIf(_aBasinOrder.size() != _aBasins.size(),
                   "CModel::IncrementCumOutflow: the model must be initialized first", EXIT_RUNTIME_FAULT);
  double volume = 0.0;  // m3
  for (size_t p = 0; p < _aBasins.size(); p++) {
    if (_aBasinOrder[p] == 0) { volume += _aBasins[p]->GetIntegratedOutflow(Options.timestep); }
    volume += _aBasins[p]->GetReservoirLosses();
  }
  _cumulOutflow += volume / (M2_PER_KM2 * _watershedArea) * MM_PER_METER;
  _pTransportModel->IncrementCumulOutput(Options);
}
