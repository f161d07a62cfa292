/*
 * Turns a set of stage relations into a reservoir that can be stepped through time. Each
 * constructor fills columns of equal length on an even stage grid, and Interpolate reads volume,
 * outflow and area from them. SetInitialFlow finds the stage that gives a wanted outflow. Within a
 * step, UpdateFlowRules must come first, because RouteWater and CompleteStep use the rates it
 * leaves in the object. RouteWater only computes the new stage; CompleteStep commits it, moves the
 * old stage and outflow to their "last" copies and books the losses.
 */
#include "routing/Reservoir.h"

#include <cmath>
#include <new>
#include <ostream>

#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "model/HydroUnit.h"

namespace {
constexpr double NEWTON_STAGE_STEP = 0.001;    // m, finite-difference step of the routing
constexpr double NEWTON_TOLERANCE = 1e-4;      // m
constexpr int NEWTON_MAX_ITERATIONS = 20;
// Smaller than both Newton tolerances, so taking this step also ends the loop.
constexpr double FLAT_RELATION_CHANGE = 1e-7;  // m, the step taken where the derivative is 0
constexpr double INITIAL_FLOW_STAGE_STEP = 1e-4;  // m
constexpr double INITIAL_FLOW_TOLERANCE = 0.001;  // m
constexpr int INITIAL_FLOW_MAX_ITERATIONS = 10;
// Only a cap: the bisection ends sooner, once the midpoint of the bracket rounds onto one of its
// ends.
constexpr int BISECTION_PASSES = 200;
// Keeps rounding from losing a step when time is divided by the time step: 0.3 / 0.1 comes out
// just under 3 and would truncate to 2.
constexpr double STEP_INDEX_TOLERANCE = 1e-12;  // d

// An outflow counts as reached within this fraction of it (m3/s below 1 m3/s).
double FlowTolerance(double Q) { return 1e-6 * Max(1.0, std::fabs(Q)); }
}  // namespace

CReservoir::CReservoir(const std::string &name, long SubID, res_type typ, double aV, double bV, double aQ,
                       double bQ, double aA, double bA)
    : _name(name), _SBID(SubID), _type(typ) {
  _min_stage = 0.0;
  _max_stage = POWER_LAW_MAX_STAGE;
  for (int i = 0; i < NUM_POWER_LAW_STAGES; i++) {
    // The product is a double, so the division is not an integer one; row 0 gives 0 m and the last
    // row exactly the top stage.
    const double h = POWER_LAW_MAX_STAGE * i / (NUM_POWER_LAW_STAGES - 1);
    _aStage.push_back(h);
    _aVolume.push_back(aV * std::pow(h, bV));
    _aQ.push_back(aQ * std::pow(h, bQ));
    _aArea.push_back(aA * std::pow(h, bA));
  }
  // A negative exponent makes the power infinite at stage 0, and the run stops here.
  CheckRelationsFinite("reservoir");
}

CReservoir::CReservoir(const std::string &name, long SubID, res_type typ, const double *stages, const double *Qs,
                       const double *areas, const double *volumes, int N)
    : _name(name), _SBID(SubID), _type(typ) {
  BuildTable(stages, Qs, areas, volumes, N, "reservoir");
}

CReservoir::CReservoir(const std::string &name, long SubID, res_type typ, int nDates, const int *days,
                       const double *stages, const double *const *Qtables, const double *areas,
                       const double *volumes, int N)
    : _name(name), _SBID(SubID), _type(typ) {
  ExitGracefullyIf(nDates < 1,
                   "CReservoir::constructor: a date-varying reservoir needs at least one outflow table. " +
                       Label("varying reservoir"),
                   EXIT_BAD_INPUT);
  // BuildTable makes the same test, but the outflow columns are read over N rows before it is
  // called.
  ExitGracefullyIf(N < 2, "CReservoir::constructor: must have more than 1 data point in stage relations",
                   EXIT_BAD_INPUT);
  try {
    _aDates.resize(static_cast<size_t>(nDates));
    _aQ_back.assign(static_cast<size_t>(nDates), std::vector<double>());
    for (int j = 0; j < nDates; j++) {
      // Input days count from 1, while UpdateFlowRules compares with a day counted from 0: day 1
      // becomes 0.
      _aDates[j] = days[j] - 1;
      _aQ_back[j].assign(Qtables[j], Qtables[j] + N);
    }
  } catch (const std::bad_alloc &) { ExitGracefully("CReservoir::constructor (2)", EXIT_NO_MEMORY); }
  // BuildTable tests the order of only the one column it is given, so every outflow column is
  // tested here. Drops up to REAL_SMALL pass as rounding.
  for (int j = 0; j < nDates; j++) {
    for (int i = 1; i < N; i++) {
      if (Qtables[j][i] - Qtables[j][i - 1] < -REAL_SMALL) {
        ExitGracefully("CReservoir::constructor: stage-discharge relationships must be increasing or flat for "
                       "all stages. " + Label("varying reservoir"),
                       EXIT_BAD_INPUT_NOTED);
      }
    }
  }
  // The first column stands in until UpdateFlowRules picks one by date. The dated columns are
  // already stored, so the finite-number check inside BuildTable covers them too.
  BuildTable(stages, Qtables[0], areas, volumes, N, "reservoir");
}

