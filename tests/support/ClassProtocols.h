// The keyed access of each parameter record, one protocol per record kind, and
// classes made and completed the way the class-properties reader does it.
// Headers only, so that the benchmarks can use them without the test framework.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"
#include "support/PropertyProtocol.h"

// Members are given in the order initialise, read, write. The accessors sit in lambdas because
// CSoilClass also has by-key forms on the object under the same names; the call inside the lambda
// picks the form that works on a bare record. Being inline, the constant is one object shared by
// the sources that include this header.
inline const ClassProtocol<soil_struct> kSoilProtocol{
    CSoilClass::InitializeSoilProperties,
    [](const soil_struct &r, const std::string &k) { return CSoilClass::GetSoilProperty(r, k); },
    [](soil_struct &r, const std::string &k, double v) { CSoilClass::SetSoilProperty(r, k, v); }};
// Works on a bare record as well, so no vegetation class has to exist for its parameters to be
// read or written by key.
inline const ClassProtocol<veg_struct> kVegProtocol{
    CVegetationClass::InitializeVegetationProps,
    [](const veg_struct &r, const std::string &k) { return CVegetationClass::GetVegetationProperty(r, k); },
    [](veg_struct &r, const std::string &k, double v) { CVegetationClass::SetVegetationProperty(r, k, v); }};
// surface_struct is the record behind the land-use classes, which is why the names change from
// land use to surface here.
inline const ClassProtocol<surface_struct> kSurfaceProtocol{
    CLandUseClass::InitializeSurfaceProperties,
    [](const surface_struct &r, const std::string &k) { return CLandUseClass::GetSurfaceProperty(r, k); },
    [](surface_struct &r, const std::string &k, double v) { CLandUseClass::SetSurfaceProperty(r, k, v); }};
inline const ClassProtocol<terrain_struct> kTerrainProtocol{
    CTerrainClass::InitializeTerrainProperties,
    [](const terrain_struct &r, const std::string &k) { return CTerrainClass::GetTerrainProperty(r, k); },
    [](terrain_struct &r, const std::string &k, double v) { CTerrainClass::SetTerrainProperty(r, k, v); }};
// The getter is passed straight in, since the by-key read of the run's own values has another
// name, GetParameter. The setter shares its name with the by-key form and so needs the lambda.
inline const ClassProtocol<global_struct> kGlobalProtocol{
    CGlobalParams::InitializeGlobalParameters, CGlobalParams::GetGlobalProperty,
    [](global_struct &r, const std::string &k, double v) { CGlobalParams::SetGlobalProperty(r, k, v); }};

// Creates one class and completes it from the template (required keys
// marked, then template_values) and one parsed record of file_values. The
// class registry owns what is made.
template <class Class, class Record>
Class *MakeCompletedClass(const ClassProtocol<Record> &p,
                          void (Class::*complete)(const Record &, const Record &), const std::string &tag,
                          const std::vector<std::string> &required, const KeyedValues &template_values,
                          const KeyedValues &file_values) {
  // One set of file values goes in, so parsed[0] is the record of this class. The completion
  // method takes the parsed record first and the template second; both have the same type, so
  // swapping them would still compile.
  ProtocolRecords<Record> r = PrepareRecords(p, required, template_values, {file_values});
  // Made from the tag alone, the class has no completed values until the next line has run.
  // Callers use the returned pointer but must not delete it.
  Class *c = new Class(tag);
  (c->*complete)(r.parsed[0], r.templ);
  return c;
}

// With the defaults nothing is marked or set, and the class holds what completion makes of the
// bare start values. MakeSoilClass("S", {"POROSITY"}, {}, {{"SAND_CON", 0.4}}) marks porosity as
// required in the template and gives the sand content as if read from the file.
inline CSoilClass *MakeSoilClass(const std::string &tag, const std::vector<std::string> &required = {},
                                 const KeyedValues &template_values = {},
                                 const KeyedValues &file_values = {}) {
  return MakeCompletedClass(kSoilProtocol, &CSoilClass::AutoCalculateSoilProps, tag, required,
                            template_values, file_values);
}

// The protocol and the completion method have to agree on the record type, or Record cannot be
// deduced in MakeCompletedClass; mixing two kinds therefore fails to compile.
inline CVegetationClass *MakeVegClass(const std::string &tag, const std::vector<std::string> &required = {},
                                      const KeyedValues &template_values = {},
                                      const KeyedValues &file_values = {}) {
  return MakeCompletedClass(kVegProtocol, &CVegetationClass::AutoCalculateVegetationProps, tag, required,
                            template_values, file_values);
}

// Takes surface keys such as FOREST_COVERAGE in its three lists, since a land-use class is
// completed from surface_struct records.
inline CLandUseClass *MakeLandUseClass(const std::string &tag, const std::vector<std::string> &required = {},
                                       const KeyedValues &template_values = {},
                                       const KeyedValues &file_values = {}) {
  return MakeCompletedClass(kSurfaceProtocol, &CLandUseClass::AutoCalculateLandUseProps, tag, required,
                            template_values, file_values);
}

