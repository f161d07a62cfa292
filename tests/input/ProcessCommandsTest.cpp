// The process list: the process rows, conditions, cascades and the list's
// own commands.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "input/MainFileReader.h"
#include "model/HydroProcessABC.h"
#include "model/Model.h"
#include "processes/Convolution.h"
#include "support/FakeModel.h"

namespace {

using Connection = std::pair<std::string, std::string>;  // from, to as written

// Joins type and layer into the written form of a store, so expectations can use the same words as
// the input lines: a soil store in layer 1 comes back as SOIL[1], an unlayered one as plain SNOW.
std::string Name(const CModel &m, int i) {
  return CStateVariable::SVTypeToString(m.GetStateVarType(i), m.GetStateVarLayer(i));
}

// Lists the connections in the order the process holds them, since the tests compare whole vectors
// and a reordering counts as a failure. A pair may name one store twice, as {"SNOW_ALBEDO",
// "SNOW_ALBEDO"} does, when a process connects a store to itself.
std::vector<Connection> ConnectionsOf(const CModel &m, const CHydroProcessABC &p) {
  std::vector<Connection> c;
  for (int q = 0; q < p.GetNumConnections(); q++) {
    // The from and to index arrays run in parallel: entry q of both describes connection q, and
    // each entry is a state variable index of the model.
    c.emplace_back(Name(m, p.GetFromIndices()[q]), Name(m, p.GetToIndices()[q]));
  }
  return c;
}

const std::string SOIL_MODEL = ":SoilModel SOIL_TWO_LAYER\n";
// A two-layer model starts with SURFACE_WATER, ATMOSPHERE, ATMOS_PRECIP, PONDED_WATER, SOIL[0] and
// SOIL[1]. Stores that commands add later therefore have indices from 6 upwards.
constexpr int STORES_OF_TWO_LAYERS = 6;

// Reads each row up to three ways: with surplus words, which must build the process; with one word
// too few, which must warn; and, where word 1 selects a variant, with a wrong keyword, which must
// be recorded as an error. The last two must leave the model without a process and without new
// stores.
TEST(ProcessRowsTest, EachRowBuildsItsProcessFromTheWordsItNames) {
  struct Case {
    // The minimum matters because the test cuts off the last word to get a line that is too short.
    // With an optional word at the end, the shortened line would still be accepted and the warning
    // check would fail.
    std::string line;  // exactly the minimum number of words
    process_type kind;
    std::vector<Connection> connections;
    // Holds more than the stores named on the line: SOILEVAP_UBC names only SOIL[0] and ATMOSPHERE
    // yet adds SNOW. Stores the model already has do not appear, so a row using only the starting
    // six has an empty list.
    std::vector<std::string> added;  // stores the model gains, in order
    // The command as the warning spells it, which can differ from the word in the line: :Snowmelt
    // is reported as :SnowMelt, :Refreeze as :SnowRefreeze, :GlacialMelt as :GlacierMelt and
    // :-->Overflow as :Overflow.
    const char *warning_name;
    const char *unrecognized;  // message of a keyword no variant has; null: word 1 is not read
  };
  // Several commands appear twice under different spellings or variants, because both spellings
  // must reach the same process type and because variants of one command can connect and add quite
  // different stores.
  const Case cases[] = {
      // Connected to every store when the list ends; its word 1 and stores are not read.
      {":Precipitation DEFAULT ATMOS_PRECIP SNOW", PRECIPITATION,
       {{"ATMOS_PRECIP", "SURFACE_WATER"}, {"ATMOS_PRECIP", "ATMOSPHERE"}, {"ATMOS_PRECIP", "ATMOS_PRECIP"},
        {"ATMOS_PRECIP", "PONDED_WATER"}, {"ATMOS_PRECIP", "SOIL[0]"}, {"ATMOS_PRECIP", "SOIL[1]"}},
       {}, ":Precipitation", nullptr},
      {":Abstraction ABST_FILL PONDED_WATER DEPRESSION", ABSTRACTION, {{"PONDED_WATER", "DEPRESSION"}},
       {"DEPRESSION"}, ":Abstraction", "ParseMainInputFile: Unrecognized abstraction algorithm"},
      {":Infiltration INF_GA_SIMPLE PONDED_WATER MULTIPLE", INFILTRATION,
       {{"PONDED_WATER", "SOIL[0]"}, {"PONDED_WATER", "SURFACE_WATER"}, {"CUM_INFIL", "CUM_INFIL"},
        {"GA_MOISTURE_INIT", "GA_MOISTURE_INIT"}},
       {"CUM_INFIL", "GA_MOISTURE_INIT"}, ":Infiltration",
       "ParseMainInputFile: Unrecognized infiltration process representation"},
      {":Baseflow BASE_LINEAR GROUNDWATER[0] SURFACE_WATER", BASEFLOW, {{"GROUNDWATER[0]", "SURFACE_WATER"}},
       {"GROUNDWATER[0]"}, ":Baseflow", "ParseMainInputFile: Unrecognized baseflow process representation"},
      {":Interflow INTERFLOW_PRMS SOIL[1] SURFACE_WATER", INTERFLOW, {{"SOIL[1]", "SURFACE_WATER"}}, {},
       ":Interflow", "ParseMainInputFile: Unrecognized interflow process representation"},
      {":Percolation PERC_LINEAR SOIL[1] SOIL[2]", PERCOLATION, {{"SOIL[1]", "SOIL[2]"}}, {"SOIL[2]"},
       ":Percolation", "ParseMainInputFile: Unrecognized percolation process representation"},
      {":CapillaryRise CRISE_HBV SOIL[1] SOIL[0]", CAPILLARY_RISE, {{"SOIL[1]", "SOIL[0]"}}, {}, ":CapillaryRise",
       "ParseMainInputFile: Unrecognized capillary rise process representation"},
      {":SoilEvaporation SOILEVAP_UBC SOIL[0] ATMOSPHERE", SOIL_EVAPORATION, {{"SOIL[0]", "ATMOSPHERE"}}, {"SNOW"},
       ":SoilEvaporation", "ParseMainInputFile: Unrecognized soil evaporation process representation"},
      {":CropHeatUnitEvolve CHU_ONTARIO", CROP_HEAT_UNIT_EVOLVE, {{"CROP_HEAT_UNITS", "CROP_HEAT_UNITS"}},
       {"CROP_HEAT_UNITS"}, ":CropHeatUnitEvolve", "ParseMainInputFile: Unrecognized crop heat evolution algorithm"},
      {":OpenWaterEvaporation OPEN_WATER_EVAP DEPRESSION ATMOSPHERE", OPEN_WATER_EVAPORATION,
       {{"DEPRESSION", "ATMOSPHERE"}}, {"DEPRESSION"}, ":OpenWaterEvaporation",
       "ParseMainInputFile: Unrecognized Open Water Evaporation process representation"},
      // Draws on the lake store; its words 2 and 3 are not read.
      {":LakeEvaporation BASIC SOIL[3] WETLAND", LAKE_EVAPORATION, {{"SURFACE_WATER", "ATMOSPHERE"}}, {},
       ":LakeEvaporation", "ParseMainInputFile: Unrecognized Lake Evaporation process representation"},
      {":Flush DEFAULT PONDED_WATER DEPRESSION", FLUSH, {{"PONDED_WATER", "DEPRESSION"}}, {"DEPRESSION"}, ":Flush",
       nullptr},
      {":Split DEFAULT PONDED_WATER WETLAND DEPRESSION 0.3", SPLIT,
       {{"PONDED_WATER", "WETLAND"}, {"PONDED_WATER", "DEPRESSION"}}, {"WETLAND", "DEPRESSION"}, ":Split", nullptr},
      {":Overflow DEFAULT SOIL[1] SURFACE_WATER", OVERFLOW_PROC, {{"SOIL[1]", "SURFACE_WATER"}}, {}, ":Overflow",
       nullptr},
      {":-->Overflow DEFAULT DEPRESSION SOIL[0]", OVERFLOW_PROC, {{"DEPRESSION", "SOIL[0]"}}, {"DEPRESSION"},
       ":Overflow", nullptr},
      // Word 3 names the melt's store for SNOBAL_SIMPLE_MELT only.
      {":SnowBalance SNOBAL_SIMPLE_MELT SNOW SNOW_LIQ", SNOW_BALANCE, {{"SNOW", "SNOW_LIQ"}}, {"SNOW", "SNOW_LIQ"},
       ":SnowBalance", "ParseMainInputFile: Unrecognized snow balance process representation"},
      {":SnowBalance SNOBAL_CEMA_NIEGE SNOW WETLAND", SNOW_BALANCE,
       {{"SNOW", "PONDED_WATER"}, {"SNOW_COVER", "SNOW_COVER"}}, {"SNOW", "SNOW_COVER"}, ":SnowBalance",
       "ParseMainInputFile: Unrecognized snow balance process representation"},
      {":SnowBalance UBC SNOW WETLAND", SNOW_BALANCE,
       {{"SNOW", "SNOW_LIQ"}, {"SNOW_LIQ", "PONDED_WATER"}, {"SNOW", "PONDED_WATER"}, {"COLD_CONTENT", "COLD_CONTENT"},
        {"SNOW_COVER", "SNOW_COVER"}, {"CUM_SNOWMELT", "CUM_SNOWMELT"}, {"SNOW_DEFICIT", "SNOW_DEFICIT"}},
       {"SNOW", "SNOW_LIQ", "COLD_CONTENT", "SNOW_COVER", "CUM_SNOWMELT", "SNOW_ALBEDO", "SNOW_DEFICIT"},
       ":SnowBalance", "ParseMainInputFile: Unrecognized snow balance process representation"},
      {":SnowBalance SNOBAL_COLD_CONTENT SNOW WETLAND", SNOW_BALANCE,
       {{"COLD_CONTENT", "ENERGY_LOSSES"}, {"SNOW_LIQ", "SNOW"}, {"ENERGY_LOSSES", "COLD_CONTENT"},
        {"SNOW", "SURFACE_WATER"}, {"SNOW_LIQ", "SURFACE_WATER"}},
       {"SNOW_LIQ", "COLD_CONTENT", "ENERGY_LOSSES", "SNOW"}, ":SnowBalance",
       "ParseMainInputFile: Unrecognized snow balance process representation"},
      {":SnowMelt MELT_POTMELT SNOW SNOW_LIQ", SNOWMELT, {{"SNOW", "SNOW_LIQ"}}, {"SNOW", "SNOW_LIQ"}, ":SnowMelt",
       "ParseMainInputFile: Unrecognized snowmelt process representation"},
      {":Snowmelt MELT_POTMELT SNOW PONDED_WATER", SNOWMELT, {{"SNOW", "PONDED_WATER"}}, {"SNOW"}, ":SnowMelt",
       "ParseMainInputFile: Unrecognized snowmelt process representation"},
      {":SnowRefreeze FREEZE_DEGREE_DAY SNOW_LIQ SNOW", REFREEZE, {{"SNOW_LIQ", "SNOW"}}, {"SNOW_LIQ", "SNOW"},
       ":SnowRefreeze", "ParseMainInputFile: Unrecognized snow refreeze process representation"},
      {":Refreeze FREEZE_DEGREE_DAY SOIL[0] WETLAND", REFREEZE, {{"SNOW_LIQ", "SNOW"}}, {"SNOW_LIQ", "SNOW"},
       ":SnowRefreeze", "ParseMainInputFile: Unrecognized snow refreeze process representation"},
      {":SnowSqueeze DEFAULT SNOW_LIQ PONDED_WATER", SNOWSQUEEZE, {{"SNOW_LIQ", "PONDED_WATER"}}, {"SNOW_LIQ"},
       ":SnowSqueeze", nullptr},
      {":SnowAlbedoEvolve SNOALB_UBCWM", SNOW_ALBEDO_EVOLVE, {{"SNOW_ALBEDO", "SNOW_ALBEDO"}},
       {"SNOW_ALBEDO", "SNOW", "CUM_SNOWMELT"}, ":SnowAlbedoEvolve", nullptr},
      {":SnowTempEvolve SNOTEMP_NEWTONS SNOW_TEMP", SNOWTEMP_EVOLVE, {{"SNOW_TEMP", "SNOW_TEMP"}}, {"SNOW_TEMP"},
       ":SnowTempEvolve", "ParseMainInputFile: Unrecognized snow temp evolution process representation"},
      {":Sublimation SUBLIM_KUZMIN SNOW ATMOSPHERE", SUBLIMATION, {{"SNOW", "ATMOSPHERE"}}, {"SNOW"}, ":Sublimation",
       "ParseMainInputFile: Unrecognized sublimation process representation"},
      {":CanopyEvaporation CANEVP_RUTTER CANOPY ATMOSPHERE", CANOPY_EVAPORATION, {{"CANOPY", "ATMOSPHERE"}},
       {"CANOPY"}, ":CanopyEvaporation", "ParseMainInputFile: Unrecognized canopy evaporation process representation"},
      {":CanopySnowEvap HBV CANOPY_SNOW ATMOSPHERE", CANOPY_SNOW_EVAPORATION, {{"CANOPY_SNOW", "ATMOSPHERE"}},
       {"CANOPY_SNOW"}, ":CanopySnowEvaporation",
       "ParseMainInputFile: Unrecognized canopy snow evaporation process representation"},
      {":CanopySnowEvaporation CANEVP_MAXIMUM CANOPY_SNOW ATMOSPHERE", CANOPY_SNOW_EVAPORATION,
       {{"CANOPY_SNOW", "ATMOSPHERE"}}, {"CANOPY_SNOW"}, ":CanopySnowEvaporation",
       "ParseMainInputFile: Unrecognized canopy snow evaporation process representation"},
      {":CanopyDrip CANDRIP_SLOWDRAIN CANOPY PONDED_WATER", CANOPY_DRIP, {{"CANOPY", "PONDED_WATER"}}, {"CANOPY"},
       ":CanopyDrip", "ParseMainInputFile: Unrecognized canopy drip process representation"},
      {":GlacialMelt UBC GLACIER_ICE PONDED_WATER", GLACIER_MELT,
       {{"GLACIER_ICE", "PONDED_WATER"}, {"GLACIER_CC", "GLACIER_CC"}},
       {"GLACIER_ICE", "GLACIER", "GLACIER_CC", "SNOW_COVER"}, ":GlacierMelt",
       "ParseMainInputFile: Unrecognized Glacier Melt process representation"},
      {":GlacierRelease HBV_EC GLACIER SURFACE_WATER", GLACIER_RELEASE, {{"GLACIER", "SURFACE_WATER"}},
       {"GLACIER", "SNOW", "SNOW_LIQ"}, ":GlacierRelease",
       "ParseMainInputFile: Unrecognized Glacier Release process representation"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    {
      // Each read has its own reader in its own scope, and the counts checked afterwards are those
      // of that read alone, not a running total over the rows.
      MainFileReader r;
      // The four extra words show that surplus words are ignored. The end command is needed for
      // the precipitation row, whose connections are only made when the list ends; the other rows
      // merely tolerate it.
      ASSERT_TRUE(r.Read(SOIL_MODEL + c.line + " words past the minimum\n:EndHydrologicProcesses\n"));
      EXPECT_TRUE(r.ErrorsFile().empty());
      ASSERT_EQ(pModel->GetNumProcesses(), 1);
      EXPECT_EQ(pModel->GetProcessType(0), c.kind);
      EXPECT_EQ(ConnectionsOf(*pModel, *pModel->GetProcess(0)), c.connections);
      std::vector<std::string> added;
      // Starts at index 6, past the starting stores, so only what this line added is collected, in
      // the order it was added.
      for (int i = STORES_OF_TWO_LAYERS; i < pModel->GetNumStateVars(); i++) { added.push_back(Name(*pModel, i)); }
      EXPECT_EQ(added, c.added);
    }
    {
      MainFileReader r;
      // Drops the last word together with the space before it: ":SnowAlbedoEvolve SNOALB_UBCWM"
      // becomes ":SnowAlbedoEvolve", and the :Split row loses its 0.3.
      const std::string short_line = c.line.substr(0, c.line.rfind(' '));
      // Read still returns true, because a line with too few words is only a warning: the command
      // is skipped and reading goes on.
      ASSERT_TRUE(r.Read(SOIL_MODEL + short_line + "\n"));
      EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{std::string("WARNING : ") + c.warning_name +
                                                           " command: improper line format at line 2" + At(2)}));
      EXPECT_EQ(pModel->GetNumProcesses(), 0);
      // An unchanged count shows that the number of words is checked before any store named on the
      // line is added.
      EXPECT_EQ(pModel->GetNumStateVars(), STORES_OF_TWO_LAYERS);
    }
    // Rows without a message do not look at word 1, so a wrong keyword there has no error to
    // check.
    if (c.unrecognized == nullptr) { continue; }
    const size_t after_command = c.line.find(' ');
    // For a row with only two words, such as :CropHeatUnitEvolve CHU_ONTARIO, there is no second
    // space and find returns npos. The length computed from it below is then far too large, and
    // substr cuts it back to the end of the line, which still gives CHU_ONTARIO.
    const size_t after_keyword = c.line.find(' ', after_command + 1);
    const std::string keyword = c.line.substr(after_command + 1, after_keyword - after_command - 1);
    std::string lowered = keyword;
    // The cast to unsigned char is required because tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    for (char &ch : lowered) { ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); }
    // The lower-case form of a valid keyword must fail just like an invented one, which pins down
    // that keywords are case-sensitive: base_linear is not BASE_LINEAR.
    for (const std::string &bad : {std::string("NOT_A_VARIANT"), lowered}) {
      SCOPED_TRACE(bad);
      MainFileReader r;
      std::string line = c.line;
      // Swaps only word 1 and keeps the number of words, so the line passes the length check and
      // fails on the keyword alone.
      line.replace(after_command + 1, keyword.size(), bad);
      // An unknown variant is recorded as an error but does not end the run, unlike an unknown
      // store name, which stops the program.
      ASSERT_TRUE(r.Read(SOIL_MODEL + line + "\n"));
      EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{std::string("ERROR : ") + c.unrecognized + At(2)}));
      EXPECT_EQ(pModel->GetNumProcesses(), 0);
      EXPECT_EQ(pModel->GetNumStateVars(), STORES_OF_TWO_LAYERS);  // neither its own nor the named stores
    }
  }
}

