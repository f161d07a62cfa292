// Custom outputs as defined: file names, units, buffers, the csv and tb0
// headers, and the definitions that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/HRUGroup.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "output/DiagnosticsTestModel.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "transport/Advection.h"
#include "transport/TransportModel.h"

namespace {

// HRUs 1 (1 km2) and 2 (3 km2) in sub-basin 5, HRU 3 in sub-basin 7;
// groups "Valley" (HRU 2) and "All".
CModel *ThreeHRUs(ModelBuilder &b) {
  // The aggregations get 3 columns by HRU, 2 by sub-basin, 2 by group, 1 for the watershed and 1
  // for the members of Valley. The sub-basin numbers 5 and 7 differ from their positions, so a
  // header that printed positions would be caught. Valley is group index 0, the index the tests
  // pass for BY_HRU_IN_GROUP.
  b.SoilLayers(1).StateVariable(SNOW).SubBasin(5, 7).SubBasin(7, -1);
  b.HRU(1, 5, 1.0).HRU(2, 5, 3.0).HRU(3, 7, 2.0);
  b.HRUGroup("Valley", {2}).HRUGroup("All", {1, 2, 3}).Gauge("G").Forcing(PRECIP, 0.0);
  return b.Build();
}

// Initialising comes first because it gives the file its name and counts the columns. Closing
// comes before reading, so that the whole header has reached the file.
std::vector<std::string> HeaderOf(CCustomOutput &co) {
  co.InitializeCustomOutput(Options);
  co.WriteFileHeader(Options);
  co.CloseFiles();
  return ReadLines(co.GetFileName());
}

class CustomOutputTest : public ::testing::Test {
 protected:
  // Declared before the builder and so destroyed after it.
  ScopedOutputDir dir;
  ModelBuilder b;
};

// A name is the output directory, the run name with an underscore if there is one, then variable,
// period, statistic and space, and the extension of the format. A name given by the user replaces
// only the part from the variable on and keeps its own ending, so snow.txt stays .txt in tb0
// format and mine gets no extension at all. The csv ending also serves OUTPUT_NONE.
TEST_F(CustomOutputTest, FileNames) {
  CModel *m = ThreeHRUs(b);
  struct Case {
    const char *variable;
    agg_stat stat;
    time_agg period;
    spatial_agg space;
    const char *given, *output_dir, *run_name;
    out_format format;
    const char *expected;
  };
  const Case cases[] = {
      {"SNOW", AVERAGE, DAILY, BY_HRU, "", "", "", OUTPUT_STANDARD, "SNOW_Daily_Average_ByHRU.csv"},
      {"SNOW", AVERAGE, DAILY, BY_HRU, "", "", "", OUTPUT_ENSIM, "SNOW_Daily_Average_ByHRU.tb0"},
      {"SNOW", AVERAGE, DAILY, BY_HRU, "", "", "", OUTPUT_NONE, "SNOW_Daily_Average_ByHRU.csv"},
      {"PRECIP", MAXIMUM, MONTHLY, ENTIRE_WATERSHED, "", "out/", "r1", OUTPUT_STANDARD,
       "out/r1_PRECIP_Monthly_Maximum_ByWatershed.csv"},
      {"SOIL[0]", AGG_95CI, YEARLY, BY_BASIN, "", "", "", OUTPUT_STANDARD, "SOIL[0]_Yearly_95%_BySubbasin.csv"},
      {"SOIL[0]", QUARTILES, CONTINUOUS, BY_HRU_GROUP, "", "", "", OUTPUT_STANDARD, "SOIL[0]_Continuous_Quartiles_ByHRUGroup.csv"},
      {"TEMP_AVE", MINIMUM, DAILY, BY_HRU_IN_GROUP, "", "", "", OUTPUT_STANDARD, "TEMP_AVE_Daily_Minimum_ByHRU.csv"},
      {"SNOW", MEDIAN, YEARLY, BY_HRU, "", "", "r2", OUTPUT_STANDARD, "r2_SNOW_Yearly_Median_ByHRU.csv"},
      {"SNOW", RANGE, MONTHLY, BY_HRU, "", "a/b/", "", OUTPUT_STANDARD, "a/b/SNOW_Monthly_Range_ByHRU.csv"},
      {"SNOW", HISTOGRAM, DAILY, BY_HRU, "", "", "", OUTPUT_STANDARD, "SNOW_Daily_Histogram_ByHRU.csv"},
      {"SNOW", AVERAGE, DAILY, BY_HRU, "snow.txt", "out/", "r1", OUTPUT_ENSIM, "out/r1_snow.txt"},
      {"SNOW", AVERAGE, DAILY, BY_HRU, "mine", "", "", OUTPUT_STANDARD, "mine"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    // These directories are never created, which does no harm: the test only initialises the
    // outputs, and a file is opened no earlier than its header.
    Options.output_dir = c.output_dir;
    Options.run_name = c.run_name;
    Options.output_format = c.format;
    // BY_HRU_IN_GROUP needs a real group index and takes 0, the group Valley. The other
    // aggregations use no group and get -1.
    CCustomOutput *pCO = Define(*m, c.variable, c.stat, c.period, c.space, c.given, c.space == BY_HRU_IN_GROUP ? 0 : -1);
    EXPECT_EQ(pCO->GetFileName(), "") << "named when initialised";
    pCO->InitializeCustomOutput(Options);
    EXPECT_EQ(pCO->GetFileName(), c.expected);
  }
}

TEST_F(CustomOutputTest, NameAndFormatFollowTheOptionsAsFinallyRead) {
  CModel *m = ThreeHRUs(b);
  CCustomOutput *pCO = Define(*m, "SNOW", AVERAGE, DAILY, BY_HRU);
  // Read after the command: a run name and the tb0 format.
  Options.run_name = "late";
  Options.output_format = OUTPUT_ENSIM;
  const std::vector<std::string> header = HeaderOf(*pCO);
  // The run name set after the definition is in the file name, so the definition itself must not
  // settle it. The directory in front is that of the fixture.
  EXPECT_EQ(pCO->GetFileName(), dir.Path() + "late_SNOW_Daily_Average_ByHRU.tb0");
  ASSERT_FALSE(header.empty());
  // A csv would begin with its row of HRU labels; the line of 73 '#' shows that the late format
  // governs the content and not just the extension.
  EXPECT_EQ(header[0], std::string(73, '#'));
}

// Name and units are there as soon as the output is defined, before it is initialised. A state
// variable is a depth in mm and precipitation a rate in mm/d, and the layer index stays part of
// the name.
TEST_F(CustomOutputTest, NameAndUnitsOfTheVariable) {
  CModel *m = ThreeHRUs(b);
  struct Case {
    const char *variable, *name, *units;
  };
  const Case cases[] = {
      {"SNOW", "SNOW", "mm"},
      {"SOIL[0]", "SOIL[0]", "mm"},
      {"PRECIP", "PRECIP", "mm/d"},
      {"TEMP_AVE", "TEMP_AVE", "C"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.variable);
    const CCustomOutput *pCO = Define(*m, c.variable, AVERAGE, DAILY, BY_HRU);
    EXPECT_EQ(pCO->GetVarName(), c.name);
    EXPECT_EQ(pCO->GetVarUnits(), c.units);
  }
}

// The average and the extremes need one running value and the range two. The median, the interval
// and the quartiles must keep every sample of the longest period plus one: at four steps a day
// that is 4 + 1 = 5 for a day, 31 x 4 + 1 = 125 for a month and 366 x 4 + 1 = 1465 for a year. A
// continuous period holds one sample.
TEST_F(CustomOutputTest, UnitsAndBufferLengths) {
  CModel *m = ThreeHRUs(b);
  // The buffer length is worked out from the time step when the output is initialised, so the step
  // has to be set before that.
  Options.timestep = 0.25;
  struct Case {
    agg_stat stat;
    time_agg period;
    spatial_agg space;
    int units, length;
  };
  const Case cases[] = {
      {AVERAGE, DAILY, BY_HRU, 3, 1},         {MAXIMUM, MONTHLY, BY_BASIN, 2, 1},
      {MINIMUM, YEARLY, ENTIRE_WATERSHED, 1, 1}, {RANGE, DAILY, BY_HRU_GROUP, 2, 2},
      {MEDIAN, DAILY, BY_HRU_IN_GROUP, 1, 5},  {AGG_95CI, MONTHLY, BY_HRU, 3, 125},
      {QUARTILES, YEARLY, BY_HRU, 3, 1465},    {HISTOGRAM, CONTINUOUS, BY_HRU, 3, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stat << " " << c.period << " " << c.space);
    CCustomOutput *pCO = Define(*m, "SNOW", c.stat, c.period, c.space, "", c.space == BY_HRU_IN_GROUP ? 0 : -1);
    pCO->InitializeCustomOutput(Options);
    EXPECT_EQ(pCO->GetNumUnits(), c.units);
    EXPECT_EQ(pCO->GetBufferLength(), c.length);
    EXPECT_EQ(pCO->GetNumSamples(), 0);
  }
}

TEST_F(CustomOutputTest, CsvHeaders) {
  CModel *m = ThreeHRUs(b);
  struct Case {
    agg_stat stat;
    time_agg period;
    spatial_agg space;
    int bins;  // 0: no histogram bounds given
    const char *line1, *line2;
  };
  // A histogram without given bounds has a single bin from 0 to 10. With four bins from -1 to 5
  // each is 6 / 4 = 1.5 wide, which gives the borders 0.5, 2 and 3.5.
  const Case cases[] = {
      {AVERAGE, DAILY, BY_HRU, 0, ",HRU:,1,2,3,", "time,day,mean,mean,mean,"},
      {RANGE, MONTHLY, BY_BASIN, 0, ",SubBasin:,5,,7,,", "time,month,minimum,maximum,minimum,maximum,"},
      {MAXIMUM, YEARLY, ENTIRE_WATERSHED, 0, ",Watershed:,Watershed,", "time,year,maximum,"},
      {MINIMUM, CONTINUOUS, BY_HRU_GROUP, 0, ",,HRUGroup:,Valley,All,", "time,day,hour,minimum,minimum,"},
      {MEDIAN, DAILY, BY_HRU_IN_GROUP, 0, ",HRU:,2,", "time,day,median,"},
      {AGG_95CI, DAILY, ENTIRE_WATERSHED, 0, ",Watershed:,Watershed,,", "time,day,5% quantile,95% quantile,"},
      {QUARTILES, DAILY, ENTIRE_WATERSHED, 0, ",Watershed:,Watershed,,,",
       "time,day,25% quartile,50% quartile,75% quartile,"},
      {HISTOGRAM, DAILY, ENTIRE_WATERSHED, 0, ",Watershed:,Watershed,", "time,day,0-10,"},
      {HISTOGRAM, DAILY, BY_HRU_IN_GROUP, 4, ",HRU:,2,,,,", "time,day,-1-0.5,0.5-2,2-3.5,3.5-5,"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line2);
    CCustomOutput *pCO = Define(*m, "SNOW", c.stat, c.period, c.space, "", c.space == BY_HRU_IN_GROUP ? 0 : -1);
    // The bounds go in before the header is written, since the column names are made from them.
    if (c.bins > 0) { pCO->SetHistogramParams(-1.0, 5.0, c.bins); }
    // The whole file is compared, so an extra or missing header line fails as well.
    EXPECT_EQ(HeaderOf(*pCO), (std::vector<std::string>{c.line1, c.line2}));
  }
}

// A quote or a comma inside a name must be escaped, or the cells after it would shift against the
// columns below. Reading the line back through CsvCells checks the name a reader gets, whatever
// form the escaping takes.
TEST_F(CustomOutputTest, GroupNameIsOneCsvCell) {
  b.SoilLayers(1).SubBasin(1, -1).HRU(1, 1, 1.0).HRUGroup("North\"East", {1}).Gauge("G").Forcing(PRECIP, 0.0);
  CModel *m = b.Build();
  // A name from another caller than the reader may hold a comma too.
  m->AddHRUGroup(new CHRUGroup("a,b", 1));
  // The group added by hand came after Build and still gets its column, because the units are
  // counted when the output is initialised. It has no HRUs, which the header does not need.
  CCustomOutput *pCO = Define(*m, "SOIL[0]", AVERAGE, DAILY, BY_HRU_GROUP);
  const std::vector<std::string> header = HeaderOf(*pCO);
  ASSERT_EQ(header.size(), 2u);
  EXPECT_EQ(CsvCells(header[0]), (std::vector<std::string>{"", "HRUGroup:", "North\"East", "a,b", ""}));
}

// A model without HRU groups has no units for BY_HRU_GROUP. That is no error: the file keeps its
// full header, with the two time columns and nothing after them, and the tb0 header keeps its 28
// lines.
TEST_F(CustomOutputTest, ModelWithoutUnitsHasOnlyTheTimeColumns) {
  b.SoilLayers(1).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G").Forcing(PRECIP, 0.0);
  CModel *m = b.Build();
  EXPECT_EQ(HeaderOf(*Define(*m, "SOIL[0]", AVERAGE, DAILY, BY_HRU_GROUP)),
            (std::vector<std::string>{",HRUGroup:,", "time,day,"}));
  Options.output_format = OUTPUT_ENSIM;
  const std::vector<std::string> tb0 = HeaderOf(*Define(*m, "SOIL[0]", AVERAGE, MONTHLY, BY_HRU_GROUP, "e.tb0"));
  ASSERT_EQ(tb0.size(), 28u);
  // The name line ends in a blank even with no unit columns, while the lines for units, types and
  // formats do not.
  EXPECT_EQ(tb0[21], "  :ColumnName MonthEnd time ");
  EXPECT_EQ(tb0[22], "  :ColumnUnits months days");
  EXPECT_EQ(tb0[23], "  :ColumnType date float");
  EXPECT_EQ(tb0[24], "  :ColumnFormat 0 0");
}

// The header is compared line by line, blanks at line ends included, as the empty run name shows.
// A column name joins the kind of unit, its number and a short form of the statistic, as in
// HRU_1_mean, and the lines for units, types and formats each need one entry per column, time
// columns included.
TEST_F(CustomOutputTest, Tb0Header) {
  CModel *m = ThreeHRUs(b);
  Options.output_format = OUTPUT_ENSIM;
  // A fixed version makes the fifth line predictable.
  Options.version = "9.9";
  const std::vector<std::string> lines = HeaderOf(*Define(*m, "SNOW", AVERAGE, DAILY, BY_HRU));
  const std::vector<std::string> expected = {
      std::string(73, '#'),
      ":FileType tb0 ASCII EnSim 1.0",
      "#",
      ":Application   Jendo",
      ":Version       9.9",
      "",  // the creation date, checked below
      "#",
      "#" + std::string(72, '-'),
      "#",
      ":RunName              ",
      "#",
      ":Format PeriodStarting",
      "#",
      "# Custom output meta-data",
      "#",
      ":Variable             SNOW",
      ":TemporalAggregation  Daily",
      ":Statistic            Average",
      ":SpatialAggregation   ByHRU",
      "#",
      ":ColumnMetaData",
      "  :ColumnName Date time HRU_1_mean HRU_2_mean HRU_3_mean ",
      "  :ColumnUnits date days mm mm mm",
      "  :ColumnType date float float float float",
      "  :ColumnFormat 0 0 1 1 1",
      ":EndColumnMetaData",
      "#",
      ":EndHeader",
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); i++) {
    SCOPED_TRACE(i);
    if (i == 5) {
      // The creation time changes from run to run, so only the label of 15 characters and the
      // length of the stamp, 19, are checked.
      EXPECT_EQ(lines[i].substr(0, 15), ":CreationDate  ");
      EXPECT_EQ(lines[i].size(), 15u + 19u);  // yyyy-mm-dd hh:mm:ss
    } else {
      EXPECT_EQ(lines[i], expected[i]);
    }
  }
}

// A row over a day, month or year is marked PeriodStarting with format code 1 for its values. A
// continuous one depends on the variable: a forcing holds for the step and is PeriodEnding with
// code -1, a state is read at a moment and is Instantaneous with code 0. Blanks separate the
// columns, so names such as 25% quartile get underscores here, unlike in the csv.
TEST_F(CustomOutputTest, Tb0ColumnsFormatAndKinds) {
  CModel *m = ThreeHRUs(b);
  Options.output_format = OUTPUT_ENSIM;
  struct Case {
    const char *variable;
    agg_stat stat;
    time_agg period;
    spatial_agg space;
    const char *format, *name, *units, *type, *codes;
  };
  // The histogram counts samples, so its columns have the unit count and the type int in place of
  // mm and float. The yearly output differs in its first column too, which is a plain int where
  // the others have a date.
  const Case cases[] = {
      {"PRECIP", MAXIMUM, CONTINUOUS, ENTIRE_WATERSHED, ":Format PeriodEnding ",
       "  :ColumnName Date time Watershed_Watershed_max ", "  :ColumnUnits date days mm/d",
       "  :ColumnType date float float", "  :ColumnFormat 0 0 -1"},
      {"SNOW", RANGE, CONTINUOUS, BY_BASIN, ":Format Instantaneous",
       "  :ColumnName Date time SubBasin_5_min SubBasin_5_max SubBasin_7_min SubBasin_7_max ",
       "  :ColumnUnits date days mm mm mm mm", "  :ColumnType date float float float float float",
       "  :ColumnFormat 0 0 0 0 0 0"},
      {"SNOW", HISTOGRAM, YEARLY, BY_HRU_GROUP, ":Format PeriodStarting",
       "  :ColumnName Year time HRUGroup_Valley_0-10 HRUGroup_All_0-10 ", "  :ColumnUnits years days count count",
       "  :ColumnType int float int int", "  :ColumnFormat 0 0 1 1"},
      {"SNOW", QUARTILES, MONTHLY, BY_HRU_IN_GROUP, ":Format PeriodStarting",
       "  :ColumnName MonthEnd time HRU_2_25%_quartile HRU_2_50%_quartile HRU_2_75%_quartile ",
       "  :ColumnUnits months days mm mm mm", "  :ColumnType date float float float float",
       "  :ColumnFormat 0 0 1 1 1"},
      {"SNOW", AGG_95CI, DAILY, ENTIRE_WATERSHED, ":Format PeriodStarting",
       "  :ColumnName Date time Watershed_Watershed_5%_quantile Watershed_Watershed_95%_quantile ",
       "  :ColumnUnits date days mm mm", "  :ColumnType date float float float", "  :ColumnFormat 0 0 1 1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines =
        HeaderOf(*Define(*m, c.variable, c.stat, c.period, c.space, "", c.space == BY_HRU_IN_GROUP ? 0 : -1));
    ASSERT_EQ(lines.size(), 28u);
    // Positions in the 28 lines of the header: 11 is the :Format line, and 21 to 24 are the names,
    // units, types and format codes of the columns.
    EXPECT_EQ(lines[11], c.format);
    EXPECT_EQ(lines[21], c.name);
    EXPECT_EQ(lines[22], c.units);
    EXPECT_EQ(lines[23], c.type);
    EXPECT_EQ(lines[24], c.codes);
  }
}

using CustomOutputDeathTest = CustomOutputTest;

// A file whose rows would be lost stops the run, as a standard file does.
TEST_F(CustomOutputDeathTest, FileThatCannotBeCreatedOrWrittenStopsTheRun) {
  CModel *m = ThreeHRUs(b);
  // The device /dev/full can be opened, but every write to it fails as on a full disk. Through
  // this link the file is created without trouble and the failure comes only with the header,
  // whereas the other case fails at creation because its directory does not exist.
  std::filesystem::create_symlink("/dev/full", dir.Path() + "full.csv");
  struct Case {
    const char *file;
    const char *before_path, *after_path;  // of the message
  };
  const Case cases[] = {
      {"no/such/dir/x.csv", "CCustomOutput::WriteFileHeader: Unable to create file ", ""},
      {"full.csv", "CCustomOutput::WriteFileHeader: Unable to write to output file ",
       " (disk full or file not writable?)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    CCustomOutput *pCO = Define(*m, "SNOW", AVERAGE, DAILY, BY_HRU, c.file);
    // Initialising only builds the name and succeeds for both files; the stop is expected from
    // writing the header.
    pCO->InitializeCustomOutput(Options);
    EXPECT_STOPS_WITH(dir, pCO->WriteFileHeader(Options), c.before_path + dir.Path() + c.file + c.after_path);
  }
}

// The first four definitions stop in the constructor. The last two get through it and stop when
// the output is initialised, where the group index is compared with the groups the model really
// has and the period is checked.
TEST_F(CustomOutputDeathTest, DefinitionsThatAreRefused) {
  CModel *m = ThreeHRUs(b);
  // A valid index, so that in each case just the one argument under test can cause the stop.
  const int iSnow = m->GetStateVarIndex(SNOW);
  EXPECT_STOPS_WITH(dir,
                    CCustomOutput(VAR_STATE_VAR, SNOW, iSnow, "", AVERAGE, DAILY, BY_HRU, "", -1, nullptr, Options),
                    "CCustomOutput Constructor: NULL model");
  EXPECT_STOPS_WITH(dir,
                    CCustomOutput(VAR_STATE_VAR, SNOW, iSnow, "", AVERAGE, DAILY, BY_HRU_IN_GROUP, "", -1, m, Options),
                    "CCustomOutput Constructor: invalid HRU group index for Select HRU Aggregation. Undefined HRU "
                    "group?");
  EXPECT_STOPS_WITH(dir,
                    CCustomOutput(VAR_FORCING_FUNCTION, UNRECOGNIZED_SVTYPE, -1, "RAINN", AVERAGE, DAILY, BY_HRU, "",
                                  -1, m, Options),
                    "CCustomOutput Constructor: invalid forcing type string");
  EXPECT_STOPS_WITH(dir,
                    CCustomOutput(VAR_STATE_VAR, SNOW, 999, "", AVERAGE, DAILY, BY_HRU, "", -1, m, Options),
                    "CCustomOutput Constructor: invalid state variable index");

  // A group index past the model's groups is as undefined as -1.
  EXPECT_STOPS_WITH(dir, Define(*m, "SNOW", AVERAGE, DAILY, BY_HRU_IN_GROUP, "", 7)->InitializeCustomOutput(Options),
                    "CCustomOutput Constructor: invalid HRU group index for Select HRU Aggregation. Undefined HRU "
                    "group?");
  // No period ever ends for HOURLY: refused rather than gathering samples without end.
  EXPECT_STOPS_WITH(dir, Define(*m, "SNOW", MEDIAN, HOURLY, BY_HRU)->InitializeCustomOutput(Options),
                    "CCustomOutput::InitializeCustomOutput(): SNOW: no period is defined for this temporal "
                    "aggregation; use DAILY, MONTHLY, YEARLY or CONTINUOUS");
}

// The number of bins must lie in 1 to 40 and the upper bound strictly above the lower one, so
// equal bounds, which would give bins of no width, are refused like reversed ones. The message
// repeats the three values as given.
TEST_F(CustomOutputDeathTest, HistogramBoundsOutsideTheTableAreRefused) {
  CModel *m = ThreeHRUs(b);
  struct Case {
    double low, high;
    int bins;
    const char *shown;
  };
  const Case cases[] = {
      {0.0, 10.0, 0, "0 10 0"},  {0.0, 10.0, 41, "0 10 41"}, {0.0, 10.0, -3, "0 10 -3"},
      {5.0, 5.0, 2, "5 5 2"},    {5.0, 1.5, 2, "5 1.5 2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shown);
    CCustomOutput *pCO = Define(*m, "SNOW", HISTOGRAM, DAILY, BY_HRU);
    EXPECT_STOPS_WITH(dir, pCO->SetHistogramParams(c.low, c.high, c.bins),
                      std::string("CCustomOutput::SetHistogramParams: a histogram needs 1 to 40 bins and an upper "
                                  "bound above the lower one (") +
                          c.shown + ")");
  }
  CCustomOutput *pCO = Define(*m, "SNOW", HISTOGRAM, DAILY, BY_HRU);
  // The largest number of bins allowed, with a negative lower bound, is accepted, so the refusal
  // of 41 above marks the exact limit.
  pCO->SetHistogramParams(-2.0, 2.0, 40);
  EXPECT_EQ(pCO->GetNumBins(), 40);
}

TEST_F(CustomOutputDeathTest, ConstituentConcentrationsOnlyByHRU) {
  b.SoilLayers(1).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G").Forcing(PRECIP, 0.0);
  b.Process([](CModel &model) {  // as the main model file's :Transport adds it
    // The constituent must be added before the advection process that names it is made, and the
    // transport model prepared before either.
    CTransportModel *pTM = model.GetTransportModel();
    pTM->Prepare(Options);
    pTM->AddConstituent("Nitrate", false);
    return new CmvAdvection("Nitrate", pTM);
  });
  CModel *m = b.Build();
  // Layer 0 is the constituent's mass in the first water store; the state variable is a mass, but
  // the output reports it as a concentration.
  const int iMass = m->GetStateVarIndex(CONSTITUENT, 0);
  // BY_HRU is left out because there a concentration is that of a single HRU. The aggregations
  // listed here would need a mean over several.
  for (spatial_agg space : {BY_BASIN, ENTIRE_WATERSHED, BY_HRU_GROUP}) {
    SCOPED_TRACE(space);
    CCustomOutput *pCO =
        new CCustomOutput(VAR_STATE_VAR, CONSTITUENT, iMass, "", AVERAGE, DAILY, space, "", -1, m, Options);
    m->AddCustomOutput(pCO);
    EXPECT_EQ(pCO->GetVarUnits(), "mg/L");
    // The definition itself goes through and already knows its unit, mg/L. The refusal comes when
    // the output is initialised, before any file is opened.
    EXPECT_STOPS_WITH(dir, pCO->InitializeCustomOutput(Options),
                      "CustomOutput: cannot currently generate basin,watershed, or hru group based aggregate "
                      "constituent concentrations");
  }
}

}  // namespace
