// Solar geometry and radiation against the FAO-56 worked examples and the
// closed forms of each method.
#include <gtest/gtest.h>

#include <cmath>

#include "forcing/Radiation.h"
#include "foundation/Constants.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/Thermodynamics.h"
#include "model/Model.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;

// FAO-56 examples 8 and 9: 20 S on 3 September (day 246, 0-based 245).
constexpr double FAO_LAT = -20.0 * DEG;
constexpr double FAO_DAY = 245.5;  // the day's centre
constexpr int FAO_YEAR = 2001;

TEST(RadiationTest, ExtraterrestrialRadiationAndDayLengthOfTheFAOExample) {
  const double angle = CRadiation::DayAngle(FAO_DAY, FAO_YEAR);
  const double declin = CRadiation::SolarDeclination(angle);
  EXPECT_NEAR(declin, 0.120, 0.0015);  // FAO: 0.120 rad
  const double L = CRadiation::DayLength(FAO_LAT, declin);
  EXPECT_NEAR(L * 24.0, 11.7, 0.05);  // FAO: 11.7 h
  const double Ra = CRadiation::CalcETRadiation(FAO_LAT, FAO_LAT, declin, CRadiation::EccentricityCorr(angle), 0.0,
                                                0.0, L, 0.0, true);
  EXPECT_NEAR(Ra, 32.2, 0.15);  // FAO: 32.2 MJ/m2/d
}

TEST(RadiationTest, AHorizontalSurfaceIntegratesTheWholeDay) {
  // Ra = 118.1 E / pi (ws sin(lat) sin(d) + cos(lat) cos(d) sin(ws)), ws the sunset hour angle.
  for (double lat_deg : {-40.0, 0.0, 30.0, 55.0}) {
    SCOPED_TRACE(lat_deg);
    const double lat = lat_deg * DEG, angle = CRadiation::DayAngle(100.5, 2001);
    const double d = CRadiation::SolarDeclination(angle), E = CRadiation::EccentricityCorr(angle);
    const double ws = std::acos(-std::tan(lat) * std::tan(d));
    const double expected = 118.1 * E / PI * (ws * std::sin(lat) * std::sin(d) + std::cos(lat) * std::cos(d) * std::sin(ws));
    const double L = CRadiation::DayLength(lat, d);
    EXPECT_NEAR(CRadiation::CalcETRadiation(lat, lat, d, E, 0.0, 0.0, L, 0.0, true), expected, 1e-4);
  }
}

TEST(RadiationTest, ClearSkyRadiationIsNearTheFAOSeaLevelValue) {
  // The clear-sky method attenuates by air mass and precipitable water where
  // FAO-56 takes 0.75 Ra at sea level (24.2 MJ/m2/d here); 10 % apart at most.
  const double angle = CRadiation::DayAngle(FAO_DAY, FAO_YEAR);
  const double L = CRadiation::DayLength(FAO_LAT, CRadiation::SolarDeclination(angle));
  double ET = 0.0;
  const double Rso =
      CRadiation::ClearSkySolarRadiation(FAO_DAY, FAO_LAT, FAO_LAT, 0.0, angle, L, 0.0, 10.0, ET, true);
  EXPECT_NEAR(ET, 32.2, 0.15);
  EXPECT_NEAR(Rso, 0.75 * 32.2, 0.1 * 0.75 * 32.2);
  EXPECT_LT(Rso, ET);
}

TEST(RadiationTest, DayLengthAndDayAngleEdges) {
  const double summer = 0.40928, winter = -0.40928;  // rad
  const struct {
    double lat_deg, declin, length;
  } cases[] = {{0.0, summer, 0.5}, {0.0, winter, 0.5}, {80.0, summer, 1.0}, {80.0, winter, 0.0}, {-80.0, summer, 0.0}};
  for (const auto &c : cases) { EXPECT_NEAR(CRadiation::DayLength(c.lat_deg * DEG, c.declin), c.length, 1e-12); }
  EXPECT_NEAR(CRadiation::DayAngle(365.0 / 2.0, 2001), PI, 1e-12);
  EXPECT_NEAR(CRadiation::DayAngle(366.0 / 2.0, 2000), PI, 1e-12);
}

