/*
 * Keeps the model-wide parameters in one static record, G, and finds its members by upper-case
 * text keys. Two field tables map the scalar keys to members, and the two monthly corrections are
 * matched by name. The same look-up serves any global_struct, so a parsed record, a template
 * record and G are all initialised, written and read through it. Completion then takes the parsed
 * and template records and resolves each parameter into G, which GetParams hands out and
 * WriteParamsToFile prints in part. G holds zeros until completion has run, so readers must come
 * after it.
 */
#include "properties/GlobalParams.h"

#include <iomanip>
#include <sstream>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"
#include "properties/ParameterMarkers.h"
#include "properties/ParameterTable.h"

global_struct CGlobalParams::G;

namespace {

// The lapse rates need a table of their own: a member pointer of global_struct cannot reach a
// field inside the nested UBC_lapse record.
const ParamField<UBC_lapse> LAPSE_FIELDS[] = {
    {"UBC_A0STAB", &UBC_lapse::UBC_A0STAB, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_A0TLXM", &UBC_lapse::UBC_A0TLXM, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_A0TLNM", &UBC_lapse::UBC_A0TLNM, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_A0TLXH", &UBC_lapse::UBC_A0TLXH, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_A0TLNH", &UBC_lapse::UBC_A0TLNH, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_P0TEDL", &UBC_lapse::UBC_P0TEDL, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_P0TEDU", &UBC_lapse::UBC_P0TEDU, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_E0LLOW", &UBC_lapse::UBC_E0LLOW, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_E0LMID", &UBC_lapse::UBC_E0LMID, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_E0LHI", &UBC_lapse::UBC_E0LHI, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_P0GRADL", &UBC_lapse::UBC_P0GRADL, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_P0GRADM", &UBC_lapse::UBC_P0GRADM, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_P0GRADU", &UBC_lapse::UBC_P0GRADU, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_A0PELA", &UBC_lapse::UBC_A0PELA, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_MAX_RANGE_TEMP", &UBC_lapse::UBC_MAX_RANGE_TEMP, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_A0PPTP", &UBC_lapse::UBC_A0PPTP, PARAM_KIND_SPECIFIED, 0.0},
};

// AIRSNOW_COEFF has no automatic value: a needed one left out of the file then
// stays PARAM_UNSPECIFIED and the required-parameter check names it.
const ParamField<global_struct> SCALAR_FIELDS[] = {
    {"UBC_MAX_SNOW_ALBEDO", &global_struct::UBC_MAX_SNOW_ALBEDO, PARAM_KIND_COMPUTABLE, 0.0},
    {"UBC_MIN_SNOW_ALBEDO", &global_struct::UBC_MIN_SNOW_ALBEDO, PARAM_KIND_COMPUTABLE, 0.0},
    {"UBC_ALBASE", &global_struct::UBC_ALBASE, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_ALBREC", &global_struct::UBC_ALBREC, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_MAX_CUM_MELT", &global_struct::UBC_MAX_CUM_MELT, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_ALBSNW", &global_struct::UBC_ALBSNW, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_GW_SPLIT", &global_struct::UBC_GW_SPLIT, PARAM_KIND_SPECIFIED, 0.0},
    {"UBC_EXPOSURE_FACT", &global_struct::UBC_EXPOSURE_FACT, PARAM_KIND_COMPUTABLE, 0.0},
    {"UBC_CLOUD_PENET", &global_struct::UBC_CLOUD_PENET, PARAM_KIND_COMPUTABLE, 0.0},
    {"UBC_LW_FOREST_FACT", &global_struct::UBC_LW_FOREST_FACT, PARAM_KIND_COMPUTABLE, 0.0},
    {"UBC_FLASH_PONDING", &global_struct::UBC_FLASH_PONDING, PARAM_KIND_COMPUTABLE, 0.0},
    {"ADIABATIC_LAPSE", &global_struct::ADIABATIC_LAPSE, PARAM_KIND_COMPUTABLE, 0.0},
    {"WET_ADIABATIC_LAPSE", &global_struct::WET_ADIABATIC_LAPSE, PARAM_KIND_COMPUTABLE, 0.0},
    {"PRECIP_LAPSE", &global_struct::PRECIP_LAPSE, PARAM_KIND_COMPUTABLE, 0.0},
    {"RAINSNOW_TEMP", &global_struct::RAINSNOW_TEMP, PARAM_KIND_COMPUTABLE, 0.0},
    {"RAINSNOW_DELTA", &global_struct::RAINSNOW_DELTA, PARAM_KIND_COMPUTABLE, 0.0},
    {"SNOW_SWI", &global_struct::SNOW_SWI, PARAM_KIND_COMPUTABLE, 0.0},
    {"SNOW_TEMPERATURE", &global_struct::SNOW_TEMPERATURE, PARAM_KIND_COMPUTABLE, 0.0},
    {"SNOW_ROUGHNESS", &global_struct::SNOW_ROUGHNESS, PARAM_KIND_COMPUTABLE, 0.0},
    {"AIRSNOW_COEFF", &global_struct::AIRSNOW_COEFF, PARAM_KIND_SPECIFIED, 0.0},
    {"AVG_ANNUAL_SNOW", &global_struct::AVG_ANNUAL_SNOW, PARAM_KIND_SPECIFIED, 0.0},
    {"AVG_ANNUAL_RUNOFF", &global_struct::AVG_ANNUAL_RUNOFF, PARAM_KIND_SPECIFIED, 0.0},
    {"MAX_SWE_SURFACE", &global_struct::MAX_SWE_SURFACE, PARAM_KIND_COMPUTABLE, 0.0},
};

// The monthly corrections are arrays, which the field tables cannot hold since their rows point to
// single doubles. Their keys are therefore compared separately in MonthlyTable.
const char *const SOUTH_CORR_KEY = "UBC_SW_S_CORR";
const char *const NORTH_CORR_KEY = "UBC_SW_N_CORR";
constexpr double MONTHLY_CORR_AUTO_VALUE = 1.0;

// A parameter with an automatic value, in the order completion resolves it.
struct AutoValue {
  // Must be a key of LAPSE_FIELDS or SCALAR_FIELDS in upper case; ResolveComputableByKey
  // dereferences the look-up result without a null test.
  const char *key;
  // In the unit of the member that the key names, as given in global_struct.
  double value;
  bool warns;  // a required parameter computed this way is announced
};
// PRECIP_LAPSE is the one row resolved silently. No value here is derived from another parameter,
// so a row's place affects the order of the warnings and not the numbers.
const AutoValue AUTO_BEFORE_MONTHS[] = {
    {"SNOW_SWI", 0.05, true},       {"SNOW_TEMPERATURE", 0.0, true},    {"SNOW_ROUGHNESS", 0.2, true},
    {"RAINSNOW_TEMP", 0.15, true},  {"RAINSNOW_DELTA", 2.0, true},      {"MAX_SWE_SURFACE", 100.0, true},
    {"ADIABATIC_LAPSE", 6.4, true}, {"WET_ADIABATIC_LAPSE", 6.4, true}, {"PRECIP_LAPSE", 0.0, false},
};
// Kept apart from the first list so that the monthly corrections are resolved between the two.
const AutoValue AUTO_AFTER_MONTHS[] = {
    {"UBC_MAX_SNOW_ALBEDO", 0.95, true}, {"UBC_MIN_SNOW_ALBEDO", 0.3, true},
    {"UBC_EXPOSURE_FACT", 0.01, true},   {"UBC_CLOUD_PENET", 0.25, true},
    {"UBC_LW_FOREST_FACT", 0.76, true},  {"UBC_FLASH_PONDING", 36.0, true},
};
// Parameters without an automatic value. Each key of the two field tables stands in exactly one of
// the three lists, so a new table row also needs an entry in one of them, or completion passes it
// by and G keeps its old value.
const char *const SPECIFIED_ORDER[] = {
    "UBC_MAX_RANGE_TEMP", "UBC_A0PPTP",    "UBC_A0STAB",      "UBC_A0PELA",        "UBC_A0TLXM",
    "UBC_A0TLNH",         "UBC_A0TLNM",    "UBC_A0TLXH",      "UBC_E0LHI",         "UBC_E0LLOW",
    "UBC_E0LMID",         "UBC_P0GRADL",   "UBC_P0GRADM",     "UBC_P0GRADU",       "UBC_P0TEDL",
    "UBC_P0TEDU",         "UBC_ALBASE",    "UBC_ALBREC",      "UBC_ALBSNW",        "UBC_MAX_CUM_MELT",
    "UBC_GW_SPLIT",       "AIRSNOW_COEFF", "AVG_ANNUAL_SNOW", "AVG_ANNUAL_RUNOFF",
};

// The scalar field named by an upper-case key, or null (monthly or unknown keys).
double *ScalarField(global_struct &g, const std::string &upper_key) {
  // The member pointer is applied to the nested record, so the result points into g itself and a
  // write through it changes g. It is valid as long as g lives.
  if (const ParamField<UBC_lapse> *f = FindParamField(LAPSE_FIELDS, upper_key)) {
    return &(g.UBC_lapse_params.*(f->field));
  }
  if (const ParamField<global_struct> *f = FindParamField(SCALAR_FIELDS, upper_key)) {
    return &(g.*(f->field));
  }
  return nullptr;
}
// The cast serves to share one look-up between both overloads. The look-up writes nothing and the
// result is const again, so a const record stays unchanged.
const double *ScalarField(const global_struct &g, const std::string &upper_key) {
  return ScalarField(const_cast<global_struct &>(g), upper_key);
}

// Gives the first of twelve consecutive values, January first, or null for any other key. The
// comparison is exact, so callers raise the key to upper case beforehand.
double *MonthlyTable(global_struct &g, const std::string &upper_key) {
  if (upper_key == SOUTH_CORR_KEY) {
    return g.UBC_SW_S_CORR;
  }
  if (upper_key == NORTH_CORR_KEY) {
    return g.UBC_SW_N_CORR;
  }
  return nullptr;
}
const double *MonthlyTable(const global_struct &g, const std::string &upper_key) {
  return MonthlyTable(const_cast<global_struct &>(g), upper_key);
}

// Number text for the warnings, with six decimals whatever the size: 0.05 becomes 0.050000 and 36
// becomes 36.000000.
std::string FixedSix(double value) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(6) << value;
  return out.str();
}

// A parameter with an automatic value. Code that runs whatever the options are
// reads these, so one that no chosen method requires does not keep a
// not-needed marker: it takes the file's value, else its automatic value,
// silently (only a required parameter's automatic value is announced).
void ResolveComputable(double &value, double parsed, double template_value, const char *key,
                       double auto_value, bool warns) {
  if (SetCalculableValue(value, parsed, template_value)) {
    value = auto_value;
    if (warns) {
      WriteWarning(std::string("The required global parameter ") + key + " was autogenerated with value " +
                       FixedSix(value),
                   false);
    }
  } else if (IsParamNotNeeded(value) || IsParamFromTemplate(value)) {
    // The template's value is not consulted here. If RAINSNOW_TEMP was left with a not-needed
    // marker, a parsed 1.2 gives 1.2, while a parsed marker gives the automatic 0.15, without a
    // warning.
    value = IsParamMarker(parsed) ? auto_value : parsed;
  }
}

// One key selects the same member in all three records, so the target, the parsed value and the
// template value cannot get out of step. Monthly keys give null in ScalarField and must not come
// through here.
void ResolveComputableByKey(global_struct &g, const global_struct &parsed, const global_struct &templ,
                            const AutoValue &a) {
  ResolveComputable(*ScalarField(g, a.key), *ScalarField(parsed, a.key), *ScalarField(templ, a.key), a.key,
                    a.value, a.warns);
}

}  // namespace

