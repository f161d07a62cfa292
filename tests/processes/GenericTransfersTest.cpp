/*
 * Tests three processes that move water between any two or three stores: one empties a store, one
 * moves what lies above its capacity, and one divides a store between two receivers. The plain
 * rate functions are checked on numbers first. The processes then run on a single HRU of a fake
 * model, where a test builds a state vector, asks for the rates as a solver would, and applies
 * them over a quarter-day step to see where the water ends up. The last tests cover empty
 * parameter and store lists and the indices that constructors refuse.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "model/HydroUnit.h"
#include "processes/Flush.h"
#include "processes/Overflow.h"
#include "processes/Split.h"
#include "support/FakeModel.h"
#include "support/TestEnvironment.h"

namespace {

// Stores of the fake model: 0 SURFACE_WATER, 1 ATMOSPHERE, 2 ATMOS_PRECIP,
// 3 PONDED_WATER, 4 SOIL[0] (0.5 m at porosity 0.4: 200 mm), 5 DEPRESSION.
constexpr int iSW = 0, iPonded = 3, iSoil = 4, iDep = 5;
constexpr double SOIL_CAPACITY = 200.0;  // mm

class GenericTransfersTest : public ::testing::Test {
 protected:
  GenericTransfersTest() {
    // DEPRESSION is added after the stores the fake model starts with and so gets index 5, on
    // which iDep relies.
    model.AddStateVar(DEPRESSION);
    // Must stay equal to dt below: the processes divide by this step, and the tests multiply by dt
    // to get the amounts back.
    model.GetOptions().timestep = 0.25;
    hru = classes.MakeHRU(model);
  }

  // The rates of one step on the given state, as the solver asks for them.
  std::vector<double> Rates(const CHydroProcessABC &p, const std::vector<double> &state) const {
    std::vector<double> rates(p.GetNumConnections(), 0.0);
    // The constraints work on the rates in place, so they have to follow GetRatesOfChange. The
    // vector starts at zero, so a connection that a process leaves alone counts as no flow.
    p.GetRatesOfChange(state.data(), hru.get(), *model.GetOptStruct(), tt, rates.data());
    p.ApplyConstraints(state.data(), hru.get(), *model.GetOptStruct(), tt, rates.data());
    return rates;
  }
  // A full state vector in which stores not named are 0. The indices are not checked, so they must
  // be below the model's number of stores.
  std::vector<double> State(std::initializer_list<std::pair<int, double>> values) const {
    std::vector<double> s(model.GetNumStateVars(), 0.0);
    for (const auto &v : values) {
      s[v.first] = v.second;
    }
    return s;
  }

  ScopedOutputDir dir;
  FakeModel model;
  FakeHRUClasses classes;
  // Declared after the model and the classes it was made from, so it is destroyed before them.
  std::unique_ptr<CHydroUnit> hru;
  time_struct tt;
  const double dt = 0.25;  // d
};
using GenericTransfersDeathTest = GenericTransfersTest;

// ---------------------------------------------------------------------------
// rate functions

TEST(GenericTransferRates, FlushAndOverflow) {
  struct Case {
    double storage, capacity, tstep;
    double flush, overflow;  // per day
    const char *label;
  };
  // Flush is storage / tstep with its sign kept: 10 / 0.5 = 20. Overflow is the part above the
  // capacity, never negative: (10 - 4) / 0.5 = 12. A negative capacity counts as 0; otherwise a
  // store of -1 against a capacity of -5 would seem to have 4 mm to give.
  const Case cases[] = {
      {10.0, 4.0, 0.5, 20.0, 12.0, "above capacity"},
      {3.0, 4.0, 0.5, 6.0, 0.0, "below capacity"},
      {4.0, 4.0, 1.0, 4.0, 0.0, "at capacity"},
      {-2.0, 4.0, 1.0, -2.0, 0.0, "negative store: flush gives it back, overflow nothing"},
      {10.0, ALMOST_INF, 1.0, 10.0, 0.0, "no capacity"},
      {10.0, -5.0, 0.5, 20.0, 20.0, "negative capacity counts as 0"},
      {-1.0, -5.0, 1.0, -1.0, 0.0, "negative capacity and store"},
      {0.0, 0.0, 1.0, 0.0, 0.0, "empty"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_DOUBLE_EQ(FlushRate(c.storage, c.tstep), c.flush);
    EXPECT_DOUBLE_EQ(OverflowRate(c.storage, c.capacity, c.tstep), c.overflow);
  }
}

TEST(GenericTransferRates, Split) {
  struct Case {
    double fraction, storage, tstep;
    double rate1, rate2;
    const char *label;
  };
  // The first rate is fraction * storage / tstep and the second is the rest: 0.3 * 10 / 0.5 = 6
  // and 14. The fraction is not limited to 1, so 1.5 gives 15 and -5, which still add up to the 10
  // that leave the store.
  const Case cases[] = {
      {0.3, 10.0, 0.5, 6.0, 14.0, "a fraction"},
      {1.0, 10.0, 1.0, 10.0, 0.0, "all to the first"},
      {0.0, 10.0, 1.0, 0.0, 10.0, "all to the second"},
      {1.5, 10.0, 1.0, 15.0, -5.0, "fraction above 1"},
      {0.5, -4.0, 1.0, -2.0, -2.0, "negative store"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Starting values that no row expects, so an output the function fails to set shows up as an
    // error.
    double r1 = -99.0, r2 = -99.0;
    SplitRates(c.fraction, c.storage, c.tstep, r1, r2);
    EXPECT_DOUBLE_EQ(r1, c.rate1);
    EXPECT_DOUBLE_EQ(r2, c.rate2);
  }
}

// ---------------------------------------------------------------------------
// the processes on an HRU

TEST_F(GenericTransfersTest, FlushEmptiesTheStoreWhateverItsSign) {
  CmvFlush flush(iPonded, iSW);
  EXPECT_EQ(flush.GetProcessType(), FLUSH);
  EXPECT_EQ(flush.GetNumConnections(), 1);
  EXPECT_EQ(flush.GetFromIndices()[0], iPonded);
  EXPECT_EQ(flush.GetToIndices()[0], iSW);

  struct Case {
    double ponded, surface;
    double rate;  // mm/d
    const char *label;
  };
  // With dt = 0.25 a store of 8 mm empties at 32 mm/d. A store of -2 mm gives -8 mm/d, which
  // brings it up to 0 and lowers the receiver from 5 to 3 mm.
  const Case cases[] = {
      {8.0, 1.0, 8.0 / dt, "a full store"},
      {0.0, 1.0, 0.0, "an empty store"},
      {-2.0, 5.0, -2.0 / dt, "a store of -2 mm takes 2 mm from the receiver"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<double> rates = Rates(flush, State({{iPonded, c.ponded}, {iSW, c.surface}}));
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_DOUBLE_EQ(rates[0], c.rate);
    EXPECT_DOUBLE_EQ(c.ponded - rates[0] * dt, 0.0);
    EXPECT_DOUBLE_EQ(c.surface + rates[0] * dt, c.surface + c.ponded);
  }
}

TEST_F(GenericTransfersTest, OverflowMovesOnlyWhatExceedsTheCapacity) {
  struct Case {
    int from;
    double storage;
    double rate;  // mm/d
    const char *label;
  };
  // The rate takes the whole excess within one step: 50 mm above the capacity over 0.25 d is 200
  // mm/d. The ponded store has no limit, so even 1e6 mm stays where it is.
  const Case cases[] = {
      {iSoil, 250.0, (250.0 - SOIL_CAPACITY) / dt, "soil above its capacity"},
      {iSoil, SOIL_CAPACITY, 0.0, "soil at its capacity"},
      {iSoil, 120.0, 0.0, "soil below its capacity"},
      {iPonded, 1e6, 0.0, "a store without capacity"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    CmvOverflow overflow(c.from, iSW);
    EXPECT_EQ(overflow.GetProcessType(), OVERFLOW_PROC);
    const std::vector<double> state = State({{c.from, c.storage}});
    const std::vector<double> rates = Rates(overflow, state);
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_NEAR(rates[0], c.rate, 1e-9);
    // Asks the HRU for the capacity instead of using SOIL_CAPACITY, so the check also holds for
    // the ponded store: after the step no store is above its own limit.
    const double capacity = hru->GetStateVarMax(c.from, state.data(), *model.GetOptStruct());
    EXPECT_LE(c.storage - rates[0] * dt, capacity + 1e-9);
  }
}

TEST_F(GenericTransfersTest, SplitSendsTheFractionToTheFirstReceiver) {
  struct Case {
    double fraction;
    std::vector<double> rates;  // mm/d
    const char *label;
  };
  const double S = 12.0;
  // For 12 mm and a fraction of 0.25 the rates are 12 and 36 mm/d, together 48 mm/d, or 12 mm over
  // the step.
  const Case cases[] = {
      {0.25, {0.25 * S / dt, 0.75 * S / dt}, "a quarter"},
      {1.0, {S / dt, 0.0}, "fraction 1"},
      {1.5, {1.5 * S / dt, -0.5 * S / dt}, "fraction 1.5 is used as given"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    CmvSplit split(iPonded, iSW, iDep, c.fraction);
    EXPECT_EQ(split.GetProcessType(), SPLIT);
    ASSERT_EQ(split.GetNumConnections(), 2);
    // Both connections start from the same store, and their order matters: the first carries the
    // fraction and the second the rest.
    EXPECT_EQ(std::vector<int>(split.GetFromIndices(), split.GetFromIndices() + 2),
              std::vector<int>({iPonded, iPonded}));
    EXPECT_EQ(std::vector<int>(split.GetToIndices(), split.GetToIndices() + 2), std::vector<int>({iSW, iDep}));
    const std::vector<double> rates = Rates(split, State({{iPonded, S}}));
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_DOUBLE_EQ(rates[0], c.rates[0]);
    EXPECT_DOUBLE_EQ(rates[1], c.rates[1]);
    // The two rates empty the store whatever the fraction: 1.5 gives 72 and -24 mm/d, again 48 in
    // all, with the second receiver paying for the surplus of the first.
    EXPECT_DOUBLE_EQ(S - (rates[0] + rates[1]) * dt, 0.0);
  }
}

// None of the three limits its rates, so each tells the solver to skip its constraints.
TEST_F(GenericTransfersTest, NoParametersNoExtraStoresNoConstraints) {
  CmvFlush flush(iPonded, iSW);
  CmvOverflow overflow(iSoil, iSW);
  CmvSplit split(iPonded, iSW, iDep, 0.5);
  const CHydroProcessABC *processes[] = {&flush, &overflow, &split};
  for (const CHydroProcessABC *p : processes) {
    SCOPED_TRACE(GetProcessName(p->GetProcessType()));
    std::string names[100];
    class_type owners[100];
    // Starts at 99 so that the test passes only if the call itself writes the zero; the store
    // counts below do the same.
    int nP = 99;
    p->GetParticipatingParamList(names, owners, nP);
    EXPECT_EQ(nP, 0);
    EXPECT_FALSE(p->AppliesConstraints());
  }

  using StoreList = void (*)(sv_type *, int *, int &);
  // These are static functions, so they can be called through plain pointers without building a
  // process.
  const StoreList lists[] = {CmvFlush::GetParticipatingStateVarList, CmvOverflow::GetParticipatingStateVarList,
                             CmvSplit::GetParticipatingStateVarList};
  for (StoreList list : lists) {
    sv_type types[MAX_STATE_VARS];
    int layers[MAX_STATE_VARS];
    int nSV = 99;
    list(types, layers, nSV);
    EXPECT_EQ(nSV, 0);
  }
}

TEST_F(GenericTransfersDeathTest, ConstructorsRefuseBadIndices) {
  // Valid indices run from 0 to nSV - 1, so nSV itself is the smallest index past the end.
  const int nSV = model.GetNumStateVars();
  const char *negative = "CHydroProcessABC::Constructor:negative state variable index";
  const char *invalid = "CHydroProcessABC::Constructor:invalid state variable index";
  const char *splitFrom = "CmvSplit Constructor: invalid 'from' compartment specified";
  const char *splitTo = "CmvSplit Constructor: invalid 'to' compartment specified";
  // Flush and overflow report through the base class, which has one message for negative indices
  // and another for those past the end. Split has its own messages, which tell the source from the
  // receivers but not the two kinds of bad index.
  EXPECT_STOPS_WITH(dir, CmvFlush(-1, iSW), negative);
  EXPECT_STOPS_WITH(dir, CmvFlush(iPonded, nSV), invalid);
  EXPECT_STOPS_WITH(dir, CmvOverflow(iSoil, -1), negative);
  EXPECT_STOPS_WITH(dir, CmvOverflow(nSV, iSW), invalid);

  struct Case {
    int from, to1, to2;
    const char *message;
    const char *label;
  };
  // With all three indices bad, the message must be the one about the source, so a change in the
  // order of the checks fails here.
  const Case cases[] = {
      {-1, iSW, iDep, splitFrom, "no source"},
      {iPonded, -1, iDep, splitTo, "no first receiver"},
      {iPonded, iSW, -1, splitTo, "no second receiver"},
      {-1, -1, -1, splitFrom, "the source is checked first"},
      {nSV, iSW, iDep, splitFrom, "a source past the stores"},
      {iPonded, iSW, nSV + 3, splitTo, "a receiver past the stores"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_STOPS_WITH(dir, CmvSplit(c.from, c.to1, c.to2, 0.5), c.message);
  }
}

}  // namespace
