/*
 * Checks the sentinel numbers that stand in for parameter values and the two functions that merge
 * a value parsed for a class with the one from the template. DefaultParameterValue supplies the
 * start marker. SetCalculableValue and SetSpecifiedValue then resolve a parsed and template pair,
 * and differ mainly in how they treat PARAM_AUTO. The tests are tables of cases, with a fresh
 * output directory wherever recorded errors are counted.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "properties/ParameterMarkers.h"
#include "support/TestEnvironment.h"

namespace {

// Any value a completion could not produce, so an unwritten field shows.
constexpr double UNWRITTEN = 12345.678;

// The expected numbers are written out rather than taken from the constants, so changing a
// marker's value fails here. For a parsed record the computable flag makes no difference: both
// rows give -55555.5.
TEST(ParameterMarkersTest, DefaultParameterValue) {
  struct Case {
    bool is_template;
    bool is_computable;
    double expected;
    const char *label;
  };
  const Case cases[] = {
      {false, false, -55555.5, "parsed record"},
      {false, true, -55555.5, "parsed record, computable"},
      {true, true, -77777.7, "template, computable"},
      {true, false, -66666.6, "template, not computable"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(DefaultParameterValue(c.is_template, c.is_computable), c.expected);
  }
}

// One row per pair of parsed and template values: what each resolver makes of it.
TEST(ParameterMarkersTest, OutcomeOfCompletion) {
  struct Case {
    double parsed;
    double templ;
    double calc_value;
    bool compute;  // SetCalculableValue asks the caller to compute
    double spec_value;
    bool spec_error;  // SetSpecifiedValue records the _AUTO error
    const char *label;
  };
  // Short names keep the table readable; they are the same constants the resolvers compare
  // against.
  const double NN = PARAM_NOT_NEEDED, NNA = PARAM_NOT_NEEDED_AUTO, AUTO = PARAM_AUTO;
  const double UNSPECIFIED = PARAM_UNSPECIFIED, FROM_T = PARAM_FROM_TEMPLATE;
  const Case cases[] = {
      {0.3, NNA, NNA, false, 0.3, false, "value, not needed (auto)"},
      {0.3, NN, NN, false, 0.3, false, "value, not needed"},
      {FROM_T, NNA, NNA, false, NNA, false, "from template, not needed (auto)"},
      {FROM_T, NN, NN, false, NN, false, "from template, not needed"},
      {AUTO, NNA, NNA, false, AUTO, true, "auto, not needed (auto)"},
      {AUTO, NN, NN, false, AUTO, true, "auto, not needed"},
      {0.3, AUTO, 0.3, false, 0.3, false, "value, template auto"},
      {0.3, UNSPECIFIED, 0.3, false, 0.3, false, "value, template unspecified"},
      {0.3, 0.5, 0.3, false, 0.3, false, "value, template value"},
      {0.0, 0.5, 0.0, false, 0.0, false, "zero is a value"},
      {0.3, FROM_T, 0.3, false, 0.3, false, "value, template from template"},
      {FROM_T, 0.5, 0.5, false, 0.5, false, "from template, template value"},
      {FROM_T, AUTO, AUTO, true, AUTO, true, "from template, template auto"},
      {FROM_T, UNSPECIFIED, UNSPECIFIED, false, UNSPECIFIED, false, "from template, template unspecified"},
      {FROM_T, FROM_T, FROM_T, false, FROM_T, false, "from template, template from template"},
      {AUTO, 0.5, AUTO, true, AUTO, true, "auto, template value"},
      {AUTO, AUTO, AUTO, true, AUTO, true, "auto, template auto"},
      {AUTO, UNSPECIFIED, AUTO, true, AUTO, true, "auto, template unspecified"},
  };
  // Both resolvers see the same pair. For example, parsed AUTO with template 0.5 makes
  // SetCalculableValue return true, while SetSpecifiedValue leaves AUTO in place and records an
  // error.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    double value = UNWRITTEN;
    EXPECT_EQ(SetCalculableValue(value, c.parsed, c.templ), c.compute);
    EXPECT_EQ(value, c.calc_value);
    // Must come before the second call, because both calls share this row's error count.
    EXPECT_EQ(GetNumRecordedErrors(), 0);

    value = UNWRITTEN;
    // With report_missing false the result is false even for the rows that end as
    // PARAM_UNSPECIFIED.
    EXPECT_FALSE(SetSpecifiedValue(value, c.parsed, c.templ, false, "P"));
    EXPECT_EQ(value, c.spec_value);
    EXPECT_EQ(GetNumRecordedErrors(), c.spec_error ? 1 : 0);
  }
}

// The return value says that a required parameter is missing; it does not go through the error
// count, which stays 0. An unspecified parsed value is not filled from the template, so 0.5 there
// is ignored.
TEST(ParameterMarkersTest, SetSpecifiedValueReportsMissingOnlyWhenAsked) {
  struct Case {
    double parsed;
    double templ;
    bool report_missing;
    bool expected;
    double value_after;
    const char *label;
  };
  const Case cases[] = {
      {PARAM_FROM_TEMPLATE, PARAM_UNSPECIFIED, true, true, -33333.3, "template unspecified, asked"},
      {PARAM_FROM_TEMPLATE, PARAM_UNSPECIFIED, false, false, -33333.3, "template unspecified, not asked"},
      {PARAM_UNSPECIFIED, 0.5, true, true, -33333.3, "parsed unspecified"},
      {2.5, PARAM_UNSPECIFIED, true, false, 2.5, "value given"},
      {PARAM_FROM_TEMPLATE, PARAM_NOT_NEEDED, true, false, -66666.6, "not needed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    double value = UNWRITTEN;
    EXPECT_EQ(SetSpecifiedValue(value, c.parsed, c.templ, c.report_missing, "P"), c.expected);
    EXPECT_EQ(value, c.value_after);
    EXPECT_EQ(GetNumRecordedErrors(), 0);
  }
}

// PARAM_AUTO is an error but not a missing value: the call returns false although report_missing
// is true, and the marker stays in the field.
TEST(ParameterMarkersTest, SetSpecifiedValueRecordsAutoAndGoesOn) {
  ScopedOutputDir dir;
  double value = UNWRITTEN;
  EXPECT_FALSE(SetSpecifiedValue(value, PARAM_AUTO, 0.5, true, "GR4J_X2"));
  EXPECT_EQ(value, -11111.1);
  EXPECT_EQ(GetNumRecordedErrors(), 1);
  // The last argument, GR4J_X2, is the name that appears in the message.
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "ERROR : SetSpecifiedValue::Cannot specify _AUTO as the default value for any parameter that "
            "cannot be autocomputed. A required parameter GR4J_X2is missing from the .jdp file");
}

}  // namespace
