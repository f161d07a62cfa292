// The observed series and their modelled companions: each companion holds,
// at stored index j, the observed quantity as the model has it at model time
// j x timestep (the start of step j), and, at sample k, the counterpart of
// the observation's sample k, so that the metrics read both side by side.
#include "output/Observations.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forcing/TimeSeries.h"
#include "forcing/TimeSeriesABC.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "foundation/TextConversions.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "routing/SubBasin.h"

namespace {

constexpr double INDEX_ROUNDOFF = 0.0001;  // d; model time is summed step by step

std::string Describe(const CTimeSeriesABC &obs) { return obs.GetName() + " " + obs.GetTag(); }

void WarnUnresolved(const CTimeSeriesABC &obs, const std::string &what, const optStruct &Options) {
  WriteWarning("CModel::InitializeObservations: observation " + Describe(obs) + " refers to " + what +
                   "; its modelled series is left blank",
               Options.noisy_mode);
}

ObservationTarget ResolveTarget(const CModel &model, const CTimeSeriesABC &obs, const optStruct &Options) {
  ObservationTarget target;
  if (obs.GetName() == "HYDROGRAPH") {
    target.basin = model.GetSubBasinByID(static_cast<long>(s_to_l(obs.GetTag())));
    if (target.basin == nullptr) {
      WarnUnresolved(obs, "no sub-basin of the model", Options);
      return target;
    }
    target.kind = ObservationTarget::OUTFLOW;
    return target;
  }
  int layer = -1;
  const sv_type type = CStateVariable::StringToSVType(obs.GetName(), layer, false);
  if (type == UNRECOGNIZED_SVTYPE) {  // warned about at model time 0
    target.kind = ObservationTarget::INVALID_NAME;
    return target;
  }
  target.HRU = model.GetHRUByID(s_to_i(obs.GetTag()));
  if (target.HRU == nullptr) {
    WarnUnresolved(obs, "no HRU of the model", Options);
    return target;
  }
  target.sv_index = model.GetStateVarIndex(type, layer);
  if (target.sv_index == -1) {
    WarnUnresolved(obs, "a state variable the model does not have", Options);
    return target;
  }
  target.kind = ObservationTarget::STATE;
  return target;
}

bool WeightMatches(const CTimeSeriesABC &weights, const CTimeSeriesABC &obs) {
  return weights.GetName() == obs.GetName() && weights.GetTag() == obs.GetTag() &&
         weights.GetNumValues() == obs.GetNumValues();
}

}  // namespace

void CModel::InitializeObservations(const optStruct &Options) {
  const int nObs = GetNumObservations();
  const int nStored = static_cast<int>(std::ceil((Options.duration + INDEX_ROUNDOFF) / Options.timestep)) + 1;

  std::vector<std::unique_ptr<CTimeSeriesABC>> unmatched = std::move(_aObservationWeights);
  _aObservationWeights.clear();
  _aObservationWeights.resize(nObs);
  _aModelledSeries.clear();
  _aModelledSeries.resize(nObs);
  _aObservationCursor.assign(nObs, 0);
  _aObservationTargets.assign(nObs, ObservationTarget());

  for (int i = 0; i < nObs; i++) {
    CTimeSeriesABC &obs = *_aObservations[i];
    const ScopedCommandPlace at(obs.GetInputPlace());
    _aModelledSeries[i] = std::make_unique<CTimeSeries>("MODELED" + obs.GetName(), obs.GetTag(), "",
                                                         Options.julian_start_day, Options.julian_start_year,
                                                         Options.timestep, nStored, true);
    // A regular observation is sampled at its own interval when that is longer than a step.
    const double sampling = Max(Options.timestep, obs.GetInterval());
    obs.Initialize(Options.julian_start_day, Options.julian_start_year, Options.duration, sampling, true);
    _aModelledSeries[i]->InitializeResample(obs.GetNumSampledValues(), obs.GetSampledInterval());

    // The last weight series in the file that matches wins; earlier ones are dropped.
    for (std::unique_ptr<CTimeSeriesABC> &pW : unmatched) {
      if (pW != nullptr && WeightMatches(*pW, obs)) { _aObservationWeights[i] = std::move(pW); }
    }
    CTimeSeriesABC *pWeights = _aObservationWeights[i].get();
    if (pWeights != nullptr) {
      // Weight sample k is read beside observation sample k: both on the observation's sampling step.
      pWeights->Initialize(Options.julian_start_day, Options.julian_start_year, Options.duration, sampling, true);
      if (pWeights->GetType() == CTimeSeriesABC::TS_IRREGULAR &&
          pWeights->GetNumSampledValues() != obs.GetNumSampledValues()) {
        ExitGracefully("CModel::InitializeObservations: Observation Weight " + Describe(*pWeights) + " has " +
                           std::to_string(pWeights->GetNumSampledValues()) +
                           " values within the simulation, its observation " +
                           std::to_string(obs.GetNumSampledValues()),
                       EXIT_BAD_INPUT);
      }
    }
    _aObservationTargets[i] = ResolveTarget(*this, obs, Options);
  }

  for (const std::unique_ptr<CTimeSeriesABC> &pW : unmatched) {
    if (pW != nullptr) {
      const ScopedCommandPlace at(pW->GetInputPlace());
      WriteWarning("Observation Weight " + pW->GetName() + " " + pW->GetTag() +
                       " not matched to observation time series",
                   Options.noisy_mode);
    }
  }
}

void CModel::UpdateDiagnostics(const optStruct &Options, const time_struct &tt) {
  if (_aDiagnostics.empty()) { return; }  // without metrics the companions stay blank
  const double t = tt.model_time;
  const int j = static_cast<int>(std::floor((t + INDEX_ROUNDOFF) / Options.timestep));

  for (size_t i = 0; i < _aObservations.size(); i++) {
    const ObservationTarget &target = _aObservationTargets[i];
    CTimeSeries &companion = *_aModelledSeries[i];
    double v = 0.0;
    switch (target.kind) {
      case ObservationTarget::OUTFLOW:
        if (Options.average_hydrographs && t != 0.0) {  // the mean over the step that has just ended
          v = target.basin->GetIntegratedOutflow(Options.timestep) / (Options.timestep * SEC_PER_DAY);
        } else {
          v = target.basin->GetOutflowRate();
        }
        break;
      case ObservationTarget::STATE: v = target.HRU->GetStateVarValue(target.sv_index); break;
      case ObservationTarget::INVALID_NAME:
        if (t == 0.0) { WriteWarning("CModel::UpdateDiagnostics: invalid tag used for specifying Observation type", false); }
        v = 0.0;
        break;
      case ObservationTarget::NOTHING: continue;
    }
    companion.SetValue(j, v);

    // Samples whose window has ended are complete.
    const CTimeSeriesABC &obs = *_aObservations[i];
    int &next = _aObservationCursor[i];
    while (next < obs.GetNumSampledValues()) {
      const double s = obs.GetSampledTime(next);
      if (s + obs.GetSampledInterval() > t) { break; }
      companion.SetSampledValue(next, companion.GetModelledValue(s, obs.GetType()));
      next++;
    }
  }
}
