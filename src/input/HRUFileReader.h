// The HRU file (.jdh): sub-basins, HRUs, reservoirs, sub-basin properties
// and the members of HRU groups.
#pragma once

#include <string>
#include <vector>

class CModel;
struct optStruct;

// False only when the file cannot be opened.
bool ParseHRUPropsFile(CModel *&pModel, const optStruct &Options);

// The commands the reader dispatches, besides the frame's own.
std::vector<std::string> HRUFileCommandNames();

// An :HRUGroup range wider than this many IDs stops the run.
constexpr int MAX_HRU_GROUP_RANGE = 10000;
