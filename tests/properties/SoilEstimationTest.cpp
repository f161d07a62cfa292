#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "properties/SoilClass.h"
#include "support/ClassProtocols.h"
#include "support/TestEnvironment.h"

namespace {

// ---- published relations, written independently of the code -----------------

// Cosby, Hornberger, Clapp and Ginn (1984), univariate regressions on the
// percentages of sand and clay: porosity (%), log10 of the air-entry
// suction (cm) and the exponent b.
double CosbyPorosity(double sand) { return (48.9 - 0.126 * (100.0 * sand)) / 100.0; }
double CosbyAirEntryMM(double sand) { return 10.0 * std::pow(10.0, 1.88 - 0.0131 * (100.0 * sand)); }
double CosbyB(double clay) { return 2.91 + 0.159 * (100.0 * clay); }

// Rawls, Brakensiek and Miller (1983): Green-Ampt wetting-front suction of a
// Brooks-Corey soil with pore-size index lambda = 1/b and bubbling pressure psi_b.
double RawlsWettingFront(double b, double psi_b) {
  const double lambda = 1.0 / b;
  return (2.0 + 3.0 * lambda) / (1.0 + 3.0 * lambda) * psi_b / 2.0;
}

// Clapp and Hornberger (1978): above the inflection saturation Wi the suction
// follows the parabola psi = -m (W - n)(W - 1), which meets the power law
// psi_s W^-b at Wi with the same value and the same slope.
constexpr double WI = 0.92;
double Parabola(double m, double n, double W) { return -m * (W - n) * (W - 1.0); }
double ParabolaSlope(double m, double n, double W) { return -m * (2.0 * W - n - 1.0); }
double PowerLaw(double psi_s, double b, double W) { return psi_s * std::pow(W, -b); }
double PowerLawSlope(double psi_s, double b, double W) { return -b * psi_s * std::pow(W, -b - 1.0); }

// Solids: particle densities (kg/m3) and per-constituent heat capacity
// (J/m3/K) and conductivity (W/m/K), averaged over the solid volume.
struct SolidMeans {
  double heat_capacity;
  double thermal_cond;
};
SolidMeans MeansOfSolids(double sand, double clay, double org) {
  const double volumes[3] = {sand / 2650.0, clay / 2650.0, org / 1300.0};  // m3 per kg of solids
  const double heat[3] = {2.13e6, 2.38e6, 2.5e6};
  const double cond[3] = {8.0, 2.5, 0.25};
  double total = 0, h = 0, k = 0;
  for (int i = 0; i < 3; i++) {
    total += volumes[i];
    h += volumes[i] * heat[i];
    k += volumes[i] * cond[i];
  }
  return {h / total, k / total};
}

// ---- driving the protocol -------------------------------------------------

const std::vector<std::string> ALL_COMPUTABLE = {"POROSITY",
                                                 "STONE_FRAC",
                                                 "BULK_DENSITY",
                                                 "HEAT_CAPACITY",
                                                 "THERMAL_COND",
                                                 "HYDRAUL_COND",
                                                 "CLAPP_B",
                                                 "CLAPP_N",
                                                 "CLAPP_M",
                                                 "SAT_RES",
                                                 "SAT_WILT",
                                                 "FIELD_CAPACITY",
                                                 "AIR_ENTRY_PRESSURE",
                                                 "WILTING_PRESSURE",
                                                 "WETTING_FRONT_PSI",
                                                 "KSAT_STD_DEVIATION",
                                                 "EVAP_RES_FC",
                                                 "SHUTTLEWORTH_B",
                                                 "PET_CORRECTION",
                                                 "ALBEDO_WET",
                                                 "ALBEDO_DRY"};

// The texture, then every computable key.
const std::vector<std::string> ALL_KEYS = [] {
  std::vector<std::string> keys = {"ORG_CON", "SAND_CON", "CLAY_CON"};
  keys.insert(keys.end(), ALL_COMPUTABLE.begin(), ALL_COMPUTABLE.end());
  return keys;
}();

struct ClassRow {
  std::string tag;
  KeyedValues values;
};

// Builds the records as the class-properties reader does, then creates and
// completes one class per row in order. edit_template stands for what the
// reader writes beside the keys (the retardation table).
std::vector<CSoilClass *> Complete(const std::vector<std::string> &required,
                                   const KeyedValues &template_values, const std::vector<ClassRow> &rows,
                                   const std::function<void(soil_struct &)> &edit_template = nullptr) {
  std::vector<KeyedValues> class_values;
  for (const ClassRow &r : rows) {
    class_values.push_back(r.values);
  }
  ProtocolRecords<soil_struct> rec = PrepareRecords(kSoilProtocol, required, template_values, class_values);
  if (edit_template) {
    edit_template(rec.templ);
  }
  std::vector<CSoilClass *> classes;
  for (size_t i = 0; i < rows.size(); i++) {
    CSoilClass *c = new CSoilClass(rows[i].tag);
    c->AutoCalculateSoilProps(rec.parsed[i], rec.templ);
    classes.push_back(c);
  }
  return classes;
}

CSoilClass *CompleteOne(const std::vector<std::string> &required, const KeyedValues &values,
                        const KeyedValues &template_values = {}) {
  return Complete(required, template_values, {{"SOIL", values}}).front();
}

// The examples are given to six significant digits.
void ExpectSixDigits(double actual, double expected) {
  EXPECT_NEAR(actual, expected, 5e-6 * std::fabs(expected) + 1e-12);
}

std::string FixedSix(double v) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(6) << v;
  return out.str();
}

