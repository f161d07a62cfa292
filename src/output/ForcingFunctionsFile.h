// ForcingFunctions.csv: the watershed-average forcings of the step, 24
// columns; radiation is turned from MJ/m2/d into W/m2.
#pragma once

#include <ostream>
#include <string>

#include "foundation/Forcings.h"

class CModel;
struct time_struct;

// The watershed-average forcing record, as CModel::GetAverageForcings gives
// it (each field: the sum over the HRUs in model order of value x area,
// divided by the watershed area), in one pass over the HRUs: a row of these
// files then costs one visit of each HRU, not one per forcing.
force_struct WatershedAverageForcings(const CModel &model);

void WriteForcingFunctionsHeader(std::ostream &out);
// The row of the watershed-average forcing record F.
void WriteForcingFunctionsRow(std::ostream &out, const force_struct &F, const time_struct &tt,
                              const std::string &hour);
