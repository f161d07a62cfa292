/*
 * Keeps the vegetation classes in one static array, maps parameter names to record members, and
 * completes the record of each class. Names are upper-cased and looked up in three tables: single
 * values, monthly arrays, and throughfall keys that can be set but not read.
 * InitializeVegetationProps puts start values in a record, the setters overwrite them, and
 * AutoCalculateVegetationProps then merges a class's given values with the template into _veg.
 * That merge runs in a fixed order, because some automatic values are computed from fields
 * completed earlier.
 */
#include "properties/VegetationClass.h"

#include <cmath>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/TextConversions.h"
#include "properties/ClassRegistry.h"
#include "properties/ClassCompletion.h"
#include "properties/ParameterTable.h"

CVegetationClass **CVegetationClass::pAllVegClasses = nullptr;
int CVegetationClass::NumVegClasses = 0;

namespace {

// The kind decides how AutoCalculateVegetationProps completes a field: fixed ones together through
// ResolveFixedFields, computable ones with an automatic value, specified ones without. A new row
// that is not fixed therefore also needs a step of its own there.
const ParamField<veg_struct> kVegFields[] = {
    {"MAX_HEIGHT", &veg_struct::MAX_HEIGHT, PARAM_KIND_FIXED, 25.0},
    {"MAX_LEAF_COND", &veg_struct::MAX_LEAF_COND, PARAM_KIND_FIXED, 5.3},
    {"MAX_LAI", &veg_struct::MAX_LAI, PARAM_KIND_FIXED, 6.0},
    {"SVF_EXTINCTION", &veg_struct::SVF_EXTINCTION, PARAM_KIND_COMPUTABLE, 0.0},
    {"RAIN_ICEPT_FACT", &veg_struct::RAIN_ICEPT_FACT, PARAM_KIND_COMPUTABLE, 0.0},
    {"SNOW_ICEPT_FACT", &veg_struct::SNOW_ICEPT_FACT, PARAM_KIND_COMPUTABLE, 0.0},
    {"RAIN_ICEPT_PCT", &veg_struct::RAIN_ICEPT_PCT, PARAM_KIND_COMPUTABLE, 0.0},
    {"SNOW_ICEPT_PCT", &veg_struct::SNOW_ICEPT_PCT, PARAM_KIND_COMPUTABLE, 0.0},
    {"SAI_HT_RATIO", &veg_struct::SAI_HT_RATIO, PARAM_KIND_COMPUTABLE, 0.0},
    {"TRUNK_FRACTION", &veg_struct::TRUNK_FRACTION, PARAM_KIND_COMPUTABLE, 0.0},
    {"STEMFLOW_FRAC", &veg_struct::STEMFLOW_FRAC, PARAM_KIND_COMPUTABLE, 0.0},
    {"ALBEDO", &veg_struct::ALBEDO, PARAM_KIND_COMPUTABLE, 0.0},
    {"ALBEDO_WET", &veg_struct::ALBEDO_WET, PARAM_KIND_COMPUTABLE, 0.0},
    {"MAX_CAPACITY", &veg_struct::MAX_CAPACITY, PARAM_KIND_COMPUTABLE, 0.0},
    {"MAX_SNOW_CAPACITY", &veg_struct::MAX_SNOW_CAPACITY, PARAM_KIND_COMPUTABLE, 0.0},
    {"ROOT_EXTINCT", &veg_struct::ROOT_EXTINCT, PARAM_KIND_SPECIFIED, 0.0},
    {"MAX_ROOT_LENGTH", &veg_struct::MAX_ROOT_LENGTH, PARAM_KIND_SPECIFIED, 0.0},
    {"MIN_RESISTIVITY", &veg_struct::MIN_RESISTIVITY, PARAM_KIND_SPECIFIED, 0.0},
    {"XYLEM_FRAC", &veg_struct::XYLEM_FRAC, PARAM_KIND_SPECIFIED, 0.0},
    {"ROOTRADIUS", &veg_struct::ROOTRADIUS, PARAM_KIND_SPECIFIED, 0.0},
    {"PSI_CRITICAL", &veg_struct::PSI_CRITICAL, PARAM_KIND_SPECIFIED, 0.0},
    {"DRIP_PROPORTION", &veg_struct::DRIP_PROPORTION, PARAM_KIND_SPECIFIED, 0.0},
    {"MAX_INTERCEPT_RATE", &veg_struct::MAX_INTERCEPT_RATE, PARAM_KIND_SPECIFIED, 0.0},
    {"CHU_MATURITY", &veg_struct::CHU_MATURITY, PARAM_KIND_SPECIFIED, 0.0},
};

// Must equal the length of the monthly arrays in veg_struct: the member pointers of MonthlyField
// carry the length in their type, so a mismatch does not compile.
constexpr int NUM_MONTHS = 12;

// The monthly arrays are computable; one key writes or reads the whole array.
struct MonthlyField {
  const char *key;
  double (veg_struct::*field)[NUM_MONTHS];
};
const MonthlyField kMonthlyFields[] = {
    {"RELATIVE_HT", &veg_struct::RELATIVE_HT},
    {"RELATIVE_LAI", &veg_struct::RELATIVE_LAI},
};

// Write-only keys giving throughfall, stored as the intercepted share.
struct ThroughfallKey {
  const char *key;
  double veg_struct::*field;
};
// Both target fields also have direct keys in kVegFields, so the key set last wins. TFRAIN with
// 0.88 stores about 0.12, the same as RAIN_ICEPT_PCT with 0.12.
const ThroughfallKey kThroughfallKeys[] = {
    {"TFRAIN", &veg_struct::RAIN_ICEPT_PCT},
    {"TFSNOW", &veg_struct::SNOW_ICEPT_PCT},
};

// The comparison is exact, so the caller must pass the key in upper case already.
const MonthlyField *FindMonthlyField(const std::string &upper_key) {
  for (const MonthlyField &f : kMonthlyFields) {
    if (upper_key == f.key) {
      return &f;
    }
  }
  return nullptr;
}

const ThroughfallKey *FindThroughfallKey(const std::string &upper_key) {
  for (const ThroughfallKey &f : kThroughfallKeys) {
    if (upper_key == f.key) {
      return &f;
    }
  }
  return nullptr;
}

void WarnUnknownKey(const std::string &upper_key) {
  WriteWarning("Trying to set value of unrecognized/invalid vegetation parameter \"" + upper_key + "\"",
               true);
}

void StopUnknownKey(const std::string &upper_key) {
  ExitGracefully(
      "CVegetationClass::GetVegetationProperty: Unrecognized/invalid vegetation parameter name: " + upper_key,
      EXIT_BAD_INPUT);
}

// The argument where is the name of the calling method and serves the message only. Month 11
// (December) passes; 12 and -1 are refused.
void CheckMonth(const char *where, const std::string &upper_key, int mon) {
  if (mon < 0 || mon >= NUM_MONTHS) {
    ExitGracefully(std::string("CVegetationClass::") + where + ": month index " + to_string(mon) + " of " +
                       upper_key + " is outside 0 to 11",
                   EXIT_BAD_INPUT);
  }
}

// Leaf area of month m (0 = January) when nothing gives it: a gentle rise
// through the year.
double AutoRelativeLAI(int m) { return 0.5 * (1.0 + sin((m + 1.5) / 24.0 / PI)); }

// The labels carry units and are not lookup keys. A column points to a single double, so the
// monthly arrays have none; MAX_ROOT_LENGTH, MIN_RESISTIVITY, XYLEM_FRAC, ROOTRADIUS and
// PSI_CRITICAL are not written either.
const OutputColumn<veg_struct> kOutputColumns[] = {
    {"MAX_HEIGHT[m]", &veg_struct::MAX_HEIGHT},
    {"MAX_LEAF_COND[mm/s]", &veg_struct::MAX_LEAF_COND},
    {"MAX_LAI[m2/m2]", &veg_struct::MAX_LAI},
    {"SVF_EXTINCTION[-]", &veg_struct::SVF_EXTINCTION},
    {"RAIN_ICEPT_FACT[-]", &veg_struct::RAIN_ICEPT_FACT},
    {"SNOW_ICEPT_FACT[-]", &veg_struct::SNOW_ICEPT_FACT},
    {"RAIN_ICEPT_PCT[-]", &veg_struct::RAIN_ICEPT_PCT},
    {"SNOW_ICEPT_PCT[-]", &veg_struct::SNOW_ICEPT_PCT},
    {"SAI_HT_RATIO[m2/m3]", &veg_struct::SAI_HT_RATIO},
    {"TRUNK_FRACTION[0..1]", &veg_struct::TRUNK_FRACTION},
    {"STEMFLOW_FRAC[0..1]", &veg_struct::STEMFLOW_FRAC},
    {"ALBEDO[-]", &veg_struct::ALBEDO},
    {"ALBEDO_WET[-]", &veg_struct::ALBEDO_WET},
    {"MAX_CAPACITY[mm]", &veg_struct::MAX_CAPACITY},
    {"MAX_SNOW_CAPACITY[mm]", &veg_struct::MAX_SNOW_CAPACITY},
    {"DRIP_PROPORTION[1/d]", &veg_struct::DRIP_PROPORTION},
    {"MAX_INTERCEPT_RATE[mm/d]", &veg_struct::MAX_INTERCEPT_RATE},
    {"CHU_MATURITY[-]", &veg_struct::CHU_MATURITY},
    {"ROOT_EXTINCT[-]", &veg_struct::ROOT_EXTINCT},
};

}  // namespace

