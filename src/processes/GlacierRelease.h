// Glacier release: the liquid water held in the glacier drains to surface water.
//
// Connection:  GLACIER -> SURFACE_WATER
// k = GLAC_STORAGE_COEFF [1/d], S = S_GLACIER [mm], dt [d]; rates [mm/d]:
//   GRELEASE_LINEAR           k S
//   GRELEASE_LINEAR_ANALYTIC  S (1 - exp(-k dt)) / dt  (exact linear reservoir)
//   GRELEASE_HBV_EC           K S, K = HBV_GLACIER_KMIN + (k - HBV_GLACIER_KMIN)
//                             exp(-HBV_GLACIER_AG (S_SNOW + S_SNOW_LIQ)): snow on the
//                             glacier slows the release
// Constraints: at most S/dt, then not negative.
// Parameters (land use): GLAC_STORAGE_COEFF; GRELEASE_HBV_EC also
// HBV_GLACIER_KMIN (1/d), HBV_GLACIER_AG (1/mm).
// Acts on glacier HRUs only.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

enum glacial_release_type { GRELEASE_LINEAR = 0, GRELEASE_LINEAR_ANALYTIC = 1, GRELEASE_HBV_EC = 2 };

struct surface_struct;

// The rate (mm/d) before constraints of storage S (mm) under snow of water
// equivalent snow (mm, liquid included).
double GlacierReleaseRate(glacial_release_type type, const surface_struct &LU, double S, double snow,
                          double tstep);

class CmvGlacierRelease : public CHydroProcessABC {
 public:
  static const KeywordTable<glacial_release_type> Keywords;

  explicit CmvGlacierRelease(glacial_release_type type);

  static void GetParticipatingStateVarList(glacial_release_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(glacial_release_type type, std::string *aP, class_type *aPC, int &nP);

  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  glacial_release_type _type;
  int _iSnow = -1;  // GRELEASE_HBV_EC
  int _iSnowLiq = -1;
};
