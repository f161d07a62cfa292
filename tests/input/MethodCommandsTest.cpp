// Method options: every keyword of every method command, its recorded
// error, the short-line warning, and the commands that do more.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "input/MainFileReader.h"

namespace {

// What the tests expect of one command spelling. The lambda in field captures nothing, so it
// converts to a plain function pointer, and it reads the global Options at the moment of the call;
// one row therefore serves after any number of reads. The cast to int lets options of different
// enum types share one table. Alternative spellings have rows of their own: :CatchmentRoute and
// :CatchmentRouting share field, start and messages, and differ only in the key.
struct MethodCommand {
  int (*field)();  // the option the command sets, as an int
  // Three tests compare against this: after a refused keyword, after a line with no keyword, and
  // after a file with no method command at all. A changed default has to be changed here too.
  int start;       // its value when the file is opened
  // The exact text between "ERROR : " and the place. The :LWRadiationMethod entry ends in a blank,
  // and At() begins with one, so its recorded line has two blanks before the bracket.
  const char *unrecognized;
  // The name the warning prints, which is not always the spelling in the file: a short
  // :RainSnowMethod line is reported as :RainSnowFraction.
  const char *warning_name;
};

// clang-format off
const std::map<std::string, MethodCommand> COMMANDS = {
    {":Routing", {[] { return int(Options.routing); }, ROUTE_STORAGECOEFF, "ParseMainInputFile: Unrecognized routing method", ":Routing"}},
    {":CatchmentRoute", {[] { return int(Options.catchment_routing); }, ROUTE_DUMP, "ParseMainInputFile: Unrecognized catchment routing method", ":CatchmentRoute"}},
    {":CatchmentRouting", {[] { return int(Options.catchment_routing); }, ROUTE_DUMP, "ParseMainInputFile: Unrecognized catchment routing method", ":CatchmentRoute"}},
    {":Evaporation", {[] { return int(Options.evaporation); }, PET_HARGREAVES_1985, "ParseMainInputFile: Unrecognized PET calculation method", ":Evaporation"}},
    {":OW_Evaporation", {[] { return int(Options.ow_evaporation); }, PET_HARGREAVES_1985, "ParseMainInputFile: Unrecognized PET calculation method", ":OW_Evaporation"}},
    {":Interpolation", {[] { return int(Options.interpolation); }, INTERP_NEAREST_NEIGHBOR, "ParseMainInputFile: Unrecognized interpolation method", ":Interpolation"}},
    {":InterpolationMethod", {[] { return int(Options.interpolation); }, INTERP_NEAREST_NEIGHBOR, "ParseMainInputFile: Unrecognized interpolation method", ":Interpolation"}},
    {":MetGaugeInterpolation", {[] { return int(Options.interpolation); }, INTERP_NEAREST_NEIGHBOR, "ParseMainInputFile: Unrecognized interpolation method", ":Interpolation"}},
    {":OroTempCorrect", {[] { return int(Options.orocorr_temp); }, OROCORR_NONE, "ParseInput:OroTempCorrect: Unrecognized method", ":OroTempCorrect"}},
    {":OroPrecipCorrect", {[] { return int(Options.orocorr_precip); }, OROCORR_NONE, "ParseInput:OroPrecipCorrect: Unrecognized method", ":OroPrecipCorrect"}},
    {":OroPETCorrect", {[] { return int(Options.orocorr_PET); }, OROCORR_NONE, "ParseMainInputFile: Unrecognized Orographic PET Correction Method", ":OroPETCorrect"}},
    {":RainSnowFraction", {[] { return int(Options.rainsnow); }, RAINSNOW_DINGMAN, "ParseInput:RainSnowMethod: Unrecognized method", ":RainSnowFraction"}},
    {":RainSnowMethod", {[] { return int(Options.rainsnow); }, RAINSNOW_DINGMAN, "ParseInput:RainSnowMethod: Unrecognized method", ":RainSnowFraction"}},
    {":CloudCoverMethod", {[] { return int(Options.cloudcov); }, CLOUDCOV_NONE, "ParseInput:CloudCoverMethod: Unrecognized method", ":CloudCoverMethod"}},
    {":LWRadiationMethod", {[] { return int(Options.LW_radiation); }, LW_RAD_DEFAULT, "ParseInput:LWRadiationMethod: Unrecognized method ", ":LWRadiationMethod"}},
    {":SWRadiationMethod", {[] { return int(Options.SW_radiation); }, SW_RAD_DEFAULT, "ParseInput:SWRadiationMethod: Unrecognized method", ":SWRadiationMethod"}},
    {":SWCloudCorrect", {[] { return int(Options.SW_cloudcorr); }, SW_CLOUD_CORR_NONE, "ParseInput:SWCloudCorrect: Unrecognized method", ":SWCloudCorrect"}},
    {":SWCanopyCorrect", {[] { return int(Options.SW_canopycorr); }, SW_CANOPY_CORR_NONE, "ParseInput:SWCanopyCorrect: Unrecognized method", ":SWCanopyCorrect"}},
    {":RelativeHumidityMethod", {[] { return int(Options.relhum); }, RELHUM_CONSTANT, "ParseInput:RelativeHumidityMethod: Unrecognized method", ":RelativeHumidityMethod"}},
    {":AirPressureMethod", {[] { return int(Options.airpress); }, AIRPRESS_BASIC, "ParseInput:AirPressureMethod: Unrecognized method", ":AirPressureMethod"}},
    {":WindspeedMethod", {[] { return int(Options.windvel); }, WINDVEL_CONSTANT, "ParseInput:WindspeedMethod: Unrecognized method", ":WindspeedMethod"}},
    {":PotentialMeltMethod", {[] { return int(Options.potmelt); }, POTMELT_DEGREE_DAY, "ParseInput:PotentialMelt: Unrecognized method", ":PotentialMeltMethod"}},
    {":SubdailyMethod", {[] { return int(Options.subdaily); }, SUBDAILY_NONE, "ParseInput:SubdailyMethod: Unrecognized method", ":SubdailyMethod"}},
    {":PrecipIceptFract", {[] { return int(Options.precip_icept_frac); }, PRECIP_ICEPT_USER, "ParseInput:PrecipIceptFract: Unrecognized method", ":PrecipIceptFract"}},
    {":MonthlyInterpolationMethod", {[] { return int(Options.month_interp); }, MONTHINT_LINEAR_MID, "ParseInput:MonthlyInterpolationMethod: Unrecognized method", ":MonthlyInterpolationMethod"}},
};

// One command line and the number its option must hold afterwards. The numbers are written out
// instead of the enumerators, so inserting or moving an enumerator fails the test even though the
// code still compiles. They need not be consecutive: the :Evaporation rows go from 9 to 12.
struct KeywordCase {
  const char *command;
  const char *keyword;
  // Read for the KEYWORDS rows only; the REFUSED rows carry 0 as a filler, since a refused keyword
  // is checked against the command's start value.
  int value;
};

// The keyword tables of the method options, row by row.
const KeywordCase KEYWORDS[] = {
    {":Routing", "ROUTE_NONE", 0}, {":Routing", "NONE", 0}, {":Routing", "ROUTE_PLUG_FLOW", 1},
    {":Routing", "ROUTE_MUSKINGUM", 2}, {":Routing", "MUSKINGUM", 2}, {":Routing", "ROUTE_MUSKINGUM_CUNGE", 3},
    {":Routing", "ROUTE_STORAGECOEFF", 4}, {":Routing", "ROUTE_DIFFUSIVE_WAVE", 5}, {":Routing", "ROUTE_HYDROLOGIC", 6},

    {":CatchmentRoute", "ROUTE_DUMP", 0}, {":CatchmentRoute", "DUMP", 0},
    {":CatchmentRoute", "ROUTE_DELAYED_FIRST_ORDER", 1}, {":CatchmentRoute", "DELAYED_FIRST_ORDER", 1}, {":CatchmentRoute", "DELAYED", 1},
    {":CatchmentRoute", "ROUTE_GAMMA_CONVOLUTION", 2}, {":CatchmentRoute", "GAMMA_CONVOLUTION", 2},
    {":CatchmentRoute", "GAMMA_UH", 2}, {":CatchmentRouting", "GAMMA", 2},
    {":CatchmentRoute", "ROUTE_TRI_CONVOLUTION", 3}, {":CatchmentRoute", "TRI_CONVOLUTION", 3}, {":CatchmentRoute", "TRIANGULAR_UH", 3},
    {":CatchmentRoute", "ROUTE_RESERVOIR_SERIES", 4}, {":CatchmentRoute", "RESERVOIRS_SERIES", 4},
    {":CatchmentRoute", "SERIES_LINEAR_RESERVOIRS", 4}, {":CatchmentRouting", "EXPONENTIAL_UH", 4},

    {":Evaporation", "PET_CONSTANT", 0}, {":Evaporation", "CONSTANT", 0}, {":Evaporation", "PET_DATA", 1},
    {":Evaporation", "DATA", 1}, {":Evaporation", "PET_FROMMONTHLY", 2}, {":Evaporation", "FROM_MONTHLY", 2},
    {":Evaporation", "PET_MONTHLY_FACTOR", 3}, {":Evaporation", "MONTHLY_FACTOR", 3},
    {":Evaporation", "PET_PENMAN_MONTEITH", 4}, {":Evaporation", "PENMAN_MONTEITH", 4},
    {":Evaporation", "PET_PENMAN_COMBINATION", 5}, {":Evaporation", "PENMAN_COMBINATION", 5},
    {":Evaporation", "PET_PRIESTLEY_TAYLOR", 6}, {":Evaporation", "PRIESTLEY_TAYLOR", 6},
    {":Evaporation", "PET_HARGREAVES", 7}, {":Evaporation", "HARGREAVES", 7},
    {":Evaporation", "PET_HARGREAVES_1985", 8}, {":Evaporation", "HARGREAVES_1985", 8},
    {":Evaporation", "PET_HAMON", 9}, {":Evaporation", "HAMON", 9}, {":Evaporation", "PET_TURC_1961", 12},
    {":Evaporation", "TURC_1961", 12}, {":Evaporation", "PET_MAKKINK_1957", 13}, {":Evaporation", "MAKKINK_1957", 13},

    {":OW_Evaporation", "PET_CONSTANT", 0}, {":OW_Evaporation", "CONSTANT", 0}, {":OW_Evaporation", "PET_DATA", 1},
    {":OW_Evaporation", "FROM_FILE", 1}, {":OW_Evaporation", "PET_FROMMONTHLY", 2}, {":OW_Evaporation", "FROM_MONTHLY", 2},
    {":OW_Evaporation", "PET_MONTHLY_FACTOR", 3}, {":OW_Evaporation", "MONTHLY_FACTOR", 3},
    {":OW_Evaporation", "PET_PENMAN_MONTEITH", 4}, {":OW_Evaporation", "PENMAN_MONTEITH", 4},
    {":OW_Evaporation", "PET_PENMAN_COMBINATION", 5}, {":OW_Evaporation", "PENMAN_COMBINATION", 5},
    {":OW_Evaporation", "PET_PRIESTLEY_TAYLOR", 6}, {":OW_Evaporation", "PRIESTLEY_TAYLOR", 6},
    {":OW_Evaporation", "PET_HARGREAVES", 7}, {":OW_Evaporation", "HARGREAVES", 7},
    {":OW_Evaporation", "PET_HARGREAVES_1985", 8}, {":OW_Evaporation", "HARGREAVES_1985", 8},
    {":OW_Evaporation", "PET_HAMON", 9}, {":OW_Evaporation", "PET_TURC_1961", 12}, {":OW_Evaporation", "PET_MAKKINK_1957", 13},

    {":Interpolation", "INTERP_AVERAGE_ALL", 0}, {":Interpolation", "AVERAGE_ALL", 0},
    {":InterpolationMethod", "INTERP_NEAREST_NEIGHBOR", 1}, {":Interpolation", "NEAREST_NEIGHBOR", 1},
    {":Interpolation", "INTERP_INVERSE_DISTANCE", 2}, {":MetGaugeInterpolation", "INVERSE_DISTANCE", 2},
    {":Interpolation", "INTERP_INVERSE_DISTANCE_ELEVATION", 3}, {":Interpolation", "INTERP_FROM_FILE", 4},
    {":Interpolation", "FROM_FILE", 4},

    {":OroTempCorrect", "OROCORR_NONE", 0}, {":OroTempCorrect", "NONE", 0}, {":OroTempCorrect", "OROCORR_SIMPLELAPSE", 1},
    {":OroTempCorrect", "SIMPLE", 1}, {":OroTempCorrect", "OROCORR_HBV", 2}, {":OroTempCorrect", "HBV", 2},
    {":OroTempCorrect", "OROCORR_UBCWM", 3}, {":OroTempCorrect", "UBC", 3}, {":OroTempCorrect", "OROCORR_UBCWM2", 4},
    {":OroTempCorrect", "UBC_2", 4},
    {":OroPrecipCorrect", "NONE", 0}, {":OroPrecipCorrect", "SIMPLE", 1}, {":OroPrecipCorrect", "HBV", 2},
    {":OroPrecipCorrect", "UBC", 3}, {":OroPrecipCorrect", "OROCORR_UBCWM2", 4},

    {":OroPETCorrect", "OROCORR_NONE", 0}, {":OroPETCorrect", "NONE", 0}, {":OroPETCorrect", "OROCORR_HBV", 2},
    {":OroPETCorrect", "HBV", 2}, {":OroPETCorrect", "OROCORR_UBCWM", 3}, {":OroPETCorrect", "OROCORR_PRMS", 5},
    {":OroPETCorrect", "PRMS", 5},

    {":RainSnowFraction", "RAINSNOW_DATA", 0}, {":RainSnowFraction", "USE_DATA", 0},
    {":RainSnowFraction", "RAINSNOW_DINGMAN", 1}, {":RainSnowMethod", "DINGMAN", 1},
    {":RainSnowFraction", "RAINSNOW_HBV", 2}, {":RainSnowFraction", "HBV", 2}, {":RainSnowFraction", "RAINSNOW_HSPF", 3},
    {":RainSnowFraction", "HSPF", 3}, {":RainSnowFraction", "RAINSNOW_UBCWM", 4}, {":RainSnowMethod", "UBC", 4},

    {":CloudCoverMethod", "CLOUDCOV_NONE", 0}, {":CloudCoverMethod", "NONE", 0}, {":CloudCoverMethod", "CLOUDCOV_DATA", 1},
    {":CloudCoverMethod", "USE_DATA", 1}, {":CloudCoverMethod", "CLOUDCOV_UBCWM", 2}, {":CloudCoverMethod", "UBC", 2},

    {":LWRadiationMethod", "LW_RAD_DATA", 0}, {":LWRadiationMethod", "USE_DATA", 0},
    {":LWRadiationMethod", "LW_RAD_DEFAULT", 1}, {":LWRadiationMethod", "DEFAULT", 1},
    {":LWRadiationMethod", "LW_RAD_UBCWM", 2}, {":LWRadiationMethod", "UBC", 2},
    {":LWRadiationMethod", "LW_RAD_HSPF", 3}, {":LWRadiationMethod", "HSPF", 3},

    {":SWRadiationMethod", "SW_RAD_DATA", 0}, {":SWRadiationMethod", "SW_RAD_DEFAULT", 1},
    {":SWRadiationMethod", "SW_RAD_UBCWM", 2}, {":SWRadiationMethod", "UBC", 2},

    {":SWCloudCorrect", "SW_CLOUD_CORR_NONE", 0}, {":SWCloudCorrect", "SW_CLOUD_CORR_UBCWM", 1},
    {":SWCloudCorrect", "SW_CLOUD_CORR_DINGMAN", 2},

    {":SWCanopyCorrect", "SW_CANOPY_CORR_NONE", 0}, {":SWCanopyCorrect", "NONE", 0},
    {":SWCanopyCorrect", "SW_CANOPY_CORR_STATIC", 1}, {":SWCanopyCorrect", "STATIC", 1},
    {":SWCanopyCorrect", "SW_CANOPY_CORR_DYNAMIC", 2}, {":SWCanopyCorrect", "DYNAMIC", 2},
    {":SWCanopyCorrect", "SW_CANOPY_CORR_UBCWM", 3}, {":SWCanopyCorrect", "UBC", 3},

    {":RelativeHumidityMethod", "RELHUM_CONSTANT", 0}, {":RelativeHumidityMethod", "CONSTANT", 0},
    {":RelativeHumidityMethod", "RELHUM_MINDEWPT", 1}, {":RelativeHumidityMethod", "MINDEWPT", 1},
    {":RelativeHumidityMethod", "RELHUM_DATA", 2},

    {":AirPressureMethod", "AIRPRESS_CONST", 0}, {":AirPressureMethod", "CONSTANT", 0},
    {":AirPressureMethod", "AIRPRESS_DATA", 1}, {":AirPressureMethod", "USE_DATA", 1},
    {":AirPressureMethod", "AIRPRESS_BASIC", 2}, {":AirPressureMethod", "BASIC", 2},
    {":AirPressureMethod", "AIRPRESS_UBC", 3}, {":AirPressureMethod", "UBC", 3},

    {":WindspeedMethod", "WINDVEL_CONSTANT", 0}, {":WindspeedMethod", "CONSTANT", 0},
    {":WindspeedMethod", "WINDVEL_DATA", 1}, {":WindspeedMethod", "USE_DATA", 1},
    {":WindspeedMethod", "WINDVEL_UBCWM", 2}, {":WindspeedMethod", "UBC", 2},

    {":PotentialMeltMethod", "POTMELT_DEGREE_DAY", 0}, {":PotentialMeltMethod", "POTMELT_EB", 1},
    {":PotentialMeltMethod", "POTMELT_RESTRICTED", 2}, {":PotentialMeltMethod", "POTMELT_UBCWM", 3},
    {":PotentialMeltMethod", "UBC", 3}, {":PotentialMeltMethod", "POTMELT_HBV", 4}, {":PotentialMeltMethod", "HBV", 4},
    {":PotentialMeltMethod", "POTMELT_DATA", 5}, {":PotentialMeltMethod", "POTMELT_USACE", 6},

    {":SubdailyMethod", "SUBDAILY_NONE", 0}, {":SubdailyMethod", "NONE", 0}, {":SubdailyMethod", "SUBDAILY_SIMPLE", 1},
    {":SubdailyMethod", "SIMPLE", 1}, {":SubdailyMethod", "SUBDAILY_UBC", 2}, {":SubdailyMethod", "UBC", 2},

    {":PrecipIceptFract", "PRECIP_ICEPT_USER", 0}, {":PrecipIceptFract", "ICEPT_USER", 0},
    {":PrecipIceptFract", "USER_SPECIFIED", 0}, {":PrecipIceptFract", "PRECIP_ICEPT_LAI", 1},
    {":PrecipIceptFract", "ICEPT_LAI", 1}, {":PrecipIceptFract", "LAI_LINEAR", 1},
    {":PrecipIceptFract", "PRECIP_ICEPT_EXPLAI", 2}, {":PrecipIceptFract", "ICEPT_EXPLAI", 2},
    {":PrecipIceptFract", "LAI_EXPONENTIAL", 2},

    {":MonthlyInterpolationMethod", "MONTHINT_UNIFORM", 0}, {":MonthlyInterpolationMethod", "UNIFORM", 0},
    {":MonthlyInterpolationMethod", "MONTHINT_LINEAR_FOM", 1}, {":MonthlyInterpolationMethod", "LINEAR_FOM", 1},
    {":MonthlyInterpolationMethod", "LINEAR_START_OF_MONTH", 1}, {":MonthlyInterpolationMethod", "MONTHINT_LINEAR_21", 2},
    {":MonthlyInterpolationMethod", "LINEAR_21", 2}, {":MonthlyInterpolationMethod", "MONTHINT_LINEAR_MID", 3},
    {":MonthlyInterpolationMethod", "LINEAR_MID", 3},
};

// Keywords of one command that another does not take, and near misses.
const KeywordCase REFUSED[] = {
    {":Evaporation", "FROM_FILE", 0}, {":OW_Evaporation", "DATA", 0}, {":OW_Evaporation", "HAMON", 0},
    {":OW_Evaporation", "TURC_1961", 0}, {":Interpolation", "INVERSE_DISTANCE_ELEVATION", 0},
    {":OroPETCorrect", "SIMPLE", 0}, {":OroPETCorrect", "OROCORR_UBCWM2", 0}, {":OroPETCorrect", "UBC", 0},
    {":OroTempCorrect", "PRMS", 0}, {":SWCloudCorrect", "NONE", 0}, {":SWRadiationMethod", "DEFAULT", 0},
    {":RelativeHumidityMethod", "DATA", 0}, {":PotentialMeltMethod", "DEGREE_DAY", 0},
};
// clang-format on

TEST(MethodCommandsTest, EveryKeywordSelectsItsValue) {
  // KEYWORDS also decides which lowered keywords the next test tries, so the order of its rows
  // matters there, though not here.
  for (const KeywordCase &c : KEYWORDS) {
    SCOPED_TRACE(std::string(c.command) + " " + c.keyword);
    // A reader for each row gives each its own directory, so the errors file checked below holds
    // messages of this row alone.
    MainFileReader r;
    // The words after the keyword must not disturb the choice. For most commands they have no
    // meaning; after :Interpolation FROM_FILE they are taken as the name of the weighting file,
    // which still leaves the method at 4.
    ASSERT_TRUE(r.Read(std::string(":SoilModel SOIL_ONE_LAYER\n") + c.command + " " + c.keyword + " more words\n"));
    // std::map::at throws for a missing key, so a KEYWORDS row for a new command fails until
    // COMMANDS has a row with the same spelling.
    EXPECT_EQ(COMMANDS.at(c.command).field(), c.value);
    // SW_RAD_DATA is let through because choosing it records a warning about the cloud cover
    // correction, even with the correction already at none. The text of that warning is checked in
    // ShortwaveDataTurnsTheCloudCorrectionOffAtItsLine.
    EXPECT_TRUE(r.ErrorsFile().empty() || std::string(c.keyword) == "SW_RAD_DATA");
  }
}

// Two sources feed one list of refused lines: the hand-picked pairs of REFUSED, and one lower-case
// keyword for each command. Keywords are matched with their case, so "route_none" is as unknown to
// :Routing as a word from another command's table.
TEST(MethodCommandsTest, UnknownLowerCaseOrForeignKeywordIsRecordedAndKeepsTheValue) {
  std::vector<std::pair<std::string, std::string>> refused;
  for (const KeywordCase &c : REFUSED) { refused.emplace_back(c.command, c.keyword); }
  // Goes through the map, so alternative spellings are tried as well. For :CatchmentRouting the
  // first matching row is GAMMA, which gives "gamma". A command with no row in KEYWORDS would add
  // nothing here and raise no failure, so a new command needs at least one row there.
  for (const auto &command : COMMANDS) {
    // The first keyword of each command's table, in small letters.
    for (const KeywordCase &k : KEYWORDS) {
      if (command.first != k.command) { continue; }
      std::string lowered = k.keyword;
      // tolower is defined only for values of unsigned char and EOF, and plain char may be signed,
      // hence the inner cast. Digits and underscores pass through unchanged: "PET_CONSTANT"
      // becomes "pet_constant".
      for (char &ch : lowered) { ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); }
      refused.emplace_back(k.command, lowered);
      // One lowered keyword for each command is enough; without the break, every row of KEYWORDS
      // would be read a second time in small letters.
      break;
    }
  }
  for (const auto &c : refused) {
    SCOPED_TRACE(c.first + " " + c.second);
    const MethodCommand &m = COMMANDS.at(c.first);
    MainFileReader r;
    // The refused line stands before :SoilModel, so it is the first line of the file and the error
    // ends with At(1). It also shows that method commands do not need the model to exist. Read
    // still returns true: an unknown keyword is recorded as an error, and reading goes on to the
    // end.
    ASSERT_TRUE(r.Read(c.first + " " + c.second + "\n:SoilModel SOIL_ONE_LAYER\n"));
    // Nothing earlier in the file set the option, so the value kept is the one it had when the
    // file was opened. Keeping a value set by an earlier line is the subject of the next test.
    EXPECT_EQ(m.field(), m.start);
    EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{std::string("ERROR : ") + m.unrecognized + At(1)}));
  }
}