// Defined here because the header only forward-declares CTimeSeries, and the unique_ptr needs the
// complete type to delete it.
CReservoir::~CReservoir() = default;

void CReservoir::StopNotFinite(const char *caller, const char *what, double value, exitcode code,
                               const std::string &detail) const {
  ExitGracefully(std::string(caller) + ": " + what + " of reservoir " + _name + " of basin " +
                     std::to_string(_SBID) + " is not a finite number (" + to_string(value) + ")" + detail,
                 code);
}

std::string CReservoir::Label(const char *kind) const {
  return std::string("[bad ") + kind + ": " + _name + " " + std::to_string(_SBID) + "]";
}

// A relation that holds a value that is not a number gives one to every
// stage interpolated next to it, and the routing's Newton loop then looks
// up a stage that is none.
void CReservoir::CheckRelationsFinite(const char *kind) const {
  // Pointers avoid copying the columns; the dated ones are checked as well, since any of them may
  // later become the outflow in force.
  std::vector<const std::vector<double> *> relations = {&_aStage, &_aQ, &_aArea, &_aVolume};
  for (const std::vector<double> &column : _aQ_back) { relations.push_back(&column); }
  for (const std::vector<double> *values : relations) {
    for (double v : *values) {
      if (!std::isfinite(v)) {
        ExitGracefully("CReservoir::constructor: stage relations must hold finite numbers only. " + Label(kind),
                       EXIT_BAD_INPUT_NOTED);
        return;
      }
    }
  }
}

void CReservoir::BuildTable(const double *stages, const double *Qs, const double *areas, const double *volumes,
                            int N, const char *kind) {
  // Every look-up divides by the stage step, so a table of one row, or of
  // stages that do not rise, is no relation at all.
  ExitGracefullyIf(N < 2, "CReservoir::constructor: must have more than 1 data point in stage relations",
                   EXIT_BAD_INPUT);
  try {
    _aStage.assign(stages, stages + N);
    _aQ.assign(Qs, Qs + N);
    _aArea.assign(areas, areas + N);
    _aVolume.assign(volumes, volumes + N);
  } catch (const std::bad_alloc &) { ExitGracefully("CReservoir::constructor (2)", EXIT_NO_MEMORY); }
  _min_stage = ALMOST_INF;
  _max_stage = -ALMOST_INF;
  for (int i = 0; i < N; i++) {
    lowerswap(_min_stage, stages[i]);
    upperswap(_max_stage, stages[i]);
  }
  // Must precede the row tests: comparisons with a NaN are false, so the volume and outflow tests
  // below would let one through.
  CheckRelationsFinite(kind);
  for (int i = 1; i < N; i++) {
    ExitGracefullyIf(!(stages[i] > stages[i - 1]),
                     "CReservoir::constructor: stages must increase from row to row. " + Label(kind),
                     EXIT_BAD_INPUT);
    // Interpolate finds its row by dividing by one common step, so each step is compared with the
    // first. Stages 0, 1, 2.5 fail: 1.5 against 1.
    if (std::fabs((stages[i] - stages[i - 1]) - (stages[1] - stages[0])) > REAL_SMALL) {
      ExitGracefully("CReservoir::constructor: stage relations must be specified using equal stage intervals",
                     EXIT_BAD_INPUT_NOTED);
    }
    if (volumes[i] - volumes[i - 1] <= -REAL_SMALL) {
      ExitGracefully("CReservoir::constructor: volume-stage relationships must be monotonically increasing for "
                     "all stages. " + Label(kind),
                     EXIT_BAD_INPUT_NOTED);
    }
    // Equal outflows on neighbouring rows are accepted, which is why SetInitialFlow needs a
    // fallback for flat stretches.
    if (Qs[i] - Qs[i - 1] < -REAL_SMALL) {
      ExitGracefully("CReservoir::constructor: stage-discharge relationships must be increasing or flat for all "
                     "stages. " + Label(kind),
                     EXIT_BAD_INPUT_NOTED);
    }
  }
}

