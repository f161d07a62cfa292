// The model-state file (.jdc): every HRU state and every sub-basin's channel
// state in the initial-conditions file's language, so that a later run
// starts where this one stopped. Its numbers carry max_digits10 significant
// digits, so that a restart continues the run exactly.
#pragma once

#include <ostream>
#include <string>

#include "output/OutputFile.h"

class CModel;
struct optStruct;
struct time_struct;

void WriteModelStateFile(std::ostream &out, const CModel &model, const time_struct &tt);

// Writes the file at path; an older file is replaced only by a whole one.
SaveResult SaveModelStateFile(const std::string &path, const CModel &model, const time_struct &tt);

// The files of CModel::WriteMajorOutput: the model state under solfile, then
// parameters.csv when final and asked for. Gives the first that failed.
struct MajorOutputResult {
  SaveResult result = SaveResult::SAVED;
  std::string path;  // of the failed file; empty when everything was written
};
MajorOutputResult WriteMajorOutputFiles(const CModel &model, const std::string &solfile, const optStruct &Options,
                                        const time_struct &tt, bool final);
