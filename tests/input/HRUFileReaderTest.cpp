/*
 * Checks how ParseHRUPropsFile turns a .jdh text into the sub-basins, HRUs, reservoirs, groups and
 * sub-basin properties of a model. A test builds a ReaderModel, reads the classes with
 * ReadClasses, because HRU and sub-basin rows refer to them by name, and then passes its text
 * through ReadJDH. The global Options carries the file names and the routing method into the
 * parsers, so routing has to be set before the read that depends on it. Problems come in three
 * grades, tested apart: those that stop the run, errors that are recorded while reading goes on,
 * and warnings. Many texts are kOneBasin with one word replaced or a block appended, which keeps
 * the cause of a failure to a single change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "input/ClassPropertiesReader.h"
#include "input/HRUFileReader.h"
#include "input/ReaderTestSupport.h"
#include "model/HRUGroup.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/TerrainClass.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"

namespace {

// The fixture's classes and channel profile are read first, as the input sequence does.
void ReadClasses(ReaderModel &r, const std::string &jdp = FixtureText("jdh/basin.jdp")) {
  Options.jdp_filename = r.File("basin.jdp", jdp);
  // ASSERT_TRUE leaves the function it stands in and compiles only where that function returns
  // void, so this helper has no result to hand back.
  ASSERT_TRUE(ParseClassPropertiesFile(r.model, Options));
}

// Returns the parser's own result, so a caller can assert on it or let the call stop the run
// inside a death test.
bool ReadJDH(ReaderModel &r, const std::string &text) {
  Options.jdh_filename = r.File("basin.jdh", text);
  return ParseHRUPropsFile(r.model, Options);
}

// One sub-basin and one HRU, for the row forms.
const std::string kOneBasin =
    ":SubBasins\n 1 B 1 MAIN 1.0 1\n:EndSubBasins\n"
    ":HRUs\n 7 1.0 100 45 -80 1 FIELD GRASS DEEP [NONE] [NONE] 0 0\n:EndHRUs\n";

// k is the position within the group, not in the model, and the result is the ID written in the
// file rather than the HRU's index.
int GroupMemberID(const CHRUGroup *g, int k) { return g->GetHRU(k)->GetID(); }

}  // namespace

// The fixture: HRUs numbered by row over both tables, angles in radians,
// reach lengths in metres, the AUTO markers, the reservoir and its HRU,
// sub-basin properties and a group read through a range with a gap.
TEST(HRUFileReaderTest, ReadsTheFixture) {
  ReaderModel r;
  // Set ahead of the read: without routing, an unknown channel profile is let through, and two
  // sub-basins bring a warning about ROUTE_NONE.
  Options.routing = ROUTE_STORAGECOEFF;
  ReadClasses(r);
  ASSERT_TRUE(ReadJDH(r, FixtureText("jdh/basin.jdh")));
  // Only errors have to be absent. The fixture does give warnings, which are checked at the end.
  EXPECT_EQ(r.Errors(), std::vector<std::string>{});
  CModel &m = *r.model;

  ASSERT_EQ(m.GetNumSubBasins(), 2);
  const CSubBasin *upper = m.GetSubBasin(0);
  const CSubBasin *lower = m.GetSubBasin(1);
  EXPECT_EQ(upper->GetID(), 10);
  EXPECT_EQ(upper->GetName(), "Upper");
  EXPECT_EQ(upper->GetDownstreamID(), 20);
  EXPECT_DOUBLE_EQ(upper->GetReachLength(), 2500.0);
  EXPECT_DOUBLE_EQ(upper->GetReferenceFlow(), PARAM_AUTO);  // six words: no reference flow
  EXPECT_FALSE(upper->IsGauged());
  EXPECT_EQ(lower->GetDownstreamID(), -1);
  EXPECT_DOUBLE_EQ(lower->GetReachLength(), PARAM_AUTO);  // not multiplied
  EXPECT_DOUBLE_EQ(lower->GetReferenceFlow(), 15.0);
  EXPECT_TRUE(lower->IsGauged());

  ASSERT_EQ(m.GetNumHRUs(), 3);
  // ID 3 is missing on purpose, so IDs and indices part ways at the third HRU: ID 4 has global
  // index 2.
  const int IDs[3] = {1, 2, 4};
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(m.GetHydroUnit(k)->GetID(), IDs[k]);
    EXPECT_EQ(m.GetHydroUnit(k)->GetGlobalIndex(), k);
  }
  const CHydroUnit *h1 = m.GetHydroUnit(0);
  // The digits of pi matter here. This 14-digit value is about 7e-15 away from pi in full double
  // precision, which after scaling is more than the 4 ULPs EXPECT_DOUBLE_EQ allows, so a more
  // exact constant on one side only would break the check.
  EXPECT_DOUBLE_EQ(h1->GetSlope(), 10.0 * 3.1415926535898 / 180.0);
  EXPECT_DOUBLE_EQ(h1->GetAspect(), 90.0 * 3.1415926535898 / 180.0);
  EXPECT_DOUBLE_EQ(h1->GetArea(), 10.0);
  EXPECT_DOUBLE_EQ(h1->GetElevation(), 400.0);
  EXPECT_EQ(h1->GetSubBasinIndex(), 0);
  // Compares addresses: the HRU points at the struct the terrain class holds and has no copy of
  // its own.
  EXPECT_EQ(h1->GetTerrainProps(), CTerrainClass::StringToTerrainClass("HILL")->GetTerrainStruct());
  EXPECT_EQ(m.GetHydroUnit(1)->GetTerrainProps(), nullptr);  // [NONE]
  EXPECT_EQ(m.GetHydroUnit(2)->GetType(), HRU_LAKE);
  EXPECT_EQ(m.GetHydroUnit(2)->GetSubBasinIndex(), 1);
  EXPECT_EQ(upper->GetNumHRUs(), 2);
  EXPECT_EQ(lower->GetNumHRUs(), 1);

  ASSERT_NE(lower->GetReservoir(), nullptr);
  EXPECT_EQ(upper->GetReservoir(), nullptr);

  EXPECT_DOUBLE_EQ(upper->GetTimeConcentration(), 1.5);
  // The marker is kept as it stands, so a property given as automatic can be told from one with a
  // number.
  EXPECT_DOUBLE_EQ(upper->GetReservoirConstant(), PARAM_AUTO);
  EXPECT_DOUBLE_EQ(lower->GetReservoirConstant(), 0.5);

  const CHRUGroup *g = m.GetHRUGroup("Lowland");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->GetNumHRUs(), 4);  // 4, then 1, 2 and 4 again: members are not compared
  EXPECT_EQ(GroupMemberID(g, 0), 4);
  EXPECT_EQ(GroupMemberID(g, 1), 1);
  EXPECT_EQ(GroupMemberID(g, 2), 2);
  EXPECT_EQ(GroupMemberID(g, 3), 4);
  const std::vector<std::string> warnings = r.Warnings();
  // The range takes in ID 3, which no HRU has. That gives one warning and the HRUs around the gap
  // are still added.
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Range specified in HRUGroup command has gaps"), 1);
  // The group was not defined before the .jdh file was read, so filling it creates it and gives
  // this warning once.
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                       "HRU groups should ideally be defined in .jdi file (using :DefineHRUGroup(s) commands) before "
                       "being populated in .jdh file"),
            1);
}

TEST(HRUFileReaderTest, GroupMembersByRange) {
  struct Case {
    const char *members;
    std::vector<int> IDs;
    int gap_warnings;
  };
  // kOneBasin has one HRU, with ID 7, so any other ID inside a range is a gap. 6-8 misses both 6
  // and 8 yet warns once, as the warning counts ranges and not missing IDs. "-8" has no first
  // number, which is taken as 0. A width is last minus first: 10001 - 1 = 10000 is still allowed,
  // while 1-10002 in the stopping cases is one too many.
  const Case cases[] = {
      {"5-3", {}, 0},            // an empty range adds nothing and warns about nothing
      {"7", {7}, 0},
      {"-8", {7}, 1},            // the range 0 to 8
      {"6-8", {7}, 1},
      {"7 7", {7, 7}, 0},
      {"1-10001", {7}, 1},       // the widest range allowed
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.members);
    ReaderModel r;
    ReadClasses(r);
    ASSERT_TRUE(ReadJDH(r, kOneBasin + ":HRUGroup G\n " + c.members + "\n:EndHRUGroup\n"));
    const CHRUGroup *g = r.model->GetHRUGroup("G");
    // The size is asserted before the members are read by position, so a group that is too short
    // ends the test instead of being indexed past its end.
    ASSERT_EQ(g->GetNumHRUs(), static_cast<int>(c.IDs.size()));
    for (size_t k = 0; k < c.IDs.size(); k++) { EXPECT_EQ(GroupMemberID(g, static_cast<int>(k)), c.IDs[k]); }
    const std::vector<std::string> warnings = r.Warnings();
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Range specified in HRUGroup command has gaps"),
              c.gap_warnings);
  }
}

// An HRU's kind comes from the leading name of its own row's profile, also
// when rows change profile, back and forth, and land in every sub-basin.
TEST(HRUFileReaderTest, EachRowTakesTheKindOfItsProfile) {
  struct Row {
    const char *profile;
    HRU_type type;
  };
  // LAKESIDE, ROCKY and GLACIER_N show that only the start of the name is compared. DEEP comes
  // back after other kinds, so a kind carried over from an earlier row would be noticed.
  const Row rows[] = {
      {"DEEP", HRU_STANDARD},  {"LAKE", HRU_LAKE},         {"DEEP", HRU_STANDARD}, {"GLACIER", HRU_GLACIER},
      {"ROCKY", HRU_ROCK},     {"LAKESIDE", HRU_LAKE},     {"LAKE", HRU_LAKE},     {"GLACIER_N", HRU_GLACIER},
      {"ROCK", HRU_ROCK},      {"DEEP", HRU_STANDARD},
  };
  const int n = static_cast<int>(sizeof(rows) / sizeof(rows[0]));
  std::string jdp = FixtureText("jdh/basin.jdp");
  // 9 is the length of the replaced text, two blanks and the newline included. The fixture has to
  // keep that exact spelling: if find missed it, replace would be given npos and throw
  // std::out_of_range.
  jdp.replace(jdp.find("  LAKE 0\n"), 9, "  LAKE 0\n  GLACIER 0\n  ROCK 0\n  GLACIER_N 1 LOAM 1.0\n  ROCKY 1 LOAM 1.0\n"
                                           "  LAKESIDE 1 LOAM 1.0\n");
  std::string jdh = ":SubBasins\n 1 A -1 MAIN 1.0 1\n 2 B 1 MAIN 1.0 1\n:EndSubBasins\n:HRUs\n";
  int ID = 1;
  for (const Row &row : rows) {
    // 1 + ID % 2 alternates the sub-basins: HRU 1 goes to sub-basin 2, HRU 2 to sub-basin 1, and
    // so on.
    jdh += " " + std::to_string(ID) + " 1.0 100 45 -80 " + std::to_string(1 + ID % 2) + " FIELD GRASS " +
           row.profile + " [NONE] [NONE] 0 0\n";
    ID++;
  }
  jdh += ":EndHRUs\n";
  ReaderModel r;
  ReadClasses(r, jdp);
  ASSERT_TRUE(ReadJDH(r, jdh));
  EXPECT_EQ(r.Errors(), std::vector<std::string>{});
  ASSERT_EQ(r.model->GetNumHRUs(), n);
  for (int k = 0; k < n; k++) {
    SCOPED_TRACE(rows[k].profile);
    EXPECT_EQ(r.model->GetHydroUnit(k)->GetType(), rows[k].type);
    // k is ID - 1, and sub-basin IDs 1 and 2 have indices 0 and 1. For k = 0 the ID is 1, its
    // sub-basin is 2, and the index is (0 + 1) % 2 = 1.
    EXPECT_EQ(r.model->GetHydroUnit(k)->GetSubBasinIndex(), (k + 1) % 2);
  }
  // The even IDs land in sub-basin 1. With ten rows each gets five; with an odd number the extra
  // row would fall to sub-basin 2, which is why it is given n - n / 2.
  EXPECT_EQ(r.model->GetSubBasin(0)->GetNumHRUs(), n / 2);
  EXPECT_EQ(r.model->GetSubBasin(1)->GetNumHRUs(), n - n / 2);
}

// Rows and blocks that stop the run, each naming its line.
TEST(HRUFileReaderDeathTest, BadRowsStop) {
  struct Case {
    const char *label;
    std::string text;
    const char *message;
  };
  // A reach length must be positive or _AUTO, so both 0 and _DEFAULT are refused. The widest range
  // of ints spans 4294967295, more than a 32-bit int holds, and must still be recognised as too
  // wide. The property row has two words where its two parameters and the ID need three. With
  // trailing words :SubBasins does not open its block, so the row below is read as a command and
  // its "1" is what gets reported.
  const Case cases[] = {
      {"a sub-basin row of five words", ":SubBasins\n 1 B -1 MAIN 1.0\n:EndSubBasins\n",
       "Parse HRU File: a :SubBasins row needs 6 words: ID, name, downstream ID, channel profile, reach length and "
       "gauged flag"},
      {"an HRU row of twelve words",
       Replaced(kOneBasin, "[NONE] [NONE] 0 0", "[NONE] [NONE] 0"),
       "Parse HRU File: an :HRUs row needs 13 words: ID, area, elevation, latitude, longitude, sub-basin ID, land "
       "use, vegetation, soil profile, aquifer, terrain, slope and aspect"},
      {"a zero reach length", Replaced(kOneBasin, "MAIN 1.0", "MAIN 0"),
       "Parse HRU File: the reach length of sub-basin 1 must be positive or _AUTO (0)"},
      {"a default reach length", Replaced(kOneBasin, "MAIN 1.0", "MAIN _DEFAULT"),
       "Parse HRU File: the reach length of sub-basin 1 must be positive or _AUTO (_DEFAULT)"},
      {"an unknown channel profile", Replaced(kOneBasin, "MAIN", "SIDE"),
       "Parse HRU File: Unrecognized Channel profile code (SIDE) in SubBasins command"},
      {"an unknown land use", Replaced(kOneBasin, "FIELD", "URBAN"),
       "Parse HRU File: Unrecognized Land Use Code/index: \"URBAN\""},
      {"an unknown vegetation", Replaced(kOneBasin, "GRASS", "TREES"),
       "Parse HRU File: Unrecognized Vegetation Code/index: \"TREES\""},
      {"an unknown soil profile", Replaced(kOneBasin, "DEEP", "SHALLOW"),
       "Parse HRU File: Unrecognized Soil Profile Code/index: \"SHALLOW\""},
      {"an HRU of an unknown sub-basin", Replaced(kOneBasin, "-80 1 FIELD", "-80 3 FIELD"),
       "ParseHRUProps: Bad Sub-basin index in :HRUs command"},
      {"a reservoir without its name", kOneBasin + ":Reservoir\n :SubBasinID 1\n:EndReservoir\n",
       "ParseHRUPropsFile: :Reservoir needs the reservoir's name on its line"},
      {"a reservoir of an unknown sub-basin", kOneBasin + ":Reservoir R\n :SubBasinID 9\n:EndReservoir\n",
       "ParseHRUProps: Bad Sub-basin index in :Reservoir command"},
      {"a group without its name", kOneBasin + ":HRUGroup\n 7\n:EndHRUGroup\n",
       "Parse HRU File: :HRUGroup needs the group's name on its line"},
      {"a range over 10000 IDs", kOneBasin + ":HRUGroup G\n 1-10002\n:EndHRUGroup\n",
       "Parsing :HRUGroup command: invalid range of HRU indices"},
      {"the widest range of ints", kOneBasin + ":HRUGroup G\n -2147483648-2147483647\n:EndHRUGroup\n",
       "Parsing :HRUGroup command: invalid range of HRU indices"},
      {"a short property row",
       kOneBasin + ":SubBasinProperties\n :Parameters TIME_CONC TIME_LAG\n :Units d d\n 1 2\n:EndSubBasinProperties\n",
       "Parse HRU File: incorrect number of terms in SubBasin properties"},
      {":SubBasins with a trailing word", ":SubBasins # basins\n 1 B -1 MAIN 1.0 1\n:EndSubBasins\n",
       "Unrecognized command in .jdh file:\n   1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ReaderModel r;
    ReadClasses(r);
    // The unknown channel profile stops the run only when there is routing; with ROUTE_NONE that
    // case would read through.
    Options.routing = ROUTE_STORAGECOEFF;
    EXPECT_READER_STOPS(r, ReadJDH(r, c.text), c.message);
  }
}

// Problems that are recorded: the reading goes on, the run stops after all input.
TEST(HRUFileReaderTest, RecordedErrors) {
  struct Case {
    const char *label;
    std::string text;
    std::vector<std::string> errors;
  };
  // An unknown terrain is only recorded, whereas an unknown land use, vegetation or soil profile
  // stops the run. Names are compared with their letter case, so [none] is not [NONE].
  const Case cases[] = {
      {"a sub-basin ID given twice", Replaced(kOneBasin, ":EndSubBasins", " 1 Again -1 MAIN 1.0 1\n:EndSubBasins"),
       {"Parse HRU File: sub-basin ID 1 is given twice in :SubBasins"}},
      {"a terrain in small letters", Replaced(kOneBasin, "[NONE] [NONE]", "[NONE] [none]"),
       {"Parse HRU File: Unrecognized Terrain Code/index: \"[none]\""}},
      {"an unknown property among three",
       kOneBasin + ":SubBasinProperties\n :Parameters TIME_CONC SPEED TIME_LAG\n :Units d - d\n 1 2 3 4\n"
                   ":EndSubBasinProperties\n",
       {"Unknown parameter \"SPEED\" in :SubBasinProperties command"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ReaderModel r;
    ReadClasses(r);
    // The result is true in spite of the errors, so a caller has to look at the recorded errors to
    // learn of them.
    ASSERT_TRUE(ReadJDH(r, c.text));
    EXPECT_EQ(r.Errors(), c.errors);
  }
}

TEST(HRUFileReaderTest, PropertiesOfTheOtherKeysAreStillSet) {
  ReaderModel r;
  ReadClasses(r);
  // An unknown column keeps its place. In the row "1 2 3 4" the 1 is the ID, 2 goes to TIME_CONC,
  // 3 belongs to SPEED and is dropped, and 4 goes to TIME_LAG. Sub-basin 9 does not exist and its
  // row is skipped with a warning.
  ASSERT_TRUE(ReadJDH(r, kOneBasin + ":SubBasinProperties\n :Parameters TIME_CONC SPEED TIME_LAG\n :Units d - d\n"
                                     " 1 2 3 4\n 9 1 1 1\n:EndSubBasinProperties\n"));
  EXPECT_DOUBLE_EQ(r.model->GetSubBasin(0)->GetTimeConcentration(), 2.0);
  EXPECT_DOUBLE_EQ(r.model->GetSubBasin(0)->GetTimeLag(), 4.0);
  const std::vector<std::string> warnings = r.Warnings();
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Subbasin 9 not in model, cannot set subbasin properties"),
            1);
}

// A block left open by the end of the file ends there with a warning naming it.
TEST(HRUFileReaderTest, EndOfFileEndsEveryBlock) {
  struct Case {
    std::string text;
    const char *warning;
    int HRUs;
  };
  // The second text has no newline after its HRU row, and that row still counts. The two property
  // texts end at different depths, before :Units and after a full row, and give the same warning.
  const Case cases[] = {
      {":SubBasins\n 1 B -1 MAIN 1.0 1\n", ":SubBasins: end of file before :EndSubBasins", 0},
      {":SubBasins\n 1 B -1 MAIN 1.0 1\n:EndSubBasins\n:HRUs\n 7 1.0 100 45 -80 1 FIELD GRASS DEEP [NONE] [NONE] 0 0",
       ":HRUs: end of file before :EndHRUs", 1},
      {kOneBasin + ":HRUGroup G\n 7\n", ":HRUGroup: end of file before :EndHRUGroup", 1},
      {kOneBasin + ":SubBasinProperties\n :Parameters TIME_CONC\n", ":SubBasinProperties: end of file before "
                                                                     ":EndSubBasinProperties", 1},
      {kOneBasin + ":SubBasinProperties\n :Parameters TIME_CONC\n :Units d\n 1 2\n",
       ":SubBasinProperties: end of file before :EndSubBasinProperties", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.warning);
    ReaderModel r;
    ReadClasses(r);
    ASSERT_TRUE(ReadJDH(r, c.text));
    const std::vector<std::string> warnings = r.Warnings();
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), c.warning), 1);
    // What was read before the file ended stays in the model.
    EXPECT_EQ(r.model->GetNumHRUs(), c.HRUs);
  }
}

TEST(HRUFileReaderTest, ChecksOfSeveralSubBasins) {
  const std::string two = ":SubBasins\n 1 A 2 MAIN 1.0 1\n 2 B -1 MAIN 1.0 1\n:EndSubBasins\n";
  {
    ReaderModel r;  // ROUTE_NONE
    ReadClasses(r);
    ASSERT_TRUE(ReadJDH(r, two));
    const std::vector<std::string> warnings = r.Warnings();
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(),
                         "ParseHRUPropsFile: ROUTE_NONE is being used for a model with more than one basin. Typically "
                         "this method is used for lumped models only."),
              1);
    EXPECT_EQ(r.Errors(), std::vector<std::string>{});
  }
  ReaderModel r;
  // With the :AvgAnnualRunoff line taken out of the class file, two sub-basins give a recorded
  // error. The block above leaves the line in and expects no error, so the missing value is the
  // cause.
  ReadClasses(r, Replaced(FixtureText("jdh/basin.jdp"), ":AvgAnnualRunoff 300", ""));
  ASSERT_TRUE(ReadJDH(r, two));
  EXPECT_EQ(r.Errors(), std::vector<std::string>{"ParseHRUPropsFile:: AVG_ANNUAL_RUNOFF should be supplied if more "
                                                 "than one basin is included in model"});
}

// The counterpart of the stopping case for an unknown channel profile: routing is not set here, so
// the name is not needed and the sub-basin simply has a null channel.
TEST(HRUFileReaderTest, WithoutRoutingAnUnknownProfileGivesNoChannel) {
  ReaderModel r;
  ReadClasses(r);
  ASSERT_TRUE(ReadJDH(r, Replaced(kOneBasin, "MAIN", "NOWHERE")));
  EXPECT_EQ(r.model->GetSubBasin(0)->GetChannel(), nullptr);
}
