// Bad input of the main model file that the reader refuses beyond what it
// was first specified to: one row per fault, with its reaction, its text
// and the place it names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/Parser.h"
#include "input/MainFileCommands.h"
#include "input/MainFileReader.h"
#include "model/HydroProcessABC.h"
#include "model/Model.h"

namespace {

const std::string SOIL_MODEL = ":SoilModel SOIL_ONE_LAYER\n";

// Both let reading go on. RECORDED writes an "ERROR : " line and makes the run stop once the five
// files are read; WARNED writes a "WARNING : " line.
enum class Reaction { RECORDED, WARNED };

// text must end in a newline, because the test appends a further command to it.
struct NotedCase {
  std::string text;
  Reaction reaction;
  std::string message;  // the errors file's one line, without "ERROR : " or "WARNING : "
};

const std::string PRECIP_RULE =
    " (stores are connected at :EndHydrologicProcesses, which must follow every process command; only the last "
    ":Precipitation before it is connected)";

// Repeats one store, since the refusal depends on the number of names alone. Cascade(201) is one
// more than the 200 a cascade may hold.
std::string Cascade(int nStores) {
  std::string line = ":-->Cascade";
  for (int i = 0; i < nStores; i++) { line += " SOIL[0]"; }
  return line + "\n";
}

TEST(MainFileMendsTest, FaultsAreRecordedOrWarnedAboutAndReadingGoesOn) {
  const std::string after_soil = " command must be after :SoilModel command in .jdi file.";
  // The rows complete this text with lower bound, upper bound and bin count as given. They sit
  // just outside the limits: 0 and 41 bins around the range of 1 to 40, equal bounds 10 10, and
  // reversed bounds 50 0.
  const std::string hist = "ParseMainInputFile: :CustomOutput HISTOGRAM needs 1 to 40 bins and an upper bound above "
                           "the lower (";
  // At(n) is the line the message must name: 1 for a command placed before :SoilModel, 2 for one
  // right after it, 3 when another command comes between. The precipitation rows use AT_END
  // because connections are checked after the whole file is read; their own line number is part of
  // the message instead.
  const NotedCase cases[] = {
      // A command that needs the model before :SoilModel.
      {":AquiferLayers 2\n" + SOIL_MODEL, Reaction::RECORDED, ":AquiferLayers" + after_soil + At(1)},
      {":DefineHRUGroup A\n" + SOIL_MODEL, Reaction::RECORDED, ":DefineHRUGroup" + after_soil + At(1)},
      {":DefineHRUGroups A B\n" + SOIL_MODEL, Reaction::RECORDED, ":DefineHRUGroups" + after_soil + At(1)},
      {":AggregatedVariable SNOW\n" + SOIL_MODEL, Reaction::RECORDED, ":AggregatedVariable" + after_soil + At(1)},
      {":OutputDump 2000-02-01 00:00:00\n" + SOIL_MODEL, Reaction::RECORDED, ":OutputDump" + after_soil + At(1)},
      {":MajorOutputInterval 30\n" + SOIL_MODEL, Reaction::RECORDED, ":MajorOutputInterval" + after_soil + At(1)},
      {":HRUStorageOutput A\n" + SOIL_MODEL, Reaction::RECORDED, ":HRUStorageOutput" + after_soil + At(1)},
      {":EvaluationMetrics RMSE\n" + SOIL_MODEL, Reaction::RECORDED, ":EvaluationMetrics" + after_soil + At(1)},
      // Lines counted before a word is read.
      {SOIL_MODEL + ":jdh_Filename\n", Reaction::WARNED, ":jdh_Filename command: improper line format at line 2" + At(2)},
      {SOIL_MODEL + ":jdc_Filename\n", Reaction::WARNED, ":jdc_Filename command: improper line format at line 2" + At(2)},
      {SOIL_MODEL + ":OutputDirectory\n", Reaction::WARNED,
       ":OutputDirectory command: improper line format at line 2" + At(2)},
      {SOIL_MODEL + ":NumericalMethod ITER_HEUN 0.001\n", Reaction::WARNED,
       ":NumericalMethod command: improper line format at line 2" + At(2)},
      {SOIL_MODEL + ":RunName\n", Reaction::WARNED, ":RunName command: improper line format at line 2" + At(2)},
      {SOIL_MODEL + ":OutputDump 2000-02-01\n", Reaction::WARNED,
       ":OutputDump command: improper line format at line 2" + At(2)},
      {SOIL_MODEL + ":MajorOutputInterval\n", Reaction::WARNED,
       ":MajorOutputInterval command: improper line format at line 2" + At(2)},
      {SOIL_MODEL + ":EmulationMode\n", Reaction::WARNED, ":EmulationMode command: improper line format at line 2" + At(2)},
      // Every precipitation process reaches every store.
      {SOIL_MODEL + ":Precipitation DEFAULT A B\n:Precipitation DEFAULT A B\n:EndHydrologicProcesses\n",
       Reaction::RECORDED, "ParseMainInputFile: the :Precipitation of line 2 is not connected to SURFACE_WATER" +
                               PRECIP_RULE + AT_END},
      {SOIL_MODEL + ":Precipitation DEFAULT A B\n:Flush DEFAULT PONDED_WATER SURFACE_WATER\n", Reaction::RECORDED,
       "ParseMainInputFile: the :Precipitation of line 2 is not connected to SURFACE_WATER" + PRECIP_RULE + AT_END},
      {SOIL_MODEL + ":Precipitation DEFAULT A B\n:EndHydrologicProcesses\n:Abstraction ABST_FILL A B\n",
       Reaction::RECORDED,
       "ParseMainInputFile: the :Precipitation of line 2 is not connected to DEPRESSION" + PRECIP_RULE + AT_END},
      // A store looked up, not added, that the model lacks.
      {SOIL_MODEL + ":Convolve CONVOL_GR4J_1 SOIL[0] WETLAND\n", Reaction::RECORDED,
       "ParseMainInputFile: :Convolve names the store WETLAND, which the model does not hold at this line" + At(2)},
      // A cascade longer than the lists that hold it.
      {SOIL_MODEL + ":Overflow DEFAULT PONDED_WATER SOIL[0]\n" + Cascade(201), Reaction::RECORDED,
       "ParseMainInputFile: :-->Cascade names 201 stores; a cascade holds at most 200" + At(3)},
      // Intervals that never move on or divide by zero.
      {SOIL_MODEL + ":MajorOutputInterval 0\n", Reaction::RECORDED,
       "ParseMainInputFile: :MajorOutputInterval must be positive (0)" + At(2)},
      {SOIL_MODEL + ":MajorOutputInterval -30\n", Reaction::RECORDED,
       "ParseMainInputFile: :MajorOutputInterval must be positive (-30)" + At(2)},
      {SOIL_MODEL + ":MajorOutputInterval monthly\n", Reaction::RECORDED,
       ":MajorOutputInterval must be a number, not monthly" + At(2)},
      {SOIL_MODEL + ":OutputInterval 0\n", Reaction::RECORDED, "ParseMainInputFile: :OutputInterval must be positive (0)" + At(2)},
      {SOIL_MODEL + ":OutputInterval -2\n", Reaction::RECORDED,
       "ParseMainInputFile: :OutputInterval must be positive (-2)" + At(2)},
      // Custom outputs that could never write a sound row.
      {SOIL_MODEL + ":CustomOutput DAILY HISTOGRAM SOIL[0] BY_HRU 0 100 0\n", Reaction::RECORDED, hist + "0 100 0)" + At(2)},
      {SOIL_MODEL + ":CustomOutput DAILY HISTOGRAM SOIL[0] BY_HRU 0 100 41\n", Reaction::RECORDED, hist + "0 100 41)" + At(2)},
      {SOIL_MODEL + ":CustomOutput DAILY HISTOGRAM SOIL[0] BY_HRU 10 10 5\n", Reaction::RECORDED, hist + "10 10 5)" + At(2)},
      {SOIL_MODEL + ":CustomOutput DAILY HISTOGRAM SOIL[0] BY_HRU 50 0 5\n", Reaction::RECORDED, hist + "50 0 5)" + At(2)},
      {SOIL_MODEL + ":DefineHRUGroup Upland\n:CustomOutput DAILY HISTOGRAM SOIL[0] BY_HRU ONLY Upland 3\n",
       Reaction::RECORDED,
       "ParseMainInputFile: :CustomOutput HISTOGRAM restricted with ONLY cannot take bounds: they would be read from "
       "ONLY and the group name" +
           At(3)},
      {SOIL_MODEL + ":CustomOutput HOURLY AVERAGE SOIL[0] BY_HRU\n", Reaction::RECORDED,
       "ParseMainInputFile: :CustomOutput HOURLY has no output period; use DAILY, MONTHLY, YEARLY or CONTINUOUS" +
           At(2)},
      // An unknown numerical method is no longer passed over in silence.
      {SOIL_MODEL + ":NumericalMethod EULR\n", Reaction::WARNED,
       "ParseMainInputFile: unrecognized numerical method \"EULR\" (valid: EULER, ORDERED_SERIES, STANDARD, "
       "ITER_HEUN); the method stays ORDERED_SERIES" + At(2)},
      {SOIL_MODEL + ":Method EULER\n:Method HEUN\n", Reaction::WARNED,
       "ParseMainInputFile: unrecognized numerical method \"HEUN\" (valid: EULER, ORDERED_SERIES, STANDARD, "
       "ITER_HEUN); the method stays EULER" + At(3)},
  };
  for (const NotedCase &c : cases) {
    SCOPED_TRACE(c.message);
    MainFileReader r;
    ASSERT_TRUE(r.Read(c.text + ":Duration 7\n"));
    // 7 is not the default of 365, so it can only come from the line after the faulty one.
    EXPECT_EQ(Options.duration, 7.0);  // reading went on
    const std::string kind = c.reaction == Reaction::RECORDED ? "ERROR : " : "WARNING : ";
    // Comparing the whole file also rules out a second message for the same fault.
    EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{kind + c.message}));
    // What the refused line would have made is not there.
    EXPECT_TRUE(pModel->GetOutputTimes().empty());
    EXPECT_EQ(pModel->GetNumCustomOutputs(), 0);
    // 1 is the default. It must hold for the refused intervals 0 and -2 as well as for rows that
    // don't touch it.
    EXPECT_EQ(Options.output_interval, 1.0);
  }
}

