// In-channel routing: the per-step operations of a sub-basin in the order the
// solver calls them, the seven routing methods and the commit of the step.
// Nothing here allocates: the histories keep their lengths from
// initialisation and are shifted in place.
#include <algorithm>
#include <cmath>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Options.h"
#include "routing/ChannelXSect.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"

namespace {
// ROUTE_HYDROLOGIC's Newton on the outflow.
constexpr double HYDROLOGIC_FLOW_STEP = 0.1;  // m3/s, finite-difference step
constexpr double HYDROLOGIC_TOLERANCE = 1e-4;  // m3/s
constexpr int HYDROLOGIC_MAX_ITERATIONS = 20;
constexpr double FLAT_RELATION_CHANGE = 1e-7;  // m3/s, the step taken where the derivative is 0

// Newest value at index 0; the oldest drops out.
inline void Push(std::vector<double> &hist, double value) {
  if (hist.empty()) { ExitGracefully("CSubBasin: routing a sub-basin that was not initialized", EXIT_RUNTIME_FAULT); }
  std::copy_backward(hist.begin(), hist.end() - 1, hist.end());
  hist[0] = value;
}

inline double Convolve(const std::vector<double> &weights, const std::vector<double> &hist, int offset) {
  double sum = 0.0;
  for (size_t n = 0; n + offset < hist.size(); n++) { sum += weights[n] * hist[n + offset]; }
  return sum;
}

// Muskingum over one step of dt (d) in local steps of at most K, the inflow
// linear in time between I_old and I_new; O is the reach outflow at the start.
double MuskingumRoute(double I_old, double I_new, double O, double K, double X, double dt) {
  double h = Min(K, dt);
  double tau = 0.0;
  while (tau < dt && h > 0.0) {
    if (h > dt - tau) { h = dt - tau; }
    const double D = 2.0 * K * (1.0 - X) + h;
    const double c1 = (h - 2.0 * K * X) / D;
    const double c2 = (h + 2.0 * K * X) / D;
    const double c3 = (2.0 * K * (1.0 - X) - h) / D;
    const double I_start = I_old + (tau / dt) * (I_new - I_old);
    const double I_end = I_old + ((tau + h) / dt) * (I_new - I_old);
    O = c1 * I_end + c2 * I_start + c3 * O;
    tau += h;
  }
  return O;
}
}  // namespace

void CSubBasin::UpdateFlowRules(const time_struct &tt, const optStruct &Options) {
  if (_pReservoir != nullptr) { _pReservoir->UpdateFlowRules(tt, Options); }
}

void CSubBasin::SetInflow(double Qin) { Push(_aQinHist, Qin); }

void CSubBasin::SetStartingInflow(double Qin) {
  if (!_aQinHist.empty()) { _aQinHist[0] = Qin; }
}

void CSubBasin::SetLateralInflow(double Qlat) { Push(_aQlatHist, Qlat); }

double CSubBasin::LateralOutflow() const { return Convolve(_aUnitHydro, _aQlatHist, 0); }

double CSubBasin::GetMuskingumK(double dx) const { return dx / (SEC_PER_DAY * _c_ref); }

double CSubBasin::GetMuskingumX(double dx) const {
  ExitGracefullyIf(_pChannel == nullptr, "CSubBasin::GetMuskingumX", EXIT_BAD_INPUT);
  return Max(0.0, 0.5 * (1.0 - _Q_ref / (_pChannel->GetBedslope() * _w_ref * _c_ref * dx)));
}

