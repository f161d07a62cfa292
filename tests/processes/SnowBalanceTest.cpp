// The snow balance variants' relations on plain numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "processes/SnowBalance.h"

namespace {

// Energy divided by this gives mm of melt or refreeze: 1.5 MJ/m2 melts 1.5 / 0.334 = 4.491 mm.
constexpr double LH_FUSION = 0.334;      // MJ/m2 per mm
constexpr double PACK_HEAT = 0.0021;     // MJ/m2/K per mm, cold-content balance
constexpr double LAYER_HEAT = 0.001938;  // MJ/m2/K per mm, two-layer balance

// ---- SNOBAL_CEMA_NIEGE --------------------------------------------------------

TEST(CemaNeige, MeltByThePublishedEquations) {
  // G_threshold 100 mm, Kf 4 mm/d/C, Ta 3 C: potential melt Kf Ta = 12 mm/d on a day step.
  struct Row {
    // G is the pack in mm, pm the potential melt and melt the expected rate, both in mm/d.
    double G, snow_temp, pm, melt;
    const char *label;
  };
  // The cap by the pack comes before the cover factor. With G 5 the potential drops from 12 to 5,
  // and only then is it scaled by 0.9 * 0.05 + 0.1 = 0.145, giving 0.725. Scaling first would give
  // 1.74. The two rows near 0 C bracket the 1e-12 tolerance from both sides.
  const Row rows[] = {
      {50.0, 0.0, 12.0, 6.6, "G 50: (0.9 0.5 + 0.1) 12"},
      {5.0, 0.0, 12.0, 0.725, "G 5: the whole pack bounds the potential, (0.9 0.05 + 0.1) 5"},
      {150.0, 0.0, 12.0, 12.0, "G 150: full cover melts the potential"},
      {100.0, 0.0, 12.0, 12.0, "G at the threshold: factor 1"},
      {50.0, -0.1, 12.0, 0.0, "a cold pack does not melt"},
      {50.0, 1e-13, 12.0, 6.6, "a few ulp from 0 counts as 0"},
      {50.0, -2e-12, 12.0, 0.0, "beyond 1e-12 C it does not"},
      {50.0, 0.0, -8.0, 0.0, "negative potential melt"},
      {0.0, 0.0, 12.0, 0.0, "no snow"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(CemaNeigeMeltRate(r.G, r.snow_temp, r.pm, 100.0, 1.0), r.melt, 1e-12);
  }
}

// ---- SNOBAL_COLD_CONTENT --------------------------------------------------------

ColdContentInputs Pack(double CC, double L, double W, double Ta, double D, double swi = 0.05) {
  // The last input is the liquid the pack can hold, 5 mm for 100 mm at 0.05. With the sixth and
  // seventh inputs at zero, the energies in the rows work out as 3 Ta D in warm air (1 C, 0.4 d:
  // 1.2) and 0.6 Ta D in cold air (-5 C, 0.5 d: -1.5).
  return {CC, L, W, Ta, D, 0.0, 0.0, swi * W};
}

// A step of one day makes each rate equal to the amount moved, so the expected values can be read
// as mm or MJ/m2.
TEST(ColdContentBalance, RatesOfOneDay) {
  struct Row {
    ColdContentInputs in;
    // A negative LIQ->SNOW is melt held in the pack as liquid, so refreeze and melt of one step
    // share this entry as a net value.
    double rates[5];  // CC->EL, LIQ->SNOW, EL->CC, SNOW->SW, LIQ->SW
    const char *label;
  };
  // In the fifth row, 0.334 of cold content refreezes 1 mm and leaves 1 mm liquid, so 4 mm of the
  // 5 mm capacity is open. Q 1.5 melts 4.491 mm: 4 mm fills that room, 0.491 mm runs off, and the
  // drain adds 5 % of the 0.491. In the sixth row 5 % of 43.91 mm would be 2.2 mm, but only 1 mm
  // of liquid is there.
  const Row rows[] = {
      {Pack(2.0, 0.0, 100.0, 1.0, 0.4),
       {1.2, 0, 0, 0, 0},
       "warm air warms the pack by its energy only: Q 1.2, CC 2 -> 0.8"},
      {Pack(0.0, 0.0, 100.0, -5.0, 0.5),
       {0, 0, 1.05, 0, 0},
       "cold air cools the pack to the air's temperature (Q -1.5 could take more)"},
      {Pack(0.0, 0.0, 100.0, -5.0, 0.1), {0, 0, 0.3, 0, 0}, "cold air cools the pack by the energy it takes"},
      {Pack(0.5, 0.0, 100.0, 2.0, 0.0), {0, 0, 0, 0, 0}, "no day length: no energy, the cold content stays"},
      {Pack(0.334, 2.0, 100.0, 1.0, 0.5),
       {0.334, 1.0 - 4.0, 0, 1.5 / LH_FUSION - 4.0, 0.05 * (1.5 / LH_FUSION - 4.0)},
       "refreeze spends the cold content once; melt fills the liquid room, the rest runs off"},
      {Pack(0.0, 0.0, 100.0, 10.0, 0.5, 0.01),
       {0, -1.0, 0, 15.0 / LH_FUSION - 1.0, 1.0},
       "the 5 % drain takes at most the liquid there"},
      {Pack(0.0, 1.0, 100.0, -2.0, 0.5),
       {0, 1.0, 0.6 - LH_FUSION * 1.0, 0, 0},
       "cold air refreezes the liquid, then cools the pack with what is left of Q -0.6"},
      {Pack(1.0, 0.0, 0.0, 5.0, 0.5), {0, 0, 0, 0, 0}, "no pack, no rates"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    double rates[5] = {0, 0, 0, 0, 0};
    ColdContentRates(r.in, 1.0, rates);
    for (int q = 0; q < 5; q++) {
      EXPECT_NEAR(rates[q], r.rates[q], 1e-12) << "connection " << q;
    }
  }
}

// One step of the balance applied to the pack by hand.
struct PackState {
  // losses mirrors the changes of CC, and runoff collects the water that left, so the energy and
  // water sums can be checked at the end.
  double CC, L, W, losses, runoff;
};

// Applies the five rates to the stores with the signs of their connections. The caller gets the
// rates back, and s must still hold the values that in was built from.
void StepPack(PackState &s, const ColdContentInputs &in, double tstep, double *rates) {
  for (int q = 0; q < 5; q++) {
    rates[q] = 0.0;
  }
  ColdContentRates(in, tstep, rates);
  // EL->CC raises the cold content and CC->EL lowers it; losses takes the opposite sign on the
  // next line.
  s.CC += (rates[2] - rates[0]) * tstep;
  s.losses += (rates[0] - rates[2]) * tstep;
  // Melt has a negative rates[1], so it adds to the liquid here and is taken from W on the next
  // line.
  s.L += (-rates[1] - rates[4]) * tstep;
  s.W += (rates[1] - rates[3]) * tstep;
  s.runoff += (rates[3] + rates[4]) * tstep;
}

// Runs the pack through 60 weather entries, feeding each result into the next step, and checks
// bounds after every step and the closed sums at the end.
TEST(ColdContentBalance, EnergyClosesOverWarmColdRainAndDarkSequences) {
  struct Day {
    double Ta, D, rain;  // C, d, mm of liquid added before the step
  };
  std::vector<Day> days;
  // The differing periods 7, 11 and 5 mix warm spells, dark days and rain in changing
  // combinations. Ta stays within -10 to 12 C and D is either 0 or within 0.1 to 0.5 d.
  for (int i = 0; i < 60; i++) {
    const double Ta = 8.0 * std::sin(0.37 * i) - 2.0 + ((i % 7 == 3) ? 6.0 : 0.0);
    const double D = (i % 11 == 5) ? 0.0 : 0.3 + 0.2 * std::cos(0.21 * i);
    const double rain = (i % 5 == 2) ? 3.0 : 0.0;
    days.push_back({Ta, D, rain});
  }
  // The quarter-day run checks that limits set by a store are turned into rates with the step
  // length; each entry is still used for one step.
  for (double tstep : {1.0, 0.25}) {
    SCOPED_TRACE(tstep);
    PackState s{0.8, 0.0, 150.0, 0.0, 0.0};
    const double total0 = s.CC + s.losses;
    const double water0 = s.L + s.W;
    double added = 0.0;
    for (const Day &d : days) {
      // Rain must go in before the inputs are built, so the step can refreeze or drain it; added
      // keeps it for the water sum.
      s.L += d.rain;
      added += d.rain;
      const ColdContentInputs in{s.CC, s.L, s.W, d.Ta, d.D, 1.0, 0.5, 0.05 * s.W};
      const double Q = ColdContentEnergy(in) * tstep;  // MJ/m2 over the step
      // Cold content of the pack at the air's temperature, the floor for cooling: 150 mm at -5 C
      // gives 1.575. In warm air it is negative, and the bound below then falls back to the old
      // cold content.
      const double CCa = -d.Ta * PACK_HEAT * s.W;
      const PackState before = s;
      double rates[5];
      StepPack(s, in, tstep, rates);
      // Heat the pack took in: its cold content lost and the melt it made.
      const double heat = -(s.CC - before.CC) - LH_FUSION * (s.W - before.W);
      EXPECT_GE(s.CC, -1e-12) << "Ta " << d.Ta;
      EXPECT_LE(s.CC, std::max(before.CC, CCa) + 1e-12) << "never cooled below the air";
      EXPECT_GE(s.L, -1e-12);
      EXPECT_GE(s.W, -1e-12);
      // Heat must lie between 0 and Q, whichever sign Q has. Refreezing cancels out of it: 1 mm
      // frozen lowers CC by 0.334 and raises W by 1, so the net is zero.
      EXPECT_LE(heat, std::max(Q, 0.0) + 1e-12) << "Ta " << d.Ta << " D " << d.D;
      EXPECT_GE(heat, std::min(Q, 0.0) - 1e-12) << "Ta " << d.Ta << " D " << d.D;
    }
    EXPECT_NEAR(s.CC + s.losses, total0, 1e-12);
    EXPECT_NEAR(s.L + s.W + s.runoff, water0 + added, 1e-9);
    EXPECT_GT(s.runoff, 0.0);  // the sequence melts
  }
}

// ---- SNOBAL_UBCWM ---------------------------------------------------------------

TEST(UBCSnowpack, PatchyMeltAgainstTheTriangularDistribution) {
  struct Row {
    double W, P, SPL, melt, left;
    const char *label;
  };
  // Below the limit the pack is a triangle of maximum depth D = 2 sqrt(W SPL)
  // over the area D / (2 SPL); a melt P lowers it to D - P.
  auto left = [](double W, double P, double SPL) {
    // For W 25 and SPL 50 the deepest point is 2 sqrt(1250) = 70.71 mm. A melt of 10 leaves 60.71,
    // and 60.71 squared / 200 = 18.429 mm.
    const double D = 2.0 * std::sqrt(W * SPL) - P;
    return D > 0.0 ? D * D / (4.0 * SPL) : 0.0;
  };
  // In the fourth row 10 mm of the potential brings the pack from 60 to the limit of 50. The other
  // 10 mm works on a triangle 100 mm deep, leaving 90 squared / 200 = 40.5, so 19.5 mm melts in
  // all.
  const Row rows[] = {
      {25.0, 10.0, 50.0, 6.571, 18.429, "W 25, limit 50, potential 10"},
      {25.0, 10.0, 50.0, 25.0 - left(25.0, 10.0, 50.0), left(25.0, 10.0, 50.0), "the closed form"},
      {25.0, 100.0, 50.0, 25.0, 0.0, "a potential above the deepest point melts all"},
      {60.0, 20.0, 50.0, 10.0 + 50.0 - left(50.0, 10.0, 50.0), left(50.0, 10.0, 50.0),
       "melting down into patches: uniform to the limit, then the triangle"},
      {100.0, 20.0, 50.0, 20.0, 80.0, "well above the limit the pack melts uniformly"},
      {0.0, 10.0, 50.0, 0.0, 0.0, "no snow"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    // The call lowers W in place and returns the melt, so it gets a copy of the row's value.
    double W = r.W;
    EXPECT_NEAR(UBCPatchyMelt(W, r.P, r.SPL), r.melt, 1e-3);
    EXPECT_NEAR(W, r.left, 1e-3);
  }
}

// The potential is spent in order: first on the cold content, then on melt, and the melt first
// fills the deficit. Only melt beyond the deficit lowers swe and counts in cum_melt.
TEST(UBCSnowpack, ColdContentDeficitCoverAndDecay) {
  struct Row {
    UBCSnowpack in;
    double P, SPL, decay;
    UBCSnowpack out;
    double melt;
    const char *label;
  };
  const double e = std::exp(-0.1);
  // In the first row the decay acts on what the potential left: (15 - 10) exp(-0.1) = 4.524. In
  // the sixth row the whole 5 mm leaves although the deficit is 2, because no pack remains to
  // retain it.
  const Row rows[] = {
      {{100, 15, 1, 0, 0},
       10,
       0,
       0.1,
       {100, 5 * e, 1, 0, 0},
       0,
       "cold content above the potential only lowers it"},
      {{100, 4, 1, 0, 0}, 10, 0, 0.1, {94, 0, 1, 6, 0}, 6, "the potential left after the cold content melts"},
      {{100, 2, 1, 0, 0}, -3, 0, 0.0, {100, 5, 1, 0, 0}, 0, "a negative potential adds cold content"},
      {{100, 0, 1, 3, 10}, 6, 0, 0.0, {100, 0, 1, 3, 4}, 0, "melt below the deficit is retained"},
      {{100, 0, 1, 0, 4}, 10, 0, 0.0, {94, 0, 1, 6, 0}, 6, "the deficit is filled, the rest leaves"},
      {{5, 0, 1, 0, 2}, 10, 0, 0.0, {0, 0, 0, 5, 0}, 5, "an emptied pack keeps no deficit; cover 0"},
      {{25, 0, 0, 0, 0}, 10, 50, 0.0, {18.4289, 0, 18.4289 / 50, 6.5711, 0}, 6.5711, "cover W / limit"},
      {{80, 0, 0, 0, 0}, 10, 50, 0.0, {70, 0, 1, 10, 0}, 10, "cover at most 1"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    UBCSnowpack p = r.in;
    EXPECT_NEAR(UBCSnowpackStep(p, r.P, r.SPL, r.decay, 1.0), r.melt, 1e-4);
    EXPECT_NEAR(p.swe, r.out.swe, 1e-4);
    EXPECT_NEAR(p.cold_content, r.out.cold_content, 1e-12);
    EXPECT_NEAR(p.cover, r.out.cover, 1e-4);
    EXPECT_NEAR(p.cum_melt, r.out.cum_melt, 1e-4);
    EXPECT_NEAR(p.deficit, r.out.deficit, 1e-12);
  }
}

// ---- SNOBAL_TWO_LAYER -----------------------------------------------------------

TEST(TwoLayerSnowpack, LayersAndNewSnow) {
  double G = 0.0, H = 0.0;
  // The surface layer fills first, up to the 20 mm maximum, and the bottom layer takes the rest.
  SplitTwoLayerPack(50.0, 20.0, G, H);
  EXPECT_DOUBLE_EQ(G, 20.0);
  EXPECT_DOUBLE_EQ(H, 30.0);
  SplitTwoLayerPack(15.0, 20.0, G, H);
  EXPECT_DOUBLE_EQ(G, 15.0);
  EXPECT_DOUBLE_EQ(H, 0.0);

  struct Row {
    double swe, new_snow, U0;
    double cold0, cold1, swe_after;
    const char *label;
  };
  const double J10 = LAYER_HEAT * 10.0 * 10.0;  // 10 mm of new snow at -10 C
  const double J30 = LAYER_HEAT * 30.0 * 10.0;
  // Snow pushed down carries its share of cold content. In the second row 10 mm of new snow
  // displaces 10 of the 20 mm surface, so half of U0 moves. In the last row all 5 mm of old
  // surface snow moves with its 0.2, followed by 10 of the 30 mm of new snow.
  const Row rows[] = {
      {5.0, 10.0, 0.1, 0.1 + J10, 0.0, 15.0, "new snow fits the surface layer"},
      {50.0, 10.0, 1.0, J10 + 0.5, 0.5, 60.0, "overfill moves half the old surface to the bottom"},
      {0.0, 30.0, 0.0, J30 * 20.0 / 30.0, J30 * 10.0 / 30.0, 30.0,
       "new snow alone overfills an empty surface: the bottom gets its share"},
      {5.0, 30.0, 0.2, J30 * 20.0 / 30.0, 0.2 + J30 * 10.0 / 30.0, 35.0,
       "new snow overfills more than the surface held: all old surface snow moves"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    TwoLayerPack p{r.new_snow, r.swe, {0.0, 0.0}, {r.U0, 0.0}, 0.0, 0.0};
    // Zero energy leaves the cold of the new snow as the only change to the cold content.
    TwoLayerStep(p, 0.0, -10.0, 0.05, 20.0);
    EXPECT_NEAR(p.cold[0], r.cold0, 1e-12);
    EXPECT_NEAR(p.cold[1], r.cold1, 1e-12);
    EXPECT_GE(p.cold[0], 0.0);
    EXPECT_NEAR(p.swe, r.swe_after, 1e-12);
    EXPECT_EQ(p.new_snow, 0.0);
    EXPECT_EQ(p.ponded, 0.0);
    // The temperature comes from the surface layer alone, so its mass is capped at 20 mm even for
    // a deeper pack.
    EXPECT_NEAR(p.snow_temp, -p.cold[0] / (LAYER_HEAT * std::min(r.swe_after, 20.0)), 1e-12);
  }
}

TEST(TwoLayerSnowpack, MeltRainAndOutflow) {
  struct Row {
    // E is energy in mm of melt: 0.3 adds 0.3 mm of liquid, and -1 builds 0.334 MJ/m2 of cold
    // content. ponded carries the rain in.
    double swe, liq0, liq1, U0, U1, ponded, E, Ta;
    double liq0_after, liq1_after, U0_after, outflow;
    const char *label;
  };
  // 3 mm of rain fills the surface's room of 1 mm (taking 1/0.95 mm with the
  // frozen share it wets); the rest K reaches the 30 mm bottom layer.
  const double K = 3.0 - 1.0 / 0.95;
  // The arriving water counts in the bottom layer's mass, so its capacity is 5 % of 31.947 = 1.597
  // mm and 0.350 mm flows out.
  const double bottom_room = 0.05 * (30.0 + K);
  // In the row with E 0.5 and 1 mm of liquid, draining x shrinks the layer that holds the rest:
  // 1.5 - x = 0.05 (20 - x) gives x = 0.5 / 0.95 = 0.526 mm.
  const Row rows[] = {
      {50, 0, 0, 0, 0, 0.5, 0, 2, 0.5, 0, 0, 0, "rain on a warm pack with room is absorbed"},
      {50, 0, 0, 0, 0, 3.0, 0, 2, 1.0 / 0.95, bottom_room, 0, K - bottom_room,
       "rain beyond the surface's room passes to the bottom layer; its excess leaves"},
      {50, 0, 0, 0.334, 0, 0.5, 0, 2, 0, 0, 0.334 - LH_FUSION * 0.5, 0, "rain freezes into a cold surface"},
      {50, 0.5, 0, 0, 0, 0, 0.3, 2, 0.8, 0, 0, 0, "melt is held as liquid first"},
      {50, 1.0, 0, 0, 0, 0, 0.5, 2, 0.05 * (20.0 - 0.5 / 0.95), 0.5 / 0.95, 0, 0,
       "melt beyond the surface's hold drains to the bottom layer, which holds it"},
      {50, 1.0, 0, 0.1, 0, 0, 0, 2, 1.0 - 0.1 / LH_FUSION, 0, 0, 0,
       "surface liquid refreezes by its cold content"},
      {50, 0, 0, 0, 0, 0, -1.0, -5, 0, 0, LH_FUSION, 0, "cooling builds surface cold content"},
      {20, 0, 0, 0, 0, 0, 100, 5, 0, 0, 0, 20, "a surface-only pack melting away drains all"},
      {15, 2, 3, 0, 0, 0, 100, 5, 0, 0, 0, 15,
       "a pack within the surface layer holds all its liquid there: it drains whole"},
      {21, 0, 3, 0, 0, 0, 0, 2, 2, 0.05, 0, 0.95,
       "bottom liquid beyond the bottom layer's 1 mm lies in the surface; the bottom drains to its hold"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    TwoLayerPack p{0.0, r.swe, {r.liq0, r.liq1}, {r.U0, r.U1}, r.ponded, 0.0};
    TwoLayerStep(p, r.E, r.Ta, 0.05, 20.0);
    EXPECT_NEAR(p.liq[0], r.liq0_after, 1e-12);
    EXPECT_NEAR(p.liq[1], r.liq1_after, 1e-12);
    EXPECT_NEAR(p.cold[0], r.U0_after, 1e-12);
    // The step replaces the rain in ponded with the outflow, so one field serves as input and
    // result.
    EXPECT_NEAR(p.ponded, r.outflow, 1e-12);
    EXPECT_NEAR(p.swe + p.ponded, r.swe + r.ponded, 1e-12) << "water kept";
    // swe includes the liquid of both layers, so the liquid may not exceed it.
    EXPECT_GE(p.swe - p.liq[0] - p.liq[1], -1e-12) << "the frozen part";
  }
}

}  // namespace
