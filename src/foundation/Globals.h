// The process-wide globals, declared once. The driver and the error exit read
// Options directly; everything else receives it as a const reference.
#pragma once

#include <string>

struct optStruct;
class CModel;

extern optStruct Options;              // the one options record of the run
extern CModel *pModel;                 // the one model; owned here, destroyed by the error exit
extern std::string JendoBuildDate;     // "Mmm dd yyyy"
extern std::string g_output_directory; // prefix of the errors file used by WriteWarning
extern bool g_suppress_warnings;
extern double g_debug_vars[5];         // values a few processes pass within a step
