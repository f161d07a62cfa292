// Glacier melt: glacier ice melts by the potential melt of the forcing
// record. The ice is what the user starts with: GLACIER_ICE has no source
// limit and may fall below 0.
//
// pm = potential_melt [mm/d], dt [d]; rates [mm/d]:
//   GMELT_SIMPLE_MELT  GLACIER_ICE -> GLACIER         pm
//   GMELT_HBV          GLACIER_ICE -> GLACIER         HBV_MELT_GLACIER_CORR max(pm, 0),
//                                                     0 while SNOW holds more than 1e-12 mm
//   GMELT_UBC          [0] GLACIER_ICE -> PONDED_WATER  max(M - S_GLACIER_CC/dt, 0)
//                      [1] GLACIER_CC on itself         -min(S_GLACIER_CC/dt, M)
//                      M = (1 - S_SNOW_COVER) pm subdaily_corr when positive, else 0:
//                      the snow-free glacier melts once its cold content (mm of
//                      melt) is spent; the cold content loses what it absorbs.
// Constraint:  the melt is not negative.
// Parameters:  GMELT_HBV HBV_MELT_GLACIER_CORR (land use). GMELT_HBV needs a SNOW store.
// Acts on glacier HRUs only.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

enum glacial_melt_type { GMELT_SIMPLE_MELT = 0, GMELT_HBV = 1, GMELT_UBC = 2 };

class CmvGlacierMelt : public CHydroProcessABC {
 public:
  static const KeywordTable<glacial_melt_type> Keywords;

  explicit CmvGlacierMelt(glacial_melt_type type);

  static void GetParticipatingStateVarList(glacial_melt_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(glacial_melt_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  glacial_melt_type _type;
  int _iSnow = -1;       // GMELT_HBV, set by Initialize
  int _iSnowCover = -1;  // GMELT_UBC
};
