#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/StateVariables.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"
#include "routing/Reservoir.h"
#include "routing/RoutingFixtures.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

namespace {

CHydroProcessABC *SoilToSurface(CModel &m) {
  return new CmvLinearTest(m.GetStateVarIndex(SOIL, 0), m.GetStateVarIndex(SURFACE_WATER), 0.2);
}

// Sub-basins by (ID, downstream ID) in declaration order, one HRU of 1 km2 each.
CModel *Network(ModelBuilder &b, const std::vector<std::pair<long, long>> &basins) {
  for (const auto &basin : basins) { b.SubBasin(basin.first, basin.second).HRU(basin.first, basin.first, 1.0); }
  b.Gauge("G").Process(SoilToSurface);
  return b.BuildInitialized();
}

// Orders are the hops to an outlet; the routing order takes the highest
// order first and, within an order, the declaration order.
void ExpectNetwork(const CModel &m, const std::vector<int> &down) {
  const int n = static_cast<int>(down.size());
  std::vector<int> order(n, 0);
  for (int p = 0; p < n; p++) {
    for (int q = down[p]; q != -1; q = down[q]) { order[p]++; }
  }
  std::vector<int> expected(n);
  std::iota(expected.begin(), expected.end(), 0);
  std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return order[a] > order[b]; });
  std::vector<int> routed(n), place(n);
  for (int k = 0; k < n; k++) {
    routed[k] = m.GetOrderedSubBasinIndex(k);
    place[routed[k]] = k;
  }
  EXPECT_EQ(routed, expected);
  for (int p = 0; p < n; p++) {
    EXPECT_EQ(m.GetDownstreamBasin(p), down[p]) << "sub-basin " << p;
    EXPECT_EQ(m.GetBasinOrder(p), order[p]) << "sub-basin " << p;
    if (down[p] != -1) { EXPECT_LT(place[p], place[down[p]]) << "routed before the one it drains into"; }
  }
}

class RoutingNetworkTest : public ::testing::Test {
 protected:
  ScopedOutputDir dir;
};

TEST_F(RoutingNetworkTest, RandomTreesInRandomDeclarationOrder) {
  std::mt19937 rnd(20240611u);
  for (int trial = 0; trial < 25; trial++) {
    SCOPED_TRACE(trial);
    const int n = std::uniform_int_distribution<int>(1, 40)(rnd);
    // Position p drains into a later position or is an outlet.
    std::vector<int> down(n, -1);
    for (int p = 0; p + 1 < n; p++) {
      if (std::uniform_real_distribution<double>(0, 1)(rnd) < 0.85) {
        down[p] = std::uniform_int_distribution<int>(p + 1, n - 1)(rnd);
      }
    }
    std::vector<long> IDs(n);
    std::iota(IDs.begin(), IDs.end(), 100);
    std::shuffle(IDs.begin(), IDs.end(), rnd);
    std::vector<std::pair<long, long>> basins;
    for (int p = 0; p < n; p++) { basins.emplace_back(IDs[p], down[p] == -1 ? -std::abs(IDs[p]) : IDs[down[p]]); }
    ModelBuilder b;
    ExpectNetwork(*Network(b, basins), down);
  }
}

TEST_F(RoutingNetworkTest, LongChainsDeclaredEitherWay) {
  const int n = 1000;
  for (bool upstreamFirst : {true, false}) {
    SCOPED_TRACE(upstreamFirst ? "upstream first" : "outlet first");
    std::vector<std::pair<long, long>> basins;
    std::vector<int> down(n);
    for (int p = 0; p < n; p++) {
      const long ID = p + 1;
      if (upstreamFirst) {
        down[p] = p + 1 < n ? p + 1 : -1;
        basins.emplace_back(ID, p + 1 < n ? ID + 1 : -1);
      } else {
        down[p] = p - 1;
        basins.emplace_back(ID, p > 0 ? ID - 1 : -1);
      }
    }
    ModelBuilder b;
    CModel *m = Network(b, basins);
    ExpectNetwork(*m, down);
    const int outlet = upstreamFirst ? n - 1 : 0;
    EXPECT_DOUBLE_EQ(m->GetSubBasin(outlet)->GetDrainageArea(), n);
  }
}

