// The watershed averages one row pass writes, gathered in one pass over the
// HRUs, their rows of the model's state block and their forcing records: a
// row then costs one visit of each HRU, not one per store and per forcing.
// Each is what the model's own average gives, bit for bit: the sum over the
// HRUs in model order of value x area, divided by the watershed area.
#pragma once

#include <vector>

#include "foundation/Forcings.h"

class CModel;

struct WatershedAverages {
  std::vector<double> states;  // per state variable, those asked for; the others 0
  double precip = 0.0;         // mm/d, CModel::GetAveragePrecip
  double snowfall = 0.0;       // mm/d, CModel::GetAverageSnowfall
  force_struct forcings;       // CModel::GetAverageForcings, when asked; else every field 0

  // Each HRU's area (km2), row of the model's state block and forcing
  // record, taken at the first gathering: the model binds the rows and the
  // records at initialisation, before the output files are opened. The pass
  // then reads three arrays in order and what they point to, not the HRU
  // records themselves.
  std::vector<double> areas;
  std::vector<const double *> rows;
  std::vector<const force_struct *> records;
};

// The averages of the state variables at the positions stores, of the
// precipitation and snowfall, and of every forcing when forcings is true.
void GatherWatershedAverages(const CModel &model, const std::vector<int> &stores, bool forcings,
                             WatershedAverages &avg);
