// Potential evapotranspiration of an HRU (mm/d) by the chosen method, for
// land (option evaporation) and open water (ow_evaporation). The record F
// holds every other forcing of the step when it is called.
//
//   PET_CONSTANT            3 mm/d
//   PET_DATA                the gauge-weighted PET (land) or OW_PET (open water)
//   PET_FROMMONTHLY         monthly PET x [0, 2]-bounded temperature factor
//   PET_MONTHLY_FACTOR      monthly factor x daily maximum, lapsed from the first gauge
//   PET_PENMAN_MONTEITH     with atmospheric and canopy conductances (mm/s)
//   PET_PENMAN_COMBINATION  with the vertical transport efficiency
//   PET_PRIESTLEY_TAYLOR, PET_HARGREAVES, PET_HARGREAVES_1985, PET_HAMON,
//   PET_TURC_1961, PET_MAKKINK_1957: their published closed forms
#pragma once

#include "foundation/Options.h"

struct force_struct;
struct time_struct;
class CHydroUnit;

// for_open_water selects the OW_PET data under PET_DATA.
double EstimatePET(const force_struct &F, const CHydroUnit *pHRU, evap_method method, const time_struct &tt,
                   bool for_open_water = false);
// F.PET by the option evaporation, then F.OW_PET by ow_evaporation, as two
// calls of EstimatePET give them; satvap is the saturated vapour pressure at
// F.temp_ave (kPa).
void EstimateLandAndOpenWaterPET(const optStruct &Options, force_struct &F, const CHydroUnit *pHRU,
                                 const time_struct &tt, double satvap);

double PenmanMonteithEvap(const force_struct &F, double atmos_cond, double canopy_cond);  // conductances mm/s
double PenmanCombinationEvap(const force_struct &F, double vert_trans_eff);
double PriestleyTaylorEvap(const force_struct &F);
double HargreavesEvap(const force_struct &F);
double Hargreaves1985Evap(const force_struct &F);
double Hamon1961Evap(const force_struct &F);
double TurcEvap(const force_struct &F);
double Makkink1957Evap(const force_struct &F);
