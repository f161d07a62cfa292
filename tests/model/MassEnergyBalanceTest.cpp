// The solver: its three methods against exact results, the booking of every
// connection, lateral flow, routing, aggregation, cascades and its stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "processes/Flush.h"
#include "properties/LandUseClass.h"
#include "properties/SoilProfile.h"
#include "routing/SubBasin.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

namespace {

// A rate that grows with time, a + b x t (mm/d), whatever the stores hold.
class CmvRampTest : public CHydroProcessABC {
 public:
  CmvRampTest(int from, int to, double a, double b) : CHydroProcessABC(BASEFLOW, from, to), _a(a), _b(b) {}
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &tt,
                        double *rates) const override {
    rates[0] = _a + _b * tt.model_time;
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}

 private:
  double _a;  // mm/d
  double _b;  // mm/d2
};

// A constant rate (mm/d) held to what its source holds by its constraints.
class CmvLimitedTest : public CHydroProcessABC {
 public:
  CmvLimitedTest(int from, int to, double rate) : CHydroProcessABC(BASEFLOW, from, to), _rate(rate) {}
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *rates) const override {
    rates[0] = _rate;
  }
  void ApplyConstraints(const double *S, const CHydroUnit *, const optStruct &Options, const time_struct &,
                        double *rates) const override {
    rates[0] = std::min(rates[0], std::max(S[iFrom[0]], 0.0) / Options.timestep);
  }

 private:
  double _rate;  // mm/d
};

// Counts its constraint calls; declares itself unconstrained when asked.
class CmvConstraintCounter : public CHydroProcessABC {
 public:
  CmvConstraintCounter(int from, int to, bool unconstrained) : CHydroProcessABC(BASEFLOW, from, to) {
    if (unconstrained) {
      DeclareUnconstrained();
    }
  }
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *rates) const override {
    rates[0] = 1.0;
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {
    calls++;
  }
  mutable int calls = 0;
};

// Adds 1 and 10 to the first two debug slots at every call, so a later
// process sees how many calls went before it since the slots were cleared.
class CmvDebugWriter : public CHydroProcessABC {
 public:
  CmvDebugWriter(int from, int to) : CHydroProcessABC(BASEFLOW, from, to) {
    if (from == to) { DeclareInPlace(0); }  // moves nothing
  }
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {
    g_debug_vars[0] += 1.0;
    g_debug_vars[1] += 10.0;
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
};

// Records slots 0, 1 and 4 at every call.
class CmvDebugReader : public CHydroProcessABC {
 public:
  CmvDebugReader(int from, int to) : CHydroProcessABC(BASEFLOW, from, to) {
    if (from == to) { DeclareInPlace(0); }  // moves nothing
  }
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {
    seen.push_back({g_debug_vars[0], g_debug_vars[1], g_debug_vars[4]});
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
  mutable std::vector<std::vector<double>> seen;
};

// A constant rate (mm/d) from model time t0 (d) on, none before it.
class CmvFromTimeTest : public CHydroProcessABC {
 public:
  CmvFromTimeTest(int from, int to, double rate, double t0)
      : CHydroProcessABC(BASEFLOW, from, to), _rate(rate), _t0(t0) {
    DeclareUnconstrained();
  }
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &tt,
                        double *rates) const override {
    rates[0] = tt.model_time >= _t0 ? _rate : 0.0;
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}