void CReservoir::AddExtractionTimeSeries(CTimeSeries *pOutflow) {
  // Taken over before the check, so the series has an owner whichever way the check goes.
  std::unique_ptr<CTimeSeries> owned(pOutflow);
  ExitGracefullyIf(_pExtractTS != nullptr,
                   "CReservoir::AddExtractionTimeSeries: only one extraction hydrograph may be specified per "
                   "reservoir",
                   EXIT_BAD_INPUT);
  _pExtractTS = std::move(owned);
}

void CReservoir::Initialize(const optStruct &Options, double initial_inflow) {
  if (_pExtractTS != nullptr) {
    _pExtractTS->Initialize(Options.julian_start_day, Options.julian_start_year, Options.duration,
                            Options.timestep, false);
  }
  if (_type != RESROUTE_STANDARD) {
    // Both ends are set, so the outflow averaged over a step starts from the inflow rather than
    // from 0.
    _Qout = _Qout_last = initial_inflow;
  }
}

// ---- stage relations ----------------------------------------------------------

double CReservoir::Interpolate(double x, const std::vector<double> &values, bool extrapolate_below) const {
  const int N = static_cast<int>(values.size());
  const double dh = (_max_stage - _min_stage) / (N - 1);
  // Below the grid, volume continues along its first slope, while outflow and area keep their
  // lowest value. With stages 0, 1, 2 and volumes 0, 100, 300, stage -0.5 gives -50, stage 1.5
  // gives 200 and stage 3 gives 500.
  if (x <= _min_stage) {
    return extrapolate_below ? values[0] + (values[1] - values[0]) / dh * (x - _min_stage) : values[0];
  }
  if (x >= _max_stage) { return values[N - 1] + (values[N - 1] - values[N - 2]) / dh * (x - _max_stage); }
  // Only a stage that is not a number gets past both bounds and out of the grid.
  if (std::isnan(x)) {
    StopNotFinite("CReservoir::Interpolate", "the stage looked up in the relations", x, EXIT_RUNTIME_FAULT);
  }
  const double t = (x - _min_stage) / dh;
  // Just under the top stage, rounding can lift t to N - 1; the limit keeps row i + 1 inside the
  // column.
  const int i = Min(static_cast<int>(std::floor(t)), N - 2);
  return values[i] + (values[i + 1] - values[i]) * (t - i);
}

double CReservoir::GetVolume(double ht) const { return Interpolate(ht, _aVolume, true); }
double CReservoir::GetOutflow(double ht) const { return Interpolate(ht, _aQ, false); }
double CReservoir::GetArea(double ht) const { return Interpolate(ht, _aArea, false); }

double CReservoir::GetIntegratedOutflow(double tstep) const {
  // Mean of the outflows at both ends of the step, with tstep in days: 10 and 14 m3/s over one day
  // give 1,036,800 m3.
  return 0.5 * (_Qout + _Qout_last) * SEC_PER_DAY * tstep;
}

// ---- initial conditions ---------------------------------------------------------

