// Output options: switches, format, run name, model-state times, the
// HRU-storage group, metrics and custom outputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "input/MainFileReader.h"
#include "model/HRUGroup.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "output/Diagnostic.h"

namespace {

// Goes first in most of these files, because the model exists only once this line has been read.
// The commands under test then start at the second line, hence the many At(2).
const std::string SOIL_MODEL = ":SoilModel SOIL_ONE_LAYER\n";

TEST(OutputCommandsTest, FileWithoutOutputCommandsKeepsTheDefaults) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL));
  EXPECT_EQ(Options.output_interval, 1.0);
  EXPECT_EQ(Options.output_format, OUTPUT_STANDARD);
  EXPECT_FALSE(Options.period_ending);
  EXPECT_FALSE(Options.write_mass_balance);
  EXPECT_FALSE(Options.write_forcing_functions);
  EXPECT_FALSE(Options.write_energy_storage);
  EXPECT_FALSE(Options.write_parameters);
  EXPECT_FALSE(Options.write_exhaustive_mass_balance);
  EXPECT_FALSE(Options.write_reservoir_stages);
  // The only switch checked here that is on by default; :SnapshotHydrograph and the UBCWM mode
  // turn it off.
  EXPECT_TRUE(Options.average_hydrographs);
  EXPECT_FALSE(Options.suppress_output_ICs);
  EXPECT_EQ(Options.run_name, "");
  // The checks from here on are on the model and not on Options, so they need the read to have
  // succeeded.
  EXPECT_TRUE(pModel->GetOutputTimes().empty());
  EXPECT_EQ(pModel->GetOutputGroup(), nullptr);
  EXPECT_EQ(pModel->GetNumDiagnostics(), 0);
  EXPECT_EQ(pModel->GetNumCustomOutputs(), 0);
}

TEST(OutputCommandsTest, SwitchesSetTheirOptions) {
  MainFileReader r;
  // Each command sits alone on its line, and most switches act by being present. The "no" after
  // :WriteForcingFunctions is not understood as an answer, unlike the one after :WriteEnsimFormat
  // in the next test.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":OutputInterval 24\n:WriteMassBalanceFile\n:WriteForcingFunctions no\n"
                            ":WriteEnergyStorage\n:WriteParametersFile\n:WriteExhaustiveMB\n:SuppressOutputICs\n"
                            ":SnapshotHydrograph\n:RunName calib_07\n"));
  EXPECT_EQ(Options.output_interval, 24.0);
  EXPECT_TRUE(Options.write_mass_balance);
  EXPECT_TRUE(Options.write_forcing_functions);  // further words are ignored
  EXPECT_TRUE(Options.write_energy_storage);
  EXPECT_TRUE(Options.write_parameters);
  EXPECT_TRUE(Options.write_exhaustive_mass_balance);
  EXPECT_TRUE(Options.suppress_output_ICs);
  // Set by :SnapshotHydrograph, which clears its option where the other switches set theirs.
  EXPECT_FALSE(Options.average_hydrographs);
  EXPECT_EQ(Options.run_name, "calib_07");
  EXPECT_TRUE(r.ErrorsFile().empty());
}

