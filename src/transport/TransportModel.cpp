#include "transport/TransportModel.h"

#include <iostream>

#include "forcing/TimeSeries.h"
#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"
#include "model/Model.h"

CTransportModel *CTransportModel::pTransModel = nullptr;

CTransportModel::CTransportModel(CModel *pModel) : _pModel(pModel) { pTransModel = this; }

CTransportModel::~CTransportModel() {
  if (pTransModel == this) { pTransModel = nullptr; }
}

void CTransportModel::AddConstituent(const std::string &name) { _names.push_back(name); }

void CTransportModel::AddDirichletTimeSeries(const std::string &const_name, int i_stor, int kk, CTimeSeries *pTS) {
  std::cout << "CTransportModel::AddDirichletTimeSeries: " << const_name << std::endl;
  std::unique_ptr<CTimeSeries> series(pTS);
  int c = -1;  // the last constituent of that name
  const std::string key = StringToUppercase(const_name);
  for (size_t i = 0; i < _names.size(); i++) {
    if (StringToUppercase(_names[i]) == key) { c = static_cast<int>(i); }
  }
  if (c == -1) { ExitGracefully("AddDirichletTimeSeries: invalid constituent name " + const_name, EXIT_BAD_INPUT_NOTED); }
  if (i_stor == -1) { ExitGracefully("AddDirichletTimeSeries: invalid storage compartment index", EXIT_BAD_INPUT_NOTED); }
  _seriesSources.push_back({c, i_stor, kk, std::move(series)});
}

void CTransportModel::AddWaterCompartment(sv_type typ, int layer) {
  _compartments.push_back({typ, layer < 0 ? 0 : layer});
}

int CTransportModel::GetLayerIndex(int c, int i_sv) const {
  ExitGracefullyIf(c < 0 || c >= GetNumConstituents(),
                   "CTransportModel::GetLayerIndex: invalid constituent index", EXIT_RUNTIME_FAULT);
  ExitGracefullyIf(_pModel == nullptr || i_sv < 0 || i_sv >= _pModel->GetNumStateVars(),
                   "CTransportModel::GetLayerIndex: invalid state variable index", EXIT_RUNTIME_FAULT);
  const sv_type typ = _pModel->GetStateVarType(i_sv);
  const int layer = _pModel->GetStateVarLayer(i_sv);
  for (size_t m = 0; m < _compartments.size(); m++) {
    if (_compartments[m].type == typ && _compartments[m].layer == layer) {
      return c * GetNumWaterCompartments() + static_cast<int>(m);
    }
  }
  return -1;
}

int CTransportModel::GetWaterStorIndexFromLayer(int m) const {
  const int nComps = GetNumWaterCompartments();
  ExitGracefullyIf(m < 0 || nComps == 0 || m >= nComps * GetNumConstituents(),
                   "CTransportModel::GetWaterStorIndexFromLayer: invalid layer index", EXIT_RUNTIME_FAULT);
  const Compartment &comp = _compartments[static_cast<size_t>(m % nComps)];
  return _pModel->GetStateVarIndex(comp.type, comp.layer);
}

// Constituent masses, their routing and their cumulative terms come with
// constituent transport; without constituents there is nothing to set up or add.
void CTransportModel::Initialize() {
  ExitGracefullyIf(GetNumConstituents() > 0,
                   "CTransportModel::Initialize: constituent transport is not available", EXIT_STUB_CALLED);
}

void CTransportModel::IncrementCumulInput(const optStruct &, const time_struct &) {}

void CTransportModel::IncrementCumulOutput(const optStruct &) {}

// Each constituent has its own files; Initialize refuses constituents, so a
// run reaches these with none and there is no file to write.
void CTransportModel::WriteOutputFileHeaders(const optStruct &) {}
void CTransportModel::WriteEnsimOutputFileHeaders(const optStruct &) {}
void CTransportModel::WriteMinorOutput(const optStruct &, const time_struct &) {}
void CTransportModel::WriteEnsimMinorOutput(const optStruct &, const time_struct &) {}
void CTransportModel::CloseOutputFiles() {}

int CTransportModel::GetConstituentIndex(const std::string &name) {
  if (pTransModel == nullptr) { return -1; }
  const std::string key = StringToUppercase(name);
  for (size_t c = 0; c < pTransModel->_names.size(); c++) {
    if (StringToUppercase(pTransModel->_names[c]) == key) { return static_cast<int>(c); }
  }
  return -1;
}

int CTransportModel::GetLayerIndexFromName(const std::string &name, int comp_layer) {
  if (name.empty() || name[0] != '!') { return -1; }
  const size_t bar = name.find('|');
  if (bar == std::string::npos) { return -1; }
  const int c = GetConstituentIndex(name.substr(1, bar - 1));
  if (c < 0) { return -1; }
  int ignored;
  const sv_type typ = CStateVariable::StringToSVType(name.substr(bar + 1), ignored, true);
  const int layer = comp_layer < 0 ? 0 : comp_layer;
  const std::vector<Compartment> &comps = pTransModel->_compartments;
  for (size_t m = 0; m < comps.size(); m++) {
    if (comps[m].type == typ && comps[m].layer == layer) {
      return c * static_cast<int>(comps.size()) + static_cast<int>(m);
    }
  }
  return -1;
}

std::string CTransportModel::GetConstituentTypeName(int layerindex) {
  const int nComps = pTransModel == nullptr ? 0 : pTransModel->GetNumWaterCompartments();
  const int nConst = pTransModel == nullptr ? 0 : pTransModel->GetNumConstituents();
  ExitGracefullyIf(layerindex < 0 || nComps == 0 || layerindex >= nComps * nConst,
                   "CTransportModel::LayerIndToConstitData: invalid layer index", EXIT_BAD_INPUT);
  return pTransModel->_names[layerindex / nComps];
}

std::string CTransportModel::GetConstituentLongName(int layerindex) {
  const std::string name = GetConstituentTypeName(layerindex);
  const Compartment &m =
      pTransModel->_compartments[layerindex % pTransModel->GetNumWaterCompartments()];
  return name + " in " + CStateVariable::GetStateVarLongName(m.type, m.layer);
}

std::string CTransportModel::GetConstituentTypeName2(int c) {
  const int nConst = pTransModel == nullptr ? 0 : pTransModel->GetNumConstituents();
  ExitGracefullyIf(c < 0 || c >= nConst, "CTransportModel::GetConstituentTypeName2: invalid constituent index",
                   EXIT_BAD_INPUT);
  return pTransModel->_names[c];
}