class SoilEstimationTest : public ::testing::Test {
 protected:
  void TearDown() override { CSoilClass::DestroyAllSoilClasses(); }
  ScopedOutputDir dir;
};
using SoilEstimationDeathTest = SoilEstimationTest;

struct Expected {
  const char *key;
  double value;
};

TEST_F(SoilEstimationTest, ExampleOfPureSandComputesEverything) {
  const CSoilClass *sand = CompleteOne(ALL_COMPUTABLE, {});
  const Expected rows[] = {
      {"POROSITY", 0.363},
      {"STONE_FRAC", 0},
      {"BULK_DENSITY", 1688.05},
      {"HEAT_CAPACITY", 2130000},
      {"THERMAL_COND", 8},
      {"HYDRAUL_COND", 0.001},
      {"FIELD_CAPACITY", 0.0440309},
      {"SAT_WILT", 0.0144966},
      {"SAT_RES", 0},
      {"AIR_ENTRY_PRESSURE", 37.1535},
      {"WILTING_PRESSURE", 40},
      {"CLAPP_B", 2.91},
      {"WETTING_FRONT_PSI", 27.7237},
      {"CLAPP_M", 5527.04},
      {"CLAPP_N", 0.812899},
      {"KSAT_STD_DEVIATION", 0},
      {"EVAP_RES_FC", 1},
      {"SHUTTLEWORTH_B", 1},
      {"PET_CORRECTION", 1},
      {"ALBEDO_WET", 0.14},
      {"ALBEDO_DRY", 0.38},
  };
  for (const Expected &e : rows) {
    SCOPED_TRACE(e.key);
    ExpectSixDigits(sand->GetSoilProperty(e.key), e.value);
  }
  ExpectSixDigits(sand->GetSoilStruct()->cap_ratio, 0.363);
  // nothing marked the retardation factors, so they stay not needed
  EXPECT_EQ(CSoilClass::GetRetardation(*sand->GetSoilStruct(), 0), PARAM_NOT_NEEDED_AUTO);
}

TEST_F(SoilEstimationTest, ExampleOfLoamComputesEverything) {
  const CSoilClass *loam =
      CompleteOne(ALL_COMPUTABLE, {{"SAND_CON", 0.4}, {"CLAY_CON", 0.2}, {"ORG_CON", 0.05}});
  const Expected rows[] = {
      {"POROSITY", 0.4386},
      {"BULK_DENSITY", 1487.71},
      {"HEAT_CAPACITY", 2254960},
      {"THERMAL_COND", 5.30753},
      {"FIELD_CAPACITY", 0.24472},
      {"SAT_WILT", 0.130141},
      {"AIR_ENTRY_PRESSURE", 226.986},
      {"CLAPP_B", 6.09},
      {"WETTING_FRONT_PSI", 189.530},
      {"CLAPP_M", 27723.7},
      {"CLAPP_N", 0.749945},
  };
  for (const Expected &e : rows) {
    SCOPED_TRACE(e.key);
    ExpectSixDigits(loam->GetSoilProperty(e.key), e.value);
  }
}

