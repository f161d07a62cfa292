/*
 * Removes part of a constituent's mass from each water store per step and books it in one sink per
 * constituent. The constructor fixes the connections, GetRatesOfChange fills in a rate for each,
 * and ApplyConstraints then limits those rates to the mass present. The decay coefficient is read
 * from the transport model at each call, so it may be set after the process is constructed.
 */
#include "transport/Decay.h"

#include <cmath>

#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "transport/TransportModel.h"

double BasicDecayRate(double k, double M) { return k * M; }

// For k = 0.5 and dt = 1 this gives about 0.393. With k not negative the fraction never exceeds 1,
// so the analytic form cannot take more than the store holds.
double AnalyticDecayFraction(double k, double dt) { return 1.0 - std::exp(-k * dt); }

double AnalyticDecayRate(double k, double M, double dt) { return M * AnalyticDecayFraction(k, dt) / dt; }

CmvDecay::CmvDecay(const std::string &constit_name, decay_type dtype, CTransportModel *pTransportModel)
    : CHydroProcessABC(DECAY), _pTransModel(pTransportModel), _dtype(dtype) {
  ExitGracefullyIf(pTransportModel == nullptr, "CmvDecay constructor: NULL transport model", EXIT_BAD_INPUT);
  _constit_index = pTransportModel->FindConstituent(constit_name, false);
  if (_constit_index == -1) {
    ExitGracefully("CmvDecay constructor: invalid constituent name in :Decay command", EXIT_BAD_INPUT_NOTED);
    return;
  }
  const int nComps = pTransportModel->GetNumWaterCompartments();
  // The transport model makes the sink on the first request, so a second decay process of the same
  // constituent adds to the same sink.
  const int iSink = pTransportModel->AddDecaySink(_constit_index);
  DynamicSpecifyConnections(nComps);
  for (int ii = 0; ii < nComps; ii++) {
    // Connection ii must stay compartment ii, because GetRatesOfChange passes the connection
    // number to GetStorWaterIndex.
    iFrom[ii] = pTransportModel->GetStorIndex(_constit_index, ii);
    iTo[ii] = iSink;
  }
}

void CmvDecay::Initialize() {
  if (_constit_index == -1) { return; }
  if (_pTransModel->GetConstituentParams(_constit_index)->decay_coeff == 0.0) {
    WriteWarning("CmvDecay: the decay coefficient of " + _pTransModel->GetConstituent(_constit_index)->name +
                     " is 0, so its :Decay process removes nothing (give it with :DecayCoefficient in the .jdp file)",
                 pModel->GetOptStruct()->noisy_mode);
  }
}

void CmvDecay::GetParticipatingParamList(std::string *, class_type *, int &nP) const { nP = 0; }

void CmvDecay::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                const time_struct &tt, double *rates) const {
  const double k = _pTransModel->GetConstituentParams(_constit_index)->decay_coeff;
  const double dt = Options.timestep;
  const double fraction = _dtype == DECAY_ANALYTIC ? AnalyticDecayFraction(k, dt) : 0.0;  // of the step
  const int iHRU = pHRU->GetGlobalIndex();
  for (int ii = 0; ii < nConnections; ii++) {
    double Cs;
    // A skipped connection leaves rates[ii] as the caller passed it, so the array has to come in
    // zeroed.
    if (_pTransModel->IsDirichlet(_pTransModel->GetStorWaterIndex(ii), _constit_index, iHRU, tt, Cs)) { continue; }
    const double M = state_vars[iFrom[ii]];
    switch (_dtype) {
      case DECAY_BASIC: rates[ii] = BasicDecayRate(k, M); break;
      case DECAY_ANALYTIC: rates[ii] = M * fraction / dt; break;  // AnalyticDecayRate, its fraction made once
      default: ExitGracefully("CmvDecay::GetRatesOfChange: undefined decay type", EXIT_BAD_INPUT);
    }
  }
}

// No more than the store's mass leaves in one step, and a store without
// mass loses none: the precipitation store's mass is the negative of what
// precipitation brought, and taking it would create mass in the stores.
void CmvDecay::ApplyConstraints(const double *state_vars, const CHydroUnit *, const optStruct &Options,
                                const time_struct &, double *rates) const {
  for (int ii = 0; ii < nConnections; ii++) {
    const double M = state_vars[iFrom[ii]];
    if (!(M > 0.0)) {
      rates[ii] = 0.0;
    } else if (rates[ii] > M / Options.timestep) {
      // The basic form can ask for too much: k = 2, M = 3 and a step of 1 give a rate of 6, which
      // is cut to 3 here.
      rates[ii] = M / Options.timestep;
    }
  }
}
