// What the model keeps for its output files from the header pass to the
// end of the run: the long-lived streams, the paths of the files reopened
// for each row, and the columns of every file, planned once.
#pragma once

#include <string>
#include <vector>

#include "output/ExhaustiveMassBalanceFile.h"
#include "output/HydrographsFile.h"
#include "output/MassBalanceFile.h"
#include "output/OutputFile.h"
#include "output/WatershedAverages.h"

struct ModelOutputState {
  OutputFile storage;      // WatershedStorage.csv or .tb0
  OutputFile hydrographs;  // Hydrographs.csv or .tb0
  OutputFile forcings;     // ForcingFunctions.csv
  OutputFile row_file;     // the reopened file a row is being appended to

  std::string energy_path;        // empty when the file is not written
  std::string reservoir_path;
  std::string mass_balance_path;
  std::string exhaustive_path;
  std::string debug_path;
  std::vector<std::string> HRU_storage_paths;  // one per HRU of the output group, in its order

  std::vector<int> storage_stores;  // water stores of the storage files
  std::vector<int> energy_stores;
  std::vector<HydrographColumns> hydrograph_columns;
  std::vector<int> reservoir_basins;
  std::vector<ConnectionColumn> balance_columns;
  std::vector<StoreBalanceGroup> store_groups;
  std::vector<double> balance;  // M(j) of the row being written
  WatershedAverages averages;   // of the row pass being written

  std::string last_dump_date;  // date of the last state dump, empty before the first
  bool stopping = false;       // a failure is ending the run; closing reports nothing more
};
