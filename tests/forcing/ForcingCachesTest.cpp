// What the forcing update keeps between HRUs and between steps (the sun's
// geometry of HRUs with equal surfaces, the estimators' results of HRUs in a
// row with the same inputs, the UBC sub-daily day sums) must give
// exactly what computing anew gives, whatever changed in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "forcing/ForcingEstimators.h"
#include "forcing/Gauge.h"
#include "forcing/Radiation.h"
#include "forcing/TimeSeries.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "foundation/Thermodynamics.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "properties/GlobalParams.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

namespace {

CHydroProcessABC *Drain(CModel &m) { return new CmvLinearTest(m.GetStateVarIndex(SOIL, 0), 0, 0.1); }

CTimeSeries *Daily(forcing_type type, const std::vector<double> &v) {
  return new CTimeSeries(ForcingToString(type), "", "", Options.julian_start_day, Options.julian_start_year, 1.0, v,
                         true);
}

// HRUs 1 and 2 share a latitude (and so their surface), HRU 3 lies further north.
CModel *ThreeHRUModel(ModelBuilder &b, int nDays) {
  b.Process(Drain).SubBasin(1, -1);
  b.HRU(1, 1, 1.0).At(45.0, -80.0).Elevation(0.0);
  b.HRU(2, 1, 1.0).At(45.0, -80.0).Elevation(600.0);
  b.HRU(3, 1, 1.0).At(62.0, -80.0).Elevation(0.0);
  b.Gauge("G").At(45.0, -80.0);
  CModel *m = b.Build();
  std::vector<double> tmin, tmax;
  for (int i = 0; i < nDays; i++) {
    tmin.push_back(-4.0 + 3.0 * i);
    tmax.push_back(6.0 + 2.0 * i);
  }
  m->GetGauge(0)->AddTimeSeries(Daily(TEMP_DAILY_MIN, tmin), TEMP_DAILY_MIN);
  m->GetGauge(0)->AddTimeSeries(Daily(TEMP_DAILY_MAX, tmax), TEMP_DAILY_MAX);
  m->GetGauge(0)->AddTimeSeries(Daily(SW_RADIA, std::vector<double>(nDays, 12.0)), SW_RADIA);
  m->Initialize(Options);
  return m;
}

}  // namespace

TEST(ForcingCachesTest, HRUsOfOneSurfaceShareTheSunAndGetTheirOwnRadiation) {
  const struct {
    double tstep;
    SW_method sw;
    const char *label;
  } cases[] = {
      {1.0, SW_RAD_DEFAULT, "clear sky, daily"},
      {0.25, SW_RAD_DEFAULT, "clear sky, 6-hourly"},
      {1.0, SW_RAD_DATA, "data without extraterrestrial radiation"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Duration(3.0).Timestep(c.tstep);
    Options.SW_radiation = c.sw;
    CModel *m = ThreeHRUModel(b, 3);
    time_struct tt;
    for (int n = 0; n * c.tstep < 3.0; n++) {
      SCOPED_TRACE(n);
      JulianConvert(n * c.tstep, Options.julian_start_day, Options.julian_start_year, tt);
      m->UpdateHRUForcingFunctions(Options, tt);
      for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        const CHydroUnit &h = *m->GetHydroUnit(k);
        const force_struct &F = *h.GetForcingFunctions();
        // Equal bit for bit to the geometry of this HRU computed on its own.
        EXPECT_EQ(F.day_length, CRadiation::DayLength(h.GetLatRad(), CRadiation::SolarDeclination(F.day_angle)));
        if (c.sw == SW_RAD_DEFAULT) {
          double ET = 0.0;
          const double SW = CRadiation::ClearSkySolarRadiation(
              tt.julian_day, h.GetLatRad(), h.GetLatEq(), h.GetSlope(), F.day_angle, F.day_length, h.GetSolarNoon(),
              DewPointFromHumidity(F.temp_ave, F.rel_humidity), ET, c.tstep >= 1.0);
          EXPECT_EQ(F.SW_radia_unc, SW);
          EXPECT_EQ(F.ET_radia, ET);
        } else {
          EXPECT_EQ(F.ET_radia, CRadiation::EstimateETRadiation(Options, F, &h, tt));
        }
      }
      const force_struct &south = *m->GetHydroUnit(0)->GetForcingFunctions();
      const force_struct &north = *m->GetHydroUnit(2)->GetForcingFunctions();
      EXPECT_NE(south.day_length, north.day_length);
      if (south.ET_radia > 0.0) { EXPECT_NE(south.ET_radia, north.ET_radia); }  // by day
    }
  }
}