TEST(OutputCommandsTest, FormatSwitchesLastEffectiveLineDecides) {
  // Both commands write the same option, so the last line that has an effect decides. A line
  // ending in no, off or false, in any of the cases shown, is skipped and does not undo an earlier
  // one: ":WriteEnsimFormat" followed by ":WriteEnsimFormat Off" stays OUTPUT_ENSIM, and
  // ":SuppressOutput" followed by ":WriteEnsimFormat no" stays OUTPUT_NONE.
  struct Case {
    const char *lines;
    out_format format;
    // True only for the PeriodEnding word, which also selects the Ensim format.
    bool period_ending;
  };
  const Case cases[] = {
      {":WriteEnsimFormat", OUTPUT_ENSIM, false},
      {":WriteEnsimFormat yes", OUTPUT_ENSIM, false},
      {":WriteEnsimFormat PeriodEnding", OUTPUT_ENSIM, true},
      {":WriteEnsimFormat no", OUTPUT_STANDARD, false},
      {":WriteEnsimFormat\n:WriteEnsimFormat Off", OUTPUT_ENSIM, false},
      {":WriteEnsimFormat FALSE", OUTPUT_STANDARD, false},
      {":SuppressOutput", OUTPUT_NONE, false},
      {":SuppressOutput\n:WriteEnsimFormat", OUTPUT_ENSIM, false},
      {":WriteEnsimFormat\n:SuppressOutput", OUTPUT_NONE, false},
      {":SuppressOutput\n:WriteEnsimFormat no", OUTPUT_NONE, false},
      {":WriteEnsimFormat\n:SuppressOutput off", OUTPUT_ENSIM, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    MainFileReader r;
    ASSERT_TRUE(r.Read(SOIL_MODEL + c.lines + "\n"));
    EXPECT_EQ(Options.output_format, c.format);
    EXPECT_EQ(Options.period_ending, c.period_ending);
  }
}

TEST(OutputCommandsTest, OutputDumpAddsTheModelTimeOfItsDate) {
  MainFileReader r;
  // Times are days since the start date. The year 2000 has 366 days, so 2001-01-15 is 366 + 14 =
  // 380, inside the 730 days of the run; noon on January 2 is 1.5. The list keeps the order of the
  // file and is not sorted, and dates may use dashes or slashes.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":StartDate 2000-01-01 00:00:00\n:Duration 730\n:OutputDump 2001-01-15 00:00:00\n"
                            ":OutputDump 2000/01/02 12:00:00\n"));
  EXPECT_EQ(pModel->GetOutputTimes(), (std::vector<double>{380.0, 1.5}));
  EXPECT_TRUE(r.ErrorsFile().empty());
}

TEST(OutputCommandsTest, OutputDumpsOutsideTheRun) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":StartDate 2000-06-01 00:00:00\n:OutputDump 2000-01-15 00:00:00\n"
                            ":OutputDump 2005-01-15 00:00:00\n:OutputDump 2001-1-15 00:00:00\n"));
  EXPECT_EQ(r.ErrorsFile(),
            (std::vector<std::string>{
                "ERROR : AddModelOutputTime: Cannot have model output time prior to start of simulation" + At(3),
                "WARNING : AddModelOutputTime: model output time specified after end of simulation. It will be "
                "ignored" +
                    At(4),
                "ERROR : ParseMainInputFile: bad timestamp format in :OutputDump command" + At(5)}));
  // Three commands each recorded a message, yet two times are in the list: a message does not by
  // itself keep a time out of it.
  EXPECT_EQ(pModel->GetOutputTimes().size(), 2u);
}

