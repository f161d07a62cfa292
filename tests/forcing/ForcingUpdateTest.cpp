// The per-step forcing update on small models: the order of its steps, the
// fields kept within a day, the estimators it calls, and what it allocates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "forcing/AllocationCounter.h"
#include "forcing/ForcingEstimators.h"
#include "forcing/Gauge.h"
#include "forcing/PotentialEvap.h"
#include "forcing/Radiation.h"
#include "forcing/TimeSeries.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "foundation/Thermodynamics.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/VegetationClass.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

namespace {

// Handed to the builder as a function, since the index of the first soil layer can only be asked
// of a model that exists.
CHydroProcessABC *Drain(CModel &m) { return new CmvLinearTest(m.GetStateVarIndex(SOIL, 0), 0, 0.1); }

// Parameters of the UBCWM and lapse methods, which no process asks for here,
// so that completion left them marked.
void SetForcingParameters() {
  // Call this once a model is built: the class lookups below are dereferenced without a check. The
  // two tests that use it call it after Initialize and before their first update, so every update
  // reads these values.
  const std::pair<const char *, double> globals[] = {
      {"UBC_A0STAB", 0.01},        {"UBC_A0TLXM", 6.0},     {"UBC_A0TLNM", 4.0},          {"UBC_A0TLXH", 7.0},
      {"UBC_A0TLNH", 5.0},         {"UBC_P0TEDL", 5.0},     {"UBC_P0TEDU", 6.0},          {"UBC_E0LLOW", 500.0},
      {"UBC_E0LMID", 1500.0},      {"UBC_E0LHI", 2500.0},   {"UBC_P0GRADL", 5.0},         {"UBC_P0GRADM", 3.0},
      {"UBC_P0GRADU", 1.0},        {"UBC_MAX_RANGE_TEMP", 11.0}, {"UBC_A0PPTP", 10.0},    {"ADIABATIC_LAPSE", 6.4},
      {"WET_ADIABATIC_LAPSE", 4.0}, {"PRECIP_LAPSE", 0.5},  {"RAINSNOW_TEMP", 0.0},       {"RAINSNOW_DELTA", 2.0},
      {"SNOW_TEMPERATURE", 0.0},   {"UBC_CLOUD_PENET", 0.5}};
  for (const auto &kv : globals) { CGlobalParams::SetGlobalProperty(kv.first, kv.second); }
  CVegetationClass::StringToVegClass("BUILT_VEG")->SetVegetationProperty("RAIN_ICEPT_PCT", 0.1);
  CVegetationClass::StringToVegClass("BUILT_VEG")->SetVegetationProperty("MAX_INTERCEPT_RATE", 2.0);
  CLandUseClass::StringToLUClass("BUILT_LU")->SetSurfaceProperty("UBC_ICEPT_FACTOR", 0.5);
}

// One value per day, the first belonging to the day the run starts. The start is read from Options
// at the time of the call, so the start date must be set by then. The series is allocated here and
// handed to a gauge by the callers.
CTimeSeries *Daily(forcing_type type, const std::vector<double> &v) {
  return new CTimeSeries(ForcingToString(type), "", "", Options.julian_start_day, Options.julian_start_year, 1.0, v,
                         true);
}

// Ramp(-3, 1, 5) gives -3, -2, -1, 0, 1. A count of 0 gives an empty vector.
std::vector<double> Ramp(double first, double step, int n) {
  std::vector<double> v;
  for (int i = 0; i < n; i++) { v.push_back(first + step * i); }
  return v;
}

// Runs the update for steps 0 .. n - 1, as the driver does.
class Stepper {
 public:
  // The model is borrowed and must outlive the stepper.
  explicit Stepper(CModel *m) : _m(m) {}
  // Runs one step and returns the record of the first HRU itself, not a copy. Tests that compare
  // one step with another copy the result into a force_struct before stepping on.
  const force_struct &Step() {
    JulianConvert(_t, Options.julian_start_day, Options.julian_start_year, _tt);
    _m->UpdateHRUForcingFunctions(Options, _tt);
    // The clock moves on after the update, so Time() still gives the time of the step just run.
    // The step length is read from Options anew on each call.
    _t += Options.timestep;
    return *_m->GetHydroUnit(0)->GetForcingFunctions();
  }
  const time_struct &Time() const { return _tt; }

