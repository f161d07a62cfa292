/*
 * Feeds reservoir blocks as text through the parser and checks both the reservoir that results and
 * the place where reading ends. Valid blocks are judged by volume, outflow and area at a stage of
 * 2 m, which shows which relation took effect without looking inside the object. Malformed blocks
 * must stop with a message naming the reservoir and the line, so the expected line numbers depend
 * on the exact line breaks in the test strings. A separate test moves the date to switch between
 * outflow columns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Options.h"
#include "foundation/Parser.h"
#include "routing/Reservoir.h"
#include "routing/RoutingFixtures.h"
#include "support/TestEnvironment.h"

namespace {

// A block as the HRU-file reader hands it over: the ":Reservoir Name" line
// has been read; the text holds what follows it.
struct Parsed {
  std::unique_ptr<CReservoir> reservoir;
  // Parse reports -1 when the block names no HRU, so a remaining -99 would mean that it did not
  // set the value.
  int HRUID = -99;
  std::string next;  // first word of the line after the block, "EOF" at the end
};

Parsed ParseBlock(const std::string &text) {
  std::istringstream in(text);
  CParser p(in, "test.jdh", 1);
  Parsed r;
  r.reservoir.reset(CReservoir::Parse(&p, "Lake", r.HRUID, ::Options));
  std::vector<std::string> s;
  int Len = 0;
  // Tokenize returns true at the end of the input. A blank line gives no words, so s[0] may be
  // read only when Len is positive.
  r.next = p.Tokenize(s, Len) ? "EOF" : (Len > 0 ? s[0] : "");
  return r;
}

class ReservoirParseTest : public ::testing::Test {
 protected:
  void SetUp() override { RoutingOptions(ROUTE_NONE); }
  ScopedOutputDir dir;
};

TEST_F(ReservoirParseTest, BlocksAndTheReservoirsTheyBuild) {
  struct Case {
    std::string text;
    long SBID;
    int HRUID;
    res_type type;
    // The default relations are 1000 * stage, 10 * stage and a constant 1000, hence the recurring
    // 2000, 20 and 1000.
    double V2, Q2, A2;  // volume, outflow and area at stage 2 m
    const char *label;
  };
  // The :Next line is a marker behind the block: it must still be unread when Parse returns.
  const std::string end = ":EndReservoir\n:Next\n";
  // Power laws are sampled on a grid of stages 10/99 m apart and interpolated. Stage 2 is not on
  // that grid, so only exponents 0 and 1 give exact values here. In the tables stage 2 lies at a
  // row or halfway between 0 and 4: outflows of 0 and 8 give 4, volumes of 0 and 40 give 20.
  const Case cases[] = {
      {":SubBasinID 3\n" + end, 3, -1, RESROUTE_STANDARD, 2000.0, 20.0, 1000.0,
       "only the sub-basin: the default power laws"},
      {"# a comment\n* another\n\n:SubBasinID 4\n:HRUID 12\n:Type RESROUTE_NONE\n" + end, 4, 12, RESROUTE_NONE,
       2000.0, 20.0, 1000.0, "comments, an HRU and no routing"},
      {":Type SOMETHING_ELSE\n:Unknown 5\n" + end, -1, -1, RESROUTE_STANDARD, 2000.0, 20.0, 1000.0,
       "another type word and other commands are passed over"},
      {":OutflowStageRelation LINEAR\n 15\n:EndOutflowStageRelation\n" + end, -1, -1, RESROUTE_STANDARD, 2000.0,
       30.0, 1000.0, "a linear outflow of 15 x stage"},
      {":VolumeStageRelation POWER_LAW\n 3 0\n:End\n:AreaStageRelation POWER_LAW\n 7 1\n:End\n" + end, -1, -1,
       RESROUTE_STANDARD, 3.0, 20.0, 14.0, "power laws of volume and area"},
      {":VolumeStageRelation POWER_LAW\n 5\n:End\n" + end, -1, -1, RESROUTE_STANDARD, 2000.0, 20.0, 1000.0,
       "a power-law line of one word leaves the relation"},
      {":VolumeStageRelation LOOKUP_TABLE\n 2\n 0 0\n 4 99\n:End\n:OutflowStageRelation POWER_LAW\n 5 1\n:End\n" +
           end,
       -1, -1, RESROUTE_STANDARD, 2000.0, 10.0, 1000.0, "the last relation command sets the kind: power law"},
      {":VolumeStageRelation CUBIC\n:SubBasinID 6\n" + end, 6, -1, RESROUTE_STANDARD, 2000.0, 20.0, 1000.0,
       "an unknown form reads no further line"},
      {":StageRelations\n 3\n 0 0 0 100\n # a row passed over\n 2 4 50 100\n 4 8 100 100\n:EndStageRelations\n" +
           end,
       -1, -1, RESROUTE_STANDARD, 50.0, 4.0, 100.0, "a table with a comment row still reads three rows"},
      {":OutflowStageRelation LOOKUP_TABLE\n 2\n 0 0\n 4 8\n:End\n:VolumeStageRelation LOOKUP_TABLE\n 2\n 0 0\n 4 "
       "40\n:End\n:AreaStageRelation LOOKUP_TABLE\n 2\n 0 5\n 4 5\n:End\n" +
           end,
       -1, -1, RESROUTE_STANDARD, 20.0, 4.0, 5.0, "three lookup tables at the same stages"},
      {":VaryingStageRelations\n 2\n 1 200\n 0 0 10 0 0\n 4 40 10 8 12\n:EndVaryingStageRelations\n" + end, -1, -1,
       RESROUTE_STANDARD, 20.0, 4.0, 10.0, "two outflow columns: the first applies until it is updated"},
      {":SubBasinID 8\n", 8, -1, RESROUTE_STANDARD, 2000.0, 20.0, 1000.0, "the block ends at the end of the file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    Parsed r = ParseBlock(c.text);
    // A null reservoir has to end the test here, since the checks below dereference it.
    ASSERT_NE(r.reservoir, nullptr);
    EXPECT_EQ(r.reservoir->GetName(), "Lake");
    EXPECT_EQ(r.reservoir->GetSubbasinID(), c.SBID);
    EXPECT_EQ(r.HRUID, c.HRUID);
    EXPECT_EQ(r.reservoir->GetRoutingType(), c.type);
    EXPECT_NEAR(r.reservoir->GetVolume(2.0), c.V2, 1e-9);
    EXPECT_NEAR(r.reservoir->GetOutflow(2.0), c.Q2, 1e-9);
    EXPECT_NEAR(r.reservoir->GetArea(2.0), c.A2, 1e-9);
    // Only the last case lacks the marker; there the input itself is used up and the next word is
    // EOF.
    EXPECT_EQ(r.next, c.text.find(":Next") == std::string::npos ? "EOF" : ":Next")
        << "the block and nothing after it is read";
  }
}

TEST_F(ReservoirParseTest, VaryingColumnsApplyFromTheirDays) {
  // Rows here hold stage, volume, area and then one outflow per day listed, unlike
  // :StageRelations, where the outflow comes second.
  Parsed r = ParseBlock(":VaryingStageRelations\n 2\n 1 200\n 0 0 10 0 0\n 4 40 10 8 12\n:End\n:EndReservoir\n");
  time_struct tt;
  tt.julian_day = 250.0;
  r.reservoir->UpdateFlowRules(tt, ::Options);
  // Day 250 is past day 200, so the second column applies: halfway between 0 and 12 is 6. Going
  // back to day 10 must return to the first column, halfway between 0 and 8, so the choice follows
  // the date and not the order of calls.
  EXPECT_DOUBLE_EQ(r.reservoir->GetOutflow(2.0), 6.0);
  tt.julian_day = 10.0;
  r.reservoir->UpdateFlowRules(tt, ::Options);
  EXPECT_DOUBLE_EQ(r.reservoir->GetOutflow(2.0), 4.0);
}

TEST_F(ReservoirParseTest, MalformedBlocksStopNamingTheLine) {
  struct Case {
    std::string text;
    std::string message;
    const char *label;
  };
  auto at = [](int line) { return " (file test.jdh, line " + std::to_string(line) + ")"; };
  const std::string head = "CReservoir::Parse: reservoir Lake: ";
  // A missing closing line is reported at the command found in its place, and a short row at the
  // row itself. Faults that show only once the block is complete, such as a missing volume table,
  // carry the line of :EndReservoir: the three tables take 15 lines, so that line is 17. A line
  // holding just a comma counts as a line without words.
  const Case cases[] = {
      {":OutflowStageRelation LINEAR\n 15\n:EndReservoir\n:SubBasins\n",
       head + "the closing line of :OutflowStageRelation is missing (found :EndReservoir)" + at(4),
       "a relation without its closing line before the block's end"},
      {":VolumeStageRelation POWER_LAW\n 3 2\n:SubBasinID 3\n:EndReservoir\n",
       head + "the closing line of :VolumeStageRelation is missing (found :SubBasinID)" + at(4),
       "a relation without its closing line before another command"},
      {":StageRelations\n 1\n 0 1 2 3\n:OutflowStageRelation LINEAR\n 2\n:End\n:EndReservoir\n",
       head + "the closing line of :StageRelations is missing (found :OutflowStageRelation)" + at(5),
       "a table without its closing line"},
      {":SubBasinID\n:EndReservoir\n", head + ":SubBasinID needs the sub-basin ID" + at(2),
       ":SubBasinID without its ID"},
      {":HRUID\n", head + ":HRUID needs the HRU ID" + at(2), ":HRUID without its ID"},
      {":Type\n", head + ":Type needs RESROUTE_STANDARD or RESROUTE_NONE" + at(2),
       ":Type without its word"},
      {":AreaStageRelation\n 5\n:End\n",
       head + ":AreaStageRelation needs its form (POWER_LAW, LINEAR or LOOKUP_TABLE)" + at(2),
       "a relation without its form"},
      {":OutflowStageRelation LINEAR\n,\n:End\n",
       head + ":OutflowStageRelation LINEAR needs its coefficient" + at(3),
       "a linear relation without its coefficient"},
      {":VolumeStageRelation LOOKUP_TABLE\n 2\n 0 0\n 4\n:End\n",
       head + ":VolumeStageRelation LOOKUP_TABLE row needs a stage and a value" + at(5),
       "a short lookup row"},
      {":StageRelations\n 2\n 0 0 0 1\n 1 1 1\n:End\n",
       head + ":StageRelations row needs stage, outflow, volume and area" + at(5),
       "a short stage-relations row"},
      {":VaryingStageRelations\n 1\n , \n 0 0 10 0\n:End\n",
       head + ":VaryingStageRelations needs a line of the days from which each outflow column applies" + at(4),
       "a day line without days"},
      {":VaryingStageRelations\n 2\n 1 200\n 0 0 10 0 0\n 4 40 10 8\n:End\n",
       "CReservoir::Parse: improper number of columns in :VaryingStageRelations command" + at(6),
       "a varying row one outflow short"},
      {":StageRelations\n 3\n 0 0 0 1\n", head + "the file ends inside :StageRelations (file test.jdh, end of file)",
       "the file ends inside a table"},
      {":OutflowStageRelation LOOKUP_TABLE\n 2\n 0 0\n 4 8\n:End\n:EndReservoir\n",
       head + "it has no volume table" + at(7), "an outflow table without volumes"},
      {":VolumeStageRelation LOOKUP_TABLE\n 2\n 0 0\n 4 8\n:End\n:EndReservoir\n",
       head + "it has tables but no outflow table (LOOKUP_TABLE or :StageRelations)" + at(7),
       "a volume table alone"},
      {":OutflowStageRelation LOOKUP_TABLE\n 2\n 0 0\n 4 8\n:End\n:VolumeStageRelation LOOKUP_TABLE\n 2\n 0 0\n 5 "
       "40\n:End\n:AreaStageRelation LOOKUP_TABLE\n 2\n 0 5\n 4 5\n:End\n:EndReservoir\n",
       head + "its volume table must have the stages of its outflow table" + at(17),
       "tables at other stages"},
      {":StageRelations\n 1\n 0 0 0 1\n:End\n:EndReservoir\n",
       "CReservoir::constructor: must have more than 1 data point in stage relations" + at(6), "a table of one row"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Parsing happens inside the check because these blocks stop the run before a reservoir is
    // returned.
    EXPECT_STOPS_WITH(dir, ParseBlock(c.text), c.message);
  }
}

}  // namespace
