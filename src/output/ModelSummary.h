// The model summary printed once after initialisation: the size of the
// model, its state variables and processes, the run's duration and step and
// the watershed area. Nothing at all in silent mode.
#pragma once

#include <ostream>

class CModel;
struct optStruct;

void WriteModelSummary(std::ostream &out, const CModel &model, const optStruct &Options);
