// The initial-conditions file (.jdc), also the language of the model-state
// files a run writes: HRU states, sub-basin flows, storages and histories,
// reservoir stages and flows.
#pragma once

#include <string>
#include <vector>

class CModel;
struct optStruct;

// False only when the file cannot be opened. After reading, every HRU state
// above its maximum is lowered to it.
bool ParseInitialConditionsFile(CModel *&pModel, const optStruct &Options);

// The commands the reader dispatches, besides the frame's own.
std::vector<std::string> InitialConditionsCommandNames();
