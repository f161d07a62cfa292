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

// The PRMS PET factor 1 / (68 - 3.6 dz[ft]/1000 + 6500 / (e_s(T_jul) - e_s(T_feb)))
// for an HRU dz m above its reference elevation, from the July and February
// normals (C), e_s in kPa. Floored at 0: a February warmer than July makes
// the last term, and so the factor, negative; a vanishing denominator gives 0
// as well rather than an unbounded factor.
double PRMSPETFactor(double dz, double T_jul, double T_feb);
