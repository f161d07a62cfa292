/*
 * Keeps the land-use classes of the run in one registry and gives access to the surface parameters
 * of each by text key. A class enters the registry as it is constructed and leaves it when all are
 * destroyed together. One field table maps keys to members of surface_struct and serves
 * initialising, setting, reading and completion alike. Completion resolves a class's parsed record
 * against the template into its own record, in the order that the lists below set, and the output
 * is written from the completed classes.
 */
#include "properties/LandUseClass.h"

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/TextConversions.h"
#include "properties/ClassCompletion.h"
#include "properties/ClassRegistry.h"

// The registry owns the classes it points to, as DestroyAllLUClasses deletes them.
CLandUseClass **CLandUseClass::pAllLUClasses = nullptr;
int CLandUseClass::NumLUClasses = 0;

namespace {

// B_EXP and VIC_B_EXP name the same member, so either key reads and writes it and the later write
// stands. IMPERMEABLE_FRAC is the single fixed field: it falls back to 0.0 when neither the class
// nor the template gives a value.
const ParamField<surface_struct> kSurfaceFields[] = {
    {"IMPERMEABLE_FRAC", &surface_struct::IMPERMEABLE_FRAC, PARAM_KIND_FIXED, 0.0},
    {"ROUGHNESS", &surface_struct::ROUGHNESS, PARAM_KIND_COMPUTABLE, 0.0},
    {"FOREST_COVERAGE", &surface_struct::FOREST_COVERAGE, PARAM_KIND_COMPUTABLE, 0.0},
    {"FOREST_SPARSENESS", &surface_struct::FOREST_SPARSENESS, PARAM_KIND_COMPUTABLE, 0.0},
    {"UBC_ICEPT_FACTOR", &surface_struct::UBC_ICEPT_FACTOR, PARAM_KIND_SPECIFIED, 0.0},
    {"WIND_EXPOSURE", &surface_struct::WIND_EXPOSURE, PARAM_KIND_SPECIFIED, 0.0},
    {"MELT_FACTOR", &surface_struct::MELT_FACTOR, PARAM_KIND_COMPUTABLE, 0.0},
    {"MIN_MELT_FACTOR", &surface_struct::MIN_MELT_FACTOR, PARAM_KIND_COMPUTABLE, 0.0},
    {"REFREEZE_FACTOR", &surface_struct::REFREEZE_FACTOR, PARAM_KIND_COMPUTABLE, 0.0},
    {"HBV_MELT_FOR_CORR", &surface_struct::HBV_MELT_FOR_CORR, PARAM_KIND_COMPUTABLE, 0.0},
    {"HBV_MELT_ASP_CORR", &surface_struct::HBV_MELT_ASP_CORR, PARAM_KIND_COMPUTABLE, 0.0},
    {"GLAC_STORAGE_COEFF", &surface_struct::GLAC_STORAGE_COEFF, PARAM_KIND_SPECIFIED, 0.0},
    {"HBV_MELT_GLACIER_CORR", &surface_struct::HBV_MELT_GLACIER_CORR, PARAM_KIND_COMPUTABLE, 0.0},
    {"HBV_GLACIER_KMIN", &surface_struct::HBV_GLACIER_KMIN, PARAM_KIND_SPECIFIED, 0.0},
    {"HBV_GLACIER_AG", &surface_struct::HBV_GLACIER_AG, PARAM_KIND_SPECIFIED, 0.0},
    {"CC_DECAY_COEFF", &surface_struct::CC_DECAY_COEFF, PARAM_KIND_SPECIFIED, 0.0},
    {"SCS_CN", &surface_struct::SCS_CN, PARAM_KIND_SPECIFIED, 0.0},
    {"PARTITION_COEFF", &surface_struct::PARTITION_COEFF, PARAM_KIND_SPECIFIED, 0.0},
    {"SCS_IA_FRACTION", &surface_struct::SCS_IA_FRACTION, PARAM_KIND_COMPUTABLE, 0.0},
    {"MAX_SAT_AREA_FRAC", &surface_struct::MAX_SAT_AREA_FRAC, PARAM_KIND_COMPUTABLE, 0.0},
    {"B_EXP", &surface_struct::B_EXP, PARAM_KIND_SPECIFIED, 0.0},
    {"VIC_B_EXP", &surface_struct::B_EXP, PARAM_KIND_SPECIFIED, 0.0},
    {"DEP_MAX", &surface_struct::DEP_MAX, PARAM_KIND_SPECIFIED, 0.0},
    {"ABST_PERCENT", &surface_struct::ABST_PERCENT, PARAM_KIND_SPECIFIED, 0.0},
    {"OW_PET_CORR", &surface_struct::OW_PET_CORR, PARAM_KIND_COMPUTABLE, 0.0},
    {"LAKE_PET_CORR", &surface_struct::LAKE_PET_CORR, PARAM_KIND_COMPUTABLE, 0.0},
    {"FOREST_PET_CORR", &surface_struct::FOREST_PET_CORR, PARAM_KIND_COMPUTABLE, 0.0},
    {"SNOW_PATCH_LIMIT", &surface_struct::SNOW_PATCH_LIMIT, PARAM_KIND_COMPUTABLE, 0.0},
    {"GR4J_X4", &surface_struct::GR4J_X4, PARAM_KIND_SPECIFIED, 0.0},
};

// Shared by the melt, minimum melt and refreeze factors, so changing it moves the automatic value
// of all three.
constexpr double AUTO_MELT_FACTOR = 5.04;  // mm/d/K

// Computable fields in the order completion resolves them.
struct AutoRow {
  // Must occur in kSurfaceFields, because FieldOf dereferences the search result without a null
  // test.
  const char *key;
  double value;                            // written when computed ...
  // Null where the constant alone applies. The field pointed to must belong to an earlier row, or
  // its value would be taken before it is resolved.
  double surface_struct::*value_of_field;  // ... unless this field, already resolved, gives it
  bool announce;                           // computing it writes a warning
  bool read_always;                        // read whatever the options are
};
// MELT_FACTOR has to stay ahead of MIN_MELT_FACTOR, which copies it. The first three rows are
// always read because the canopy calculation uses sparseness and roughness directly: cover is 1 -
// FOREST_SPARSENESS, so a marker left there would enter the arithmetic as if it were a fraction.
const AutoRow kAutoRows[] = {
    {"FOREST_COVERAGE", 0.0, nullptr, false, true},
    {"FOREST_SPARSENESS", 0.0, nullptr, false, true},
    {"ROUGHNESS", 0.0, nullptr, false, true},
    {"MAX_SAT_AREA_FRAC", 1.0, nullptr, false, false},
    {"MELT_FACTOR", AUTO_MELT_FACTOR, nullptr, true, false},
    {"MIN_MELT_FACTOR", AUTO_MELT_FACTOR, &surface_struct::MELT_FACTOR, false, false},
    {"REFREEZE_FACTOR", AUTO_MELT_FACTOR, nullptr, true, false},
    {"HBV_MELT_FOR_CORR", 1.0, nullptr, false, false},
    {"HBV_MELT_ASP_CORR", 0.0, nullptr, false, false},
    {"HBV_MELT_GLACIER_CORR", 1.0, nullptr, false, false},
    {"OW_PET_CORR", 1.0, nullptr, false, false},
    {"LAKE_PET_CORR", 1.0, nullptr, false, true},  // lake evaporation reads it without asking for it
    {"FOREST_PET_CORR", 1.0, nullptr, false, false},
    {"SCS_IA_FRACTION", 0.2, nullptr, true, false},
    {"SNOW_PATCH_LIMIT", 0.0, nullptr, false, false},
    {"UBC_ICEPT_FACTOR", 0.0, nullptr, false, false},  // starts as specified, resolved as computable
};

// Fields without an automatic value. VIC_B_EXP is left out because B_EXP already resolves the
// member they share, and UBC_ICEPT_FACTOR because kAutoRows resolves it.
const char *const kSpecifiedOrder[] = {
    "PARTITION_COEFF",    "SCS_CN",         "B_EXP",          "DEP_MAX", "ABST_PERCENT", "HBV_GLACIER_KMIN",
    "GLAC_STORAGE_COEFF", "HBV_GLACIER_AG", "CC_DECAY_COEFF", "GR4J_X4", "WIND_EXPOSURE"};

// The headers are free text and not look-up keys: some carry a unit, and GLAC_STORAGE_COEFF is
// printed as GLACIER_STORAGE_COEFF[-]. The row order is the column order. WIND_EXPOSURE,
// UBC_ICEPT_FACTOR, SNOW_PATCH_LIMIT and GR4J_X4 have no column.
const OutputColumn<surface_struct> kOutputColumns[] = {
    {"IMPERMEABLE_FRAC", &surface_struct::IMPERMEABLE_FRAC},
    {"FOREST_COVERAGE", &surface_struct::FOREST_COVERAGE},
    {"ROUGHNESS", &surface_struct::ROUGHNESS},
    {"FOREST_SPARSENESS", &surface_struct::FOREST_SPARSENESS},
    {"MELT_FACTOR [mm/d/K]", &surface_struct::MELT_FACTOR},
    {"MIN_MELT_FACTOR [mm/d/K]", &surface_struct::MIN_MELT_FACTOR},
    {"REFREEZE_FACTOR [mm/d/K]", &surface_struct::REFREEZE_FACTOR},
    {"HBV_MELT_FOR_CORR", &surface_struct::HBV_MELT_FOR_CORR},
    {"HBV_MELT_ASP_CORR", &surface_struct::HBV_MELT_ASP_CORR},
    {"HBV_MELT_GLACIER_CORR[-]", &surface_struct::HBV_MELT_GLACIER_CORR},
    {"HBV_GLACIER_KMIN[-]", &surface_struct::HBV_GLACIER_KMIN},
    {"GLACIER_STORAGE_COEFF[-]", &surface_struct::GLAC_STORAGE_COEFF},
    {"HBV_GLACIER_AG[1/mm SWE]", &surface_struct::HBV_GLACIER_AG},
    {"CC_DECAY_COEFF[1/d]", &surface_struct::CC_DECAY_COEFF},
    {"SCS_CN", &surface_struct::SCS_CN},
    {"PARTITION_COEFF", &surface_struct::PARTITION_COEFF},
    {"SCS_IA_FRACTION", &surface_struct::SCS_IA_FRACTION},
    {"MAX_SAT_AREA_FRAC[-]", &surface_struct::MAX_SAT_AREA_FRAC},
    {"B_EXP[-]", &surface_struct::B_EXP},
    {"DEP_MAX", &surface_struct::DEP_MAX},
    {"ABST_PERCENT", &surface_struct::ABST_PERCENT},
    {"OW_PET_CORR", &surface_struct::OW_PET_CORR},
    {"LAKE_PET_CORR", &surface_struct::LAKE_PET_CORR},
    {"FOREST_PET_CORR", &surface_struct::FOREST_PET_CORR},
};

// For the keys of the lists above, which are known to be in the table. Text from an input file
// must go through FindParamField with a null test instead.
double surface_struct::*FieldOf(const char *key) { return FindParamField(kSurfaceFields, key)->field; }

}  // namespace

