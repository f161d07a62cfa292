// Channel profiles: the cross-section of a reach as rating curves of stage,
// top width, area and wetted perimeter against discharge. A profile is
// either surveyed (points across the channel, Manning's n per panel, a bed
// slope: 20 rating points from Manning's formula) or given as a rating table.
// The registry owns every profile; sub-basins borrow them by tag.
#pragma once

#include <string>
#include <vector>

constexpr int NUM_SURVEY_RATING_POINTS = 20;

// Hydraulic properties of a section at one water level.
struct channel_props {
  double flow = 0.0;       // m3/s
  double top_width = 0.0;  // m
  double area = 0.0;       // m2
  double perimeter = 0.0;  // m
};

class CChannelXSect {
 public:
  // A survey of N points left to right: x (m), bed elevation (m), Manning's
  // n of the panel that starts at each point; bed slope (m/m).
  CChannelXSect(const std::string &name, int N, const double *X, const double *Elev, const double *ManningsN,
                double bedslope);
  // A rating table of N rows: flow (m3/s), stage (m), top width (m), area
  // (m2), wetted perimeter (m); bed slope (m/m).
  CChannelXSect(const std::string &name, int N, const double *flow, const double *stage, const double *width,
                const double *area, const double *perim, double bedslope);
  ~CChannelXSect() = default;
  CChannelXSect(const CChannelXSect &) = delete;
  CChannelXSect &operator=(const CChannelXSect &) = delete;

  std::string GetTag() const { return _tag; }
  double GetBedslope() const { return _bedslope; }
  int GetNumRatingPoints() const { return static_cast<int>(_aQ.size()); }

  // Look-ups by discharge Q (m3/s), linear on the rating curve.
  double GetStageElev(double Q) const;    // m
  double GetTopWidth(double Q) const;     // m
  double GetArea(double Q) const;         // m2
  double GetDepth(double Q) const;        // m above the lowest bed (or the first rating stage)
  double GetCelerity(double Q) const;     // m/s, dQ/dA of the rating curve
  double GetDiffusivity(double Q) const;  // m2/s

  // Properties of the surveyed section at water-surface elevation h (m).
  channel_props GetPropsFromProfile(double h) const;

  // By tag, letter case ignored; null when no profile has it.
  static CChannelXSect *StringToChannelXSect(const std::string &s);
  static int GetNumChannelXSects();
  static void DestroyAllChannelXSections();

 private:
  std::string _tag;
  double _bedslope;  // m/m

  std::vector<double> _aX;         // m, survey positions; empty for a rating table
  std::vector<double> _aElev;      // m, survey bed elevations
  std::vector<double> _aMann;      // Manning's n of the panel starting at each point

  std::vector<double> _aQ;         // m3/s, the look-up axis
  std::vector<double> _aStage;     // m
  std::vector<double> _aTopWidth;  // m
  std::vector<double> _aArea;      // m2
  std::vector<double> _aPerim;     // m

  void Register();  // last in each constructor
  void GenerateRatingCurvesFromProfile();
  // Flows, areas and top widths finite; areas rising, flows changing, top widths never falling.
  void CheckSurveyRatingCurve() const;
  // Interval i and fraction x of Q on the rating curve.
  void FindInterval(double Q, int &i, double &x, const char *caller) const;
  double Interpolate(double Q, const std::vector<double> &values) const;

  static CChannelXSect **pAllChannelXSects;  // owns the profiles, creation order
  static int NumChannelXSects;
};