 private:
  CModel *_m;
  time_struct _tt;
  double _t = 0.0;
};

// One gauge and one HRU; the gauge's daily series are given before initialisation.
CModel *OneGaugeModel(ModelBuilder &b, const std::vector<std::pair<forcing_type, std::vector<double>>> &series,
                      double hru_elev = 0.0) {
  // Elevation applies to whatever was added last, here the HRU; the gauge keeps its default
  // elevation.
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).Elevation(hru_elev).Gauge("G");
  CModel *m = b.Build();
  // The series must be in place before Initialize, which also prepares what is derived from them:
  // a test below reads a TEMP_AVE series from a gauge that was given only daily minima and maxima.
  for (const auto &s : series) { m->GetGauge(0)->AddTimeSeries(Daily(s.first, s.second), s.first); }
  m->Initialize(Options);
  return m;
}

TEST(ForcingUpdateTest, OneGaugeAtTheHRUsElevationPassesItsSamplesThrough) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(5.0);
  CModel *m = OneGaugeModel(b, {{PRECIP, Ramp(1, 1, 5)}, {TEMP_DAILY_MIN, Ramp(-3, 1, 5)}, {TEMP_DAILY_MAX, Ramp(7, 2, 5)}});
  Stepper s(m);
  for (int n = 0; n < 5; n++) {
    SCOPED_TRACE(n);
    const force_struct &F = s.Step();
    // For n = 2 the gauge gives -1 and 11, so both averages must be 5. With a daily step the
    // average of the step is that of the day.
    const double Tn = -3 + n, Tx = 7 + 2 * n;
    EXPECT_DOUBLE_EQ(F.precip, 1 + n);
    EXPECT_DOUBLE_EQ(F.precip_daily_ave, 1 + n);
    EXPECT_DOUBLE_EQ(F.temp_daily_min, Tn);
    EXPECT_DOUBLE_EQ(F.temp_daily_max, Tx);
    EXPECT_DOUBLE_EQ(F.temp_daily_ave, (Tn + Tx) / 2);
    EXPECT_DOUBLE_EQ(F.temp_ave, (Tn + Tx) / 2);
    // The uncorrected minimum equals the corrected one because no elevation difference or
    // correction separates them.
    EXPECT_DOUBLE_EQ(F.temp_min_unc, Tn);
    EXPECT_DOUBLE_EQ(F.subdaily_corr, 1.0);
    EXPECT_EQ(g_debug_vars[4], 0.0);
  }
}

TEST(ForcingUpdateTest, PrecipitationOfTheFiveDaysBeforeStartsAtNone) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(8.0);
  CModel *m = OneGaugeModel(b, {{PRECIP, Ramp(1, 1, 8)}});
  Stepper s(m);
  // Each total covers up to five days before the step and leaves out the day itself. Step 0 has
  // none before it, step 5 sums 1 to 5 to 15, and step 6 drops the first day and gives 2 + 3 + 4 +
  // 5 + 6 = 20.
  const double expected[] = {0, 1, 1 + 2, 6, 10, 15, 2 + 3 + 4 + 5 + 6, 3 + 4 + 5 + 6 + 7};
  for (double total : expected) { EXPECT_DOUBLE_EQ(s.Step().precip_5day, total); }
}

TEST(ForcingUpdateTest, FieldsKeptWithinADayComeFromItsFirstStep) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(2.0).Timestep(0.25);
  Options.orocorr_temp = OROCORR_SIMPLELAPSE;
  // The HRU lies 1000 m up, so the correction equals the lapse rate itself, which is given per
  // 1000 m.
  CModel *m = OneGaugeModel(b, {{TEMP_DAILY_MIN, {0, 4}}, {TEMP_DAILY_MAX, {10, 14}}}, 1000.0);
  const double lapse = CGlobalParams::GetParams()->ADIABATIC_LAPSE;  // C per 1000 m
  const CTimeSeries &Tave = *m->GetGauge(0)->GetTimeSeries(TEMP_AVE);
  Stepper s(m);
  force_struct first;
  for (int n = 0; n < 8; n++) {
    SCOPED_TRACE(n);
    const force_struct F = s.Step();
    // With four steps a day, steps 0 and 4 open a day; the three after each are compared with that
    // copy.
    if (n % 4 == 0) { first = F; }
    const int day = n / 4;
    EXPECT_NEAR(F.temp_daily_min, 4.0 * day - lapse, 1e-12);
    EXPECT_NEAR(F.temp_daily_max, 10.0 + 4.0 * day - lapse, 1e-12);
    // Unlike the daily fields, this one must follow the sample of each step. An update that kept
    // it with the others would pass on steps 0 and 4 and fail between them.
    EXPECT_NEAR(F.temp_ave, Tave.GetSampledValue(n) - lapse, 1e-12);  // every step
    // The uncorrected average carries no lapse: (0 + 10) / 2 = 5 on the first day and (4 + 14) / 2
    // = 9 on the second.
    EXPECT_NEAR(F.temp_ave_unc, 5.0 + 4.0 * day, 1e-12);
    EXPECT_EQ(F.day_length, first.day_length);
    EXPECT_EQ(F.day_angle, first.day_angle);
  }
}

