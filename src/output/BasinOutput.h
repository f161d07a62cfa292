// What the output files read of a sub-basin beyond its outflow: whether it
// is gauged, its reservoir and the sub-basin's own lines of the model-state
// file. The routing's sub-basin does not tell these yet; until it does, every
// sub-basin is gauged, none has a reservoir, and its state lines are written
// here from the flows it shows. These few functions are the only place the
// outputs ask, so the routing's answers replace their bodies and nothing else.
#pragma once

#include <ostream>

class CModel;
class CSubBasin;

bool IsGaugedBasin(const CSubBasin &basin);
bool HasReservoir(const CSubBasin &basin);
int CountReservoirs(const CModel &model);
double ReservoirStage(const CSubBasin &basin);                              // m
double ReservoirInflow(const CSubBasin &basin);                             // m3/s, 0 without a reservoir
double IntegratedReservoirInflow(const CSubBasin &basin, double timestep);  // m3 over the last step

// The lines that follow ":BasinIndex <ID>," in the model-state file: the
// name, the channel and rivulet storages, the outflow, lateral and upstream
// inflow histories, and ":ResStage" for a sub-basin with a reservoir.
void WriteBasinStateLines(std::ostream &out, const CSubBasin &basin);
