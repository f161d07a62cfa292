/*
 * Checks the text GetProcessName gives for the process_type values 0 to 30, and that value 31
 * stops the program with a message instead of giving text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Options.h"
#include "support/TestEnvironment.h"

namespace {
TEST(GetProcessNameTest, EveryProcessTypeHasItsDisplayName) {
  // clang-format off
  const std::vector<std::string> names = {
      "Precipitation", "Infiltration", "Baseflow", "Soil Evaporation", "Interflow", "Percolation",
      "Capillary Rise", "Canopy Evaporation", "Canopy Snow Evaporation", "Canopy Drip",
      "Open Water Evaporation", "Lake Evaporation", "Snow Melt", "Snow Refreeze", "Sublimation",
      "Snow Melt & Refreeze", "Liquid snow release", "Snow Temp. Evolution", "Glacier Melt",
      "Glacier Release", "Glacier Infiltration", "Flush", "Split", "Overflow", "Convolution",
      "Snow Albedo Evolution", "Crop Heat Unit Evolution", "Abstraction", "Advection", "Decay", "NULL"};
  // clang-format on
  ASSERT_EQ(names.size(), 31u);
  // The index is cast straight to the enumeration, so the list must keep its order: index 0 is
  // Precipitation and 30 is NULL. A kind inserted in the middle shifts the later values, and the
  // trace then shows the names that no longer fit.
  for (size_t p = 0; p < names.size(); p++) {
    SCOPED_TRACE(names[p]);
    EXPECT_EQ(GetProcessName(static_cast<process_type>(p)), names[p]);
  }
}

TEST(GetProcessNameDeathTest, ValueBeyondTheKindsStops) {
  ScopedOutputDir dir;
  // 31 is the one value past the last kind that the enumeration can hold.
  EXPECT_STOPS_WITH(dir, GetProcessName(static_cast<process_type>(31)),
                    "GetProcessName: Unknown Hydrological Process");
}
}  // namespace