// Registers the new object itself, and the registry later deletes it, so a class must be created
// with new and not be deleted by its creator. The tag index takes it in at the next look-up.
CLandUseClass::CLandUseClass(const std::string &name) : _tag(name) {
  if (!DynArrayAppend(pAllLUClasses, this, NumLUClasses)) {
    ExitGracefully("CLandUseClass::Constructor: creating NULL land use class", EXIT_BAD_INPUT);
  }
}

int CLandUseClass::GetNumClasses() { return NumLUClasses; }

// Counts from 0, unlike the numbers StringToLUClass accepts; null outside the range.
CLandUseClass *CLandUseClass::GetLUClass(int c) { return GetClassByIndex(pAllLUClasses, NumLUClasses, c); }

// Gives null when nothing matches, so callers must test the result. With two classes, neither
// tagged 3, the text 3 finds none.
CLandUseClass *CLandUseClass::StringToLUClass(const std::string &s) {
  return FindClassByTagOrNumber(pAllLUClasses, NumLUClasses, s);
}

// Pointers obtained earlier from GetLUClass or StringToLUClass are invalid afterwards. The
// registry is left empty and can be filled again.
void CLandUseClass::DestroyAllLUClasses() { DestroyAllClasses(pAllLUClasses, NumLUClasses); }

