// Canopy drip: canopy water drips to a store below.
//
// Connection:  CANOPY -> the to store of the command
// Fc = FOREST_COVERAGE, cap = the HRU's canopy capacity [mm per unit forest
// area], S = S_CANOPY; rates [mm/d], 0 when Fc = 0:
//   CANDRIP_RUTTER     (1 - s) max((S - Fc cap)/dt, 0): what exceeds the capacity,
//                      less the stemflow share s = STEMFLOW_FRAC where the model
//                      has a TRUNK store, else 0
//   CANDRIP_SLOWDRAIN  max((S - Fc cap)/dt, 0) + min(DRIP_PROPORTION S/Fc, (S/Fc)/dt)
// Constraint:  at most S/dt.
// Parameters: RUTTER FOREST_COVERAGE (land use), MAX_CAPACITY, STEMFLOW_FRAC
// (vegetation); SLOWDRAIN DRIP_PROPORTION (vegetation, 1/d), MAX_CAPACITY,
// FOREST_COVERAGE.
// Acts on standard HRUs only.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

enum candrip_type { CANDRIP_RUTTER = 0, CANDRIP_SLOWDRAIN = 1 };

class CmvCanopyDrip : public CHydroProcessABC {
 public:
  static const KeywordTable<candrip_type> Keywords;

  CmvCanopyDrip(candrip_type type, int to_index);

  static void GetParticipatingStateVarList(candrip_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(candrip_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  candrip_type _type;
  bool _hasTrunk = false;  // set by Initialize
};
