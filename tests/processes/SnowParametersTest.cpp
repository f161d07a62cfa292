#include <gtest/gtest.h>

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

}  // namespace
