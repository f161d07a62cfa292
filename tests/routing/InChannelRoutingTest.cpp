#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "routing/Reservoir.h"
#include "routing/RoutingFixtures.h"
#include "support/TestEnvironment.h"

namespace {

class InChannelRoutingTest : public ::testing::Test {
 protected:
  ScopedOutputDir dir;
};

const routing_method ALL_METHODS[] = {ROUTE_NONE,         ROUTE_PLUG_FLOW,      ROUTE_MUSKINGUM, ROUTE_MUSKINGUM_CUNGE,
                                      ROUTE_STORAGECOEFF, ROUTE_DIFFUSIVE_WAVE, ROUTE_HYDROLOGIC};

// A reach of K = 2 d at a celerity of 1 m/s, X = 0.2: Qref = (1 - 2X) S0 W dx.
constexpr double C = 1.0, W = 10.0, S0 = 0.001;
constexpr double REACH = 2.0 * SEC_PER_DAY * C;
constexpr double QREF = (1.0 - 2.0 * 0.2) * S0 * W * REACH;

// Chow, Maidment & Mays, Applied Hydrology, Example 8.4.1: K = 2.3 h,
// X = 0.15, steps of 1 h, outflow 85 at the start; the book's outflows.
TEST_F(InChannelRoutingTest, MuskingumAgainstTheTextbookExample) {
  const double I[20] = {93, 137, 208, 320, 442, 546, 630, 678, 691, 675, 634, 571, 477, 390, 329, 247, 184, 134, 108, 90};
  const double book[20] = {85,  91,  114, 159, 233, 324, 420, 509, 578, 623,
                           642, 635, 603, 546, 479, 413, 341, 274, 215, 170};
  const double K = 2.3 / 24.0, X = 0.15, dt = 1.0 / 24.0;  // d
  const double dx = K * SEC_PER_DAY * C;
  const double c1 = 0.0631, c2 = 0.3442, c3 = 0.5927;  // the book's coefficients
  for (routing_method method : {ROUTE_MUSKINGUM, ROUTE_MUSKINGUM_CUNGE}) {
    SCOPED_TRACE(method);
    RoutingOptions(method, ROUTE_DUMP, dt);
    LoneBasin lone(LinearChannel("LIN", C, W, S0), dx, (1.0 - 2.0 * X) * S0 * W * dx);
    const double start = 85.0;
    lone.basin->SetQoutArray(1, &start, start);
    lone.Initialize(I[0], 0.0);
    ASSERT_NEAR(lone.basin->GetMuskingumX(dx), X, 1e-12);
    double O = start;
    for (int n = 1; n < 20; n++) {
      SCOPED_TRACE(n);
      const double routed = lone.Step(I[n], 0.0);
      EXPECT_NEAR(routed, book[n], 0.55) << "the book rounds to whole numbers";
      O = c1 * I[n] + c2 * I[n - 1] + c3 * O;
      EXPECT_NEAR(routed, O, 2e-4 * O) << "the book's rounded coefficients";
    }
  }
}

// With K = dt/4 each step is four local steps of the same scheme, the inflow
// linear over the step.
TEST_F(InChannelRoutingTest, MuskingumTakesLocalStepsShorterThanK) {
  RoutingOptions(ROUTE_MUSKINGUM);
  const double K = 0.25, X = 0.1, dx = K * SEC_PER_DAY * C;
  LoneBasin lone(LinearChannel("LIN", C, W, S0), dx, (1.0 - 2.0 * X) * S0 * W * dx);
  lone.Initialize(2.0, 0.0);
  const double D = 2.0 * K * (1.0 - X) + K;
  const double c1 = (K - 2.0 * K * X) / D, c2 = (K + 2.0 * K * X) / D, c3 = (2.0 * K * (1.0 - X) - K) / D;
  double O = 2.0;
  const double I_old = 2.0, I_new = 6.0;
  for (int s = 0; s < 4; s++) {
    const double Ia = I_old + 0.25 * s * (I_new - I_old), Ib = I_old + 0.25 * (s + 1) * (I_new - I_old);
    O = c1 * Ib + c2 * Ia + c3 * O;
  }
  EXPECT_NEAR(lone.Step(I_new, 0.0), O, 1e-12);
}

TEST_F(InChannelRoutingTest, PlugFlowSplitsAPulseBetweenTwoSteps) {
  RoutingOptions(ROUTE_PLUG_FLOW);
  LoneBasin lone(LinearChannel("LIN", C, W, S0), 2.5 * SEC_PER_DAY * C, 5.0);  // 2.5 days of travel
  lone.Initialize(0.0, 0.0);
  ASSERT_EQ(lone.basin->GetInflowHistorySize(), 5);
  const double expected[6] = {0.0, 0.0, 0.5, 0.5, 0.0, 0.0};
  for (int n = 0; n < 6; n++) {
    SCOPED_TRACE(n);
    EXPECT_DOUBLE_EQ(lone.Step(n == 0 ? 1.0 : 0.0, 0.0), expected[n]);
  }
}

// The travel time of a wave through the reach follows the inverse Gaussian
// distribution of the advection-dispersion equation.
TEST_F(InChannelRoutingTest, DiffusiveWaveAgainstTheInverseGaussian) {
  RoutingOptions(ROUTE_DIFFUSIVE_WAVE);
  const double L = 1.5 * SEC_PER_DAY * C;  // m: 1.5 d of travel
  LoneBasin lone(LinearChannel("LIN", C, W, S0), L, 5.0);
  lone.Initialize(0.0, 0.0);
  // On the linear channel the depth is Q / (c W), so D = c W / (2 S0).
  const double v = C * SEC_PER_DAY, D = C * W / (2.0 * S0) * SEC_PER_DAY;  // m/d, m2/d
  auto F = [&](double t) {
    if (t <= 0.0) { return 0.0; }
    const double s = std::sqrt(4.0 * D * t);
    return 0.5 * std::erfc((L - v * t) / s) + 0.5 * std::exp(v * L / D) * std::erfc((L + v * t) / s);
  };
  const int n = lone.basin->GetInflowHistorySize();
  ASSERT_EQ(n, 5);
  std::vector<double> w(n, 0.0);
  double sum = 0.0;
  for (int j = 1; j < n - 1; j++) {  // the last step is cut off
    w[j] = F(j) - F(j - 1);
    sum += w[j];
  }
  for (int j = 0; j < n; j++) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(lone.basin->GetRoutingHydrograph()[j], w[j] / sum, 1e-12);
    EXPECT_NEAR(lone.Step(j == 0 ? 1.0 : 0.0, 0.0), w[j] / sum, 1e-12) << "a pulse leaves by the hydrograph";
  }
}

