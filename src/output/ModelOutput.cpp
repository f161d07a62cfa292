// The model's three output passes: the header pass at initialisation, the
// row pass at model time 0 and after every step, and the closing. Each file
// kind writes its own header and rows; this unit decides which files exist,
// when they get rows, and that every write went through.
#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/HRUGroup.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "output/DebugFile.h"
#include "output/EnergyStorageFile.h"
#include "output/ExhaustiveMassBalanceFile.h"
#include "output/ForcingFunctionsFile.h"
#include "output/HRUStorageFile.h"
#include "output/HydrographsFile.h"
#include "output/MassBalanceFile.h"
#include "output/ModelStateFile.h"
#include "output/OutputDirectory.h"
#include "output/OutputState.h"
#include "output/OutputTiming.h"
#include "output/ReservoirStagesFile.h"
#include "output/WatershedAverages.h"
#include "output/WatershedStorageFile.h"
#include "transport/TransportModel.h"

namespace {
// These names go into the messages of a failed open or write, to tell the header pass from the row
// pass.
const char *const HEADERS_CALLER = "CModel::WriteOutputFileHeaders";
const char *const ROWS_CALLER = "CModel::WriteMinorOutput";

// A file whose header is written and that is closed again until its next row.
template <class WriteHeader>
void CreateWithHeader(OutputFile &file, const std::string &path, WriteHeader write_header) {
  if (!file.Create(path)) { StopForUnopenedFile(HEADERS_CALLER, path); }
  write_header(file.Stream());
  // The header's writes are not tested on their own: the result of the close stands for them as
  // well.
  if (!file.Close()) { StopForFailedWrite(HEADERS_CALLER, path); }
}

// A long-lived file: created, given its header, left open for its rows.
template <class WriteHeader>
void OpenWithHeader(OutputFile &file, const std::string &path, WriteHeader write_header) {
  if (!file.Create(path)) { StopForUnopenedFile(HEADERS_CALLER, path); }
  write_header(file.Stream());
  // The file stays open, so the stream's state is tested here instead of the result of a close.
  if (file.Failed()) { StopForFailedWrite(HEADERS_CALLER, path); }
}
}  // namespace

