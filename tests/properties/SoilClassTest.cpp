/*
 * Checks how CSoilClass stores soil properties and keeps its classes. The first tests work on
 * soil_struct records through static setters and getters that take a property name, covering
 * aliases, markers, start values, the derived cap_ratio and the retardation table. The later ones
 * use the static registry that a new class joins on construction: its order, look-up by tag or
 * number, and the parameter block written from it. Because the registry outlives a single test,
 * the fixture empties it after each one.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "properties/SoilClass.h"
#include "support/ClassProtocols.h"
#include "support/TestEnvironment.h"

namespace {

// A record with a different real value in every field, cap_ratio and
// RETARDATION included, so that any stray write shows.
soil_struct DistinctRecord() {
  // The keyed fields get 0.01, 0.02 and so on, up to 0.46 for the 46 keys. That stays clear of
  // 0.777 for cap_ratio and of 2.0 to 11.0 for the ten retardation values.
  soil_struct S;
  double v = 0.01;
  for (const KeyedSlot &k : SoilKeys()) {
    // Goes through the flat array of doubles instead of SetSoilProperty, so the helper does not
    // depend on the setter under test. Two keys that share a slot simply write it twice, and the
    // later value stands.
    std::vector<double> d = ToDoubles(S);
    d[k.slot] = v;
    S = FromDoubles<soil_struct>(d);
    v += 0.01;
  }
  S.cap_ratio = 0.777;
  for (int i = 0; i < MAX_SOIL_CONSTITUENTS; i++) {
    S.RETARDATION[i] = 2.0 + i;
  }
  return S;
}

// Field by field, cap_ratio and RETARDATION included.
void ExpectSameRecord(const soil_struct &a, const soil_struct &b) { EXPECT_EQ(AsArray(a), AsArray(b)); }

// GoogleTest runs TearDown before it destroys the members, so the classes are gone before the
// output directory is. Tests need not delete the classes they create, and must not, since
// DestroyAllSoilClasses does so.
class SoilClassTest : public ::testing::Test {
 protected:
  void TearDown() override { CSoilClass::DestroyAllSoilClasses(); }
  ScopedOutputDir dir;
};
using SoilClassDeathTest = SoilClassTest;

// Two names reach one field. Writing by one and reading by the other, in both directions and in
// different letter case, shows there is no second copy.
TEST_F(SoilClassTest, BaseStorCoeffIsBaseflowCoeff) {
  soil_struct S = DistinctRecord();
  CSoilClass::SetSoilProperty(S, "Base_Stor_Coeff", 0.05);
  EXPECT_EQ(CSoilClass::GetSoilProperty(S, "BASEFLOW_COEFF"), 0.05);
  CSoilClass::SetSoilProperty(S, "BASEFLOW_COEFF", 0.07);
  EXPECT_EQ(CSoilClass::GetSoilProperty(S, "base_stor_coeff"), 0.07);
}

TEST_F(SoilClassTest, MarkersAreStoredAndReadLikeValues) {
  // The setter must not interpret or reject these numbers, since resolving them is left to the
  // later completion step. The comparison is exact because a marker is recognised by its value.
  const double markers[] = {PARAM_AUTO, PARAM_UNSPECIFIED, PARAM_FROM_TEMPLATE, PARAM_NOT_NEEDED,
                            PARAM_NOT_NEEDED_AUTO};
  for (double mk : markers) {
    SCOPED_TRACE(mk);
    soil_struct S = DistinctRecord();
    CSoilClass::SetSoilProperty(S, "HBV_BETA", mk);
    EXPECT_EQ(CSoilClass::GetSoilProperty(S, "HBV_BETA"), mk);
  }
}

// The water capacity of every layer of a class is 1000 x thickness x
// cap_ratio, so a keyed change of POROSITY or STONE_FRAC (a time-varying
// parameter) must carry through to it.
TEST_F(SoilClassTest, CapRatioFollowsKeyedPorosityAndStoneFraction) {
  CSoilClass &loam = *new CSoilClass("LOAM");  // the registry owns it
  soil_struct parsed, templ;
  // Both records need their start values before any keyed write, as completion resolves the fields
  // that are not set here too.
  CSoilClass::InitializeSoilProperties(templ, true);
  CSoilClass::InitializeSoilProperties(parsed, false);
  CSoilClass::SetSoilProperty(parsed, "POROSITY", 0.4);
  CSoilClass::SetSoilProperty(parsed, "STONE_FRAC", 0.1);
  // The parsed 0.4 wins over this marker, so no porosity is estimated and the capacity is 0.4 x (1
  // - 0.1) = 0.36.
  CSoilClass::SetSoilProperty(templ, "POROSITY", PARAM_AUTO);
  loam.AutoCalculateSoilProps(parsed, templ);
  EXPECT_DOUBLE_EQ(loam.GetSoilStruct()->cap_ratio, 0.4 * 0.9);

  struct Case {
    const char *key;
    double value;
    double cap_ratio;
    const char *label;
  };
  // The rows build on one another and must stay in this order. Porosity 0.5 gives 0.45, then stone
  // fraction 0.2 gives 0.4. The marker row keeps 0.4, since a capacity computed from a marker
  // would be meaningless, and porosity 0.3 then gives 0.24.
  const Case cases[] = {
      {"porosity", 0.5, 0.5 * 0.9, "porosity by key"},
      {"STONE_FRAC", 0.2, 0.5 * 0.8, "stone fraction by key"},
      {"POROSITY", PARAM_NOT_NEEDED, 0.5 * 0.8, "a marker leaves the last capacity"},
      {"POROSITY", 0.3, 0.3 * 0.8, "a value again"},
      {"BULK_DENSITY", 1500, 0.3 * 0.8, "another key leaves it"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    loam.SetSoilProperty(c.key, c.value);
    EXPECT_DOUBLE_EQ(loam.GetSoilStruct()->cap_ratio, c.cap_ratio);
  }
}

// A blank record: start values, then POROSITY 0, holds no water.
TEST_F(SoilClassTest, BlankRecordHasNoCapacity) {
  soil_struct blank;
  CSoilClass::InitializeSoilProperties(blank, false);
  // STONE_FRAC still holds PARAM_AUTO at this point, and the capacity must come out as exactly 0
  // all the same.
  CSoilClass::SetSoilProperty(blank, "POROSITY", 0.0);
  CSoilClass::SetSoilProperty(blank, "HYDRAUL_COND", 0.0);
  EXPECT_EQ(blank.cap_ratio, 0.0);
}

TEST_F(SoilClassTest, StartValues) {
  // Fields that completion can estimate. Pointers to members let one loop check a whole group, and
  // read the fields directly instead of through the keyed getter.
  const std::vector<double soil_struct::*> computable = {
      &soil_struct::POROSITY,         &soil_struct::BULK_DENSITY,      &soil_struct::HEAT_CAPACITY,
      &soil_struct::THERMAL_COND,     &soil_struct::HYDRAUL_COND,      &soil_struct::CLAPP_B,
      &soil_struct::CLAPP_N,          &soil_struct::CLAPP_M,           &soil_struct::SAT_RES,
      &soil_struct::SAT_WILT,         &soil_struct::FIELD_CAPACITY,    &soil_struct::AIR_ENTRY_PRESSURE,
      &soil_struct::WILTING_PRESSURE, &soil_struct::WETTING_FRONT_PSI, &soil_struct::KSAT_STD_DEVIATION,
      &soil_struct::EVAP_RES_FC,      &soil_struct::SHUTTLEWORTH_B,    &soil_struct::PET_CORRECTION,
      &soil_struct::ALBEDO_WET,       &soil_struct::ALBEDO_DRY};
  // Fields that have no estimate and must be given by the class or the template.
  const std::vector<double soil_struct::*> specified = {&soil_struct::VIC_ZMIN,
                                                        &soil_struct::VIC_ZMAX,
                                                        &soil_struct::VIC_ALPHA,
                                                        &soil_struct::VIC_EVAP_GAMMA,
                                                        &soil_struct::MAX_PERC_RATE,
                                                        &soil_struct::PERC_COEFF,
                                                        &soil_struct::PERC_N,
                                                        &soil_struct::SAC_PERC_ALPHA,
                                                        &soil_struct::SAC_PERC_EXPON,
                                                        &soil_struct::MAX_BASEFLOW_RATE,
                                                        &soil_struct::BASEFLOW_N,
                                                        &soil_struct::BASEFLOW_COEFF,
                                                        &soil_struct::BASEFLOW_THRESH,
                                                        &soil_struct::MAX_CAP_RISE_RATE,
                                                        &soil_struct::MAX_INTERFLOW_RATE,
                                                        &soil_struct::INTERFLOW_COEFF,
                                                        &soil_struct::HBV_BETA,
                                                        &soil_struct::UBC_EVAP_SOIL_DEF,
                                                        &soil_struct::UBC_INFIL_SOIL_DEF,
                                                        &soil_struct::GR4J_X2,
                                                        &soil_struct::GR4J_X3};
  // with the four fixed fields, every keyed field is covered once
  ASSERT_EQ(computable.size() + specified.size() + 4, SoilKeys().size() - 1);

  struct Case {
    bool is_template;
    double computable_start;
    double specified_start;
    const char *label;
  };
  // Only a template tells the two groups apart. A parsed record starts with PARAM_FROM_TEMPLATE in
  // both, which hands the choice to the template.
  const Case cases[] = {
      {true, PARAM_NOT_NEEDED_AUTO, PARAM_NOT_NEEDED, "template"},
      {false, PARAM_FROM_TEMPLATE, PARAM_FROM_TEMPLATE, "parsed record"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Starting from distinct values means a field that initialization skips still shows its old
    // number.
    soil_struct S = DistinctRecord();
    CSoilClass::InitializeSoilProperties(S, c.is_template);
    // These four start the same in both kinds of record. The texture is pure sand, so a class that
    // gives no texture is completed as sand.
    EXPECT_EQ(S.ORG_CON, 0.0);
    EXPECT_EQ(S.SAND_CON, 1.0);
    EXPECT_EQ(S.CLAY_CON, 0.0);
    EXPECT_EQ(S.STONE_FRAC, PARAM_AUTO);
    for (double soil_struct::*f : computable) {
      EXPECT_EQ(S.*f, c.computable_start);
    }
    for (double soil_struct::*f : specified) {
      EXPECT_EQ(S.*f, c.specified_start);
    }
    // The retardation factors have no key in the table above, but they start like the computable
    // fields.
    for (double r : S.RETARDATION) {
      EXPECT_EQ(r, c.computable_start);
    }
    EXPECT_EQ(S.cap_ratio, 0.777);  // left as it was
  }
}

// Writes one inner index and the last valid one, then compares the whole record, so a write to a
// neighbouring factor or another field is caught. The property name is matched without regard to
// case.
TEST_F(SoilClassTest, TransportPropertyWritesOneRetardation) {
  const soil_struct before = DistinctRecord();
  soil_struct S = before;
  CSoilClass::SetSoilTransportProperty(3, S, "Retardation", 4.5);
  CSoilClass::SetSoilTransportProperty(9, S, "RETARDATION", 1.5);
  soil_struct expected = before;
  expected.RETARDATION[3] = 4.5;
  expected.RETARDATION[9] = 1.5;
  ExpectSameRecord(S, expected);
  EXPECT_EQ(CSoilClass::GetRetardation(S, 3), 4.5);
  EXPECT_EQ(CSoilClass::GetRetardation(S, 0), 2.0);

  // POROSITY is a valid key for SetSoilProperty but not here. An unknown name only warns and
  // changes nothing; unlike a bad index, it does not stop the run.
  CSoilClass::SetSoilTransportProperty(3, S, "POROSITY", 0.9);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "WARNING : CSoilClass::SetSoilTransportProperty: Unrecognized/invalid soil parameter name "
            "(POROSITY) in "
            ".jdp file");
  ExpectSameRecord(S, expected);
}

// GoogleTest runs suites whose name ends in DeathTest ahead of the others.
TEST_F(SoilClassDeathTest, ConstituentIndexOutsideTheTenValuesStops) {
  soil_struct S = DistinctRecord();
  struct Case {
    int index;
    const char *message;
  };
  // The nearest values on either side of the valid range 0 to 9.
  const Case cases[] = {
      {-1, "CSoilClass::SetSoilTransportProperty: constituent index -1 is outside 0-9"},
      {10, "CSoilClass::SetSoilTransportProperty: constituent index 10 is outside 0-9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_STOPS_WITH(dir, CSoilClass::SetSoilTransportProperty(c.index, S, "RETARDATION", 2.0), c.message);
  }
  // Reading is bounds-checked as well as writing, and the message names the getter.
  EXPECT_STOPS_WITH(dir, CSoilClass::GetRetardation(S, 10),
                    "CSoilClass::GetRetardation: constituent index 10 is outside 0-9");
}

// Constructing a class is what registers it. Positions here count from 0, and a position outside
// the range gives a null pointer rather than an error.
TEST_F(SoilClassTest, RegistryKeepsCreationOrder) {
  EXPECT_EQ(CSoilClass::GetNumClasses(), 0);
  CSoilClass *a = new CSoilClass("Sand");
  CSoilClass *b = new CSoilClass("Loam");
  EXPECT_EQ(CSoilClass::GetNumClasses(), 2);
  EXPECT_EQ(CSoilClass::GetSoilClass(0), a);
  EXPECT_EQ(CSoilClass::GetSoilClass(1), b);
  EXPECT_EQ(CSoilClass::GetSoilClass(-1), nullptr);
  EXPECT_EQ(CSoilClass::GetSoilClass(2), nullptr);
  EXPECT_EQ(b->GetTag(), "Loam");  // letter case kept
  CSoilClass::DestroyAllSoilClasses();
  // The pointers a and b are dangling from here on, so only the registry itself is queried.
  EXPECT_EQ(CSoilClass::GetNumClasses(), 0);
  EXPECT_EQ(CSoilClass::GetSoilClass(0), nullptr);
}

// Tag and number are tried class by class: a number finds its position before
// any later class whose tag is that number.
TEST_F(SoilClassTest, LookUpByTagOrNumber) {
  // The creation order sets the numbers: A is 1, B is 2, the class tagged 2 is 3 and LOAM is 4.
  // Numbers in text count from 1, unlike the positions GetSoilClass takes.
  CSoilClass *a = new CSoilClass("A");
  CSoilClass *b = new CSoilClass("B");
  CSoilClass *two = new CSoilClass("2");
  CSoilClass *loam = new CSoilClass("LOAM");
  struct Case {
    const char *text;
    CSoilClass *expected;
    const char *label;
  };
  // For the text 2, A matches neither by tag nor by number, then B matches as the second class, so
  // the search ends before it reaches the class tagged 2.
  const Case cases[] = {
      {"loam", loam, "tag, case ignored"},
      {"b", b, "one-letter tag"},
      {"1.9", a, "number truncated"},
      {"2", b, "number found before the later tag 2"},
      {"3", two, "the class tagged 2 by its number"},
      {"4", loam, "last number"},
      {"5", nullptr, "number beyond the count"},
      {"0", nullptr, "zero"},
      {"-1", nullptr, "negative"},
      {"CLAY", nullptr, "unknown tag"},
      {"", nullptr, "empty"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(CSoilClass::StringToSoilClass(c.text), c.expected);
  }
}

// The look-up follows the registry as it grows between look-ups and after it
// is emptied: a class made later is found, one destroyed is not.
TEST_F(SoilClassTest, LookUpFollowsTheRegistry) {
  CSoilClass *a = new CSoilClass("A");
  EXPECT_EQ(CSoilClass::StringToSoilClass("A"), a);
  // This miss must not be remembered, because B is created next and has to be found.
  EXPECT_EQ(CSoilClass::StringToSoilClass("B"), nullptr);
  CSoilClass *b = new CSoilClass("B");
  CSoilClass *again = new CSoilClass("a");
  EXPECT_EQ(CSoilClass::StringToSoilClass("B"), b);
  EXPECT_EQ(CSoilClass::StringToSoilClass("a"), a) << "the first class of a tag";
  // The second class with tag A is hidden from look-up by tag, but its number still reaches it.
  EXPECT_EQ(CSoilClass::StringToSoilClass("3"), again);
  CSoilClass::DestroyAllSoilClasses();
  EXPECT_EQ(CSoilClass::StringToSoilClass("A"), nullptr);
  CSoilClass *c = new CSoilClass("C");
  // Looked up again now that the registry is no longer empty, so a stale entry for A cannot pass
  // as C. Numbering also restarts, which makes C number 1.
  EXPECT_EQ(CSoilClass::StringToSoilClass("A"), nullptr);
  EXPECT_EQ(CSoilClass::StringToSoilClass("c"), c);
  EXPECT_EQ(CSoilClass::StringToSoilClass("1"), c);
}

// Rows in registry order; SILT_CON is 1 - SAND_CON - CLAY_CON even when that
// is negative; markers are written as numbers; six significant digits.
TEST_F(SoilClassTest, ParametersBlockRows) {
  // A new class starts with zeros in its written fields, so the columns not set below are expected
  // as 0.
  CSoilClass *first = new CSoilClass("Coarse");
  CSoilClass *second = new CSoilClass("FINE");
  // With 0.7 sand and 0.5 clay the silt column becomes 1 - 0.7 - 0.5 = -0.2, written without
  // clamping.
  first->SetSoilProperty("SAND_CON", 0.7);
  first->SetSoilProperty("CLAY_CON", 0.5);
  first->SetSoilProperty("HEAT_CAPACITY", 2254963.21);
  // Different values for PERC_N and PERC_COEFF show a swap of these neighbouring columns; PERC_N
  // is written first.
  first->SetSoilProperty("PERC_N", 2.0);
  first->SetSoilProperty("PERC_COEFF", 3.0);
  first->SetSoilProperty("UBC_INFIL_SOIL_DEF", PARAM_NOT_NEEDED_AUTO);
  first->SetSoilProperty("GR4J_X2", 9.0);  // not a column
  second->SetSoilProperty("POROSITY", 0.4386);

  std::ostringstream out;
  CSoilClass::WriteParamsToFile(out);
  // The sixteen columns between THERMAL_COND and the VIC group, which are zero in both rows.
  const std::string zeros16 = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,";
  // After the tag a row has 9 + 16 + 18 = 43 values, each followed by a comma, the last one
  // included. The marker of UBC_INFIL_SOIL_DEF fills the final column. The second row has silt 1
  // because its sand and clay are both 0.
  const std::string expected =
      std::string(kSoilBlockHead) +
      // SAND CLAY SILT ORG POR STONE BULK HEAT THERM
      "Coarse,0.7,0.5,-0.2,0,0,0,0,2.25496e+06,0," + zeros16 +
      // VIC x4, MAX_PERC_RATE, PERC_N, PERC_COEFF, SAC x2, baseflow x3, rest
      "0,0,0,0,0,2,3,0,0,0,0,0,0,0,0,0,0,-77777.7,\n" + "FINE,0,0,1,0,0.4386,0,0,0,0," + zeros16 +
      "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\n";
  EXPECT_EQ(out.str(), expected);
}

}  // namespace
