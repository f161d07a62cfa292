/*
 * Turns the method keywords of the main model file into enumeration values and process kinds into
 * display names. One constant array per enumeration, or per command where the accepted sets
 * differ, lists each value with its accepted spellings, and MakeKeywordTable wraps the array in
 * the KeywordTable constant that other units use. The arrays stay private to the unnamed
 * namespace, so a new keyword is added to a row and no caller changes. Process names work
 * differently: GetProcessName indexes an array by the process kind, and a compile-time check keeps
 * that array in the order of the enumeration.
 */
#include "foundation/Options.h"

#include "foundation/ErrorExit.h"

namespace {
// clang-format off
constexpr KeywordRow<numerical_method> NUMERICAL_METHODS[] = {
    {EULER,          {"EULER"}},
    {ORDERED_SERIES, {"ORDERED_SERIES", "STANDARD"}},
    {ITER_HEUN,      {"ITER_HEUN"}},
};

// Each soil model has a single spelling, so a shortened word such as TWO_LAYER matches no row.
constexpr KeywordRow<soil_model> SOIL_MODELS[] = {
    {SOIL_LUMPED,     {"SOIL_LUMPED"}},
    {SOIL_ONE_LAYER,  {"SOIL_ONE_LAYER"}},
    {SOIL_TWO_LAYER,  {"SOIL_TWO_LAYER"}},
    {SOIL_MULTILAYER, {"SOIL_MULTILAYER"}},
};

// Only ROUTE_NONE and ROUTE_MUSKINGUM have a short form. The other methods must be written with
// the ROUTE_ prefix, so MUSKINGUM is listed but MUSKINGUM_CUNGE is not.
constexpr KeywordRow<routing_method> ROUTING_METHODS[] = {
    {ROUTE_NONE,            {"ROUTE_NONE", "NONE"}},
    {ROUTE_PLUG_FLOW,       {"ROUTE_PLUG_FLOW"}},
    {ROUTE_MUSKINGUM,       {"ROUTE_MUSKINGUM", "MUSKINGUM"}},
    {ROUTE_MUSKINGUM_CUNGE, {"ROUTE_MUSKINGUM_CUNGE"}},
    {ROUTE_STORAGECOEFF,    {"ROUTE_STORAGECOEFF"}},
    {ROUTE_DIFFUSIVE_WAVE,  {"ROUTE_DIFFUSIVE_WAVE"}},
    {ROUTE_HYDROLOGIC,      {"ROUTE_HYDROLOGIC"}},
};

// The synonyms are not all the long name with its prefix cut off. RESERVOIRS_SERIES has an S that
// ROUTE_RESERVOIR_SERIES lacks, and TRIANGULAR_UH and EXPONENTIAL_UH share no stem with their long
// names. Changing a spelling here makes model files that use the old one unreadable, so add a
// synonym instead. New ones go after the first entry, which is the name that writers use.
constexpr KeywordRow<catchment_route_method> CATCHMENT_ROUTES[] = {
    {ROUTE_DUMP,                {"ROUTE_DUMP", "DUMP"}},
    {ROUTE_DELAYED_FIRST_ORDER, {"ROUTE_DELAYED_FIRST_ORDER", "DELAYED_FIRST_ORDER", "DELAYED"}},
    {ROUTE_GAMMA_CONVOLUTION,   {"ROUTE_GAMMA_CONVOLUTION", "GAMMA_CONVOLUTION", "GAMMA_UH", "GAMMA"}},
    {ROUTE_TRI_CONVOLUTION,     {"ROUTE_TRI_CONVOLUTION", "TRI_CONVOLUTION", "TRIANGULAR_UH"}},
    {ROUTE_RESERVOIR_SERIES,    {"ROUTE_RESERVOIR_SERIES", "RESERVOIRS_SERIES", "SERIES_LINEAR_RESERVOIRS", "EXPONENTIAL_UH"}},
};

// Columns: the long keyword both commands accept, the short keyword of
// :Evaporation, the short keyword of :OW_Evaporation.
constexpr int LAND_SHORT_COLUMN = 1;
constexpr int OW_SHORT_COLUMN = 2;
// The two commands share the long keywords, and their short ones differ in two ways. PET_DATA is
// DATA for one and FROM_FILE for the other, and the last three methods have a null in the third
// column because open water has no short keyword for them. The null is a gap and not a word: it
// must not reach a string comparison. The long keyword of those three rows is still there for both
// commands.
constexpr KeywordRow<evap_method> EVAP_METHODS[] = {
    {PET_CONSTANT,           {"PET_CONSTANT",           "CONSTANT",           "CONSTANT"}},
    {PET_DATA,               {"PET_DATA",               "DATA",               "FROM_FILE"}},
    {PET_FROMMONTHLY,        {"PET_FROMMONTHLY",        "FROM_MONTHLY",       "FROM_MONTHLY"}},
    {PET_MONTHLY_FACTOR,     {"PET_MONTHLY_FACTOR",     "MONTHLY_FACTOR",     "MONTHLY_FACTOR"}},
    {PET_PENMAN_MONTEITH,    {"PET_PENMAN_MONTEITH",    "PENMAN_MONTEITH",    "PENMAN_MONTEITH"}},
    {PET_PENMAN_COMBINATION, {"PET_PENMAN_COMBINATION", "PENMAN_COMBINATION", "PENMAN_COMBINATION"}},
    {PET_PRIESTLEY_TAYLOR,   {"PET_PRIESTLEY_TAYLOR",   "PRIESTLEY_TAYLOR",   "PRIESTLEY_TAYLOR"}},
    {PET_HARGREAVES,         {"PET_HARGREAVES",         "HARGREAVES",         "HARGREAVES"}},
    {PET_HARGREAVES_1985,    {"PET_HARGREAVES_1985",    "HARGREAVES_1985",    "HARGREAVES_1985"}},
    {PET_HAMON,              {"PET_HAMON",              "HAMON",              nullptr}},
    {PET_TURC_1961,          {"PET_TURC_1961",          "TURC_1961",          nullptr}},
    {PET_MAKKINK_1957,       {"PET_MAKKINK_1957",       "MAKKINK_1957",       nullptr}},
};

// FROM_FILE is also a short keyword in the evaporation rows. That causes no clash, because a word
// is looked up only in the table of its own command; spellings need to be unique within one table,
// not across them. INTERP_INVERSE_DISTANCE_ELEVATION has the long form only.
constexpr KeywordRow<interp_method> INTERP_METHODS[] = {
    {INTERP_AVERAGE_ALL,                {"INTERP_AVERAGE_ALL", "AVERAGE_ALL"}},
    {INTERP_NEAREST_NEIGHBOR,           {"INTERP_NEAREST_NEIGHBOR", "NEAREST_NEIGHBOR"}},
    {INTERP_INVERSE_DISTANCE,           {"INTERP_INVERSE_DISTANCE", "INVERSE_DISTANCE"}},
    {INTERP_INVERSE_DISTANCE_ELEVATION, {"INTERP_INVERSE_DISTANCE_ELEVATION"}},
    {INTERP_FROM_FILE,                  {"INTERP_FROM_FILE", "FROM_FILE"}},
};

// Temperature and precipitation take these corrections. OROCORR_PRMS belongs to the same
// enumeration but has no row, so the word is not a valid choice for them.
constexpr KeywordRow<orocorr_method> OROCORR_METHODS[] = {
    {OROCORR_NONE,        {"OROCORR_NONE", "NONE"}},
    {OROCORR_SIMPLELAPSE, {"OROCORR_SIMPLELAPSE", "SIMPLE"}},
    {OROCORR_HBV,         {"OROCORR_HBV", "HBV"}},
    {OROCORR_UBCWM,       {"OROCORR_UBCWM", "UBC"}},
    {OROCORR_UBCWM2,      {"OROCORR_UBCWM2", "UBC_2"}},
};

// The PET correction uses the same enumeration with another set: OROCORR_PRMS is added, while
// OROCORR_SIMPLELAPSE and OROCORR_UBCWM2 are left out. OROCORR_UBCWM has no UBC synonym here,
// although the temperature and precipitation rows accept one. A method meant for both uses needs a
// row in both arrays.
constexpr KeywordRow<orocorr_method> PET_OROCORR_METHODS[] = {
    {OROCORR_NONE,  {"OROCORR_NONE", "NONE"}},
    {OROCORR_HBV,   {"OROCORR_HBV", "HBV"}},
    {OROCORR_UBCWM, {"OROCORR_UBCWM"}},
    {OROCORR_PRMS,  {"OROCORR_PRMS", "PRMS"}},
};

constexpr KeywordRow<rainsnow_method> RAINSNOW_METHODS[] = {
    {RAINSNOW_DATA,    {"RAINSNOW_DATA", "USE_DATA"}},
    {RAINSNOW_DINGMAN, {"RAINSNOW_DINGMAN", "DINGMAN"}},
    {RAINSNOW_HBV,     {"RAINSNOW_HBV", "HBV"}},
    {RAINSNOW_HSPF,    {"RAINSNOW_HSPF", "HSPF"}},
    {RAINSNOW_UBCWM,   {"RAINSNOW_UBCWM", "UBC"}},
};

// The short words NONE, USE_DATA and UBC recur in several arrays with a different value in each,
// so they mean something only together with the command they follow.
constexpr KeywordRow<cloudcov_method> CLOUDCOV_METHODS[] = {
    {CLOUDCOV_NONE,  {"CLOUDCOV_NONE", "NONE"}},
    {CLOUDCOV_DATA,  {"CLOUDCOV_DATA", "USE_DATA"}},
    {CLOUDCOV_UBCWM, {"CLOUDCOV_UBCWM", "UBC"}},
};

constexpr KeywordRow<LW_method> LW_METHODS[] = {
    {LW_RAD_DATA,    {"LW_RAD_DATA", "USE_DATA"}},
    {LW_RAD_DEFAULT, {"LW_RAD_DEFAULT", "DEFAULT"}},
    {LW_RAD_UBCWM,   {"LW_RAD_UBCWM", "UBC"}},
    {LW_RAD_HSPF,    {"LW_RAD_HSPF", "HSPF"}},
};

// The short forms are fewer than for longwave radiation: USE_DATA and DEFAULT work there but not
// here, where only UBC is a synonym.
constexpr KeywordRow<SW_method> SW_METHODS[] = {
    {SW_RAD_DATA,    {"SW_RAD_DATA"}},
    {SW_RAD_DEFAULT, {"SW_RAD_DEFAULT"}},
    {SW_RAD_UBCWM,   {"SW_RAD_UBCWM", "UBC"}},
};

// Long keywords only. A bare NONE or UBC is accepted for the canopy correction below but not for
// the cloud correction.
constexpr KeywordRow<SW_cloudcorr_method> SW_CLOUDCORR_METHODS[] = {
    {SW_CLOUD_CORR_NONE,    {"SW_CLOUD_CORR_NONE"}},
    {SW_CLOUD_CORR_UBCWM,   {"SW_CLOUD_CORR_UBCWM"}},
    {SW_CLOUD_CORR_DINGMAN, {"SW_CLOUD_CORR_DINGMAN"}},
};

constexpr KeywordRow<SW_canopycorr_method> SW_CANOPYCORR_METHODS[] = {
    {SW_CANOPY_CORR_NONE,    {"SW_CANOPY_CORR_NONE", "NONE"}},
    {SW_CANOPY_CORR_STATIC,  {"SW_CANOPY_CORR_STATIC", "STATIC"}},
    {SW_CANOPY_CORR_DYNAMIC, {"SW_CANOPY_CORR_DYNAMIC", "DYNAMIC"}},
    {SW_CANOPY_CORR_UBCWM,   {"SW_CANOPY_CORR_UBCWM", "UBC"}},
};

// RELHUM_DATA has no USE_DATA synonym, unlike the data choices for air pressure and wind velocity.
constexpr KeywordRow<relhum_method> RELHUM_METHODS[] = {
    {RELHUM_CONSTANT, {"RELHUM_CONSTANT", "CONSTANT"}},
    {RELHUM_MINDEWPT, {"RELHUM_MINDEWPT", "MINDEWPT"}},
    {RELHUM_DATA,     {"RELHUM_DATA"}},
};

// The short form of AIRPRESS_CONST is the full word CONSTANT; CONST alone matches nothing.
constexpr KeywordRow<airpress_method> AIRPRESS_METHODS[] = {
    {AIRPRESS_CONST, {"AIRPRESS_CONST", "CONSTANT"}},
    {AIRPRESS_DATA,  {"AIRPRESS_DATA", "USE_DATA"}},
    {AIRPRESS_BASIC, {"AIRPRESS_BASIC", "BASIC"}},
    {AIRPRESS_UBC,   {"AIRPRESS_UBC", "UBC"}},
};

constexpr KeywordRow<windvel_method> WINDVEL_METHODS[] = {
    {WINDVEL_CONSTANT, {"WINDVEL_CONSTANT", "CONSTANT"}},
    {WINDVEL_DATA,     {"WINDVEL_DATA", "USE_DATA"}},
    {WINDVEL_UBCWM,    {"WINDVEL_UBCWM", "UBC"}},
};

// Only the UBCWM and HBV methods have a short form; the other five need the POTMELT_ prefix.
constexpr KeywordRow<potmelt_method> POTMELT_METHODS[] = {
    {POTMELT_DEGREE_DAY, {"POTMELT_DEGREE_DAY"}},
    {POTMELT_EB,         {"POTMELT_EB"}},
    {POTMELT_RESTRICTED, {"POTMELT_RESTRICTED"}},
    {POTMELT_UBCWM,      {"POTMELT_UBCWM", "UBC"}},
    {POTMELT_HBV,        {"POTMELT_HBV", "HBV"}},
    {POTMELT_DATA,       {"POTMELT_DATA"}},
    {POTMELT_USACE,      {"POTMELT_USACE"}},
};

constexpr KeywordRow<subdaily_method> SUBDAILY_METHODS[] = {
    {SUBDAILY_NONE,   {"SUBDAILY_NONE", "NONE"}},
    {SUBDAILY_SIMPLE, {"SUBDAILY_SIMPLE", "SIMPLE"}},
    {SUBDAILY_UBC,    {"SUBDAILY_UBC", "UBC"}},
};

// Three spellings per method: the enumerator's name, the same without PRECIP_, and a descriptive
// word such as LAI_LINEAR.
constexpr KeywordRow<icept_method> ICEPT_METHODS[] = {
    {PRECIP_ICEPT_USER,   {"PRECIP_ICEPT_USER", "ICEPT_USER", "USER_SPECIFIED"}},
    {PRECIP_ICEPT_LAI,    {"PRECIP_ICEPT_LAI", "ICEPT_LAI", "LAI_LINEAR"}},
    {PRECIP_ICEPT_EXPLAI, {"PRECIP_ICEPT_EXPLAI", "ICEPT_EXPLAI", "LAI_EXPONENTIAL"}},
};

// LINEAR_FOM and LINEAR_START_OF_MONTH select the same method, so a file may use either.
constexpr KeywordRow<monthly_interp_method> MONTHLY_INTERP_METHODS[] = {
    {MONTHINT_UNIFORM,    {"MONTHINT_UNIFORM", "UNIFORM"}},
    {MONTHINT_LINEAR_FOM, {"MONTHINT_LINEAR_FOM", "LINEAR_FOM", "LINEAR_START_OF_MONTH"}},
    {MONTHINT_LINEAR_21,  {"MONTHINT_LINEAR_21", "LINEAR_21"}},
    {MONTHINT_LINEAR_MID, {"MONTHINT_LINEAR_MID", "LINEAR_MID"}},
};
// clang-format on

struct ProcessNameRow {
  // Read only by the compile-time order check. GetProcessName finds a row by its position and
  // never looks at this field.
  process_type type;
  const char *name;
};

// One more than the highest process_type value, NULL_PROCESS_TYPE = 30. It sizes the name array
// and bounds the lookup, so a new process kind means changing the enumeration, this count and the
// rows together.
constexpr int NUM_PROCESS_TYPES = 31;  // 0-30

// Display names of the model summary and the mass-balance headers.
constexpr ProcessNameRow PROCESS_NAMES[NUM_PROCESS_TYPES] = {
    {PRECIPITATION, "Precipitation"},
    {INFILTRATION, "Infiltration"},
    {BASEFLOW, "Baseflow"},
    {SOIL_EVAPORATION, "Soil Evaporation"},
    {INTERFLOW, "Interflow"},
    {PERCOLATION, "Percolation"},
    {CAPILLARY_RISE, "Capillary Rise"},
    {CANOPY_EVAPORATION, "Canopy Evaporation"},
    {CANOPY_SNOW_EVAPORATION, "Canopy Snow Evaporation"},
    {CANOPY_DRIP, "Canopy Drip"},
    {OPEN_WATER_EVAPORATION, "Open Water Evaporation"},
    {LAKE_EVAPORATION, "Lake Evaporation"},
    {SNOWMELT, "Snow Melt"},
    {REFREEZE, "Snow Refreeze"},
    {SUBLIMATION, "Sublimation"},
    {SNOW_BALANCE, "Snow Melt & Refreeze"},
    {SNOWSQUEEZE, "Liquid snow release"},
    {SNOWTEMP_EVOLVE, "Snow Temp. Evolution"},
    {GLACIER_MELT, "Glacier Melt"},
    {GLACIER_RELEASE, "Glacier Release"},
    {GLACIER_INFIL, "Glacier Infiltration"},
    {FLUSH, "Flush"},
    {SPLIT, "Split"},
    {OVERFLOW_PROC, "Overflow"},
    {CONVOLVE, "Convolution"},
    {SNOW_ALBEDO_EVOLVE, "Snow Albedo Evolution"},
    {CROP_HEAT_UNIT_EVOLVE, "Crop Heat Unit Evolution"},
    {ABSTRACTION, "Abstraction"},
    {ADVECTION, "Advection"},
    {DECAY, "Decay"},
    {NULL_PROCESS_TYPE, "NULL"},
};

// Confirms that row i describes the kind with value i, which the lookup by index relies on.
constexpr bool RowsFollowEnumeration() {
  for (int i = 0; i < NUM_PROCESS_TYPES; i++) {
    // If the Infiltration and Baseflow rows changed places, row 1 would hold BASEFLOW, which is 2,
    // and the check would fail. A missing row is caught too: the array is then filled up with a
    // zeroed row whose type is 0, which does not match its index 30.
    if (static_cast<int>(PROCESS_NAMES[i].type) != i) {
      return false;
    }
  }
  return true;
}
// Evaluated while compiling, so a misplaced row stops the build instead of printing a wrong
// process name in a summary.
static_assert(RowsFollowEnumeration(), "PROCESS_NAMES rows must be indexed by their process_type");
}  // namespace

