// Snowpack quantities that the HRU needs for its store capacities and that
// the snow processes share.
#pragma once

struct optStruct;

// Snow depth (mm) of a pack of water equivalent SWE (mm) at density
// snow_density (kg/m3, above 0).
double GetSnowDepth(double SWE, double snow_density);

// Liquid water (mm) the pack can hold: SNOW_SWI times its water equivalent
// SWE (mm). The depth (mm) and the options do not enter.
double CalculateSnowLiquidCapacity(double SWE, double snow_depth, const optStruct &Options);

// Density (kg/m3) of snow falling at air temperature T (C): 67.92 + 51.25
// exp(T / 2.59) at or below 0 C, 119.17 + 20 T above it, at most 200.
double CalcFreshSnowDensity(double air_temp);
