/*
 * Checks what CSubBasin::Initialize leaves in a basin: derived parameters, starting flows,
 * storages, histories and catchment unit hydrographs, and the messages it gives for values it
 * cannot use. A test sets the run-wide options with RoutingOptions, builds a LoneBasin, adds
 * properties or histories and then calls Initialize, in that order, because Initialize works from
 * whatever is set by then. Expected weights come from closed-form curves cut into time steps by
 * StepFractions and compared by ExpectWeights. Warnings are read back from the errors file in the
 * fixture's output directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"
#include "routing/RoutingFixtures.h"
#include "support/TestEnvironment.h"

namespace {

class SubBasinInitializeTest : public ::testing::Test {
 protected:
  ScopedOutputDir dir;
};

// Copies the weights out of the basin's array, whose length is that of the lateral history, so
// call it after Initialize has sized both.
std::vector<double> Weights(const CSubBasin &b) {
  return std::vector<double>(b.GetUnitHydrograph(), b.GetUnitHydrograph() + b.GetLatHistorySize());
}

// The step-by-step fractions of a cumulative distribution, scaled to 1.
std::vector<double> StepFractions(const std::function<double(double)> &F, int n, double dt, double lag) {
  // Entry i is the share released between i and i + 1 steps after entry, shifted by the lag. F has
  // to be 0 for negative arguments, since i * dt - lag starts below zero when there is a lag. For
  // the triangle with tc = 2, tp = 0.6 and a lag of 1.5, steps of 1 give 0, 0.2083, 0.7024, 0.0893
  // and then zeros.
  std::vector<double> w(n);
  double sum = 0.0;
  for (int i = 0; i < n; i++) {
    w[i] = F((i + 1) * dt - lag) - F(i * dt - lag);
    sum += w[i];
  }
  // Spreads what lies beyond step n over the kept steps in proportion; n must reach far enough
  // that sum is not zero.
  for (double &x : w) { x /= sum; }
  return w;
}

void ExpectWeights(const std::vector<double> &actual, const std::vector<double> &expected, double tol) {
  // A length mismatch leaves just this helper, not the calling test, and keeps the loop from
  // reading past the end of expected.
  ASSERT_EQ(actual.size(), expected.size());
  double sum = 0.0;
  for (size_t i = 0; i < actual.size(); i++) {
    EXPECT_NEAR(actual[i], expected[i], tol) << "entry " << i;
    EXPECT_GE(actual[i], 0.0) << "entry " << i;
    sum += actual[i];
  }
  // The sum has a bound of its own, since errors within tol in many entries could still add up to
  // water gained or lost.
  EXPECT_NEAR(sum, 1.0, 1e-12);
}

// Written out from the shapes, apart from the foundation's distributions.
double TriangleArea(double t, double tc, double tp) {
  if (t <= 0.0) { return 0.0; }
  if (t >= tc) { return 1.0; }
  // Both branches give tp / tc at the peak, 0.3 for tc = 2 and tp = 0.6, so the curve has no jump.
  // With tp equal to tc the second branch is not reached, because t >= tc has returned already, so
  // tc - tp does not divide as zero.
  return t <= tp ? t * t / (tc * tp) : 1.0 - (tc - t) * (tc - t) / (tc * (tc - tp));
}
// The cumulative curve of three equal exponential stages in a row, with x as rate times time; x =
// 1 gives 1 - 2.5 / e = 0.0803.
double ErlangThree(double x) { return x <= 0.0 ? 0.0 : 1.0 - std::exp(-x) * (1.0 + x + x * x / 2.0); }

TEST_F(SubBasinInitializeTest, ComputedDefaultsAndStartingFlows) {
  RoutingOptions(ROUTE_STORAGECOEFF, ROUTE_DUMP, 0.5);
  LoneBasin lone(LinearChannel("LIN", 2.0, 8.0, 0.001), PARAM_AUTO, PARAM_AUTO, 4);
  CSubBasin &b = *lone.basin;
  // Mean inflow from upstream and mean lateral inflow: together they make the starting outflow of
  // 4 m3/s and, times ten, the reference flow of 40.
  lone.Initialize(3.0, 1.0);
  const double A = 4.0;  // km2
  EXPECT_DOUBLE_EQ(b.GetDrainageArea(), A);
  EXPECT_DOUBLE_EQ(b.GetReferenceFlow(), 40.0) << "ten times the mean flow";
  EXPECT_DOUBLE_EQ(b.GetReferenceCelerity(), 2.0);
  EXPECT_DOUBLE_EQ(b.GetReferenceTopWidth(), 8.0);
  // For 4 km2 this is 2531.5 m, so the flow area of 4 / 2 = 2 m2 checked below stores about 5063
  // m3.
  EXPECT_DOUBLE_EQ(b.GetReachLength(), 1000.0 * std::pow(A, 0.67));
  const double tc = 0.76 / 24.0 * std::pow(A, 0.38);
  EXPECT_DOUBLE_EQ(b.GetTimeConcentration(), tc);
  EXPECT_DOUBLE_EQ(b.GetTimeToPeak(), 0.3 * tc);
  EXPECT_DOUBLE_EQ(b.GetTimeLag(), 0.0);
  // The k for which exp(-k) = tc / (1 + tc); tc is 0.0536 d here, which gives about 2.98.
  EXPECT_DOUBLE_EQ(b.GetReservoirConstant(), -std::log(tc / (1.0 + tc)));
  EXPECT_DOUBLE_EQ(b.GetOutflowRate(), 4.0);
  EXPECT_DOUBLE_EQ(b.GetLastLateral(), 1.0);
  EXPECT_DOUBLE_EQ(b.GetReachStorage(), (4.0 / 2.0) * b.GetReachLength()) << "area at the outflow times length";
  EXPECT_DOUBLE_EQ(b.GetRivuletStorage(), 0.0) << "the dump method holds nothing";
  ASSERT_EQ(b.GetLatHistorySize(), 3);
  ASSERT_EQ(b.GetInflowHistorySize(), 20);
  // Both histories start as if the mean flows had been running all along, so routing begins from a
  // steady state.
  for (int n = 0; n < 3; n++) { EXPECT_DOUBLE_EQ(b.GetLateralHistory()[n], 1.0); }
  for (int n = 0; n < 20; n++) { EXPECT_DOUBLE_EQ(b.GetInflowHistory()[n], 3.0); }
}

TEST_F(SubBasinInitializeTest, CatchmentUnitHydrographsAgainstTheirDistributions) {
  struct Case {
    catchment_route_method method;
    double tc, tp, lag, k;
    int NR;
    std::vector<double> expected;
    const char *label;
  };
  const double dt = 1.0;
  const double tc = 2.0, tp = 0.6;
  // The triangle's history has 5 entries without a lag and 7 with a lag of 1.5, which is rounded
  // up to whole steps. Entries after the end of the triangle are zero.
  auto tri = [&](double lag) {
    return StepFractions([&](double t) { return TriangleArea(t, tc, tp); }, 5 + static_cast<int>(std::ceil(lag)),
                         dt, lag);
  };
  // Fourteen steps leave about 9.4e-5 of the cascade's outflow beyond the end, so the rescaling in
  // StepFractions shows well above the tolerance of 1e-12.
  std::vector<double> nash = StepFractions([](double t) { return ErlangThree(1.0 * t); }, 14, dt, 0.0);
  std::vector<double> gamma = StepFractions([&](double t) { return ErlangThree(3.0 * t / tp); }, 5, dt, 0.0);
  gamma.back() = 0.0;  // the last step is cut off, the rest rescaled
  // The dropped step held about 4.5e-7, far more than the tolerance, so the comparison would fail
  // without this second scaling.
  double gsum = 0.0;
  for (double g : gamma) { gsum += g; }
  for (double &g : gamma) { g /= gsum; }
  // The first step releases 1 - e = 0.3935 and the second takes the remaining 0.6065 whole, so
  // these weights sum to 1 without scaling.
  const double e = std::exp(-0.5);  // one linear reservoir of 0.5/d
  const Case cases[] = {
      {ROUTE_DUMP, tc, tp, 0.0, 1.0, 1, {1, 0, 0}, "dump: all in the step it enters"},
      {ROUTE_DUMP, tc, tp, 1.5, 1.0, 1, {1, 0, 0, 0, 0}, "dump ignores the lag, yet the history grows by it"},
      {ROUTE_TRI_CONVOLUTION, tc, tp, 0.0, 1.0, 1, tri(0.0), "triangle"},
      {ROUTE_TRI_CONVOLUTION, tc, tp, 1.5, 1.0, 1, tri(1.5), "triangle after a lag of 1.5 steps"},
      {ROUTE_RESERVOIR_SERIES, tc, tp, 0.0, 1.0, 3, nash, "Nash cascade of three"},
      {ROUTE_GAMMA_CONVOLUTION, tc, tp, 0.0, 1.0, 1, gamma, "gamma of shape 3"},
      {ROUTE_DELAYED_FIRST_ORDER, tc, tp, 0.0, 0.5, 1, {1 - e, e}, "first order: the tail leaves last"},
      {ROUTE_DELAYED_FIRST_ORDER, tc, tp, 1.0, 0.5, 1, {0, 1 - e, e}, "first order after one step"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    RoutingOptions(ROUTE_NONE, c.method, dt);
    LoneBasin lone(nullptr, PARAM_AUTO, PARAM_AUTO);
    lone.basin->SetBasinProperties("TIME_CONC", c.tc);
    lone.basin->SetBasinProperties("TIME_TO_PEAK", c.tp);
    lone.basin->SetBasinProperties("TIME_LAG", c.lag);
    lone.basin->SetBasinProperties("RES_CONSTANT", c.k);
    lone.basin->SetBasinProperties("NUM_RESERVOIRS", c.NR);
    lone.Initialize(0.0, 2.0);
    const std::vector<double> w = Weights(*lone.basin);
    ExpectWeights(w, c.expected, 1e-12);
    // In steady flow, water released n steps after it enters is held for n steps, so the stored
    // volume is the mean delay times the flow. First order without a lag gives 0.6065 d x 2 m3/s x
    // 86400 = 104808.5 m3. Steps can stand for days because dt is 1.
    double mean_delay = 0.0;
    for (size_t n = 0; n < w.size(); n++) { mean_delay += n * w[n]; }
    EXPECT_NEAR(lone.basin->GetRivuletStorage(), mean_delay * 2.0 * SEC_PER_DAY, 1e-6);
  }
}

TEST_F(SubBasinInitializeTest, HistoriesFromTheInitialConditionsAreKeptWhenTheyFit) {
  RoutingOptions(ROUTE_NONE, ROUTE_DUMP);
  const double lat[3] = {7.0, 8.0, 9.0}, in[5] = {1, 2, 3, 4, 5};
  {
    LoneBasin lone(nullptr, PARAM_AUTO, PARAM_AUTO);
    // Three lateral entries are what the dump method needs here, while five inflow entries fall
    // short of twenty. One history is kept, the other replaced, and exactly one warning is
    // expected.
    lone.basin->SetQlatHist(3, lat, 6.0);
    lone.basin->SetQinHist(5, in);
    lone.Initialize(0.5, 0.25);
    EXPECT_DOUBLE_EQ(lone.basin->GetLateralHistory()[2], 9.0) << "three entries: kept";
    EXPECT_DOUBLE_EQ(lone.basin->GetLastLateral(), 6.0);
    ASSERT_EQ(lone.basin->GetInflowHistorySize(), 20);
    EXPECT_DOUBLE_EQ(lone.basin->GetInflowHistory()[0], 0.5) << "five of twenty: refilled with the mean";
    EXPECT_EQ(Warnings(dir.ErrorsFilePath()),
              std::vector<std::string>{"CSubBasin::GenerateCatchmentHydrograph: size of inflow history array differs "
                                       "between initial conditions file and calculated size. Initial conditions will "
                                       "be overwritten"});
  }
  // The triangle needs 4 lateral entries here, so the same three no longer fit and are refilled
  // with the mean lateral flow of 0.25.
  RoutingOptions(ROUTE_NONE, ROUTE_TRI_CONVOLUTION);
  LoneBasin lone(nullptr, PARAM_AUTO, PARAM_AUTO);
  lone.basin->SetQlatHist(3, lat, 6.0);
  lone.Initialize(0.5, 0.25);
  ASSERT_EQ(lone.basin->GetLatHistorySize(), 4);
  EXPECT_DOUBLE_EQ(lone.basin->GetLateralHistory()[0], 0.25);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "WARNING : CSubBasin::GenerateCatchmentHydrograph: size of lateral inflow history array differs between "
            "initial conditions file and calculated size. Initial conditions will be overwritten");
}

TEST_F(SubBasinInitializeTest, MuskingumTimeStepWarnings) {
  struct Case {
    double K;  // d
    double X;
    const char *tail;  // empty when no warning
  };
  // K from the reach at a celerity of 1 m/s; X from the reference flow:
  // X = 0.5 (1 - Qref / (S0 W c dx)).
  const Case cases[] = {{0.25, 0.3, ": local timestepping will be used"},
                        {2.0, 0.3, " timestep too small, must increase # of reach segments"},
                        {2.0, 0.1, ""}};
  // The Muskingum weights stay non-negative while 2KX <= dt <= 2K(1 - X), with dt = 1 d. K = 0.25,
  // X = 0.3 has an upper bound of 0.35, so the step is too long; K = 2, X = 0.3 has a lower bound
  // of 1.2, so it is too short; K = 2, X = 0.1 allows 0.4 to 3.6.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.K);
    // Drops the warnings of the case before, which the count of zero in the last case would
    // otherwise include.
    ResetRecordedMessages();
    RoutingOptions(ROUTE_MUSKINGUM);
    const double S0 = 0.001, W = 10.0, dx = c.K * SEC_PER_DAY;
    // Solves the formula for X for the reference flow. With K = 0.25 and X = 0.3, dx is 21600 m
    // and the flow 0.4 x 0.001 x 10 x 21600 = 86.4 m3/s.
    LoneBasin lone(LinearChannel("LIN", 1.0, W, S0), dx, (1.0 - 2.0 * c.X) * S0 * W * dx);
    lone.Initialize(1.0, 0.0);
    EXPECT_NEAR(lone.basin->GetMuskingumK(dx), c.K, 1e-12);
    EXPECT_NEAR(lone.basin->GetMuskingumX(dx), c.X, 1e-12);
    if (std::string(c.tail).empty()) {
      EXPECT_EQ(GetNumRecordedWarnings(), 0);
    } else {
      EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
                std::string("WARNING : CSubBasin::Initialize: inappropriate global time step for Muskingum routing in "
                            "subbasin Lone") +
                    c.tail);
    }
  }
}

TEST_F(SubBasinInitializeTest, ParametersThatCannotBeRoutedStop) {
  struct Case {
    routing_method routing;
    catchment_route_method catchment;
    // A factory and not a channel, so that a case builds its channel when its turn comes, after
    // the options are set.
    std::function<CChannelXSect *()> channel;
    double reach, Qref;
    std::vector<std::pair<const char *, double>> properties;
    double Qin, Qlat;
    std::string message;
    const char *label;
  };
  auto lin = [] { return LinearChannel("LIN", 1.0, 10.0, 0.001); };
  auto none = []() -> CChannelXSect * { return nullptr; };
  // Above 10 m3/s the flow grows by 10 while the area grows without bound: no celerity.
  auto stalled = [] {
    const double Q[3] = {0.0, 10.0, 20.0}, s[3] = {0, 1, 2}, w[3] = {5, 5, 5},
                 a[3] = {0, 5, std::numeric_limits<double>::infinity()}, p[3] = {5, 7, 9};
    return new CChannelXSect("STALL", 3, Q, s, w, a, p, 0.001);
  };
  const std::string head = "CSubBasin::Initialize: basin 1";
  // At 1 m/s a day takes 86400 / length local steps: 108000 for 0.8 m and 8.64e10 for a
  // micrometre, against the 100000 allowed. The automatic reference flow is ten times the mean
  // flow, hence zero without runoff. The history in the reservoir message is 4 / k + 2 entries; at
  // k = 1e-300 the 2 is lost in rounding.
  const Case cases[] = {
      {ROUTE_STORAGECOEFF, ROUTE_DUMP, none, 1000.0, 5.0, {}, 1.0, 0.0,
       "CSubBasin::Initialize: channel profile for basin may only be 'NONE' if Routing=ROUTE_NONE",
       "routing without a channel"},
      {ROUTE_STORAGECOEFF, ROUTE_DUMP, lin, PARAM_AUTO, PARAM_AUTO, {}, 0.0, 0.0,
       "CSubBasin::ResetReferenceFlow: invalid (negative or zero) reference flow rate",
       "an automatic reference flow without runoff is zero"},
      {ROUTE_MUSKINGUM, ROUTE_DUMP, lin, 0.0, 5.0, {}, 1.0, 0.0, head + ": the reach length must be greater than zero",
       "a reach of zero length never advances Muskingum's local step"},
      {ROUTE_MUSKINGUM, ROUTE_DUMP, lin, 1e-6, 5.0, {}, 1.0, 0.0,
       head + ": Muskingum routing would take 8.64e+10 local steps per time step on its reach of 1e-06 m (at most "
              "100000): lengthen the reach or choose another routing method",
       "a reach of a micrometre would take local steps for ever"},
      {ROUTE_MUSKINGUM_CUNGE, ROUTE_DUMP, lin, 0.8, 5.0, {}, 1.0, 0.0,
       head + ": Muskingum routing would take 108000 local steps per time step on its reach of 0.8 m (at most "
              "100000): lengthen the reach or choose another routing method",
       "just past the most local steps"},
      {ROUTE_PLUG_FLOW, ROUTE_DUMP, stalled, 1000.0, 20.0, {}, 1.0, 0.0,
       head + ": the channel's celerity at the reference flow (0 m/s) must be positive and finite",
       "a celerity of zero"},
      {ROUTE_NONE, ROUTE_DUMP, none, PARAM_AUTO, PARAM_AUTO, {{"TIME_LAG", -1.0}}, 1.0, 0.0,
       head + ": TIME_LAG must not be negative", "a negative lag"},
      {ROUTE_NONE, ROUTE_RESERVOIR_SERIES, none, PARAM_AUTO, PARAM_AUTO, {{"RES_CONSTANT", 0.0}}, 1.0, 0.0,
       head + ": RES_CONSTANT must be greater than zero", "a reservoir constant of zero"},
      {ROUTE_NONE, ROUTE_RESERVOIR_SERIES, none, PARAM_AUTO, PARAM_AUTO, {{"NUM_RESERVOIRS", 0.0}}, 1.0, 0.0,
       head + ": NUM_RESERVOIRS must be at least 1", "no reservoirs in the series"},
      {ROUTE_NONE, ROUTE_RESERVOIR_SERIES, none, PARAM_AUTO, PARAM_AUTO, {{"RES_CONSTANT", 1e-300}}, 1.0, 0.0,
       "CSubBasin::GenerateCatchmentHydrograph: basin 1 needs a history of " + to_string(std::ceil(4.0 / 1e-300) + 2.0) +
           " entries, which cannot be held",
       "a history longer than any array"},
      {ROUTE_NONE, ROUTE_DUMP, none, PARAM_AUTO, PARAM_AUTO, {{"TIME_TO_PEAK", 0.5}, {"TIME_CONC", 0.4}}, 1.0, 0.0,
       "CSubBasin::Initialize: time of concentration must be greater than time to peak", "peak after the end"},
      {ROUTE_NONE, ROUTE_DUMP, none, PARAM_AUTO, PARAM_AUTO, {{"TIME_TO_PEAK", 0.0}}, 1.0, 0.0,
       "CSubBasin::Initialize: time to peak must be greater than zero", "no time to peak"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    RoutingOptions(c.routing, c.catchment);
    LoneBasin lone(c.channel(), c.reach, c.Qref);
    for (const auto &p : c.properties) { lone.basin->SetBasinProperties(p.first, p.second); }
    EXPECT_STOPS_WITH(dir, lone.Initialize(c.Qin, c.Qlat), c.message);
  }
  RoutingOptions(ROUTE_NONE);
  LoneBasin equal(nullptr, PARAM_AUTO, PARAM_AUTO);
  equal.basin->SetBasinProperties("TIME_TO_PEAK", 0.4);
  equal.basin->SetBasinProperties("TIME_CONC", 0.4);
  equal.Initialize(1.0, 0.0);
  EXPECT_DOUBLE_EQ(equal.basin->GetTimeToPeak(), 0.4) << "a peak at the end passes";
  EXPECT_TRUE(IsParamAuto(equal.basin->GetReferenceCelerity())) << "no channel: nothing to look up";
  EXPECT_DOUBLE_EQ(equal.basin->GetReachStorage(), 0.0);

  RoutingOptions(ROUTE_MUSKINGUM);
  // The steps stay under the limit, which at 1 m/s is met down to a reach of 0.864 m. Steady
  // inflow must come out unchanged, and the tolerance leaves room for rounding over that many
  // steps.
  LoneBasin metre(LinearChannel("LIN", 1.0, 10.0, 0.001), 1.0, 5.0);
  metre.Initialize(2.0, 0.0);
  EXPECT_NEAR(metre.Step(2.0, 0.0), 2.0, 1e-9) << "a reach of a metre routes in 86400 local steps";
}

}  // namespace