// The terrain keys start from fixed numbers, so a call with just a tag begins from a hillslope
// length of 100, a drainage density of 1 and a lambda of 7.5.
inline CTerrainClass *MakeTerrainClass(const std::string &tag, const std::vector<std::string> &required = {},
                                       const KeyedValues &template_values = {},
                                       const KeyedValues &file_values = {}) {
  return MakeCompletedClass(kTerrainProtocol, &CTerrainClass::AutoCalculateTerrainProps, tag, required,
                            template_values, file_values);
}

// The global parameters, completed the same way.
inline void CompleteGlobalParams(const std::vector<std::string> &required = {},
                                 const KeyedValues &template_values = {},
                                 const KeyedValues &file_values = {}) {
  ProtocolRecords<global_struct> r =
      PrepareRecords(kGlobalProtocol, required, template_values, {file_values});
  // No object is made: the result goes into the static parameters of CGlobalParams, which the
  // whole program shares. It stays in force for later tests until something writes them again.
  CGlobalParams::AutoCalculateGlobalParams(r.parsed[0], r.templ);
}

// Writes values by key into a completed class, past what completion derives
// from them; gives the class back.
template <class Class>
Class *SetAfterCompletion(Class *c, void (Class::*set)(const std::string &, double),
                          const KeyedValues &values) {
  // The type of the set parameter picks the by-key member out of overloads with the same name, so
  // a static setter for records is not taken. Completion is not run again; whatever else should
  // change along with a value is up to the setter.
  for (const auto &kv : values) {
    (c->*set)(kv.first, kv.second);
  }
  // Returning the pointer lets a call wrap one of the Make functions in a single expression.
  return c;
}

// A record of doubles as its values in order, so that a test sees every field at once.
template <class Record>
std::array<double, sizeof(Record) / sizeof(double)> AsArray(const Record &r) {
  // Catches a record that is not a whole number of doubles long. That the fields really are
  // doubles remains a condition on Record, since the size alone cannot show it.
  static_assert(sizeof(Record) % sizeof(double) == 0, "a record of doubles only");
  std::array<double, sizeof(Record) / sizeof(double)> a;
  // Copies bytes instead of reading the struct through a pointer to double, which needs a
  // trivially copyable record.
  std::memcpy(a.data(), &r, sizeof r);
  return a;
}

// ---- every owner kind through one face ---------------------------------------

// How a keyed field starts: a fixed value, or the markers of a parameter with
// or without an automatic value.
enum class StartKind { FIXED, COMPUTABLE, SPECIFIED };

// One keyed field: its key as the class-properties file writes it, its place
// among the record's doubles (AsArray), and how it starts.
struct KeyedSlot {
  // Two keys may share one slot: BASE_STOR_COEFF and BASEFLOW_COEFF name the same field, as do
  // VIC_B_EXP and B_EXP. A test that writes one key after another has to expect the second to
  // overwrite the first.
  std::string key;
  size_t slot;
  // Decides whether fixed counts. A COMPUTABLE or SPECIFIED field starts at a marker, and the 0.0
  // in its row just fills the column.
  StartKind kind;
  double fixed;  // the start value of a FIXED field
};

// The place of field among the doubles of record r.
template <class Record>
size_t SlotOf(const Record &r, const double &field) {
  // The distance from the start of r in units of one double, so a field 16 bytes in has slot 2.
  // The field must be a reference into that same r; a copy, or a member of another record, would
  // give a meaningless distance.
  return static_cast<size_t>(&field - reinterpret_cast<const double *>(&r));
}

template <class Record>
std::vector<double> ToDoubles(const Record &r) {
  // A vector drops the length from the type, so records of different kinds fit the same function
  // signatures in ClassKind.
  const auto a = AsArray(r);
  return std::vector<double>(a.begin(), a.end());
}

template <class Record>
Record FromDoubles(const std::vector<double> &d) {
  // Needs at least as many doubles as the record holds, because the copy takes sizeof r bytes
  // whatever the size of d. The cast to void * marks the byte-wise overwrite as intended, which
  // some compilers warn about for types with constructors.
  Record r;
  std::memcpy(static_cast<void *>(&r), d.data(), sizeof r);
  return r;
}

