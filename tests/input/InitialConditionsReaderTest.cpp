/*
 * Checks how ParseInitialConditionsFile puts the starting stores, flows, flow histories and
 * reservoir stages of a .jdc text into a model that is already built. ReadBasin prepares that
 * model by reading the class file and then the HRU file, and ReadJDC feeds it the text under test.
 * State reads a store back from an HRU, while Count looks for messages in the recorded warnings.
 * The order is fixed, since initial conditions refer to HRUs, sub-basins and stores that must
 * exist by then. The tests tell apart input that stops the run, input that is skipped with a
 * warning and input that is passed over silently.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/StateVariables.h"
#include "input/ClassPropertiesReader.h"
#include "input/HRUFileReader.h"
#include "input/InitialConditionsReader.h"
#include "input/ReaderTestSupport.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"

namespace {

// The two-sub-basin fixture of the HRU file tests, with a glacier-ice store
// beside the five every model has and soil in every HRU; the errors file
// then holds only what the initial-conditions file gives.
void ReadBasin(ReaderModel &r) {
  const sv_type ice = GLACIER_ICE;
  const int layer = -1;
  // Takes arrays of types and layers with their length, so a single store is given by the
  // addresses of two variables. A layer of -1 marks a store that has no layers.
  r.model->AddStateVariables(&ice, &layer, 1);
  Options.routing = ROUTE_STORAGECOEFF;
  Options.jdp_filename = r.File("basin.jdp", FixtureText("jdh/basin.jdp"));
  ASSERT_TRUE(ParseClassPropertiesFile(r.model, Options));
  // Gives the lake HRU the DEEP profile. That way SOIL[0] exists in all three HRUs and a value can
  // be expected in each of them.
  Options.jdh_filename = r.File("basin.jdh", Replaced(FixtureText("jdh/basin.jdh"), "GRASS, LAKE", "GRASS, DEEP"));
  ASSERT_TRUE(ParseHRUPropsFile(r.model, Options));
  // Has to follow both reads. The fixture's HRU file gives warnings of its own, such as the one
  // for the gap in its group, and these would spoil the checks for an empty list.
  WriteTextFile(r.dir.ErrorsFilePath(), "");
}

bool ReadJDC(ReaderModel &r, const std::string &text) {
  Options.jdc_filename = r.File("basin.jdc", text);
  return ParseInitialConditionsFile(r.model, Options);
}

// k is the HRU's index and not its ID. The default layer suits stores without layers; soil needs
// its layer number, as in State(r, k, SOIL, 0).
double State(const ReaderModel &r, int k, sv_type type, int layer = -1) {
  return r.model->GetHydroUnit(k)->GetStateVarValue(r.model->GetStateVarIndex(type, layer));
}

// Compares whole lines, so an expected text must be the complete message and not a part of it.
int Count(const std::vector<std::string> &lines, const std::string &line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

// A model-state file as a run writes it: the HRU states but the three the
// table never sets, the flow histories, and the reservoir's stages.
TEST(InitialConditionsReaderTest, ReadsAModelStateFileBack) {
  ReaderModel r;
  ReadBasin(r);
  ASSERT_TRUE(ReadJDC(r, FixtureText("jdc/state.jdc")));
  EXPECT_EQ(r.Errors(), std::vector<std::string>{});
  EXPECT_EQ(r.Warnings(), std::vector<std::string>{});  // the time stamp is the start of 2000

  // One row for each HRU, with surface water, ponded water and the first soil layer across.
  const double expected[3][3] = {{1.5, 2.5, 30}, {1.6, 2.6, 31}, {1.7, 2.7, 0}};
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(k);
    EXPECT_DOUBLE_EQ(State(r, k, SURFACE_WATER), expected[k][0]);
    EXPECT_DOUBLE_EQ(State(r, k, PONDED_WATER), expected[k][1]);
    EXPECT_DOUBLE_EQ(State(r, k, SOIL, 0), expected[k][2]);
    // These three stores stay at zero after the table has been read, whatever their columns hold.
    EXPECT_DOUBLE_EQ(State(r, k, ATMOSPHERE), 0.0);
    EXPECT_DOUBLE_EQ(State(r, k, ATMOS_PRECIP), 0.0);
    EXPECT_DOUBLE_EQ(State(r, k, GLACIER_ICE), 0.0);
  }

  const CSubBasin *upper = r.model->GetSubBasin(0);
  EXPECT_DOUBLE_EQ(upper->GetReachStorage(), 5000.0);
  EXPECT_DOUBLE_EQ(upper->GetOutflowRate(), 2.5);
  // The three values form the history, and the last lateral flow, 0.2, is kept apart from that
  // array.
  ASSERT_EQ(upper->GetLatHistorySize(), 3);
  EXPECT_DOUBLE_EQ(upper->GetLateralHistory()[0], 0.5);
  EXPECT_DOUBLE_EQ(upper->GetLateralHistory()[2], 0.3);
  EXPECT_DOUBLE_EQ(upper->GetLastLateral(), 0.2);
  ASSERT_EQ(upper->GetInflowHistorySize(), 2);
  EXPECT_DOUBLE_EQ(upper->GetInflowHistory()[1], 1.0);

  const CReservoir *dam = r.model->GetSubBasin(1)->GetReservoir();
  ASSERT_NE(dam, nullptr);
  EXPECT_DOUBLE_EQ(dam->GetStage(), 1.25);
  // The stage at the start and at the end of a step are separate values, so both have to come back
  // from the file.
  EXPECT_DOUBLE_EQ(dam->GetOldStage(), 1.2);
}

TEST(InitialConditionsReaderTest, StateCommands) {
  struct Case {
    const char *label;
    std::string text;
    double soil[3];        // SOIL[0] of the three HRUs afterwards
    const char *warning;   // one warning expected, or null for none
  };
  // SOIL without a layer means SOIL[0]. A uniform line with a word too many is dropped without a
  // warning, while a store that is unknown or not in the model gives one. :InitialConditions
  // values run on over line ends, and HRUs beyond a short block keep what they had: the third
  // stays at 9. Table rows go by position, so the row starting with ID 4 sets the first HRU to 10.
  // A table may have fewer rows than there are HRUs, without a warning.
  const Case cases[] = {
      {"uniform", ":UniformInitialConditions SOIL[0] 50\n", {50, 50, 50}, nullptr},
      {":ALL is uniform too", ":ALL SOIL 40\n", {40, 40, 40}, nullptr},
      {"a uniform line of four words sets nothing", ":UniformInitialConditions SOIL[0] 50 60\n", {0, 0, 0}, nullptr},
      {"a uniform store the model lacks", ":UniformInitialConditions SNOW 5\n", {0, 0, 0},
       "Initial conditions specified for state variable not in model (SNOW)"},
      {"a uniform word that is no store", ":UniformInitialConditions MUD 5\n", {0, 0, 0},
       ":UniformInitialConditions: unrecognized state variable type MUD"},
      {"values over two lines", ":InitialConditions SOIL[0]\n 1 2\n 3\n:EndInitialConditions\n", {1, 2, 3}, nullptr},
      {"one value too many is counted, never kept", ":InitialConditions SOIL[0]\n 1 2 3 4\n:EndInitialConditions\n",
       {1, 2, 3}, "Initial condition count is incorrect for state variable \"SOIL[0]\""},
      {"a short block leaves the last HRU", ":UniformInitialConditions SOIL[0] 9\n"
                                            ":InitialConditions SOIL[0]\n 1 2\n:EndInitialConditions\n",
       {1, 2, 9}, "Initial condition count is incorrect for state variable \"SOIL[0]\""},
      {"a table by position, not by ID",
       ":HRUStateVariableTable\n :Attributes SOIL[0]\n :Units mm\n 4 10\n 2 20\n 1 30\n:EndHRUStateVariableTable\n",
       {10, 20, 30}, nullptr},
      {"a table one row short", ":HRUStateVariableTable\n :Attributes SOIL[0]\n 1 10\n 2 20\n:EndHRUStateVariableTable\n",
       {10, 20, 0}, nullptr},
      {"a table without :Attributes", ":HRUStateVariableTable\n :Units mm\n", {0, 0, 0},
       ":HRUStateVariableTable command: first line must begin with :Attributes"},
      {"soil above its capacity is lowered", ":ALL SOIL[0] 1e6\n:ALL SURFACE_WATER -5\n", {0, 0, 0}, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ReaderModel r;
    ReadBasin(r);
    ASSERT_TRUE(ReadJDC(r, c.text));
    // The label selects this branch, so it must match the text in the table of cases exactly.
    // Under another label the case would run into the general checks, which expect its placeholder
    // zeros.
    if (std::string(c.label) == "soil above its capacity is lowered") {
      // The expected value is asked of the HRU, because the capacity follows from the fixture's
      // soil profile and not from a number in this test.
      const double cap = r.model->GetHydroUnit(0)->GetSoilCapacity(0);
      EXPECT_DOUBLE_EQ(State(r, 0, SOIL, 0), cap);
      EXPECT_DOUBLE_EQ(State(r, 0, SURFACE_WATER), -5.0);  // below zero stays
      // The uniform command sets the same value in all HRUs, but the message names the HRU it is
      // about, so this line can be expected exactly once.
      EXPECT_EQ(Count(r.Warnings(), "maximum state variable limit exceeded in initial conditions for " +
                                        CStateVariable::GetStateVarLongName(SOIL, 0) + " (in HRU 1) in .jdc file"),
                1);
      continue;
    }
    for (int k = 0; k < 3; k++) { EXPECT_DOUBLE_EQ(State(r, k, SOIL, 0), c.soil[k]) << "HRU " << k; }
    if (c.warning != nullptr) {
      EXPECT_EQ(Count(r.Warnings(), c.warning), 1);
    } else {
      // Where no warning is named the list must be empty, which also pins down that the dropped
      // uniform line and the short table are accepted silently.
      EXPECT_EQ(r.Warnings(), std::vector<std::string>{});
    }
  }
}

TEST(InitialConditionsReaderTest, ATableColumnOfTheAtmosphereIsReadButNotSet) {
  ReaderModel r;
  ReadBasin(r);
  // The 7 takes up its column and is then dropped, so the 1 after it still reaches SOIL[0]. Only
  // :ALL changes the atmosphere store.
  ASSERT_TRUE(ReadJDC(r, ":HRUStateVariableTable\n :Attributes ATMOSPHERE SOIL[0]\n 1 7 1\n:EndHRUStateVariableTable\n"
                         ":ALL ATMOSPHERE 3\n"));
  EXPECT_DOUBLE_EQ(State(r, 0, SOIL, 0), 1.0);
  EXPECT_DOUBLE_EQ(State(r, 0, ATMOSPHERE), 3.0);  // the uniform command sets it
}

// Basin flows and reservoirs.
TEST(InitialConditionsReaderTest, BasinAndReservoirCommands) {
  {
    ReaderModel r;  // an initial outflow keeps the stage a stage line gave the reservoir
    ReadBasin(r);
    // Sub-basin 20 has the reservoir. Its row comes after the stage line and must not disturb the
    // stage of 2.0. The extra word in that row is ignored, and the row for sub-basin 99 is skipped
    // with a warning.
    ASSERT_TRUE(ReadJDC(r, ":InitialReservoirStage 20 2.0\n:BasinInitialConditions\n :Attributes ID Q\n"
                           " 10 4.5\n 20 6.5 extra\n 99 1\n:EndBasinInitialConditions\n"));
    EXPECT_DOUBLE_EQ(r.model->GetSubBasin(0)->GetOutflowRate(), 4.5);
    EXPECT_DOUBLE_EQ(r.model->GetSubBasin(1)->GetReservoir()->GetStage(), 2.0);
    EXPECT_EQ(Count(r.Warnings(), "Subbasin 99 not in model, cannot set initial conditions"), 1);
  }
  {
    ReaderModel r;  // AUTO leaves the reservoir as it is
    ReadBasin(r);
    // The stage line comes first, so that there is a known value of 1.5 which AUTO could wrongly
    // overwrite.
    ASSERT_TRUE(ReadJDC(r, ":InitialReservoirStage 20 1.5\n:InitialReservoirFlow 20 AUTO\n"));
    EXPECT_DOUBLE_EQ(r.model->GetSubBasin(1)->GetReservoir()->GetStage(), 1.5);
  }
  ReaderModel r;  // lines without their value are reported and skipped
  ReadBasin(r);
  // The first line sets 1.5 and the two incomplete ones after it must leave that value alone.
  ASSERT_TRUE(ReadJDC(r, ":InitialReservoirStage 20 1.5\n:InitialReservoirStage 20\n:InitialReservoirFlow 20\n"));
  EXPECT_DOUBLE_EQ(r.model->GetSubBasin(1)->GetReservoir()->GetStage(), 1.5);
}

TEST(InitialConditionsReaderTest, HistoriesOfNoLengthArePassedOver) {
  ReaderModel r;
  ReadBasin(r);
  // The first number after each name is the length of the history. Lengths of -3, 0 and -2 are
  // rejected before anything is stored, and the values behind them are not used.
  ASSERT_TRUE(ReadJDC(r, ":BasinStateVariables\n :BasinIndex 10\n :Qlat,-3,1,2\n :Qout,0,5\n :Qin,-2,1\n"
                         ":EndBasinStateVariables\n"));
  EXPECT_EQ(r.model->GetSubBasin(0)->GetLatHistorySize(), 0);
  const std::vector<std::string> w = r.Warnings();
  EXPECT_EQ(Count(w, "ParseInitialConditionsFile: :Qlat with a history of -3 values is passed over"), 1);
  EXPECT_EQ(Count(w, "ParseInitialConditionsFile: :Qout with a history of 0 values is passed over"), 1);
  EXPECT_EQ(Count(w, "ParseInitialConditionsFile: :Qin with a history of -2 values is passed over"), 1);
}

TEST(InitialConditionsReaderTest, TimeStamps) {
  struct Case {
    const char *line;
    bool warned;
  };
  // The start is left at its default, the first day of 2000. One case changes only the year and
  // one only the day, so both parts have to be compared for the warnings to come out right.
  const Case cases[] = {
      {":TimeStamp 2000-01-01 00:00:00", false},
      {":TimeStamp 2001-01-01 00:00:00", true},
      {":TimeStamp 2000-01-02 00:00:00", true},
      {":TimeStamp 2000-01-01", false},  // too short: passed over
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    ReaderModel r;
    ReadBasin(r);
    ASSERT_TRUE(ReadJDC(r, std::string(c.line) + "\n"));
    EXPECT_EQ(Count(r.Warnings(), ":Timestamp command in initial conditions (.jdc) file is not consistent with "
                                  ":StartDate command in model (.jdi) file"),
              c.warned ? 1 : 0);
  }
}

TEST(InitialConditionsReaderDeathTest, BadLinesStop) {
  struct Case {
    const char *label;
    std::string text;
    const char *message;
  };
  // With one attribute a table row has two words, the ID and a value, so three are wrong. The
  // model has three HRUs, and the fourth row stops the read. :BasinIndex selects the sub-basin for
  // the lines below it, so a storage line before it has nowhere to go, and a missing ID gives the
  // same message as an unknown one. A sub-basin accepts its lateral history once: a second block
  // for it stops the run.
  const Case cases[] = {
      {"a table row of the wrong length", ":HRUStateVariableTable\n :Attributes SOIL[0]\n 1 10 11\n",
       "Parse Initial Conditions File: incorrect number of columns in HRU State Variable Table "},
      {"a table row beyond the HRUs",
       ":HRUStateVariableTable\n :Attributes SOIL[0]\n 1 1\n 2 2\n 4 4\n 5 5\n:EndHRUStateVariableTable\n",
       "Parse: HRUStateVariableTable: # of rows more than # of HRUs"},
      {"a basin row of one word", ":BasinInitialConditions\n 10\n:EndBasinInitialConditions\n",
       "ParseInitialConditionsFile: a :BasinInitialConditions row needs a sub-basin ID and an outflow"},
      {"an unknown basin index", ":BasinStateVariables\n :BasinIndex 30\n", "ParseInitialConditionsFile: bad basin "
                                                                          "index in .jdc file"},
      {"a basin index without its ID", ":BasinStateVariables\n :BasinIndex\n",
       "ParseInitialConditionsFile: bad basin index in .jdc file"},
      {"a storage line before any basin index", ":BasinStateVariables\n :ChannelStorage 5\n :BasinIndex 10\n",
       "ParseInitialConditionsFile: :ChannelStorage in :BasinStateVariables comes before any :BasinIndex"},
      {"a second lateral history",
       ":BasinStateVariables\n :BasinIndex 10\n :Qlat,1,1,1\n:EndBasinStateVariables\n"
       ":BasinStateVariables\n :BasinIndex 10\n :Qlat,1,1,1\n:EndBasinStateVariables\n",
       "CSubBasin::SetQlatHist: should not overwrite existing history array. Improper use."},
      {"a reservoir flow of an unknown basin", ":InitialReservoirFlow 30 1\n",
       "ParseInitialConditionsFile: bad basin index in :InitialReservoirFlow command (.jdc file)"},
      {"a reservoir stage of an unknown basin", ":InitialReservoirStage 30 1\n",
       "ParseInitialConditionsFile: bad basin index in :InitialReservoirStage command (.jdc file)"},
      {"a word that is no command", "SOIL 5\n", "Unrecognized command in .jdc file:\n   SOIL"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ReaderModel r;
    ReadBasin(r);
    EXPECT_READER_STOPS(r, ReadJDC(r, c.text), c.message);
  }
}

// A soil store past the model's layers stops the reading before any HRU is
// asked for it, named with the layer it was given, whatever the file holds.
TEST(InitialConditionsReaderDeathTest, SoilStorePastTheModelsLayersStops) {
  struct Case {
    int layers;
    // The layer number given to the extra SOIL store. Layers count from 0, so it is past the end
    // as soon as it equals the number of layers.
    int named;
    const char *message;
  };
  // With three layers the valid stores are SOIL[0] to SOIL[2], which makes 3 the first one out of
  // range. The message also changes with the count: "layer" and a single store for one, "layers"
  // and a range for more.
  const Case cases[] = {
      {1, 5, "ParseInitialConditionsFile: SOIL[5] names a soil layer the model does not have: its :SoilModel gives 1 "
             "soil layer, SOIL[0]"},
      {3, 3, "ParseInitialConditionsFile: SOIL[3] names a soil layer the model does not have: its :SoilModel gives 3 "
             "soil layers, SOIL[0] to SOIL[2]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    ReaderModel r(c.layers);
    const sv_type soil = SOIL;
    // Added before ReadBasin, so the store is already in the model when the initial conditions are
    // read.
    r.model->AddStateVariables(&soil, &c.named, 1);
    ReadBasin(r);
    // The text is empty, so the stop comes from checking the model's own stores and not from a
    // command that mentions the layer.
    EXPECT_READER_STOPS(r, ReadJDC(r, ""), c.message);
  }
}

TEST(InitialConditionsReaderTest, EndOfFileEndsEveryBlock) {
  struct Case {
    const char *text;
    const char *warning;
  };
  // The first two texts end the table before and after its :Attributes line. Both must give the
  // end-of-file warning, not the one about a missing :Attributes.
  const Case cases[] = {
      {":HRUStateVariableTable\n", ":HRUStateVariableTable: end of file before :EndHRUStateVariableTable"},
      {":HRUStateVariableTable\n :Attributes SOIL[0]\n 1 5\n",
       ":HRUStateVariableTable: end of file before :EndHRUStateVariableTable"},
      {":InitialConditions SOIL[0]\n 1\n", ":InitialConditions: end of file before :EndInitialConditions"},
      {":BasinInitialConditions\n 10 1\n", ":BasinInitialConditions: end of file before :EndBasinInitialConditions"},
      {":BasinStateVariables\n :BasinIndex 10\n", ":BasinStateVariables: end of file before :EndBasinStateVariables"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ReaderModel r;
    ReadBasin(r);
    ASSERT_TRUE(ReadJDC(r, c.text));
    // Exactly one warning is expected, so the end of the file is reported once for the open block
    // and not again further up.
    EXPECT_EQ(Count(r.Warnings(), c.warning), 1);
  }
}
