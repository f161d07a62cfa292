// The sun's geometry over the HRUs for one step: the day length, the clear-sky
// geometry and the extraterrestrial radiation depend on the day, the time of
// day and the surface (latitude, equivalent latitude, slope, solar noon)
// alone. HRUs whose surfaces are equal bit for bit form one group, which
// holds the sines, cosines and tangents of its latitudes for the run; each
// group keeps its last results with the inputs they were made from, so that
// it computes once per step however many HRUs it has. The declination's
// functions are taken once per day angle. Results are those of the functions
// in CRadiation, bit for bit.
#pragma once

#include <memory>
#include <vector>

#include "forcing/Radiation.h"

class CHydroUnit;

class CSolarGeometry {
 public:
  // Groups the HRUs by their surfaces; once for the run.
  void Group(const std::vector<std::unique_ptr<CHydroUnit>> &HRUs);

  // d; CRadiation::DayLength of HRU k's latitude.
  double DayLength(int k, double lat, double declination);
  // CRadiation::ClearSkyGeometryOf and CRadiation::EstimateETRadiation (MJ/m2/d) of HRU k.
  const CRadiation::ClearSkyGeometry &ClearSky(int k, const optStruct &Options, const force_struct &F,
                                               const CHydroUnit &hru, const time_struct &tt);
  double ETRadiation(int k, const optStruct &Options, const force_struct &F, const CHydroUnit &hru,
                     const time_struct &tt);

 private:
  // Everything a result is made from.
  struct Inputs {
    double lat = 0.0, lat_eq = 0.0, slope = 0.0, solar_noon = 0.0;  // rad, rad, rad, d
    double julian_day = 0.0, day_angle = 0.0, day_length = 0.0;      // d, rad, d
    bool daily = false;
    bool made = false;  // a result is held
    bool Matches(const Inputs &o) const;
  };
  struct Slot {
    CRadiation::Angle lat, lat_eq;  // of the group's surface
    double day_lat = 0.0, day_declination = 0.0;  // rad, that day_length was made for
    bool day_made = false;
    double day_length = 0.0;
    Inputs sky_key;
    CRadiation::ClearSkyGeometry sky = {0.0, 0.0, 0.0};
    Inputs ET_key;
    double ET = 0.0;
  };
  // The functions of the day angle the geometry reads.
  struct Day {
    double day_angle = 0.0;  // rad
    bool made = false;
    CRadiation::Angle declin = {0.0, 0.0, 0.0, 0.0};
    double ecc = 0.0;
  };
  static Inputs StepInputs(const optStruct &Options, const force_struct &F, const CHydroUnit &hru,
                           const time_struct &tt);
  Slot &SlotOf(int k);
  const Day &DayOf(double day_angle);
  // The slot's angle when it is the one asked for, else one computed anew.
  static CRadiation::Angle AngleFor(const CRadiation::Angle &held, double rad);

  std::vector<int> _group;  // per HRU
  std::vector<Slot> _groups;
  Day _day;
  CRadiation::Angle _declination = {0.0, 0.0, 0.0, 0.0};  // the last asked for by DayLength
  bool _declination_made = false;
};
