/*
 * Runs a small real model from its first step to its end and checks that its water balance closes.
 * Watershed describes the model to a ModelBuilder, RunTimeZero and RunTimeLoop carry it through
 * time, and the gain in storage plus the outflow is compared with the input. One test goes on
 * through FinishRun in a child process and hands its figures back in a file; the other stays in
 * the test process and varies method, step and duration. Both pass the global Options to the loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <random>
#include <string>

#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/JendoMain.h"
#include "model/Model.h"
#include "processes/Flush.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

namespace {

// All precipitation of the step into the top soil layer.
class RainIntoSoil : public CHydroProcessABC {
 public:
  // Looks its stores up through the global pModel, so it may be built only once that model exists;
  // Watershed therefore passes a lambda that creates it later.
  RainIntoSoil()
      : CHydroProcessABC(PRECIPITATION, pModel->GetStateVarIndex(ATMOS_PRECIP),
                         pModel->GetStateVarIndex(SOIL, 0)) {}
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *pHRU, const optStruct &, const time_struct &,
                        double *rates) const override {
    rates[0] = pHRU->GetForcingFunctions()->precip;
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
};

// Rain into the soil, drainage between the layers, runoff from both, a loss
// to the atmosphere and a flush of ponded water; three sub-basins, two of
// them outlets, with HRUs of uneven areas.
void Watershed(ModelBuilder &b) {
  b.SoilLayers(2).SubBasin(1, 2).SubBasin(2, -1).SubBasin(3, -1);
  // The fixed seed gives the same areas in each run. Another standard library may draw others, so
  // the tests expect no exact storage or outflow.
  std::mt19937 gen(20240611);
  std::uniform_real_distribution<double> area(0.5, 40.0);
  const long basins[5] = {1, 1, 2, 3, 3};
  // Soil and ponded water start at 60 mm in HRU 1 and at 92 mm in HRU 5 (40 + 40 + 12). HRU 1 has
  // nothing ponded, so the flush also meets an empty store.
  for (int k = 0; k < 5; k++) {
    b.HRU(k + 1, basins[k], area(gen))
        .State(SOIL, 0, 20.0 + 5.0 * k)
        .State(SOIL, 1, 40.0)
        .State(PONDED_WATER, -1, 3.0 * k);
  }
  b.Gauge("G").Forcing(PRECIP, 5.0);
  auto linear = [](sv_type from, int from_layer, sv_type to, int to_layer, double k) {
    // Captures by value because the lambda outlives the arguments of linear: it runs when there is
    // a model to look the indices up in.
    return [=](CModel &m) -> CHydroProcessABC * {
      return new CmvLinearTest(m.GetStateVarIndex(from, from_layer), m.GetStateVarIndex(to, to_layer), k);
    };
  };
  b.Process([](CModel &) { return new RainIntoSoil(); })
      .Process(linear(SOIL, 0, SOIL, 1, 0.3))
      .Process(linear(SOIL, 1, SURFACE_WATER, -1, 0.2))
      .Process(linear(SOIL, 0, SURFACE_WATER, -1, 0.1))
      .Process(linear(SOIL, 0, ATMOSPHERE, -1, 0.05))
      .Process([](CModel &m) {
        return new CmvFlush(m.GetStateVarIndex(PONDED_WATER), m.GetStateVarIndex(SURFACE_WATER));
      });
}

// What the watershed holds (mm): its water stores but the precipitation
// source, plus the water on its way in the channels.
double WatershedStorage(const CModel &m) {
  const int iPrecip = m.GetStateVarIndex(ATMOS_PRECIP);
  double total = m.GetTotalChannelStorage() + m.GetTotalRivuletStorage();
  for (int i = 0; i < m.GetNumStateVars(); i++) {
    // The source is left out because the rain drawn from it is already counted as input.
    // ATMOSPHERE stays in, so the loss to it needs no term in Balance::Error.
    if (i != iPrecip && CStateVariable::IsWaterStorage(m.GetStateVarType(i))) {
      total += m.GetAvgStateVar(i);
    }
  }
  return total;
}

struct Balance {
  double initial, final, input, outflow;
  int steps;
  // Above zero when water has appeared from nowhere. For example, 100 mm growing to 120 with 50 in
  // and 30 out gives 20 + 30 - 50 = 0.
  double Error() const { return final - initial + outflow - input; }
};

Balance RunToTheEnd(CModel &m) {
  time_struct tt;
  RunTimeZero(m, Options, tt);
  Balance bal{m.GetInitialWaterStorage(), 0.0, 0.0, 0.0, 0};
  bal.steps = RunTimeLoop(m, Options, tt);
  bal.final = WatershedStorage(m);
  bal.input = m.GetCumulativeInput();
  bal.outflow = m.GetCumulativeOutflow();
  return bal;
}

}  // namespace

// The program's road from the first step to the normal exit, as main runs it.
TEST(WholeRunDeathTest, RunsToTheEndAndBalancesItsWater) {
  ScopedOutputDir dir;
  const std::string figures = dir.Path() + "balance.txt";
  auto whole_run = [&] {
    ModelBuilder b;
    Watershed(b);
    CModel *m = b.BuildInitialized();
    const std::clock_t start = std::clock();
    time_struct tt;
    RunTimeZero(*m, Options, tt);
    const int steps = RunTimeLoop(*m, Options, tt);
    std::ofstream out(figures);
    // With 17 significant digits the parent reads back exactly the doubles the child wrote.
    out.precision(17);
    out << m->GetInitialWaterStorage() << " " << WatershedStorage(*m) << " " << m->GetCumulativeInput() << " "
        << m->GetCumulativeOutflow() << " " << steps << " " << tt.model_time << std::endl;
    // Closed before FinishRun, which does not return, so the destructor of this local stream would
    // not run.
    out.close();
    FinishRun(*m, Options, tt, start, start);
  };
  EXPECT_EXIT(whole_run(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "SIMULATION COMPLETE :)");

  std::ifstream in(figures);
  Balance bal{};
  double end_time = -1.0;
  ASSERT_TRUE(in >> bal.initial >> bal.final >> bal.input >> bal.outflow >> bal.steps >> end_time);
  // Watershed sets neither step nor duration, so the 10 daily steps come from defaults; a change
  // to those shows up here.
  EXPECT_EQ(bal.steps, 10);
  EXPECT_DOUBLE_EQ(end_time, 10.0);
  EXPECT_NEAR(bal.input, 50.0, 1e-9);  // 5 mm/d for 10 d
  EXPECT_GT(bal.outflow, 10.0);
  EXPECT_NEAR(bal.Error(), 0.0, 1e-9 * (bal.initial + bal.input));
}

// Water is conserved to round-off by every method and step length; the
// energy terms are never grown.
TEST(WholeRunTest, WaterBalanceClosesForEveryMethod) {
  struct Case {
    numerical_method method;
    double timestep;  // d
    double duration;  // d
    int steps;
    const char *label;
  };
  const Case cases[] = {
      {EULER, 1.0, 10.0, 10, "Euler, daily"},
      {ORDERED_SERIES, 1.0, 10.0, 10, "ordered series, daily"},
      {ITER_HEUN, 1.0, 10.0, 10, "iterated Heun, daily"},
      {ORDERED_SERIES, 0.3, 1.0, 4, "a step that does not divide the duration"},
      {ITER_HEUN, 1.0 / 24.0, 2.0, 48, "hourly"},
      {ORDERED_SERIES, 1.0, 0.0, 0, "no step at all"},
  };
  ScopedOutputDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ModelBuilder b;
    Watershed(b);
    b.Method(c.method).Timestep(c.timestep).Duration(c.duration);
    CModel *m = b.BuildInitialized();
    const Balance bal = RunToTheEnd(*m);

    EXPECT_EQ(bal.steps, c.steps);
    // Rain falls over the steps taken, not over the duration: 4 steps of 0.3 d bring 6 mm although
    // the duration is 1 d.
    EXPECT_NEAR(bal.input, 5.0 * c.timestep * c.steps, 1e-9);
    if (c.steps > 0) { EXPECT_GT(bal.outflow, 0.0); }
    EXPECT_NEAR(bal.Error(), 0.0, 1e-9 * (bal.initial + bal.input));
    // Compared exactly, since no process in Watershed moves energy and the sums stay at zero.
    EXPECT_EQ(m->GetCumulativeEnergyGain(), 0.0);
    EXPECT_EQ(m->GetCumulativeEnergyLoss(), 0.0);
  }
}
