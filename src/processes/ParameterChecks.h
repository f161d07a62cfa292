// Checks, made once before the first step, that every class of an owner
// gives a parameter a value its relation can use. A value outside the range
// stops the run with a message that names the parameter and the class.
#pragma once

#include <string>

#include "foundation/Constants.h"

// Every land-use, soil or vegetation class: lower < value <= upper.
void CheckLandUseParameter(const std::string &caller, const std::string &param, double lower,
                           double upper = ALMOST_INF);
void CheckSoilParameter(const std::string &caller, const std::string &param, double lower,
                        double upper = ALMOST_INF);
void CheckVegetationParameter(const std::string &caller, const std::string &param, double lower,
                              double upper = ALMOST_INF);
