#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "properties/SoilClass.h"
#include "support/References.h"
#include "support/TestEnvironment.h"

namespace {

struct KeyedMember {
  const char *key;
  double soil_struct::*field;
};

// Every keyed field with its key, as the class-properties file names them.
const KeyedMember KEYED_MEMBERS[] = {
    {"ORG_CON", &soil_struct::ORG_CON},
    {"SAND_CON", &soil_struct::SAND_CON},
    {"CLAY_CON", &soil_struct::CLAY_CON},
    {"POROSITY", &soil_struct::POROSITY},
    {"STONE_FRAC", &soil_struct::STONE_FRAC},
    {"BULK_DENSITY", &soil_struct::BULK_DENSITY},
    {"HEAT_CAPACITY", &soil_struct::HEAT_CAPACITY},
    {"THERMAL_COND", &soil_struct::THERMAL_COND},
    {"HYDRAUL_COND", &soil_struct::HYDRAUL_COND},
    {"CLAPP_B", &soil_struct::CLAPP_B},
    {"CLAPP_N", &soil_struct::CLAPP_N},
    {"CLAPP_M", &soil_struct::CLAPP_M},
    {"SAT_RES", &soil_struct::SAT_RES},
    {"SAT_WILT", &soil_struct::SAT_WILT},
    {"FIELD_CAPACITY", &soil_struct::FIELD_CAPACITY},
    {"AIR_ENTRY_PRESSURE", &soil_struct::AIR_ENTRY_PRESSURE},
    {"WILTING_PRESSURE", &soil_struct::WILTING_PRESSURE},
    {"WETTING_FRONT_PSI", &soil_struct::WETTING_FRONT_PSI},
    {"KSAT_STD_DEVIATION", &soil_struct::KSAT_STD_DEVIATION},
    {"EVAP_RES_FC", &soil_struct::EVAP_RES_FC},
    {"SHUTTLEWORTH_B", &soil_struct::SHUTTLEWORTH_B},
    {"PET_CORRECTION", &soil_struct::PET_CORRECTION},
    {"ALBEDO_WET", &soil_struct::ALBEDO_WET},
    {"ALBEDO_DRY", &soil_struct::ALBEDO_DRY},
    {"VIC_ZMIN", &soil_struct::VIC_ZMIN},
    {"VIC_ZMAX", &soil_struct::VIC_ZMAX},
    {"VIC_ALPHA", &soil_struct::VIC_ALPHA},
    {"VIC_EVAP_GAMMA", &soil_struct::VIC_EVAP_GAMMA},
    {"MAX_PERC_RATE", &soil_struct::MAX_PERC_RATE},
    {"PERC_COEFF", &soil_struct::PERC_COEFF},
    {"PERC_N", &soil_struct::PERC_N},
    {"SAC_PERC_ALPHA", &soil_struct::SAC_PERC_ALPHA},
    {"SAC_PERC_EXPON", &soil_struct::SAC_PERC_EXPON},
    {"MAX_BASEFLOW_RATE", &soil_struct::MAX_BASEFLOW_RATE},
    {"BASEFLOW_N", &soil_struct::BASEFLOW_N},
    {"BASEFLOW_COEFF", &soil_struct::BASEFLOW_COEFF},
    {"BASE_STOR_COEFF", &soil_struct::BASEFLOW_COEFF},
    {"BASEFLOW_THRESH", &soil_struct::BASEFLOW_THRESH},
    {"MAX_CAP_RISE_RATE", &soil_struct::MAX_CAP_RISE_RATE},
    {"MAX_INTERFLOW_RATE", &soil_struct::MAX_INTERFLOW_RATE},
    {"INTERFLOW_COEFF", &soil_struct::INTERFLOW_COEFF},
    {"HBV_BETA", &soil_struct::HBV_BETA},
    {"UBC_EVAP_SOIL_DEF", &soil_struct::UBC_EVAP_SOIL_DEF},
    {"UBC_INFIL_SOIL_DEF", &soil_struct::UBC_INFIL_SOIL_DEF},
    {"GR4J_X2", &soil_struct::GR4J_X2},
    {"GR4J_X3", &soil_struct::GR4J_X3},
};

// A record with a different real value in every field, cap_ratio and
// RETARDATION included, so that any stray write shows.
soil_struct DistinctRecord() {
  soil_struct S;
  double v = 0.01;
  for (const KeyedMember &m : KEYED_MEMBERS) {
    S.*(m.field) = v;
    v += 0.01;
  }
  S.cap_ratio = 0.777;
  for (int i = 0; i < MAX_SOIL_CONSTITUENTS; i++) {
    S.RETARDATION[i] = 2.0 + i;
  }
  return S;
}

// Field by field, cap_ratio and RETARDATION included.
void ExpectSameRecord(const soil_struct &a, const soil_struct &b) {
  for (const KeyedMember &m : KEYED_MEMBERS) {
    EXPECT_EQ(a.*(m.field), b.*(m.field)) << m.key;
  }
  EXPECT_EQ(a.cap_ratio, b.cap_ratio) << "cap_ratio";
  for (int i = 0; i < MAX_SOIL_CONSTITUENTS; i++) {
    EXPECT_EQ(a.RETARDATION[i], b.RETARDATION[i]) << "RETARDATION " << i;
  }
}

class SoilClassTest : public ::testing::Test {
 protected:
  void TearDown() override { CSoilClass::DestroyAllSoilClasses(); }
  ScopedOutputDir dir;
};
using SoilClassDeathTest = SoilClassTest;

// Each key, written in lower case, reaches its one field and reads back in
// upper case; nothing else changes except cap_ratio behind POROSITY and
// STONE_FRAC, which follows them.
TEST_F(SoilClassTest, KeyRoundTrip) {
  for (const KeyedMember &m : KEYED_MEMBERS) {
    SCOPED_TRACE(m.key);
    const soil_struct before = DistinctRecord();
    soil_struct S = before;
    CSoilClass::SetSoilProperty(S, Lowercase(m.key), 0.375);
    EXPECT_EQ(CSoilClass::GetSoilProperty(S, m.key), 0.375);
    soil_struct expected = before;
    expected.*(m.field) = 0.375;
    if (m.field == &soil_struct::POROSITY || m.field == &soil_struct::STONE_FRAC) {
      expected.cap_ratio = expected.POROSITY * (1.0 - expected.STONE_FRAC);
    }
    ExpectSameRecord(S, expected);
  }
  EXPECT_EQ(GetNumRecordedWarnings(), 0);
}

TEST_F(SoilClassTest, BaseStorCoeffIsBaseflowCoeff) {
  soil_struct S = DistinctRecord();
  CSoilClass::SetSoilProperty(S, "Base_Stor_Coeff", 0.05);
  EXPECT_EQ(CSoilClass::GetSoilProperty(S, "BASEFLOW_COEFF"), 0.05);
  CSoilClass::SetSoilProperty(S, "BASEFLOW_COEFF", 0.07);
  EXPECT_EQ(CSoilClass::GetSoilProperty(S, "base_stor_coeff"), 0.07);
}

TEST_F(SoilClassTest, MarkersAreStoredAndReadLikeValues) {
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
  CSoilClass::InitializeSoilProperties(templ, true);
  CSoilClass::InitializeSoilProperties(parsed, false);
  CSoilClass::SetSoilProperty(parsed, "POROSITY", 0.4);
  CSoilClass::SetSoilProperty(parsed, "STONE_FRAC", 0.1);
  CSoilClass::SetSoilProperty(templ, "POROSITY", PARAM_AUTO);
  loam.AutoCalculateSoilProps(parsed, templ);
  EXPECT_DOUBLE_EQ(loam.GetSoilStruct()->cap_ratio, 0.4 * 0.9);

  struct Case {
    const char *key;
    double value;
    double cap_ratio;
    const char *label;
  };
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
  CSoilClass::SetSoilProperty(blank, "POROSITY", 0.0);
  CSoilClass::SetSoilProperty(blank, "HYDRAUL_COND", 0.0);
  EXPECT_EQ(blank.cap_ratio, 0.0);
}

TEST_F(SoilClassTest, StartValues) {
  const std::vector<double soil_struct::*> computable = {
      &soil_struct::POROSITY,         &soil_struct::BULK_DENSITY,      &soil_struct::HEAT_CAPACITY,
      &soil_struct::THERMAL_COND,     &soil_struct::HYDRAUL_COND,      &soil_struct::CLAPP_B,
      &soil_struct::CLAPP_N,          &soil_struct::CLAPP_M,           &soil_struct::SAT_RES,
      &soil_struct::SAT_WILT,         &soil_struct::FIELD_CAPACITY,    &soil_struct::AIR_ENTRY_PRESSURE,
      &soil_struct::WILTING_PRESSURE, &soil_struct::WETTING_FRONT_PSI, &soil_struct::KSAT_STD_DEVIATION,
      &soil_struct::EVAP_RES_FC,      &soil_struct::SHUTTLEWORTH_B,    &soil_struct::PET_CORRECTION,
      &soil_struct::ALBEDO_WET,       &soil_struct::ALBEDO_DRY};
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
  ASSERT_EQ(computable.size() + specified.size() + 4, sizeof(KEYED_MEMBERS) / sizeof(KEYED_MEMBERS[0]) - 1);

  struct Case {
    bool is_template;
    double computable_start;
    double specified_start;
    const char *label;
  };
  const Case cases[] = {
      {true, PARAM_NOT_NEEDED_AUTO, PARAM_NOT_NEEDED, "template"},
      {false, PARAM_FROM_TEMPLATE, PARAM_FROM_TEMPLATE, "parsed record"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    soil_struct S = DistinctRecord();
    CSoilClass::InitializeSoilProperties(S, c.is_template);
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
    for (double r : S.RETARDATION) {
      EXPECT_EQ(r, c.computable_start);
    }
    EXPECT_EQ(S.cap_ratio, 0.777);  // left as it was
  }
}

TEST_F(SoilClassTest, UnknownKeyOnWritingWarnsAndChangesNothing) {
  const soil_struct before = DistinctRecord();
  soil_struct S = before;
  CSoilClass::SetSoilProperty(S, "Porosityy", 0.5);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "WARNING : CSoilClass::SetSoilProperty: Unrecognized/invalid soil parameter name (POROSITYY) in "
            ".jdp file");
  // neither cap_ratio nor RETARDATION has a key
  CSoilClass::SetSoilProperty(S, "cap_ratio", 0.5);
  CSoilClass::SetSoilProperty(S, "RETARDATION", 0.5);
  ExpectSameRecord(S, before);
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()).size(), 3u);  // one line per call

  CSoilClass &sand = *new CSoilClass("SAND");
  sand.SetSoilProperty("NOT_A_KEY", 1.0);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "WARNING : CSoilClass::SetSoilProperty: Unrecognized/invalid soil parameter name (NOT_A_KEY) in "
            ".jdp file");
}

