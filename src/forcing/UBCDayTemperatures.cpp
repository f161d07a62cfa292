/*
 * Sums an HRU's positive corrected temperatures over the steps of one day and keeps the results at
 * two levels: the gauge samples of the current day, shared by the HRUs, and one finished sum per
 * HRU. PositiveSum is the way in: it checks the lapse inputs, then looks for a stored sum, and
 * only when that fails refreshes the samples if needed and calls Sum. A generation number ties
 * each stored sum to the lapse inputs it was made with, so a single increment makes all of them
 * stale. The sample and weight arrays are working storage that is overwritten from day to day and
 * HRU to HRU.
 */
#include "forcing/UBCDayTemperatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "forcing/Gauge.h"
#include "forcing/SameBits.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"

namespace {

constexpr int AVE = 0, MAX = 1, MIN = 2, PRECIP_OF_DAY = 3;

}  // namespace

// Gathers the current inputs in a fixed order, compares them with the held ones and replaces those
// on a difference. The first call returns true, because the held count is 0 and at least the step
// is gathered.
bool CUBCDayTemperatures::LapseInputs::Update(const optStruct &Options) {
  // The step, then the global parameters that the method's correction of the
  // step temperature reads.
  const global_struct &G = *CGlobalParams::GetParams();
  const UBC_lapse &L = G.UBC_lapse_params;
  double now[N];
  int n = 0;
  now[n++] = Options.timestep;
  switch (Options.orocorr_temp) {
    case OROCORR_SIMPLELAPSE:
    case OROCORR_HBV: now[n++] = G.ADIABATIC_LAPSE; break;
    case OROCORR_UBCWM: {
      const double ubc[] = {L.UBC_A0STAB,  L.UBC_A0TLXM,  L.UBC_A0TLNM,  L.UBC_A0TLXH,        L.UBC_A0TLNH,
                            L.UBC_P0TEDL,  L.UBC_P0TEDU,  L.UBC_E0LLOW,  L.UBC_E0LMID,        L.UBC_E0LHI,
                            L.UBC_P0GRADL, L.UBC_P0GRADM, L.UBC_P0GRADU, L.UBC_A0PELA,        L.UBC_MAX_RANGE_TEMP,
                            L.UBC_A0PPTP,  G.ADIABATIC_LAPSE, G.WET_ADIABATIC_LAPSE};
      // These two checks stop the build when a parameter is added to UBC_lapse but not listed
      // above. The 16 lapse parameters, two global lapse rates and the step make the 19 places of
      // N.
      static_assert(sizeof(UBC_lapse) == 16 * sizeof(double), "every UBC lapse parameter");
      static_assert(sizeof(ubc) / sizeof(ubc[0]) + 1 == N, "room for them all");
      for (double v : ubc) { now[n++] = v; }
      break;
    }
    default: break;  // no global parameter (the two-gauge lapse reads the gauges)
  }
  // The method is compared as well as the values, because two methods can gather the same ones:
  // the simple lapse and HBV both hold the step and the adiabatic lapse rate.
  bool same = method == Options.orocorr_temp && count == n;
  for (int i = 0; same && i < n; i++) { same = SameBits(now[i], values[i]); }
  if (same) { return false; }
  method = Options.orocorr_temp;
  count = n;
  std::memcpy(values, now, sizeof(double) * static_cast<size_t>(n));
  return true;
}

void CUBCDayTemperatures::Reserve(int nHRUs, int nGauges, double tstep, int num_samples) {
  _nGauges = nGauges;
  _sums.assign(static_cast<size_t>(nHRUs), HRUSum());
  // The steps of a day, but no more than the run has (a step may be very short).
  double steps = 1.0;
  // A step of 0.25 d gives 4 + 1 = 5 places, one spare for rounding. The minimum is taken in
  // double, before the cast, so a tiny step cannot overflow the integer. A step of a day or longer
  // needs one place.
  if (tstep > 0.0 && tstep < 1.0) { steps = std::min(std::ceil(1.0 / tstep) + 1.0, num_samples + 1.0); }
  const size_t nSteps = static_cast<size_t>(steps);
  _samples.reserve(nSteps * nGauges * SAMPLES_PER_GAUGE);
  _weighted.reserve(nSteps * SAMPLES_PER_GAUGE);
}