void CSubBasin::RouteWater(double *aQout_new, double &res_ht, const optStruct &Options,
                           const time_struct &tt) const {
  const double dt = Options.timestep;
  const double Qlat = LateralOutflow();
  const double I_new = _aQinHist[0];
  const double I_old = _aQinHist[1];
  const double O_old = _aQout[0];  // includes the lateral inflow added at the outlet last step
  const double dx = _reach_length;

  double O_new = 0.0;
  switch (Options.routing) {
    case ROUTE_NONE: O_new = I_new; break;
    case ROUTE_PLUG_FLOW:
    case ROUTE_DIFFUSIVE_WAVE: O_new = Convolve(_aRouteHydro, _aQinHist, 0); break;
    case ROUTE_MUSKINGUM:
    case ROUTE_MUSKINGUM_CUNGE:
      // Lateral inflow is added at the outlet, not routed: take last step's
      // out of the old outflow, as the storage-coefficient method does.
      O_new = MuskingumRoute(I_old, I_new, O_old - _QlatLast, GetMuskingumK(dx), GetMuskingumX(dx), dt);
      break;
    case ROUTE_STORAGECOEFF: {
      const double K = GetMuskingumK(dx);
      const double c = Min(1.0 / (K / dt + 0.5), 1.0);
      O_new = (c / 2.0) * I_old + (c / 2.0) * I_new + (1.0 - c) * (O_old - _QlatLast);
      break;
    }
    case ROUTE_HYDROLOGIC: {
      const double Qlat_prev = Convolve(_aUnitHydro, _aQlatHist, 1);
      const double step = SEC_PER_DAY * dt;  // s
      const double Q_old = O_old - Qlat_prev;
      const double target = _pChannel->GetArea(Q_old) * dx + (I_old + I_new - Q_old) / 2.0 * step;
      auto f = [&](double Q) { return _pChannel->GetArea(Q) * dx + Q / 2.0 * step; };
      double Q = Q_old;
      double omega = 1.0;
      double change;
      int count = 0;
      do {
        const double fQ = f(Q);
        const double slope = (f(Q + HYDROLOGIC_FLOW_STEP) - fQ) / HYDROLOGIC_FLOW_STEP;
        change = (slope == 0.0) ? FLAT_RELATION_CHANGE : -(fQ - target) / slope;
        Q += omega * change;
        if (Q < 0.0) {
          Q = 0.0;
          change = 0.0;
        }
        count++;
        if (count > 3) { omega = 0.9; }
        if (count > 10) { omega = 0.7; }
      } while (count < HYDROLOGIC_MAX_ITERATIONS && std::fabs(change) > HYDROLOGIC_TOLERANCE);
      if (count >= HYDROLOGIC_MAX_ITERATIONS && std::fabs(change) > HYDROLOGIC_TOLERANCE) {
        WriteWarning("CSubBasin::RouteWater did not converge after " + std::to_string(double(count)) +
                         "  iterations for basin " + std::to_string(_ID) + " flow: " + std::to_string(Q) +
                         " stage: " + std::to_string(_pChannel->GetStageElev(Q)),
                     false);
      }
      O_new = Q;
      break;
    }
    default: ExitGracefully("Unrecognized routing method", EXIT_STUB_CALLED);
  }

  // Lateral inflow of the step reaches the reach at its outlet.
  aQout_new[0] = O_new + Qlat;
  res_ht = (_pReservoir != nullptr) ? _pReservoir->RouteWater(O_old, aQout_new[0], dt, tt) : 0.0;
}

void CSubBasin::UpdateOutflows(const double *aQo, double res_ht, const optStruct &Options, bool initialize) {
  const double dt = Options.timestep;
  _QoutLast = _aQout.back();
  std::copy(aQo, aQo + _aQout.size(), _aQout.begin());
  if (initialize) {
    if (_pReservoir != nullptr) { _pReservoir->UpdateStage(res_ht); }
    return;
  }
  if (_pReservoir != nullptr) { _pReservoir->CompleteStep(res_ht, _aQout.back(), dt); }

  const double step = SEC_PER_DAY * dt;  // s
  const double Qlat = LateralOutflow();
  const double into_reach = 0.5 * (Qlat + _QlatLast) * step;
  _channel_storage += into_reach + 0.5 * (_aQinHist[0] + _aQinHist[1]) * step -
                      0.5 * (_aQout.back() + _QoutLast) * step;
  _rivulet_storage += _aQlatHist[0] * step - into_reach;
  _QlatLast = Qlat;
}