// Takes any record, so the parsed values and the template start from the same table.
void CLandUseClass::InitializeSurfaceProperties(surface_struct &SS, bool is_template) {
  InitializeParamFields(kSurfaceFields, SS, is_template);
}

// Any letter case is accepted. An unknown key leaves the record unchanged, and a known one is
// stored without a range check.
void CLandUseClass::SetSurfaceProperty(surface_struct &SS, const std::string &param_name, double value) {
  const std::string name = StringToUppercase(param_name);
  if (const ParamField<surface_struct> *f = FindParamField(kSurfaceFields, name)) {
    SS.*(f->field) = value;
  } else {
    WriteWarning("Trying to set value of unrecognized/invalid land use/land type parameter " + name, false);
  }
}

// Stricter than the setter: an unknown key ends the run as bad input. The stored number is
// returned as it is, so it may be a marker if the record has not been completed.
double CLandUseClass::GetSurfaceProperty(const surface_struct &SS, const std::string &param_name) {
  const std::string name = StringToUppercase(param_name);
  if (const ParamField<surface_struct> *f = FindParamField(kSurfaceFields, name)) {
    return SS.*(f->field);
  }
  ExitGracefully(
      "CLandUseClass::GetSurfaceProperty: Unrecognized/invalid LU/LT parameter name in .jdp file: " + name,
      EXIT_BAD_INPUT);
  return 0.0;
}

