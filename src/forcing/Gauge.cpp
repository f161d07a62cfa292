#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/UTM.h"

namespace {
// The record field a series of one kind feeds; null for the rain and snow
// series, which are combined into precipitation, and for kinds without one.
double force_struct::*ForcingField(forcing_type ftype) {
  switch (ftype) {
    case PRECIP: return &force_struct::precip;
    case PRECIP_DAILY_AVE: return &force_struct::precip_daily_ave;
    case PRECIP_5DAY: return &force_struct::precip_5day;
    case SNOW_FRAC: return &force_struct::snow_frac;
    case TEMP_AVE: return &force_struct::temp_ave;
    case TEMP_DAILY_MIN: return &force_struct::temp_daily_min;
    case TEMP_DAILY_MAX: return &force_struct::temp_daily_max;
    case TEMP_DAILY_AVE: return &force_struct::temp_daily_ave;
    case TEMP_MONTH_MAX: return &force_struct::temp_month_max;
    case TEMP_MONTH_MIN: return &force_struct::temp_month_min;
    case TEMP_MONTH_AVE: return &force_struct::temp_month_ave;
    case TEMP_AVE_UNC: return &force_struct::temp_ave_unc;
    case TEMP_MIN_UNC: return &force_struct::temp_min_unc;
    case TEMP_MAX_UNC: return &force_struct::temp_max_unc;
    case AIR_PRES: return &force_struct::air_pres;
    case AIR_DENS: return &force_struct::air_dens;
    case REL_HUMIDITY: return &force_struct::rel_humidity;
    case CLOUD_COVER: return &force_struct::cloud_cover;
    case SW_RADIA: return &force_struct::SW_radia;
    case LW_RADIA: return &force_struct::LW_radia;
    case ET_RADIA: return &force_struct::ET_radia;
    case SW_RADIA_NET: return &force_struct::SW_radia_net;
    case SW_RADIA_UNC: return &force_struct::SW_radia_unc;
    case DAY_LENGTH: return &force_struct::day_length;
    case DAY_ANGLE: return &force_struct::day_angle;
    case WIND_VEL: return &force_struct::wind_vel;
    case PET: return &force_struct::PET;
    case OW_PET: return &force_struct::OW_PET;
    case PET_MONTH_AVE: return &force_struct::PET_month_ave;
    case SUBDAILY_CORR: return &force_struct::subdaily_corr;
    case POTENTIAL_MELT: return &force_struct::potential_melt;
    default: return nullptr;
  }
}
}  // namespace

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
    } else if (double force_struct::*field = ForcingField(kind.first)) {
      F.*field += weight * v;
    }
  }
  // Rain and snow series stand in for the total and its snow fraction unless
  // the gauge gives those itself.
  if (split && _series.count(PRECIP) == 0) { F.precip += weight * (rain + snow); }
  if (split && _series.count(SNOW_FRAC) == 0 && rain + snow > 0.0) {
    F.snow_frac += weight * snow / (rain + snow);
  }
}