TEST(RadiationTest, OpticalAirMassEdges) {
  EXPECT_EQ(CRadiation::OpticalAirMass(0.5, 0.1, 0.0, 0.0, true), 39.7);  // no daylight
  EXPECT_EQ(CRadiation::OpticalAirMass(0.0, 0.0, 0.5, 0.5, false), 39.7);  // midnight
  EXPECT_NEAR(CRadiation::OpticalAirMass(0.0, 0.0, 0.5, 0.0, false), 1.02129227 / 1.008307 - 0.01287829, 1e-12);
  // A day whose noon sun stays lower than 10 degrees (70 S in June): the
  // low-sun approximation for the whole day, air masses far above the
  // overhead sun's.
  const double lat = -70.0 * DEG, declin = 0.3;
  const double L = CRadiation::DayLength(lat, declin);
  const double M = CRadiation::OpticalAirMass(lat, declin, L, 0.0, true);
  EXPECT_NEAR(M, CRadiation::MassFunct(lat, declin, std::cos(6.283185 * L / 2), 0.03716, 1.5383222, -1.69726057, L / 2) / (L / 2),
              1e-12);
  EXPECT_GT(M, 5.0);
  // Between the regimes the daily mean lies between the noon and horizon values.
  const double M_mid = CRadiation::OpticalAirMass(50 * DEG, 0.0, 0.5, 0.0, true);
  EXPECT_GT(M_mid, CRadiation::OpticalAirMass(50 * DEG, 0.0, 0.5, 0.0, false));
  EXPECT_LT(M_mid, 39.7);
}

TEST(RadiationTest, CloudFactors) {
  ScopedOutputDir dir;
  optStruct O;
  force_struct F;
  F.cloud_cover = 0.0;
  O.SW_cloudcorr = SW_CLOUD_CORR_DINGMAN;
  EXPECT_NEAR(CRadiation::SWCloudCoverCorrection(O, F), 0.355 + 0.68, 1e-15);
  O.SW_cloudcorr = SW_CLOUD_CORR_NONE;
  EXPECT_EQ(CRadiation::SWCloudCoverCorrection(O, F), 1.0);
}

// Long-wave methods on an HRU of the builder.
TEST(RadiationTest, LongwaveMethods) {
  struct Case {
    LW_method method;
    double forest;
    double T, Tdaily, Tmin, cloud;
    double expected;
    const char *label;
  };
  const double T = 10.0, TK = T + 273.16;
  const double eps = 1.72 * std::pow(GetSaturatedVaporPressure(T) / TK, 1.0 / 7.0) * (1 + 0.22 * 0.25);
  const Case cases[] = {
      {LW_RAD_DEFAULT, 1.0, T, T, T, 0.5, 0.0, "fully forested: none"},
      {LW_RAD_DEFAULT, 0.0, T, T, T, 0.5, 4.9e-9 * 0.99 * (eps - 1.0) * TK * TK * TK * TK, "open"},
      {LW_RAD_HSPF, 0.0, 10.0, 0, 0, 0.5, 1.00416 * (3.6 - 6.6) * 0.5, "HSPF, negative part shaded by cloud"},
      {LW_RAD_HSPF, 0.0, -10.0, 0, 0, 0.0, 1.00416 * (-3.06 - 6.6), "HSPF below freezing"},
      {LW_RAD_UBCWM, 0.0, 0, 5.0, 1.0, 0.5, 0.334 * (0.5 * (0.94 * 5 - 20) + 0.5 * 1.24 * 1.0), "UBCWM open"},
      {LW_RAD_DATA, 0.0, 0, 0, 0, 0, 7.5, "data"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.LandUse("FOREST_COVERAGE", c.forest).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
    CModel *m = b.Build();
    Options.LW_radiation = c.method;
    force_struct F;
    F.temp_ave = c.T;
    F.temp_daily_ave = c.Tdaily;
    F.temp_daily_min = c.Tmin;
    F.cloud_cover = c.cloud;
    F.LW_radia = 7.5;
    EXPECT_NEAR(CRadiation::EstimateLongwaveRadiation(Options, F, m->GetHydroUnit(0)), c.expected, 1e-12);
  }
}

TEST(RadiationDeathTest, DynamicCanopyCorrectionIsAStub) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.Build();
  Options.SW_canopycorr = SW_CANOPY_CORR_DYNAMIC;
  EXPECT_STOPS_WITH(dir, CRadiation::SWCanopyCorrection(Options, m->GetHydroUnit(0)),
                    "SWCanopyCorrection::SW_CANOPY_CORR_DYNAMIC");
}

}  // namespace