// Starts from a fresh output state, then makes the column plans before any header, because headers
// and later rows both read them. Must run before WriteMinorOutput, which stops the run when there
// is no output state.
void CModel::WriteOutputFileHeaders(const optStruct &Options) {
  _pOutput = std::make_unique<ModelOutputState>();
  ModelOutputState &out = *_pOutput;
  out.storage_stores = WatershedStorageStores(*this);
  out.energy_stores = EnergyStores(*this);
  out.hydrograph_columns = PlanHydrographColumns(*this);
  out.reservoir_basins = ReservoirStageBasins(*this);
  out.balance_columns = BalanceColumns(*this);
  // The groups are built from the balance columns, so this has to follow BalanceColumns.
  out.store_groups = PlanStoreBalanceGroups(*this, out.balance_columns);
  // One amount per balance column; the row pass refills this vector at each output step that
  // writes a balance file.
  out.balance.assign(out.balance_columns.size(), 0.0);

  if (Options.output_format == OUTPUT_STANDARD) {
    const std::string storage_path = FilenamePrepare("WatershedStorage.csv", Options);
    if (!out.storage.Create(storage_path)) {
      ExitGracefully(std::string(HEADERS_CALLER) + ": unable to open output file " + storage_path + " for writing.",
                     EXIT_FILE_OPEN_FAILED);
    }
    WriteWatershedStorageHeader(out.storage.Stream(), *this, out.storage_stores);
    if (out.storage.Failed()) { StopForFailedWrite(HEADERS_CALLER, storage_path); }
    OpenWithHeader(out.hydrographs, FilenamePrepare("Hydrographs.csv", Options),
                   [&](std::ostream &s) { WriteHydrographsHeader(s, *this, out.hydrograph_columns); });
  } else if (Options.output_format == OUTPUT_ENSIM) {
    WriteEnsimStandardHeaders(Options);
  }

  if (Options.write_energy_storage) {
    // The path is kept because the file is closed after its header and each row reopens it by this
    // path.
    out.energy_path = FilenamePrepare("WatershedEnergyStorage.csv", Options);
    // The single row_file serves all the files that are reopened for each row. That works because
    // each use closes it before the next one begins.
    CreateWithHeader(out.row_file, out.energy_path,
                     [&](std::ostream &s) { WriteEnergyStorageHeader(s, *this, out.energy_stores); });
  }
  if (Options.write_reservoir_stages) {
    out.reservoir_path = FilenamePrepare("ReservoirStages.csv", Options);
    CreateWithHeader(out.row_file, out.reservoir_path,
                     [&](std::ostream &s) { WriteReservoirStagesHeader(s, *this, out.reservoir_basins); });
  }
  if (Options.write_mass_balance) {
    out.mass_balance_path = FilenamePrepare("WatershedMassEnergyBalance.csv", Options);
    CreateWithHeader(out.row_file, out.mass_balance_path,
                     [&](std::ostream &s) { WriteMassBalanceHeader(s, *this, out.balance_columns); });
  }
  if (Options.write_exhaustive_mass_balance) {
    out.exhaustive_path = FilenamePrepare("ExhaustiveMassBalance.csv", Options);
    CreateWithHeader(out.row_file, out.exhaustive_path, [&](std::ostream &s) {
      WriteExhaustiveMassBalanceHeader(s, *this, out.balance_columns, out.store_groups);
    });
  }
  if (Options.write_forcing_functions) {
    // Unlike the files around it, this one has its own stream, which stays open until
    // CloseOutputStreams.
    OpenWithHeader(out.forcings, FilenamePrepare("ForcingFunctions.csv", Options),
                   [](std::ostream &s) { WriteForcingFunctionsHeader(s); });
  }
  if (_pOutputGroup != nullptr) {
    for (int n = 0; n < _pOutputGroup->GetNumHRUs(); n++) {
      const std::string path = FilenamePrepare(HRUStorageFileName(*_pOutputGroup->GetHRU(n)), Options);
      // Paths are stored in group order: entry n belongs to HRU n of the output group, and the row
      // pass relies on that pairing.
      out.HRU_storage_paths.push_back(path);
      CreateWithHeader(out.row_file, path,
                       [&](std::ostream &s) { WriteHRUStorageHeader(s, *this, out.storage_stores); });
    }
  }
  for (const std::unique_ptr<CCustomOutput> &pCO : _aCustomOutputs) { pCO->WriteFileHeader(Options); }
  if (Options.output_format == OUTPUT_STANDARD) {
    _pTransportModel->WriteOutputFileHeaders(Options);
  } else if (Options.output_format == OUTPUT_ENSIM) {
    _pTransportModel->WriteEnsimOutputFileHeaders(Options);
  }
  if (Options.debug_mode) {
    out.debug_path = DEBUG_FILE_NAME;
    CreateWithHeader(out.row_file, out.debug_path, [](std::ostream &s) { WriteDebugHeader(s); });
  }
}

namespace {
// A run that cannot write its outputs ends as the stop file ends it, with
// the model state saved, and then reports the file that failed first: a
// state that cannot be saved as well (a full disk) is only warned about.
void StopAfterFailedWrite(CModel &model, ModelOutputState &out, const optStruct &Options, const time_struct &tt,
                        const std::string &path, bool opened) {
  // Set before anything else, because CloseOutputStreams below would otherwise stop the run itself
  // over a file that fails to close, and the file that failed first would not be the one reported.
  out.stopping = true;
  // Passing final as true also writes parameters.csv when the options ask for it. The call returns
  // its failure instead of stopping, so the first failure can still be reported below.
  const MajorOutputResult saved = WriteMajorOutputFiles(model, "solution", Options, tt, true);
  if (saved.result != SaveResult::SAVED) {
    const char *const caller = "CModel::WriteMajorOutput";
    WriteWarning(saved.result == SaveResult::NOT_OPENED ? UnopenedFileMessage(caller, saved.path)
                                                        : FailedWriteMessage(caller, saved.path),
                 true);
  }
  model.CloseOutputStreams();
  // The flag selects the message: true when the file was open and a write failed, false when it
  // could not be opened.
  if (opened) {
    StopForFailedWrite(ROWS_CALLER, path);
  } else {
    StopForUnopenedFile(ROWS_CALLER, path);
  }
}
}  // namespace

