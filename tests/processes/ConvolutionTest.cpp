/*
 * Checks how a convolution delays water: first the ordinates of the GR4J unit hydrographs by
 * themselves, then the process inside stepped models, then the stores and connections each
 * instance claims. Water placed in a CONVOLUTION store is spread over a chain of CONV_STOR
 * sub-stores, which move along by one each step and release into a receiving store. The outflow of
 * each step is compared with the hydrograph's shares of earlier inflows. Bad durations, types,
 * receivers and missing stores must stop the run with a set message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "processes/Convolution.h"
#include "processes/Flush.h"
#include "processes/Precipitation.h"
#include "support/ProcessHarness.h"
#include "support/ProcessLists.h"
#include "support/TestEnvironment.h"

namespace {

// GR4J unit hydrographs by hand (Perrin et al. 2003) for X4 = 2.5 d at 1 d.
const std::vector<double> kUH1 = {0.101193, 0.471241, 0.427567};
// Each ordinate is the rise of the S-curve over one step: the first is 0.5 * (1 / 2.5)^2.5 =
// 0.050596. The values are rounded to six decimals, which sets the tolerances of the tests that
// use them.
const std::vector<double> kUH2 = {0.050596, 0.235620, 0.427567, 0.235620, 0.050596};

// The ordinates as a vector of just the N entries that UnitHydrograph reports; the rest of the
// fixed buffer is never read.
std::vector<double> Ordinates(convolution_type type, double X4, double tstep) {
  double u[MAX_CONVOL_STORES];
  int N = 0;
  CmvConvolution::UnitHydrograph(type, X4, tstep, u, N);
  return std::vector<double>(u, u + N);
}

TEST(ConvolutionUnitHydrograph, OrdinatesForBaseTimeAndStep) {
  struct Case {
    convolution_type type;
    double X4, tstep;  // d
    std::vector<double> ordinates;
    const char *label;
  };
  // UH1 lasts X4 and UH2 lasts 2 X4, with one ordinate for each step begun: 2.5 d gives three and
  // 5 d gives five. For X4 = 1 d at half-day steps the first share is 0.5^2.5 = 0.177 and the
  // second is the remaining 0.823. A base time no longer than the step, even 0, leaves a single
  // ordinate of 1, so all the water leaves at once.
  const Case cases[] = {
      {CONVOL_GR4J_1, 2.5, 1.0, kUH1, "UH1, X4 2.5 d: three ordinates"},
      {CONVOL_GR4J_2, 2.5, 1.0, kUH2, "UH2, X4 2.5 d: five ordinates"},
      {CONVOL_GR4J_1, 0.7, 1.0, {1.0}, "X4 below the step: one ordinate"},
      {CONVOL_GR4J_1, 1.0, 1.0, {1.0}, "X4 equal to the step"},
      {CONVOL_GR4J_1, 0.0, 1.0, {1.0}, "X4 = 0: one ordinate, no 0/0"},
      {CONVOL_GR4J_2, 0.0, 1.0, {1.0}, "UH2 of X4 = 0"},
      {CONVOL_GR4J_1, 1.0, 0.5, {std::pow(0.5, 2.5), 1.0 - std::pow(0.5, 2.5)}, "half-day steps"},
      {CONVOL_GR4J_2, 0.5, 0.25, {0.5 * std::pow(0.5, 2.5), 0.5 - 0.5 * std::pow(0.5, 2.5),
                                  0.5 - 0.5 * std::pow(0.5, 2.5), 0.5 * std::pow(0.5, 2.5)},
       "UH2 at quarter-day steps is symmetric"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<double> u = Ordinates(c.type, c.X4, c.tstep);
    ASSERT_EQ(u.size(), c.ordinates.size());
    double sum = 0.0;
    for (size_t j = 0; j < u.size(); j++) {
      EXPECT_NEAR(u[j], c.ordinates[j], 1e-6) << "ordinate " << j;
      sum += u[j];
    }
    // The sum is held far tighter than the single ordinates, since a sum other than 1 would create
    // or lose water in every pulse.
    EXPECT_NEAR(sum, 1.0, 1e-14);
  }
}

TEST(ConvolutionUnitHydrograph, LongestBaseTimeFillsTwentySubStores) {
  // UH2 lasts 2 * 10 = 20 days, one ordinate for each of the 20 sub-stores of an instance. An X4
  // of 10.5 d would need 21 and is refused in the death test below.
  const std::vector<double> u = Ordinates(CONVOL_GR4J_2, 10.0, 1.0);
  EXPECT_EQ(u.size(), 20u);
  EXPECT_NEAR(u.front(), u.back(), 1e-15);  // the S-curve of UH2 is symmetric about X4
}

TEST(ConvolutionUnitHydrograph, S2CurveOfUnitHydrographTwo) {
  struct Case {
    double t, expected;
    const char *label;
  };
  // Up to X4 the curve is 0.5 * (t / X4)^2.5, and from there to 2 X4 it is 1 - 0.5 * (2 - t /
  // X4)^2.5. At t = 1.25 and 3.75 these give 0.088 and 0.912, which add to 1.
  const Case cases[] = {
      {0.0, 0.0, "start"},         {1.25, 0.5 * std::pow(0.5, 2.5), "rising half"},
      {2.5, 0.5, "at X4"},         {3.75, 1.0 - 0.5 * std::pow(0.5, 2.5), "falling half"},
      {5.0, 1.0, "at 2 X4"},       {9.0, 1.0, "beyond"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_NEAR(GR4J_SH2(c.t, 2.5), c.expected, 1e-15);
  }
}

using ConvolutionDeathTest = ::testing::Test;

TEST(ConvolutionDeathTest, BadUnitHydrographsStop) {
  ScopedOutputDir dir;
  double u[MAX_CONVOL_STORES];
  int N = 0;
  struct Case {
    convolution_type type;
    double X4;
    const char *message;
  };
  // The first two rows both need 21 daily ordinates: 2 * 10.5 for UH2, and 20.01 rounded up for
  // UH1. NAN compares false with every number, so neither a plain test for below zero nor one for
  // above the limit would catch it; it must end in the "too long" message.
  const Case cases[] = {
      {CONVOL_GR4J_2, 10.5,
       "CmvConvolution::GenerateUnitHydrograph: unit hydrograph duration for convolution too long"},
      {CONVOL_GR4J_1, 20.01,
       "CmvConvolution::GenerateUnitHydrograph: unit hydrograph duration for convolution too long"},
      {CONVOL_GR4J_1, NAN, "CmvConvolution::GenerateUnitHydrograph: unit hydrograph duration for convolution too long"},
      {CONVOL_GR4J_1, -1.0, "CmvConvolution::GenerateUnitHydrograph: negative duration of unit hydrograph"},
      {static_cast<convolution_type>(3), 1.0, "CmvConvolution::GetRatesOfChange: undefined convolution type"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_STOPS_WITH(dir, CmvConvolution::UnitHydrograph(c.type, c.X4, 1.0, u, N), c.message);
  }
  std::string names[100];
  class_type owners[100];
  int nP = 0;
  EXPECT_STOPS_WITH(dir,
                    CmvConvolution::GetParticipatingParamList(static_cast<convolution_type>(0), names, owners, nP),
                    "CmvConvolution::GetParticipatingParamList: undefined convolution algorithm");
}

// ---------------------------------------------------------------------------
// stepped by the solver

// A convolution of SOIL[1]'s inflow, in list order: precipitation onto ponded
// water, the convolution into SOIL[1], a flush of the ponded water into
// CONVOLUTION[0], so that a step's rain starts to leave in the next step.
void BuildConvolvedPrecipitation(ProcessHarness &h, convolution_type type) {
  h.Process(CmvPrecipitation::GetParticipatingStateVarList, [](CModel &) { return new CmvPrecipitation(); });
  // This registers the store list along with the process, which is what gives the model the
  // CONVOLUTION and CONV_STOR stores. The flush below looks up CONVOLUTION[0] and depends on it.
  h.Process(CmvConvolution::GetParticipatingStateVarList, type, [type](CModel &m) {
    return new CmvConvolution(type, m.GetStateVarIndex(SOIL, 1));
  });
  h.Builder().Process([](CModel &m) {
    return new CmvFlush(m.GetStateVarIndex(PONDED_WATER), m.GetStateVarIndex(CONVOLUTION, 0));
  });
}

TEST(ConvolutionTest, PulseLeavesInTheSharesOfTheUnitHydrograph) {
  struct Case {
    convolution_type type;
    numerical_method method;
    const std::vector<double> *shares;
    const char *label;
  };
  // The two hydrographs run under different solver methods, and both must give the same daily
  // shares.
  const Case cases[] = {
      {CONVOL_GR4J_1, EULER, &kUH1, "UH1, EULER"},
      {CONVOL_GR4J_2, ORDERED_SERIES, &kUH2, "UH2, ORDERED_SERIES"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().Method(c.method).LandUse("GR4J_X4", 2.5);
    const convolution_type type = c.type;
    h.Process(CmvConvolution::GetParticipatingStateVarList, type, [type](CModel &m) {
      return new CmvConvolution(type, m.GetStateVarIndex(SOIL, 1));
    });
    // The pulse is an initial state and not rain, so its first share leaves in the very first
    // step.
    for (HRU_type kind : ProcessHarness::kKinds) { h.State(kind, CONVOLUTION, 0, 10.0); }
    h.Build();
    for (size_t n = 0; n < c.shares->size(); n++) {
      const double before = h.Get(HRU_STANDARD, SOIL, 1);
      h.Step();
      // For UH1 the 10 mm leaves as 1.012, 4.712 and 4.276 mm. The tolerance is ten times the
      // rounding of the ordinates, because they are multiplied by 10 mm.
      EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 1) - before, 10.0 * (*c.shares)[n], 1e-5) << "step " << n;
    }
    for (HRU_type kind : ProcessHarness::kKinds) {
      EXPECT_NEAR(h.Get(kind, SOIL, 1), 10.0, 1e-12) << "every HRU kind";
      EXPECT_NEAR(h.Get(kind, CONVOLUTION, 0), 0.0, 1e-12) << "the chain is empty";
    }
    h.Step(3);  // nothing more comes out
    EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 1), 10.0, 1e-12);
  }
}

TEST(ConvolutionTest, OutflowIsTheDiscreteConvolutionOfTheInflows) {
  const std::vector<double> precip = {12.0, 0.0, 3.0, 7.5, 0.0, 0.0, 20.0, 1.0, 0.0, 0.0, 0.0, 0.0};
  const convolution_type types[] = {CONVOL_GR4J_1, CONVOL_GR4J_2};
  for (convolution_type type : types) {
    SCOPED_TRACE(type == CONVOL_GR4J_1 ? "UH1" : "UH2");
    ScopedOutputDir dir;
    ProcessHarness h;
    h.Builder().Method(ORDERED_SERIES).LandUse("GR4J_X4", 2.5);
    BuildConvolvedPrecipitation(h, type);
    // The rule reads precip[step] without a bounds check, so the model must not be stepped more
    // often than precip has entries.
    h.SetForcingRule([&](int step, HRU_type, force_struct &F) { F.precip = precip[step]; });
    h.Build();
    const std::vector<double> &u = (type == CONVOL_GR4J_1) ? kUH1 : kUH2;
    for (size_t n = 0; n < precip.size(); n++) {
      const double before = h.Get(HRU_GLACIER, SOIL, 1);
      h.Step();
      double expected = 0.0;
      // Rain of step n - 1 - j leaves in step n with share u[j], one step later than in the pulse
      // test because the flush runs last. For UH1 in step 3 that is 0.101193 * 3 + 0.471241 * 0 +
      // 0.427567 * 12 = 5.434 mm. The test j + 1 <= n also keeps the unsigned index n - 1 - j from
      // wrapping, so step 0 expects nothing.
      for (size_t j = 0; j < u.size() && j + 1 <= n; j++) { expected += u[j] * precip[n - 1 - j]; }
      EXPECT_NEAR(h.Get(HRU_GLACIER, SOIL, 1) - before, expected, 1e-4) << "step " << n;
    }
  }
}

TEST(ConvolutionTest, HeunKeepsBalanceAndBounds) {
  ScopedOutputDir dir;
  ProcessHarness h;
  // UH2 of 3.7 d lasts 7.4 d and so has eight ordinates. With rain every third day, several pulses
  // are in the chain at the same time.
  h.Builder().Method(ITER_HEUN).LandUse("GR4J_X4", 3.7);
  Options.convergence_criterion = 1e-10;
  BuildConvolvedPrecipitation(h, CONVOL_GR4J_2);
  h.SetForcingRule([](int step, HRU_type, force_struct &F) { F.precip = (step % 3 == 0) ? 15.0 : 0.0; });
  h.Build();
  h.Step(20);  // the harness checks every step
}

TEST(ConvolutionTest, InstancesOwnTheirStores) {
  ScopedOutputDir dir;
  ProcessHarness h;
  h.Builder().LandUse("GR4J_X4", 1.5);
  StoreList first;
  // With no convolution in the model yet, the list names sub-stores 0 to 19 and CONVOLUTION[0].
  // The next instance continues from 20 and the one after from 40.
  for (int i = 0; i < 20; i++) { first.emplace_back(CONV_STOR, i); }
  first.emplace_back(CONVOLUTION, 0);
  EXPECT_EQ(StoresOf(CmvConvolution::GetParticipatingStateVarList, CONVOL_GR4J_1), first);

  for (int n = 0; n < 2; n++) {
    h.Process(CmvConvolution::GetParticipatingStateVarList, CONVOL_GR4J_1,
              [](CModel &m) { return new CmvConvolution(CONVOL_GR4J_1, m.GetStateVarIndex(SOIL, 1)); });
  }
  h.State(HRU_STANDARD, CONVOLUTION, 1, 4.0);
  CModel &m = h.Build();
  const CHydroProcessABC *second = m.GetProcess(1);
  // The 40 connections are 20 releases to the receiver, 19 shifts from one sub-store to the next,
  // and one on the CONVOLUTION store. The loops below rely on this order.
  ASSERT_EQ(second->GetNumConnections(), 40);
  EXPECT_EQ(second->GetProcessType(), CONVOLVE);
  for (int i = 0; i < 20; i++) {
    EXPECT_EQ(second->GetFromIndices()[i], m.GetStateVarIndex(CONV_STOR, 20 + i)) << "release " << i;
    EXPECT_EQ(second->GetToIndices()[i], m.GetStateVarIndex(SOIL, 1));
  }
  for (int i = 0; i < 19; i++) {
    EXPECT_EQ(second->GetFromIndices()[20 + i], m.GetStateVarIndex(CONV_STOR, 20 + i)) << "shift " << i;
    EXPECT_EQ(second->GetToIndices()[20 + i], m.GetStateVarIndex(CONV_STOR, 21 + i));
  }
  // The last connection starts and ends in the same store, so it passes no water to another one.
  EXPECT_EQ(second->GetFromIndices()[39], m.GetStateVarIndex(CONVOLUTION, 1));
  EXPECT_EQ(second->GetToIndices()[39], m.GetStateVarIndex(CONVOLUTION, 1));

  // Only the second holds water: the first leaves CONVOLUTION[0] alone.
  h.Step(2);
  // Two steps are enough: X4 = 1.5 d has two ordinates, (1 / 1.5)^2.5 = 0.363 and 0.637, so the 4
  // mm leaves as 1.45 and 2.55 mm.
  EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 1), 4.0, 1e-12);
  EXPECT_NEAR(h.Get(HRU_STANDARD, CONVOLUTION, 1), 0.0, 1e-12);
  EXPECT_EQ(h.Get(HRU_STANDARD, CONVOLUTION, 0), 0.0);

  EXPECT_EQ(ParamsOf(CmvConvolution::GetParticipatingParamList, CONVOL_GR4J_2),
            ParamList({{"GR4J_X4", CLASS_LANDUSE}}));
  StoreList third;  // listed before the third is built
  // The numbering goes on from the two instances already built, although this one is of the other
  // type.
  for (int i = 40; i < 60; i++) { third.emplace_back(CONV_STOR, i); }
  third.emplace_back(CONVOLUTION, 2);
  EXPECT_EQ(StoresOf(CmvConvolution::GetParticipatingStateVarList, CONVOL_GR4J_2), third);
}

TEST(ConvolutionDeathTest, ConstructorRefusesAMissingReceiverOrStores) {
  ScopedOutputDir dir;
  ProcessHarness h;
  h.Builder().LandUse("GR4J_X4", 1.5);
  h.Process(CmvConvolution::GetParticipatingStateVarList, CONVOL_GR4J_1,
            [](CModel &) { return new CmvConvolution(CONVOL_GR4J_1, -1); });
  EXPECT_STOPS_WITH(dir, h.Build(), "CmvConvolution Constructor: invalid 'to' compartment specified");

  ProcessHarness h2;
  // Adding the process through the builder leaves out its store list, so the model has no
  // convolution stores and the constructor must notice.
  h2.Builder().Process([](CModel &m) { return new CmvConvolution(CONVOL_GR4J_1, m.GetStateVarIndex(SOIL, 1)); });
  EXPECT_STOPS_WITH(dir, h2.Build(),
                    "CmvConvolution Constructor: the model lacks the CONVOLUTION and CONV_STOR stores of convolution 0");
}

}  // namespace
