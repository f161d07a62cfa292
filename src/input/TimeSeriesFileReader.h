// The time-series file (.jdt): gauges with their forcing series, gauge
// lists, gauge data tables, monthly normals, EnSim tb0 files, observations
// and their weights, inflow hydrographs, reservoir extractions and
// concentration series.
#pragma once

class CModel;
struct optStruct;

// False only when the file cannot be opened.
bool ParseTimeSeriesFile(CModel *&pModel, const optStruct &Options);