void CReservoir::SetInitialFlow(double Q) {
  // Needed up front, because the tolerance tests below are false for a NaN or infinite Q and would
  // accept any stage.
  if (!std::isfinite(Q)) { StopNotFinite("CReservoir::SetInitialFlow", "the initial outflow", Q, EXIT_BAD_INPUT); }
  const int N = GetNumStages();
  double h = 0.1;
  for (int i = 0; i < N; i++) {
    if (_aQ[i] > 0.0) {
      // Dividing by N instead of N - 1 puts the guess just below the first row that releases
      // water, where the outflow is already rising and Newton has a slope. With 5 stages from 0 to
      // 4 m and row 2 the first, it starts at 1.6 m.
      h = _min_stage + static_cast<double>(i) / N * (_max_stage - _min_stage);
      break;
    }
  }
  double change;
  int count = 0;
  do {
    const double slope = (GetOutflow(h + INITIAL_FLOW_STAGE_STEP) - GetOutflow(h)) / INITIAL_FLOW_STAGE_STEP;
    change = (slope == 0.0) ? FLAT_RELATION_CHANGE : -(GetOutflow(h) - Q) / slope;
    h += change;
    count++;
  } while (count < INITIAL_FLOW_MAX_ITERATIONS && std::fabs(change) > INITIAL_FLOW_TOLERANCE);

  // Newton halts on a flat stretch of the table; the outflow never falls
  // with stage, so bisection on it finds the stage whenever one exists.
  if (std::fabs(GetOutflow(h) - Q) > FlowTolerance(Q)) {
    const double dh = (_max_stage - _min_stage) / (N - 1);
    const double top_slope = (_aQ[N - 1] - _aQ[N - 2]) / dh;
    if (GetOutflow(_min_stage) >= Q) {
      h = _min_stage;
    } else if (GetOutflow(_max_stage) < Q) {
      // Inverts the extrapolation of Interpolate: with 40 and 50 m3/s on the top rows, 1 m apart,
      // 70 m3/s lies 2 m above the top. A flat top cannot release more, so the top stage is used.
      h = (top_slope > 0.0) ? _max_stage + (Q - GetOutflow(_max_stage)) / top_slope : _max_stage;
    } else {
      // The outflow stays below Q at lo and at or above Q at hi, so hi closes in on the lowest
      // stage that releases Q, even at the edge of a flat stretch.
      double lo = _min_stage, hi = _max_stage;
      for (int pass = 0; pass < BISECTION_PASSES && hi - lo > 0.0; pass++) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) { break; }
        if (GetOutflow(mid) < Q) {
          lo = mid;
        } else {
          hi = mid;
        }
      }
      h = hi;
    }
    // Still missed when Q is below the lowest outflow or above a flat top; the run goes on from
    // the nearest stage.
    if (std::fabs(GetOutflow(h) - Q) > FlowTolerance(Q)) {
      WriteWarning("CReservoir::SetInitialFlow: the reservoir of basin " + std::to_string(_SBID) +
                       " cannot release an initial outflow of " + to_string(Q) + " m3/s; it starts at stage " +
                       to_string(h) + " m with an outflow of " + to_string(GetOutflow(h)) + " m3/s",
                   false);
    }
  }
  _stage = _stage_last = h;
  // Taken from the relation and not from Q, so that stage and outflow agree even after the
  // warning.
  _Qout = _Qout_last = GetOutflow(h);
}

// ---- per step -------------------------------------------------------------------

double CReservoir::ExtractionSample(int n) const {
  // The caller must have checked that a series exists. An empty series or a blank sample counts as
  // no extraction.
  const int count = _pExtractTS->GetNumSampledValues();
  if (count == 0) { return 0.0; }
  // The sample at the end of the last step is past the series: the last one holds.
  const int nn = n < 0 ? 0 : (n >= count ? count - 1 : n);
  const double v = _pExtractTS->GetSampledValue(nn);
  return IsBlankData(v) ? 0.0 : v;
}

void CReservoir::UpdateFlowRules(const time_struct &tt, const optStruct &Options) {
  if (!_aQ_back.empty()) {
    // A day before the first start date belongs to the last column, carried over the turn of the
    // year. The last match wins, so start days must ascend: with starts at 100 and 200, day 50
    // takes column 1, day 150 column 0 and day 250 column 1.
    int column = static_cast<int>(_aQ_back.size()) - 1;
    for (size_t j = 0; j < _aQ_back.size(); j++) {
      if (tt.julian_day >= _aDates[j]) { column = static_cast<int>(j); }
    }
    _aQ = _aQ_back[column];  // same length: no allocation
  }
  // From mm/d to m/s: 5 mm/d is about 5.8e-8 m/s. Without a linked HRU nothing evaporates.
  _evap_rate = (_pHRU == nullptr) ? 0.0 : _pHRU->GetForcingFunctions()->OW_PET / SEC_PER_DAY / MM_PER_METER;
  _extract_old = _extract_new = 0.0;
  if (_pExtractTS != nullptr) {
    const int n = static_cast<int>((tt.model_time + STEP_INDEX_TOLERANCE) / Options.timestep);
    _extract_old = ExtractionSample(n);
    _extract_new = ExtractionSample(n + 1);
  }
}

