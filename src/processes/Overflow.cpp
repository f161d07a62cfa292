/*
 * Computes the rate that empties a store's excess in one step, leaving the arithmetic to a free
 * function that needs no model.
 */
#include "processes/Overflow.h"

#include <algorithm>

#include "model/HydroUnit.h"

double OverflowRate(double storage, double capacity, double tstep) {
  const double cap = std::max(capacity, 0.0);
  // With 120 stored, a capacity of 100 and a step of 0.5 d the rate is 40 per day.
  return std::max(storage - cap, 0.0) / tstep;
}

CmvOverflow::CmvOverflow(int In_index, int Out_index) : CHydroProcessABC(OVERFLOW_PROC, In_index, Out_index) {
  DeclareUnconstrained();
}

void CmvOverflow::GetParticipatingStateVarList(sv_type *, int *, int &nSV) { nSV = 0; }

void CmvOverflow::GetParticipatingParamList(std::string *, class_type *, int &nP) const { nP = 0; }

void CmvOverflow::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                   const time_struct &, double *rates) const {
  const double capacity = pHRU->GetStateVarMax(iFrom[0], state_vars, Options);
  rates[0] = OverflowRate(state_vars[iFrom[0]], capacity, Options.timestep);
}

// Empty because the rate, with its capacity floored at 0, cannot exceed a positive store's
// content.
void CmvOverflow::ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                                   double *) const {}
