/*
 * Tests the terrain classes: their start values, the look-up by tag or number, the completion of a
 * class from its own values and a template, and the row written for the parameter file.
 * CompleteOne builds a class named Hills through MakeTerrainClass and returns its finished record.
 * The classes sit in a static registry, which is emptied after each test and also between the
 * cases of the completion test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "properties/TerrainClass.h"
#include "support/ClassProtocols.h"
#include "support/TestEnvironment.h"

namespace {

// The cases below fill terrain_struct by position. A field added to it stops the build here until
// they are extended.
static_assert(sizeof(terrain_struct) == 3 * sizeof(double), "terrain_struct is 3 doubles");

class TerrainClassTest : public ::testing::Test {
 protected:
  void TearDown() override { CTerrainClass::DestroyAllTerrainClasses(); }

  // The reference points into the registered class, so it must not be used after
  // DestroyAllTerrainClasses.
  const terrain_struct &CompleteOne(const KeyedValues &templ, const KeyedValues &values) {
    return *MakeTerrainClass("Hills", {}, templ, values)->GetTerrainStruct();
  }

  ScopedOutputDir dir;
};


TEST_F(TerrainClassTest, StartValuesAreTheSameInTemplateAndClass) {
  for (bool is_template : {true, false}) {
    terrain_struct rec;
    CTerrainClass::InitializeTerrainProperties(rec, is_template);
    EXPECT_EQ(rec.HILLSLOPE_LENGTH, 100.0);
    EXPECT_EQ(rec.DRAINAGE_DENSITY, 1.0);
    EXPECT_EQ(rec.LAMBDA, 7.5);
  }
}

TEST_F(TerrainClassTest, RegistryFindsByTagOrNumber) {
  CTerrainClass *hills = new CTerrainClass("Hills");
  CTerrainClass *plain = new CTerrainClass("Plain");
  EXPECT_EQ(CTerrainClass::StringToTerrainClass("HILLS"), hills);
  EXPECT_EQ(CTerrainClass::StringToTerrainClass("2"), plain);
  EXPECT_EQ(CTerrainClass::StringToTerrainClass("[NONE]"), nullptr);
  EXPECT_EQ(CTerrainClass::GetNumClasses(), 2);
  // This index counts from 0, so with two classes 2 is past the end and gives null, whereas the
  // text "2" above counts from 1 and finds Plain.
  EXPECT_EQ(CTerrainClass::GetTerrainClass(2), nullptr);
}

TEST_F(TerrainClassTest, CompletionTakesTheClassValueOrTheTemplates) {
  struct Case {
    KeyedValues templ;
    KeyedValues values;
    terrain_struct expected;
    int errors;
    const char *label;
  };
  const double FROM_T = PARAM_FROM_TEMPLATE;
  // Expected records list density, length, LAMBDA. A template value is taken just where the class
  // holds the _DEFAULT marker: density 3 is copied for the marker, but a template length of 50
  // leaves an unset class at 100. An _AUTO marker stays in the record and counts as one error,
  // whether it came from the class or from the template.
  const Case cases[] = {
      {{}, {{"HILLSLOPE_LENGTH", 250}, {"DRAINAGE_DENSITY", 2}}, {2, 250, 7.5}, 0, "row of three words"},
      {{{"LAMBDA", 9}}, {{"LAMBDA", FROM_T}}, {1, 100, 9}, 0, "LAMBDA _DEFAULT"},
      {{{"DRAINAGE_DENSITY", 3}, {"HILLSLOPE_LENGTH", 50}},
       {},
       {1, 100, 7.5},
       0,
       "template row changes no class's own values"},
      {{{"DRAINAGE_DENSITY", 3}}, {{"DRAINAGE_DENSITY", FROM_T}}, {3, 100, 7.5}, 0, "density _DEFAULT"},
      {{{"LAMBDA", FROM_T}},
       {{"LAMBDA", FROM_T}},
       {1, 100, 7.5},
       0,
       "_DEFAULT in both keeps the start value"},
      {{}, {{"LAMBDA", PARAM_AUTO}}, {1, 100, PARAM_AUTO}, 1, "LAMBDA _AUTO"},
      {{{"LAMBDA", PARAM_AUTO}},
       {{"LAMBDA", FROM_T}},
       {1, 100, PARAM_AUTO},
       1,
       "LAMBDA _DEFAULT of an _AUTO"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // The message counts add up over calls, so they are cleared before each case.
    ResetRecordedMessages();
    const terrain_struct &t = CompleteOne(c.templ, c.values);
    EXPECT_EQ(t.DRAINAGE_DENSITY, c.expected.DRAINAGE_DENSITY);
    EXPECT_EQ(t.HILLSLOPE_LENGTH, c.expected.HILLSLOPE_LENGTH);
    EXPECT_EQ(t.LAMBDA, c.expected.LAMBDA);
    EXPECT_EQ(GetNumRecordedErrors(), c.errors);
    EXPECT_EQ(GetNumRecordedWarnings(), 0);
    // Ends the life of t, so it has to follow the checks. It also lets the next case register
    // Hills again in an empty registry.
    CTerrainClass::DestroyAllTerrainClasses();
  }
  // The loop counted errors without reading them; this repeats one failing case to check the text
  // in the errors file.
  CompleteOne({}, {{"LAMBDA", PARAM_AUTO}});
  EXPECT_EQ(
      LastLine(dir.ErrorsFilePath()),
      "ERROR : SetSpecifiedValue::Cannot specify _AUTO as the default value for any parameter that cannot be "
      "autocomputed. A required parameter LAMBDAis missing from the .jdp file");
}

TEST_F(TerrainClassTest, ParametersBlockRowsFollowTheHeader) {
  CompleteOne({{"LAMBDA", 8.25}}, {{"DRAINAGE_DENSITY", 0.5}, {"LAMBDA", PARAM_FROM_TEMPLATE}});
  std::ostringstream out;
  CTerrainClass::WriteParamsToFile(out);
  // One value from each source: 0.5 set by the class, 100 left from the start values, 8.25 taken
  // from the template.
  EXPECT_EQ(out.str(), std::string(kTerrainBlockHead) + "Hills,0.5,100,8.25,\n");
}

}  // namespace
