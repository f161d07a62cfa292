/*
 * Chooses the reservoir columns once, then writes the header and every row from that same list.
 * Both writers must be given the same positions in the same order, or stages end up under the
 * wrong heading.
 */
#include "output/ReservoirStagesFile.h"

#include "model/Model.h"
#include "output/CsvCells.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"

std::vector<int> ReservoirStageBasins(const CModel &model) {
  std::vector<int> basins;
  for (int p = 0; p < model.GetNumSubBasins(); p++) {
    const CSubBasin &basin = *model.GetSubBasin(p);
    // The null test here is what lets the row writer follow GetReservoir() without testing again.
    if (basin.IsGauged() && basin.GetReservoir() != nullptr) { basins.push_back(p); }
  }
  return basins;
}

void WriteReservoirStagesHeader(std::ostream &out, const CModel &model, const std::vector<int> &basins) {
  out << "time,date,hour" << ",precip[mm/day]";
  for (int p : basins) {
    const CSubBasin &basin = *model.GetSubBasin(p);
    // A sub-basin without a name is still identifiable: ID 12 is headed "ID=12 [m]".
    if (basin.GetName().empty()) {
      out << ",ID=" << basin.GetID() << " [m]";
    } else {
      out << "," << basin.GetName() << " [m]";
    }
  }
  EndRow(out);
}

void WriteReservoirStagesRow(std::ostream &out, const CModel &model, const std::vector<int> &basins,
                             const time_struct &tt, const std::string &hour, double precip) {
  WriteTimeCells(out, tt, hour);
  out << "," << precip;
  for (int p : basins) { out << "," << model.GetSubBasin(p)->GetReservoir()->GetStage(); }
  EndRow(out);
}
