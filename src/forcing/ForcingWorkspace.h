// What the forcing update keeps for the whole run: the gauge forcing table
// and each HRU's gauges, made once when the weights are known, so that the
// update allocates nothing per step.
#pragma once

#include <utility>
#include <vector>

#include "forcing/SolarGeometry.h"
#include "forcing/UBCDayTemperatures.h"
#include "forcing/WeightedFields.h"
#include "foundation/Forcings.h"

struct ForcingWorkspace {
  // One record per gauge in the model's order, refilled at every update; sized
  // from the gauge count, so no model overruns it.
  std::vector<force_struct> gauge_forcings;
  // Per gauge a row of the step's weighted fields of its record, then its
  // elevation (masl).
  static constexpr int GAUGE_ROW = WeightedFields::MAX_FIELDS + 1;
  std::vector<double> gauge_weighted;
  // Per gauge what the corrected precipitation reads, taken with the records.
  struct GaugePrecip {
    double snowfall_corr, rainfall_corr;
    double precip, precip_daily_ave, precip_5day;  // mm/d, mm/d, mm
  };
  std::vector<GaugePrecip> gauge_precip;
  // Per HRU, its gauges of non-zero weight: (gauge position, weight).
  std::vector<std::vector<std::pair<int, double>>> hru_gauges;
  // The same laid out HRU after HRU, for the pass over the HRUs at every
  // step: those of HRU k from hru_gauge_start[k] to hru_gauge_start[k + 1].
  std::vector<std::pair<int, double>> hru_gauge_list;
  std::vector<size_t> hru_gauge_start;
  // Whether a PET method or a custom output of the run reads the net short-wave.
  bool net_SW_read = true;
  // Per HRU: every weighted gauge gives an ET_RADIA series.
  std::vector<char> ET_radia_from_gauges;
  int num_samples = 0;  // samples of every input series: steps 0 .. num_samples - 1
  CUBCDayTemperatures ubc_day;  // the UBC sub-daily correction's day sums
  CSolarGeometry solar;         // the sun over the HRUs' surfaces
};
