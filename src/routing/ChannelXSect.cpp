#include "routing/ChannelXSect.h"

#include <cmath>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/TextConversions.h"
#include "properties/ClassRegistry.h"

CChannelXSect **CChannelXSect::pAllChannelXSects = nullptr;
int CChannelXSect::NumChannelXSects = 0;

namespace {
// Manning's discharge of one wet panel (m3/s).
double ManningFlow(double area, double perimeter, double n, double bedslope) {
  return std::sqrt(bedslope) * area * std::pow(area / perimeter, 2.0 / 3.0) / n;
}

bool StrictlyIncreasing(const double *v, int N) {
  for (int i = 1; i < N; i++) {
    if (!(v[i] > v[i - 1])) { return false; }
  }
  return true;
}
}  // namespace

// Last in each constructor: a profile stopped half-way is never owned by the
// registry, which would otherwise free it a second time.
void CChannelXSect::Register() {
  if (!DynArrayAppend(pAllChannelXSects, this, NumChannelXSects)) {
    ExitGracefully("CChannelXSect::Constructor: creating NULL channel profile", EXIT_BAD_INPUT);
  }
}

CChannelXSect::CChannelXSect(const std::string &name, int N, const double *X, const double *Elev,
                             const double *ManningsN, double bedslope)
    : _bedslope(bedslope) {
  _tag = name;
  const int n = N > 0 ? N : 0;
  if (n > 0) {
    _aX.assign(X, X + n);
    _aElev.assign(Elev, Elev + n);
    _aMann.assign(ManningsN, ManningsN + n);
  }
  // A roughness of 0 would divide every panel's discharge by zero.
  for (double mann : _aMann) {
    ExitGracefullyIf(!(mann > 0.0), "CChannelXSect::Constructor: invalid mannings n", EXIT_BAD_INPUT);
  }
  ExitGracefullyIf(!(bedslope > 0.0), "CChannelXSect Constructor: channel profile bedslope must be greater than zero",
                   EXIT_BAD_INPUT);
  GenerateRatingCurvesFromProfile();
  Register();
}