// HRUs in a row with the same inputs share the estimators' results within a
// pass; each HRU still gets exactly what its own inputs give, also right after
// an HRU whose inputs differed. The net short-wave, which only some PET
// methods and custom outputs read, is computed wherever one of them reads it.
TEST(ForcingCachesTest, HRUsInARowWithTheSameInputsGetWhatTheirOwnInputsGive) {
  const struct {
    evap_method pet;
    bool net_SW_output;  // a custom output of the net short-wave
    bool net_SW_read;
    const char *label;
  } cases[] = {
      {PET_PRIESTLEY_TAYLOR, false, true, "PET on net radiation"},
      {PET_HARGREAVES_1985, true, true, "a custom output of the net short-wave"},
      {PET_HARGREAVES_1985, false, false, "nothing reads the net short-wave"},
  };
  // Elevation and latitude of HRUs 1 to 6: two alike, then one input apart
  // from the HRU before (the fifth lies at the elevation of the fourth but by
  // the second, warmer gauge), then back to the first.
  const double elev[] = {0.0, 0.0, 600.0, 600.0, 600.0, 0.0};
  const double lat[] = {45.0, 45.0, 45.0, 45.0, 62.0, 45.0};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Duration(3.0).Timestep(0.5);
    Options.orocorr_temp = OROCORR_SIMPLELAPSE;
    Options.airpress = AIRPRESS_BASIC;
    Options.relhum = RELHUM_MINDEWPT;
    Options.SW_radiation = SW_RAD_DEFAULT;
    Options.LW_radiation = LW_RAD_DEFAULT;
    Options.evaporation = c.pet;
    b.Process(Drain).SubBasin(1, -1);
    for (int k = 0; k < 6; k++) { b.HRU(k + 1, 1, 1.0).At(lat[k], -80.0).Elevation(elev[k]); }
    b.Gauge("G").At(45.0, -80.0).Gauge("NORTH").At(62.0, -80.0);
    CModel *m = b.Build();
    m->GetGauge(0)->AddTimeSeries(Daily(TEMP_DAILY_MIN, {-4.0, 2.0, 5.0}), TEMP_DAILY_MIN);
    m->GetGauge(0)->AddTimeSeries(Daily(TEMP_DAILY_MAX, {6.0, 12.0, 9.0}), TEMP_DAILY_MAX);
    m->GetGauge(1)->AddTimeSeries(Daily(TEMP_DAILY_MIN, {1.0, 3.0, 7.0}), TEMP_DAILY_MIN);
    m->GetGauge(1)->AddTimeSeries(Daily(TEMP_DAILY_MAX, {11.0, 15.0, 13.0}), TEMP_DAILY_MAX);
    if (c.net_SW_output) {
      m->AddCustomOutput(new CCustomOutput(VAR_FORCING_FUNCTION, UNRECOGNIZED_SVTYPE, -1, "SW_RADIA_NET",
                                           AVERAGE, DAILY, BY_HRU, "", -1, m, Options));
    }
    m->Initialize(Options);
    time_struct tt;
    double most_net_SW = 0.0;  // MJ/m2/d
    for (int n = 0; n < 6; n++) {
      SCOPED_TRACE(n);
      JulianConvert(0.5 * n, Options.julian_start_day, Options.julian_start_year, tt);
      m->UpdateHRUForcingFunctions(Options, tt);
      for (int k = 0; k < 6; k++) {
        SCOPED_TRACE(k);
        const CHydroUnit &h = *m->GetHydroUnit(k);
        const force_struct &F = *h.GetForcingFunctions();
        EXPECT_EQ(F.air_pres, EstimateAirPressure(Options.airpress, F, h.GetElevation()));
        EXPECT_EQ(F.air_dens, GetAirDensity(F.temp_ave, F.air_pres));
        double ET = 0.0;
        const double SW = CRadiation::ClearSkySolarRadiation(
            tt.julian_day, h.GetLatRad(), h.GetLatEq(), h.GetSlope(), F.day_angle, F.day_length,
            h.GetSolarNoon(), DewPointFromHumidity(F.temp_ave, F.rel_humidity), ET, false);
        EXPECT_EQ(F.SW_radia_unc, SW);
        EXPECT_EQ(F.ET_radia, ET);
        EXPECT_EQ(F.LW_radia, CRadiation::EstimateLongwaveRadiation(Options, F, &h));
        if (c.net_SW_read) {
          EXPECT_EQ(F.SW_radia_net, F.SW_radia * (1.0 - h.GetTotalAlbedo()));
          most_net_SW = std::max(most_net_SW, F.SW_radia_net);
        }
      }
      // The inputs that differ do reach the results.
      const force_struct &F1 = *m->GetHydroUnit(1)->GetForcingFunctions();
      const force_struct &F2 = *m->GetHydroUnit(2)->GetForcingFunctions();
      const force_struct &F4 = *m->GetHydroUnit(4)->GetForcingFunctions();
      const force_struct &F3 = *m->GetHydroUnit(3)->GetForcingFunctions();
      EXPECT_NE(F1.air_pres, F2.air_pres);
      EXPECT_NE(F3.air_pres, F4.air_pres);
      EXPECT_NE(F1.LW_radia, F2.LW_radia);
      if (F2.ET_radia > 0.0) { EXPECT_NE(F2.SW_radia, F4.SW_radia); }
    }
    EXPECT_EQ(most_net_SW > 0.0, c.net_SW_read);
  }
}

