// In-channel mass routing: each sub-basin's histories of upstream mass inflow
// and lateral mass influx, convolved each step with the hydrographs that
// route its water, so that mass travels with the water's delay. Rates in
// kg/d; entry j of a mass history belongs to the same past step as entry j
// of the water history, and weight j of the sub-basin's hydrographs applies.
#include <numeric>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "routing/SubBasin.h"
#include "transport/TransportModel.h"

namespace {
// Newest value at index 0; the oldest drops out.
void Shift(std::vector<double> &hist, double value) {
  if (hist.empty()) {
    ExitGracefully("CTransportModel: routing mass in a sub-basin that was not initialized", EXIT_RUNTIME_FAULT);
  }
  for (size_t j = hist.size() - 1; j > 0; j--) { hist[j] = hist[j - 1]; }
  hist[0] = value;
}

double Convolve(const double *weights, const std::vector<double> &hist) {
  return std::inner_product(hist.begin(), hist.end(), weights, 0.0);
}
}  // namespace

void CTransportModel::CheckRoutingMethod(const optStruct &Options) {
  switch (Options.routing) {
    case ROUTE_NONE:
    case ROUTE_PLUG_FLOW:
    case ROUTE_DIFFUSIVE_WAVE: return;
    default: ExitGracefully("Unrecognized or unsupported constiuent routing method", EXIT_STUB_CALLED);
  }
}

void CTransportModel::InitializeRoutingVars() {
  const int nBasins = _pModel->GetNumSubBasins();
  const size_t nC = static_cast<size_t>(GetNumConstituents());
  DeleteRoutingVars();
  _aMinHist.resize(nBasins);
  _aMlatHist.resize(nBasins);
  _aMout.resize(nBasins);
  _aChannelMass.assign(nBasins, std::vector<double>(nC, 0.0));
  for (int p = 0; p < nBasins; p++) {
    const CSubBasin *pBasin = _pModel->GetSubBasin(p);
    _aMinHist[p].assign(nC, std::vector<double>(pBasin->GetInflowHistorySize(), 0.0));
    _aMlatHist[p].assign(nC, std::vector<double>(pBasin->GetLatHistorySize(), 0.0));
    _aMout[p].assign(nC, std::vector<double>(pBasin->GetNumSegments(), 0.0));
  }
}

void CTransportModel::DeleteRoutingVars() {
  _aMinHist.clear();
  _aMlatHist.clear();
  _aMout.clear();
  _aChannelMass.clear();
}

void CTransportModel::SetMassInflows(int p, const double *aMinnew) {
  for (int c = 0; c < GetNumConstituents(); c++) { Shift(_aMinHist[p][c], aMinnew[c]); }
}

void CTransportModel::SetLateralInfluxes(int p, const double *aMlat) {
  for (int c = 0; c < GetNumConstituents(); c++) { Shift(_aMlatHist[p][c], aMlat[c]); }
}

// The whole lateral mass enters at the outlet segment, as the water's does.
void CTransportModel::RouteMass(int p, double *aMoutnew, const optStruct &Options) const {
  const CSubBasin *pBasin = _pModel->GetSubBasin(p);
  const int nC = GetNumConstituents();
  const int s = pBasin->GetNumSegments() - 1;
  for (int c = 0; c < nC; c++) {
    const double Mlat = Convolve(pBasin->GetUnitHydrograph(), _aMlatHist[p][c]);
    double Min = 0.0;
    switch (Options.routing) {
      case ROUTE_PLUG_FLOW:
      case ROUTE_DIFFUSIVE_WAVE: Min = Convolve(pBasin->GetRoutingHydrograph(), _aMinHist[p][c]); break;
      case ROUTE_NONE: Min = _aMinHist[p][c][0]; break;
      default: ExitGracefully("Unrecognized or unsupported constiuent routing method", EXIT_STUB_CALLED);
    }
    aMoutnew[static_cast<size_t>(s) * nC + c] = Min + Mlat;
  }
}

// Mass that entered a reach and has not left its outlet is in transit: the
// budget counts it as channel storage.
void CTransportModel::UpdateMassOutflows(int p, const double *aMoutnew, double, const optStruct &Options,
                                         bool initialize) {
  const int nC = GetNumConstituents();
  for (int c = 0; c < nC; c++) {
    std::vector<double> &Mout = _aMout[p][c];
    for (size_t s = 0; s < Mout.size(); s++) { Mout[s] = aMoutnew[s * nC + c]; }
    if (!initialize) {
      _aChannelMass[p][c] += (_aMinHist[p][c][0] + _aMlatHist[p][c][0] - Mout.back()) * Options.timestep;
    }
  }
}

double CTransportModel::GetIntegratedMassOutflow(int p, int c) const { return _aMout[p][c].back(); }

double CTransportModel::GetOutflowConcentration(int p, int c) const {
  const double Q = _pModel->GetSubBasin(p)->GetOutflowRate();  // m3/s
  if (!(Q > 0.0)) { return 0.0; }
  return GetIntegratedMassOutflow(p, c) / (Q * SEC_PER_DAY) * MGL_PER_KG_PER_M3;
}

double CTransportModel::GetChannelMass(int c) const {
  double mass = 0.0;
  for (const std::vector<double> &basin : _aChannelMass) { mass += basin[c]; }
  return mass;
}
