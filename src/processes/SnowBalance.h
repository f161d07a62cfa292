// Snow balance: turns the potential melt of the forcing record into melt and
// keeps the snowpack's cold content, liquid water, cover and bookkeeping
// stores, by one of five variants. No rate on lake HRUs.
//
// pm = potential_melt [mm/d], dt [d], S_x the store at the start of the call.
//
// SNOBAL_SIMPLE_MELT   SNOW -> to store (PONDED_WATER or SNOW_LIQ)
//   rate max(pm, 0), at most max(S_SNOW, 0)/dt.
//
// SNOBAL_COLD_CONTENT  [0] COLD_CONTENT -> ENERGY_LOSSES  [1] SNOW_LIQ -> SNOW
//                      [2] ENERGY_LOSSES -> COLD_CONTENT  [3] SNOW -> SURFACE_WATER
//                      [4] SNOW_LIQ -> SURFACE_WATER
//   COLD_CONTENT in MJ/m2 (0.334 MJ/m2 per mm of melt, 0.0021 MJ/m2/K per mm
//   of SWE). The pack's liquid refreezes by its cold content first; then the
//   day's energy Q [MJ/m2/d] (0.6 D (Ta - Tp) below freezing, else
//   3 D Ta exp(-0.5 SAI) exp(-0.2 LAI); D day length, Ta daily mean) cools
//   the pack no further than the air, or warms it, then melts it: melt is
//   held as liquid up to SNOW_SWI SWE, the rest runs off, draining 5 % of it
//   in liquid. COLD_CONTENT + ENERGY_LOSSES is unchanged; no cold content
//   goes below 0.
//
// SNOBAL_UBCWM  [0] SNOW -> SNOW_LIQ (0)  [1] SNOW_LIQ -> PONDED_WATER (0)
//               [2] SNOW -> PONDED_WATER  [3] COLD_CONTENT  [4] SNOW_COVER
//               [5] CUM_SNOWMELT  [6] SNOW_DEFICIT  (3-6 each on itself)
//   COLD_CONTENT in mm of melt. The step's melt potential pm dt first
//   satisfies the cold content; below SNOW_PATCH_LIMIT the pack melts as a
//   triangular areal distribution; melt first fills SNOW_DEFICIT; the cold
//   content decays by exp(-CC_DECAY_COEFF dt). Every rate but the cold
//   content's is scaled by subdaily_corr; the melt never exceeds S_SNOW/dt.
//   CUM_SNOWMELT restarts on 1 October (and 1 April south of the equator).
//   Must come before SNOALB_UBCWM, which reads CUM_SNOWMELT.
//
// SNOBAL_CEMA_NIEGE  [0] SNOW -> PONDED_WATER  [1] SNOW_COVER on itself
//   f = min(S_SNOW / AVG_ANNUAL_SNOW, 1); melt (0.9 f + 0.1) min(S_SNOW/dt, p),
//   p = max(pm, 0) while the HRU's snow temperature (the value stored at the
//   start of the step, within 1e-12 C of 0) is 0, else 0; SNOW_COVER becomes f.
//
// SNOBAL_TWO_LAYER  [0] NEW_SNOW [1] SNOW [2] SNOW_LIQ[0] [3] SNOW_LIQ[1]
//                   [4] COLD_CONTENT[0] [5] COLD_CONTENT[1] [6] PONDED_WATER
//                   [7] SNOW_TEMP  (each on itself: every store set to its new value)
//   A surface layer of at most MAX_SWE_SURFACE mm over a bottom layer, each
//   holding liquid within its SWE, up to SNOW_SWI of it; COLD_CONTENT in MJ/m2
//   (0.001938 MJ/m2/K per mm). The pack's SWE is SNOW + SNOW_LIQ[0] +
//   SNOW_LIQ[1]; SNOW keeps its frozen part. New snow, melt pm dt and the
//   ponded water (rain reaching the pack) pass through the layers; what
//   leaves the bottom becomes the new PONDED_WATER.
//
// Parameters: SNOBAL_COLD_CONTENT SNOW_SWI (global); SNOBAL_UBCWM
// CC_DECAY_COEFF, SNOW_PATCH_LIMIT (land use), SNOW_SWI; SNOBAL_CEMA_NIEGE
// AVG_ANNUAL_SNOW (global, above 0); SNOBAL_TWO_LAYER MAX_SWE_SURFACE, SNOW_SWI.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"