// Every scalar key of each record, aliases included.
inline const std::vector<KeyedSlot> &SoilKeys() {
  // Built once, on the first call, and kept until the program ends, so a ClassKind can hold a
  // pointer to the table.
  static const std::vector<KeyedSlot> keys = [] {
    // Serves as a ruler: the addresses of its fields give the slots, and its values are not read.
    const soil_struct S{};
    const StartKind C = StartKind::COMPUTABLE, P = StartKind::SPECIFIED, F = StartKind::FIXED;
    // STONE_FRAC stands out: it is listed as fixed, but its start is the PARAM_AUTO marker itself,
    // so a test for markers has to look at the value and not at the kind. The record's cap_ratio
    // has no row because it has no key; it follows from POROSITY and STONE_FRAC.
    return std::vector<KeyedSlot>{
        {"ORG_CON", SlotOf(S, S.ORG_CON), F, 0.0},
        {"SAND_CON", SlotOf(S, S.SAND_CON), F, 1.0},
        {"CLAY_CON", SlotOf(S, S.CLAY_CON), F, 0.0},
        {"POROSITY", SlotOf(S, S.POROSITY), C, 0.0},
        {"STONE_FRAC", SlotOf(S, S.STONE_FRAC), F, PARAM_AUTO},
        {"BULK_DENSITY", SlotOf(S, S.BULK_DENSITY), C, 0.0},
        {"HEAT_CAPACITY", SlotOf(S, S.HEAT_CAPACITY), C, 0.0},
        {"THERMAL_COND", SlotOf(S, S.THERMAL_COND), C, 0.0},
        {"HYDRAUL_COND", SlotOf(S, S.HYDRAUL_COND), C, 0.0},
        {"CLAPP_B", SlotOf(S, S.CLAPP_B), C, 0.0},
        {"CLAPP_N", SlotOf(S, S.CLAPP_N), C, 0.0},
        {"CLAPP_M", SlotOf(S, S.CLAPP_M), C, 0.0},
        {"SAT_RES", SlotOf(S, S.SAT_RES), C, 0.0},
        {"SAT_WILT", SlotOf(S, S.SAT_WILT), C, 0.0},
        {"FIELD_CAPACITY", SlotOf(S, S.FIELD_CAPACITY), C, 0.0},
        {"AIR_ENTRY_PRESSURE", SlotOf(S, S.AIR_ENTRY_PRESSURE), C, 0.0},
        {"WILTING_PRESSURE", SlotOf(S, S.WILTING_PRESSURE), C, 0.0},
        {"WETTING_FRONT_PSI", SlotOf(S, S.WETTING_FRONT_PSI), C, 0.0},
        {"KSAT_STD_DEVIATION", SlotOf(S, S.KSAT_STD_DEVIATION), C, 0.0},
        {"EVAP_RES_FC", SlotOf(S, S.EVAP_RES_FC), C, 0.0},
        {"SHUTTLEWORTH_B", SlotOf(S, S.SHUTTLEWORTH_B), C, 0.0},
        {"PET_CORRECTION", SlotOf(S, S.PET_CORRECTION), C, 0.0},
        {"ALBEDO_WET", SlotOf(S, S.ALBEDO_WET), C, 0.0},
        {"ALBEDO_DRY", SlotOf(S, S.ALBEDO_DRY), C, 0.0},
        {"VIC_ZMIN", SlotOf(S, S.VIC_ZMIN), P, 0.0},
        {"VIC_ZMAX", SlotOf(S, S.VIC_ZMAX), P, 0.0},
        {"VIC_ALPHA", SlotOf(S, S.VIC_ALPHA), P, 0.0},
        {"VIC_EVAP_GAMMA", SlotOf(S, S.VIC_EVAP_GAMMA), P, 0.0},
        {"MAX_PERC_RATE", SlotOf(S, S.MAX_PERC_RATE), P, 0.0},
        {"PERC_COEFF", SlotOf(S, S.PERC_COEFF), P, 0.0},
        {"PERC_N", SlotOf(S, S.PERC_N), P, 0.0},
        {"SAC_PERC_ALPHA", SlotOf(S, S.SAC_PERC_ALPHA), P, 0.0},
        {"SAC_PERC_EXPON", SlotOf(S, S.SAC_PERC_EXPON), P, 0.0},
        {"MAX_BASEFLOW_RATE", SlotOf(S, S.MAX_BASEFLOW_RATE), P, 0.0},
        {"BASEFLOW_N", SlotOf(S, S.BASEFLOW_N), P, 0.0},
        {"BASEFLOW_COEFF", SlotOf(S, S.BASEFLOW_COEFF), P, 0.0},
        {"BASE_STOR_COEFF", SlotOf(S, S.BASEFLOW_COEFF), P, 0.0},
        {"BASEFLOW_THRESH", SlotOf(S, S.BASEFLOW_THRESH), P, 0.0},
        {"MAX_CAP_RISE_RATE", SlotOf(S, S.MAX_CAP_RISE_RATE), P, 0.0},
        {"MAX_INTERFLOW_RATE", SlotOf(S, S.MAX_INTERFLOW_RATE), P, 0.0},
        {"INTERFLOW_COEFF", SlotOf(S, S.INTERFLOW_COEFF), P, 0.0},
        {"HBV_BETA", SlotOf(S, S.HBV_BETA), P, 0.0},
        {"UBC_EVAP_SOIL_DEF", SlotOf(S, S.UBC_EVAP_SOIL_DEF), P, 0.0},
        {"UBC_INFIL_SOIL_DEF", SlotOf(S, S.UBC_INFIL_SOIL_DEF), P, 0.0},
        {"GR4J_X2", SlotOf(S, S.GR4J_X2), P, 0.0},
        {"GR4J_X3", SlotOf(S, S.GR4J_X3), P, 0.0},
    };
  }();
  return keys;
}

