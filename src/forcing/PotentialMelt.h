// Potential melt (mm/d): the snow water equivalent that the energy at the
// surface could melt during the step if snow were there. The estimate itself
// is CModel::EstimatePotentialMelt; these are its UBCWM daily melt and the
// three heat terms of the energy balance (MJ/m2/d).
//
// Ta air and Ts snow temperature (C), V wind speed (m/s), z_ref reference and
// z0 roughness height (m), P air pressure (kPa), rh relative humidity (0-1),
// R rainfall (mm/d).
#pragma once

struct force_struct;
struct optStruct;
struct time_struct;
class CHydroUnit;

double UBC_DailyPotentialMelt(const optStruct &Options, const force_struct &F, const CHydroUnit *pHRU,
                              const time_struct &tt);
double GetSensibleHeatSnow(const double &Ta, const double &Ts, const double &V, const double &z_ref,
                           const double &z0);
double GetLatentHeatSnow(const double &P, const double &Ta, const double &Ts, const double &rh, const double &V,
                         const double &z_ref, const double &z0);
double GetRainHeatInput(const double &Ts, const double &R, const double &rh);
