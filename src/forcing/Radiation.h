// Solar geometry, short-wave and long-wave radiation of an HRU.
// Angles in rad; times in d, measured from solar noon unless said otherwise;
// radiation in MJ/m2/d; temperatures in C. A "daily" call gives the day's
// total expressed per day, otherwise the instantaneous rate at time t.
#pragma once

struct force_struct;
struct optStruct;
struct time_struct;
class CHydroUnit;

class CRadiation {
 public:
  // An angle (rad) with its sine, cosine and tangent, so that HRUs and steps
  // that share an angle compute them once; each function of angles gives
  // what its form in radians gives, bit for bit.
  struct Angle {
    double rad, sin, cos, tan;
  };
  static Angle AngleOf(double rad);

  static double DayAngle(double day, int year);                     // rad, 2 pi day / days of the year
  static double SolarDeclination(double day_angle);                 // rad
  static double EccentricityCorr(double day_angle);                 // -
  static double DayLength(double lat, double declination);          // d
  static double DayLength(const Angle &lat, const Angle &declination);  // reads the tangents only
  // The cosine of the incidence angle on a surface at latitude lat whose
  // solar noon is shifted by solar_noon: integrated over [t1, t2] (daily)
  // or at time t (zero outside [t1, t2]).
  static double RadCorr(double declin, double solar_noon, double lat, double t1, double t2, double t, bool daily);
  static double RadCorr(const Angle &declin, double solar_noon, const Angle &lat, double t1, double t2, double t,
                        bool daily);
  static double CalcETRadiation(double lat, double lat_eq, double declin, double ecc, double slope,
                                double solar_noon, double day_length, double t, bool daily);
  static double CalcETRadiation(const Angle &lat, const Angle &lat_eq, const Angle &declin, double ecc,
                                double slope, double solar_noon, double day_length, double t, bool daily);
  static double OpticalAirMass(double lat, double declin, double day_length, double t, bool daily);
  static double OpticalAirMass(const Angle &lat, const Angle &declin, double day_length, double t, bool daily);
  static double MassFunct(double lat, double declin, double x, double a, double b, double c, double t);
  static double MassFunct(const Angle &lat, const Angle &declin, double x, double a, double b, double c,
                          double t);
  static double CalcScatteringTransmissivity(double dew_pt, double air_mass);
  static double CalcDiffScatteringTransmissivity(double dew_pt, double air_mass);
  // Clear-sky short-wave on the slope; ET_rad receives the extraterrestrial
  // radiation on the slope.
  static double ClearSkySolarRadiation(double julian_day, double lat, double lat_eq, double slope,
                                       double day_angle, double day_length, double solar_noon, double dew_pt,
                                       double &ET_rad, bool daily);
  // The part of the clear-sky radiation that the air's moisture does not
  // change: it depends on the day, the time and the surface alone.
  struct ClearSkyGeometry {
    double air_mass;  // -
    double ET_slope;  // MJ/m2/d, extraterrestrial radiation on the slope
    double ET_horiz;  // MJ/m2/d, on the horizontal
  };
  static ClearSkyGeometry ClearSkyGeometryOf(double julian_day, double lat, double lat_eq, double slope,
                                             double day_angle, double day_length, double solar_noon, bool daily);
  // ecc: EccentricityCorr of the day angle whose SolarDeclination is declin.
  static ClearSkyGeometry ClearSkyGeometryOf(double julian_day, const Angle &lat, const Angle &lat_eq, double slope,
                                             const Angle &declin, double ecc, double day_length, double solar_noon,
                                             bool daily);
  static double ClearSkySolarRadiation(const ClearSkyGeometry &geometry, double dew_pt, double &ET_rad);
  // The HRU's clear-sky geometry for the step, as the short-wave method reads it.
  static ClearSkyGeometry ClearSkyGeometryOf(const optStruct &Options, const force_struct &F, const CHydroUnit *pHRU,
                                             const time_struct &tt);
  // UBCWM daily clear-sky radiation; ET_rad receives the horizontal sum.
  static double UBC_SolarRadiation(double lat, double elev, double day_angle, double day_length, double &ET_rad);

  // By the options' short-wave method; may write ET_rad.
  static double EstimateShortwaveRadiation(const optStruct &Options, const force_struct &F, const CHydroUnit *pHRU,
                                           const time_struct &tt, double &ET_rad);
  // Extraterrestrial radiation on the HRU's slope for the step, as the
  // clear-sky method computes it.
  static double EstimateETRadiation(const optStruct &Options, const force_struct &F, const CHydroUnit *pHRU,
                                    const time_struct &tt);
  static double SWCloudCoverCorrection(const optStruct &Options, const force_struct &F);  // factor
  static double SWCanopyCorrection(const optStruct &Options, const CHydroUnit *pHRU);     // factor
  static double EstimateLongwaveRadiation(const optStruct &Options, const force_struct &F, const CHydroUnit *pHRU);
  // The same with the saturated vapour pressure at F.temp_ave given (kPa).
  static double EstimateLongwaveRadiation(const optStruct &Options, const force_struct &F, const CHydroUnit *pHRU,
                                          double satvap);
};
