/*
 * Writes the model's state as text and reports how that went. WriteModelStateFile produces the
 * content on any stream, SaveModelStateFile puts it in a file, and WriteMajorOutputFiles adds the
 * parameters and returns the first failure. CModel::WriteMajorOutput turns that result into a
 * stop, while callers that must go on after a failure use the returned result.
 */
#include "output/ModelStateFile.h"

#include <limits>
#include <string>

#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/OutputDirectory.h"
#include "output/OutputFile.h"
#include "output/ParametersFile.h"
#include "routing/SubBasin.h"

void WriteModelStateFile(std::ostream &out, const CModel &model, const time_struct &tt) {
  // With 17 significant digits a double reads back as the same value; the stream keeps this
  // precision for the sub-basin part too.
  out.precision(std::numeric_limits<double>::max_digits10);
  const int nSV = model.GetNumStateVars();
  out << ":TimeStamp " << tt.date_string << " " << DecDaysToHours(tt.julian_day) << "\n";
  out << ":HRUStateVariableTable" << "\n";
  out << "  :Attributes";
  // Names, units and the values of each HRU all run over the same index, so column i means the
  // same store in all three.
  for (int i = 0; i < nSV; i++) {
    out << "," << CStateVariable::SVTypeToString(model.GetStateVarType(i), model.GetStateVarLayer(i));
  }
  out << "\n";
  out << "  :Units";
  for (int i = 0; i < nSV; i++) { out << "," << CStateVariable::GetStateVarUnits(model.GetStateVarType(i)); }
  out << "\n";
  for (int k = 0; k < model.GetNumHRUs(); k++) {
    const CHydroUnit &HRU = *model.GetHydroUnit(k);
    out << "  " << HRU.GetID();
    for (int i = 0; i < nSV; i++) { out << "," << HRU.GetStateVarValue(i); }
    out << "\n";
  }
  out << ":EndHRUStateVariableTable" << "\n";
  out << ":BasinStateVariables" << "\n";
  for (int p = 0; p < model.GetNumSubBasins(); p++) {
    const CSubBasin &basin = *model.GetSubBasin(p);
    // Only the ID and a comma are written here; the sub-basin appends its own state to the same
    // line.
    out << "  :BasinIndex " << basin.GetID() << ",";
    basin.WriteToSolutionFile(out);
  }
  out << ":EndBasinStateVariables" << "\n";
}

SaveResult SaveModelStateFile(const std::string &path, const CModel &model, const time_struct &tt) {
  return SaveWholeFile(path, [&](std::ostream &out) { WriteModelStateFile(out, model, tt); });
}

// The state first: a report that cannot be written must not cost the run
// its final state.
MajorOutputResult WriteMajorOutputFiles(const CModel &model, const std::string &solfile, const optStruct &Options,
                                        const time_struct &tt, bool final) {
  const std::string path = FilenamePrepare(solfile + ".jdc", Options);
  const SaveResult saved = SaveModelStateFile(path, model, tt);
  // A failed state returns at once, so parameters.csv is not attempted and the path names the
  // state file.
  if (saved != SaveResult::SAVED) { return {saved, path}; }

  if (final && Options.write_parameters) {
    const std::string params_path = FilenamePrepare("parameters.csv", Options);
    OutputFile params;
    if (!params.Create(params_path)) { return {SaveResult::NOT_OPENED, params_path}; }
    WriteParametersFile(params.Stream());
    // The close decides whether the report was written, since the stream is not tested before it.
    if (!params.Close()) { return {SaveResult::NOT_WRITTEN, params_path}; }
  }
  // The default result means SAVED with an empty path.
  return {};
}

void CModel::WriteMajorOutput(const std::string &solfile, const optStruct &Options, const time_struct &tt,
                              bool final) const {
  const char *const caller = "CModel::WriteMajorOutput";
  const MajorOutputResult written = WriteMajorOutputFiles(*this, solfile, Options, tt, final);
  if (written.result == SaveResult::NOT_OPENED) { StopForUnopenedFile(caller, written.path); }
  if (written.result == SaveResult::NOT_WRITTEN) { StopForFailedWrite(caller, written.path); }
}
