// Snow temperature evolution: the snow temperature relaxes towards the air
// temperature by Newton's law of cooling, never above 0 C.
//
// Connection:  SNOW_TEMP on itself
// SNOTEMP_NEWTONS  rate AIRSNOW_COEFF (temp_ave - S_SNOW_TEMP) [C/d]
// Constraint:  at most (0 - S_SNOW_TEMP)/dt.
// Parameters:  AIRSNOW_COEFF (global, 1/d).
// Acts on every HRU kind. Processes that read the snow temperature through
// the HRU see the value stored at the start of the step.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

enum snowtemp_evolve_type { SNOTEMP_NEWTONS = 0 };

class CmvSnowTempEvolve : public CHydroProcessABC {
 public:
  static const KeywordTable<snowtemp_evolve_type> Keywords;

  explicit CmvSnowTempEvolve(snowtemp_evolve_type type);

  static void GetParticipatingStateVarList(snowtemp_evolve_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(snowtemp_evolve_type type, std::string *aP, class_type *aPC, int &nP);

  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  snowtemp_evolve_type _type;
};
