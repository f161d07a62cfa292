// ReservoirStages.csv: the watershed-average precipitation and the stage (m)
// of the reservoir of every gauged sub-basin that has one, in model order.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class CModel;
struct time_struct;

std::vector<int> ReservoirStageBasins(const CModel &model);  // sub-basin positions

void WriteReservoirStagesHeader(std::ostream &out, const CModel &model, const std::vector<int> &basins);
// precip: the watershed-average precipitation (mm/d) of the step.
void WriteReservoirStagesRow(std::ostream &out, const CModel &model, const std::vector<int> &basins,
                             const time_struct &tt, const std::string &hour, double precip);