// Registers the object by its address, so it must come from new and stay in place until
// DestroyAllVegClasses.
CVegetationClass::CVegetationClass(const std::string &name) : _tag(name) {
  if (!DynArrayAppend(pAllVegClasses, this, NumVegClasses)) {
    ExitGracefully("CVegetationClass::Constructor: creating NULL vegetation class", EXIT_BAD_INPUT);
  }
}

int CVegetationClass::GetNumClasses() { return NumVegClasses; }

CVegetationClass *CVegetationClass::GetVegClass(int c) {
  return GetClassByIndex(pAllVegClasses, NumVegClasses, c);
}

CVegetationClass *CVegetationClass::StringToVegClass(const std::string &s) {
  return FindClassByTagOrNumber(pAllVegClasses, NumVegClasses, s);
}

// Record pointers obtained from GetVegetationStruct dangle after this call, so their holders must
// be done with them.
void CVegetationClass::DestroyAllVegClasses() { DestroyAllClasses(pAllVegClasses, NumVegClasses); }

void CVegetationClass::InitializeVegetationProps(veg_struct &VV, bool is_template) {
  InitializeParamFields(kVegFields, VV, is_template);
  // The monthly arrays have no row in kVegFields, so the call above does not reach them; each
  // month gets the start value of a computable parameter.
  for (const MonthlyField &f : kMonthlyFields) {
    for (double &v : VV.*(f.field)) {
      v = DefaultParameterValue(is_template, true);
    }
  }
}

