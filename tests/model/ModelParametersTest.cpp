/*
 * Pins the exact list of parameter names, each paired with the class type that owns it, that a
 * model asks for under given options. A test sets options, hands them to ListFor and compares the
 * returned pairs in order, or counts repeated names. ListFor builds a fresh one-layer model per
 * call, so nothing carries over from one option set to the next. Order and duplicates are part of
 * the result: a parameter needed by two options is listed twice, and the arrays must have room for
 * the repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/ParseInput.h"
#include "model/Model.h"
#include "support/TestEnvironment.h"

namespace {

using Entry = std::pair<std::string, class_type>;

// Google Test builds a new fixture for each test, so option changes made in one test never reach
// another. The constructor puts the start values in place before the test body edits them.
class ParticipatingParamsTest : public ::testing::Test {
 protected:
  ParticipatingParamsTest() { SetOptionStartValues(opts); }

  // Arrays exactly as long as the longest list, so that an overrun shows
  // under the sanitizers.
  std::vector<Entry> ListFor(const optStruct &Options) {
    // The model lives for this call only. A second model beside a living one stops the program, so
    // its destruction at return is what lets a loop call ListFor again for the next row.
    CModel model(SOIL_ONE_LAYER, 1, Options);
    std::vector<std::string> names(LONGEST_LIST);
    std::vector<class_type> owners(LONGEST_LIST);
    // Starts at a value no list can have. A call that leaves the count alone then yields an empty
    // list and fails the comparison, where a starting zero could hide a missing reset.
    int nP = -7;
    model.GetParticipatingParamList(names.data(), owners.data(), nP, Options);
    std::vector<Entry> out;
    for (int i = 0; i < nP; i++) {
      out.emplace_back(names[i], owners[i]);
    }
    return out;
  }

  // Matches on the name alone, so a repeat under a different owner is counted too; a test that
  // cares about the owner has to check it separately.
  static int Count(const std::vector<Entry> &list, const std::string &name) {
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [&](const Entry &e) { return e.first == name; }));
  }

  // An option that lengthens the longest list needs this number raised with it, or ListFor's
  // arrays are overrun before any size comparison is reached.
  static constexpr int LONGEST_LIST = 62;
  ScopedOutputDir dir;
  optStruct opts;
};

// FOREST_COVERAGE and POROSITY remain in the next test even with rain-snow and melt set to add
// nothing, so RAINSNOW_TEMP and MELT_FACTOR are what the start values of those two options
// contribute.
TEST_F(ParticipatingParamsTest, StartValuesNeedFourParameters) {
  const std::vector<Entry> expected = {{"FOREST_COVERAGE", CLASS_LANDUSE},
                                       {"POROSITY", CLASS_SOIL},
                                       {"RAINSNOW_TEMP", CLASS_GLOBAL},
                                       {"MELT_FACTOR", CLASS_LANDUSE}};
  EXPECT_EQ(ListFor(opts), expected);
}

TEST_F(ParticipatingParamsTest, ExactListsOfSingleOptions) {
  struct Row {
    std::function<void(optStruct &)> set;
    std::vector<Entry> added;  // after FOREST_COVERAGE, POROSITY; rain-snow and melt options neutral
    const char *label;
  };
  const std::vector<Row> rows = {
      {[](optStruct &O) { O.evaporation = PET_MONTHLY_FACTOR; },
       {{"FOREST_PET_CORR", CLASS_LANDUSE}},
       "monthly factor"},
      {[](optStruct &O) { O.evaporation = PET_PENMAN_COMBINATION; },
       {{"MAX_HEIGHT", CLASS_VEGETATION},
        {"RELATIVE_HT", CLASS_VEGETATION},
        {"ALBEDO", CLASS_VEGETATION},
        {"ALBEDO_WET", CLASS_SOIL},
        {"ALBEDO_DRY", CLASS_SOIL},
        {"SVF_EXTINCTION", CLASS_VEGETATION}},
       "Penman combination"},
      {[](optStruct &O) { O.evaporation = PET_PRIESTLEY_TAYLOR; },
       {{"ALBEDO", CLASS_VEGETATION},
        {"ALBEDO_WET", CLASS_SOIL},
        {"ALBEDO_DRY", CLASS_SOIL},
        {"SVF_EXTINCTION", CLASS_VEGETATION}},
       "Priestley-Taylor"},
      {[](optStruct &O) { O.ow_evaporation = PET_PENMAN_COMBINATION; },
       {{"MAX_HEIGHT", CLASS_VEGETATION}, {"RELATIVE_HT", CLASS_VEGETATION}},
       "open-water Penman combination has no albedo row"},
      {[](optStruct &O) { O.SW_radiation = SW_RAD_UBCWM; },
       {{"UBC_EXPOSURE_FACT", CLASS_GLOBAL},
        {"UBC_SW_S_CORR", CLASS_GLOBAL},
        {"UBC_SW_N_CORR", CLASS_GLOBAL}},
       "UBC short-wave"},
      {[](optStruct &O) { O.LW_radiation = LW_RAD_UBCWM; },
       {{"UBC_LW_FOREST_FACT", CLASS_GLOBAL}},
       "UBC long-wave"},
      {[](optStruct &O) { O.SW_canopycorr = SW_CANOPY_CORR_STATIC; },
       {{"RELATIVE_LAI", CLASS_VEGETATION},
        {"FOREST_SPARSENESS", CLASS_LANDUSE},
        {"SVF_EXTINCTION", CLASS_VEGETATION}},
       "static canopy correction"},
      {[](optStruct &O) { O.SW_canopycorr = SW_CANOPY_CORR_UBCWM; },
       {{"UBC_EXPOSURE_FACT", CLASS_GLOBAL}},
       "UBC canopy correction"},
      {[](optStruct &O) { O.SW_cloudcorr = SW_CLOUD_CORR_UBCWM; },
       {{"UBC_CLOUD_PENET", CLASS_GLOBAL}},
       "UBC cloud correction"},
      {[](optStruct &O) { O.rainsnow = RAINSNOW_HBV; },
       {{"RAINSNOW_TEMP", CLASS_GLOBAL}, {"RAINSNOW_DELTA", CLASS_GLOBAL}},
       "HBV rain-snow"},
      {[](optStruct &O) { O.orocorr_precip = OROCORR_SIMPLELAPSE; },
       {{"PRECIP_LAPSE", CLASS_GLOBAL}},
       "simple precipitation lapse"},
      {[](optStruct &O) { O.orocorr_temp = OROCORR_HBV; },
       {{"ADIABATIC_LAPSE", CLASS_GLOBAL}},
       "HBV temperature lapse"},
      {[](optStruct &O) { O.orocorr_temp = OROCORR_UBCWM2; },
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
        {"RAIN_ICEPT_PCT", CLASS_VEGETATION}},
       "UBC temperature correction"},
      {[](optStruct &O) { O.potmelt = POTMELT_HBV; },
       {{"MELT_FACTOR", CLASS_LANDUSE},
        {"MIN_MELT_FACTOR", CLASS_LANDUSE},
        {"HBV_MELT_ASP_CORR", CLASS_LANDUSE},
        {"HBV_MELT_FOR_CORR", CLASS_LANDUSE}},
       "HBV melt"},
      {[](optStruct &O) { O.potmelt = POTMELT_USACE; }, {{"WIND_EXPOSURE", CLASS_LANDUSE}}, "USACE melt"},
      {[](optStruct &O) { O.potmelt = POTMELT_EB; },
       {{"MAX_HEIGHT", CLASS_VEGETATION},
        {"RELATIVE_HT", CLASS_VEGETATION},
        {"ROUGHNESS", CLASS_LANDUSE},
        {"SNOW_TEMPERATURE", CLASS_GLOBAL}},
       "energy-balance melt"},
      {[](optStruct &O) {
         // Nine options share one row because the expected addition is empty: if one of them did
         // add a parameter, the list would grow past its two fixed entries and the row would fail.
         O.interpolation = INTERP_INVERSE_DISTANCE;
         O.routing = ROUTE_MUSKINGUM;
         O.catchment_routing = ROUTE_GAMMA_CONVOLUTION;
         O.orocorr_PET = OROCORR_UBCWM;
         O.cloudcov = CLOUDCOV_UBCWM;
         O.subdaily = SUBDAILY_UBC;
         O.relhum = RELHUM_DATA;
         O.airpress = AIRPRESS_UBC;
         O.month_interp = MONTHINT_LINEAR_21;
       },
       {},
       "options that never add anything"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    // A copy per row keeps the change of one row out of the next.
    optStruct O = opts;
    O.rainsnow = RAINSNOW_DATA;  // adds nothing
    O.potmelt = POTMELT_DATA;    // adds nothing
    // Has to follow the two neutral settings, because the rain-snow and melt rows replace them; in
    // the other order those rows would be undone.
    row.set(O);
    std::vector<Entry> expected = {{"FOREST_COVERAGE", CLASS_LANDUSE}, {"POROSITY", CLASS_SOIL}};
    expected.insert(expected.end(), row.added.begin(), row.added.end());
    EXPECT_EQ(ListFor(O), expected);
  }
}

TEST_F(ParticipatingParamsTest, BothPenmanMonteithRepeatTheCanopyParameters) {
  opts.evaporation = PET_PENMAN_MONTEITH;
  opts.ow_evaporation = PET_PENMAN_MONTEITH;
  const std::vector<Entry> list = ListFor(opts);
  // Two fixed entries, seven canopy parameters from each of the two estimators (14), four from the
  // albedo row, and one each for rain-snow and melt: 2 + 14 + 4 + 2 = 22.
  EXPECT_EQ(list.size(), 22u);
  for (const char *name : {"MAX_HEIGHT", "RELATIVE_HT", "MAX_LAI", "RELATIVE_LAI", "MAX_LEAF_COND",
                           "FOREST_SPARSENESS", "ROUGHNESS"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Count(list, name), 2);
  }
  EXPECT_EQ(Count(list, "ALBEDO"), 1) << "the albedo row tests the land estimator only";
  // Melt comes after both estimators in the list, so its start value still supplies the last
  // entry.
  EXPECT_EQ(list.back(), Entry("MELT_FACTOR", CLASS_LANDUSE));
}

TEST_F(ParticipatingParamsTest, UBCWMOptionsRepeatForestCoverage) {
  opts.orocorr_precip = OROCORR_UBCWM;
  opts.potmelt = POTMELT_UBCWM;
  opts.windvel = WINDVEL_UBCWM;
  const std::vector<Entry> list = ListFor(opts);
  // The start values already give one entry; the three options set above account for the other
  // three.
  EXPECT_EQ(Count(list, "FOREST_COVERAGE"), 4);
  for (const Entry &e : list) {
    if (e.first == "FOREST_COVERAGE") {
      // Count ignores the owner, so each repeat is checked here for the same class type.
      EXPECT_EQ(e.second, CLASS_LANDUSE);
    }
  }
  EXPECT_EQ(Count(list, "UBC_MAX_RANGE_TEMP"), 2);
}

TEST_F(ParticipatingParamsTest, TheLongestListFillsSixtyTwoEntries) {
  opts.evaporation = PET_PENMAN_MONTEITH;
  opts.ow_evaporation = PET_PENMAN_MONTEITH;
  opts.SW_radiation = SW_RAD_UBCWM;
  opts.LW_radiation = LW_RAD_UBCWM;
  opts.SW_canopycorr = SW_CANOPY_CORR_STATIC;
  opts.SW_cloudcorr = SW_CLOUD_CORR_UBCWM;
  opts.rainsnow = RAINSNOW_UBCWM;
  opts.orocorr_precip = OROCORR_UBCWM2;
  opts.orocorr_temp = OROCORR_UBCWM;
  opts.potmelt = POTMELT_HBV;
  opts.windvel = WINDVEL_UBCWM;
  const std::vector<Entry> list = ListFor(opts);
  // Repeats count towards the 62, and the last entry lands in slot 61, the final one of ListFor's
  // arrays.
  EXPECT_EQ(static_cast<int>(list.size()), LONGEST_LIST);
  EXPECT_EQ(list.front(), Entry("FOREST_COVERAGE", CLASS_LANDUSE));
  EXPECT_EQ(list.back(), Entry("UBC_MAX_RANGE_TEMP", CLASS_GLOBAL));
}

}  // namespace
