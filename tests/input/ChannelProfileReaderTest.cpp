/*
 * Checks how channel profiles and rating curves are read from a .jdp text, from the weighting of
 * roughness zones to the handling of malformed or unfinished blocks. The weighting is called
 * directly with plain vectors. The other tests build a text, mostly with Survey, which ReadJDP
 * puts behind a set of class blocks, writes to a file and hands to the whole class properties
 * parser. Results then come from the static cross-section registry or from the messages that
 * ReaderModel gives back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "input/ChannelProfileReader.h"
#include "input/ClassPropertiesReader.h"
#include "input/ReaderTestSupport.h"
#include "routing/ChannelXSect.h"

namespace {
// Without these classes the parser records errors of its own, which would upset the exact
// comparisons of r.Errors() below.
const std::string kClasses =
    ":SoilClasses\n SAND 0.8 0.1 0.1 0.0\n:EndSoilClasses\n:VegetationClasses\n V 1 1 1\n:EndVegetationClasses\n"
    ":LandUseClasses\n L 0\n:EndLandUseClasses\n:SoilProfiles\n P 1 SAND 1\n:EndSoilProfiles\n";

// True means that the file was read, not that it was free of errors; those are found in
// r.Errors().
bool ReadJDP(ReaderModel &r, const std::string &text) {
  Options.jdp_filename = r.File("model.jdp", kClasses + text);
  return ParseClassPropertiesFile(r.model, Options);
}

// Both points and zones must be whole lines ending in a line break, because the end words are
// appended directly behind them. The slope is text so that a case can pass "0".
std::string Survey(const std::string &points, const std::string &zones, const std::string &slope = "0.001") {
  return ":ChannelProfile C\n :Bedslope " + slope + "\n :SurveyPoints\n" + points + " :EndSurveyPoints\n"
         " :RoughnessZones\n" + zones + " :EndRoughnessZones\n:EndChannelProfile\n";
}
}  // namespace

// Point i takes the length-weighted n of the zones over its segment to
// point i + 1; the last point the n of the zone holding it.
TEST(ChannelProfileReaderTest, SurveyPointRoughness) {
  struct Case {
    const char *label;
    std::vector<double> x, zx, zn, expected;
  };
  // In the first case the segment from 10 to 20 is cut at 15, so point 1 gets 0.5 * 0.03 + 0.5 *
  // 0.05 = 0.04. A repeated x makes a segment of no length; there the zone ending at 10 is
  // expected to win, giving 0.03.
  const Case cases[] = {
      {"a zone boundary inside a segment", {0, 10, 20}, {0, 15}, {0.03, 0.05}, {0.03, 0.04, 0.05}},
      {"a zone starting at a point counts from that point on", {0, 10, 20}, {0, 10}, {0.03, 0.05},
       {0.03, 0.05, 0.05}},
      {"one zone", {0, 5, 7, 20}, {0}, {0.04}, {0.04, 0.04, 0.04, 0.04}},
      {"a first zone right of the first point", {0, 10, 20}, {5}, {0.03}, {0.03, 0.03, 0.03}},
      {"three zones over one segment", {0, 10}, {0, 2, 6}, {0.1, 0.2, 0.3}, {0.1 * 0.2 + 0.2 * 0.4 + 0.3 * 0.4, 0.3}},
      {"two points at one x take their zone's n", {0, 10, 10, 20}, {0, 10}, {0.03, 0.05}, {0.03, 0.03, 0.05, 0.05}},
      {"the last point beyond every zone start", {0, 10, 20, 30}, {0, 25}, {0.03, 0.06},
       {0.03, 0.03, 0.5 * 0.03 + 0.5 * 0.06, 0.06}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<double> n = SurveyPointRoughness(c.x, c.zx, c.zn);
    ASSERT_EQ(n.size(), c.expected.size());
    for (size_t i = 0; i < n.size(); i++) {
      // Dividing by the length of an empty segment would show up here.
      EXPECT_TRUE(std::isfinite(n[i]));
      EXPECT_NEAR(n[i], c.expected[i], 1e-12) << "point " << i;
    }
  }
}

TEST(ChannelProfileReaderTest, ProfilesAreRegisteredByName) {
  ReaderModel r;
  ASSERT_TRUE(ReadJDP(r, Survey(" 0 10\n 10 0\n 20 10\n", " 0 0.035\n") +
                             ":ChannelRatingCurves TABLE\n :Bedslope 0.002\n :StageRelationships\n"
                             "  0 0 10 0\n  1.0 10.0 12.0 5.0\n  2.0 25 14 15 19\n :EndStageRelationships\n"
                             ":EndChannelRatingCurves\n"));
  EXPECT_EQ(r.Errors(), std::vector<std::string>{});
  EXPECT_EQ(CChannelXSect::GetNumChannelXSects(), 2);
  // The profile is declared as C, so this lookup must ignore letter case.
  EXPECT_NE(CChannelXSect::StringToChannelXSect("c"), nullptr);
  ASSERT_NE(CChannelXSect::StringToChannelXSect("TABLE"), nullptr);
}

TEST(ChannelProfileReaderTest, TheLeftmostZoneRightOfThePointsWarns) {
  ReaderModel r;
  ASSERT_TRUE(ReadJDP(r, Survey(" 0 10\n 10 0\n 20 10\n", " 5 0.035\n")));
  const std::vector<std::string> w = r.Warnings();
  EXPECT_NE(std::find(w.begin(), w.end(),
                      ":ChannelProfile command: leftmost mannings zone to right of leftmost survey point"),
            w.end());
}

TEST(ChannelProfileReaderDeathTest, BadProfilesStop) {
  struct Case {
    const char *label;
    std::string text;
    const char *message;
  };
  std::string many;
  // One point more than the 50 a profile may hold.
  for (int i = 0; i < 51; i++) { many += " " + std::to_string(i) + " 1\n"; }
  // In the last case the bare command opens no profile, so its rows are read as commands and the
  // run stops at the word 0.
  const Case cases[] = {
      {"one survey point", Survey(" 0 10\n", " 0 0.03\n"),
       "ParseClassPropertiesFile: :ChannelProfile C needs at least 2 survey points and 1 roughness zone"},
      {"no roughness zone", ":ChannelProfile C\n :Bedslope 0.01\n :SurveyPoints\n 0 1\n 1 0\n :EndSurveyPoints\n"
                            ":EndChannelProfile\n",
       "ParseClassPropertiesFile: :ChannelProfile C needs at least 2 survey points and 1 roughness zone"},
      {"51 survey points", Survey(many, " 0 0.03\n"),
       "ParseClassPropertiesFile: a channel profile holds at most 50 survey points"},
      {"no bedslope", Survey(" 0 10\n 10 0\n", " 0 0.03\n", "0"),
       "CChannelXSect Constructor: channel profile bedslope must be greater than zero"},
      {"a profile without its name", ":ChannelProfile\n :Bedslope 0.01\n :SurveyPoints\n 0 1\n",
       "Unrecognized command in .jdp file:\n   0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ReaderModel r;
    EXPECT_READER_STOPS(r, ReadJDP(r, c.text), c.message);
  }
}

TEST(ChannelProfileReaderTest, EndOfFileEndsTheProfile) {
  struct Case {
    const char *text;
    const char *message;
  };
  // The innermost open block alone reports the end: in the second case :SurveyPoints does, and
  // :ChannelProfile adds no error.
  const Case cases[] = {
      {":ChannelProfile C\n :Bedslope 0.01\n :SurveyPoints\n 0 1\n 1 0\n :EndSurveyPoints\n :RoughnessZones\n 0 0.03\n"
       " :EndRoughnessZones\n",
       ":ChannelProfile: end of file before :EndChannelProfile"},
      {":ChannelProfile C\n :Bedslope 0.01\n :RoughnessZones\n 0 0.03\n :EndRoughnessZones\n :SurveyPoints\n 0 1\n"
       " 1 0\n",
       ":SurveyPoints: end of file before :EndSurveyPoints"},
      {":ChannelRatingCurves T\n :Bedslope 0.01\n :StageRelationships\n 0 0 1 0\n 1 1 2 1\n",
       ":StageRelationships: end of file before :EndStageRelationships"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    ReaderModel r;
    ASSERT_TRUE(ReadJDP(r, c.text));
    EXPECT_EQ(r.Errors(), std::vector<std::string>{c.message});
  }
}
