/*
 * Keeps the tables that tie each constituent's mass stores to the model's water stores, and the
 * set-up and look-ups built on them. Prepare records the water connections and compartments;
 * AddConstituent then adds one mass store per compartment, so it depends on the compartment count
 * being final. Initialize comes after sources, coefficients and processes are in place: it checks
 * them, sets the starting masses and builds the source and routing tables. The static look-ups at
 * the end work through a pointer to the current model, for callers that hold no instance.
 */
#include "transport/TransportModel.h"

#include <iostream>
#include <new>
#include <utility>

#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"

CTransportModel *CTransportModel::pTransModel = nullptr;

namespace {
// Water below this depth (mm) at initialisation holds no constituent.
constexpr double MIN_INITIAL_WATER = 1e-9;

// A constituent's name becomes part of output file names.
bool IsSafeFileNamePart(const std::string &name) {
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

// Processes whose connections carry constituent mass rather than water.
bool IsTransportProcess(process_type type) { return type == ADVECTION || type == DECAY; }
}  // namespace

// The newest instance becomes the one the static look-ups use.
CTransportModel::CTransportModel(CModel *pModel) : _pModel(pModel) { pTransModel = this; }

CTransportModel::~CTransportModel() {
  DeleteRoutingVars();
  // The pointer is cleared only if it still refers to this object, so destroying an older instance
  // does not cut off a newer one.
  if (pTransModel == this) { pTransModel = nullptr; }
}

// ---- set-up -----------------------------------------------------------------------

// Water leaving for the atmosphere leaves its solutes behind: a connection
// into ATMOSPHERE carries no mass, so an evaporating store concentrates.
void CTransportModel::Prepare(const optStruct &Options) {
  _iFromWater.clear();
  _iToWater.clear();
  _jsIndices.clear();
  int js = 0;
  for (int j = 0; j < _pModel->GetNumProcesses(); j++) {
    const CHydroProcessABC *pProcess = _pModel->GetProcess(j);
    const int *from = pProcess->GetFromIndices();
    const int *to = pProcess->GetToIndices();
    // js counts every connection of every process, including those that carry no mass, so
    // _jsIndices holds positions in the full list. If process 0 has 3 connections, connection 1 of
    // process 1 gets js = 4.
    for (int q = 0; q < pProcess->GetNumConnections(); q++, js++) {
      const sv_type from_type = _pModel->GetStateVarType(from[q]);
      const sv_type to_type = _pModel->GetStateVarType(to[q]);
      const bool advective = from[q] != to[q] && CStateVariable::IsWaterStorage(from_type) &&
                             CStateVariable::IsWaterStorage(to_type) && to_type != ATMOSPHERE;
      if (advective) {
        _iFromWater.push_back(from[q]);
        _iToWater.push_back(to[q]);
        _jsIndices.push_back(js);
      }
    }
  }
  // CheckProcessesAfterPrepare starts from this count to find processes added later.
  _nPreparedProcesses = _pModel->GetNumProcesses();

  _iWaterStorage.clear();
  // The two tables are inverses. With water stores at state variables 0, 2 and 5, _iWaterStorage
  // is {0, 2, 5}, and the mapping holds 0, 1 and 2 at those positions and -1 elsewhere.
  _aIndexMapping.assign(_pModel->GetNumStateVars(), -1);
  for (int i = 0; i < _pModel->GetNumStateVars(); i++) {
    if (CStateVariable::IsWaterStorage(_pModel->GetStateVarType(i))) {
      _aIndexMapping[i] = static_cast<int>(_iWaterStorage.size());
      _iWaterStorage.push_back(i);
    }
  }
  _prepared = true;

  WriteSummary(Options);
}

void CTransportModel::WriteSummary(const optStruct &Options) const {
  if (GetNumConstituents() == 0 || Options.silent_mode) { return; }
  std::cout << "===TRANSPORT MODEL SUMMARY==============================" << std::endl;
  std::cout << "   number of compartments: " << GetNumWaterCompartments() << std::endl;
  std::cout << "   number of constituents: " << GetNumConstituents() << std::endl;
  std::cout << "   number of connections:  " << GetNumAdvConnections() << std::endl;
  std::cout << "   number of source terms: " << _aSources.size() << std::endl;
  std::cout << "========================================================" << std::endl;
}

bool CTransportModel::AddConstituent(const std::string &name, bool is_tracer) {
  if (FindConstituent(name, false) != -1) {
    ExitGracefully("CTransportModel::AddConstituent: a constituent named " + name +
                       " is declared already (names are compared without regard to case); each constituent "
                       "writes its own output files",
                   EXIT_BAD_INPUT_NOTED);
    return false;
  }
  if (!IsSafeFileNamePart(name)) {
    ExitGracefully("CTransportModel::AddConstituent: the constituent name " + name +
                       " may not hold \"/\", \"\\\" or \"..\": it becomes part of output file names",
                   EXIT_BAD_INPUT_NOTED);
    return false;
  }
  constituent record;
  record.name = name;
  record.is_tracer = is_tracer;
  _aConstituents.push_back(std::move(record));
  const int c = GetNumConstituents() - 1;

  const int nComps = GetNumWaterCompartments();
  std::vector<sv_type> types(nComps, CONSTITUENT);
  std::vector<int> layers(nComps);
  // Layers run through all compartments of one constituent before the next begins: with 4
  // compartments, constituent 1 takes layers 4 to 7. GetLayerIndex, GetStorIndex and m_to_cj rely
  // on this numbering and must change with it.
  for (int ii = 0; ii < nComps; ii++) { layers[ii] = c * nComps + ii; }
  types.push_back(CONSTITUENT_SRC);
  layers.push_back(c);
  types.push_back(CONSTITUENT_SW);
  layers.push_back(c);
  _pModel->AddStateVariables(types.data(), layers.data(), static_cast<int>(types.size()));

  transport_params params;
  InitializeConstitParams(&params);
  // The parameters and decay sinks are indexed by constituent, so both lists must grow together
  // with _aConstituents. A sink of -1 means that no decay process has asked for one yet.
  _aConstitParams.push_back(params);
  _iDecaySink.push_back(-1);
  return true;
}

void CTransportModel::InitializeConstitParams(transport_params *P) { P->decay_coeff = 0.0; }

void CTransportModel::SetDecayCoefficient(const std::string &const_name, double k) {
  const int c = FindConstituent(const_name, false);
  if (c == -1) {
    ExitGracefully(":DecayCoefficient command: no constituent named " + const_name +
                       " (constituents are declared with :Transport in the .jdi file)",
                   EXIT_BAD_INPUT_NOTED);
    return;
  }
  // Written as a negated comparison so that NaN is refused too; 0 is accepted and means no decay.
  if (!(k >= 0.0)) {
    ExitGracefully(":DecayCoefficient command: the decay coefficient of " + const_name + " must not be negative (" +
                       to_string(k) + " given)",
                   EXIT_BAD_INPUT_NOTED);
    return;
  }
  _aConstitParams[c].decay_coeff = k;
}

int CTransportModel::AddDecaySink(int c) {
  ExitGracefullyIf(c < 0 || c >= GetNumConstituents(), "CTransportModel::AddDecaySink: invalid constituent index",
                   EXIT_RUNTIME_FAULT);
  // The state variable is added once per constituent; later calls return the stored index.
  if (_iDecaySink[c] == -1) {
    const sv_type type = CONSTITUENT_SINK;
    _pModel->AddStateVariables(&type, &c, 1);
    _iDecaySink[c] = _pModel->GetStateVarIndex(CONSTITUENT_SINK, c);
  }
  return _iDecaySink[c];
}

// ---- initialisation -----------------------------------------------------------------

// A hydrologic process listed after the advection's connections were fixed
// would move water that carries no mass, and concentrations would drift.
void CTransportModel::CheckProcessesAfterPrepare() const {
  for (int j = _nPreparedProcesses; j < _pModel->GetNumProcesses(); j++) {
    const CHydroProcessABC *pProcess = _pModel->GetProcess(j);
    // Advection and decay move mass, not water, so they may follow Prepare.
    if (IsTransportProcess(pProcess->GetProcessType())) { continue; }
    const int *from = pProcess->GetFromIndices();
    const int *to = pProcess->GetToIndices();
    for (int q = 0; q < pProcess->GetNumConnections(); q++) {
      if (from[q] != to[q] && CStateVariable::IsWaterStorage(_pModel->GetStateVarType(from[q])) &&
          CStateVariable::IsWaterStorage(_pModel->GetStateVarType(to[q]))) {
        ExitGracefully("CTransportModel::Initialize: the " + GetProcessName(pProcess->GetProcessType()) +
                           " process follows :EndHydrologicProcesses and moves water that would carry no "
                           "constituent; list it before :EndHydrologicProcesses",
                       EXIT_BAD_INPUT);
      }
    }
  }
}

void CTransportModel::Initialize() {
  const optStruct &Options = *_pModel->GetOptStruct();
  // A model without constituents skips these checks and may use another solver or routing method.
  if (GetNumConstituents() > 0) {
    ExitGracefullyIf(Options.sol_method != ORDERED_SERIES,
                     "CmvAdvection: Advection only works with ordered series solution approach", EXIT_BAD_INPUT);
    CheckRoutingMethod(Options);
    CheckProcessesAfterPrepare();
  }

  const double area = _pModel->GetWatershedArea();  // km2
  for (int c = 0; c < GetNumConstituents(); c++) {
    constituent &record = _aConstituents[c];
    record.cumul_input = 0.0;
    record.cumul_output = 0.0;
    record.initial_mass = 0.0;
    for (int ii = 0; ii < GetNumWaterCompartments(); ii++) {
      const int i = GetStorIndex(c, ii);
      for (int k = 0; k < _pModel->GetNumHRUs(); k++) {
        CHydroUnit *pHRU = _pModel->GetHydroUnit(k);
        // Mass without water would have no concentration, so it is removed; negative water passes
        // this test as well. This must precede the average below, or the removed mass would still
        // count in initial_mass.
        if (pHRU->GetStateVarValue(_iWaterStorage[ii]) < MIN_INITIAL_WATER) { pHRU->SetStateVarValue(i, 0.0); }
      }
      record.initial_mass += _pModel->GetAvgStateVar(i) * area * M2_PER_KM2;
    }
    // Runs after the loop above because it reads the precipitation store's mass, which that loop
    // may have just set to 0. The budget subtracts these starting values from later totals.
    SuppliedAndDecayed(c, record.initial_supplied, record.initial_decayed);
  }

  for (std::unique_ptr<CTimeSeries> &pTS : _aSourceSeries) {
    pTS->Initialize(Options.julian_start_day, Options.julian_start_year, Options.duration, Options.timestep, false);
  }
  // The series are checked after their Initialize and before the first step, so a bad value stops
  // the run before IsDirichlet can return it.
  CheckSourceSeries();
  try {
    BuildSourceIndices();
  } catch (const std::bad_alloc &) { ExitGracefully("CTransport::Initialize", EXIT_NO_MEMORY); }
  WarnOverriddenSources();

  InitializeRoutingVars();

  WriteSummary(Options);
}

// Nothing is summed here: GetMassBudget derives the loading from the masses of the source and
// precipitation stores.
void CTransportModel::IncrementCumulInput(const optStruct &, const time_struct &) {}

void CTransportModel::IncrementCumulOutput(const optStruct &Options) {
  for (int c = 0; c < GetNumConstituents(); c++) {
    for (int p = 0; p < _pModel->GetNumSubBasins(); p++) {
      // Only sub-basins with no downstream basin count, since mass leaving the others stays in the
      // watershed. UpdateMassOutflows must have stored the step's outflow first. An outflow of 12
      // kg/d over a step of 0.25 d adds 3 kg.
      if (_pModel->GetDownstreamBasin(p) == -1) {
        _aConstituents[c].cumul_output += GetIntegratedMassOutflow(p, c) * Options.timestep;
      }
    }
  }
}

// ---- queries ------------------------------------------------------------------------

int CTransportModel::GetLayerIndex(int c, int i) const {
  // State variables added after Prepare, such as the constituent stores themselves, lie beyond the
  // mapping and give -1, as does a store that holds no water.
  if (c < 0 || i < 0 || i >= static_cast<int>(_aIndexMapping.size()) || _aIndexMapping[i] == -1) { return -1; }
  return _aIndexMapping[i] + c * GetNumWaterCompartments();
}

void CTransportModel::m_to_cj(int m, int &c, int &ii) const {
  const int nComps = GetNumWaterCompartments();
  // With no compartments every m fails this test, so the remainder below never divides by zero.
  ExitGracefullyIf(m < 0 || m >= GetNumConstituents() * nComps,
                   "CTransportModel::LayerIndToConstitData: invalid layer index", EXIT_BAD_INPUT);
  // Reverses the layer numbering: with 4 compartments, m = 6 gives ii = 2 and c = 1.
  ii = m % nComps;
  c = (m - ii) / nComps;
}

int CTransportModel::GetStorIndex(int c, int ii) const {
  return _pModel->GetStateVarIndex(CONSTITUENT, ii + c * GetNumWaterCompartments());
}

// q counts the advective connections in the order Prepare found them. Both ends are water stores
// that Prepare mapped, so for a valid c the layer is never -1.
int CTransportModel::GetFromIndex(int c, int q) const {
  return _pModel->GetStateVarIndex(CONSTITUENT, GetLayerIndex(c, _iFromWater[q]));
}

int CTransportModel::GetToIndex(int c, int q) const {
  return _pModel->GetStateVarIndex(CONSTITUENT, GetLayerIndex(c, _iToWater[q]));
}

int CTransportModel::GetWaterStorIndexFromLayer(int m) const {
  int c, ii;
  m_to_cj(m, c, ii);
  return _iWaterStorage[ii];
}

std::string CTransportModel::GetConstituentName(int m) const {
  int c, ii;
  m_to_cj(m, c, ii);
  const int i = _iWaterStorage[ii];
  return _aConstituents[c].name + " in " +
         CStateVariable::GetStateVarLongName(_pModel->GetStateVarType(i), _pModel->GetStateVarLayer(i));
}

// ---- names for the state-variable registry ---------------------------------------------

int CTransportModel::GetConstituentIndex(const std::string &name) {
  // Before a transport model exists no name is known, so the answer is -1 rather than an error.
  return pTransModel == nullptr ? -1 : pTransModel->FindConstituent(name, false);
}

// The comparison ignores case. With last set, the scan runs on to the final match instead of
// stopping at the first; -1 means no match.
int CTransportModel::FindConstituent(const std::string &name, bool last) const {
  const std::string key = StringToUppercase(name);
  int found = -1;
  for (int c = 0; c < GetNumConstituents(); c++) {
    if (StringToUppercase(_aConstituents[c].name) == key) {
      found = c;
      if (!last) { break; }
    }
  }
  return found;
}

int CTransportModel::GetLayerIndexFromName(const std::string &name, int comp_layer) {
  if (pTransModel == nullptr) { return -1; }
  return pTransModel->GetLayerIndexFromName2(name, comp_layer);
}

// Expects "!", the constituent, "|" and the store type. In "!SALT|SOIL" the bar is at position 5,
// so the 4 characters from position 1 name the constituent. The store's layer comes from
// comp_layer, and any layer read from the text is dropped.
int CTransportModel::GetLayerIndexFromName2(const std::string &name, int comp_layer) const {
  if (name.empty() || name[0] != '!') { return -1; }
  const size_t bar = name.find('|');
  if (bar == std::string::npos) { return -1; }
  const int c = FindConstituent(name.substr(1, bar - 1), false);
  int ignored;
  const sv_type type = CStateVariable::StringToSVType(name.substr(bar + 1), ignored, true);
  if (c == -1) { return -1; }
  // The model's look-up stops for a type outside its table; no such store is a compartment.
  if (static_cast<int>(type) < 0 || type >= NUM_SV_TYPES || comp_layer < -1 || comp_layer >= MAX_SV_LAYERS) {
    return -1;
  }
  // If the model has no such store, an index of -1 passes through GetLayerIndex and comes back as
  // -1.
  return GetLayerIndex(c, _pModel->GetStateVarIndex(type, comp_layer));
}

// Gives the constituent's name alone, while GetConstituentLongName adds the store it is in. Both
// take a layer index that covers constituent and compartment.
std::string CTransportModel::GetConstituentTypeName(int layerindex) {
  ExitGracefullyIf(pTransModel == nullptr, "CTransportModel::LayerIndToConstitData: invalid layer index",
                   EXIT_BAD_INPUT);
  int c, ii;
  pTransModel->m_to_cj(layerindex, c, ii);
  return pTransModel->_aConstituents[c].name;
}

std::string CTransportModel::GetConstituentLongName(int layerindex) {
  ExitGracefullyIf(pTransModel == nullptr, "CTransportModel::LayerIndToConstitData: invalid layer index",
                   EXIT_BAD_INPUT);
  return pTransModel->GetConstituentName(layerindex);
}

std::string CTransportModel::GetConstituentTypeName2(int c) {
  // Without a transport model the count is 0, so every c fails the range check before the pointer
  // is used. Here c is the constituent's own index, not a layer index.
  const int nConst = pTransModel == nullptr ? 0 : pTransModel->GetNumConstituents();
  ExitGracefullyIf(c < 0 || c >= nConst, "CTransportModel::GetConstituentTypeName2: invalid constituent index",
                   EXIT_BAD_INPUT);
  return pTransModel->_aConstituents[c].name;
}
