// Relations of moist air. Temperatures in C, pressures in kPa, heights in m,
// wind speed in m/s.
#pragma once

double GetSaturatedVaporPressure(const double &T);              // kPa
double GetSatVapSlope(const double &T, const double &satvap);   // kPa/C
double GetLatentHeatVaporization(const double &T);              // MJ/kg
double GetPsychometricConstant(const double &P, const double &LH_vapor);  // kPa/C
double GetAirDensity(const double &T, const double &P);         // kg/m3
double GetAirDensity(const double &T, const double &P, const double &satvap);  // kg/m3, satvap at T given
double CelsiusToFarenheit(const double &T);
double GetVerticalTransportEfficiency(const double &P, const double &meas_ht,
                                      const double &zero_pl, const double &rough);
double CalcAtmosphericConductance(const double &wind_vel, const double &meas_ht,
                                  const double &zero_pl, const double &rough_ht,
                                  const double &vap_rough_ht);  // mm/s
double GetVaporPressure(const double &T, const double &rel_hum);  // kPa
double GetDewPointTemp(const double &T, const double &rel_hum);   // C
double GetDewPointTemp(const double &e);                          // C, from vapour pressure in kPa