// Both receivers are among the starting stores, so the final count grows by the convolutions' own
// stores only. The X in the second line is no store name and still raises no error, so word 2 is
// not looked up as a store here.
TEST(ProcessRowsTest, ConvolutionDelaysIntoAStoreThatAlreadyExists) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":Convolve CONVOL_GR4J_1 SOIL[0] SOIL[1]\n:Convolve CONVOL_GR4J_2 X SURFACE_WATER\n"));
  EXPECT_TRUE(r.ErrorsFile().empty());
  ASSERT_EQ(pModel->GetNumProcesses(), 2);
  for (int j = 0; j < 2; j++) {
    SCOPED_TRACE(j);
    const std::string n = std::to_string(j);
    const std::vector<Connection> c = ConnectionsOf(*pModel, *pModel->GetProcess(j));
    // The 40 connections start with 20 from the sub-stores to the receiver, continue with steps
    // from one sub-store to the next, and end with the total connected to itself. Only the edges
    // of these ranges are checked below.
    ASSERT_EQ(c.size(), 40u);
    const std::string receiver = j == 0 ? "SOIL[1]" : "SURFACE_WATER";
    // Sub-stores are numbered on through the whole model, not afresh for each process: the first
    // convolution has CONV_STOR[0] to CONV_STOR[19], the second CONV_STOR[20] to CONV_STOR[39].
    // The CONVOLUTION totals are numbered by process, 0 and 1.
    EXPECT_EQ(c[0], Connection("CONV_STOR[" + std::to_string(20 * j) + "]", receiver));
    EXPECT_EQ(c[19], Connection("CONV_STOR[" + std::to_string(20 * j + 19) + "]", receiver));
    EXPECT_EQ(c[20], Connection("CONV_STOR[" + std::to_string(20 * j) + "]", "CONV_STOR[" + std::to_string(20 * j + 1) + "]"));
    EXPECT_EQ(c[39], Connection("CONVOLUTION[" + n + "]", "CONVOLUTION[" + n + "]"));
  }
  // Each adds its 20 sub-stores and its total.
  EXPECT_EQ(pModel->GetNumStateVars(), STORES_OF_TWO_LAYERS + 2 * 21);
}

