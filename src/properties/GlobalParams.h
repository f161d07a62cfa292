// Model-wide parameters that belong to no soil, vegetation, land-use or
// terrain class: lapse rates, the rain/snow transition, snow properties,
// annual averages and the UBC watershed model's corrections. One static
// record holds them for the run; everything else reads it through GetParams.
#pragma once

#include <ostream>
#include <string>

constexpr int MONTHS_PER_YEAR = 12;

// Lapse-rate parameters of the UBC watershed model. The UBC orographic
// corrections take this record as a whole, so it stays one record at the head
// of global_struct, its fields in this order.
struct UBC_lapse {
  double UBC_A0STAB;   // -, weakens the orographic precipitation gradients as precipitation grows
  double UBC_A0TLXM;   // °C/1000 m, daily maximum temperature below 2000 m (scaled by the day's range)
  double UBC_A0TLNM;   // °C/1000 m, daily minimum temperature below 2000 m
  double UBC_A0TLXH;   // °C/1000 m, daily maximum temperature above 2000 m
  double UBC_A0TLNH;   // °C/1000 m, daily minimum temperature above 2000 m
  double UBC_P0TEDL;   // °C/1000 m, reference daily temperature range below 2000 m (wind speed)
  double UBC_P0TEDU;   // °C/1000 m, the same above 2000 m
  double UBC_E0LLOW;   // m, upper bound of the low precipitation-gradient band
  double UBC_E0LMID;   // m, upper bound of the middle band
  double UBC_E0LHI;    // m, upper bound of the high band
  double UBC_P0GRADL;  // %/100 m, precipitation gradient of the low band
  double UBC_P0GRADM;  // %/100 m, precipitation gradient of the middle band
  double UBC_P0GRADU;  // %/100 m, precipitation gradient of the upper band
  double UBC_A0PELA;   // evaporation lapse rate; no computation reads it
  double UBC_MAX_RANGE_TEMP;  // °C, daily range that scales the temperature lapse rates
  double UBC_A0PPTP;          // mm/d, precipitation at and above which the lapse is wholly wet-adiabatic
};

// The global parameters, each known by its key (the member's name). A field
// may hold a parameter marker instead of a value (see AutoCalculateGlobalParams).
struct global_struct {
  UBC_lapse UBC_lapse_params;

  double UBC_SW_S_CORR[MONTHS_PER_YEAR];  // -, short-wave correction of south-facing slopes, January first
  double UBC_SW_N_CORR[MONTHS_PER_YEAR];  // -, the same for north-facing slopes

  double UBC_MAX_SNOW_ALBEDO;  // -, fresh-snow albedo of the UBC snow-albedo evolution
  double UBC_MIN_SNOW_ALBEDO;  // -, minimum snow albedo (also a snow-free glacier's in UBC potential melt)
  double UBC_ALBASE;           // -, albedo separating the two decay regimes
  double UBC_ALBREC;           // -, daily recession factor above UBC_ALBASE
  double UBC_MAX_CUM_MELT;     // mm, cumulative melt scaling the decay below UBC_ALBASE
  double UBC_ALBSNW;           // mm, snowfall that renews the albedo to its maximum
  double UBC_GW_SPLIT;         // -, groundwater split of UBC infiltration and glacier infiltration
  double UBC_EXPOSURE_FACT;    // -, short-wave multiplier on the forested fraction
  double UBC_CLOUD_PENET;      // -, share of short-wave passing a full cloud cover
  double UBC_LW_FOREST_FACT;   // -, long-wave forest factor (multiplies the daily mean temperature)
  double UBC_FLASH_PONDING;    // mm, flash-factor ponding threshold of UBC infiltration
  double ADIABATIC_LAPSE;      // °C/1000 m, dry adiabatic lapse rate
  double WET_ADIABATIC_LAPSE;  // °C/1000 m, wet adiabatic lapse rate
  double PRECIP_LAPSE;         // mm/d per 1000 m, simple precipitation correction
  double RAINSNOW_TEMP;        // °C, rain/snow transition temperature
  double RAINSNOW_DELTA;       // °C, width of the rain/snow transition range
  double SNOW_SWI;             // -, liquid water a snowpack holds as a fraction of its water equivalent
  double SNOW_TEMPERATURE;     // °C, snow temperature where the model has no snow-temperature store
  double SNOW_ROUGHNESS;       // snow surface roughness of sublimation
  double AIRSNOW_COEFF;        // 1/d, air/snow heat-transfer coefficient
  double AVG_ANNUAL_SNOW;      // mm SWE, average annual snowfall
  double AVG_ANNUAL_RUNOFF;    // mm/yr, average annual runoff; negative (a marker) when not given
  double MAX_SWE_SURFACE;      // mm, surface layer of the two-layer snow balance
};

// Never instantiated: the global parameters form the one record G.
class CGlobalParams {
 public:
  CGlobalParams() = delete;

  static const global_struct *GetParams();

  static void InitializeGlobalParameters(global_struct &g, bool is_template);

  // Keys are compared after raising them to upper case. A monthly key writes
  // all twelve months and reads January. An unknown key warns on writing and
  // stops the run on reading.
  static void SetGlobalProperty(global_struct &g, const std::string &param_name, double value);
  static void SetGlobalProperty(const std::string &param_name, const double &value);
  static double GetGlobalProperty(const global_struct &g, const std::string &param_name);
  static double GetParameter(const std::string &param_name);

  // Resolves every parameter into G from the parsed and template records.
  static void AutoCalculateGlobalParams(const global_struct &parsed, const global_struct &template_record);

  static void WriteParamsToFile(std::ostream &OUT);

 private:
  static global_struct G;  // zero until completion
};
