// Snow melt: melts snow at the potential melt of the forcing record.
//
// Connection:  SNOW -> the to store of the command (PONDED_WATER, SNOW_LIQ, ...)
// MELT_POTMELT  rate max(potential_melt, 0) [mm/d]
// Constraints: 0 when S_SNOW <= 0; not negative; at most max(S_SNOW, 0)/dt.
// Parameters:  none.
// No rate on lake HRUs.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

enum snowmelt_type { MELT_POTMELT = 0 };

class CmvSnowMelt : public CHydroProcessABC {
 public:
  static const KeywordTable<snowmelt_type> Keywords;

  CmvSnowMelt(snowmelt_type type, int to_index);

  static void GetParticipatingStateVarList(snowmelt_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(snowmelt_type type, std::string *aP, class_type *aPC, int &nP);

  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  snowmelt_type _type;
};