inline const std::vector<KeyedSlot> &VegetationKeys() {
  static const std::vector<KeyedSlot> keys = [] {
    const veg_struct V{};
    const StartKind C = StartKind::COMPUTABLE, P = StartKind::SPECIFIED, F = StartKind::FIXED;
    // The rows follow the keys and not the columns of the vegetation block: MAX_ROOT_LENGTH and
    // PSI_CRITICAL, for example, can be set by key but have no column in kVegBlockHead.
    return std::vector<KeyedSlot>{
        {"MAX_HEIGHT", SlotOf(V, V.MAX_HEIGHT), F, 25.0},
        {"MAX_LEAF_COND", SlotOf(V, V.MAX_LEAF_COND), F, 5.3},
        {"MAX_LAI", SlotOf(V, V.MAX_LAI), F, 6.0},
        {"SVF_EXTINCTION", SlotOf(V, V.SVF_EXTINCTION), C, 0.0},
        {"ALBEDO", SlotOf(V, V.ALBEDO), C, 0.0},
        {"ALBEDO_WET", SlotOf(V, V.ALBEDO_WET), C, 0.0},
        {"RAIN_ICEPT_FACT", SlotOf(V, V.RAIN_ICEPT_FACT), C, 0.0},
        {"SNOW_ICEPT_FACT", SlotOf(V, V.SNOW_ICEPT_FACT), C, 0.0},
        {"TRUNK_FRACTION", SlotOf(V, V.TRUNK_FRACTION), C, 0.0},
        {"STEMFLOW_FRAC", SlotOf(V, V.STEMFLOW_FRAC), C, 0.0},
        {"SAI_HT_RATIO", SlotOf(V, V.SAI_HT_RATIO), C, 0.0},
        {"MAX_CAPACITY", SlotOf(V, V.MAX_CAPACITY), C, 0.0},
        {"MAX_SNOW_CAPACITY", SlotOf(V, V.MAX_SNOW_CAPACITY), C, 0.0},
        {"RAIN_ICEPT_PCT", SlotOf(V, V.RAIN_ICEPT_PCT), C, 0.0},
        {"SNOW_ICEPT_PCT", SlotOf(V, V.SNOW_ICEPT_PCT), C, 0.0},
        {"DRIP_PROPORTION", SlotOf(V, V.DRIP_PROPORTION), P, 0.0},
        {"MAX_INTERCEPT_RATE", SlotOf(V, V.MAX_INTERCEPT_RATE), P, 0.0},
        {"CHU_MATURITY", SlotOf(V, V.CHU_MATURITY), P, 0.0},
        {"MAX_ROOT_LENGTH", SlotOf(V, V.MAX_ROOT_LENGTH), P, 0.0},
        {"MIN_RESISTIVITY", SlotOf(V, V.MIN_RESISTIVITY), P, 0.0},
        {"XYLEM_FRAC", SlotOf(V, V.XYLEM_FRAC), P, 0.0},
        {"ROOTRADIUS", SlotOf(V, V.ROOTRADIUS), P, 0.0},
        {"PSI_CRITICAL", SlotOf(V, V.PSI_CRITICAL), P, 0.0},
        {"ROOT_EXTINCT", SlotOf(V, V.ROOT_EXTINCT), P, 0.0},
    };
  }();
  return keys;
}

