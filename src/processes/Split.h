// Split: empties one store into two others in a single step, by a fixed
// fraction.
//
// Connections: [0] from -> to1,  [1] from -> to2  (stores named in the command)
// Rates:       [0] f * S_from / dt,  [1] (1 - f) * S_from / dt   [store unit / d; mm/d for water]
//              f is used as given: outside 0-1 one rate is negative
// Parameters:  none; the fraction f [-] is fixed at construction
// Acts on every HRU kind; no constraints.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

// Rates to the first and second receiver: fraction [-], storage [unit], tstep [d] -> [unit/d].
void SplitRates(double fraction, double storage, double tstep, double &rate1, double &rate2);

class CmvSplit : public CHydroProcessABC {
 public:
  CmvSplit(int In_index, int Out_index1, int Out_index2, double split_amt);

  // Needs no store beyond the three of the command.
  static void GetParticipatingStateVarList(sv_type *aSV, int *aLev, int &nSV);
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  double _split_pct;  // fraction to the first receiver [-]
};
