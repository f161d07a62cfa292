// Interflow: drains the free water of a soil layer (above its tension
// storage) to surface water.
//
// Connection:  SOIL[m] (from the command) -> SURFACE_WATER
// Rate [mm/d]: INTERFLOW_PRMS  MAX_INTERFLOW_RATE max(S - T, 0) / (K - T)
//   K, T: capacity and tension-storage capacity of layer m [mm]; a layer without
//   free water (K <= T) gives 0.
// Constraint: at most max(S, 0)/dt (never negative).
// Parameters (soil class of layer m): MAX_INTERFLOW_RATE, POROSITY, FIELD_CAPACITY, SAT_WILT
// Acts on standard HRUs only.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "foundation/KeywordTable.h"

enum interflow_type { INTERFLOW_PRMS = 0 };

// PRMS interflow (mm/d) of storage S with capacity K and tension capacity T (mm).
double InterflowPRMS(double max_rate, double S, double K, double T);

class CmvInterflow : public CHydroProcessABC {
 public:
  static const KeywordTable<interflow_type> Keywords;

  CmvInterflow(interflow_type type, int from_index);

  static void GetParticipatingStateVarList(interflow_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(interflow_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  interflow_type _type;
  int _layer = 0;  // layer of the source store, set by Initialize
};
