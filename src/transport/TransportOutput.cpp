// The transport output files: for each constituent its concentrations file
// (the concentration in every water store of the watershed and its mass
// budget, kg) and its pollutograph file (the concentration in the outflow of
// every gauged sub-basin), as csv or EnSim tb0.
#include <ostream>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "output/OutputDirectory.h"
#include "output/OutputFile.h"
#include "output/OutputTiming.h"
#include "output/Tb0Header.h"
#include "routing/SubBasin.h"
#include "transport/TransportModel.h"

namespace {
const char *const CSV_CALLER = "CTransportModel::WriteOutputFileHeaders";
const char *const TB0_CALLER = "CTransportModel::WriteEnsimOutputFileHeaders";

// Unit strings exactly as they go into a header: the csv set carries its own brackets, the tb0 set
// has none. The two functions below fill the members by position, and as all four are plain
// strings a swapped pair would still compile.
struct Labels {
  const char *flux;     // mass flux columns
  const char *mass;     // mass columns
  const char *store;    // concentrations of the stores
  const char *outflow;  // concentrations of the pollutograph columns
};

Labels CsvLabels(bool tracer) {
  return tracer ? Labels{"[-]", "[-]", "[-]", "[-]"} : Labels{"[kg/d]", "[kg]", "[mg/l]", "[mg/l]"};
}

// The tb0 store columns carry "mgL" for every constituent, tracers included.
Labels Tb0Labels(bool tracer) {
  return tracer ? Labels{"none", "none", "mgL", "none"} : Labels{"kg/d", "kg", "mgL", "mg/l"};
}

// Basin indices in ascending order. The pollutograph header and each of its rows call this afresh,
// so columns keep their meaning only while the set of gauged basins stays as it was when the
// header was written.
std::vector<int> GaugedBasins(const CModel &model) {
  std::vector<int> basins;
  for (int p = 0; p < model.GetNumSubBasins(); p++) {
    if (model.GetSubBasin(p)->IsGauged()) { basins.push_back(p); }
  }
  return basins;
}

// A sub-basin's column: its name, or "ID=" and its ID when it has none.
std::string BasinColumn(const CSubBasin &basin) {
  return basin.GetName().empty() ? "ID=" + std::to_string(basin.GetID()) : basin.GetName();
}

// Rows are a row interval apart from the start, or from the first output
// step after it when the row of model time 0 is not written.
void WriteTb0TimeLines(std::ostream &out, const optStruct &Options) {
  const double start = Options.suppress_output_ICs ? FirstOutputTimeAfterStart(Options) : 0.0;
  out << ":StartTime " << Tb0TimeStamp(start, Options) << "\n";
  out << ":DeltaT " << Tb0Duration(RowInterval(Options)) << "\n";
}

// The part both tb0 headers share. It ends inside the column section: the caller still has to
// write its own column lines and then call WriteTb0HeaderEnd.
void WriteTb0Opening(std::ostream &out, const optStruct &Options) {
  WriteTb0OpeningBlock(out, Options);
  out << ":Format        Instantaneous" << "\n";  // key padded to 15, not 16 as in the standard files
  out << "#" << "\n";
  WriteTb0TimeLines(out, Options);
  out << "#" << "\n";
  out << ":ColumnMetaData" << "\n";
}

// Failure is checked twice, because a file can open and still refuse the text: once after creating
// it and once after the header has gone through the stream. The caller's name and the path go to
// whichever stop is taken.
template <class WriteHeader>
void CreateWithHeader(OutputFile &file, const std::string &path, const char *caller, WriteHeader write_header) {
  if (!file.Create(path)) { StopForUnopenedFile(caller, path); }
  write_header(file.Stream());
  if (file.Failed()) { StopForFailedWrite(caller, path); }
}
}  // namespace

// ---- the columns ------------------------------------------------------------------------

std::vector<int> CTransportModel::WrittenCompartments() const {
  // Holds compartment numbers ii, not state variable indices, so the entries suit both
  // CompartmentLongName and GetCompartmentConcentration. Header and rows both walk this list,
  // which keeps store columns aligned. The precipitation store is left out here just as it is left
  // out of the budget's total.
  std::vector<int> written;
  for (int ii = 0; ii < GetNumWaterCompartments(); ii++) {
    if (_pModel->GetStateVarType(_iWaterStorage[ii]) != ATMOS_PRECIP) { written.push_back(ii); }
  }
  return written;
}

// Two lookups: compartment to state variable, then that variable's type and layer to a name. The
// layer is needed because several compartments can share a type.
std::string CTransportModel::CompartmentLongName(int ii) const {
  const int i = _iWaterStorage[ii];
  return CStateVariable::GetStateVarLongName(_pModel->GetStateVarType(i), _pModel->GetStateVarLayer(i));
}

