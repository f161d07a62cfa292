// Method options: one keyword selects one enumerated value of the options;
// :EmulationMode sets several at once.
#include <string>
#include <vector>

#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "input/MainFileCommands.h"

namespace {

using AfterKeyword = void (*)(const Words &s, int Len, MainFileState &st);

// A command that stores the value of word 1 in one options field; then, for
// a recognised keyword, what the command does beyond that.
template <class E>
CommandRow MethodCommand(const std::vector<std::string> &names, const char *echo, E optStruct::*field,
                         const KeywordTable<E> &table, const char *unrecognized, AfterKeyword after = nullptr) {
  // The minimum of two words guarantees that s[1] exists when the handler runs. The handler keeps
  // a reference to the table and the bare message pointer, so both must live as long as the rows:
  // pass a table of static lifetime and a string literal, not temporaries. The field is a pointer
  // to member, applied to the options of the state at hand when a line is read.
  return {names, 2, ModelNeed::NONE, echo,
          [field, &table, unrecognized, after](const Words &s, int Len, MainFileState &st) {
            // Find writes the matched value straight into the options field. An unknown keyword is
            // recorded as an error and reading goes on, so one run can report several wrong
            // keywords.
            if (!table.Find(s[1], st.Options.*field)) {
              ExitGracefully(unrecognized, EXIT_BAD_INPUT_NOTED);
              return;
            }
            // Runs after the field is stored, so the follow-up functions can test the new value in
            // the options instead of looking the keyword up again.
            if (after != nullptr) { after(s, Len, st); }
          },
          KeywordsOf(table)};
}

// The gauge weighting file named after FROM_FILE.
void InterpolationFile(const Words &s, int Len, MainFileState &st) {
  // The handler calls this for each recognised interpolation keyword, so the other methods leave
  // here. FROM_FILE with no third word leaves interpolation_file as it was.
  if (st.Options.interpolation != INTERP_FROM_FILE || Len <= 2) { return; }
  std::string name = s[2];
  // A file name holding spaces arrives as several words and is put together again with single
  // spaces: "gauge", "weights", "v2.txt" become "gauge weights v2.txt".
  for (int i = 3; i < Len; i++) { name += " " + s[i]; }
  st.Options.interpolation_file = name;
}

// Couples two options: measured shortwave data are used without a cloud correction. The correction
// is switched off when the :SWRadiationMethod line is read, so it replaces a value set by an
// earlier :SWCloudCorrect line.
void ShortwaveDataTurnsCloudCorrectionOff(const Words &, int, MainFileState &st) {
  if (st.Options.SW_radiation != SW_RAD_DATA) { return; }
  st.Options.SW_cloudcorr = SW_CLOUD_CORR_NONE;
  WriteWarning("Cloud cover corrections have been set to 'NONE', since the shortwave radiation method is SW_RAD_DATA",
               st.Options.noisy_mode);
}

// Presets a group of method options by plain assignment, so position in the file counts: values
// set by earlier lines are overwritten, and later method commands can still change single ones.
// Options that a branch does not list keep their values.
void EmulationMode(const Words &s, int, MainFileState &st) {
  st.Echo("EmulationMode " + s[1]);
  optStruct &o = st.Options;
  if (s[1] == "UBCWM") {
    // In-catchment routing is set apart from channel routing; both modes turn the latter off and
    // differ in the former.
    o.routing = ROUTE_NONE;
    o.catchment_routing = ROUTE_DUMP;
    o.evaporation = PET_MONTHLY_FACTOR;
    o.ow_evaporation = PET_MONTHLY_FACTOR;
    o.rainsnow = RAINSNOW_UBCWM;
    o.potmelt = POTMELT_UBCWM;
    o.orocorr_temp = OROCORR_UBCWM;
    o.orocorr_precip = OROCORR_UBCWM;
    o.precip_icept_frac = PRECIP_ICEPT_USER;
    o.SW_radiation = SW_RAD_UBCWM;
    o.SW_canopycorr = SW_CANOPY_CORR_UBCWM;
    o.LW_radiation = LW_RAD_UBCWM;
    o.windvel = WINDVEL_UBCWM;
    o.cloudcov = CLOUDCOV_UBCWM;
    o.month_interp = MONTHINT_LINEAR_21;
    // The same switch that :SnapshotHydrograph turns off. The other mode leaves it alone.
    o.average_hydrographs = false;
  } else if (s[1] == "HBV-EC") {
    // A shorter list than the one above: radiation, canopy correction, wind, cloud cover and
    // monthly interpolation keep whatever they held before this line.
    o.routing = ROUTE_NONE;
    o.catchment_routing = ROUTE_TRI_CONVOLUTION;
    o.evaporation = PET_FROMMONTHLY;
    o.ow_evaporation = PET_FROMMONTHLY;
    o.rainsnow = RAINSNOW_HBV;
    o.potmelt = POTMELT_HBV;
    o.orocorr_temp = OROCORR_HBV;
    o.orocorr_precip = OROCORR_HBV;
    // Only this mode sets the PET correction; the one above leaves it unchanged.
    o.orocorr_PET = OROCORR_HBV;
    o.precip_icept_frac = PRECIP_ICEPT_USER;
  } else {
    // Reached before any option has been assigned, so an unknown mode changes nothing and is only
    // recorded.
    ExitGracefully("ParseInput:EmulationMode: Unrecognized method", EXIT_BAD_INPUT_NOTED);
  }
}

}  // namespace

