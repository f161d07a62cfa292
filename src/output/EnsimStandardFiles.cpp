// WatershedStorage.tb0 and Hydrographs.tb0: the storage and hydrograph files
// in the EnSim tb0 form, on the same two long-lived streams as their csv forms.
#include <string>

#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "model/Model.h"
#include "output/CsvCells.h"
#include "output/OutputDirectory.h"
#include "output/OutputState.h"
#include "output/OutputTiming.h"
#include "output/Tb0Header.h"
#include "output/WatershedStorageFile.h"
#include "routing/SubBasin.h"

namespace {
// Named as the caller in the messages that stop the run, for both files.
const char *const HEADERS_CALLER = "CModel::WriteEnsimStandardHeaders";

// Rows are a row interval apart; they begin at the start, or at the first
// output step after it when that row is not written.
void WriteTimeLines(std::ostream &out, bool first_row_after_start, const optStruct &Options) {
  // A hydrograph row carries no time of its own: its time follows from StartTime, DeltaT and its
  // place in the file. The start written here must therefore be that of the first row really
  // written.
  const double start = first_row_after_start ? FirstOutputTimeAfterStart(Options) : 0.0;
  out << ":StartTime " << Tb0TimeStamp(start, Options) << "\n";
  out << ":DeltaT " << Tb0Duration(RowInterval(Options)) << "\n";
}

// The four column lines (name, units, type, format) must have equally many entries in the same
// order: four leading ones, one per store and four closing ones, so 11 for three stores. A column
// added to one line has to be added to the other three and to the rows.
void WriteStorageHeader(std::ostream &out, const CModel &model, const std::vector<int> &stores,
                        const optStruct &Options) {
  WriteTb0OpeningBlock(out, Options);
  out << ":Format         Instantaneous" << "\n";
  out << "#" << "\n";
  // Storage is a state at an instant, so only suppress_output_ICs moves its start; the hydrographs
  // have a second reason.
  WriteTimeLines(out, Options.suppress_output_ICs, Options);
  out << "#" << "\n";
  out << ":ColumnMetaData" << "\n";
  out << "  :ColumnName rainfall snowfall \"Channel storage\" \"Rivulet storage\"";
  for (int i : stores) {
    // Quoted because a long name may hold spaces, and spaces separate the entries.
    out << " \"" << CStateVariable::GetStateVarLongName(model.GetStateVarType(i), model.GetStateVarLayer(i))
        << "\"";
  }
  out << " \"Total storage\" \"Cum. precip\" \"Cum. outflow\" \"MB error\"" << "\n";
  out << "  :ColumnUnits mm/d mm/d mm mm ";
  for (size_t n = 0; n < stores.size(); n++) { out << " mm"; }
  out << " mm mm mm mm" << "\n";
  out << "  :ColumnType float float float float";
  for (size_t n = 0; n < stores.size(); n++) { out << " float"; }
  out << " float float float float" << "\n";
  out << "  :ColumnFormat -1 -1 0 0";
  for (size_t n = 0; n < stores.size(); n++) { out << " 0"; }
  out << " 0 0 0 0" << "\n";
  WriteTb0HeaderEnd(out);
}

// The period-ending mean flows of the first step end at its end, so the
// file starts there and the row of model time 0 is left out.
bool HydrographsStartAfterTheStart(const optStruct &Options) {
  return Options.suppress_output_ICs || (Options.period_ending && Options.average_hydrographs);
}

// One precipitation column, then one flow column per entry of plan. WriteEnsimMinorOutput walks
// the same plan, so its order fixes which flow stands under which name.
void WriteHydrographHeader(std::ostream &out, const CModel &model, const std::vector<HydrographColumns> &plan,
                           const optStruct &Options) {
  WriteTb0OpeningBlock(out, Options);
  out << "#" << "\n";
  out << (Options.average_hydrographs ? ":Format         PeriodEnding" : ":Format         Instantaneous") << "\n";
  WriteTimeLines(out, HydrographsStartAfterTheStart(Options), Options);
  out << "#" << "\n";
  out << ":ColumnMetaData" << "\n";
  out << "  :ColumnName precip";
  // c.basin is a position in the model, while the heading shows the sub-basin's ID.
  for (const HydrographColumns &c : plan) { out << " Q_" << model.GetSubBasin(c.basin)->GetID(); }
  out << "\n";
  out << "  :ColumnUnits mm/d";
  for (size_t n = 0; n < plan.size(); n++) { out << " m3/s"; }
  out << "\n";
  out << "  :ColumnType float";
  for (size_t n = 0; n < plan.size(); n++) { out << " float"; }
  out << "\n";
  // Size and sign are set apart: averaging decides 1 or 0 for the flows, and period_ending turns
  // the sign of both. Averaged period-ending output thus prints -1 in every column.
  double precip_format = 1.0;
  double flow_format = Options.average_hydrographs ? 1.0 : 0.0;
  if (Options.period_ending) {
    precip_format *= -1.0;
    flow_format *= -1.0;  // instantaneous flows then print as -0
  }
  out << "  :ColumnFormat " << precip_format;
  for (size_t n = 0; n < plan.size(); n++) { out << " " << flow_format; }
  out << "\n";
  WriteTb0HeaderEnd(out);
}

// Both files are needed for the whole run, so one that cannot be created ends it here.
void CreateOrStop(OutputFile &file, const std::string &path) {
  if (!file.Create(path)) { StopForUnopenedFile(HEADERS_CALLER, path); }
}

// Run after a header is written, so that a failed write stops the run at the start instead of
// showing up after the simulation.
void CheckHeader(OutputFile &file) {
  if (file.Failed()) { StopForFailedWrite(HEADERS_CALLER, file.Path()); }
}
}  // namespace

// Reads the store list and the hydrograph columns from the shared output state, so both must be
// filled beforehand. The streams stay open, and WriteEnsimMinorOutput appends to them.
void CModel::WriteEnsimStandardHeaders(const optStruct &Options) {
  ModelOutputState &out = *_pOutput;
  CreateOrStop(out.storage, FilenamePrepare("WatershedStorage.tb0", Options));
  WriteStorageHeader(out.storage.Stream(), *this, out.storage_stores, Options);
  CheckHeader(out.storage);

  CreateOrStop(out.hydrographs, FilenamePrepare("Hydrographs.tb0", Options));
  WriteHydrographHeader(out.hydrographs.Stream(), *this, out.hydrograph_columns, Options);
  CheckHeader(out.hydrographs);
}

// Adds one row to each file. The averages in the output state must already be those of the time
// tt, since both rows draw on them.
void CModel::WriteEnsimMinorOutput(const optStruct &Options, const time_struct &tt) {
  ModelOutputState &out = *_pOutput;
  std::ostream &storage = out.storage.Stream();
  WriteWatershedStorageValues(storage, *this, out.storage_stores, out.averages, tt, ' ', "0.0");
  EndRow(storage);

  const double t = tt.model_time;
  // The same test as in the header. If the two disagreed, every flow would be dated one row
  // interval off. The storage row has been written by now and is not affected.
  if (t == 0.0 && HydrographsStartAfterTheStart(Options)) { return; }
  std::ostream &hydro = out.hydrographs.Stream();
  if (t == 0.0) {
    // A number even at time 0, as the header declares the column as float.
    hydro << " 0.0";
  } else {
    hydro << " " << out.averages.precip;
  }
  for (const HydrographColumns &c : out.hydrograph_columns) {
    hydro << " " << HydrographFlow(*GetSubBasin(c.basin), t, Options);
  }
  EndRow(hydro);
}
