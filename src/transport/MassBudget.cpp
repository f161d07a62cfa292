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

// Mass that enters from the sources and from precipitation at a fixed
// concentration is the loading; mass out of the outlets and mass decayed is
// lost; so every mass moved between stores leaves the error unchanged.
constituent_budget CTransportModel::GetMassBudget(int c) const {
  const double to_kg = _pModel->GetWatershedArea() * M2_PER_KM2;
  constituent_budget B;
  double precipitation = 0.0;  // kg in the ATMOS_PRECIP compartment, which no file writes
  double stores = 0.0;
  for (int ii = 0; ii < GetNumWaterCompartments(); ii++) {
    const double mass = _pModel->GetAvgStateVar(GetStorIndex(c, ii)) * to_kg;
    if (_pModel->GetStateVarType(_iWaterStorage[ii]) == ATMOS_PRECIP) {
      precipitation += mass;
    } else {
      stores += mass;
    }
  }
  B.influx = 0.0;
  B.channel = GetChannelMass(c);
  B.rivulet = _pModel->GetAvgStateVar(_pModel->GetStateVarIndex(CONSTITUENT_SW, c)) * to_kg;
  B.total = stores + B.channel + B.rivulet;
  B.loading = -_pModel->GetAvgStateVar(_pModel->GetStateVarIndex(CONSTITUENT_SRC, c)) * to_kg - precipitation;
  B.lost = _aConstituents[c].cumul_output;
  if (_iDecaySink[c] != -1) { B.lost += _pModel->GetAvgStateVar(_iDecaySink[c]) * to_kg; }
  B.error = (B.total - _aConstituents[c].initial_mass) + (B.lost - B.loading);
  return B;
}