TEST(MethodCommandsTest, LastLineDecidesAndAnErrorKeepsThePreviousValue) {
  MainFileReader r;
  // The second :Routing line is refused because of its small letters. The first has already moved
  // the option away from its default, ROUTE_STORAGECOEFF, so the check can tell "keeps the
  // previous value" from "falls back to the default".
  ASSERT_TRUE(r.Read(":SoilModel SOIL_ONE_LAYER\n:Routing MUSKINGUM\n:Routing muskingum\n"));
  EXPECT_EQ(Options.routing, ROUTE_MUSKINGUM);
  // The same reader reads again: Read deletes the first model and overwrites model.jdi. Both
  // :Routing lines are valid this time, so the second one replaces the first.
  ASSERT_TRUE(r.Read(":SoilModel SOIL_ONE_LAYER\n:Routing MUSKINGUM\n:Routing ROUTE_NONE\n"));
  EXPECT_EQ(Options.routing, ROUTE_NONE);
}

TEST(MethodCommandsTest, ShortLineWarnsWithTheCommandsFirstName) {
  for (const auto &command : COMMANDS) {
    SCOPED_TRACE(command.first);
    MainFileReader r;
    // A command with no keyword after it is too short. It is only a warning, so Read succeeds and
    // the option stays as it was.
    ASSERT_TRUE(r.Read(":SoilModel SOIL_ONE_LAYER\n" + command.first + "\n"));
    EXPECT_EQ(command.second.field(), command.second.start);
    EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{std::string("WARNING : ") + command.second.warning_name +
                                                         " command: improper line format at line 2" + At(2)}));
  }
}

