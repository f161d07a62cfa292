// Snow albedo evolution (UBC watershed model): the albedo of the pack ages
// and new snow restores it.
//
// Connection:  SNOW_ALBEDO on itself (the store is set to its new value)
// SNOALB_UBCWM, while the pack or the snowfall f = precip snow_frac [mm/d]
// exceeds 1e-12 mm:
//   a = min(a, UBC_MAX_SNOW_ALBEDO); above UBC_ALBASE a = UBC_ALBREC^dt a (fresh
//   snow recedes by UBC_ALBREC a day), below it a = UBC_ALBASE exp(-Cum /
//   UBC_MAX_CUM_MELT) (old snow decays with the cumulative melt Cum, mm);
//   a = max(a, UBC_MIN_SNOW_ALBEDO); then snowfall restores
//   min(f dt / UBC_ALBSNW, 1) of the way to UBC_MAX_SNOW_ALBEDO.
//   rate (a - S_SNOW_ALBEDO)/dt [1/d]
// Constraints: the albedo stays within [0, 1].
// Parameters (global): UBC_MAX_SNOW_ALBEDO, UBC_MIN_SNOW_ALBEDO, UBC_ALBASE,
// UBC_ALBREC, UBC_MAX_CUM_MELT (mm, above 0), UBC_ALBSNW (mm).
// Reads CUM_SNOWMELT: comes after SNOBAL_UBCWM, which keeps it. No rate on lake HRUs.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

enum snowalb_type { SNOALB_UBCWM = 0 };

struct global_struct;

// The albedo after one step of dt days from albedo a, pack swe (mm),
// cumulative melt cum_melt (mm) and snowfall (mm/d).
double UBCSnowAlbedo(double albedo, double swe, double cum_melt, double snowfall, double tstep,
                     const global_struct &G);

class CmvSnowAlbedoEvolve : public CHydroProcessABC {
 public:
  static const KeywordTable<snowalb_type> Keywords;

  explicit CmvSnowAlbedoEvolve(snowalb_type type);

  static void GetParticipatingStateVarList(snowalb_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(snowalb_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  snowalb_type _type;
  int _iSnow;
  int _iCumMelt;
};
