// Decay: first-order loss of one constituent's mass in every water store.
//
// Connections: mass of c in compartment ii -> decay sink of c (CONSTITUENT_SINK[c]),
//              one per water compartment, in compartment order.
// Rate, with k the constituent's decay coefficient [1/d] and M the mass [kg/m2]:
//   DECAY_BASIC      k x M                       [kg/m2/d]
//   DECAY_ANALYTIC   M x (1 - exp(-k dt)) / dt   the exact loss of the step, spread over it
// A store held at a fixed concentration does not decay. No more than the
// store's mass leaves in one step.
// Parameters: decay_coeff of the constituent (":DecayCoefficient" of the .jdp file).
#pragma once

#include <string>

#include "model/HydroProcessABC.h"

class CTransportModel;

enum decay_type { DECAY_BASIC = 0, DECAY_ANALYTIC = 1 };

// First-order decay rates: coefficient k [1/d], mass M [kg/m2], step dt [d] -> [kg/m2/d].
double BasicDecayRate(double k, double M);
double AnalyticDecayRate(double k, double M, double dt);
double AnalyticDecayFraction(double k, double dt);  // of the mass lost over a step of dt

class CmvDecay : public CHydroProcessABC {
 public:
  // A name that matches no constituent is a recorded error; the process then
  // has no connections.
  CmvDecay(const std::string &constit_name, decay_type dtype, CTransportModel *pTransportModel);

  // Warns when the constituent's decay coefficient is 0.
  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

  decay_type GetDecayType() const { return _dtype; }
  int GetConstituentIndex() const { return _constit_index; }

 private:
  const CTransportModel *_pTransModel;  // borrowed
  decay_type _dtype;
  int _constit_index;  // -1 when the name matched no constituent
};
