#include "output/ForcingFunctionsFile.h"

#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/CsvCells.h"

namespace {
constexpr double WATTS_PER_MJ_PER_DAY = 11.574;  // W/m2 in one MJ/m2/d, as the file has always written it

// Every field of the forcing record.
constexpr double force_struct::*FORCING_FIELDS[] = {
    &force_struct::precip,         &force_struct::precip_daily_ave, &force_struct::precip_5day,
    &force_struct::snow_frac,      &force_struct::temp_ave,         &force_struct::temp_daily_min,
    &force_struct::temp_daily_max, &force_struct::temp_daily_ave,   &force_struct::temp_month_max,
    &force_struct::temp_month_min, &force_struct::temp_month_ave,   &force_struct::temp_ave_unc,
    &force_struct::temp_min_unc,   &force_struct::temp_max_unc,     &force_struct::air_dens,
    &force_struct::air_pres,       &force_struct::rel_humidity,     &force_struct::cloud_cover,
    &force_struct::ET_radia,       &force_struct::SW_radia_unc,     &force_struct::SW_radia,
    &force_struct::SW_radia_net,   &force_struct::LW_radia,         &force_struct::day_length,
    &force_struct::day_angle,      &force_struct::potential_melt,   &force_struct::wind_vel,
    &force_struct::PET,            &force_struct::OW_PET,           &force_struct::PET_month_ave,
    &force_struct::subdaily_corr,
};
static_assert(sizeof(FORCING_FIELDS) / sizeof(FORCING_FIELDS[0]) * sizeof(double) == sizeof(force_struct),
              "every field of force_struct is averaged");
}  // namespace

force_struct WatershedAverageForcings(const CModel &model) {
  force_struct sum;  // every field starts at 0
  for (int k = 0; k < model.GetNumHRUs(); k++) {
    const CHydroUnit &HRU = *model.GetHydroUnit(k);
    const force_struct &F = *HRU.GetForcingFunctions();
    const double area = HRU.GetArea();
    for (double force_struct::*field : FORCING_FIELDS) { sum.*field += F.*field * area; }
  }
  for (double force_struct::*field : FORCING_FIELDS) { sum.*field /= model.GetWatershedArea(); }
  return sum;
}

void WriteForcingFunctionsHeader(std::ostream &out) {
  out << "time[d],date,hour,day_angle,"
      << "rain [mm/d], snow [mm/d], temp [C], temp_daily_min [C], temp_daily_max [C],temp_daily_ave[C],"
         "temp_monthly_min[C],temp_monthly_max[C],"
      << "air dens. [kg/m3], air pres. [KPa], rel hum. [-],"
      << "cloud cover [-],"
      << "ET radiation [W/m2], SW radiation [W/m2], LW radiation [W/m2], wind vel. [m/s],"
      << "PET [mm/d], OW PET [mm/d],"
      << "daily correction [-],potential melt [mm/d]";
  EndRow(out);
}

void WriteForcingFunctionsRow(std::ostream &out, const CModel &model, const time_struct &tt,
                              const std::string &hour) {
  const force_struct F = WatershedAverageForcings(model);
  WriteTimeCells(out, tt, hour);
  out << "," << F.day_angle;
  out << "," << F.precip * (1.0 - F.snow_frac) << "," << F.precip * F.snow_frac;
  out << "," << F.temp_ave << "," << F.temp_daily_min << "," << F.temp_daily_max << "," << F.temp_daily_ave;
  out << "," << F.temp_month_min << "," << F.temp_month_max;
  out << "," << F.air_dens << "," << F.air_pres << "," << F.rel_humidity;
  out << "," << F.cloud_cover;
  out << "," << F.ET_radia * WATTS_PER_MJ_PER_DAY << "," << F.SW_radia * WATTS_PER_MJ_PER_DAY << ","
      << F.LW_radia * WATTS_PER_MJ_PER_DAY << "," << F.wind_vel;
  out << "," << F.PET << "," << F.OW_PET;
  out << "," << F.subdaily_corr << "," << F.potential_melt;
  EndRow(out);
}
