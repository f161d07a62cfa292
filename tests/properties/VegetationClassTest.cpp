/*
 * Checks how the parameters of vegetation classes are written, started, completed, looked up and
 * printed. Most tests fill a plain `veg_struct` through the static setters, or build a record per
 * class plus a template record and let `AutoCalculateVegetationProps` merge them into registered
 * classes. Markers such as `PARAM_FROM_TEMPLATE` and `PARAM_AUTO` travel in the same doubles as
 * real values, so many expectations are about which marker survives. The class registry is static
 * and outlives a test, so the fixture empties it after each one. Warnings and errors are read back
 * from the messages file or from the recorded counts.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "properties/VegetationClass.h"
#include "support/ClassProtocols.h"
#include "support/TestEnvironment.h"

namespace {

constexpr int NUM_VEG_DOUBLES = 48;
// Adding or dropping a double in the struct stops the build here, before the whole-record
// comparisons below can run on a layout they were not written for.
static_assert(sizeof(veg_struct) == NUM_VEG_DOUBLES * sizeof(double), "veg_struct is 48 doubles");

// 0.5 (1 + sin((m + 1.5) / 24 / pi)), evaluated apart from the code.
const double kAutoRelativeLAI[12] = {0.5099465278, 0.5165756023, 0.5232017611, 0.5298238387,
                                     0.5364406702, 0.5430510917, 0.5496539404, 0.5562480549,
                                     0.5628322752, 0.5694054432, 0.5759664026, 0.5825139993};

class VegetationClassTest : public ::testing::Test {
 protected:
  // The tests create classes with a bare `new` and never delete them: the constructor enters each
  // in the static registry, and this call releases them. Without it the next test would start with
  // leftover classes and the positions it looks up would shift.
  void TearDown() override { CVegetationClass::DestroyAllVegClasses(); }

  // Builds and completes one class per entry of class_values, as the reader does.
  std::vector<CVegetationClass *> Complete(const std::vector<std::string> &required, const KeyedValues &templ,
                                           const std::vector<KeyedValues> &class_values) {
    ProtocolRecords<veg_struct> r = PrepareRecords(kVegProtocol, required, templ, class_values);
    std::vector<CVegetationClass *> made;
    // Every class is constructed before the first is completed. Tags count from 1, so the first
    // entry becomes V1, the name that the expected messages and printed rows use.
    for (size_t i = 0; i < r.parsed.size(); i++) {
      made.push_back(new CVegetationClass("V" + std::to_string(i + 1)));
    }
    for (size_t i = 0; i < r.parsed.size(); i++) {
      made[i]->AutoCalculateVegetationProps(r.parsed[i], r.templ);
    }
    return made;
  }
  // The reference reaches into a class held by the registry, not into the vector, which is gone on
  // return. It must not be read after `DestroyAllVegClasses`.
  const veg_struct &CompleteOne(const std::vector<std::string> &required, const KeyedValues &templ,
                                const KeyedValues &values) {
    return *Complete(required, templ, {values})[0]->GetVegetationStruct();
  }

  // A new fixture object is made for each test, so each test has its own directory, and the checks
  // of the whole messages file see only that test's lines.
  ScopedOutputDir dir;
};

using VegetationClassDeathTest = VegetationClassTest;

// The keys name the share of rain or snow that passes the canopy, the fields the share held back,
// so a value is stored as 1 minus itself: 0.8 becomes 0.2. Markers must skip that subtraction, or
// later steps could not recognise them. The cases mix upper and lower case because keys match
// either way.
TEST_F(VegetationClassTest, ThroughfallKeysWriteTheInterceptedShare) {
  struct Case {
    const char *key;
    double value;
    double veg_struct::*field;
    double expected;
    const char *label;
  };
  const Case cases[] = {
      {"tfrain", 0.8, &veg_struct::RAIN_ICEPT_PCT, 0.2, "rain throughfall"},
      {"TFSNOW", 0.25, &veg_struct::SNOW_ICEPT_PCT, 0.75, "snow throughfall"},
      {"TFRAIN", 0.0, &veg_struct::RAIN_ICEPT_PCT, 1.0, "no throughfall"},
      {"TFRAIN", PARAM_FROM_TEMPLATE, &veg_struct::RAIN_ICEPT_PCT, PARAM_FROM_TEMPLATE,
       "_DEFAULT stays a marker"},
      {"TFSNOW", PARAM_AUTO, &veg_struct::SNOW_ICEPT_PCT, PARAM_AUTO, "_AUTO stays a marker"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    veg_struct rec;
    CVegetationClass::InitializeVegetationProps(rec, false);
    veg_struct expected = rec;
    expected.*(c.field) = c.expected;
    CVegetationClass::SetVegetationProperty(rec, c.key, c.value);
    EXPECT_DOUBLE_EQ(rec.*(c.field), c.expected);
    // Puts the literal in place of the computed share, since the next comparison is exact: in
    // doubles 1 - 0.8 gives 0.19999999999999996, not 0.2.
    rec.*(c.field) = c.expected;  // the rest must be untouched
    EXPECT_EQ(AsArray(rec), AsArray(expected));
  }
}

TEST_F(VegetationClassTest, MonthlyKeysWriteAllMonthsAndReadJanuary) {
  veg_struct rec;
  CVegetationClass::InitializeVegetationProps(rec, true);
  CVegetationClass::SetVegetationProperty(rec, "relative_ht", 0.5);
  CVegetationClass::SetVegetationProperty(rec, "RELATIVE_LAI", 0.7);
  for (int m = 0; m < 12; m++) {
    EXPECT_EQ(rec.RELATIVE_HT[m], 0.5) << "month " << m;
    EXPECT_EQ(rec.RELATIVE_LAI[m], 0.7) << "month " << m;
  }
  // Makes January differ from the other months, so the read of the whole field shows which month
  // it returns: 0.1, not 0.5.
  rec.RELATIVE_HT[0] = 0.1;
  EXPECT_EQ(CVegetationClass::GetVegetationProperty(rec, "RELATIVE_HT"), 0.1);
  EXPECT_EQ(CVegetationClass::GetVegetationProperty(rec, "relative_lai"), 0.7);

  // The copy is taken after the January change, so month 11 of one table is the only difference
  // the monthly setter may make.
  veg_struct expected = rec;
  CVegetationClass::SetVegetationMonthlyProperty(rec, "relative_lai", 11, 0.3);
  expected.RELATIVE_LAI[11] = 0.3;
  EXPECT_EQ(AsArray(rec), AsArray(expected));
  EXPECT_EQ(CVegetationClass::GetVegetationMonthlyProperty(rec, "RELATIVE_LAI", 11), 0.3);
  EXPECT_EQ(CVegetationClass::GetVegetationMonthlyProperty(rec, "RELATIVE_HT", 0), 0.1);
}

// The month-by-month access of a key other than the two monthly tables is the
// whole-field access: an unknown key warns and changes nothing, and stops the
// run when read.
TEST_F(VegetationClassTest, MonthlyAccessOfAnUnknownKeyWarns) {
  veg_struct rec;
  CVegetationClass::InitializeVegetationProps(rec, false);
  const veg_struct before = rec;
  // `MAX_LAI` is a field of the record but not a key these accessors know. Month 2 is in range, so
  // the warning can come only from the key, which is reported in upper case although it was passed
  // in lower case.
  CVegetationClass::SetVegetationMonthlyProperty(rec, "max_lai", 2, 3.0);
  EXPECT_EQ(AsArray(rec), AsArray(before));
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()),
            std::vector<std::string>{
                "WARNING : Trying to set value of unrecognized/invalid vegetation parameter \"MAX_LAI\""});
}

TEST_F(VegetationClassDeathTest, MonthlyReadOfAnUnknownKeyStops) {
  veg_struct rec;
  CVegetationClass::InitializeVegetationProps(rec, false);
  // The message names the whole-field getter, which shows that the monthly getter passes on a key
  // it does not know.
  EXPECT_STOPS_WITH(dir, CVegetationClass::GetVegetationMonthlyProperty(rec, "MAX_LAI", 0),
                    "CVegetationClass::GetVegetationProperty: Unrecognized/invalid vegetation parameter name: "
                    "MAX_LAI");
}

TEST_F(VegetationClassDeathTest, MonthOutsideTheYearStops) {
  veg_struct rec;
  CVegetationClass::InitializeVegetationProps(rec, false);
  // 12 and -1 are the nearest indices outside the year on either side. Setter and getter each
  // check the range themselves and name themselves in the message.
  EXPECT_STOPS_WITH(
      dir, CVegetationClass::SetVegetationMonthlyProperty(rec, "relative_lai", 12, 0.5),
      "CVegetationClass::SetVegetationMonthlyProperty: month index 12 of RELATIVE_LAI is outside 0 to 11");
  EXPECT_STOPS_WITH(
      dir, CVegetationClass::GetVegetationMonthlyProperty(rec, "RELATIVE_HT", -1),
      "CVegetationClass::GetVegetationMonthlyProperty: month index -1 of RELATIVE_HT is outside 0 to 11");
}

TEST_F(VegetationClassTest, StartValuesOfTemplateAndClassRecords) {
  for (bool is_template : {true, false}) {
    SCOPED_TRACE(is_template ? "template" : "class");
    veg_struct rec;
    CVegetationClass::InitializeVegetationProps(rec, is_template);
    for (const KeyedSlot &k : VegetationKeys()) {
      SCOPED_TRACE(k.key);
      // Holds for keys whose start value is the same in both kinds of record; the two branches
      // below replace it for the others.
      double expected = k.fixed;
      if (k.kind == StartKind::COMPUTABLE) {
        // A class starts by deferring to the template, so a parameter its row omits is looked up
        // there. The template has nothing to defer to and starts as not needed, with a separate
        // marker for parameters that can be computed.
        expected = is_template ? PARAM_NOT_NEEDED_AUTO : PARAM_FROM_TEMPLATE;
      }
      if (k.kind == StartKind::SPECIFIED) {
        expected = is_template ? PARAM_NOT_NEEDED : PARAM_FROM_TEMPLATE;
      }
      EXPECT_EQ(ToDoubles(rec)[k.slot], expected);
    }
    // The monthly tables are checked apart from the keyed slots and start as computable parameters
    // do.
    const double monthly = is_template ? PARAM_NOT_NEEDED_AUTO : PARAM_FROM_TEMPLATE;
    for (int m = 0; m < 12; m++) {
      EXPECT_EQ(rec.RELATIVE_HT[m], monthly) << "month " << m;
      EXPECT_EQ(rec.RELATIVE_LAI[m], monthly) << "month " << m;
    }
  }
}

TEST_F(VegetationClassTest, RegistryFindsByTagOrNumberInOnePass) {
  new CVegetationClass("Grass");
  new CVegetationClass("B");
  // This tag is also the number of the second class. Looking up "2" must give position 1, class B:
  // the search goes through the classes in order and takes the first that matches by tag or by
  // number, rather than trying all tags first.
  new CVegetationClass("2");
  struct Case {
    int index;
    const char *text;
    int expected;  // 0-based position, -1 for no class
  };
  // Numbers in the text count from 1, positions from 0. A fraction is cut off, so "1.9" means
  // class 1 at position 0, while "0" and "-1" match nothing.
  const Case lookups[] = {{0, "grass", 0}, {0, "GRASS", 0}, {0, "1.9", 0}, {0, "2", 1},
                          {0, "3", 2},     {0, "0", -1},    {0, "-1", -1}, {0, "shrub", -1}};
  for (const Case &c : lookups) {
    SCOPED_TRACE(c.text);
    CVegetationClass *found = CVegetationClass::StringToVegClass(c.text);
    EXPECT_EQ(found, c.expected < 0 ? nullptr : CVegetationClass::GetVegClass(c.expected));
  }
  EXPECT_EQ(CVegetationClass::GetNumClasses(), 3);
  EXPECT_EQ(CVegetationClass::GetVegClass(0)->GetTag(), "Grass");
  EXPECT_EQ(CVegetationClass::GetVegClass(-1), nullptr);
  EXPECT_EQ(CVegetationClass::GetVegClass(3), nullptr);
}

// A model that requires none of the canopy parameters still reads them every
// step: they get their automatic values, silently; the rest keep their markers.
TEST_F(VegetationClassTest, NothingRequiredLeavesNoMarkerWhereCanopyCodeReads) {
  const veg_struct &v = CompleteOne({}, {}, {{"MAX_HEIGHT", 12}, {"MAX_LAI", 4}, {"MAX_LEAF_COND", 6.1}});
  struct Case {
    double veg_struct::*field;
    double expected;
    const char *label;
  };
  // The rows fall into three groups: values the class gives, automatic values, and fields that
  // keep a not-needed marker. The capacities follow the given leaf area of 4, because the stem
  // ratio is 0: 0.15 x (4 + 12 x 0) = 0.6, and 0.6 x 4 = 2.4 for snow.
  const Case cases[] = {
      {&veg_struct::MAX_HEIGHT, 12, "height"},
      {&veg_struct::MAX_LEAF_COND, 6.1, "conductance"},
      {&veg_struct::MAX_LAI, 4, "leaf area"},
      {&veg_struct::SVF_EXTINCTION, 0.5, "sky view extinction"},
      {&veg_struct::ALBEDO, 0.14, "albedo"},
      {&veg_struct::RAIN_ICEPT_FACT, 0.06, "rain interception factor"},
      {&veg_struct::SNOW_ICEPT_FACT, 0.04, "snow interception factor"},
      {&veg_struct::RAIN_ICEPT_PCT, 0.12, "rain interception share"},
      {&veg_struct::SNOW_ICEPT_PCT, 0.1, "snow interception share"},
      {&veg_struct::SAI_HT_RATIO, 0.0, "stem area ratio"},
      {&veg_struct::MAX_CAPACITY, 0.15 * 4, "rain capacity"},
      {&veg_struct::MAX_SNOW_CAPACITY, 0.6 * 4, "snow capacity"},
      {&veg_struct::ALBEDO_WET, PARAM_NOT_NEEDED_AUTO, "wet albedo: nothing reads it"},
      {&veg_struct::TRUNK_FRACTION, PARAM_NOT_NEEDED_AUTO, "trunk fraction"},
      {&veg_struct::STEMFLOW_FRAC, PARAM_NOT_NEEDED_AUTO, "stemflow fraction"},
      {&veg_struct::MAX_ROOT_LENGTH, PARAM_NOT_NEEDED, "root length"},
      {&veg_struct::CHU_MATURITY, PARAM_NOT_NEEDED, "crop heat units"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_DOUBLE_EQ(v.*(c.field), c.expected);
  }
  for (int m = 0; m < 12; m++) {
    EXPECT_EQ(v.RELATIVE_HT[m], 1.0) << "month " << m;
    // The table carries ten decimals, so the comparison allows 1e-9 instead of asking for
    // equality.
    EXPECT_NEAR(v.RELATIVE_LAI[m], kAutoRelativeLAI[m], 1e-9) << "month " << m;
  }
  // The root length still holds its marker here, so code that computes with it goes through
  // `UsableRootParam`, which swaps the marker for a start value and returns a real number such as
  // 0.4 unchanged.
  EXPECT_EQ(CVegetationClass::UsableRootParam(v.MAX_ROOT_LENGTH), VEG_ROOT_PARAM_START);
  EXPECT_EQ(CVegetationClass::UsableRootParam(0.4), 0.4);
  EXPECT_EQ(GetNumRecordedWarnings(), 0);
  EXPECT_EQ(GetNumRecordedErrors(), 0);
}

TEST_F(VegetationClassTest, RequiredAndGivenNowhereAutogeneratesInOrder) {
  const std::vector<std::string> required = {"SVF_EXTINCTION",  "ALBEDO",          "ALBEDO_WET",
                                             "RAIN_ICEPT_FACT", "SNOW_ICEPT_FACT", "RAIN_ICEPT_PCT",
                                             "SNOW_ICEPT_PCT",  "SAI_HT_RATIO",    "TRUNK_FRACTION",
                                             "STEMFLOW_FRAC",   "MAX_CAPACITY",    "MAX_SNOW_CAPACITY",
                                             "RELATIVE_HT",     "RELATIVE_LAI"};
  // With nothing given, height and leaf area keep their start values of 25 and 6, from which the
  // capacities follow. Wet albedo is the dry albedo plus 0.04, so the dry one has to be resolved
  // first.
  const veg_struct &v = CompleteOne(required, {}, {});
  EXPECT_DOUBLE_EQ(v.ALBEDO_WET, 0.18);
  EXPECT_DOUBLE_EQ(v.MAX_CAPACITY, 0.9);  // 0.15 (6 + 25 x 0)
  EXPECT_DOUBLE_EQ(v.MAX_SNOW_CAPACITY, 3.6);
  EXPECT_EQ(v.TRUNK_FRACTION, 0.0);
  EXPECT_EQ(v.STEMFLOW_FRAC, 0.0);
  const std::string pre = "WARNING : The required parameter ";
  const std::string post = " for vegetation class V1 was autogenerated with value ";
  // Fourteen parameters are required but ten lines are expected. The stem area ratio, trunk
  // fraction, stemflow fraction and relative height take their automatic values of 0 or 1 without
  // a warning.
  const std::vector<std::string> expected = {
      pre + "SVF_EXTINCTION" + post + "0.500000",
      pre + "ALBEDO" + post + "0.140000",
      pre + "ALBEDO_WET" + post + "0.180000",
      pre + "RAIN_ICEPT_FACT" + post + "0.060000",
      pre + "SNOW_ICEPT_FACT" + post + "0.040000",
      pre + "RAIN_ICEPT_PCT" + post + "0.120000",
      pre + "SNOW_ICEPT_PCT" + post + "0.100000",
      pre + "MAX_CAPACITY" + post + "0.900000",
      pre + "MAX_SNOW_CAPACITY" + post + "3.600000",
      "WARNING : The required array parameter RELATIVE_LAI[] for vegetation class V1 was autogenerated",
  };
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()), expected);
}

// One row per completion case: what the file gives and what the class holds.
TEST_F(VegetationClassTest, CompletionResolvesEachFieldFromClassAndTemplate) {
  struct Case {
    std::vector<std::string> required;
    KeyedValues templ;
    KeyedValues values;
    double veg_struct::*field;
    double expected;
    int warnings;
    int errors;
    const char *label;
  };
  // A value from the class wins, then one from the template, then the automatic value if there is
  // one. An unread computable field goes back to its marker even when given, as the 0.3 for wet
  // albedo does, whereas a specified one keeps its value, as the 900 does. `PARAM_AUTO` on a
  // parameter without an automatic value counts one error and stays in the field.
  const Case cases[] = {
      {{"ALBEDO_WET"},
       {},
       {{"ALBEDO", 0.2}},
       &veg_struct::ALBEDO_WET,
       0.24,
       1,
       0,
       "wet albedo from a given albedo"},
      {{},
       {},
       {{"ALBEDO", 0.2}},
       &veg_struct::ALBEDO,
       0.2,
       0,
       0,
       "albedo the class gives, nothing requires it"},
      {{},
       {},
       {{"ALBEDO_WET", 0.3}},
       &veg_struct::ALBEDO_WET,
       PARAM_NOT_NEEDED_AUTO,
       0,
       0,
       "unread field given but not required"},
      {{}, {{"ALBEDO", 0.3}}, {}, &veg_struct::ALBEDO, 0.3, 0, 0, "albedo from the template"},
      {{},
       {{"ALBEDO", PARAM_FROM_TEMPLATE}},
       {},
       &veg_struct::ALBEDO,
       0.14,
       0,
       0,
       "template itself says _DEFAULT for a read field"},
      {{"MAX_CAPACITY"},
       {},
       {{"SAI_HT_RATIO", 0.1}},
       &veg_struct::MAX_CAPACITY,
       0.15 * (6 + 25 * 0.1),
       1,
       0,
       "capacity with stems"},
      {{},
       {{"MAX_HEIGHT", 30}},
       {{"MAX_HEIGHT", PARAM_FROM_TEMPLATE}},
       &veg_struct::MAX_HEIGHT,
       30,
       0,
       0,
       "height _DEFAULT takes the template"},
      {{},
       {{"MAX_LAI", PARAM_FROM_TEMPLATE}},
       {{"MAX_LAI", PARAM_FROM_TEMPLATE}},
       &veg_struct::MAX_LAI,
       6,
       0,
       0,
       "leaf area _DEFAULT everywhere keeps the start value"},
      {{},
       {},
       {{"MAX_LEAF_COND", PARAM_AUTO}},
       &veg_struct::MAX_LEAF_COND,
       PARAM_AUTO,
       0,
       1,
       "conductance has no automatic value"},
      {{"RAIN_ICEPT_PCT"},
       {{"TFRAIN", 0.7}},
       {{"TFRAIN", PARAM_FROM_TEMPLATE}},
       &veg_struct::RAIN_ICEPT_PCT,
       0.3,
       0,
       0,
       "throughfall _DEFAULT resolves from the template"},
      {{"DRIP_PROPORTION"},
       {},
       {},
       &veg_struct::DRIP_PROPORTION,
       PARAM_UNSPECIFIED,
       0,
       0,
       "required specified given nowhere"},
      {{"DRIP_PROPORTION"},
       {{"DRIP_PROPORTION", 0.5}},
       {},
       &veg_struct::DRIP_PROPORTION,
       0.5,
       0,
       0,
       "specified from the template"},
      {{},
       {},
       {{"CHU_MATURITY", 900}},
       &veg_struct::CHU_MATURITY,
       900,
       0,
       0,
       "specified given, not required"},
      {{},
       {},
       {{"PSI_CRITICAL", PARAM_AUTO}},
       &veg_struct::PSI_CRITICAL,
       PARAM_AUTO,
       0,
       1,
       "specified given as _AUTO"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // The counts are compared per row, so messages of earlier rows must not add to them.
    ResetRecordedMessages();
    const veg_struct &v = CompleteOne(c.required, c.templ, c.values);
    EXPECT_DOUBLE_EQ(v.*(c.field), c.expected);
    EXPECT_EQ(GetNumRecordedWarnings(), c.warnings);
    EXPECT_EQ(GetNumRecordedErrors(), c.errors);
    // Comes last in the loop because `v` refers into the class destroyed here. The next row starts
    // with an empty registry.
    CVegetationClass::DestroyAllVegClasses();
  }
}

TEST_F(VegetationClassTest, AutoHeightIsRefusedWithTheSpecifiedValueError) {
  CompleteOne({}, {}, {{"MAX_HEIGHT", PARAM_AUTO}});
  EXPECT_EQ(
      LastLine(dir.ErrorsFilePath()),
      "ERROR : SetSpecifiedValue::Cannot specify _AUTO as the default value for any parameter that cannot be "
      "autocomputed. A required parameter MAX_HEIGHTis missing from the .jdp file");
}

TEST_F(VegetationClassTest, RelativeLAIWarnsOnceForAClassWithAnyMonthComputed) {
  // The seasonal table writes months one by one.
  ProtocolRecords<veg_struct> r = PrepareRecords(kVegProtocol, {"RELATIVE_LAI"}, {}, {{}, {}});
  // Only months 0 and 6 are given, so the other ten still defer to the template, which has no
  // values either, and are computed. One warning covers them all.
  CVegetationClass::SetVegetationMonthlyProperty(r.parsed[0], "RELATIVE_LAI", 0, 0.2);
  CVegetationClass::SetVegetationMonthlyProperty(r.parsed[0], "RELATIVE_LAI", 6, 0.9);
  for (int m = 0; m < 12; m++) {
    // With all twelve months given nothing is left to compute, so this class must produce no
    // warning although the table is required.
    CVegetationClass::SetVegetationMonthlyProperty(r.parsed[1], "RELATIVE_LAI", m, 1);
  }
  CVegetationClass *partly = new CVegetationClass("Partly");
  CVegetationClass *fully = new CVegetationClass("Fully");
  partly->AutoCalculateVegetationProps(r.parsed[0], r.templ);
  fully->AutoCalculateVegetationProps(r.parsed[1], r.templ);

  const veg_struct &v = *partly->GetVegetationStruct();
  for (int m = 0; m < 12; m++) {
    // Computing the open months must leave the given ones alone.
    const double expected = (m == 0) ? 0.2 : (m == 6) ? 0.9 : kAutoRelativeLAI[m];
    EXPECT_NEAR(v.RELATIVE_LAI[m], expected, 1e-9) << "month " << m;
    EXPECT_EQ(fully->GetVegetationStruct()->RELATIVE_LAI[m], 1.0) << "month " << m;
  }
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()),
            std::vector<std::string>{"WARNING : The required array parameter RELATIVE_LAI[] for vegetation "
                                     "class Partly was autogenerated"});
}

TEST_F(VegetationClassTest, ParametersBlockRowsFollowTheHeader) {
  Complete({}, {},
           {{{"MAX_HEIGHT", 12}, {"MAX_LAI", 4}, {"MAX_LEAF_COND", 6.1}}, {{"DRIP_PROPORTION", 0.25}}});
  std::ostringstream out;
  CVegetationClass::WriteParamsToFile(out);
  // Markers are printed as numbers: -77777.7 for a computable parameter that is not needed,
  // -66666.6 for a specified one. V2 gives only its drip proportion, so it shows the start values
  // 25, 5.3 and 6 and the capacities 0.15 x 6 = 0.9 and 0.6 x 6 = 3.6. Each row ends with a comma.
  EXPECT_EQ(out.str(), std::string(kVegBlockHead) +
                           "V1,12,6.1,4,0.5,0.06,0.04,0.12,0.1,0,-77777.7,-77777.7,0.14,-77777.7,0.6,2.4,"
                           "-66666.6,-66666.6,-66666.6,-66666.6,\n"
                           "V2,25,5.3,6,0.5,0.06,0.04,0.12,0.1,0,-77777.7,-77777.7,0.14,-77777.7,0.9,3.6,"
                           "0.25,-66666.6,-66666.6,-66666.6,\n");
}

}  // namespace