TEST_F(SoilClassDeathTest, UnknownKeyOnReadingStops) {
  const soil_struct S = DistinctRecord();
  EXPECT_STOPS_WITH(
      dir, CSoilClass::GetSoilProperty(S, "cap_ratio"),
      "CSoilClass::GetSoilProperty: Unrecognized/invalid soil parameter name (CAP_RATIO) in .jdp file: "
      "CAP_RATIO");
  CSoilClass &sand = *new CSoilClass("SAND");
  EXPECT_STOPS_WITH(
      dir, sand.GetSoilProperty("retardation"),
      "CSoilClass::GetSoilProperty: Unrecognized/invalid soil parameter name (RETARDATION) in .jdp "
      "file: RETARDATION");
}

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

  CSoilClass::SetSoilTransportProperty(3, S, "POROSITY", 0.9);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "WARNING : CSoilClass::SetSoilTransportProperty: Unrecognized/invalid soil parameter name "
            "(POROSITY) in "
            ".jdp file");
  ExpectSameRecord(S, expected);
}

TEST_F(SoilClassDeathTest, ConstituentIndexOutsideTheTenValuesStops) {
  soil_struct S = DistinctRecord();
  struct Case {
    int index;
    const char *message;
  };
  const Case cases[] = {
      {-1, "CSoilClass::SetSoilTransportProperty: constituent index -1 is outside 0-9"},
      {10, "CSoilClass::SetSoilTransportProperty: constituent index 10 is outside 0-9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_STOPS_WITH(dir, CSoilClass::SetSoilTransportProperty(c.index, S, "RETARDATION", 2.0), c.message);
  }
  EXPECT_STOPS_WITH(dir, CSoilClass::GetRetardation(S, 10),
                    "CSoilClass::GetRetardation: constituent index 10 is outside 0-9");
}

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
  EXPECT_EQ(CSoilClass::GetNumClasses(), 0);
  EXPECT_EQ(CSoilClass::GetSoilClass(0), nullptr);
}

