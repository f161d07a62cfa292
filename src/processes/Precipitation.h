// Precipitation: delivers each HRU's precipitation of the step from
// ATMOS_PRECIP (which accumulates its negative) to canopy, snowpack, ponded
// water, or, on lakes, the lake storage.
//
// Connections, made by Initialize: one per state variable i of the model, in
// order: ATMOS_PRECIP -> store i. SNOW_DEPTH, COLD_CONTENT and SNOW_DEFICIT
// hold no water: their connections go from the store to itself, so that
// ATMOS_PRECIP only ever gives water.
// Rates (P = precip [mm/d], f = snow fraction where a SNOW store exists, else 0;
// Ps = f P, Pr = (1 - f) P; Fc = FOREST_COVERAGE; dt [d]):
//   lake HRU          lake storage: Ps + Pr; nothing else
//   CANOPY            Fc Ir, Ir = min(Pr i_r, max((Kc - S_canopy)/dt, 0))
//   CANOPY_SNOW       Fc Is, Is = max(min(Ps i_s, max((Ks - S_canopy_snow)/dt, 0)), 0)
//   NEW_SNOW          Gs = Ps - Fc Is (then no snowpack rates below)
//   SNOW              Gs
//   SNOW_DEPTH        917 Gs / CalcFreshSnowDensity(T_ave)        [mm/d of depth]
//   COLD_CONTENT      Gs max(-T_ave, 0) 1.938 / 1000              [MJ/m2/d]
//   SNOW_LIQ          L = c min(max(Kl - S_liq, 0)/dt, Gr) when S_SNOW > 0 and no SNOW_DEFICIT
//                     (c = SNOW_COVER or 1, Kl = SNOW_SWI SWE)
//   SNOW_DEFICIT      SNOW_SWI Gs when S_SNOW > 0
//   PONDED_WATER      Gr = Pr - Fc Ir - L
// Kc, Ks, i_r, i_s: canopy capacities [mm] and interception fractions of the
// HRU's derived vegetation record.
// Parameters:  SAI_HT_RATIO, MAX_LAI (vegetation), FOREST_SPARSENESS (land use);
//   with CANOPY: MAX_CAPACITY, RELATIVE_LAI and RAIN_ICEPT_PCT or RAIN_ICEPT_FACT by
//   :PrecipIceptFract; with CANOPY_SNOW: MAX_SNOW_CAPACITY and SNOW_ICEPT_PCT or
//   SNOW_ICEPT_FACT (vegetation).
// Acts on every HRU kind; the limits are part of the rates (no constraints).
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

// Snow water equivalent per unit of fresh-snow depth increment, as the depth
// rate uses it (not the density of water).
constexpr double NEW_SNOW_DEPTH_FACTOR = 917.0;

class CmvPrecipitation : public CHydroProcessABC {
 public:
  CmvPrecipitation();

  static void GetParticipatingStateVarList(sv_type *aSV, int *aLev, int &nSV);

  // Connects the process to every store; once all stores exist.
  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  // Stores looked up once, by Initialize; -1 where the model has none.
  int _iPonded = -1;
  int _iSnow = -1;
  int _iSnowCover = -1;
  int _iCanopy = -1;
  int _iCanopySnow = -1;
  int _iNewSnow = -1;
  int _iSnowDepth = -1;
  int _iColdContent = -1;
  int _iSnowLiq = -1;
  int _iSnowDeficit = -1;
};
