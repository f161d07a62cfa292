/*
 * Builds up a watershed model piece by piece and answers questions about it. Construction fills a
 * table that maps a type and layer to a position, and later additions of stores go through the
 * same registration step, so positions follow the order of arrival. State variables must come
 * before the HRUs, which size their arrays by them, and before the processes whose connections
 * refer to them. Objects handed in as raw pointers are owned from then on and kept in arrival
 * order, which is the order the look-ups scan. The averages and totals read the HRUs and
 * sub-basins afresh on each call and scale by the stored watershed area.
 */
#include "model/Model.h"

#include <cstddef>
#include <string>

#include "forcing/ForcingWorkspace.h"
#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "forcing/TimeSeriesABC.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "model/HRUGroup.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/MassBalanceWorkspace.h"
#include "output/CustomOutput.h"
#include "output/Diagnostic.h"
#include "output/Observations.h"
#include "output/OutputState.h"
#include "properties/AquiferStack.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/TerrainClass.h"
#include "properties/TransientParam.h"
#include "properties/VegetationClass.h"
#include "routing/ChannelXSect.h"
#include "routing/SubBasin.h"
#include "transport/TransportModel.h"

namespace {
// A single-layer variable (-1) lives in column 0 of its type's row.
inline int LayerColumn(int layer) { return layer < 0 ? 0 : layer; }

// The area-weighted average over the watershed of one value of every HRU.
template <class Value>
double AreaWeightedAverage(const std::vector<std::unique_ptr<CHydroUnit>> &HRUs, double watershed_area,
                           Value value_of) {
  // The divisor is passed in, not summed here, so the result is a true average only if
  // watershed_area equals the sum of the HRU areas in the same unit. Areas of 2 and 3 km2 with
  // values 10 and 20 give (20 + 60) / 5 = 16.
  double sum = 0.0;
  for (const auto &pHRU : HRUs) {
    sum += value_of(*pHRU) * pHRU->GetArea();
  }
  return sum / watershed_area;
}

// A storage of every sub-basin (m3) as a depth over the watershed (mm).
template <class Storage>
double WatershedDepth(const std::vector<std::unique_ptr<CSubBasin>> &basins, double watershed_area,
                      Storage storage_of) {
  double sum = 0.0;  // m3
  for (const auto &pSB : basins) {
    sum += storage_of(*pSB);
  }
  // The area is in km2, so it is turned into m2 first, and the depth in metres into mm: 5000 m3
  // over 10 km2 is 5000 / 10,000,000 m = 0.0005 m, or 0.5 mm.
  return sum / (M2_PER_KM2 * watershed_area) * MM_PER_METER;
}

int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }
}  // namespace

// ---- construction and destruction -------------------------------------------