// Every estimator reads only fields the steps before it have finished: the
// record is rebuilt here from the same pieces in the binding order.
TEST(ForcingUpdateTest, TheStepsRunInTheirOrder) {
  // The options are chosen so that one step's result feeds a later one, as the notes beside them
  // say. Running two such steps in the wrong order would then change the numbers, where simpler
  // methods would hide it.
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(1.0).Timestep(0.25).LandUse("FOREST_COVERAGE", 0.3);
  Options.orocorr_temp = OROCORR_UBCWM;        // lapse from the uncorrected precipitation
  Options.orocorr_precip = OROCORR_SIMPLELAPSE;
  Options.orocorr_PET = OROCORR_HBV;
  Options.rainsnow = RAINSNOW_DINGMAN;         // the snow fraction weights the gauge corrections
  Options.cloudcov = CLOUDCOV_UBCWM;           // cloud cover scales the short-wave
  Options.SW_cloudcorr = SW_CLOUD_CORR_UBCWM;
  Options.SW_radiation = SW_RAD_DEFAULT;
  Options.LW_radiation = LW_RAD_DEFAULT;
  Options.evaporation = PET_PRIESTLEY_TAYLOR;  // net short-wave and long-wave
  Options.ow_evaporation = PET_HAMON;
  Options.potmelt = POTMELT_EB;                // long-wave
  Options.subdaily = SUBDAILY_SIMPLE;          // into the PET correction
  Options.airpress = AIRPRESS_BASIC;
  Options.relhum = RELHUM_MINDEWPT;
  Options.windvel = WINDVEL_UBCWM;
  CModel *m = OneGaugeModel(b, {{PRECIP, {12.0}}, {TEMP_DAILY_MIN, {-1.0}}, {TEMP_DAILY_MAX, {9.0}}}, 800.0);
  SetForcingParameters();
  CGauge &g = *m->GetGauge(0);
  // The two factors differ so that the snow fraction shows in the corrected precipitation; with
  // equal factors, a fraction computed too late would go unnoticed.
  g.SetProperty("RAINFALL_CORR", 1.1);
  g.SetProperty("SNOWFALL_CORR", 1.5);
  CHydroUnit *hru = m->GetHydroUnit(0);
  Stepper s(m);
  // Step 0 fills the daily fields that step 1 must keep. The comparison is made on step 1, because
  // only a step inside a day shows both the kept and the renewed fields.
  s.Step();
  const force_struct F = s.Step();  // 06:00, inside the day
  const time_struct &tt = s.Time();
  const force_struct &F0 = F;       // the HRU's record before the step is F0 of step 0, rebuilt below

  // Step 0 rebuilt, then step 1.
  time_struct t0;
  JulianConvert(0.0, Options.julian_start_day, Options.julian_start_year, t0);
  // Rebuilds the record of step n at time t. A null previous stands for the first step of a day;
  // otherwise previous must be the record of an earlier step of the same day, whose daily fields
  // are taken over.
  auto build = [&](const time_struct &t, int n, const force_struct *previous) {
    force_struct E;
    ZeroOutForcings(E);
    // The angle is taken at noon of the day, so each step of a day gives the same value.
    E.day_angle = CRadiation::DayAngle(std::floor(t.julian_day) + 0.5, t.year);
    E.day_length = CRadiation::DayLength(hru->GetLatRad(), CRadiation::SolarDeclination(E.day_angle));
    // The precipitation stays as the gauge gives it until the snow fraction is known, since the
    // temperature correction below reads the uncorrected amount.
    E.precip = E.precip_daily_ave = 12.0;
    E.precip_5day = g.GetPrecipTotalBefore(t.model_time, 5.0);
    E.temp_ave = g.GetForcingValue(TEMP_AVE, n);
    E.temp_daily_min = E.temp_min_unc = -1.0;
    E.temp_daily_max = E.temp_max_unc = 9.0;
    E.temp_daily_ave = E.temp_ave_unc = 4.0;
    // The gauge was given no monthly normals, so these fields carry the mark for a missing value
    // rather than 0.
    E.temp_month_max = E.temp_month_min = E.temp_month_ave = E.PET_month_ave = PARAM_UNSPECIFIED;
    m->CorrectTemp(Options, E, 800.0, 0.0, t);
    // This must follow CorrectTemp, which works on the whole record. Within a day only the
    // temperature of the step is new; the daily values go back to those the first step left.
    if (previous != nullptr) {
      E.temp_daily_min = previous->temp_daily_min;
      E.temp_daily_max = previous->temp_daily_max;
      E.temp_daily_ave = previous->temp_daily_ave;
      E.day_length = previous->day_length;
      E.day_angle = previous->day_angle;
      E.SW_radia_unc = previous->SW_radia_unc;
      E.ET_radia = previous->ET_radia;
      E.temp_month_max = previous->temp_month_max;
      E.temp_month_min = previous->temp_month_min;
      E.temp_month_ave = previous->temp_month_ave;
      E.PET_month_ave = previous->PET_month_ave;
    }
    // Computed ahead of the estimators but applied only to the PET at the end.
    E.subdaily_corr = m->CalculateSubDailyCorrection(E, Options, 800.0, 0.0, t, 0);
    E.air_pres = EstimateAirPressure(Options.airpress, E, 800.0);
    E.air_dens = GetAirDensity(E.temp_ave, E.air_pres);
    E.rel_humidity = EstimateRelativeHumidity(Options.relhum, E);
    // Needs the corrected temperature, and must precede the gauge corrections, which it weights.
    E.snow_frac = EstimateSnowFraction(Options.rainsnow, E, Options);
    // With a snow fraction of 0.25, for example, the factor is 0.25 * 1.5 + 0.75 * 1.1 = 1.2, and
    // 12 becomes 14.4.
    const double corr = E.snow_frac * 1.5 + (1 - E.snow_frac) * 1.1;
    E.precip = corr * 12.0;
    E.precip_daily_ave = corr * 12.0;
    E.precip_5day = corr * g.GetPrecipTotalBefore(t.model_time, 5.0);
    // At 0.5 per 1000 m this adds 0.4. It is added after the gauge factor, so the factor does not
    // scale it: 14.4 becomes 14.8. The maximum with 0 matters when the lapse is negative and
    // larger than the precipitation.
    const double dP = CGlobalParams::GetParams()->PRECIP_LAPSE / 1000.0 * 800.0;
    E.precip = std::max(E.precip + dP, 0.0);
    E.precip_5day = std::max(E.precip_5day + dP, 0.0);
    E.precip_daily_ave = std::max(E.precip_daily_ave + dP, 0.0);
    E.wind_vel = m->EstimateWindVelocity(Options, E, 0);
    E.cloud_cover = m->EstimateCloudCover(Options, E, 0);
    // The last argument is also an output: the method may write the extraterrestrial radiation
    // through it.
    E.SW_radia = CRadiation::EstimateShortwaveRadiation(Options, E, hru, t, E.ET_radia);
    // The uncorrected value has to be stored before the cloud factor is applied on the next line.
    // The net short-wave comes after that factor, since it starts from the radiation below the
    // clouds.
    E.SW_radia_unc = E.SW_radia;
    E.SW_radia *= CRadiation::SWCloudCoverCorrection(Options, E);
    E.SW_radia_net = E.SW_radia * (1 - hru->GetTotalAlbedo());
    E.LW_radia = CRadiation::EstimateLongwaveRadiation(Options, E, hru);
    // The melt and the PET read the radiation fields set above, so they come last.
    E.potential_melt = m->EstimatePotentialMelt(&E, Options, hru, t);
    E.PET = EstimatePET(E, hru, Options.evaporation, t);
    E.OW_PET = EstimatePET(E, hru, Options.ow_evaporation, t, true);
    // At 800 m the factor is 1 - 0.4 = 0.6; it would reach 0 at 2000 m and is held there above
    // that.
    const double c = std::max(1 - 0.0005 * 800.0, 0.0);
    // The sub-daily share scales the PET of the land only; the open-water PET gets the elevation
    // factor alone.
    E.PET *= c * E.subdaily_corr;
    E.OW_PET *= c;
    return E;
  };
  // Step 0 has to be rebuilt first, because step 1 takes its daily fields from this record and not
  // from the model's.
  const force_struct E0 = build(t0, 0, nullptr);
  const force_struct E1 = build(tt, 1, &E0);
  (void)F0;
  const std::vector<std::string> names = {
      "PRECIP", "PRECIP_DAILY_AVE", "PRECIP_5DAY", "SNOW_FRAC", "TEMP_AVE", "TEMP_DAILY_MIN", "TEMP_DAILY_MAX",
      "TEMP_DAILY_AVE", "TEMP_MONTH_MAX", "TEMP_MONTH_MIN", "TEMP_MONTH_AVE", "TEMP_AVE_UNC", "TEMP_MIN_UNC",
      "TEMP_MAX_UNC", "AIR_DENS", "AIR_PRES", "REL_HUMIDITY", "CLOUD_COVER", "ET_RADIA", "SW_RADIA",
      "SW_RADIA_NET", "LW_RADIA", "DAY_LENGTH", "DAY_ANGLE", "POTENTIAL_MELT", "WIND_VEL", "PET", "OW_PET",
      "PET_MONTH_AVE", "SUBDAILY_CORR"};
  // Fields are compared by name, so a failure tells which step of the order went wrong. A new
  // field must be added to the list to be covered.
  for (const std::string &name : names) {
    EXPECT_NEAR(GetForcingFromString(name, F), GetForcingFromString(name, E1), 1e-12) << name;
  }
  // The chosen methods did take effect.
  EXPECT_GT(E1.snow_frac, 0.0);
  // Strictly between 0 and 1, so both the rain and the snow factor count. Without these checks a
  // method that did nothing could pass, as the rebuilt record would agree with it.
  EXPECT_LT(E1.snow_frac, 1.0);
  EXPECT_GT(E1.cloud_cover, 0.0);
  EXPECT_GT(E1.subdaily_corr, 0.0);
  EXPECT_NE(E1.temp_ave, g.GetForcingValue(TEMP_AVE, 1));
}