TEST(ForcingCachesTest, TheUBCDaySumFollowsWhatItReads) {
  ScopedOutputDir dir;
  ModelBuilder b;
  const double dt = 0.25;
  b.Duration(3.0).Timestep(dt);
  Options.subdaily = SUBDAILY_UBC;
  Options.orocorr_temp = OROCORR_SIMPLELAPSE;
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).Elevation(1000.0).Gauge("G");
  CModel *m = b.Build();
  m->GetGauge(0)->AddTimeSeries(Daily(TEMP_DAILY_MIN, {-2.0, 1.0, -6.0}), TEMP_DAILY_MIN);
  m->GetGauge(0)->AddTimeSeries(Daily(TEMP_DAILY_MAX, {12.0, 9.0, 4.0}), TEMP_DAILY_MAX);
  m->Initialize(Options);
  const CGauge &g = *m->GetGauge(0);
  const double lapse0 = CGlobalParams::GetParams()->ADIABATIC_LAPSE;

  // The correction computed by hand: the day's positive lapsed temperatures.
  auto expected = [&](double T, int step, double elev) {
    const bool lapsed = Options.orocorr_temp == OROCORR_SIMPLELAPSE;
    const double dT = lapsed ? CGlobalParams::GetParams()->ADIABATIC_LAPSE / 1000.0 * elev : 0.0;
    const int first = (step / 4) * 4;
    double sum = 0.0;
    for (int i = first; i < first + 4; i++) { sum += std::max(g.GetForcingValue(TEMP_AVE, i) - dT, 0.0); }
    return sum == 0.0 ? 0.0 : std::max(T, 0.0) / sum / dt;
  };
  const struct {
    int step;
    double elev, lapse;
    orocorr_method oro;
    const char *label;
  } cases[] = {
      {1, 1000.0, lapse0, OROCORR_SIMPLELAPSE, "first call of the day"},
      {2, 1000.0, lapse0, OROCORR_SIMPLELAPSE, "the same day"},
      {2, 0.0, lapse0, OROCORR_SIMPLELAPSE, "another elevation"},
      {2, 1000.0, 9.5, OROCORR_SIMPLELAPSE, "another lapse rate within the day"},
      {3, 1000.0, 9.5, OROCORR_NONE, "no temperature correction"},
      {4, 1000.0, 9.5, OROCORR_SIMPLELAPSE, "the next day"},
      {9, 2500.0, lapse0, OROCORR_SIMPLELAPSE, "a day whose lapsed temperatures are all below freezing"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    CGlobalParams::SetGlobalProperty("ADIABATIC_LAPSE", c.lapse);
    Options.orocorr_temp = c.oro;
    time_struct tt;
    JulianConvert(c.step * dt, Options.julian_start_day, Options.julian_start_year, tt);
    force_struct F;
    F.temp_ave = 3.0;
    EXPECT_EQ(m->CalculateSubDailyCorrection(F, Options, c.elev, 0.0, tt, 0), expected(3.0, c.step, c.elev));
  }
  EXPECT_EQ(expected(3.0, 9, 2500.0), 0.0);

  // Within the update: a lapse rate that changes within a day, as a
  // time-varying parameter may change it.
  Options.orocorr_temp = OROCORR_SIMPLELAPSE;
  for (int n = 0; n < 8; n++) {
    SCOPED_TRACE(n);
    CGlobalParams::SetGlobalProperty("ADIABATIC_LAPSE", n % 2 == 0 ? lapse0 : 2.0);
    time_struct tt;
    JulianConvert(n * dt, Options.julian_start_day, Options.julian_start_year, tt);
    m->UpdateHRUForcingFunctions(Options, tt);
    const force_struct &F = *m->GetHydroUnit(0)->GetForcingFunctions();
    EXPECT_EQ(F.subdaily_corr, expected(F.temp_ave, n, 1000.0));
  }
  CGlobalParams::SetGlobalProperty("ADIABATIC_LAPSE", lapse0);
}