enum snowbal_type {
  SNOBAL_SIMPLE_MELT = 0,
  SNOBAL_COLD_CONTENT = 1,
  SNOBAL_UBCWM = 3,
  SNOBAL_CEMA_NIEGE = 4,
  SNOBAL_TWO_LAYER = 5
};

// ---- the variants' relations on plain numbers ---------------------------

// CemaNeige melt rate (mm/d) of a pack S_snow (mm) whose snow temperature is
// snow_temp (C), at potential melt pm (mm/d) and melt threshold G_th (mm).
double CemaNeigeMeltRate(double S_snow, double snow_temp, double pm, double G_th, double tstep);

// Cold-content snowpack of one step.
struct ColdContentInputs {
  double cold_content;     // MJ/m2
  double liquid;           // mm
  double swe;              // mm, frozen
  double temp;             // C, daily mean air temperature
  double day_length;       // d
  double LAI;              // m2/m2
  double SAI;              // m2/m2
  double liquid_capacity;  // mm, what the pack's liquid may reach
};
// The five rates of SNOBAL_COLD_CONTENT, in connection order (added to rates).
void ColdContentRates(const ColdContentInputs &in, double tstep, double *rates);
// Energy the pack exchanges with the air in a day (MJ/m2/d), from the cold
// content before any refreeze.
double ColdContentEnergy(const ColdContentInputs &in);

// UBC watershed model snowpack.
struct UBCSnowpack {
  double swe;           // mm
  double cold_content;  // mm of melt
  double cover;         // 0-1
  double cum_melt;      // mm
  double deficit;       // mm, liquid the pack can still retain
};
// Melt (mm) of a pack of swe mm (updated) by a melt potential P (mm) once
// the cold content is satisfied; below patch_limit (SNOW_PATCH_LIMIT, mm,
// > 0) the pack lies in a triangular areal distribution.
double UBCPatchyMelt(double &swe, double P, double patch_limit);
// One step of the pack by the step's melt potential P (mm): the melt that
// leaves it (mm); the season reset of cum_melt is the caller's.
double UBCSnowpackStep(UBCSnowpack &p, double P, double patch_limit, double cc_decay, double tstep);

// Two-layer snowpack.
struct TwoLayerPack {
  double new_snow;   // mm, NEW_SNOW
  double swe;        // mm, whole pack, liquid included
  double liq[2];     // mm, surface and bottom layer liquid
  double cold[2];    // MJ/m2, surface and bottom layer cold content
  double ponded;     // mm, water reaching the pack
  double snow_temp;  // C
};
// Surface (at most max_surface) and bottom layers (mm) of a pack of swe mm.
void SplitTwoLayerPack(double swe, double max_surface, double &surface, double &bottom);
// One step: the pack's new stores, ponded water the outflow; new_snow ends 0.
// E the step's melt energy (mm), Ta the step's air temperature (C).
void TwoLayerStep(TwoLayerPack &p, double E, double Ta, double swi, double max_surface);

class CmvSnowBalance : public CHydroProcessABC {
 public:
  static const KeywordTable<snowbal_type> Keywords;

  // SNOBAL_SIMPLE_MELT, melting into the store of index to_index.
  CmvSnowBalance(snowbal_type type, int to_index);
  // Every other variant.
  explicit CmvSnowBalance(snowbal_type type);

  static void GetParticipatingStateVarList(snowbal_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(snowbal_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

  void ColdContentBalance(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                          const time_struct &tt, double *rates) const;
  void TwoLayerBalance(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                       const time_struct &tt, double *rates) const;

 private:
  void UBCWMBalance(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                    const time_struct &tt, double *rates) const;
  void CemaNeigeBalance(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        double *rates) const;

  snowbal_type _type;
};
