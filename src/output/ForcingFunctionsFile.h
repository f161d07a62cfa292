// ForcingFunctions.csv: the watershed-average forcings of the step, 24
// columns; radiation is turned from MJ/m2/d into W/m2.
#pragma once

#include <ostream>
#include <string>

class CModel;
struct time_struct;

void WriteForcingFunctionsHeader(std::ostream &out);
void WriteForcingFunctionsRow(std::ostream &out, const CModel &model, const time_struct &tt,
                              const std::string &hour);
