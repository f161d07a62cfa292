/*
 * Averages the forcings over the watershed and prints them as csv. WatershedAverageForcings builds
 * the record, which the row function only formats. Headings and cells are matched by order alone,
 * so a new column has to go to the same place in both functions.
 */
#include "output/ForcingFunctionsFile.h"

#include "model/Model.h"
#include "output/CsvCells.h"
#include "output/WatershedAverages.h"

namespace {
// One MJ is 1,000,000 J and a day 86,400 s, and their quotient is 11.574 when rounded.
constexpr double WATTS_PER_MJ_PER_DAY = 11.574;  // W/m2 in one MJ/m2/d, as the file has always written it
}  // namespace

force_struct WatershedAverageForcings(const CModel &model) {
  WatershedAverages avg;
  GatherWatershedAverages(model, {}, true, avg);
  return avg.forcings;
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

void WriteForcingFunctionsRow(std::ostream &out, const force_struct &F, const time_struct &tt,
                              const std::string &hour) {
  WriteTimeCells(out, tt, hour);
  out << "," << F.day_angle;
  // Rain and snow share one precipitation rate: 8 mm/d with a snow fraction of 0.25 gives 6 and 2.
  out << "," << F.precip * (1.0 - F.snow_frac) << "," << F.precip * F.snow_frac;
  out << "," << F.temp_ave << "," << F.temp_daily_min << "," << F.temp_daily_max << "," << F.temp_daily_ave;
  out << "," << F.temp_month_min << "," << F.temp_month_max;
  out << "," << F.air_dens << "," << F.air_pres << "," << F.rel_humidity;
  out << "," << F.cloud_cover;
  // Converted only while printing; F keeps its radiation in MJ/m2/d.
  out << "," << F.ET_radia * WATTS_PER_MJ_PER_DAY << "," << F.SW_radia * WATTS_PER_MJ_PER_DAY << ","
      << F.LW_radia * WATTS_PER_MJ_PER_DAY << "," << F.wind_vel;
  out << "," << F.PET << "," << F.OW_PET;
  out << "," << F.subdaily_corr << "," << F.potential_melt;
  EndRow(out);
}
