// What the modelled companion of each observation reads, resolved once when
// the observations are initialised, so that no update reads through a
// sub-basin, HRU or state variable the model lacks.
#pragma once

class CHydroUnit;
class CSubBasin;

struct ObservationTarget {
  enum Kind {
    OUTFLOW,       // "HYDROGRAPH": the outflow of a sub-basin, m3/s
    STATE,         // a state variable of an HRU
    INVALID_NAME,  // the name is no state variable: the companion holds 0
    NOTHING,       // the tag or the state variable is not in the model: left blank
  };
  Kind kind = NOTHING;
  const CSubBasin *basin = nullptr;  // borrowed, for OUTFLOW
  const CHydroUnit *HRU = nullptr;   // borrowed, for STATE
  int sv_index = -1;                 // for STATE
};