TEST(OutputCommandsTest, MajorOutputIntervalAddsEveryIntervalBeforeTheEnd) {
  // Multiples of the interval are added while they lie strictly before the end of the run. With 90
  // days and an interval of 30 the list is 30 and 60, without 90. An interval longer than the run
  // gives an empty list and no message. The last case crosses into a new year at day 31, and the
  // times simply go on counting.
  struct Case {
    const char *lines;
    std::vector<double> times;
  };
  const Case cases[] = {
      {":MajorOutputInterval 30", {30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360}},
      {":MajorOutputInterval 400", {}},
      {":Duration 90\n:MajorOutputInterval 30", {30, 60}},
      {":StartDate 2001-12-01 00:00:00\n:Duration 70\n:MajorOutputInterval 31", {31, 62}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    MainFileReader r;
    ASSERT_TRUE(r.Read(SOIL_MODEL + c.lines + "\n"));
    // Must stop the test on a mismatch, since the loop below indexes the model's list by the
    // expected size.
    ASSERT_EQ(pModel->GetOutputTimes().size(), c.times.size());
    for (size_t i = 0; i < c.times.size(); i++) { EXPECT_NEAR(pModel->GetOutputTimes()[i], c.times[i], 1e-9); }
    EXPECT_TRUE(r.ErrorsFile().empty());
  }
}

TEST(OutputCommandsTest, HRUStorageOutputTakesTheLastGroupOfItsName) {
  MainFileReader r;
  // Groups are numbered from 0 in the order of their definition: Upland 0, Valley 1, and the
  // second Upland 2. A repeated name makes a new group, and the lookup finds the later one.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":DefineHRUGroups Upland Valley Upland\n:HRUStorageOutput Upland\n"));
  EXPECT_EQ(pModel->GetOutputGroup(), pModel->GetHRUGroup(2));
  // A name that no group has leaves the model without an output group, and nothing is recorded
  // about it.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":DefineHRUGroups Upland\n:HRUStorageOutput Valley\n"));
  EXPECT_EQ(pModel->GetOutputGroup(), nullptr);
  EXPECT_TRUE(r.ErrorsFile().empty());
}

TEST(OutputCommandsTest, EvaluationMetricsInTheirOrderAndWarningsForOthers) {
  MainFileReader r;
  // Fourteen words, of which KGE and the lower-case rmse are refused, leaving twelve metrics. The
  // second RMSE is not merged with the first.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":EvaluationMetrics NASH_SUTCLIFFE RMSE KGE PCT_BIAS ABSERR ABSMAX PDIFF TMVOL RCOEF "
                            "NSC RSR R2 RMSE rmse\n"));
  const std::vector<std::string> expected = {
      "DIAG_NASH_SUTCLIFFE", "DIAG_RMSE", "DIAG_PCT_BIAS", "DIAG_ABSERR", "DIAG_ABSMAX", "DIAG_PDIFF",
      "DIAG_TMVOL",          "DIAG_RCOEF", "DIAG_NSC",     "DIAG_RSR",    "DIAG_R2",     "DIAG_RMSE"};
  ASSERT_EQ(pModel->GetNumDiagnostics(), static_cast<int>(expected.size()));
  for (int i = 0; i < pModel->GetNumDiagnostics(); i++) {
    EXPECT_EQ(pModel->GetDiagnostic(i)->GetName(), expected[i]);
    // The first eleven metrics are listed in the order of the enum, so position and type agree;
    // the twelfth is the repeated RMSE, whose type is 1. A new metric in the list has to keep to
    // this or the formula must change.
    EXPECT_EQ(pModel->GetDiagnostic(i)->GetType(), static_cast<diag_type>(i < 11 ? i : 1));
  }
  EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{"WARNING : Invalid diagnostic (KGE) found in .jdi file" + At(2),
                                                       "WARNING : Invalid diagnostic (rmse) found in .jdi file" +
                                                           At(2)}));
}

// ---- custom outputs ---------------------------------------------------------

struct Expected {
  diagnostic kind;
  std::string variable;  // as the model writes the store, or the forcing name
  agg_stat stat;
  time_agg period;
  spatial_agg space;
  int group;
  std::string file;  // without the output directory
  double low, high;
  int bins;
};