TEST(ProcessRowsTest, LakeEvaporationDrawsOnTheLakeStoreOfItsLine) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":LakeEvaporation BASIC\n:LakeEvaporation BASIC A B\n:LakeStorage WETLAND\n"
                                  ":LakeEvaporation LAKE_EVAP_BASIC A B\n:LakeStorage SOIL[1]\n"));
  const std::vector<std::string> warning = {"WARNING : :LakeEvaporation command: improper line format at line 2" +
                                            At(2)};
  EXPECT_EQ(r.ErrorsFile(), warning);
  ASSERT_EQ(pModel->GetNumProcesses(), 2);
  EXPECT_EQ(ConnectionsOf(*pModel, *pModel->GetProcess(0)), (std::vector<Connection>{{"SURFACE_WATER", "ATMOSPHERE"}}));
  EXPECT_EQ(ConnectionsOf(*pModel, *pModel->GetProcess(1)), (std::vector<Connection>{{"WETLAND", "ATMOSPHERE"}}));
}

// The alias is defined before the model exists and is resolved when the process line is read, so
// the connection carries the real store SOIL[1] and no trace of DEEP.
TEST(ProcessRowsTest, AliasNamesTheStoreOfAProcess) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(":Alias DEEP SOIL[1]\n" + SOIL_MODEL + ":Baseflow BASE_LINEAR DEEP SURFACE_WATER\n"));
  EXPECT_EQ(ConnectionsOf(*pModel, *pModel->GetProcess(0)), (std::vector<Connection>{{"SOIL[1]", "SURFACE_WATER"}}));
}

