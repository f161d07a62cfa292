// The model-state file (.jdc): every HRU state and every sub-basin's channel
// state in the initial-conditions file's language, so that a later run
// starts where this one stopped. Its numbers carry max_digits10 significant
// digits, so that a restart continues the run exactly.
#pragma once

#include <ostream>
#include <string>

class CModel;
struct time_struct;

void WriteModelStateFile(std::ostream &out, const CModel &model, const time_struct &tt);

// Writes the file at path, replacing an older one.
enum class SaveResult { SAVED, NOT_OPENED, NOT_WRITTEN };
SaveResult SaveModelStateFile(const std::string &path, const CModel &model, const time_struct &tt);
