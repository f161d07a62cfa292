#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "properties/LandUseClass.h"
#include "support/ClassProtocols.h"
#include "support/References.h"
#include "support/TestEnvironment.h"

namespace {

constexpr int NUM_SURFACE_DOUBLES = 28;
static_assert(sizeof(surface_struct) == NUM_SURFACE_DOUBLES * sizeof(double), "surface_struct is 28 doubles");

struct Key {
  const char *key;
  double surface_struct::*field;
  char kind;  // 'F' fixed 0, 'C' computable, 'S' specified
};
const Key kKeys[] = {
    {"IMPERMEABLE_FRAC", &surface_struct::IMPERMEABLE_FRAC, 'F'},
    {"ROUGHNESS", &surface_struct::ROUGHNESS, 'C'},
    {"FOREST_COVERAGE", &surface_struct::FOREST_COVERAGE, 'C'},
    {"FOREST_SPARSENESS", &surface_struct::FOREST_SPARSENESS, 'C'},
    {"UBC_ICEPT_FACTOR", &surface_struct::UBC_ICEPT_FACTOR, 'S'},
    {"WIND_EXPOSURE", &surface_struct::WIND_EXPOSURE, 'S'},
    {"MELT_FACTOR", &surface_struct::MELT_FACTOR, 'C'},
    {"MIN_MELT_FACTOR", &surface_struct::MIN_MELT_FACTOR, 'C'},
    {"REFREEZE_FACTOR", &surface_struct::REFREEZE_FACTOR, 'C'},
    {"HBV_MELT_FOR_CORR", &surface_struct::HBV_MELT_FOR_CORR, 'C'},
    {"HBV_MELT_ASP_CORR", &surface_struct::HBV_MELT_ASP_CORR, 'C'},
    {"GLAC_STORAGE_COEFF", &surface_struct::GLAC_STORAGE_COEFF, 'S'},
    {"HBV_MELT_GLACIER_CORR", &surface_struct::HBV_MELT_GLACIER_CORR, 'C'},
    {"HBV_GLACIER_KMIN", &surface_struct::HBV_GLACIER_KMIN, 'S'},
    {"HBV_GLACIER_AG", &surface_struct::HBV_GLACIER_AG, 'S'},
    {"CC_DECAY_COEFF", &surface_struct::CC_DECAY_COEFF, 'S'},
    {"SCS_CN", &surface_struct::SCS_CN, 'S'},
    {"PARTITION_COEFF", &surface_struct::PARTITION_COEFF, 'S'},
    {"SCS_IA_FRACTION", &surface_struct::SCS_IA_FRACTION, 'C'},
    {"MAX_SAT_AREA_FRAC", &surface_struct::MAX_SAT_AREA_FRAC, 'C'},
    {"B_EXP", &surface_struct::B_EXP, 'S'},
    {"VIC_B_EXP", &surface_struct::B_EXP, 'S'},
    {"DEP_MAX", &surface_struct::DEP_MAX, 'S'},
    {"ABST_PERCENT", &surface_struct::ABST_PERCENT, 'S'},
    {"OW_PET_CORR", &surface_struct::OW_PET_CORR, 'C'},
    {"LAKE_PET_CORR", &surface_struct::LAKE_PET_CORR, 'C'},
    {"FOREST_PET_CORR", &surface_struct::FOREST_PET_CORR, 'C'},
    {"SNOW_PATCH_LIMIT", &surface_struct::SNOW_PATCH_LIMIT, 'C'},
    {"GR4J_X4", &surface_struct::GR4J_X4, 'S'},
};

class LandUseClassTest : public ::testing::Test {
 protected:
  void TearDown() override { CLandUseClass::DestroyAllLUClasses(); }

  const surface_struct &CompleteOne(const std::string &tag, const std::vector<std::string> &required,
                                    const KeyedValues &templ, const KeyedValues &values) {
    return *MakeLandUseClass(tag, required, templ, values)->GetSurfaceStruct();
  }

