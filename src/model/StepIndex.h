// The index of the time step that starts at a model time. Model time is a
// running sum of time steps, which drifts from n x timestep (with hourly steps
// it soon falls short), so the index is rounded, never truncated. Time-varying
// parameters and the diagnostics both use this one rule.
#pragma once

#include <cmath>

inline int GetStepIndex(double model_time, double timestep) {
  if (!(timestep > 0.0)) { return 0; }
  return static_cast<int>(std::lround(model_time / timestep));
}
