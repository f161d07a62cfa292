// Potential melt by every method, the UBCWM daily melt and the heat terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "forcing/PotentialMelt.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "foundation/Thermodynamics.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"

namespace {

// The drag term k2 is (0.42 / ln(2.0 / 0.001))^2, about 0.00305, and both fluxes scale with it.
// The expected values are spelled out here with their constants, so a changed constant or a lost
// unit factor in the heat functions shows up.
TEST(HeatTermsTest, SensibleAndLatentHeatArePerDay) {
  // Ta 5 C over snow at 0 C, 3 m/s at 2 m over a 1 mm roughness.
  const double k2 = std::pow(0.42 / std::log(2.0 / 0.001), 2);
  const double Qh = GetSensibleHeatSnow(5.0, 0.0, 3.0, 2.0, 0.001);
  // The factor 86400 turns a flux per second into one per day: 0.001182016 * 0.00305 * 3 * 5 is
  // about 5.4e-5 MJ/m2/s, or 4.68 MJ/m2/d, which the rounded check below confirms.
  EXPECT_NEAR(Qh, 0.001182016 * k2 * 3.0 * 5.0 * 86400.0, 1e-12);
  EXPECT_NEAR(Qh, 4.7, 0.05);  // MJ/m2/d
  const double Qe = GetLatentHeatSnow(100.0, 5.0, 0.0, 0.8, 3.0, 2.0, 0.001);
  const double de = 0.8 * (GetSaturatedVaporPressure(5.0) - GetSaturatedVaporPressure(0.0));
  EXPECT_NEAR(Qe, 0.726496 * k2 / 100.0 * 2.501 * 3.0 * de * 86400.0, 1e-12);
  // A value per second would be of the order of 1e-5, so this bound catches a lost day factor even
  // if the expected expression lost it too.
  EXPECT_GT(Qe, 1.0);
}

TEST(HeatTermsTest, RainHeatBySnowTemperature) {
  const double Td = GetDewPointTemp(GetVaporPressure(-2.0, 0.9));
  // The pack temperature selects the branch, and exactly 0 C belongs to neither side: there the
  // rain gives only its sensible heat. Below 0 C each mm also releases 0.334 MJ/m2 by freezing, so
  // 10 mm add 3.34 MJ/m2 to the sensible part.
  const struct {
    double Ts, R, expected;
    const char *label;
  } cases[] = {
      {1.0, 10.0, 0.0, "warm pack: nothing"},
      {0.0, 10.0, 10.0 * 0.004186 * GetDewPointTemp(GetVaporPressure(0.0, 0.9)), "at 0 C: sensible heat"},
      {-2.0, 10.0, 10.0 * (0.004186 * Td + 0.334), "cold pack: it freezes"},
      {-2.0, 0.0, 0.0, "no rain"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_NEAR(GetRainHeatInput(c.Ts, c.R, 0.9), c.expected, 1e-12);
  }
  // Zero humidity means zero vapour pressure, for which no finite dew point exists; the heat must
  // still come out finite.
  EXPECT_TRUE(std::isfinite(GetRainHeatInput(-2.0, 10.0, 0.0)));  // dry air
}

// The land_use pairs are property names and values written to the HRU's land-use class before the
// estimate.
struct MeltCase {
  potmelt_method method;
  std::vector<std::pair<std::string, double>> land_use;
  force_struct F;
  double expected;  // mm/d
  const char *label;
};

// One temperature and one precipitation fill both the step and the daily fields, so a method may
// read either. SW is given before albedo; the expected values take off the reflected part.
force_struct Record(double Ta, double Tmin, double precip, double snow_frac, double SW, double LW, double wind,
                    double cloud = 0.0) {
  force_struct F;
  F.temp_ave = F.temp_daily_ave = Ta;
  F.temp_daily_min = Tmin;
  F.precip = F.precip_daily_ave = precip;
  F.snow_frac = snow_frac;
  F.SW_radia = SW;
  F.LW_radia = LW;
  F.wind_vel = wind;
  F.cloud_cover = cloud;
  F.air_pres = 101.325;
  F.rel_humidity = 0.5;
  return F;
}

TEST(PotentialMeltTest, EveryMethodAtOneState) {
  const double alpha = 0.8;  // snow albedo without a SNOW_ALBEDO store
  const double v = 2.0 * 3.6;
  // Only the cases with WIND_EXPOSURE set to 1 use this; at 7.2 km/h it is about 1.72.
  const double kh = 0.239 * v;
  force_struct data = Record(1, 0, 0, 0, 0, 0, 0);
  data.potential_melt = 7.25;
  force_struct hbv = Record(2, 0, 0, 0, 0, 0, 0);
  // With the minimum factor 1 the 2 C give 2 mm/d, where the full MELT_FACTOR of 4 would give 8.
  hbv.day_angle = 6.111043;  // late December: the minimum factor
  // The plain degree-day melt may go negative (3 * -2 = -6), while the restricted one stops at 0.
  // For USACE the forest cover picks the formula, and rain on open ground replaces the radiation
  // and cloud terms: (1.33 + 1.7208 + 0.063) * 2 + 2.3 = 8.53, although the record still has SW
  // 11.
  const MeltCase cases[] = {
      {POTMELT_DEGREE_DAY, {{"MELT_FACTOR", 3}}, Record(-2, -5, 0, 0, 0, 0, 2), -6.0, "degree day below 0"},
      {POTMELT_RESTRICTED, {{"MELT_FACTOR", 3}}, Record(-2, -5, 0, 0, 0, 0, 2), 0.0, "restricted, no radiation"},
      {POTMELT_RESTRICTED, {{"MELT_FACTOR", 3}}, Record(2, -5, 0, 0, 10, -1, 2), 6.0 + (0.2 * 10 - 1) / 0.334,
       "restricted, warm"},
      {POTMELT_DATA, {}, data, 7.25, "data"},
      {POTMELT_HBV, {{"MELT_FACTOR", 4}, {"MIN_MELT_FACTOR", 1}, {"HBV_MELT_ASP_CORR", 0}}, hbv, 2.0 * 1.0, "HBV in December"},
      {POTMELT_EB, {}, Record(2, 0, 0, 0, 10, -1, 0), (0.2 * 10 - 1) / 0.334, "energy balance without roughness"},
      {POTMELT_USACE, {{"FOREST_COVERAGE", 0.8}}, Record(2, -1, 0, 0, 0, 0, 2), 3.38 * (0.53 * 2 + 0.47 * -1),
       "USACE, forest 0.8"},
      {POTMELT_USACE, {{"FOREST_COVERAGE", 0.6}, {"WIND_EXPOSURE", 1}}, Record(2, -1, 0, 0, 0, 0, 2),
       kh * (0.22 * 2 - 0.78) + 1.33 * 0.6 * 2, "USACE, forest 0.6"},
      {POTMELT_USACE, {{"FOREST_COVERAGE", 0.1}, {"WIND_EXPOSURE", 1}}, Record(2, -1, 0, 0, 11, 0, 2),
       1.1 * 0.9 * 2.43 * 10 * (1 - alpha) + kh * (0.22 * 2 - 0.78) + 1.33 * 0.1 * 2, "USACE, forest 0.1"},
      {POTMELT_USACE, {{"FOREST_COVERAGE", 0.0}, {"WIND_EXPOSURE", 1}}, Record(2, 2, 0, 0, 11, 0, 2, 0.5),
       1.1 * 3.08 * 10 * (1 - alpha) + 0.5 * (0.969 * 2 - 21.34) + 0.5 * 1.33 * 2 + kh * 2, "USACE, open"},
      {POTMELT_USACE, {{"FOREST_COVERAGE", 0.0}, {"WIND_EXPOSURE", 1}}, Record(2, 2, 5, 0, 11, 0, 2),
       (1.33 + kh + 0.0126 * 5) * 2 + 2.3, "USACE, rain"},
  };
  for (const MeltCase &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
    CModel *m = b.Build();
    // Past completion, which marks what no chosen process needs.
    for (const auto &kv : c.land_use) { CLandUseClass::StringToLUClass("BUILT_LU")->SetSurfaceProperty(kv.first, kv.second); }
    Options.potmelt = c.method;
    time_struct tt;
    EXPECT_NEAR(m->EstimatePotentialMelt(&c.F, Options, m->GetHydroUnit(0), tt), c.expected, 1e-9);
  }
}

TEST(PotentialMeltTest, UBCWMDailyMelt) {
  const double p = 1.0;  // air pressure of the record / 101.325
  struct Case {
    force_struct F;
    bool bugs;
    HRU_type type;
    double expected;
    const char *label;
  };
  // Melt in mm per mm of rain and degree, about 0.0125: 3 mm of rain (4 mm, a quarter of it snow)
  // at 3 C melt about 0.11 mm.
  const double c_rain = 0.004186 / 0.334;
  const double M_rad = (0.2 * 10.0 + 1.0) / 0.334;
  const double v = 2.0 * 3.6;
  // This is 1 - 2.19 / 51.84, about 0.958, so neither limit acts in the wind case. The wind speed
  // is squared in the denominator, which is why still air has cases of its own: at 3 C the ratio
  // is unbounded, at 0 C it is 0 / 0.
  const double B = std::min(std::max(1.0 - 7.7 * 0.095 * 3.0 / (v * v), 0.0), 1.6);
  const Case cases[] = {
      {Record(3, 1, 4, 0.25, 10, 1, 0), false, HRU_STANDARD, M_rad + c_rain * 3 * 4 * 0.75, "still air"},
      {Record(0, -1, 0, 0, 10, 1, 0), false, HRU_STANDARD, M_rad, "still air at 0 C"},
      {Record(3, 1, 4, 0.25, 10, 1, 0), true, HRU_STANDARD, M_rad + 0.00125 * 3 * 4 * 0.75, "the UBCWM's coefficient"},
      {Record(3, 1, 0, 0, 10, 1, 2), false, HRU_STANDARD, M_rad + 0.113 * p * 3 * B * v + 0.44 * 1 * B * v * p,
       "wind"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.SubBasin(1, -1).HRU(1, 1, 1.0, c.type).Gauge("G");
    CModel *m = b.Build();
    Options.retain_UBCWM_bugs = c.bugs;
    time_struct tt;
    const double M = UBC_DailyPotentialMelt(Options, c.F, m->GetHydroUnit(0), tt);
    EXPECT_TRUE(std::isfinite(M));
    EXPECT_NEAR(M, c.expected, 1e-9);
  }
}

TEST(PotentialMeltTest, UBCWMGlacierWithoutSnowTakesTheAdjustedAlbedo) {
  ScopedOutputDir dir;
  ModelBuilder b;
  // State follows the second HRU, so only that one carries snow and the first is bare ice.
  b.StateVariable(SNOW).SubBasin(1, -1).HRU(1, 1, 1.0, HRU_GLACIER).HRU(2, 1, 1.0, HRU_GLACIER).State(SNOW, -1, 1.0);
  b.Gauge("G");
  CModel *m = b.Build();
  const double a_min = CGlobalParams::GetParams()->UBC_MIN_SNOW_ALBEDO;
  // At 0 C without wind, rain or long-wave radiation, short-wave absorption is the only source of
  // melt.
  const force_struct F = Record(0, 0, 0, 0, 10, 0, 0);
  time_struct tt;
  const double albedo_bare = 1.0 - 0.2 * (1.0 - a_min);
  // The bare HRU absorbs 0.2 * (1 - a_min) of the radiation, so its melt is (1 - a_min) times that
  // of the snow-covered one, which is 2 / 0.334 = 5.99 mm/d.
  EXPECT_NEAR(UBC_DailyPotentialMelt(Options, F, m->GetHydroUnit(0), tt), (1 - albedo_bare) * 10 / 0.334, 1e-12);
  EXPECT_NEAR(UBC_DailyPotentialMelt(Options, F, m->GetHydroUnit(1), tt), 0.2 * 10 / 0.334, 1e-12);
}

}  // namespace