// The column order here must match WriteConcentrationsRow. With 3 written stores a csv line has 4
// + 2 + 3 + 4 = 13 columns, while a tb0 line has 10, since its times follow from the start time
// and interval in the header.
void CTransportModel::WriteConcentrationsHeader(std::ostream &out, int c, bool ensim, const optStruct &Options) const {
  const bool tracer = _aConstituents[c].is_tracer;
  const std::vector<int> written = WrittenCompartments();
  if (!ensim) {
    const Labels L = CsvLabels(tracer);
    out << "time[d],date,hour,influx" << L.flux << ",Channel Storage" << L.mass << ",Rivulet Storage" << L.mass;
    for (int ii : written) { out << "," << CompartmentLongName(ii) << " " << L.store; }
    out << ", Total Mass " << L.mass << ", Cum. Loading " << L.mass << ", Cum. Mass Lost " << L.mass
        << ", MB Error " << L.mass << std::endl;
    return;
  }
  const Labels L = Tb0Labels(tracer);
  WriteTb0Opening(out, Options);
  // Names are parted by spaces in tb0, so those that contain a space need quotes. The name, unit,
  // type and format lines must each list the same number of entries: three, one per written store,
  // then four.
  out << "  :ColumnName influx \"Channel storage\" \"Rivulet storage\"";
  for (int ii : written) { out << " \"" << CompartmentLongName(ii) << "\""; }
  out << " \"Total Mass\" \"Cum. Loading\" \"Cum. Mass lost\" \"MB error\"" << "\n";
  out << "  :ColumnUnits " << L.flux << " " << L.mass << " " << L.mass;
  for (size_t n = 0; n < written.size(); n++) { out << " " << L.store; }
  // The four closing columns: total, loading, lost and error.
  for (int n = 0; n < 4; n++) { out << " " << L.mass; }
  out << "\n";
  out << "  :ColumnType float float float";
  for (size_t n = 0; n < written.size(); n++) { out << " float"; }
  out << " float float float float" << "\n";
  out << "  :ColumnFormat -1 0 0";
  for (size_t n = 0; n < written.size(); n++) { out << " 0"; }
  out << " 0 0 0 0" << "\n";
  WriteTb0HeaderEnd(out);
}

// Without gauged basins the header is still written: the csv then has just its three time columns,
// and the tb0 column lines hold their keys alone.
void CTransportModel::WritePollutographHeader(std::ostream &out, int c, bool ensim, const optStruct &Options) const {
  const bool tracer = _aConstituents[c].is_tracer;
  const std::vector<int> gauged = GaugedBasins(*_pModel);
  if (!ensim) {
    const Labels L = CsvLabels(tracer);
    out << "time[d],date,hour";
    for (int p : gauged) { out << "," << BasinColumn(*_pModel->GetSubBasin(p)) << " " << L.outflow; }
    out << std::endl;
    return;
  }
  const Labels L = Tb0Labels(tracer);
  WriteTb0Opening(out, Options);
  out << "  :ColumnName";
  for (int p : gauged) { out << " " << BasinColumn(*_pModel->GetSubBasin(p)); }
  out << "\n";
  out << "  :ColumnUnits";
  for (size_t n = 0; n < gauged.size(); n++) { out << " " << L.outflow; }
  out << "\n";
  out << "  :ColumnType";
  for (size_t n = 0; n < gauged.size(); n++) { out << " float"; }
  out << "\n";
  out << "  :ColumnFormat";
  for (size_t n = 0; n < gauged.size(); n++) { out << " 0"; }
  out << "\n";
  WriteTb0HeaderEnd(out);
}

// ---- the rows -----------------------------------------------------------------------------

void CTransportModel::WriteConcentrationsRow(std::ostream &out, int c, bool ensim, const time_struct &tt) const {
  // Taken once per row, so that the terms printed at its start and end belong to the same state.
  const constituent_budget B = GetMassBudget(c);
  const char *sep = ensim ? " " : ",";
  if (!ensim) { out << tt.model_time << "," << tt.date_string << "," << DecDaysToHours(tt.julian_day) << ","; }
  // No step has been taken at time 0, so there is no flux to report. The csv shows dashes, but tb0
  // needs a number because its header declares the column as float.
  if (tt.model_time == 0.0) {
    out << (ensim ? " 0.0" : "---");
  } else {
    out << (ensim ? " " : "") << B.influx;
  }
  out << sep << B.channel << sep << B.rivulet;
  for (int ii : WrittenCompartments()) { out << sep << GetCompartmentConcentration(c, ii); }
  // Ending the row with a flush pushes it out of the stream's buffer, so a write error can show
  // when WriteRows checks the file straight afterwards.
  out << sep << B.total << sep << B.loading << sep << B.lost << sep << B.error << std::endl;
}