// Words are counted from 0 with the command itself, which makes 0.3 word 5. It is the share of the
// first receiver; the second gets the rest.
TEST(ProcessRowsTest, SplitFractionIsWordFive) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":Split DEFAULT PONDED_WATER SOIL[0] SOIL[1] 0.3\n"));
  // The state vector needs one entry for each state variable, since the process reads it by model
  // index. All stores but the ponded one stay at zero.
  std::vector<double> state(pModel->GetNumStateVars(), 0.0);
  state[pModel->GetStateVarIndex(PONDED_WATER)] = 10.0;
  // One rate for each connection, in connection order: PONDED_WATER to SOIL[0], then PONDED_WATER
  // to SOIL[1].
  double rates[2] = {0.0, 0.0};
  time_struct tt;
  pModel->GetProcess(0)->GetRatesOfChange(state.data(), nullptr, Options, tt, rates);
  // Of the 10.0 ponded, 0.3 * 10 = 3.0 goes to the first receiver and 0.7 * 10 = 7.0 to the
  // second.
  EXPECT_DOUBLE_EQ(rates[0], 3.0);
  EXPECT_DOUBLE_EQ(rates[1], 7.0);
}

// A store name that cannot be resolved ends the program while the line is being read, so the check
// runs as a death test instead of looking for a recorded error.
TEST(ProcessRowsDeathTest, UnknownStoreNameStops) {
  MainFileReader r;
  EXPECT_STOPS_WITH(r.Dir(), r.Read(SOIL_MODEL + ":Flush DEFAULT PONDED_WATER PUDDLE\n"),
                    "StringToSVtype: Unrecognized State Variable (2)" + At(2));
}

