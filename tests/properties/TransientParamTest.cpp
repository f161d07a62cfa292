/*
 * Tests a transient parameter, which ties a time series to one named property of a soil,
 * vegetation, land use or terrain class, or of the global parameters. The constructor just keeps
 * what it is given; Initialize then resamples the series to the model steps and stops the run if
 * the series, the class or the parameter name is unusable. Classes are looked up in static
 * registries, so they must exist before Initialize is called, and the fixture creates and destroys
 * them around each test. A parameter owns its series and deletes it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forcing/TimeSeries.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/ParameterMarkers.h"
#include "properties/SoilClass.h"
#include "properties/TerrainClass.h"
#include "properties/TransientParam.h"
#include "properties/VegetationClass.h"
#include "support/TestEnvironment.h"

namespace {

// Kept outside the class because it is read after the series is gone. SetUp sets it back to 0, so
// each test counts its own deletions.
int g_series_destroyed = 0;

// A daily series that counts its destruction.
class CountedSeries : public CTimeSeries {
 public:
  // The 1.0 is the spacing in days, so value i belongs to day start_day + i.
  CountedSeries(double start_day, int start_year, const std::vector<double> &vals)
      : CTimeSeries("TRANSIENT", "", "", start_day, start_year, 1.0, vals, true) {}
  // The base destructor is virtual, so a deletion through a plain CTimeSeries pointer is counted
  // too.
  ~CountedSeries() override { g_series_destroyed++; }
};

// A model of 5 daily steps from day 10 of 2001; one class of every kind, two
// soil classes; every registry is emptied after each test.
class TransientParamTest : public ::testing::Test {
 protected:
  // The run covers days 10 up to 15. The constructors register the classes, and their order fixes
  // the numbers that the cases use: SAND is soil class 1 and Clay is 2.
  void SetUp() override {
    opts.julian_start_day = 10.0;
    opts.julian_start_year = 2001;
    opts.duration = 5.0;
    opts.timestep = 1.0;
    new CSoilClass("SAND");
    new CSoilClass("Clay");
    new CVegetationClass("FOREST");
    new CLandUseClass("URBAN");
    new CTerrainClass("HILLY");
    g_series_destroyed = 0;
  }
  void TearDown() override {
    CSoilClass::DestroyAllSoilClasses();
    CVegetationClass::DestroyAllVegClasses();
    CLandUseClass::DestroyAllLUClasses();
    CTerrainClass::DestroyAllTerrainClasses();
  }

  // Daily values 1, 2, 3, ... from the model start, covering the run.
  static CTimeSeries *CoveringSeries() { return new CountedSeries(10.0, 2001, {1, 2, 3, 4, 5}); }

  ScopedOutputDir dir;
  optStruct opts;
};

using TransientParamDeathTest = TransientParamTest;

TEST_F(TransientParamTest, ConstructionKeepsItsFields) {
  // Not deleted here: the parameter takes the series over and deletes it at the end of the test.
  CTimeSeries *pTS = CoveringSeries();
  CTransientParam soil(pTS, "POROSITY", CLASS_SOIL, "sand");
  EXPECT_EQ(soil.GetTimeSeries(), pTS);
  EXPECT_EQ(soil.GetParameterName(), "POROSITY");
  // The class name is kept as written; it is not matched with SAND until Initialize.
  EXPECT_EQ(soil.GetParameterClass(), "sand");
  EXPECT_EQ(soil.GetParameterClassType(), CLASS_SOIL);

  // A global parameter has no class, whatever the constructor was given.
  CTransientParam global(CoveringSeries(), "SNOW_SWI", CLASS_GLOBAL, "SAND");
  EXPECT_EQ(global.GetParameterClass(), "");
  EXPECT_EQ(global.GetParameterClassType(), CLASS_GLOBAL);
}

TEST_F(TransientParamTest, DestructionDeletesTheSeries) {
  { CTransientParam p(CoveringSeries(), "POROSITY", CLASS_SOIL, "SAND"); }
  // The inner braces end the life of p, so its destructor has run before the count is read.
  EXPECT_EQ(g_series_destroyed, 1);
  { CTransientParam p(nullptr, "POROSITY", CLASS_SOIL, "SAND"); }
  // Still 1: a parameter without a series must be destructible, and nothing is deleted for it.
  EXPECT_EQ(g_series_destroyed, 1);
}

// The class is found by tag in any letter case or by number, and the series
// is resampled to one value per model step.
TEST_F(TransientParamTest, InitializePasses) {
  struct Case {
    const char *param;
    class_type type;
    const char *class_name;
    const char *label;
  };
  // The cases reach each class type through different spellings of tag, number and key. For the
  // global type the class name is ignored, so even one that does not exist passes.
  const Case cases[] = {
      {"POROSITY", CLASS_SOIL, "sand", "soil tag in another case"},
      {"hydraul_cond", CLASS_SOIL, "2", "soil class by number, key in lower case"},
      {"MAX_HEIGHT", CLASS_VEGETATION, "forest", "vegetation"},
      {"TFRAIN", CLASS_VEGETATION, "1", "a key the vegetation setter takes but its getter refuses"},
      {"FOREST_COVERAGE", CLASS_LANDUSE, "Urban", "land use"},
      {"LAMBDA", CLASS_TERRAIN, "HILLY", "terrain"},
      {"SNOW_SWI", CLASS_GLOBAL, "NO_SUCH_CLASS", "global: no class look-up"},
      {"UBC_SW_N_CORR", CLASS_GLOBAL, "", "global monthly key"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    CTransientParam p(CoveringSeries(), c.param, c.type, c.class_name);
    p.Initialize(opts);
    const CTimeSeries *pTS = p.GetTimeSeries();
    // A run of 5 days in steps of 1 day gives 5 values. This must hold before the loop reads them,
    // hence an assertion that ends the test.
    ASSERT_EQ(pTS->GetNumSampledValues(), 5);
    for (int n = 0; n < 5; n++) {
      EXPECT_EQ(pTS->GetSampledValue(n), n + 1.0);
    }
    // The counts are not cleared between cases, which works because each case must leave both at
    // 0.
    EXPECT_EQ(GetNumRecordedWarnings(), 0);
    EXPECT_EQ(GetNumRecordedErrors(), 0);
  }
}

// A series that starts earlier than the model is aligned to the model start.
TEST_F(TransientParamTest, SeriesStartingBeforeTheModelIsAligned) {
  // The seven values cover days 8 to 14. The model starts two days in, so step 0 must get 30 and
  // step 4 must get 70.
  CTransientParam p(new CountedSeries(8.0, 2001, {10, 20, 30, 40, 50, 60, 70}), "POROSITY", CLASS_SOIL,
                    "SAND");
  p.Initialize(opts);
  for (int n = 0; n < 5; n++) {
    EXPECT_EQ(p.GetTimeSeries()->GetSampledValue(n), 30.0 + 10.0 * n);
  }
}

TEST_F(TransientParamDeathTest, UnknownClassStops) {
  struct Case {
    const char *param;
    class_type type;
    const char *class_name;
    const char *message;
  };
  // Two soil classes exist, so "3" is the first number out of range, while "2" passes in the test
  // above.
  const Case cases[] = {
      {"POROSITY", CLASS_SOIL, "LOAM", "CTransientParam::Initialize: invalid soil class name: LOAM"},
      {"POROSITY", CLASS_SOIL, "3", "CTransientParam::Initialize: invalid soil class name: 3"},
      {"MAX_HEIGHT", CLASS_VEGETATION, "grass",
       "CTransientParam::Initialize: invalid vegetation class name: grass"},
      {"FOREST_COVERAGE", CLASS_LANDUSE, "RURAL",
       "CTransientParam::Initialize: invalid land use/land type class name: RURAL"},
      {"LAMBDA", CLASS_TERRAIN, "", "CTransientParam::Initialize: invalid terrain class name: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    CTransientParam p(CoveringSeries(), c.param, c.type, c.class_name);
    // A death test runs the statement in a child process, so p stays uninitialised in this one and
    // is deleted with its series at the end of the pass.
    EXPECT_STOPS_WITH(dir, p.Initialize(opts), c.message);
  }
}

// A name the owner does not know stops the run once, at initialisation, with
// the owner's own message, instead of a warning at every step.
TEST_F(TransientParamDeathTest, UnknownParameterNameStops) {
  struct Case {
    const char *param;
    class_type type;
    const char *class_name;
    const char *message;
  };
  // The messages give the name in capitals however it was typed, as porosityx and snow_swix show.
  // MAX_HEIGHTX is one letter longer than a valid key and FOREST_COVER is shorter than
  // FOREST_COVERAGE, so a match on part of a name would be caught.
  const Case cases[] = {
      {"porosityx", CLASS_SOIL, "SAND",
       "CSoilClass::GetSoilProperty: Unrecognized/invalid soil parameter name (POROSITYX) in .jdp file: "
       "POROSITYX"},
      {"RETARDATION", CLASS_SOIL, "SAND",
       "CSoilClass::GetSoilProperty: Unrecognized/invalid soil parameter name (RETARDATION) in .jdp file: "
       "RETARDATION"},
      {"MAX_HEIGHTX", CLASS_VEGETATION, "FOREST",
       "CVegetationClass::GetVegetationProperty: Unrecognized/invalid vegetation parameter name: "
       "MAX_HEIGHTX"},
      {"FOREST_COVER", CLASS_LANDUSE, "URBAN",
       "CLandUseClass::GetSurfaceProperty: Unrecognized/invalid LU/LT parameter name in .jdp file: "
       "FOREST_COVER"},
      {"LAMBDAX", CLASS_TERRAIN, "HILLY",
       "CTerrainClass::GetTerrainProperty: Unrecognized/invalid terrain parameter name in .jdp file: "
       "LAMBDAX"},
      {"snow_swix", CLASS_GLOBAL, "",
       "CGlobalParams::GetParameter: Unrecognized/invalid global parameter name in .jdp file: SNOW_SWIX"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    CTransientParam p(CoveringSeries(), c.param, c.type, c.class_name);
    EXPECT_STOPS_WITH(dir, p.Initialize(opts), c.message);
  }
}

// Coverage is checked first, even when the class exists.
TEST_F(TransientParamDeathTest, SeriesNotCoveringTheRunStops) {
  struct Case {
    double start_day;
    std::vector<double> values;
    const char *class_name;
    const char *message;
    const char *label;
  };
  // Each series misses the run, days 10 up to 15, in its own way. Six values from day 11 reach
  // past the end but start late; four from day 10 end at day 14; three from day 0 end at day 3.
  // The last case also names a class that does not exist and must still report the coverage.
  const Case cases[] = {
      {11.0,
       {1, 2, 3, 4, 5, 6},
       "SAND",
       "CTimeSeries::Initialize: time series forcing data not available at beginning of model simulation",
       "starts a day after the model"},
      {10.0,
       {1, 2, 3, 4},
       "SAND",
       "CTimeSeries::Initialize: time series forcing data not available at end of model simulation",
       "ends a day before the model"},
      {0.0,
       {1, 2, 3},
       "SAND",
       "CTimeSeries::Initialize: time series forcing data not available for entire model simulation duration",
       "ends before the model starts"},
      {10.0,
       {1, 2, 3, 4},
       "LOAM",
       "CTimeSeries::Initialize: time series forcing data not available at end of model simulation",
       "coverage before the class check"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    CTransientParam p(new CountedSeries(c.start_day, 2001, c.values), "POROSITY", CLASS_SOIL, c.class_name);
    // The message goes on with the periods of the series, so just the exit code is checked here
    // and the start of the text below.
    EXPECT_EXIT(p.Initialize(opts), ::testing::ExitedWithCode(1), "");
    // The periods follow; the series' own tests check them.
    const std::string stop = LastLine(dir.ErrorsFilePath());
    // Searching backwards from position 0 can match nowhere but at the start, so a result of 0
    // means that the line begins with this text.
    EXPECT_EQ(stop.rfind(std::string("ERROR : ") + c.message + ": series ", 0), 0u) << stop;
  }
}

TEST_F(TransientParamDeathTest, MissingSeriesStops) {
  // The constructor accepts a null series; Initialize has to refuse it before using it. SAND and
  // POROSITY are both valid, so the missing series is the one reason to stop.
  CTransientParam p(nullptr, "POROSITY", CLASS_SOIL, "SAND");
  EXPECT_STOPS_WITH(dir, p.Initialize(opts),
                    "CTransientParam::Initialize: no time series given for parameter POROSITY");
}

}  // namespace