TEST(ForcingUpdateTest, SimpleSubDailyShares) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(1.0).Timestep(0.25);
  Options.subdaily = SUBDAILY_SIMPLE;
  // No series are needed: the model serves only to call the correction, which is given its day
  // length and time directly.
  CModel *m = OneGaugeModel(b, {});
  const struct {
    double day_length, tstep;
    std::vector<double> starts;
    double sum;  // of the factors times the step
    const char *label;
  } cases[] = {
      {0.5, 0.25, {0.0, 0.25, 0.5, 0.75}, 1.0, "6-hour steps"},
      {0.3, 0.25, {0.0, 0.25, 0.5, 0.75}, 1.0, "short day"},
      {0.0, 0.25, {0.0, 0.25, 0.5, 0.75}, 0.0, "polar night"},
      {0.5, 0.9, {0.0}, 1.0, "one step over dawn and dusk"},
      {0.5, 0.2, {0.0}, 0.0, "before dawn"},
  };
  // The factors times the step must add up to 1 over a day with light. With half a day of light
  // around noon, dawn is at 0.25: a step from 0 to 0.9 holds all of it and gets 1 / 0.9, while one
  // from 0 to 0.2 ends before dawn and gets 0. A day without light must give 0, not a division by
  // zero.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    Options.timestep = c.tstep;
    double sum = 0.0;
    for (double start : c.starts) {
      force_struct F;
      F.day_length = c.day_length;
      time_struct tt;
      tt.model_time = start;
      const double f = m->CalculateSubDailyCorrection(F, Options, 0.0, 0.0, tt, 0);
      EXPECT_TRUE(std::isfinite(f));
      EXPECT_GE(f, 0.0);
      sum += f * c.tstep;
    }
    EXPECT_NEAR(sum, c.sum, 1e-9);
  }
  // A daily step has nothing to share out, so the factor is exactly 1 whatever the day length.
  Options.timestep = 1.0;
  force_struct F;
  time_struct tt;
  EXPECT_EQ(m->CalculateSubDailyCorrection(F, Options, 0.0, 0.0, tt, 0), 1.0);
}

