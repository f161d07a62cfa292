/*
 * Checks channel cross-sections built in two ways, from a surveyed profile and from a ready rating
 * table, against hydraulics worked out by hand. Surveyed sections are queried by water level and
 * through the rating curve generated from them, while table sections test interpolation,
 * extrapolation and clamping. Constructing a section also enters it in a static registry, so the
 * tests create sections with new, do not delete them, and leave the fixture to clear the registry.
 * Input that cannot give a usable curve must stop with an exact message, which is compared word
 * for word.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "routing/ChannelXSect.h"
#include "support/TestEnvironment.h"

namespace {

class ChannelXSectTest : public ::testing::Test {
 protected:
  ScopedOutputDir dir;
  // The registry is static and outlives a test, so it is emptied here. Otherwise the sections of
  // one test would be counted and found by the next.
  void TearDown() override { CChannelXSect::DestroyAllChannelXSections(); }
};

// One survey point per index: position, bed elevation and roughness. The three vectors must be
// equally long, because FromSurvey takes the count from x alone.
struct Survey {
  std::vector<double> x, z, n;
};

// The caller gets a pointer to a section that the registry destroys, so it must not be deleted or
// used after DestroyAllChannelXSections.
CChannelXSect *FromSurvey(const std::string &tag, const Survey &s, double slope) {
  return new CChannelXSect(tag, static_cast<int>(s.x.size()), s.x.data(), s.z.data(), s.n.data(), slope);
}

// Manning's formula for one wet region, written out.
double Manning(double area, double perimeter, double n, double slope) {
  // The cube root of the squared hydraulic radius is its power 2/3. The perimeter must be above
  // zero, and an area of zero then gives a flow of zero.
  return std::sqrt(slope) * area * std::cbrt((area / perimeter) * (area / perimeter)) / n;
}

TEST_F(ChannelXSectTest, SurveyedSectionsByLevel) {
  const double S = 0.0004, n = 0.035;
  // Repeated x values make vertical walls: they add no width or area, only wet perimeter. At a
  // level of 0.3 that gives 10 + 2 * 0.3 = 10.6.
  const Survey rectangle{{0, 0, 10, 10}, {1, 0, 0, 1}, {n, n, n, n}};
  const Survey vee{{0, 1, 2}, {1, 0, 1}, {n, n, n}};
  const CChannelXSect *pRect = FromSurvey("RECT", rectangle, S);
  const CChannelXSect *pVee = FromSurvey("VEE", vee, S);
  struct Case {
    const CChannelXSect *channel;
    double h, area, width, perimeter, flow;
    const char *label;
  };
  const double hv = 0.5;  // each half of the V: width 0.5, area 0.125, perimeter sqrt(0.5)
  const Case cases[] = {
      {pRect, 0.3, 3.0, 10.0, 10.6, Manning(3.0, 10.6, n, S), "rectangle: the walls add their wet height"},
      {pRect, 1.0, 10.0, 10.0, 12.0, Manning(10.0, 12.0, n, S), "rectangle brim full"},
      {pRect, 0.0, 0.0, 0.0, 0.0, 0.0, "rectangle at its bed"},
      {pVee, hv, 0.25, 1.0, 2.0 * std::sqrt(0.5), 2.0 * Manning(0.125, std::sqrt(0.5), n, S),
       "V half full: two partly wet panels, no end walls"},
      {pVee, 1.0, 1.0, 2.0, 2.0 * std::sqrt(2.0), 2.0 * Manning(0.5, std::sqrt(2.0), n, S), "V brim full"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Both beds lie at elevation 0, so the level passed in equals the depth of water.
    const channel_props p = c.channel->GetPropsFromProfile(c.h);
    EXPECT_NEAR(p.area, c.area, 1e-12);
    EXPECT_NEAR(p.top_width, c.width, 1e-12);
    EXPECT_NEAR(p.perimeter, c.perimeter, 1e-12);
    // The tolerance grows with the flow but keeps a floor of 1e-12, so the case with zero flow can
    // still be compared.
    EXPECT_NEAR(p.flow, c.flow, 1e-12 * (1.0 + c.flow));
  }
}

TEST_F(ChannelXSectTest, SurveyRatingCurveSpansTheBanksInTwentyLevels) {
  const double S = 0.001, n = 0.03;
  const CChannelXSect *pRect = FromSurvey("RECT", {{0, 0, 10, 10}, {101.5, 100, 100, 101.5}, {n, n, n, n}}, S);
  // The 19 intervals written out below hold only for twenty levels, so a different count ends the
  // test here.
  ASSERT_EQ(pRect->GetNumRatingPoints(), NUM_SURVEY_RATING_POINTS);
  // The rating is linear between its levels; at a level it is exact.
  const double dh = 1.5 / 19.0;
  // Depth 7 * 1.5 / 19 is about 0.553 m, giving an area of 5.53 m2. Flows between levels would
  // miss Manning's formula, since the curve is interpolated there.
  for (int d : {0, 1, 7, 19}) {
    SCOPED_TRACE(d);
    const double depth = d * dh;
    const double Q = Manning(10.0 * depth, 10.0 + 2.0 * depth, n, S);
    if (d > 0) {
      EXPECT_NEAR(pRect->GetStageElev(Q), 100.0 + depth, 1e-9);
      EXPECT_NEAR(pRect->GetArea(Q), 10.0 * depth, 1e-9);
      EXPECT_NEAR(pRect->GetDepth(Q), depth, 1e-9) << "measured from the lowest bed point";
    }
    // The width jumps from 0 at the dry bed to the full 10 m at the next level, because the bed is
    // flat.
    EXPECT_NEAR(pRect->GetTopWidth(Q), d == 0 ? 0.0 : 10.0, 1e-9);
  }
  // At the full depth of 1.5 m the area is 10 * 1.5 = 15 and the perimeter 10 + 2 * 1.5 = 13.
  const double Qtop = Manning(15.0, 13.0, n, S);
  EXPECT_NEAR(pRect->GetStageElev(Qtop), 101.5, 1e-9) << "the last level is the highest point";
}

TEST_F(ChannelXSectTest, RatingTableLookUps) {
  const double Q[3] = {0.0, 10.0, 30.0}, stage[3] = {2.0, 3.0, 4.0}, width[3] = {5.0, 6.0, 8.0},
               area[3] = {0.0, 5.0, 15.0}, perim[3] = {5.0, 7.0, 10.0};
  const CChannelXSect *p = new CChannelXSect("Main", 3, Q, stage, width, area, perim, 0.002);
  struct Case {
    double Q, stage, width, area, celerity;
    const char *label;
  };
  // The celerity is the slope dQ/dA of an interval: 10/5 and 20/10 both give 2. A flow of 50 lies
  // two interval lengths above the row at 10, so the stage is 3 + 2 * 1 = 5, the width 6 + 2 * 2 =
  // 10 and the area 5 + 2 * 10 = 25.
  const Case cases[] = {
      {5.0, 2.5, 5.5, 2.5, 2.0, "inside the first interval"},
      {10.0, 3.0, 6.0, 5.0, 2.0, "on a row: the lower interval"},
      {20.0, 3.5, 7.0, 10.0, 2.0, "second interval"},
      {50.0, 5.0, 10.0, 25.0, 2.0, "above the table: extrapolated from the last interval"},
      {-1.0, 2.0, 5.0, 0.0, 0.0, "a negative flow: the first row and no celerity"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_DOUBLE_EQ(p->GetStageElev(c.Q), c.stage);
    EXPECT_DOUBLE_EQ(p->GetTopWidth(c.Q), c.width);
    EXPECT_DOUBLE_EQ(p->GetArea(c.Q), c.area);
    EXPECT_DOUBLE_EQ(p->GetCelerity(c.Q), c.celerity);
  }
  // No bed elevations: the depth is measured from the first rating stage.
  EXPECT_DOUBLE_EQ(p->GetDepth(20.0), 1.5);
  // Diffusivity is Q / (2 * depth * slope), here 20 / 0.006 or about 3333 m2/s.
  EXPECT_DOUBLE_EQ(p->GetDiffusivity(20.0), 20.0 / (2.0 * 1.5 * 0.002));
}

TEST_F(ChannelXSectTest, RegistryFindsTagsWhateverTheirCase) {
  const double Q[2] = {0, 1}, s[2] = {0, 1}, w[2] = {1, 1}, a[2] = {0, 1}, pm[2] = {1, 3};
  CChannelXSect *pMain = new CChannelXSect("Main", 2, Q, s, w, a, pm, 0.01);
  CChannelXSect *pSide = new CChannelXSect("side", 2, Q, s, w, a, pm, 0.01);
  EXPECT_EQ(CChannelXSect::GetNumChannelXSects(), 2);
  EXPECT_EQ(CChannelXSect::StringToChannelXSect("MAIN"), pMain);
  EXPECT_EQ(CChannelXSect::StringToChannelXSect("Side"), pSide);
  EXPECT_EQ(CChannelXSect::StringToChannelXSect("none"), nullptr);
  EXPECT_EQ(CChannelXSect::StringToChannelXSect("1"), nullptr) << "tags only, no numbers";
  // Both pointers dangle from here on. TearDown repeats the call, so clearing an empty registry
  // has to work too.
  CChannelXSect::DestroyAllChannelXSections();
  EXPECT_EQ(CChannelXSect::GetNumChannelXSects(), 0);
  EXPECT_EQ(CChannelXSect::StringToChannelXSect("MAIN"), nullptr);
}

TEST_F(ChannelXSectTest, ProfilesThatCannotCarryWaterStop) {
  const double n = 0.03;
  const double Q[2] = {0, 1}, s[2] = {0, 1}, w[2] = {1, 1}, a[2] = {0, 1}, pm[2] = {1, 3};
  const double Qflat[2] = {1, 1}, aflat[2] = {1, 1};
  const std::string unusable =
      "its areas must rise with the water level, its flows change and its top widths not fall, and every value "
      "must be a finite number (the survey must hold water below its highest point)";
  struct Case {
    // Construction is wrapped in a function so that filling the table builds nothing. The
    // constructor runs, and stops, only inside the check.
    std::function<void()> make;
    std::string message;
    const char *label;
  };
  // The order of the constructor's checks decides which message appears, so a profile should break
  // one rule only. DRY has a zero-width wall from 0 to 5 and a bank lying at the highest level, so
  // no panel holds water. SMOOTH passes the check for positive roughness, but dividing by 1e-320
  // overflows.
  const Case cases[] = {
      {[&] { FromSurvey("S", {{0, 5, 10}, {1, 0, 1}, {n, -0.01, n}}, 0.001); },
       "CChannelXSect::Constructor: invalid mannings n", "negative roughness"},
      {[&] { FromSurvey("S", {{0, 5, 10}, {1, 0, 1}, {n, 0.0, n}}, 0.001); },
       "CChannelXSect::Constructor: invalid mannings n", "zero roughness would divide by zero"},
      {[&] { FromSurvey("S", {{0, 5, 10}, {1, 0, 1}, {n, n, n}}, 0.0); },
       "CChannelXSect Constructor: channel profile bedslope must be greater than zero", "survey on a flat bed"},
      {[&] { new CChannelXSect("T", 2, Q, s, w, a, pm, -0.1); },
       "CChannelXSect Constructor: channel profile bedslope must be greater than zero", "table on a bed rising"},
      {[&] { FromSurvey("S", {{0, 5, 10}, {2, 2, 2}, {n, n, n}}, 0.001); },
       "CChannelXSect::GenerateRatingCurvesFromProfile: profile survey points all have same elevation",
       "survey points at one level"},
      {[&] { FromSurvey("S", {{}, {}, {}}, 0.001); }, "GenerateRatingCurvesFromProfile: bad profile array",
       "no survey points"},
      {[&] { FromSurvey("WALL", {{3, 3, 3}, {1, 0, 1}, {n, n, n}}, 0.001); },
       "CChannelXSect::Constructor: channel profile WALL has no survey panel of positive width",
       "every point at one x"},
      {[&] { FromSurvey("DRY", {{0, 0, 10}, {0, 5, 5}, {n, n, n}}, 0.001); },
       "CChannelXSect::Constructor: the rating curve of channel profile DRY is not usable: " + unusable,
       "panels that never get wet: a wall and a bank at the top"},
      {[&] { FromSurvey("SMOOTH", {{0, 5, 10}, {1, 0, 1}, {n, 1e-320, n}}, 0.001); },
       "CChannelXSect::Constructor: the rating curve of channel profile SMOOTH is not usable: " + unusable,
       "a roughness so small that the flows are infinite"},
      {[&] { new CChannelXSect("ONE", 1, Q, s, w, a, pm, 0.01); },
       "CChannelXSect::Constructor: the rating table of channel profile ONE must have at least 2 rows",
       "a rating table of one row"},
      {[&] { new CChannelXSect("FQ", 2, Qflat, s, w, a, pm, 0.01); },
       "CChannelXSect::Constructor: flows and areas of the rating table of channel profile FQ must increase "
       "from row to row",
       "flat flows would divide the look-up by zero"},
      {[&] { new CChannelXSect("FA", 2, Q, s, w, aflat, pm, 0.01); },
       "CChannelXSect::Constructor: flows and areas of the rating table of channel profile FA must increase "
       "from row to row",
       "flat areas would divide the celerity by zero"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_STOPS_WITH(dir, c.make(), c.message);
  }
  // One sloping panel and a wall at its low end: the wall wets only at the top
  // level, where the flow falls. The curve still changes everywhere: it passes.
  const CChannelXSect *walled = FromSurvey("WALLED", {{0, 1}, {1, 0}, {n, n}}, 0.001);
  // From level 18/19 to 1 the area grows only from about 0.449 to 0.5, while the wall lifts the
  // perimeter from about 1.34 to 2.41. The smaller hydraulic radius outweighs the added area.
  EXPECT_LT(walled->GetPropsFromProfile(1.0).flow, walled->GetPropsFromProfile(18.0 / 19.0).flow);
  const CChannelXSect *p = new CChannelXSect("OK", 2, Q, s, w, a, pm, 0.01);
  // At zero flow this table also has zero depth, so the formula would be 0/0.
  EXPECT_STOPS_WITH(dir, p->GetDiffusivity(0.0), "CChannelXSect::Invalid channel flowrate");
}

}  // namespace
