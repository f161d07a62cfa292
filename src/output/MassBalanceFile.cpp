/*
 * Reports the cumulative balance table as watershed averages, one column per process connection.
 * BalanceColumns fixes the column order and checks it against the table; WatershedBalanceAmounts
 * fills a vector in that same order, and the row writer prints it without looking at the columns
 * again.
 */
#include "output/MassBalanceFile.h"

#include "foundation/ErrorExit.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/CsvCells.h"

namespace {
std::string Keyword(const CModel &model, int i) {
  return CStateVariable::SVTypeToString(model.GetStateVarType(i), model.GetStateVarLayer(i));
}
}  // namespace

std::vector<ConnectionColumn> BalanceColumns(const CModel &model) {
  std::vector<ConnectionColumn> columns;
  for (int j = 0; j < model.GetNumProcesses(); j++) {
    const CHydroProcessABC *pProc = model.GetProcess(j);
    for (int q = 0; q < pProc->GetNumConnections(); q++) {
      columns.push_back({j, pProc->GetFromIndices()[q], pProc->GetToIndices()[q]});
    }
  }
  // The table's width is compared only when there are HRUs, since without them no row of it is
  // read.
  const bool fits = static_cast<int>(columns.size()) == model.GetTotalConnections() &&
                    (model.GetNumHRUs() == 0 ||
                     static_cast<int>(model.aCumulativeBal.columns()) == model.GetTotalConnections());
  ExitGracefullyIf(!fits, "BalanceColumns: the processes' connections differ from the balance table",
                   EXIT_RUNTIME_FAULT);
  return columns;
}

void WatershedBalanceAmounts(const CModel &model, std::vector<double> &M) {
  const size_t nColumns = static_cast<size_t>(model.GetTotalConnections());
  // The caller's vector is reset on each call, so it can be reused from step to step.
  M.assign(nColumns, 0.0);
  for (int k = 0; k < model.GetNumHRUs(); k++) {
    const double area = model.GetHydroUnit(k)->GetArea();
    const double *row = model.aCumulativeBal[k];
    for (size_t j = 0; j < nColumns; j++) { M[j] += row[j] * area; }
  }
  // Area weighting: 10 mm on 1 km2 and 2 mm on 3 km2 give (10 + 6) / 4 = 4 mm.
  for (double &m : M) { m /= model.GetWatershedArea(); }
}

void WriteMassBalanceHeader(std::ostream &out, const CModel &model, const std::vector<ConnectionColumn> &columns) {
  out << "time[d],date,hour";
  for (const ConnectionColumn &c : columns) {
    out << "," << GetProcessName(model.GetProcessType(c.process)) << "["
        << CStateVariable::GetStateVarUnits(model.GetStateVarType(c.from)) << "]";
  }
  EndRow(out);
  // Two empty cells put the label under the hour column, so the stores start under the first
  // process.
  out << ",,from:";
  for (const ConnectionColumn &c : columns) { out << "," << Keyword(model, c.from); }
  EndRow(out);
  out << ",,to:";
  for (const ConnectionColumn &c : columns) { out << "," << Keyword(model, c.to); }
  EndRow(out);
}

void WriteMassBalanceRow(std::ostream &out, const std::vector<double> &M, const time_struct &tt,
                         const std::string &hour) {
  WriteTimeCells(out, tt, hour);
  for (double m : M) { out << "," << m; }
  EndRow(out);
}
