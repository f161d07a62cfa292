// Sub-basin initialisation: computed defaults, reference-flow properties of
// the channel, the catchment unit hydrograph, the in-channel routing
// hydrograph and the starting flows and storages.
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <new>

#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/Distributions.h"
#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "routing/ChannelXSect.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"

namespace {
constexpr double REF_FLOW_PER_MEAN_FLOW = 10.0;  // an automatic reference flow is this many mean flows
constexpr int FIXED_INFLOW_HISTORY = 20;         // methods that read the two newest inflows only
// Differences of a cumulative distribution can come out slightly below zero. Normalize sets such
// values to 0 and stops the run on anything more negative than this.
constexpr double NEGATIVE_WEIGHT_TOLERANCE = 1e-12;
// Muskingum's local step is min(K, dt): a reach that a wave crosses in a
// moment would take this many local steps per time step and more.
constexpr double MAX_MUSKINGUM_LOCAL_STEPS = 100000;

// Entries of a history of n steps; a length no array can hold stops the run.
int HistoryLength(double n, const std::string &who) {
  // The condition is written as a negation so that NaN, which fails both comparisons, is refused
  // too. The test has to come before the cast, because converting a double outside the range of
  // int is undefined.
  ExitGracefullyIf(!(n >= 1.0 && n < static_cast<double>(std::numeric_limits<int>::max())),
                   who + " needs a history of " + to_string(n) + " entries, which cannot be held",
                   EXIT_BAD_INPUT);
  return static_cast<int>(n);
}

// A history of n entries, each the value, and its n weights, all 0. A given
// history of that length is kept; one of another length is replaced, with
// the warning when it held values.
void PrepareHistory(std::vector<double> &hist, std::vector<double> &weights, int n, double value,
                    const char *warning, bool noisy) {
  try {
    if (static_cast<int>(hist.size()) != n) {
      if (!hist.empty()) { WriteWarning(warning, noisy); }
      hist.assign(static_cast<size_t>(n), value);
    }
    // The weights are cleared even when the history is kept, because the plug-flow branch writes
    // just two entries and relies on the others being 0.
    weights.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc &) { ExitGracefully("CSubBasin::Initialize", EXIT_NO_MEMORY); }
}

// Entry n of a hydrograph of weights is the fraction that leaves in step n:
// F at the end of the step minus the entries before it.
void FillFromDistribution(std::vector<double> &weights, const std::function<double(int)> &F_at_end) {
  double sum = 0.0;
  for (size_t n = 0; n < weights.size(); n++) {
    // The running sum equals F at the previous step, so each entry is one increment of F. With F =
    // 0.2, 0.7, 1.0 the weights are 0.2, 0.5, 0.3.
    weights[n] = F_at_end(static_cast<int>(n)) - sum;
    sum += weights[n];
  }
}

// Weights scaled to sum to 1; none may be negative beyond round-off.
void Normalize(std::vector<double> &weights, const std::string &negative_message, const char *zero_message) {
  double sum = 0.0;
  for (double &w : weights) {
    ExitGracefullyIf(w < -NEGATIVE_WEIGHT_TOLERANCE, negative_message, EXIT_RUNTIME_FAULT);
    if (w < 0.0) { w = 0.0; }
    sum += w;
  }
  // A sum of 0 would make the division below produce NaN weights, which would then spread into
  // each routed flow.
  ExitGracefullyIf(sum == 0.0, zero_message, EXIT_RUNTIME_FAULT);
  for (double &w : weights) { w /= sum; }
}

// Selects the methods that divide by the reference celerity, either through the travel time or
// through GetMuskingumK. Hydrologic routing works from channel areas alone and ROUTE_NONE passes
// the inflow on, so neither needs one.
bool UsesCelerity(routing_method m) {
  return m == ROUTE_PLUG_FLOW || m == ROUTE_MUSKINGUM || m == ROUTE_MUSKINGUM_CUNGE || m == ROUTE_STORAGECOEFF ||
         m == ROUTE_DIFFUSIVE_WAVE;
}
}  // namespace

void CSubBasin::PrepareInflowHydrograph(const optStruct &Options) {
  // The flag makes repeated calls harmless: the hydrograph is initialised once, whoever asks
  // first.
  if (_pInflowHydro == nullptr || _inflowHydroPrepared) { return; }
  _pInflowHydro->Initialize(Options.julian_start_day, Options.julian_start_year, Options.duration, Options.timestep,
                            false);
  _inflowHydroPrepared = true;
}

