/*
 * Exercises the bookkeeping that CHydroProcessABC gives its processes: the shared model pointer,
 * the from/to connection lists, the conditions on HRU type, and cascades. A bare derived process
 * lets each test set connections directly, so no process physics enters the results. The model
 * pointer is static and must be set before a process is constructed; the fixture's FakeModel sees
 * to that. The cascade tests follow the rates in order: AddCascade extends the lists, Cascade
 * splits one rate over them, and LimitCascadeToSource cuts the result back to what the source
 * holds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "support/FakeModel.h"
#include "support/TestEnvironment.h"

namespace {

// A process of no physics whose connections a test sets at will.
class TestProcess : public CHydroProcessABC {
 public:
  // Starts without connections; Specify and Connect then build the lists.
  TestProcess() : CHydroProcessABC(FLUSH) {}
  TestProcess(int from, int to) : CHydroProcessABC(OVERFLOW_PROC, from, to) {}
  // Sizes both lists to n and leaves their entries at -1 until Connect fills them in.
  void Specify(int n) { DynamicSpecifyConnections(n); }
  // Does no range check: k must lie below the count last given to Specify.
  void Connect(int k, int from, int to) {
    iFrom[k] = from;
    iTo[k] = to;
  }
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
};

// Copies the list out, so a whole list can be compared at once and the result does not depend on
// the process changing its arrays later.
std::vector<int> Froms(const CHydroProcessABC &p) {
  return std::vector<int>(p.GetFromIndices(), p.GetFromIndices() + p.GetNumConnections());
}
std::vector<int> Tos(const CHydroProcessABC &p) {
  return std::vector<int>(p.GetToIndices(), p.GetToIndices() + p.GetNumConnections());
}

const char *const kMultiConnection =
    "CHydroProcessABC::AddCascade: cannot currently support cascading for multi-connection processes";
const char *const kNoOwnConnection =
    "CHydroProcessABC::AddCascade: cannot cascade a process that has no connection of its own";
const char *const kInvalidCompartment = "CHydroProcessABC::AddCascade: invalid cascade compartment specified";
const char *const kFirstNotFilled =
    "CHydroProcessABC::AddCascade: the first cascade compartment must be the store the process fills";

class HydroProcessTest : public ::testing::Test {
 protected:
  ScopedOutputDir dir;
  // Constructing it also makes it the model of the processes, without which the TestProcess
  // constructors stop.
  FakeModel model;  // five stores: SURFACE_WATER .. PONDED_WATER, SOIL[0]
};
using HydroProcessDeathTest = HydroProcessTest;

// ---------------------------------------------------------------------------
// model pointer and construction

TEST_F(HydroProcessTest, SetModelRecordsTheModel) {
  // The fixture's model is already recorded, so the pointer is cleared to show that SetModel
  // itself writes it.
  CHydroProcessABC::pModel = nullptr;
  CHydroProcessABC::SetModel(&model);
  EXPECT_EQ(CHydroProcessABC::pModel, &model);
}

TEST_F(HydroProcessDeathTest, SetModelRefusesNoModelAndASecondModel) {
  FakeModel other;  // now the processes' model
  EXPECT_STOPS_WITH(dir, CHydroProcessABC::SetModel(nullptr), "CHydroProcessABC::SetModel: NULL Model!");
  // The recorded model is now other, which makes the fixture's own model the second one.
  EXPECT_STOPS_WITH(dir, CHydroProcessABC::SetModel(&model),
                    "CHydroProcessABC::SetModel: Cannot specify more than one model in Jendo");
}

TEST_F(HydroProcessTest, OneConnectionConstructorKeepsItsIndices) {
  TestProcess p(4, 0);
  EXPECT_EQ(p.GetProcessType(), OVERFLOW_PROC);
  EXPECT_EQ(p.GetNumConnections(), 1);
  EXPECT_EQ(Froms(p), std::vector<int>({4}));
  EXPECT_EQ(Tos(p), std::vector<int>({0}));
  EXPECT_FALSE(p.HasCascade());
  EXPECT_EQ(p.GetNumCascades(), 0);
  EXPECT_EQ(p.GetCascadeFromIndex(), -1);
  // Without a cascade the from index is -1 and there is no list to read, so callers have to ask
  // GetNumCascades or HasCascade first.
  EXPECT_EQ(p.GetCascadeToIndices(), nullptr);
}

TEST_F(HydroProcessDeathTest, ConstructorsRefuseMissingModelAndBadIndices) {
  // The first index past the stores: valid indices run from 0 to nSV - 1.
  const int nSV = model.GetNumStateVars();
  struct Case {
    bool withModel;
    int from, to;  // both below -100: the no-connection constructor
    const char *message;
    const char *label;
  };
  const char *noModel = "CHydroProcessABC::Constructor:no model associated with hydrologic process";
  const char *negative = "CHydroProcessABC::Constructor:negative state variable index";
  const char *invalid = "CHydroProcessABC::Constructor:invalid state variable index";
  // Rows with two faults fix the order of the checks: model first, then negative indices, then
  // indices past the stores. With from -1 and to nSV the message is about the model if there is
  // none, and otherwise about the negative index.
  const Case cases[] = {
      {false, -999, -999, noModel, "kind only, no model"},
      {false, 0, 1, noModel, "one connection, no model"},
      {false, -1, nSV, noModel, "the model is checked before the indices"},
      {true, -1, 0, negative, "negative from"},
      {true, 0, -2, negative, "negative to"},
      {true, -1, nSV, negative, "negative before out of range"},
      {true, nSV, 0, invalid, "from past the stores"},
      {true, 0, nSV, invalid, "to past the stores"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_STOPS_WITH(
        dir,
        {
          if (!c.withModel) {
            // Cleared inside the tested statement. The later rows with a model rely on this change
            // not reaching the test process itself.
            CHydroProcessABC::pModel = nullptr;
          }
          if (c.from < -100) {
            TestProcess p;
          } else {
            TestProcess p(c.from, c.to);
          }
        },
        c.message);
  }
}

TEST_F(HydroProcessTest, DynamicSpecifyConnectionsReplacesTheLists) {
  TestProcess p;
  EXPECT_EQ(p.GetNumConnections(), 0);
  p.Specify(3);
  EXPECT_EQ(Froms(p), std::vector<int>({-1, -1, -1}));
  EXPECT_EQ(Tos(p), std::vector<int>({-1, -1, -1}));
  p.Connect(0, 4, 0);
  // A new count starts over: the 4 to 0 connection just made must not survive in the shorter list.
  p.Specify(2);
  EXPECT_EQ(Froms(p), std::vector<int>({-1, -1}));
  EXPECT_EQ(Tos(p), std::vector<int>({-1, -1}));
  p.Specify(0);
  EXPECT_EQ(p.GetNumConnections(), 0);

  // A process built with its own connection can be emptied too, as long as it has no cascade.
  TestProcess one(4, 0);
  one.Specify(0);
  EXPECT_EQ(one.GetNumConnections(), 0);
}

// ---------------------------------------------------------------------------
// conditions

class HydroProcessConditionTest : public HydroProcessTest {
 protected:
  // The order of these types is the order of the applies columns in the tests below.
  HydroProcessConditionTest() {
    const HRU_type types[] = {HRU_STANDARD, HRU_LAKE, HRU_GLACIER, HRU_ROCK};
    for (int k = 0; k < 4; k++) {
      hrus.push_back(classes.MakeHRU(model, types[k], k + 1, k));
    }
  }
  // Declared before hrus, so the classes outlive the HRUs made from them.
  FakeHRUClasses classes;
  std::vector<std::unique_ptr<CHydroUnit>> hrus;  // standard, lake, glacier, rock
};
using HydroProcessConditionDeathTest = HydroProcessConditionTest;

TEST_F(HydroProcessConditionTest, ShouldApplyRequiresEveryHRUTypeCondition) {
  struct Cond {
    comparison cmp;
    const char *word;
  };
  struct Case {
    std::vector<Cond> conditions;
    std::vector<bool> applies;  // standard, lake, glacier, rock
    const char *label;
  };
  // Conditions are joined by AND. IS LAKE with IS_NOT LAKE therefore matches no HRU, while
  // excluding GLACIER and ROCK leaves standard and lake. An empty list applies everywhere, and
  // repeating a condition changes nothing.
  const Case cases[] = {
      {{}, {true, true, true, true}, "no condition"},
      {{{COMPARE_IS, "LAKE"}}, {false, true, false, false}, "IS LAKE"},
      {{{COMPARE_IS_NOT, "LAKE"}}, {true, false, true, true}, "IS_NOT LAKE"},
      {{{COMPARE_IS, "LAKE"}, {COMPARE_IS_NOT, "LAKE"}}, {false, false, false, false}, "IS and IS_NOT LAKE"},
      {{{COMPARE_IS, "STANDARD"}}, {true, false, false, false}, "IS STANDARD"},
      {{{COMPARE_IS, "GLACIER"}}, {false, false, true, false}, "IS GLACIER"},
      {{{COMPARE_IS_NOT, "GLACIER"}, {COMPARE_IS_NOT, "ROCK"}}, {true, true, false, false}, "two exclusions"},
      {{{COMPARE_IS, "ROCK"}, {COMPARE_IS, "ROCK"}}, {false, false, false, true}, "a repeated condition"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // AddCondition accumulates on the process, so each case needs a fresh one.
    TestProcess p(4, 0);
    for (const Cond &cond : c.conditions) {
      p.AddCondition(BASIS_HRU_TYPE, cond.cmp, cond.word);
    }
    for (int k = 0; k < 4; k++) {
      EXPECT_EQ(p.ShouldApply(hrus[k].get()), c.applies[k]) << "HRU type " << k;
    }
  }
}

TEST_F(HydroProcessConditionDeathTest, GroupAndLandClassConditionsStopWhenEvaluated) {
  struct Case {
    condition_basis basis;
    const char *message;
  };
  const Case cases[] = {
      {BASIS_HRU_GROUP, "CHydroProcessABC::ShouldApply:BASIS_HRU_GROUP"},
      {BASIS_LANDCLASS, "CHydroProcessABC::ShouldApply:BASIS_LANDCLASS"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    TestProcess p(4, 0);
    p.AddCondition(c.basis, COMPARE_IS, "any name at all");  // accepted when read
    // The stop comes at the first evaluation, not in AddCondition, so a process with such a
    // condition can be set up but not asked whether it applies.
    EXPECT_STOPS_WITH(dir, p.ShouldApply(hrus[0].get()), c.message);
  }
}

TEST_F(HydroProcessConditionDeathTest, UnknownHRUTypeWordIsRefused) {
  // The match is exact: other letter case, a trailing space and an empty word are all refused.
  const char *const words[] = {"lake", "Lake", "WETLAND", "STANDARD ", ""};
  for (const char *word : words) {
    SCOPED_TRACE(word);
    TestProcess p(4, 0);
    // The message repeats the word in quotes, which makes a stray trailing space visible.
    EXPECT_STOPS_WITH(dir, p.AddCondition(BASIS_HRU_TYPE, COMPARE_IS_NOT, word),
                      std::string("CHydroProcessABC::AddCondition: unrecognized HRU type \"") + word +
                          "\" (valid types: \"STANDARD\", \"LAKE\", \"GLACIER\", \"ROCK\")");
  }
}

// ---------------------------------------------------------------------------
// cascades

TEST_F(HydroProcessTest, CascadeConnectionsDrawOnTheProcessSource) {
  // The chain starts with store 1, which the process itself fills, so three compartments add two
  // connections. Both added ones draw on store 0, the process's source, and not on the store
  // before them in the chain.
  TestProcess p(0, 1);
  const int chain[] = {1, 2, 3};
  p.AddCascade(chain, 3);
  EXPECT_TRUE(p.HasCascade());
  EXPECT_EQ(p.GetNumCascades(), 2);
  EXPECT_EQ(p.GetNumConnections(), 3);
  EXPECT_EQ(Froms(p), std::vector<int>({0, 0, 0}));
  EXPECT_EQ(Tos(p), std::vector<int>({1, 2, 3}));
  // The cascade's from index is the first compartment, 1, although the connections all start from
  // store 0.
  EXPECT_EQ(p.GetCascadeFromIndex(), 1);
  EXPECT_EQ(std::vector<int>(p.GetCascadeToIndices(), p.GetCascadeToIndices() + 2), std::vector<int>({2, 3}));

  // A chain of one compartment has nowhere to overflow to and adds no connection.
  TestProcess single(0, 1);
  const int alone[] = {1};
  single.AddCascade(alone, 1);
  EXPECT_EQ(single.GetNumConnections(), 1);
  EXPECT_EQ(single.GetNumCascades(), 0);
}

TEST_F(HydroProcessTest, SecondCascadeWarnsAndReplacesTheFirst) {
  TestProcess p(0, 1);
  const int first[] = {1, 2, 3};
  const int second[] = {1, 4};
  p.AddCascade(first, 3);
  // The connections of the first cascade are dropped before the new one is added: the own
  // connection and one to store 4 remain, 2 in all and not 4.
  p.AddCascade(second, 2);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "WARNING : Cascade is being overwritten!");
  EXPECT_EQ(p.GetNumConnections(), 2);
  EXPECT_EQ(Froms(p), std::vector<int>({0, 0}));
  EXPECT_EQ(Tos(p), std::vector<int>({1, 4}));
}

TEST_F(HydroProcessDeathTest, AddCascadeRefusesWhatItCannotCascade) {
  const int nSV = model.GetNumStateVars();
  struct Case {
    int ownConnections;
    std::vector<int> chain;
    const char *message;
    const char *label;
  };
  // Connections are set up as 0 to 1, 0 to 2 and so on, so with one own connection a valid chain
  // must begin with 1. The chain {-3, 2} breaks two rules and must be reported as an invalid
  // compartment, which puts the range check before the check of the first store.
  const Case cases[] = {
      {2, {1, 2}, kMultiConnection, "two own connections"},
      {0, {1, 2}, kNoOwnConnection, "no own connection"},
      {1, {1, -1}, kInvalidCompartment, "a compartment of -1"},
      {1, {-3, 2}, kInvalidCompartment, "another negative compartment"},
      {1, {1, nSV}, kInvalidCompartment, "a compartment past the stores"},
      {1, {}, "CHydroProcessABC::AddCascade: no cascade compartments specified", "an empty list"},
      {1, {2, 3}, kFirstNotFilled, "the first compartment is not the store the process fills"},
      {1, {0, 1}, kFirstNotFilled, "the first compartment is the process's source"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    TestProcess p;
    p.Specify(c.ownConnections);
    for (int k = 0; k < c.ownConnections; k++) {
      p.Connect(k, 0, 1 + k);
    }
    // For the empty chain data() may be null, so the count of 0 has to be checked before the array
    // is read.
    EXPECT_STOPS_WITH(dir, p.AddCascade(c.chain.data(), static_cast<int>(c.chain.size())), c.message);
  }
}

TEST_F(HydroProcessDeathTest, ConnectionsOfACascadedProcessCannotBeReSpecified) {
  TestProcess p(0, 1);
  const int chain[] = {1, 2};
  p.AddCascade(chain, 2);
  // New lists would lose the connection that AddCascade appended, so the call is refused once a
  // cascade exists.
  EXPECT_STOPS_WITH(dir, p.Specify(1),
                    "CHydroProcessABC::DynamicSpecifyConnections: cannot re-specify the connections of a process "
                    "with a cascade");
}

// The process moves r from store 0 into store 1, cascading through 1, 2, 3.
// Moving the capped rates along the process's own from/to lists (as the
// solver does) must keep every store within 0 and its capacity.
TEST_F(HydroProcessTest, CascadeCapsEachConnectionAtTheRoomOfItsStore) {
  struct Case {
    double rate;  // mm/d of the own connection
    double dt;    // d
    std::vector<double> state;
    std::vector<double> capacity;
    std::vector<double> expected;  // own, first cascade, second cascade (mm/d)
    const char *label;
  };
  // Rooms are in mm and rates in mm/d, so dt converts between them. At 20 mm/d for half a day 10
  // mm arrive: 5 fill the first store, 3 the second and 2 go on, giving 10, 6 and 4 mm/d. With 17
  // mm in the first store its room is -2 mm, so its rate becomes -4, and the 4 mm to pass on split
  // into 3 and 1, or 6 and 2 mm/d.
  const std::vector<double> cap = {ALMOST_INF, 15.0, 3.0, ALMOST_INF};
  const Case cases[] = {
      // rooms R0 = 5, R1 = 3
      {4.0, 0.5, {50, 10, 0, 0}, cap, {4.0, 0.0, 0.0}, "fits the first store"},
      {10.0, 0.5, {50, 10, 0, 0}, cap, {10.0, 0.0, 0.0}, "fills the first store exactly"},
      {14.0, 0.5, {50, 10, 0, 0}, cap, {10.0, 4.0, 0.0}, "fills the first, rest to the second"},
      {20.0, 0.5, {50, 10, 0, 0}, cap, {10.0, 6.0, 4.0}, "fills both, the last keeps the rest"},
      {20.0, 1.0, {50, 10, 0, 0}, cap, {5.0, 3.0, 12.0}, "a whole-day step"},
      {4.0, 0.5, {50, 17, 0, 0}, cap, {-4.0, 6.0, 2.0}, "a first store above capacity is brought back"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    TestProcess p(0, 1);
    const int chain[] = {1, 2, 3};
    p.AddCascade(chain, 3);
    // Just the own rate is given; Cascade writes the two cascade entries.
    std::vector<double> rates = {c.rate, 0.0, 0.0};
    p.Cascade(rates.data(), c.state.data(), c.capacity.data(), c.dt);
    for (int j = 0; j < 3; j++) {
      EXPECT_NEAR(rates[j], c.expected[j], 1e-12) << "connection " << j;
    }
    // Applies the rates as plain transfers of rate x dt along the process's lists, which tests
    // rates and connections together.
    std::vector<double> after = c.state;
    for (int j = 0; j < p.GetNumConnections(); j++) {
      after[p.GetFromIndices()[j]] -= rates[j] * c.dt;
      after[p.GetToIndices()[j]] += rates[j] * c.dt;
    }
    double before_total = 0.0, after_total = 0.0;
    for (size_t i = 0; i < after.size(); i++) {
      EXPECT_GE(after[i], 0.0) << "store " << i;
      EXPECT_LE(after[i], c.capacity[i] + 1e-12) << "store " << i;
      before_total += c.state[i];
      after_total += after[i];
    }
    // The three rates must add up to the original one, so cascading changes where the water goes
    // but not how much leaves the source.
    EXPECT_NEAR(after[0], c.state[0] - c.rate * c.dt, 1e-12) << "the source gives what the process moved";
    EXPECT_NEAR(after_total, before_total, 1e-12);
  }
}

// After the constraints the chain takes no more than the source holds: the
// rates are cut back from the last connection, none below 0.
TEST_F(HydroProcessTest, CascadeChainIsHeldToItsSource) {
  struct Case {
    int source;  // 3 PONDED_WATER, 2 ATMOS_PRECIP
    double held;  // in the source
    double dt;
    std::vector<double> rates;     // own, first cascade, second cascade (per day)
    std::vector<double> expected;
    const char *label;
  };
  // The budget is the held water divided by dt. With 15 mm in one day against 20 in the rates, 5
  // must go: the last connection loses its 4 and the one before it 1, leaving 10, 5 and 0. With 10
  // mm in half a day the budget is 20 per day and nothing is cut.
  const Case cases[] = {
      {3, 30.0, 1.0, {10, 6, 4}, {10, 6, 4}, "within the source"},
      {3, 15.0, 1.0, {10, 6, 4}, {10, 5, 0}, "the last connection goes first"},
      {3, 8.0, 1.0, {10, 6, 4}, {8, 0, 0}, "a source short of the own rate cuts it too"},
      {3, -5.0, 1.0, {10, 6, 4}, {0, 0, 0}, "a negative source gives nothing"},
      {3, 10.0, 0.5, {10, 6, 4}, {10, 6, 4}, "the budget is per day: 10 mm in half a day"},
      {3, 10.0, 1.0, {-2, 0, 0}, {-2, 0, 0}, "a rate into the source stays"},
      {2, -100.0, 1.0, {10, 6, 4}, {10, 6, 4}, "the precipitation counter holds no water to limit"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    TestProcess p(c.source, 4);
    // Neither source used in the cases is in this chain, so no connection feeds the store that is
    // being limited.
    const int chain[] = {4, 0, 1};
    p.AddCascade(chain, 3);
    std::vector<double> state(model.GetNumStateVars(), 0.0);
    state[c.source] = c.held;
    std::vector<double> rates = c.rates;
    p.LimitCascadeToSource(rates.data(), state.data(), c.dt);
    for (int q = 0; q < 3; q++) {
      EXPECT_DOUBLE_EQ(rates[q], c.expected[q]) << "connection " << q;
    }
  }
}

TEST_F(HydroProcessTest, CascadeLeavesRatesAloneWithoutACascade) {
  // No AddCascade here: 100 mm/d is far more than the 5 mm of room in store 1, yet the rate must
  // come back unchanged.
  TestProcess p(0, 1);
  std::vector<double> rates = {100.0};
  const std::vector<double> state = {50, 10};
  const std::vector<double> cap = {ALMOST_INF, 15};
  p.Cascade(rates.data(), state.data(), cap.data(), 1.0);
  EXPECT_EQ(rates[0], 100.0);
}

}  // namespace
