/*
 * Tests the reservoir itself: its stage relations, level-pool routing, date-dependent outflow,
 * initial flow and losses. A routing step is made of three calls in a fixed order, bundled in
 * RouteStep: the rules for the date are set, a new stage is computed, and that stage is then
 * adopted. Results are compared with steady states, an analytical solution and water balances.
 * Faulty relations are handled in two ways: some are recorded as errors in a file while the object
 * is still built, others stop the run. Tests that count messages therefore reset the record first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "routing/Reservoir.h"
#include "routing/RoutingFixtures.h"
#include "support/TestEnvironment.h"

namespace {

class ReservoirTest : public ::testing::Test {
 protected:
  // Runs before each test body, so a test that changes ::Options, such as its duration, does so
  // after this call.
  void SetUp() override { RoutingOptions(ROUTE_NONE); }
  ScopedOutputDir dir;
};

// The default power-law reservoir of the reservoir block.
CReservoir DefaultReservoir(res_type type = RESROUTE_STANDARD) {
  // The numbers are pairs of coefficient and exponent for volume, outflow and area. This gives V =
  // 1000 h, Q = 10 h and a constant area of 1000 m2, so the expected values can be worked out in
  // the head.
  return CReservoir("Pond", 7, type, 1000.0, 1.0, 10.0, 1.0, 1000.0, 0.0);
}

// t counts days from the start date in ::Options, so the date follows the options in force at the
// time of the call.
time_struct At(double t) {
  time_struct tt;
  JulianConvert(t, ::Options.julian_start_day, ::Options.julian_start_year, tt);
  return tt;
}

// One step of level-pool routing from inflow I_old to I_new.
void RouteStep(CReservoir &r, double I_old, double I_new, double t) {
  const time_struct tt = At(t);
  // The rules must be set before routing, since they choose the outflow column and the extraction
  // for the date. RouteWater only returns the new stage; the reservoir takes it over in
  // CompleteStep. The time t is the start of the step.
  r.UpdateFlowRules(tt, ::Options);
  r.CompleteStep(r.RouteWater(I_old, I_new, ::Options.timestep, tt), I_new, ::Options.timestep);
}

TEST_F(ReservoirTest, PowerLawRelationsAndTheirExtrapolation) {
  const CReservoir r("P", 1, RESROUTE_STANDARD, 2.0, 2.0, 3.0, 0.5, 5.0, 0.0);
  EXPECT_EQ(r.GetNumStages(), NUM_POWER_LAW_STAGES);
  EXPECT_DOUBLE_EQ(r.GetMaxStage(), 10.0);
  // The grid has 100 stages over 10 m, and this is number 33 counted from 0, about 3.33 m. Between
  // grid stages a curved law is only approximated by straight lines.
  const double h = 10.0 * 33.0 / 99.0;  // a grid stage: exact
  EXPECT_NEAR(r.GetVolume(h), 2.0 * h * h, 1e-9);
  EXPECT_NEAR(r.GetOutflow(h), 3.0 * std::sqrt(h), 1e-12);
  EXPECT_DOUBLE_EQ(r.GetArea(0.0), 5.0) << "0 to the power 0 is 1";

  // Above the top the last interval continues; below the bottom only the volume does.
  const double dh = 10.0 / 99.0, top = 10.0, below = 10.0 - dh;
  // The slope of the top interval is about 39.8, so 2 m above the top the volume is about 279.6.
  // The power law itself would give 288.
  EXPECT_NEAR(r.GetVolume(12.0), 200.0 + (200.0 - 2.0 * below * below) / dh * 2.0, 1e-6);
  EXPECT_NEAR(r.GetOutflow(12.0), 3.0 * std::sqrt(top) + (3.0 * std::sqrt(top) - 3.0 * std::sqrt(below)) / dh * 2.0,
              1e-9);
  // The first interval has the slope 2 * dh, about 0.202, so one metre below the bottom the volume
  // is -0.202. Outflow and area keep the values of the lowest stage.
  EXPECT_NEAR(r.GetVolume(-1.0), -(2.0 * dh * dh) / dh, 1e-9);
  EXPECT_DOUBLE_EQ(r.GetOutflow(-1.0), 0.0);
  EXPECT_DOUBLE_EQ(r.GetArea(-1.0), 5.0);
}

// Its time constant V/O is 100 s: on daily steps the trapezoid swings about
// the steady stage, each swing 0.9954 of the one before.
TEST_F(ReservoirTest, DefaultReservoirSettlesAtTheStageOfItsInflow) {
  CReservoir r = DefaultReservoir();
  r.Initialize(::Options, 0.0);
  // The swing shrinks so slowly that thousands of steps are needed: 0.9954 to the power 6000 is
  // about 1e-12, well inside the tolerance. The steady stage follows from 10 h = 6, which gives
  // 0.6 m and 600 m3.
  for (int n = 0; n < 6000; n++) { RouteStep(r, 6.0, 6.0, n); }
  EXPECT_NEAR(r.GetStage(), 0.6, 1e-9);
  EXPECT_NEAR(r.GetOutflowRate(), 6.0, 1e-8);
  EXPECT_NEAR(r.GetStorage(), 600.0, 1e-6);
}

// V = K O: with constant inflow the trapezoid gives O_n - I = (O_0 - I) r^n,
// r = (2K/dt - 1)/(2K/dt + 1); the exact solution decays as exp(-t/K), and
// at dt = K/10 the two differ by about n (dt/K)^3 / 12 of the start.
TEST_F(ReservoirTest, LinearReservoirAgainstItsExponentialSolution) {
  const double K = 10.0;  // d
  // K is in days but outflow in m3/s, so the volume coefficient needs the seconds per day: 10 * 10
  // * 86400 = 8.64e6.
  const double aQ = 10.0, aV = aQ * K * SEC_PER_DAY;
  CReservoir r("Linear", 1, RESROUTE_STANDARD, aV, 1.0, aQ, 1.0, 0.0, 0.0);
  r.Initialize(::Options, 0.0);
  const double I = 5.0, O0 = 0.0, dt = 1.0;
  // With K = 10 and dt = 1 this is 19/21, about 0.90476, against exp(-0.1), about 0.90484.
  const double ratio = (2.0 * K / dt - 1.0) / (2.0 * K / dt + 1.0);
  const double x = dt / K;
  for (int n = 1; n <= 60; n++) {
    SCOPED_TRACE(n);
    RouteStep(r, I, I, n - 1);
    const double O = r.GetOutflowRate();
    EXPECT_NEAR(O - I, (O0 - I) * std::pow(ratio, n), 1e-9 * I);
    const double exact = I + (O0 - I) * std::exp(-n * x);
    // The factor 1.01 leaves room for the higher terms of the series, and 1e-9 for the solver. At
    // n = 10 the bound is about 0.00155 and the true difference about 0.00154, so there is little
    // slack.
    EXPECT_NEAR(O, exact, 1.01 * n * (x * x * x / 12.0) * std::exp(-n * x) * I + 1e-9);
  }
}

TEST_F(ReservoirTest, TableChecksRecordOrStop) {
  // Only A is shared with the cases below, which bring their own stages, outflows and volumes. Q
  // and V serve the checks after the loop.
  const double Q[3] = {0.0, 1.0, 2.0}, A[3] = {10.0, 10.0, 10.0}, V[3] = {0.0, 5.0, 9.0};
  struct Case {
    std::vector<double> stages, Q, V;
    std::string error;  // recorded; empty when none
    const char *label;
  };
  // These faults are recorded and the reservoir is still built. A case must break one rule only,
  // because exactly one recorded error is expected.
  const Case cases[] = {
      {{0, 1, 2}, {0, 1, 1}, {0, 5, 9}, "", "a flat outflow passes"},
      {{0, 1, 2.5}, {0, 1, 2}, {0, 5, 9},
       "CReservoir::constructor: stage relations must be specified using equal stage intervals", "stages 0, 1, 2.5"},
      {{0, 1, 2}, {0, 1, 2}, {0, 5, 5 - 1e-6},
       "CReservoir::constructor: volume-stage relationships must be monotonically increasing for all stages. "
       "[bad reservoir: Tab 3]",
       "a volume falling by 1e-6"},
      {{0, 1, 2}, {0, 2, 1}, {0, 5, 9},
       "CReservoir::constructor: stage-discharge relationships must be increasing or flat for all stages. "
       "[bad reservoir: Tab 3]",
       "a falling outflow"},
      {{0, 1, 2}, {0, 1, 2}, {0, 5, std::nan("")},
       "CReservoir::constructor: stage relations must hold finite numbers only. [bad reservoir: Tab 3]",
       "a volume that is not a number"},
      {{0, 1, 2}, {0, 1, HUGE_VAL}, {0, 5, 9},
       "CReservoir::constructor: stage relations must hold finite numbers only. [bad reservoir: Tab 3]",
       "an infinite outflow"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Without the reset the errors of earlier cases would be counted again.
    ResetRecordedMessages();
    const CReservoir r("Tab", 3, RESROUTE_STANDARD, c.stages.data(), c.Q.data(), A, c.V.data(), 3);
    EXPECT_EQ(GetNumRecordedErrors(), c.error.empty() ? 0 : 1);
    if (!c.error.empty()) { EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "ERROR : " + c.error); }
  }
  // Every look-up divides by the stage step: these stop while the reservoir is built.
  const double one[1] = {1.0};
  const double down[3] = {0.0, -1.0, -2.0};
  EXPECT_STOPS_WITH(dir, CReservoir("One", 3, RESROUTE_STANDARD, one, one, one, one, 1),
                    "CReservoir::constructor: must have more than 1 data point in stage relations");
  EXPECT_STOPS_WITH(dir, CReservoir("Down", 3, RESROUTE_STANDARD, down, Q, A, V, 3),
                    "CReservoir::constructor: stages must increase from row to row. [bad reservoir: Down 3]");
  const int days[1] = {1};
  const double *columns[1] = {Q};
  EXPECT_STOPS_WITH(dir, CReservoir("VOne", 3, RESROUTE_STANDARD, 1, days, one, columns, one, one, 1),
                    "CReservoir::constructor: must have more than 1 data point in stage relations");
  // The falling stages are a second fault on purpose or not, but the message expected is the one
  // about the outflow tables, so that check has to come first.
  EXPECT_STOPS_WITH(dir, CReservoir("VNone", 3, RESROUTE_STANDARD, 0, days, down, columns, A, V, 3),
                    "CReservoir::constructor: a date-varying reservoir needs at least one outflow table. "
                    "[bad varying reservoir: VNone 3]");

  // Relations that are not numbers, made by a power law or held in a later outflow column.
  ResetRecordedMessages();
  const CReservoir negative("Neg", 3, RESROUTE_STANDARD, 1000.0, 1.0, 10.0, 1.0, 1000.0, -1.0);
  EXPECT_EQ(GetNumRecordedErrors(), 1) << "an area of 1000 / stage is infinite at stage 0";
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "ERROR : CReservoir::constructor: stage relations must hold finite numbers only. [bad reservoir: Neg 3]");
  ResetRecordedMessages();
  const int two_days[2] = {1, 100};
  // The bad value sits in the second column, which does not apply until day 100. It must be found
  // at construction and not when the column comes into use.
  const double later[3] = {0.0, std::nan(""), 2.0};
  const double *two_columns[2] = {Q, later};
  const double rising[3] = {0.0, 1.0, 2.0};
  const CReservoir varying("Var", 3, RESROUTE_STANDARD, 2, two_days, rising, two_columns, A, V, 3);
  EXPECT_EQ(GetNumRecordedErrors(), 1);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "ERROR : CReservoir::constructor: stage relations must hold finite numbers only. [bad reservoir: Var 3]");
}

// A value that is not a number never reaches the stage grid: the reservoir
// stops the run and names itself, whether the value came with the initial
// conditions or was made during the run.
TEST_F(ReservoirTest, ValuesThatAreNotNumbersStopTheRun) {
  const double nan = std::nan("");
  const std::string pond = " of reservoir Pond of basin 7 is not a finite number ";
  const time_struct tt = At(2.0);
  const std::string on = " on " + tt.date_string + ": ";
  struct Case {
    // The faulty call is kept as a function of the reservoir, so that it runs inside the check on
    // an object prepared afresh for the case.
    std::function<void(CReservoir &)> run;
    std::string message;
    const char *label;
  };
  // Messages show the numbers that entered the balance. Evaporation and extraction read 0 where no
  // HRU or series is attached. Extraction is subtracted, so an infinite one makes the balance
  // -inf. CompleteStep is reported under UpdateStage, the method through which it sets the stage.
  const Case cases[] = {
      {[&](CReservoir &r) { r.RouteWater(nan, 6.0, 1.0, tt); },
       "CReservoir::RouteWater: the water balance" + pond + "(nan)" + on +
           "inflow nan to 6 m3/s, evaporation 0 m/s, extraction 0 to 0 m3/s",
       "an inflow that is not a number"},
      {[&](CReservoir &r) { r.RouteWater(6.0, HUGE_VAL, 1.0, tt); },
       "CReservoir::RouteWater: the water balance" + pond + "(inf)" + on +
           "inflow 6 to inf m3/s, evaporation 0 m/s, extraction 0 to 0 m3/s",
       "an infinite inflow"},
      {[&](CReservoir &r) {
         ::Options.duration = 4.0;
         // The infinite sample is the one for day 1. A step starting then runs from sample 1 to
         // sample 2, hence "inf to 1" in the message.
         const double extraction[4] = {1.0, HUGE_VAL, 1.0, 1.0};  // m3/s, daily
         r.AddExtractionTimeSeries(new CTimeSeries("RESERVOIR_EXTRACTION", "7", "", ::Options.julian_start_day,
                                                   ::Options.julian_start_year, 1.0, extraction, 4, true));
         r.Initialize(::Options, 0.0);
         r.UpdateFlowRules(At(1.0), ::Options);
         r.RouteWater(6.0, 6.0, 1.0, At(1.0));
       },
       "CReservoir::RouteWater: the water balance" + pond + "(-inf) on " + At(1.0).date_string +
           ": inflow 6 to 6 m3/s, evaporation 0 m/s, extraction inf to 1 m3/s",
       "an infinite extraction"},
      {[&](CReservoir &r) { r.UpdateStage(nan); }, "CReservoir::UpdateStage: the stage" + pond + "(nan)",
       "a stage that is not a number"},
      {[&](CReservoir &r) { r.CompleteStep(-HUGE_VAL, 6.0, 1.0); },
       "CReservoir::UpdateStage: the stage" + pond + "(-inf)",
       "an infinite routed stage"},
      {[&](CReservoir &r) { r.SetInitialFlow(nan); },
       "CReservoir::SetInitialFlow: the initial outflow" + pond + "(nan)", "an initial outflow that is not a number"},
      {[&](CReservoir &r) { r.GetVolume(nan); },
       "CReservoir::Interpolate: the stage looked up in the relations" + pond + "(nan)",
       "a look-up at a stage that is not a number"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    CReservoir r = DefaultReservoir();
    // A stage of 0.5 m gives the reservoir 500 m3, so the only value that is not finite is the one
    // the case brings in.
    r.UpdateStage(0.5);
    EXPECT_STOPS_WITH(dir, c.run(r), c.message);
  }
}

TEST_F(ReservoirTest, DateVaryingOutflowColumns) {
  const double stages[2] = {0.0, 1.0}, A[2] = {1.0, 1.0}, V[2] = {0.0, 1.0};
  const double first[2] = {0.0, 5.0}, second[2] = {0.0, 7.0};
  const double *columns[2] = {first, second};
  const int days[2] = {100, 250};  // from the 100th and the 250th day of the year
  CReservoir r("Vary", 1, RESROUTE_STANDARD, 2, days, stages, columns, A, V, 2);
  struct Case {
    // The column days count from 1 and julian_day from 0, so day 100 begins at 99.0 and 98.9 still
    // belongs to day 99.
    double julian_day;  // 0-based
    double outflow;     // at stage 1
    const char *label;
  };
  // Before the first listed day the last column applies, as if carried over from the previous
  // year.
  const Case cases[] = {{49.0, 7.0, "50th day: before the first column's start, the last applies"},
                        {98.9, 7.0, "just before the 100th day"},
                        {99.0, 5.0, "the 100th day"},
                        {248.0, 5.0, "249th day"},
                        {249.0, 7.0, "the 250th day"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    time_struct tt = At(0.0);
    tt.julian_day = c.julian_day;
    r.UpdateFlowRules(tt, ::Options);
    EXPECT_DOUBLE_EQ(r.GetOutflow(1.0), c.outflow);
  }
  ResetRecordedMessages();
  // The fault is in the second column, so columns after the first must be checked for falling
  // outflow too.
  const double falling[2] = {3.0, 1.0};
  const double *bad[2] = {first, falling};
  CReservoir("Bad", 4, RESROUTE_STANDARD, 2, days, stages, bad, A, V, 2);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "ERROR : CReservoir::constructor: stage-discharge relationships must be increasing or flat for all "
            "stages. [bad varying reservoir: Bad 4]");
}

TEST_F(ReservoirTest, DriedOutReservoirTakesItsLowestStage) {
  CReservoir r = DefaultReservoir();
  r.UpdateStage(0.5);
  r.UpdateStage(0.5);  // 500 m3 held, 5 m3/s out
  r.Initialize(::Options, 0.0);
  const time_struct tt = At(3.0);
  r.UpdateFlowRules(tt, ::Options);
  // Over a day the trapezoid needs V/dt + O/2 to equal 500/86400 - 5/2, which is below zero. No
  // stage from 0 upwards gives that, so the result is the lowest stage and a warning.
  EXPECT_DOUBLE_EQ(r.RouteWater(0.0, 0.0, ::Options.timestep, tt), 0.0);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "WARNING : CReservoir::RouteWater: basin 7 dried out on " + tt.date_string);
}

// Without routing the reservoir passes its inflow on; its stage and volume stay.
TEST_F(ReservoirTest, ReservoirWithoutRoutingPassesItsInflow) {
  CReservoir r = DefaultReservoir(RESROUTE_NONE);
  r.UpdateStage(0.3);
  r.Initialize(::Options, 4.0);
  EXPECT_DOUBLE_EQ(r.GetOutflowRate(), 4.0) << "it starts passing its inflow";
  const double inflows[4] = {4.0, 9.0, 2.5, 6.0};
  // Starting at 1 lets each step run from the previous inflow to the current one, with inflows[0]
  // already set by Initialize.
  for (int n = 1; n < 4; n++) {
    SCOPED_TRACE(n);
    RouteStep(r, inflows[n - 1], inflows[n], n);
    EXPECT_DOUBLE_EQ(r.GetOutflowRate(), inflows[n]);
    // The volume released is the mean of the old and new outflow over the step: for 4 and 9 m3/s
    // it is 6.5 * 86400 = 561600 m3.
    EXPECT_DOUBLE_EQ(r.GetIntegratedOutflow(1.0), 0.5 * (inflows[n - 1] + inflows[n]) * SEC_PER_DAY);
    EXPECT_DOUBLE_EQ(r.GetStage(), 0.3);
    EXPECT_DOUBLE_EQ(r.GetStorage(), 300.0);
    EXPECT_DOUBLE_EQ(r.GetStepLosses(), 0.0);
  }
}

TEST_F(ReservoirTest, InitialFlowFindsItsStage) {
  struct Case {
    std::vector<double> Q;  // at stages 0, 1, 2, ...
    double target;
    // On a flat stretch many stages release the target flow, so -1 skips the stage check and the
    // outflow alone is compared.
    double stage;  // expected, -1 for any stage of that outflow
    bool warning;
    const char *label;
  };
  // Expected stages come from the interval holding the target: from 2 to 6 between stages 2 and 3,
  // a flow of 4 lies at 2.5. Above the table the last slope of 2 gives 3 + (9 - 6) / 2 = 4.5. A
  // target of 0.5 is below the outflow at the lowest stage, so that stage is taken.
  const Case cases[] = {
      {{0, 2, 4, 6}, 3.0, 1.5, false, "a straight table"},
      {{0, 2, 2, 6}, 2.0, -1, false, "on the flat stretch"},
      {{0, 2, 2, 6}, 4.0, 2.5, false, "above a flat stretch"},
      {{0, 1, 1, 1, 1, 1, 1, 1, 1, 9}, 5.0, 8.5, false, "Newton lands on a long flat stretch and halts there"},
      {{0, 2, 4, 6}, 9.0, 4.5, false, "above the table: its last interval continues"},
      {{1, 2, 4, 6}, 0.5, 0.0, true, "below the lowest outflow: unreachable"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ResetRecordedMessages();
    std::vector<double> stages, A, V;
    for (size_t i = 0; i < c.Q.size(); i++) {
      stages.push_back(static_cast<double>(i));
      A.push_back(1.0);
      V.push_back(static_cast<double>(i));
    }
    CReservoir r("Init", 9, RESROUTE_STANDARD, stages.data(), c.Q.data(), A.data(), V.data(),
                 static_cast<int>(c.Q.size()));
    r.SetInitialFlow(c.target);
    if (c.stage >= 0.0) { EXPECT_NEAR(r.GetStage(), c.stage, 1e-6); }
    EXPECT_DOUBLE_EQ(r.GetOldStage(), r.GetStage());
    EXPECT_EQ(GetNumRecordedWarnings(), c.warning ? 1 : 0);
    if (c.warning) {
      // Searching backwards from position 0 matches only at the start of the line, so this tests
      // the beginning of the message and leaves its numbers open.
      EXPECT_EQ(LastLine(dir.ErrorsFilePath()).rfind("WARNING : CReservoir::SetInitialFlow: the reservoir of basin 9 "
                                                     "cannot release",
                                                     0),
                0u);
    } else {
      EXPECT_NEAR(r.GetOutflowRate(), c.target, 1e-6);
    }
    // Old and new values must agree, because the first routing step uses the old outflow as its
    // starting point.
    EXPECT_DOUBLE_EQ(r.GetOldOutflowRate(), r.GetOutflowRate());
  }
}

// Evaporation from the linked HRU's open water, extraction from the series;
// past its end the last sample holds and a blank sample extracts nothing.
TEST_F(ReservoirTest, EvaporationAndExtractionLeaveTheReservoir) {
  FakeModel model;
  FakeHRUClasses classes;
  // The HRU is declared after the model and classes it is made from, so it is destroyed before
  // them. The reservoir comes later still and is gone before the HRU it points to.
  std::unique_ptr<CHydroUnit> pHRU = classes.MakeHRU(model);
  force_struct F;
  F.OW_PET = 8.64;  // mm/d: 1e-7 m/s
  pHRU->UpdateForcingFunctions(F);

  ::Options.duration = 4.0;
  const double extraction[4] = {1.0, BLANK_DATA, 2.0, 3.0};  // m3/s, one per daily step
  CReservoir r("Pond", 7, RESROUTE_STANDARD, 1.0e6, 1.0, 10.0, 1.0, 1.0e5, 0.0);  // 1e5 m2 of water
  r.SetHRU(pHRU.get());
  r.AddExtractionTimeSeries(new CTimeSeries("RESERVOIR_EXTRACTION", "7", "", ::Options.julian_start_day,
                                            ::Options.julian_start_year, 1.0, extraction, 4, true));
  r.Initialize(::Options, 0.0);
  // An outflow of 20 puts the stage at 2 m and the volume at 2e6 m3, enough that the extraction
  // cannot dry the reservoir out.
  r.SetInitialFlow(20.0);

  const double evaporation = 1e-7 * 1.0e5;  // m3/s
  // Four steps need five values. The blank sample counts as 0, and the fifth repeats the last
  // sample because the series has ended.
  const double E[5] = {1.0, 0.0, 2.0, 3.0, 3.0};
  for (int n = 0; n < 4; n++) {
    SCOPED_TRACE(n);
    const double V0 = r.GetStorage(), O0 = r.GetOutflowRate();
    RouteStep(r, 20.0, 20.0, n);
    // Extraction is averaged over the step, while evaporation is constant. The first step loses
    // (0.01 + 0.5 * (1 + 0)) * 86400 = 44064 m3.
    const double losses = (evaporation + 0.5 * (E[n] + E[n + 1])) * SEC_PER_DAY;
    EXPECT_NEAR(r.GetStepLosses(), losses, 1e-9 * losses);
    // The change of storage must equal inflow less mean outflow and losses, which ties the
    // reported losses to the water really removed.
    const double balance = (20.0 - 0.5 * (O0 + r.GetOutflowRate())) * SEC_PER_DAY - losses;
    EXPECT_NEAR(r.GetStorage() - V0, balance, 1e-6);
  }
  std::ostringstream out;
  r.WriteToSolutionFile(out);
  std::ostringstream expected;
  expected << "    :ResStage, " << r.GetStage() << "," << r.GetOldStage() << "\n";
  EXPECT_EQ(out.str(), expected.str());

  CTimeSeries *second = new CTimeSeries("RESERVOIR_EXTRACTION", "7", 1.0);
  EXPECT_STOPS_WITH(dir, r.AddExtractionTimeSeries(second),
                    "CReservoir::AddExtractionTimeSeries: only one extraction hydrograph may be specified per "
                    "reservoir");
  // The refused series was not taken over by the reservoir, so the test still has to delete it.
  delete second;
}

}  // namespace
