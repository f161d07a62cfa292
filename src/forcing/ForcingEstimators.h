// The small estimators the forcing update calls for every HRU and step: air
// pressure, relative humidity, rain/snow fraction, and the dew points that
// the radiation and melt estimates read.
#pragma once

#include "foundation/Options.h"

struct force_struct;

double EstimateAirPressure(airpress_method method, const force_struct &F, double elev);  // kPa; elev m
double EstimateRelativeHumidity(relhum_method method, const force_struct &F);             // 0-1
double EstimateSnowFraction(rainsnow_method method, const force_struct &F, const optStruct &Options);  // 0-1

// Dew point (C) of air at T (C) and relative humidity rh (0-1); dry air
// (rh <= 0) takes the formula's limit, so no NaN follows.
double DewPointFromHumidity(double T, double rh);
// Dew point (C) of the vapour pressure e (kPa), with the limit for e <= 0.
double DewPointFromVaporPressure(double e);
