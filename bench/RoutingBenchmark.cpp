// Times the channel routing: 1000 sub-basins as a chain (declared upstream
// first) and as a binary tree, by each routing method, and once more with a
// reservoir in every sub-basin, over ten years of daily steps. Each run is
// set against a hand-written loop of the same arithmetic on plain arrays
// (history shifts, convolutions, the method's formula, the storage
// bookkeeping and the reservoir's Newton iteration), run on the same network
// and inflows in the same process; the two outlets' flows must agree, or the
// benchmark fails.
//
// Usage: jendo_bench_routing [--smoke]   (--smoke: 20 sub-basins, 30 steps)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Options.h"
#include "input/ParseInput.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/SoilProfile.h"
#include "routing/ChannelXSect.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"
#include "support/ClassProtocols.h"
#include "support/TestProcesses.h"

namespace {

// Not const, because main shrinks both for --smoke. They must be final before the first Run, since
// the model, the inflow vector and both loops take their sizes from them.
int N_BASINS = 1000;
int N_STEPS = 3650;
constexpr double CELERITY = 1.0, WIDTH = 20.0, SLOPE = 0.001;  // m/s, m, m/m
constexpr double REACH = 40000.0;                             // m
constexpr double RES_AV = 2.0e6, RES_AQ = 10.0, RES_BQ = 1.5, RES_AA = 2.0e5;  // the reservoirs' power laws

double g_sink = 0.0;  // keeps results alive

// A rating table of constant celerity: Q = c A over a rectangle.
const double RATING_A[3] = {0.0, 1.0e3, 1.0e6};
// CELERITY is the slope dQ/dA of both segments, so wave speed does not depend on the flow.
const double RATING_Q[3] = {0.0, CELERITY * 1.0e3, CELERITY * 1.0e6};

// Options must already hold the run's method and time step, because the constructor and Initialize
// both receive them. The result is also stored in the global pModel, and Run clears that and
// deletes the model.
CModel *BuildModel(bool tree, bool reservoirs) {
  CSoilClass *pSoil = MakeSoilClass("BENCH_SOIL", {}, {}, {{"SAND_CON", 0.4}, {"CLAY_CON", 0.2}, {"ORG_CON", 0.0}});
  CVegetationClass *pVeg = MakeVegClass("BENCH_VEG");
  CLandUseClass *pLU = MakeLandUseClass("BENCH_LU");
  CompleteGlobalParams();
  CGlobalParams::SetGlobalProperty("AVG_ANNUAL_RUNOFF", 400.0);
  CSoilProfile *pProfile = new CSoilProfile("BENCH_PROFILE");
  pProfile->AddHorizon(1.0, pSoil);
  // Stage is area over width, so the three points describe one rectangle: 1000 m2 over 20 m gives
  // a stage of 50 m and a wetted perimeter of 20 + 2 * 50 = 120 m.
  const double stage[3] = {0.0, RATING_A[1] / WIDTH, RATING_A[2] / WIDTH};
  const double width[3] = {WIDTH, WIDTH, WIDTH};
  const double perim[3] = {WIDTH, WIDTH + 2 * stage[1], WIDTH + 2 * stage[2]};
  const CChannelXSect *pChannel = new CChannelXSect("BENCH", 3, RATING_Q, stage, width, RATING_A, perim, SLOPE);

  CModel *pM = new CModel(SOIL_MULTILAYER, 1, Options);
  pModel = pM;
  // The rate constant is zero, so this process moves no water and the only lateral inflow is the
  // one RunModel sets.
  pM->AddProcess(new CmvLinearTest(pM->GetStateVarIndex(SOIL, 0), pM->GetStateVarIndex(SURFACE_WATER), 0.0));
  for (int p = 0; p < N_BASINS; p++) {
    // Chain: p drains into p + 1. Tree: position p holds heap node N-1-p,
    // whose parent is node (k-1)/2; the root, at the last position, is the outlet.
    long down = -1;
    // IDs are positions plus one, hence the final + 1. With 1000 basins, position 0 holds node
    // 999, whose parent 499 sits at position 500 and has ID 501. Node 0 keeps -1 and becomes the
    // outlet.
    if (tree) {
      const int k = N_BASINS - 1 - p;
      if (k > 0) { down = N_BASINS - 1 - (k - 1) / 2 + 1; }
    } else if (p + 1 < N_BASINS) {
      down = p + 2;
    }
    CSubBasin *pB = new CSubBasin(p + 1, "SB", pM, down, pChannel, REACH, PARAM_AUTO, false);
    if (reservoirs) {
      // Volume is RES_AV * h and outflow RES_AQ * h^RES_BQ. RunReference tabulates the same two
      // laws, so a change to the arguments here must be repeated there.
      pB->AddReservoir(new CReservoir("R", p + 1, RESROUTE_STANDARD, RES_AV, 1.0, RES_AQ, RES_BQ, RES_AA, 0.0));
      pB->SetReservoirFlow(1.0);
    }
    pM->AddSubBasin(pB);
    CHydroUnit *pHRU = new CHydroUnit(pM, p + 1, p, 1.0 + 0.01 * (p % 13), p, 300.0, 45.0, -80.0, 0.0, 0.0,
                                      HRU_STANDARD, pProfile, pVeg, nullptr, nullptr, pLU);
    pM->AddHRU(pHRU);
    pB->AddHRU(pHRU);
  }
  // Gauge initialisation wants precipitation and daily temperatures; the
  // routing reads none of them.
  CGauge *pGauge = new CGauge("BENCH_GAUGE", 45.0, -80.0, 300.0);
  pM->AddGauge(pGauge);
  for (forcing_type f : {PRECIP, TEMP_DAILY_MIN, TEMP_DAILY_MAX}) {
    pGauge->AddTimeSeries(new CTimeSeries(ForcingToString(f), "", 0.0), f);
  }
  pM->Initialize(Options);
  return pM;
}

// Both loops call this with the same basin position and step, so their inflows are identical. The
// value stays between 0.01 and 0.048 and is never negative: the season swings it by half and p % 7
// raises it by up to 60 percent.
double Lateral(int p, int n) {  // m3/s
  return 0.02 * (1.0 + 0.5 * std::sin(6.283185 * n / 365.0)) * (1.0 + 0.1 * (p % 7));
}

// The solver's seven routing steps over every sub-basin, every step.
double RunModel(CModel &m, std::vector<double> &Qin) {
  // Qin is indexed by basin position, not by place in the routing order, and must hold one entry
  // per sub-basin.
  const int n_b = m.GetNumSubBasins();
  double Qnew[MAX_RIVER_SEGS];
  time_struct tt;
  for (int n = 0; n < N_STEPS; n++) {
    JulianConvert(n * Options.timestep, Options.julian_start_day, Options.julian_start_year, tt);
    for (double &q : Qin) { q = 0.0; }
    for (int k = 0; k < n_b; k++) {
      // The walk relies on the model's order placing upstream basins first: Qin[p] has to be
      // complete when basin p is routed, because later additions would be wiped at the next step.
      const int p = m.GetOrderedSubBasinIndex(k);
      CSubBasin *pB = m.GetSubBasin(p);
      pB->UpdateFlowRules(tt, Options);
      Qin[p] += pB->GetSpecifiedInflow(tt.model_time + Options.timestep);
      pB->SetInflow(Qin[p]);
      pB->SetLateralInflow(Lateral(p, n));
      double stage = 0.0;
      pB->RouteWater(Qnew, stage, Options, tt);
      pB->UpdateOutflows(Qnew, stage, Options, false);
      const int d = m.GetDownstreamBasin(p);
      // This has to follow UpdateOutflows, so that the downstream basin receives this step's
      // outflow and not the previous one.
      if (d != -1) { Qin[d] += pB->GetOutflowRate(); }
    }
  }
  double outlets = 0.0;
  for (int p = 0; p < n_b; p++) {
    if (m.GetDownstreamBasin(p) == -1) { outlets += m.GetSubBasin(p)->GetOutflowRate(); }
  }
  return outlets;
}

// ---- the reference: the same arithmetic on plain arrays ---------------------------

struct PlainBasin {
  // Index 0 is the newest step. rh weighs qin and uh weighs qlat, entry by entry, so each pair has
  // equal length.
  std::vector<double> qin, qlat, rh, uh;  // histories and their weights
  // O is the flow at the end of the reach, laterals included but before any reservoir. lat_last is
  // the lateral part of the previous O, and the two storages are in m3.
  double O, O_last, lat_last, channel, rivulet;
  double K, X;
  double stage, res_out;  // reservoir
};

// Reads a table of N evenly spaced values over lo..hi. Above hi the last slope continues; under lo
// the first slope continues if below is set, otherwise v[0] holds. With 100 values over 0..10, x =
// 1 gives t = 9.9, which is v[9] plus 0.9 of the way to v[10]. The early returns keep i + 1 inside
// the table.
double Interp(double x, const double *v, int N, double lo, double hi, bool below) {
  const double dh = (hi - lo) / (N - 1);
  if (x <= lo) { return below ? v[0] + (v[1] - v[0]) / dh * (x - lo) : v[0]; }
  if (x >= hi) { return v[N - 1] + (v[N - 1] - v[N - 2]) / dh * (x - hi); }
  const double t = (x - lo) / dh;
  const int i = static_cast<int>(t);
  return v[i] + (v[i + 1] - v[i]) * (t - i);
}

// The inverse of the rating table. A negative Q extends the first segment and a Q beyond the table
// extends the second, so the Newton iteration can probe past either end.
double RatingArea(double Q) {
  const int i = Q > RATING_Q[1] ? 1 : 0;
  return RATING_A[i] + (Q - RATING_Q[i]) / (RATING_Q[i + 1] - RATING_Q[i]) * (RATING_A[i + 1] - RATING_A[i]);
}

// Copies from the back, so each value is read before it is overwritten; the oldest drops out. The
// history must not be empty, because size() - 1 is unsigned and would wrap.
void Shift(std::vector<double> &h, double v) {
  for (size_t i = h.size() - 1; i > 0; i--) { h[i] = h[i - 1]; }
  h[0] = v;
}

// Copies the histories, weights, flows and storages out of the model and then works only on the
// copies, leaving the model unchanged for RunModel. dt is in days, step in seconds.
double RunReference(const CModel &m, routing_method method, bool reservoirs, std::vector<double> &Qin) {
  const int n_b = m.GetNumSubBasins();
  const double dt = Options.timestep, step = SEC_PER_DAY * dt;
  std::vector<PlainBasin> B(n_b);
  std::vector<int> order(n_b), down(n_b);
  // One hundred stages from 0 to 10 m. The Interp calls below repeat this size and range, so they
  // must change together.
  std::vector<double> V(100), Qr(100), A(100);
  for (int i = 0; i < 100; i++) {
    const double h = 10.0 * i / 99.0;
    V[i] = RES_AV * h;
    Qr[i] = RES_AQ * std::pow(h, RES_BQ);
    A[i] = RES_AA;
  }
  for (int p = 0; p < n_b; p++) {
    const CSubBasin *pB = m.GetSubBasin(p);
    order[p] = m.GetOrderedSubBasinIndex(p);
    down[p] = m.GetDownstreamBasin(p);
    PlainBasin &b = B[p];
    b.qin.assign(pB->GetInflowHistory(), pB->GetInflowHistory() + pB->GetInflowHistorySize());
    b.qlat.assign(pB->GetLateralHistory(), pB->GetLateralHistory() + pB->GetLatHistorySize());
    b.rh.assign(pB->GetRoutingHydrograph(), pB->GetRoutingHydrograph() + pB->GetInflowHistorySize());
    b.uh.assign(pB->GetUnitHydrograph(), pB->GetUnitHydrograph() + pB->GetLatHistorySize());
    // With a reservoir the basin's outflow is the reservoir's release, so the flow at the end of
    // the reach is taken from the reservoir's inflow.
    b.O = reservoirs ? pB->GetReservoirInflow() : pB->GetOutflowRate();
    b.O_last = b.O;
    b.lat_last = pB->GetLastLateral();
    b.channel = pB->GetReachStorage();
    b.rivulet = pB->GetRivuletStorage();
    // K and X are read once, so the reference holds only while the model keeps them constant
    // through the run.
    b.K = pB->GetMuskingumK(REACH);
    b.X = pB->GetMuskingumX(REACH);
    b.stage = reservoirs ? pB->GetReservoir()->GetStage() : 0.0;
    b.res_out = reservoirs ? pB->GetReservoir()->GetOutflowRate() : 0.0;
  }
  for (int n = 0; n < N_STEPS; n++) {
    for (double &q : Qin) { q = 0.0; }
    for (int k = 0; k < n_b; k++) {
      const int p = order[k];
      PlainBasin &b = B[p];
      // Shifting comes first: afterwards qin[0] is this step's inflow and qin[1] the previous one,
      // so the history needs at least two entries.
      Shift(b.qin, Qin[p]);
      Shift(b.qlat, Lateral(p, n));
      double Ql = 0.0, Ql_prev = 0.0;
      for (size_t i = 0; i < b.uh.size(); i++) { Ql += b.uh[i] * b.qlat[i]; }
      // The same convolution one step back. The value that belonged to the last weight has already
      // been shifted out, so that term is left off: three weights give uh[0] * qlat[1] + uh[1] *
      // qlat[2]. Only ROUTE_HYDROLOGIC uses it.
      for (size_t i = 0; i + 1 < b.uh.size(); i++) { Ql_prev += b.uh[i] * b.qlat[i + 1]; }
      const double I1 = b.qin[0], I0 = b.qin[1];
      double O = 0.0;
      switch (method) {
        case ROUTE_NONE: O = I1; break;
        case ROUTE_PLUG_FLOW:
        case ROUTE_DIFFUSIVE_WAVE:
          for (size_t i = 0; i < b.rh.size(); i++) { O += b.rh[i] * b.qin[i]; }
          break;
        case ROUTE_MUSKINGUM:
        case ROUTE_MUSKINGUM_CUNGE: {
          // The routing formula applies to the upstream water alone, so the old lateral part is
          // taken off here and the new one added after the switch.
          O = b.O - b.lat_last;
          // Sub-steps are no longer than K, and the last is cut to end at dt: K = 0.4 and dt = 1
          // give 0.4, 0.4 and 0.2. K must be positive, or tau would never advance.
          double h = Min(b.K, dt), tau = 0.0;
          while (tau < dt) {
            if (h > dt - tau) { h = dt - tau; }
            // The three weights add up to D, so a steady inflow passes unchanged. K = 0.4, X = 0.2
            // and h = 0.4 give 0.24 + 0.56 + 0.24 = 1.04. Inflow is interpolated linearly between
            // I0 and I1 at both ends of the sub-step.
            const double D = 2 * b.K * (1 - b.X) + h;
            O = ((h - 2 * b.K * b.X) * (I0 + (tau + h) / dt * (I1 - I0)) +
                 (h + 2 * b.K * b.X) * (I0 + tau / dt * (I1 - I0)) + (2 * b.K * (1 - b.X) - h) * O) /
                D;
            tau += h;
          }
          break;
        }
        case ROUTE_STORAGECOEFF: {
          // The cap applies once K falls below dt / 2; the outflow is then the mean of I0 and I1
          // with no memory of the previous flow. At K = dt, c is 2/3.
          const double c = Min(1.0 / (b.K / dt + 0.5), 1.0);
          O = c / 2 * (I0 + I1) + (1 - c) * (b.O - b.lat_last);
          break;
        }
        case ROUTE_HYDROLOGIC: {
          const double Qo = b.O - Ql_prev;
          // R gathers the known terms of the storage balance. The loop seeks the Q whose reach
          // storage plus half a step of outflow equals R, using a forward difference of 0.1 m3/s
          // as the slope.
          const double R = RatingArea(Qo) * REACH + (I0 + I1 - Qo) / 2 * step;
          double Q = Qo, w = 1.0, change;
          int count = 0;
          do {
            const double f = RatingArea(Q) * REACH + Q / 2 * step;
            const double fp = (RatingArea(Q + 0.1) * REACH + (Q + 0.1) / 2 * step - f) / 0.1;
            // A flat slope yields a change under the tolerance, which ends the loop instead of
            // dividing by zero. Clamping a negative Q to zero ends it in the same way.
            change = fp == 0.0 ? 1e-7 : -(f - R) / fp;
            Q += w * change;
            if (Q < 0) { Q = 0, change = 0; }
            count++;
            if (count > 3) { w = 0.9; }
            if (count > 10) { w = 0.7; }
          } while (count < 20 && std::fabs(change) > 1e-4);
          O = Q;
          break;
        }
      }
      O += Ql;
      // The old flow must be saved before O replaces it, as both the channel and the reservoir
      // balances average the two.
      b.O_last = b.O;
      b.O = O;
      // L is the lateral volume that passes from the rivulets to the channel in this step. It is
      // subtracted from one store and added to the other, so together they change only by inflow,
      // lateral supply and outflow. lat_last may be replaced only after this.
      const double L = 0.5 * (Ql + b.lat_last) * step;
      b.channel += L + 0.5 * (I0 + I1) * step - 0.5 * (b.O + b.O_last) * step;
      b.rivulet += b.qlat[0] * step - L;
      b.lat_last = Ql;
      double out = O;
      if (reservoirs) {
        const double R = Interp(b.stage, V.data(), 100, 0, 10, true) + (b.O_last + O - b.res_out) / 2 * step;
        // Below stage zero the volume keeps its slope while the release stays at zero. The slope
        // of g therefore never vanishes, and the division in the iteration needs no guard.
        auto g = [&](double h) {
          return Interp(h, V.data(), 100, 0, 10, true) + Interp(h, Qr.data(), 100, 0, 10, false) / 2 * step;
        };
        double h = b.stage, w = 1.0, change;
        int count = 0;
        do {
          const double gh = g(h);
          change = -(gh - R) / ((g(h + 0.001) - gh) / 0.001);
          h += w * change;
          // Tested before count is raised, so damping starts with the sixth update, one later than
          // in ROUTE_HYDROLOGIC.
          if (count > 3) { w = 0.9; }
          count++;
        } while (count < 20 && std::fabs(change) > 1e-4);
        b.stage = h;
        b.res_out = Interp(h, Qr.data(), 100, 0, 10, false);
        out = b.res_out;
      }
      if (down[p] != -1) { Qin[down[p]] += out; }
    }
  }
  double outlets = 0.0, stored = 0.0;
  for (int p = 0; p < n_b; p++) {
    if (down[p] == -1) { outlets += reservoirs ? B[p].res_out : B[p].O; }
    stored += B[p].channel + B[p].rivulet;
  }
  // Adding the storages to a global that main reads keeps the compiler from dropping their
  // bookkeeping from the timed loop.
  g_sink += stored;
  return outlets;
}

// False when the model's outlet flow is not the reference's.
bool Run(routing_method method, const char *name, bool tree, bool reservoirs) {
  // Resets the global options so that nothing carries over from the previous run. All settings
  // must be made before BuildModel.
  SetOptionStartValues(Options);
  Options.silent_mode = true;
  Options.timestep = 1.0;
  Options.duration = N_STEPS;
  Options.routing = method;
  Options.catchment_routing = ROUTE_TRI_CONVOLUTION;
  CModel *pM = BuildModel(tree, reservoirs);
  std::vector<double> Qin(N_BASINS, 0.0);

  // The reference starts from the initialised state, before the model moves.
  const auto r0 = std::chrono::steady_clock::now();
  const double ref = RunReference(*pM, method, reservoirs, Qin);
  const auto r1 = std::chrono::steady_clock::now();
  const double out = RunModel(*pM, Qin);
  const auto r2 = std::chrono::steady_clock::now();

  const double steps = static_cast<double>(N_BASINS) * N_STEPS;
  // The reference's time includes copying the initial state and filling its tables, spread over
  // all sub-basin-steps.
  const double ns_ref = std::chrono::duration<double, std::nano>(r1 - r0).count() / steps;
  const double ns = std::chrono::duration<double, std::nano>(r2 - r1).count() / steps;
  // The tolerance is relative: an outlet flow of 100 may differ by 1e-7. A NaN on either side
  // fails the comparison and counts as a difference.
  const bool same = std::fabs(out - ref) <= 1e-9 * std::fabs(ref);
  std::printf("%-22s %-5s %-3s %8.1f ns per sub-basin-step   reference %7.1f   ratio %5.2f   outlet %.6g (reference "
              "%.6g)%s\n",
              name, tree ? "tree" : "chain", reservoirs ? "res" : "", ns, ns_ref, ns / ns_ref, out, ref,
              same ? "" : "  DIFFERS");
  // Cleared before the delete, so the global never points to a destroyed model.
  pModel = nullptr;
  delete pM;
  return same;
}

}  // namespace

