// parameters.csv: the parameters the run used, after defaults and automatic
// estimates, block by block: global parameters, then the soil, vegetation,
// land-use and terrain classes. Each block brings its own empty line and
// heading.
#pragma once

#include <ostream>

void WriteParametersFile(std::ostream &out);
