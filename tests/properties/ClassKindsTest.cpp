// What the soil, vegetation, land-use and terrain classes and the global
// parameters share: keyed access to their records, unknown keys on writing
// and on reading, and the parameters.csv block of no classes. One table over
// the kinds, so that a fault in any one of them shows in the same test.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "support/ClassProtocols.h"
#include "support/References.h"
#include "support/TestEnvironment.h"

namespace {

class ClassKindsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CSoilClass::DestroyAllSoilClasses();
    CVegetationClass::DestroyAllVegClasses();
    CLandUseClass::DestroyAllLUClasses();
    CTerrainClass::DestroyAllTerrainClasses();
  }

  static const ClassKind &Kind(const std::string &name) {
    static const std::vector<ClassKind> kinds = AllClassKinds();
    for (const ClassKind &k : kinds) {
      if (k.name == name) {
        return k;
      }
    }
    ADD_FAILURE() << "no class kind " << name;
    return kinds.front();
  }

  // A record with a different real value in every double, so that any stray
  // write shows.
  static std::vector<double> Distinct(const ClassKind &kind) {
    std::vector<double> d(kind.size);
    for (size_t i = 0; i < d.size(); i++) {
      d[i] = 0.01 * static_cast<double>(i + 1);
    }
    return d;
  }

  ScopedOutputDir dir;
};
using ClassKindsDeathTest = ClassKindsTest;

const char *const kKindNames[] = {"soil", "vegetation", "land use", "terrain", "global"};