// No key stands in more than one of the three tables, so the order of the lookups does not affect
// the result. Values are stored without a range check.
void CVegetationClass::SetVegetationProperty(veg_struct &VV, const std::string &param_name, double value) {
  const std::string name = StringToUppercase(param_name);
  if (const ParamField<veg_struct> *f = FindParamField(kVegFields, name)) {
    VV.*(f->field) = value;
  } else if (const ThroughfallKey *t = FindThroughfallKey(name)) {
    // A marker says where the value is to come from, not a throughfall.
    VV.*(t->field) = IsParamMarker(value) ? value : 1.0 - value;
  } else if (const MonthlyField *m = FindMonthlyField(name)) {
    // One value goes to all twelve months and replaces months set singly before, so single months
    // must be set after the whole array.
    for (double &v : VV.*(m->field)) {
      v = value;
    }
  } else {
    WarnUnknownKey(name);
  }
}

double CVegetationClass::GetVegetationProperty(const veg_struct &VV, const std::string &param_name) {
  const std::string name = StringToUppercase(param_name);
  if (const ParamField<veg_struct> *f = FindParamField(kVegFields, name)) {
    return VV.*(f->field);
  }
  if (const MonthlyField *m = FindMonthlyField(name)) {
    // January stands for the whole array, which is exact only while all months are equal;
    // GetVegetationMonthlyProperty reads the others.
    return (VV.*(m->field))[0];
  }
  StopUnknownKey(name);
  return 0.0;
}