TEST(CustomOutputCommandTest, EachLineDefinesOneOutput) {
  // The two soil layers provide SOIL[0] and SOIL[1], and the snow line makes SNOW a store of this
  // model. Upland is group 0 and Valley group 1.
  const std::string model = ":SoilModel SOIL_TWO_LAYER\n:MultilayerSnow 1\n:DefineHRUGroups Upland Valley\n";
  struct Case {
    const char *line;
    Expected e;
  };
  // ANNUAL is another word for YEARLY, and BY_GROUP for BY_HRU_GROUP. "ONLY Valley" turns BY_HRU
  // into BY_HRU_IN_GROUP, while the default file name still says ByHRU. Remaining words form the
  // file name without blanks, so "my file.csv" becomes "myfile.csv". ONLY with no group after it
  // is itself taken as the file name.
  const Case cases[] = {
      {":CustomOutput DAILY AVERAGE SNOW BY_HRU",
       {VAR_STATE_VAR, "SNOW", AVERAGE, DAILY, BY_HRU, -1, "SNOW_Daily_Average_ByHRU.csv", 0, 10, 1}},
      {":CustomOutput ANNUAL AVERAGE SNOW BY_HRU",
       {VAR_STATE_VAR, "SNOW", AVERAGE, YEARLY, BY_HRU, -1, "SNOW_Yearly_Average_ByHRU.csv", 0, 10, 1}},
      {":CustomOutput DAILY MAXIMUM PRECIP ENTIRE_WATERSHED",
       {VAR_FORCING_FUNCTION, "PRECIP", MAXIMUM, DAILY, ENTIRE_WATERSHED, -1, "PRECIP_Daily_Maximum_ByWatershed.csv",
        0, 10, 1}},
      {":CustomOutput MONTHLY 95CI TEMP_MAX BY_GROUP",
       {VAR_FORCING_FUNCTION, "TEMP_MAX", AGG_95CI, MONTHLY, BY_HRU_GROUP, -1, "TEMP_MAX_Monthly_95%_ByHRUGroup.csv",
        0, 10, 1}},
      {":CustomOutput CONTINUOUS RANGE SOIL[1] BY_BASIN",
       {VAR_STATE_VAR, "SOIL[1]", RANGE, CONTINUOUS, BY_BASIN, -1, "SOIL[1]_Continuous_Range_BySubbasin.csv", 0, 10,
        1}},
      {":CustomOutput YEARLY QUARTILES SOIL[0] BY_HRU_GROUP",
       {VAR_STATE_VAR, "SOIL[0]", QUARTILES, YEARLY, BY_HRU_GROUP, -1, "SOIL[0]_Yearly_Quartiles_ByHRUGroup.csv", 0,
        10, 1}},
      {":CustomOutput DAILY AVERAGE SOIL[0] BY_HRU ONLY Valley",
       {VAR_STATE_VAR, "SOIL[0]", AVERAGE, DAILY, BY_HRU_IN_GROUP, 1, "SOIL[0]_Daily_Average_ByHRU.csv", 0, 10, 1}},
      {":CustomOutput DAILY MEDIAN SOIL[0] BY_HRU ONLY Valley my file.csv",
       {VAR_STATE_VAR, "SOIL[0]", MEDIAN, DAILY, BY_HRU_IN_GROUP, 1, "myfile.csv", 0, 10, 1}},
      {":CustomOutput DAILY HISTOGRAM SNOW BY_HRU 0 100 20",
       {VAR_STATE_VAR, "SNOW", HISTOGRAM, DAILY, BY_HRU, -1, "SNOW_Daily_Histogram_ByHRU.csv", 0, 100, 20}},
      {":CustomOutput DAILY HISTOGRAM SNOW BY_HRU 0 100 20 snow.txt",
       {VAR_STATE_VAR, "SNOW", HISTOGRAM, DAILY, BY_HRU, -1, "snow.txt", 0, 100, 20}},
      {":CustomOutput DAILY HISTOGRAM SNOW BY_HRU",
       {VAR_STATE_VAR, "SNOW", HISTOGRAM, DAILY, BY_HRU, -1, "SNOW_Daily_Histogram_ByHRU.csv", 0, 10, 1}},
      {":CustomOutput DAILY HISTOGRAM SNOW BY_HRU ONLY Upland",
       {VAR_STATE_VAR, "SNOW", HISTOGRAM, DAILY, BY_HRU_IN_GROUP, 0, "SNOW_Daily_Histogram_ByHRU.csv", 0, 10, 1}},
      {":CustomOutput DAILY MINIMUM SNOW BY_HRU_GROUP my file.csv",
       {VAR_STATE_VAR, "SNOW", MINIMUM, DAILY, BY_HRU_GROUP, -1, "myfile.csv", 0, 10, 1}},
      {":CustomOutput DAILY AVERAGE SNOW BY_HRU ONLY",
       {VAR_STATE_VAR, "SNOW", AVERAGE, DAILY, BY_HRU, -1, "ONLY", 0, 10, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    MainFileReader r;
    ASSERT_TRUE(r.Read(model + c.line + "\n"));
    EXPECT_TRUE(r.ErrorsFile().empty());
    ASSERT_EQ(pModel->GetNumCustomOutputs(), 1);
    const CCustomOutput &co = *pModel->GetCustomOutput(0);
    EXPECT_EQ(co.GetVariableKind(), c.e.kind);
    if (c.e.kind == VAR_STATE_VAR) {
      const int i = co.GetSVIndex();
      ASSERT_GE(i, 0);
      // The index depends on the order in which the model holds its stores, so it is turned back
      // into a name through type and layer, and that name is compared.
      EXPECT_EQ(CStateVariable::SVTypeToString(pModel->GetStateVarType(i), pModel->GetStateVarLayer(i)), c.e.variable);
      EXPECT_EQ(co.GetSVType(), pModel->GetStateVarType(i));
      EXPECT_EQ(co.GetForcingName(), "");
    } else {
      // A forcing is not a store and has no index; its name identifies it instead.
      EXPECT_EQ(co.GetSVIndex(), -1);
      EXPECT_EQ(co.GetForcingName(), c.e.variable);
    }
    EXPECT_EQ(co.GetAggStat(), c.e.stat);
    EXPECT_EQ(co.GetTimeAgg(), c.e.period);
    EXPECT_EQ(co.GetSpatialAgg(), c.e.space);
    EXPECT_EQ(co.GetGroupIndex(), c.e.group);
    // No run name is set here, so the file name follows the directory directly.
    EXPECT_EQ(co.FileNameFor(Options), Options.output_dir + c.e.file);
    EXPECT_EQ(co.GetHistogramMin(), c.e.low);
    EXPECT_EQ(co.GetHistogramMax(), c.e.high);
    EXPECT_EQ(co.GetNumBins(), c.e.bins);
  }
}

TEST(CustomOutputCommandTest, PathFollowsTheOptionsAsFinallyRead) {
  MainFileReader r;
  // The first output is defined before the run name, format and directory are known, the second
  // after them. Both must end up with "out/", then "r1_", and the extension tb0 in place of csv.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":CustomOutput DAILY AVERAGE SOIL[0] BY_HRU\n:RunName r1\n:WriteEnsimFormat\n"
                            ":OutputDirectory out/\n:CustomOutput MONTHLY MAXIMUM PRECIP ENTIRE_WATERSHED\n"));
  // Named when initialised, from the options at the end of the file: the
  // first output is written in tb0 form too, so its name says so.
  EXPECT_EQ(pModel->GetCustomOutput(0)->FileNameFor(Options), "out/r1_SOIL[0]_Daily_Average_ByHRU.tb0");
  EXPECT_EQ(pModel->GetCustomOutput(1)->FileNameFor(Options), "out/r1_PRECIP_Monthly_Maximum_ByWatershed.tb0");
}

