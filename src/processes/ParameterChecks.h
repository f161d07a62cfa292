// Checks, made once before the first step, that every class of an owner
// gives a parameter a value its relation can use. A value outside the range
// stops the run with a message that names the parameter and the class.
#pragma once

#include <string>

#include "foundation/Constants.h"
#include "model/HydroUnit.h"

class CHydroProcessABC;

// Whether the lower end of a range is a value the parameter may take.
enum range_floor { FLOOR_EXCLUDED, FLOOR_INCLUDED };

// Every land-use, soil or vegetation class: lower < value <= upper, or
// lower <= value <= upper when the floor is included.
void CheckLandUseParameter(const std::string &caller, const std::string &param, double lower,
                           double upper = ALMOST_INF, range_floor floor = FLOOR_EXCLUDED);
void CheckSoilParameter(const std::string &caller, const std::string &param, double lower,
                        double upper = ALMOST_INF);
void CheckVegetationParameter(const std::string &caller, const std::string &param, double lower,
                              double upper = ALMOST_INF);

// The soil record of layer m of every HRU of the kind that the process
// applies to, the one it reads there, whichever class gave it (an HRU whose
// profile has no horizons reads the blank record, whose values are all 0):
// lower < value <= upper.
void CheckHRUSoilParameter(const CHydroProcessABC &process, HRU_type kind, int m, const std::string &caller,
                           const std::string &param, double lower, double upper = ALMOST_INF);
