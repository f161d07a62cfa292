/*
 * Runs the .jdp parser on small texts and checks what arrives in the classes, profiles, global
 * parameters and recorded messages. ReadJDP writes a text to a file through the ReaderModel, names
 * it in the shared Options and parses it. Most texts begin with kClasses, so that the parser's
 * closing checks find the classes they ask for. Tests that need required parameters add
 * ListingProcess objects to the model before reading. A bad input shows up in one of three ways: a
 * recorded error with the parser still returning true, a stop of the run with a message, or false
 * when the file cannot be opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "input/ClassPropertiesReader.h"
#include "input/ReaderTestSupport.h"
#include "model/HydroProcessABC.h"
#include "properties/AquiferStack.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"
#include "transport/TransportModel.h"

namespace {

// One class of each kind the model needs, a profile, and nothing else.
const std::string kClasses =
    ":SoilClasses\n  SAND 0.8 0.1 0.1 0.0\n:EndSoilClasses\n"
    ":VegetationClasses\n  FOREST 20 5 5\n:EndVegetationClasses\n"
    ":LandUseClasses\n  WOODS 0.1 1.0\n:EndLandUseClasses\n"
    ":SoilProfiles\n  ONE 1 SAND 1.0\n:EndSoilProfiles\n";

// Writes the text as given. Callers add kClasses themselves, so that a test can also read a file
// that has no classes. A true result says that the file was opened and read; recorded errors have
// to be looked up in r.Errors().
bool ReadJDP(ReaderModel &r, const std::string &text, const std::string &name = "model.jdp") {
  Options.jdp_filename = r.File(name, text);
  return ParseClassPropertiesFile(r.model, Options);
}

// Lists the parameters given, all of one owner, as a process of the model does.
class ListingProcess : public CHydroProcessABC {
 public:
  // The process type is BASEFLOW whatever the owner is; what a test varies is the list of names
  // and the class kind that owns them.
  ListingProcess(std::vector<std::string> names, class_type owner)
      : CHydroProcessABC(BASEFLOW), _names(std::move(names)), _owner(owner) {}
  // Fills the two arrays in step, so that aPC[i] is the owner of aP[i], and leaves the count in
  // nP. The arrays belong to the caller and need room for all the names. Duplicates are passed on
  // as they are, which the tests on repeated parameters rely on.
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override {
    nP = 0;
    for (const std::string &n : _names) {
      aP[nP] = n;
      aPC[nP] = _owner;
      nP++;
    }
  }
  // No test here runs a simulation, so this and the next override leave their output arrays
  // untouched.
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}

 private:
  std::vector<std::string> _names;
  class_type _owner;
};

}  // namespace

// Class rows of each kind in the forms the file allows; completion keeps
// what the rows give.
TEST(ClassPropertiesReaderTest, ClassRowsSetTheirColumns) {
  // The value member is a plain function pointer, which a lambda without captures converts to. It
  // is called after the reading, because the class it looks up does not exist before.
  struct Case {
    const char *label;
    std::string block;
    double (*value)();
    double expected;
  };
  // The number of words, class name included, picks the form of a row. Four words fit no soil form
  // with values, so S2 is created but CLAY_CON stays 0.0 although the row says 0.3. In the same
  // way lambda is taken from a terrain row of exactly four words: with 3.25 as the fourth of five
  // words it keeps its start value 7.5.
  const Case cases[] = {
      {"a soil row of one word takes the default sand content", ":SoilClasses\n S2\n:EndSoilClasses\n",
       [] { return CSoilClass::StringToSoilClass("S2")->GetSoilProperty("SAND_CON"); }, 0.4111111},
      {"a soil row of four words reads none of its values", ":SoilClasses\n S2 0.3 0.3 0.4\n:EndSoilClasses\n",
       [] { return CSoilClass::StringToSoilClass("S2")->GetSoilProperty("CLAY_CON"); }, 0.0},
      {"a soil row of five words sets organic content from its fifth word",
       ":SoilClasses\n S2 0.3 0.3 0.4 0.05\n:EndSoilClasses\n",
       [] { return CSoilClass::StringToSoilClass("S2")->GetSoilProperty("ORG_CON"); }, 0.05},
      {"a land-use row of two words", ":LandUseClasses\n L2 0.25\n:EndLandUseClasses\n",
       [] { return CLandUseClass::StringToLUClass("L2")->GetSurfaceProperty("IMPERMEABLE_FRAC"); }, 0.25},
      {"a land-use row of three words sets forest coverage", ":LandUseClasses\n L2 0.25 0.75\n:EndLandUseClasses\n",
       [] { return CLandUseClass::StringToLUClass("L2")->GetSurfaceProperty("FOREST_COVERAGE"); }, 0.75},
      {"a vegetation row sets its leaf area", ":VegetationClasses\n V2 2 3.5 4\n:EndVegetationClasses\n",
       [] { return CVegetationClass::StringToVegClass("V2")->GetVegetationProperty("MAX_LAI"); }, 3.5},
      {"a terrain row of four words sets lambda", ":TerrainClasses\n T1 100 2 3.25\n:EndTerrainClasses\n",
       [] { return CTerrainClass::StringToTerrainClass("T1")->GetTerrainProperty("LAMBDA"); }, 3.25},
      {"a terrain row of five words leaves lambda at its start value",
       ":TerrainClasses\n T1 100 2 3.25 9\n:EndTerrainClasses\n",
       [] { return CTerrainClass::StringToTerrainClass("T1")->GetTerrainProperty("LAMBDA"); }, 7.5},
      {"a terrain row sets its hillslope length", ":TerrainClasses\n T1 100 2\n:EndTerrainClasses\n",
       [] { return CTerrainClass::StringToTerrainClass("T1")->GetTerrainProperty("HILLSLOPE_LENGTH"); }, 100.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ReaderModel r;
    ASSERT_TRUE(ReadJDP(r, kClasses + c.block));
    EXPECT_DOUBLE_EQ(c.value(), c.expected);
    // Values that a form does not take are dropped without an error, so this list is empty even
    // for the four-word soil row.
    EXPECT_EQ(r.Errors(), std::vector<std::string>{});
  }
}

TEST(ClassPropertiesReaderTest, SandClayAndSiltMustAddUpToOne) {
  struct Case {
    const char *row;
    bool warned;
  };
  // Sand, clay and silt are the second to fourth words: 0.3 + 0.3 + 0.4 = 1.0 passes and 0.3 + 0.3
  // + 0.3 = 0.9 warns. The organic content of 0.05 stays out of the sum, or the first row would
  // come to 1.05 and warn too.
  const Case cases[] = {{"S2 0.3 0.3 0.4 0.05", false}, {"S2 0.3 0.3 0.3 0.05", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    ReaderModel r;
    ASSERT_TRUE(ReadJDP(r, kClasses + ":SoilClasses\n" + c.row + "\n:EndSoilClasses\n"));
    // The warning does not reject the row: its class must exist in both cases.
    ASSERT_NE(CSoilClass::StringToSoilClass("S2"), nullptr);
    const std::string warning =
        "sand, clay, and silt content should add up to one for soil class S2. Silt content will be recalculated.";
    const std::vector<std::string> warnings = r.Warnings();
    // Counting this one text leaves room for other warnings, yet fails if the same row warns
    // twice.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), c.warned ? 1 : 0);
  }
}

// The tables hold 48 soil, vegetation and terrain classes, 198 land-use
// classes and 49 soil profiles and aquifer stacks; one more stops the run.
TEST(ClassPropertiesReaderDeathTest, ClassLimitsStopOneBeyond) {
  struct Case {
    const char *command;
    const char *terminator;
    std::string (*row)(int i);
    int limit;  // rows the block may add
    const char *message;
  };
  // Each limit is the table size less what kClasses already fills: 48 - 1 = 47 soil and vegetation
  // classes, 198 - 1 = 197 land-use classes and 49 - 1 = 48 profiles. Terrain classes and aquifer
  // stacks start empty and keep the full 48 and 49. Adding a class to kClasses means lowering the
  // matching limit here.
  const Case cases[] = {
      // kClasses holds one soil, vegetation and land-use class and one profile.
      {":SoilClasses", ":EndSoilClasses", [](int i) { return "S" + std::to_string(i); }, 47,
       "ParseClassPropertiesFile: exceeded maximum # of soil classes"},
      {":VegetationClasses", ":EndVegetationClasses", [](int i) { return "V" + std::to_string(i) + " 1 1 1"; }, 47,
       "ParseClassPropertiesFile: exceeded maximum # of vegetation classes"},
      {":TerrainClasses", ":EndTerrainClasses", [](int i) { return "T" + std::to_string(i) + " 1 1"; }, 48,
       "ParseClassPropertiesFile: exceeded maximum # of terrain classes"},
      {":LandUseClasses", ":EndLandUseClasses", [](int i) { return "L" + std::to_string(i) + " 0"; }, 197,
       "ParseClassPropertiesFile: exceeded maximum # of LU/LT classes"},
      {":SoilProfiles", ":EndSoilProfiles", [](int i) { return "P" + std::to_string(i) + " 1 SAND 1"; }, 48,
       "ParseClassPropertiesFile: exceeded maximum # of soil profiles"},
      {":AquiferProfiles", ":EndAquiferProfiles", [](int i) { return "A" + std::to_string(i) + " 1 SAND 1"; }, 49,
       "ParseClassPropertiesFile: exceeded maximum # of aquifer stacks"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    // Builds a complete block of n rows. The row number is part of the name, so no two rows of a
    // block define the same class.
    auto block = [&](int n) {
      std::string text = std::string(c.command) + "\n";
      for (int i = 0; i < n; i++) { text += c.row(i) + "\n"; }
      return text + c.terminator + "\n";
    };
    {
      // The inner scope destroys this ReaderModel before the next one is built, so the two
      // readings do not overlap.
      ReaderModel r;
      EXPECT_TRUE(ReadJDP(r, kClasses + block(c.limit)));
    }
    ReaderModel r;
    // The same block with one more row must stop, which together with the reading above pins the
    // limit from both sides.
    EXPECT_READER_STOPS(r, ReadJDP(r, kClasses + block(c.limit + 1)), c.message);
  }
}

// A parameter table sets one value per class and column; "[DEFAULT]" sets the template.
TEST(ClassPropertiesReaderTest, ParameterTablesSetClassesAndTheTemplate) {
  ReaderModel r;
  // Listing both parameters makes them required, so the empty error list below also proves that
  // SAND and CLAY ended up with a value for each.
  r.model->AddProcess(new ListingProcess({"BASEFLOW_COEFF", "MAX_BASEFLOW_RATE"}, CLASS_SOIL));
  // SAND gives 0.5 for the first column and takes 20 from the template through _DEFAULT; its 99
  // has no third column to go to and is dropped. CLAY has no row at all, so it falls back on the
  // template and gets 0.1. The table also mixes in a comment row and uses commas between the
  // values, which the class blocks do not.
  const std::string text = kClasses +
                           ":SoilClasses\n CLAY\n:EndSoilClasses\n"
                           ":SoilParameterList\n"
                           "  :Parameters, BASEFLOW_COEFF, MAX_BASEFLOW_RATE\n"
                           "  :Units, 1/d, mm/d\n"
                           "  [DEFAULT], 0.1, 20\n"
                           "  # a comment row\n"
                           "  SAND, 0.5, _DEFAULT, 99\n"
                           ":EndSoilParameterList\n";
  ASSERT_TRUE(ReadJDP(r, text));
  EXPECT_EQ(r.Errors(), std::vector<std::string>{});
  const CSoilClass *sand = CSoilClass::StringToSoilClass("SAND");
  const CSoilClass *clay = CSoilClass::StringToSoilClass("CLAY");
  EXPECT_DOUBLE_EQ(sand->GetSoilProperty("BASEFLOW_COEFF"), 0.5);
  EXPECT_DOUBLE_EQ(sand->GetSoilProperty("MAX_BASEFLOW_RATE"), 20.0);  // _DEFAULT
  EXPECT_DOUBLE_EQ(clay->GetSoilProperty("BASEFLOW_COEFF"), 0.1);      // left to the template
}

// One recorded error per class and needed parameter that nothing gives.
TEST(ClassPropertiesReaderTest, RequiredParametersNameEveryMissingValue) {
  ReaderModel r;
  r.model->AddProcess(new ListingProcess({"BASEFLOW_COEFF"}, CLASS_SOIL));
  // BASEFLOW_COEFF is asked for twice but given for both soil classes, so it causes no error.
  // MAX_PERC_RATE is the value that goes missing.
  r.model->AddProcess(new ListingProcess({"BASEFLOW_COEFF", "MAX_PERC_RATE"}, CLASS_SOIL));
  r.model->AddProcess(new ListingProcess({"SCS_CN"}, CLASS_LANDUSE));
  r.model->AddProcess(new ListingProcess({"UBC_ALBASE"}, CLASS_GLOBAL));
  // CLAY answers _DEFAULT for MAX_PERC_RATE, but the table has no [DEFAULT] row, so there is
  // nothing to fall back on and the value counts as missing. SAND gives both of its values.
  const std::string text = kClasses + ":SoilClasses\n CLAY\n:EndSoilClasses\n"
                                      ":SoilParameterList\n :Parameters BASEFLOW_COEFF MAX_PERC_RATE\n :Units - -\n"
                                      " SAND 0.2 5\n CLAY 0.3 _DEFAULT\n:EndSoilParameterList\n";
  ASSERT_TRUE(ReadJDP(r, text));
  // The vectors are compared element by element, so the order is part of the test: soil, then land
  // use, then global parameters, although the processes could be added in another order.
  const std::vector<std::string> expected = {
      "ParsePropertyFile: required soil property MAX_PERC_RATE not included in .jdp file for class CLAY",
      "ParsePropertyFile: required land use/land type property SCS_CN not included in .jdp file for land use "
      "class WOODS",
      "ParsePropertyFile: required global parameter UBC_ALBASE not included in .jdp file.",
  };
  EXPECT_EQ(r.Errors(), expected);
  // The global error count must agree with the three messages above.
  EXPECT_EQ(GetNumRecordedErrors(), 3);
}

// The lists of the processes are not merged before the check: one class lacking one parameter that
// two processes list gives 1 * 2 = 2 equal errors. Removing duplicates in the parser would change
// this result.
TEST(ClassPropertiesReaderTest, AParameterListedTwiceIsReportedTwice) {
  ReaderModel r;
  r.model->AddProcess(new ListingProcess({"BASEFLOW_COEFF"}, CLASS_SOIL));
  r.model->AddProcess(new ListingProcess({"BASEFLOW_COEFF"}, CLASS_SOIL));
  ASSERT_TRUE(ReadJDP(r, kClasses));
  const std::string missing =
      "ParsePropertyFile: required soil property BASEFLOW_COEFF not included in .jdp file for class SAND";
  EXPECT_EQ(r.Errors(), (std::vector<std::string>{missing, missing}));
}

TEST(ClassPropertiesReaderTest, ADefaultRowSatisfiesEveryClassThatLeavesTheValue) {
  ReaderModel r;
  r.model->AddProcess(new ListingProcess({"BASEFLOW_COEFF"}, CLASS_SOIL));
  // Neither SAND nor CLAY has a row in the table. The template value 0.25 alone has to satisfy the
  // check for both, in contrast to a _DEFAULT entry with no [DEFAULT] row behind it.
  ASSERT_TRUE(ReadJDP(r, kClasses + ":SoilClasses\n CLAY\n:EndSoilClasses\n"
                                    ":SoilParameterList\n :Parameters BASEFLOW_COEFF\n :Units -\n"
                                    " [DEFAULT] 0.25\n:EndSoilParameterList\n"));
  EXPECT_EQ(r.Errors(), std::vector<std::string>{});
  EXPECT_DOUBLE_EQ(CSoilClass::StringToSoilClass("CLAY")->GetSoilProperty("BASEFLOW_COEFF"), 0.25);
}

// A file without the classes the model needs records the kind errors and
// the final checks; the reading itself succeeds.
TEST(ClassPropertiesReaderTest, MissingClassKindsAreRecorded) {
  ReaderModel r;
  // Just a terrain parameter is listed here, yet errors for soil and land use are expected as
  // well: those two kinds are demanded without any process of this test asking for them.
  r.model->AddProcess(new ListingProcess({"LAMBDA"}, CLASS_TERRAIN));
  // With this routing the file must also define a channel profile, which accounts for the last
  // expected error. Tests that leave the routing alone read files without profiles and get no such
  // error.
  Options.routing = ROUTE_MUSKINGUM;
  ASSERT_TRUE(ReadJDP(r, "# nothing\n"));
  // The first three messages come from the check of needed parameters, the other five from the
  // final checks. A missing kind can therefore be reported twice, as soil and land use are, while
  // vegetation appears in the final checks alone.
  const std::vector<std::string> expected = {
      "ParsePropertyFile: Soil parameters needed for model, but no soil classes have been defined",
      "ParsePropertyFile: Land use parameters needed for model, but no land use classes have been defined",
      "ParsePropertyFile: Terrain parameters needed for model, but no terrain classes have been defined",
      "No soil classes specified in .jdp file. Cannot proceed.",
      "No vegetation classes specified in .jdp file. Cannot proceed.",
      "No land use classes specified in .jdp file. Cannot proceed.",
      "No soil profiles specified in .jdp file. Cannot proceed.",
      "No channel profiles specified in .jdp file. Cannot proceed.",
  };
  EXPECT_EQ(r.Errors(), expected);
}

TEST(ClassPropertiesReaderDeathTest, AContributorListingTooManyParametersStops) {
  ReaderModel r;
  // The same name 101 times goes one past the limit of 100, so the limit counts entries and not
  // different parameters. The message numbers processes from 1.
  r.model->AddProcess(new ListingProcess(std::vector<std::string>(101, "BASEFLOW_COEFF"), CLASS_SOIL));
  EXPECT_READER_STOPS(r, ReadJDP(r, kClasses),
                    "ParseClassPropertiesFile: process 1 lists 101 parameters; at most 100 are allowed");
}

// Tables: columns come from each table's own ":Parameters" line, any ":End"
// word closes any table, extra values are ignored.
TEST(ClassPropertiesReaderTest, TableLayouts) {
  struct Case {
    const char *label;
    std::string tables;
    double expected_coeff;
  };
  // Columns do not carry over from one table to the next. In the third case the second table has
  // no :Parameters line, so its 0.9 belongs to no column and the 0.4 of the first table stays. In
  // the first case one column takes 0.4, and 7 and 8 are left over.
  const Case cases[] = {
      {"extra values are ignored",
       ":SoilParameterList\n :Parameters BASEFLOW_COEFF\n :Units -\n SAND 0.4 7 8\n:EndSoilParameterList\n", 0.4},
      {"a terrain terminator closes a soil table",
       ":SoilParameterList\n :Parameters BASEFLOW_COEFF\n :Units -\n SAND 0.4\n:EndTerrainClasses\n", 0.4},
      {"a second table without :Parameters has no columns",
       ":SoilParameterList\n :Parameters BASEFLOW_COEFF\n :Units -\n SAND 0.4\n:EndSoilParameterList\n"
       ":SoilParameterList\n :Units -\n SAND 0.9\n:EndSoilParameterList\n",
       0.4},
      {"later tables overwrite earlier ones",
       ":SoilParameterList\n :Parameters BASEFLOW_COEFF\n :Units -\n SAND 0.4\n:EndSoilParameterList\n"
       ":SoilParameterList\n :Parameters BASEFLOW_COEFF\n :Units -\n SAND 0.6\n:EndSoilParameterList\n",
       0.6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ReaderModel r;
    // Makes the coefficient required, so that a table which failed to set it would also show up in
    // the error list.
    r.model->AddProcess(new ListingProcess({"BASEFLOW_COEFF"}, CLASS_SOIL));
    ASSERT_TRUE(ReadJDP(r, kClasses + c.tables));
    EXPECT_DOUBLE_EQ(CSoilClass::StringToSoilClass("SAND")->GetSoilProperty("BASEFLOW_COEFF"), c.expected_coeff);
    EXPECT_EQ(r.Errors(), std::vector<std::string>{});
  }
}

TEST(ClassPropertiesReaderTest, FixedColumnTables) {
  ReaderModel r;
  r.model->AddProcess(new ListingProcess({"BULK_DENSITY"}, CLASS_SOIL));
  // Starts with a blank because it is appended directly to the class name. The value at index i is
  // (i + 1) / 10, so a shift by one month would be noticed.
  const std::string months = " 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.2";
  // These blocks have no :Parameters line: the place of a value in the row decides where it goes.
  // The soil row gives porosity, stone fraction and bulk density in that order, and the seasonal
  // rows give twelve values, one per month. The last table is closed by a bare :End, which at
  // command level would end the reading instead.
  ASSERT_TRUE(ReadJDP(r, kClasses + ":SoilProperties\n SAND 0.45 0.1 1500\n:EndSoilProperties\n"
                                    ":SeasonalCanopyLAI\n FOREST" + months + "\n:EndSeasonalCanopyLAI\n"
                                    ":SeasonalRelativeHeight\n FOREST" + months + "\n:End\n"));
  const CSoilClass *sand = CSoilClass::StringToSoilClass("SAND");
  EXPECT_DOUBLE_EQ(sand->GetSoilProperty("POROSITY"), 0.45);
  EXPECT_DOUBLE_EQ(sand->GetSoilProperty("STONE_FRAC"), 0.1);
  EXPECT_DOUBLE_EQ(sand->GetSoilProperty("BULK_DENSITY"), 1500.0);
  // The block named :SeasonalCanopyLAI fills RELATIVE_LAI and :SeasonalRelativeHeight fills
  // RELATIVE_HT. Months count from 0, so index 6 is the seventh value, 0.7.
  const veg_struct *V = CVegetationClass::StringToVegClass("FOREST")->GetVegetationStruct();
  EXPECT_DOUBLE_EQ(V->RELATIVE_LAI[0], 0.1);
  EXPECT_DOUBLE_EQ(V->RELATIVE_LAI[11], 1.2);
  EXPECT_DOUBLE_EQ(V->RELATIVE_HT[6], 0.7);
}

// Stops of the class, profile and table commands, each with its message.
TEST(ClassPropertiesReaderDeathTest, BadRowsStop) {
  struct Case {
    const char *label;
    std::string text;
    const char *message;
  };
  // A row whose word count does not fit ends its block without a message, and the line after it is
  // read as a command. That is why the errors name V2 and not V1, and the second SAND row and not
  // the first. A profile row needs 2 + 2 * n words: for n = 2 that is 6, and the row here has 5.
  // With n = 2147483647 the product would not fit an int, and the same length message is expected.
  const Case cases[] = {
      {"a table tag in other letter case",
       ":SoilParameterList\n :Parameters POROSITY\n :Units -\n sand 0.4\n:EndSoilParameterList\n",
       "ParseClassPropertiesFile: Invalid soiltype code in SoilParameterList command"},
      {"a land-use table tag", ":SnowParameterList\n :Parameters MELT_FACTOR\n :Units -\n NONE 1\n:End\n",
       "ParseClassPropertiesFile: Invalid land use code in LandUseParameterList command"},
      {"a vegetation table tag", ":VegetationParameterList\n :Parameters MAX_LAI\n :Units -\n X 1\n:End\n",
       "ParseClassPropertiesFile: Invalid vegetation code in VegetationParameterList command"},
      {"a terrain table tag", ":TerrainParameterList\n :Parameters LAMBDA\n :Units -\n X 1\n:End\n",
       "ParseClassPropertiesFile: Invalid terrain class code in TerrainParameterList command"},
      {"a soil-properties tag", ":SoilProperties\n X 1 2 3\n:EndSoilProperties\n",
       "ParseClassPropertiesFile: Invalid soiltype code in SoilProperties command"},
      {"a seasonal tag", ":SeasonalCanopyHeight\n X 1 1 1 1 1 1 1 1 1 1 1 1\n:End\n",
       "ParseClassPropertiesFile: Invalid vegetation code in SeasonalCanopyHeight command"},
      {"a profile soil class", ":SoilProfiles\n P 1 MUD 1\n:EndSoilProfiles\n",
       "ParseClassPropertiesFile: bad soiltype code in soil profile"},
      {"an aquifer soil class", ":AquiferStacks\n A 1 MUD 1\n:EndAquiferProfiles\n",
       "ParseClassPropertiesFile: bad soiltype code in aquifer stack"},
      {"a profile of the wrong length", ":SoilProfiles\n P 2 SAND 1 SAND\n:EndSoilProfiles\n",
       "ParseClassPropertiesFile:  :SoilProfiles invalid command length"},
      {"a profile with a huge horizon count", ":SoilProfiles\n P 2147483647 SAND 1\n:EndSoilProfiles\n",
       "ParseClassPropertiesFile:  :SoilProfiles invalid command length"},
      {"a negative horizon count", ":SoilProfiles\n P -1\n:EndSoilProfiles\n",
       "ParseClassPropertiesFile: invalid number of soil horizons in profile"},
      {"a negative layer count", ":AquiferProfiles\n P -2\n:EndAquiferProfiles\n",
       "ParseClassPropertiesFile: invalid number of aquifer layers in stack"},
      {"lake in small letters has no horizons", ":SoilProfiles\n lake 0\n:EndSoilProfiles\n",
       "ParseClassPropertiesFile:  only special soil profiles (LAKE,GLACIER, or ROCK) can have zero horizons"},
      {"a vegetation row of three words ends its block; the next row is a command",
       ":VegetationClasses\n V1 1 1\n V2 1 1 1\n:EndVegetationClasses\n", "Unrecognized command in .jdp file:\n   V2"},
      {"a one-word command with a trailing word", ":SoilClasses now\n S9\n:EndSoilClasses\n",
       "Unrecognized command in .jdp file:\n   S9"},
      {"a short table row ends the table", ":SoilParameterList\n :Parameters POROSITY STONE_FRAC\n :Units - -\n"
                                           " SAND 0.4\n SAND 0.4 0.1\n:EndSoilParameterList\n",
       "Unrecognized command in .jdp file:\n   SAND"},
      {"a star word at command level", "*note\n", "Unrecognized command in .jdp file:\n   *note"},
      {"21 parameter columns",
       [] {
         // Built by a lambda called in place, because the initializer needs an expression. One
         // name repeated 21 times shows that the limit of 20 counts columns, not different
         // parameters.
         std::string t = ":SoilParameterList\n :Parameters";
         for (int i = 0; i < 21; i++) { t += " POROSITY"; }
         return t + "\n :Units\n:EndSoilParameterList\n";
       }(),
       "ParseClassPropertiesFile: :SoilParameterList: more than 20 parameter columns in one table"},
      {"201 table rows", [] {
         // All 201 rows set the same class, so it is the rows that are counted and not the classes
         // they name.
         std::string t = ":SoilParameterList\n :Parameters POROSITY\n :Units -\n";
         for (int i = 0; i < 201; i++) { t += " SAND 0.4\n"; }
         return t + ":EndSoilParameterList\n";
       }(),
       "ParseClassPropertiesFile: :SoilParameterList: more than 200 rows in one table"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ReaderModel r;
    EXPECT_READER_STOPS(r, ReadJDP(r, kClasses + c.text), c.message);
  }
}

TEST(ClassPropertiesReaderTest, TwentyColumnsAndTwoHundredRowsAreAccepted) {
  ReaderModel r;
  // The largest table allowed, the counterpart of the two stops one column and one row beyond. Its
  // :Units line carries no units at all, so their number need not match the columns.
  std::string t = ":SoilParameterList\n :Parameters";
  for (int i = 0; i < 20; i++) { t += " POROSITY"; }
  t += "\n :Units\n";
  // All 200 * 20 = 4000 values go to one property of SAND, each overwriting the one before, and so
  // all are 0.3.
  for (int i = 0; i < 200; i++) {
    t += " SAND";
    for (int j = 0; j < 20; j++) { t += " 0.3"; }
    t += "\n";
  }
  ASSERT_TRUE(ReadJDP(r, kClasses + t + ":EndSoilParameterList\n"));
  EXPECT_DOUBLE_EQ(CSoilClass::StringToSoilClass("SAND")->GetSoilProperty("POROSITY"), 0.3);
}

TEST(ClassPropertiesReaderTest, SpecialProfilesMayHaveNoHorizons) {
  ReaderModel r;
  // A horizon is a pair of soil class and thickness. TWO has the pairs SAND 0.5 and 1 2.0, where
  // the 1 is a class number counted from one and so means SAND again. The special names LAKE and
  // GLACIER are what allow a count of 0.
  ASSERT_TRUE(ReadJDP(r, kClasses + ":SoilProfiles\n LAKE 0\n GLACIER 0\n TWO 2 SAND 0.5 1 2.0\n"
                                    ":EndSoilProfiles\n:AquiferProfiles\n AQ 1 SAND 10\n:EndAquiferProfiles\n"));
  // ONE from kClasses, LAKE, GLACIER and TWO make four; the aquifer stack is counted on its own.
  EXPECT_EQ(CSoilProfile::GetNumProfiles(), 4);
  const CSoilProfile *two = CSoilProfile::StringToSoilProfile("TWO");
  // An assertion, because the checks below read the horizon at index 1.
  ASSERT_EQ(two->GetNumHorizons(), 2);
  EXPECT_DOUBLE_EQ(two->GetHorizonThickness(1), 2.0);
  EXPECT_EQ(two->GetHorizonSoilClass(1), CSoilClass::StringToSoilClass("SAND"));  // by number
  EXPECT_EQ(CAquiferStack::GetNumAqStacks(), 1);
}

// Every block and table that meets the end of the file ends there with its
// recorded error: the reader never spins on the last line.
TEST(ClassPropertiesReaderTest, EndOfFileEndsEveryBlock) {
  struct Case {
    const char *text;
    const char *message;
  };
  // The message names the command as it was written: :SnowParameterList is read as a land-use
  // table, but both its opening and its end word appear in the error. The vegetation text has no
  // line break after its last row, so the file ends in the middle of a line there.
  const Case cases[] = {
      {":SoilClasses\n S2\n", ":SoilClasses: end of file before :EndSoilClasses"},
      {":VegetationClasses\n V2 1 1 1", ":VegetationClasses: end of file before :EndVegetationClasses"},
      {":LandUseClasses\n", ":LandUseClasses: end of file before :EndLandUseClasses"},
      {":TerrainClasses\n T 1 1\n", ":TerrainClasses: end of file before :EndTerrainClasses"},
      {":SoilProfiles\n P2 1 SAND 1\n", ":SoilProfiles: end of file before :EndSoilProfiles"},
      {":AquiferProfiles\n", ":AquiferProfiles: end of file before :EndAquiferProfiles"},
      {":SoilParameterList\n :Parameters POROSITY\n", ":SoilParameterList: end of file before :EndSoilParameterList"},
      {":SoilParameterList\n :Parameters POROSITY\n :Units\n SAND 0.3\n",
       ":SoilParameterList: end of file before :EndSoilParameterList"},
      {":SoilProperties\n SAND 0.3 0 1400\n", ":SoilProperties: end of file before :EndSoilProperties"},
      {":SeasonalRelativeLAI\n", ":SeasonalRelativeLAI: end of file before :EndSeasonalRelativeLAI"},
      {":SnowParameterList\n :Parameters MELT_FACTOR\n :Units -\n WOODS 1\n",
       ":SnowParameterList: end of file before :EndSnowParameterList"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ReaderModel r;
    ASSERT_TRUE(ReadJDP(r, kClasses + c.text));
    // Comparing the whole list shows that the unfinished block is reported once and brings no
    // follow-up errors.
    EXPECT_EQ(r.Errors(), std::vector<std::string>{c.message});
  }
}

TEST(ClassPropertiesReaderTest, GlobalParameterCommands) {
  struct Case {
    const char *line;
    const char *key;
    double expected;
  };
  // The general :GlobalParameter command finds its parameter whatever the letter case and sets the
  // same value as the command of its own. RAINSNOW_DELTA is the second value of its line, and the
  // word after it is ignored. UBC_A0STAB is the last of seven values, so a shift in the order
  // would give 6 or less.
  const Case cases[] = {
      {":AvgAnnualRunoff 400", "AVG_ANNUAL_RUNOFF", 400.0},
      {":GlobalParameter avg_annual_runoff 400", "AVG_ANNUAL_RUNOFF", 400.0},
      {":RainSnowTransition 1.5 2.5 extra", "RAINSNOW_DELTA", 2.5},
      {":UBCPrecipLapseRates 1 2 3 4 5 6 7", "UBC_A0STAB", 7.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    ReaderModel r;
    ASSERT_TRUE(ReadJDP(r, kClasses + c.line + "\n"));
    EXPECT_DOUBLE_EQ(CGlobalParams::GetParameter(c.key), c.expected);
  }
}

TEST(ClassPropertiesReaderTest, MonthlyCorrectionsNeedAllTwelveMonths) {
  {
    ReaderModel r;
    ASSERT_TRUE(ReadJDP(r, kClasses + ":UBCNorthSWCorr 1 2 3 4 5 6 7 8 9 10 11 12\n"));
    EXPECT_DOUBLE_EQ(CGlobalParams::GetParams()->UBC_SW_N_CORR[0], 1.0);
    EXPECT_DOUBLE_EQ(CGlobalParams::GetParams()->UBC_SW_N_CORR[11], 12.0);
  }
  ReaderModel r;
  // The second command has eleven values and must be dropped as a whole. If it were applied as far
  // as it goes, index 5 would hold 9.0 and not the 6.0 of the first command.
  ASSERT_TRUE(ReadJDP(r, kClasses + ":UBCSouthSWCorr 1 2 3 4 5 6 7 8 9 10 11 12\n"
                                    ":UBCSouthSWCorr 9 9 9 9 9 9 9 9 9 9 9\n"));
  EXPECT_DOUBLE_EQ(CGlobalParams::GetParams()->UBC_SW_S_CORR[5], 6.0);
}

// Command-level comments and unknown words.
TEST(ClassPropertiesReaderTest, CommentsAndUnknownCommands) {
  ReaderModel r;
  // Comment signs depend on the place: at command level lines beginning with the words *, % or a
  // hash are skipped, while in a class block %S is a class name and *S is still a comment. The
  // bare :End finishes the reading; without it the last line would stop the run as an unrecognized
  // command.
  ASSERT_TRUE(ReadJDP(r, "* star\n% percent\n#hash\n:FileType jdp 1.0\n:Unknown thing\n" + kClasses +
                             ":SoilClasses\n %S\n *S\n:EndSoilClasses\n:End\nnot read\n"));
  EXPECT_NE(CSoilClass::StringToSoilClass("%S"), nullptr);  // "%" is a row inside a class block
  EXPECT_EQ(CSoilClass::StringToSoilClass("*S"), nullptr);
  for (const std::string &w : r.Warnings()) {  // unknown ":" words are silent outside noisy mode
    EXPECT_EQ(w.find("unrecognized"), std::string::npos) << w;
  }
  EXPECT_EQ(r.Errors(), std::vector<std::string>{});
}

TEST(ClassPropertiesReaderTest, NoisyModeWarnsAboutUnknownCommands) {
  ReaderModel r;
  // Has to be set before the reading, since it decides whether an unknown command gives a warning
  // or passes in silence.
  Options.noisy_mode = true;
  ASSERT_TRUE(ReadJDP(r, kClasses + ":Unknown thing\n"));
  const std::vector<std::string> warnings = r.Warnings();
  // Guards the access to the first element below.
  ASSERT_FALSE(warnings.empty());
  // Taking the first warning also requires that kClasses, read before the unknown command, gives
  // none.
  EXPECT_EQ(warnings[0], "Ignoring unrecognized command starting with :Unknown in .jdp file");
}

TEST(ClassPropertiesReaderTest, AFileThatCannotBeOpenedGivesFalse) {
  ReaderModel r;
  // Nothing in this test writes that file, so opening it fails. The parser reports this through
  // its return value and does not stop the run.
  Options.jdp_filename = r.dir.Path() + "missing.jdp";
  EXPECT_FALSE(ParseClassPropertiesFile(r.model, Options));
}

TEST(ClassPropertiesReaderDeathTest, NoModelStops) {
  // No file is written for this case, so the check for a model cannot depend on one having been
  // opened first.
  ReaderModel r;
  CModel *none = nullptr;
  EXPECT_READER_STOPS(r, ParseClassPropertiesFile(none, Options),
                    "ParseClassPropertiesFile: model has not yet been created.");
}

// ":DecayCoefficient constituent k" sets the constituent's first-order decay
// coefficient; a name no :Transport declared, a negative k or a word that is
// no number is a recorded error and changes nothing.
TEST(ClassPropertiesReaderTest, DecayCoefficientSetsItsConstituent) {
  struct Case {
    const char *line;
    double expected;   // 1/d, Nitrate's coefficient after reading
    const char *error;  // "" for none
  };
  // The name is matched without regard to letter case, as the first line shows. A coefficient of 0
  // is the lowest allowed; since it equals the start value, its case is told apart from the
  // rejected ones by the empty error alone.
  const Case cases[] = {
      {":DecayCoefficient nitrate 0.15\n", 0.15, ""},
      {":DecayCoefficient Nitrate 0\n", 0.0, ""},
      {":DecayCoefficient Nitrite 0.15\n", 0.0,
       ":DecayCoefficient command: no constituent named Nitrite (constituents are declared with :Transport in the "
       ".jdi file)"},
      {":DecayCoefficient Nitrate -0.5\n", 0.0,
       ":DecayCoefficient command: the decay coefficient of Nitrate must not be negative (-0.5 given)"},
      {":DecayCoefficient Nitrate fast\n", 0.0, ":DecayCoefficient command: the decay coefficient fast is not a number"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    ReaderModel r;
    CTransportModel *pTM = r.model->GetTransportModel();
    pTM->Prepare(Options);
    // The constituent has to be in the transport model before the file is read, because the
    // command looks it up and does not create it.
    pTM->AddConstituent("Nitrate", false);
    ASSERT_TRUE(ReadJDP(r, kClasses + c.line));
    EXPECT_EQ(pTM->GetConstituentParams(0)->decay_coeff, c.expected);
    const std::vector<std::string> errors = r.Errors();
    // An empty error text has to become an empty list here, not a list holding one empty message.
    EXPECT_EQ(errors, std::string(c.error).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
  }
}

TEST(ClassPropertiesReaderTest, TransportParametersNeedADeclaredConstituent) {
  ReaderModel r;
  // No constituent was added to the transport model, so any name would be unknown. The expected
  // message spells the command with Parameter in full, unlike the word in the file, which matters
  // when searching for either.
  ASSERT_TRUE(ReadJDP(r, kClasses + ":SoilTransportParamList NITRATE\n"));
  EXPECT_EQ(r.Errors(), std::vector<std::string>{
                            "Parsing property file: invalid constituent name in :SoilTransportParameterList command"});
}
