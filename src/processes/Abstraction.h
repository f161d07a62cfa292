// Abstraction: moves ponded water into depression storage before
// infiltration and runoff see it.
//
// Connection:  PONDED_WATER -> DEPRESSION
// Rates [mm/d] (Sp, Sd: ponded and depression water [mm]; dt [d]):
//   ABST_PERCENTAGE  ABST_PERCENT Sp / dt
//   ABST_FILL        min(max(DEP_MAX - Sd, 0), max(Sp, 0)) / dt; a DEP_MAX not positive
//                    is no limit (the depression's capacity), so all ponded water goes
//   ABST_SCS         min(Ia, Sp) / dt, Ia = SCS_IA_FRACTION S(CN) [mm], CN the
//                    SCS_CN adjusted for the antecedent moisture class (at most 100)
// Constraints, in order: not negative; at most max(Sp, 0)/dt; at most the
//   depression's room max(cap - max(Sd, 0), 0)/dt.
// Parameters (land use): ABST_PERCENT; DEP_MAX; SCS_CN, SCS_IA_FRACTION.
//   SCS_CN must be above 0 and at most 100 and SCS_IA_FRACTION from 0 to 1 in
//   every land-use class.
// Acts on every HRU kind.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "foundation/KeywordTable.h"

enum abstraction_type { ABST_PERCENTAGE = 0, ABST_FILL = 1, ABST_SCS = 2 };

// Abstraction rates before the constraints [mm/d].
double AbstractionPercentage(double fraction, double ponded, double tstep);
double AbstractionFill(double capacity, double depression, double ponded, double tstep);
double AbstractionSCS(double CN, double ia_fraction, double precip_5day, int month, double ponded, double tstep);

class CmvAbstraction : public CHydroProcessABC {
 public:
  static const KeywordTable<abstraction_type> Keywords;

  explicit CmvAbstraction(abstraction_type type);

  static void GetParticipatingStateVarList(abstraction_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(abstraction_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  abstraction_type _type;
};