// Keeps celerity and top width consistent with the reference flow, so a new flow has to be set
// here and not by writing _Q_ref alone. Without a channel, or with an automatic flow, both
// properties go back to PARAM_AUTO. With a channel, a flow of zero or less ends the run.
void CSubBasin::ResetReferenceFlow(double Qreference) {
  _Q_ref = Qreference;
  if (!IsParamAuto(Qreference) && _pChannel != nullptr) {
    if (Qreference <= 0.0) {
      std::cout << "_Q_ref=" << Qreference << std::endl;
      ExitGracefully("CSubBasin::ResetReferenceFlow: invalid (negative or zero) reference flow rate", EXIT_BAD_INPUT);
    }
    _c_ref = _pChannel->GetCelerity(Qreference);
    _w_ref = _pChannel->GetTopWidth(Qreference);
  } else {
    _c_ref = PARAM_AUTO;
    _w_ref = PARAM_AUTO;
  }
}

// Values that would make the routing hang (a local step that never
// advances), divide by zero or size a history no array can hold.
void CSubBasin::CheckRoutingParameters(const optStruct &Options) const {
  const std::string who = "CSubBasin::Initialize: basin " + std::to_string(_ID);
  if (Options.routing != ROUTE_NONE) {
    ExitGracefullyIf(!(_reach_length > 0.0), who + ": the reach length must be greater than zero", EXIT_BAD_INPUT);
  }
  // This test precedes the Muskingum one because GetMuskingumK divides by the celerity.
  if (UsesCelerity(Options.routing)) {
    ExitGracefullyIf(!(_c_ref > 0.0 && std::isfinite(_c_ref)),
                     who + ": the channel's celerity at the reference flow (" + to_string(_c_ref) +
                         " m/s) must be positive and finite",
                     EXIT_BAD_INPUT);
  }
  if (Options.routing == ROUTE_MUSKINGUM || Options.routing == ROUTE_MUSKINGUM_CUNGE) {
    // Both times are in days. A 1000 m segment at 1 m/s gives K = 1000 / 86400 = 0.0116 d, so a
    // daily time step needs ceil(86.4) = 87 local steps.
    const double local_steps = std::ceil(Options.timestep / GetMuskingumK(_reach_length / GetNumSegments()));
    ExitGracefullyIf(!(local_steps <= MAX_MUSKINGUM_LOCAL_STEPS),
                     who + ": Muskingum routing would take " + to_string(local_steps) +
                         " local steps per time step on its reach of " + to_string(_reach_length) +
                         " m (at most " + to_string(MAX_MUSKINGUM_LOCAL_STEPS) +
                         "): lengthen the reach or choose another routing method",
                     EXIT_BAD_INPUT);
  }
  // The lag is subtracted from the time in the unit hydrograph and also lengthens its history, so
  // a negative value would shift the response ahead of the inflow and shorten the array.
  ExitGracefullyIf(!(_t_lag >= 0.0), who + ": TIME_LAG must not be negative", EXIT_BAD_INPUT);
  const catchment_route_method cr = Options.catchment_routing;
  if (cr == ROUTE_RESERVOIR_SERIES || cr == ROUTE_DELAYED_FIRST_ORDER) {
    ExitGracefullyIf(!(_reservoir_constant > 0.0), who + ": RES_CONSTANT must be greater than zero",
                     EXIT_BAD_INPUT);
  }
  if (cr == ROUTE_RESERVOIR_SERIES) {
    ExitGracefullyIf(_num_reservoirs < 1, who + ": NUM_RESERVOIRS must be at least 1", EXIT_BAD_INPUT);
  }
}

