#include "processes/SnowParameters.h"

#include <algorithm>
#include <cmath>

#include "properties/GlobalParams.h"

namespace {
constexpr double DENSITY_WATER = 1000.0;  // kg/m3
}

// A pack at density rho stands DENSITY_WATER / rho times higher than its water.
double GetSnowDepth(double SWE, double snow_density) { return SWE / snow_density * DENSITY_WATER; }

// The depth and the options do not enter the capacity.
double CalculateSnowLiquidCapacity(double SWE, double, const optStruct &) {
  return CGlobalParams::GetParams()->SNOW_SWI * SWE;
}

double CalcFreshSnowDensity(double air_temp) {
  if (air_temp <= 0.0) { return 67.92 + 51.25 * std::exp(air_temp / 2.59); }
  return std::min(119.17 + 20.0 * air_temp, 200.0);
}
