// The orographic corrections of precipitation and PET and the UBC short-wave
// estimate against values worked by hand from their formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "forcing/Gauge.h"
#include "forcing/OrographicCorrections.h"
#include "forcing/Radiation.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilProfile.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

namespace {

constexpr double DEG = 3.14159265358979323846 / 180.0;

CHydroProcessABC *Drain(CModel &m) { return new CmvLinearTest(m.GetStateVarIndex(SOIL, 0), 0, 0.1); }

force_struct Precipitation(double precip, double five_day, double daily) {
  force_struct F;
  ZeroOutForcings(F);
  F.precip = precip;
  F.precip_5day = five_day;
  F.precip_daily_ave = daily;
  return F;
}

struct PrecipCase {
  orocorr_method method;
  double elev, ref_elev;             // m
  double precip, five_day, daily;    // as the gauges give them
  double e_precip, e_five_day, e_daily;
  const char *label;
};

// PRECIP_LAPSE 1 mm/d per 1000 m; the HBV gradient is 0.00008 per m up to 5000 m.
TEST(OrographicCorrectionsTest, LapseAndHBVPrecipitation) {
  const PrecipCase cases[] = {
      {OROCORR_SIMPLELAPSE, 1000.0, 0.0, 10.0, 40.0, 8.0, 11.0, 41.0, 9.0, "1000 m above: 1 mm/d more"},
      {OROCORR_SIMPLELAPSE, 0.0, 1000.0, 0.4, 40.0, 8.0, 0.0, 39.0, 7.0, "the step's precipitation held at 0"},
      {OROCORR_SIMPLELAPSE, 0.0, 1000.0, 10.0, 0.6, 8.0, 9.0, 0.0, 7.0, "the five-day total held at 0"},
      {OROCORR_SIMPLELAPSE, 0.0, 1000.0, 10.0, 40.0, 0.2, 9.0, 39.0, 0.0, "the daily mean held at 0"},
      {OROCORR_HBV, 1500.0, 500.0, 10.0, 50.0, 5.0, 10.8, 54.0, 5.4, "1000 m above: factor 1.08"},
      {OROCORR_HBV, 0.0, 1000.0, 10.0, 50.0, 5.0, 9.2, 46.0, 4.6, "1000 m below: factor 0.92"},
      {OROCORR_HBV, 6000.0, 500.0, 10.0, 50.0, 5.0, 10.0, 50.0, 5.0, "above 5000 m: no gradient"},
      {OROCORR_HBV, 0.0, 13000.0, 10.0, 50.0, 5.0, 0.0, 0.0, 0.0, "13000 m below: factor 1 - 1.04, held at 0"},
  };
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.BuildInitialized();
  CGlobalParams::SetGlobalProperty("PRECIP_LAPSE", 1.0);
  time_struct tt;
  JulianConvert(0.0, Options.julian_start_day, Options.julian_start_year, tt);
  for (const PrecipCase &c : cases) {
    SCOPED_TRACE(c.label);
    Options.orocorr_precip = c.method;
    force_struct F = Precipitation(c.precip, c.five_day, c.daily);
    m->CorrectPrecip(Options, F, c.elev, c.ref_elev, 0, tt);
    EXPECT_NEAR(F.precip, c.e_precip, 1e-12);
    EXPECT_NEAR(F.precip_5day, c.e_five_day, 1e-12);
    EXPECT_NEAR(F.precip_daily_ave, c.e_daily, 1e-12);
  }
}

// c = 1 / (68 - 3.6 * 3.28 * dz / 1000 + 6500 / (esat(T_jul) - esat(T_feb))), esat in kPa,
// with the gauges' July and February normals weighted for the HRU.
TEST(OrographicCorrectionsTest, PRMSPETFromTheWeightedNormals) {
  ScopedOutputDir dir;
  ModelBuilder b;
  Options.orocorr_PET = OROCORR_PRMS;
  Options.interpolation = INTERP_AVERAGE_ALL;
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("A").Gauge("B");
  CModel *m = b.Build();
  double a[12], bb[12];
  for (int mon = 0; mon < 12; mon++) {
    a[mon] = 5.0;
    bb[mon] = 5.0;
  }
  a[6] = 18.0;  // July: 20 C for the HRU
  bb[6] = 22.0;
  a[1] = -4.0;  // February: -2 C
  bb[1] = 0.0;
  m->GetGauge(0)->SetMonthlyAveTemps(a);
  m->GetGauge(1)->SetMonthlyAveTemps(bb);
  m->Initialize(Options);
  // esat(20) = 2.3380938, esat(-2) = 0.5173430 (over ice)
  const struct {
    double elev, ref_elev, factor;
    const char *label;
  } cases[] = {
      {1000.0, 0.0, 0.00027577475688389205, "1000 m above its gauges"},
      {250.0, 250.0, 0.00027487965298513944, "at its gauges' elevation"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    force_struct F;
    ZeroOutForcings(F);
    F.PET = 4.0;
    F.OW_PET = 5.0;
    F.subdaily_corr = 1.0;
    m->CorrectPET(Options, F, m->GetHydroUnit(0), c.elev, c.ref_elev, 0);
    EXPECT_NEAR(F.PET, 4.0 * c.factor, 1e-15);
    EXPECT_NEAR(F.OW_PET, 5.0 * c.factor, 1e-15);
  }
}

// Bands at 500, 1500 and 2500 m with gradients of 5, 3 and 1 % per 100 m. At
// or below freezing the full gradients apply: a reference at 2000 m gives
// 1.03^-5 * 1.05^-5 down at 1000 m; at 5 C with UBC_A0STAB 0.01 each gradient
// is three quarters of its value.
TEST(OrographicCorrectionsTest, UBCPrecipitationFromAReferenceAboveTheMiddleBand) {
  UBC_lapse L{};
  L.UBC_A0STAB = 0.01;
  L.UBC_E0LLOW = 500.0;
  L.UBC_E0LMID = 1500.0;
  L.UBC_E0LHI = 2500.0;
  L.UBC_P0GRADL = 5.0;
  L.UBC_P0GRADM = 3.0;
  L.UBC_P0GRADU = 1.0;
  const struct {
    double T, ref_elev, elev, multiplier;
    const char *label;
  } cases[] = {
      {-1.0, 2000.0, 1000.0, 0.6758765539905414, "middle band to low: 1.03^-5 1.05^-5"},
      {-1.0, 2000.0, 2000.0, 1.0, "at the reference"},
      {-1.0, 2000.0, 3000.0, 1.2184087029096744, "middle band to high: 1.03^5 1.01^5"},
      {-1.0, 3000.0, 1000.0, 0.5547207208685269, "high band to low: 1.01^-5 1.03^-10 1.05^-5"},
      {-1.0, 3000.0, 2000.0, 0.8207426601697002, "high band to middle: 1.01^-5 1.03^-5"},
      {-1.0, 3000.0, 3000.0, 1.0, "at the reference above the bands"},
      {5.0, 2000.0, 1000.0, 0.7442912093691824, "warm: 1.0225^-5 1.0375^-5"},
      {5.0, 3000.0, 1000.0, 0.6415064572246985, "warm: 1.0075^-5 1.0225^-10 1.0375^-5"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_NEAR(UBCPreciptiationByElev(c.T, c.ref_elev, c.elev, L), c.multiplier, 1e-12);
  }
}

// The sum over ten equal parts of the day shortened by 20 degrees of hour
// angle: Q = 118.1 mu, air mass M = (1 - 0.0001 z) / mu, k = 0.128 - 0.023452
// ln M, and Q exp(-2 k M) where the sun is up; the extraterrestrial radiation
// is the sum of Q alone.
TEST(OrographicCorrectionsTest, UBCShortwaveOverTheDay) {
  const struct {
    double lat, elev, day_angle, day_length;
    double SW, ET;  // MJ/m2/d
    const char *label;
  } cases[] = {
      {0.0, 0.0, 1.384, 0.5, 26.756093695657434, 37.14185159108597, "equator at the equinox"},
      {50.0 * DEG, 1000.0, 3.0, 0.65, 30.26411799491214, 42.11576888555524, "50 N in summer, 1000 m up"},
      {60.0 * DEG, 0.0, 0.0, 0.6, 0.4870933551914879, 2.18110629116769, "parts of the day with the sun down"},
      {45.0 * DEG, 0.0, 1.384, 0.05, 0.0, 0.0, "a day shorter than the 20 degrees taken off"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    double ET = -1.0;
    EXPECT_NEAR(CRadiation::UBC_SolarRadiation(c.lat, c.elev, c.day_angle, c.day_length, ET), c.SW, 1e-9);
    EXPECT_NEAR(ET, c.ET, 1e-9);
  }
}

// The daily estimate weights the south and north corrections by the aspect;
// later steps of the day keep the day's value.
TEST(OrographicCorrectionsTest, UBCShortwaveOfAnHRUFacingSouthNorthOrEast) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.BuildInitialized();
  CGlobalParams::SetGlobalProperty("UBC_SW_S_CORR", 1.2);
  CGlobalParams::SetGlobalProperty("UBC_SW_N_CORR", 0.6);
  Options.SW_radiation = SW_RAD_UBCWM;
  time_struct tt;
  JulianConvert(0.0, Options.julian_start_day, Options.julian_start_year, tt);
  force_struct F;
  ZeroOutForcings(F);
  F.day_angle = 1.384;
  F.day_length = 0.5;
  F.SW_radia_unc = 3.0;
  const double equator = 26.756093695657434;  // as above
  const struct {
    double aspect;  // radians from north
    bool new_day;
    double SW;
    const char *label;
  } cases[] = {
      {PI, true, equator * 1.2, "south"},
      {0.0, true, equator * 0.6, "north"},
      {PI / 2.0, true, equator * 0.9, "east: half of each"},
      {PI, false, 3.0, "inside the day"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    const CHydroUnit hru(m, 2, 1, 1.0, 0, 0.0, 0.0, -80.0, 0.0, c.aspect, HRU_STANDARD,
                         CSoilProfile::StringToSoilProfile("BUILT_PROFILE"), m->GetHydroUnit(0)->GetVegetationClass(),
                         nullptr, nullptr, CLandUseClass::StringToLUClass("BUILT_LU"));
    tt.day_changed = c.new_day;
    double ET = 0.0;
    EXPECT_NEAR(CRadiation::EstimateShortwaveRadiation(Options, F, &hru, tt, ET), c.SW, 1e-9);
  }
}

}  // namespace
