#pragma once

struct optStruct;

// The warning writer's directory follows the options' output directory.
void PrepareOutputdirectory(const optStruct &Options);
