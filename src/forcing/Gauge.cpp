#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/UTM.h"

CGauge::CGauge(const std::string &gauge_name, double latit, double longit, double elev)
    : _name(gauge_name), _elevation(elev) {
  _Loc.latitude = latit;
  _Loc.longitude = longit;
}

CGauge::~CGauge() = default;

void CGauge::AddTimeSeries(CTimeSeries *pTS, forcing_type ftype) {
  ExitGracefullyIf(pTS == nullptr, "AddTempTimeSeries::NULL time series added", EXIT_BAD_INPUT);
  _series[ftype].reset(pTS);
}

const CTimeSeries *CGauge::GetTimeSeries(forcing_type ftype) const {
  const auto it = _series.find(ftype);
  return it == _series.end() ? nullptr : it->second.get();
}

void CGauge::Initialize(const optStruct &Options, int UTM_zone) {
  LatLonToUTMXY(_Loc.latitude, _Loc.longitude, UTM_zone, _Loc.UTM_x, _Loc.UTM_y);
  for (auto &kind : _series) {
    kind.second->Initialize(Options.julian_start_day, Options.julian_start_year, Options.duration,
                            Options.timestep, false);
  }
}

void CGauge::AddForcingsForStep(int n, double weight, force_struct &F) const {
  double rain = 0.0, snow = 0.0;  // mm/d
  bool split = false;
  for (const auto &kind : _series) {
    const double v = kind.second->GetSampledValue(n);
    if (kind.first == RAINFALL) {
      rain = v;
      split = true;
    } else if (kind.first == SNOWFALL) {
      snow = v;
      split = true;
    } else if (double *field = GetForcingField(F, kind.first)) {
      *field += weight * v;
    }
  }
  // Rain and snow series stand in for the total and its snow fraction unless
  // the gauge gives those itself.
  if (split && _series.count(PRECIP) == 0) { F.precip += weight * (rain + snow); }
  if (split && _series.count(SNOW_FRAC) == 0 && rain + snow > 0.0) {
    F.snow_frac += weight * snow / (rain + snow);
  }
}