void CVegetationClass::SetVegetationProperty(const std::string &param_name, double value) {
  SetVegetationProperty(_veg, param_name, value);
}

double CVegetationClass::GetVegetationProperty(const std::string &param_name) const {
  return GetVegetationProperty(_veg, param_name);
}

bool CVegetationClass::IsVegetationKey(const std::string &param_name) {
  const std::string name = StringToUppercase(param_name);
  return FindParamField(kVegFields, name) != nullptr || FindThroughfallKey(name) != nullptr ||
         FindMonthlyField(name) != nullptr;
}

void CVegetationClass::SetVegetationMonthlyProperty(veg_struct &VV, const std::string &param_name, int mon,
                                                    double value) {
  const std::string name = StringToUppercase(param_name);
  const MonthlyField *m = FindMonthlyField(name);
  if (m == nullptr) {
    // A key that is valid but not monthly, such as MAX_LAI, also ends here, and the month is then
    // not checked.
    WarnUnknownKey(name);
    return;
  }
  // Must come before the array access, since an index such as 12 would write outside the array.
  CheckMonth("SetVegetationMonthlyProperty", name, mon);
  (VV.*(m->field))[mon] = value;
}

double CVegetationClass::GetVegetationMonthlyProperty(const veg_struct &VV, const std::string &param_name,
                                                      int mon) {
  const std::string name = StringToUppercase(param_name);
  const MonthlyField *m = FindMonthlyField(name);
  if (m == nullptr) {
    StopUnknownKey(name);
    return 0.0;
  }
  CheckMonth("GetVegetationMonthlyProperty", name, mon);
  return (VV.*(m->field))[mon];
}

// A specified field that nothing gave can still hold a marker, which must not enter arithmetic as
// if it were a measured value.
double CVegetationClass::UsableRootParam(double value) {
  return IsParamMarker(value) ? VEG_ROOT_PARAM_START : value;
}