// The pointer refers to the live record, not a copy, so values changed later show through a
// pointer taken earlier.
const global_struct *CGlobalParams::GetParams() { return &G; }

void CGlobalParams::InitializeGlobalParameters(global_struct &g, bool is_template) {
  InitializeParamFields(LAPSE_FIELDS, g.UBC_lapse_params, is_template);
  InitializeParamFields(SCALAR_FIELDS, g, is_template);
  // The monthly arrays stand outside the field tables, so InitializeParamFields does not reach
  // them and they get their start values here.
  for (int mon = 0; mon < MONTHS_PER_YEAR; mon++) {
    g.UBC_SW_S_CORR[mon] = DefaultParameterValue(is_template, true);
    g.UBC_SW_N_CORR[mon] = DefaultParameterValue(is_template, true);
  }
}

// Works on whichever record the caller passes and stores the value as it is, with no range check,
// so a marker can be written like a number. A key given twice keeps the last value.
void CGlobalParams::SetGlobalProperty(global_struct &g, const std::string &param_name, double value) {
  const std::string name = StringToUppercase(param_name);
  if (double *field = ScalarField(g, name)) {
    *field = value;
  } else if (double *table = MonthlyTable(g, name)) {
    // One number stands for the whole year; this interface has no way to set a single month.
    for (int mon = 0; mon < MONTHS_PER_YEAR; mon++) {
      table[mon] = value;
    }
  } else {
    WriteWarning("CGlobalParams::SetGlobalProperty: Unrecognized/invalid global parameter name (" + name +
                     ") in .jdp file",
                 false);
  }
}