int main(int argc, char **argv) {
  if (bench::Smoke(argc, argv)) {
    N_BASINS = 20;
    N_STEPS = 30;
  }
  bench::CScratchDir scratch("routing");
  std::printf("Channel routing: %d sub-basins, %d daily steps, triangular unit hydrographs\n", N_BASINS, N_STEPS);
  const std::pair<routing_method, const char *> methods[] = {
      {ROUTE_NONE, "ROUTE_NONE"},
      {ROUTE_PLUG_FLOW, "ROUTE_PLUG_FLOW"},
      {ROUTE_MUSKINGUM, "ROUTE_MUSKINGUM"},
      {ROUTE_MUSKINGUM_CUNGE, "ROUTE_MUSKINGUM_CUNGE"},
      {ROUTE_STORAGECOEFF, "ROUTE_STORAGECOEFF"},
      {ROUTE_DIFFUSIVE_WAVE, "ROUTE_DIFFUSIVE_WAVE"},
      {ROUTE_HYDROLOGIC, "ROUTE_HYDROLOGIC"},
  };
  bool ok = true;
  for (bool tree : {false, true}) {
    // Run stands left of && so that it is still called after an earlier failure, and every method
    // gets its line of output.
    for (const auto &m : methods) { ok = Run(m.first, m.second, tree, false) && ok; }
  }
  ok = Run(ROUTE_STORAGECOEFF, "ROUTE_STORAGECOEFF", false, true) && ok;
  ok = Run(ROUTE_STORAGECOEFF, "ROUTE_STORAGECOEFF", true, true) && ok;
  if (!ok) { std::printf("FAILED: the model's outlet flows are not those of the reference\n"); }
  // Reading g_sink here makes the exit status depend on the stored sums, so they have to be
  // computed.
  return ok && g_sink != 1.2345 ? 0 : 1;
}
