#include "output/OutputDirectory.h"

#include "foundation/Globals.h"
#include "foundation/Options.h"

void PrepareOutputdirectory(const optStruct &Options) { g_output_directory = Options.output_dir; }