TEST(ProcessListDeathTest, ProcessCommandsBeforeTheModelStop) {
  for (const char *line : {":Flush DEFAULT PONDED_WATER SURFACE_WATER", ":-->Conditional HRU_TYPE IS LAKE",
                           ":-->Cascade SURFACE_WATER", ":EndHydrologicProcesses"}) {
    SCOPED_TRACE(line);
    MainFileReader r;
    EXPECT_STOPS_WITH(r.Dir(), r.Read(std::string(":HydrologicProcesses\n") + line + "\n" + SOIL_MODEL),
                      "ParseMainInputFile: :HydrologicalProcesses command must be called before hydrological "
                      "processes are specified" +
                          At(2));
  }
}

TEST(ProcessListTest, ListCommandsBracketNothingAndMayBeLeftOut) {
  MainFileReader r;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(r.Read(":ProcessBegin\n" + SOIL_MODEL + ":Flush DEFAULT PONDED_WATER SURFACE_WATER\n:NoisyMode\n" +
                     ":EndHydrologicProcesses\n:Overflow DEFAULT SOIL[0] SOIL[1]\n:EndHydrologicProcesses\n"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "reading line 5: End Hydrologic Process List\nPreparing Transport Model...\n  ...prepared\n"
            "reading line 6: Overflow Process\n"
            "reading line 7: End Hydrologic Process List\nPreparing Transport Model...\n  ...prepared\n");
  EXPECT_EQ(pModel->GetNumProcesses(), 2);
  EXPECT_TRUE(r.ErrorsFile().empty());
  // Options is global and the input switched noisy mode on, so it is reset here to keep later
  // tests in the same run from echoing their input.
  Options.noisy_mode = false;
}

// ---- conditions -------------------------------------------------------------

TEST(ConditionalTest, ConditionsRestrictTheMostRecentProcess) {
  MainFileReader r;
  // Both conditions follow :Overflow and so belong to it alone; :Flush, read earlier, stays
  // unrestricted.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":Flush DEFAULT PONDED_WATER SURFACE_WATER\n:Overflow DEFAULT SOIL[0] SOIL[1]\n"
                            ":-->Conditional HRU_TYPE IS_NOT LAKE\n:-->Conditional HRU_TYPE IS_NOT ROCK\n"));
  EXPECT_TRUE(r.ErrorsFile().empty());
  FakeHRUClasses classes;
  const HRU_type types[] = {HRU_STANDARD, HRU_LAKE, HRU_GLACIER, HRU_ROCK};
  // A process applies only where all its conditions hold. The lake fails the first, the rock fails
  // the second, and the standard and glacier units pass both.
  const bool overflow_applies[] = {true, false, true, false};
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(k);
    std::unique_ptr<CHydroUnit> hru = classes.MakeHRU(*pModel, types[k]);
    EXPECT_TRUE(pModel->GetProcess(0)->ShouldApply(hru.get()));
    EXPECT_EQ(pModel->GetProcess(1)->ShouldApply(hru.get()), overflow_applies[k]);
  }
}