double CUBCDayTemperatures::PositiveSum(const CModel &m, const optStruct &Options,
                                        const std::vector<std::pair<int, double>> &gauges, double elev,
                                        double ref_elev, const time_struct &tt, int k, int num_samples) {
  const double tstep = Options.timestep;
  const double t = tt.model_time;
  // The steps of the whole day that holds t, cut to the run. With a step of 0.25 d and t = 2.6,
  // first is 8 and end is 12, so steps 8 to 11 are summed.
  const int first = Max(static_cast<int>(std::floor(t) / tstep), 0);
  const int end = Min(static_cast<int>(std::floor(t + 1.0) / tstep), num_samples);

  // Must come before the look-up below, or a sum made with old lapse parameters could be returned.
  if (_lapse.Update(Options)) { _generation++; }

  // The table may grow here, which can move its elements, so the reference is taken only
  // afterwards.
  if (static_cast<size_t>(k) >= _sums.size()) { _sums.resize(static_cast<size_t>(k) + 1); }
  HRUSum &s = _sums[static_cast<size_t>(k)];
  if (s.generation == _generation && s.first == first && s.end == end && SameBits(s.elev, elev) &&
      SameBits(s.ref_elev, ref_elev)) {
    return s.sum;
  }
  // The samples do not depend on the HRU or the lapse inputs, so a change in those alone reuses
  // them.
  if (first != _first || end != _end || !SameBits(tstep, _tstep)) { TakeGaugeSamples(m, first, end, tstep); }
  s.generation = _generation;
  s.first = first;
  s.end = end;
  s.elev = elev;
  s.ref_elev = ref_elev;
  s.sum = Sum(m, Options, gauges, elev, ref_elev, tt);
  return s.sum;
}

void CUBCDayTemperatures::TakeGaugeSamples(const CModel &m, int first, int end, double tstep) {
  _first = first;
  _end = end;
  _tstep = tstep;
  _nGauges = m.GetNumGauges();
  // When the day lies wholly past the run, end is not above first. There are then no steps, and
  // the sum comes out as 0.
  const size_t nSteps = static_cast<size_t>(Max(end - first, 0));
  try {
    _samples.resize(nSteps * _nGauges * SAMPLES_PER_GAUGE);
    _weighted.resize(nSteps * SAMPLES_PER_GAUGE);
  } catch (const std::bad_alloc &) {
    ExitGracefully("CModel::CalculateSubDailyCorrection", EXIT_NO_MEMORY);
  }
  for (int g = 0; g < _nGauges; g++) {
    const CGauge &gauge = *m.GetGauge(g);
    for (int i = first; i < end; i++) {
      // Gauges follow one another, each with its steps in order. With 4 steps a day, gauge 1 and
      // the day's third step start at (1 * 4 + 2) * 4 = 24.
      double *s = &_samples[(g * nSteps + static_cast<size_t>(i - first)) * SAMPLES_PER_GAUGE];
      s[AVE] = gauge.GetForcingValue(TEMP_AVE, i);
      s[MAX] = gauge.GetForcingValue(TEMP_DAILY_MAX, i);
      s[MIN] = gauge.GetForcingValue(TEMP_DAILY_MIN, i);
      s[PRECIP_OF_DAY] = gauge.GetForcingValue(PRECIP, std::floor(i * tstep), 1.0);
    }
  }
}

double CUBCDayTemperatures::Sum(const CModel &m, const optStruct &Options,
                                const std::vector<std::pair<int, double>> &gauges, double elev, double ref_elev,
                                const time_struct &tt) {
  // The weighted samples of every step of the day, each summed over the
  // gauges in their order; the steps' sums proceed side by side.
  const size_t nSteps = static_cast<size_t>(Max(_end - _first, 0));
  // The array still holds the previous HRU's weighted samples, and the loop below only adds to it.
  std::fill(_weighted.begin(), _weighted.end(), 0.0);
  for (const std::pair<int, double> &gw : gauges) {
    const double *s = &_samples[static_cast<size_t>(gw.first) * nSteps * SAMPLES_PER_GAUGE];
    for (size_t j = 0; j < nSteps * SAMPLES_PER_GAUGE; j++) { _weighted[j] += gw.second * s[j]; }
  }
  time_struct tt_step = tt;
  // Set on a copy, so the caller's time record stays as it was while the correction sees each step
  // as the start of a day.
  tt_step.day_changed = true;
  double sum = 0.0;
  force_struct cleared, Fs;
  ZeroOutForcings(cleared);  // copied for each step: cheaper than clearing anew
  for (size_t j = 0; j < nSteps; j++) {
    const double *w = &_weighted[j * SAMPLES_PER_GAUGE];
    // The correction changes the record, so each step starts from the cleared one and nothing
    // carries over from the step before.
    Fs = cleared;
    Fs.precip_daily_ave = w[PRECIP_OF_DAY];
    Fs.temp_ave = w[AVE];
    Fs.temp_daily_max = w[MAX];
    Fs.temp_daily_min = w[MIN];
    tt_step.model_time = (_first + static_cast<int>(j)) * _tstep;
    m.CorrectTemp(Options, Fs, elev, ref_elev, tt_step);
    // Cold steps count as zero and do not offset warm ones: corrected temperatures of -2, 1, 3 and
    // -1 add 4 to the sum.
    sum += Max(Fs.temp_ave, 0.0);
  }
  return sum;
}
