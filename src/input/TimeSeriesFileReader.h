// The time-series file (.jdt): gauges with their forcing series, gauge
// lists, gauge data tables, monthly normals, EnSim tb0 files, observations
// and their weights, inflow hydrographs, reservoir extractions and
// concentration series.
#pragma once

#include <string>
#include <vector>

class CModel;
struct optStruct;

// False only when the file cannot be opened.
bool ParseTimeSeriesFile(CModel *&pModel, const optStruct &Options);

// The commands the reader dispatches, besides the frame's own.
std::vector<std::string> TimeSeriesFileCommandNames();
