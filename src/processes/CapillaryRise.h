// Capillary rise: moves water up from a soil or groundwater store into a
// drier layer above it.
//
// Connection:  source -> receiver (SOIL or GROUNDWATER, both from the command)
// Rate [mm/d]: RISE_HBV  MAX_CAP_RISE_RATE (1 - s/K_n), s = min(max(S_to, 0), K_n),
//   K_n and MAX_CAP_RISE_RATE of the receiving layer n (its aquifer record and
//   capacity for a GROUNDWATER receiver); a receiver without capacity gives 0.
// Constraints: at most max(S_source, 0)/dt, then at most the receiver's room
//   max(K_to - S_to, 0)/dt (never negative).
// Parameters (soil class of the receiving layer): MAX_CAP_RISE_RATE
// Acts on standard HRUs only.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "foundation/KeywordTable.h"

enum crise_type { RISE_HBV = 0 };

// HBV capillary rise (mm/d) into a receiver holding S_to (mm) of capacity K (mm).
double CapillaryRiseHBV(double max_rate, double S_to, double K);

class CmvCapillaryRise : public CHydroProcessABC {
 public:
  static const KeywordTable<crise_type> Keywords;

  CmvCapillaryRise(crise_type type, int from_index, int to_index);

  static void GetParticipatingStateVarList(crise_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(crise_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  crise_type _type;
  int _toLayer = 0;  // set by Initialize
  bool _toGroundwater = false;
};