 private:
  double _rate;  // mm/d
  double _t0;    // d
};

int SV(const CModel &m, sv_type type, int layer = -1) { return m.GetStateVarIndex(type, layer); }

double Value(const CModel &m, int k, sv_type type, int layer = -1) {
  return m.GetHydroUnit(k)->GetStateVarValue(SV(m, type, layer));
}

// ---------------------------------------------------------------------------
// the three methods against the exact results of a linear reservoir

struct ReservoirCase {
  numerical_method method;
  double convergence;
  double max_iterations;
  double k;   // 1/d
  double dt;  // d
  int steps;
  int parallel;  // connections the drainage is spread over
  const char *label;
};

double EulerResult(double S0, double k, double dt, int n) { return S0 * std::pow(1.0 - k * dt, n); }
double TrapezoidResult(double S0, double k, double dt, int n) {
  return S0 * std::pow((1.0 - 0.5 * k * dt) / (1.0 + 0.5 * k * dt), n);
}
// A fixed number of iterations of S = S0 - dt (k S0 + k P) / 2 per step, P
// the previous iteration's estimate, the first one S0.
double IteratedResult(double S0, double k, double dt, int n, int iterations) {
  double S = S0;
  for (int step = 0; step < n; step++) {
    double P = S;
    double next = S;
    for (int m = 0; m < iterations; m++) {
      next = S - dt * 0.5 * (k * S + k * P);
      P = next;
    }
    S = next;
  }
  return S;
}

TEST(MassEnergyBalanceTest, MethodsMatchTheLinearReservoir) {
  const ReservoirCase cases[] = {
      {EULER, 0.01, 30, 0.1, 1.0, 10, 1, "euler, daily"},
      {EULER, 0.01, 30, 0.3, 0.5, 12, 1, "euler, half-day steps"},
      {ORDERED_SERIES, 0.01, 30, 0.3, 0.5, 12, 1, "ordered series, one process"},
      {ITER_HEUN, 1e-15, 500, 0.1, 1.0, 10, 1, "heun converged, daily"},
      {ITER_HEUN, 1e-15, 500, 0.4, 0.25, 16, 1, "heun converged, quarter-day steps"},
      {ITER_HEUN, 1e-15, 500, 0.2, 1.0, 8, 40, "heun converged, 40 connections, more than (state vars)^2"},
      {ITER_HEUN, 1e-15, 1, 0.2, 1.0, 8, 1, "heun with one iteration is euler"},
      {ITER_HEUN, 1e-15, 2, 0.2, 1.0, 8, 1, "heun stopped after two iterations"},
      {ITER_HEUN, 1e-15, 3, 0.2, 1.0, 8, 1, "heun stopped after three iterations"},
  };
  for (const ReservoirCase &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    const double S0 = 100.0;
    ModelBuilder b;
    b.Method(c.method).Timestep(c.dt).Duration(c.dt * c.steps).SoilLayers(2);
    Options.convergence_criterion = c.convergence;
    Options.max_iterations = c.max_iterations;
    const ReservoirCase row = c;
    b.Process([row](CModel &m) -> CHydroProcessABC * {
      if (row.parallel == 1) {
        return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 1), row.k);
      }
      return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 1), row.k, row.parallel);
    });
    b.SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, S0).Gauge("G");
    CModel *m = b.BuildInitialized();
    ASSERT_NE(m, nullptr);

    RunSteps(m, c.steps);

    double expected = EulerResult(S0, c.k, c.dt, c.steps);
    if (c.method == ITER_HEUN && c.max_iterations > 3) {
      expected = TrapezoidResult(S0, c.k, c.dt, c.steps);
    } else if (c.method == ITER_HEUN) {
      expected = IteratedResult(S0, c.k, c.dt, c.steps, static_cast<int>(c.max_iterations));
    }
    EXPECT_NEAR(Value(*m, 0, SOIL, 0), expected, 1e-10);
    EXPECT_NEAR(Value(*m, 0, SOIL, 1), S0 - expected, 1e-10);
    double booked = 0.0;
    for (int q = 0; q < c.parallel; q++) {
      booked += m->aCumulativeBal[0][q];
    }
    EXPECT_NEAR(booked, S0 - expected, 1e-10);
  }
}

// Two processes draining one store in one step: in series the second sees
// the store the first left; under Euler both see the start of the step.
TEST(MassEnergyBalanceTest, OrderedSeriesAgainstEulerForTwoDrains) {
  struct Case {
    numerical_method method;
    double second_moved;  // mm
    const char *label;
  };
  const double S0 = 100.0, k1 = 0.2, k2 = 0.5;
  const Case cases[] = {
      {EULER, k2 * S0, "euler: both see the start value"},
      {ORDERED_SERIES, k2 * (S0 - k1 * S0), "ordered series: the second sees the first's result"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Method(c.method).Duration(1.0).SoilLayers(3);
    b.Process([=](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 1), k1); });
    b.Process([=](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 2), k2); });
    b.SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, S0).Gauge("G");
    CModel *m = b.BuildInitialized();

    RunSteps(m, 1);

    EXPECT_DOUBLE_EQ(m->aFlowBal[0][0], k1 * S0);
    EXPECT_DOUBLE_EQ(m->aFlowBal[0][1], c.second_moved);
    EXPECT_DOUBLE_EQ(Value(*m, 0, SOIL, 1), k1 * S0);
    EXPECT_DOUBLE_EQ(Value(*m, 0, SOIL, 2), c.second_moved);
    EXPECT_DOUBLE_EQ(Value(*m, 0, SOIL, 0), S0 - k1 * S0 - c.second_moved);
  }
}