// WETLAND is not in the model, so the command must be refused before it changes anything. A
// refusal halfway through would leave a process, or a convolution store on top of the five that
// come with one soil layer; index -1 means that no such store exists.
TEST(MainFileMendsTest, ARefusedConvolutionAddsNoStore) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":Convolve CONVOL_GR4J_2 SOIL[0] WETLAND\n"));
  EXPECT_EQ(pModel->GetNumProcesses(), 0);
  EXPECT_EQ(pModel->GetNumStateVars(), 5);
  EXPECT_EQ(pModel->GetStateVarIndex(CONVOLUTION, 0), -1);
}

// The sound counterpart of the precipitation faults. :Abstraction and the other processes follow
// :Precipitation, yet stores they need are still covered, because connecting waits for
// :EndHydrologicProcesses. One connection per store is then expected.
TEST(MainFileMendsTest, PrecipitationListedOnceBeforeTheListEndsIsSound) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":MultilayerSnow 1\n:HydrologicProcesses\n:Precipitation DEFAULT A B\n"
                                  ":Abstraction ABST_FILL A B\n:Infiltration INF_RATIONAL A B\n"
                                  ":Baseflow BASE_LINEAR SOIL[0] SURFACE_WATER\n:EndHydrologicProcesses\n"));
  EXPECT_TRUE(r.ErrorsFile().empty());
  EXPECT_EQ(pModel->GetProcess(0)->GetNumConnections(), pModel->GetNumStateVars());
}

