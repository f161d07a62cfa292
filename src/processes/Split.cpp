/*
 * Drains one store completely in a step and shares the water between two receivers. The
 * constructor checks the three indices and gives both connections the same source; each step
 * GetRatesOfChange hands that store's content to SplitRates.
 */
#include "processes/Split.h"

#include "foundation/ErrorExit.h"
#include "model/ModelABC.h"

// The two rates always add up to storage / tstep. A fraction of 0.25, 8 mm and a step of 0.5 d
// give 4 and 12 mm/d, which together remove the 8 mm. tstep must not be 0.
void SplitRates(double fraction, double storage, double tstep, double &rate1, double &rate2) {
  rate1 = fraction * storage / tstep;
  rate2 = (1.0 - fraction) * storage / tstep;
}

CmvSplit::CmvSplit(int In_index, int Out_index1, int Out_index2, double split_amt)
    : CHydroProcessABC(SPLIT), _split_pct(split_amt) {
  // Any index outside the model's stores is refused, not only -1: each one is
  // later read from the state array.
  const int nSV = pModel->GetNumStateVars();
  auto bad = [nSV](int i) { return i < 0 || i >= nSV; };
  ExitGracefullyIf(bad(In_index), "CmvSplit Constructor: invalid 'from' compartment specified", EXIT_BAD_INPUT);
  ExitGracefullyIf(bad(Out_index1) || bad(Out_index2), "CmvSplit Constructor: invalid 'to' compartment specified",
                   EXIT_BAD_INPUT);
  DynamicSpecifyConnections(2);
  DeclareUnconstrained();
  iFrom[0] = In_index;
  iTo[0] = Out_index1;
  iFrom[1] = In_index;
  iTo[1] = Out_index2;
}

void CmvSplit::GetParticipatingStateVarList(sv_type *, int *, int &nSV) { nSV = 0; }

void CmvSplit::GetParticipatingParamList(std::string *, class_type *, int &nP) const { nP = 0; }

void CmvSplit::GetRatesOfChange(const double *state_vars, const CHydroUnit *, const optStruct &Options,
                                const time_struct &, double *rates) const {
  SplitRates(_split_pct, state_vars[iFrom[0]], Options.timestep, rates[0], rates[1]);
}

// Left empty because the two rates together already take just what the store holds.
void CmvSplit::ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                                double *) const {}
