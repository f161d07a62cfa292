// The class and global parameters that the chosen options require. One row
// per option test, in the order the list is built, so the table reads like the
// parameter sheet it comes from.
#include <vector>

#include "model/Model.h"

namespace {
// One entry of the resulting list: a parameter name and the kind of class that holds it. The name
// points at a string literal, which lives as long as the program, so rows can be copied freely.
struct RequiredParam {
  const char *name;
  class_type owner;
};

// A test on the options and the parameters it brings in. Tests are independent of each other: all
// rows that pass contribute, so one option may appear in several rows.
struct RequirementRow {
  // A plain function pointer, so a row's lambda must not capture anything; whatever it tests has
  // to come from the options passed in.
  bool (*applies)(const optStruct &Options);
  std::vector<RequiredParam> params;
};

// Shared by the land and the open-water estimators of the same method.
const std::vector<RequiredParam> PENMAN_MONTEITH_PARAMS = {
    {"MAX_HEIGHT", CLASS_VEGETATION},    {"RELATIVE_HT", CLASS_VEGETATION},
    {"MAX_LAI", CLASS_VEGETATION},       {"RELATIVE_LAI", CLASS_VEGETATION},
    {"MAX_LEAF_COND", CLASS_VEGETATION}, {"FOREST_SPARSENESS", CLASS_LANDUSE},
    {"ROUGHNESS", CLASS_LANDUSE}};
// Both names are also in the Penman-Monteith list. Land and open water are tested separately, so
// PET_PENMAN_MONTEITH on land with PET_PENMAN_COMBINATION on open water lists MAX_HEIGHT and
// RELATIVE_HT twice.
const std::vector<RequiredParam> PENMAN_COMBINATION_PARAMS = {{"MAX_HEIGHT", CLASS_VEGETATION},
                                                              {"RELATIVE_HT", CLASS_VEGETATION}};

// Both variants need the same parameters, so the rows test them together. Precipitation and
// temperature call this separately, because either correction may be chosen without the other.
bool IsUBCWMCorrection(orocorr_method m) { return m == OROCORR_UBCWM || m == OROCORR_UBCWM2; }

// Built on the first call and kept from then on, so the returned reference stays valid. The rows
// copy the shared Penman lists at that moment, so those vectors have to be constructed before the
// first call.
const std::vector<RequirementRow> &RequirementTable() {
  static const std::vector<RequirementRow> rows = {
      {[](const optStruct &) { return true; },
       {{"FOREST_COVERAGE", CLASS_LANDUSE}, {"POROSITY", CLASS_SOIL}}},
      {[](const optStruct &O) { return O.evaporation == PET_MONTHLY_FACTOR; },
       {{"FOREST_PET_CORR", CLASS_LANDUSE}}},
      {[](const optStruct &O) { return O.evaporation == PET_PENMAN_MONTEITH; }, PENMAN_MONTEITH_PARAMS},
      {[](const optStruct &O) { return O.evaporation == PET_PENMAN_COMBINATION; }, PENMAN_COMBINATION_PARAMS},
      {[](const optStruct &O) {
         // Adds to the method's own row rather than replacing it: PET_PENMAN_MONTEITH takes 7
         // parameters from its list and 4 here, 11 in all, while PET_PRIESTLEY_TAYLOR takes only
         // these 4.
         return O.evaporation == PET_PRIESTLEY_TAYLOR || O.evaporation == PET_PENMAN_MONTEITH ||
                O.evaporation == PET_PENMAN_COMBINATION;
       },
       {{"ALBEDO", CLASS_VEGETATION},
        {"ALBEDO_WET", CLASS_SOIL},
        {"ALBEDO_DRY", CLASS_SOIL},
        {"SVF_EXTINCTION", CLASS_VEGETATION}}},
      {[](const optStruct &O) { return O.ow_evaporation == PET_MONTHLY_FACTOR; },
       {{"FOREST_PET_CORR", CLASS_LANDUSE}}},
      {[](const optStruct &O) { return O.ow_evaporation == PET_PENMAN_MONTEITH; }, PENMAN_MONTEITH_PARAMS},
      {[](const optStruct &O) { return O.ow_evaporation == PET_PENMAN_COMBINATION; },
       PENMAN_COMBINATION_PARAMS},
      {[](const optStruct &O) { return O.SW_radiation == SW_RAD_UBCWM; },
       {{"UBC_EXPOSURE_FACT", CLASS_GLOBAL},
        {"UBC_SW_S_CORR", CLASS_GLOBAL},
        {"UBC_SW_N_CORR", CLASS_GLOBAL}}},
      {[](const optStruct &O) { return O.LW_radiation == LW_RAD_UBCWM; },
       {{"UBC_LW_FOREST_FACT", CLASS_GLOBAL}}},
      {[](const optStruct &O) { return O.SW_canopycorr == SW_CANOPY_CORR_STATIC; },
       {{"RELATIVE_LAI", CLASS_VEGETATION},
        {"FOREST_SPARSENESS", CLASS_LANDUSE},
        {"SVF_EXTINCTION", CLASS_VEGETATION}}},
      {[](const optStruct &O) { return O.SW_canopycorr == SW_CANOPY_CORR_UBCWM; },
       {{"UBC_EXPOSURE_FACT", CLASS_GLOBAL}}},
      {[](const optStruct &O) { return O.SW_cloudcorr == SW_CLOUD_CORR_UBCWM; },
       {{"UBC_CLOUD_PENET", CLASS_GLOBAL}}},
      {[](const optStruct &O) { return O.rainsnow == RAINSNOW_DINGMAN; }, {{"RAINSNOW_TEMP", CLASS_GLOBAL}}},
      {[](const optStruct &O) { return O.rainsnow == RAINSNOW_HBV || O.rainsnow == RAINSNOW_UBCWM; },
       {{"RAINSNOW_TEMP", CLASS_GLOBAL}, {"RAINSNOW_DELTA", CLASS_GLOBAL}}},
      {[](const optStruct &O) { return IsUBCWMCorrection(O.orocorr_precip); },
       {{"UBC_E0LHI", CLASS_GLOBAL},
        {"UBC_E0LLOW", CLASS_GLOBAL},
        {"UBC_E0LMID", CLASS_GLOBAL},
        {"UBC_P0GRADL", CLASS_GLOBAL},
        {"UBC_P0GRADM", CLASS_GLOBAL},
        {"UBC_P0GRADU", CLASS_GLOBAL},
        {"UBC_A0STAB", CLASS_GLOBAL},
        {"UBC_MAX_RANGE_TEMP", CLASS_GLOBAL},
        {"UBC_A0PPTP", CLASS_GLOBAL},
        {"MAX_INTERCEPT_RATE", CLASS_VEGETATION},
        {"RAIN_ICEPT_PCT", CLASS_VEGETATION},
        {"FOREST_COVERAGE", CLASS_LANDUSE},
        {"UBC_ICEPT_FACTOR", CLASS_LANDUSE}}},
      {[](const optStruct &O) { return O.orocorr_precip == OROCORR_SIMPLELAPSE; },
       {{"PRECIP_LAPSE", CLASS_GLOBAL}}},
      {[](const optStruct &O) { return IsUBCWMCorrection(O.orocorr_temp); },
       {{"UBC_A0TLXH", CLASS_GLOBAL},
        {"UBC_A0TLNM", CLASS_GLOBAL},
        {"UBC_A0TLXM", CLASS_GLOBAL},
        {"UBC_A0TLNH", CLASS_GLOBAL},
        {"UBC_P0TEDL", CLASS_GLOBAL},
        {"UBC_P0TEDU", CLASS_GLOBAL},
        {"UBC_MAX_RANGE_TEMP", CLASS_GLOBAL},
        {"ADIABATIC_LAPSE", CLASS_GLOBAL},
        {"WET_ADIABATIC_LAPSE", CLASS_GLOBAL},
        {"MAX_INTERCEPT_RATE", CLASS_VEGETATION},
        {"RAIN_ICEPT_PCT", CLASS_VEGETATION}}},
      {[](const optStruct &O) {
         // ADIABATIC_LAPSE is also in the UBCWM temperature row, but orocorr_temp holds one value,
         // so at most one of the two rows applies.
         return O.orocorr_temp == OROCORR_SIMPLELAPSE || O.orocorr_temp == OROCORR_HBV;
       },
       {{"ADIABATIC_LAPSE", CLASS_GLOBAL}}},
      {[](const optStruct &O) { return O.potmelt == POTMELT_DEGREE_DAY || O.potmelt == POTMELT_RESTRICTED; },
       {{"MELT_FACTOR", CLASS_LANDUSE}}},
      {[](const optStruct &O) { return O.potmelt == POTMELT_HBV; },
       {{"MELT_FACTOR", CLASS_LANDUSE},
        {"MIN_MELT_FACTOR", CLASS_LANDUSE},
        {"HBV_MELT_ASP_CORR", CLASS_LANDUSE},
        {"HBV_MELT_FOR_CORR", CLASS_LANDUSE}}},
      {[](const optStruct &O) { return O.potmelt == POTMELT_UBCWM; },
       {{"FOREST_COVERAGE", CLASS_LANDUSE},
        {"UBC_MIN_SNOW_ALBEDO", CLASS_GLOBAL},
        {"UBC_SW_S_CORR", CLASS_GLOBAL},
        {"UBC_SW_N_CORR", CLASS_GLOBAL}}},
      {[](const optStruct &O) { return O.potmelt == POTMELT_USACE; }, {{"WIND_EXPOSURE", CLASS_LANDUSE}}},
      {[](const optStruct &O) { return O.potmelt == POTMELT_EB; },
       {{"MAX_HEIGHT", CLASS_VEGETATION},
        {"RELATIVE_HT", CLASS_VEGETATION},
        {"ROUGHNESS", CLASS_LANDUSE},
        {"SNOW_TEMPERATURE", CLASS_GLOBAL}}},
      {[](const optStruct &O) { return O.windvel == WINDVEL_UBCWM; },
       {{"FOREST_COVERAGE", CLASS_LANDUSE},
        {"UBC_P0TEDL", CLASS_GLOBAL},
        {"UBC_P0TEDU", CLASS_GLOBAL},
        {"UBC_MAX_RANGE_TEMP", CLASS_GLOBAL}}},
  };
  return rows;
}
}  // namespace

// The caller's arrays must hold at least 62 entries, the longest list the
// table can give.
void CModel::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP,
                                       const optStruct &Options) const {
  // Purely an output: the caller's value is discarded. The first row applies to every set of
  // options, so the count ends at 2 or more.
  nP = 0;
  for (const RequirementRow &row : RequirementTable()) {
    if (!row.applies(Options)) {
      continue;
    }
    // Entries are appended without looking for earlier ones, so nP counts entries and not distinct
    // parameters; FOREST_COVERAGE, for instance, comes from the first row and again from the
    // POTMELT_UBCWM row.
    for (const RequiredParam &p : row.params) {
      // Nothing here checks the arrays' size. The longest list adds up as 2 for every run, 7 + 4
      // for land evaporation, 7 for open water, 3 + 1 + 3 + 1 for radiation, 2 for rain and snow,
      // 13 + 11 for the corrections, 4 for melt and 4 for wind: 62. A new parameter or row can
      // raise that sum, and the callers' arrays must then grow with it.
      aP[nP] = p.name;
      aPC[nP] = p.owner;
      nP++;
    }
  }
}
