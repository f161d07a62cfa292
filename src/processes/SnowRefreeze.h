// Snow refreeze: liquid water in the pack refreezes by a degree-day law.
//
// Connection:  SNOW_LIQ -> SNOW
// FREEZE_DEGREE_DAY  rate max(REFREEZE_FACTOR (0 - temp_daily_ave), 0) [mm/d]
// Constraints: 0 when S_SNOW_LIQ <= 0; at most S_SNOW_LIQ/dt; not negative.
// Parameters:  REFREEZE_FACTOR (land use, mm/d/C).
// No rate on lake HRUs.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

enum refreeze_type { FREEZE_DEGREE_DAY = 0 };

class CmvSnowRefreeze : public CHydroProcessABC {
 public:
  static const KeywordTable<refreeze_type> Keywords;

  explicit CmvSnowRefreeze(refreeze_type type);

  static void GetParticipatingStateVarList(refreeze_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(refreeze_type type, std::string *aP, class_type *aPC, int &nP);

  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  refreeze_type _type;
};
