#include "output/BasinOutput.h"

#include "model/Model.h"
#include "routing/SubBasin.h"

bool IsGaugedBasin(const CSubBasin &) { return true; }

bool HasReservoir(const CSubBasin &) { return false; }

int CountReservoirs(const CModel &model) {
  int n = 0;
  for (int p = 0; p < model.GetNumSubBasins(); p++) {
    if (HasReservoir(*model.GetSubBasin(p))) { n++; }
  }
  return n;
}

double ReservoirStage(const CSubBasin &) { return 0.0; }

double ReservoirInflow(const CSubBasin &) { return 0.0; }

double IntegratedReservoirInflow(const CSubBasin &, double) { return 0.0; }

// The pass-through sub-basin has one reach segment and keeps no inflow
// histories; the outflow of the previous step only enters its next step's
// volume, which a restart starts afresh, so the current outflow stands for it.
void WriteBasinStateLines(std::ostream &out, const CSubBasin &basin) {
  out << basin.GetName() << "\n";
  out << "    :ChannelStorage, " << basin.GetChannelStorage() << "\n";
  out << "    :RivuletStorage, " << basin.GetRivuletStorage() << "\n";
  out << "    :Qout," << basin.GetNumSegments() << "," << basin.GetOutflowRate() << ","
      << basin.GetOutflowRate() << "\n";
  out << "    :Qlat," << 0 << "," << basin.GetLateralInflowRate() << "\n";
  out << "    :Qin ," << 0 << ","
      << "\n";
}
