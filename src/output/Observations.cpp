// The model's observed series as the outputs read them. Each observation is
// aligned with the run and sampled at the longer of the time step and its
// own interval: the samples the observed columns of Hydrographs.csv show.
// Modelled companions and Diagnostics.csv come with the goodness-of-fit
// metrics; a run that asks for metrics stops at the header pass.
#include <memory>

#include "forcing/TimeSeriesABC.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "output/Diagnostic.h"

void CModel::InitializeObservations(const optStruct &Options) {
  for (const std::unique_ptr<CTimeSeriesABC> &pObs : _aObservations) {
    const double sampling = Max(Options.timestep, pObs->GetInterval());
    pObs->Initialize(Options.julian_start_day, Options.julian_start_year, Options.duration, sampling, true);
  }
}

// Without metrics the companions are never filled.
void CModel::UpdateDiagnostics(const optStruct &, const time_struct &) {}

// Diagnostics.csv holds one row per metric; there are none.
void CModel::RunDiagnostics(const optStruct &) {}
