// Canopy evaporation: rain held in the forest canopy evaporates.
//
// Connection:  CANOPY -> ATMOSPHERE
// Fc = FOREST_COVERAGE, cap = the HRU's canopy capacity [mm per unit forest
// area], PET [mm/d], S = S_CANOPY, dt [d]; rates [mm/d], 0 when Fc = 0:
//   CANEVP_RUTTER   (1 - t) Fc max(PET, 0) h / (cap Fc), h = min(max(S, 0), cap Fc),
//                   t = TRUNK_FRACTION where the model has a TRUNK store, else 0;
//                   0 when cap Fc = 0 (the forest evaporates as full as its canopy is)
//   CANEVP_MAXIMUM  Fc max(PET, 0)
//   CANEVP_ALL      S/dt
// Constraints: not negative, then at most S/dt.
// Parameters: RUTTER FOREST_COVERAGE (land use), MAX_CAPACITY, TRUNK_FRACTION
// (vegetation); MAXIMUM FOREST_COVERAGE.
// Acts on standard HRUs only.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

enum canevap_type { CANEVP_RUTTER = 0, CANEVP_MAXIMUM = 1, CANEVP_ALL = 2 };

// Rutter's rate (mm/d) of a canopy holding S (mm) at capacity cap (mm per
// unit forest area), forest cover Fc, PET (mm/d) and trunk share t.
double RutterCanopyEvaporation(double S, double cap, double Fc, double PET, double trunk_share);

class CmvCanopyEvap : public CHydroProcessABC {
 public:
  static const KeywordTable<canevap_type> Keywords;

  explicit CmvCanopyEvap(canevap_type type);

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
  bool _hasTrunk = false;  // set by Initialize
};
