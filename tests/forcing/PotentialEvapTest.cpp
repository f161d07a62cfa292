// Potential evapotranspiration against FAO-56 and the published closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "forcing/OrographicCorrections.h"
#include "forcing/PotentialEvap.h"
#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "foundation/Thermodynamics.h"
#include "support/FakeModel.h"
#include "support/TestEnvironment.h"

namespace {

// Independent moist-air relations of FAO-56 (eqs. 11 and 13) at T (C).
double FaoSatVap(double T) { return 0.6108 * std::exp(17.27 * T / (T + 237.3)); }
double FaoSlope(double T) { return 4098.0 * FaoSatVap(T) / ((T + 237.3) * (T + 237.3)); }

// A record of one summer day.
force_struct SummerDay() {
  force_struct F;
  F.temp_ave = F.temp_daily_ave = 16.9;
  F.temp_daily_min = 12.3;
  F.temp_daily_max = 21.5;
  F.air_pres = 100.1;
  F.air_dens = GetAirDensity(F.temp_ave, F.air_pres);
  F.rel_humidity = 0.7;
  F.SW_radia = 22.07;
  F.SW_radia_net = 17.0;
  F.LW_radia = -3.72;
  F.ET_radia = 41.09;
  F.day_length = 16.1 / 24.0;
  F.wind_vel = 2.078;
  return F;
}

class PotentialEvapTest : public ::testing::Test {
 protected:
  ScopedOutputDir dir;
  FakeModel model;
  FakeHRUClasses classes;
  std::unique_ptr<CHydroUnit> hru = classes.MakeHRU(model);  // 100 m, no forest
  time_struct tt;
  double PET(const force_struct &F, evap_method m, bool open_water = false) {
    return EstimatePET(F, hru.get(), m, tt, open_water);
  }
};

TEST_F(PotentialEvapTest, PenmanMonteithOfTheFAOExample) {
  // FAO-56 example 18 (Uccle, 6 July): Rn 13.28 MJ/m2/d, es - ea 0.589 kPa,
  // u2 2.078 m/s, the grass reference resistances ra = 208/u2 and rs = 70 s/m
  // as conductances; ET0 = 3.9 mm/d. The humidity is set so that the deficit
  // from es at the mean temperature equals the example's; latent heat,
  // psychrometric constant and air density follow their own relations here
  // (1 % apart at most), so 0.1 mm/d.
  force_struct F = SummerDay();
  F.SW_radia_net = 13.28;
  F.LW_radia = 0.0;
  F.rel_humidity = 1.0 - 0.589 / GetSaturatedVaporPressure(F.temp_ave);
  const double Ca = 1000.0 * 2.078 / 208.0, Cc = 1000.0 / 70.0;  // mm/s
  EXPECT_NEAR(PenmanMonteithEvap(F, Ca, Cc), 3.9, 0.1);
  EXPECT_EQ(PenmanMonteithEvap(F, Ca, 0.0), 0.0);
}

TEST_F(PotentialEvapTest, HargreavesAgainstFAO) {
  // FAO-56 eq. 52 with Ra as evaporation equivalent Ra / 2.45; here Ra / 2.501.
  force_struct F = SummerDay();
  const double fao = 0.0023 * (F.temp_ave + 17.8) * std::sqrt(21.5 - 12.3) * F.ET_radia / 2.45;
  EXPECT_NEAR(PET(F, PET_HARGREAVES_1985), fao * 2.45 / 2.501, 1e-12);
}

TEST_F(PotentialEvapTest, ClosedFormsAtOneState) {
  force_struct F = SummerDay();
  const double T = F.temp_ave;
  const double delta = FaoSlope(T);
  const double lambda = 2.495 - 0.002361 * T;
  const double gamma = 0.0016286 * F.air_pres / lambda;
  const double Rn = F.SW_radia_net + F.LW_radia;
  const double rho = 216.7 * 10 * FaoSatVap(F.temp_daily_ave) / (273.3 + F.temp_daily_ave);  // g/m3
  const double hours = F.day_length * 24.0;
  const struct {
    evap_method method;
    double expected;  // mm/d
    const char *label;
  } cases[] = {
      {PET_PRIESTLEY_TAYLOR, 1.28 * delta / (delta + gamma) * Rn / lambda, "Priestley-Taylor"},
      {PET_HAMON, 0.0055 * (hours / 12.0) * (hours / 12.0) * rho * 25.4, "Hamon, inches"},
      {PET_TURC_1961, 0.013 * T / (T + 15.0) * (F.SW_radia * 23.8846 + 50.0), "Turc, humid"},
      {PET_MAKKINK_1957, 0.61 * delta / (delta + gamma) * F.SW_radia * 23.8846 / 58.5 - 0.12, "Makkink"},
      {PET_CONSTANT, 3.0, "constant"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_NEAR(PET(F, c.method), c.expected, 2e-3 * c.expected);
  }
}

TEST_F(PotentialEvapTest, PenmanCombinationCountsTheAerodynamicTermPerDay) {
  // Without radiation only the aerodynamic term is left: gamma / (delta +
  // gamma) times the evaporation K u D of the mass-transfer law, per day.
  force_struct F = SummerDay();
  F.SW_radia_net = F.LW_radia = 0.0;
  const double K = GetVerticalTransportEfficiency(F.air_pres, 2.0, 0.0, 0.01);  // m/s per m/s per kPa
  const double es = GetSaturatedVaporPressure(F.temp_ave);
  const double D = es * (1.0 - F.rel_humidity);
  const double delta = GetSatVapSlope(F.temp_ave, es);
  const double gamma = GetPsychometricConstant(F.air_pres, GetLatentHeatVaporization(F.temp_ave));
  const double expected = gamma / (delta + gamma) * K * F.wind_vel * D * 86400.0 * 1000.0;  // mm/d
  EXPECT_NEAR(PenmanCombinationEvap(F, K), expected, 1e-9 * expected);
  EXPECT_GT(expected, 0.5);  // a day's worth, not a second's
}

TEST_F(PotentialEvapTest, MonthlyMethodsHumidityBranchesAndClamps) {
  struct Case {
    evap_method method;
    double temp_ave_unc, rel_humidity, hru_above_gauge, value, daily_max, daily_min;
    double expected;
    const char *label;
  };
  const double Kh = 0.035 * std::pow(100.0 * (1 - 0.54), 0.333);
  const double F_range = std::sqrt(1.8 * (25.0 - 5.0));
  const Case cases[] = {
      {PET_FROMMONTHLY, 10.0 - 3.0, 0.5, 0, 0, 20, 10, 0.0, "3 C colder than the month: clamped at 0"},
      {PET_FROMMONTHLY, 10.0 + 2.0, 0.5, 0, 0, 20, 10, 2.0 * 4.0, "2 C warmer: twice the normal"},
      {PET_FROMMONTHLY, 10.0 + 1.0, 0.5, 0, 0, 20, 10, 1.5 * 4.0, "1 C warmer"},
      {PET_MONTHLY_FACTOR, 10.0, 0.5, 1000, 0, 20, 10, 4.0 * 20.0 - 0.9, "1000 m above the first gauge"},
      {PET_HARGREAVES, 10.0, 0.5, 0, 0, 20, 10, 0.0075 * (30.0 / 2.501) * 0.125 * F_range * (1.8 * 16.9 + 32),
       "Hargreaves, dry: Kh 0.125"},
      {PET_HARGREAVES, 10.0, 0.54, 0, 0, 20, 10, 0.0075 * (30.0 / 2.501) * Kh * F_range * (1.8 * 16.9 + 32),
       "Hargreaves, humid"},
      {PET_HARGREAVES_1985, 10.0, 0.5, 0, 0, 5, 10, 0.0, "max below min: no PET, no NaN"},
      {PET_TURC_1961, 10.0, 0.3, 0, 0, 20, 10, 0.013 * 16.9 / 31.9 * (22.07 * 23.8846 + 50) * (1 + 20.0 / 70.0),
       "Turc, dry"},
      {PET_DATA, 10.0, 0.5, 0, -0.5, 20, 10, 0.0, "negative data: 0"},
      {PET_DATA, 10.0, 0.5, 0, -1e-13, 20, 10, -1e-13, "round-off below 0 kept"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    force_struct F = SummerDay();
    F.temp_ave_unc = c.temp_ave_unc;
    F.temp_month_ave = 10.0;
    F.temp_month_max = 25.0;
    F.temp_month_min = 5.0;
    F.temp_max_unc = 20.0;
    F.PET_month_ave = 4.0;
    F.rel_humidity = c.rel_humidity;
    F.ET_radia = 30.0;
    F.PET = c.value;
    F.temp_daily_max = c.daily_max;
    F.temp_daily_min = c.daily_min;
    g_debug_vars[4] = hru->GetElevation() - c.hru_above_gauge;
    const double pet = PET(F, c.method);
    EXPECT_TRUE(std::isfinite(pet));
    EXPECT_NEAR(pet, c.expected, 1e-9);
  }
  // The range under the square root of the monthly method, reversed.
  force_struct F = SummerDay();
  F.temp_month_max = 5.0;
  F.temp_month_min = 25.0;
  EXPECT_EQ(PET(F, PET_HARGREAVES), 0.0);
}

TEST_F(PotentialEvapTest, NegativeValuesWarnOncePerEstimate) {
  force_struct F = SummerDay();
  F.PET = -0.5;
  F.OW_PET = -0.25;
  EXPECT_EQ(PET(F, PET_DATA, false), 0.0);
  EXPECT_EQ(PET(F, PET_DATA, true), 0.0);
  // Not a number never passes the guard: a humidity above 1 under the
  // monthly Hargreaves method takes a power of a negative base.
  F.PET = std::nan("");
  EXPECT_EQ(PET(F, PET_DATA, false), 0.0);
  F.rel_humidity = 1.02;
  F.temp_month_max = 25.0;
  F.temp_month_min = 5.0;
  EXPECT_EQ(PET(F, PET_HARGREAVES), 0.0);
  const std::vector<std::string> expected = {
      "WARNING : negative PET (-0.500000 mm/d) calculated in CModel::UpdateHRUPET",
      "WARNING : negative PET (-0.250000 mm/d) calculated in CModel::UpdateHRUPET",
      "WARNING : PET that is not a number calculated in CModel::UpdateHRUPET",
      "WARNING : PET that is not a number calculated in CModel::UpdateHRUPET"};
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()), expected);
}

TEST(PRMSPETFactor, FlooredAtZero) {
  const double es_jul = GetSaturatedVaporPressure(20.0), es_feb = GetSaturatedVaporPressure(-5.0);
  struct Case {
    double dz, T_jul, T_feb;  // m, C, C
    double expected;
    const char *label;
  };
  const Case cases[] = {
      {0.0, 20.0, -5.0, 1.0 / (68.0 + 6500.0 / (es_jul - es_feb)), "at the reference elevation"},
      {1000.0, 20.0, -5.0, 1.0 / (68.0 - 3.6 * 3.28 + 6500.0 / (es_jul - es_feb)), "1000 m above"},
      {0.0, 10.0, 25.0, 0.0, "February warmer than July: a negative factor held at 0"},
      {0.0, 12.0, 12.0, 0.0, "equal normals: the last term unbounded, the factor 0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_NEAR(PRMSPETFactor(c.dz, c.T_jul, c.T_feb), c.expected, 1e-15);
  }
  // A denominator that vanishes: no unbounded factor.
  const double dz0 = (68.0 + 6500.0 / (es_jul - es_feb)) * 1000.0 / (3.6 * 3.28);
  EXPECT_TRUE(std::isfinite(PRMSPETFactor(dz0, 20.0, -5.0)));
}

TEST_F(PotentialEvapTest, OpenWaterDataIsTheOpenWaterSeries) {
  force_struct F = SummerDay();
  F.PET = 2.0;
  F.OW_PET = 5.0;
  EXPECT_EQ(PET(F, PET_DATA, false), 2.0);
  EXPECT_EQ(PET(F, PET_DATA, true), 5.0);
}

TEST_F(PotentialEvapTest, AMethodOutsideTheEnumerationStops) {
  EXPECT_STOPS_WITH(dir, PET(SummerDay(), static_cast<evap_method>(10)),
                    "CModel::UpdateHRUPET: Invalid Evaporation Type");
}

}  // namespace