// Under ITER_HEUN the end-of-step rates see the end-of-step time, except out
// of ATMOS_PRECIP, which always moves the rate of the start of the step.
TEST(MassEnergyBalanceTest, HeunUsesEndTimeAndKeepsPrecipitationAtItsStartRate) {
  struct Case {
    sv_type source;
    double moved_in_second_step;  // mm, with a = 2, b = 1, dt = 1: the step from t = 1 to 2
    const char *label;
  };
  const Case cases[] = {
      {PONDED_WATER, 0.5 * ((2.0 + 1.0) + (2.0 + 2.0)), "ponded water: the trapezoid of start and end rates"},
      {ATMOS_PRECIP, 2.0 + 1.0, "atmospheric precipitation: the start rate"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Method(ITER_HEUN).Duration(2.0);
    const sv_type source = c.source;
    b.Process([=](CModel &m) { return new CmvRampTest(SV(m, source), SV(m, SOIL, 0), 2.0, 1.0); });
    b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
    CModel *m = b.BuildInitialized();

    RunSteps(m, 2);

    EXPECT_DOUBLE_EQ(m->aFlowBal[0][0], c.moved_in_second_step);
    EXPECT_DOUBLE_EQ(m->GetFlux(0, SV(*m, source), SV(*m, SOIL, 0), Options), c.moved_in_second_step);
  }
}

// ---------------------------------------------------------------------------
// lateral flow and routing

TEST(MassEnergyBalanceTest, SurfaceWaterLeavesAsLateralInflowAndIsRoutedDownstream) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(1.0);
  b.Process([](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 1), 0.0); });
  // The outlet is registered first, so the routing order is not the list order.
  b.SubBasin(1, -1).SubBasin(2, 1).SubBasin(3, -1);
  b.HRU(1, 2, 2.0).State(SURFACE_WATER, -1, 5.0);
  b.HRU(2, 1, 1.0).State(SURFACE_WATER, -1, 3.0);
  b.HRU(3, 3, 4.0).State(SOIL, 0, 7.0);
  b.Gauge("G");
  CModel *m = b.BuildInitialized();

  RunSteps(m, 1);

  EXPECT_DOUBLE_EQ(m->GetSubBasinByID(2)->GetOutflowRate(), 10000.0 / 86400.0);
  EXPECT_DOUBLE_EQ(m->GetSubBasinByID(1)->GetOutflowRate(), (10000.0 + 3000.0) / 86400.0);
  EXPECT_DOUBLE_EQ(m->GetSubBasinByID(3)->GetOutflowRate(), 0.0);
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(Value(*m, k, SURFACE_WATER), 0.0) << "HRU " << k;
  }
  EXPECT_EQ(Value(*m, 2, SOIL, 0), 7.0);
}

TEST(MassEnergyBalanceTest, AggregatingGroupTakesTheAreaWeightedMean) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(1.0);
  b.Process([](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 1), SV(m, SOIL, 1), 0.0); });
  b.SubBasin(1, -1);
  b.HRU(1, 1, 1.0).State(SOIL, 0, 10.0).State(SOIL, 1, 10.0);
  b.HRU(2, 1, 3.0).State(SOIL, 0, 20.0).State(SOIL, 1, 20.0);
  b.HRU(3, 1, 5.0).State(SOIL, 0, 40.0);
  b.HRUGroup("Pair", {1, 2}).Gauge("G");
  CModel *m = b.Build();
  m->SetAggregatedVariable(SOIL, 0, "Pair");
  m->Initialize(Options);

  RunSteps(m, 1);

  EXPECT_DOUBLE_EQ(Value(*m, 0, SOIL, 0), 17.5);
  EXPECT_DOUBLE_EQ(Value(*m, 1, SOIL, 0), 17.5);
  EXPECT_DOUBLE_EQ(Value(*m, 2, SOIL, 0), 40.0);
  EXPECT_DOUBLE_EQ(Value(*m, 0, SOIL, 1), 10.0) << "a store the group does not aggregate";
  EXPECT_DOUBLE_EQ(Value(*m, 1, SOIL, 1), 20.0);
}

// ---------------------------------------------------------------------------
// booking and fluxes

class TwoWayFluxTest : public ::testing::Test {
 protected:
  // A -> B at 3 mm/d and B -> A at 1 mm/d over one half-day step.
  void SetUp() override {
    b.Method(EULER).Timestep(0.5).Duration(0.5);
    b.Process([](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 1), 0.1); });
    b.Process([](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 1), SV(m, SOIL, 0), 0.1); });
    b.SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, 30.0).State(SOIL, 1, 10.0).Gauge("G");
    m = b.BuildInitialized();
    A = SV(*m, SOIL, 0);
    B = SV(*m, SOIL, 1);
    RunSteps(m, 1);
  }
  ScopedOutputDir dir;
  ModelBuilder b;
  CModel *m = nullptr;
  int A = -1, B = -1;
};

TEST_F(TwoWayFluxTest, NetFluxBetweenTwoStores) {
  EXPECT_DOUBLE_EQ(m->GetFlux(0, A, B, Options), 2.0);
  EXPECT_DOUBLE_EQ(m->GetFlux(0, B, A, Options), -2.0);
  EXPECT_EQ(m->GetFlux(0, A, A, Options), 0.0);
  EXPECT_EQ(m->GetFlux(0, A, SV(*m, SURFACE_WATER), Options), 0.0);
  EXPECT_DOUBLE_EQ(m->GetFlux(0, 0, Options), 3.0);
  EXPECT_DOUBLE_EQ(m->GetFlux(0, 1, Options), 1.0);
  EXPECT_DOUBLE_EQ(m->aCumulativeBal[0][0], 1.5);
  EXPECT_DOUBLE_EQ(m->aCumulativeBal[0][1], 0.5);
}

