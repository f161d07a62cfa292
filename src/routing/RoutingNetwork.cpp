// The model's routing network: where each sub-basin drains, how far it lies
// from its outlet and the upstream-first order in which the solver routes.
#include <vector>

#include "foundation/ErrorExit.h"
#include "model/Model.h"
#include "routing/SubBasin.h"

void CModel::InitializeRoutingNetwork() {
  const int nBasins = GetNumSubBasins();
  _aDownstreamBasin.assign(nBasins, -1);
  _aBasinOrder.assign(nBasins, 0);
  _aOrderedBasins.clear();
  _maxBasinOrder = 0;

  for (int p = 0; p < nBasins; p++) {
    const int down = GetSubBasinIndex(_aBasins[p]->GetDownstreamID());
    ExitGracefullyIf(down == -2, "CModel::InitializeRoutingNetwork: downstream basin ID not found",
                     EXIT_BAD_INPUT);
    ExitGracefullyIf(down == p,
                     "CModel::InitializeRoutingNetwork: subbasin empties into itself: circular reference!",
                     EXIT_BAD_INPUT);
    _aDownstreamBasin[p] = down;
  }

  // The order is the length of the path to the outlet; a path longer than the
  // number of sub-basins has visited one twice, so the connections form a loop.
  for (int p = 0; p < nBasins; p++) {
    int order = 0;
    for (int q = _aDownstreamBasin[p]; q != -1; q = _aDownstreamBasin[q]) {
      order++;
      ExitGracefullyIf(
          order >= nBasins,
          "CModel::InitializeRoutingNetwork: exceeded maximum iterations. Circular reference in basin connections?",
          EXIT_BAD_INPUT);
    }
    _aBasinOrder[p] = order;
    if (order > _maxBasinOrder) { _maxBasinOrder = order; }
  }

  // Farthest from the outlet first, so every sub-basin follows all that drain into it.
  for (int order = _maxBasinOrder; order >= 0; order--) {
    for (int p = 0; p < nBasins; p++) {
      if (_aBasinOrder[p] == order) { _aOrderedBasins.push_back(p); }
    }
  }
}

void CModel::InitializeBasinFlows(const optStruct &) {
  const int nBasins = GetNumSubBasins();
  std::vector<double> drainage(nBasins), Qin(nBasins, 0.0);
  for (int p = 0; p < nBasins; p++) { drainage[p] = _aBasins[p]->GetBasinArea(); }
  for (int m = 0; m < nBasins; m++) {
    const int p = GetOrderedSubBasinIndex(m);
    _aBasins[p]->SetDrainageArea(drainage[p]);
    _aBasins[p]->SetInflow(Qin[p]);
    const int down = _aDownstreamBasin[p];
    if (down != -1) {
      drainage[down] += drainage[p];
      Qin[down] += _aBasins[p]->GetOutflowRate();
    }
  }
}

int CModel::GetOrderedSubBasinIndex(int m) const {
  ExitGracefullyIf(m < 0 || m >= static_cast<int>(_aOrderedBasins.size()),
                   "CModel::GetOrderedSubBasinIndex: invalid subbasin index", EXIT_RUNTIME_FAULT);
  return _aOrderedBasins[m];
}
