/*
 * Moves the whole content of one store into another within a single time step.
 */
#include "processes/Flush.h"

// The step must not be zero. For example, 6 mm over 0.25 d gives 24 mm/d.
double FlushRate(double storage, double tstep) { return storage / tstep; }

CmvFlush::CmvFlush(int In_index, int Out_index) : CHydroProcessABC(FLUSH, In_index, Out_index) {
  // A negative source gives a negative rate, which draws on the receiver, so no limit may cut it
  // off.
  DeclareUnconstrained();
}

void CmvFlush::GetParticipatingStateVarList(sv_type *, int *, int &nSV) { nSV = 0; }

void CmvFlush::GetParticipatingParamList(std::string *, class_type *, int &nP) const { nP = 0; }

void CmvFlush::GetRatesOfChange(const double *state_vars, const CHydroUnit *, const optStruct &Options,
                                const time_struct &, double *rates) const {
  rates[0] = FlushRate(state_vars[iFrom[0]], Options.timestep);
}

void CmvFlush::ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                                double *) const {}