// Writes what is due at the current model time: table rows at output steps, then custom outputs,
// then at most one state dump. The header pass must have run, since the plans, paths and open
// streams used here come from it.
void CModel::WriteMinorOutput(const optStruct &Options, const time_struct &tt) {
  ExitGracefullyIf(_pOutput == nullptr,
                   "CModel::WriteMinorOutput: no output files are open; the model must be initialized first",
                   EXIT_RUNTIME_FAULT);
  ModelOutputState &out = *_pOutput;
  const double t = tt.model_time;
  // This leaves before custom outputs and state dumps too, so nothing at all is written at time 0
  // when initial conditions are suppressed.
  if (t == 0.0 && Options.suppress_output_ICs) { return; }

  // Each file is checked right after its row: the first failure ends the run.
  auto check = [&](OutputFile &file) {
    // For the files that stay open. They are not closed between rows, so a failure has to be read
    // from the stream's state.
    if (file.Failed()) { StopAfterFailedWrite(*this, out, Options, tt, file.Path(), true); }
  };
  // For the files that are reopened: append, write one row, close. A failed append is reported as
  // an unopened file, a failed close as a failed write.
  auto append_row = [&](const std::string &path, auto write_row) {
    if (!out.row_file.Append(path)) { StopAfterFailedWrite(*this, out, Options, tt, path, false); }
    write_row(out.row_file.Stream());
    if (!out.row_file.Close()) { StopAfterFailedWrite(*this, out, Options, tt, path, true); }
  };

  // The output interval governs only the files in this block; custom outputs and state dumps below
  // are visited on each call that gets past the checks above.
  if (IsOutputStep(t, Options)) {
    const std::string hour = DecDaysToHours(tt.julian_day);
    // Prints the date as progress once a month, at the first step of day 1. With a step of 0.25 d
    // the day fractions are 0, 0.25, 0.5 and 0.75, and only 0 is below the step.
    if (!Options.silent_mode && tt.day_of_month == 1 && tt.julian_day - std::floor(tt.julian_day) < Options.timestep) {
      std::cout << tt.date_string << std::endl;
    }
    // One pass over the HRUs gathers the watershed averages the files write.
    const bool storage = Options.output_format == OUTPUT_STANDARD || Options.output_format == OUTPUT_ENSIM;
    // The energy storage row needs the average temperature, so it asks for the forcings even when
    // the forcing file is off.
    const bool forcings = Options.write_forcing_functions || Options.write_energy_storage;
    // Reservoir stages are included because their row shows the average precipitation.
    if (storage || forcings || Options.write_reservoir_stages) {
      // An empty store list is passed when no storage row will be written, so no stores are asked
      // for that nobody reads.
      GatherWatershedAverages(*this, storage ? out.storage_stores : std::vector<int>(), forcings, out.averages);
    }
    if (Options.output_format == OUTPUT_STANDARD) {
      WriteWatershedStorageRow(out.storage.Stream(), *this, out.storage_stores, out.averages, tt, hour);
      check(out.storage);
      const double precip = out.averages.precip;
      WriteHydrographsRow(out.hydrographs.Stream(), *this, out.hydrograph_columns, tt, hour, precip, Options);
      check(out.hydrographs);
    } else if (Options.output_format == OUTPUT_ENSIM) {
      // The rows are written inside this call, which returns no result here, so both streams are
      // tested afterwards.
      WriteEnsimMinorOutput(Options, tt);
      check(out.storage);
      check(out.hydrographs);
    }
    if (Options.write_mass_balance || Options.write_exhaustive_mass_balance) {
      // Computed once, ahead of both balance files, which then show the same amounts.
      WatershedBalanceAmounts(*this, out.balance);
    }
    if (Options.write_mass_balance) {
      append_row(out.mass_balance_path, [&](std::ostream &s) { WriteMassBalanceRow(s, out.balance, tt, hour); });
    }
    if (Options.write_reservoir_stages) {
      append_row(out.reservoir_path,
                 [&](std::ostream &s) {
                   WriteReservoirStagesRow(s, *this, out.reservoir_basins, tt, hour, out.averages.precip);
                 });
    }
    if (Options.write_energy_storage) {
      append_row(out.energy_path,
                 [&](std::ostream &s) {
                   WriteEnergyStorageRow(s, *this, out.energy_stores, tt, hour, out.averages.forcings.temp_ave);
                 });
    }
    if (Options.write_exhaustive_mass_balance) {
      append_row(out.exhaustive_path, [&](std::ostream &s) {
        WriteExhaustiveMassBalanceRow(s, *this, out.store_groups, out.balance, tt, hour);
      });
    }
    if (Options.write_forcing_functions) {
      WriteForcingFunctionsRow(out.forcings.Stream(), out.averages.forcings, tt, hour);
      check(out.forcings);
    }
    // The transport model hands back the path of a file that failed; an empty string means that
    // its rows went through.
    std::string transport_failed;
    if (Options.output_format == OUTPUT_STANDARD) {
      transport_failed = _pTransportModel->WriteMinorOutput(Options, tt);
    } else if (Options.output_format == OUTPUT_ENSIM) {
      transport_failed = _pTransportModel->WriteEnsimMinorOutput(Options, tt);
    }
    if (!transport_failed.empty()) { StopAfterFailedWrite(*this, out, Options, tt, transport_failed, true); }
    if (Options.debug_mode) {
      append_row(out.debug_path, [&](std::ostream &s) { WriteDebugRow(s, tt, hour); });
    }
    if (_pOutputGroup != nullptr) {
      for (int n = 0; n < _pOutputGroup->GetNumHRUs(); n++) {
        const CHydroUnit &HRU = *_pOutputGroup->GetHRU(n);
        // Index n picks the path stored for this HRU by the header pass, so the group's members
        // and their order must not change in between.
        append_row(out.HRU_storage_paths[n],
                   [&](std::ostream &s) { WriteHRUStorageRow(s, HRU, out.storage_stores, tt, hour); });
      }
    }
  }

  for (const std::unique_ptr<CCustomOutput> &pCO : _aCustomOutputs) {
    pCO->WriteCustomOutput(tt, Options);
    // Tested after each custom output, so a failure ends the run before the next one writes.
    if (pCO->WriteFailed()) { StopAfterFailedWrite(*this, out, Options, tt, pCO->GetFileName(), true); }
  }

  // Half a step of tolerance keeps roundoff in the model time from delaying a dump: with a step of
  // 1 d and an output time of 10, t = 9.9999 passes since it exceeds 9.5. One listed time is used
  // up per call, so two times within the same step are dumped on successive calls.
  if (_nextOutputTime < static_cast<int>(_aOutputTimes.size()) &&
      t > _aOutputTimes[_nextOutputTime] - 0.5 * Options.timestep) {
    _nextOutputTime++;
    // A dump never writes parameters.csv; one that fails ends the run as a
    // failed row does, with the state saved as "solution" first.
    const std::string path = FilenamePrepare(StateDumpName(tt, out.last_dump_date) + ".jdc", Options);
    // Updated only after the name is formed, because StateDumpName is given the date of the
    // previous dump.
    out.last_dump_date = tt.date_string;
    const SaveResult saved = SaveModelStateFile(path, *this, tt);
    if (saved != SaveResult::SAVED) {
      // NOT_WRITTEN means the file was opened but not completed; the other failure is reported as
      // an unopened file.
      StopAfterFailedWrite(*this, out, Options, tt, path, saved == SaveResult::NOT_WRITTEN);
    }
  }
}

