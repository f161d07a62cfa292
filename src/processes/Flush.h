// Flush: empties one store into another in a single step.
//
// Connection:  from -> to  (the two stores named in the command; any kind)
// Rate:        S_from / dt   [store unit / d; mm/d for water]
//              whatever the sign of S_from, so the source always ends at 0
// Parameters:  none
// Acts on every HRU kind; no constraints.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

// Rate that empties a store in one step: storage [unit], tstep [d] -> [unit/d].
double FlushRate(double storage, double tstep);

class CmvFlush : public CHydroProcessABC {
 public:
  CmvFlush(int In_index, int Out_index);

  // Needs no store beyond the two of the command.
  static void GetParticipatingStateVarList(sv_type *aSV, int *aLev, int &nSV);
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
};