// Steady inflow I with steady lateral inflow L settles at I + L with constant
// storage, by every method, with and without a reservoir at its steady stage.
TEST_F(InChannelRoutingTest, SteadyInflowSettlesAtInflowPlusLateralInflow) {
  const double I = 10.0;
  for (routing_method method : ALL_METHODS) {
    for (bool reservoir : {false, true}) {
      for (double L : {2.0, 0.0}) {
        SCOPED_TRACE(testing::Message() << "method " << method << (reservoir ? " with" : " without")
                                        << " a reservoir, L = " << L);
        RoutingOptions(method);
        LoneBasin lone(LinearChannel("LIN", C, W, S0), REACH, QREF);
        if (reservoir) {
          lone.basin->AddReservoir(new CReservoir("R", 1, RESROUTE_STANDARD, 1000.0, 1.0, 10.0, 1.0, 1000.0, 0.0));
          lone.basin->SetReservoirFlow(I + L);
        } else {
          const double dry = 0.0;  // the reach starts empty-handed
          lone.basin->SetQoutArray(1, &dry, dry);
        }
        lone.Initialize(I, L);
        double before = 0.0;
        for (int n = 0; n < 400; n++) {
          if (n == 350) { before = lone.Storage(); }
          lone.Step(I, L);
        }
        EXPECT_NEAR(lone.basin->GetOutflowRate(), I + L, 1e-9);
        EXPECT_NEAR(lone.Storage(), before, 1e-9 * std::fabs(before)) << "the storage stays";
      }
    }
  }
}

