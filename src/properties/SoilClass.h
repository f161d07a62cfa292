// Soil classes: named soil parameter records, their registry, start values,
// keyed access, completion by pedotransfer rules and the parameters.csv block.
// HRU soil layers point to a class's record, so a change to the record (a
// time-varying parameter) reaches every layer of that class at once.
#pragma once

#include <ostream>
#include <string>

// Retardation factors kept per soil record, one per constituent index.
constexpr int MAX_SOIL_CONSTITUENTS = 10;

// Parameter record of one soil class. Storages are in mm, rates per day.
// Fields are written by key (the member name is the key) except cap_ratio,
// which completion and keyed writes of POROSITY/STONE_FRAC keep equal to
// POROSITY x (1 - STONE_FRAC). Every field starts at 0 so a record built
// with static lifetime or on the stack holds no indeterminate value.
struct soil_struct {
  double ORG_CON = 0;             // 0-1, organic mass fraction of the solids
  double SAND_CON = 0;            // 0-1, sand mass fraction of the solids
  double CLAY_CON = 0;            // 0-1, clay mass fraction; silt is the rest
  double POROSITY = 0;            // 0-1, pore volume per soil volume
  double STONE_FRAC = 0;          // 0-1, stone volume per layer volume
  double BULK_DENSITY = 0;        // kg/m3, dry bulk density
  double cap_ratio = 0;           // 0-1, water-holding volume per layer volume
  double HEAT_CAPACITY = 0;       // J/m3/K, volumetric heat capacity of the solids
  double THERMAL_COND = 0;        // W/m/K, thermal conductivity of the solids
  double HYDRAUL_COND = 0;        // mm/d, saturated hydraulic conductivity
  double CLAPP_B = 0;             // -, Clapp-Hornberger pore-size exponent b
  double CLAPP_N = 0;             // -, n of the near-saturation parabola
  double CLAPP_M = 0;             // mm, m of the near-saturation parabola
  double SAT_RES = 0;             // 0-1, residual saturation
  double SAT_WILT = 0;            // 0-1, saturation at wilting point (of cap_ratio volume)
  double FIELD_CAPACITY = 0;      // 0-1, saturation at field capacity (of cap_ratio volume)
  double AIR_ENTRY_PRESSURE = 0;  // mm, air-entry suction
  double WILTING_PRESSURE = 0;    // suction at the wilting point
  double WETTING_FRONT_PSI = 0;   // mm, Green-Ampt wetting-front suction
  double KSAT_STD_DEVIATION = 0;  // standard deviation of saturated conductivity
  double EVAP_RES_FC = 0;         // soil evaporation resistance at field capacity
  double SHUTTLEWORTH_B = 0;      // -, exponent of the soil evaporation resistance
  double PET_CORRECTION = 0;      // -, PET multiplier in soil evaporation
  double ALBEDO_WET = 0;          // 0-1, albedo of wet soil
  double ALBEDO_DRY = 0;          // 0-1, albedo of dry soil
  double VIC_ZMIN = 0;            // mm, minimum storage of the VIC curve
  double VIC_ZMAX = 0;            // mm, maximum storage of the VIC curve
  double VIC_ALPHA = 0;           // -, shape exponent of the VIC curve
  double VIC_EVAP_GAMMA = 0;      // -, exponent of VIC soil evaporation
  double MAX_PERC_RATE = 0;       // mm/d, maximum percolation rate
  double PERC_COEFF = 0;          // 1/d, linear percolation coefficient
  double PERC_N = 0;              // -, percolation exponent
  double SAC_PERC_ALPHA = 0;      // -, Sacramento percolation factor
  double SAC_PERC_EXPON = 0;      // -, Sacramento percolation exponent
  double MAX_BASEFLOW_RATE = 0;   // mm/d, maximum baseflow rate
  double BASEFLOW_N = 0;          // -, baseflow exponent
  double BASEFLOW_COEFF = 0;      // 1/d, linear baseflow coefficient (also key BASE_STOR_COEFF)
  double BASEFLOW_THRESH = 0;     // 0-1, baseflow storage threshold (of layer capacity)
  double MAX_CAP_RISE_RATE = 0;   // mm/d, maximum capillary-rise rate
  double MAX_INTERFLOW_RATE = 0;  // mm/d, maximum interflow rate
  double INTERFLOW_COEFF = 0;     // interflow coefficient
  double HBV_BETA = 0;            // -, exponent of HBV infiltration
  double UBC_EVAP_SOIL_DEF = 0;   // mm, soil deficit of UBCWM soil evaporation
  double UBC_INFIL_SOIL_DEF = 0;  // mm, soil deficit of UBCWM infiltration
  double GR4J_X2 = 0;             // mm/d, GR4J groundwater exchange coefficient
  double GR4J_X3 = 0;             // mm, GR4J reference storage
  double RETARDATION[MAX_SOIL_CONSTITUENTS] = {};  // -, per constituent index
};

class CSoilClass {
 public:
  // Registers the new class; a refused registration stops the run.
  explicit CSoilClass(const std::string &tag);
  ~CSoilClass() = default;
  CSoilClass(const CSoilClass &) = delete;
  CSoilClass &operator=(const CSoilClass &) = delete;

  std::string GetTag() const { return _tag; }
  const soil_struct *GetSoilStruct() const { return &_S; }

  // ---- registry ------------------------------------------------------------
  static int GetNumClasses();
  static CSoilClass *GetSoilClass(int c);  // 0-based; null outside 0..count-1
  // By tag (case ignored) or 1-based number, tried class by class; null when none.
  static CSoilClass *StringToSoilClass(const std::string &s);
  static void DestroyAllSoilClasses();

  // ---- start values and keyed access --------------------------------------
  // Fixed values, or the protocol's markers by is_template; cap_ratio is kept.
  static void InitializeSoilProperties(soil_struct &S, bool is_template);
  // Keys compared in upper case. An unknown key warns on writing (record
  // unchanged) and stops the run on reading. Writing POROSITY or STONE_FRAC
  // also refreshes cap_ratio while both hold values rather than markers.
  static void SetSoilProperty(soil_struct &S, const std::string &param_name, double value);
  static double GetSoilProperty(const soil_struct &S, const std::string &param_name);
  void SetSoilProperty(const std::string &param_name, double value);
  double GetSoilProperty(const std::string &param_name) const;

  // RETARDATION of constituent constit_index (0-9; outside stops the run);
  // any other key warns and changes nothing.
  static void SetSoilTransportProperty(int constit_index, soil_struct &S, const std::string &param_name,
                                       double value);
  // Retardation of constituent constit_index (0-9; outside stops the run).
  static double GetRetardation(const soil_struct &S, int constit_index);

  // ---- completion and output ------------------------------------------------
  // Fills this class's record from its parsed record and the [DEFAULT]
  // template: texture checks, auto/default resolution, pedotransfer estimates.
  void AutoCalculateSoilProps(const soil_struct &Stmp, const soil_struct &template_record);

  // Appends the soil block of parameters.csv: a line end, the title, the
  // header and one row per class in registry order.
  static void WriteParamsToFile(std::ostream &OUT);

 private:
  std::string _tag;
  soil_struct _S;  // set by AutoCalculateSoilProps

  static CSoilClass **pAllSoilClasses;  // owned; creation order
  static int NumSoilClasses;
};