double CReservoir::RouteWater(double Qin_old, double Qin_new, double tstep, const time_struct &tt) const {
  if (_type != RESROUTE_STANDARD) { return _stage; }
  const double dt = SEC_PER_DAY * tstep;  // s
  const double e = _evap_rate;
  // Everything known at the start of the step, with flows averaged over its two ends; the unknown
  // end terms are in g below. From 1,000,000 m3, inflows of 10 and 14 and an outflow of 8 m3/s,
  // without losses, give 1,691,200 m3 after a day. _Qout is the recorded outflow, so a change of
  // outflow column does not rewrite the past step.
  const double target = GetVolume(_stage) + (Qin_old + Qin_new - _Qout - e * GetArea(_stage) -
                                             (_extract_old + _extract_new)) / 2.0 * dt;
  if (!std::isfinite(target)) {
    StopNotFinite("CReservoir::RouteWater", "the water balance", target, EXIT_RUNTIME_FAULT,
                  " on " + tt.date_string + ": inflow " + to_string(Qin_old) + " to " + to_string(Qin_new) +
                      " m3/s, evaporation " + to_string(e) + " m/s, extraction " + to_string(_extract_old) + " to " +
                      to_string(_extract_new) + " m3/s");
  }
  if (target < 0.0) {
    WriteWarning("CReservoir::RouteWater: basin " + std::to_string(_SBID) + " dried out on " + tt.date_string,
                 false);
    return _min_stage;
  }
  // Volume at the end of the step plus half of what outflow and evaporation at that stage remove;
  // the new stage is where this equals target.
  auto g = [&](double h) { return GetVolume(h) + (GetOutflow(h) + e * GetArea(h)) / 2.0 * dt; };
  double h = _stage;
  double omega = 1.0;
  double change;
  int count = 0;
  do {
    const double gh = g(h);
    const double slope = (g(h + NEWTON_STAGE_STEP) - gh) / NEWTON_STAGE_STEP;
    change = (slope == 0.0) ? FLAT_RELATION_CHANGE : -(gh - target) / slope;
    h += omega * change;
    // From the sixth update on, steps are cut to 90 percent, to damp a search that swings between
    // two slopes of the relations. The convergence test uses the uncut change.
    if (count > 3) { omega = 0.9; }
    count++;
  } while (count < NEWTON_MAX_ITERATIONS && std::fabs(change) > NEWTON_TOLERANCE);
  // Not fatal: the last iterate is still returned as the new stage.
  if (std::fabs(change) > NEWTON_TOLERANCE) {
    WriteWarning("CReservoir::RouteWater did not converge after " + std::to_string(double(NEWTON_MAX_ITERATIONS)) +
                     "  iterations for basin " + std::to_string(_SBID),
                 false);
  }
  return h;
}

void CReservoir::UpdateStage(double new_stage) {
  if (!std::isfinite(new_stage)) {
    StopNotFinite("CReservoir::UpdateStage", "the stage", new_stage, EXIT_RUNTIME_FAULT);
  }
  // The current values must be saved before they are overwritten; GetIntegratedOutflow and
  // CompleteStep need both ends of the step.
  _stage_last = _stage;
  _stage = new_stage;
  _Qout_last = _Qout;
  _Qout = GetOutflow(new_stage);
}

void CReservoir::CompleteStep(double new_stage, double Qin_new, double tstep) {
  UpdateStage(new_stage);
  if (_type != RESROUTE_STANDARD) {
    // Replaces the outflow UpdateStage read from the relation; _Qout_last keeps the value passed
    // on in the step before.
    _Qout = Qin_new;
    _stepLosses = 0.0;
    return;
  }
  // Weighted half and half like the balance in RouteWater, so the booked losses match what it
  // removed. At 5e-8 m/s, areas of 2.0 and 2.2 million m2 lose 0.105 m3/s; with extractions of 1
  // and 3 m3/s that makes 181,872 m3 in a day.
  const double evaporated = 0.5 * _evap_rate * (GetArea(_stage_last) + GetArea(_stage));  // m3/s
  _stepLosses = (evaporated + 0.5 * (_extract_old + _extract_new)) * SEC_PER_DAY * tstep;
}

void CReservoir::WriteToSolutionFile(std::ostream &OUT) const {
  // Current stage first, then the previous one; outflows are not written.
  OUT << "    :ResStage, " << _stage << "," << _stage_last << "\n";
}
