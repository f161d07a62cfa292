// Infiltration: divides the water ponded on a standard HRU each step between
// the top soil layer and surface runoff.
//
// Connections:
//   [0] PONDED_WATER -> SOIL[0]        infiltration, w - R
//   [1] PONDED_WATER -> SURFACE_WATER  runoff, R
//   INF_GA_SIMPLE also [2] CUM_INFIL -> CUM_INFIL, [3] GA_MOISTURE_INIT -> GA_MOISTURE_INIT
//     (the event memory: mm infiltrated since the event began, top-layer water when it began)
//   INF_UBC also [2] -> SOIL[1], [3] -> SOIL[2], [4] -> SOIL[3] (no room limits)
// w = max(S_ponded, 0)/dt [mm/d], all the ponded water offered in one step; C0 the
// capacity of SOIL[0] [mm]; x = S_0/C0 held in [0, 1] where said; where the
// impermeable fraction F_imp is mixed in, R = F_imp w + (1 - F_imp) R_perv.
//   INF_SCS, INF_SCS_NOABSTRACTION  R = (P - Ia)^2 / (P + S - Ia) / dt, P = w dt, 0 when P <= Ia;
//                         CN = SCS_CN adjusted for the moisture class, at most 100;
//                         S = 25.4 (1000/CN - 10) mm, Ia = SCS_IA_FRACTION S or 0
//   INF_RATIONAL          R = PARTITION_COEFF w
//   INF_HBV               R_perv = x^HBV_BETA w                       (mixed)
//   INF_VIC_ARNO          R_perv = (1 - (1 - x)^B_EXP) w              (mixed)
//   INF_PRMS              R_perv = MAX_SAT_AREA_FRAC min(max(S_0, 0)/T0, 1) w, T0 tension capacity (mixed)
//   INF_GR4J              infiltration Ps/dt, Ps = (1 - F_imp) C0 (1 - x^2) t / (1 + x t),
//                         t = tanh(max(S_ponded, 0)/C0) (a depth, so divided by dt)
//   INF_GREEN_AMPT        R = min(F_imp w + (1 - F_imp) max(w - fc, 0), w), fc = Ks (1 + psiM/F),
//                         F = GreenAmptCumInf(dt, psiM, Ks, w), psiM = psi phi (1 - x): no
//                         suction above capacity, and infiltration never below 0
//   INF_GA_SIMPLE         as INF_GREEN_AMPT with F from the event memory while an event lasts
//                         (psiM then from the moisture theta_i when it began, theta_i/C0 in [0, 1]);
//                         the memory redistributes (F falls by max(2F/3, Ks) dt) when w <= Ks
//   INF_UBC               to SOIL[0] up to the deficit, then up to MAX_PERC_RATE of layer 1 split
//                         by UBC_GW_SPLIT to SOIL[3]/SOIL[2], the rest to SOIL[1]; the share E of
//                         w (effective impermeable and flash fractions) runs off
// A soil without capacity (C0 or T0 <= 0) takes nothing where a relation divides by it.
// Constraints (connections 0 and 1): infiltration at most max(S_ponded, 0)/dt; what
//   exceeds the room of SOIL[0] runs off.
// Parameters: see GetParticipatingParamList; soil parameters of the top layer.
//   SCS_CN must be above 0 and at most 100 (SCS variants), SCS_IA_FRACTION from 0 to 1 (INF_SCS),
//   UBC_INFIL_SOIL_DEF above 0 (INF_UBC: in every soil class and in the record of every
//   standard HRU, which is blank on a profile without horizons).
// Acts on standard HRUs only.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "foundation/KeywordTable.h"

enum infil_type {
  INF_SCS = 0,
  INF_SCS_NOABSTRACTION = 1,
  INF_RATIONAL = 2,
  INF_GREEN_AMPT = 4,
  INF_GA_SIMPLE = 5,
  INF_VIC_ARNO = 9,
  INF_PRMS = 11,
  INF_HBV = 12,
  INF_UBC = 13,
  INF_GR4J = 14
};

// The slot of g_debug_vars that carries INF_UBC's effective impermeable fraction.
constexpr int UBC_IMPERMEABLE_DEBUG_SLOT = 0;

// The share 10^(-D/V) of the impermeable fraction that a top-layer deficit
// D (mm) leaves, V = UBC_INFIL_SOIL_DEF (mm): 1 without a deficit, and, in
// the limit of V falling to 0, 0 with one (V <= 0 takes that limit).
double UBCDeficitFactor(double deficit, double soil_def);

// Effective impermeable fraction (0-1) of UBC infiltration on an HRU whose
// top soil layer lacks deficit mm, at an input of w mm/d: IMPERMEABLE_FRAC
// shrunk by the deficit (UBCDeficitFactor), raised by the flash factor
// above UBC_FLASH_PONDING. Glacier infiltration forms its own the same way.
class CHydroUnit;
double UBCEffectiveImpermeableFraction(const CHydroUnit &hru, double deficit, double w);

// Depth (mm) the GR4J production store takes of a ponded depth (mm), at
// capacity C0 (mm), relative storage x (0-1) and impermeable fraction.
double GR4JProductionInflow(double ponded, double C0, double x, double impermeable_frac);

class CmvInfiltration : public CHydroProcessABC {
 public:
  static const KeywordTable<infil_type> Keywords;

  explicit CmvInfiltration(infil_type type);

  static void GetParticipatingStateVarList(infil_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(infil_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

  // Cumulative infiltration (mm) of a storm of constant intensity w (mm/d)
  // over t (d), for suction-deficit product psiM (mm) and conductivity Ks
  // (mm/d); ponding within t is followed by the Green-Ampt equation.
  static double GreenAmptCumInf(const double &t, const double &psiM, const double &Ks, const double &w);

  // Runoff rate R (mm/d) of an input w (mm/d) by the SCS curve number.
  double GetSCSRunoff(const CHydroUnit *pHRU, const time_struct &tt, double w, double tstep) const;
  // Rates 0 and 1 (and, for INF_GA_SIMPLE, 2 and 3) by Green-Ampt.
  void GetGreenAmptRunoff(const double *state_vars, const CHydroUnit *pHRU, double w, double tstep,
                          double *rates) const;
  // Rates 0 to 4 by the UBC watershed model.
  void GetUBCWMRunoff(const double *state_vars, const CHydroUnit *pHRU, double w, double tstep,
                      double *rates) const;

 private:
  infil_type _type;
};
