/*
 * Translates between the written names of state variables and pairs of type and layer. Reading
 * goes from alias replacement to the bracket split, then to a search of one constant table; texts
 * starting with "!" that the table does not hold are resolved with the transport model's
 * constituent names. Writing goes the other way: the type indexes the table directly, and the row
 * says whether a layer is appended. The alias lists are the only state that changes here, so an
 * alias affects only the texts read after it was added.
 */
#include "foundation/StateVariables.h"

#include <cstdlib>
#include <iostream>
#include <new>

#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"
#include "transport/TransportModel.h"

// Parallel to _aAliasReferences: entry i here is replaced by entry i there, so the two must be
// filled and emptied together.
std::vector<std::string> CStateVariable::_aAliases;
std::vector<std::string> CStateVariable::_aAliasReferences;

namespace {
// Where the layer shows in a written keyword and in a long name.
enum class LayerSuffix {
  NONE,
  // Appended whatever the layer is, negative ones included: SOIL with layer -1 is written
  // "SOIL[-1]", which reads back as SOIL, -1.
  ALWAYS,
  ABOVE_FIRST  // keyword only from layer 1 on; long name from layer 0 on (SNOW)
};

// Plain pointers and flags, so that the whole table is a compile-time constant and its row order
// can be checked by the compiler.
struct SVTypeRow {
  sv_type type;
  const char *keyword;  // written (the constituent forms excepted) and read
  // A row written with {} here gets null pointers, which FindByName passes over.
  const char *also[2];  // further names read; nullptr when none
  const char *long_name;
  const char *units;
  // Given row by row and not to be derived from the units: NEW_SNOW is in mm and yet is no water
  // store.
  bool water;
  // Likewise independent of the units: FREEZING_LOSS is in MJ/m2 and not marked, while
  // COLD_CONTENT is in C and marked.
  bool energy;
  LayerSuffix layer;
};

using LS = LayerSuffix;

// One row per type, in the order of the enumeration: the one place where
// keywords, long names, units and store kinds are given.
// clang-format off
constexpr SVTypeRow SV_TYPES[NUM_SV_TYPES] = {
  // type             keyword               also read                   long name                          units    water  energy layer
  {SURFACE_WATER,      "SURFACE_WATER",      {"SURFACEWATER"},            "Surface Water",                   "mm",      true, false, LS::NONE},
  {ATMOSPHERE,         "ATMOSPHERE",         {},                          "Cum. Losses to Atmosphere",       "mm",      true, false, LS::NONE},
  {ATMOS_PRECIP,       "ATMOS_PRECIP",       {},                          "Cum. Precipitation",              "mm",      true, false, LS::NONE},
  {PONDED_WATER,       "PONDED_WATER",       {},                          "Ponded Water",                    "mm",      true, false, LS::NONE},
  {SOIL,               "SOIL",               {},                          "Soil Water",                      "mm",      true, false, LS::ALWAYS},
  {CANOPY,             "CANOPY",             {},                          "Canopy",                          "mm",      true, false, LS::NONE},
  {CANOPY_SNOW,        "CANOPY_SNOW",        {"CANOPYSNOW"},              "Canopy Snow",                     "mm",      true, false, LS::NONE},
  {TRUNK,              "TRUNK",              {},                          "Trunks of trees",                 "mm",     false, false, LS::NONE},
  {ROOT,               "ROOT",               {},                          "Root Storage",                    "mm",      true, false, LS::NONE},
  {GROUNDWATER,        "GROUNDWATER",        {"GROUND_WATER", "AQUIFER"}, "Deep Groundwater",                "mm",      true, false, LS::ALWAYS},
  {DEPRESSION,         "DEPRESSION",         {},                          "Depression",                      "mm",      true, false, LS::NONE},
  {SNOW,               "SNOW",               {},                          "Snow",                            "mm",      true, false, LS::ABOVE_FIRST},
  {NEW_SNOW,           "NEW_SNOW",           {},                          "Snowfall",                        "mm",     false, false, LS::NONE},
  {SNOW_LIQ,           "SNOW_LIQ",           {"SNOWLIQ"},                 "Snow Melt (Liquid)",              "mm",      true, false, LS::NONE},
  {WETLAND,            "WETLAND",            {},                          "Wetlands",                        "mm",      true, false, LS::NONE},
  {LUMPED_LANDFORM,    "LUMPED_LANDFORM",    {"LUMPEDLANDFORM"},          "Lumped Landform",                 "mm",      true, false, LS::NONE},
  {GLACIER,            "GLACIER",            {},                          "Glacier Liquid Storage",          "mm",      true, false, LS::NONE},
  {GLACIER_ICE,        "GLACIER_ICE",        {},                          "Glacier Ice",                     "mm",      true, false, LS::NONE},
  {CONVOLUTION,        "CONVOLUTION",        {},                          "Convolution Storage",             "mm",      true, false, LS::ALWAYS},
  {CONV_STOR,          "CONV_STOR",          {},                          "Convolution Substorage",          "mm",     false, false, LS::ALWAYS},
  {CUM_INFIL,          "CUM_INFIL",          {},                          "Cumulative infiltration",         "mm",     false, false, LS::NONE},
  {GA_MOISTURE_INIT,   "GA_MOISTURE_INIT",   {},                          "Green Ampt initial soil Water",   "mm",     false, false, LS::NONE},
  {CUM_SNOWMELT,       "CUM_SNOWMELT",       {},                          "Cumulative Snowmelt",             "mm",     false, false, LS::NONE},
  {FREEZING_LOSS,      "FREEZING_LOSS",      {},                          "Energy lost during freezing",     "MJ/m2",  false, false, LS::NONE},
  {MELTING_LOSS,       "MELTING_LOSS",       {},                          "Energy consumed during melting",  "MJ/m2",  false, false, LS::NONE},
  {ENERGY_LOSSES,      "ENERGY_LOSSES",      {},                          "Energy Losses",                   "MJ/m2",  false, true,  LS::NONE},
  {SURFACE_WATER_TEMP, "SURFACE_WATER_TEMP", {},                          "Surface Water Temperature",       "C",      false, false, LS::NONE},
  {SNOW_TEMP,          "SNOW_TEMP",          {},                          "Temperature of snow",             "C",      false, false, LS::NONE},
  {COLD_CONTENT,       "COLD_CONTENT",       {},                          "Cold Content",                    "C",      false, true,  LS::NONE},
  {SOIL_TEMP,          "SOIL_TEMP",          {},                          "Temperature of soil",             "C",      false, false, LS::ALWAYS},
  {CANOPY_TEMP,        "CANOPY_TEMP",        {},                          "Temperature of canopy",           "C",      false, false, LS::NONE},
  {SNOW_DEPTH,         "SNOW_DEPTH",         {},                          "Snow depth",                      "mm",     false, false, LS::NONE},
  {PERMAFROST_DEPTH,   "PERMAFROST_DEPTH",   {},                          "Permafrost depth",                "mm",     false, false, LS::NONE},
  {SNOW_DEPTH_STDDEV,  "SNOW_DEPTH_STDDEV",  {},                          "Snow depth sigma",                "log(mm)", false, false, LS::NONE},
  {SNOW_COVER,         "SNOW_COVER",         {},                          "Fractional Snow Cover",           "0-1",    false, false, LS::NONE},
  {GLACIER_CC,         "GLACIER_CC",         {"GLACIER_COLD_CONTENT"},    "Glacier Cold Content",            "mm",     false, false, LS::NONE},
  {SNOW_DEFICIT,       "SNOW_DEFICIT",       {},                          "Snow Deficit",                    "mm",     false, false, LS::NONE},
  {SNOW_ALBEDO,        "SNOW_ALBEDO",        {},                          "Snow Albedo",                     "none",   false, false, LS::NONE},
  {CROP_HEAT_UNITS,    "CROP_HEAT_UNITS",    {},                          "Crop Heat Units",                 "none",   false, false, LS::NONE},
  // Written "!" + constituent name (ConstituentText); long names from the transport model.
  // Masses per area: 1 mm of water at 1 mg/l holds 1e-6 kg/m2.
  {CONSTITUENT,        "CONSTITUENT",        {},                          "",                                "kg/m2",  false, false, LS::ALWAYS},
  {CONSTITUENT_SRC,    "CONSTITUENT_SRC",    {},                          "",                                "kg/m2",  false, false, LS::NONE},
  {CONSTITUENT_SW,     "CONSTITUENT_SW",     {},                          "",                                "kg/m2",  false, false, LS::NONE},
  {CONSTITUENT_SINK,   "CONSTITUENT_SINK",   {},                          "",                                "kg/m2",  false, false, LS::NONE},
};
// clang-format on

constexpr bool RowsFollowEnumeration() {
  // This catches a missing row as well as a swapped one. An initializer with too few rows still
  // compiles, but the rows left over are zero-filled, so their type is 0 and differs from their
  // index.
  for (int i = 0; i < NUM_SV_TYPES; i++) {
    if (static_cast<int>(SV_TYPES[i].type) != i) {
      return false;
    }
  }
  return true;
}
// The lookups index SV_TYPES by type without searching, so a row out of place would silently give
// another type's name and units.
static_assert(RowsFollowEnumeration(), "SV_TYPES rows must be indexed by their sv_type");

// The three endings go with CONSTITUENT_SRC, CONSTITUENT_SW and CONSTITUENT_SINK in this order.
// None is the ending of another, so a key can match only one of them.
const std::string SOURCE_SUFFIX = "_SRC";
const std::string SINK_SUFFIX = "_SW";
const std::string DECAY_SUFFIX = "_SINK";

// UNRECOGNIZED_SVTYPE is 43, equal to NUM_SV_TYPES, and so falls just outside.
bool InTable(sv_type typ) { return typ >= 0 && typ < NUM_SV_TYPES; }

[[noreturn]] void StopUnknownType(sv_type typ, const char *message) {
  // The message is a fixed text, so the offending number is printed separately before the run
  // ends.
  std::cout << static_cast<int>(typ) << std::endl;
  ExitGracefully(message, EXIT_BAD_INPUT);
  std::abort();  // not reached: EXIT_BAD_INPUT always ends the process
}

// The reference points into the constant table and stays valid for the whole run. The message
// names the calling method, since the stop itself happens here.
const SVTypeRow &RowOf(sv_type typ, const char *message) {
  if (!InTable(typ)) {
    StopUnknownType(typ, message);
  }
  return SV_TYPES[typ];
}

// Compares exactly, case included, so the caller must upper-case what a user wrote. Gives null
// when no row has the name.
const SVTypeRow *FindByName(const std::string &key) {
  for (const SVTypeRow &row : SV_TYPES) {
    if (key == row.keyword) {
      return &row;
    }
    for (const char *name : row.also) {
      if (name != nullptr && key == name) {
        return &row;
      }
    }
  }
  return nullptr;
}

bool EndsWith(const std::string &s, const std::string &suffix) {
  // The size test must come first: with a shorter text the unsigned subtraction would wrap to a
  // huge position.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string LayerText(int layer) { return "[" + std::to_string(layer) + "]"; }

// Source and sink stores are one per constituent, so their written form names
// the constituent and that name gives the layer back.
sv_type SourceOrSinkType(sv_type typ, const std::string &key, size_t suffix_length, int &layer) {
  // Drops the "!" and the suffix: "!SALT_SRC" has 9 characters, 9 - 1 - 4 = 4, which leaves
  // "SALT". The length cannot wrap, because the "!" is never part of the matched suffix.
  const std::string name = key.substr(1, key.size() - 1 - suffix_length);
  const int c = CTransportModel::GetConstituentIndex(name);
  // A known name overrides a bracket: if SALT has index 1, "!SALT_SRC[5]" gives layer 1.
  if (c >= 0) {
    layer = c;
    return typ;
  }
  // Here layer still holds what the bracket gave. For an unknown name, "[2]" is accepted as layer
  // 2, while -1 from a missing bracket refuses the text.
  return layer >= 0 ? typ : UNRECOGNIZED_SVTYPE;
}

// Key begins with "!".
sv_type ConstituentType(const std::string &key, int &layer) {
  if (EndsWith(key, SOURCE_SUFFIX)) {
    return SourceOrSinkType(CONSTITUENT_SRC, key, SOURCE_SUFFIX.size(), layer);
  }
  if (EndsWith(key, SINK_SUFFIX)) {
    return SourceOrSinkType(CONSTITUENT_SW, key, SINK_SUFFIX.size(), layer);
  }
  if (EndsWith(key, DECAY_SUFFIX)) {
    return SourceOrSinkType(CONSTITUENT_SINK, key, DECAY_SUFFIX.size(), layer);
  }
  if (key.find('|') != std::string::npos) {
    // The bracket's layer goes in and the resolved one replaces it, so on refusal the caller's
    // layer is left at -1.
    layer = CTransportModel::GetLayerIndexFromName(key, layer);
    return layer == -1 ? UNRECOGNIZED_SVTYPE : CONSTITUENT;
  }
  // A plain "!NAME[n]" keeps the layer from the bracket, and the name itself is not looked up.
  return CONSTITUENT;
}

// Only CONSTITUENT carries its layer in brackets. The other three rely on the name alone, which
// SourceOrSinkType turns back into the index.
std::string ConstituentText(sv_type typ, int layer) {
  switch (typ) {
    case CONSTITUENT:
      return "!" + CTransportModel::GetConstituentTypeName(layer) + LayerText(layer);
    case CONSTITUENT_SRC:
      return "!" + CTransportModel::GetConstituentTypeName2(layer) + SOURCE_SUFFIX;
    case CONSTITUENT_SINK:
      return "!" + CTransportModel::GetConstituentTypeName2(layer) + DECAY_SUFFIX;
    // Stands for CONSTITUENT_SW, as SVTypeToString passes only the four constituent types.
    default:
      return "!" + CTransportModel::GetConstituentTypeName2(layer) + SINK_SUFFIX;
  }
}
}  // namespace

// The caller's array is replaced by a larger copy, so pointers into the old one become invalid. An
// empty start (null, size 0) works: nothing is copied and deleting null does nothing.
bool StrArrayAppend(std::string *&pArr, const std::string &text, int &size) {
  if ((pArr == nullptr && size > 0) || size < 0) {
    return false;
  }
  std::string *grown = nullptr;
  try {
    // The new array is filled completely before the old one is released. A failed allocation
    // therefore leaves pArr and size as they were, and text may even be an element of pArr.
    grown = new std::string[size + 1];
    for (int i = 0; i < size; i++) {
      grown[i] = pArr[i];
    }
    grown[size] = text;
  } catch (const std::bad_alloc &) {
    // Null when new[] itself failed; otherwise copying a string ran out of memory and the
    // part-filled array must be freed.
    delete[] grown;
    ExitGracefully("StrArrayAppend::Out of memory", EXIT_NO_MEMORY);
    return false;
  }
  delete[] pArr;
  pArr = grown;
  size++;
  return true;
}

void CStateVariable::Initialize() {
  _aAliases.clear();
  _aAliasReferences.clear();
}

void CStateVariable::Destroy() {
  // Swapping with a temporary hands it the storage, which is freed at the end of the statement;
  // clear() as in Initialize need not give memory back.
  std::vector<std::string>().swap(_aAliases);
  std::vector<std::string>().swap(_aAliasReferences);
}

void CStateVariable::AddAlias(const std::string &alias, const std::string &reference) {
  _aAliases.push_back(alias);
  _aAliasReferences.push_back(reference);
}

// Makes a single replacement: the reference found is not looked up again, so an alias of an alias
// is not followed. Without a match the text comes back in its original case.
std::string CStateVariable::CheckAliasList(const std::string &s) {
  const std::string key = StringToUppercase(s);
  for (size_t i = 0; i < _aAliases.size(); i++) {
    if (StringToUppercase(_aAliases[i]) == key) {
      return _aAliasReferences[i];
    }
  }
  return s;
}

namespace {

// The text between the brackets, when there are any, is empty or an
// optionally signed run of digits.
bool LayerWrittenInDigits(const std::string &s) {
  const size_t open = s.find('[');
  const size_t close = s.find(']');
  // Missing or reversed brackets pass here because StringToSVType already refuses them by the
  // bracket left in the keyword part.
  if (open == std::string::npos || close == std::string::npos || close < open) { return true; }
  size_t i = open + 1;
  if (i < close && (s[i] == '-' || s[i] == '+')) { ++i; }
  // No digits follow: "[]" is accepted and later reads as layer 0, while a sign alone, as in
  // "[-]", is refused.
  if (i == close) { return close == open + 1; }
  for (; i < close; ++i) {
    if (s[i] < '0' || s[i] > '9') { return false; }
  }
  return true;
}

}  // namespace

std::string CStateVariable::SVStringBreak(const std::string &s, int &layer) {
  const size_t open = s.find('[');
  if (open == std::string::npos) {
    layer = -1;
    return s;
  }
  const size_t close = s.find(']');
  if (close == std::string::npos || close < open) {
    layer = 0;
    return s;
  }
  // For "SOIL[2]" open is 4 and close is 6, so one character from position 5 is converted: layer
  // 2, keyword "SOIL". Empty brackets convert to 0.
  layer = s_to_i(s.substr(open + 1, close - open - 1));
  return s.substr(0, open);
}

// Layer is output only and is set even when the name is not recognised. "soil[1]" becomes
// "SOIL[1]", splits into "SOIL" and 1, and gives SOIL with layer 1. Since the table compares
// exactly, an alias reference must itself be written in upper case to match a keyword.
sv_type CStateVariable::StringToSVType(const std::string &s, int &layer, bool strict) {
  // An alias reference is used as written, not upper-cased again.
  const std::string text = CheckAliasList(StringToUppercase(s));
  layer = 0;
  const std::string key = SVStringBreak(text, layer);

  // A bracket still in the keyword part is unpaired or out of order; a layer
  // that is not written in digits (SOIL[x], SOIL[1.5]) names no layer the
  // user meant, so it is not read as the number it would convert to.
  const bool malformed = key.find_first_of("[]") != std::string::npos || !LayerWrittenInDigits(text);
  sv_type typ = UNRECOGNIZED_SVTYPE;
  if (!malformed) {
    // No keyword in the table starts with "!", so this search cannot take a constituent form away
    // from the branch below.
    if (const SVTypeRow *row = FindByName(key)) {
      typ = row->type;
    } else if (!key.empty() && key[0] == '!') {
      typ = ConstituentType(key, layer);
    }
  }

  if (strict && typ == UNRECOGNIZED_SVTYPE) {
    // Shows the keyword after alias replacement and without its layer, which may differ from what
    // the user wrote.
    std::cout << key << std::endl;
    ExitGracefully("StringToSVtype: Unrecognized State Variable (2)", EXIT_BAD_INPUT);
  }
  return typ;
}

std::string CStateVariable::SVTypeToString(sv_type typ, int layer) {
  const SVTypeRow &row = RowOf(typ, "CStateVariable::SVTypeToString: Unknown State Variable Type");
  if (typ == CONSTITUENT || typ == CONSTITUENT_SRC || typ == CONSTITUENT_SW || typ == CONSTITUENT_SINK) {
    return ConstituentText(typ, layer);
  }
  std::string text = row.keyword;
  // SNOW with layer 0 is written "SNOW" and with layer 1 "SNOW[1]". "SNOW" reads back with layer
  // -1, not 0.
  if (row.layer == LS::ALWAYS || (row.layer == LS::ABOVE_FIRST && layer > 0)) {
    text += LayerText(layer);
  }
  return text;
}

std::string CStateVariable::GetStateVarLongName(sv_type typ, int layer) {
  const SVTypeRow &row = RowOf(typ, "CStateVariable::GetStateVarLongName: Unknown State Variable Type");
  // The table's long names for these four types are empty, so they must be answered here; for the
  // source and sink types layer is the constituent's index.
  switch (typ) {
    case CONSTITUENT:
      return CTransportModel::GetConstituentLongName(layer);
    case CONSTITUENT_SRC:
      return "Source of " + CTransportModel::GetConstituentTypeName2(layer);
    case CONSTITUENT_SW:
      return "SW Sink of " + CTransportModel::GetConstituentTypeName2(layer);
    case CONSTITUENT_SINK:
      return "Decay Sink of " + CTransportModel::GetConstituentTypeName2(layer);
    default:
      break;
  }
  std::string name = row.long_name;
  // The limit is one lower than in SVTypeToString: layer 0 gives "Snow[0]", and only a negative
  // layer gives plain "Snow".
  if (row.layer == LS::ALWAYS || (row.layer == LS::ABOVE_FIRST && layer >= 0)) {
    name += LayerText(layer);
  }
  return name;
}

std::string CStateVariable::GetStateVarUnits(sv_type typ) {
  return RowOf(typ, "CStateVariable::GetStateVarUnits: Unknown State Variable Type").units;
}

// The range test guards the table access, so UNRECOGNIZED_SVTYPE can be asked about without
// stopping the run.
bool CStateVariable::IsWaterStorage(sv_type typ) { return InTable(typ) && SV_TYPES[typ].water; }

bool CStateVariable::IsEnergyStorage(sv_type typ) { return InTable(typ) && SV_TYPES[typ].energy; }