TEST(ForcingUpdateTest, UBCSubDailySharesTheDaysPositiveTemperature) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(2.0).Timestep(0.25);
  Options.subdaily = SUBDAILY_UBC;
  CModel *m = OneGaugeModel(b, {{TEMP_DAILY_MIN, {-2.0, -9.0}}, {TEMP_DAILY_MAX, {8.0, -1.0}}});
  Stepper s(m);
  double sum = 0.0;
  // Each factor times the step of 0.25 d is the step's share of the day, so four of them make 1.
  for (int n = 0; n < 4; n++) { sum += s.Step().subdaily_corr * 0.25; }
  EXPECT_NEAR(sum, 1.0, 1e-12);
  // The second day's maximum is -1, so no sample is positive and the day sum is 0. The factor must
  // then be exactly 0 rather than 0 / 0.
  for (int n = 4; n < 8; n++) { EXPECT_EQ(s.Step().subdaily_corr, 0.0); }  // a day below freezing
}

TEST(ForcingUpdateTest, DataSeriesOfTheGaugesReachTheRecord) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(3.0);
  Options.evaporation = PET_DATA;
  Options.ow_evaporation = PET_DATA;
  Options.SW_radiation = SW_RAD_DATA;
  Options.potmelt = POTMELT_DATA;
  // The potential melt changes only on the third day, and the open-water PET daily, so a value
  // left over from an earlier day would show.
  CModel *m = OneGaugeModel(b, {{PET, {2, 2, 2}}, {OW_PET, {4, 5, 6}}, {SW_RADIA, {10, 11, 12}}, {POTENTIAL_MELT, {1, 1, 3}}});
  Stepper s(m);
  for (int n = 0; n < 3; n++) {
    const force_struct &F = s.Step();
    EXPECT_EQ(F.PET, 2.0);
    EXPECT_EQ(F.OW_PET, 4.0 + n);
    EXPECT_EQ(F.SW_radia, 10.0 + n);
    EXPECT_EQ(F.potential_melt, n == 2 ? 3.0 : 1.0);
  }
}

