// Baseflow: drains a soil or groundwater store of an HRU to its surface water.
//
// Connection:  source (SOIL[m] or GROUNDWATER[m], from the command) -> SURFACE_WATER
// S = min(max(S_source, 0), K) [mm], s = S/K, K the layer's capacity [mm]
// (soil record and capacity of SOIL[m], or the aquifer's of GROUNDWATER[m]);
// rates [mm/d], dt [d]:
//   BASE_CONSTANT          MAX_BASEFLOW_RATE
//   BASE_LINEAR            BASEFLOW_COEFF S
//   BASE_LINEAR_CONSTRAIN  BASEFLOW_COEFF S when s > FIELD_CAPACITY, else 0
//   BASE_LINEAR_ANALYTIC   S (1 - exp(-BASEFLOW_COEFF dt)) / dt   (exact linear reservoir)
//   BASE_VIC               MAX_BASEFLOW_RATE s^BASEFLOW_N
//   BASE_TOPMODEL          MAX_BASEFLOW_RATE (K/n) LAMBDA^-n s^n, n = BASEFLOW_N
//   BASE_POWER_LAW         BASEFLOW_COEFF S^BASEFLOW_N
//   BASE_GR4J              S (1 - (1 + (S/GR4J_X3)^4)^-1/4) / dt
//                          (a GR4J depth per step, divided by dt; GR4J at dt = 1 d)
//   BASE_THRESH_POWER      MAX_BASEFLOW_RATE ((s - th)/(1 - th))^BASEFLOW_N when s > th, th = BASEFLOW_THRESH
// A layer without capacity (K <= 0, or GR4J_X3 <= 0) drains nothing but BASE_CONSTANT.
// Constraints: at most S_source/dt, then not negative.
// Parameters (soil class of the source layer; LAMBDA of the terrain class).
// Acts on every HRU kind.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "foundation/KeywordTable.h"

enum baseflow_type {
  BASE_CONSTANT = 0,
  BASE_LINEAR = 1,
  BASE_LINEAR_CONSTRAIN = 2,
  BASE_LINEAR_ANALYTIC = 3,
  BASE_VIC = 4,
  BASE_TOPMODEL = 5,
  BASE_POWER_LAW = 7,
  BASE_GR4J = 8,
  BASE_THRESH_POWER = 9
};

struct soil_struct;

// The rate (mm/d) before constraints of storage S_source (mm) in a layer of
// capacity K (mm) with parameters P; lambda is TOPMODEL's (terrain).
double BaseflowRate(baseflow_type type, const soil_struct &P, double S_source, double K, double lambda,
                    double tstep);

class CmvBaseflow : public CHydroProcessABC {
 public:
  static const KeywordTable<baseflow_type> Keywords;

  CmvBaseflow(baseflow_type type, int from_index);

  static void GetParticipatingStateVarList(baseflow_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(baseflow_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  baseflow_type _type;
  bool _fromGroundwater = false;  // set by Initialize
  int _layer = 0;                 // layer of the source store
};
