/*
 * Builds CHydroUnit objects over a small fake model and checks what they derive from their classes
 * and states: geometry, layer capacities, store maxima, snow values, albedo and forcings. SetUp
 * makes one set of soil, vegetation, land use and terrain records, and MakeHRU combines them with
 * what a test overrides. Tests add their stores to the model before building an HRU, and call
 * RecalculateDerivedParams before reading canopy-dependent values. Bad input is tested in two
 * forms: some faults are recorded and the HRU is still built, others stop the program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "input/ParseInput.h"
#include "model/HydroUnit.h"
#include "properties/AquiferStack.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"
#include "support/ClassProtocols.h"
#include "support/FakeModel.h"
#include "support/TestEnvironment.h"

namespace {

constexpr double DEG = PI / 180.0;

// ---- classes completed as the class-properties reader completes them ---------
// With the options' start values the reader requires FOREST_COVERAGE,
// POROSITY, RAINSNOW_TEMP and MELT_FACTOR and nothing else; the test's own
// values are then written by key.

CSoilClass *MakeSoil(const std::string &tag, const KeyedValues &values = {}) {
  return SetAfterCompletion(MakeSoilClass(tag, {"POROSITY"}), &CSoilClass::SetSoilProperty, values);
}

CVegetationClass *MakeVeg(const std::string &tag, const KeyedValues &values = {}) {
  return SetAfterCompletion(MakeVegClass(tag), &CVegetationClass::SetVegetationProperty, values);
}

CLandUseClass *MakeLandUse(const std::string &tag, const KeyedValues &values = {}) {
  return SetAfterCompletion(MakeLandUseClass(tag, {"FOREST_COVERAGE", "MELT_FACTOR"}),
                            &CLandUseClass::SetSurfaceProperty, values);
}

// Writes to the static CGlobalParams, which belongs to no fixture, so SetUp calls this afresh for
// each test.
void CompleteGlobals(const KeyedValues &values = {}) {
  CompleteGlobalParams({"RAINSNOW_TEMP"});
  for (const auto &kv : values) {
    CGlobalParams::SetGlobalProperty(kv.first, kv.second);
  }
}

// The 19 fields of the derived record, for "every value" checks.
constexpr int NUM_VEG_VAR_DOUBLES = 19;
// The default-options test walks this record as an array of doubles. A change of its size breaks
// the build here instead of leaving fields unchecked.
static_assert(sizeof(veg_var_struct) == NUM_VEG_VAR_DOUBLES * sizeof(double), "veg_var_struct is 19 doubles");

class HydroUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOptionStartValues(options);
    // Expected values below rest on these two: snow liquid is 5 % of the snow, and snow without a
    // temperature store is at -2.
    CompleteGlobals({{"SNOW_SWI", 0.05}, {"SNOW_TEMPERATURE", -2.0}});
    // Top layer 0.5 m, bottom 1.0 m; porosity 0.4 without stones: 200 and 400 mm.
    CSoilClass *loam = MakeSoil("LOAM", {{"POROSITY", 0.4},
                                         {"ALBEDO_WET", 0.1},
                                         {"ALBEDO_DRY", 0.3},
                                         {"FIELD_CAPACITY", 0.3},
                                         {"SAT_WILT", 0.1}});
    profile = new CSoilProfile("TWO_HORIZONS");
    profile->AddHorizon(0.5, loam);
    profile->AddHorizon(1.0, loam);
    // Has no horizons; the lake, glacier and rock HRUs use it.
    blank = new CSoilProfile("LAKE");
    // A full canopy: LAI 6 and height 25 m all year, no stems, so MAX_CAPACITY
    // (0.9 mm) and MAX_SNOW_CAPACITY (3.6 mm) are held in full.
    veg = MakeVeg("FOREST", {{"RELATIVE_LAI", 1.0}, {"RELATIVE_HT", 1.0}});
    // Without forest the canopy takes no part in the albedo, and DEP_MAX 0 stands for a depression
    // store without a limit.
    open = MakeLandUse("OPEN", {{"FOREST_COVERAGE", 0.0}, {"FOREST_SPARSENESS", 0.0}, {"DEP_MAX", 0.0}});
    terrain = MakeTerrainClass("HILLS");
    // Fixes the model time that RecalculateDerivedParams is given, so the results do not depend on
    // when the tests run.
    JulianConvert(0.0, 180.0, 2001, tt);
  }

  void TearDown() override {
    // Profiles and stacks were built from soil classes, so they go while those classes still
    // exist.
    CSoilProfile::DestroyAllSoilProfiles();
    CAquiferStack::DestroyAllAqStacks();
    CSoilClass::DestroyAllSoilClasses();
    CVegetationClass::DestroyAllVegClasses();
    CLandUseClass::DestroyAllLUClasses();
    CTerrainClass::DestroyAllTerrainClasses();
  }

  // What a test may vary. A null profile or land use means the fixture's own, but a null aquifer
  // really means no aquifer stack.
  struct HRUArgs {
    HRU_type type = HRU_STANDARD;
    double latitude = 45.0;
    double slope = 0.0;   // rad
    double aspect = 0.0;  // rad
    const CSoilProfile *profile = nullptr;
    const CLandUseClass *land_use = nullptr;
    const CAquiferStack *aquifer = nullptr;
    double area = 2.0;
    int basin = 0;
  };

  std::unique_ptr<CHydroUnit> MakeHRU(const HRUArgs &s) {
    // Null is replaced here, so tests that need a null class must call the constructor themselves.
    const CSoilProfile *prof = s.profile != nullptr ? s.profile : profile;
    const CLandUseClass *lu = s.land_use != nullptr ? s.land_use : open;
    // The fixed ID 7 is the number that the expected messages name.
    return std::make_unique<CHydroUnit>(&model, 7, 0, s.area, s.basin, 300.0, s.latitude, -80.0, s.slope,
                                        s.aspect, s.type, prof, veg, s.aquifer, terrain, lu);
  }
  // HRUArgs{} is formed inside a function body, where its default member initializers can be used;
  // some compilers reject it as a default argument within the same class.
  std::unique_ptr<CHydroUnit> MakeHRU() { return MakeHRU(HRUArgs{}); }

  ScopedOutputDir dir;
  optStruct options;
  time_struct tt;
  FakeModel model{2};  // SURFACE_WATER, ATMOSPHERE, ATMOS_PRECIP, PONDED_WATER, SOIL[0], SOIL[1]
  CSoilProfile *profile = nullptr;
  CSoilProfile *blank = nullptr;
  CVegetationClass *veg = nullptr;
  CLandUseClass *open = nullptr;
  CTerrainClass *terrain = nullptr;
};

using HydroUnitDeathTest = HydroUnitTest;

// ---- geometry -----------------------------------------------------------------

TEST_F(HydroUnitTest, EquivalentLatitudeAndSolarNoonOfSlopesAt45North) {
  struct Row {
    double slope, aspect;  // deg
    double latEq;          // rad
    double solarNoon;      // d
    // Zero demands an exact result, which a flat HRU must give. The south-facing slope needs a
    // little room because the sine of a rounded pi is not exactly 0.
    double tolerance;
    const char *label;
  };
  // East and west: asin(cos 30 sin 45) and atan(tan 30 / cos 45) / 2pi by hand.
  const Row rows[] = {
      {0.0, 0.0, 45.0 * DEG, 0.0, 0.0, "flat"},
      {30.0, 180.0, 15.0 * DEG, 0.0, 1e-15, "south-facing"},
      {30.0, 90.0, 0.6590580358, -0.1089764511, 1e-9, "east-facing"},
      {30.0, 270.0, 0.6590580358, 0.1089764511, 1e-9, "west-facing"},
  };
  // Facing south at 45 degrees, a 30 degree slope acts like flat ground at 45 - 30 = 15 degrees.
  // East and west share one equivalent latitude and differ in the sign of solar noon: about 0.109
  // d earlier or later.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    HRUArgs s;
    s.slope = r.slope * DEG;
    s.aspect = r.aspect * DEG;
    auto hru = MakeHRU(s);
    // The plain latitude must not be changed by the slope; just the equivalent one is.
    EXPECT_NEAR(hru->GetLatRad(), 45.0 * DEG, 1e-15);
    EXPECT_NEAR(hru->GetLatEq(), r.latEq, 1e-9);
    EXPECT_NEAR(hru->GetSolarNoon(), r.solarNoon, r.tolerance);
  }
}

TEST_F(HydroUnitTest, BuiltWithEveryStateZeroAndClearedForcings) {
  // One store beyond the model's usual ones, so that an added store is seen to start at 0 as well.
  model.AddStateVar(SNOW);
  auto hru = MakeHRU();
  for (int i = 0; i < model.GetNumStateVars(); i++) {
    EXPECT_EQ(hru->GetStateVarValue(i), 0.0) << i;
  }
  EXPECT_EQ(hru->GetForcing("PRECIP"), 0.0);
  EXPECT_EQ(hru->GetForcing("TEMP_AVE"), 0.0);
  EXPECT_EQ(hru->GetNumAquiferLayers(), 0);
  EXPECT_NE(hru->GetTerrainProps(), nullptr);
}

// HRUs start from one cleared record: the first written is the HRU's own.
TEST_F(HydroUnitTest, ForcingsWrittenToOneHRUAreItsOwn) {
  auto first = MakeHRU();
  auto second = MakeHRU();
  force_struct F;
  F.precip = 12.0;
  F.temp_ave = -3.5;
  first->UpdateForcingFunctions(F);
  EXPECT_EQ(first->GetForcing("PRECIP"), 12.0);
  EXPECT_EQ(first->GetForcing("TEMP_AVE"), -3.5);
  EXPECT_EQ(second->GetForcing("PRECIP"), 0.0);
  EXPECT_EQ(second->GetForcing("TEMP_AVE"), 0.0);
  // Built after the first HRU was written to, so it would show values leaking into the common
  // start record.
  auto third = MakeHRU();
  EXPECT_EQ(third->GetForcing("PRECIP"), 0.0);
  // Reusing F shows that each HRU holds a copy: the first keeps 12 after the caller's record has
  // changed to 4.
  F.precip = 4.0;
  second->UpdateForcingFunctions(F);
  EXPECT_EQ(first->GetForcing("PRECIP"), 12.0);
  EXPECT_EQ(second->GetForcing("PRECIP"), 4.0);
  EXPECT_EQ(third->GetForcing("PRECIP"), 0.0);
}

TEST_F(HydroUnitTest, WithoutTerrainClassHoldsNoTerrainRecord) {
  // Calls the constructor directly because MakeHRU always passes a terrain class. This class may
  // be null, unlike the soil profile, vegetation and land use.
  CHydroUnit hru(&model, 7, 0, 1.0, 0, 300.0, 45.0, -80.0, 0.0, 0.0, HRU_STANDARD, profile, veg, nullptr,
                 nullptr, open);
  EXPECT_EQ(hru.GetTerrainProps(), nullptr);
}

// ---- constructor checks -------------------------------------------------------

TEST_F(HydroUnitTest, ZeroAreaAndNegativeBasinAreRecordedAndTheHRUIsBuilt) {
  struct Row {
    double area;
    int basin;
    const char *message;
  };
  const Row rows[] = {
      {0.0, 0, "CHydroUnit constructor:: HRU 7 has a negative or zero area"},
      {-3.0, 0, "CHydroUnit constructor:: HRU 7 has a negative or zero area"},
      {1.0, -1, "CHydroUnit constructor:: HRU 7 has a bad subbasin index specified"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.message);
    // Clears the count left by the row before, so that exactly one error can be expected below.
    ResetRecordedMessages();
    HRUArgs s;
    s.area = r.area;
    s.basin = r.basin;
    auto hru = MakeHRU(s);
    EXPECT_EQ(LastLine(dir.ErrorsFilePath()), std::string("ERROR : ") + r.message);
    EXPECT_EQ(GetNumRecordedErrors(), 1);
    EXPECT_EQ(hru->GetArea(), r.area);
    // A computed soil capacity shows that construction went on to the end after the error was
    // recorded.
    EXPECT_NEAR(hru->GetSoilCapacity(0), 200.0, 1e-9);
  }
}

TEST_F(HydroUnitDeathTest, MissingProfileClassOrModelStops) {
  // Each call leaves out one required pointer and gives the others, so the message must name that
  // one.
  EXPECT_STOPS_WITH(dir,
                    CHydroUnit(&model, 7, 0, 1.0, 0, 0.0, 45.0, -80.0, 0.0, 0.0, HRU_STANDARD, nullptr, veg,
                               nullptr, terrain, open),
                    "CHydroUnit constructor:: HRU 7: invalid soil profile specified");
  EXPECT_STOPS_WITH(dir,
                    CHydroUnit(&model, 7, 0, 1.0, 0, 0.0, 45.0, -80.0, 0.0, 0.0, HRU_STANDARD, profile, veg,
                               nullptr, terrain, nullptr),
                    "CHydroUnit constructor:: HRU 7: invalid land use class specified");
  EXPECT_STOPS_WITH(dir,
                    CHydroUnit(&model, 7, 0, 1.0, 0, 0.0, 45.0, -80.0, 0.0, 0.0, HRU_STANDARD, profile,
                               nullptr, nullptr, terrain, open),
                    "CHydroUnit constructor:: HRU 7: invalid vegetation class specified");
  EXPECT_STOPS_WITH(dir,
                    CHydroUnit(nullptr, 7, 0, 1.0, 0, 0.0, 45.0, -80.0, 0.0, 0.0, HRU_STANDARD, profile, veg,
                               nullptr, terrain, open),
                    "CHydroUnit constructor:: HRU 7: invalid model pointer specified");
}

TEST_F(HydroUnitDeathTest, MoreSoilLayersThanTheLimitStop) {
  // One layer too many. The message spells out 51 and 50, so it has to follow a change of
  // MAX_SOILLAYERS.
  model.SetNumSoilLayers(MAX_SOILLAYERS + 1);
  EXPECT_STOPS_WITH(dir, MakeHRU(),
                    "CHydroUnit constructor:: HRU 7: the model's 51 soil layers exceed the limit of 50");
}

// ---- soil and aquifer layers ----------------------------------------------------

TEST_F(HydroUnitTest, SoilLayerCapacities) {
  auto hru = MakeHRU();
  EXPECT_NEAR(hru->GetSoilThickness(0), 500.0, 1e-9);
  EXPECT_NEAR(hru->GetSoilThickness(1), 1000.0, 1e-9);
  EXPECT_NEAR(hru->GetSoilCapacity(0), 200.0, 1e-9);
  EXPECT_NEAR(hru->GetSoilCapacity(1), 400.0, 1e-9);
  // Tension storage is the part between SAT_WILT and FIELD_CAPACITY: 400 x 0.2 = 80 mm.
  EXPECT_NEAR(hru->GetSoilTensionStorageCapacity(1), 400.0 * (0.3 - 0.1), 1e-9);
}

TEST_F(HydroUnitTest, LayersOfTheBlankRecordHoldNoWater) {
  const HRU_type types[] = {HRU_LAKE, HRU_GLACIER, HRU_ROCK};
  for (HRU_type type : types) {
    SCOPED_TRACE(type);
    HRUArgs s;
    s.type = type;
    s.profile = blank;
    auto hru = MakeHRU(s);
    // The model has two soil layers although the blank profile has none. Both layers must still
    // answer, with 0, instead of stopping.
    for (int m = 0; m < 2; m++) {
      EXPECT_EQ(hru->GetSoilCapacity(m), 0.0);
      EXPECT_EQ(hru->GetSoilTensionStorageCapacity(m), 0.0);
      EXPECT_EQ(hru->GetStateVarMax(model.GetStateVarIndex(SOIL, m), hru->GetStateVarArray(), options), 0.0);
    }
  }
}

TEST_F(HydroUnitDeathTest, SoilLayerTheHRULacksStops) {
  auto hru = MakeHRU();
  // The model has two soil layers, so 2 is the first index past them.
  EXPECT_STOPS_WITH(dir, hru->GetSoilCapacity(2), "CHydroUnit::GetSoilCapacity: HRU 7 has no soil layer 2");
  EXPECT_STOPS_WITH(dir, hru->GetSoilProps(-1), "CHydroUnit::GetSoilProps: HRU 7 has no soil layer -1");
}

// An HRU keeps a few layers inside itself and more of them apart: the two
// soil layers and two or three aquifer layers fall on either side.
TEST_F(HydroUnitTest, AquiferLayersComeFromTheStack) {
  CSoilClass *gravel = MakeSoil("GRAVEL", {{"POROSITY", 0.3}});
  CSoilClass *clay = MakeSoil("CLAY", {{"POROSITY", 0.5}});
  for (int nAquifer : {2, 3}) {
    SCOPED_TRACE(nAquifer);
    CAquiferStack *stack = new CAquiferStack("DEEP" + std::to_string(nAquifer));
    // Capacities are 1000 x thickness x porosity: 600 and 3000 mm for the gravel and 1000 x 4 x
    // 0.5 = 2000 mm for the clay. The two gravel layers share one soil record and are told apart
    // by their thickness.
    stack->AddLayer(2.0, gravel);
    stack->AddLayer(10.0, gravel);
    if (nAquifer == 3) { stack->AddLayer(4.0, clay); }
    HRUArgs s;
    s.aquifer = stack;
    auto hru = MakeHRU(s);
    ASSERT_EQ(hru->GetNumAquiferLayers(), nAquifer);
    EXPECT_EQ(hru->GetAquiferProps(0), gravel->GetSoilStruct());
    EXPECT_EQ(hru->GetAquiferProps(1), gravel->GetSoilStruct());
    EXPECT_NEAR(hru->GetAquiferCapacity(0), 600.0, 1e-9);
    EXPECT_NEAR(hru->GetAquiferCapacity(1), 3000.0, 1e-9);
    if (nAquifer == 3) {
      EXPECT_EQ(hru->GetAquiferProps(2), clay->GetSoilStruct());
      EXPECT_NEAR(hru->GetAquiferCapacity(2), 2000.0, 1e-9);
    }
    // The aquifer layers leave the soil layers as the profile gave them.
    EXPECT_NEAR(hru->GetSoilCapacity(0), 200.0, 1e-9);
    EXPECT_NEAR(hru->GetSoilCapacity(1), 400.0, 1e-9);
    EXPECT_NEAR(hru->GetSoilThickness(1), 1000.0, 1e-9);
  }
}

TEST_F(HydroUnitDeathTest, AquiferLayerTheHRULacksStops) {
  auto bare = MakeHRU();  // as the HRU-file reader builds it: no stack
  EXPECT_STOPS_WITH(dir, bare->GetAquiferProps(0),
                    "CHydroUnit::GetAquiferProps: HRU 7 has no aquifer layer 0");
  EXPECT_STOPS_WITH(dir, bare->GetAquiferCapacity(0),
                    "CHydroUnit::GetAquiferCapacity: HRU 7 has no aquifer layer 0");

  CAquiferStack *stack = new CAquiferStack("ONE");
  // With a single layer, index 1 is already past the stack.
  stack->AddLayer(2.0, MakeSoil("SAND"));
  HRUArgs s;
  s.aquifer = stack;
  auto hru = MakeHRU(s);
  EXPECT_STOPS_WITH(dir, hru->GetAquiferCapacity(1),
                    "CHydroUnit::GetAquiferCapacity: HRU 7 has no aquifer layer 1");
}

TEST_F(HydroUnitDeathTest, AquiferStackDeeperThanTheSlotsStops) {
  CAquiferStack *stack = new CAquiferStack("TALL");
  CSoilClass *sand = MakeSoil("SAND");
  // The <= makes this one layer more than allowed, 11 for a limit of 10. The stack itself accepts
  // them; it is the HRU that must refuse.
  for (int m = 0; m <= MAX_AQUIFER_LAYERS; m++) {
    stack->AddLayer(1.0, sand);
  }
  HRUArgs s;
  s.aquifer = stack;
  EXPECT_STOPS_WITH(dir, MakeHRU(s),
                    "CHydroUnit constructor:: HRU 7: aquifer stack TALL has 11 layers, more than 10");
}

// ---- store maxima -----------------------------------------------------------------

TEST_F(HydroUnitTest, StateVarMaxByStoreType) {
  const int iCanopy = model.AddStateVar(CANOPY);
  const int iCanopySnow = model.AddStateVar(CANOPY_SNOW);
  const int iDepression = model.AddStateVar(DEPRESSION);
  const int iSnow = model.AddStateVar(SNOW);
  const int iLiquid = model.AddStateVar(SNOW_LIQ);
  const int iCover = model.AddStateVar(SNOW_COVER);
  const int iGround = model.AddStateVar(GROUNDWATER);
  auto hru = MakeHRU();
  // The canopy rows need the vegetation values derived for the date in tt.
  hru->RecalculateDerivedParams(options, tt);
  // Sets the snow that the liquid row depends on: 0.05 x 100 = 5 mm.
  hru->SetStateVarValue(iSnow, 100.0);

  struct Row {
    int i;
    double expected;
    const char *label;
  };
  const Row rows[] = {
      {model.GetStateVarIndex(SOIL, 0), 200.0, "top soil: 1000 x 0.5 m x 0.4"},
      {model.GetStateVarIndex(SOIL, 1), 400.0, "bottom soil"},
      {iCanopy, 0.9, "canopy: MAX_CAPACITY at full leaf area"},
      {iCanopySnow, 3.6, "canopy snow: MAX_SNOW_CAPACITY at full leaf area"},
      {iDepression, ALMOST_INF, "depression with DEP_MAX 0: no limit"},
      {iLiquid, 5.0, "snow liquid: SNOW_SWI 0.05 of 100 mm"},
      {iCover, 1.0, "snow cover"},
      {model.GetStateVarIndex(SURFACE_WATER), ALMOST_INF, "surface water"},
      {model.GetStateVarIndex(PONDED_WATER), ALMOST_INF, "ponded water"},
      {iGround, ALMOST_INF, "groundwater"},
  };
  // Stores without a limit report ALMOST_INF, a finite number, so the same near-comparison works
  // for every row.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(hru->GetStateVarMax(r.i, hru->GetStateVarArray(), options), r.expected, 1e-12);
  }
}

TEST_F(HydroUnitTest, StateVarMaxReadsTheGivenStatesNotTheHRUs) {
  const int iSnow = model.AddStateVar(SNOW);
  const int iLiquid = model.AddStateVar(SNOW_LIQ);
  auto hru = MakeHRU();
  // A copy of the HRU's states in which just the snow differs. The trial gives 0.05 x 40 = 2 mm,
  // while the HRU's own snow of 0 gives 0, so the limit must come from the array passed in.
  std::vector<double> trial(hru->GetStateVarArray(), hru->GetStateVarArray() + model.GetNumStateVars());
  trial[iSnow] = 40.0;
  EXPECT_NEAR(hru->GetStateVarMax(iLiquid, trial.data(), options), 2.0, 1e-12);
  EXPECT_EQ(hru->GetStateVarMax(iLiquid, hru->GetStateVarArray(), options), 0.0);
}

TEST_F(HydroUnitTest, DepressionLimitedByAPositiveDepMax) {
  const int iDepression = model.AddStateVar(DEPRESSION);
  HRUArgs s;
  // The counterpart of DEP_MAX 0: a positive value is itself the limit.
  s.land_use = MakeLandUse("PONDS", {{"DEP_MAX", 12.5}});
  auto hru = MakeHRU(s);
  EXPECT_EQ(hru->GetStateVarMax(iDepression, hru->GetStateVarArray(), options), 12.5);
}

TEST_F(HydroUnitTest, SnowLiquidWithoutSnowStoreHoldsNothing) {
  const int iLiquid = model.AddStateVar(SNOW_LIQ);
  auto hru = MakeHRU();
  // Liquid is present, but without a SNOW store there is no snow to hold it, so the maximum is 0
  // and not the amount in store.
  hru->SetStateVarValue(iLiquid, 3.0);
  EXPECT_EQ(hru->GetStateVarMax(iLiquid, hru->GetStateVarArray(), options), 0.0);
}

// ---- snow getters ------------------------------------------------------------------

TEST_F(HydroUnitTest, SnowGettersWithAndWithoutTheirStores) {
  struct Row {
    std::vector<std::pair<sv_type, double>> stores;  // added with their values
    double SWE, albedo, temperature, cover;
    const char *label;
  };
  // Without a SNOW_COVER store the cover is 0 or 1, switching at 0.1 mm of snow. With one, its
  // value counts whatever the snow says: 0.4 over 50 mm, and 0.25 with no snow store at all.
  const Row rows[] = {
      {{}, 0.0, 0.8, -2.0, 0.0, "no snow stores: SNOW_TEMPERATURE, albedo 0.8"},
      {{{SNOW, 0.09}}, 0.09, 0.8, -2.0, 0.0, "0.09 mm does not cover"},
      {{{SNOW, 0.1}}, 0.1, 0.8, -2.0, 1.0, "0.1 mm covers"},
      {{{SNOW, 50.0}, {SNOW_COVER, 0.4}, {SNOW_ALBEDO, 0.6}, {SNOW_TEMP, -7.5}},
       50.0,
       0.6,
       -7.5,
       0.4,
       "every store"},
      {{{SNOW_COVER, 0.25}}, 0.0, 0.8, -2.0, 0.25, "cover store without snow"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    // Each row needs its own set of stores, so it gets its own model, filled before the HRU is
    // built.
    FakeModel m(2);
    std::vector<int> index;
    for (const auto &sv : r.stores) {
      index.push_back(m.AddStateVar(sv.first));
    }
    CHydroUnit hru(&m, 7, 0, 1.0, 0, 300.0, 45.0, -80.0, 0.0, 0.0, HRU_STANDARD, profile, veg, nullptr,
                   terrain, open);
    // index and r.stores run in parallel: entry j of one is the model index of entry j of the
    // other.
    for (size_t j = 0; j < index.size(); j++) {
      hru.SetStateVarValue(index[j], r.stores[j].second);
    }
    EXPECT_EQ(hru.GetSnowSWE(), r.SWE);
    EXPECT_EQ(hru.GetSnowAlbedo(), r.albedo);
    EXPECT_EQ(hru.GetSnowTemperature(), r.temperature);
    EXPECT_EQ(hru.GetSnowCover(), r.cover);
  }
}

// ---- albedo ---------------------------------------------------------------------------

TEST_F(HydroUnitTest, TotalAlbedo) {
  const CLandUseClass *forest = MakeLandUse("WOODS", {{"FOREST_COVERAGE", 1.0}, {"FOREST_SPARSENESS", 0.0}});
  // About 0.05, so the forest row is roughly 0.95 x 0.14 + 0.05 x 0.1 = 0.138: the canopy hides
  // most of the lake.
  const double v = std::exp(-0.5 * 6.0);  // sky view under LAI 6 with SVF_EXTINCTION 0.5
  struct Row {
    HRU_type type;
    const CLandUseClass *land_use;
    // Wetness is this over the 200 mm capacity and mixes ALBEDO_DRY 0.3 with ALBEDO_WET 0.1. 100
    // mm is half wet and gives 0.2; 300 mm would be 1.5 and is held at 1, giving 0.1.
    double top_soil;  // mm of 200
    // 10 mm is above the 0.1 mm needed for full cover, so the snow albedo of 0.8 replaces the 0.2
    // of the half-wet soil.
    double snow;      // mm SWE
    double expected;
    const char *label;
  };
  const Row rows[] = {
      {HRU_LAKE, nullptr, 0.0, 0.0, 0.1, "lake without snow or forest"},
      {HRU_GLACIER, nullptr, 0.0, 0.0, 0.4, "glacier"},
      {HRU_ROCK, nullptr, 0.0, 0.0, 0.35, "rock"},
      {HRU_STANDARD, nullptr, 0.0, 0.0, 0.3, "dry soil"},
      {HRU_STANDARD, nullptr, 100.0, 0.0, 0.2, "half-wet soil"},
      {HRU_STANDARD, nullptr, 300.0, 0.0, 0.1, "wetness clamped at 1"},
      {HRU_STANDARD, nullptr, 100.0, 10.0, 0.8, "snow-covered"},
      {HRU_LAKE, forest, 0.0, 0.0, (1.0 - v) * 0.14 + v * 0.1, "forest over a lake"},
  };
  const int iSnow = model.AddStateVar(SNOW);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    HRUArgs s;
    s.type = r.type;
    s.land_use = r.land_use;
    auto hru = MakeHRU(s);
    // Done before the albedo is read, since the canopy's share depends on the leaf area derived
    // for the date.
    hru->RecalculateDerivedParams(options, tt);
    hru->SetStateVarValue(model.GetStateVarIndex(SOIL, 0), r.top_soil);
    hru->SetStateVarValue(iSnow, r.snow);
    EXPECT_NEAR(hru->GetTotalAlbedo(), r.expected, 1e-12);
  }
}

TEST_F(HydroUnitTest, TotalAlbedoWithoutATopSoilStoreTakesTheDrySoil) {
  // The lumped soil model: one soil layer, but no SOIL store.
  model.SetStateVars(
      {{SURFACE_WATER, 0}, {ATMOSPHERE, 0}, {ATMOS_PRECIP, 0}, {PONDED_WATER, 0}, {LUMPED_LANDFORM, 0}});
  model.SetNumSoilLayers(1);
  CSoilProfile *one = new CSoilProfile("ONE");
  one->AddHorizon(1.0, MakeSoil("SILT", {{"ALBEDO_DRY", 0.25}}));
  HRUArgs s;
  s.profile = one;
  auto hru = MakeHRU(s);
  hru->RecalculateDerivedParams(options, tt);
  // This water must not be taken for top soil moisture: with no SOIL store to read, the wetness
  // counts as 0 and the albedo stays at the dry 0.25.
  hru->SetStateVarValue(model.GetStateVarIndex(LUMPED_LANDFORM), 80.0);
  EXPECT_NEAR(hru->GetTotalAlbedo(), 0.25, 1e-12);
}

// ---- daily forcings ---------------------------------------------------------------------

TEST_F(HydroUnitTest, CopyDailyForcingsCopiesTheElevenDailyValuesOnly) {
  // A daily field added to CopyDailyForcings has to be added here too, and the count of 11 raised.
  double force_struct::*const daily[] = {
      &force_struct::temp_daily_min, &force_struct::temp_daily_max, &force_struct::temp_daily_ave,
      &force_struct::temp_month_max, &force_struct::temp_month_min, &force_struct::temp_month_ave,
      &force_struct::ET_radia,       &force_struct::SW_radia_unc,   &force_struct::day_length,
      &force_struct::day_angle,      &force_struct::PET_month_ave};
  force_struct source;
  // Treats the record as an array of doubles, which holds as long as each field is a double.
  constexpr int N = sizeof(force_struct) / sizeof(double);
  double *src = reinterpret_cast<double *>(&source);
  for (int j = 0; j < N; j++) {
    // A different number in each field, so a value copied into the wrong place is noticed.
    src[j] = 100.0 + j;
  }
  auto hru = MakeHRU();
  hru->UpdateForcingFunctions(source);

  force_struct target;
  double *dst = reinterpret_cast<double *>(&target);
  for (int j = 0; j < N; j++) {
    // Marks each field as untouched; -1 cannot be confused with source values, which start at 100.
    dst[j] = -1.0;
  }
  hru->CopyDailyForcings(target);

  int copied = 0;
  for (int j = 0; j < N; j++) {
    bool is_daily = false;
    for (auto field : daily) {
      // Compares addresses to find out whether position j is one of the listed fields, so the
      // order of the fields in the record does not matter.
      is_daily = is_daily || (&(target.*field) == &dst[j]);
    }
    SCOPED_TRACE(j);
    EXPECT_EQ(dst[j], is_daily ? src[j] : -1.0);
    copied += is_daily ? 1 : 0;
  }
  // Shows that each listed field was matched to a position; otherwise the loop could pass without
  // having checked it.
  EXPECT_EQ(copied, 11);
}

// ---- default options: nothing that runs whatever the options sees a marker ---------------

TEST_F(HydroUnitTest, DefaultOptionClassesGiveFiniteCapacitiesAndAlbedo) {
  // Adds the stores whose maxima depend on class parameters or on snow, so that the loop below
  // reaches them.
  for (sv_type t : {CANOPY, CANOPY_SNOW, DEPRESSION, SNOW, SNOW_LIQ, SNOW_COVER, GROUNDWATER}) {
    model.AddStateVar(t);
  }
  // Soil, vegetation and land use as the reader leaves them: nothing given.
  CSoilProfile *plain = new CSoilProfile("PLAIN");
  plain->AddHorizon(1.0, MakeSoil("DEFAULT_SOIL"));
  const CLandUseClass *lu = MakeLandUse("DEFAULT_LU");
  const CVegetationClass *vc = MakeVeg("DEFAULT_VEG");
  for (HRU_type type : {HRU_STANDARD, HRU_LAKE, HRU_GLACIER, HRU_ROCK}) {
    SCOPED_TRACE(type);
    // As in the other tests, just the standard HRU gets a profile with horizons.
    CHydroUnit hru(&model, 7, 0, 1.0, 0, 300.0, 45.0, -80.0, 0.0, 0.0, type,
                   type == HRU_STANDARD ? plain : blank, vc, nullptr, nullptr, lu);
    hru.RecalculateDerivedParams(options, tt);
    for (int i = 0; i < model.GetNumStateVars(); i++) {
      const double cap = hru.GetStateVarMax(i, hru.GetStateVarArray(), options);
      // Stores without a limit pass too, since ALMOST_INF is finite; infinity, NaN and negative
      // capacities fail.
      EXPECT_TRUE(std::isfinite(cap) && cap >= 0.0) << "state variable " << i << ": " << cap;
    }
    const double albedo = hru.GetTotalAlbedo();
    // NaN fails here as well, because a comparison with it is false.
    EXPECT_TRUE(albedo >= 0.0 && albedo <= 1.0) << albedo;
    EXPECT_TRUE(std::isfinite(hru.GetSnowTemperature()));
    // Reads the derived record as plain doubles, relying on the size check at the top. An infinite
    // or NaN value in any field would show that a parameter the reader does not require had gone
    // into the calculation unset.
    const double *vv = reinterpret_cast<const double *>(hru.GetVegVarProps());
    for (int j = 0; j < NUM_VEG_VAR_DOUBLES; j++) {
      EXPECT_TRUE(std::isfinite(vv[j])) << "field " << j;
    }
  }
}

}  // namespace
