// Forward conversion of latitude and longitude to UTM on the WGS84 ellipsoid.
#pragma once

void LatLonToUTMXY(double lat, double lon, int zone, double &x, double &y);  // degrees in, m out
double UTMCentralMeridian(int zone);  // rad
void MapLatLonToXY(double phi, double lambda, double lambda0, double &x, double &y);
double ArcLengthOfMeridian(const double &phi);  // m
