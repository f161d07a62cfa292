#include "foundation/Options.h"

#include "foundation/ErrorExit.h"

namespace {
struct ProcessNameRow {
  process_type type;
  const char *name;
};

constexpr int NUM_PROCESS_TYPES = 31;  // 0-30

// Display names of the model summary and the mass-balance headers.
constexpr ProcessNameRow PROCESS_NAMES[NUM_PROCESS_TYPES] = {
    {PRECIPITATION, "Precipitation"},
    {INFILTRATION, "Infiltration"},
    {BASEFLOW, "Baseflow"},
    {SOIL_EVAPORATION, "Soil Evaporation"},
    {INTERFLOW, "Interflow"},
    {PERCOLATION, "Percolation"},
    {CAPILLARY_RISE, "Capillary Rise"},
    {CANOPY_EVAPORATION, "Canopy Evaporation"},
    {CANOPY_SNOW_EVAPORATION, "Canopy Snow Evaporation"},
    {CANOPY_DRIP, "Canopy Drip"},
    {OPEN_WATER_EVAPORATION, "Open Water Evaporation"},
    {LAKE_EVAPORATION, "Lake Evaporation"},
    {SNOWMELT, "Snow Melt"},
    {REFREEZE, "Snow Refreeze"},
    {SUBLIMATION, "Sublimation"},
    {SNOW_BALANCE, "Snow Melt & Refreeze"},
    {SNOWSQUEEZE, "Liquid snow release"},
    {SNOWTEMP_EVOLVE, "Snow Temp. Evolution"},
    {GLACIER_MELT, "Glacier Melt"},
    {GLACIER_RELEASE, "Glacier Release"},
    {GLACIER_INFIL, "Glacier Infiltration"},
    {FLUSH, "Flush"},
    {SPLIT, "Split"},
    {OVERFLOW_PROC, "Overflow"},
    {CONVOLVE, "Convolution"},
    {SNOW_ALBEDO_EVOLVE, "Snow Albedo Evolution"},
    {CROP_HEAT_UNIT_EVOLVE, "Crop Heat Unit Evolution"},
    {ABSTRACTION, "Abstraction"},
    {ADVECTION, "Advection"},
    {DECAY, "Decay"},
    {NULL_PROCESS_TYPE, "NULL"},
};

constexpr bool RowsFollowEnumeration() {
  for (int i = 0; i < NUM_PROCESS_TYPES; i++) {
    if (static_cast<int>(PROCESS_NAMES[i].type) != i) {
      return false;
    }
  }
  return true;
}
static_assert(RowsFollowEnumeration(), "PROCESS_NAMES rows must be indexed by their process_type");
}  // namespace

std::string GetProcessName(process_type p) {
  const int i = static_cast<int>(p);
  if (i < 0 || i >= NUM_PROCESS_TYPES) {
    ExitGracefully("GetProcessName: Unknown Hydrological Process", EXIT_RUNTIME_FAULT);
    return "";  // not reached: the fault ends the process
  }
  return PROCESS_NAMES[i].name;
}