inline const std::vector<KeyedSlot> &SurfaceKeys() {
  static const std::vector<KeyedSlot> keys = [] {
    const surface_struct L{};
    const StartKind C = StartKind::COMPUTABLE, P = StartKind::SPECIFIED, F = StartKind::FIXED;
    // WIND_EXPOSURE, UBC_ICEPT_FACTOR, SNOW_PATCH_LIMIT and GR4J_X4 have rows here but no columns
    // in kLandUseBlockHead, so a new parameter may need an entry in one list, the other or both.
    return std::vector<KeyedSlot>{
        {"IMPERMEABLE_FRAC", SlotOf(L, L.IMPERMEABLE_FRAC), F, 0.0},
        {"ROUGHNESS", SlotOf(L, L.ROUGHNESS), C, 0.0},
        {"FOREST_COVERAGE", SlotOf(L, L.FOREST_COVERAGE), C, 0.0},
        {"FOREST_SPARSENESS", SlotOf(L, L.FOREST_SPARSENESS), C, 0.0},
        {"UBC_ICEPT_FACTOR", SlotOf(L, L.UBC_ICEPT_FACTOR), P, 0.0},
        {"WIND_EXPOSURE", SlotOf(L, L.WIND_EXPOSURE), P, 0.0},
        {"MELT_FACTOR", SlotOf(L, L.MELT_FACTOR), C, 0.0},
        {"MIN_MELT_FACTOR", SlotOf(L, L.MIN_MELT_FACTOR), C, 0.0},
        {"REFREEZE_FACTOR", SlotOf(L, L.REFREEZE_FACTOR), C, 0.0},
        {"HBV_MELT_FOR_CORR", SlotOf(L, L.HBV_MELT_FOR_CORR), C, 0.0},
        {"HBV_MELT_ASP_CORR", SlotOf(L, L.HBV_MELT_ASP_CORR), C, 0.0},
        {"GLAC_STORAGE_COEFF", SlotOf(L, L.GLAC_STORAGE_COEFF), P, 0.0},
        {"HBV_MELT_GLACIER_CORR", SlotOf(L, L.HBV_MELT_GLACIER_CORR), C, 0.0},
        {"HBV_GLACIER_KMIN", SlotOf(L, L.HBV_GLACIER_KMIN), P, 0.0},
        {"HBV_GLACIER_AG", SlotOf(L, L.HBV_GLACIER_AG), P, 0.0},
        {"CC_DECAY_COEFF", SlotOf(L, L.CC_DECAY_COEFF), P, 0.0},
        {"SCS_CN", SlotOf(L, L.SCS_CN), P, 0.0},
        {"PARTITION_COEFF", SlotOf(L, L.PARTITION_COEFF), P, 0.0},
        {"SCS_IA_FRACTION", SlotOf(L, L.SCS_IA_FRACTION), C, 0.0},
        {"MAX_SAT_AREA_FRAC", SlotOf(L, L.MAX_SAT_AREA_FRAC), C, 0.0},
        {"B_EXP", SlotOf(L, L.B_EXP), P, 0.0},
        {"VIC_B_EXP", SlotOf(L, L.B_EXP), P, 0.0},
        {"DEP_MAX", SlotOf(L, L.DEP_MAX), P, 0.0},
        {"ABST_PERCENT", SlotOf(L, L.ABST_PERCENT), P, 0.0},
        {"OW_PET_CORR", SlotOf(L, L.OW_PET_CORR), C, 0.0},
        {"LAKE_PET_CORR", SlotOf(L, L.LAKE_PET_CORR), C, 0.0},
        {"FOREST_PET_CORR", SlotOf(L, L.FOREST_PET_CORR), C, 0.0},
        {"SNOW_PATCH_LIMIT", SlotOf(L, L.SNOW_PATCH_LIMIT), C, 0.0},
        {"GR4J_X4", SlotOf(L, L.GR4J_X4), P, 0.0},
    };
  }();
  return keys;
}

inline const std::vector<KeyedSlot> &TerrainKeys() {
  static const std::vector<KeyedSlot> keys = [] {
    const terrain_struct T{};
    // No terrain key starts at a marker, so the one kind is enough and the third column holds real
    // numbers throughout.
    const StartKind F = StartKind::FIXED;
    return std::vector<KeyedSlot>{
        {"HILLSLOPE_LENGTH", SlotOf(T, T.HILLSLOPE_LENGTH), F, 100.0},
        {"DRAINAGE_DENSITY", SlotOf(T, T.DRAINAGE_DENSITY), F, 1.0},
        {"LAMBDA", SlotOf(T, T.LAMBDA), F, 7.5},
    };
  }();
  return keys;
}

