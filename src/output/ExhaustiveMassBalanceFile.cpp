/*
 * Rearranges the balance columns, one per connection, into a block of cells for each water store.
 * PlanStoreBalanceGroups stores positions in the column list, and the header and rows replay them.
 * M is read at those same positions, so groups, columns and M must all come from one column list.
 */
#include "output/ExhaustiveMassBalanceFile.h"

#include "foundation/StateVariables.h"
#include "model/Model.h"
#include "output/CsvCells.h"

std::vector<StoreBalanceGroup> PlanStoreBalanceGroups(const CModel &model,
                                                      const std::vector<ConnectionColumn> &columns) {
  std::vector<StoreBalanceGroup> groups;
  for (int i = 0; i < model.GetNumStateVars(); i++) {
    if (!CStateVariable::IsWaterStorage(model.GetStateVarType(i))) { continue; }
    StoreBalanceGroup group;
    group.store = i;
    // A connection between two water stores lands in two groups: column 3 from store 0 to store 2
    // is outgoing for 0 and incoming for 2, and is later written with opposite signs.
    for (size_t j = 0; j < columns.size(); j++) {
      if (columns[j].from == i) { group.outgoing.push_back(static_cast<int>(j)); }
      if (columns[j].to == i) { group.incoming.push_back(static_cast<int>(j)); }
    }
    groups.push_back(group);
  }
  return groups;
}

void WriteExhaustiveMassBalanceHeader(std::ostream &out, const CModel &model,
                                      const std::vector<ConnectionColumn> &columns,
                                      const std::vector<StoreBalanceGroup> &groups) {
  out << "time[d],date,hour";
  for (const StoreBalanceGroup &g : groups) {
    out << "," << CStateVariable::SVTypeToString(model.GetStateVarType(g.store), model.GetStateVarLayer(g.store));
    // The 3 stands for cumulative, storage and error. The name fills the first cell, so two
    // outgoing and one incoming connection make 6 cells: the name and five commas.
    const size_t cells = g.outgoing.size() + g.incoming.size() + 3;
    for (size_t n = 1; n < cells; n++) { out << ","; }
  }
  EndRow(out);
  // Leaves the three time cells empty; the third separator comes from the first group's own
  // leading comma.
  out << ",,";
  for (const StoreBalanceGroup &g : groups) {
    for (int j : g.outgoing) { out << "," << GetProcessName(model.GetProcessType(columns[j].process)); }
    for (int j : g.incoming) { out << "," << GetProcessName(model.GetProcessType(columns[j].process)); }
    out << ",cumulative,storage,error";
  }
  EndRow(out);
}

void WriteExhaustiveMassBalanceRow(std::ostream &out, const CModel &model,
                                   const std::vector<StoreBalanceGroup> &groups, const std::vector<double> &M,
                                   const time_struct &tt, const std::string &hour) {
  WriteTimeCells(out, tt, hour);
  for (const StoreBalanceGroup &g : groups) {
    double cumulative = 0.0;
    for (int j : g.outgoing) {
      out << "," << -M[j];
      cumulative += -M[j];
    }
    for (int j : g.incoming) {
      out << "," << M[j];
      cumulative += M[j];
    }
    const double storage = model.GetAvgStateVar(g.store);
    // With 10 entered, 4 left and 6 stored, cumulative is 6 and the error 0.
    out << "," << cumulative << "," << storage << "," << cumulative - storage;
  }
  EndRow(out);
}
