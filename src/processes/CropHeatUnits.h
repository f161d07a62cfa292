// Crop heat units: advance the CROP_HEAT_UNITS store of standard HRUs once a
// day over the growing season (the Ontario formula).
//
// Connection:  CROP_HEAT_UNITS -> CROP_HEAT_UNITS (the store changes by rate x dt)
// With H the store, T_max, T_min, T_avg the daily temperatures [C]:
//   H <= -0.5 (season not begun): 0 once T_avg > 12.8, else unchanged;
//   otherwise H + (Y_max + Y_min)/2, Y_max = max(3.33 (T_max - 10) - 0.084 (T_max - 10)^2, 0),
//   Y_min = max(1.8 (T_min - 4.4), 0); -1 (season over) when T_avg < -2 or after September.
// Rate [1/d]: (new value - H)/dt, on every step of a day or more; at steps
//   shorter than a day only on the step that starts a new day, 0 on the others.
// Parameters: none.
// Acts on standard HRUs only; no constraints.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "foundation/KeywordTable.h"

enum CHUevolve_type { CHU_ONTARIO = 0 };

// The next day's crop heat units from H and the day's temperatures [C] in a month (1-12).
double OntarioCropHeatUnits(double H, double T_max, double T_min, double T_avg, int month);

class CmvCropHeatUnitEvolve : public CHydroProcessABC {
 public:
  static const KeywordTable<CHUevolve_type> Keywords;

  explicit CmvCropHeatUnitEvolve(CHUevolve_type type);

  static void GetParticipatingStateVarList(CHUevolve_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(CHUevolve_type type, std::string *aP, class_type *aPC, int &nP);

  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  CHUevolve_type _type;
};
