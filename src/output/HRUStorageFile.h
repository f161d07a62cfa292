// HRUStorage_<ID>.csv, one per HRU of the output group: the HRU's own
// rainfall and snowfall, its water stores (the stores of WatershedStorage.csv)
// and their total (mm).
#pragma once

#include <ostream>
#include <string>
#include <vector>

class CModel;
class CHydroUnit;
struct time_struct;

std::string HRUStorageFileName(const CHydroUnit &HRU);  // before the output path rule

void WriteHRUStorageHeader(std::ostream &out, const CModel &model, const std::vector<int> &stores);
void WriteHRUStorageRow(std::ostream &out, const CHydroUnit &HRU, const std::vector<int> &stores,
                        const time_struct &tt, const std::string &hour);
