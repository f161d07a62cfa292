/*
 * Keeps the registry of soil classes and gives keyed access to their parameter records. One table
 * pairs each key with a record field, and start values, keyed reads and writes and the CSV rows
 * all find their fields through it; the retardation array and the derived water capacity are
 * handled beside it. Start values have to go in before keyed writes, because they overwrite every
 * field in the table. Constructing a class adds it to a static array shared by lookup, output and
 * destruction.
 */
#include "properties/SoilClass.h"

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/TextConversions.h"
#include "properties/ClassRegistry.h"
#include "properties/ParameterTable.h"

// Array and count are handed together to the helpers that append, look up and destroy, so neither
// may be changed without the other.
CSoilClass **CSoilClass::pAllSoilClasses = nullptr;
int CSoilClass::NumSoilClasses = 0;

namespace {

// Every keyed field of soil_struct with its start kind. BASEFLOW_COEFF and
// BASE_STOR_COEFF name the same field. cap_ratio has no key and RETARDATION
// (one value per constituent) is handled beside the table.
const ParamField<soil_struct> SOIL_FIELDS[] = {
    {"ORG_CON", &soil_struct::ORG_CON, PARAM_KIND_FIXED, 0.0},
    {"SAND_CON", &soil_struct::SAND_CON, PARAM_KIND_FIXED, 1.0},
    {"CLAY_CON", &soil_struct::CLAY_CON, PARAM_KIND_FIXED, 0.0},
    {"POROSITY", &soil_struct::POROSITY, PARAM_KIND_COMPUTABLE, 0.0},
    // computable, but starts as PARAM_AUTO in every record
    {"STONE_FRAC", &soil_struct::STONE_FRAC, PARAM_KIND_FIXED, PARAM_AUTO},
    {"BULK_DENSITY", &soil_struct::BULK_DENSITY, PARAM_KIND_COMPUTABLE, 0.0},
    {"HEAT_CAPACITY", &soil_struct::HEAT_CAPACITY, PARAM_KIND_COMPUTABLE, 0.0},
    {"THERMAL_COND", &soil_struct::THERMAL_COND, PARAM_KIND_COMPUTABLE, 0.0},
    {"HYDRAUL_COND", &soil_struct::HYDRAUL_COND, PARAM_KIND_COMPUTABLE, 0.0},
    {"CLAPP_B", &soil_struct::CLAPP_B, PARAM_KIND_COMPUTABLE, 0.0},
    {"CLAPP_N", &soil_struct::CLAPP_N, PARAM_KIND_COMPUTABLE, 0.0},
    {"CLAPP_M", &soil_struct::CLAPP_M, PARAM_KIND_COMPUTABLE, 0.0},
    {"SAT_RES", &soil_struct::SAT_RES, PARAM_KIND_COMPUTABLE, 0.0},
    {"SAT_WILT", &soil_struct::SAT_WILT, PARAM_KIND_COMPUTABLE, 0.0},
    {"FIELD_CAPACITY", &soil_struct::FIELD_CAPACITY, PARAM_KIND_COMPUTABLE, 0.0},
    {"AIR_ENTRY_PRESSURE", &soil_struct::AIR_ENTRY_PRESSURE, PARAM_KIND_COMPUTABLE, 0.0},
    {"WILTING_PRESSURE", &soil_struct::WILTING_PRESSURE, PARAM_KIND_COMPUTABLE, 0.0},
    {"WETTING_FRONT_PSI", &soil_struct::WETTING_FRONT_PSI, PARAM_KIND_COMPUTABLE, 0.0},
    {"KSAT_STD_DEVIATION", &soil_struct::KSAT_STD_DEVIATION, PARAM_KIND_COMPUTABLE, 0.0},
    {"EVAP_RES_FC", &soil_struct::EVAP_RES_FC, PARAM_KIND_COMPUTABLE, 0.0},
    {"SHUTTLEWORTH_B", &soil_struct::SHUTTLEWORTH_B, PARAM_KIND_COMPUTABLE, 0.0},
    {"PET_CORRECTION", &soil_struct::PET_CORRECTION, PARAM_KIND_COMPUTABLE, 0.0},
    {"ALBEDO_WET", &soil_struct::ALBEDO_WET, PARAM_KIND_COMPUTABLE, 0.0},
    {"ALBEDO_DRY", &soil_struct::ALBEDO_DRY, PARAM_KIND_COMPUTABLE, 0.0},
    {"VIC_ZMIN", &soil_struct::VIC_ZMIN, PARAM_KIND_SPECIFIED, 0.0},
    {"VIC_ZMAX", &soil_struct::VIC_ZMAX, PARAM_KIND_SPECIFIED, 0.0},
    {"VIC_ALPHA", &soil_struct::VIC_ALPHA, PARAM_KIND_SPECIFIED, 0.0},
    {"VIC_EVAP_GAMMA", &soil_struct::VIC_EVAP_GAMMA, PARAM_KIND_SPECIFIED, 0.0},
    {"MAX_PERC_RATE", &soil_struct::MAX_PERC_RATE, PARAM_KIND_SPECIFIED, 0.0},
    {"PERC_COEFF", &soil_struct::PERC_COEFF, PARAM_KIND_SPECIFIED, 0.0},
    {"PERC_N", &soil_struct::PERC_N, PARAM_KIND_SPECIFIED, 0.0},
    {"SAC_PERC_ALPHA", &soil_struct::SAC_PERC_ALPHA, PARAM_KIND_SPECIFIED, 0.0},
    {"SAC_PERC_EXPON", &soil_struct::SAC_PERC_EXPON, PARAM_KIND_SPECIFIED, 0.0},
    {"MAX_BASEFLOW_RATE", &soil_struct::MAX_BASEFLOW_RATE, PARAM_KIND_SPECIFIED, 0.0},
    {"BASEFLOW_N", &soil_struct::BASEFLOW_N, PARAM_KIND_SPECIFIED, 0.0},
    {"BASEFLOW_COEFF", &soil_struct::BASEFLOW_COEFF, PARAM_KIND_SPECIFIED, 0.0},
    {"BASE_STOR_COEFF", &soil_struct::BASEFLOW_COEFF, PARAM_KIND_SPECIFIED, 0.0},
    {"BASEFLOW_THRESH", &soil_struct::BASEFLOW_THRESH, PARAM_KIND_SPECIFIED, 0.0},
    {"MAX_CAP_RISE_RATE", &soil_struct::MAX_CAP_RISE_RATE, PARAM_KIND_SPECIFIED, 0.0},
    {"MAX_INTERFLOW_RATE", &soil_struct::MAX_INTERFLOW_RATE, PARAM_KIND_SPECIFIED, 0.0},
    {"INTERFLOW_COEFF", &soil_struct::INTERFLOW_COEFF, PARAM_KIND_SPECIFIED, 0.0},
    {"HBV_BETA", &soil_struct::HBV_BETA, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_EVAP_SOIL_DEF", &soil_struct::UBC_EVAP_SOIL_DEF, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_INFIL_SOIL_DEF", &soil_struct::UBC_INFIL_SOIL_DEF, PARAM_KIND_SPECIFIED, 0.0},
    {"GR4J_X2", &soil_struct::GR4J_X2, PARAM_KIND_SPECIFIED, 0.0},
    {"GR4J_X3", &soil_struct::GR4J_X3, PARAM_KIND_SPECIFIED, 0.0},
};

// Columns of the parameters.csv block, in order: the field of each key, but
// for SILT_CON, which no record holds.
const char *const SILT_COLUMN = "SILT_CON";
// Except for SILT_COLUMN, every entry must also be a key in SOIL_FIELDS: the writer dereferences
// the lookup result without a null test. Header and rows both loop over this array, so a new
// column appears in both at the same position.
const char *const CSV_COLUMNS[] = {
    "SAND_CON",
    "CLAY_CON",
    SILT_COLUMN,
    "ORG_CON",
    "POROSITY",
    "STONE_FRAC",
    "BULK_DENSITY",
    "HEAT_CAPACITY",
    "THERMAL_COND",
    "HYDRAUL_COND",
    "CLAPP_B",
    "CLAPP_N",
    "CLAPP_M",
    "SAT_RES",
    "SAT_WILT",
    "FIELD_CAPACITY",
    "AIR_ENTRY_PRESSURE",
    "WILTING_PRESSURE",
    "WETTING_FRONT_PSI",
    "KSAT_STD_DEVIATION",
    "EVAP_RES_FC",
    "SHUTTLEWORTH_B",
    "PET_CORRECTION",
    "ALBEDO_WET",
    "ALBEDO_DRY",
    "VIC_ZMIN",
    "VIC_ZMAX",
    "VIC_ALPHA",
    "VIC_EVAP_GAMMA",
    "MAX_PERC_RATE",
    "PERC_N",
    "PERC_COEFF",
    "SAC_PERC_ALPHA",
    "SAC_PERC_EXPON",
    "MAX_BASEFLOW_RATE",
    "BASEFLOW_N",
    "BASEFLOW_COEFF",
    "MAX_CAP_RISE_RATE",
    "MAX_INTERFLOW_RATE",
    "INTERFLOW_COEFF",
    "HBV_BETA",
    "UBC_EVAP_SOIL_DEF",
    "UBC_INFIL_SOIL_DEF",
};

// Kept out of SOIL_FIELDS because a table row points to a single double, while retardation is an
// array that also needs an index. The plain keyed functions therefore treat this key as unknown.
const char *const RETARDATION_KEY = "RETARDATION";

// Layers take their water capacity from cap_ratio, so it follows the two
// values it is made of; a marker in either leaves it as it was.
void RefreshCapRatio(soil_struct &S) {
  // STONE_FRAC starts as an auto marker, so writing POROSITY alone to a fresh record does not
  // touch cap_ratio; the product is formed once both are numbers, whichever was written last.
  if (IsParamMarker(S.POROSITY) || IsParamMarker(S.STONE_FRAC)) {
    return;
  }
  // Stones hold no water, so only the stone-free share of the layer counts: porosity 0.4 with
  // stone fraction 0.25 gives 0.4 x 0.75 = 0.3.
  S.cap_ratio = S.POROSITY * (1.0 - S.STONE_FRAC);
}

// Stops the run for an index with no retardation value; true when it has one.
bool CheckConstituentIndex(int constit_index, const std::string &caller) {
  // With ten slots, indices 0 to 9 pass; 10 and -1 are refused, and the message names the range as
  // 0-9.
  if (constit_index >= 0 && constit_index < MAX_SOIL_CONSTITUENTS) {
    return true;
  }
  ExitGracefully(caller + ": constituent index " + to_string(constit_index) + " is outside 0-" +
                     to_string(MAX_SOIL_CONSTITUENTS - 1),
                 EXIT_BAD_INPUT);
  return false;
}

}  // namespace

