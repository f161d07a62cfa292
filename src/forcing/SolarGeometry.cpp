#include "forcing/SolarGeometry.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>

#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/Options.h"
#include "model/HydroUnit.h"

namespace {

std::uint64_t Bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Equal bits give equal results; == would take 0 for -0 and never match a NaN.
bool Same(double a, double b) { return Bits(a) == Bits(b); }

}  // namespace

bool CSolarGeometry::Inputs::Matches(const Inputs &o) const {
  return made && Same(lat, o.lat) && Same(lat_eq, o.lat_eq) && Same(slope, o.slope) &&
         Same(solar_noon, o.solar_noon) && Same(julian_day, o.julian_day) && Same(day_angle, o.day_angle) &&
         Same(day_length, o.day_length) && daily == o.daily;
}

void CSolarGeometry::Group(const std::vector<std::unique_ptr<CHydroUnit>> &HRUs) {
  std::map<std::array<std::uint64_t, 4>, int> index;  // surface -> group
  _group.assign(HRUs.size(), 0);
  _groups.clear();
  for (size_t k = 0; k < HRUs.size(); k++) {
    const CHydroUnit &h = *HRUs[k];
    const std::array<std::uint64_t, 4> surface = {Bits(h.GetLatRad()), Bits(h.GetLatEq()), Bits(h.GetSlope()),
                                                  Bits(h.GetSolarNoon())};
    const auto found = index.emplace(surface, static_cast<int>(_groups.size()));
    if (found.second) { _groups.emplace_back(); }
    _group[k] = found.first->second;
  }
}

CSolarGeometry::Slot &CSolarGeometry::SlotOf(int k) { return _groups[static_cast<size_t>(_group[static_cast<size_t>(k)])]; }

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
  if (!g.day_key.made || !Same(g.day_key.lat, lat) || !Same(g.day_key.declination, declination)) {
    g.day_length = CRadiation::DayLength(lat, declination);
    g.day_key = {lat, declination, true};
  }
  return g.day_length;
}

const CRadiation::ClearSkyGeometry &CSolarGeometry::ClearSky(int k, const optStruct &Options, const force_struct &F,
                                                             const CHydroUnit &hru, const time_struct &tt) {
  Slot &g = SlotOf(k);
  const Inputs in = StepInputs(Options, F, hru, tt);
  if (!g.sky_key.Matches(in)) {
    g.sky = CRadiation::ClearSkyGeometryOf(Options, F, &hru, tt);
    g.sky_key = in;
  }
  return g.sky;
}

double CSolarGeometry::ETRadiation(int k, const optStruct &Options, const force_struct &F, const CHydroUnit &hru,
                                   const time_struct &tt) {
  Slot &g = SlotOf(k);
  const Inputs in = StepInputs(Options, F, hru, tt);
  if (!g.ET_key.Matches(in)) {
    g.ET = CRadiation::EstimateETRadiation(Options, F, &hru, tt);
    g.ET_key = in;
  }
  return g.ET;
}