// A faulty condition is recorded as an error and reading continues. The last case shows that the
// basis word is case-sensitive.
TEST(ConditionalTest, BadConditionsAreRecordedAndAddNothing) {
  struct Case {
    const char *lines;
    const char *message;
  };
  const Case cases[] = {
      {":-->Conditional HRU_TYPE IS LAKE\n:Flush DEFAULT PONDED_WATER SURFACE_WATER\n",
       "ParseMainInputFile: Cannot add hydrological process condition without corresponding process"},
      {":Flush DEFAULT PONDED_WATER SURFACE_WATER\n:-->Conditional HRU_KIND IS LAKE\n",
       "ParseMainInputFile: Conditional statement has invalid basis"},
      {":Flush DEFAULT PONDED_WATER SURFACE_WATER\n:-->Conditional HRU_TYPE ISNT LAKE\n",
       "ParseMainInputFile: Conditional statement has invalid condition"},
      {":Flush DEFAULT PONDED_WATER SURFACE_WATER\n:-->Conditional hru_type IS LAKE\n",
       "ParseMainInputFile: Conditional statement has invalid basis"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    MainFileReader r;
    ASSERT_TRUE(r.Read(SOIL_MODEL + c.lines));
    const int line = std::string(c.lines).find(":-->") == 0 ? 2 : 3;
    EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{std::string("ERROR : ") + c.message + At(line)}));
    FakeHRUClasses classes;
    std::unique_ptr<CHydroUnit> lake = classes.MakeHRU(*pModel, HRU_LAKE);
    // Whichever order the lines have, :Flush is the only process, so index 0 is valid in each
    // case.
    EXPECT_TRUE(pModel->GetProcess(0)->ShouldApply(lake.get()));
  }
}

