// The model's routing network: where each sub-basin drains, how far it lies
// from its outlet and the upstream-first order in which the solver routes;
// and the starting flows of every sub-basin.
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"
#include "routing/SubBasin.h"

namespace {
constexpr double DAYS_PER_YEAR = 365.25;  // of the average annual runoff

// Names the loop that the walk down from a sub-basin closed at `repeated`.
void StopOnLoop(const std::vector<std::unique_ptr<CSubBasin>> &basins, const std::vector<int> &path, int repeated) {
  std::string loop;
  for (auto it = std::find(path.begin(), path.end(), repeated); it != path.end(); ++it) {
    loop += std::to_string(basins[*it]->GetID()) + " -> ";
  }
  ExitGracefully("CModel::InitializeRoutingNetwork: exceeded maximum iterations. Circular reference in basin "
                 "connections? Sub-basins " + loop + std::to_string(basins[repeated]->GetID()),
                 EXIT_BAD_INPUT);
}
}  // namespace

void CModel::InitializeRoutingNetwork() {
  const int nBasins = GetNumSubBasins();
  _aDownstreamBasin.assign(nBasins, -1);
  _aOrderedBasins.clear();
  _maxBasinOrder = 0;

  for (int p = 0; p < nBasins; p++) {
    const long ID = _aBasins[p]->GetID(), down_ID = _aBasins[p]->GetDownstreamID();
    const int down = GetSubBasinIndex(down_ID);
    if (down == -2) {
      ExitGracefully("CModel::InitializeRoutingNetwork: downstream basin ID not found: sub-basin " +
                         std::to_string(ID) + " drains into " + std::to_string(down_ID) +
                         ", which no sub-basin has",
                     EXIT_BAD_INPUT);
    }
    if (down == p) {
      ExitGracefully("CModel::InitializeRoutingNetwork: subbasin empties into itself: circular reference! "
                     "(sub-basin " + std::to_string(ID) + ")",
                     EXIT_BAD_INPUT);
    }
    _aDownstreamBasin[p] = down;
  }

  // The order is the length of the path to the outlet. Each is found once:
  // walk down to the first sub-basin whose order is known (or off the
  // outlet), then number the path back up; a sub-basin met twice on one
  // walk closes a loop.
  constexpr int UNKNOWN = -1, ON_PATH = -2;
  _aBasinOrder.assign(nBasins, UNKNOWN);
  std::vector<int> path;
  for (int p = 0; p < nBasins; p++) {
    path.clear();
    int q = p;
    for (; q != -1 && _aBasinOrder[q] < 0; q = _aDownstreamBasin[q]) {
      if (_aBasinOrder[q] == ON_PATH) {
        StopOnLoop(_aBasins, path, q);
        return;
      }
      _aBasinOrder[q] = ON_PATH;
      path.push_back(q);
    }
    int order = q == -1 ? -1 : _aBasinOrder[q];
    for (auto it = path.rbegin(); it != path.rend(); ++it) { _aBasinOrder[*it] = ++order; }
    if (order > _maxBasinOrder) { _maxBasinOrder = order; }
  }

  // Farthest from the outlet first, so every sub-basin follows all that drain
  // into it; equal orders keep their list order.
  _aOrderedBasins.resize(nBasins);
  for (int p = 0; p < nBasins; p++) { _aOrderedBasins[p] = p; }
  std::stable_sort(_aOrderedBasins.begin(), _aOrderedBasins.end(),
                   [this](int a, int b) { return _aBasinOrder[a] > _aBasinOrder[b]; });
}

void CModel::InitializeBasinFlows(const optStruct &Options) {
  const int nBasins = GetNumSubBasins();
  std::vector<double> drainage, Qin, Qlat;
  try {
    drainage.assign(nBasins, 0.0);
    Qin.assign(nBasins, 0.0);
    Qlat.assign(nBasins, 0.0);
  } catch (const std::bad_alloc &) { ExitGracefully("CModel::InitializeBasinFlows", EXIT_NO_MEMORY); }

  // Every inflow hydrograph is aligned with the model start before its first
  // value is read, or a series starting earlier would give its own first value.
  for (int p = 0; p < nBasins; p++) { _aBasins[p]->PrepareInflowHydrograph(Options); }

  const double annual_runoff = CGlobalParams::GetParameter("AVG_ANNUAL_RUNOFF");  // mm/yr
  const double runoff = annual_runoff > 0.0 ? annual_runoff / DAYS_PER_YEAR : 0.0;  // mm/d
  for (int p = 0; p < nBasins; p++) {
    drainage[p] = _aBasins[p]->GetBasinArea();
    Qlat[p] = runoff / MM_PER_METER * (M2_PER_KM2 * _aBasins[p]->GetBasinArea()) / SEC_PER_DAY;
    Qin[p] = _aBasins[p]->GetSpecifiedInflow(0.0);
  }

  bool autoReference = false;
  bool autoOutflow = false;
  for (int m = 0; m < nBasins; m++) {
    const int p = GetOrderedSubBasinIndex(m);
    CSubBasin *pBasin = _aBasins[p].get();
    const int down = _aDownstreamBasin[p];
    if (down != -1) {
      Qin[down] += Qlat[p] + Qin[p];
      drainage[down] += drainage[p];
    }
    autoReference = autoReference || IsParamAuto(pBasin->GetReferenceFlow());
    autoOutflow = autoOutflow || IsParamAuto(pBasin->GetOutflowRate());
    pBasin->Initialize(Qin[p], Qlat[p], drainage[p], Options);
  }

  // An upstream reservoir or a given initial outflow may start away from the
  // mean flow: the first step's inflow starts at what the outlets upstream
  // release, or the water their outflow and this inflow count would differ.
  std::vector<double> &starting = Qlat;  // reused: the mean lateral flows are no longer needed
  for (int p = 0; p < nBasins; p++) { starting[p] = _aBasins[p]->GetSpecifiedInflow(0.0); }
  for (int p = 0; p < nBasins; p++) {
    if (_aDownstreamBasin[p] != -1) { starting[_aDownstreamBasin[p]] += _aBasins[p]->GetOutflowRate(); }
  }
  for (int p = 0; p < nBasins; p++) { _aBasins[p]->SetStartingInflow(starting[p]); }

  if (nBasins > 1) {
    if (autoReference) {
      WriteWarning("CModel::InitializeBasinFlows: one or more subbasin reference discharges were autogenerated from "
                   "annual average runoff",
                   Options.noisy_mode);
    }
    if (autoOutflow) {
      WriteWarning("CModel::InitializeBasinFlows: one or more subbasin initial outflows were autogenerated from "
                   "annual average runoff",
                   Options.noisy_mode);
    }
  }
}

int CModel::GetOrderedSubBasinIndex(int m) const {
  ExitGracefullyIf(m < 0 || m >= static_cast<int>(_aOrderedBasins.size()),
                   "CModel::GetOrderedSubBasinIndex: invalid subbasin index", EXIT_RUNTIME_FAULT);
  return _aOrderedBasins[m];
}
