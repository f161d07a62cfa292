#include "forcing/WeightedFields.h"

#include "foundation/Options.h"

WeightedFields WeightedFields::ReadBy(const optStruct &O, bool new_day) {
  // Each field with the condition under which a later step reads its weighted
  // value; the others are overwritten first. Within a day the HRU's previous
  // record gives the fields kept within a day once the daily temperatures
  // have been corrected and copied as uncorrected.
  const struct {
    double force_struct::*field;
    bool read;
  } table[MAX_FIELDS] = {
      {&force_struct::precip, false},  // the gauge corrections sum it anew
      {&force_struct::precip_daily_ave, O.orocorr_temp == OROCORR_UBCWM},  // the UBCWM lapse rates
      {&force_struct::precip_5day, false},
      {&force_struct::snow_frac, O.rainsnow == RAINSNOW_DATA || O.rainsnow == RAINSNOW_HBV},
      {&force_struct::temp_ave, true},
      {&force_struct::temp_daily_ave, true},
      {&force_struct::temp_daily_min, true},
      {&force_struct::temp_daily_max, true},
      {&force_struct::temp_month_max, new_day},
      {&force_struct::temp_month_min, new_day},
      {&force_struct::temp_month_ave, new_day},
      {&force_struct::air_pres, O.airpress == AIRPRESS_DATA},
      {&force_struct::rel_humidity, O.relhum == RELHUM_DATA},
      {&force_struct::wind_vel, O.windvel == WINDVEL_DATA},
      {&force_struct::cloud_cover, O.cloudcov == CLOUDCOV_DATA},
      {&force_struct::ET_radia, new_day && O.SW_radiation != SW_RAD_DEFAULT},  // the clear-sky method computes it
      {&force_struct::LW_radia, O.LW_radiation == LW_RAD_DATA},
      {&force_struct::SW_radia, O.SW_radiation == SW_RAD_DATA},
      {&force_struct::SW_radia_net, false},  // always from the short-wave and the albedo
      {&force_struct::PET_month_ave, new_day},
      {&force_struct::PET, O.evaporation == PET_DATA},
      {&force_struct::OW_PET, O.ow_evaporation == PET_DATA},
      {&force_struct::potential_melt, O.potmelt == POTMELT_DATA},
  };
  WeightedFields w;
  for (const auto &row : table) {
    if (row.read) { w.field[w.count++] = row.field; }
  }
  return w;
}