// The estimates against the published relations they come from, over a
// spread of textures.
TEST_F(SoilEstimationTest, EstimatesFollowThePublishedRelations) {
  struct Case {
    double sand, clay, org;
    const char *label;
  };
  const Case cases[] = {
      {1.0, 0.0, 0.0, "sand"},        {0.4, 0.2, 0.05, "loam"},   {0.1, 0.6, 0.0, "clay"},
      {0.2, 0.15, 0.02, "silt loam"}, {0.3, 0.1, 0.8, "organic"}, {0.0, 1.0, 0.0, "pure clay"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const CSoilClass *soil =
        CompleteOne(ALL_COMPUTABLE, {{"SAND_CON", c.sand}, {"CLAY_CON", c.clay}, {"ORG_CON", c.org}});
    const soil_struct &S = *soil->GetSoilStruct();
    const double tol = 1e-9;

    EXPECT_NEAR(S.POROSITY, CosbyPorosity(c.sand), tol);
    EXPECT_NEAR(S.AIR_ENTRY_PRESSURE, CosbyAirEntryMM(c.sand), tol * S.AIR_ENTRY_PRESSURE);
    EXPECT_NEAR(S.CLAPP_B, CosbyB(c.clay), tol);
    EXPECT_NEAR(S.WETTING_FRONT_PSI, RawlsWettingFront(S.CLAPP_B, S.AIR_ENTRY_PRESSURE),
                tol * S.AIR_ENTRY_PRESSURE);
    EXPECT_NEAR(S.BULK_DENSITY, (1.0 - S.POROSITY) * 2650.0, tol * 2650.0);
    EXPECT_DOUBLE_EQ(S.cap_ratio, S.POROSITY);  // no stones

    // the parabola joins the power law at the inflection point
    const double psi_i = PowerLaw(S.AIR_ENTRY_PRESSURE, S.CLAPP_B, WI);
    EXPECT_NEAR(Parabola(S.CLAPP_M, S.CLAPP_N, WI), psi_i, 1e-8 * psi_i);
    EXPECT_NEAR(ParabolaSlope(S.CLAPP_M, S.CLAPP_N, WI), PowerLawSlope(S.AIR_ENTRY_PRESSURE, S.CLAPP_B, WI),
                1e-8 * std::fabs(PowerLawSlope(S.AIR_ENTRY_PRESSURE, S.CLAPP_B, WI)));

    const SolidMeans means = MeansOfSolids(c.sand, c.clay, c.org);
    EXPECT_NEAR(S.HEAT_CAPACITY, means.heat_capacity, 1e-9 * means.heat_capacity);
    EXPECT_NEAR(S.THERMAL_COND, means.thermal_cond, 1e-9 * means.thermal_cond);

    EXPECT_NEAR(S.FIELD_CAPACITY, -0.18 * c.sand + 0.1535 + 0.39 * c.clay + 0.1943 * S.POROSITY, tol);
    EXPECT_NEAR(S.SAT_WILT, -0.04 * c.sand + 0.037 + 0.44 * c.clay + 0.0482 * S.POROSITY, tol);
    EXPECT_NEAR(S.ALBEDO_WET, 0.06 * c.sand + 0.08, tol);
    EXPECT_NEAR(S.ALBEDO_DRY, 0.24 * c.sand + 0.14, tol);
  }
}

TEST_F(SoilEstimationTest, WarningsNameEachComputedValueInStepOrder) {
  const CSoilClass *sand = Complete(ALL_COMPUTABLE, {}, {{"SAND", {}}}).front();
  const std::vector<std::string> lines = ReadLines(dir.ErrorsFilePath());
  const char *const announced[] = {
      "POROSITY",         "BULK_DENSITY",   "HEAT_CAPACITY",     "THERMAL_COND",
      "HYDRAUL_COND",     "FIELD_CAPACITY", "SAT_WILT",          "AIR_ENTRY_PRESSURE",
      "WILTING_PRESSURE", "CLAPP_B",        "WETTING_FRONT_PSI", "CLAPP_M",
      "CLAPP_N",          "EVAP_RES_FC",    "ALBEDO_WET",        "ALBEDO_DRY"};
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0],
            "WARNING : The required parameter POROSITY for soil class SAND was autogenerated with value "
            "0.363000");
  for (size_t i = 0; i < lines.size(); i++) {
    SCOPED_TRACE(announced[i]);
    EXPECT_EQ(lines[i], "WARNING : The required parameter " + std::string(announced[i]) +
                            " for soil class SAND was autogenerated with value " +
                            FixedSix(sand->GetSoilProperty(announced[i])));
  }
}