TEST(MassEnergyBalanceTest, CumulativeBalanceSumsAndFlowBalanceKeepsTheLastStep) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Method(EULER).Duration(3.0);
  b.Process([](CModel &m) { return new CmvRampTest(SV(m, PONDED_WATER), SV(m, SOIL, 0), 1.0, 2.0); });
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.BuildInitialized();

  RunSteps(m, 3);

  EXPECT_DOUBLE_EQ(m->aCumulativeBal[0][0], 1.0 + 3.0 + 5.0);
  EXPECT_DOUBLE_EQ(m->aFlowBal[0][0], 5.0);
}

// A process that a condition excludes books nothing in that HRU, but its
// columns still count, so the next process books in its own column. HRU 1 is
// a lake (both processes, k = 0.1 and 0.5), HRU 2 standard (the second only).
TEST(MassEnergyBalanceTest, ExcludedProcessBooksNothingButAdvancesTheColumn) {
  struct Case {
    numerical_method method;
    double lake_first, lake_second;  // mm moved in the lake HRU
    double standard_second;          // mm moved in the standard HRU
    const char *label;
  };
  // Under ITER_HEUN (converged) a store drained at k ends at (1 - k/2)/(1 + k/2) of its start.
  const double heun_lake = 100.0 - 100.0 * 0.7 / 1.3;
  const Case cases[] = {
      {EULER, 10.0, 50.0, 50.0, "euler"},
      {ORDERED_SERIES, 10.0, 45.0, 50.0, "ordered series"},
      {ITER_HEUN, heun_lake / 6.0, heun_lake * 5.0 / 6.0, 100.0 - 100.0 * 0.75 / 1.25, "heun"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Method(c.method).Duration(1.0).SoilLayers(3);
    Options.convergence_criterion = 1e-14;
    Options.max_iterations = 500;
    b.Process([](CModel &m) {
      CHydroProcessABC *p = new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 1), 0.1);
      p->AddCondition(BASIS_HRU_TYPE, COMPARE_IS, "LAKE");
      return p;
    });
    b.Process([](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 2), 0.5); });
    b.SubBasin(1, -1);
    b.HRU(1, 1, 1.0, HRU_LAKE).State(SOIL, 0, 100.0);
    b.HRU(2, 1, 1.0).State(SOIL, 0, 100.0);
    b.Gauge("G");
    CModel *m = b.BuildInitialized();

    RunSteps(m, 1);

    EXPECT_NEAR(m->aFlowBal[0][0], c.lake_first, 1e-9);
    EXPECT_NEAR(m->aFlowBal[0][1], c.lake_second, 1e-9);
    EXPECT_EQ(m->aFlowBal[1][0], 0.0);
    EXPECT_EQ(m->aCumulativeBal[1][0], 0.0);
    EXPECT_NEAR(m->aFlowBal[1][1], c.standard_second, 1e-9);
    EXPECT_EQ(Value(*m, 1, SOIL, 1), 0.0);
    EXPECT_NEAR(Value(*m, 1, SOIL, 0), 100.0 - c.standard_second, 1e-9);
    EXPECT_NEAR(Value(*m, 1, SOIL, 2), c.standard_second, 1e-9);
  }
}

TEST(MassEnergyBalanceTest, ConnectionOntoItselfChangesThatStoreAlone) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(1.0);
  b.Process([](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 0), -0.25); });
  b.SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, 40.0).State(SOIL, 1, 5.0).Gauge("G");
  CModel *m = b.BuildInitialized();

  RunSteps(m, 1);

  EXPECT_DOUBLE_EQ(Value(*m, 0, SOIL, 0), 30.0);
  EXPECT_DOUBLE_EQ(Value(*m, 0, SOIL, 1), 5.0);
  EXPECT_DOUBLE_EQ(m->aFlowBal[0][0], -10.0);
  EXPECT_EQ(m->GetFlux(0, SV(*m, SOIL, 0), SV(*m, SOIL, 0), Options), 0.0);
}

// ---------------------------------------------------------------------------
// cascades

