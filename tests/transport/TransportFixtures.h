// Constituents on models from the builder, added as the main model file's
// reader adds them, and the masses, concentrations and budget read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "support/ModelBuilder.h"
#include "support/TestProcesses.h"
#include "transport/Advection.h"
#include "transport/Decay.h"
#include "transport/TransportModel.h"

// Prepares the transport model at the first constituent, as ":EndHydrologicProcesses" does,
// then adds the constituent and its advection as ":Transport" does.
inline ModelBuilder &Constituent(ModelBuilder &b, const std::string &name) {
  return b.Process([name](CModel &m) -> CHydroProcessABC * {
    CTransportModel *pTM = m.GetTransportModel();
    if (!pTM->IsPrepared()) { pTM->Prepare(::Options); }
    pTM->AddConstituent(name, false);
    return new CmvAdvection(name, pTM);
  });
}

inline ModelBuilder &Decay(ModelBuilder &b, const std::string &name, decay_type type) {
  return b.Process([name, type](CModel &m) { return new CmvDecay(name, type, m.GetTransportModel()); });
}

// A process whose store indices the model gives once its state variables exist.
inline ModelBuilder &Flow(ModelBuilder &b, sv_type from, int from_layer, sv_type to, int to_layer, double rate) {
  return b.Process([=](CModel &m) {
    return new CmvConstantTest(m.GetStateVarIndex(from, from_layer), m.GetStateVarIndex(to, to_layer), rate);
  });
}

inline int MassIndex(const CModel &m, int c, sv_type type, int layer) {
  const CTransportModel *pTM = m.GetTransportModel();
  return m.GetStateVarIndex(CONSTITUENT, pTM->GetLayerIndex(c, m.GetStateVarIndex(type, layer)));
}

// kg/m2 of constituent c in a store of HRU k.
inline double Mass(const CModel &m, int k, int c, sv_type type, int layer = -1) {
  return m.GetHydroUnit(k)->GetStateVarValue(MassIndex(m, c, type, layer));
}

inline double Water(const CModel &m, int k, sv_type type, int layer = -1) {
  return m.GetHydroUnit(k)->GetStateVarValue(m.GetStateVarIndex(type, layer));
}

// mg/l in a store of HRU k.
inline double Concentration(const CModel &m, int k, int c, sv_type type, int layer = -1) {
  return Mass(m, k, c, type, layer) / Water(m, k, type, layer) / KG_PER_M2_PER_MGL_MM;
}

// Gives the store of HRU k concentration C (mg/l) for the water it holds now.
inline void SetConcentration(CModel &m, int k, int c, sv_type type, int layer, double C) {
  m.GetHydroUnit(k)->SetStateVarValue(MassIndex(m, c, type, layer),
                                      KG_PER_M2_PER_MGL_MM * C * Water(m, k, type, layer));
}

// Steps the model as the driver does: the solver, then the cumulative terms.
class TransportStepper {
 public:
  explicit TransportStepper(CModel *m) : _m(m) {}
  void Step() {
    JulianConvert(_t, ::Options.julian_start_day, ::Options.julian_start_year, _tt);
    MassEnergyBalance(_m, ::Options, _tt);
    _m->IncrementCumulInput(::Options, _tt);
    _m->IncrementCumOutflow(::Options);
    _t += ::Options.timestep;
  }
  double Time() const { return _t; }

 private:
  CModel *_m;  // borrowed
  time_struct _tt;
  double _t = 0.0;  // d
};

// The budget identity of the concentrations file, to round-off of the masses involved.
inline void ExpectBudgetCloses(const CModel &m, int c, const std::string &when) {
  SCOPED_TRACE(when);
  const constituent_budget B = m.GetTransportModel()->GetMassBudget(c);
  const double scale = std::max({1.0, std::fabs(B.total), std::fabs(B.loading), std::fabs(B.lost)});
  EXPECT_NEAR(B.error, 0.0, 1e-9 * scale);
  EXPECT_DOUBLE_EQ(B.error, (B.total - m.GetTransportModel()->GetConstituent(c)->initial_mass) + (B.lost - B.loading));
}
