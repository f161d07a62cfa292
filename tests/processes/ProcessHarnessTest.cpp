// The process harness reports the faults it is there to catch: water that
// vanishes, a water store overdrawn, a state that is not finite.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/HydroProcessABC.h"
#include "model/Model.h"
#include "support/ProcessHarness.h"
#include "support/TestEnvironment.h"

namespace {

// Moves a fixed rate between two stores, whatever they hold.
class CmvFixedTest : public CHydroProcessABC {
 public:
  CmvFixedTest(int from, int to, double rate) : CHydroProcessABC(FLUSH, from, to), _rate(rate) {}
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *rates) const override {
    rates[0] = _rate;
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}

 private:
  double _rate;  // per day
};

struct Fault {
  sv_type from, to;
  double rate;
  const char *reported;  // a word of the failure message
  const char *label;
};

TEST(ProcessHarnessTest, ReportsEveryKindOfFault) {
  const Fault faults[] = {
      {SOIL, CUM_INFIL, 1.0, "water balance", "water moved into a store that holds none"},
      {SOIL, PONDED_WATER, 150.0, "SOIL", "a soil layer overdrawn"},
      {PONDED_WATER, SOIL, NAN, "PONDED_WATER", "a rate that is not a number"},
      {ATMOS_PRECIP, CUM_INFIL, 1.0, "water balance", "precipitation that reaches no water store"},
  };
  for (const Fault &f : faults) {
    SCOPED_TRACE(f.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().StateVariable(CUM_INFIL).Process([f](CModel &m) {
      return new CmvFixedTest(m.GetStateVarIndex(f.from, 0), m.GetStateVarIndex(f.to, 0), f.rate);
    });
    h.State(HRU_STANDARD, SOIL, 0, 100.0).State(HRU_STANDARD, PONDED_WATER, -1, 5.0);
    h.Build();
    if (std::isnan(f.rate)) {
      // The solver itself stops the run on a store that is not a number, naming it.
      EXPECT_EXIT(h.Step(), ::testing::ExitedWithCode(1), "");
      EXPECT_NE(LastLine(dir.ErrorsFilePath()).find(f.reported), std::string::npos);
      continue;
    }
    ::testing::TestPartResultArray reported;
    {
      ::testing::ScopedFakeTestPartResultReporter capture(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &reported);
      h.Step();
    }
    bool named = false;
    for (int i = 0; i < reported.size(); i++) {
      named = named || std::string(reported.GetTestPartResult(i).message()).find(f.reported) != std::string::npos;
    }
    EXPECT_TRUE(named) << reported.size() << " failures, none naming " << f.reported;
  }
}

TEST(ProcessHarnessTest, QuietOnBalancedStepsAndNamedNegativeStores) {
  ScopedOutputDir dir;
  ProcessHarness h;
  h.Builder().Process([](CModel &m) {
    return new CmvFixedTest(m.GetStateVarIndex(SOIL, 1), m.GetStateVarIndex(SURFACE_WATER), 30.0);
  });
  for (HRU_type kind : ProcessHarness::kKinds) { h.State(kind, SOIL, 1, 20.0); }
  h.AllowNegative(SOIL, 1);
  h.Build();
  h.Step(2);  // SOIL[1] goes to -40 mm, as allowed; the 60 mm left through the sub-basin
  EXPECT_DOUBLE_EQ(h.Get(HRU_ROCK, SOIL, 1), -40.0);
  EXPECT_NEAR(h.Left(), 60.0 * (1.5 + 0.5 + 2.0 + 1.0), 1e-9);

  // The rates of a state the HRU does not hold, and its forcing of the next step.
  const std::vector<double> rates = h.Rates(0, HRU_LAKE, {{SOIL, 1, 7.0}});
  ASSERT_EQ(rates.size(), 1u);
  EXPECT_DOUBLE_EQ(rates[0], 30.0);
  EXPECT_DOUBLE_EQ(h.Get(HRU_LAKE, SOIL, 1), -40.0);
}

}  // namespace
