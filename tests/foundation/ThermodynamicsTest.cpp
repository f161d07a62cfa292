#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Thermodynamics.h"

namespace {

// FAO-56 (Allen et al. 1998), Annex 2, tables 2.3 and 2.4: saturation vapour
// pressure and slope of its curve, three decimals. FAO's constants (0.6108,
// 17.27, 4098) differ slightly from the ones here (0.61078, 17.26939), by up
// to 0.0013 kPa at 45 C, so the tolerance is the table's rounding plus 3e-4
// of the value.
struct FaoRow {
  double T, es, slope;
};
const FaoRow kFaoTable[] = {
    {1, 0.657, 0.047},  {5, 0.872, 0.061},  {10, 1.228, 0.082}, {15, 1.705, 0.110}, {20, 2.338, 0.145},
    {25, 3.168, 0.189}, {30, 4.243, 0.243}, {35, 5.623, 0.311}, {40, 7.376, 0.393}, {45, 9.582, 0.493},
};

double FaoTolerance(double value) { return 0.0005 + 3e-4 * value; }

TEST(SaturatedVaporPressureTest, MatchesFaoTablesOverWater) {
  for (const FaoRow &r : kFaoTable) {
    SCOPED_TRACE(testing::Message() << "T=" << r.T);
    const double es = GetSaturatedVaporPressure(r.T);
    EXPECT_NEAR(es, r.es, FaoTolerance(r.es));
    EXPECT_NEAR(GetSatVapSlope(r.T, es), r.slope, FaoTolerance(r.slope));
  }
}

TEST(SaturatedVaporPressureTest, ZeroAndIceBranch) {
  EXPECT_EQ(GetSaturatedVaporPressure(0.0), 0.61078);
  // Goff-Gratch over ice: 0.2599 kPa at -10 C, 0.1032 kPa at -20 C.
  EXPECT_NEAR(GetSaturatedVaporPressure(-10.0), 0.2599, 0.001);
  EXPECT_NEAR(GetSaturatedVaporPressure(-20.0), 0.1032, 0.001);
  // Over ice the pressure is below the one over water at the same temperature.
  EXPECT_LT(GetSaturatedVaporPressure(-10.0), 0.61078 * std::exp(17.26939 * -10.0 / 227.3));
}

TEST(SatVapSlopeTest, IsTheDerivativeOfThePressure) {
  const double temps[] = {-25.0, -5.0, -0.5, 0.5, 5.0, 25.0, 40.0};
  for (double T : temps) {
    SCOPED_TRACE(testing::Message() << "T=" << T);
    const double h = 1e-4;
    const double numeric = (GetSaturatedVaporPressure(T + h) - GetSaturatedVaporPressure(T - h)) / (2.0 * h);
    EXPECT_NEAR(GetSatVapSlope(T, GetSaturatedVaporPressure(T)), numeric, 1e-7 * numeric + 1e-12);
  }
}

TEST(SatVapSlopeTest, AtZeroTakesTheIceCoefficients) {
  const double es = 0.61078;
  EXPECT_DOUBLE_EQ(GetSatVapSlope(0.0, es), 5807.69568 / (265.5 * 265.5) * es);
  EXPECT_NEAR(GetSatVapSlope(1e-12, es), 17.26939 * 237.3 / (237.3 * 237.3) * es, 1e-15);
}

TEST(MoistAirTest, LatentHeatAndPsychrometricConstant) {
  // FAO-56: lambda = 2.45 MJ/kg at about 20 C; table 2.2: gamma = 0.067 kPa/C
  // at sea level (101.3 kPa) and 0.060 at 1000 m (90.0 kPa) with that lambda.
  EXPECT_NEAR(GetLatentHeatVaporization(20.0), 2.45, 0.005);
  EXPECT_GT(GetLatentHeatVaporization(0.0), GetLatentHeatVaporization(30.0));
  EXPECT_NEAR(GetPsychometricConstant(101.3, 2.45), 0.067, 0.0006);
  EXPECT_NEAR(GetPsychometricConstant(90.0, 2.45), 0.060, 0.0006);
}

TEST(MoistAirTest, AirDensity) {
  struct Row {
    double T, P, expected, tol;
    const char *label;
  };
  // Cold air holds almost no vapour, so dry-air values apply there; warm
  // saturated air is lighter than dry air.
  const Row rows[] = {
      {-40.0, 101.325, 1.514, 0.002, "dry air at -40 C"},
      {-20.0, 101.325, 1.395, 0.002, "dry air at -20 C"},
      {0.0, 101.325, 1.293, 0.005, "near-dry air at 0 C"},
      {20.0, 101.325, 1.194, 0.002, "saturated air at 20 C"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(GetAirDensity(r.T, r.P), r.expected, r.tol);
  }
}

TEST(MoistAirTest, CelsiusToFarenheit) {
  EXPECT_DOUBLE_EQ(CelsiusToFarenheit(0.0), 32.0);
  EXPECT_DOUBLE_EQ(CelsiusToFarenheit(100.0), 212.0);
  EXPECT_DOUBLE_EQ(CelsiusToFarenheit(-40.0), -40.0);
  EXPECT_NEAR(CelsiusToFarenheit(37.0), 98.6, 1e-12);
}

TEST(TransportTest, VerticalTransportEfficiency) {
  // A log of 1: 0.622 * 1.168 / (1000 * 100 * 6.25).
  EXPECT_NEAR(GetVerticalTransportEfficiency(100.0, 2.0, 0.0, 2.0 / std::exp(1.0)), 1.1623936e-6, 1e-12);
  // The efficiency falls with the square of the log.
  const double e1 = GetVerticalTransportEfficiency(100.0, 2.0, 0.0, 2.0 / std::exp(1.0));
  const double e2 = GetVerticalTransportEfficiency(100.0, 2.0, 0.0, 2.0 / std::exp(2.0));
  EXPECT_NEAR(e1 / e2, 4.0, 1e-9);
}

TEST(TransportTest, VerticalTransportEfficiencyWithoutLogProfile) {
  struct Row {
    double zm, zd, z0;
    const char *label;
  };
  const Row rows[] = {
      {2.0, 1.0, 1.0, "zero log: height - displacement = roughness"},
      {1.0, 1.0, 0.1, "height at the displacement"},
      {0.5, 1.0, 0.1, "height below the displacement"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(GetVerticalTransportEfficiency(100.0, r.zm, r.zd, r.z0), 0.0);
  }
}

TEST(TransportTest, AtmosphericConductanceMatchesFaoAerodynamicResistance) {
  // FAO-56 eq. 4: grass reference (h = 0.12 m, measurements at 2 m) has
  // r_a = 208 / u2 s/m with k = 0.41; here k = 0.42, hence the factor.
  const double h = 0.12;
  const double d = 2.0 / 3.0 * h;
  const double zom = 0.123 * h;
  const double scale = (0.42 / 0.41) * (0.42 / 0.41);
  const double winds[] = {0.5, 2.0, 5.0};
  for (double u2 : winds) {
    SCOPED_TRACE(testing::Message() << "u2=" << u2);
    const double expected = 1000.0 * u2 / 208.0 * scale;  // mm/s
    EXPECT_NEAR(CalcAtmosphericConductance(u2, 2.0, d, zom, 0.1 * zom), expected, 0.005 * expected);
  }
}

TEST(TransportTest, AtmosphericConductanceEdgeCases) {
  EXPECT_EQ(CalcAtmosphericConductance(5.0, 2.0, 0.0, 0.01, 0.001), 0.0);
  EXPECT_EQ(CalcAtmosphericConductance(100.0, 10.0, 0.0, 0.5, 0.05), 0.0);
  // A log of 0 (in either roughness) and an undefined log give 0, not inf or NaN.
  EXPECT_EQ(CalcAtmosphericConductance(3.0, 2.0, 1.0, 1.0, 0.1), 0.0);
  EXPECT_EQ(CalcAtmosphericConductance(3.0, 2.0, 1.0, 0.1, 1.0), 0.0);
  EXPECT_EQ(CalcAtmosphericConductance(0.0, 2.0, 1.0, 1.0, 0.1), 0.0);
  EXPECT_EQ(CalcAtmosphericConductance(3.0, 0.5, 1.0, 0.1, 0.01), 0.0);
}

TEST(HumidityTest, VaporPressure) {
  EXPECT_DOUBLE_EQ(GetVaporPressure(20.0, 1.0), GetSaturatedVaporPressure(20.0));
  EXPECT_DOUBLE_EQ(GetVaporPressure(20.0, 0.5), 0.5 * GetSaturatedVaporPressure(20.0));
  EXPECT_EQ(GetVaporPressure(-5.0, 0.0), 0.0);
}

TEST(HumidityTest, DewPointFromTemperatureAndHumidity) {
  struct Row {
    double T, rh, expected, tol;
    const char *label;
  };
  const Row rows[] = {
      {20.0, 0.5, 9.3, 0.1, "psychrometric table"},
      {30.0, 0.7, 23.9, 0.1, "psychrometric table"},
      {10.0, 0.9, 8.4, 0.1, "psychrometric table"},
      {15.0, 1.0, 15.0, 1e-12, "saturated air: the air temperature"},
      {-8.0, 1.0, -8.0, 1e-12, "saturated, below 0"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(GetDewPointTemp(r.T, r.rh), r.expected, r.tol);
  }
}

TEST(HumidityTest, DewPointFromVaporPressure) {
  // At saturation the dew point is the air temperature (FAO-56 table 2.3).
  for (const FaoRow &r : kFaoTable) {
    SCOPED_TRACE(testing::Message() << "T=" << r.T);
    EXPECT_NEAR(GetDewPointTemp(r.es), r.T, 0.2);
  }
  // The two forms agree on moist air.
  EXPECT_NEAR(GetDewPointTemp(GetVaporPressure(25.0, 0.6)), GetDewPointTemp(25.0, 0.6), 0.3);
}

TEST(HumidityTest, DewPointOfDryAirIsTheLimitNotNaN) {
  // rh -> 0+ and e -> 0+ tend to -237.7 and -1/0.00421; dry air takes them.
  EXPECT_DOUBLE_EQ(GetDewPointTemp(20.0, 0.0), -237.7);
  EXPECT_DOUBLE_EQ(GetDewPointTemp(20.0, -0.2), -237.7);
  EXPECT_LT(GetDewPointTemp(20.0, 1e-300), -200.0);
  EXPECT_GT(GetDewPointTemp(20.0, 1e-300), -237.7);
  EXPECT_DOUBLE_EQ(GetDewPointTemp(0.0), -1.0 / 0.00421);
  EXPECT_DOUBLE_EQ(GetDewPointTemp(-1.0), -1.0 / 0.00421);
  EXPECT_LT(GetDewPointTemp(1e-300), -200.0);
  EXPECT_GT(GetDewPointTemp(1e-300), -1.0 / 0.00421);
}

}  // namespace
