// The options record: every run-wide choice. One global instance, Options,
// filled by the command line and the main model file, then only read.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"

// These enumerations are unscoped, so all their enumerators share one scope and two of them cannot
// have the same name. The prefixes keep choices such as CLOUDCOV_DATA and WINDVEL_DATA apart.
enum numerical_method { EULER = 0, ORDERED_SERIES = 1, ITER_HEUN = 2 };

enum interp_method {
  INTERP_AVERAGE_ALL = 0,
  INTERP_NEAREST_NEIGHBOR = 1,
  INTERP_INVERSE_DISTANCE = 2,
  INTERP_INVERSE_DISTANCE_ELEVATION = 3,
  INTERP_FROM_FILE = 4
};

// Serves three options: the temperature, precipitation and PET corrections. No single one of them
// accepts every value; the two keyword tables for this type decide which are allowed where.
enum orocorr_method {
  OROCORR_NONE = 0,
  OROCORR_SIMPLELAPSE = 1,
  OROCORR_HBV = 2,
  OROCORR_UBCWM = 3,
  OROCORR_UBCWM2 = 4,
  OROCORR_PRMS = 5
};

enum rainsnow_method {
  RAINSNOW_DATA = 0,
  RAINSNOW_DINGMAN = 1,
  RAINSNOW_HBV = 2,
  RAINSNOW_HSPF = 3,
  RAINSNOW_UBCWM = 4
};

enum cloudcov_method { CLOUDCOV_NONE = 0, CLOUDCOV_DATA = 1, CLOUDCOV_UBCWM = 2 };

enum LW_method { LW_RAD_DATA = 0, LW_RAD_DEFAULT = 1, LW_RAD_UBCWM = 2, LW_RAD_HSPF = 3 };

enum SW_method { SW_RAD_DATA = 0, SW_RAD_DEFAULT = 1, SW_RAD_UBCWM = 2 };

enum SW_cloudcorr_method {
  SW_CLOUD_CORR_NONE = 0,
  SW_CLOUD_CORR_UBCWM = 1,
  SW_CLOUD_CORR_DINGMAN = 2
};

enum SW_canopycorr_method {
  SW_CANOPY_CORR_NONE = 0,
  SW_CANOPY_CORR_STATIC = 1,
  SW_CANOPY_CORR_DYNAMIC = 2,
  SW_CANOPY_CORR_UBCWM = 3
};

// Used for both land and open-water evaporation. The numbers jump from 9 to 12, so the values
// cannot be used as array indices without a gap, and the highest value does not give the number of
// methods.
enum evap_method {
  PET_CONSTANT = 0,
  PET_DATA = 1,
  PET_FROMMONTHLY = 2,
  PET_MONTHLY_FACTOR = 3,
  PET_PENMAN_MONTEITH = 4,
  PET_PENMAN_COMBINATION = 5,
  PET_PRIESTLEY_TAYLOR = 6,
  PET_HARGREAVES = 7,
  PET_HARGREAVES_1985 = 8,
  PET_HAMON = 9,
  PET_TURC_1961 = 12,
  PET_MAKKINK_1957 = 13
};

enum relhum_method { RELHUM_CONSTANT = 0, RELHUM_MINDEWPT = 1, RELHUM_DATA = 2 };

enum airpress_method { AIRPRESS_CONST = 0, AIRPRESS_DATA = 1, AIRPRESS_BASIC = 2, AIRPRESS_UBC = 3 };

enum windvel_method { WINDVEL_CONSTANT = 0, WINDVEL_DATA = 1, WINDVEL_UBCWM = 2 };

enum potmelt_method {
  POTMELT_DEGREE_DAY = 0,
  POTMELT_EB = 1,
  POTMELT_RESTRICTED = 2,
  POTMELT_UBCWM = 3,
  POTMELT_HBV = 4,
  POTMELT_DATA = 5,
  POTMELT_USACE = 6
};

enum subdaily_method { SUBDAILY_NONE = 0, SUBDAILY_SIMPLE = 1, SUBDAILY_UBC = 2 };

enum icept_method { PRECIP_ICEPT_USER = 0, PRECIP_ICEPT_LAI = 1, PRECIP_ICEPT_EXPLAI = 2 };

// Shares the ROUTE_ prefix with catchment_route_method, but the two are distinct types. ROUTE_NONE
// belongs here and ROUTE_DUMP there, and C++ does not convert one type to the other implicitly.
enum routing_method {
  ROUTE_NONE = 0,
  ROUTE_PLUG_FLOW = 1,
  ROUTE_MUSKINGUM = 2,
  ROUTE_MUSKINGUM_CUNGE = 3,
  ROUTE_STORAGECOEFF = 4,
  ROUTE_DIFFUSIVE_WAVE = 5,
  ROUTE_HYDROLOGIC = 6
};