// Reading does not evaluate a group condition: the line leaves no error, and the program stops
// only once ShouldApply is asked about a unit. That happens outside Read, so the expected message
// has no line suffix.
TEST(ConditionalDeathTest, GroupConditionIsAcceptedWhenRead) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":Flush DEFAULT PONDED_WATER SURFACE_WATER\n:-->Conditional HRU_GROUP IS Upland\n"));
  EXPECT_TRUE(r.ErrorsFile().empty());
  FakeHRUClasses classes;
  std::unique_ptr<CHydroUnit> hru = classes.MakeHRU(*pModel);
  EXPECT_STOPS_WITH(r.Dir(), pModel->GetProcess(0)->ShouldApply(hru.get()),
                    "CHydroProcessABC::ShouldApply:BASIS_HRU_GROUP");
}

// ---- cascades ---------------------------------------------------------------

TEST(CascadeTest, CascadeSpillsFromTheMostRecentProcessIntoItsStores) {
  MainFileReader r;
  // The cascade starts at DEPRESSION, the receiver of :Overflow, and names two stores for the
  // spill. It must attach to :Overflow and leave :Flush alone.
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":Flush DEFAULT PONDED_WATER SURFACE_WATER\n:Overflow DEFAULT PONDED_WATER DEPRESSION\n"
                            ":-->Cascade DEPRESSION WETLAND SURFACE_WATER\n"));
  EXPECT_TRUE(r.ErrorsFile().empty());
  EXPECT_FALSE(pModel->GetProcess(0)->HasCascade());
  const CHydroProcessABC &p = *pModel->GetProcess(1);
  ASSERT_TRUE(p.HasCascade());
  EXPECT_EQ(Name(*pModel, p.GetCascadeFromIndex()), "DEPRESSION");
  // The added connections start from PONDED_WATER, the source of the process itself, not from
  // DEPRESSION where the cascade begins. The original connection stays first.
  EXPECT_EQ(ConnectionsOf(*pModel, p), (std::vector<Connection>{{"PONDED_WATER", "DEPRESSION"},
                                                                {"PONDED_WATER", "WETLAND"},
                                                                {"PONDED_WATER", "SURFACE_WATER"}}));
  EXPECT_NE(pModel->GetStateVarIndex(WETLAND), -1);  // a cascade's stores are added
}