TEST(ForcingUpdateTest, ExtraterrestrialRadiationIsComputedWhenNothingGivesIt) {
  for (bool gauge_gives_it : {false, true}) {
    SCOPED_TRACE(gauge_gives_it);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Duration(2.0);
    Options.SW_radiation = SW_RAD_DATA;
    Options.evaporation = PET_HARGREAVES_1985;
    std::vector<std::pair<forcing_type, std::vector<double>>> series = {
        {SW_RADIA, {15, 15}}, {TEMP_DAILY_MIN, {5, 5}}, {TEMP_DAILY_MAX, {15, 15}}};
    // Added before the model is built, since OneGaugeModel also initialises it.
    if (gauge_gives_it) { series.push_back({ET_RADIA, {20, 20}}); }
    CModel *m = OneGaugeModel(b, series);
    Stepper s(m);
    const force_struct F = s.Step();
    const double expected =
        gauge_gives_it ? 20.0 : CRadiation::EstimateETRadiation(Options, F, m->GetHydroUnit(0), s.Time());
    // Guards the comparison below, which a record and an estimate that were both 0 would pass.
    EXPECT_GT(expected, 5.0);
    EXPECT_NEAR(F.ET_radia, expected, 1e-12);
    // The daily range is 15 - 5 = 10 and the mean is 10. With 20 from the gauge this comes to
    // about 1.62, so the PET must have read the radiation after it was filled in.
    EXPECT_NEAR(F.PET, 0.0023 * expected / 2.501 * std::sqrt(10.0) * (10.0 + 17.8), 1e-12);
  }
}

// The UBCWM short-wave method gives the extraterrestrial radiation once, on
// the first step of a day; the later steps of that day keep it with the other
// daily fields, and the PET that reads it follows.
TEST(ForcingUpdateTest, SubDailyStepsKeepTheDaysExtraterrestrialRadiation) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(2.0).Timestep(0.25);
  Options.SW_radiation = SW_RAD_UBCWM;
  Options.evaporation = PET_HARGREAVES_1985;
  // No sub-daily share, so the PET of each step can be compared with the plain formula.
  Options.subdaily = SUBDAILY_NONE;
  CModel *m = OneGaugeModel(b, {{TEMP_DAILY_MIN, {5, 6}}, {TEMP_DAILY_MAX, {15, 18}}});
  const CHydroUnit *hru = m->GetHydroUnit(0);
  Stepper s(m);
  force_struct first;
  for (int n = 0; n < 8; n++) {
    SCOPED_TRACE(n);
    const force_struct F = s.Step();
    if (n % 4 == 0) {
      first = F;
      double ET = 0.0;
      // The method is called directly with the record's own day angle and day length; only the
      // extraterrestrial radiation it hands back through the last argument is used.
      CRadiation::UBC_SolarRadiation(hru->GetLatRad(), hru->GetElevation(), F.day_angle, F.day_length, ET);
      EXPECT_NEAR(F.ET_radia, ET, 1e-12) << "the method's own value on the day's first step";
      EXPECT_GT(F.ET_radia, 5.0);
    }
    // Exact equality is right here, as the later steps keep the value and do not compute it again.
    EXPECT_EQ(F.ET_radia, first.ET_radia);
    EXPECT_EQ(F.SW_radia_unc, first.SW_radia_unc);
    EXPECT_NEAR(F.PET, Hargreaves1985Evap(F), 1e-12);
    EXPECT_GT(F.PET, 0.0);
  }
}

