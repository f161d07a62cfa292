/*
 * Writes csv debug rows of time cells and g_debug_vars, whose length must match the header's five
 * fixed names.
 */
#include "output/DebugFile.h"

#include "foundation/Globals.h"
#include "output/CsvCells.h"

void WriteDebugHeader(std::ostream &out) {
  out << "time[d],date,hour,debug1,debug2,debug3,debug4,debug5";
  EndRow(out);
}

void WriteDebugRow(std::ostream &out, const time_struct &tt, const std::string &hour) {
  WriteTimeCells(out, tt, hour);
  for (double v : g_debug_vars) { out << "," << v; }
  EndRow(out);
}