// The separator goes before each value, so a csv row continues from the hour and a tb0 row begins
// with a space. Concentrations of 1.5 and 0 give " 1.5 0" in tb0.
void CTransportModel::WritePollutographRow(std::ostream &out, int c, bool ensim, const time_struct &tt) const {
  if (!ensim) { out << tt.model_time << "," << tt.date_string << "," << DecDaysToHours(tt.julian_day); }
  for (int p : GaugedBasins(*_pModel)) { out << (ensim ? " " : ",") << GetOutflowConcentration(p, c); }
  out << std::endl;
}

// ---- the files -----------------------------------------------------------------------------

void CTransportModel::WriteOutputFileHeaders(const optStruct &Options) {
  for (int c = 0; c < GetNumConstituents(); c++) {
    // A reference, because the opened files must stay in the constituent's own record for the
    // later rows and for closing.
    constituent &record = _aConstituents[c];
    // A constituent named Salt gets SaltConcentrations.csv. AddConstituent refuses repeated names
    // and path separators, so two constituents never share a file. The lambda may capture by
    // reference since it runs before CreateWithHeader returns.
    CreateWithHeader(record.concentration_file, FilenamePrepare(record.name + "Concentrations.csv", Options),
                     CSV_CALLER, [&](std::ostream &s) { WriteConcentrationsHeader(s, c, false, Options); });
    CreateWithHeader(record.pollutograph_file, FilenamePrepare(record.name + "Pollutographs.csv", Options),
                     CSV_CALLER, [&](std::ostream &s) { WritePollutographHeader(s, c, false, Options); });
  }
}

// Fills the same two file members of each record as the csv version, so a run keeps its files in
// one format or the other.
void CTransportModel::WriteEnsimOutputFileHeaders(const optStruct &Options) {
  for (int c = 0; c < GetNumConstituents(); c++) {
    constituent &record = _aConstituents[c];
    CreateWithHeader(record.concentration_file, FilenamePrepare(record.name + "Concentrations.tb0", Options),
                     TB0_CALLER, [&](std::ostream &s) { WriteConcentrationsHeader(s, c, true, Options); });
    CreateWithHeader(record.pollutograph_file, FilenamePrepare(record.name + "Pollutographs.tb0", Options),
                     TB0_CALLER, [&](std::ostream &s) { WritePollutographHeader(s, c, true, Options); });
  }
}

std::string CTransportModel::WriteMinorOutput(const optStruct &Options, const time_struct &tt) {
  // A skipped row counts as success, hence the empty path.
  if (tt.model_time == 0.0 && Options.suppress_output_ICs) { return ""; }
  return WriteRows(false, tt);
}

std::string CTransportModel::WriteEnsimMinorOutput(const optStruct &, const time_struct &tt) {
  return WriteRows(true, tt);
}

// Stops at the first failure, leaving later files without a row for this step. If the
// concentrations file of constituent 1 fails, constituent 0 has both its rows and the pollutograph
// of constituent 1 has none.
std::string CTransportModel::WriteRows(bool ensim, const time_struct &tt) {
  for (int c = 0; c < GetNumConstituents(); c++) {
    constituent &record = _aConstituents[c];
    WriteConcentrationsRow(record.concentration_file.Stream(), c, ensim, tt);
    if (record.concentration_file.Failed()) { return record.concentration_file.Path(); }
    WritePollutographRow(record.pollutograph_file.Stream(), c, ensim, tt);
    if (record.pollutograph_file.Failed()) { return record.pollutograph_file.Path(); }
  }
  return "";
}

// Unlike WriteRows, this carries on after a failure so that each file gets its closing call; only
// the first failed path is kept.
std::string CTransportModel::CloseOutputFiles() {
  std::string failed;
  for (constituent &record : _aConstituents) {
    // Pointers, since a braced list would otherwise copy the file objects and the originals would
    // stay open.
    for (OutputFile *file : {&record.concentration_file, &record.pollutograph_file}) {
      // Read before closing, which would change the answer. A file that was never opened is
      // thereby not reported as a failure.
      const bool was_open = file->IsOpen();
      // Close() has to come first in the condition: with failed.empty() ahead of it, the files
      // after a first failure would not be closed.
      if (!file->Close() && was_open && failed.empty()) { failed = file->Path(); }
    }
  }
  return failed;
}