// The order matters: automatic values are resolved first, then checked, and only then used for
// storages and hydrographs, which divide by several of them. Values that are not automatic are
// kept, so given parameters and starting flows survive.
void CSubBasin::Initialize(double Qin_avg, double Qlat_avg, double total_drain_area, const optStruct &Options) {
  const double A = _basin_area;
  const double dt = Options.timestep;

  ExitGracefullyIf(_aHRUs.empty(), "CSubBasin::Initialize: a SubBasin with no HRUs has been found", EXIT_BAD_INPUT);
  ExitGracefullyIf(_pChannel == nullptr && Options.routing != ROUTE_NONE,
                   "CSubBasin::Initialize: channel profile for basin may only be 'NONE' if Routing=ROUTE_NONE",
                   EXIT_BAD_INPUT);

  _drainage_area = total_drain_area;
  // Mean flows of 3 and 0.5 give a reference flow of 35. If both means are 0, the automatic value
  // is 0 and ResetReferenceFlow stops the run when there is a channel.
  ResetReferenceFlow(IsParamAuto(_Q_ref) ? REF_FLOW_PER_MEAN_FLOW * (Qin_avg + Qlat_avg) : _Q_ref);

  // A power law of the basin area, in metres: an area of 100 gives 1000 * 21.9, or about 21900 m.
  if (IsParamAuto(_reach_length)) { _reach_length = 1000.0 * std::pow(A, 0.67); }

  const int nSeg = GetNumSegments();
  for (int s = 0; s < nSeg; s++) {
    // Lateral inflow is spread evenly along the segments. With an inflow of 2, a lateral flow of 1
    // and 4 segments, the outflows are 2.25, 2.5, 2.75 and 3.
    if (IsParamAuto(_aQout[s])) { _aQout[s] = Qin_avg + Qlat_avg * (s + 1) / nSeg; }
  }
  // Must follow the loop, since the last segment's outflow may itself have been automatic until
  // then.
  if (IsParamAuto(_QoutLast)) { _QoutLast = _aQout.back(); }
  if (IsParamAuto(_QlatLast)) { _QlatLast = Qlat_avg; }

  // The power law yields hours, converted here to days: an area of 100 gives 4.37 h, or 0.182 d.
  // The automatic time to peak and reservoir constant derive from this value, so it is set before
  // them.
  if (IsParamAuto(_t_conc)) { _t_conc = 0.76 / HR_PER_DAY * std::pow(A, 0.38); }
  if (IsParamAuto(_t_peak)) { _t_peak = 0.3 * _t_conc; }
  if (IsParamAuto(_t_lag)) { _t_lag = 0.0; }
  // Positive for any positive time of concentration: 1 d gives -ln(0.5) = 0.693 per day. A time of
  // zero or less gives a meaningless constant here, but the checks below end the run before it is
  // used.
  if (IsParamAuto(_reservoir_constant)) { _reservoir_constant = -std::log(_t_conc / (1.0 + _t_conc)); }

  ExitGracefullyIf(_t_peak > _t_conc, "CSubBasin::Initialize: time of concentration must be greater than time to peak",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(_t_peak <= 0.0, "CSubBasin::Initialize: time to peak must be greater than zero", EXIT_BAD_INPUT);
  ExitGracefullyIf(_t_conc <= 0.0, "CSubBasin::Initialize: time of concentration must be greater than zero",
                   EXIT_BAD_INPUT);
  CheckRoutingParameters(Options);

  _channel_storage = 0.0;
  // ROUTE_NONE is the one method allowed to have no channel, so the pointer must not be followed
  // for it.
  if (Options.routing != ROUTE_NONE) {
    for (int s = 0; s < nSeg; s++) { _channel_storage += _pChannel->GetArea(_aQout[s]) * (_reach_length / nSeg); }
  }

  GenerateCatchmentHydrograph(Qlat_avg, Options);
  GenerateRoutingHydrograph(Qin_avg, Options);

  // The water held in the catchment after a long steady lateral flow.
  double mean_delay = 0.0;  // steps
  // Water with weight n waits n steps, so weights 0.2, 0.5, 0.3 give a mean delay of 1.1 steps. At
  // 2 m3/s and a daily step that is 1.1 * 2 * 86400 = 190080 m3. The unit hydrograph must already
  // be generated.
  for (size_t n = 0; n < _aUnitHydro.size(); n++) { mean_delay += n * _aUnitHydro[n]; }
  _rivulet_storage = mean_delay * Qlat_avg * SEC_PER_DAY * dt;

  if (_pReservoir != nullptr) { _pReservoir->Initialize(Options, _aQout.back()); }
  PrepareInflowHydrograph(Options);

  if (Options.routing == ROUTE_MUSKINGUM || Options.routing == ROUTE_MUSKINGUM_CUNGE) {
    const double dx = _reach_length / nSeg;
    const double K = GetMuskingumK(dx);
    const double X = GetMuskingumX(dx);
    const std::string head =
        "CSubBasin::Initialize: inappropriate global time step for Muskingum routing in subbasin ";
    std::string warning;
    // Outside these bounds a Muskingum coefficient turns negative: the one on the new inflow below
    // 2KX, the one on the old outflow above 2K(1-X). With K = 0.5 d and X = 0.2 the range is 0.2
    // to 0.8 d. Either case only warns, and the run goes on.
    if (2.0 * K * X > dt) {
      warning = head + _name + " timestep too small, must increase # of reach segments";
    } else if (dt > 2.0 * K * (1.0 - X)) {
      warning = head + _name + ": local timestepping will be used";
    }
    if (!warning.empty()) {
      WriteWarning(warning, false);
      if (Options.noisy_mode) {
        std::cout << warning << std::endl;
        std::cout << "   For stability, the following condition should hold:" << std::endl;
        std::cout << "   2KX < dt < 2K(1-X): " << 2.0 * K * X << " < " << dt << " < " << 2.0 * K * (1.0 - X)
                  << std::endl;
        std::cout << "   where K=" << K << " X=" << X << " dt=" << dt << std::endl;
        std::cout << std::endl;
      }
    }
  }
}

// Works in two passes over the method: the first sizes the history, the second fills the weights.
// History and weights must keep equal lengths, because LateralOutflow walks the history and
// indexes the weights with the same counter.
void CSubBasin::GenerateCatchmentHydrograph(double Qlat_avg, const optStruct &Options) {
  const double dt = Options.timestep;
  const std::string who = "CSubBasin::GenerateCatchmentHydrograph: basin " + std::to_string(_ID);
  double steps = 0.0;
  switch (Options.catchment_routing) {
    case ROUTE_DUMP: steps = 3; break;
    case ROUTE_DELAYED_FIRST_ORDER: steps = 2; break;
    case ROUTE_GAMMA_CONVOLUTION:
    case ROUTE_TRI_CONVOLUTION: steps = std::ceil(_t_conc / dt) + 3; break;
    // Allows four times 1/k for each reservoir. With k = 0.5, a daily step and 2 reservoirs this
    // is 8 * 2 + 2 = 18 entries.
    case ROUTE_RESERVOIR_SERIES: steps = std::ceil(4.0 / _reservoir_constant / dt) * _num_reservoirs + 2; break;
    default: ExitGracefully(who + ": unrecognized catchment routing method", EXIT_STUB_CALLED);
  }
  // Room for the delay: a lag of 1.2 d at a daily step adds 2 entries.
  steps += std::ceil(_t_lag / dt);
  const int nL = HistoryLength(steps, who);

  PrepareHistory(_aQlatHist, _aUnitHydro, nL, Qlat_avg,
                 "CSubBasin::GenerateCatchmentHydrograph: size of lateral inflow history array differs between "
                 "initial conditions file and calculated size. Initial conditions will be overwritten",
                 Options.noisy_mode);

  // End of step n after the lag: t_n + dt.
  auto end_of = [&](int n) { return (n + 1) * dt - _t_lag; };
  const double tp = _t_peak, tc = _t_conc, k = _reservoir_constant;
  const int NR = _num_reservoirs;
  switch (Options.catchment_routing) {
    case ROUTE_DUMP: _aUnitHydro[0] = 1.0; break;
    case ROUTE_DELAYED_FIRST_ORDER:
      // One linear reservoir of RES_CONSTANT after TIME_LAG: what the
      // history cannot hold leaves with its last entry.
      FillFromDistribution(_aUnitHydro, [&](int n) { return NashCumDist(end_of(n), k, 1); });
      // The earlier entries add up to the distribution at the end of step nL - 2, so this
      // remainder brings the total to 1. The method asks for at least 2 entries, which keeps nL -
      // 2 from going negative.
      _aUnitHydro.back() = 1.0 - NashCumDist(end_of(nL - 2), k, 1);
      break;
    case ROUTE_GAMMA_CONVOLUTION:
      FillFromDistribution(_aUnitHydro, [&](int n) { return GammaCumDist(3.0 * end_of(n) / tp, 3.0); });
      // NaN has to be caught here, because it compares false in both of Normalize's tests and
      // would pass through them.
      for (double w : _aUnitHydro) {
        ExitGracefullyIf(!std::isfinite(w),
                         "GenerateCatchmentHydrograph: issues with gamma distribution. Time to peak may be too small "
                         "relative to timestep",
                         EXIT_RUNTIME_FAULT);
      }
      _aUnitHydro.back() = 0.0;
      break;
    case ROUTE_TRI_CONVOLUTION:
      FillFromDistribution(_aUnitHydro, [&](int n) { return TriCumDist(end_of(n), tc, tp); });
      break;
    case ROUTE_RESERVOIR_SERIES:
      FillFromDistribution(_aUnitHydro, [&](int n) { return NashCumDist(end_of(n), k, NR); });
      break;
  }
  // Scaling spreads whatever the finite history cut off over the kept weights in proportion, so no
  // lateral inflow is lost.
  Normalize(_aUnitHydro, who + ": negative unit hydrograph weight",
            "CSubBasin::Initialize: bad unit hydrograph constructed");
}

void CSubBasin::GenerateRoutingHydrograph(double Qin_avg, const optStruct &Options) {
  const double dt = Options.timestep;
  const std::string who = "CSubBasin::GenerateRoutingHydrograph: basin " + std::to_string(_ID);
  // Read only by plug flow and diffusive wave, whose celerity has been checked by Initialize.
  const double T = _reach_length / _c_ref / SEC_PER_DAY;  // d, travel time at the reference flow
  double steps = FIXED_INFLOW_HISTORY;
  switch (Options.routing) {
    case ROUTE_PLUG_FLOW: steps = std::ceil(T / dt) + 2; break;
    case ROUTE_DIFFUSIVE_WAVE: steps = std::ceil(2.0 * T / dt) + 2; break;
    // RouteWater and UpdateOutflows both read the inflow at indices 0 and 1, so no method may have
    // a shorter history than this.
    case ROUTE_HYDROLOGIC: steps = 2; break;
    default: break;
  }
  const int nI = HistoryLength(steps, who);

  PrepareHistory(_aQinHist, _aRouteHydro, nI, Qin_avg,
                 "CSubBasin::GenerateCatchmentHydrograph: size of inflow history array differs between initial "
                 "conditions file and calculated size. Initial conditions will be overwritten",
                 Options.noisy_mode);

  if (Options.routing == ROUTE_PLUG_FLOW) {
    for (int i = 0; i + 1 < nI; i++) {
      // f falls by 1 with each i, so one pair of entries is filled. With T = 2.3 d and a daily
      // step, i = 2 gives f = 0.3 and weights 0.7 and 0.3, whose mean delay is again 2.3 steps.
      // The two spare entries in the history keep i + 1 in range.
      const double f = (T - i * dt) / dt;
      if (f >= 0.0 && f < 1.0) {
        _aRouteHydro[i] = 1.0 - f;
        _aRouteHydro[i + 1] = f;
      }
    }
  } else if (Options.routing == ROUTE_DIFFUSIVE_WAVE) {
    const double v = SEC_PER_DAY * _c_ref;                             // m/d
    const double D = SEC_PER_DAY * _pChannel->GetDiffusivity(_Q_ref);  // m2/d
    ExitGracefullyIf(!(D > 0.0 && std::isfinite(D)),
                     who + ": the channel's diffusivity at the reference flow (" + to_string(D) +
                         " m2/d) must be positive and finite",
                     EXIT_BAD_INPUT);
    const double L = _reach_length;
    // F is taken at j * dt here, so entry j holds what arrives between (j - 1) * dt and j * dt.
    FillFromDistribution(_aRouteHydro, [&](int j) { return ADRCumDist(j * dt, L, v, D); });
    _aRouteHydro.back() = 0.0;
  } else {
    // RouteWater does not convolve with these weights for the remaining methods. Equal values
    // simply give Normalize a valid, non-zero sum.
    for (double &w : _aRouteHydro) { w = 1.0 / nI; }
  }
  Normalize(_aRouteHydro, who + ": negative routing hydrograph weight",
            "CSubBasin::Initialize: bad routing hydrograph constructed");
}