TEST(MainFileMendsTest, RefusedLinesLeaveTheOptionsAsTheyWere) {
  MainFileReader r;
  // Each option first has a sound value, set here or by default, and then meets a refused line.
  // The short ITER_HEUN line carries 0.001 but no iteration count; had its words been stored
  // before they were counted, the criterion would be 0.001 and no longer 0.5.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":NumericalMethod ITER_HEUN 0.5 7\n:NumericalMethod ITER_HEUN 0.001\n"
                            ":NumericalMethod EULR\n:OutputInterval 0\n:RunName r\n:RunName\n"));
  EXPECT_EQ(Options.sol_method, ITER_HEUN);
  EXPECT_EQ(Options.convergence_criterion, 0.5);
  EXPECT_EQ(Options.max_iterations, 7.0);
  EXPECT_EQ(Options.output_interval, 1.0);
  EXPECT_EQ(Options.run_name, "r");
}

TEST(MainFileMendsDeathTest, FileWithoutSoilModelStopsBeforeTheOtherChecks) {
  // The second text also has a zero time step and a fractional start day, so its message shows
  // that the model is checked first. The third does name a soil model, but with nothing after it,
  // and no model comes of it.
  for (const char *text : {"", ":TimeStep 0\n:JulianStartDay 0.5\n", ":SoilModel SOIL_MULTILAYER\n"}) {
    SCOPED_TRACE(text);
    MainFileReader r;
    EXPECT_STOPS_WITH(r.Dir(), r.Read(text),
                      std::string("ParseMainInputFile: no :SoilModel command in the .jdi file, so no model was "
                                  "created") +
                          AT_END);
  }
}

