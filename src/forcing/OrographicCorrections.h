// Orographic corrections: gauge temperatures, precipitation and PET moved
// from the HRU's reference elevation (the weight-averaged gauge elevation)
// to the HRU's own. The corrections themselves are members of CModel
// (CorrectTemp, CorrectPrecip, CorrectPET); these are the UBCWM multipliers.
#pragma once

struct UBC_lapse;

// The UBCWM factor over one elevation step dz (m) for a gradient G (% per
// 100 m), weakened at warm temperatures T (C).
double UBCOroAdjust(const UBC_lapse &L, double G, double dz, double T);
// The UBCWM precipitation multiplier from the reference elevation to elev (m).
double UBCPreciptiationByElev(double T, double ref_elev, double elev, const UBC_lapse &L);
