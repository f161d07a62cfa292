// Open-water evaporation: evaporates a depression or ponded-water store to
// the atmosphere at the open-water potential evaporation.
//
// Connection:  source (DEPRESSION or PONDED_WATER, from the command) -> ATMOSPHERE
// Rate [mm/d]: OW_PET_CORR OW_PET  (OW_PET of the forcing record, mm/d)
// Constraints, in order: not negative; at most S_source/dt; 0 when S_source <= 0.
//   The final rate is left in slot 1 of g_debug_vars, where SOILEVAP_GR4J of
//   the same HRU and step reads it (this process must come first in the list).
// Parameters:  OW_PET_CORR (land use)
// Acts on every HRU kind.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "foundation/KeywordTable.h"

enum owevap_type { OPEN_WATER_EVAP = 0 };

// The slot of g_debug_vars that carries the constrained rate.
constexpr int OW_EVAP_DEBUG_SLOT = 1;

class CmvOWEvaporation : public CHydroProcessABC {
 public:
  static const KeywordTable<owevap_type> Keywords;

  CmvOWEvaporation(owevap_type type, int from_index);

  static void GetParticipatingStateVarList(owevap_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(owevap_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  owevap_type _type;
};
