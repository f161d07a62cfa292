/*
 * Builds a small four-HRU model, runs the solver over it step by step and, after each step,
 * compares the water it holds with what it held at the start. Calls before Build only collect
 * stores, processes and initial values; Build turns them into a model and records the starting
 * total, so stepping, reading and Rates need Build first. Step sets time and forcings, lets the
 * solver move the water, adds up what reached the sub-basin and then checks balance, signs and
 * finiteness.
 */
#include "support/ProcessHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/Constants.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/HydroProcessABC.h"
#include "model/Model.h"
#include "processes/Convolution.h"
#include "routing/SubBasin.h"

namespace {

constexpr double AREAS[4] = {1.5, 0.5, 2.0, 1.0};  // km2, in HRU_type order
constexpr double BALANCE_TOLERANCE = 1e-12;        // relative
constexpr double NEGATIVE_TOLERANCE = 1e-12;       // mm
// A depth of 1 mm over 1 km2 is 1000 m3, so 1 m3 is 1e-3 mm km2.
constexpr double MM_KM2_PER_M3 = 1e-3;

const char *KindName(HRU_type kind) {
  switch (kind) {
    case HRU_STANDARD: return "standard";
    case HRU_LAKE: return "lake";
    case HRU_GLACIER: return "glacier";
    case HRU_ROCK: return "rock";
  }
  return "?";
}

}  // namespace

const HRU_type ProcessHarness::kKinds[4] = {HRU_STANDARD, HRU_LAKE, HRU_GLACIER, HRU_ROCK};

ProcessHarness::ProcessHarness(int nSoilLayers) {
  EXPECT_TRUE(nSoilLayers >= 2 && nSoilLayers <= 5) << "the harness builds 2-5 soil layers";
  _builder.SoilLayers(nSoilLayers);
  // A new model: convolutions numbered from 0, and no value passed on from another run.
  CmvConvolution::ResetInstanceCount();
  for (int slot = 0; slot < 4; slot++) { g_debug_vars[slot] = 0.0; }
  for (force_struct &F : _forcing) { ZeroOutForcings(F); }
}

ProcessHarness &ProcessHarness::Process(void (*stores)(sv_type *, int *, int &), ModelBuilder::ProcessFactory make) {
  return AddProcess(stores, std::move(make));
}

ProcessHarness &ProcessHarness::AddProcess(StoreList stores, ModelBuilder::ProcessFactory make) {
  _builder.Process([stores, make](CModel &m) -> CHydroProcessABC * {
    sv_type aSV[MAX_STATE_VARS];
    int aLev[MAX_STATE_VARS];
    int nSV = 0;
    stores(aSV, aLev, nSV);
    m.AddStateVariables(aSV, aLev, nSV);
    return make(m);
  });
  return *this;
}

ProcessHarness &ProcessHarness::State(HRU_type kind, sv_type type, int layer, double value) {
  _initial[kind].push_back({type, layer, value});
  return *this;
}

CModel &ProcessHarness::Build() {
  _builder.SubBasin(1, -1);
  for (HRU_type kind : kKinds) {
    // HRUs are added in kKinds order, so the HRU of a kind sits at the index equal to its enum
    // value, which HRU() relies on. State applies to the HRU added last, hence the initial values
    // follow at once.
    _builder.HRU(static_cast<int>(kind) + 1, 1, AREAS[kind], kind);
    for (const StoreValue &s : _initial[kind]) { _builder.State(s.type, s.layer, s.value); }
  }
  _builder.Gauge("G");
  _pModel = _builder.Build();
  // The main-model-file reader connects precipitation when the process list ends.
  for (int j = 0; j < _pModel->GetNumProcesses(); j++) {
    if (_pModel->GetProcess(j)->GetProcessType() == PRECIPITATION) { _pModel->GetProcess(j)->Initialize(); }
  }
  _pModel->Initialize(Options);
  // Taken after Initialize, so that changes it makes to the stores do not count as an imbalance.
  _total0 = WaterTotal();
  return *_pModel;
}

void ProcessHarness::AllowNegative(sv_type type, int layer) { _allowedNegative.emplace_back(type, layer); }

CHydroUnit &ProcessHarness::HRU(HRU_type kind) const { return *_pModel->GetHydroUnit(static_cast<int>(kind)); }

int ProcessHarness::Index(sv_type type, int layer) const {
  const int i = _pModel->GetStateVarIndex(type, layer);
  EXPECT_GE(i, 0) << CStateVariable::SVTypeToString(type, layer) << " is not in the model";
  return i;
}

double ProcessHarness::Get(HRU_type kind, sv_type type, int layer) const {
  const int i = Index(type, layer);
  // NAN makes later comparisons fail too, where 0 could pass for a real value.
  return i < 0 ? NAN : HRU(kind).GetStateVarValue(i);
}

void ProcessHarness::Set(HRU_type kind, sv_type type, int layer, double value) {
  const int i = Index(type, layer);
  if (i >= 0) { HRU(kind).SetStateVarValue(i, value); }
  // Moves the baseline instead of clearing _left: with 100 mm km2 in the stores and 5 already gone
  // it becomes 105, the sum CheckStep forms again.
  _total0 = WaterTotal() + _left;
}

