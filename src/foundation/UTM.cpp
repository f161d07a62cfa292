/*
 * Projects latitude and longitude onto the metre grid of a UTM zone. LatLonToUTMXY turns degrees
 * into radians, gets the zone's central meridian from UTMCentralMeridian and hands both to
 * MapLatLonToXY, which measures the northing from the equator with the help of
 * ArcLengthOfMeridian. The grid's scale and offsets are applied only after that, so what
 * MapLatLonToXY gives by itself is not yet a UTM coordinate.
 */
#include "foundation/UTM.h"

#include <cmath>

#include "foundation/Constants.h"

namespace {
// WGS84 and the UTM grid.
const double SEMI_MAJOR_AXIS = 6378137.0;               // m
const double SEMI_MINOR_AXIS = 6356752.314;             // m
// This and MEAN_AXIS are worked out from the two axes above but typed in as numbers, so a change
// of ellipsoid must change all four together.
const double THIRD_FLATTENING = 0.0016792204056685965;  // (a - b) / (a + b)
const double MEAN_AXIS = 6367444.657;                   // m, (a + b) / 2
const double UTM_SCALE_FACTOR = 0.9996;                 // on the central meridian
const double FALSE_EASTING = 500000.0;                  // m
const double FALSE_NORTHING_SOUTH = 10000000.0;         // m
}  // namespace

double ArcLengthOfMeridian(const double &phi) {
  // Helmert's series in powers of n, to n^5.
  const double n = THIRD_FLATTENING;
  const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
  const double alpha = MEAN_AXIS * (1.0 + n2 / 4.0 + n4 / 64.0);
  const double beta = -3.0 * n / 2.0 + 9.0 * n3 / 16.0 - 3.0 * n5 / 32.0;
  const double gamma = 15.0 * n2 / 16.0 - 15.0 * n4 / 32.0;
  const double delta = -35.0 * n3 / 48.0 + 105.0 * n5 / 256.0;
  const double epsilon = 315.0 * n4 / 512.0;
  return alpha * (phi + beta * std::sin(2.0 * phi) + gamma * std::sin(4.0 * phi) +
                  delta * std::sin(6.0 * phi) + epsilon * std::sin(8.0 * phi));
}

// Zones are 6 degrees wide: zone 1 gives 6 - 183 = -177 degrees, zone 31 gives 3 and zone 60 gives
// 177, each then turned into radians.
double UTMCentralMeridian(int zone) { return (6.0 * zone - 183.0) * PI / 180.0; }

void MapLatLonToXY(double phi, double lambda, double lambda0, double &x, double &y) {
  // Gauss-Krueger series in l = lambda - lambda0: easting to l^7, northing to l^8.
  const double a = SEMI_MAJOR_AXIS, b = SEMI_MINOR_AXIS;
  const double ep2 = (a * a - b * b) / (b * b);
  const double c = std::cos(phi);
  const double nu2 = ep2 * c * c;
  const double N = a * a / (b * std::sqrt(1.0 + nu2));
  const double t = std::tan(phi);
  const double t2 = t * t;
  const double l = lambda - lambda0;

  const double l3coef = 1.0 - t2 + nu2;
  const double l4coef = 5.0 - t2 + 9.0 * nu2 + 4.0 * nu2 * nu2;
  const double l5coef = 5.0 - 18.0 * t2 + t2 * t2 + 14.0 * nu2 - 58.0 * t2 * nu2;
  const double l6coef = 61.0 - 58.0 * t2 + t2 * t2 + 270.0 * nu2 - 330.0 * t2 * nu2;
  const double l7coef = 61.0 - 479.0 * t2 + 179.0 * t2 * t2 - t2 * t2 * t2;
  const double l8coef = 1385.0 - 3111.0 * t2 + 543.0 * t2 * t2 - t2 * t2 * t2;

  // Only odd powers of l appear here and only even ones in y, so points equally far east and west
  // of the meridian get opposite x and the same y.
  x = N * c * l + N * std::pow(c, 3) * l3coef / 6.0 * std::pow(l, 3) +
      N * std::pow(c, 5) * l5coef / 120.0 * std::pow(l, 5) +
      N * std::pow(c, 7) * l7coef / 5040.0 * std::pow(l, 7);

  y = ArcLengthOfMeridian(phi) + t * N * std::pow(c, 2) / 2.0 * std::pow(l, 2) +
      t * N * std::pow(c, 4) * l4coef / 24.0 * std::pow(l, 4) +
      t * N * std::pow(c, 6) * l6coef / 720.0 * std::pow(l, 6) +
      t * N * std::pow(c, 8) * l8coef / 40320.0 * std::pow(l, 8);
}

void LatLonToUTMXY(double lat, double lon, int zone, double &x, double &y) {
  MapLatLonToXY(lat / 180.0 * PI, lon / 180.0 * PI, UTMCentralMeridian(zone), x, y);
  // A point on the central meridian has x = 0 and so gets an easting of 500000; points west of it
  // stay positive.
  x = UTM_SCALE_FACTOR * x + FALSE_EASTING;
  y = UTM_SCALE_FACTOR * y;
  // A scaled northing of -1000 becomes 9999000, while the equator itself stays 0.
  if (y < 0.0) { y += FALSE_NORTHING_SOUTH; }  // the sign of the northing alone marks the south
}
