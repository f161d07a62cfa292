// The sub-daily correction: the share of the day's PET that falls in the step,
// divided by the step (1 on daily steps).
#include <cmath>

#include "forcing/ForcingWorkspace.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Options.h"
#include "model/Model.h"

double CModel::CalculateSubDailyCorrection(const force_struct &F, const optStruct &Options, double elev,
                                           double ref_elev, const time_struct &tt, int k) const {
  const double tstep = Options.timestep;
  if (tstep >= 1.0) { return 1.0; }
  const double t = tt.model_time;
  switch (Options.subdaily) {
    case SUBDAILY_SIMPLE: {
      // The step's share of a half-sine daylight curve from dawn to dusk.
      const double L = F.day_length;
      if (!(L > 0.0)) { return 0.0; }  // no daylight
      const double dawn = 0.5 - 0.5 * L;
      const double dusk = 0.5 + 0.5 * L;
      const double s = t - std::floor(t);
      const double start = Max(s, dawn);
      const double end = Min(s + tstep, dusk);
      if (!(end > start)) { return 0.0; }
      return -0.5 * (std::cos(PI * (end - dawn) / L) - std::cos(PI * (start - dawn) / L)) / tstep;
    }
    case SUBDAILY_UBC: {
      // The step's share of the day's positive temperature. The workspace
      // keeps the day's sum per HRU; it is a cache, so this stays const.
      ForcingWorkspace &W = *_pForcing;
      const double sum = W.ubc_day.PositiveSum(*this, Options, W.hru_gauges[static_cast<size_t>(k)], elev, ref_elev,
                                               tt, k, W.num_samples);
      if (sum == 0.0) { return 0.0; }
      return Max(F.temp_ave, 0.0) / sum / tstep;
    }
    default: return 1.0;
  }
}