// A flush from ponded water into SOIL[0] cascading on to SOIL[1] and then
// GROUNDWATER: each layer fills to its room, the rest goes on, and every
// amount leaves the ponded store that held it.
TEST(MassEnergyBalanceTest, CascadeFillsEachCompartmentToItsRoom) {
  struct Case {
    double ponded;                     // mm flushed
    double gain0, gain1, groundwater;  // mm gained
    const char *label;
  };
  // SOIL[0] starts with a room of 10 mm, SOIL[1] with 30 mm.
  const Case cases[] = {
      {5.0, 5.0, 0.0, 0.0, "within the first room"},
      {25.0, 10.0, 15.0, 0.0, "into the second room"},
      {100.0, 10.0, 30.0, 60.0, "beyond both rooms"},
  };
  for (numerical_method method : {EULER, ORDERED_SERIES}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.label) + (method == EULER ? ", euler" : ", ordered series"));
      ScopedOutputDir dir;
      ModelBuilder b;
      b.Method(method).Duration(1.0).SoilLayers(2).StateVariable(GROUNDWATER, 0);
      b.Process([](CModel &m) {
        CHydroProcessABC *p = new CmvFlush(SV(m, PONDED_WATER), SV(m, SOIL, 0));
        const int chain[] = {SV(m, SOIL, 0), SV(m, SOIL, 1), SV(m, GROUNDWATER, 0)};
        p->AddCascade(chain, 3);
        return p;
      });
      b.SubBasin(1, -1).HRU(1, 1, 1.0).State(PONDED_WATER, -1, c.ponded).Gauge("G");
      CModel *m = b.BuildInitialized();
      CHydroUnit *pHRU = m->GetHydroUnit(0);
      const double cap0 = pHRU->GetStateVarMax(SV(*m, SOIL, 0), pHRU->GetStateVarArray(), Options);
      const double cap1 = pHRU->GetStateVarMax(SV(*m, SOIL, 1), pHRU->GetStateVarArray(), Options);
      ASSERT_GT(cap0, 10.0);
      ASSERT_GT(cap1, 30.0);
      pHRU->SetStateVarValue(SV(*m, SOIL, 0), cap0 - 10.0);
      pHRU->SetStateVarValue(SV(*m, SOIL, 1), cap1 - 30.0);

      RunSteps(m, 1);

      EXPECT_NEAR(Value(*m, 0, PONDED_WATER), 0.0, 1e-12);
      EXPECT_NEAR(Value(*m, 0, SOIL, 0), cap0 - 10.0 + c.gain0, 1e-12);
      EXPECT_NEAR(Value(*m, 0, SOIL, 1), cap1 - 30.0 + c.gain1, 1e-12);
      EXPECT_NEAR(Value(*m, 0, GROUNDWATER, 0), c.groundwater, 1e-12);
      const int pond = SV(*m, PONDED_WATER);
      EXPECT_NEAR(m->GetFlux(0, pond, SV(*m, SOIL, 0), Options), c.gain0, 1e-12);
      EXPECT_NEAR(m->GetFlux(0, pond, SV(*m, SOIL, 1), Options), c.gain1, 1e-12);
      EXPECT_NEAR(m->GetFlux(0, pond, SV(*m, GROUNDWATER, 0), Options), c.groundwater, 1e-12);
    }
  }
}