// The scalar keys of the global parameters; the monthly tables have keys of
// their own that write every month.
inline const std::vector<KeyedSlot> &GlobalKeys() {
  static const std::vector<KeyedSlot> keys = [] {
    const global_struct G{};
    // Must be a reference into G. A copy of the lapse parameters would lie elsewhere in memory,
    // and SlotOf(G, U.UBC_A0STAB) would no longer give a place in the record.
    const UBC_lapse &U = G.UBC_lapse_params;
    // There is no F here, because none of the scalar global keys starts from a fixed number.
    const StartKind C = StartKind::COMPUTABLE, P = StartKind::SPECIFIED;
    // The monthly tables take up slots that have no row, so the size of the record has to come
    // from sizeof and not from the number of rows.
    return std::vector<KeyedSlot>{
        {"UBC_A0STAB", SlotOf(G, U.UBC_A0STAB), P, 0.0},
        {"UBC_A0TLXM", SlotOf(G, U.UBC_A0TLXM), P, 0.0},
        {"UBC_A0TLNM", SlotOf(G, U.UBC_A0TLNM), P, 0.0},
        {"UBC_A0TLXH", SlotOf(G, U.UBC_A0TLXH), P, 0.0},
        {"UBC_A0TLNH", SlotOf(G, U.UBC_A0TLNH), P, 0.0},
        {"UBC_P0TEDL", SlotOf(G, U.UBC_P0TEDL), P, 0.0},
        {"UBC_P0TEDU", SlotOf(G, U.UBC_P0TEDU), P, 0.0},
        {"UBC_E0LLOW", SlotOf(G, U.UBC_E0LLOW), P, 0.0},
        {"UBC_E0LMID", SlotOf(G, U.UBC_E0LMID), P, 0.0},
        {"UBC_E0LHI", SlotOf(G, U.UBC_E0LHI), P, 0.0},
        {"UBC_P0GRADL", SlotOf(G, U.UBC_P0GRADL), P, 0.0},
        {"UBC_P0GRADM", SlotOf(G, U.UBC_P0GRADM), P, 0.0},
        {"UBC_P0GRADU", SlotOf(G, U.UBC_P0GRADU), P, 0.0},
        {"UBC_A0PELA", SlotOf(G, U.UBC_A0PELA), P, 0.0},
        {"UBC_MAX_RANGE_TEMP", SlotOf(G, U.UBC_MAX_RANGE_TEMP), P, 0.0},
        {"UBC_A0PPTP", SlotOf(G, U.UBC_A0PPTP), P, 0.0},
        {"UBC_MAX_SNOW_ALBEDO", SlotOf(G, G.UBC_MAX_SNOW_ALBEDO), C, 0.0},
        {"UBC_MIN_SNOW_ALBEDO", SlotOf(G, G.UBC_MIN_SNOW_ALBEDO), C, 0.0},
        {"UBC_ALBASE", SlotOf(G, G.UBC_ALBASE), P, 0.0},
        {"UBC_ALBREC", SlotOf(G, G.UBC_ALBREC), P, 0.0},
        {"UBC_MAX_CUM_MELT", SlotOf(G, G.UBC_MAX_CUM_MELT), P, 0.0},
        {"UBC_ALBSNW", SlotOf(G, G.UBC_ALBSNW), P, 0.0},
        {"UBC_GW_SPLIT", SlotOf(G, G.UBC_GW_SPLIT), P, 0.0},
        {"UBC_EXPOSURE_FACT", SlotOf(G, G.UBC_EXPOSURE_FACT), C, 0.0},
        {"UBC_CLOUD_PENET", SlotOf(G, G.UBC_CLOUD_PENET), C, 0.0},
        {"UBC_LW_FOREST_FACT", SlotOf(G, G.UBC_LW_FOREST_FACT), C, 0.0},
        {"UBC_FLASH_PONDING", SlotOf(G, G.UBC_FLASH_PONDING), C, 0.0},
        {"ADIABATIC_LAPSE", SlotOf(G, G.ADIABATIC_LAPSE), C, 0.0},
        {"WET_ADIABATIC_LAPSE", SlotOf(G, G.WET_ADIABATIC_LAPSE), C, 0.0},
        {"PRECIP_LAPSE", SlotOf(G, G.PRECIP_LAPSE), C, 0.0},
        {"RAINSNOW_TEMP", SlotOf(G, G.RAINSNOW_TEMP), C, 0.0},
        {"RAINSNOW_DELTA", SlotOf(G, G.RAINSNOW_DELTA), C, 0.0},
        {"SNOW_SWI", SlotOf(G, G.SNOW_SWI), C, 0.0},
        {"SNOW_TEMPERATURE", SlotOf(G, G.SNOW_TEMPERATURE), C, 0.0},
        {"SNOW_ROUGHNESS", SlotOf(G, G.SNOW_ROUGHNESS), C, 0.0},
        {"AIRSNOW_COEFF", SlotOf(G, G.AIRSNOW_COEFF), P, 0.0},
        {"AVG_ANNUAL_SNOW", SlotOf(G, G.AVG_ANNUAL_SNOW), P, 0.0},
        {"AVG_ANNUAL_RUNOFF", SlotOf(G, G.AVG_ANNUAL_RUNOFF), P, 0.0},
        {"MAX_SWE_SURFACE", SlotOf(G, G.MAX_SWE_SURFACE), C, 0.0},
    };
  }();
  return keys;
}

// The title and header lines of each kind's parameters.csv block.
inline const char *const kSoilBlockHead =
    "\n---Soil Class Parameters---------------------\n"
    "CLASS,SAND_CON,CLAY_CON,SILT_CON,ORG_CON,POROSITY,STONE_FRAC,BULK_DENSITY,HEAT_CAPACITY,THERMAL_COND,"
    "HYDRAUL_COND,CLAPP_B,CLAPP_N,CLAPP_M,SAT_RES,SAT_WILT,FIELD_CAPACITY,AIR_ENTRY_PRESSURE,WILTING_PRESSURE,"
    "WETTING_FRONT_PSI,KSAT_STD_DEVIATION,EVAP_RES_FC,SHUTTLEWORTH_B,PET_CORRECTION,ALBEDO_WET,ALBEDO_DRY,"
    "VIC_ZMIN,VIC_ZMAX,VIC_ALPHA,VIC_EVAP_GAMMA,MAX_PERC_RATE,PERC_N,PERC_COEFF,SAC_PERC_ALPHA,SAC_PERC_EXPON,"
    "MAX_BASEFLOW_RATE,BASEFLOW_N,BASEFLOW_COEFF,MAX_CAP_RISE_RATE,MAX_INTERFLOW_RATE,INTERFLOW_COEFF,HBV_BETA,"
    "UBC_EVAP_SOIL_DEF,UBC_INFIL_SOIL_DEF,\n";
// Units in brackets and the closing comma are part of the text, so a change to a title in the
// writer has to be repeated here.
inline const char *const kVegBlockHead =
    "\n---Vegetation Parameters---------------------\n"
    "CLASS,MAX_HEIGHT[m],MAX_LEAF_COND[mm/s],MAX_LAI[m2/m2],SVF_EXTINCTION[-],RAIN_ICEPT_FACT[-],"
    "SNOW_ICEPT_FACT[-],RAIN_ICEPT_PCT[-],SNOW_ICEPT_PCT[-],SAI_HT_RATIO[m2/m3],TRUNK_FRACTION[0..1],"
    "STEMFLOW_FRAC[0..1],ALBEDO[-],ALBEDO_WET[-],MAX_CAPACITY[mm],MAX_SNOW_CAPACITY[mm],DRIP_PROPORTION[1/d],"
    "MAX_INTERCEPT_RATE[mm/d],CHU_MATURITY[-],ROOT_EXTINCT[-],\n";
