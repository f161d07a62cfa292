/*
 * Selects the water stores, then writes their headings and their averaged values together with the
 * channel storage and the water balance. The store list is made once and passed to the header, the
 * averaging and the rows, which keeps the columns in step. The value writer takes the separator
 * and the text for time 0 as arguments, so that other formats can share it.
 */
#include "output/WatershedStorageFile.h"

#include "foundation/StateVariables.h"
#include "model/Model.h"
#include "output/CsvCells.h"
#include "output/WatershedAverages.h"

std::vector<int> WatershedStorageStores(const CModel &model) {
  const int iPrecip = model.GetStateVarIndex(ATMOS_PRECIP);
  std::vector<int> stores;
  for (int i = 0; i < model.GetNumStateVars(); i++) {
    // ATMOS_PRECIP is left out so that it adds neither a column nor an amount to the total.
    if (i != iPrecip && CStateVariable::IsWaterStorage(model.GetStateVarType(i))) { stores.push_back(i); }
  }
  return stores;
}

void WriteStoreHeadings(std::ostream &out, const CModel &model, const std::vector<int> &stores) {
  for (int i : stores) {
    out << "," << CStateVariable::GetStateVarLongName(model.GetStateVarType(i), model.GetStateVarLayer(i))
        << " [mm]";
  }
}

void WriteWatershedStorageHeader(std::ostream &out, const CModel &model, const std::vector<int> &stores) {
  // These headings must keep the order in which WriteWatershedStorageValues writes its cells.
  out << "time[d],date,hour,rainfall[mm/day],snowfall[mm/d SWE],Channel Storage[mm],Rivulet Storage[mm]";
  WriteStoreHeadings(out, model, stores);
  out << ", Total [mm], Cum. Inputs [mm], Cum. Outflow [mm], MB Error [mm]";
  EndRow(out);
}

void WriteWatershedStorageValues(std::ostream &out, const CModel &model, const std::vector<int> &stores,
                                 const WatershedAverages &avg, const time_struct &tt, char sep,
                                 const char *zero_text) {
  if (tt.model_time == 0.0) {
    out << sep << zero_text << sep << zero_text;
  } else {
    // Rainfall is the remainder of precipitation: 10 mm/d with 4 mm/d of snowfall is written as 6
    // and 4.
    const double snowfall = avg.snowfall;
    out << sep << avg.precip - snowfall << sep << snowfall;
  }
  const double channel = model.GetTotalChannelStorage();
  const double rivulet = model.GetTotalRivuletStorage();
  out << sep << channel << sep << rivulet;
  double total = channel + rivulet;
  for (int i : stores) {
    // The averages are indexed by state variable position, not by place in the list; a store that
    // was not gathered would read as 0.
    const double S = avg.states[static_cast<size_t>(i)];
    out << sep << S;
    total += S;
  }
  const double input = model.GetCumulativeInput();
  const double outflow = model.GetCumulativeOutflow();
  out << sep << total << sep << input << sep << outflow;
  // Storage gained should equal input less outflow: from 100 to 103 mm with 5 mm in and 2 mm out
  // gives 3 + (2 - 5) = 0.
  out << sep << (total - model.GetInitialWaterStorage()) + (outflow - input);
}

void WriteWatershedStorageRow(std::ostream &out, const CModel &model, const std::vector<int> &stores,
                              const WatershedAverages &avg, const time_struct &tt, const std::string &hour) {
  WriteTimeCells(out, tt, hour);
  WriteWatershedStorageValues(out, model, stores, avg, tt, ',', "---");
  EndRow(out);
}