// The object registers itself, so callers must not append it again; its position in the array is
// its 0-based index for GetSoilClass.
CSoilClass::CSoilClass(const std::string &tag) : _tag(tag) {
  if (!DynArrayAppend(pAllSoilClasses, this, NumSoilClasses)) {
    ExitGracefully("CSoilClass::Constructor: creating NULL soil class", EXIT_BAD_INPUT);
  }
}

int CSoilClass::GetNumClasses() { return NumSoilClasses; }

CSoilClass *CSoilClass::GetSoilClass(int c) { return GetClassByIndex(pAllSoilClasses, NumSoilClasses, c); }

CSoilClass *CSoilClass::StringToSoilClass(const std::string &s) {
  return FindClassByTagOrNumber(pAllSoilClasses, NumSoilClasses, s);
}

void CSoilClass::DestroyAllSoilClasses() { DestroyAllClasses(pAllSoilClasses, NumSoilClasses); }

// BASEFLOW_COEFF is set twice, once for each of its two keys. Both rows must keep the same kind,
// otherwise the later row would decide the start value.
void CSoilClass::InitializeSoilProperties(soil_struct &S, bool is_template) {
  InitializeParamFields(SOIL_FIELDS, S, is_template);
  for (double &r : S.RETARDATION) {
    // Retardation starts like a computable field: the template gets the not-needed auto marker, a
    // parsed record the marker that defers to the template.
    r = DefaultParameterValue(is_template, true);
  }
}

