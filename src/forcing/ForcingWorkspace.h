// What the forcing update keeps for the whole run: the gauge forcing table
// and each HRU's gauges, made once when the weights are known, so that the
// update allocates nothing per step.
#pragma once

#include <utility>
#include <vector>

#include "foundation/Forcings.h"

struct ForcingWorkspace {
  // One record per gauge in the model's order, refilled at every update; sized
  // from the gauge count, so no model overruns it.
  std::vector<force_struct> gauge_forcings;
  // Per HRU, its gauges of non-zero weight: (gauge position, weight).
  std::vector<std::vector<std::pair<int, double>>> hru_gauges;
  // Per HRU: every weighted gauge gives an ET_RADIA series.
  std::vector<char> ET_radia_from_gauges;
  int num_samples = 0;  // samples of every input series: steps 0 .. num_samples - 1
};
