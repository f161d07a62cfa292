// Glacier infiltration (UBC watershed model): ponded water on a glacier
// joins the glacier's liquid storage or percolates to the deep soil stores.
//
// Connections: [0] PONDED_WATER -> GLACIER  P E + max(P (1 - E) - c, 0)
//              [1] PONDED_WATER -> SOIL[2]  c (1 - UBC_GW_SPLIT)
//              [2] PONDED_WATER -> SOIL[3]  c UBC_GW_SPLIT
// P = max(S_PONDED_WATER, 0)/dt [mm/d]; c = min(MAX_PERC_RATE of soil layer 1,
// P) (1 - E); E the glacier HRU's own effective impermeable fraction, as UBC
// infiltration forms it from the HRU's IMPERMEABLE_FRAC, top-layer deficit
// (UBC_INFIL_SOIL_DEF, mm) and the input P (UBC_FLASH_PONDING, mm/d).
// Constraint (connection 0): not negative, at most S_PONDED_WATER/dt.
// Parameters: IMPERMEABLE_FRAC (land use), MAX_PERC_RATE, UBC_INFIL_SOIL_DEF
// (above 0 in every soil class and in the top-layer record of every glacier
// HRU, which is blank on a profile without horizons), POROSITY (soil),
// UBC_GW_SPLIT, UBC_FLASH_PONDING (global).
// Needs four soil layers and a GLACIER store. Acts on glacier HRUs only.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

enum glacial_infil_type { GINFIL_UBCWM = 0 };

class CmvGlacierInfil : public CHydroProcessABC {
 public:
  static const KeywordTable<glacial_infil_type> Keywords;

  explicit CmvGlacierInfil(glacial_infil_type type);

  static void GetParticipatingStateVarList(glacial_infil_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(glacial_infil_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  glacial_infil_type _type;
  int _iTopSoil = -1;  // SOIL[0], whose deficit sets the impermeable fraction
};
