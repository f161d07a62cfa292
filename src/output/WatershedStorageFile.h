// WatershedStorage.csv: watershed-average storage in every water store (mm),
// the channel and rivulet storage, their total and the running water
// balance, whose error cell is (Total - initial storage) + (Cum. Outflow -
// Cum. Inputs). The tb0 form writes the same values after its own header.
#pragma once

#include <ostream>
#include <string>
#include <vector>

class CModel;
struct WatershedAverages;
struct time_struct;

// The stores of the storage files: every water store in model order but the
// precipitation source ATMOS_PRECIP.
std::vector<int> WatershedStorageStores(const CModel &model);

// "," + long name + " [mm]" for every store: the store headings of the
// watershed and the HRU storage files.
void WriteStoreHeadings(std::ostream &out, const CModel &model, const std::vector<int> &stores);

void WriteWatershedStorageHeader(std::ostream &out, const CModel &model, const std::vector<int> &stores);
// avg holds the averages of the stores, the precipitation and the snowfall.
void WriteWatershedStorageRow(std::ostream &out, const CModel &model, const std::vector<int> &stores,
                              const WatershedAverages &avg, const time_struct &tt, const std::string &hour);

// The cells from rainfall to the balance error, each preceded by sep; at
// model time 0 rainfall and snowfall are written as zero_text. The averages
// are those of avg, gathered with the stores.
void WriteWatershedStorageValues(std::ostream &out, const CModel &model, const std::vector<int> &stores,
                                 const WatershedAverages &avg, const time_struct &tt, char sep,
                                 const char *zero_text);
