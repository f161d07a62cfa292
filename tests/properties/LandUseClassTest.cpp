/*
 * Checks the land-use classes from their start markers through lookup and completion to the text
 * block they write. Most tests build a class with MakeLandUseClass from a list of required keys,
 * template values and the class's own values, then read the resulting surface_struct or the
 * messages recorded on the way. The classes live in a static registry shared by all tests, so the
 * fixture empties it after each one; a class left behind would change later lookups, counts and
 * blocks.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "properties/LandUseClass.h"
#include "support/ClassProtocols.h"
#include "support/TestEnvironment.h"

namespace {

constexpr int NUM_SURFACE_DOUBLES = 28;
// Stops the build when the record changes size, since the start-value test reads it as a flat row
// of doubles by slot number.
static_assert(sizeof(surface_struct) == NUM_SURFACE_DOUBLES * sizeof(double), "surface_struct is 28 doubles");

class LandUseClassTest : public ::testing::Test {
 protected:
  void TearDown() override { CLandUseClass::DestroyAllLUClasses(); }

  // The reference points into the class just made, so it must not be used after
  // DestroyAllLUClasses.
  const surface_struct &CompleteOne(const std::string &tag, const std::vector<std::string> &required,
                                    const KeyedValues &templ, const KeyedValues &values) {
    return *MakeLandUseClass(tag, required, templ, values)->GetSurfaceStruct();
  }

  ScopedOutputDir dir;
};


TEST_F(LandUseClassTest, StartValuesOfTemplateAndClassRecords) {
  for (bool is_template : {true, false}) {
    SCOPED_TRACE(is_template ? "template" : "class");
    surface_struct rec;
    CLandUseClass::InitializeSurfaceProperties(rec, is_template);
    for (const KeyedSlot &k : SurfaceKeys()) {
      SCOPED_TRACE(k.key);
      // Keys that are neither COMPUTABLE nor SPECIFIED start from the fixed value in their table
      // entry, the same for template and class. For the other two kinds a class record defers to
      // the template, and only the template record tells them apart.
      double expected = k.fixed;
      if (k.kind == StartKind::COMPUTABLE) {
        expected = is_template ? PARAM_NOT_NEEDED_AUTO : PARAM_FROM_TEMPLATE;
      }
      if (k.kind == StartKind::SPECIFIED) {
        expected = is_template ? PARAM_NOT_NEEDED : PARAM_FROM_TEMPLATE;
      }
      EXPECT_EQ(ToDoubles(rec)[k.slot], expected);
    }
  }
}

// A name matches a class by its tag, ignoring case, or by its position counted from 1, and the
// first class to match either way wins. So "1" finds FOREST, the first class, although the second
// one has "1" as its tag; that one is reached by "2". GetLUClass counts from 0 instead and gives
// nullptr outside the range.
TEST_F(LandUseClassTest, RegistryFindsByTagOrNumberInOnePass) {
  CLandUseClass *forest = new CLandUseClass("FOREST");
  CLandUseClass *one = new CLandUseClass("1");
  EXPECT_EQ(CLandUseClass::StringToLUClass("forest"), forest);
  EXPECT_EQ(CLandUseClass::StringToLUClass("1"), forest);
  EXPECT_EQ(CLandUseClass::StringToLUClass("2"), one);
  EXPECT_EQ(CLandUseClass::StringToLUClass("3"), nullptr);
  EXPECT_EQ(CLandUseClass::GetNumClasses(), 2);
  EXPECT_EQ(CLandUseClass::GetLUClass(1), one);
  EXPECT_EQ(CLandUseClass::GetLUClass(2), nullptr);
  EXPECT_EQ(CLandUseClass::GetLUClass(-1), nullptr);
}

TEST_F(LandUseClassTest, CompletionResolvesEachFieldFromClassAndTemplate) {
  struct Case {
    std::vector<std::string> required;
    KeyedValues templ;
    KeyedValues values;
    double surface_struct::*field;
    double expected;
    int warnings;
    int errors;
    const char *label;
  };
  // MIN_MELT_FACTOR depends on MELT_FACTOR whatever the order of the required keys. With
  // MELT_FACTOR needed and given as 3 it becomes 3; with the 3 given but not needed, MELT_FACTOR
  // turns into a marker and the lower factor takes 5.04, silently. IMPERMEABLE_FRAC is the
  // exception to template fallback: a template value of 0.5 counts only when the class asks for it
  // with PARAM_FROM_TEMPLATE, and otherwise the class gets 0.
  const Case cases[] = {
      {{"MELT_FACTOR", "MIN_MELT_FACTOR"},
       {},
       {},
       &surface_struct::MIN_MELT_FACTOR,
       5.04,
       1,
       0,
       "lower melt factor follows the computed melt factor"},
      {{"MIN_MELT_FACTOR"},
       {},
       {{"MELT_FACTOR", 3}},
       &surface_struct::MIN_MELT_FACTOR,
       5.04,
       0,
       0,
       "melt factor not needed: its marker is no value"},
      {{"MIN_MELT_FACTOR", "MELT_FACTOR"},
       {},
       {{"MELT_FACTOR", 3}},
       &surface_struct::MIN_MELT_FACTOR,
       3,
       0,
       0,
       "lower melt factor follows the given melt factor"},
      {{"MAX_SAT_AREA_FRAC"},
       {},
       {},
       &surface_struct::MAX_SAT_AREA_FRAC,
       1,
       0,
       0,
       "saturated area, silently"},
      {{"SCS_IA_FRACTION"},
       {},
       {},
       &surface_struct::SCS_IA_FRACTION,
       0.2,
       1,
       0,
       "initial abstraction, announced"},
      {{"DEP_MAX"},
       {{"DEP_MAX", 5}},
       {},
       &surface_struct::DEP_MAX,
       5,
       0,
       0,
       "depression storage from template"},
      {{"DEP_MAX"},
       {{"DEP_MAX", 5}},
       {{"DEP_MAX", PARAM_AUTO}},
       &surface_struct::DEP_MAX,
       PARAM_AUTO,
       0,
       1,
       "depression storage cannot be automatic"},
      {{"UBC_ICEPT_FACTOR"},
       {},
       {},
       &surface_struct::UBC_ICEPT_FACTOR,
       PARAM_UNSPECIFIED,
       0,
       0,
       "UBC interception factor given nowhere"},
      {{"UBC_ICEPT_FACTOR"},
       {},
       {{"UBC_ICEPT_FACTOR", PARAM_AUTO}},
       &surface_struct::UBC_ICEPT_FACTOR,
       0,
       0,
       0,
       "UBC interception factor given as automatic"},
      {{"B_EXP"}, {{"VIC_B_EXP", 1.5}}, {}, &surface_struct::B_EXP, 1.5, 0, 0, "second key in the template"},
      {{},
       {{"IMPERMEABLE_FRAC", 0.5}},
       {},
       &surface_struct::IMPERMEABLE_FRAC,
       0,
       0,
       0,
       "template's impermeable fraction reaches no class"},
      {{},
       {{"IMPERMEABLE_FRAC", 0.5}},
       {{"IMPERMEABLE_FRAC", 0.3}},
       &surface_struct::IMPERMEABLE_FRAC,
       0.3,
       0,
       0,
       "class's own impermeable fraction"},
      {{},
       {{"IMPERMEABLE_FRAC", 0.5}},
       {{"IMPERMEABLE_FRAC", PARAM_FROM_TEMPLATE}},
       &surface_struct::IMPERMEABLE_FRAC,
       0.5,
       0,
       0,
       "impermeable fraction _DEFAULT"},
      {{}, {}, {}, &surface_struct::FOREST_SPARSENESS, 0, 0, 0, "sparseness read by the canopy values"},
      {{}, {}, {}, &surface_struct::ROUGHNESS, 0, 0, 0, "roughness read by the canopy values"},
      {{}, {}, {}, &surface_struct::LAKE_PET_CORR, 1, 0, 0, "lake correction read by lake evaporation"},
      {{}, {}, {{"ROUGHNESS", 0.02}}, &surface_struct::ROUGHNESS, 0.02, 0, 0, "roughness the class gives"},
      {{},
       {},
       {{"MELT_FACTOR", 3}},
       &surface_struct::MELT_FACTOR,
       PARAM_NOT_NEEDED_AUTO,
       0,
       0,
       "melt factor given but not needed"},
      {{}, {}, {{"SCS_CN", 70}}, &surface_struct::SCS_CN, 70, 0, 0, "specified given, not needed"},
      {{}, {}, {}, &surface_struct::GR4J_X4, PARAM_NOT_NEEDED, 0, 0, "specified, not needed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // The fixture's output directory serves all the cases, so the counts have to be cleared by
    // hand before each one.
    ResetRecordedMessages();
    const surface_struct &s = CompleteOne("URBAN", c.required, c.templ, c.values);
    EXPECT_DOUBLE_EQ(s.*(c.field), c.expected);
    EXPECT_EQ(GetNumRecordedWarnings(), c.warnings);
    EXPECT_EQ(GetNumRecordedErrors(), c.errors);
    // Each case makes a class with the same tag, so the previous one is removed first; s is dead
    // from here on.
    CLandUseClass::DestroyAllLUClasses();
  }
}

TEST_F(LandUseClassTest, AutogeneratedValuesAreAnnouncedInOrder) {
  // The keys are asked for in another order than the messages come in: MELT_FACTOR is completed
  // first, though it is listed third. MIN_MELT_FACTOR takes its value from it and is not
  // announced, so four required keys give three lines.
  CompleteOne("URBAN", {"SCS_IA_FRACTION", "REFREEZE_FACTOR", "MELT_FACTOR", "MIN_MELT_FACTOR"}, {}, {});
  const std::string post = " for land use class URBAN was autogenerated with value ";
  EXPECT_EQ(
      ReadLines(dir.ErrorsFilePath()),
      (std::vector<std::string>{"WARNING : The required parameter MELT_FACTOR" + post + "5.040000",
                                "WARNING : The required parameter REFREEZE_FACTOR" + post + "5.040000",
                                "WARNING : The required parameter SCS_IA_FRACTION" + post + "0.200000"}));
}

TEST_F(LandUseClassTest, ParametersBlockRowsFollowTheHeader) {
  // Only MELT_FACTOR is required, yet the row also shows 0.05 from the template and the class's
  // own 0.6 and 85. Fields that nothing gives or needs are written as their markers, not left
  // blank, so the columns keep their places under the header. The tag keeps its mixed case.
  CompleteOne("Urban", {"MELT_FACTOR"}, {{"GLAC_STORAGE_COEFF", 0.05}},
              {{"IMPERMEABLE_FRAC", 0.6}, {"SCS_CN", 85}});
  std::ostringstream out;
  CLandUseClass::WriteParamsToFile(out);
  EXPECT_EQ(out.str(),
            std::string(kLandUseBlockHead) +
                "Urban,0.6,0,0,0,5.04,-77777.7,-77777.7,-77777.7,-77777.7,-77777.7,-66666.6,0.05,"
                "-66666.6,-66666.6,85,-66666.6,-77777.7,-77777.7,-66666.6,-66666.6,-66666.6,-77777.7,1,"
                "-77777.7,\n");
}

}  // namespace
