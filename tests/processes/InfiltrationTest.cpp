/*
 * Checks infiltration at three levels: the Green-Ampt and UBC helper functions on their own, the
 * rates of the variants for given stores, and whole solver steps in which the balance must close.
 * BuildInfiltration prepares one variant on a fixed soil and land use and builds the model, so
 * anything a test adds to the builder or the process list has to come before it, while forcings
 * and store values for Rates come after. Expected values are worked out independently in the
 * tests, by bisection, by hand or by the relation written out again. The last tests cover the
 * store and parameter lists and the messages with which unusable models stop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "processes/Infiltration.h"
#include "processes/Precipitation.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "support/ProcessHarness.h"
#include "support/ProcessLists.h"
#include "support/TestEnvironment.h"

namespace {

// ---------------------------------------------------------------------------
// Green-Ampt cumulative infiltration

// The implicit Green-Ampt equation after ponding at t_p, solved by bisection:
// F - F_p - psiM ln((psiM + F)/(psiM + F_p)) = Ks (t - t_p).
double GreenAmptByBisection(double t, double psiM, double Ks, double w) {
  // At or below the conductivity the surface never ponds and all rain enters. Returning here also
  // keeps w - Ks in the next line from being zero or negative.
  if (w <= Ks) { return w * t; }
  // Ponding starts once the capacity Ks * (1 + psiM / F) has fallen to w. For psiM 50, Ks 10 and w
  // 60 that is t_p = 500 / (60 * 50) = 0.167 d, with F_p = 10 mm infiltrated by then.
  const double t_p = psiM * Ks / (w * (w - Ks));
  if (t <= t_p) { return w * t; }
  const double F_p = w * t_p;
  auto g = [&](double F) { return F - F_p - psiM * std::log((psiM + F) / (psiM + F_p)) - Ks * (t - t_p); };
  // The root is bracketed: at F_p the function equals -Ks * (t - t_p), below zero, and the soil
  // cannot take in more than the rain that falls after ponding. In between the function rises
  // steadily, so there is only one root.
  double lo = F_p, hi = F_p + w * (t - t_p);
  // A fixed count needs no tolerance: 200 halvings exhaust double precision even for the bracket
  // of about 1e9 mm in the first test case.
  for (int i = 0; i < 200; i++) {
    const double mid = 0.5 * (lo + hi);
    (g(mid) > 0.0 ? hi : lo) = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(GreenAmptCumInf, AgreesWithTheImplicitEquation) {
  struct Case {
    double t, psiM, Ks, w;  // d, mm, mm/d, mm/d
    const char *label;
  };
  const Case cases[] = {
      {1.0, 50.0, 10.0, 1e9, "ponded from the start"},
      {1.0, 50.0, 10.0, 60.0, "ponding within the step"},
      {0.25, 120.0, 40.0, 400.0, "ponding early in a quarter day"},
      {1.0, 5.0, 200.0, 1000.0, "a small suction"},
      {1.0, 50.0, 10.0, 8.0, "intensity below the conductivity: no ponding"},
      {1.0, 50.0, 10.0, 10.0, "intensity equal to the conductivity: no ponding"},
      {0.1, 50.0, 10.0, 60.0, "the step ends before ponding"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const double expected = GreenAmptByBisection(c.t, c.psiM, c.Ks, c.w);
    // The tolerance is relative, because the expected depths differ widely in size from case to
    // case.
    EXPECT_NEAR(CmvInfiltration::GreenAmptCumInf(c.t, c.psiM, c.Ks, c.w), expected, 1e-6 * expected);
  }
  // With no conductivity, no suction or no rain the function returns exactly 0. The suction case
  // matters most to callers: a full soil has psiM = 0 and must report no infiltration.
  EXPECT_EQ(CmvInfiltration::GreenAmptCumInf(1.0, 50.0, 0.0, 60.0), 0.0);
  EXPECT_EQ(CmvInfiltration::GreenAmptCumInf(1.0, 0.0, 10.0, 60.0), 0.0);
  EXPECT_EQ(CmvInfiltration::GreenAmptCumInf(1.0, 50.0, 10.0, 0.0), 0.0);
}

// Chow, Maidment & Mays (1988), ch. 4: silt loam, psi 16.7 cm, K 0.65 cm/h,
// effective saturation 0.3 of 0.486, so psi dtheta = 5.68 cm. Units cancel:
// hours and centimetres throughout.
TEST(GreenAmptCumInf, TextbookExamples) {
  const double psiM = 5.68, K = 0.65;
  // Ponded infiltration: after 1 h, F = 3.17 cm and f = 1.81 cm/h.
  const double F = CmvInfiltration::GreenAmptCumInf(1.0, psiM, K, 1e9);
  EXPECT_NEAR(F, 3.17, 0.005);
  EXPECT_NEAR(K * (1.0 + psiM / F), 1.81, 0.01);  // the book rounds F first
  // Ponding time at 5 cm/h: 0.17 h, with 0.85 cm infiltrated by then.
  EXPECT_DOUBLE_EQ(CmvInfiltration::GreenAmptCumInf(0.16, psiM, K, 5.0), 5.0 * 0.16);
  // Ponding begins at 5.68 * 0.65 / (5 * 4.35) = 0.170 h, so 0.16 and 0.18 h lie on either side of
  // it. Before it the depth equals the rain; after it the depth must fall short.
  EXPECT_LT(CmvInfiltration::GreenAmptCumInf(0.18, psiM, K, 5.0), 5.0 * 0.18);
  EXPECT_NEAR(5.0 * K * psiM / (5.0 * (5.0 - K)), 0.85, 0.005);
  // At 1 cm/h ponding waits 10.5 h.
  EXPECT_DOUBLE_EQ(CmvInfiltration::GreenAmptCumInf(10.4, psiM, K, 1.0), 10.4);
  // Here ponding begins at 5.68 * 0.65 / (1 * 0.35) = 10.55 h, again between the two times tried.
  EXPECT_LT(CmvInfiltration::GreenAmptCumInf(10.6, psiM, K, 1.0), 10.6);
}

// ---------------------------------------------------------------------------
// the variants on the harness

constexpr double C0 = 300.0;  // mm: 0.75 m at porosity 0.4

// One infiltration variant on a model whose top layer holds 300 mm and
// whose tension storage is 60 mm.
void BuildInfiltration(ProcessHarness &h, infil_type type, double impermeable = 0.1, double ia_fraction = 0.2) {
  // The parameters of all variants are set together, so one setup serves each of them. The tension
  // storage of 60 mm comes from (0.3 - 0.1) * 300, field capacity less wilting point times the
  // layer's capacity.
  h.Builder()
      .LayerThickness(0.75)
      .Soil("FIELD_CAPACITY", 0.3)
      .Soil("SAT_WILT", 0.1)
      .Soil("HBV_BETA", 2.0)
      .Soil("HYDRAUL_COND", 24.0)
      .Soil("WETTING_FRONT_PSI", 100.0)
      .Soil("MAX_PERC_RATE", 3.0)
      .Soil("UBC_INFIL_SOIL_DEF", 50.0)
      .LandUse("IMPERMEABLE_FRAC", impermeable)
      .LandUse("PARTITION_COEFF", 0.3)
      .LandUse("B_EXP", 0.5)
      .LandUse("MAX_SAT_AREA_FRAC", 0.6)
      .LandUse("SCS_CN", 80.0)
      .LandUse("SCS_IA_FRACTION", ia_fraction);
  h.Process(CmvInfiltration::GetParticipatingStateVarList, type, [type](CModel &) {
    return new CmvInfiltration(type);
  });
  h.Build();
  h.Forcing(HRU_STANDARD).precip_5day = 20.0;  // class II in January
}

// infiltration is the expected rate of the first connection and runoff that of the second. Over a
// step of one day they must add up to the ponded depth.
struct RateCase {
  infil_type type;
  double ponded, soil;  // mm
  double infiltration, runoff;  // mm/d
  const char *label;
};

TEST(InfiltrationRates, EveryVariantOnItsEdges) {
  const double w = 20.0;
  const double gr4j = 0.9 * 14.4954;  // mm, GR4J production of 20 mm at S = X1/2, 10 % impermeable
  // SCS: CN 80 gives a retention of 25.4 * (12.5 - 10) = 63.5 mm and Ia = 12.7, so 50.8 mm yields
  // 38.1^2 / 101.6 = 14.2875 of runoff. HBV at half capacity: 0.9 * 20 * (1 - 0.5^2) = 13.5
  // infiltrates. PRMS with 30 of 60 mm tension storage: 2 mm from the impermeable tenth plus 0.9 *
  // 0.6 * 0.5 * 20 = 5.4 makes 7.4.
  const RateCase cases[] = {
      {INF_SCS, 50.8, 0.0, 50.8 - 14.2875, 14.2875, "SCS, TR-55: CN 80, 2 in"},
      {INF_SCS, 12.7, 0.0, 12.7, 0.0, "SCS, P equal to Ia"},
      {INF_SCS_NOABSTRACTION, 50.8, 0.0, 50.8 - 50.8 * 50.8 / 114.3, 50.8 * 50.8 / 114.3, "SCS without Ia"},
      {INF_RATIONAL, w, 0.0, 14.0, 6.0, "rational"},
      {INF_RATIONAL, w, C0, 0.0, w, "a full top layer turns infiltration into runoff"},
      {INF_RATIONAL, w, C0 - 4.0, 4.0, 16.0, "a nearly full top layer takes its room"},
      {INF_HBV, w, 150.0, 13.5, 6.5, "HBV, half full"},
      {INF_HBV, w, 360.0, 0.0, w, "HBV, overfull counts as full"},
      {INF_HBV, w, -30.0, 18.0, 2.0, "HBV, a negative layer counts as empty"},
      {INF_VIC_ARNO, w, 150.0, w - 2.0 - 0.9 * (1.0 - std::sqrt(0.5)) * w, 2.0 + 0.9 * (1.0 - std::sqrt(0.5)) * w,
       "VIC-Arno, half full"},
      {INF_VIC_ARNO, w, 330.0, 0.0, w, "VIC-Arno, overfull: no power of a negative number"},
      {INF_PRMS, w, 30.0, w - 7.4, 7.4, "PRMS, half the tension storage"},
      {INF_PRMS, w, 90.0, w - 2.0 - 0.9 * 0.6 * w, 2.0 + 0.9 * 0.6 * w, "PRMS, above the tension storage"},
      {INF_PRMS, w, -10.0, 18.0, 2.0, "PRMS, a negative layer"},
      {INF_GR4J, w, 150.0, gr4j, w - gr4j, "GR4J production store"},
      {INF_GR4J, w, 400.0, 0.0, w, "GR4J, overfull"},
  };
  for (const RateCase &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    BuildInfiltration(h, c.type);
    const std::vector<double> r =
        h.Rates(0, HRU_STANDARD, {{PONDED_WATER, -1, c.ponded}, {SOIL, 0, c.soil}});
    ASSERT_EQ(r.size(), 2u);
    // 1e-3 suffices here because some expected values are rounded constants. The sum below is held
    // to 1e-12, since a division of the ponded water must not lose any.
    EXPECT_NEAR(r[0], c.infiltration, 1e-3);
    EXPECT_NEAR(r[1], c.runoff, 1e-3);
    EXPECT_NEAR(r[0] + r[1], c.ponded, 1e-12) << "all ponded water is offered and divided";
    const std::vector<double> dry = h.Rates(0, HRU_STANDARD, {{PONDED_WATER, -1, -3.0}, {SOIL, 0, c.soil}});
    EXPECT_EQ(dry, std::vector<double>(2, 0.0)) << "negative ponded water offers nothing";
    for (HRU_type kind : {HRU_LAKE, HRU_GLACIER, HRU_ROCK}) {
      EXPECT_EQ(h.Rates(0, kind, {{PONDED_WATER, -1, c.ponded}}), std::vector<double>(2, 0.0));
    }
  }
}

// A top layer without capacity (or without tension storage, for PRMS) takes
// nothing where a relation divides by it: all the input runs off, no 0/0.
TEST(InfiltrationRates, SoilWithoutCapacityTakesNothing) {
  const infil_type types[] = {INF_HBV, INF_VIC_ARNO, INF_GR4J, INF_GREEN_AMPT, INF_GA_SIMPLE, INF_PRMS};
  for (infil_type type : types) {
    SCOPED_TRACE(CmvInfiltration::Keywords.Name(type));
    ScopedOutputDir dir;
    ProcessHarness h;
    BuildInfiltration(h, type);
    // PRMS divides by the tension storage, not by the capacity, so its zero is made by raising the
    // wilting point to the field capacity of 0.3. The other variants get a porosity of 0.
    if (type == INF_PRMS) {
      CSoilClass::GetSoilClass(0)->SetSoilProperty("SAT_WILT", 0.3);  // no tension storage
    } else {
      CSoilClass::GetSoilClass(0)->SetSoilProperty("POROSITY", 0.0);
    }
    // An empty layer makes the saturation 0/0 and one holding 5 mm makes it 5/0. Both have to end
    // as full runoff.
    for (double soil : {0.0, 5.0}) {
      const std::vector<double> r = h.Rates(0, HRU_STANDARD, {{PONDED_WATER, -1, 20.0}, {SOIL, 0, soil}});
      EXPECT_EQ(r[0], 0.0);
      EXPECT_EQ(r[1], 20.0);
    }
  }
}

TEST(InfiltrationRates, SCSCurveNumberOneHundred) {
  ScopedOutputDir dir;
  ProcessHarness h;
  BuildInfiltration(h, INF_SCS);
  // At CN 100 the retention and the abstraction are both 0, so runoff equals rain. With no rain
  // either, the SCS quotient would be 0/0, which the zero-rain check covers.
  CLandUseClass::GetLUClass(0)->SetSurfaceProperty("SCS_CN", 100.0);
  for (double P5 : {0.0, 20.0, 60.0}) {  // every moisture class
    SCOPED_TRACE(P5);
    h.Forcing(HRU_STANDARD).precip_5day = P5;
    EXPECT_EQ(h.Rates(0, HRU_STANDARD, {{PONDED_WATER, -1, 25.0}}), std::vector<double>({0.0, 25.0}));
    EXPECT_EQ(h.Rates(0, HRU_STANDARD, {{PONDED_WATER, -1, 0.0}}), std::vector<double>({0.0, 0.0}))
        << "a dry step: 0/0 avoided";
  }
  // Unless the adjusted number is held at 100, 100.22 would make the retention -0.56 mm, and 25 mm
  // of rain would yield about 25.7 mm of runoff, more than fell.
  CLandUseClass::GetLUClass(0)->SetSurfaceProperty("SCS_CN", 99.0);
  h.Forcing(HRU_STANDARD).precip_5day = 0.0;  // class I: 100.22 before holding it at 100
  const std::vector<double> r = h.Rates(0, HRU_STANDARD, {{PONDED_WATER, -1, 25.0}});
  EXPECT_EQ(r, std::vector<double>({0.0, 25.0})) << "runoff never above the input";
}

// The ends of the abstraction's range are values it may take: none, and
// all of the retention.
TEST(InfiltrationRates, SCSAbstractionFractionAtTheEndsOfItsRange) {
  for (double fraction : {0.0, 1.0}) {
    SCOPED_TRACE(fraction);
    ScopedOutputDir dir;
    ProcessHarness h;
    BuildInfiltration(h, INF_SCS, 0.1, fraction);
    const double S = 25.4 * (1000.0 / 80.0 - 10.0), Ia = fraction * S, P = 50.8;  // mm
    // S is 63.5 mm. With fraction 0 the runoff is 50.8^2 / 114.3 = 22.58. With fraction 1 the
    // abstraction exceeds the rain, and the max keeps the square of -12.7 from turning into
    // runoff. In that case a dry step also has a denominator of 0, which is why zero rain is tried
    // as well.
    const double runoff = std::max(P - Ia, 0.0) * std::max(P - Ia, 0.0) / (P + S - Ia);
    EXPECT_NEAR(h.Rates(0, HRU_STANDARD, {{PONDED_WATER, -1, P}})[1], runoff, 1e-9);
    EXPECT_EQ(h.Rates(0, HRU_STANDARD, {{PONDED_WATER, -1, 0.0}}), std::vector<double>({0.0, 0.0}))
        << "a dry step moves nothing";
  }
}

TEST(UBCDeficitFactor, TakesItsLimitsWhereTheExponentIsZeroOverZero) {
  struct Case {
    double deficit, soil_def, expected;  // mm, mm, -
    const char *label;
  };
  // The factor is 10^(-deficit / soil_def). A negative scale would turn the decay into growth: 20
  // mm on -5 would give 10^4 instead of a fraction between 0 and 1, so it is treated like a scale
  // of 0.
  const Case cases[] = {
      {20.0, 40.0, std::pow(10.0, -0.5), "a deficit of half the scale"},
      {0.0, 40.0, 1.0, "no deficit"},
      {0.0, 0.0, 1.0, "no deficit on a scale of 0: 10^0, not 0/0"},
      {20.0, 0.0, 0.0, "a deficit on a scale of 0: the limit from above"},
      {20.0, -5.0, 0.0, "a negative scale takes the same limit"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_DOUBLE_EQ(UBCDeficitFactor(c.deficit, c.soil_def), c.expected);
  }
}

TEST(InfiltrationRates, GreenAmptDividesAtTheCapacity) {
  const double Ks = 24.0, psi = 100.0, phi = 0.4;
  struct Case {
    double ponded, soil;
    const char *label;
  };
  const Case cases[] = {
      {10.0, 100.0, "intensity below Ks: all of the pervious part infiltrates"},
      {24.0, 100.0, "intensity equal to Ks"},
      {80.0, 100.0, "ponding within the step"},
      {400.0, 250.0, "a wet soil under heavy rain"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    BuildInfiltration(h, INF_GREEN_AMPT);
    const double w = c.ponded;
    // The suction head shrinks with the water already in the layer: 40 * (1 - 100 / 300) = 26.7 mm
    // for the first three cases, and 40 * (1 - 250 / 300) = 6.7 mm for the wet soil.
    const double psiM = psi * phi * (1.0 - c.soil / C0);
    const double F = GreenAmptByBisection(1.0, psiM, Ks, w);
    // The impermeable tenth sheds all its rain. The pervious part sheds only what exceeds the
    // capacity at the end of the step, taken from the cumulative depth F. At or below Ks the
    // capacity stays above the rain, so the runoff is just 0.1 * w.
    const double runoff = 0.1 * w + 0.9 * std::max(w - Ks * (1.0 + psiM / F), 0.0);
    const std::vector<double> r = h.Rates(0, HRU_STANDARD, {{PONDED_WATER, -1, c.ponded}, {SOIL, 0, c.soil}});
    EXPECT_NEAR(r[1], runoff, 1e-6 * w);
    EXPECT_NEAR(r[0], w - runoff, 1e-6 * w);
    if (w <= Ks) { EXPECT_NEAR(r[1], 0.1 * w, 1e-12); }
  }
}

// A top layer above its capacity (a porosity lowered during the run) has no
// suction left: Green-Ampt then infiltrates nothing new, and never a
// negative depth, whatever the ponded water.
TEST(InfiltrationRates, GreenAmptAboveTheCapacityNeverDrawsTheSoil) {
  const double Ks = 24.0;
  struct Case {
    infil_type type;
    double ponded, soil;          // mm
    double cum_infil, moisture;   // mm, the event memory of INF_GA_SIMPLE
    double infiltration;          // mm/d
    const char *label;
  };
  // A layer a quarter over its capacity would have a suction of 40 * (1 - 1.25) = -10 mm. Used as
  // it is, 1.08 mm of infiltration would give a capacity of 24 * (1 - 10 / 1.08), about -198 mm/d,
  // which would pull water out of the soil. In the last case the suction counts as 0, so the
  // capacity is Ks and the pervious nine tenths take 21.6 mm.
  const Case cases[] = {
      {INF_GREEN_AMPT, 1.08, 1.25 * C0, 0.0, 0.0, 0.0, "a little ponded water on a layer a quarter over"},
      {INF_GREEN_AMPT, 80.0, C0, 0.0, 0.0, 0.0, "a layer exactly full"},
      {INF_GREEN_AMPT, 400.0, 2.0 * C0, 0.0, 0.0, 0.0, "heavy rain on a layer twice over"},
      {INF_GA_SIMPLE, 80.0, 1.25 * C0, 0.0, 0.0, 0.0, "a new event on a layer over its capacity"},
      {INF_GA_SIMPLE, 80.0, 0.5 * C0, 30.0, 1.5 * C0, 0.9 * Ks,
       "an event that began over the capacity infiltrates at the conductivity"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ProcessHarness h;
    BuildInfiltration(h, c.type);
    std::vector<ProcessHarness::StoreValue> states = {{PONDED_WATER, -1, c.ponded}, {SOIL, 0, c.soil}};
    // Only INF_GA_SIMPLE brings these two memory stores into the model, so the other variant must
    // not be given values for them.
    if (c.type == INF_GA_SIMPLE) {
      states.push_back({CUM_INFIL, -1, c.cum_infil});
      states.push_back({GA_MOISTURE_INIT, -1, c.moisture});
    }
    const std::vector<double> r = h.Rates(0, HRU_STANDARD, states);
    EXPECT_NEAR(r[0], c.infiltration, 1e-9);
    EXPECT_NEAR(r[1], c.ponded - c.infiltration, 1e-9);
    // One whole step: the harness checks that no store goes below 0 and the balance closes.
    for (const ProcessHarness::StoreValue &v : states) { h.Set(HRU_STANDARD, v.type, v.layer, v.value); }
    h.Step();
    EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 0), c.soil + c.infiltration, 1e-9);
  }
}

// The event memory of INF_GA_SIMPLE holds what entered the soil since the
// event began: CUM_INFIL grows by each step's infiltration, starting from 0.
TEST(InfiltrationGreenAmptSimple, MemoryIsTheDepthInfiltratedSinceTheEventBegan) {
  ScopedOutputDir dir;
  ProcessHarness h;
  const std::vector<double> rain = {120.0, 90.0, 60.0, 0.0, 0.0, 0.0};  // mm/d
  // The rule indexes rain by step number, so the six entries allow six steps and no more. rain is
  // captured by reference and has to outlive the harness's stepping.
  h.SetForcingRule([&](int step, HRU_type, force_struct &F) { F.precip = rain[step]; });
  // Precipitation is registered before infiltration so that the rain of a step is already ponded
  // when infiltration runs. This and the initial soil water have to come before BuildInfiltration,
  // which builds the model.
  h.Process(CmvPrecipitation::GetParticipatingStateVarList, [](CModel &) { return new CmvPrecipitation(); });
  for (HRU_type kind : ProcessHarness::kKinds) { h.State(kind, SOIL, 0, 60.0); }
  BuildInfiltration(h, INF_GA_SIMPLE, 0.0);
  // The suction head is 40 * (1 - 60 / 300) = 32 mm. It keeps this value for the whole event,
  // because GA_MOISTURE_INIT holds the moisture from its start while the soil fills up.
  const double Ks = 24.0, psiM0 = 100.0 * 0.4 * (1.0 - 60.0 / C0);

  double infiltrated = 0.0;
  for (int n = 0; n < 3; n++) {
    const double soil_before = h.Get(HRU_STANDARD, SOIL, 0);
    h.Step();
    const double into_soil = h.Get(HRU_STANDARD, SOIL, 0) - soil_before;
    infiltrated += into_soil;
    EXPECT_NEAR(h.Get(HRU_STANDARD, CUM_INFIL), infiltrated, 1e-12) << "step " << n;
    EXPECT_DOUBLE_EQ(h.Get(HRU_STANDARD, GA_MOISTURE_INIT), 60.0) << "the moisture when the event began";
    // At the first step the memory is still 0 and cannot serve as a divisor, so the capacity comes
    // from the implicit equation. From then on it uses the depth stored before the step, which is
    // infiltrated less what this step added.
    if (n == 0) {
      // The first step's capacity follows the cumulative infiltration of the storm.
      const double F = GreenAmptByBisection(1.0, psiM0, Ks, 120.0);
      EXPECT_NEAR(into_soil, std::min(120.0, Ks * (1.0 + psiM0 / F)), 1e-6);
    } else {
      // Later steps follow the memory.
      EXPECT_NEAR(into_soil, std::min(rain[n], Ks * (1.0 + psiM0 / (infiltrated - into_soil))), 1e-9);
    }
  }
  // Dry steps: the wetting front redistributes until the memory is spent.
  double F = infiltrated, theta = 60.0;
  // The three rainy steps put about 115.5 mm into the soil. Each dry step takes two thirds of the
  // memory, but at least Ks: 115.5 falls to 38.5, then to 12.8, and the third step takes 24 and so
  // empties it.
  for (int n = 3; n < 6; n++) {
    h.Step();
    if (F > 0.0) {
      const double f = std::max(2.0 * F / 3.0, Ks);
      F -= f;
      // The moisture behind the front grows by the depth released but cannot exceed what the layer
      // really holds.
      theta = std::min(theta + f, h.Get(HRU_STANDARD, SOIL, 0));
      if (F <= 0.0) { F = theta = 0.0; }
    }
    EXPECT_NEAR(h.Get(HRU_STANDARD, CUM_INFIL), F, 1e-9) << "step " << n;
    EXPECT_NEAR(h.Get(HRU_STANDARD, GA_MOISTURE_INIT), theta, 1e-9) << "step " << n;
  }
  EXPECT_EQ(h.Get(HRU_STANDARD, CUM_INFIL), 0.0) << "the memory is reset";
  EXPECT_EQ(h.Get(HRU_STANDARD, GA_MOISTURE_INIT), 0.0);
}

TEST(InfiltrationGreenAmptSimple, HeunKeepsBalanceAndBounds) {
  ScopedOutputDir dir;
  ProcessHarness h;
  // The iterative method evaluates the rates on trial stores more than once per step, which puts
  // the event memory to the test. Options is global, so the criterion is set on it directly.
  h.Builder().Method(ITER_HEUN).Timestep(0.25);
  Options.convergence_criterion = 1e-10;
  // Eight quarter-day steps make a two-day cycle with rain in its first three, so the 24 steps
  // below run through three events and the dry spells between them. There is no expectation in
  // this test: the harness's own checks at each step decide it.
  h.SetForcingRule([](int step, HRU_type, force_struct &F) { F.precip = (step % 8 < 3) ? 150.0 : 0.0; });
  h.Process(CmvPrecipitation::GetParticipatingStateVarList, [](CModel &) { return new CmvPrecipitation(); });
  BuildInfiltration(h, INF_GA_SIMPLE);
  h.Step(24);
}

// ---------------------------------------------------------------------------
// the UBC watershed model scheme

TEST(InfiltrationUBC, DividesAmongTheFourLayers) {
  struct Case {
    double impermeable, ponded, soil0, flash;  // -, mm, mm, mm/d threshold
    const char *label;
  };
  // In the first case 20 mm fills the deficit, 3 percolates and 17 is left. With b = 0.2 * 10^(-20
  // / 50) = 0.0796 and no flash, the pervious share is 0.9204: 18.41 goes to the top layer, 15.65
  // to layer 1, 1.93 to layer 2 and 0.83 to layer 3, while 3.18 runs off, 40 mm in all.
  const Case cases[] = {
      {0.2, 40.0, 280.0, 100.0, "deficit 20 mm, no flash"},
      {0.2, 40.0, 150.0, 100.0, "a deficit larger than the input"},
      {0.0, 1000.0, 290.0, 100.0, "flash ponding above the threshold"},
      {1.0, 40.0, 150.0, 100.0, "an impermeable surface sends everything to runoff"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ProcessHarness h(4);
    BuildInfiltration(h, INF_UBC, c.impermeable);
    CGlobalParams::SetGlobalProperty("UBC_GW_SPLIT", 0.3);
    CGlobalParams::SetGlobalProperty("UBC_FLASH_PONDING", c.flash);

    const double w = c.ponded, D = C0 - c.soil0;
    const double b = c.impermeable < 1.0 ? c.impermeable * std::pow(10.0, -D / 50.0) : 1.0;
    double a = w > c.flash ? 1.0 + std::log(w / 1800.0) / std::log(1800.0 / c.flash) : 0.0;
    a = std::min(std::max(a, 0.0), 1.0);
    const double E = b + (1.0 - b) * a;
    // The order matters: the top layer's deficit is met first, percolation takes up to 3 mm of
    // what remains, and only then is there a rest. Input smaller than the deficit leaves nothing
    // for the deeper layers.
    const double top = std::min(D, w), perc = std::min(3.0, w - top), rest = w - top - perc;

    // A fraction can never be -1, so the comparison after the call shows that Rates itself wrote
    // the slot.
    g_debug_vars[UBC_IMPERMEABLE_DEBUG_SLOT] = -1.0;
    const std::vector<double> r = h.Rates(0, HRU_STANDARD, {{PONDED_WATER, -1, w}, {SOIL, 0, c.soil0}});
    ASSERT_EQ(r.size(), 5u);
    EXPECT_NEAR(r[0], (1.0 - E) * top, 1e-9);
    EXPECT_NEAR(r[2], (1.0 - E) * rest, 1e-9);
    EXPECT_NEAR(r[3], (1.0 - E) * perc * 0.7, 1e-9);
    EXPECT_NEAR(r[4], (1.0 - E) * perc * 0.3, 1e-9);
    EXPECT_NEAR(r[1], E * w, 1e-9);
    EXPECT_NEAR(g_debug_vars[UBC_IMPERMEABLE_DEBUG_SLOT], E, 1e-15);
    const CHydroProcessABC *p = h.Model().GetProcess(0);
    for (int q = 2; q < 5; q++) { EXPECT_EQ(p->GetToIndices()[q], h.Index(SOIL, q - 1)); }
    h.Set(HRU_STANDARD, PONDED_WATER, -1, w);
    h.Set(HRU_STANDARD, SOIL, 0, c.soil0);
    h.Step();  // balance of the five connections
    EXPECT_NEAR(h.Get(HRU_STANDARD, SOIL, 3), (1.0 - E) * perc * 0.3, 1e-9);
  }
}

// ---------------------------------------------------------------------------
// lists and stops

TEST(InfiltrationLists, StoresAndParametersPerVariant) {
  using Params = ParamList;
  struct Case {
    infil_type type;
    std::vector<std::pair<sv_type, int>> stores;
    Params params;
  };
  // The two stores that every variant lists. Only INF_GA_SIMPLE, with its event memory, and
  // INF_UBC, with the three deeper layers, add to them. The lists are compared in order, so a
  // rearranged list fails as well.
  const std::vector<std::pair<sv_type, int>> base = {{PONDED_WATER, -1}, {SURFACE_WATER, -1}};
  const Params green_ampt = {{"HYDRAUL_COND", CLASS_SOIL},
                             {"WETTING_FRONT_PSI", CLASS_SOIL},
                             {"POROSITY", CLASS_SOIL},
                             {"IMPERMEABLE_FRAC", CLASS_LANDUSE}};
  const Case cases[] = {
      {INF_SCS, base, {{"SCS_CN", CLASS_LANDUSE}, {"SCS_IA_FRACTION", CLASS_LANDUSE}}},
      {INF_SCS_NOABSTRACTION, base, {{"SCS_CN", CLASS_LANDUSE}}},
      {INF_RATIONAL, base, {{"PARTITION_COEFF", CLASS_LANDUSE}}},
      {INF_GREEN_AMPT, base, green_ampt},
      {INF_GA_SIMPLE,
       {{PONDED_WATER, -1}, {SURFACE_WATER, -1}, {CUM_INFIL, -1}, {GA_MOISTURE_INIT, -1}},
       green_ampt},
      {INF_VIC_ARNO,
       base,
       {{"B_EXP", CLASS_LANDUSE}, {"POROSITY", CLASS_SOIL}, {"IMPERMEABLE_FRAC", CLASS_LANDUSE}}},
      {INF_PRMS,
       base,
       {{"MAX_SAT_AREA_FRAC", CLASS_LANDUSE},
        {"POROSITY", CLASS_SOIL},
        {"FIELD_CAPACITY", CLASS_SOIL},
        {"SAT_WILT", CLASS_SOIL},
        {"IMPERMEABLE_FRAC", CLASS_LANDUSE}}},
      {INF_HBV, base, {{"POROSITY", CLASS_SOIL}, {"HBV_BETA", CLASS_SOIL}, {"IMPERMEABLE_FRAC", CLASS_LANDUSE}}},
      {INF_UBC,
       {{PONDED_WATER, -1}, {SURFACE_WATER, -1}, {SOIL, 1}, {SOIL, 2}, {SOIL, 3}},
       {{"IMPERMEABLE_FRAC", CLASS_LANDUSE},
        {"MAX_PERC_RATE", CLASS_SOIL},
        {"UBC_INFIL_SOIL_DEF", CLASS_SOIL},
        {"POROSITY", CLASS_SOIL},
        {"UBC_GW_SPLIT", CLASS_GLOBAL},
        {"UBC_FLASH_PONDING", CLASS_GLOBAL}}},
      {INF_GR4J, base, {{"POROSITY", CLASS_SOIL}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(CmvInfiltration::Keywords.Name(c.type));
    EXPECT_EQ(StoresOf(CmvInfiltration::GetParticipatingStateVarList, c.type), c.stores);
    EXPECT_EQ(ParamsOf(CmvInfiltration::GetParticipatingParamList, c.type), c.params);
  }
}

using InfiltrationDeathTest = ::testing::Test;

// As the suite's name ends in DeathTest, GoogleTest runs it ahead of the ordinary ones. A fresh
// harness is made for each model, while the output directory is shared.
TEST(InfiltrationDeathTest, ModelsTheVariantCannotServeStop) {
  ScopedOutputDir dir;
  {
    ProcessHarness h(3);
    h.Process(CmvInfiltration::GetParticipatingStateVarList, INF_UBC,
              [](CModel &) { return new CmvInfiltration(INF_UBC); });
    EXPECT_STOPS_WITH(dir, h.Build(),
                      "INF_UBCWM infiltration algorithm requires at least 4 soil layers to operate. Please use a "
                      "different :SoilModel or replace this infiltration algorithm.");
  }
  EXPECT_STOPS_WITH(dir,
                    {
                      CModel lumped(SOIL_LUMPED, 1, Options);
                      CmvInfiltration infiltration(INF_HBV);
                      infiltration.Initialize();
                    },
                    "CmvInfiltration::Initialize:Infiltration must go to soil or lumped landform");
  struct Case {
    infil_type type;
    const char *key;
    double value;
    const char *message;
  };
  // The values lie on or just outside the accepted ranges. Zero is refused for the curve number
  // and the soil deficit, whereas the abstraction fraction may be 0 and is therefore tried at
  // -0.1.
  const Case cases[] = {
      {INF_SCS, "SCS_CN", 0.0,
       "CmvInfiltration::Initialize: SCS_CN of land use class BUILT_LU is 0; it must be above 0 and at most 100"},
      {INF_SCS_NOABSTRACTION, "SCS_CN", 101.0,
       "CmvInfiltration::Initialize: SCS_CN of land use class BUILT_LU is 101; it must be above 0 and at most 100"},
      {INF_SCS, "SCS_IA_FRACTION", -0.1,
       "CmvInfiltration::Initialize: SCS_IA_FRACTION of land use class BUILT_LU is -0.1; it must be at least 0 and "
       "at most 1"},
      {INF_SCS, "SCS_IA_FRACTION", 1.5,
       "CmvInfiltration::Initialize: SCS_IA_FRACTION of land use class BUILT_LU is 1.5; it must be at least 0 and "
       "at most 1"},
      {INF_UBC, "UBC_INFIL_SOIL_DEF", 0.0,
       "CmvInfiltration::Initialize: UBC_INFIL_SOIL_DEF of soil class BUILT_SOIL is 0; it must be above 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    ProcessHarness h(4);
    // Keys starting with SCS_ belong to the land use, the remaining one to the soil. SCS_CN is
    // first given a valid 80 so that the abstraction cases are not stopped by the curve number; in
    // the curve number cases the second call replaces it.
    if (std::string(c.key).compare(0, 4, "SCS_") == 0) {
      h.Builder().LandUse("SCS_CN", 80.0).LandUse(c.key, c.value);
    } else {
      h.Builder().Soil(c.key, c.value);
    }
    const infil_type type = c.type;
    h.Process(CmvInfiltration::GetParticipatingStateVarList, type, [type](CModel &) {
      return new CmvInfiltration(type);
    });
    EXPECT_STOPS_WITH(dir, h.Build(), c.message);
  }
  {
    // A standard HRU on a profile without horizons reads the blank record,
    // whose UBC_INFIL_SOIL_DEF of 0 the soil classes do not show.
    ProcessHarness h(4);
    // The soil class gets a valid 50, so the check of the classes passes and the stop can only
    // come from the record that the HRU itself reads.
    h.Builder().Soil("UBC_INFIL_SOIL_DEF", 50.0).ProfileWithoutHorizons(HRU_STANDARD);
    h.Process(CmvInfiltration::GetParticipatingStateVarList, INF_UBC,
              [](CModel &) { return new CmvInfiltration(INF_UBC); });
    EXPECT_STOPS_WITH(dir, h.Build(),
                      "CmvInfiltration::Initialize: UBC_INFIL_SOIL_DEF of soil layer 0 of HRU 1 (from its soil "
                      "profile, which has no horizons) is 0; it must be above 0");
  }
  // Placeholders for the output arguments: the cast value 3 names no variant, and the function has
  // to stop with its message.
  std::string names[100];
  class_type owners[100];
  int nP = 0;
  EXPECT_STOPS_WITH(dir, CmvInfiltration::GetParticipatingParamList(static_cast<infil_type>(3), names, owners, nP),
                    "CmvInfiltration::GetParticipatingParamList: undefined infiltration algorithm");
}

}  // namespace
