// WatershedEnergyStorage.csv: the watershed-average air temperature, every
// energy store (MJ/m2), their total and the energy balance
// Cum. In - Total - Cum. Out.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class CModel;
struct time_struct;

std::vector<int> EnergyStores(const CModel &model);  // energy stores in model order

void WriteEnergyStorageHeader(std::ostream &out, const CModel &model, const std::vector<int> &stores);
// temp_ave: the watershed-average air temperature (C).
void WriteEnergyStorageRow(std::ostream &out, const CModel &model, const std::vector<int> &stores,
                           const time_struct &tt, const std::string &hour, double temp_ave);
