// The watershed mass budget of a constituent, as its concentrations file
// writes it: masses of the stores, mass in transit, loading and losses (kg).
#include "foundation/Constants.h"
#include "model/Model.h"
#include "transport/TransportModel.h"

namespace {
// Below this watershed-average water depth (mm) a store has no concentration.
constexpr double MIN_WATER_FOR_CONCENTRATION = 1e-6;
}  // namespace

double CTransportModel::GetCompartmentConcentration(int c, int ii) const {
  const double M = _pModel->GetAvgStateVar(GetStorIndex(c, ii));  // kg/m2
  const double V = _pModel->GetAvgStateVar(_iWaterStorage[ii]);   // mm
  return V > MIN_WATER_FOR_CONCENTRATION || V < -MIN_WATER_FOR_CONCENTRATION ? M / V / KG_PER_M2_PER_MGL_MM : 0.0;
}

// What the sources and precipitation at a fixed concentration supplied, and
// what decayed, since the start of the step series (kg): the source store
// turns negative as it supplies, the precipitation store holds the negative
// of what precipitation brought.
void CTransportModel::SuppliedAndDecayed(int c, double &supplied, double &decayed) const {
  const double to_kg = _pModel->GetWatershedArea() * M2_PER_KM2;
  supplied = -_pModel->GetAvgStateVar(_pModel->GetStateVarIndex(CONSTITUENT_SRC, c)) * to_kg;
  for (int ii = 0; ii < GetNumWaterCompartments(); ii++) {
    if (_pModel->GetStateVarType(_iWaterStorage[ii]) == ATMOS_PRECIP) {
      supplied -= _pModel->GetAvgStateVar(GetStorIndex(c, ii)) * to_kg;
    }
  }
  decayed = _iDecaySink[c] == -1 ? 0.0 : _pModel->GetAvgStateVar(_iDecaySink[c]) * to_kg;
}

// Mass that enters from the sources and from precipitation at a fixed
// concentration is the loading; mass out of the outlets and mass decayed is
// lost; so every mass moved between stores leaves the error unchanged. Like
// the mass out of the outlets, the loading and the decay count from the
// start of this run: a run from a saved state starts with its error at 0.
constituent_budget CTransportModel::GetMassBudget(int c) const {
  const double to_kg = _pModel->GetWatershedArea() * M2_PER_KM2;
  constituent_budget B;
  double stores = 0.0;
  for (int ii = 0; ii < GetNumWaterCompartments(); ii++) {
    if (_pModel->GetStateVarType(_iWaterStorage[ii]) != ATMOS_PRECIP) {
      stores += _pModel->GetAvgStateVar(GetStorIndex(c, ii)) * to_kg;
    }
  }
  double supplied = 0.0, decayed = 0.0;
  SuppliedAndDecayed(c, supplied, decayed);
  const constituent &record = _aConstituents[c];
  B.influx = 0.0;
  B.channel = GetChannelMass(c);
  B.rivulet = _pModel->GetAvgStateVar(_pModel->GetStateVarIndex(CONSTITUENT_SW, c)) * to_kg;
  B.total = stores + B.channel + B.rivulet;
  B.loading = (supplied - record.initial_supplied) + 0.0;  // + 0.0: no "-0" in the files
  B.lost = record.cumul_output + (decayed - record.initial_decayed);
  B.error = (B.total - record.initial_mass) + (B.lost - B.loading);
  return B;
}