TEST(MethodCommandsTest, NoMethodCommandLeavesEveryDefault) {
  MainFileReader r;
  // One read serves all the commands, since no line in the file touches any of their options. If a
  // start value in COMMANDS is wrong, this test names the command directly, while the refusal and
  // short-line tests fail along with it.
  ASSERT_TRUE(r.Read(":SoilModel SOIL_ONE_LAYER\n"));
  for (const auto &command : COMMANDS) {
    SCOPED_TRACE(command.first);
    EXPECT_EQ(command.second.field(), command.second.start);
  }
  // The weighting file has no row in COMMANDS because it is a string, so its default is checked on
  // its own.
  EXPECT_EQ(Options.interpolation_file, "");
}

TEST(MethodCommandsTest, GaugeWeightingFileFollowsFromFile) {
  // The file name is set only by a FROM_FILE line that has further words. Those words are kept
  // with the blank between them, giving "my weights.txt". A bare FROM_FILE leaves the name alone,
  // so "a.txt" from the line before it survives; so does a refused "from_file c.txt". A word after
  // another keyword, such as "b.txt" after NEAREST_NEIGHBOR, is ignored.
  struct Case {
    const char *lines;
    // The name left at the end of the file, "" if none was set.
    const char *file;
  };
  const Case cases[] = {
      {":Interpolation FROM_FILE weights.txt\n", "weights.txt"},
      {":MetGaugeInterpolation INTERP_FROM_FILE my weights.txt\n", "my weights.txt"},
      {":Interpolation FROM_FILE\n", ""},
      {":Interpolation FROM_FILE a.txt\n:Interpolation FROM_FILE\n", "a.txt"},
      {":Interpolation NEAREST_NEIGHBOR b.txt\n", ""},
      {":Interpolation FROM_FILE a.txt\n:Interpolation from_file c.txt\n", "a.txt"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    MainFileReader r;
    // The case with "a.txt" is followed by one that expects "", so a name must not last from one
    // read to the next.
    ASSERT_TRUE(r.Read(std::string(":SoilModel SOIL_ONE_LAYER\n") + c.lines));
    EXPECT_EQ(Options.interpolation_file, c.file);
  }
}

TEST(MethodCommandsTest, ShortwaveDataTurnsTheCloudCorrectionOffAtItsLine) {
  // The text common to all these warnings; At() adds the place, which differs from case to case.
  const std::string warning =
      "WARNING : Cloud cover corrections have been set to 'NONE', since the shortwave radiation method is "
      "SW_RAD_DATA";
  // The correction is switched off at the moment the SW_RAD_DATA line is read, not when the file
  // ends. In the first case DINGMAN comes before it and is lost. In the second DINGMAN comes after
  // it and stands, although the warning was already recorded. A check moved to the end of reading
  // would change the second case.
  struct Case {
    const char *lines;
    SW_cloudcorr_method correction;
    // In file order. The warning comes with each SW_RAD_DATA line, whether or not a correction was
    // set, so the third case has it twice.
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {":SWCloudCorrect SW_CLOUD_CORR_DINGMAN\n:SWRadiationMethod SW_RAD_DATA\n", SW_CLOUD_CORR_NONE,
       {warning + At(3)}},
      {":SWRadiationMethod SW_RAD_DATA\n:SWCloudCorrect SW_CLOUD_CORR_DINGMAN\n", SW_CLOUD_CORR_DINGMAN,
       {warning + At(2)}},
      {":SWRadiationMethod SW_RAD_DATA\n:SWRadiationMethod SW_RAD_DATA\n", SW_CLOUD_CORR_NONE,
       {warning + At(2), warning + At(3)}},
      {":SWCloudCorrect SW_CLOUD_CORR_UBCWM\n:SWRadiationMethod UBC\n", SW_CLOUD_CORR_UBCWM, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    MainFileReader r;
    // :SoilModel takes the first line, so the lines of a case start at the second, which is where
    // the numbers given to At() come from.
    ASSERT_TRUE(r.Read(std::string(":SoilModel SOIL_ONE_LAYER\n") + c.lines));
    EXPECT_EQ(Options.SW_cloudcorr, c.correction);
    EXPECT_EQ(r.ErrorsFile(), c.errors);
  }
}

TEST(MethodCommandsTest, EmulationModePresetsAndTheirOrder) {
  MainFileReader r;
  // An emulation mode assigns a group of options at its own line, like a block of method commands
  // written there. Lines after it win over it, lines before it are overwritten, and options
  // outside the group keep what they had. The file has one line before the mode and one after it
  // to show both sides.
  ASSERT_TRUE(r.Read(":SoilModel SOIL_ONE_LAYER\n:SWCloudCorrect SW_CLOUD_CORR_DINGMAN\n:EmulationMode UBCWM\n"
                     ":Routing ROUTE_MUSKINGUM\n"));
  // Set by the line after the mode. The other preset checked below, HBV-EC, ends at ROUTE_NONE
  // because there the :Routing line comes first.
  EXPECT_EQ(Options.routing, ROUTE_MUSKINGUM);
  // This value, and OROCORR_NONE and PRECIP_ICEPT_USER below, are also the start values in
  // COMMANDS. These three checks pin the result after the mode, whichever of the two it comes
  // from.
  EXPECT_EQ(Options.catchment_routing, ROUTE_DUMP);
  EXPECT_EQ(Options.evaporation, PET_MONTHLY_FACTOR);
  EXPECT_EQ(Options.ow_evaporation, PET_MONTHLY_FACTOR);
  EXPECT_EQ(Options.rainsnow, RAINSNOW_UBCWM);
  EXPECT_EQ(Options.potmelt, POTMELT_UBCWM);
  EXPECT_EQ(Options.orocorr_temp, OROCORR_UBCWM);
  EXPECT_EQ(Options.orocorr_precip, OROCORR_UBCWM);
  EXPECT_EQ(Options.orocorr_PET, OROCORR_NONE);
  EXPECT_EQ(Options.precip_icept_frac, PRECIP_ICEPT_USER);
  EXPECT_EQ(Options.SW_radiation, SW_RAD_UBCWM);
  EXPECT_EQ(Options.SW_canopycorr, SW_CANOPY_CORR_UBCWM);
  EXPECT_EQ(Options.LW_radiation, LW_RAD_UBCWM);
  EXPECT_EQ(Options.windvel, WINDVEL_UBCWM);
  EXPECT_EQ(Options.cloudcov, CLOUDCOV_UBCWM);
  EXPECT_EQ(Options.month_interp, MONTHINT_LINEAR_21);
  // The default is true, so the mode has turned the averaging off.
  EXPECT_FALSE(Options.average_hydrographs);
  // Written before the mode and still there, so the UBCWM group does not include the cloud
  // correction. Adding it to the group would break this check.
  EXPECT_EQ(Options.SW_cloudcorr, SW_CLOUD_CORR_DINGMAN);
  // Neither a line of the file nor the mode touches these last two, which stay at their start
  // values.
  EXPECT_EQ(Options.relhum, RELHUM_CONSTANT);
  EXPECT_EQ(Options.interpolation, INTERP_NEAREST_NEIGHBOR);

  // Now the mode comes last, so the two method lines before it are exposed to it: :Routing is in
  // its group, :SWRadiationMethod is not.
  ASSERT_TRUE(r.Read(":SoilModel SOIL_ONE_LAYER\n:Routing ROUTE_MUSKINGUM\n:SWRadiationMethod UBC\n"
                     ":EmulationMode HBV-EC\n"));
  // ROUTE_MUSKINGUM from the earlier line has been overwritten.
  EXPECT_EQ(Options.routing, ROUTE_NONE);
  EXPECT_EQ(Options.catchment_routing, ROUTE_TRI_CONVOLUTION);
  EXPECT_EQ(Options.evaporation, PET_FROMMONTHLY);
  EXPECT_EQ(Options.ow_evaporation, PET_FROMMONTHLY);
  EXPECT_EQ(Options.rainsnow, RAINSNOW_HBV);
  EXPECT_EQ(Options.potmelt, POTMELT_HBV);
  EXPECT_EQ(Options.orocorr_temp, OROCORR_HBV);
  EXPECT_EQ(Options.orocorr_precip, OROCORR_HBV);
  EXPECT_EQ(Options.orocorr_PET, OROCORR_HBV);
  // Comes from the ":SWRadiationMethod UBC" line, which the HBV-EC group leaves alone.
  EXPECT_EQ(Options.SW_radiation, SW_RAD_UBCWM);
  // The first read ended with LW_RAD_UBCWM and with averaging off, so this value and
  // average_hydrographs below show that nothing of that preset is carried into the second read.
  EXPECT_EQ(Options.LW_radiation, LW_RAD_DEFAULT);
  EXPECT_TRUE(Options.average_hydrographs);
  EXPECT_TRUE(r.ErrorsFile().empty());
}

TEST(MethodCommandsTest, UnknownEmulationModeChangesNothingAndEchoesAfterTheCount) {
  MainFileReader r;
  ::testing::internal::CaptureStdout();
  // HBV is a near miss of HBV-EC and is refused like any unknown word; the last line has no mode
  // at all. :NoisyMode has to come first, since the echo starts with the line after it.
  ASSERT_TRUE(r.Read(":NoisyMode\n:SoilModel SOIL_ONE_LAYER\n:EmulationMode HBV\n:EmulationMode\n"));
  // Each line's count is printed first and the command adds its echo behind it. The unknown mode
  // is echoed as an ordinary command, with its error found only in the errors file. The short line
  // has no echo of its own: its warning follows the count directly.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "reading line 2: Soil Model\nreading line 3: EmulationMode HBV\n"
            "reading line 4: WARNING!: :EmulationMode command: improper line format at line 4" +
                At(4) + "\n");
  // HBV-EC would have set ROUTE_NONE and UBCWM would not have left the default either, so an
  // unchanged ROUTE_STORAGECOEFF shows that no preset ran.
  EXPECT_EQ(Options.routing, ROUTE_STORAGECOEFF);
  // The file says "WARNING : " where the console says "WARNING!: "; the rest of the text is the
  // same.
  EXPECT_EQ(r.ErrorsFile(),
            (std::vector<std::string>{"ERROR : ParseInput:EmulationMode: Unrecognized method" + At(3),
                                      "WARNING : :EmulationMode command: improper line format at line 4" + At(4)}));
  // Options is global and the reader's destructor leaves this flag alone. A test that does not
  // construct a MainFileReader would otherwise inherit the echo.
  Options.noisy_mode = false;
}

TEST(KeywordTableTest, NamesReadBackAsTheirValues) {
  // Writers take a value's name from its table; the reader must take it back.
  auto round_trip = [](const auto &table) {
    // The loop goes over rows but asks for names by value, so rows that share a value are all
    // tested with the one name that Name gives for it. The alternative spellings themselves are
    // covered by EveryKeywordSelectsItsValue. The lambda is generic because each table has an enum
    // type of its own.
    for (int r = 0; r < table.Count(); r++) {
      auto value = table.Row(r).value;
      const std::string name = table.Name(value);
      // Name answers "" for a value it does not know, so an empty name here means that a row
      // cannot be found by its own value. A failed ASSERT returns from the lambda only, and the
      // tables after this one are still tested.
      ASSERT_FALSE(name.empty());
      // Starts as the enumerator with value 0. A Find that succeeds without storing anything is
      // thus caught by the comparison for any other value.
      decltype(value) back{};
      EXPECT_TRUE(table.Find(name, back)) << name;
      EXPECT_EQ(back, value) << name;
    }
  };
  // Nothing collects the tables by itself: a new keyword table needs its own call here. Related
  // commands can have separate tables, as :Evaporation takes DATA where :OW_Evaporation takes
  // FROM_FILE, so both of a pair are listed.
  round_trip(NUMERICAL_METHOD_KEYWORDS);
  round_trip(SOIL_MODEL_KEYWORDS);
  round_trip(ROUTING_METHOD_KEYWORDS);
  round_trip(CATCHMENT_ROUTE_KEYWORDS);
  round_trip(EVAP_METHOD_KEYWORDS);
  round_trip(OW_EVAP_METHOD_KEYWORDS);
  round_trip(INTERP_METHOD_KEYWORDS);
  round_trip(OROCORR_METHOD_KEYWORDS);
  round_trip(PET_OROCORR_METHOD_KEYWORDS);
  round_trip(RAINSNOW_METHOD_KEYWORDS);
  round_trip(CLOUDCOV_METHOD_KEYWORDS);
  round_trip(LW_METHOD_KEYWORDS);
  round_trip(SW_METHOD_KEYWORDS);
  round_trip(SW_CLOUDCORR_METHOD_KEYWORDS);
  round_trip(SW_CANOPYCORR_METHOD_KEYWORDS);
  round_trip(RELHUM_METHOD_KEYWORDS);
  round_trip(AIRPRESS_METHOD_KEYWORDS);
  round_trip(WINDVEL_METHOD_KEYWORDS);
  round_trip(POTMELT_METHOD_KEYWORDS);
  round_trip(SUBDAILY_METHOD_KEYWORDS);
  round_trip(ICEPT_METHOD_KEYWORDS);
  round_trip(MONTHLY_INTERP_METHOD_KEYWORDS);
  // The round trip would pass with either spelling, "PET_DATA" or "DATA". This fixes which one is
  // written.
  EXPECT_STREQ(EVAP_METHOD_KEYWORDS.Name(PET_DATA), "PET_DATA");
  // A value with no row gives an empty string and not a null pointer; EXPECT_STREQ treats the two
  // as different.
  EXPECT_STREQ(ROUTING_METHOD_KEYWORDS.Name(static_cast<routing_method>(99)), "");
}

}  // namespace
