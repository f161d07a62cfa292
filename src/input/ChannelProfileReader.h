// The two channel-profile commands of the class-properties file: a surveyed
// cross-section with roughness zones, and a table of stage relationships.
#pragma once

#include <string>
#include <vector>

class CReaderFrame;

constexpr int MAX_SURVEY_PTS = 50;  // survey points, roughness zones or stage rows of one profile

// Manning's n of every survey point from the zones (starts zx, values zn,
// left to right): point i takes the length-weighted mean of the zones its
// segment to point i + 1 overlaps; a segment of no width takes the n of the
// zone the walk is in, and the last point the n of the zone holding it.
// Needs at least two points and one zone.
std::vector<double> SurveyPointRoughness(const std::vector<double> &x, const std::vector<double> &zx,
                                         const std::vector<double> &zn);

// ":ChannelProfile" and ":ChannelRatingCurves", run on their command line.
void ParseChannelProfile(CReaderFrame &f);
void ParseChannelRatingCurves(CReaderFrame &f);