TEST(ForcingUpdateTest, UBCWMLapseOnADayWithoutRangeStaysFinite) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(1.0).Timestep(0.25);
  Options.orocorr_temp = OROCORR_UBCWM;
  // Minimum and maximum are both 3, so the daily range is 0 and the place of a temperature within
  // that range cannot be found by dividing by it.
  CModel *m = OneGaugeModel(b, {{TEMP_DAILY_MIN, {3.0}}, {TEMP_DAILY_MAX, {3.0}}}, 1500.0);
  Stepper s(m);
  for (int n = 0; n < 4; n++) {
    const force_struct &F = s.Step();
    EXPECT_TRUE(std::isfinite(F.temp_ave));
    EXPECT_NEAR(F.temp_ave, F.temp_daily_ave, 1e-12);  // the mean rate on a day of one temperature
  }
}

// PRMS PET correction with a February warmer than July: the factor turns
// negative, and the corrected PET is held at 0.
TEST(ForcingUpdateTest, PRMSCorrectedPETIsNeverNegative) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(1.0);
  Options.orocorr_PET = OROCORR_PRMS;
  Options.evaporation = PET_CONSTANT;
  Options.ow_evaporation = PET_CONSTANT;
  // Built by hand and not with OneGaugeModel, because the monthly normals must reach the gauge
  // before Initialize.
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.Build();
  double normals[12];
  for (int mo = 0; mo < 12; mo++) { normals[mo] = 15.0; }
  normals[1] = 25.0;  // February
  normals[6] = 10.0;  // July
  m->GetGauge(0)->SetMonthlyAveTemps(normals);
  m->Initialize(Options);
  Stepper s(m);
  const force_struct &F = s.Step();
  EXPECT_EQ(F.PET, 0.0);
  EXPECT_EQ(F.OW_PET, 0.0);
}

TEST(ForcingUpdateTest, AMinimumAboveTheMaximumWarnsOncePerGaugeAndStep) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(2.0);
  // Only the first day is the wrong way round (5 above 1); the second has 0 below 10 and must stay
  // silent.
  CModel *m = OneGaugeModel(b, {{TEMP_DAILY_MIN, {5, 0}}, {TEMP_DAILY_MAX, {1, 10}}});
  Stepper s(m);
  s.Step();
  s.Step();
  // The whole file is compared, so a repeated or additional message fails the test as well.
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()),
            std::vector<std::string>{"WARNING : UpdateHRUForcingFunctions: max_temp<min_temp at gauge: G on 2000-01-01"});
}

TEST(ForcingUpdateTest, AFullGaugeTableIsServed) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).Duration(2.0);
  // Gauges alternate between 2 and 4, so their mean is 3 only if MAX_GAUGES is even. Averaging
  // over all of them makes each gauge count, the last in the table included.
  for (int g = 0; g < MAX_GAUGES; g++) { b.Gauge("G" + std::to_string(g)).Forcing(PRECIP, g % 2 == 0 ? 2.0 : 4.0); }
  Options.interpolation = INTERP_AVERAGE_ALL;
  CModel *m = b.BuildInitialized();
  Stepper s(m);
  EXPECT_NEAR(s.Step().precip, 3.0, 1e-12);
}