// Titles are not keys: SurfaceKeys has GLAC_STORAGE_COEFF where this line says
// GLACIER_STORAGE_COEFF, and three titles have a blank before the unit.
inline const char *const kLandUseBlockHead =
    "\n---Land Use Parameters---------------------\n"
    "CLASS,IMPERMEABLE_FRAC,FOREST_COVERAGE,ROUGHNESS,FOREST_SPARSENESS,MELT_FACTOR [mm/d/K],"
    "MIN_MELT_FACTOR [mm/d/K],REFREEZE_FACTOR [mm/d/K],HBV_MELT_FOR_CORR,HBV_MELT_ASP_CORR,"
    "HBV_MELT_GLACIER_CORR[-],HBV_GLACIER_KMIN[-],GLACIER_STORAGE_COEFF[-],HBV_GLACIER_AG[1/mm SWE],"
    "CC_DECAY_COEFF[1/d],SCS_CN,PARTITION_COEFF,SCS_IA_FRACTION,MAX_SAT_AREA_FRAC[-],B_EXP[-],DEP_MAX,"
    "ABST_PERCENT,OW_PET_CORR,LAKE_PET_CORR,FOREST_PET_CORR,\n";
// Density stands before length here, the other way round from TerrainKeys, so columns must not be
// matched to rows by position.
inline const char *const kTerrainBlockHead =
    "\n---Terrain Class Parameters---------------------\nCLASS,DRAINAGE_DENSITY,HILLSLOPE_LENGTH,LAMBDA,\n";

// A parameter owner seen through its record as doubles, so that one table of
// tests covers the soil, vegetation, land-use, terrain and global kinds.
struct ClassKind {
  std::string name;
  const std::vector<KeyedSlot> *keys;
  // A vector handed to initialize, set or get needs this many entries, since the conversion to a
  // record copies the full size without looking at the vector's length.
  size_t size;  // doubles in the record
  std::function<void(bool is_template, std::vector<double> &)> initialize;
  std::function<void(std::vector<double> &, const std::string &, double)> set;
  std::function<double(const std::vector<double> &, const std::string &)> get;
  // By key on a class of the kind (on the run's record for the global parameters).
  std::function<void(const std::string &, double)> set_on_class;
  // MakeClassKind leaves this and set_on_class empty; calling either before AllClassKinds has
  // filled it throws std::bad_function_call.
  std::function<double(const std::string &)> get_on_class;
  // Recomputes in a record what follows a keyed write of the key (soil's
  // cap_ratio follows POROSITY and STONE_FRAC unless either is a marker).
  std::function<void(std::vector<double> &, const std::string &upper_key)> follow;
  std::function<bool(const std::string &)> is_key;  // null where the kind has no such test
  std::function<void(std::ostream &)> write_block;  // null for the global parameters
  const char *block_head;
};

template <class Record>
ClassKind MakeClassKind(const std::string &name, const ClassProtocol<Record> &p,
                        const std::vector<KeyedSlot> &keys) {
  // Fills in what can be done with the record alone. Members that need a class or a file block are
  // left for AllClassKinds to set.
  ClassKind k;
  k.name = name;
  // Kept by address, so a temporary vector passed as keys would leave a dangling pointer; the
  // tables that AllClassKinds passes are static.
  k.keys = &keys;
  k.size = sizeof(Record) / sizeof(double);
  // p is captured by value, so the function stays usable after the caller's protocol is gone. The
  // record starts from the contents of d, so fields that the initialiser does not touch keep their
  // old values.
  k.initialize = [p](bool is_template, std::vector<double> &d) {
    Record r = FromDoubles<Record>(d);
    p.initialize(r, is_template);
    d = ToDoubles(r);
  };
  // The vector is the lasting state and the record a short-lived copy, so a change is lost unless
  // it is written back into d.
  k.set = [p](std::vector<double> &d, const std::string &key, double v) {
    Record r = FromDoubles<Record>(d);
    p.set(r, key, v);
    d = ToDoubles(r);
  };
  k.get = [p](const std::vector<double> &d, const std::string &key) {
    return p.get(FromDoubles<Record>(d), key);
  };
  // An action that does nothing, not a null function, so that follow can be called on kinds
  // without derived values.
  k.follow = [](std::vector<double> &, const std::string &) {};
  // A plain pointer member has no start value of its own, unlike the std::function members, so it
  // has to be cleared here; the global kind keeps the null.
  k.block_head = nullptr;
  return k;
}

// The class of a kind that keyed access on a class uses, made on its first use.
template <class Class>
Class *KindClass(const char *tag, Class *(*find)(const std::string &)) {
  // Looks before creating, so later uses get the same class back and no second one is made under
  // the tag. Values set by key therefore carry over from one use to the next.
  Class *c = find(tag);
  return c != nullptr ? c : new Class(tag);  // the registry owns it
}

