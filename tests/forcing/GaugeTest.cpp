// Gauge initialisation: the completion of precipitation and temperature
// series, alignment, range and normals checks; the gauge's accessors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "input/ParseInput.h"
#include "support/TestEnvironment.h"

namespace {

// Zone 17 spans 84 to 78 degrees west, so it holds the gauges built here at 80 degrees west.
constexpr int UTM_ZONE = 17;

// The reader's start values, a 10-day daily run from day 0 of 2000.
void StartOptions(double tstep = 1.0, double duration = 10.0) {
  // The reset comes first because the assignments below override start values. Options is global,
  // so a test that needs another field, such as rainsnow or evaporation, sets it after calling
  // StartOptions.
  SetOptionStartValues(Options);
  Options.silent_mode = true;
  Options.timestep = tstep;
  Options.duration = duration;
}

// A pulse series from the model start (day 0 of 2000), interval in days.
CTimeSeries *Series(forcing_type type, const std::vector<double> &v, double interval = 1.0, double start = 0.0) {
  // Allocated with new and never deleted here: the gauge takes the series over in AddTimeSeries,
  // so each series may go to one gauge only.
  return new CTimeSeries(ForcingToString(type), "", "", start, 2000, interval, v, true);
}

// A single value without time stamps, which serves a run of any step and length. Ownership passes
// to the gauge as with Series.
CTimeSeries *Constant(forcing_type type, double v) { return new CTimeSeries(ForcingToString(type), "", v); }

// The parentheses matter: braces would be read as a list of two elements instead of n copies of v.
std::vector<double> Repeat(double v, int n) { return std::vector<double>(static_cast<size_t>(n), v); }

// Adds the series in the order given. The pairs hold the type first, while AddTimeSeries takes the
// series first. The name G1 reappears in the expected messages, so changing it here breaks those
// tests.
std::unique_ptr<CGauge> MakeGauge(const std::vector<std::pair<forcing_type, CTimeSeries *>> &series) {
  auto g = std::make_unique<CGauge>("G1", 45.0, -80.0, 300.0);
  for (const auto &s : series) { g->AddTimeSeries(s.second, s.first); }
  return g;
}

// A gauge with daily min and max temperatures besides the given series.
std::unique_ptr<CGauge> GaugeWithTemps(std::vector<std::pair<forcing_type, CTimeSeries *>> series) {
  // The list is taken by value, so appending does not touch the caller's copy. Constant extremes
  // of 0 and 10 meet the gauge's need for temperatures and pass its range check, which leaves the
  // other series as the only possible cause of a stop.
  series.emplace_back(TEMP_DAILY_MIN, Constant(TEMP_DAILY_MIN, 0.0));
  series.emplace_back(TEMP_DAILY_MAX, Constant(TEMP_DAILY_MAX, 10.0));
  return MakeGauge(series);
}

// Reads back the sampled values of one series, one for each model step once the gauge is
// initialised. A series the gauge does not hold gives an empty vector, so a comparison with
// expected values fails instead of reading through a null pointer.
std::vector<double> Samples(const CGauge &g, forcing_type type) {
  std::vector<double> v;
  const CTimeSeries *ts = g.GetTimeSeries(type);
  if (ts == nullptr) { return v; }
  for (int n = 0; n < ts->GetNumSampledValues(); n++) { v.push_back(ts->GetSampledValue(n)); }
  return v;
}

// ---- precipitation ----------------------------------------------------------

TEST(GaugeInitializeTest, PrecipitationSeriesAreCompleted) {
  // Holds plain values instead of series, because a series belongs to its gauge once added. The
  // loop builds new ones for each case.
  struct Case {
    std::vector<std::pair<forcing_type, std::vector<double>>> given;
    std::vector<double> precip, rain, snow;
    // Snow over total for each step: 1 / (3 + 1) = 0.25. A step without precipitation has the
    // fraction 0, not 0/0.
    std::vector<double> snow_frac;
    const char *label;
  };
  // In the round-off row 0.1 + 0.2 is slightly above 0.3 in binary. Rain must then come out as
  // exactly 0, not as a tiny negative number, and the snow fraction as exactly 1. In the last row
  // the total of 4 exceeds the rain of 3, yet the difference does not become snow. That row also
  // holds the largest intensity that passes, 10000.
  const Case cases[] = {
      {{{PRECIP, {5, 0}}}, {5, 0}, {5, 0}, {0, 0}, {0, 0}, "total only: all rain"},
      {{{RAINFALL, {3, 0}}, {SNOWFALL, {1, 0}}}, {4, 0}, {3, 0}, {1, 0}, {0.25, 0}, "rain and snow: their sum"},
      {{{RAINFALL, {3, 2}}, {SNOWFALL, {1, 2}}, {PRECIP, {9, 9}}}, {4, 4}, {3, 2}, {1, 2}, {0.25, 0.5},
       "rain and snow replace a given total"},
      {{{RAINFALL, {3, 1}}}, {3, 1}, {3, 1}, {0, 0}, {0, 0}, "rain only: the total is the rain"},
      {{{PRECIP, {4, 2}}, {SNOWFALL, {1, 2}}}, {4, 2}, {3, 0}, {1, 2}, {0.25, 1.0}, "total and snow: rain is the rest"},
      {{{PRECIP, {0.3, 0}}, {SNOWFALL, {0.1 + 0.2, 0}}}, {0.3, 0}, {0, 0}, {0.1 + 0.2, 0}, {1.0, 0},
       "snow above the total by round-off"},
      {{{PRECIP, {4, 10000}}, {RAINFALL, {3, 1}}}, {4, 10000}, {3, 1}, {0, 0}, {0, 0},
       "total and rain kept; 10000 mm/d passes"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    // Two daily steps, to match the two values in each list. A longer run would ask for samples
    // the series do not have.
    StartOptions(1.0, 2.0);
    std::vector<std::pair<forcing_type, CTimeSeries *>> series;
    for (const auto &s : c.given) { series.emplace_back(s.first, Series(s.first, s.second)); }
    std::unique_ptr<CGauge> g = GaugeWithTemps(series);
    g->Initialize(Options, UTM_ZONE);
    // Comparing whole vectors checks the number of samples as well as their exact values, with no
    // tolerance.
    EXPECT_EQ(Samples(*g, PRECIP), c.precip);
    EXPECT_EQ(Samples(*g, RAINFALL), c.rain);
    EXPECT_EQ(Samples(*g, SNOWFALL), c.snow);
    for (int n = 0; n < 2; n++) { EXPECT_DOUBLE_EQ(g->GetAverageSnowFrac(n), c.snow_frac[n]) << n; }
  }
}

TEST(GaugeInitializeDeathTest, BadGaugesStopWithTheirMessage) {
  // With with_temps false the gauge gets only the series listed, for the rows that test missing
  // temperatures or supply their own.
  struct Case {
    std::vector<std::pair<forcing_type, std::vector<double>>> given;
    bool with_temps;
    rainsnow_method rainsnow;
    const char *message;
  };
  // NaN compares false with every bound, so a test for too small or too large does not catch it.
  // The WIND_VEL row therefore expects a message of its own.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each series starts with an acceptable value wherever the fault is in a single later one, so a
  // check of the first value alone would fail here. The messages count differently: the snowfall
  // one from 1 (1.5 against 1 is value 2), the humidity one from 0 (1.02 is at step 1). A TEMP_AVE
  // series at daily interval is not enough to derive temperatures, whereas the sub-daily one in
  // the temperature test is.
  const Case cases[] = {
      {{{SNOWFALL, {1, 1}}}, true, RAINSNOW_DINGMAN, "CGauge::Initialize: No precipitation time series found"},
      {{{PRECIP, {1, 1}}}, false, RAINSNOW_DINGMAN,
       "CGauge::Initialize: Insufficient data to generate temperature time series at gauge"},
      {{{PRECIP, {1, 1}}, {TEMP_AVE, {3, 3}}}, false, RAINSNOW_DINGMAN,
       "CGauge::Initialize: Insufficient data to generate temperature time series at gauge"},
      {{{PRECIP, {1, 1}}}, true, RAINSNOW_DATA,
       "CGauge::Initialize: snow autogeneration is off, but no snow data has been supplied."},
      {{{PRECIP, {2, 1}}, {SNOWFALL, {1, 1.5}}}, true, RAINSNOW_DINGMAN,
       "CGauge::Initialize: snowfall exceeds total precipitation at gauge G1 (value 2 of the SNOWFALL series)"},
      {{{RAINFALL, {1, 1}}, {SNOWFALL, {1, 1, 1}}}, true, RAINSNOW_DINGMAN,
       "CTimeSeries::Sum: time series must have same number of data points"},
      {{{PRECIP, {1, 10000.001}}}, true, RAINSNOW_DINGMAN,
       "CGauge::Initialize: negative or excessively large (>10000mm/d) precipitation intensity reported at gauge"},
      {{{PRECIP, {1, -0.1}}}, true, RAINSNOW_DINGMAN,
       "CGauge::Initialize: negative or excessively large (>10000mm/d) precipitation intensity reported at gauge"},
      {{{PRECIP, {1, 1}}, {TEMP_DAILY_AVE, {20, 61}}}, false, RAINSNOW_DINGMAN,
       "CGauge::Initialize: excessively small or large average temperature (<-60C or >60C) reported at gauge"},
      {{{PRECIP, {1, 1}}, {PET, {0, -0.1}}}, true, RAINSNOW_DINGMAN, "CGauge::Initialize: negative PET reported at gauge"},
      {{{PRECIP, {1, 1}}, {REL_HUMIDITY, {1.0, 1.02}}}, true, RAINSNOW_DINGMAN,
       "CGauge::Initialize: relative humidity outside 0 to 1 reported at gauge G1 (value 1.02 at step 1)"},
      {{{PRECIP, {1, 1}}, {REL_HUMIDITY, {0.0, -0.01}}}, true, RAINSNOW_DINGMAN,
       "CGauge::Initialize: relative humidity outside 0 to 1 reported at gauge G1 (value -0.01 at step 1)"},
      {{{PRECIP, {1, 1}}, {WIND_VEL, {nan, 1}}}, true, RAINSNOW_DINGMAN,
       "CGauge::Initialize: time series WIND_VEL at gauge G1 holds a value that is not a finite number"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    ScopedOutputDir dir;
    StartOptions(1.0, 2.0);
    // Set after StartOptions, which would otherwise put the start value back. Only the
    // RAINSNOW_DATA row needs another method: there a missing snow series stops the run instead of
    // being filled with zeros.
    Options.rainsnow = c.rainsnow;
    std::vector<std::pair<forcing_type, CTimeSeries *>> series;
    for (const auto &s : c.given) { series.emplace_back(s.first, Series(s.first, s.second)); }
    std::unique_ptr<CGauge> g = c.with_temps ? GaugeWithTemps(series) : MakeGauge(series);
    // The gauge is built outside the macro, so the expected stop has to come from Initialize and
    // not from adding the series.
    EXPECT_STOPS_WITH(dir, g->Initialize(Options, UTM_ZONE), c.message);
  }
}

// ---- temperatures -------------------------------------------------------------------

TEST(GaugeInitializeTest, TemperatureSeriesFollowTheFirstRuleThatApplies) {
  // Half the range of 0 to 10, times the cosine of 45 degrees. The expected 5 - h, 5, 5 + h, 5 fit
  // a cosine that is lowest at 03:00 and highest at 15:00, averaged over the two ends of each
  // 6-hour step. From 00:00 to 06:00 both ends lie at 5 - h; from 06:00 to 12:00 they are 5 - h
  // and 5 + h, which gives 5.
  const double h = 5.0 / std::sqrt(2.0);
  struct Case {
    std::vector<std::pair<forcing_type, CTimeSeries *>> given;
    double tstep;
    // One entry for each step of a day, so the length of tmin also tells the loop how many steps a
    // day has.
    std::vector<double> tmin, tmax, tdaily, tave;  // samples of the first day
    const char *label;
  };
  // Built per case: the gauge takes the series over.
  auto cases = [&]() {
    // The rows show the order of the rules. A sub-daily mean wins over given extremes: 1, 2, 3, 4
    // yields minimum 1, maximum 4 and mean 2.5, and the -50 and 50 are dropped. A daily mean of 12
    // alone is spread to 8 and 16.
    return std::vector<Case>{
        {{{TEMP_DAILY_MIN, Constant(TEMP_DAILY_MIN, 0)}, {TEMP_DAILY_MAX, Constant(TEMP_DAILY_MAX, 10)}},
         0.25,
         {0, 0, 0, 0},
         {10, 10, 10, 10},
         {5, 5, 5, 5},
         {5 - h, 5, 5 + h, 5},
         "min and max at 6-hour steps: the diurnal shape"},
        {{{TEMP_DAILY_AVE, Constant(TEMP_DAILY_AVE, 12)}}, 1.0, {8}, {16}, {12}, {12}, "daily mean alone: +-4"},
        {{{TEMP_AVE, Series(TEMP_AVE, {1, 2, 3, 4, 1, 2, 3, 4}, 0.25)},
          {TEMP_DAILY_MIN, Constant(TEMP_DAILY_MIN, -50)},
          {TEMP_DAILY_MAX, Constant(TEMP_DAILY_MAX, 50)}},
         0.25,
         {1, 1, 1, 1},
         {4, 4, 4, 4},
         {2.5, 2.5, 2.5, 2.5},
         {1, 2, 3, 4},
         "sub-daily mean: daily values from it, replacing the given ones"},
    };
  };
  // The returned vector lives as long as the loop does. The reference is not const because the
  // loop adds a series to each case.
  for (Case &c : cases()) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    StartOptions(c.tstep, 2.0);
    // A gauge without precipitation stops in Initialize, before its temperatures could be
    // compared.
    c.given.emplace_back(PRECIP, Constant(PRECIP, 1.0));
    std::unique_ptr<CGauge> g = MakeGauge(c.given);
    g->Initialize(Options, UTM_ZONE);
    const size_t per_day = c.tmin.size();
    auto first_day = [&](forcing_type type) {
      std::vector<double> v = Samples(*g, type);
      // The run lasts two days, so there must be exactly twice a day's samples. EXPECT is used
      // because ASSERT returns without a value and cannot stand in a lambda that returns a vector.
      // The resize then keeps the first day only.
      EXPECT_EQ(v.size(), 2 * per_day);
      v.resize(per_day);
      return v;
    };
    auto near = [](const std::vector<double> &a, const std::vector<double> &b) {
      // A failed ASSERT leaves only this lambda, so the other three temperature series are still
      // compared.
      ASSERT_EQ(a.size(), b.size());
      for (size_t i = 0; i < a.size(); i++) { EXPECT_NEAR(a[i], b[i], 1e-12) << i; }
    };
    near(first_day(TEMP_DAILY_MIN), c.tmin);
    near(first_day(TEMP_DAILY_MAX), c.tmax);
    near(first_day(TEMP_DAILY_AVE), c.tdaily);
    near(first_day(TEMP_AVE), c.tave);
  }
}

TEST(GaugeInitializeTest, DerivedSeriesCoverEveryStepOfTheRun) {
  // Three-day steps over a 10-day run end on day 12: every series a gauge
  // holds, derived ones included, covers that last window with data.
  const struct {
    // Input has to reach day 12, not day 10: 12 daily values or 48 at a quarter of a day.
    std::vector<std::pair<forcing_type, std::vector<double>>> given;
    double interval;
    const char *label;
  } cases[] = {
      {{{TEMP_DAILY_MIN, Repeat(1, 12)}, {TEMP_DAILY_MAX, Repeat(5, 12)}}, 1.0, "from min and max"},
      {{{TEMP_DAILY_AVE, Repeat(3, 12)}}, 1.0, "from the daily mean"},
      {{{TEMP_AVE, Repeat(3, 48)}}, 0.25, "from a sub-daily mean"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    StartOptions(3.0, 10.0);
    std::vector<std::pair<forcing_type, CTimeSeries *>> series = {{PRECIP, Series(PRECIP, Repeat(2, 12))}};
    for (const auto &s : c.given) { series.emplace_back(s.first, Series(s.first, s.second, c.interval)); }
    std::unique_ptr<CGauge> g = MakeGauge(series);
    g->Initialize(Options, UTM_ZONE);
    for (forcing_type type : {PRECIP, RAINFALL, SNOWFALL, TEMP_AVE, TEMP_DAILY_MIN, TEMP_DAILY_MAX, TEMP_DAILY_AVE}) {
      const std::vector<double> v = Samples(*g, type);
      // Four steps of three days, the last from day 9 to day 12. Rounding 10 / 3 down would give
      // three and leave the last day without forcing.
      EXPECT_EQ(v.size(), 4u) << ForcingToString(type);
      // A sample taken past the end of its data would show up as the blank value.
      for (double x : v) { EXPECT_NE(x, BLANK_DATA) << ForcingToString(type); }
    }
  }
}

// ---- monthly normals ----------------------------------------------------------------

TEST(GaugeInitializeDeathTest, EveryMonthOfTheNormalsAMethodReadsIsChecked) {
  // The land and open-water methods are separate fields because either one can make a set of
  // normals necessary, as the two PET_HARGREAVES rows show.
  struct Case {
    evap_method land, open_water;
    orocorr_method orocorr_PET;
    int missing_month;  // 0-based; -1 none
    bool missing_temps;
    const char *message;  // null: passes
  };
  // The gaps are spread over the year and include the first and the last month, so a check that
  // looks at one month only would fail. With OROCORR_PRMS a gap in month 6 stops the run but one
  // in month 3 does not, since that method does not need every month. The last row has no gap and
  // must pass with all three methods at work.
  const Case cases[] = {
      {PET_FROMMONTHLY, PET_CONSTANT, OROCORR_NONE, 6, true,
       "CGauge::Initialize: monthly temps for gauge not specified, but are needed"},
      {PET_FROMMONTHLY, PET_CONSTANT, OROCORR_NONE, 11, false,
       "CGauge::Initialize: monthly PET values for gauge not specified, but are needed"},
      {PET_CONSTANT, PET_MONTHLY_FACTOR, OROCORR_NONE, 3, false,
       "CGauge::Initialize: monthly PET values for gauge not specified, but are needed"},
      {PET_HARGREAVES, PET_CONSTANT, OROCORR_NONE, 5, true,
       "PET_HARGREAVES requires minimum and maximum monthly temperatures"},
      {PET_CONSTANT, PET_HARGREAVES, OROCORR_NONE, 0, true,
       "PET_HARGREAVES requires minimum and maximum monthly temperatures"},
      {PET_CONSTANT, PET_CONSTANT, OROCORR_PRMS, 6, true,
       "CGauge::Initialize: monthly temps for gauge not specified, but are needed"},
      {PET_CONSTANT, PET_CONSTANT, OROCORR_PRMS, 3, true, nullptr},
      {PET_FROMMONTHLY, PET_MONTHLY_FACTOR, OROCORR_PRMS, -1, true, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message == nullptr ? "passes" : c.message);
    ScopedOutputDir dir;
    StartOptions();
    Options.evaporation = c.land;
    Options.ow_evaporation = c.open_water;
    Options.orocorr_PET = c.orocorr_PET;
    double temps[12], pet[12];
    for (int m = 0; m < 12; m++) {
      // A different value for each month lets the check of GetMonthlyAveTemp below detect a
      // shifted index. The first is 0, which must count as given.
      temps[m] = m;
      pet[m] = 1.0;
    }
    // The same array later serves as average, minimum and maximum, so one gap in temps is missing
    // from all three sets.
    double *hole = c.missing_temps ? temps : pet;
    if (c.missing_month >= 0) { hole[c.missing_month] = PARAM_UNSPECIFIED; }
    std::unique_ptr<CGauge> g = GaugeWithTemps({{PRECIP, Constant(PRECIP, 1.0)}});
    g->SetMonthlyAveTemps(temps);
    g->SetMonthlyMinTemps(temps);
    g->SetMonthlyMaxTemps(temps);
    g->SetMonthlyPET(pet);
    if (c.message == nullptr) {
      g->Initialize(Options, UTM_ZONE);
      // The accessor counts months from 1, the array from 0: month 12 reads temps[11], which is
      // 11.
      EXPECT_EQ(g->GetMonthlyAveTemp(12), 11.0);
    } else {
      EXPECT_STOPS_WITH(dir, g->Initialize(Options, UTM_ZONE), c.message);
    }
  }
}

// ---- data checks ---------------------------------------------------------------------

TEST(GaugeInitializeTest, DataMethodsWithoutTheirSeriesAreRecorded) {
  ScopedOutputDir dir;
  StartOptions();
  // Two methods ask for data the gauge lacks. The PET series does not stand in for open-water PET,
  // and since land evaporation is computed by another method the series goes unused, which gives
  // the warning.
  Options.SW_radiation = SW_RAD_DATA;
  Options.ow_evaporation = PET_DATA;
  Options.evaporation = PET_HARGREAVES_1985;
  std::unique_ptr<CGauge> g = GaugeWithTemps({{PRECIP, Constant(PRECIP, 1.0)}, {PET, Constant(PET, 1.0)}});
  g->Initialize(Options, UTM_ZONE);
  // Only the two missing series count; the warning does not. Initialize records them and returns
  // instead of stopping.
  EXPECT_EQ(g->GetNumMissingData(), 2);
  const std::vector<std::string> lines = ReadLines(dir.ErrorsFilePath());
  const std::vector<std::string> expected = {
      "ERROR : USE_DATA is specified as the means of generating SW_RADIA, but no data is provided at gauge G1",
      "ERROR : USE_DATA is specified as the means of generating OW_PET, but no data is provided at gauge G1",
      "WARNING : PET data supplied at gauge G1 but will not be used due to choice of forcing generation algorithm"};
  // The whole errors file is compared, so the order of the messages matters and an additional one
  // fails the test.
  EXPECT_EQ(lines, expected);
}

// ---- accessors --------------------------------------------------------------------------

TEST(GaugeTest, PropertiesAreSetByKeyInAnyCase) {
  ScopedOutputDir dir;
  CGauge g("G", 45.0, -80.0, 100.0);
  EXPECT_TRUE(g.SetProperty("rainfall_corr", 1.2));
  EXPECT_TRUE(g.SetProperty("Snowfall_Corr", 0.8));
  EXPECT_TRUE(g.SetProperty("CLOUD_MIN_RANGE", 2.0));
  EXPECT_TRUE(g.SetProperty("CLOUD_MAX_RANGE", 20.0));
  EXPECT_TRUE(g.SetProperty("ELEVATION", 250.0));
  EXPECT_TRUE(g.SetProperty("latitude", 50.0));
  // One L is missing from the key. The call must return false and leave the correction at 1.2,
  // which the next line confirms.
  EXPECT_FALSE(g.SetProperty("RAINFAL_CORR", 9.0));
  EXPECT_EQ(g.GetRainfallCorr(), 1.2);
  EXPECT_EQ(g.GetSnowfallCorr(), 0.8);
  EXPECT_EQ(g.GetCloudMinRange(), 2.0);
  EXPECT_EQ(g.GetCloudMaxRange(), 20.0);
  EXPECT_EQ(g.GetElevation(), 250.0);
  EXPECT_EQ(g.GetLocation().latitude, 50.0);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "WARNING : CGauge::SetProperty: unrecognized gauge property RAINFAL_CORR");
}

TEST(GaugeTest, ASecondSeriesOfOneKindReplacesTheFirst) {
  CGauge g("G", 45.0, -80.0, 100.0);
  g.AddTimeSeries(Constant(PRECIP, 1.0), PRECIP);
  g.AddTimeSeries(Constant(PRECIP, 2.0), PRECIP);
  EXPECT_EQ(g.GetTimeSeries(PRECIP)->GetValue(0), 2.0);
  // Rainfall is derived from the total in Initialize, which has not run here. Both overloads of
  // GetForcingValue must then give 0 for the absent series.
  EXPECT_EQ(g.GetTimeSeries(RAINFALL), nullptr);
  EXPECT_EQ(g.GetForcingValue(RAINFALL, 0), 0.0);
  EXPECT_EQ(g.GetForcingValue(RAINFALL, 0.0, 1.0), 0.0);
}

TEST(GaugeDeathTest, ANullSeriesStops) {
  ScopedOutputDir dir;
  CGauge g("G", 45.0, -80.0, 100.0);
  EXPECT_STOPS_WITH(dir, g.AddTimeSeries(nullptr, PRECIP), "AddTempTimeSeries::NULL time series added");
}

TEST(GaugeTest, DiurnalShapePeaksAtThreeInTheAfternoon) {
  // Times are in days: 0.125 is 03:00, the coldest point, and 0.625 is 15:00. The last one, 3.375,
  // is 09:00 on the fourth day, halfway between the two, and shows that whole days make no
  // difference.
  EXPECT_NEAR(CGauge::DailyTempCorrection(0.125), -1.0, 1e-12);
  EXPECT_NEAR(CGauge::DailyTempCorrection(0.625), 1.0, 1e-12);
  EXPECT_NEAR(CGauge::DailyTempCorrection(3.375), 0.0, 1e-12);
}

TEST(GaugeTest, PrecipitationBeforeTheFirstStampCountsAsNone) {
  ScopedOutputDir dir;
  StartOptions(1.0, 8.0);
  const struct {
    // With the first stamp on day 3 the model starts on day 5, so two values precede it. At t = 1
    // the window covers days 1 to 6 of the year, of which days 3, 4 and 5 have data: 1 + 2 + 3. At
    // t = 2.5 with a first stamp of 0, half of the third day counts: 1 + 2 + 1.5.
    double first_stamp;  // Julian day of 2000
    double t;            // model time
    double total;        // mm over [t - 5, t)
  } cases[] = {
      {0.0, 0.0, 0.0}, {0.0, 2.0, 1 + 2}, {0.0, 7.0, 3 + 4 + 5 + 6 + 7}, {0.0, 2.5, 1 + 2 + 0.5 * 3},
      {3.0, 1.0, 1 + 2 + 3}, {3.0, 0.0, 1 + 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.t);
    // Eleven daily values cover the run of eight days even when two of them fall before the model
    // start.
    std::unique_ptr<CGauge> g =
        GaugeWithTemps({{PRECIP, Series(PRECIP, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1.0, c.first_stamp)}});
    // A series that starts before the model start is aligned with it.
    Options.julian_start_day = c.first_stamp == 0.0 ? 0.0 : c.first_stamp + 2.0;
    g->Initialize(Options, UTM_ZONE);
    EXPECT_NEAR(g->GetPrecipTotalBefore(c.t, 5.0), c.total, 1e-12);
  }
}

}  // namespace