// A precipitation process whose connections the test sets.
class PrecipitationStandIn : public CHydroProcessABC {
 public:
  // The type passed to the base class marks this as a precipitation process.
  PrecipitationStandIn() : CHydroProcessABC(PRECIPITATION) {}
  void Initialize() override {  // one connection into every store there is now
    // Sets the number of connections from the stores present at this moment and must come before
    // the loop, which runs over nConnections and fills iFrom and iTo. A store added afterwards
    // stays unconnected, which is what the "store added later" case needs.
    DynamicSpecifyConnections(pModel->GetNumStateVars());
    for (int i = 0; i < nConnections; i++) {
      iFrom[i] = pModel->GetStateVarIndex(ATMOS_PRECIP);
      iTo[i] = i;
    }
  }
  // Reports no parameters and leaves both arrays untouched.
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  // Left empty, like ApplyConstraints below: the check under test looks at connections, and no
  // simulation step is run.
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
};

// Builds the state the check needs by hand instead of through commands, so that connecting and
// adding stores can happen in any order. The check must report the first store not reached, once
// per process, and must pass over constituent stores.
TEST(PrecipitationConnectionTest, EveryPrecipitationReachesEveryStoreButConstituents) {
  struct Case {
    const char *label;
    bool initialise;
    std::vector<sv_type> added_after;  // stores added once it is connected
    std::string error;                 // "" for none
  };
  const std::string rule = " (stores are connected at :EndHydrologicProcesses, which must follow every process "
                           "command; only the last :Precipitation before it is connected)";
  // With three or more stores unreached, the "never connected" case still expects one message,
  // naming the first store. The texts end without a file and line because the check is called
  // after the reader has finished with its file.
  const Case cases[] = {
      {"connected", true, {}, ""},
      {"constituent stores are no concern", true, {CONSTITUENT_SRC, CONSTITUENT_SW}, ""},
      {"never connected", false, {}, "ParseMainInputFile: the :Precipitation of line 12 is not connected to "
                                     "SURFACE_WATER" + rule},
      {"store added later", true, {DEPRESSION}, "ParseMainInputFile: the :Precipitation of line 12 is not "
                                                "connected to DEPRESSION" + rule},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    MainFileReader r;
    ASSERT_TRUE(r.Read(SOIL_MODEL));
    // The pointer is kept after AddProcess so that the test can connect the process and hand it to
    // the check. The test itself never deletes it.
    PrecipitationStandIn *precip = new PrecipitationStandIn();
    pModel->AddProcess(precip);
    // Has to run after the model is read, since it counts the model's stores, and before the loop
    // below, whose stores are meant to come too late.
    if (c.initialise) { precip->Initialize(); }
    for (sv_type typ : c.added_after) {
      // AddStateVariables takes arrays of types and layers with their length, so single variables
      // are passed by address with a count of 1.
      int layer = 0;
      pModel->AddStateVariables(&typ, &layer, 1);
    }
    std::istringstream in("");
    // The parser reads an empty stream; it is there because MainFileState needs one.
    CParser p(in, "model.jdi", 0);
    MainFileState st(p, pModel, Options);
    // Takes the place of what a :Precipitation command would note. 12 is a free choice that has to
    // reappear in the message as the line of the command.
    st.precipitation.push_back({precip, 12});
    CheckPrecipitationConnections(st);
    const std::vector<std::string> expected =
        c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{"ERROR : " + c.error};
    EXPECT_EQ(r.ErrorsFile(), expected);
  }
}

}  // namespace