CChannelXSect::CChannelXSect(const std::string &name, int N, const double *flow, const double *stage,
                             const double *width, const double *area, const double *perim, double bedslope)
    : _bedslope(bedslope) {
  _tag = name;
  ExitGracefullyIf(!(bedslope > 0.0), "CChannelXSect Constructor: channel profile bedslope must be greater than zero",
                   EXIT_BAD_INPUT);
  // The look-up divides by the steps of flow, the celerity by those of area.
  ExitGracefullyIf(N < 2,
                   "CChannelXSect::Constructor: the rating table of channel profile " + name +
                       " must have at least 2 rows",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(!StrictlyIncreasing(flow, N) || !StrictlyIncreasing(area, N),
                   "CChannelXSect::Constructor: flows and areas of the rating table of channel profile " + name +
                       " must increase from row to row",
                   EXIT_BAD_INPUT);
  _aQ.assign(flow, flow + N);
  _aStage.assign(stage, stage + N);
  _aTopWidth.assign(width, width + N);
  _aArea.assign(area, area + N);
  _aPerim.assign(perim, perim + N);
  Register();
}

void CChannelXSect::GenerateRatingCurvesFromProfile() {
  ExitGracefullyIf(_aElev.empty(), "GenerateRatingCurvesFromProfile: bad profile array", EXIT_BAD_INPUT);
  double zmin = ALMOST_INF;
  double zmax = -ALMOST_INF;
  for (double z : _aElev) {
    lowerswap(zmin, z);
    upperswap(zmax, z);
  }
  ExitGracefullyIf(zmax - zmin < REAL_SMALL,
                   "CChannelXSect::GenerateRatingCurvesFromProfile: profile survey points all have same elevation",
                   EXIT_BAD_INPUT);
  // Without a panel of width the section holds no water at any level.
  bool hasWidth = false;
  for (size_t i = 0; i + 1 < _aX.size(); i++) {
    if (std::fabs(_aX[i + 1] - _aX[i]) > 0.0) { hasWidth = true; }
  }
  ExitGracefullyIf(!hasWidth,
                   "CChannelXSect::Constructor: channel profile " + _tag + " has no survey panel of positive width",
                   EXIT_BAD_INPUT);

  const double dh = (zmax - zmin) / (NUM_SURVEY_RATING_POINTS - 1);
  for (int d = 0; d < NUM_SURVEY_RATING_POINTS; d++) {
    const double h = (d == NUM_SURVEY_RATING_POINTS - 1) ? zmax : zmin + d * dh;
    const channel_props p = GetPropsFromProfile(h);
    _aStage.push_back(h);
    _aQ.push_back(p.flow);
    _aTopWidth.push_back(p.top_width);
    _aArea.push_back(p.area);
    _aPerim.push_back(p.perimeter);
  }
  CheckSurveyRatingCurve();
}

// Every look-up divides by the change of flow between rating points and the
// celerity by that of area: a survey whose panels stay dry below its
// highest point changes by nothing, and its stage, area and celerity are not
// numbers. The area and top width of a survey never fall as the water
// rises; its flow may, where an end wall wets at the top level.
void CChannelXSect::CheckSurveyRatingCurve() const {
  bool sound = true;
  for (size_t d = 0; d < _aQ.size(); d++) {
    sound = sound && std::isfinite(_aQ[d]) && std::isfinite(_aArea[d]) && std::isfinite(_aTopWidth[d]);
    if (d > 0) {
      sound = sound && _aQ[d] != _aQ[d - 1] && _aArea[d] > _aArea[d - 1] && _aTopWidth[d] >= _aTopWidth[d - 1];
    }
  }
  ExitGracefullyIf(!sound,
                   "CChannelXSect::Constructor: the rating curve of channel profile " + _tag +
                       " is not usable: its areas must rise with the water level, its flows change and its top "
                       "widths not fall, and every value must be a finite number (the survey must hold water "
                       "below its highest point)",
                   EXIT_BAD_INPUT);
}

channel_props CChannelXSect::GetPropsFromProfile(double h) const {
  channel_props total;
  const int N = static_cast<int>(_aElev.size());
  for (int i = 0; i + 1 < N; i++) {
    const double zlo = Min(_aElev[i], _aElev[i + 1]);
    const double zhi = Max(_aElev[i], _aElev[i + 1]);
    const double dx = std::fabs(_aX[i + 1] - _aX[i]);
    if (zlo >= h || dx == 0.0) { continue; }
    double area, width, perim;
    if (h >= zhi) {
      area = (h - zhi) * dx + 0.5 * dx * (zhi - zlo);
      width = dx;
      perim = std::sqrt(dx * dx + (zhi - zlo) * (zhi - zlo));
      // Submerged vertical walls beside the panel, and the section's ends.
      if (i > 0 && _aElev[i - 1] > _aElev[i] && _aX[i - 1] == _aX[i]) { perim += Min(h, _aElev[i - 1]) - _aElev[i]; }
      if (i < N - 2 && _aElev[i + 2] > _aElev[i + 1] && _aX[i + 2] == _aX[i + 1]) {
        perim += Min(h, _aElev[i + 2]) - _aElev[i + 1];
      }
      if (i == 0) { perim += h - _aElev[0]; }
      if (i == N - 2) { perim += h - _aElev[N - 1]; }
    } else {
      width = (zhi - zlo < REAL_SMALL) ? 0.0 : (h - zlo) / (zhi - zlo) * dx;
      area = 0.5 * (h - zlo) * width;
      perim = std::sqrt(width * width + (h - zlo) * (h - zlo));
    }
    total.area += area;
    total.perimeter += perim;
    total.top_width += width;
    if (area > 0.0) { total.flow += ManningFlow(area, perim, _aMann[i], _bedslope); }
  }
  return total;
}

void CChannelXSect::FindInterval(double Q, int &i, double &x, const char *caller) const {
  ExitGracefullyIf(_aQ.size() < 2, caller, EXIT_RUNTIME_FAULT);
  const int last = static_cast<int>(_aQ.size()) - 2;
  i = 0;
  x = 0.0;
  if (Q < 0.0) { return; }
  while (i < last && Q > _aQ[i + 1]) { i++; }
  x = (Q - _aQ[i]) / (_aQ[i + 1] - _aQ[i]);
}

double CChannelXSect::Interpolate(double Q, const std::vector<double> &values) const {
  int i;
  double x;
  FindInterval(Q, i, x, "CChannelXSect::Interpolate: Rating curves not yet generated");
  return values[i] + x * (values[i + 1] - values[i]);
}

double CChannelXSect::GetStageElev(double Q) const { return Interpolate(Q, _aStage); }
double CChannelXSect::GetTopWidth(double Q) const { return Interpolate(Q, _aTopWidth); }
double CChannelXSect::GetArea(double Q) const { return Interpolate(Q, _aArea); }

// A survey's first rating stage is its lowest bed elevation; a rating table
// has no bed, and its first stage is the one level it names.
double CChannelXSect::GetDepth(double Q) const { return GetStageElev(Q) - _aStage.front(); }

double CChannelXSect::GetCelerity(double Q) const {
  int i;
  double x;
  FindInterval(Q, i, x, "CChannelXSect::GetCelerity: Rating curves not yet generated");
  if (Q < 0.0) { return 0.0; }
  return (_aQ[i + 1] - _aQ[i]) / (_aArea[i + 1] - _aArea[i]);
}

double CChannelXSect::GetDiffusivity(double Q) const {
  ExitGracefullyIf(Q <= 0.0, "CChannelXSect::Invalid channel flowrate", EXIT_BAD_INPUT);
  return Q / (2.0 * GetDepth(Q) * _bedslope);
}

CChannelXSect *CChannelXSect::StringToChannelXSect(const std::string &s) {
  return FindClassByTag(pAllChannelXSects, NumChannelXSects, s);
}

int CChannelXSect::GetNumChannelXSects() { return NumChannelXSects; }

void CChannelXSect::DestroyAllChannelXSections() { DestroyAllClasses(pAllChannelXSects, NumChannelXSects); }
