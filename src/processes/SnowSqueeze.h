// Snow squeeze: the liquid water above the pack's holding capacity leaves
// the pack within the step.
//
// Connection:  SNOW_LIQ -> the to store of the command
// rate max(S_SNOW_LIQ - SNOW_SWI SWE, 0)/dt [mm/d], SWE the SNOW store (0
// without one).
// Constraints: 0 when S_SNOW_LIQ <= 0; not negative.
// Parameters:  SNOW_SWI (global).
// No rate on lake HRUs.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

class CmvSnowSqueeze : public CHydroProcessABC {
 public:
  explicit CmvSnowSqueeze(int to_index);

  static void GetParticipatingStateVarList(sv_type *aSV, int *aLev, int &nSV);

  // Finds the SNOW store, which a later command may add.
  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  int _iSnow;  // -1 when the model has no SNOW store: the pack then holds no water equivalent
};