// The second cascade replaces the first instead of extending it: the connection to WETLAND is
// gone, and the process has its own connection plus the two new ones, three in all.
TEST(CascadeTest, SecondCascadeWarnsAndReplacesTheFirst) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":Overflow DEFAULT PONDED_WATER DEPRESSION\n:-->Cascade DEPRESSION WETLAND\n"
                            ":-->Cascade DEPRESSION SOIL[0] SOIL[1]\n"));
  EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{"WARNING : Cascade is being overwritten!" + At(4)}));
  EXPECT_EQ(ConnectionsOf(*pModel, *pModel->GetProcess(0)),
            (std::vector<Connection>{{"PONDED_WATER", "DEPRESSION"}, {"PONDED_WATER", "SOIL[0]"},
                                     {"PONDED_WATER", "SOIL[1]"}}));
}

// The cascade's stores are added before the check for a process, so they remain in the model even
// though the cascade is refused. A process row with an unknown variant, by contrast, leaves no
// stores behind.
TEST(CascadeTest, CascadeWithoutProcessIsRecordedAndItsStoresStay) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":-->Cascade DEPRESSION WETLAND\n"));
  EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{
                                "ERROR : ParseMainInputFile: Cannot add cascade without corresponding process" +
                                At(2)}));
  EXPECT_NE(pModel->GetStateVarIndex(DEPRESSION), -1);
  EXPECT_NE(pModel->GetStateVarIndex(WETLAND), -1);
}

TEST(CascadeDeathTest, CascadeOfAProcessWithSeveralConnectionsStops) {
  MainFileReader r;
  EXPECT_STOPS_WITH(r.Dir(), r.Read(SOIL_MODEL + ":Split DEFAULT PONDED_WATER SOIL[0] SOIL[1] 0.5\n:-->Cascade SOIL[0] "
                                           "SURFACE_WATER\n"),
                    "CHydroProcessABC::AddCascade: cannot currently support cascading for multi-connection "
                    "processes" +
                        At(3));
}

}  // namespace