  ScopedOutputDir dir;
};

using LandUseClassDeathTest = LandUseClassTest;

TEST_F(LandUseClassTest, EveryKeyWritesAndReadsOnlyItsField) {
  double value = 1.0;
  for (const Key &k : kKeys) {
    SCOPED_TRACE(k.key);
    surface_struct rec;
    CLandUseClass::InitializeSurfaceProperties(rec, false);
    surface_struct expected = rec;
    value += 1.0;
    expected.*(k.field) = value;
    CLandUseClass::SetSurfaceProperty(rec, Lowercase(k.key), value);
    EXPECT_EQ(AsArray(rec), AsArray(expected));
    EXPECT_EQ(CLandUseClass::GetSurfaceProperty(rec, k.key), value);
  }
  surface_struct rec;
  CLandUseClass::InitializeSurfaceProperties(rec, false);
  CLandUseClass::SetSurfaceProperty(rec, "b_exp", 1.7);
  EXPECT_EQ(CLandUseClass::GetSurfaceProperty(rec, "VIC_B_EXP"), 1.7);
  EXPECT_EQ(GetNumRecordedWarnings(), 0);
}

TEST_F(LandUseClassTest, StartValuesOfTemplateAndClassRecords) {
  for (bool is_template : {true, false}) {
    SCOPED_TRACE(is_template ? "template" : "class");
    surface_struct rec;
    CLandUseClass::InitializeSurfaceProperties(rec, is_template);
    for (const Key &k : kKeys) {
      SCOPED_TRACE(k.key);
      double expected = 0.0;
      if (k.kind == 'C') {
        expected = is_template ? PARAM_NOT_NEEDED_AUTO : PARAM_FROM_TEMPLATE;
      }
      if (k.kind == 'S') {
        expected = is_template ? PARAM_NOT_NEEDED : PARAM_FROM_TEMPLATE;
      }
      EXPECT_EQ(rec.*(k.field), expected);
    }
  }
}

TEST_F(LandUseClassTest, UnknownKeyOnWritingWarnsInFileOnlyEachCall) {
  surface_struct rec;
  CLandUseClass::InitializeSurfaceProperties(rec, false);
  const surface_struct before = rec;
  testing::internal::CaptureStdout();
  CLandUseClass::SetSurfaceProperty(rec, "slope", 0.1);
  CLandUseClass::SetSurfaceProperty(rec, "slope", 0.1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(AsArray(rec), AsArray(before));
  const std::string line =
      "WARNING : Trying to set value of unrecognized/invalid land use/land type parameter SLOPE";
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()), (std::vector<std::string>{line, line}));
  EXPECT_TRUE(CLandUseClass::IsSurfaceKey("vic_b_exp"));
  EXPECT_FALSE(CLandUseClass::IsSurfaceKey("SLOPE"));
}

TEST_F(LandUseClassDeathTest, UnknownKeyOnReadingStops) {
  new CLandUseClass("Urban");
  EXPECT_STOPS_WITH(
      dir, CLandUseClass::GetLUClass(0)->GetSurfaceProperty("Slope"),
      "CLandUseClass::GetSurfaceProperty: Unrecognized/invalid LU/LT parameter name in .jdp file: SLOPE");
}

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
    ResetRecordedMessages();
    const surface_struct &s = CompleteOne("URBAN", c.required, c.templ, c.values);
    EXPECT_DOUBLE_EQ(s.*(c.field), c.expected);
    EXPECT_EQ(GetNumRecordedWarnings(), c.warnings);
    EXPECT_EQ(GetNumRecordedErrors(), c.errors);
    CLandUseClass::DestroyAllLUClasses();
  }
}

TEST_F(LandUseClassTest, AutogeneratedValuesAreAnnouncedInOrder) {
  CompleteOne("URBAN", {"SCS_IA_FRACTION", "REFREEZE_FACTOR", "MELT_FACTOR", "MIN_MELT_FACTOR"}, {}, {});
  const std::string post = " for land use class URBAN was autogenerated with value ";
  EXPECT_EQ(
      ReadLines(dir.ErrorsFilePath()),
      (std::vector<std::string>{"WARNING : The required parameter MELT_FACTOR" + post + "5.040000",
                                "WARNING : The required parameter REFREEZE_FACTOR" + post + "5.040000",
                                "WARNING : The required parameter SCS_IA_FRACTION" + post + "0.200000"}));
}

const char kLUHeader[] =
    "\n---Land Use Parameters---------------------\n"
    "CLASS,IMPERMEABLE_FRAC,FOREST_COVERAGE,ROUGHNESS,FOREST_SPARSENESS,MELT_FACTOR [mm/d/K],"
    "MIN_MELT_FACTOR [mm/d/K],REFREEZE_FACTOR [mm/d/K],HBV_MELT_FOR_CORR,HBV_MELT_ASP_CORR,"
    "HBV_MELT_GLACIER_CORR[-],HBV_GLACIER_KMIN[-],GLACIER_STORAGE_COEFF[-],HBV_GLACIER_AG[1/mm SWE],"
    "CC_DECAY_COEFF[1/d],SCS_CN,PARTITION_COEFF,SCS_IA_FRACTION,MAX_SAT_AREA_FRAC[-],B_EXP[-],DEP_MAX,"
    "ABST_PERCENT,OW_PET_CORR,LAKE_PET_CORR,FOREST_PET_CORR,\n";

TEST_F(LandUseClassTest, ParametersBlockWithoutClassesIsTitleAndHeader) {
  std::ostringstream out;
  CLandUseClass::WriteParamsToFile(out);
  EXPECT_EQ(out.str(), kLUHeader);
}

TEST_F(LandUseClassTest, ParametersBlockRowsFollowTheHeader) {
  CompleteOne("Urban", {"MELT_FACTOR"}, {{"GLAC_STORAGE_COEFF", 0.05}},
              {{"IMPERMEABLE_FRAC", 0.6}, {"SCS_CN", 85}});
  std::ostringstream out;
  CLandUseClass::WriteParamsToFile(out);
  EXPECT_EQ(out.str(),
            std::string(kLUHeader) +
                "Urban,0.6,0,0,0,5.04,-77777.7,-77777.7,-77777.7,-77777.7,-77777.7,-66666.6,0.05,"
                "-66666.6,-66666.6,85,-66666.6,-77777.7,-77777.7,-66666.6,-66666.6,-66666.6,-77777.7,1,"
                "-77777.7,\n");
}

}  // namespace
