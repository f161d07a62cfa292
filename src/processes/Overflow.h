// Overflow: moves what exceeds a store's capacity into another store in a
// single step.
//
// Connection:  from -> to  (the two stores named in the command; any kind)
// Rate:        max(S_from - max(C_from, 0), 0) / dt   [store unit / d; mm/d for water]
//              C_from: capacity of the from store (CHydroUnit::GetStateVarMax,
//              1e99 for a store without limit); a negative capacity counts as 0
// Parameters:  none
// Acts on every HRU kind; no constraints.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

// Rate that removes the excess above capacity in one step:
// storage, capacity [unit], tstep [d] -> [unit/d].
double OverflowRate(double storage, double capacity, double tstep);

class CmvOverflow : public CHydroProcessABC {
 public:
  CmvOverflow(int In_index, int Out_index);

  // Needs no store beyond the two of the command.
  static void GetParticipatingStateVarList(sv_type *aSV, int *aLev, int &nSV);
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
};
