// Lake evaporation: evaporates the lake storage of lake HRUs to the
// atmosphere at the open-water potential evaporation.
//
// Connection:  lake storage (the reader passes the model's) -> ATMOSPHERE
// Rate [mm/d]: LAKE_PET_CORR OW_PET  (OW_PET of the forcing record, mm/d)
// Constraints, in order: 0 when S_source <= 0; not negative; at most max(S_source, 0)/dt.
// Parameters:  none listed; reads LAKE_PET_CORR (land use), which the class
//   computes when it is not given.
// Acts on lake HRUs only.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "foundation/KeywordTable.h"

enum lakeevap_type { LAKE_EVAP_BASIC = 0 };

class CmvLakeEvaporation : public CHydroProcessABC {
 public:
  static const KeywordTable<lakeevap_type> Keywords;

  CmvLakeEvaporation(lakeevap_type type, int from_index);

  static void GetParticipatingStateVarList(lakeevap_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(lakeevap_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  lakeevap_type _type;
};