TEST_F(RoutingNetworkTest, BadConnectionsStop) {
  struct Case {
    std::vector<std::pair<long, long>> basins;
    const char *message;
    const char *label;
  };
  const Case cases[] = {
      {{{1, 2}, {2, 1}},
       "CModel::InitializeRoutingNetwork: exceeded maximum iterations. Circular reference in basin connections?",
       "two sub-basins draining into each other"},
      {{{5, -1}, {6, 6}}, "CModel::InitializeRoutingNetwork: subbasin empties into itself: circular reference!",
       "self-reference"},
      {{{5, -1}, {6, 8}}, "CModel::InitializeRoutingNetwork: downstream basin ID not found", "an unknown ID"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ModelBuilder b;
    EXPECT_STOPS_WITH(dir, Network(b, c.basins), c.message);
  }
}

// Three sub-basins of equal area in a chain, 1 drains into 2, 2 into 3.
TEST_F(RoutingNetworkTest, MeanFlowsAccumulateDownstream) {
  ModelBuilder b;
  for (long ID = 1; ID <= 3; ID++) { b.SubBasin(ID, ID < 3 ? ID + 1 : -1).HRU(static_cast<int>(ID), ID, 2.0); }
  b.Gauge("G").Process(SoilToSurface);
  CModel *m = b.Build();
  CGlobalParams::SetGlobalProperty("AVG_ANNUAL_RUNOFF", 365.25);  // 1 mm/d
  m->Initialize(Options);
  const double Qlat = 0.001 * 2.0e6 / SEC_PER_DAY;  // m3/s of 1 mm/d over 2 km2
  const CSubBasin *third = m->GetSubBasin(2);
  EXPECT_DOUBLE_EQ(third->GetDrainageArea(), 6.0);
  EXPECT_NEAR(third->GetInflowHistory()[0], 2.0 * Qlat, 1e-15);
  EXPECT_NEAR(third->GetOutflowRate(), 3.0 * Qlat, 1e-15);
  EXPECT_NEAR(m->GetSubBasin(0)->GetOutflowRate(), Qlat, 1e-15);
  EXPECT_EQ(Warnings(dir.ErrorsFilePath()),
            (std::vector<std::string>{"CModel::InitializeBasinFlows: one or more subbasin reference discharges were "
                                      "autogenerated from annual average runoff",
                                      "CModel::InitializeBasinFlows: one or more subbasin initial outflows were "
                                      "autogenerated from annual average runoff"}));
}

// An inflow hydrograph that starts before the model is read at the model's
// start, not at its own first value.
TEST_F(RoutingNetworkTest, InflowHydrographIsAlignedBeforeItSeedsTheFlows) {
  ModelBuilder b;
  b.SubBasin([](CModel &m) {
    CSubBasin *pB = new CSubBasin(1, "Gauged", &m, -1, nullptr, PARAM_AUTO, PARAM_AUTO, true);
    // Daily from 10 days before the start: 0, 1, 2, ... m3/s.
    std::vector<double> values(40);
    std::iota(values.begin(), values.end(), 0.0);
    pB->AddInflowHydrograph(new CTimeSeries("INFLOW", "1", "", Options.julian_start_day - 10.0,
                                            Options.julian_start_year, 1.0, values, false));
    return pB;
  });
  b.HRU(1, 1, 1.0).Gauge("G").Process(SoilToSurface);
  CModel *m = b.BuildInitialized();
  const CSubBasin *pB = m->GetSubBasin(0);
  EXPECT_DOUBLE_EQ(pB->GetInflowHistory()[0], 10.0);
  EXPECT_DOUBLE_EQ(pB->GetOutflowRate(), 10.0);
  EXPECT_DOUBLE_EQ(pB->GetReferenceFlow(), 100.0);
}

// Water stored in the HRUs, channels, catchments and reservoirs (mm over the watershed).
double StoredWater(const CModel &m) {
  double s = 0.0;
  for (int i = 0; i < m.GetNumStateVars(); i++) {
    if (CStateVariable::IsWaterStorage(m.GetStateVarType(i))) { s += m.GetAvgStateVar(i); }
  }
  return s + m.GetTotalChannelStorage() + m.GetTotalRivuletStorage();
}

// An upstream reservoir starts far from the mean flow estimated from the
// runoff: the sub-basin below starts from what it releases, so the first
// step counts the same water leaving one and entering the other.
TEST_F(RoutingNetworkTest, FirstStepStartsFromTheOutflowUpstream) {
  ModelBuilder b;
  b.Duration(5.0);
  b.SubBasin([](CModel &m) {
    CSubBasin *pB = new CSubBasin(1, "Dam", &m, 2, nullptr, PARAM_AUTO, PARAM_AUTO, true);
    pB->AddReservoir(new CReservoir("Lake", 1, RESROUTE_STANDARD, 5.0e5, 1.0, 8.0, 1.0, 2.0e5, 0.0));
    pB->SetReservoirStage(0.25);
    pB->SetReservoirStage(0.25);  // 2 m3/s out, before and after
    return pB;
  });
  b.SubBasin(2, -1);
  b.HRU(1, 1, 50.0).State(SOIL, 0, 100.0).HRU(2, 2, 10.0).Gauge("G").Process(SoilToSurface);
  CModel *m = b.Build();
  CGlobalParams::SetGlobalProperty("AVG_ANNUAL_RUNOFF", 3652.5);  // 10 mm/d: 5.8 m3/s from the dam's basin
  m->Initialize(Options);
  EXPECT_DOUBLE_EQ(m->GetSubBasin(1)->GetInflowHistory()[0], 2.0);
  time_struct tt;
  for (int n = 0; n < 5; n++) {
    JulianConvert(n, Options.julian_start_day, Options.julian_start_year, tt);
    MassEnergyBalance(m, Options, tt);
    m->IncrementCumOutflow(Options);
    EXPECT_NEAR(StoredWater(*m) + m->GetCumulativeOutflow(), m->GetInitialWaterStorage(), 1e-3) << "step " << n;
  }
}

// The watershed's balance: what the HRUs hold and the channels and reservoirs
// store, plus what left through the outlets and the reservoirs' evaporation
// and extraction, is what was there at the start.
TEST_F(RoutingNetworkTest, WatershedBalanceClosesWithReservoirLosses) {
  for (routing_method method : {ROUTE_NONE, ROUTE_MUSKINGUM, ROUTE_DIFFUSIVE_WAVE}) {
    SCOPED_TRACE(method);
    ModelBuilder b;
    Options.routing = method;
    Options.catchment_routing = ROUTE_TRI_CONVOLUTION;
    b.Duration(30.0);
    CReservoir *pLake = nullptr;  // owned by its sub-basin
    b.SubBasin([&pLake](CModel &m) {
      CSubBasin *pB = new CSubBasin(1, "Dam", &m, -1, LinearChannel("LIN", 1.0, 10.0, 0.001), 30000.0, 20.0, true);
      CReservoir *pRes = new CReservoir("Lake", 1, RESROUTE_STANDARD, 5.0e5, 1.0, 8.0, 1.5, 2.0e5, 0.0);
      std::vector<double> extraction(30, 0.4);
      extraction[12] = BLANK_DATA;
      pRes->AddExtractionTimeSeries(new CTimeSeries("EXTRACTION", "1", "", Options.julian_start_day,
                                                    Options.julian_start_year, 1.0, extraction, true));
      pB->AddReservoir(pRes);
      pLake = pRes;
      pB->SetReservoirStage(1.5);
      pB->SetReservoirStage(1.5);
      pB->SetBasinProperties("TIME_CONC", 3.0);
      pB->SetBasinProperties("TIME_TO_PEAK", 1.0);
      return pB;
    });
    // A slow drain keeps the reservoir's inflow above its losses: it never dries out.
    b.HRU(1, 1, 20.0).State(SOIL, 0, 300.0).Gauge("G").Process([](CModel &m) {
      return new CmvLinearTest(m.GetStateVarIndex(SOIL, 0), m.GetStateVarIndex(SURFACE_WATER), 0.05);
    });
    CModel *m = b.BuildInitialized();
    CHydroUnit *pHRU = m->GetHydroUnit(0);
    force_struct F = *pHRU->GetForcingFunctions();
    F.OW_PET = 4.0;  // mm/d
    pHRU->UpdateForcingFunctions(F);
    pLake->SetHRU(pHRU);

    auto stored = [&] { return StoredWater(*m); };
    ASSERT_NEAR(stored(), m->GetInitialWaterStorage(), 1e-9);
    double losses = 0.0;
    time_struct tt;
    for (int n = 0; n < 30; n++) {
      JulianConvert(n, Options.julian_start_day, Options.julian_start_year, tt);
      MassEnergyBalance(m, Options, tt);
      m->IncrementCumOutflow(Options);
      losses += m->GetSubBasin(0)->GetReservoirLosses();
    }
    EXPECT_GT(losses / (20.0 * M2_PER_KM2) * MM_PER_METER, 0.5) << "the losses matter: over 0.5 mm";
    EXPECT_GT(m->GetSubBasin(0)->GetReservoir()->GetStage(), 0.0);
    // The reservoir's Newton stops within 1e-4 m: 20 m3 of its 2e5 m2 a step, 0.001 mm.
    EXPECT_NEAR(stored() + m->GetCumulativeOutflow(), m->GetInitialWaterStorage(), 30 * 1e-3);
  }
}

// A sub-basin's specified inflow enters at the end of each step: with no
// routing and no runoff the outflow after a step is the inflow at its end,
// and the watershed's balance counts the inflow the step brought.
TEST(SpecifiedInflowTest, ARampArrivesAtTheEndOfEachStep) {
  const struct {
    double timestep;  // d
    const char *label;
  } cases[] = {
      {1.0, "daily steps"},
      {0.25, "six-hour steps"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    const double days = 8.0;
    b.Timestep(c.timestep).Duration(days);
    Options.routing = ROUTE_NONE;
    Options.catchment_routing = ROUTE_DUMP;
    // Daily samples 2, 7, 12, ... m3/s read as a line between them: Q(t) = 2 + 5 t.
    b.SubBasin([days](CModel &m) {
      CSubBasin *pB = new CSubBasin(1, "Gauged", &m, -1, nullptr, PARAM_AUTO, 10.0, true);
      std::vector<double> ramp;
      for (int d = 0; d <= static_cast<int>(days); d++) { ramp.push_back(2.0 + 5.0 * d); }
      pB->AddInflowHydrograph(new CTimeSeries("INFLOW", "1", "", Options.julian_start_day, Options.julian_start_year,
                                              1.0, ramp, false));
      return pB;
    });
    // An empty soil: no runoff joins the inflow.
    b.HRU(1, 1, 10.0).Gauge("G").Process([](CModel &m) {
      return new CmvLinearTest(m.GetStateVarIndex(SOIL, 0), m.GetStateVarIndex(SURFACE_WATER), 0.2);
    });
    CModel *m = b.BuildInitialized();
    const CSubBasin *pB = m->GetSubBasin(0);
    ASSERT_DOUBLE_EQ(pB->GetOutflowRate(), 2.0);
    const int steps = static_cast<int>(days / c.timestep + 0.5);
    time_struct tt;
    for (int n = 0; n < steps; n++) {
      SCOPED_TRACE(n);
      const double t = n * c.timestep;
      JulianConvert(t, Options.julian_start_day, Options.julian_start_year, tt);
      MassEnergyBalance(m, Options, tt);
      m->IncrementCumulInput(Options, tt);
      m->IncrementCumOutflow(Options);
      EXPECT_NEAR(pB->GetOutflowRate(), 2.0 + 5.0 * (t + c.timestep), 1e-9);
      const double balance = StoredWater(*m) + m->GetCumulativeOutflow() - m->GetCumulativeInput();
      EXPECT_NEAR(balance, m->GetInitialWaterStorage(), 1e-9);
    }
    // Over the run the ramp's mean, 22 m3/s for eight days, came in.
    const double inflow_mm = 22.0 * days * SEC_PER_DAY / (10.0 * M2_PER_KM2) * MM_PER_METER;
    EXPECT_NEAR(m->GetCumulativeInput(), inflow_mm, 1e-6 * inflow_mm);
  }
}

}  // namespace
