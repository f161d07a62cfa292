/*
 * Writes the forcings and water stores of a single HRU as csv, with the same list of stores passed
 * to the header and to each row so that the columns agree.
 */
#include "output/HRUStorageFile.h"

#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/CsvCells.h"
#include "output/WatershedStorageFile.h"

std::string HRUStorageFileName(const CHydroUnit &HRU) {
  return "HRUStorage_" + std::to_string(HRU.GetID()) + ".csv";
}

void WriteHRUStorageHeader(std::ostream &out, const CModel &model, const std::vector<int> &stores) {
  out << "time[d],date,hour,rainfall[mm/day],snowfall[mm/d SWE]";
  WriteStoreHeadings(out, model, stores);
  out << ", Total [mm]";
  EndRow(out);
}

void WriteHRUStorageRow(std::ostream &out, const CHydroUnit &HRU, const std::vector<int> &stores,
                        const time_struct &tt, const std::string &hour) {
  WriteTimeCells(out, tt, hour);
  // At model time 0 the forcings are not read; the dashes fill both cells, so the stores stay
  // under their headings.
  if (tt.model_time == 0.0) {
    out << ",---,---";
  } else {
    const force_struct *F = HRU.GetForcingFunctions();
    out << "," << F->precip * (1.0 - F->snow_frac) << "," << F->precip * F->snow_frac;
  }
  double total = 0.0;
  for (int i : stores) {
    const double S = HRU.GetStateVarValue(i);
    out << "," << S;
    // The total covers exactly the stores printed in this row.
    total += S;
  }
  out << "," << total;
  EndRow(out);
}