CModel::CModel(soil_model SM, int nsoillayers, const optStruct &Options) : _pOptions(&Options) {
  ExitGracefullyIf(nsoillayers < 1,
                   "CModel constructor::improper number of soil layers. SoilModel not specified?",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(nsoillayers > MAX_SOILLAYERS,
                   "CModel constructor::improper number of soil layers. No more than " +
                       std::to_string(MAX_SOILLAYERS) + " soil layers are allowed",
                   EXIT_BAD_INPUT);

  // Must run before the first registration: the array has no initialiser, and 0 is a valid
  // position, so only -1 can mark an absent store.
  for (auto &row : _aStateVarIndex) {
    for (int &cell : row) {
      cell = -1;
    }
  }

  _nSoilLayers = nsoillayers;
  // These four take positions 0 to 3 in this order, and the soil or lumped store follows from 4
  // on. With three soil layers the model starts with seven state variables, SOIL layer 2 being at
  // position 6.
  RegisterStateVariable(SURFACE_WATER, -1);
  RegisterStateVariable(ATMOSPHERE, -1);
  RegisterStateVariable(ATMOS_PRECIP, -1);
  RegisterStateVariable(PONDED_WATER, -1);
  if (SM == SOIL_LUMPED) {
    RegisterStateVariable(LUMPED_LANDFORM, -1);
  } else {
    for (int m = 0; m < nsoillayers; m++) {
      RegisterStateVariable(SOIL, m);
    }
  }

  // Position 0 is SURFACE_WATER, registered first above, so lake storage is the surface water
  // until SetLakeStorage names another store.
  _lakeStorageIndex = 0;
  CHydroProcessABC::SetModel(this);
  _UTMZone = -1;
  _nextOutputTime = 0;
  _pTransportModel = std::make_unique<CTransportModel>(this);
}

// Tears down in a chosen order instead of leaving it to the reverse order of the member
// declarations.
CModel::~CModel() {
  // Comes first, while the custom outputs, diagnostics and other members still exist.
  CloseOutputStreams();

  _aBasins.clear();
  _aHRUs.clear();
  _aGauges.clear();
  _aProcesses.clear();
  _aCustomOutputs.clear();
  _aObservations.clear();
  _aModelledSeries.clear();
  _aObservationWeights.clear();
  _aDiagnostics.clear();

  aCumulativeBal.clear();
  aFlowBal.clear();
  _aGaugeWeights.clear();
  _aShouldApplyProcess.clear();
  _pWorkspace.reset();

  _aHRUGroups.clear();  // after the HRUs: a group only borrows its members
  _aTransientParams.clear();

  _aStateVarTypes.clear();
  _aStateVarLayers.clear();
  _aStateVarLayerCount.clear();
  _aBasinOrder.clear();
  _aOrderedBasins.clear();
  _aDownstreamBasin.clear();
  _aOutputTimes.clear();
  _aObservationCursor.clear();

  // These tables belong to the classes, not to this object, so clearing the members does not empty
  // them. They go after the HRUs and sub-basins, so that nothing owned by the model outlives a
  // property class it may refer to.
  CSoilClass::DestroyAllSoilClasses();
  CVegetationClass::DestroyAllVegClasses();
  CLandUseClass::DestroyAllLUClasses();
  CTerrainClass::DestroyAllTerrainClasses();
  CSoilProfile::DestroyAllSoilProfiles();
  CAquiferStack::DestroyAllAqStacks();
  CChannelXSect::DestroyAllChannelXSections();

  _pTransportModel.reset();

  // So that a later model can be created in the same process.
  CHydroProcessABC::ClearModel(this);
}

// ---- the state-variable table -----------------------------------------------

// The unrecognised type is what a reader gets for a word that names no
// store: it is never a model store, so it is absent rather than a fault.
int CModel::OutsideStateVarTable(sv_type type, int layer) const {
  if (type == UNRECOGNIZED_SVTYPE) {
    return -1;
  }
  // The cast turns a negative type into a very large number, so one comparison catches both ends
  // of the range.
  if (static_cast<unsigned>(type) >= static_cast<unsigned>(NUM_SV_TYPES)) {
    ExitGracefully(
        "CModel::GetStateVarIndex: bad type specified (" + std::to_string(static_cast<int>(type)) + ")",
        EXIT_RUNTIME_FAULT);
  } else {
    // The inline look-ups call this only when the type or the layer is out of range, so with a
    // good type the layer must be at fault. The one-argument look-up passes layer 0 and never gets
    // here.
    ExitGracefully("CModel::GetStateVarIndex: bad layer index specified (" + std::to_string(layer) + ")",
                   EXIT_RUNTIME_FAULT);
  }
  return -1;
}

// Appends one store to the parallel lists and records its position in the table. It checks
// nothing: the caller must ensure that type and layer are in range and that the cell is still
// free, or the earlier store could no longer be found by look-up.
void CModel::RegisterStateVariable(sv_type typ, int layer) {
  // Counts the variables of this type already present, which becomes the new one's layer count:
  // SOIL layers 0, 1 and 2 added in turn get 0, 1 and 2.
  int same_type = 0;
  for (sv_type t : _aStateVarTypes) {
    same_type += t == typ ? 1 : 0;
  }
  // The size before the push is the position the new entry will take, so this line must stay ahead
  // of the push_back calls.
  _aStateVarIndex[typ][LayerColumn(layer)] = static_cast<int>(_aStateVarTypes.size());
  _aStateVarTypes.push_back(typ);
  _aStateVarLayers.push_back(layer);
  _aStateVarLayerCount.push_back(same_type);
}

// Adds the stores named by two parallel arrays of nSV entries each. Entries are handled one at a
// time, so a pair repeated within the same call is registered once.
void CModel::AddStateVariables(const sv_type *aSV, const int *aLev, int nSV) {
  for (int i = 0; i < nSV; i++) {
    ExitGracefullyIf(static_cast<unsigned>(aSV[i]) >= static_cast<unsigned>(NUM_SV_TYPES),
                     "CModel::AddStateVariables: bad type specified", EXIT_RUNTIME_FAULT);
    // Both values index a fixed-size array directly below, so they are checked before the first
    // read. Layer -1 is allowed and shares column 0.
    ExitGracefullyIf(aLev[i] < -1 || aLev[i] >= MAX_SV_LAYERS,
                     "CModel::AddStateVariables: bad layer index specified", EXIT_RUNTIME_FAULT);
    // (type, -1) and (type, 0) name the same store.
    if (_aStateVarIndex[aSV[i]][LayerColumn(aLev[i])] != -1) {
      // Skipping here, ahead of the two checks below, lets a store that already exists be
      // requested again even when the table is full or HRUs are present.
      continue;
    }
    ExitGracefullyIf(GetNumStateVars() >= MAX_STATE_VARS,
                     "CModel::AddStateVariables: exceeded maximum number of state variables in model",
                     EXIT_RUNTIME_FAULT);
    // Each HRU sized its state array when it was built.
    ExitGracefullyIf(!_aHRUs.empty(),
                     "CModel::AddStateVariables: state variables cannot be added once HRUs exist",
                     EXIT_BAD_INPUT);
    RegisterStateVariable(aSV[i], aLev[i]);
  }
}

void CModel::AddAquiferStateVars(int nLayers) {
  // A negative count must be stopped before the vectors are made, because the cast to size_t would
  // turn it into a huge length.
  ExitGracefullyIf(nLayers < 0, "CModel::AddAquiferStateVars: cannot set negative number of aquifer layers",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(nLayers > MAX_AQUIFER_LAYERS,
                   "CModel::AddAquiferStateVars: no more than " + std::to_string(MAX_AQUIFER_LAYERS) +
                       " aquifer layers are allowed",
                   EXIT_BAD_INPUT);
  _nAquiferLayers = nLayers;
  std::vector<sv_type> types(static_cast<size_t>(nLayers), GROUNDWATER);
  std::vector<int> layers(static_cast<size_t>(nLayers));
  for (int m = 0; m < nLayers; m++) {
    layers[m] = m;
  }
  // A count of 0 passes empty lists and adds nothing. Layers that are already registered are
  // skipped there.
  AddStateVariables(types.data(), layers.data(), nLayers);
}

void CModel::SetNumSnowLayers(int nLayers) {
  ExitGracefullyIf(nLayers < 0, "CModel::SetNumSnowLayers: cannot set negative number of snow layers",
                   EXIT_BAD_INPUT);
  // Checked before the lists are made: a count read from a file may ask for any size.
  ExitGracefullyIf(
      nLayers > MAX_SV_LAYERS,
      "CModel::SetNumSnowLayers: no more than " + std::to_string(MAX_SV_LAYERS) + " snow layers are allowed",
      EXIT_BAD_INPUT);
  // One entry per layer, numbered from 0, so a count of 3 asks for SNOW layers 0, 1 and 2.
  std::vector<sv_type> types(static_cast<size_t>(nLayers), SNOW);
  std::vector<int> layers(static_cast<size_t>(nLayers));
  for (int m = 0; m < nLayers; m++) {
    layers[m] = m;
  }
  AddStateVariables(types.data(), layers.data(), nLayers);
}

// The store must already be registered. An absent store and the unrecognised type both come back
// as -1 and stop the run here, while a type or layer outside the table is stopped inside the
// look-up.
void CModel::SetLakeStorage(sv_type type, int layer) {
  _lakeStorageIndex = GetStateVarIndex(type, layer);
  ExitGracefullyIf(_lakeStorageIndex == -1, "CModel::SetLakeStorage: non-existent state variable",
                   EXIT_BAD_INPUT);
}

void CModel::SetAggregatedVariable(sv_type SV, int lev, const std::string &group_name) {
  const int i = GetStateVarIndex(SV, lev);
  ExitGracefullyIf(i == -1, "CModel::SetAggregatedVariable: non-existent state variable", EXIT_BAD_INPUT);
  // The scan does not end at the first match, so each group of that name aggregates the variable.
  // Only groups added before this call are seen, and a name that matches none changes nothing.
  for (const auto &group : _aHRUGroups) {
    if (group->GetName() == group_name) {
      group->SetAsAggregator(i);
    }
  }
}

void CModel::AddModelOutputTime(const time_struct &tt_out, const optStruct &Options) {
  // Starts from the difference in day of year, then corrects by whole years. From day 100 of 2001
  // to day 10 of 2003 this is 10 - 100 = -90, plus 365 for 2001 and 365 for 2002, giving 640 days.
  double t = tt_out.julian_day - Options.julian_start_day;
  for (int yr = Options.julian_start_year; yr < tt_out.year; yr++) {
    t += DaysInYear(yr);
  }
  // At most one of the two loops runs. This one handles an output year before the start year: from
  // day 10 of 2001 back to day 360 of 2000 gives 350 - 366 = -16, which the next test rejects.
  for (int yr = tt_out.year; yr < Options.julian_start_year; yr++) {
    t -= DaysInYear(yr);
  }

  // A time exactly at the start (0) or exactly at the end (the duration) passes both tests without
  // a message.
  if (t < 0.0) {
    ExitGracefully("AddModelOutputTime: Cannot have model output time prior to start of simulation",
                   EXIT_BAD_INPUT_NOTED);
  } else if (t > Options.duration) {
    WriteWarning(
        "AddModelOutputTime: model output time specified after end of simulation. It will be ignored",
        Options.noisy_mode);
  }
  _aOutputTimes.push_back(t);
}

// ---- accessors by position ------------------------------------------------

process_type CModel::GetProcessType(int j) const { return _aProcesses[j]->GetProcessType(); }

int CModel::GetNumConnections(int j) const { return _aProcesses[j]->GetNumConnections(); }

// ---- look-ups ---------------------------------------------------------------

CHydroUnit *CModel::GetHRUByID(int HRUID) const {
  // A linear scan in order of addition, so if two HRUs shared an ID the first one added would be
  // returned.
  for (const auto &pHRU : _aHRUs) {
    if (pHRU->GetID() == HRUID) {
      return pHRU.get();
    }
  }
  return nullptr;
}

CSubBasin *CModel::GetSubBasinByID(long SBID) const {
  const int p = GetSubBasinIndex(SBID);
  // Both negative results become null here; a caller that must tell an outlet from an unknown ID
  // needs GetSubBasinIndex.
  return p < 0 ? nullptr : _aBasins[p].get();
}

int CModel::GetSubBasinIndex(long SBID) const {
  if (SBID < 0) {
    return -1;
  }  // a negative downstream ID marks an outlet
  for (size_t p = 0; p < _aBasins.size(); p++) {
    if (_aBasins[p]->GetID() == SBID) {
      return static_cast<int>(p);
    }
  }
  // Kept apart from -1 so that a downstream ID naming no sub-basin is not mistaken for an outlet.
  return -2;
}

CHRUGroup *CModel::GetHRUGroup(const std::string &name) const {
  for (const auto &group : _aHRUGroups) {
    if (group->GetName() == name) {
      return group.get();
    }
  }
  return nullptr;
}

int CModel::GetGaugeIndexFromName(const std::string &name) const {
  for (size_t g = 0; g < _aGauges.size(); g++) {
    if (_aGauges[g]->GetName() == name) {
      return static_cast<int>(g);
    }
  }
  return -1;
}

// ---- registration -----------------------------------------------------------

void CModel::AddHRU(CHydroUnit *pHRU) {
  ExitGracefullyIf(pHRU == nullptr, "CModel::AddHRU: adding NULL HRU", EXIT_BAD_INPUT);
  _aHRUs.emplace_back(pHRU);
}

void CModel::AddHRUGroup(CHRUGroup *pHRUGroup) {
  ExitGracefullyIf(pHRUGroup == nullptr, "CModel::AddHRUGroup: adding NULL HRU Group", EXIT_BAD_INPUT);
  _aHRUGroups.emplace_back(pHRUGroup);
}

void CModel::AddSubBasin(CSubBasin *pSB) {
  ExitGracefullyIf(pSB == nullptr, "CModel::AddSubBasin: adding NULL SubBasin", EXIT_BAD_INPUT);
  _aBasins.emplace_back(pSB);
}

void CModel::AddGauge(CGauge *pGage) {
  ExitGracefullyIf(pGage == nullptr, "CModel::AddGauge: adding NULL Gauge", EXIT_BAD_INPUT);
  _aGauges.emplace_back(pGage);  // owned before the check, so a stop leaves nothing adrift
  // Tested after the gauge was added, hence the strict comparison: exactly MAX_GAUGES gauges are
  // accepted and one more stops the run.
  ExitGracefullyIf(GetNumGauges() > MAX_GAUGES,
                   "CModel::AddGauge: no more than " + std::to_string(MAX_GAUGES) + " gauges are allowed",
                   EXIT_BAD_INPUT);
}

void CModel::AddTransientParameter(CTransientParam *pTP) {
  ExitGracefullyIf(pTP == nullptr, "CModel::AddTransientParameter: adding NULL transient parameter",
                   EXIT_BAD_INPUT);
  _aTransientParams.emplace_back(pTP);
}

void CModel::AddObservedTimeSeries(CTimeSeriesABC *pTS) {
  ExitGracefullyIf(pTS == nullptr, "CModel::AddObservedTimeSeries: adding NULL observation time series",
                   EXIT_BAD_INPUT);
  _aObservations.emplace_back(pTS);
}

void CModel::AddObservedWeightsTS(CTimeSeriesABC *pTS) {
  ExitGracefullyIf(pTS == nullptr, "CModel::AddObservedWeightsTS: adding NULL observed weights time series",
                   EXIT_BAD_INPUT);
  _aObservationWeights.emplace_back(pTS);
}

void CModel::AddDiagnostic(CDiagnostic *pDiag) {
  ExitGracefullyIf(pDiag == nullptr, "CModel::AddDiagnostic: adding NULL diagnostic", EXIT_BAD_INPUT);
  _aDiagnostics.emplace_back(pDiag);
}

void CModel::AddCustomOutput(CCustomOutput *pCO) {
  ExitGracefullyIf(pCO == nullptr, "CModel::AddCustomOutput: adding NULL custom output", EXIT_BAD_INPUT);
  _aCustomOutputs.emplace_back(pCO);
}

// Accepts a process only if both ends of each of its connections are existing state variables, so
// those must be registered first.
void CModel::AddProcess(CHydroProcessABC *pHP) {
  ExitGracefullyIf(pHP == nullptr, "CModel AddProcess::NULL process", EXIT_BAD_INPUT);
  // Takes ownership before the index checks, so a rejected process still has an owner.
  std::unique_ptr<CHydroProcessABC> owned(pHP);
  const int *iFromIdx = pHP->GetFromIndices();
  const int *iToIdx = pHP->GetToIndices();
  // With seven state variables, indices 0 to 6 pass. A process without connections skips the loop
  // and is accepted.
  for (int q = 0; q < pHP->GetNumConnections(); q++) {
    const bool bad = iFromIdx[q] < 0 || iFromIdx[q] >= GetNumStateVars() || iToIdx[q] < 0 ||
                     iToIdx[q] >= GetNumStateVars();
    ExitGracefullyIf(bad, "CModel AddProcess::improper storage index", EXIT_BAD_INPUT);
  }
  _aProcesses.push_back(std::move(owned));
}

// ---- watershed averages and totals -------------------------------------------

double CModel::GetAvgStateVar(int i) const {
  // The position i is not checked here; it should come from a look-up that did not return -1.
  return AreaWeightedAverage(_aHRUs, _watershedArea,
                             [i](const CHydroUnit &h) { return h.GetStateVarValue(i); });
}

double CModel::GetAvgForcing(const std::string &forcing_string) const {
  return AreaWeightedAverage(_aHRUs, _watershedArea,
                             [&](const CHydroUnit &h) { return h.GetForcing(forcing_string); });
}

double CModel::GetAveragePrecip() const {
  return AreaWeightedAverage(_aHRUs, _watershedArea,
                             [](const CHydroUnit &h) { return h.GetForcingFunctions()->precip; });
}

double CModel::GetAverageSnowfall() const {
  return AreaWeightedAverage(_aHRUs, _watershedArea, [](const CHydroUnit &h) {
    const force_struct *F = h.GetForcingFunctions();
    // The product is taken in each HRU before averaging, because the product of two averages would
    // differ. Two equal HRUs, one with precipitation 10 and snow fraction 1, the other with 0 and
    // 0, average 5 of snowfall, not 5 * 0.5 = 2.5.
    return F->precip * F->snow_frac;
  });
}

force_struct CModel::GetAverageForcings() const {
  force_struct avg;
  // Fields that the loop below does not reach keep this zero instead of an undefined value.
  ZeroOutForcings(avg);
  for (int k = 0; k < FORCING_UNRECOGNIZED; k++) {
    const forcing_type ftype = static_cast<forcing_type>(k);
    // A forcing type for which no field is returned is skipped. The inner look-up on each HRU's
    // record is not tested again and relies on the same type having a field there too.
    if (double *field = GetForcingField(avg, ftype)) {
      *field = AreaWeightedAverage(_aHRUs, _watershedArea, [ftype](const CHydroUnit &h) {
        return *GetForcingField(*h.GetForcingFunctions(), ftype);
      });
    }
  }
  // Each field is averaged by area on its own, so the averaged snow_frac is not weighted by
  // precipitation; snowfall should come from GetAverageSnowfall.
  return avg;
}

// Sums the sub-basins but divides by the whole watershed area, so the depth can be compared
// directly with HRU averages in mm.
double CModel::GetTotalChannelStorage() const {
  return WatershedDepth(_aBasins, _watershedArea, [](const CSubBasin &b) { return b.GetChannelStorage(); });
}

double CModel::GetTotalRivuletStorage() const {
  return WatershedDepth(_aBasins, _watershedArea, [](const CSubBasin &b) { return b.GetRivuletStorage(); });
}
