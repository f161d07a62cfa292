// jendo_debug.csv: the five values processes pass within a step. It is
// written under its bare name, in the working directory.
#pragma once

#include <ostream>
#include <string>

struct time_struct;

const std::string DEBUG_FILE_NAME = "jendo_debug.csv";

void WriteDebugHeader(std::ostream &out);
void WriteDebugRow(std::ostream &out, const time_struct &tt, const std::string &hour);