void CSoilClass::SetSoilProperty(soil_struct &S, const std::string &param_name, double value) {
  // Table keys are compared exactly, so they must be spelled in upper case; "porosity" from the
  // input becomes "POROSITY" here and matches.
  const std::string key = StringToUppercase(param_name);
  const ParamField<soil_struct> *f = FindParamField(SOIL_FIELDS, key);
  if (f == nullptr) {
    WriteWarning(
        "CSoilClass::SetSoilProperty: Unrecognized/invalid soil parameter name (" + key + ") in .jdp file",
        false);
    return;
  }
  S.*(f->field) = value;
  // Compares the field rather than the key, so a second key for either field would also trigger
  // the refresh. Without it, cap_ratio would keep the value of the old porosity or stone fraction.
  if (f->field == &soil_struct::POROSITY || f->field == &soil_struct::STONE_FRAC) {
    RefreshCapRatio(S);
  }
}

double CSoilClass::GetSoilProperty(const soil_struct &S, const std::string &param_name) {
  const std::string key = StringToUppercase(param_name);
  const ParamField<soil_struct> *f = FindParamField(SOIL_FIELDS, key);
  if (f == nullptr) {
    ExitGracefully("CSoilClass::GetSoilProperty: Unrecognized/invalid soil parameter name (" + key +
                       ") in .jdp file: " + key,
                   EXIT_BAD_INPUT);
    return PARAM_UNSPECIFIED;  // not reached: the run has stopped
  }
  return S.*(f->field);
}