void CVegetationClass::AutoCalculateVegetationProps(const veg_struct &Vtmp, const veg_struct &Vtemplate) {
  veg_struct &V = _veg;
  const veg_struct &P = Vtmp;
  const veg_struct &T = Vtemplate;

  // Comes first because MAX_LAI and MAX_HEIGHT enter the capacities below.
  ResolveFixedFields(kVegFields, V, P, T);  // MAX_HEIGHT, MAX_LEAF_COND, MAX_LAI

  const ClassCompleter done{"vegetation class", _tag};
  done.Computable(V.SVF_EXTINCTION, P.SVF_EXTINCTION, T.SVF_EXTINCTION, "SVF_EXTINCTION", 0.5, true, true);
  done.Computable(V.ALBEDO, P.ALBEDO, T.ALBEDO, "ALBEDO", 0.14, true, true);
  // Reads the completed V.ALBEDO, as P.ALBEDO may be a marker, so ALBEDO has to be done before.
  // With the automatic 0.14 this gives 0.18; with a class value of 0.20 it gives 0.24.
  done.Computable(V.ALBEDO_WET, P.ALBEDO_WET, T.ALBEDO_WET, "ALBEDO_WET", V.ALBEDO + 0.04, true, false);
  done.Computable(V.RAIN_ICEPT_FACT, P.RAIN_ICEPT_FACT, T.RAIN_ICEPT_FACT, "RAIN_ICEPT_FACT", 0.06, true,
                  true);
  done.Computable(V.SNOW_ICEPT_FACT, P.SNOW_ICEPT_FACT, T.SNOW_ICEPT_FACT, "SNOW_ICEPT_FACT", 0.04, true,
                  true);
  done.Computable(V.RAIN_ICEPT_PCT, P.RAIN_ICEPT_PCT, T.RAIN_ICEPT_PCT, "RAIN_ICEPT_PCT", 0.12, true, true);
  done.Computable(V.SNOW_ICEPT_PCT, P.SNOW_ICEPT_PCT, T.SNOW_ICEPT_PCT, "SNOW_ICEPT_PCT", 0.1, true, true);
  done.Computable(V.SAI_HT_RATIO, P.SAI_HT_RATIO, T.SAI_HT_RATIO, "SAI_HT_RATIO", 0.0, false, true);
  done.Computable(V.TRUNK_FRACTION, P.TRUNK_FRACTION, T.TRUNK_FRACTION, "TRUNK_FRACTION", 0.0, false, false);
  done.Computable(V.STEMFLOW_FRAC, P.STEMFLOW_FRAC, T.STEMFLOW_FRAC, "STEMFLOW_FRAC", 0.0, false, false);

  // Needs SAI_HT_RATIO completed above. With MAX_LAI 6, MAX_HEIGHT 25 and SAI_HT_RATIO 0.02 the
  // area is 6 + 0.5 = 6.5, so the automatic capacities are 0.975 mm of rain and 3.9 mm of snow
  // water.
  const double full_area =
      V.MAX_LAI + V.MAX_HEIGHT * V.SAI_HT_RATIO;  // leaf and stem area of the full canopy
  done.Computable(V.MAX_CAPACITY, P.MAX_CAPACITY, T.MAX_CAPACITY, "MAX_CAPACITY", 0.15 * full_area, true,
                  true);
  done.Computable(V.MAX_SNOW_CAPACITY, P.MAX_SNOW_CAPACITY, T.MAX_SNOW_CAPACITY, "MAX_SNOW_CAPACITY",
                  0.6 * full_area, true, true);

  // Months are completed one by one, so a class may give some of them and leave the rest to the
  // template or to 1.0, the full MAX_HEIGHT.
  for (int m = 0; m < NUM_MONTHS; m++) {
    done.Computable(V.RELATIVE_HT[m], P.RELATIVE_HT[m], T.RELATIVE_HT[m], "RELATIVE_HT", 1.0, false, true);
  }
  bool lai_announced = false;
  for (int m = 0; m < NUM_MONTHS; m++) {
    // The operator |= evaluates its right side every time. A short-circuiting form with the flag
    // first would skip Computable, and leave the later months unset, once one month had returned
    // true.
    lai_announced |= done.Computable(V.RELATIVE_LAI[m], P.RELATIVE_LAI[m], T.RELATIVE_LAI[m], "RELATIVE_LAI",
                                     AutoRelativeLAI(m), false, true);
  }
  // The flag gathers the twelve results, so a class gets one warning here instead of one per
  // month.
  if (lai_announced) {
    WriteWarning(
        "The required array parameter RELATIVE_LAI[] for vegetation class " + _tag + " was autogenerated",
        false);
  }

  // Lists the same nine keys as the PARAM_KIND_SPECIFIED rows of kVegFields, in an order of its
  // own. A specified field added there but not here would stay unset in _veg.
  const char *const specified_order[] = {"DRIP_PROPORTION", "MAX_INTERCEPT_RATE", "CHU_MATURITY",
                                         "ROOT_EXTINCT",    "MAX_ROOT_LENGTH",    "MIN_RESISTIVITY",
                                         "PSI_CRITICAL",    "ROOTRADIUS",         "XYLEM_FRAC"};
  for (const char *key : specified_order) {
    // The lookup result is used without a null test, so each name in the list must match a
    // kVegFields key exactly.
    double veg_struct::*field = FindParamField(kVegFields, key)->field;
    SetSpecifiedValue(V.*field, P.*field, T.*field, false, key);
  }
}

// Writes the completed records, so it belongs after AutoCalculateVegetationProps has run for every
// class.
void CVegetationClass::WriteParamsToFile(std::ostream &VEG) {
  VEG << "\n---Vegetation Parameters---------------------\n";
  WriteClassBlock(VEG, kOutputColumns, pAllVegClasses, NumVegClasses, &CVegetationClass::GetVegetationStruct);
}