TEST_F(SoilEstimationTest, SuppressedWarningsAreNotWritten) {
  g_suppress_warnings = true;  // restored by the output directory
  CompleteOne(ALL_COMPUTABLE, {});
  EXPECT_TRUE(ReadLines(dir.ErrorsFilePath()).empty());
}

TEST_F(SoilEstimationTest, SandOfUnitPorosity) {
  const CSoilClass *exact = CompleteOne(ALL_COMPUTABLE, {{"SAND_CON", 0.4111111}, {"STONE_FRAC", 0.25}});
  EXPECT_EQ(exact->GetSoilProperty("POROSITY"), 1.0);
  EXPECT_EQ(exact->GetSoilProperty("BULK_DENSITY"), 0.0);
  EXPECT_DOUBLE_EQ(exact->GetSoilStruct()->cap_ratio, 0.75);
  // no solid volume left, yet the solids' values stay those of sand
  EXPECT_DOUBLE_EQ(exact->GetSoilProperty("HEAT_CAPACITY"), 2130000.0);
  EXPECT_DOUBLE_EQ(exact->GetSoilProperty("THERMAL_COND"), 8.0);

  const CSoilClass *near = CompleteOne(ALL_COMPUTABLE, {{"SAND_CON", 0.411111}});
  EXPECT_DOUBLE_EQ(near->GetSoilProperty("POROSITY"), 0.489 - 0.126 * 0.411111);
}

// Every keyed value finite for every texture, with the porosity computed or
// given as 1 (the solids' formulas once divided by 1 - porosity).
TEST_F(SoilEstimationTest, EveryEstimateIsFinite) {
  const double fractions[] = {0.0, 0.25, 0.5, 1.0};
  const double porosities[] = {PARAM_AUTO, 1.0, 0.0};
  for (double s : fractions) {
    for (double c : fractions) {
      if (s + c > 1.0) {
        continue;
      }
      for (double o : fractions) {
        for (double phi : porosities) {
          std::ostringstream label;
          label << "sand " << s << " clay " << c << " org " << o << " porosity " << phi;
          SCOPED_TRACE(label.str());
          const CSoilClass *soil = CompleteOne(
              ALL_COMPUTABLE, {{"SAND_CON", s}, {"CLAY_CON", c}, {"ORG_CON", o}, {"POROSITY", phi}});
          for (const std::string &key : ALL_KEYS) {
            EXPECT_TRUE(std::isfinite(soil->GetSoilProperty(key))) << key;
          }
          EXPECT_TRUE(std::isfinite(soil->GetSoilStruct()->cap_ratio));
        }
      }
    }
  }
  EXPECT_EQ(GetNumRecordedErrors(), 0);
}

// Silt is mineral: a soil of nothing else has the solids' values of sand.
TEST_F(SoilEstimationTest, PureSilt) {
  const CSoilClass *silt =
      CompleteOne(ALL_COMPUTABLE, {{"SAND_CON", 0.0}, {"CLAY_CON", 0.0}, {"ORG_CON", 0.0}});
  EXPECT_DOUBLE_EQ(silt->GetSoilProperty("HEAT_CAPACITY"), 2130000.0);
  EXPECT_DOUBLE_EQ(silt->GetSoilProperty("THERMAL_COND"), 8.0);
  EXPECT_DOUBLE_EQ(silt->GetSoilProperty("POROSITY"), 0.489);
}

