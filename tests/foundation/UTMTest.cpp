/*
 * Checks the conversion of latitude and longitude to UTM coordinates on the WGS84 ellipsoid
 * against tabled points, an independent series and the symmetry of a zone about its central
 * meridian. Coordinates are metres and must agree within MM. LatLonToUTMXY takes degrees, whereas
 * UTMCentralMeridian gives radians and ArcLengthOfMeridian takes them.
 */
#include "foundation/UTM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/Constants.h"

namespace {
const double MM = 0.001;  // m

// Krueger's series in the third flattening n (to n^3, good to about 0.1 mm
// within a zone), built on the conformal latitude: a formulation unrelated to
// the series in the longitude difference under test.
void KruegerUTM(double lat_deg, double lon_deg, int zone, double &x, double &y) {
  // Semi-major axis in metres and flattening of the WGS84 ellipsoid.
  const double a = 6378137.0, f = 1.0 / 298.257223563;
  const double n = f / (2.0 - f);
  // The first eccentricity written in n; it equals sqrt(f * (2 - f)).
  const double e = 2.0 * std::sqrt(n) / (1.0 + n);
  const double A = a / (1.0 + n) * (1.0 + n * n / 4.0 + n * n * n * n / 64.0);
  const double alpha[3] = {n / 2.0 - 2.0 * n * n / 3.0 + 5.0 * n * n * n / 16.0,
                           13.0 * n * n / 48.0 - 3.0 * n * n * n / 5.0, 61.0 * n * n * n / 240.0};
  const double deg = std::acos(-1.0) / 180.0;
  const double phi = lat_deg * deg;
  // Zones are 6 degrees wide, so zone 15 has its central meridian at 6 * 15 - 183 = -93 degrees.
  const double dlon = (lon_deg - (6.0 * zone - 183.0)) * deg;
  // Tangent of the conformal latitude. At a pole atanh(1) is infinite, so this reference is for
  // latitudes short of 90 degrees; the test stops at 80.
  const double t = std::sinh(std::atanh(std::sin(phi)) - e * std::atanh(e * std::sin(phi)));
  const double xi0 = std::atan2(t, std::cos(dlon));
  const double eta0 = std::atanh(std::sin(dlon) / std::sqrt(1.0 + t * t));
  double xi = xi0, eta = eta0;
  // The corrections are taken at xi0 and eta0, not at the running sums, so the start values are
  // kept apart.
  for (int j = 1; j <= 3; j++) {
    xi += alpha[j - 1] * std::sin(2 * j * xi0) * std::cosh(2 * j * eta0);
    eta += alpha[j - 1] * std::cos(2 * j * xi0) * std::sinh(2 * j * eta0);
  }
  x = 500000.0 + 0.9996 * A * eta;
  y = 0.9996 * A * xi;
  // False northing of the southern hemisphere; the equator itself stays at 0.
  if (y < 0.0) { y += 10000000.0; }
}
}  // namespace

TEST(UTMTest, KnownPoints) {
  struct Row {
    double lat, lon;
    int zone;
    double easting, northing;
    const char *label;
  };
  // The zone is given, not derived, so -78 degrees, on the edge of zone 17, is still measured from
  // -81. In the south the northing counts down from 10000000 m: 45 degrees south gives
  // 5017049.600.
  const std::vector<Row> rows = {
      {0, -177, 1, 500000, 0, "equator, zone 1 meridian"},
      {0, -81, 17, 500000, 0, "equator, zone 17 meridian"},
      {0, 3, 31, 500000, 0, "equator, zone 31 meridian"},
      {0, 177, 60, 500000, 0, "equator, zone 60 meridian"},
      {0, -78, 17, 833978.557, 0, "equator, 3 degrees east"},
      {45, -75, 18, 500000, 4982950.400, "45 north on the meridian"},
      {-1, -81, 17, 500000, 9889469.841, "south: false northing"},
      {-45, -75, 18, 500000, 10000000 - 4982950.400, "45 south mirrors 45 north"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    double x = -1, y = -1;
    LatLonToUTMXY(r.lat, r.lon, r.zone, x, y);
    EXPECT_NEAR(x, r.easting, MM);
    EXPECT_NEAR(y, r.northing, MM);
  }
}

TEST(UTMTest, AgreesWithKruegerSeriesAcrossTheZone) {
  for (double lat : {-70.0, -45.0, -12.5, 0.0, 8.0, 30.0, 45.0, 52.25, 66.0, 80.0}) {
    // Offsets of 3 degrees either way reach the edges of zone 15, whose central meridian is -93.
    for (double offset : {-3.0, -2.25, -1.0, 0.0, 0.5, 1.75, 3.0}) {
      SCOPED_TRACE(std::to_string(lat) + " / " + std::to_string(offset));
      double x, y, xr, yr;
      LatLonToUTMXY(lat, -93 + offset, 15, x, y);
      KruegerUTM(lat, -93 + offset, 15, xr, yr);
      EXPECT_NEAR(x, xr, MM);
      EXPECT_NEAR(y, yr, MM);
    }
  }
}

TEST(UTMTest, SymmetricAboutTheCentralMeridian) {
  for (double lat : {-60.0, -10.0, 0.5, 30.0, 49.25, 70.0}) {
    // The offset of 4 degrees lies outside the zone; symmetry is asked for there too, while the
    // comparison with the series stops at 3.
    for (double offset : {0.5, 1.0, 2.5, 3.0, 4.0}) {
      SCOPED_TRACE(std::to_string(lat) + " / " + std::to_string(offset));
      double xe, ye, xw, yw;
      LatLonToUTMXY(lat, -117 + offset, 11, xe, ye);
      LatLonToUTMXY(lat, -117 - offset, 11, xw, yw);
      EXPECT_NEAR(xe - 500000, 500000 - xw, MM);
      EXPECT_GT(xe, 500000);
      EXPECT_NEAR(ye, yw, MM);
    }
  }
}

TEST(UTMTest, CentralMeridians) {
  struct Row {
    int zone;
    double degrees;
  };
  for (const Row &r : std::vector<Row>{{1, -177}, {17, -81}, {18, -75}, {31, 3}, {60, 177}}) {
    SCOPED_TRACE(r.zone);
    EXPECT_NEAR(UTMCentralMeridian(r.zone), r.degrees * PI / 180.0, 1e-15);
  }
}

TEST(UTMTest, MeridianArc) {
  // The WGS84 quarter meridian is 10001965.729 m; the arc is odd in latitude.
  EXPECT_NEAR(ArcLengthOfMeridian(PI / 2), 10001965.729, MM);
  EXPECT_EQ(ArcLengthOfMeridian(0.0), 0.0);
  const double phi = 0.7;
  EXPECT_NEAR(ArcLengthOfMeridian(-phi), -ArcLengthOfMeridian(phi), 1e-6);
}
