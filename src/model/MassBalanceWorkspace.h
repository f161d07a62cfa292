// The solver's work arrays. The model holds one from the first step of a run
// to its last; they are sized from the model's shape once, so a step
// allocates nothing. Tables are stored row after row in one vector.
#pragma once

#include <vector>

#include "foundation/DateTime.h"

struct MassBalanceWorkspace {
  // The shape the arrays were built for; a model of another shape gets new ones.
  int nHRUs = 0;
  int nStateVars = 0;
  int nSubBasins = 0;
  int nProcesses = 0;
  int nConstituents = 0;
  bool iterative = false;  // rate_guess exists
  int rateRowWidth = 0;    // largest connection count of one process

  std::vector<double> aPhi;          // [HRU][state variable]: the states at the start of the step
  std::vector<double> aPhinew;       // [HRU][state variable]: the states being built for its end
  std::vector<double> aPhiPrevIter;  // [HRU][state variable]: the previous end-state estimate
  std::vector<double> rate_guess;    // [process][connection]: averaged rates of the HRU being solved
  std::vector<char> applied;         // [process]: applies to the HRU being solved

  std::vector<double> aQinnew;   // [sub-basin]: upstream inflow of the step, m3/s
  std::vector<double> aRouted;   // [sub-basin]: water released by its HRUs in the step, m3
  std::vector<double> aQoutnew;  // [reach segment]: new segment outflows of one sub-basin, m3/s

  // Only with constituents.
  std::vector<double> aMinnew;      // [sub-basin][constituent]: upstream mass inflow, kg/d
  std::vector<double> aRoutedMass;  // [sub-basin][constituent]: mass released by its HRUs, kg/d
  std::vector<double> aMoutnew;     // [reach segment][constituent]: new segment mass outflows, kg/d

  time_struct ttEnd;  // the end of the step; kept so that filling it allocates nothing

  double *Phi(int k) { return aPhi.data() + static_cast<size_t>(k) * nStateVars; }
  double *Phinew(int k) { return aPhinew.data() + static_cast<size_t>(k) * nStateVars; }
  double *PhiPrevIter(int k) { return aPhiPrevIter.data() + static_cast<size_t>(k) * nStateVars; }
  double *RateGuess(int j) { return rate_guess.data() + static_cast<size_t>(j) * rateRowWidth; }
};