// The cascade divides what the process moves; it never makes the process
// take more than its source holds, and under ITER_HEUN it divides the rate of
// the step, so each store still fills to its room before the next gets water.
TEST(MassEnergyBalanceTest, CascadeDividesTheStepsRateWithinTheSource) {
  struct Case {
    bool limited;  // a constant 50 mm/d held to its source; else a flush
    double ponded;
    numerical_method method;
    double source, gain0, gain1;  // mm at the end of the step
    const char *label;
  };
  // SOIL[0] has a room of 10 mm.
  const Case cases[] = {
      {true, 30.0, EULER, 0.0, 10.0, 20.0, "held to the source, euler"},
      {true, 30.0, ORDERED_SERIES, 0.0, 10.0, 20.0, "held to the source, ordered series"},
      {true, 30.0, ITER_HEUN, 0.0, 10.0, 20.0, "held to the source, heun"},
      {false, 50.0, EULER, 0.0, 10.0, 40.0, "flush, euler"},
      {false, 50.0, ORDERED_SERIES, 0.0, 10.0, 40.0, "flush, ordered series"},
      // The trapezoid of 50 and s at the end leaves s = 50 / 3; the store fills first.
      {false, 50.0, ITER_HEUN, 50.0 / 3.0, 10.0, 50.0 - 10.0 - 50.0 / 3.0, "flush, heun"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Method(c.method).Duration(1.0).SoilLayers(2);
    Options.convergence_criterion = 1e-14;
    Options.max_iterations = 500;
    const bool limited = c.limited;
    b.Process([limited](CModel &m) {
      CHydroProcessABC *p = limited ? static_cast<CHydroProcessABC *>(new CmvLimitedTest(SV(m, PONDED_WATER),
                                                                                         SV(m, SOIL, 0), 50.0))
                                    : new CmvFlush(SV(m, PONDED_WATER), SV(m, SOIL, 0));
      const int chain[] = {SV(m, SOIL, 0), SV(m, SOIL, 1)};
      p->AddCascade(chain, 2);
      return p;
    });
    b.SubBasin(1, -1).HRU(1, 1, 1.0).State(PONDED_WATER, -1, c.ponded).Gauge("G");
    CModel *m = b.BuildInitialized();
    CHydroUnit *pHRU = m->GetHydroUnit(0);
    const double cap0 = pHRU->GetStateVarMax(SV(*m, SOIL, 0), pHRU->GetStateVarArray(), Options);
    pHRU->SetStateVarValue(SV(*m, SOIL, 0), cap0 - 10.0);

    RunSteps(m, 1);

    EXPECT_NEAR(Value(*m, 0, PONDED_WATER), c.source, 1e-9);
    EXPECT_NEAR(Value(*m, 0, SOIL, 0), cap0 - 10.0 + c.gain0, 1e-9);
    EXPECT_NEAR(Value(*m, 0, SOIL, 1), c.gain1, 1e-9);
    EXPECT_NEAR(m->aFlowBal[0][0], c.gain0, 1e-9);
    EXPECT_NEAR(m->aFlowBal[0][1], c.gain1, 1e-9);
  }
}

// A class that declares its constraints empty is never asked for them; any
// other is asked at every application (twice per iteration under ITER_HEUN).
TEST(MassEnergyBalanceTest, ConstraintsAreSkippedOnlyWhereTheClassSaysSo) {
  for (numerical_method method : {EULER, ORDERED_SERIES, ITER_HEUN}) {
    SCOPED_TRACE(method);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Method(method).Duration(1.0);
    Options.max_iterations = 1;
    CmvConstraintCounter *constrained = nullptr, *unconstrained = nullptr;
    b.Process([&](CModel &m) {
      return constrained = new CmvConstraintCounter(SV(m, SOIL, 0), SV(m, SOIL, 1), false);
    });
    b.Process([&](CModel &m) {
      return unconstrained = new CmvConstraintCounter(SV(m, SOIL, 0), SV(m, SOIL, 1), true);
    });
    b.SubBasin(1, -1).HRU(1, 1, 1.0).HRU(2, 1, 1.0).Gauge("G");
    CModel *m = b.BuildInitialized();

    RunSteps(m, 1);

    EXPECT_TRUE(constrained->AppliesConstraints());
    EXPECT_EQ(constrained->calls, method == ITER_HEUN ? 4 : 2);
    EXPECT_EQ(unconstrained->calls, 0);
    EXPECT_DOUBLE_EQ(m->aFlowBal[1][1], 1.0) << "the unconstrained process still moves its rate";
  }
}

// Slots 0 and 1 of g_debug_vars start every HRU's pass of the process list
// (every iteration's pass under ITER_HEUN) at 0; slot 4 is left alone.
TEST(MassEnergyBalanceTest, DebugSlotsAreClearedForEveryPassOfTheProcessList) {
  struct Case {
    numerical_method method;
    double writes_before;  // calls of the writer in one pass before the reader's
    const char *label;
  };
  const Case cases[] = {
      {EULER, 1.0, "euler"},
      {ORDERED_SERIES, 1.0, "ordered series"},
      {ITER_HEUN, 2.0, "heun: the writer runs at both ends before the reader"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Method(c.method).Duration(1.0);
    Options.convergence_criterion = 1e-15;
    Options.max_iterations = 4;
    CmvDebugReader *reader = nullptr;
    b.Process([](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 1), 0.5); });
    b.Process([](CModel &m) { return new CmvDebugWriter(SV(m, SOIL, 1), SV(m, SOIL, 1)); });
    b.Process([&](CModel &m) { return reader = new CmvDebugReader(SV(m, SOIL, 1), SV(m, SOIL, 1)); });
    b.SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, 10.0).HRU(2, 1, 1.0).State(SOIL, 0, 20.0).Gauge("G");
    CModel *m = b.BuildInitialized();
    g_debug_vars[0] = 7.0;
    g_debug_vars[1] = 7.0;
    g_debug_vars[4] = 123.0;

    RunSteps(m, 1);

    const size_t passes = c.method == ITER_HEUN ? 2 * 4 * 2 : 2;  // calls of the reader
    EXPECT_EQ(reader->seen.size(), passes);
    for (const std::vector<double> &seen : reader->seen) {
      EXPECT_EQ(seen, (std::vector<double>{c.writes_before, 10.0 * c.writes_before, 123.0}));
    }
    EXPECT_EQ(g_debug_vars[4], 123.0);
    for (double &v : g_debug_vars) {
      v = 0.0;
    }
  }
}

// ---------------------------------------------------------------------------
// work arrays

