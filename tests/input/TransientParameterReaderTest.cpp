/*
 * Feeds the class properties reader one :TransientParameter block at a time and checks the
 * parameter that lands in the model, or the message with which the reader stops. The class tables
 * and the time series are the same in each read, so the outcome depends on the command line
 * between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forcing/TimeSeries.h"
#include "input/ClassPropertiesReader.h"
#include "input/ReaderTestSupport.h"
#include "model/Model.h"
#include "properties/TransientParam.h"

namespace {
const std::string kClasses =
    ":SoilClasses\n SAND 0.8 0.1 0.1 0.0\n:EndSoilClasses\n:VegetationClasses\n V 1 1 1\n:EndVegetationClasses\n"
    ":LandUseClasses\n FOREST 0\n:EndLandUseClasses\n:SoilProfiles\n P 1 SAND 1\n:EndSoilProfiles\n";

// Body of the block without its command line, which the tests put in front. The 3 in its header is
// the number of values that follow.
const std::string kSeries = " 2001-01-01 00:00:00 1.0 3\n 1 2 3\n:EndTransientParameter\n";

bool ReadJDP(ReaderModel &r, const std::string &text) {
  Options.jdp_filename = r.File("model.jdp", kClasses + text);
  return ParseClassPropertiesFile(r.model, Options);
}
}  // namespace

TEST(TransientParameterReaderTest, ParametersOfClassesAndGlobals) {
  struct Case {
    const char *line;
    class_type owner;
    const char *class_name;
    const char *series_name;
  };
  // The series name joins parameter, owner word and class name with underscores. A word after
  // GLOBALS goes into that name but leaves the class empty.
  const Case cases[] = {
      {":TransientParameter MELT_FACTOR LANDUSE FOREST", CLASS_LANDUSE, "FOREST", "MELT_FACTOR_LANDUSE_FOREST"},
      {":TransientParameter RAINSNOW_TEMP GLOBALS", CLASS_GLOBAL, "", "RAINSNOW_TEMP_GLOBALS_"},
      {":TransientParameter RAINSNOW_TEMP GLOBALS ignored", CLASS_GLOBAL, "", "RAINSNOW_TEMP_GLOBALS_ignored"},
      {":TransientParameter POROSITY SOIL", CLASS_SOIL, "", "POROSITY_SOIL_"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    ReaderModel r;
    ASSERT_TRUE(ReadJDP(r, std::string(c.line) + "\n" + kSeries));
    ASSERT_EQ(r.model->GetNumTransientParams(), 1);
    const CTransientParam *tp = r.model->GetTransientParam(0);
    EXPECT_EQ(tp->GetParameterClassType(), c.owner);
    EXPECT_EQ(tp->GetParameterClass(), c.class_name);
    EXPECT_EQ(tp->GetTimeSeries()->GetName(), c.series_name);
    EXPECT_EQ(tp->GetTimeSeries()->GetNumValues(), 3);
  }
}

TEST(TransientParameterReaderDeathTest, TheOwnerWordIsExact) {
  ReaderModel r;
  EXPECT_READER_STOPS(r, ReadJDP(r, ":TransientParameter MELT_FACTOR LandUse FOREST\n" + kSeries),
                      "ParsePropertyFile: invalid parameter class in :TransientParameter command");
}

// The short command does not take its block with it: the reader goes on to the series header and
// stops at 2001-01-01 as an unknown command.
TEST(TransientParameterReaderDeathTest, AShortLineIsReportedAndItsBlockReadAsCommands) {
  ReaderModel r;
  EXPECT_READER_STOPS(r, ReadJDP(r, ":TransientParameter MELT_FACTOR\n" + kSeries),
                      "Unrecognized command in .jdp file:\n   2001-01-01");
}