// Writes straight into G, past the resolution against a parsed and a template record.
void CGlobalParams::SetGlobalProperty(const std::string &param_name, const double &value) {
  SetGlobalProperty(G, param_name, value);
}

// Gives the stored number unchanged. A field that was never resolved can therefore return a
// parameter marker, which callers must test for before calculating with it.
double CGlobalParams::GetGlobalProperty(const global_struct &g, const std::string &param_name) {
  const std::string name = StringToUppercase(param_name);
  if (const double *field = ScalarField(g, name)) {
    return *field;
  }
  if (const double *table = MonthlyTable(g, name)) {
    // January stands for the year, which holds after SetGlobalProperty because that fills all
    // months alike.
    return table[0];
  }
  ExitGracefully(
      "CGlobalParams::GetParameter: Unrecognized/invalid global parameter name in .jdp file: " + name,
      EXIT_BAD_INPUT);
  return 0.0;
}

double CGlobalParams::GetParameter(const std::string &param_name) { return GetGlobalProperty(G, param_name); }

// Works in four passes: the first automatic values, the monthly corrections, the remaining
// automatic values, then the parameters that have none. Both source records are read and left
// unchanged.
void CGlobalParams::AutoCalculateGlobalParams(const global_struct &parsed,
                                              const global_struct &template_record) {
  for (const AutoValue &a : AUTO_BEFORE_MONTHS) {
    ResolveComputableByKey(G, parsed, template_record, a);
  }
  for (int mon = 0; mon < MONTHS_PER_YEAR; mon++) {
    // Each month is resolved by itself, so a record with differing months keeps them apart.
    // Warnings are off; otherwise one missing key could be announced twelve times.
    ResolveComputable(G.UBC_SW_S_CORR[mon], parsed.UBC_SW_S_CORR[mon], template_record.UBC_SW_S_CORR[mon],
                      SOUTH_CORR_KEY, MONTHLY_CORR_AUTO_VALUE, false);
    ResolveComputable(G.UBC_SW_N_CORR[mon], parsed.UBC_SW_N_CORR[mon], template_record.UBC_SW_N_CORR[mon],
                      NORTH_CORR_KEY, MONTHLY_CORR_AUTO_VALUE, false);
  }
  for (const AutoValue &a : AUTO_AFTER_MONTHS) {
    ResolveComputableByKey(G, parsed, template_record, a);
  }
  // Nothing can be computed for these, so a marker may remain in G where neither record supplies a
  // number.
  for (const char *key : SPECIFIED_ORDER) {
    SetSpecifiedValue(*ScalarField(G, key), *ScalarField(parsed, key), *ScalarField(template_record, key),
                      false, key);
  }
}

// Prints eight of the parameters as a header line and a value line. Each entry is followed by a
// comma, the last one included, so both lines end in a comma.
void CGlobalParams::WriteParamsToFile(std::ostream &OUT) {
  OUT << std::endl;
  OUT << "---Global Parameters---------------------" << std::endl;
  OUT << "ADIABATIC_LAPSE,WET_ADIABATIC_LAPSE,PRECIP_LAPSE,";
  OUT << "RAINSNOW_DELTA,RAINSNOW_TEMP,";
  OUT << "SNOW_SWI,SNOW_TEMPERATURE,SNOW_ROUGHNESS," << std::endl;
  // The values must follow the order of the header names above, since nothing but position ties
  // them together. A column added to one line has to be added at the same place in the other.
  OUT << G.ADIABATIC_LAPSE << "," << G.WET_ADIABATIC_LAPSE << "," << G.PRECIP_LAPSE << ",";
  OUT << G.RAINSNOW_DELTA << "," << G.RAINSNOW_TEMP << ",";
  OUT << G.SNOW_SWI << "," << G.SNOW_TEMPERATURE << "," << G.SNOW_ROUGHNESS << "," << std::endl;
}