// The five kinds.
inline std::vector<ClassKind> AllClassKinds() {
  std::vector<ClassKind> kinds;

  ClassKind soil = MakeClassKind("soil", kSoilProtocol, SoilKeys());
  // The lookup runs at each call and no pointer is kept, so the kind does not hold on to a class
  // that the registry may have dropped.
  auto soil_class = [] { return KindClass<CSoilClass>("KIND_SOIL", CSoilClass::StringToSoilClass); };
  // The lookup lambda is copied into the function, since the local one ends when AllClassKinds
  // returns.
  soil.set_on_class = [soil_class](const std::string &key, double v) { soil_class()->SetSoilProperty(key, v); };
  soil.get_on_class = [soil_class](const std::string &key) { return soil_class()->GetSoilProperty(key); };
  soil.follow = [](std::vector<double> &d, const std::string &key) {
    soil_struct S = FromDoubles<soil_struct>(d);
    // Keys are compared in capitals, so the caller has to convert them first. STONE_FRAC starts as
    // a marker, so writing POROSITY = 0.4 to a fresh record leaves cap_ratio alone; once
    // STONE_FRAC = 0.25 follows, cap_ratio becomes 0.4 x 0.75 = 0.3. Without the marker tests a
    // marker would enter the product as if it were a number.
    if ((key == "POROSITY" || key == "STONE_FRAC") && !IsParamMarker(S.POROSITY) && !IsParamMarker(S.STONE_FRAC)) {
      S.cap_ratio = S.POROSITY * (1.0 - S.STONE_FRAC);
    }
    d = ToDoubles(S);
  };
  soil.write_block = [](std::ostream &out) { CSoilClass::WriteParamsToFile(out); };
  soil.block_head = kSoilBlockHead;
  // Soil is stored without is_key, so code that runs over the kinds has to test that member before
  // calling it.
  kinds.push_back(soil);

  // This kind and the ones after it keep the empty follow from MakeClassKind; soil alone replaces
  // it.
  ClassKind veg = MakeClassKind("vegetation", kVegProtocol, VegetationKeys());
  auto veg_class = [] { return KindClass<CVegetationClass>("KIND_VEG", CVegetationClass::StringToVegClass); };
  veg.set_on_class = [veg_class](const std::string &key, double v) { veg_class()->SetVegetationProperty(key, v); };
  veg.get_on_class = [veg_class](const std::string &key) { return veg_class()->GetVegetationProperty(key); };
  // Assigned directly, without a lambda, because the test needs just the key and no class to look
  // up.
  veg.is_key = CVegetationClass::IsVegetationKey;
  veg.write_block = [](std::ostream &out) { CVegetationClass::WriteParamsToFile(out); };
  veg.block_head = kVegBlockHead;
  kinds.push_back(veg);

  ClassKind lu = MakeClassKind("land use", kSurfaceProtocol, SurfaceKeys());
  auto lu_class = [] { return KindClass<CLandUseClass>("KIND_LU", CLandUseClass::StringToLUClass); };
  lu.set_on_class = [lu_class](const std::string &key, double v) { lu_class()->SetSurfaceProperty(key, v); };
  lu.get_on_class = [lu_class](const std::string &key) { return lu_class()->GetSurfaceProperty(key); };
  lu.is_key = CLandUseClass::IsSurfaceKey;
  lu.write_block = [](std::ostream &out) { CLandUseClass::WriteParamsToFile(out); };
  lu.block_head = kLandUseBlockHead;
  kinds.push_back(lu);

  ClassKind terrain = MakeClassKind("terrain", kTerrainProtocol, TerrainKeys());
  // The tag belongs to this kind alone, so the class does not clash with the other kinds or, as
  // long as tests avoid the name, with classes they make.
  auto terrain_class = [] {
    return KindClass<CTerrainClass>("KIND_TERRAIN", CTerrainClass::StringToTerrainClass);
  };
  terrain.set_on_class = [terrain_class](const std::string &key, double v) {
    terrain_class()->SetTerrainProperty(key, v);
  };
  terrain.get_on_class = [terrain_class](const std::string &key) { return terrain_class()->GetTerrainProperty(key); };
  terrain.is_key = CTerrainClass::IsTerrainKey;
  terrain.write_block = [](std::ostream &out) { CTerrainClass::WriteParamsToFile(out); };
  terrain.block_head = kTerrainBlockHead;
  kinds.push_back(terrain);

  // There is no class to look up: keyed access goes to the one record that CGlobalParams holds, so
  // a write through set_on_class lasts beyond the test that made it. is_key and write_block stay
  // empty, so both need a test before a call.
  ClassKind global = MakeClassKind("global", kGlobalProtocol, GlobalKeys());
  global.set_on_class = [](const std::string &key, double v) { CGlobalParams::SetGlobalProperty(key, v); };
  global.get_on_class = [](const std::string &key) { return CGlobalParams::GetParameter(key); };
  kinds.push_back(global);

  return kinds;
}
