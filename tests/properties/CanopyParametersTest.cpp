/*
 * Checks the canopy values an HRU derives from its vegetation class, land use class, date and
 * forcings. Pure functions for roughness, displacement and leaf conductance are tested first. The
 * remaining tests make classes through MakeVeg and MakeLandUse, and Derive puts them into a
 * temporary HRU, recomputes once and returns a copy of the record. The date is fixed at 30 June,
 * where relative leaf area is 1 and relative height 0.5, so expected values follow directly from
 * the class maxima. Classes and profiles live in global registries, which the fixture empties
 * after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "input/ParseInput.h"
#include "model/HydroUnit.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/VegetationClass.h"
#include "support/ClassProtocols.h"
#include "support/FakeModel.h"
#include "support/TestEnvironment.h"

namespace {

// ---- pure functions -------------------------------------------------------------

TEST(CanopyFunctionsTest, ClosedCanopyRoughness) {
  struct Row {
    double height, roughness;  // m
  };
  // Roughness is 0.13 of the height up to 1 m and 0.05 of it from 10 m, with a straight line
  // between: at 5.5 m, 0.13 + 4.5 x 0.37/9 = 0.315. The rows a billionth of a metre inside the two
  // limits check that the pieces meet without a jump.
  const Row rows[] = {{0.0, 0.0},  {0.5, 0.065}, {1.0, 0.13},        {5.5, 0.315},
                      {10.0, 0.5}, {20.0, 1.0},  {1.0 + 1e-9, 0.13}, {10.0 - 1e-9, 0.5}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.height);
    EXPECT_NEAR(CVegetationClass::CalcClosedRoughness(r.height), r.roughness, 1e-9);
  }
}

TEST(CanopyFunctionsTest, ClosedCanopyZeroPlaneDisplacement) {
  // The displacement is the height less roughness / 0.3: 10 - 0.5/0.3 = 8.3333. At zero height and
  // roughness it must be 0.
  EXPECT_NEAR(CVegetationClass::CalcClosedZeroPlaneDisp(10.0, 0.5), 8.333333333, 1e-9);
  EXPECT_NEAR(CVegetationClass::CalcClosedZeroPlaneDisp(0.0, 0.0), 0.0, 1e-15);
}

TEST(CanopyFunctionsTest, LeafConductance) {
  struct Row {
    double SW, RH, rho, p, T;  // MJ/m2/d, -, kg/m3, kPa, C
    double expected;           // mm/s, bounds 5.3 and 1
    const char *label;
  };
  // 1 + 4.3 x 0.7611674 x 0.8011590 x 0.9925842, evaluated by hand.
  const Row rows[] = {
      {20.0, 0.6, 1.2, 100.0, 20.0, 1.0 + 4.3 * 0.6052938179, "a mild summer day"},
      {20.0, 0.6, 1.2, 100.0, 0.0, 1.0, "0 C: minimum"},
      {20.0, 0.6, 1.2, 100.0, 40.0, 1.0, "40 C: minimum"},
      {20.0, 0.6, 1.2, 100.0, 45.0, 1.0, "above 40 C: minimum"},
      {0.0, 0.6, 1.2, 100.0, 20.0, 1.0, "no light: minimum"},
      {200.0, 1.0, 1.2, 100.0, 18.0, 5.3, "product above 1 is clamped: maximum"},
      {20.0, 0.6, 0.0, 0.0, 20.0, 1.0, "no air pressure (cleared record): minimum, never a NaN"},
      {-1.0, 0.6, 1.2, 100.0, -5.0, 1.0, "two negative factors never open the stomata"},
  };
  // All rows share a maximum of 5.3 and a minimum of 1, so a result of 1 means that the product of
  // the factors was taken as 0, and 5.3 that it was taken as 1.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    force_struct F;
    F.SW_radia = r.SW;
    F.rel_humidity = r.RH;
    F.air_dens = r.rho;
    F.air_pres = r.p;
    F.temp_ave = r.T;
    EXPECT_NEAR(CalculateLeafConductance(5.3, 1.0, F), r.expected, 1e-9);
  }
  force_struct cleared;
  ZeroOutForcings(cleared);
  // With a minimum of 0 the cleared record must give exactly 0, which is what an HRU shows before
  // its first forcing update.
  EXPECT_EQ(CalculateLeafConductance(5.3, 0.0, cleared), 0.0);
}

// ---- the derived record of an HRU ---------------------------------------------------

// A season in which every month differs, and leaf area and height differ in
// every month. On 30 June the mid-month interpolation weighs June and July
// equally: relative leaf area (0.75 + 1.25) / 2 = 1, relative height
// (0.375 + 0.625) / 2 = 0.5.
const double kRelativeLAI[12] = {0.25, 0.3, 0.4, 0.5, 0.6, 0.75, 1.25, 1.0, 0.8, 0.6, 0.45, 0.35};
const double kRelativeHeight[12] = {0.125, 0.15, 0.2, 0.25, 0.3, 0.375, 0.625, 0.6, 0.5, 0.4, 0.3, 0.2};

// Classes completed as the class-properties reader completes them with the
// options' start values (it then requires POROSITY and FOREST_COVERAGE of
// these classes), the vegetation with the season above, then given the
// test's values by key.
CVegetationClass *MakeVeg(const std::string &tag, const KeyedValues &values) {
  ProtocolRecords<veg_struct> r = PrepareRecords(kVegProtocol, {}, {}, {{}});
  // The monthly values go into the parsed record before the class is completed from it, so that
  // the completed class carries this season.
  for (int mon = 0; mon < 12; mon++) {
    CVegetationClass::SetVegetationMonthlyProperty(r.parsed[0], "RELATIVE_LAI", mon, kRelativeLAI[mon]);
    CVegetationClass::SetVegetationMonthlyProperty(r.parsed[0], "RELATIVE_HT", mon, kRelativeHeight[mon]);
  }
  CVegetationClass *veg = new CVegetationClass(tag);  // the registry owns it
  veg->AutoCalculateVegetationProps(r.parsed[0], r.templ);
  // The test's values come after completion, so they are applied to a finished class and a
  // deliberate 0 reaches the canopy code as 0.
  return SetAfterCompletion(veg, &CVegetationClass::SetVegetationProperty, values);
}

CLandUseClass *MakeLandUse(const std::string &tag, const KeyedValues &values) {
  return SetAfterCompletion(MakeLandUseClass(tag, {"FOREST_COVERAGE", "MELT_FACTOR"}),
                            &CLandUseClass::SetSurfaceProperty, values);
}

constexpr int NUM_VEG_VAR_DOUBLES = 19;
// The last test reads this record as a plain array of doubles. A field added without raising the
// count would go unchecked, so the build fails here until the count is brought into line.
static_assert(sizeof(veg_var_struct) == NUM_VEG_VAR_DOUBLES * sizeof(double), "veg_var_struct is 19 doubles");

// Holds what each test shares: options at their start values, the date, and a profile of one
// horizon. A test may change the options before calling Derive, which passes them on to the
// recomputation.
class CanopyParametersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOptionStartValues(options);
    // The day is counted from 0, so 180 is the 181st day of a common year: the months January to
    // June have 31 + 28 + 31 + 30 + 31 + 30 = 181 days.
    JulianConvert(0.0, 180.0, 2001, tt);  // 30 June
    CSoilClass *soil = MakeSoilClass("LOAM", {"POROSITY"});
    profile = new CSoilProfile("ONE");
    profile->AddHorizon(1.0, soil);
  }
  void TearDown() override {
    // Profiles go before the soil classes that their horizons were given. Emptying the registries
    // also keeps the tags of one test, such as FOREST or OPEN, from meeting those of the next.
    CSoilProfile::DestroyAllSoilProfiles();
    CSoilClass::DestroyAllSoilClasses();
    CVegetationClass::DestroyAllVegClasses();
    CLandUseClass::DestroyAllLUClasses();
  }

  // The derived record of an HRU of these classes after one recomputation.
  veg_var_struct Derive(const CVegetationClass *veg, const CLandUseClass *lu,
                        const force_struct *F = nullptr) {
    // The HRU lives for this call, so repeated calls with the same classes start from a new record
    // and nothing carries over. The record is returned by value because the HRU is gone
    // afterwards.
    CHydroUnit hru(&model, 1, 0, 1.0, 0, 300.0, 45.0, -80.0, 0.0, 0.0, HRU_STANDARD, profile, veg, nullptr,
                   nullptr, lu);
    // Forcings are handed over before the recomputation, since the conductances are derived from
    // them. With a null pointer the HRU keeps its cleared record.
    if (F != nullptr) {
      hru.UpdateForcingFunctions(*F);
    }
    hru.RecalculateDerivedParams(options, tt);
    return *hru.GetVegVarProps();
  }

  ScopedOutputDir dir;
  optStruct options;
  time_struct tt;
  FakeModel model{1};
  // Owned by the profile registry, which TearDown empties; the fixture must not delete it.
  CSoilProfile *profile = nullptr;
};

// A full canopy on 30 June: LAI 6, 25 m (half its greatest height), no stems.
const KeyedValues kFullCanopy = {{"MAX_LAI", 6.0},         {"MAX_HEIGHT", 50.0},        {"SAI_HT_RATIO", 0.0},
                                 {"MAX_CAPACITY", 0.9},    {"MAX_SNOW_CAPACITY", 3.6},  {"SVF_EXTINCTION", 0.5}};
const KeyedValues kOpenLand = {{"FOREST_SPARSENESS", 0.0}, {"ROUGHNESS", 0.02}};

// Pairs are appended, not replaced, so a key may stand twice. Tests rely on the later pair
// winning, as when MAX_LAI 0 overrides the 6 of kFullCanopy. The base is taken by value, so the
// shared constants stay as they are.
KeyedValues With(KeyedValues base, const KeyedValues &more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

TEST_F(CanopyParametersTest, ClosedFullCanopy) {
  // Leaf area is 6 x 1 and height 50 x 0.5 = 25 m. The roughness is then 0.05 x 25 = 1.25, the sky
  // view exp(-0.5 x 6), about 0.05, and the reference height lies 2 m above the canopy. Leaf area
  // is at its maximum, so both capacities are reached in full.
  const veg_var_struct v = Derive(MakeVeg("FOREST", kFullCanopy), MakeLandUse("OPEN", kOpenLand));
  EXPECT_DOUBLE_EQ(v.lai, 6.0);
  EXPECT_DOUBLE_EQ(v.sai, 0.0);
  EXPECT_DOUBLE_EQ(v.height, 25.0);
  EXPECT_DOUBLE_EQ(v.shelter_factor, 0.5);
  EXPECT_NEAR(v.sky_view_factor, std::exp(-3.0), 1e-15);
  EXPECT_NEAR(v.canopy_capacity, 0.9, 1e-12);
  EXPECT_NEAR(v.snow_capacity, 3.6, 1e-12);
  // q = 6 / 4 >= 1: the closed-canopy values.
  EXPECT_NEAR(v.roughness, 1.25, 1e-12);
  EXPECT_NEAR(v.zero_plane_disp, 25.0 - 1.25 / 0.3, 1e-12);
  EXPECT_DOUBLE_EQ(v.reference_height, 27.0);
  // Before the first forcing update the record is cleared: no conductance.
  EXPECT_EQ(v.leaf_conductance, 0.0);
  EXPECT_EQ(v.canopy_conductance, 0.0);
}

TEST_F(CanopyParametersTest, ClosedRoughnessRaisedToTheSurfaces) {
  const veg_var_struct v = Derive(MakeVeg("FOREST", kFullCanopy),
                                  MakeLandUse("ROUGH", {{"FOREST_SPARSENESS", 0.0}, {"ROUGHNESS", 2.0}}));
  EXPECT_NEAR(v.roughness, 2.0, 1e-12);
  EXPECT_NEAR(v.zero_plane_disp, 25.0 - 1.25 / 0.3, 1e-12);  // from the unraised roughness
}

TEST_F(CanopyParametersTest, SparseCanopies) {
  struct Row {
    KeyedValues veg, land_use;
    double zero_plane_disp, roughness;
    const char *label;
  };
  // LAI 2 at 10 m: q = 0.5, X = 0.5 (exp(0.909 - 3.03 x 8.3333/10) - 1)^4 = 0.2061428,
  // d = 11 ln(1 + X^0.25) = 5.6661739, z = min(0.3 (10 - d), 0.02 + 3 sqrt(X)).
  const Row rows[] = {
      {With(kFullCanopy, {{"MAX_LAI", 2.0}, {"MAX_HEIGHT", 20.0}}), kOpenLand, 5.666173948, 1.300147816,
       "half-dense canopy"},
      {With(kFullCanopy, {{"MAX_LAI", 0.0}}), kOpenLand, 0.0, 0.02, "no leaves: min(0.3 h, ROUGHNESS)"},
      {With(kFullCanopy, {{"MAX_LAI", 0.0}, {"MAX_HEIGHT", 0.1}}), kOpenLand, 0.0, 0.015,
       "short bare stubble: 0.3 h"},
      {With(kFullCanopy, {{"MAX_LAI", 0.0}}),
       {{"FOREST_SPARSENESS", 0.0}, {"ROUGHNESS", 0.0}},
       0.0,
       MIN_ROUGHNESS_HEIGHT,
       "smooth surface: floored, never 0"},
      {With(kFullCanopy, {{"MAX_LAI", 0.0}, {"MAX_HEIGHT", 0.0}}),
       {{"FOREST_SPARSENESS", 0.0}, {"ROUGHNESS", 0.0}},
       0.0,
       MIN_ROUGHNESS_HEIGHT,
       "bare smooth ground: floored"},
  };
  int n = 0;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    // Classes stay registered until TearDown, so each row gets its own tags.
    const std::string tag = std::to_string(n++);
    const veg_var_struct v = Derive(MakeVeg("V" + tag, r.veg), MakeLandUse("L" + tag, r.land_use));
    EXPECT_NEAR(v.zero_plane_disp, r.zero_plane_disp, 1e-8);
    EXPECT_NEAR(v.roughness, r.roughness, 1e-8);
    EXPECT_DOUBLE_EQ(v.reference_height, v.height + 2.0);
  }
}

TEST_F(CanopyParametersTest, NoLeavesNoStemsNoCapacity) {
  // With no leaves and no stems the full area that the capacities are scaled by is 0 as well, so a
  // plain ratio would be 0/0. The expected capacities are exactly 0 and the sky view exactly 1,
  // while the height and thus the reference height stay.
  const veg_var_struct v =
      Derive(MakeVeg("BARE", With(kFullCanopy, {{"MAX_LAI", 0.0}})), MakeLandUse("OPEN", kOpenLand));
  EXPECT_EQ(v.canopy_capacity, 0.0);
  EXPECT_EQ(v.snow_capacity, 0.0);
  EXPECT_EQ(v.sky_view_factor, 1.0);
  EXPECT_DOUBLE_EQ(v.reference_height, 27.0);

  // With no height either, the reference height is just the 2 m above the ground.
  const veg_var_struct flat =
      Derive(MakeVeg("FLAT", With(kFullCanopy, {{"MAX_LAI", 0.0}, {"MAX_HEIGHT", 0.0}})),
             MakeLandUse("OPEN2", kOpenLand));
  EXPECT_EQ(flat.canopy_capacity, 0.0);
  EXPECT_DOUBLE_EQ(flat.reference_height, 2.0);
}

TEST_F(CanopyParametersTest, FullSparsenessLeavesNoLeafAreaAndNoCapacity) {
  // Sparseness scales leaf and stem area by 1 - 1 = 0 but leaves the height alone. Unlike the bare
  // class above, the full area here is 8, so the zero capacities come from the numerator.
  const veg_var_struct v = Derive(MakeVeg("FOREST", With(kFullCanopy, {{"SAI_HT_RATIO", 0.04}})),
                                  MakeLandUse("CLEARED", {{"FOREST_SPARSENESS", 1.0}, {"ROUGHNESS", 0.02}}));
  EXPECT_EQ(v.lai, 0.0);
  EXPECT_EQ(v.sai, 0.0);
  EXPECT_DOUBLE_EQ(v.height, 25.0);
  EXPECT_EQ(v.canopy_capacity, 0.0);
  EXPECT_EQ(v.snow_capacity, 0.0);
}

TEST_F(CanopyParametersTest, StemsAndSparsenessScaleTheCapacities) {
  // sparseness 0.2: LAI 0.8 x 6 = 4.8, SAI 0.8 x 25 x 0.04 = 0.8; the full area
  // is that of the greatest height, 6 + 50 x 0.04 = 8.
  const veg_var_struct v =
      Derive(MakeVeg("FOREST", With(kFullCanopy, {{"SAI_HT_RATIO", 0.04}, {"MAX_CAPACITY", 1.4}})),
             MakeLandUse("PARK", {{"FOREST_SPARSENESS", 0.2}, {"ROUGHNESS", 0.02}}));
  EXPECT_NEAR(v.lai, 4.8, 1e-12);
  EXPECT_NEAR(v.sai, 0.8, 1e-12);
  // The present area is 5.6 of 8, a share of 0.7, so the capacities are 0.98 and 2.52. The sky
  // view depends on the present area itself and not on this share.
  EXPECT_NEAR(v.canopy_capacity, 1.4 * 5.6 / 8.0, 1e-12);
  EXPECT_NEAR(v.snow_capacity, 3.6 * 5.6 / 8.0, 1e-12);
  EXPECT_NEAR(v.sky_view_factor, std::exp(-0.5 * 5.6), 1e-15);
}

TEST_F(CanopyParametersTest, InterceptionFractionsByMethod) {
  struct Row {
    icept_method method;
    double rain, snow;
    const char *label;
  };
  // Leaf and stem area 6.
  const Row rows[] = {
      {PRECIP_ICEPT_USER, 0.12, 0.1, "the class's fractions"},
      {PRECIP_ICEPT_LAI, 1.0, 0.6, "0.2 x 6 capped at 1; 0.1 x 6"},
      {PRECIP_ICEPT_EXPLAI, 1.0 - std::exp(-3.0), 1.0 - std::exp(-3.0), "1 - exp(-0.5 x 6)"},
  };
  const CVegetationClass *veg = MakeVeg("FOREST", With(kFullCanopy, {{"RAIN_ICEPT_PCT", 0.12},
                                                                     {"SNOW_ICEPT_PCT", 0.1},
                                                                     {"RAIN_ICEPT_FACT", 0.2},
                                                                     {"SNOW_ICEPT_FACT", 0.1}}));
  const CLandUseClass *lu = MakeLandUse("OPEN", kOpenLand);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    // The method is the one thing that changes between rows. The class carries the parameters of
    // all three, with values far enough apart to show which were read: the user's 0.12 and 0.1 are
    // not scaled by the area of 6.
    options.precip_icept_frac = r.method;
    const veg_var_struct v = Derive(veg, lu);
    EXPECT_NEAR(v.rain_intercept_frac, r.rain, 1e-12);
    EXPECT_NEAR(v.snow_intercept_frac, r.snow, 1e-12);
  }
}

TEST_F(CanopyParametersTest, ConductancesFollowTheHRUsForcings) {
  force_struct F;
  F.SW_radia = 20.0;
  F.rel_humidity = 0.6;
  F.air_dens = 1.2;
  F.air_pres = 100.0;
  F.temp_ave = 20.0;
  const veg_var_struct v = Derive(MakeVeg("FOREST", With(kFullCanopy, {{"MAX_LEAF_COND", 5.0}})),
                                  MakeLandUse("OPEN", kOpenLand), &F);
  // These are the forcings of the mild summer day above, with the same product of 0.6053. No
  // minimum conductance is given, and the expected value leaves it at 0: 5 x 0.6053 = 3.026 mm/s.
  EXPECT_NEAR(v.leaf_conductance, 5.0 * 0.6052938179, 1e-9);
  // The canopy value scales the leaf value by the shelter factor of 0.5 and the leaf area of 6,
  // giving about 9.08.
  EXPECT_NEAR(v.canopy_conductance, 0.5 * v.leaf_conductance * 6.0, 1e-12);
}

TEST_F(CanopyParametersTest, RootValuesWithoutRootWeight) {
  struct Row {
    KeyedValues veg, land_use;
    double root_length, root_resistivity;
    const char *label;
  };
  const KeyedValues roots = {
      {"MAX_ROOT_LENGTH", 2000.0}, {"MIN_RESISTIVITY", 50.0}, {"XYLEM_FRAC", 0.5}, {"ROOTRADIUS", 0.001}};
  // Length and resistivity follow the same share, height ratio times 1 - sparseness. At a share of
  // 0.5 the length is 2000 x 0.5 = 1000 and the resistivity 50 / 0.5 = 100; at 0.25 they are 500
  // and 200. A share of 0 would divide by zero, so NO_ROOT_RESISTANCE is expected there.
  const Row rows[] = {
      {With(kFullCanopy, roots), kOpenLand, 1000.0, 100.0, "half the greatest height: half the roots"},
      {With(kFullCanopy, roots),
       {{"FOREST_SPARSENESS", 0.5}, {"ROUGHNESS", 0.02}},
       500.0,
       200.0,
       "half height, half sparse"},
      {With(kFullCanopy, With(roots, {{"MAX_HEIGHT", 0.0}})), kOpenLand, 0.0, NO_ROOT_RESISTANCE,
       "no height at all: no roots, never 0/0"},
      {With(kFullCanopy, roots),
       {{"FOREST_SPARSENESS", 1.0}, {"ROUGHNESS", 0.02}},
       0.0,
       NO_ROOT_RESISTANCE,
       "fully sparse"},
      {kFullCanopy, kOpenLand, 0.0, 0.0, "root parameters given nowhere: their start value"},
  };
  int n = 0;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    const std::string tag = std::to_string(n++);
    const veg_var_struct v = Derive(MakeVeg("V" + tag, r.veg), MakeLandUse("L" + tag, r.land_use));
    EXPECT_NEAR(v.root_length, r.root_length, 1e-9);
    EXPECT_NEAR(v.root_resistivity, r.root_resistivity, 1e-9);
    EXPECT_EQ(v.root_weight, 0.0);
    // With a root weight of 0 both resistances are expected at exactly 1e20, a finite number, in
    // rows with and without root length.
    EXPECT_EQ(v.plant_resistance, 1e20);
    EXPECT_EQ(v.soil_root_resistance, 1e20);
  }
}

TEST_F(CanopyParametersTest, DefaultOptionClassesGiveFiniteValuesEverywhere) {
  // Nothing given for the classes; the first recomputation sees the cleared
  // forcing record (no air pressure), later ones real forcings.
  const CVegetationClass *veg = MakeVegClass("DEFAULT_VEG");
  const CLandUseClass *lu = MakeLandUse("DEFAULT_LU", {});
  force_struct summer;
  summer.SW_radia = 25.0;
  summer.rel_humidity = 0.5;
  summer.air_dens = 1.2;
  summer.air_pres = 98.0;
  summer.temp_ave = 22.0;
  for (icept_method method : {PRECIP_ICEPT_USER, PRECIP_ICEPT_LAI, PRECIP_ICEPT_EXPLAI}) {
    options.precip_icept_frac = method;
    // The null entry stands for an HRU before its first forcing update. Together with the three
    // interception methods this makes six runs.
    const force_struct *const forcings[] = {nullptr, &summer};
    for (const force_struct *F : forcings) {
      SCOPED_TRACE(std::to_string(method) + (F == nullptr ? " cleared forcings" : " summer forcings"));
      const veg_var_struct v = Derive(veg, lu, F);
      // Reading the record as an array covers all 19 fields without naming them; the static_assert
      // above holds the size this loop relies on. A failure reports the position of the field in
      // the struct, counted from 0.
      const double *fields = reinterpret_cast<const double *>(&v);
      for (int j = 0; j < NUM_VEG_VAR_DOUBLES; j++) {
        EXPECT_TRUE(std::isfinite(fields[j])) << "field " << j;
      }
      EXPECT_GT(v.roughness, 0.0);
      EXPECT_GE(v.canopy_capacity, 0.0);
      EXPECT_GE(v.sky_view_factor, 0.0);
      EXPECT_LE(v.sky_view_factor, 1.0);
    }
  }
}

}  // namespace
