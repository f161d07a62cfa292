/*
 * Gathers area-weighted averages for one output row in a single loop over the HRUs. The first call
 * stores each HRU's area and pointers to its state row and forcing record; later calls read
 * current values through those pointers. Sums are built up first and divided by the watershed area
 * at the end. The result is left in the caller's record, which must be kept between calls for the
 * stored pointers to be of use.
 */
#include "output/WatershedAverages.h"

#include "model/HydroUnit.h"
#include "model/Model.h"

namespace {

// sum.x += F.x x area for every field of the record.
void AddAreaWeighted(force_struct &sum, const force_struct &F, double area) {
  sum.precip += F.precip * area;
  sum.precip_daily_ave += F.precip_daily_ave * area;
  sum.precip_5day += F.precip_5day * area;
  sum.snow_frac += F.snow_frac * area;
  sum.temp_ave += F.temp_ave * area;
  sum.temp_daily_min += F.temp_daily_min * area;
  sum.temp_daily_max += F.temp_daily_max * area;
  sum.temp_daily_ave += F.temp_daily_ave * area;
  sum.temp_month_max += F.temp_month_max * area;
  sum.temp_month_min += F.temp_month_min * area;
  sum.temp_month_ave += F.temp_month_ave * area;
  sum.temp_ave_unc += F.temp_ave_unc * area;
  sum.temp_min_unc += F.temp_min_unc * area;
  sum.temp_max_unc += F.temp_max_unc * area;
  sum.air_dens += F.air_dens * area;
  sum.air_pres += F.air_pres * area;
  sum.rel_humidity += F.rel_humidity * area;
  sum.cloud_cover += F.cloud_cover * area;
  sum.ET_radia += F.ET_radia * area;
  sum.SW_radia_unc += F.SW_radia_unc * area;
  sum.SW_radia += F.SW_radia * area;
  sum.SW_radia_net += F.SW_radia_net * area;
  sum.LW_radia += F.LW_radia * area;
  sum.day_length += F.day_length * area;
  sum.day_angle += F.day_angle * area;
  sum.potential_melt += F.potential_melt * area;
  sum.wind_vel += F.wind_vel * area;
  sum.PET += F.PET * area;
  sum.OW_PET += F.OW_PET * area;
  sum.PET_month_ave += F.PET_month_ave * area;
  sum.subdaily_corr += F.subdaily_corr * area;
}
// A field added to force_struct changes its size and stops the build here until the sum and this
// count are extended. Only the size is compared, so the lines above must still name each field
// once.
static_assert(sizeof(force_struct) == 31 * sizeof(double),
              "AddAreaWeighted adds every field of force_struct");

void DivideBy(force_struct &F, double area) {
  // Listing the fields by address lets one loop divide them all, and lets the compiler compare the
  // length of the list with the record.
  double *const fields[] = {
      &F.precip,         &F.precip_daily_ave, &F.precip_5day,    &F.snow_frac,
      &F.temp_ave,       &F.temp_daily_min,   &F.temp_daily_max, &F.temp_daily_ave,
      &F.temp_month_max, &F.temp_month_min,   &F.temp_month_ave, &F.temp_ave_unc,
      &F.temp_min_unc,   &F.temp_max_unc,     &F.air_dens,       &F.air_pres,
      &F.rel_humidity,   &F.cloud_cover,      &F.ET_radia,       &F.SW_radia_unc,
      &F.SW_radia,       &F.SW_radia_net,     &F.LW_radia,       &F.day_length,
      &F.day_angle,      &F.potential_melt,   &F.wind_vel,       &F.PET,
      &F.OW_PET,         &F.PET_month_ave,    &F.subdaily_corr,
  };
  static_assert(sizeof(fields) / sizeof(fields[0]) * sizeof(double) == sizeof(force_struct),
                "every field of force_struct is divided");
  for (double *field : fields) {
    *field /= area;
  }
}

}  // namespace

// The positions in stores must be valid and distinct: a repeated one would be summed twice and
// divided twice.
void GatherWatershedAverages(const CModel &model, const std::vector<int> &stores, bool forcings,
                             WatershedAverages &avg) {
  const size_t nHRUs = static_cast<size_t>(model.GetNumHRUs());
  // An empty record differs in size from the model and is filled here. While the number of HRUs
  // stays the same nothing is refreshed, so a later change of an HRU's area or a rebinding of its
  // arrays would go unnoticed.
  if (avg.rows.size() != nHRUs) {
    avg.areas.clear();
    avg.rows.clear();
    avg.records.clear();
    for (size_t k = 0; k < nHRUs; k++) {
      const CHydroUnit &HRU = *model.GetHydroUnit(static_cast<int>(k));
      avg.areas.push_back(HRU.GetArea());
      avg.rows.push_back(HRU.GetStateVarArray());
      avg.records.push_back(HRU.GetForcingFunctions());
    }
  }
  // Resets the sums of the previous row and leaves the stores not asked for at 0. It must come
  // before the data pointer is taken, since assigning may move the storage.
  avg.states.assign(static_cast<size_t>(model.GetNumStateVars()), 0.0);
  double precip = 0.0, snowfall = 0.0;
  force_struct sum;  // every field starts at 0
  double *const states = avg.states.data();
  for (size_t k = 0; k < nHRUs; k++) {
    const double area = avg.areas[k];
    const double *S = avg.rows[k];
    for (int i : stores) {
      states[i] += S[i] * area;
    }
    const force_struct &F = *avg.records[k];
    precip += F.precip * area;
    // Snowfall is formed per HRU before weighting, as the product of two averages would differ.
    // For two equal areas with 10 mm/d all snow and 0 mm/d with fraction 0, this gives 5 mm/d, not
    // 5 x 0.5 = 2.5.
    snowfall += (F.precip * F.snow_frac) * area;
    if (forcings) {
      AddAreaWeighted(sum, F, area);
    }
  }
  const double A = model.GetWatershedArea();
  // Areas of 1 and 3 km2 holding 8 and 4 mm sum to 20; divided by a watershed area of 4 km2 that
  // is 5 mm.
  for (int i : stores) {
    states[i] /= A;
  }
  avg.precip = precip / A;
  avg.snowfall = snowfall / A;
  if (forcings) {
    DivideBy(sum, A);
  }
  // Without forcings the sum is still all zeros, which clears the values of an earlier call.
  avg.forcings = sum;
}
