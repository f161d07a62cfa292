/*
 * Checks three snow property functions against tables of hand-worked values: depth from water
 * equivalent and density, the liquid a pack can hold, and the density of fresh snow by air
 * temperature. Depth and density depend on their arguments alone. The liquid capacity also reads a
 * global parameter, so that test sets it and puts the old value back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Options.h"
#include "processes/SnowParameters.h"
#include "properties/GlobalParams.h"

namespace {

TEST(SnowParametersTest, DepthFromWaterEquivalentAndDensity) {
  struct Row {
    double SWE;      // mm
    double density;  // kg/m3
    double depth;    // mm
    const char *label;
  };
  // Depth is SWE * 1000 / density, so 35.7 mm at 119 kg/m3 stands 300 mm.
  const Row rows[] = {
      {119.0, 119.0, 1000.0, "fresh snow: 119 mm SWE stand 1 m"},
      {35.7, 119.0, 300.0, "fresh snow, 35.7 mm"},
      {100.0, 500.0, 200.0, "old snow at 500 kg/m3"},
      {50.0, 1000.0, 50.0, "at the density of water"},
      {0.0, 119.0, 0.0, "no snow"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(GetSnowDepth(r.SWE, r.density), r.depth, 1e-9);
  }
}

TEST(SnowParametersTest, LiquidCapacityIsSnowSwiTimesWaterEquivalent) {
  // Kept because SNOW_SWI is shared by the whole program; without the restore at the end, later
  // tests would see 0.07.
  const double saved = CGlobalParams::GetParams()->SNOW_SWI;
  CGlobalParams::SetGlobalProperty("SNOW_SWI", 0.07);
  optStruct options;
  struct Row {
    double SWE, depth, capacity;
    const char *label;
  };
  const Row rows[] = {
      {100.0, 840.0, 7.0, "100 mm SWE"},
      {100.0, 0.0, 7.0, "the depth does not enter"},
      {100.0, 5000.0, 7.0, "nor does a deep pack"},
      {0.0, 0.0, 0.0, "no snow, no liquid"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(CalculateSnowLiquidCapacity(r.SWE, r.depth, options), r.capacity, 1e-12);
  }
  CGlobalParams::SetGlobalProperty("SNOW_SWI", saved);
}

TEST(SnowParametersTest, FreshSnowDensityFromAirTemperature) {
  struct Row {
    double T;        // C
    double density;  // kg/m3
    const char *label;
  };
  // Above 0 C the density is 119.17 + 20 T, so 2 C gives 159.17, and it reaches the cap at (200 -
  // 119.17) / 20 = 4.0415 C.
  const Row rows[] = {
      {0.0, 119.17, "at 0 C both forms meet: 67.92 + 51.25"},
      {-2.59, 67.92 + 51.25 / 2.718281828459045, "one e-folding below 0"},
      {-40.0, 67.92 + 51.25 * std::exp(-40.0 / 2.59), "very cold snow tends to 67.92"},
      {1e-9, 119.17 + 2e-8, "just above 0 the linear form continues"},
      {2.0, 159.17, "2 C"},
      {4.0415, 200.0, "200 at 4.0415 C"},
      {10.0, 200.0, "at most 200"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(CalcFreshSnowDensity(r.T), r.density, 1e-9);
  }
}

}  // namespace
