// Reads the five input files in their fixed order.
#pragma once

class CModel;
struct optStruct;

// Never gives false: a file that cannot be read stops the run.
bool ParseInputFiles(CModel *&pModel, optStruct &Options);

// Between the HRU file and the initial-conditions file: the reservoir-stage
// output is on when any sub-basin holds a reservoir (the defaults cleared it).
void SetReservoirStageOutput(const CModel &model, optStruct &Options);

// The values the main model file's reader gives the options before it reads
// its first line; what the command line and the program entry set stays.
void SetOptionStartValues(optStruct &Options);