TEST(CustomOutputCommandTest, UnknownVariableIsWarnedAboutAndSkipped) {
  MainFileReader r;
  // SNOW is a valid variable, but this model has no such store. RAINN is no variable at all, and
  // its line also ends in NOWHERE, which is no spatial word: the unknown variable is met first and
  // the line is dropped with a warning, so the bad last word does not stop the reader.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":CustomOutput DAILY AVERAGE SNOW BY_HRU\n:CustomOutput DAILY AVERAGE RAINN NOWHERE\n"));
  EXPECT_EQ(pModel->GetNumCustomOutputs(), 0);
  EXPECT_EQ(r.ErrorsFile(),
            (std::vector<std::string>{
                "WARNING : Custom output variable SNOW is unrecognized. No output will be written." + At(2),
                "WARNING : Custom output variable RAINN is unrecognized. No output will be written." + At(3)}));
}

// An unknown variable only loses its output, but an unknown period, statistic or spatial word ends
// the program, as does an undefined group. googletest runs suites whose names end in DeathTest
// before the others.
TEST(CustomOutputCommandDeathTest, UnknownWordsAndGroupsStop) {
  struct Case {
    const char *line;
    const char *message;
  };
  const Case cases[] = {
      {":CustomOutput WEEKLY AVERAGE SOIL[0] BY_HRU",
       "ParseMainInputFile: Unrecognized custom output temporal aggregation method"},
      {":CustomOutput DAILY MEAN SOIL[0] BY_HRU", "ParseMainInputFile: Unrecognized custom output processing method"},
      {":CustomOutput DAILY AVERAGE SOIL[0] BY_HRUS",
       "ParseMainInputFile: Unrecognized custom output spatial aggregation method"},
      {":CustomOutput DAILY AVERAGE SOIL[0] BY_HRU ONLY Later",
       "CCustomOutput Constructor: invalid HRU group index for Select HRU Aggregation. Undefined HRU group?"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    MainFileReader r;
    // The group Later is defined one line after the output that names it. Groups are looked up
    // when the :CustomOutput line is read, so a definition further down comes too late.
    EXPECT_STOPS_WITH(r.Dir(), r.Read(SOIL_MODEL + c.line + "\n:DefineHRUGroup Later\n"), c.message + At(2));
  }
}

TEST(CustomOutputCommandDeathTest, BeforeTheModelItStopsOnceItsFirstKeywordsAreRead) {
  MainFileReader r;
  // All the words are valid here, so the reader gets as far as the variable, which it cannot look
  // up without a model.
  EXPECT_STOPS_WITH(r.Dir(), r.Read(":CustomOutput DAILY AVERAGE SOIL[0] BY_HRU\n" + SOIL_MODEL),
                    "ParseSVTypeIndex: NULL model!?" + At(1));
  // With a bad period the message is about the period and not about the missing model, which shows
  // that the period is checked before the variable.
  EXPECT_STOPS_WITH(r.Dir(), r.Read(":CustomOutput WEEKLY AVERAGE SOIL[0] BY_HRU\n" + SOIL_MODEL),
                    "ParseMainInputFile: Unrecognized custom output temporal aggregation method" + At(1));
}

TEST(OutputCommandsTest, ShortLinesWarn) {
  for (const char *command : {":OutputInterval", ":HRUStorageOutput", ":RunName", ":MajorOutputInterval"}) {
    SCOPED_TRACE(command);
    MainFileReader r;
    ASSERT_TRUE(r.Read(SOIL_MODEL + command + "\n"));
    // Exactly one warning, so the short line has no other recorded effect.
    EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{std::string("WARNING : ") + command +
                                                         " command: improper line format at line 2" + At(2)}));
  }
  MainFileReader r;
  // Lines can be short even with words on them: :OutputDump needs a time after the date, and
  // :CustomOutput needs a spatial word after the variable. Neither stops the reader, and no output
  // time is added.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":OutputDump 2000-01-15\n:CustomOutput DAILY AVERAGE SOIL[0]\n"));
  EXPECT_EQ(r.ErrorsFile(),
            (std::vector<std::string>{"WARNING : :OutputDump command: improper line format at line 2" + At(2),
                                      "WARNING : :CustomOutput command: improper line format at line 3" + At(3)}));
  EXPECT_TRUE(pModel->GetOutputTimes().empty());
}

}  // namespace
