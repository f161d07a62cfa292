// Where output files go: the output directory, then the run name and "_"
// when a run name is set, then the file name. The directory is a plain
// prefix, so it ends with a path separator when it names a directory.
#pragma once

#include <string>

struct optStruct;

// The warning writer's directory follows the options' output directory.
void PrepareOutputdirectory(const optStruct &Options);

// The output path of a file name; nothing is created on disk.
std::string FilenamePrepare(const std::string &filebase, const optStruct &Options);
