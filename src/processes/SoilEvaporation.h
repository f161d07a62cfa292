// Soil evaporation: actual evapotranspiration from the soil of standard HRUs
// at a share of the potential that depends on soil moisture.
//
// Connections: SOIL[0] -> ATMOSPHERE; SOILEVAP_SEQUEN, _ROOT, _ROOT_CONSTRAIN
//   also SOIL[1] -> ATMOSPHERE.
// PET' = PET PET_CORRECTION (PET of the forcing record [mm/d], PET_CORRECTION of
// the top layer); S_0, S_1 [mm]; K_0 capacity, T_0, T_1 tension capacities [mm];
// dt [d]. Rates [mm/d]:
//   SOILEVAP_TOPMODEL        PET' min(S_0/T_0, 1)
//   SOILEVAP_HBV             the same, times FOREST_COVERAGE under snow (S_SNOW > 1e-12)
//   SOILEVAP_VIC             PET' (1 - (1 - x/i_m)^VIC_EVAP_GAMMA), x = S_0/K_0 and 1 - x/i_m
//                            held at least 0, i_m = (VIC_ALPHA VIC_ZMAX + VIC_ZMIN)/(1 + VIC_ALPHA)
//   SOILEVAP_SEQUEN          [0] PET' min(max(S_0, 0)/T_0, 1); [1] (PET' - [0]) min(max(S_1, 0)/T_1, 1)
//   SOILEVAP_ROOT            [0] 0.7 PET' min(S_0/T_0, 1); [1] 0.3 PET' min(S_1/T_1, 1)
//   SOILEVAP_ROOT_CONSTRAIN  [0] as _ROOT, at most max(S_0 - SAT_WILT K_0, 0)/dt; [1] 0.3 PET'
//                            (the second layer without moisture factor, as the method has it)
//   SOILEVAP_CHU             PET' min(max(CROP_HEAT_UNITS, 0)/CHU_MATURITY, 1)
//   SOILEVAP_GR4J            S_0 (2 - x) t / (1 + (1 - x) t), x = S_0/K_0, t = tanh(E_n/K_0),
//                            E_n = max(PET' - E_ow, 0), E_ow the open-water evaporation of
//                            this HRU and step (slot 1 of g_debug_vars); a GR4J depth used
//                            as the rate without dividing by dt (GR4J at dt = 1 d)
//   SOILEVAP_UBC             PET' 10^(-D'/V_e) (1 - b), D = max(K_0 - S_0, 0),
//                            D' = max(D - S_ponded + PET' 10^(-D/V_e) dt, 0),
//                            b = F_imp 10^(-D'/V_f) when F_imp < 1, else 0 (kept as the method has it);
//                            10^(-x/V) is 1 at x = 0 and 0 at x > 0 where V is not positive
// A divisor that is not positive (T, K_0) gives 0 where a relation divides by it.
// Constraints: every connection at most max(S_from, 0)/dt, and not negative.
// Parameters: see GetParticipatingParamList (top soil layer unless said); every
//   list ends with PET_CORRECTION once more. UBC_EVAP_SOIL_DEF and
//   UBC_INFIL_SOIL_DEF (SOILEVAP_UBC: in every soil class and in the record of every
//   standard HRU, which is blank on a profile without horizons) and CHU_MATURITY
//   (SOILEVAP_CHU) must be above 0.
// Acts on standard HRUs only.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "foundation/KeywordTable.h"

enum soilevap_type {
  SOILEVAP_VIC = 3,
  SOILEVAP_TOPMODEL = 4,
  SOILEVAP_SEQUEN = 5,
  SOILEVAP_ROOT = 6,
  SOILEVAP_ROOT_CONSTRAIN = 7,
  SOILEVAP_HBV = 8,
  SOILEVAP_UBC = 9,
  SOILEVAP_CHU = 10,
  SOILEVAP_GR4J = 11
};

// GR4J soil evaporation depth (mm) from a store S (mm) of capacity K (mm) at
// net potential evaporation En (mm/d).
double GR4JSoilEvaporation(double S, double K, double En);

class CmvSoilEvap : public CHydroProcessABC {
 public:
  static const KeywordTable<soilevap_type> Keywords;

  explicit CmvSoilEvap(soilevap_type type);

  static void GetParticipatingStateVarList(soilevap_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(soilevap_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  soilevap_type _type;
  // Set by Initialize; -1 where the model has none.
  int _iSnow = -1;
  int _iPonded = -1;
  int _iCHU = -1;
};
