/*
 * Writes the energy stores and their balance as csv rows. EnergyStores picks the state-variable
 * positions once; the header and each row then walk that same list, which is what keeps values
 * under their headings.
 */
#include "output/EnergyStorageFile.h"

#include "foundation/StateVariables.h"
#include "model/Model.h"
#include "output/CsvCells.h"

std::vector<int> EnergyStores(const CModel &model) {
  std::vector<int> stores;
  for (int i = 0; i < model.GetNumStateVars(); i++) {
    if (CStateVariable::IsEnergyStorage(model.GetStateVarType(i))) { stores.push_back(i); }
  }
  return stores;
}

void WriteEnergyStorageHeader(std::ostream &out, const CModel &model, const std::vector<int> &stores) {
  out << "time[d],date,hour,temp[C],net incoming [MJ/m2/d]";
  for (int i : stores) {
    out << "," << CStateVariable::SVTypeToString(model.GetStateVarType(i), model.GetStateVarLayer(i))
        << " [MJ/m2]";
  }
  out << ", Total [MJ/m2], Cum. In [MJ/m2], Cum. Out [MJ/m2], EB Error [MJ/m2]";
  EndRow(out);
}

void WriteEnergyStorageRow(std::ostream &out, const CModel &model, const std::vector<int> &stores,
                           const time_struct &tt, const std::string &hour, double temp_ave) {
  WriteTimeCells(out, tt, hour);
  out << "," << temp_ave << ",TMP_DEBUG";
  double total = 0.0;
  for (int i : stores) {
    const double E = model.GetAvgStateVar(i);
    out << "," << E;
    total += E;
  }
  const double gain = model.GetCumulativeEnergyGain();
  const double loss = model.GetCumulativeEnergyLoss();
  // What came in and is neither stored nor gone out: a gain of 10 with 6 stored and a loss of 4
  // leaves an error of 0, while a loss of 5 would leave -1.
  out << "," << total << "," << gain << "," << loss << "," << gain - total - loss;
  EndRow(out);
}
