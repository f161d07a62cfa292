// The reader of the main model file (.jdi): simulation control, methods,
// model structure, the process list and outputs.
#pragma once

#include <string>
#include <vector>

class CModel;
struct optStruct;

// Reads the file named by Options.jdi_filename, creating the model and
// setting the options. False only when the file cannot be opened; input
// errors are recorded (the run stops after the five files) or stop at once.
bool ParseMainInputFile(CModel *&pModel, optStruct &Options);

// Every command word of the file: the table's, aliases included, the header
// words and ":End".
std::vector<std::string> MainFileCommandNames();