// None of these rows needs the model, so method commands may stand before :SoilModel. Most differ
// only in names, label, field, keyword table and message; to add a method option, add a row here
// with a table whose enumeration matches the type of the field, which the template enforces.
void AddMethodCommands(std::vector<CommandRow> &rows) {
  // clang-format off
  rows.push_back(MethodCommand({":Routing"}, "Routing Method", &optStruct::routing, ROUTING_METHOD_KEYWORDS,
                               "ParseMainInputFile: Unrecognized routing method"));
  // Both spellings share one row and so one handler; a word-count warning names the first of them,
  // whichever the file used.
  rows.push_back(MethodCommand({":CatchmentRoute", ":CatchmentRouting"}, "Catchment Routing Method",
                               &optStruct::catchment_routing, CATCHMENT_ROUTE_KEYWORDS,
                               "ParseMainInputFile: Unrecognized catchment routing method"));
  rows.push_back(MethodCommand({":Evaporation"}, "Potential Evapotranspiration Method", &optStruct::evaporation,
                               EVAP_METHOD_KEYWORDS, "ParseMainInputFile: Unrecognized PET calculation method"));
  // Open water has its own field and its own keyword table. Setting :Evaporation does not set it,
  // although the two share the text of their error message.
  rows.push_back(MethodCommand({":OW_Evaporation"}, "Open Water Potential Evapotranspiration Method",
                               &optStruct::ow_evaporation, OW_EVAP_METHOD_KEYWORDS,
                               "ParseMainInputFile: Unrecognized PET calculation method"));
  // Temperature and precipitation corrections accept the same keywords from one table but store
  // them in separate fields, so each can use a different method.
  rows.push_back(MethodCommand({":OroTempCorrect"}, "Orographic Temperature Correction Method",
                               &optStruct::orocorr_temp, OROCORR_METHOD_KEYWORDS,
                               "ParseInput:OroTempCorrect: Unrecognized method"));
  rows.push_back(MethodCommand({":OroPrecipCorrect"}, "Orographic Precipitation Correction Method",
                               &optStruct::orocorr_precip, OROCORR_METHOD_KEYWORDS,
                               "ParseInput:OroPrecipCorrect: Unrecognized method"));
  // The PET correction looks its keyword up in a table of its own, so a keyword added to the
  // shared orographic table is not accepted here by that alone.
  rows.push_back(MethodCommand({":OroPETCorrect"}, "Orographic PET Correction Method", &optStruct::orocorr_PET,
                               PET_OROCORR_METHOD_KEYWORDS,
                               "ParseMainInputFile: Unrecognized Orographic PET Correction Method"));
  rows.push_back(MethodCommand({":RainSnowFraction", ":RainSnowMethod"}, "Snow - Rain mix calculation Method",
                               &optStruct::rainsnow, RAINSNOW_METHOD_KEYWORDS,
                               "ParseInput:RainSnowMethod: Unrecognized method"));
  rows.push_back(MethodCommand({":CloudCoverMethod"}, "Cloud Cover Estimation Method", &optStruct::cloudcov,
                               CLOUDCOV_METHOD_KEYWORDS, "ParseInput:CloudCoverMethod: Unrecognized method"));
  rows.push_back(MethodCommand({":LWRadiationMethod"}, "Net Longwave Radiation Estimation Method",
                               &optStruct::LW_radiation, LW_METHOD_KEYWORDS,
                               "ParseInput:LWRadiationMethod: Unrecognized method "));
  rows.push_back(MethodCommand({":SWCloudCorrect"}, "Shortwave Cloud Cover correction Method",
                               &optStruct::SW_cloudcorr, SW_CLOUDCORR_METHOD_KEYWORDS,
                               "ParseInput:SWCloudCorrect: Unrecognized method"));
  rows.push_back(MethodCommand({":SWCanopyCorrect"}, "Shortwave Canopy Transmittance Method",
                               &optStruct::SW_canopycorr, SW_CANOPYCORR_METHOD_KEYWORDS,
                               "ParseInput:SWCanopyCorrect: Unrecognized method"));
  rows.push_back(MethodCommand({":RelativeHumidityMethod"}, "Relative Humidity Estimation Method", &optStruct::relhum,
                               RELHUM_METHOD_KEYWORDS, "ParseInput:RelativeHumidityMethod: Unrecognized method"));
  rows.push_back(MethodCommand({":AirPressureMethod"}, "Air Pressure Estimation Method", &optStruct::airpress,
                               AIRPRESS_METHOD_KEYWORDS, "ParseInput:AirPressureMethod: Unrecognized method"));
  rows.push_back(MethodCommand({":WindspeedMethod"}, "Windspeed estimation Method", &optStruct::windvel,
                               WINDVEL_METHOD_KEYWORDS, "ParseInput:WindspeedMethod: Unrecognized method"));
  rows.push_back(MethodCommand({":PotentialMeltMethod"}, "Potential Melt Calculation Method", &optStruct::potmelt,
                               POTMELT_METHOD_KEYWORDS, "ParseInput:PotentialMelt: Unrecognized method"));
  rows.push_back(MethodCommand({":SubdailyMethod"}, "Subdaily Downscaling Method", &optStruct::subdaily,
                               SUBDAILY_METHOD_KEYWORDS, "ParseInput:SubdailyMethod: Unrecognized method"));
  rows.push_back(MethodCommand({":PrecipIceptFract"}, "Precipitation interception factor calculation Method",
                               &optStruct::precip_icept_frac, ICEPT_METHOD_KEYWORDS,
                               "ParseInput:PrecipIceptFract: Unrecognized method"));
  rows.push_back(MethodCommand({":MonthlyInterpolationMethod"}, "Monthly Interpolation", &optStruct::month_interp,
                               MONTHLY_INTERP_METHOD_KEYWORDS,
                               "ParseInput:MonthlyInterpolationMethod: Unrecognized method"));
  // One of the two rows with a follow-up: it picks up the file name that stands after the keyword.
  rows.push_back(MethodCommand({":Interpolation", ":InterpolationMethod", ":MetGaugeInterpolation"},
                               "Interpolation Method", &optStruct::interpolation, INTERP_METHOD_KEYWORDS,
                               "ParseMainInputFile: Unrecognized interpolation method", InterpolationFile));
  // The follow-up acts only when the stored method is SW_RAD_DATA; the other methods leave the
  // cloud correction as it is.
  rows.push_back(MethodCommand({":SWRadiationMethod"}, "Shortwave Radiation Estimation Method",
                               &optStruct::SW_radiation, SW_METHOD_KEYWORDS,
                               "ParseInput:SWRadiationMethod: Unrecognized method",
                               ShortwaveDataTurnsCloudCorrectionOff));
  // clang-format on

  // The echo shows word 1, so the count comes first.
  rows.push_back({{":EmulationMode"}, 2, ModelNeed::NONE, nullptr, EmulationMode});
}
