// The Lambert W lower branch (Green-Ampt), the gamma function and the
// cumulative distributions from which unit hydrographs are built.
#pragma once

double LambertN(const double &x, int n);
double Gamma(double x);  // named apart from the C library's gamma
double two_param_gamma(const double &x, const double &a);  // lower incomplete gamma(a, x)
double GammaCumDist(const double &x, const double &a);     // regularised P(a, x)
double TriCumDist(const double &t, const double &tc, const double &tp);
double NashCumDist(const double &t, const double &k, const int &NR);
double ADRCumDist(const double &t, const double &L, const double &v, const double &D);
