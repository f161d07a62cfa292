// The solver's work arrays. The model holds one from the first step of a run
// to its last; they are sized from the model's shape once, so a step
// allocates nothing. Tables are stored row after row in one vector.
#pragma once

#include <vector>

#include "foundation/DateTime.h"

class CHydroProcessABC;
class CHydroUnit;

// What the solver's loops need of one process, read and checked once when
// the workspace is built.
struct ProcessPlan {
  const CHydroProcessABC *pProcess;
  const int *iFrom;  // the process's own arrays, read in place
  const int *iTo;
  int nConnections;  // own and cascade connections
  int column;        // its first balance column
  int from0, to0;    // the first connection, kept here for the many one-connection processes
  bool cascade;
  bool constrains;
  bool startRatesOnly;  // ITER_HEUN moves its start-of-step rates (precipitation)
};

struct MassBalanceWorkspace {
  // The shape the arrays were built for; a model of another shape gets new ones.
  int nHRUs = 0;
  int nStateVars = 0;
  int nSubBasins = 0;
  int nProcesses = 0;
  int nConstituents = 0;
  int nInitializations = 0;  // of the model when they were built
  bool iterative = false;    // rate_guess exists
  int rateRowWidth = 0;      // largest connection count of one process

  std::vector<ProcessPlan> plan;  // [process]
  std::vector<char> applies;      // [HRU][process]: the process applies to the HRU
  std::vector<int> basinOf;       // [HRU]: the sub-basin its surface water goes to
  std::vector<double> areaM2;     // [HRU]: m2
  // [HRU]: the HRU's own states, read as the start of the step and written
  // back at its end without touching the HRU objects.
  std::vector<double *> start;
  std::vector<const CHydroUnit *> HRUs;   // [HRU]

  std::vector<double> aPhinew;       // [HRU][state variable]: the states being built for the end of the step
  std::vector<double> aPhiPrevIter;  // [HRU][state variable]: ITER_HEUN, the previous end-state estimate
  std::vector<double> rate_guess;    // [process][connection]: averaged rates of the HRU being solved

  std::vector<double> aQinnew;   // [sub-basin]: upstream inflow of the step, m3/s
  std::vector<double> aRouted;   // [sub-basin]: water released by its HRUs in the step, m3
  std::vector<double> aQoutnew;  // [reach segment]: new segment outflows of one sub-basin, m3/s

  // Only with constituents.
  std::vector<double> aMinnew;      // [sub-basin][constituent]: upstream mass inflow, kg/d
  std::vector<double> aRoutedMass;  // [sub-basin][constituent]: mass released by its HRUs, kg/d
  std::vector<double> aMoutnew;     // [reach segment][constituent]: new segment mass outflows, kg/d
  std::vector<int> iSurfaceMass;    // [constituent]: its mass in SURFACE_WATER

  time_struct ttEnd;  // the end of the step; kept so that filling it allocates nothing

  double *Phinew(int k) { return aPhinew.data() + static_cast<size_t>(k) * nStateVars; }
  double *PhiPrevIter(int k) { return aPhiPrevIter.data() + static_cast<size_t>(k) * nStateVars; }
  double *RateGuess(int j) { return rate_guess.data() + static_cast<size_t>(j) * rateRowWidth; }
  const char *AppliesRow(int k) const { return applies.data() + static_cast<size_t>(k) * nProcesses; }
};
