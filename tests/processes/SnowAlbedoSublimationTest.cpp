// Snow albedo and sublimation relations on plain numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Forcings.h"
#include "foundation/Thermodynamics.h"
#include "processes/SnowAlbedoEvolve.h"
#include "processes/Sublimation.h"
#include "properties/GlobalParams.h"

namespace {

// Value-initialises the struct before filling it, so the relation gets defined numbers for the six
// members set here. The expected albedos below are worked out from these values.
global_struct AlbedoParameters() {
  global_struct G{};
  G.UBC_MAX_SNOW_ALBEDO = 0.95;
  G.UBC_MIN_SNOW_ALBEDO = 0.3;
  G.UBC_ALBASE = 0.65;
  G.UBC_ALBREC = 0.9;
  G.UBC_MAX_CUM_MELT = 600.0;
  G.UBC_ALBSNW = 15.0;
  return G;
}

TEST(UBCSnowAlbedo, AgeingAndRenewal) {
  const global_struct G = AlbedoParameters();
  // The snowfall is a rate in mm/d: in the last row 15 mm/d over half a day lays down 7.5 mm, half
  // of UBC_ALBSNW, and so closes half the gap to the maximum.
  struct Row {
    double albedo, swe, cum, snowfall, tstep, after;
    const char *label;
  };
  const Row rows[] = {
      {0.9, 50, 0, 0, 1.0, 0.81, "fresh snow recedes by UBC_ALBREC a day"},
      {0.99, 50, 0, 0, 1.0, 0.855, "first held at the maximum"},
      {0.5, 50, 120, 0, 1.0, 0.65 * std::exp(-0.2), "old snow follows the cumulative melt curve"},
      {0.5, 50, 6000, 0, 1.0, 0.3, "never below the minimum"},
      {0.65, 50, 120, 0, 1.0, 0.65, "at UBC_ALBASE it stays"},
      {0.5, 0, 0, 0, 1.0, 0.5, "no snow and no snowfall: unchanged"},
      {0.9, 50, 0, 15, 1.0, 0.95, "UBC_ALBSNW mm of snowfall restores the maximum"},
      {0.9, 0, 0, 30, 1.0, 0.95, "more snowfall restores no further"},
      {0.9, 50, 0, 7.5, 1.0, 0.81 + 0.5 * (0.95 - 0.81), "half of it restores half the way"},
      {0.9, 50, 0, 15, 0.5, 0.9 * std::sqrt(0.9) + 0.5 * (0.95 - 0.9 * std::sqrt(0.9)),
       "half a day: half the recession power, half the depth"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(UBCSnowAlbedo(r.albedo, r.swe, r.cum, r.snowfall, r.tstep, G), r.after, 1e-12);
  }
}

// Recession over a step must be a power of the step length, 0.9^(1/steps), so that the product
// over a day is 0.9 whatever the division. The start of 0.94 lies under the 0.95 cap and the end
// of 0.846 above UBC_ALBASE, so neither limit interferes.
TEST(UBCSnowAlbedo, DailyRecessionIsTheSameAtAnyStep) {
  const global_struct G = AlbedoParameters();
  for (int steps : {1, 2, 24, 96}) {
    SCOPED_TRACE(steps);
    double a = 0.94;
    for (int i = 0; i < steps; i++) {
      a = UBCSnowAlbedo(a, 50.0, 0.0, 0.0, 1.0 / steps, G);
    }
    EXPECT_NEAR(a, 0.94 * 0.9, 1e-12);
  }
}

// The struct is zeroed first because only five fields are assigned, and a relation reading another
// one would otherwise see an indeterminate value.
force_struct Weather(double Ta, double rh, double wind) {
  force_struct F;
  ZeroOutForcings(F);
  F.temp_ave = Ta;
  F.rel_humidity = rh;
  F.wind_vel = wind;
  F.air_pres = 95.0;  // kPa
  F.air_dens = 1.2;   // kg/m3
  return F;
}

TEST(SublimationRelations, KuzminAndCentralSierraByHand) {
  // The vapour pressure function returns kPa, and both hand formulas here take mb, hence the
  // factor 10.
  const double es5 = 10.0 * GetSaturatedVaporPressure(5.0);  // mb
  const double es_snow = 10.0 * GetSaturatedVaporPressure(-2.0);
  // The Kuzmin rows expect a rate free of snow_temp, whereas Central Sierra takes the saturation
  // pressure at it. For the first row the wind term is 0.18 + 0.294 = 0.474, multiplied by es5 and
  // the deficit 0.6.
  struct Row {
    sublimation_type type;
    double Ta, rh, wind, snow_temp, rate;
    const char *label;
  };
  const Row rows[] = {
      {SUBLIM_KUZMIN, 5, 0.4, 3, -2, (0.18 + 0.098 * 3) * es5 * 0.6, "Kuzmin, 40 % humidity"},
      {SUBLIM_KUZMIN, 5, 1.0, 3, -2, 0.0, "Kuzmin at saturation"},
      {SUBLIM_KUZMIN, 5, 0.4, 0, -2, 0.18 * es5 * 0.6, "Kuzmin in still air"},
      {SUBLIM_CENTRAL_SIERRA, 5, 0.4, 3, -2, 0.0063 * (es_snow - 0.4 * es5) * 2.237 * 3 * 25.4,
       "Central Sierra: vapour pressure at the snow's temperature"},
      {SUBLIM_CENTRAL_SIERRA, 5, 0.4, 0, -2, 0.0, "Central Sierra in still air"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(SublimationRate(r.type, Weather(r.Ta, r.rh, r.wind), r.snow_temp, 0.2), r.rate, 1e-12);
  }
}

TEST(SublimationRelations, KuzminIsLinearInTheHumidityDeficit) {
  const double dry = SublimationRate(SUBLIM_KUZMIN, Weather(3.0, 0.0, 2.0), 0.0, 0.2);
  // Without this guard a relation that returned 0 throughout would satisfy the proportionality
  // below.
  ASSERT_GT(dry, 0.0);
  for (double rh : {0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
    SCOPED_TRACE(rh);
    EXPECT_NEAR(SublimationRate(SUBLIM_KUZMIN, Weather(3.0, rh, 2.0), 0.0, 0.2), (1.0 - rh) * dry, 1e-12);
  }
}

// The bulk transfer of Sverdrup in SI units: E = 0.623 rho k^2 u (e_s - e_a) /
// (P ln(z_ref/z0)^2) kg/m2/s over a reference height of 8 m; 1 kg/m2 is 1 mm.
double SverdrupSI(const force_struct &F, double snow_temp, double roughness_mm) {
  const double e_s = 1000.0 * GetSaturatedVaporPressure(snow_temp);          // Pa
  const double e_a = 1000.0 * GetVaporPressure(F.temp_ave, F.rel_humidity);  // Pa
  const double P = 1000.0 * F.air_pres;                                      // Pa
  // The roughness is converted from mm to m to match the 8 m height: 0.2 mm gives ln(40000), about
  // 10.6. At 8000 mm the logarithm is 0 and the division by its square breaks down.
  const double ln_z = std::log(8.0 / (roughness_mm / 1000.0));
  const double E =
      0.623 * F.air_dens * 0.42 * 0.42 * F.wind_vel * (e_s - e_a) / (P * ln_z * ln_z);  // kg/m2/s
  // Seconds to days, which turns kg/m2/s into the mm/d that SublimationRate returns.
  return E * 86400.0;
}

TEST(SublimationRelations, SverdrupAgreesWithTheSIDerivation) {
  struct Row {
    double Ta, rh, wind, snow_temp, roughness;
    const char *label;
  };
  const Row rows[] = {
      {-5, 0.5, 4, -6, 0.2, "dry cold air"},
      {2, 0.3, 1, 0, 1.0, "thawing, rough snow"},
      {-10, 0.9, 8, -12, 0.05, "windy, smooth snow"},
      {0, 1.0, 3, -5, 0.2, "air more humid than saturation at the snow's temperature"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    const force_struct F = Weather(r.Ta, r.rh, r.wind);
    const double rate = SublimationRate(SUBLIM_SVERDRUP, F, r.snow_temp, r.roughness);
    // The tolerance is relative, with a small absolute floor so that a rate close to 0 is not held
    // to an impossible precision.
    EXPECT_NEAR(rate, SverdrupSI(F, r.snow_temp, r.roughness), 1e-12 * std::fabs(rate) + 1e-15);
  }
  // The bare relation keeps its negative sign when vapour would move towards the snow. Cutting it
  // to 0 is the job of the process, not of this function.
  EXPECT_LT(SublimationRate(SUBLIM_SVERDRUP, Weather(0, 1.0, 3), -5, 0.2), 0.0);
}

}  // namespace