TEST_F(SoilEstimationTest, SandAndClayAboveOneIsRecordedAsBadInput) {
  const CSoilClass *bad =
      Complete(ALL_COMPUTABLE, {}, {{"Heavy", {{"SAND_CON", 0.7}, {"CLAY_CON", 0.5}}}}).front();
  EXPECT_EQ(GetNumRecordedErrors(), 1);
  const std::vector<std::string> lines = ReadLines(dir.ErrorsFilePath());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "ERROR : AutoCalculateSoilProps: SAND_CON + CLAY_CON must not exceed 1 in soil class Heavy");
  // reading goes on: the class is completed all the same
  EXPECT_NEAR(bad->GetSoilProperty("POROSITY"), CosbyPorosity(0.7), 1e-12);

  // a texture that sums to exactly 1 is sound
  ResetRecordedMessages();
  CompleteOne(ALL_COMPUTABLE, {{"SAND_CON", 0.6}, {"CLAY_CON", 0.4}});
  CompleteOne(ALL_COMPUTABLE, {{"SAND_CON", 0.7}, {"CLAY_CON", 0.3}});
  EXPECT_EQ(GetNumRecordedErrors(), 0);
}

TEST_F(SoilEstimationDeathTest, ValuesOutsideZeroToOneStop) {
  struct Case {
    KeyedValues values;
    const char *message;
    const char *label;
  };
  const Case cases[] = {
      {{{"SAND_CON", -0.01}, {"POROSITY", 1.5}},
       "AutoCalculateSoilProps: SAND_CON must be between 0 and 1",
       "sand below 0, before the porosity"},
      {{{"SAND_CON", 1.01}}, "AutoCalculateSoilProps: SAND_CON must be between 0 and 1", "sand above 1"},
      {{{"CLAY_CON", 1.2}}, "AutoCalculateSoilProps: CLAY_CON must be between 0 and 1", "clay above 1"},
      {{{"ORG_CON", -0.1}}, "AutoCalculateSoilProps: ORG_CON must be between 0 and 1", "organic below 0"},
      {{{"SAND_CON", std::nan("")}},
       "AutoCalculateSoilProps: SAND_CON must be between 0 and 1",
       "sand not a number"},
      {{{"POROSITY", 1.5}}, "AutoCalculateSoilProps: POROSITY must be between 0 and 1", "porosity given"},
      {{{"STONE_FRAC", 1.2}}, "AutoCalculateSoilProps: STONE_FRAC must be between 0 and 1", "stones given"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_STOPS_WITH(dir, CompleteOne(ALL_COMPUTABLE, c.values), c.message);
  }
  // a porosity given in the template alone is tested too
  EXPECT_STOPS_WITH(dir, CompleteOne(ALL_COMPUTABLE, {}, {{"POROSITY", -0.2}}),
                    "AutoCalculateSoilProps: POROSITY must be between 0 and 1");
}

TEST_F(SoilEstimationTest, GivenValuesFeedTheLaterRules) {
  const CSoilClass *soil = CompleteOne(
      ALL_COMPUTABLE,
      {{"SAND_CON", 0.4}, {"CLAY_CON", 0.2}, {"CLAPP_B", 5.0}, {"POROSITY", 0.5}, {"STONE_FRAC", 0.2}});
  const soil_struct &S = *soil->GetSoilStruct();
  EXPECT_EQ(S.CLAPP_B, 5.0);
  EXPECT_NEAR(S.WETTING_FRONT_PSI, RawlsWettingFront(5.0, CosbyAirEntryMM(0.4)), 1e-9);
  const double psi_i = PowerLaw(S.AIR_ENTRY_PRESSURE, 5.0, WI);
  EXPECT_NEAR(Parabola(S.CLAPP_M, S.CLAPP_N, WI), psi_i, 1e-8 * psi_i);
  EXPECT_NEAR(S.BULK_DENSITY, 0.5 * 2650.0, 1e-9);
  EXPECT_DOUBLE_EQ(S.cap_ratio, 0.5 * 0.8);
  EXPECT_NEAR(S.FIELD_CAPACITY, -0.18 * 0.4 + 0.1535 + 0.39 * 0.2 + 0.1943 * 0.5, 1e-12);
  EXPECT_NEAR(S.SAT_WILT, -0.04 * 0.4 + 0.037 + 0.44 * 0.2 + 0.0482 * 0.5, 1e-12);
  // only the values computed are announced: neither POROSITY nor CLAPP_B
  for (const std::string &line : ReadLines(dir.ErrorsFilePath())) {
    EXPECT_EQ(line.find("parameter POROSITY "), std::string::npos) << line;
    EXPECT_EQ(line.find("parameter CLAPP_B "), std::string::npos) << line;
  }
}

// How each field resolves from the class's row and the template's.
TEST_F(SoilEstimationTest, ResolutionOfGivenAndTemplateValues) {
  struct Case {
    std::vector<std::string> required;
    KeyedValues template_values;
    KeyedValues class_values;
    const char *key;
    double expected;
    const char *label;
  };
  const std::vector<std::string> porosity_only = {"POROSITY"};
  const Case cases[] = {
      {ALL_COMPUTABLE, {{"SAND_CON", 0.2}}, {}, "SAND_CON", 1.0, "the template's texture is never used"},
      {ALL_COMPUTABLE,
       {{"SAND_CON", 0.2}},
       {{"SAND_CON", PARAM_FROM_TEMPLATE}},
       "SAND_CON",
       0.2,
       "unless the class says _DEFAULT"},
      {ALL_COMPUTABLE, {{"HYDRAUL_COND", 2.5}}, {}, "HYDRAUL_COND", 2.5, "template value taken over"},
      {ALL_COMPUTABLE,
       {{"HYDRAUL_COND", 2.5}},
       {{"HYDRAUL_COND", 4.0}},
       "HYDRAUL_COND",
       4.0,
       "class value wins"},
      {porosity_only,
       {},
       {{"BULK_DENSITY", 1300}},
       "BULK_DENSITY",
       1300,
       "a value for a parameter nothing needs is kept"},
      {porosity_only, {}, {}, "BULK_DENSITY", PARAM_NOT_NEEDED_AUTO, "nothing needs it and nothing gives it"},
      {porosity_only, {}, {{"MAX_PERC_RATE", 3.5}}, "MAX_PERC_RATE", 3.5, "a specified value is kept"},
      {porosity_only, {}, {}, "MAX_PERC_RATE", PARAM_NOT_NEEDED, "a specified value nothing needs"},
      {{"MAX_PERC_RATE"}, {}, {}, "MAX_PERC_RATE", PARAM_UNSPECIFIED, "a missing required value"},
      {{"GR4J_X2"}, {{"GR4J_X2", 7.0}}, {}, "GR4J_X2", 7.0, "a specified value from the template"},
      // the tension storage of every layer is read whatever the options
      {porosity_only, {}, {{"FIELD_CAPACITY", 0.3}}, "FIELD_CAPACITY", 0.3, "field capacity given: kept"},
      {porosity_only,
       {},
       {},
       "FIELD_CAPACITY",
       -0.18 * 1.0 + 0.1535 + 0.39 * 0.0 + 0.1943 * 0.363,
       "field capacity read always, given nowhere: estimated"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const CSoilClass *soil = CompleteOne(c.required, c.class_values, c.template_values);
    EXPECT_NEAR(soil->GetSoilProperty(c.key), c.expected, 1e-12);
    CSoilClass::DestroyAllSoilClasses();
  }
}

// Nothing a user gives for a class is replaced by an estimate, whether or not
// a process requires it; only what is given nowhere is estimated.
TEST_F(SoilEstimationTest, ValuesGivenForTheClassAreKept) {
  struct Case {
    std::vector<std::string> required;
    const char *key;
    double given;
    const char *label;
  };
  const std::vector<std::string> nothing;
  const Case cases[] = {
      {nothing, "POROSITY", 0.4, "porosity, required by nothing"},
      {{"POROSITY"}, "POROSITY", 0.4, "porosity, required"},
      {nothing, "FIELD_CAPACITY", 0.3, "field capacity"},
      {nothing, "SAT_WILT", 0.05, "saturation at wilting"},
      {nothing, "ALBEDO_WET", 0.2, "wet albedo"},
      {nothing, "ALBEDO_DRY", 0.5, "dry albedo"},
      {nothing, "STONE_FRAC", 0.1, "stone fraction"},
      {nothing, "HEAT_CAPACITY", 2.0e6, "a value no rule reads without a process"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const CSoilClass *sand = CompleteOne(c.required, {{c.key, c.given}});
    EXPECT_EQ(sand->GetSoilProperty(c.key), c.given);
    // what is given nowhere and always read is still estimated from the texture
    EXPECT_NEAR(sand->GetSoilProperty("ALBEDO_WET"), std::string(c.key) == "ALBEDO_WET" ? c.given : 0.14, 1e-12);
    CSoilClass::DestroyAllSoilClasses();
  }
}

// With the start options only POROSITY is required; what every run reads
// (the layer capacities) must still come out finite and meaningful.
TEST_F(SoilEstimationTest, DefaultOptionsLeaveNoMarkerInTheCapacities) {
  const CSoilClass *loam = CompleteOne({"POROSITY"}, {{"SAND_CON", 0.4}, {"CLAY_CON", 0.2}});
  const soil_struct &S = *loam->GetSoilStruct();
  const double phi = CosbyPorosity(0.4);
  EXPECT_NEAR(S.POROSITY, phi, 1e-12);
  EXPECT_EQ(S.STONE_FRAC, 0.0);
  EXPECT_NEAR(S.cap_ratio, phi, 1e-12);
  EXPECT_NEAR(S.FIELD_CAPACITY, -0.18 * 0.4 + 0.1535 + 0.39 * 0.2 + 0.1943 * phi, 1e-12);
  EXPECT_NEAR(S.SAT_WILT, -0.04 * 0.4 + 0.037 + 0.44 * 0.2 + 0.0482 * phi, 1e-12);
  EXPECT_GT(S.FIELD_CAPACITY - S.SAT_WILT, 0.0);     // a positive tension storage
  EXPECT_EQ(S.HYDRAUL_COND, PARAM_NOT_NEEDED_AUTO);  // not read unless a process needs it
  // only the required value is announced
  const std::vector<std::string> lines = ReadLines(dir.ErrorsFilePath());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("WARNING : The required parameter POROSITY for soil class SOIL", 0), 0u);
}

// A rule that reads a parameter nothing needs uses that parameter's own
// estimate, never its marker.
TEST_F(SoilEstimationTest, NoMarkerReachesADependentEstimate) {
  const CSoilClass *soil = CompleteOne({"POROSITY", "WETTING_FRONT_PSI", "CLAPP_N"}, {{"CLAY_CON", 0.3}});
  const soil_struct &S = *soil->GetSoilStruct();
  EXPECT_EQ(S.CLAPP_B, PARAM_NOT_NEEDED_AUTO);
  EXPECT_EQ(S.AIR_ENTRY_PRESSURE, PARAM_NOT_NEEDED_AUTO);
  EXPECT_EQ(S.CLAPP_M, PARAM_NOT_NEEDED_AUTO);
  const double b = CosbyB(0.3), psi_s = CosbyAirEntryMM(1.0);
  EXPECT_NEAR(S.WETTING_FRONT_PSI, RawlsWettingFront(b, psi_s), 1e-9 * psi_s);
  // n of the parabola that joins the power law of these b and psi_s: with the
  // value at Wi fixed, psi(Wi) = m (Wi - n)(1 - Wi) and the slope give n.
  const double psi_i = PowerLaw(psi_s, b, WI), slope = PowerLawSlope(psi_s, b, WI);
  const double m = (psi_i + slope * (1.0 - WI)) / ((1.0 - WI) * (1.0 - WI));
  EXPECT_NEAR(S.CLAPP_N, WI - psi_i / (m * (1.0 - WI)), 1e-9);
}

TEST_F(SoilEstimationTest, RetardationPerConstituent) {
  const CSoilClass *soil = Complete({"POROSITY"}, {}, {{"SOIL", {}}}, [](soil_struct &templ) {
                             templ.RETARDATION[2] = PARAM_AUTO;
                             templ.RETARDATION[4] = 2.5;
                           }).front();
  const soil_struct &S = *soil->GetSoilStruct();
  EXPECT_EQ(CSoilClass::GetRetardation(S, 2), 1.0);  // computed, silently
  EXPECT_EQ(CSoilClass::GetRetardation(S, 4), 2.5);
  EXPECT_EQ(CSoilClass::GetRetardation(S, 0), PARAM_NOT_NEEDED_AUTO);
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()).size(), 1u);  // the POROSITY warning only
}

}  // namespace