// What enters (lateral and upstream inflow) equals what leaves (outflow,
// evaporation, extraction) plus the change of storage, step by step, for
// random inflows.
TEST_F(InChannelRoutingTest, RoutingConservesWaterForRandomInflows) {
  const int nSteps = 120;
  for (routing_method method : ALL_METHODS) {
    for (catchment_route_method catchment : {ROUTE_DUMP, ROUTE_TRI_CONVOLUTION, ROUTE_RESERVOIR_SERIES}) {
      for (bool reservoir : {false, true}) {
        SCOPED_TRACE(testing::Message() << "method " << method << ", catchment " << catchment
                                        << (reservoir ? " with" : " without") << " a reservoir");
        RoutingOptions(method, catchment, 0.5);
        ::Options.duration = nSteps * 0.5;
        std::mt19937 rnd(1234u + method * 10 + catchment);
        std::uniform_real_distribution<double> flow(0.0, 40.0);
        LoneBasin lone(LinearChannel("LIN", C, W, S0), REACH, QREF, 2);
        lone.basin->SetBasinProperties("TIME_CONC", 2.0);
        lone.basin->SetBasinProperties("TIME_TO_PEAK", 0.5);
        lone.basin->SetBasinProperties("RES_CONSTANT", 0.7);
        lone.basin->SetBasinProperties("NUM_RESERVOIRS", 2);
        double g_slope = 0.0;  // m3/m: the reservoir's Newton works on stage
        if (reservoir) {
          CReservoir *pRes = new CReservoir("R", 1, RESROUTE_STANDARD, 2.0e5, 1.2, 5.0, 1.5, 4.0e4, 0.5);
          force_struct F;
          F.OW_PET = 5.0;
          lone.HRU(1).UpdateForcingFunctions(F);
          pRes->SetHRU(&lone.HRU(1));
          std::vector<double> extraction(nSteps);
          for (double &e : extraction) { e = 0.1 * flow(rnd); }
          extraction[7] = BLANK_DATA;
          pRes->AddExtractionTimeSeries(new CTimeSeries("EXTRACTION", "1", "", ::Options.julian_start_day,
                                                        ::Options.julian_start_year, 0.5, extraction, true));
          lone.basin->AddReservoir(pRes);
          lone.basin->SetReservoirStage(2.0);
          g_slope = 2.0e5 * 1.2 * std::pow(20.0, 0.2) + (5.0 * 1.5 * std::sqrt(20.0)) * 0.25 * SEC_PER_DAY;
        }
        double I_prev = 5.0;
        lone.Initialize(I_prev, 3.0);
        const double S0_total = lone.Storage();
        double in = 0.0, out = 0.0, throughput = 0.0;
        for (int n = 0; n < nSteps; n++) {
          const double I = flow(rnd), L = flow(rnd);
          lone.Step(I, L);
          const double step = 0.5 * SEC_PER_DAY;
          in += L * step + 0.5 * (I_prev + I) * step;
          out += lone.basin->GetIntegratedOutflow(0.5) + lone.basin->GetReservoirLosses();
          throughput += (L + I) * step;
          I_prev = I;
        }
        const double tolerance = 1e-12 * throughput + nSteps * 1e-4 * g_slope;
        EXPECT_NEAR(lone.Storage() - S0_total, in - out, tolerance);
        if (reservoir) { EXPECT_GT(lone.basin->GetReservoir()->GetStage(), 0.0) << "never dried out"; }
      }
    }
  }
}

// A reach whose section holds water at zero flow: draining it with no inflow
// would need a negative outflow, which is 0 before the lateral inflow.
TEST_F(InChannelRoutingTest, HydrologicRoutingNeverGivesNegativeFlow) {
  RoutingOptions(ROUTE_HYDROLOGIC);
  const double Q[2] = {0.0, 10.0}, s[2] = {0, 1}, w[2] = {5, 5}, a[2] = {100.0, 105.0}, p[2] = {5, 7};
  LoneBasin shallow(new CChannelXSect("SHALLOW", 2, Q, s, w, a, p, 0.001), 1000.0, 5.0);
  const double q0 = 10.0;
  shallow.basin->SetQoutArray(1, &q0, q0);
  shallow.Initialize(0.0, 0.0);
  EXPECT_DOUBLE_EQ(shallow.Step(0.0, 1.5), 1.5);
}

}  // namespace
