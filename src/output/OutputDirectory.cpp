/*
 * Builds output paths by plain joining: directory "out/" and run name "r1" turn "Hydrographs.csv"
 * into "out/r1_Hydrographs.csv", or "out/Hydrographs.csv" without a run name.
 */
#include "output/OutputDirectory.h"

#include "foundation/Globals.h"
#include "foundation/Options.h"

void PrepareOutputdirectory(const optStruct &Options) { g_output_directory = Options.output_dir; }

std::string FilenamePrepare(const std::string &filebase, const optStruct &Options) {
  if (Options.run_name.empty()) { return Options.output_dir + filebase; }
  return Options.output_dir + Options.run_name + "_" + filebase;
}
