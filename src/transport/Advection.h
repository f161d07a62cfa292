// Advection: carries one constituent's mass along every water flux of the
// step between two water stores (the transport model's advective
// connections) and holds stores with a fixed-concentration source at their
// concentration.
//
// Connections, with nA advective connections q = 0 .. nA-1 and c the constituent:
//   q          mass of c in the from store of q -> mass of c in its to store
//   nA + q     CONSTITUENT_SRC[c] -> mass of c in the from store of q  (fixed-concentration correction)
//   2 nA + q   CONSTITUENT_SRC[c] -> mass of c in the to store of q    (fixed-concentration correction)
//   3 nA       mass of c in SURFACE_WATER -> CONSTITUENT_SW[c]         (always 0: the solver routes it)
// Rate of q:   Q x M / V [kg/m2/d]: the water rate Q [mm/d] at the concentration M / V of the store
//              it leaves [kg/m2 per mm], that store as the step's earlier moves left it; no mass
//              where V <= 1e-6 mm; at most the store's whole mass in one step. Water out of
//              ATMOS_PRECIP with a fixed concentration Cs [mg/l] brings Q x Cs x 1e-6.
// Parameters:  none. Runs after every hydrologic process, under ORDERED_SERIES only.
#pragma once

#include <string>

#include "model/HydroProcessABC.h"

class CTransportModel;

class CmvAdvection : public CHydroProcessABC {
 public:
  CmvAdvection(const std::string &constit_name, CTransportModel *pTransportModel);

  void Initialize() override {}
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  const CTransportModel *_pTransModel;  // borrowed
  int _constit_index;
};