void ProcessHarness::PrepareStep(int step) {
  JulianConvert(_t, Options.julian_start_day, Options.julian_start_year, _tt);
  _pModel->RecalculateHRUDerivedParams(Options, _tt);
  for (HRU_type kind : kKinds) {
    // A copy, so what the rule changes for one step does not carry over to the next.
    force_struct F = _forcing[kind];
    if (_rule) { _rule(step, kind, F); }
    HRU(kind).UpdateForcingFunctions(F);
  }
}

void ProcessHarness::Step(int nSteps) {
  for (int n = 0; n < nSteps; n++) {
    PrepareStep(_step);
    MassEnergyBalance(_pModel, Options, _tt);
    for (int p = 0; p < _pModel->GetNumSubBasins(); p++) {
      // The newest lateral inflow: the surface water the HRUs gave the sub-basin in this step.
      const CSubBasin *pBasin = _pModel->GetSubBasin(p);
      const double Qlat = pBasin->GetLatHistorySize() > 0 ? pBasin->GetLateralHistory()[0] : 0.0;  // m3/s
      // For example, 0.01 m3/s over a step of 1 d is 864 m3, or 0.864 mm km2.
      const double out = Qlat * Options.timestep * SEC_PER_DAY * MM_KM2_PER_M3;
      _left += out;
      _moved += std::fabs(out);
    }
    // Comes before _step is advanced, so failures name the step just run.
    CheckStep();
    _t += Options.timestep;
    _step++;
  }
}

double ProcessHarness::WaterTotal() const {
  double sum = 0.0;
  for (int i = 0; i < _pModel->GetNumStateVars(); i++) {
    const sv_type type = _pModel->GetStateVarType(i);
    if (!CStateVariable::IsWaterStorage(type) && type != NEW_SNOW) { continue; }
    for (int k = 0; k < _pModel->GetNumHRUs(); k++) {
      sum += _pModel->GetHydroUnit(k)->GetArea() * _pModel->GetHydroUnit(k)->GetStateVarValue(i);
    }
  }
  return sum;
}

// Stores of opposite sign cancel in WaterTotal but their rounding errors need not, so the
// tolerance is scaled by absolute values. Holdings of -100 and 100 mm on 1 km2 total 0, yet give
// 200 here and allow an error of at least 2e-10.
double ProcessHarness::Magnitude() const {
  double sum = 0.0;
  for (int i = 0; i < _pModel->GetNumStateVars(); i++) {
    for (int k = 0; k < _pModel->GetNumHRUs(); k++) {
      sum += _pModel->GetHydroUnit(k)->GetArea() * std::fabs(_pModel->GetHydroUnit(k)->GetStateVarValue(i));
    }
  }
  return sum;
}

void ProcessHarness::CheckStep() {
  const double total = WaterTotal() + _left;
  const double scale = Magnitude() + _moved + std::fabs(_total0);
  EXPECT_NEAR(total, _total0, BALANCE_TOLERANCE * scale) << "water balance after step " << _step;

  const int iAtmosPrecip = _pModel->GetStateVarIndex(ATMOS_PRECIP);
  for (int i = 0; i < _pModel->GetNumStateVars(); i++) {
    const sv_type type = _pModel->GetStateVarType(i);
    const int layer = _pModel->GetStateVarLayer(i);
    // ATMOS_PRECIP falls below zero as it gives out precipitation, and states that are not water
    // storage have no lower bound here.
    bool may_be_negative = (i == iAtmosPrecip) || !CStateVariable::IsWaterStorage(type);
    for (const auto &allowed : _allowedNegative) {
      // The model numbers the layers of a one-layer type 0; the test may name it -1.
      if (allowed.first == type && std::max(allowed.second, 0) == std::max(layer, 0)) {
        may_be_negative = true;
      }
    }
    for (HRU_type kind : kKinds) {
      const double v = HRU(kind).GetStateVarValue(i);
      const std::string where = std::string("step ") + std::to_string(_step) + ", " + KindName(kind) + " HRU, " +
                                CStateVariable::SVTypeToString(type, layer);
      EXPECT_TRUE(std::isfinite(v)) << where << " = " << v;
      if (!may_be_negative) { EXPECT_GE(v, -NEGATIVE_TOLERANCE) << where; }
    }
  }
}

// Prepares the step that Step will run next without advancing the clock, so a forcing rule is
// called again with the same step number and should depend on its arguments alone.
std::vector<double> ProcessHarness::Rates(int j, HRU_type kind, const std::vector<StoreValue> &overrides) {
  PrepareStep(_step);
  const CHydroUnit &hru = HRU(kind);
  // Overrides go into a copy, so the HRU keeps its own states.
  std::vector<double> state(hru.GetStateVarArray(), hru.GetStateVarArray() + _pModel->GetNumStateVars());
  for (const StoreValue &s : overrides) {
    const int i = Index(s.type, s.layer);
    if (i >= 0) { state[i] = s.value; }
  }
  const CHydroProcessABC *p = _pModel->GetProcess(j);
  std::vector<double> rates(p->GetNumConnections(), 0.0);
  p->GetRatesOfChange(state.data(), &hru, Options, _tt, rates.data());
  p->ApplyConstraints(state.data(), &hru, Options, _tt, rates.data());
  return rates;
}
