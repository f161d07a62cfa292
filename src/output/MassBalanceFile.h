// WatershedMassEnergyBalance.csv: the cumulative amount moved through every
// process connection since the start, averaged over the watershed, in the
// units of the connection's source store (mm for water).
#pragma once

#include <ostream>
#include <string>
#include <vector>

class CModel;
struct time_struct;

// One balance column: the j-th connection counted process by process in
// model order, within a process in connection order.
struct ConnectionColumn {
  int process = 0;
  int from = 0;  // state-variable positions
  int to = 0;
};

// Stops the run when the processes no longer have the connections the
// balance table was sized for, so that rows never read past it.
std::vector<ConnectionColumn> BalanceColumns(const CModel &model);

// M(j) of every column: the sum over the HRUs, in model order, of the
// cumulative balance times the HRU's area, divided by the watershed area.
void WatershedBalanceAmounts(const CModel &model, std::vector<double> &M);

void WriteMassBalanceHeader(std::ostream &out, const CModel &model, const std::vector<ConnectionColumn> &columns);
void WriteMassBalanceRow(std::ostream &out, const std::vector<double> &M, const time_struct &tt,
                         const std::string &hour);