// Tag and number are tried class by class: a number finds its position before
// any later class whose tag is that number.
TEST_F(SoilClassTest, LookUpByTagOrNumber) {
  CSoilClass *a = new CSoilClass("A");
  CSoilClass *b = new CSoilClass("B");
  CSoilClass *two = new CSoilClass("2");
  CSoilClass *loam = new CSoilClass("LOAM");
  struct Case {
    const char *text;
    CSoilClass *expected;
    const char *label;
  };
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

const char *const SOIL_HEADER =
    "CLASS,SAND_CON,CLAY_CON,SILT_CON,ORG_CON,POROSITY,STONE_FRAC,BULK_DENSITY,HEAT_CAPACITY,THERMAL_COND,"
    "HYDRAUL_COND,CLAPP_B,CLAPP_N,CLAPP_M,SAT_RES,SAT_WILT,FIELD_CAPACITY,AIR_ENTRY_PRESSURE,WILTING_"
    "PRESSURE,"
    "WETTING_FRONT_PSI,KSAT_STD_DEVIATION,EVAP_RES_FC,SHUTTLEWORTH_B,PET_CORRECTION,ALBEDO_WET,ALBEDO_DRY,"
    "VIC_ZMIN,"
    "VIC_ZMAX,VIC_ALPHA,VIC_EVAP_GAMMA,MAX_PERC_RATE,PERC_N,PERC_COEFF,SAC_PERC_ALPHA,SAC_PERC_EXPON,"
    "MAX_BASEFLOW_RATE,BASEFLOW_N,BASEFLOW_COEFF,MAX_CAP_RISE_RATE,MAX_INTERFLOW_RATE,INTERFLOW_COEFF,HBV_"
    "BETA,"
    "UBC_EVAP_SOIL_DEF,UBC_INFIL_SOIL_DEF,\n";

TEST_F(SoilClassTest, ParametersBlockWithoutClasses) {
  std::ostringstream out;
  CSoilClass::WriteParamsToFile(out);
  EXPECT_EQ(out.str(), std::string("\n---Soil Class Parameters---------------------\n") + SOIL_HEADER);
}

// Rows in registry order; SILT_CON is 1 - SAND_CON - CLAY_CON even when that
// is negative; markers are written as numbers; six significant digits.
TEST_F(SoilClassTest, ParametersBlockRows) {
  CSoilClass *first = new CSoilClass("Coarse");
  CSoilClass *second = new CSoilClass("FINE");
  first->SetSoilProperty("SAND_CON", 0.7);
  first->SetSoilProperty("CLAY_CON", 0.5);
  first->SetSoilProperty("HEAT_CAPACITY", 2254963.21);
  first->SetSoilProperty("PERC_N", 2.0);
  first->SetSoilProperty("PERC_COEFF", 3.0);
  first->SetSoilProperty("UBC_INFIL_SOIL_DEF", PARAM_NOT_NEEDED_AUTO);
  first->SetSoilProperty("GR4J_X2", 9.0);  // not a column
  second->SetSoilProperty("POROSITY", 0.4386);

  std::ostringstream out;
  CSoilClass::WriteParamsToFile(out);
  const std::string zeros16 = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,";
  const std::string expected =
      std::string("\n---Soil Class Parameters---------------------\n") + SOIL_HEADER +
      // SAND CLAY SILT ORG POR STONE BULK HEAT THERM
      "Coarse,0.7,0.5,-0.2,0,0,0,0,2.25496e+06,0," + zeros16 +
      // VIC x4, MAX_PERC_RATE, PERC_N, PERC_COEFF, SAC x2, baseflow x3, rest
      "0,0,0,0,0,2,3,0,0,0,0,0,0,0,0,0,0,-77777.7,\n" + "FINE,0,0,1,0,0.4386,0,0,0,0," + zeros16 +
      "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\n";
  EXPECT_EQ(out.str(), expected);
}

}  // namespace
