// The .jdt series that belong to no gauge: observations and their weights,
// inflow hydrographs, reservoir extractions and concentration series.
#include <memory>
#include <string>

#include "forcing/IrregularTimeSeries.h"
#include "forcing/TimeSeries.h"
#include "foundation/ErrorExit.h"
#include "foundation/StateVariables.h"
#include "foundation/TextConversions.h"
#include "input/TimeSeriesFileState.h"
#include "model/HRUGroup.h"
#include "model/Model.h"
#include "routing/SubBasin.h"
#include "transport/TransportModel.h"

namespace {

// A weight below 0 means nothing; the blank marker is a missing weight,
// which leaves its sample out as 0 does.
void RefuseNegativeWeights(const CTimeSeriesABC &weights, const std::string &command) {
  for (int n = 0; n < weights.GetNumValues(); n++) {
    const double w = weights.GetValue(n);
    if (w < 0.0 && w != CTimeSeriesABC::BLANK_DATA) {
      // The position is counted from 1 in the message, so index 0 is reported as value 1.
      ExitGracefully(command + " " + weights.GetName() + " " + weights.GetTag() + ": weight " + to_string(w) +
                         " (value " + std::to_string(n + 1) + ") is below 0; a weight is 0 (sample left out) or more",
                     EXIT_BAD_INPUT_NOTED);
      // One error for each series is enough; the values after the first bad one are not looked at.
      return;
    }
  }
}

// ":ObservationData name tag" and ":ObservationWeights name tag"; a
// hydrograph's observation starts one interval later (period ending).
void RegularObservation(JDTState &st, bool weights) {
  if (!st.f.HasWords(3)) { return; }
  const std::string name = st.f.s[1], tag = st.f.s[2];
  // Weights are not shifted, even those for a hydrograph; only the observed flows themselves are.
  const bool shift = !weights && name == "HYDROGRAPH";
  std::unique_ptr<CTimeSeries> pTS = CTimeSeries::Parse(&st.f.Parser(), true, name, tag, shift);
  if (weights) {
    RefuseNegativeWeights(*pTS, ":ObservationWeights");
    // release() gives the raw pointer to the model, and this function no longer frees it. A
    // refused weight was only recorded, so the series is still handed over and reading goes on.
    st.model.AddObservedWeightsTS(pTS.release());
  } else {
    st.model.AddObservedTimeSeries(pTS.release());
  }
}

// Needs one word more than the regular form, the number of observations, because samples at
// irregular times have no fixed interval. The command word itself goes into the label for that
// number, so a bad count names the command that was used.
void IrregularObservation(JDTState &st, bool weights) {
  if (!st.f.HasWords(4)) { return; }
  std::unique_ptr<CIrregularTimeSeries> pTS = CIrregularTimeSeries::Parse(
      &st.f.Parser(), st.f.s[1], st.f.s[2], FiniteInteger(st.f.s[3], st.f.s[0] + " number of observations"));
  if (weights) {
    RefuseNegativeWeights(*pTS, ":IrregularWeights");
    st.model.AddObservedWeightsTS(pTS.release());
  } else {
    st.model.AddObservedTimeSeries(pTS.release());
  }
}

// These four wrappers fix the weights flag, giving the command table handlers with the one
// signature it accepts.
void ObservationData(JDTState &st) { RegularObservation(st, false); }
void ObservationWeights(JDTState &st) { RegularObservation(st, true); }
void IrregularObservations(JDTState &st) { IrregularObservation(st, false); }
void IrregularWeights(JDTState &st) { IrregularObservation(st, true); }

// The sub-basin ID of word 2, -1 without one; its series is read in any case.
long BasinID(const JDTState &st) { return st.f.Len >= 2 ? static_cast<long>(s_to_l(st.f.s[1])) : -1; }

// A series of the sub-basin of word 2: read in any case, handed over when the
// sub-basin is in the model, else warned about and not used.
void BasinSeries(JDTState &st, bool is_pulse, const std::string &prefix, const std::string &cannot_set,
                 void (CSubBasin::*add)(CTimeSeries *)) {
  // Without an ID word this is -1, which then goes through the same lookup as a given ID.
  const long ID = BasinID(st);
  // Looked up here but tested only after the series has been read: leaving earlier would let the
  // reader take the series' own lines for commands.
  CSubBasin *pBasin = st.model.GetSubBasinByID(ID);
  const std::string id = std::to_string(ID);
  // The ID is both part of the name and the whole tag: an extraction for sub-basin 12 is named
  // "Extraction_12" and tagged "12".
  std::unique_ptr<CTimeSeries> pTS = CTimeSeries::Parse(&st.f.Parser(), is_pulse, prefix + id, id, false);
  if (pBasin == nullptr) {
    WriteWarning("Subbasin " + id + " not in model, cannot set " + cannot_set, st.Options.noisy_mode);
    // The series is still owned by pTS, so it is freed on this return.
    return;
  }
  (pBasin->*add)(pTS.release());
}

void BasinInflowHydrograph(JDTState &st) {
  BasinSeries(st, false, "Inflow_Hydrograph_", "inflow hydrograph", &CSubBasin::AddInflowHydrograph);
}

// Read as a pulse series, unlike the inflow hydrograph above.
void ReservoirExtraction(JDTState &st) {
  BasinSeries(st, true, "Extraction_", "Reservoir Extraction", &CSubBasin::AddReservoirExtract);
}

void ConcentrationTimeSeries(JDTState &st) {
  if (!st.f.HasWords(3)) { return; }
  const std::string constituent = st.f.s[1], storage = st.f.s[2];
  // StringToSVType fills this in when the storage name carries a layer; the type and layer
  // together pick the state variable.
  int layer = -1;
  const sv_type type = CStateVariable::StringToSVType(storage, layer, false);
  if (type == UNRECOGNIZED_SVTYPE) {
    WriteWarning(":ConcentrationTimeSeries command: unrecognized storage variable name: " + storage,
                 st.Options.noisy_mode);
    return;
  }
  // The name may be a known storage type that this model does not have. That is a recorded error,
  // while a name of no known type only gets a warning.
  const int i_stor = st.model.GetStateVarIndex(type, layer);
  if (i_stor == -1) {
    ExitGracefully(":ConcentrationTimeSeries command: invalid state variable name", EXIT_BAD_INPUT_NOTED);
    return;
  }
  int group = -1;  // every HRU
  // The group word is optional. A name that matches no group is refused rather than widened to
  // every HRU.
  if (st.f.Len >= 4) {
    const CHRUGroup *pGroup = st.model.GetHRUGroup(st.f.s[3]);
    if (pGroup == nullptr) {
      ExitGracefully("Invalid HRU Group name supplied in :ConcentrationTimeSeries command in .jdt file",
                     EXIT_BAD_INPUT_NOTED);
      return;
    }
    group = pGroup->GetGlobalIndex();
  }
  std::unique_ptr<CTimeSeries> pTS =
      CTimeSeries::Parse(&st.f.Parser(), true, constituent + "_" + storage, "", false);
  // Ownership of the series passes to the transport model, with the storage and group given as
  // indices instead of names.
  st.model.GetTransportModel()->AddDirichletTimeSeries(constituent, i_stor, group, pTS.release());
}

// Dispatch and the list of names both read this table, so a command added here is known to both.
const CommandEntry<JDTState> kCommands[] = {
    {":ObservationData", "Observation data", ObservationData},
    {":IrregularObservations", "Irregular Observation", IrregularObservations},
    {":ObservationWeights", "Observation weights", ObservationWeights},
    {":IrregularWeights", "Irregular weights", IrregularWeights},
    {":BasinInflowHydrograph", "Basin Inflow Hydrograph", BasinInflowHydrograph},
    {":ReservoirExtraction", "Reservoir Extraction Time History", ReservoirExtraction},
    {":ConcentrationTimeSeries", "Fixed concentration time series", ConcentrationTimeSeries},
};

}  // namespace

bool DispatchObservationCommand(const std::string &word, JDTState &st) {
  return DispatchCommand(kCommands, word, st, st.f);
}

std::vector<std::string> ObservationCommandNames() { return CommandNames(kCommands); }
