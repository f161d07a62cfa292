// ExhaustiveMassBalance.csv: the balance columns arranged store by store.
// Every water store (ATMOS_PRECIP included) has one cell per connection
// leaving it (-M), one per connection entering it (+M), then "cumulative"
// (their sum), "storage" (its watershed average) and "error"
// (cumulative - storage, so a store holding water at the start shows minus
// that water).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "output/MassBalanceFile.h"

class CModel;
struct time_struct;

struct StoreBalanceGroup {
  int store = 0;              // state-variable position
  std::vector<int> outgoing;  // balance columns leaving the store, in column order
  std::vector<int> incoming;  // balance columns entering it
};

std::vector<StoreBalanceGroup> PlanStoreBalanceGroups(const CModel &model,
                                                      const std::vector<ConnectionColumn> &columns);

void WriteExhaustiveMassBalanceHeader(std::ostream &out, const CModel &model,
                                      const std::vector<ConnectionColumn> &columns,
                                      const std::vector<StoreBalanceGroup> &groups);
void WriteExhaustiveMassBalanceRow(std::ostream &out, const CModel &model,
                                   const std::vector<StoreBalanceGroup> &groups, const std::vector<double> &M,
                                   const time_struct &tt, const std::string &hour);