// Closes custom outputs, then transport files, then the model's own streams, and remembers the
// first failure along the way. Closing goes on after a failure, so one bad file does not leave the
// others open.
void CModel::CloseOutputStreams() {
  std::string failed;  // the first file whose last writes or close went wrong
  for (const std::unique_ptr<CCustomOutput> &pCO : _aCustomOutputs) {
    // CloseFiles stands first in the condition so that it runs even when a failure is already
    // recorded.
    if (!pCO->CloseFiles() && failed.empty()) { failed = pCO->GetFileName(); }
  }
  const std::string transport_failed = _pTransportModel->CloseOutputFiles();
  if (failed.empty()) { failed = transport_failed; }
  // Without an output state there are no streams of the model's own to close, as when the header
  // pass never ran.
  if (_pOutput == nullptr) { return; }
  ModelOutputState &out = *_pOutput;
  for (OutputFile *file : {&out.storage, &out.hydrographs, &out.forcings, &out.row_file}) {
    // Read before the close, which changes it; a file that was not open is not counted as failed.
    const bool was_open = file->IsOpen();
    if (!file->Close() && was_open && failed.empty()) { failed = file->Path(); }
  }
  // Reported only for the run's own model and only once: the model's
  // destruction, which the error exit itself performs, closes quietly.
  if (!failed.empty() && !out.stopping && ::pModel == this) {
    // Set before stopping, because the exit destroys the model and so comes back into this method.
    out.stopping = true;
    StopForFailedWrite("CModel::CloseOutputStreams", failed);
  }
}