// Forwards to the static overload on the class's own record, so the same key rules and cap_ratio
// refresh apply when a value changes during the run.
void CSoilClass::SetSoilProperty(const std::string &param_name, double value) {
  SetSoilProperty(_S, param_name, value);
}

double CSoilClass::GetSoilProperty(const std::string &param_name) const {
  return GetSoilProperty(_S, param_name);
}

void CSoilClass::SetSoilTransportProperty(int constit_index, soil_struct &S, const std::string &param_name,
                                          double value) {
  const std::string key = StringToUppercase(param_name);
  // The key is tested before the index, so an unknown key only warns, even when the index is out
  // of range too.
  if (key != RETARDATION_KEY) {
    WriteWarning("CSoilClass::SetSoilTransportProperty: Unrecognized/invalid soil parameter name (" + key +
                     ") in .jdp file",
                 false);
    return;
  }
  if (!CheckConstituentIndex(constit_index, "CSoilClass::SetSoilTransportProperty")) {
    return;
  }
  S.RETARDATION[constit_index] = value;
}

// Returns the slot as stored, so a record that has not been completed can give back a marker
// instead of a factor.
double CSoilClass::GetRetardation(const soil_struct &S, int constit_index) {
  if (!CheckConstituentIndex(constit_index, "CSoilClass::GetRetardation")) {
    return PARAM_UNSPECIFIED;
  }
  return S.RETARDATION[constit_index];
}

void CSoilClass::WriteParamsToFile(std::ostream &OUT) {
  OUT << "\n";
  OUT << "---Soil Class Parameters---------------------"
      << "\n";
  OUT << "CLASS,";
  for (const char *column : CSV_COLUMNS) {
    OUT << column << ",";
  }
  OUT << "\n";
  // Rows print the stored values unchanged, so the classes should be completed first; a field that
  // still holds a marker appears as that marker's number.
  for (int c = 0; c < NumSoilClasses; c++) {
    const soil_struct &S = pAllSoilClasses[c]->_S;
    OUT << pAllSoilClasses[c]->_tag << ",";
    for (const char *column : CSV_COLUMNS) {
      // Compares pointers, not text: it works because CSV_COLUMNS holds the SILT_COLUMN pointer
      // itself, and a separate "SILT_CON" literal there might not match. Silt is what sand and
      // clay leave over: 0.5 sand and 0.2 clay print 0.3.
      OUT << (column == SILT_COLUMN ? 1.0 - S.SAND_CON - S.CLAY_CON
                                    : S.*(FindParamField(SOIL_FIELDS, column)->field))
          << ",";
    }
    OUT << "\n";
  }
}