enum catchment_route_method {
  ROUTE_DUMP = 0,
  ROUTE_DELAYED_FIRST_ORDER = 1,
  ROUTE_GAMMA_CONVOLUTION = 2,
  ROUTE_TRI_CONVOLUTION = 3,
  ROUTE_RESERVOIR_SERIES = 4
};

enum monthly_interp_method {
  MONTHINT_UNIFORM = 0,
  MONTHINT_LINEAR_FOM = 1,
  MONTHINT_LINEAR_21 = 2,
  MONTHINT_LINEAR_MID = 3
};

enum soil_model { SOIL_LUMPED = 0, SOIL_ONE_LAYER = 1, SOIL_TWO_LAYER = 2, SOIL_MULTILAYER = 3 };

// Has no keyword table, unlike the enumerations above it.
enum out_format { OUTPUT_STANDARD = 0, OUTPUT_ENSIM = 1, OUTPUT_NONE = 2 };

// Keywords of the main model file's method commands, one table per
// enumeration (two where the commands accept different sets). The first
// keyword of a row is the name writers use.
extern const KeywordTable<numerical_method> NUMERICAL_METHOD_KEYWORDS;
extern const KeywordTable<soil_model> SOIL_MODEL_KEYWORDS;
extern const KeywordTable<routing_method> ROUTING_METHOD_KEYWORDS;
extern const KeywordTable<catchment_route_method> CATCHMENT_ROUTE_KEYWORDS;
extern const KeywordTable<evap_method> EVAP_METHOD_KEYWORDS;     // land: :Evaporation
extern const KeywordTable<evap_method> OW_EVAP_METHOD_KEYWORDS;  // open water: :OW_Evaporation
extern const KeywordTable<interp_method> INTERP_METHOD_KEYWORDS;
extern const KeywordTable<orocorr_method> OROCORR_METHOD_KEYWORDS;      // temperature, precipitation
// Ask the table that matches the option. OROCORR_METHOD_KEYWORDS has no row for OROCORR_PRMS, so
// its Name gives an empty string for that value, while this table gives the keyword.
extern const KeywordTable<orocorr_method> PET_OROCORR_METHOD_KEYWORDS;  // PET
extern const KeywordTable<rainsnow_method> RAINSNOW_METHOD_KEYWORDS;
extern const KeywordTable<cloudcov_method> CLOUDCOV_METHOD_KEYWORDS;
extern const KeywordTable<LW_method> LW_METHOD_KEYWORDS;
extern const KeywordTable<SW_method> SW_METHOD_KEYWORDS;
extern const KeywordTable<SW_cloudcorr_method> SW_CLOUDCORR_METHOD_KEYWORDS;
extern const KeywordTable<SW_canopycorr_method> SW_CANOPYCORR_METHOD_KEYWORDS;
extern const KeywordTable<relhum_method> RELHUM_METHOD_KEYWORDS;
extern const KeywordTable<airpress_method> AIRPRESS_METHOD_KEYWORDS;
extern const KeywordTable<windvel_method> WINDVEL_METHOD_KEYWORDS;
extern const KeywordTable<potmelt_method> POTMELT_METHOD_KEYWORDS;
extern const KeywordTable<subdaily_method> SUBDAILY_METHOD_KEYWORDS;
extern const KeywordTable<icept_method> ICEPT_METHOD_KEYWORDS;
extern const KeywordTable<monthly_interp_method> MONTHLY_INTERP_METHOD_KEYWORDS;