TEST(ForcingUpdateTest, TheUpdateAllocatesNothingPerStep) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Duration(3.0).Timestep(1.0 / 24.0);
  Options.SW_radiation = SW_RAD_DEFAULT;
  Options.evaporation = PET_PENMAN_MONTEITH;
  Options.potmelt = POTMELT_EB;
  Options.subdaily = SUBDAILY_UBC;
  Options.orocorr_precip = OROCORR_UBCWM;
  Options.cloudcov = CLOUDCOV_UBCWM;
  Options.interpolation = INTERP_INVERSE_DISTANCE;
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).HRU(2, 1, 1.0).At(45.2, -80.1);
  b.Gauge("A").Forcing(PRECIP, 3.0).Forcing(TEMP_DAILY_MIN, -2.0).Forcing(TEMP_DAILY_MAX, 6.0);
  // The second gauge gives only a daily average, so the update handles gauges with different kinds
  // of temperature series.
  b.Gauge("B").At(45.3, -80.3).Forcing(PRECIP, 1.0).Forcing(TEMP_DAILY_AVE, 2.0);
  CModel *m = b.BuildInitialized();
  SetForcingParameters();
  Stepper s(m);
  // Step 0 runs before the count, so whatever the first update sets up is left out and only the
  // steps that follow must do without the heap.
  s.Step();
  // The time records are made before counting: the driver fills one record.
  std::vector<time_struct> times(48);
  // These are steps 1 to 48 of the hourly run. They cross into a new day at steps 24 and 48, so
  // the work done once a day is counted too.
  for (size_t i = 0; i < times.size(); i++) {
    JulianConvert((i + 1) * Options.timestep, Options.julian_start_day, Options.julian_start_year, times[i]);
  }
  StartCountingAllocations();
  // Nothing but the update may run while counting; a trace or a check inside the loop could
  // allocate and be counted with it.
  for (const time_struct &tt : times) { m->UpdateHRUForcingFunctions(Options, tt); }
  EXPECT_EQ(StopCountingAllocations(), 0);
  const force_struct &F = *m->GetHydroUnit(0)->GetForcingFunctions();
  // Finite results show that the counted steps worked with usable parameters.
  for (double v : {F.precip, F.potential_melt, F.PET, F.SW_radia, F.subdaily_corr}) { EXPECT_TRUE(std::isfinite(v)); }
}

// ---- stops at initialisation --------------------------------------------------------

TEST(ForcingUpdateDeathTest, DataMethodsWithoutDataStopOnceEveryGaugeIsChecked) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("A").Gauge("B");
  Options.SW_radiation = SW_RAD_DATA;
  // The model is built in a child process that must exit with code 1. The empty pattern accepts
  // whatever it prints; the messages are checked in the error file it leaves on disk.
  EXPECT_EXIT(b.BuildInitialized(), ::testing::ExitedWithCode(1), "");
  const std::vector<std::string> lines = ReadLines(dir.ErrorsFilePath());
  // An assertion that ends the test, since with fewer lines the index size() - 3 would wrap
  // around.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3],
            "ERROR : USE_DATA is specified as the means of generating SW_RADIA, but no data is provided at gauge A");
  EXPECT_EQ(lines[lines.size() - 2],
            "ERROR : USE_DATA is specified as the means of generating SW_RADIA, but no data is provided at gauge B");
  // One missing series at each of two gauges makes 2. The total comes last, so the stop waits
  // until both gauges have been looked at.
  EXPECT_EQ(lines.back(),
            "ERROR : CModel::Initialize: 2 time series needed by the chosen forcing methods are missing at the gauges "
            "(see the errors above)");
}

TEST(ForcingUpdateDeathTest, UBCWM2NeedsItsFirstTwoGaugesAtDifferentElevations) {
  ScopedOutputDir dir;
  ModelBuilder b;
  // With both gauges at 300 m there is no height between them over which a lapse rate could be
  // taken.
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("A").Elevation(300.0).Gauge("B").Elevation(300.0);
  Options.orocorr_temp = OROCORR_UBCWM2;
  EXPECT_STOPS_WITH(dir, b.BuildInitialized(),
                    "CModel::Initialize: the first two gauges must lie at different elevations to use :OroTempCorrect "
                    "method OROCORR_UBCWM2");
}

TEST(ForcingUpdateTest, UBCWM2AtTheFirstGaugesElevationGivesItsValues) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).Elevation(300.0).Duration(2.0);
  b.Gauge("A").Elevation(300.0).Forcing(TEMP_DAILY_MIN, 1.0).Forcing(TEMP_DAILY_MAX, 9.0);
  b.Gauge("B").Elevation(1300.0).Forcing(TEMP_DAILY_MIN, -5.0).Forcing(TEMP_DAILY_MAX, 1.0);
  Options.orocorr_temp = OROCORR_UBCWM2;
  // Plain averaging of the gauges would give (1 - 5) / 2 = -2 and (9 + 1) / 2 = 5. The expected 1
  // and 9 therefore come from the correction, which must bring the values back to gauge A's at its
  // own elevation.
  Options.interpolation = INTERP_AVERAGE_ALL;
  CModel *m = b.BuildInitialized();
  Stepper s(m);
  const force_struct &F = s.Step();
  EXPECT_NEAR(F.temp_daily_min, 1.0, 1e-12);
  EXPECT_NEAR(F.temp_daily_max, 9.0, 1e-12);
  EXPECT_NEAR(F.temp_ave, 5.0, 1e-12);
}

}  // namespace
