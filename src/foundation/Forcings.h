// The forcing record of one HRU, gauge or the watershed for one time step,
// and the names of the forcing kinds.
#pragma once

#include <string>

struct force_struct {
  double precip = 0.0;            // mm/d, after the precipitation corrections
  double precip_daily_ave = 0.0;  // mm/d
  double precip_5day = 0.0;       // mm, total of the five days before the step
  double snow_frac = 0.0;         // 0-1
  double temp_ave = 0.0;          // C, over the step
  double temp_daily_min = 0.0;    // C
  double temp_daily_max = 0.0;    // C
  double temp_daily_ave = 0.0;    // C
  double temp_month_max = 0.0;    // C, monthly normal
  double temp_month_min = 0.0;    // C
  double temp_month_ave = 0.0;    // C
  double temp_ave_unc = 0.0;      // C, before the orographic correction
  double temp_min_unc = 0.0;      // C
  double temp_max_unc = 0.0;      // C
  double air_dens = 0.0;          // kg/m3
  double air_pres = 0.0;          // kPa
  double rel_humidity = 0.0;      // 0-1
  double cloud_cover = 0.0;       // 0-1
  double ET_radia = 0.0;          // MJ/m2/d, extraterrestrial
  double SW_radia_unc = 0.0;      // MJ/m2/d, before cloud and canopy corrections
  double SW_radia = 0.0;          // MJ/m2/d
  double SW_radia_net = 0.0;      // MJ/m2/d, after the surface albedo
  double LW_radia = 0.0;          // MJ/m2/d
  double day_length = 0.0;        // d
  double day_angle = 0.0;         // rad
  double potential_melt = 0.0;    // mm/d
  double wind_vel = 0.0;          // m/s
  double PET = 0.0;               // mm/d
  double OW_PET = 0.0;            // mm/d, open water
  double PET_month_ave = 0.0;     // mm/d
  double subdaily_corr = 0.0;     // factor
};

enum forcing_type {
  PRECIP = 0,
  PRECIP_DAILY_AVE = 1,
  PRECIP_5DAY = 2,
  SNOW_FRAC = 3,
  RAINFALL = 4,
  SNOWFALL = 5,
  TEMP_AVE = 6,
  TEMP_DAILY_MIN = 7,
  TEMP_DAILY_MAX = 8,
  TEMP_DAILY_AVE = 9,
  TEMP_MONTH_MAX = 10,
  TEMP_MONTH_MIN = 11,
  TEMP_MONTH_AVE = 12,
  TEMP_AVE_UNC = 13,
  TEMP_MIN_UNC = 14,
  TEMP_MAX_UNC = 15,
  AIR_PRES = 16,
  AIR_DENS = 17,
  REL_HUMIDITY = 18,
  CLOUD_COVER = 19,
  SW_RADIA = 20,
  LW_RADIA = 21,
  ET_RADIA = 22,
  SW_RADIA_NET = 23,
  SW_RADIA_UNC = 24,  // no keyword
  DAY_LENGTH = 25,
  DAY_ANGLE = 26,
  WIND_VEL = 27,
  PET = 28,
  OW_PET = 29,
  PET_MONTH_AVE = 30,
  SUBDAILY_CORR = 31,
  POTENTIAL_MELT = 32,
  FORCING_UNRECOGNIZED = 33
};

void ZeroOutForcings(force_struct &F);
forcing_type GetForcingTypeFromString(const std::string &forcing_string);
double GetForcingFromString(const std::string &forcing_string, const force_struct &f);
// The field of F that holds a forcing kind; null for the rain and snow
// series, which are parts of precip, for FORCING_UNRECOGNIZED and for values
// outside the enumeration.
double *GetForcingField(force_struct &F, forcing_type ftype);
const double *GetForcingField(const force_struct &F, forcing_type ftype);
std::string GetForcingTypeUnits(forcing_type ftype);
std::string ForcingToString(forcing_type ftype);