// Numbers and switches start at zero (false), as the one global instance does
// by static initialisation; the main model file's reader gives the start values.
struct optStruct {
  std::string version;
  // Day 0.0 is the start of 1 January, so 31.5 is noon on 1 February.
  double julian_start_day = 0.0;  // 0-based day of the year with fraction
  int julian_start_year = 0;
  double duration = 0.0;  // d
  // Every enumeration member of this record starts at the enumerator whose value is 0. Renumbering
  // an enumeration would break that match between the initialisers and plain zero initialisation.
  numerical_method sol_method = EULER;
  double convergence_criterion = 0.0;
  double max_iterations = 0.0;
  // An hourly step is 1/24, about 0.0417. The start value of 0 is not a usable step, so it must be
  // set before anything divides by it.
  double timestep = 0.0;         // d
  // Counted in steps and not in days: with a timestep of 0.25 d, a value of 4 stands for one day.
  double output_interval = 0.0;  // time steps
  interp_method interpolation = INTERP_AVERAGE_ALL;
  std::string interpolation_file;
  std::string run_name;
  std::string jdi_filename;
  std::string jdh_filename;
  std::string jdp_filename;
  std::string jdt_filename;
  std::string jdc_filename;
  // A file name can be appended directly. When the prefix is empty, the result is the bare file
  // name.
  std::string output_dir;  // plain prefix: ends with a separator when not empty
  // The three corrections have the same type, so the compiler does not notice when one is assigned
  // in place of another.
  orocorr_method orocorr_temp = OROCORR_NONE;
  orocorr_method orocorr_precip = OROCORR_NONE;
  orocorr_method orocorr_PET = OROCORR_NONE;
  // Zero does not mean "off" for every choice. Here and for both radiation methods it selects the
  // data option, while cloud cover and the corrections start at their NONE value.
  rainsnow_method rainsnow = RAINSNOW_DATA;
  cloudcov_method cloudcov = CLOUDCOV_NONE;
  LW_method LW_radiation = LW_RAD_DATA;
  SW_method SW_radiation = SW_RAD_DATA;
  SW_cloudcorr_method SW_cloudcorr = SW_CLOUD_CORR_NONE;
  SW_canopycorr_method SW_canopycorr = SW_CANOPY_CORR_NONE;
  evap_method evaporation = PET_CONSTANT;
  // Chosen separately from the land method; setting one leaves the other unchanged.
  evap_method ow_evaporation = PET_CONSTANT;
  relhum_method relhum = RELHUM_CONSTANT;
  airpress_method airpress = AIRPRESS_CONST;
  windvel_method windvel = WINDVEL_CONSTANT;
  potmelt_method potmelt = POTMELT_DEGREE_DAY;
  subdaily_method subdaily = SUBDAILY_NONE;
  icept_method precip_icept_frac = PRECIP_ICEPT_USER;
  routing_method routing = ROUTE_NONE;
  catchment_route_method catchment_routing = ROUTE_DUMP;
  bool distrib_lat_inflow = false;  // no command sets it
  monthly_interp_method month_interp = MONTHINT_UNIFORM;
  bool retain_UBCWM_bugs = false;
  soil_model soil_representation = SOIL_LUMPED;
  int num_soil_layers = 0;
  bool debug_mode = false;
  bool noisy_mode = false;
  bool silent_mode = false;
  out_format output_format = OUTPUT_STANDARD;
  bool write_forcing_functions = false;
  bool write_mass_balance = false;
  bool write_energy_storage = false;
  bool write_parameters = false;
  bool write_reservoir_stages = false;
  bool average_hydrographs = false;
  bool write_exhaustive_mass_balance = false;
  bool suppress_output_ICs = false;
  bool period_ending = false;
  bool end_pause = false;
  std::string working_dir;
};

// The kind of a hydrologic process, fixed by each process class's constructor.
enum process_type : int {
  // The values are also the row numbers of the display names in Options.cpp. They must stay
  // contiguous from 0, and inserting a kind shifts every later row.
  PRECIPITATION = 0,
  INFILTRATION = 1,
  BASEFLOW = 2,
  SOIL_EVAPORATION = 3,
  INTERFLOW = 4,
  PERCOLATION = 5,
  CAPILLARY_RISE = 6,
  CANOPY_EVAPORATION = 7,
  CANOPY_SNOW_EVAPORATION = 8,
  CANOPY_DRIP = 9,
  OPEN_WATER_EVAPORATION = 10,
  LAKE_EVAPORATION = 11,
  SNOWMELT = 12,
  REFREEZE = 13,
  SUBLIMATION = 14,
  SNOW_BALANCE = 15,
  SNOWSQUEEZE = 16,
  SNOWTEMP_EVOLVE = 17,
  GLACIER_MELT = 18,
  GLACIER_RELEASE = 19,
  GLACIER_INFIL = 20,
  FLUSH = 21,
  SPLIT = 22,
  // The suffix keeps the name clear of OVERFLOW, which some C math headers define as a macro.
  OVERFLOW_PROC = 23,
  CONVOLVE = 24,
  SNOW_ALBEDO_EVOLVE = 25,
  CROP_HEAT_UNIT_EVOLVE = 26,
  ABSTRACTION = 27,
  ADVECTION = 28,
  DECAY = 29,
  // An ordinary entry with its own display name, "NULL", so looking it up is not an error. It
  // holds the highest value, and a kind added after it would need the row count in Options.cpp
  // raised as well.
  NULL_PROCESS_TYPE = 30
};

// Display name of a process kind (model summary, mass-balance headers).
std::string GetProcessName(process_type p);