// The arrays are released after the last step of a run; a second run of
// the same model, here by another method that needs more of them, builds
// them anew.
TEST(MassEnergyBalanceTest, SecondRunRecreatesTheWorkArrays) {
  ScopedOutputDir dir;
  const double S0 = 100.0, k = 0.2;
  const int steps = 24;
  ModelBuilder b;
  b.Method(EULER).Timestep(1.0 / 24.0).Duration(1.0);
  b.Process([=](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 1), k, 30); });
  b.SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, S0).Gauge("G");
  CModel *m = b.BuildInitialized();
  const double dt = Options.timestep;

  RunSteps(m, steps);
  EXPECT_NEAR(Value(*m, 0, SOIL, 0), EulerResult(S0, k, dt, steps), 1e-10);

  m->GetHydroUnit(0)->SetStateVarValue(SV(*m, SOIL, 0), S0);
  m->GetHydroUnit(0)->SetStateVarValue(SV(*m, SOIL, 1), 0.0);
  Options.sol_method = ITER_HEUN;
  Options.convergence_criterion = 1e-15;
  Options.max_iterations = 500;
  RunSteps(m, steps);
  EXPECT_NEAR(Value(*m, 0, SOIL, 0), TrapezoidResult(S0, k, dt, steps), 1e-10);
}

// ---------------------------------------------------------------------------
// stops

class MassEnergyBalanceDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    b.Method(EULER).Duration(1.0);
    b.Process([](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 1), 0.1); });
    b.SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, 10.0).Gauge("G");
  }
  ScopedOutputDir dir;
  ModelBuilder b;
};

TEST_F(MassEnergyBalanceDeathTest, ApplyProcessWithABadProcessIndex) {
  CModel *m = b.BuildInitialized();
  int iFrom[MAX_CONNECTIONS], iTo[MAX_CONNECTIONS], n = 0;
  double rates[MAX_CONNECTIONS];
  time_struct tt;
  const CHydroUnit *pHRU = m->GetHydroUnit(0);
  for (int j : {-1, 1}) {
    SCOPED_TRACE(j);
    EXPECT_STOPS_WITH(dir,
                      m->ApplyProcess(j, pHRU->GetStateVarArray(), pHRU, Options, tt, iFrom, iTo, n, rates),
                      "CModel ApplyProcess::improper index");
  }
}

TEST_F(MassEnergyBalanceDeathTest, BookingOutsideTheBalanceColumns) {
  CModel *m = b.BuildInitialized();
  for (int column : {-1, 1}) {
    SCOPED_TRACE(column);
    EXPECT_STOPS_WITH(dir, m->IncrementBalance(column, 0, 1.0), "CModel::IncrementBalance: bad index");
  }
}

// What holds for the whole run is checked once, before the first rates.
TEST_F(MassEnergyBalanceDeathTest, AModelThatCannotBeSteppedStopsAtTheFirstStep) {
  for (numerical_method method : {EULER, ORDERED_SERIES, ITER_HEUN}) {
    SCOPED_TRACE(method);
    ModelBuilder built;
    built.Method(method).Duration(1.0).Process([](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 1), 0.1); });
    built.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
    CModel *m = built.Build();
    EXPECT_STOPS_WITH(dir, RunSteps(m, 1), "MassEnergyBalance: the model must be initialized first");
    m->Initialize(Options);
    // An HRU added after initialisation is in no table of the run.
    m->AddHRU(new CHydroUnit(m, 2, 1, 1.0, 0, 0.0, 45.0, -80.0, 0.0, 0.0, HRU_STANDARD,
                             CSoilProfile::StringToSoilProfile("BUILT_PROFILE"),
                             m->GetHydroUnit(0)->GetVegetationClass(), nullptr, nullptr,
                             CLandUseClass::StringToLUClass("BUILT_LU")));
    EXPECT_STOPS_WITH(dir, RunSteps(m, 1), "MassEnergyBalance: the model must be initialized first");
  }
}

TEST_F(MassEnergyBalanceDeathTest, FluxOfABadHRU) {
  CModel *m = b.BuildInitialized();
  for (int k : {-1, 1}) {
    SCOPED_TRACE(k);
    EXPECT_STOPS_WITH(dir, m->GetFlux(k, 4, 5, Options), "CModel::GetFlux: bad HRU index");
    EXPECT_STOPS_WITH(dir, m->GetFlux(k, 0, Options), "CModel::GetFlux: bad HRU index");
  }
  EXPECT_STOPS_WITH(dir, m->GetFlux(0, 1, Options), "CModel::GetFlux: bad connection index");
}

