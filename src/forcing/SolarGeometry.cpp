/*
 * Remembers solar results so that HRUs with identical latitude, equivalent latitude, slope and
 * solar noon share one computation. Group must run first; DayLength, ClearSky and ETRadiation then
 * find the slot of HRU k and recompute only when an input's bits differ from those stored.
 * Declination and eccentricity are held once for all groups, since they depend on the day angle
 * alone.
 */
#include "forcing/SolarGeometry.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <map>

#include "forcing/SameBits.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/Options.h"
#include "model/HydroUnit.h"

bool CSolarGeometry::Inputs::Matches(const Inputs &o) const {
  // A key that was never filled matches nothing, so the first request always computes.
  return made && SameBits(lat, o.lat) && SameBits(lat_eq, o.lat_eq) && SameBits(slope, o.slope) &&
         SameBits(solar_noon, o.solar_noon) && SameBits(julian_day, o.julian_day) &&
         SameBits(day_angle, o.day_angle) && SameBits(day_length, o.day_length) && daily == o.daily;
}

void CSolarGeometry::Group(const std::vector<std::unique_ptr<CHydroUnit>> &HRUs) {
  std::map<std::array<std::uint64_t, 4>, int> index;  // surface -> group
  _group.assign(HRUs.size(), 0);
  _groups.clear();
  for (size_t k = 0; k < HRUs.size(); k++) {
    const CHydroUnit &h = *HRUs[k];
    const std::array<std::uint64_t, 4> surface = {BitsOf(h.GetLatRad()), BitsOf(h.GetLatEq()),
                                                  BitsOf(h.GetSlope()), BitsOf(h.GetSolarNoon())};
    // emplace leaves an existing entry alone, and the size read before push_back is the index of
    // the new slot. Surfaces A, B, A give groups 0, 1, 0 and two slots.
    const auto found = index.emplace(surface, static_cast<int>(_groups.size()));
    if (found.second) {
      Slot slot;
      slot.lat = CRadiation::AngleOf(h.GetLatRad());
      slot.lat_eq = CRadiation::AngleOf(h.GetLatEq());
      _groups.push_back(slot);
    }
    _group[k] = found.first->second;
  }
}

// k is the position in the list given to Group. The reference becomes invalid when Group runs
// again.
CSolarGeometry::Slot &CSolarGeometry::SlotOf(int k) {
  return _groups[static_cast<size_t>(_group[static_cast<size_t>(k)])];
}

const CSolarGeometry::Day &CSolarGeometry::DayOf(double day_angle) {
  if (!_day.made || !SameBits(_day.day_angle, day_angle)) {
    _day.day_angle = day_angle;
    _day.declin = CRadiation::AngleOf(CRadiation::SolarDeclination(day_angle));
    _day.ecc = CRadiation::EccentricityCorr(day_angle);
    _day.made = true;
  }
  return _day;
}

CRadiation::Angle CSolarGeometry::AngleFor(const CRadiation::Angle &held, double rad) {
  // A surface altered after grouping is computed afresh here, so a stale group costs time but not
  // correctness.
  return SameBits(held.rad, rad) ? held : CRadiation::AngleOf(rad);
}

// Any further input that the cached results come to depend on must be added here and to Matches,
// or old values would be returned.
CSolarGeometry::Inputs CSolarGeometry::StepInputs(const optStruct &Options, const force_struct &F,
                                                  const CHydroUnit &hru, const time_struct &tt) {
  Inputs in;
  in.lat = hru.GetLatRad();
  in.lat_eq = hru.GetLatEq();
  in.slope = hru.GetSlope();
  in.solar_noon = hru.GetSolarNoon();
  in.julian_day = tt.julian_day;
  in.day_angle = F.day_angle;
  in.day_length = F.day_length;
  in.daily = Options.timestep >= 1.0;
  in.made = true;
  return in;
}

double CSolarGeometry::DayLength(int k, double lat, double declination) {
  Slot &g = SlotOf(k);
  if (!g.day_made || !SameBits(g.day_lat, lat) || !SameBits(g.day_declination, declination)) {
    // The declination's tangent is shared by all groups, so a new day computes it once rather than
    // once per group.
    if (!_declination_made || !SameBits(_declination.rad, declination)) {
      _declination = CRadiation::AngleOf(declination);
      _declination_made = true;
    }
    g.day_length = CRadiation::DayLength(AngleFor(g.lat, lat), _declination);
    g.day_lat = lat;
    g.day_declination = declination;
    g.day_made = true;
  }
  return g.day_length;
}

// The returned reference points into the shared slot; a later call for the same group with other
// inputs overwrites it.
const CRadiation::ClearSkyGeometry &CSolarGeometry::ClearSky(int k, const optStruct &Options, const force_struct &F,
                                                             const CHydroUnit &hru, const time_struct &tt) {
  Slot &g = SlotOf(k);
  const Inputs in = StepInputs(Options, F, hru, tt);
  if (!g.sky_key.Matches(in)) {
    const Day &d = DayOf(F.day_angle);
    g.sky = CRadiation::ClearSkyGeometryOf(tt.julian_day, AngleFor(g.lat, in.lat), AngleFor(g.lat_eq, in.lat_eq),
                                           in.slope, d.declin, d.ecc, F.day_length, in.solar_noon, in.daily);
    g.sky_key = in;
  }
  return g.sky;
}

double CSolarGeometry::ETRadiation(int k, const optStruct &Options, const force_struct &F, const CHydroUnit &hru,
                                   const time_struct &tt) {
  Slot &g = SlotOf(k);
  const Inputs in = StepInputs(Options, F, hru, tt);
  // This key is separate from the one for the clear-sky geometry, so either result can be
  // requested alone and in any order.
  if (!g.ET_key.Matches(in)) {
    const Day &d = DayOf(F.day_angle);
    const double t = (tt.julian_day - std::floor(tt.julian_day)) - 0.5;  // as CRadiation::EstimateETRadiation
    g.ET = CRadiation::CalcETRadiation(AngleFor(g.lat, in.lat), AngleFor(g.lat_eq, in.lat_eq), d.declin, d.ecc,
                                       in.slope, in.solar_noon, F.day_length, t, in.daily);
    g.ET_key = in;
  }
  return g.ET;
}