// Each key, written as given and in lower case, a value or a marker, reaches
// its one field and reads back by itself and by every alias of that field;
// nothing else changes but what follows the field.
TEST_F(ClassKindsTest, EveryKeyWritesAndReadsOnlyItsField) {
  for (const char *name : kKindNames) {
    const ClassKind &kind = Kind(name);
    const std::vector<KeyedSlot> &keys = *kind.keys;
    for (size_t i = 0; i < keys.size(); i++) {
      const KeyedSlot &k = keys[i];
      const double values[] = {100.0 + static_cast<double>(i), PARAM_FROM_TEMPLATE};
      for (const std::string &written : {k.key, Lowercase(k.key)}) {
        for (double v : values) {
          SCOPED_TRACE(std::string(name) + " " + written + " = " + std::to_string(v));
          std::vector<double> d = Distinct(kind);
          kind.set(d, written, v);
          std::vector<double> expected = Distinct(kind);
          expected[k.slot] = v;
          kind.follow(expected, k.key);
          EXPECT_EQ(d, expected);
          for (const KeyedSlot &alias : keys) {
            if (alias.slot == k.slot) {
              EXPECT_EQ(kind.get(d, alias.key), v) << alias.key;
              EXPECT_EQ(kind.get(d, Lowercase(alias.key)), v) << alias.key;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(GetNumRecordedWarnings(), 0);
}

// An unknown key on writing warns once per call, in the errors file (and on
// the screen for the vegetation classes), and changes nothing.
TEST_F(ClassKindsTest, UnknownKeyOnWritingWarnsAndChangesNothing) {
  struct Case {
    const char *kind;
    bool on_class;  // through a class's own setter, not a record's
    std::vector<std::string> keys;
    std::vector<std::string> lines;
    bool on_screen;
    const char *label;
  };
  const std::string soil = "WARNING : CSoilClass::SetSoilProperty: Unrecognized/invalid soil parameter name (";
  const std::string veg = "WARNING : Trying to set value of unrecognized/invalid vegetation parameter \"";
  const std::string lu = "WARNING : Trying to set value of unrecognized/invalid land use/land type parameter ";
  const std::string terrain =
      "WARNING : CTerrainClass::SetTerrainProperty: Unrecognized/invalid terrain parameter name (";
  const std::string global =
      "WARNING : CGlobalParams::SetGlobalProperty: Unrecognized/invalid global parameter name (";
  const std::string jdp = ") in .jdp file";
  const Case cases[] = {
      {"soil",
       false,
       {"Porosityy", "cap_ratio", "RETARDATION"},
       {soil + "POROSITYY" + jdp, soil + "CAP_RATIO" + jdp, soil + "RETARDATION" + jdp},
       false,
       "soil: a misspelt key, and two fields without a key"},
      {"soil", true, {"NOT_A_KEY"}, {soil + "NOT_A_KEY" + jdp}, false, "soil class"},
      {"vegetation", false, {"leaf_area"}, {veg + "LEAF_AREA\""}, true, "vegetation"},
      {"vegetation", true, {"Leaf_Area"}, {veg + "LEAF_AREA\""}, true, "vegetation class"},
      {"land use", false, {"slope", "slope"}, {lu + "SLOPE", lu + "SLOPE"}, false, "land use, twice"},
      {"terrain",
       false,
       {"slope", "TOPMODEL_LAMBDA"},
       {terrain + "SLOPE" + jdp, terrain + "TOPMODEL_LAMBDA" + jdp},
       false,
       "terrain"},
      {"global", false, {"snow_swix"}, {global + "SNOW_SWIX" + jdp}, false, "global: misspelt"},
      {"global", false, {" SNOW_SWI"}, {global + " SNOW_SWI" + jdp}, false, "global: a leading blank"},
      {"global", false, {"UBC_SW_CORR"}, {global + "UBC_SW_CORR" + jdp}, false, "global: no such table"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir here;
    const ClassKind &kind = Kind(c.kind);
    const std::vector<double> before = Distinct(kind);
    std::vector<double> d = before;
    testing::internal::CaptureStdout();
    for (const std::string &key : c.keys) {
      if (c.on_class) {
        kind.set_on_class(key, 0.5);
      } else {
        kind.set(d, key, 0.5);
      }
    }
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_EQ(d, before);
    EXPECT_EQ(ReadLines(here.ErrorsFilePath()), c.lines);
    EXPECT_EQ(GetNumRecordedWarnings(), static_cast<int>(c.lines.size()));
    const std::string shown = c.lines.front().substr(std::string("WARNING : ").size());
    EXPECT_EQ(screen.find(shown) != std::string::npos, c.on_screen) << screen;
    if (kind.is_key) {
      for (const std::string &key : c.keys) {
        EXPECT_FALSE(kind.is_key(key)) << key;
      }
      EXPECT_TRUE(kind.is_key(Lowercase(kind.keys->back().key)));
    }
  }
  EXPECT_TRUE(Kind("vegetation").is_key("tfrain"));
  EXPECT_TRUE(Kind("vegetation").is_key("Relative_HT"));
  EXPECT_TRUE(Kind("land use").is_key("vic_b_exp"));
  EXPECT_TRUE(Kind("terrain").is_key("Lambda"));
}

// An unknown key on reading stops the run with the kind's message.
TEST_F(ClassKindsDeathTest, UnknownKeyOnReadingStops) {
  struct Case {
    const char *kind;
    bool on_class;
    const char *key;
    std::string message;
  };
  const std::string veg = "CVegetationClass::GetVegetationProperty: Unrecognized/invalid vegetation parameter name: ";
  const std::string terrain =
      "CTerrainClass::GetTerrainProperty: Unrecognized/invalid terrain parameter name in .jdp file: ";
  const std::string global =
      "CGlobalParams::GetParameter: Unrecognized/invalid global parameter name in .jdp file: ";
  const Case cases[] = {
      {"soil", false, "cap_ratio",
       "CSoilClass::GetSoilProperty: Unrecognized/invalid soil parameter name (CAP_RATIO) in .jdp file: CAP_RATIO"},
      {"soil", true, "retardation",
       "CSoilClass::GetSoilProperty: Unrecognized/invalid soil parameter name (RETARDATION) in .jdp file: "
       "RETARDATION"},
      {"vegetation", false, "tfrain", veg + "TFRAIN"},
      {"vegetation", false, "Leaf_Area", veg + "LEAF_AREA"},
      {"land use", true, "Slope",
       "CLandUseClass::GetSurfaceProperty: Unrecognized/invalid LU/LT parameter name in .jdp file: SLOPE"},
      {"terrain", false, "slope", terrain + "SLOPE"},
      {"terrain", false, "topmodel_lambda", terrain + "TOPMODEL_LAMBDA"},
      {"global", false, "snow_swix", global + "SNOW_SWIX"},
      {"global", true, "SNOW_SWI ", global + "SNOW_SWI "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.key);
    const ClassKind &kind = Kind(c.kind);
    const std::vector<double> d = Distinct(kind);
    if (c.on_class) {
      EXPECT_STOPS_WITH(dir, kind.get_on_class(c.key), c.message);
    } else {
      EXPECT_STOPS_WITH(dir, kind.get(d, c.key), c.message);
    }
  }
}

// With no classes the block is its title and header lines.
TEST_F(ClassKindsTest, ParametersBlockOfNoClassesIsTitleAndHeader) {
  for (const char *name : kKindNames) {
    const ClassKind &kind = Kind(name);
    if (!kind.write_block) {
      continue;  // the global parameters always have their one record
    }
    SCOPED_TRACE(name);
    std::ostringstream out;
    kind.write_block(out);
    EXPECT_EQ(out.str(), kind.block_head);
  }
}

}  // namespace