// A store, a sub-basin outflow or the water of a store that is not a finite
// number ends the run at the end of the step that made it, naming the time,
// the HRU or sub-basin and the store.
TEST(NotFiniteDeathTest, TheStepThatMakesAValueThatIsNotANumberStopsTheRun) {
  const double nan = std::nan("");
  using Setup = std::function<void(ModelBuilder &)>;
  auto from_time = [](sv_type from, int from_layer, sv_type to, int to_layer, double rate, double t0) {
    return [=](CModel &m) -> CHydroProcessABC * {
      return new CmvFromTimeTest(SV(m, from, from_layer), SV(m, to, to_layer), rate, t0);
    };
  };
  auto linear = [](sv_type from, int from_layer, sv_type to, int to_layer, double k) {
    return [=](CModel &m) -> CHydroProcessABC * {
      return new CmvLinearTest(SV(m, from, from_layer), SV(m, to, to_layer), k);
    };
  };
  struct Case {
    numerical_method method;
    Setup setup;
    int steps;
    std::string what, value;
    double end;  // d, model time at the end of the step that stops
    const char *label;
  };
  const Case cases[] = {
      {EULER, [&](ModelBuilder &b) { b.Process(from_time(SOIL, 0, SOIL, 1, nan, 0.0)); }, 1, "SOIL[0] of HRU 1",
       "nan", 1.0, "a rate that is not a number, EULER"},
      {ORDERED_SERIES, [&](ModelBuilder &b) { b.Process(from_time(SOIL, 0, SOIL, 1, nan, 0.0)); }, 1,
       "SOIL[0] of HRU 1", "nan", 1.0, "a rate that is not a number, ORDERED_SERIES"},
      {ITER_HEUN, [&](ModelBuilder &b) { b.Process(from_time(SOIL, 0, SOIL, 1, nan, 0.0)); }, 1,
       "SOIL[0] of HRU 1", "nan", 1.0, "a rate that is not a number, ITER_HEUN"},
      {ORDERED_SERIES, [&](ModelBuilder &b) { b.Process(from_time(SOIL, 0, SOIL, 1, nan, 2.0)); }, 5,
       "SOIL[0] of HRU 1", "nan", 3.0, "a rate that turns into no number on the third step"},
      {ORDERED_SERIES,
       [&](ModelBuilder &b) {
         b.Process(linear(SOIL, 0, SOIL, 1, 1.0));
         b.HRU(2, 1, 1.0).State(SOIL, 0, 1e308).State(SOIL, 1, 1e308);
       },
       1, "SOIL[1] of HRU 2", "inf", 1.0, "two finite stores that overflow when one drains into the other"},
      {EULER,
       [&](ModelBuilder &b) {
         b.Process(linear(SOIL, 0, SURFACE_WATER, -1, 1e307));  // 1e308 mm in HRU 1, more than any in HRU 2
         b.HRU(2, 1, 1.0).State(SOIL, 0, 100.0);
       },
       1, "SURFACE_WATER of HRU 2", "inf", 1.0, "surface water, emptied into the sub-basin, is checked first"},
      {ORDERED_SERIES,
       [&](ModelBuilder &b) {
         b.Process(linear(SOIL, 0, SOIL, 1, 0.0));
         b.HRU(2, 1, 1.0).State(SURFACE_WATER, -1, 1e308);
       },
       1, "the lateral inflow volume of sub-basin 1", "inf", 1.0,
       "a finite depth of surface water whose volume overflows"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Method(c.method).Duration(10.0).SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, 10.0).Gauge("G");
    c.setup(b);
    CModel *m = b.BuildInitialized();
    time_struct end;
    JulianConvert(c.end, Options.julian_start_day, Options.julian_start_year, end);
    EXPECT_STOPS_WITH(dir, RunSteps(m, c.steps),
                      "MassEnergyBalance: " + c.what + " is not a finite number (" + c.value + ") at " +
                          end.date_string + " " + DecDaysToHours(end.julian_day) + ", the end of the step");
  }
}

// The largest numbers either side of zero, and the smallest, are numbers: the run goes on.
TEST(NotFiniteTest, TheLargestAndSmallestFiniteStoresRunOn) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.SoilLayers(4).Process([](CModel &m) { return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 1), 0.0); });
  const double values[4] = {DBL_MAX, -DBL_MAX, DBL_TRUE_MIN, -0.0};
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  for (int layer = 0; layer < 4; layer++) { b.State(SOIL, layer, values[layer]); }
  CModel *m = b.BuildInitialized();
  RunSteps(m, 2);
  for (int layer = 0; layer < 4; layer++) { EXPECT_EQ(Value(*m, 0, SOIL, layer), values[layer]) << layer; }
}

TEST(SolverLimitsDeathTest, MoreConnectionsThanAProcessMayHave) {
  for (numerical_method method : {EULER, ORDERED_SERIES, ITER_HEUN}) {
    SCOPED_TRACE(method);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Method(method).Duration(1.0);
    b.Process([](CModel &m) {
      return new CmvLinearTest(SV(m, SOIL, 0), SV(m, SOIL, 1), 0.1, MAX_CONNECTIONS + 1);
    });
    b.SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, 10.0).Gauge("G");
    CModel *m = b.BuildInitialized();
    EXPECT_STOPS_WITH(dir, RunSteps(m, 1),
                      "MassEnergyBalance:: Maximum number of connections exceeded. Please contact author.");
  }
}

}  // namespace