// A const object at namespace scope is normally visible in its own unit only. The extern
// declarations in Options.h give these tables external linkage, so a table added here also needs
// its declaration there.
const KeywordTable<numerical_method> NUMERICAL_METHOD_KEYWORDS = MakeKeywordTable(NUMERICAL_METHODS);
const KeywordTable<soil_model> SOIL_MODEL_KEYWORDS = MakeKeywordTable(SOIL_MODELS);
const KeywordTable<routing_method> ROUTING_METHOD_KEYWORDS = MakeKeywordTable(ROUTING_METHODS);
const KeywordTable<catchment_route_method> CATCHMENT_ROUTE_KEYWORDS = MakeKeywordTable(CATCHMENT_ROUTES);
const KeywordTable<evap_method> EVAP_METHOD_KEYWORDS = MakeKeywordTable(EVAP_METHODS, OW_SHORT_COLUMN);
const KeywordTable<evap_method> OW_EVAP_METHOD_KEYWORDS = MakeKeywordTable(EVAP_METHODS, LAND_SHORT_COLUMN);
const KeywordTable<interp_method> INTERP_METHOD_KEYWORDS = MakeKeywordTable(INTERP_METHODS);
const KeywordTable<orocorr_method> OROCORR_METHOD_KEYWORDS = MakeKeywordTable(OROCORR_METHODS);
const KeywordTable<orocorr_method> PET_OROCORR_METHOD_KEYWORDS = MakeKeywordTable(PET_OROCORR_METHODS);
const KeywordTable<rainsnow_method> RAINSNOW_METHOD_KEYWORDS = MakeKeywordTable(RAINSNOW_METHODS);
const KeywordTable<cloudcov_method> CLOUDCOV_METHOD_KEYWORDS = MakeKeywordTable(CLOUDCOV_METHODS);
const KeywordTable<LW_method> LW_METHOD_KEYWORDS = MakeKeywordTable(LW_METHODS);
const KeywordTable<SW_method> SW_METHOD_KEYWORDS = MakeKeywordTable(SW_METHODS);
const KeywordTable<SW_cloudcorr_method> SW_CLOUDCORR_METHOD_KEYWORDS = MakeKeywordTable(SW_CLOUDCORR_METHODS);
const KeywordTable<SW_canopycorr_method> SW_CANOPYCORR_METHOD_KEYWORDS = MakeKeywordTable(SW_CANOPYCORR_METHODS);
const KeywordTable<relhum_method> RELHUM_METHOD_KEYWORDS = MakeKeywordTable(RELHUM_METHODS);
const KeywordTable<airpress_method> AIRPRESS_METHOD_KEYWORDS = MakeKeywordTable(AIRPRESS_METHODS);
const KeywordTable<windvel_method> WINDVEL_METHOD_KEYWORDS = MakeKeywordTable(WINDVEL_METHODS);
const KeywordTable<potmelt_method> POTMELT_METHOD_KEYWORDS = MakeKeywordTable(POTMELT_METHODS);
const KeywordTable<subdaily_method> SUBDAILY_METHOD_KEYWORDS = MakeKeywordTable(SUBDAILY_METHODS);
const KeywordTable<icept_method> ICEPT_METHOD_KEYWORDS = MakeKeywordTable(ICEPT_METHODS);
const KeywordTable<monthly_interp_method> MONTHLY_INTERP_METHOD_KEYWORDS = MakeKeywordTable(MONTHLY_INTERP_METHODS);

// Maps a kind to its row by using the numeric value as the index, with no search.
std::string GetProcessName(process_type p) {
  const int i = static_cast<int>(p);
  // The enumeration has int as its fixed underlying type, so a cast can produce a value with no
  // enumerator, negative ones included. The test keeps such a value from reading outside the
  // array: 30 still gives "NULL", while 31 and -1 go to the error exit.
  if (i < 0 || i >= NUM_PROCESS_TYPES) {
    ExitGracefully("GetProcessName: Unknown Hydrological Process", EXIT_RUNTIME_FAULT);
    return "";  // not reached: the fault ends the process
  }
  return PROCESS_NAMES[i].name;
}