// The update sums only the gauge fields that a later step reads; under each
// data method the record must hold the weighted gauge value.
TEST(ForcingCachesTest, EveryDataMethodReadsTheWeightedGaugeValue) {
  const struct {
    void (*method)(optStruct &);
    forcing_type kind;
    double force_struct::*field;
    double at_G1, at_G2;
    const char *label;
  } cases[] = {
      {[](optStruct &O) { O.airpress = AIRPRESS_DATA; }, AIR_PRES, &force_struct::air_pres, 98.0, 101.0,
       "air pressure"},
      {[](optStruct &O) { O.relhum = RELHUM_DATA; }, REL_HUMIDITY, &force_struct::rel_humidity, 0.5, 0.75,
       "humidity"},
      {[](optStruct &O) { O.windvel = WINDVEL_DATA; }, WIND_VEL, &force_struct::wind_vel, 1.0, 4.0, "wind"},
      {[](optStruct &O) { O.cloudcov = CLOUDCOV_DATA; }, CLOUD_COVER, &force_struct::cloud_cover, 0.25, 1.0, "cloud"},
      {[](optStruct &O) { O.LW_radiation = LW_RAD_DATA; }, LW_RADIA, &force_struct::LW_radia, -3.0, -5.0,
       "long-wave"},
      {[](optStruct &O) { O.SW_radiation = SW_RAD_DATA; }, SW_RADIA, &force_struct::SW_radia, 10.0, 13.0,
       "short-wave"},
      {[](optStruct &O) { O.SW_radiation = SW_RAD_DATA; }, ET_RADIA, &force_struct::ET_radia, 20.0, 30.0,
       "extraterrestrial radiation"},
      {[](optStruct &O) { O.evaporation = PET_DATA; }, PET, &force_struct::PET, 2.0, 3.0, "PET"},
      {[](optStruct &O) { O.ow_evaporation = PET_DATA; }, OW_PET, &force_struct::OW_PET, 4.0, 1.0, "open-water PET"},
      {[](optStruct &O) { O.potmelt = POTMELT_DATA; }, POTENTIAL_MELT, &force_struct::potential_melt, 6.0, 2.0,
       "potential melt"},
      {[](optStruct &O) { O.rainsnow = RAINSNOW_DATA; }, SNOWFALL, &force_struct::snow_frac, 1.0, 3.0,
       "snow fraction"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Duration(2.0);
    Options.interpolation = INTERP_AVERAGE_ALL;
    c.method(Options);
    b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G1").Gauge("G2");
    CModel *m = b.Build();
    const double values[2] = {c.at_G1, c.at_G2};
    for (int g = 0; g < 2; g++) {
      CGauge &gauge = *m->GetGauge(g);
      gauge.AddTimeSeries(Daily(c.kind, {values[g], values[g]}), c.kind);
      // What these methods also need: rain beside the snow, short-wave beside the extraterrestrial.
      if (c.kind == SNOWFALL) { gauge.AddTimeSeries(Daily(RAINFALL, {1.0, 1.0}), RAINFALL); }
      if (c.kind == ET_RADIA) { gauge.AddTimeSeries(Daily(SW_RADIA, {1.0, 1.0}), SW_RADIA); }
    }
    m->Initialize(Options);
    // A gauge's snow fraction is snowfall over rain and snow, with 1 mm/d of rain.
    auto gauge_value = [&](double v) { return c.kind == SNOWFALL ? v / (1.0 + v) : v; };
    const double expected = 0.5 * gauge_value(c.at_G1) + 0.5 * gauge_value(c.at_G2);
    time_struct tt;
    for (int n = 0; n < 2; n++) {
      JulianConvert(n * 1.0, Options.julian_start_day, Options.julian_start_year, tt);
      m->UpdateHRUForcingFunctions(Options, tt);
      EXPECT_DOUBLE_EQ(m->GetHydroUnit(0)->GetForcingFunctions()->*c.field, expected);
    }
  }
}

// The day's samples are tabled for the steps the run has, not for all the
// steps a day of very short steps would hold.
TEST(ForcingCachesTest, AVeryShortStepTablesOnlyTheRunsSteps) {
  ScopedOutputDir dir;
  ModelBuilder b;
  const double dt = 1e-9;  // d: a billion steps a day
  b.Duration(10 * dt).Timestep(dt);
  Options.subdaily = SUBDAILY_UBC;
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G").Forcing(TEMP_AVE, 4.0);
  CModel *m = b.BuildInitialized();
  time_struct tt;
  for (int n = 0; n < 10; n++) {
    JulianConvert(n * dt, Options.julian_start_day, Options.julian_start_year, tt);
    m->UpdateHRUForcingFunctions(Options, tt);
    // Ten steps of 4 C make the day: each step a tenth of it, divided by the step.
    EXPECT_DOUBLE_EQ(m->GetHydroUnit(0)->GetForcingFunctions()->subdaily_corr, 4.0 / 40.0 / dt);
  }
}
