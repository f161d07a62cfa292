// The state-variable registry: every store type with its keyword, long name
// and units, and the text forms in which state variables are read and written.
#pragma once

#include <string>
#include <vector>

// A fixed underlying type, so that any int held here is a defined value the
// registry can refuse instead of a value outside the enumeration.
enum sv_type : int {
  SURFACE_WATER = 0,
  ATMOSPHERE = 1,
  ATMOS_PRECIP = 2,
  PONDED_WATER = 3,
  SOIL = 4,
  CANOPY = 5,
  CANOPY_SNOW = 6,
  TRUNK = 7,
  ROOT = 8,
  GROUNDWATER = 9,
  DEPRESSION = 10,
  SNOW = 11,
  NEW_SNOW = 12,
  SNOW_LIQ = 13,
  WETLAND = 14,
  LUMPED_LANDFORM = 15,
  GLACIER = 16,
  GLACIER_ICE = 17,
  CONVOLUTION = 18,
  CONV_STOR = 19,
  CUM_INFIL = 20,
  GA_MOISTURE_INIT = 21,
  CUM_SNOWMELT = 22,
  FREEZING_LOSS = 23,
  MELTING_LOSS = 24,
  ENERGY_LOSSES = 25,
  SURFACE_WATER_TEMP = 26,
  SNOW_TEMP = 27,
  COLD_CONTENT = 28,
  SOIL_TEMP = 29,
  CANOPY_TEMP = 30,
  SNOW_DEPTH = 31,
  PERMAFROST_DEPTH = 32,
  SNOW_DEPTH_STDDEV = 33,
  SNOW_COVER = 34,
  GLACIER_CC = 35,
  SNOW_DEFICIT = 36,
  SNOW_ALBEDO = 37,
  CROP_HEAT_UNITS = 38,
  CONSTITUENT = 39,
  CONSTITUENT_SRC = 40,
  CONSTITUENT_SW = 41,
  CONSTITUENT_SINK = 42,  // decayed mass of one constituent
  UNRECOGNIZED_SVTYPE = 43  // a text that names no type; never a model store
};

constexpr int NUM_SV_TYPES = 43;  // types 0-42

// Grows a counted array of texts (made with new[]) by one element, text last.
// False, changing nothing, when the array is none while size is above 0, or
// when size is negative.
bool StrArrayAppend(std::string *&pArr, const std::string &text, int &size);

// Static members only; never instantiated.
class CStateVariable {
 public:
  static void Initialize();  // empties the alias lists
  static void Destroy();     // frees the alias lists at process end

  // The reference is kept as written; the alias name is compared upper-cased,
  // bracket suffix included, and the first alias added wins.
  static void AddAlias(const std::string &alias, const std::string &reference);
  static std::string CheckAliasList(const std::string &s);

  // Type and layer of a name; layer -1 when the name carries no "[n]".
  // Source and sink forms ("!NAME_SRC", "!NAME_SW", "!NAME_SINK") take the layer of the
  // constituent NAME; when NAME is no constituent only a bracket suffix gives
  // the layer, and without one the name is unrecognised. A keyword part that
  // still holds a bracket (no "]" after the "[", or "]" first) names no type.
  // Unrecognised: UNRECOGNIZED_SVTYPE, or, when strict, the run stops.
  static sv_type StringToSVType(const std::string &s, int &layer, bool strict);
  // Keyword part before the first "[", layer from "[n]" (empty gives 0); the
  // whole text and layer 0 when no "]" follows the "["; -1 without a "[".
  static std::string SVStringBreak(const std::string &s, int &layer);
  // The three below stop the run for a type outside 0-42.
  static std::string SVTypeToString(sv_type typ, int layer);
  static std::string GetStateVarLongName(sv_type typ, int layer);
  static std::string GetStateVarUnits(sv_type typ);

  static bool IsWaterStorage(sv_type typ);   // false outside 0-42
  static bool IsEnergyStorage(sv_type typ);  // false outside 0-42

 private:
  static std::vector<std::string> _aAliases;
  static std::vector<std::string> _aAliasReferences;
};
