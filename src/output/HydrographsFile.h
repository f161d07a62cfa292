// Hydrographs.csv: the watershed-average precipitation and, for every gauged
// sub-basin in model order, its outflow, its reservoir inflow when it has a
// reservoir, and its observed hydrographs (m3/s).
#pragma once

#include <ostream>
#include <string>
#include <vector>

class CModel;
class CSubBasin;
class CTimeSeriesABC;
struct optStruct;
struct time_struct;

// The columns of one gauged sub-basin: outflow, then the reservoir inflow,
// then one column per observed hydrograph (positions in the model's
// observed series).
struct HydrographColumns {
  int basin = 0;
  bool reservoir = false;
  std::vector<int> observations;
};

std::vector<HydrographColumns> PlanHydrographColumns(const CModel &model);

void WriteHydrographsHeader(std::ostream &out, const CModel &model, const std::vector<HydrographColumns> &plan);
// precip: the watershed-average precipitation (mm/d) of the step.
void WriteHydrographsRow(std::ostream &out, const CModel &model, const std::vector<HydrographColumns> &plan,
                         const time_struct &tt, const std::string &hour, double precip,
                         const optStruct &Options);

// The outflow a hydrograph row shows at model time t (m3/s): with averaged
// hydrographs the mean of the step just ended, else (and always at time 0)
// the current outflow.
double HydrographFlow(const CSubBasin &basin, double t, const optStruct &Options);

// The observed value a row at model time t shows: the observation's sample
// that holds t, counted at the observation's own sampling interval.
double ObservedSampleAt(const CTimeSeriesABC &observation, double t, double timestep);
