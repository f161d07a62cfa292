// Canopy snow evaporation: snow held in the forest canopy evaporates.
//
// Connection:  CANOPY_SNOW -> ATMOSPHERE
// Fc = FOREST_COVERAGE, S = S_CANOPY_SNOW; rates [mm/d], 0 when Fc = 0:
//   CANEVP_MAXIMUM  Fc PET (a negative PET condenses onto the canopy)
//   CANEVP_ALL      S/dt
//   CANEVP_RUTTER   stops the run at the first rate (not built)
// Constraint:  at most S/dt.
// Parameters:  MAXIMUM FOREST_COVERAGE (land use).
// Acts on standard HRUs only.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "processes/CanopyEvaporation.h"

class CmvCanopySnowEvap : public CHydroProcessABC {
 public:
  static const KeywordTable<canevap_type> Keywords;

  explicit CmvCanopySnowEvap(canevap_type type);

  static void GetParticipatingStateVarList(canevap_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(canevap_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  canevap_type _type;
};
