// A sub-basin's specified inflow enters at the end of each step: with no
// routing and no runoff the outflow after a step is the inflow at its end,
// and the watershed's balance counts the inflow the step brought.
#include <gtest/gtest.h>

#include <vector>

#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/StateVariables.h"
#include "model/Model.h"
#include "routing/SubBasin.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

namespace {

// Water stored in the HRUs, channels and catchments (mm over the watershed).
double StoredWater(const CModel &m) {
  double s = 0.0;
  for (int i = 0; i < m.GetNumStateVars(); i++) {
    if (CStateVariable::IsWaterStorage(m.GetStateVarType(i))) { s += m.GetAvgStateVar(i); }
  }
  return s + m.GetTotalChannelStorage() + m.GetTotalRivuletStorage();
}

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