// Acts on the class's own record, the one AutoCalculateLandUseProps fills, and not on a parsed or
// template record.
void CLandUseClass::SetSurfaceProperty(const std::string &param_name, double value) {
  SetSurfaceProperty(_surface, param_name, value);
}

double CLandUseClass::GetSurfaceProperty(const std::string &param_name) const {
  return GetSurfaceProperty(_surface, param_name);
}

// Lets a caller test a key first, without the warning of the setter or the exit of the getter.
bool CLandUseClass::IsSurfaceKey(const std::string &param_name) {
  return FindParamField(kSurfaceFields, StringToUppercase(param_name)) != nullptr;
}

// Resolves one class: the fixed field, then the rows with automatic values, then the fields that
// must be specified. Results go to _surface, while both source records stay unchanged.
void CLandUseClass::AutoCalculateLandUseProps(const surface_struct &Stmp, const surface_struct &Sdefault) {
  // IMPERMEABLE_FRAC is the class's own; the template serves only a "_DEFAULT".
  ResolveFixedFields(kSurfaceFields, _surface, Stmp, Sdefault);

  const ClassCompleter done{"land use class", _tag};
  // A resolved MELT_FACTOR of 3.5 makes 3.5 the automatic MIN_MELT_FACTOR; if MELT_FACTOR still
  // holds a marker, the row's own 5.04 is offered.
  for (const AutoRow &row : kAutoRows) {
    double surface_struct::*field = FieldOf(row.key);
    double value = row.value;
    // A marker in the field the value comes from is not a value.
    if (row.value_of_field != nullptr && !IsParamMarker(_surface.*(row.value_of_field))) {
      value = _surface.*(row.value_of_field);
    }
    // The computed value is an offer: Computable writes it where resolution asks for one, or where
    // a field that is always read would otherwise keep a marker.
    done.Computable(_surface.*field, Stmp.*field, Sdefault.*field, row.key, value, row.announce,
                    row.read_always);
  }
  // No value is computed for these, so a marker can remain where neither the class nor the
  // template gives a number.
  for (const char *key : kSpecifiedOrder) {
    double surface_struct::*field = FieldOf(key);
    SetSpecifiedValue(_surface.*field, Stmp.*field, Sdefault.*field, false, key);
  }
}

// Prints one line per class in the order of creation. With no classes, the title and the column
// headers are still written. Run it after every class is completed, or unresolved values are
// printed.
void CLandUseClass::WriteParamsToFile(std::ostream &LU) {
  LU << "\n---Land Use Parameters---------------------\n";
  WriteClassBlock(LU, kOutputColumns, pAllLUClasses, NumLUClasses, &CLandUseClass::GetSurfaceStruct);
}
