// Sublimation: snow water equivalent passes to the atmosphere.
//
// Connections: [0] SNOW -> ATMOSPHERE; [1] SNOW_DEPTH on itself, always 0,
// where the model keeps a snow depth.
// e_a = 10 GetVaporPressure(temp_ave, rel_humidity), e_s = 10
// GetSaturatedVaporPressure(T) [mb]; Ts the HRU's snow temperature [C];
// u = wind_vel [m/s]; rates [mm/d]:
//   SUBLIM_SVERDRUP        cgs chain: z0 = SNOW_ROUGHNESS/10 [cm], rho = air_dens/1000
//                          [g/cm3], 100 u [cm/s], P = 10 air_pres [mb], e_s at Ts:
//                          E = 0.623 rho 0.42^2 100u (e_s - e_a) / (P ln(800/z0)^2) [g/cm2/s],
//                          rate E 86400 / 1000 / 1000 * 1000 / 0.01 / 0.01
//   SUBLIM_KUZMIN          (0.18 + 0.098 u) (e_s - e_a), e_s at temp_ave
//   SUBLIM_CENTRAL_SIERRA  0.0063 (e_s - e_a) (2.237 u) 25.4, e_s at Ts
//   SUBLIM_PBSM, SUBLIM_WILLIAMS  stop the run at the first rate (not built)
// Constraints: 0 when S_SNOW <= 0; no condensation (not negative); at most max(S_SNOW, 0)/dt.
// Parameters (global): SUBLIM_SVERDRUP SNOW_ROUGHNESS (mm, 0 to 8000: below the
// 8 m reference height), SNOW_TEMPERATURE; SUBLIM_CENTRAL_SIERRA and
// SUBLIM_WILLIAMS SNOW_TEMPERATURE.
// Acts on every HRU kind.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

enum sublimation_type {
  SUBLIM_SVERDRUP = 0,
  SUBLIM_KUZMIN = 1,
  SUBLIM_CENTRAL_SIERRA = 2,
  SUBLIM_PBSM = 3,
  SUBLIM_WILLIAMS = 4
};

struct force_struct;

// The rate (mm/d) before constraints of the three built relations, from the
// forcing record, the snow temperature (C) and SNOW_ROUGHNESS (mm).
double SublimationRate(sublimation_type type, const force_struct &F, double snow_temp, double snow_roughness);

class CmvSublimation : public CHydroProcessABC {
 public:
  static const KeywordTable<sublimation_type> Keywords;

  explicit CmvSublimation(sublimation_type type);

  static void GetParticipatingStateVarList(sublimation_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(sublimation_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  sublimation_type _type;
};
