// Diagnostics.csv: every metric of every observation against its modelled
// companion, one row per observation, written at the end of the run.
#include <memory>
#include <string>

#include "forcing/TimeSeries.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "output/CsvField.h"
#include "output/Diagnostic.h"
#include "output/OutputDirectory.h"
#include "output/OutputFile.h"

void CModel::RunDiagnostics(const optStruct &Options) {
  if (_aObservations.empty() || _aDiagnostics.empty()) { return; }
  ExitGracefullyIf(_aModelledSeries.size() != _aObservations.size(),
                   "CModel::RunDiagnostics: the observations have not been initialised", EXIT_RUNTIME_FAULT);
  const std::string path = FilenamePrepare("Diagnostics.csv", Options);
  OutputFile file;
  if (!file.Create(path)) { StopForUnopenedFile("CModel::WriteOutputFileHeaders", path); }
  std::ostream &out = file.Stream();

  out << "observed data series,filename,";
  for (const std::unique_ptr<CDiagnostic> &pDiag : _aDiagnostics) { out << pDiag->GetName() << ","; }
  out << std::endl;
  for (size_t i = 0; i < _aObservations.size(); i++) {
    const CTimeSeriesABC &obs = *_aObservations[i];
    // A file name may hold a comma or a quote: one cell all the same.
    out << CsvField(obs.GetName()) << "," << CsvField(obs.GetSourceFile()) << ",";
    for (const std::unique_ptr<CDiagnostic> &pDiag : _aDiagnostics) {
      out << pDiag->CalculateDiagnostic(_aModelledSeries[i].get(), &obs, _aObservationWeights[i].get(), Options)
          << ",";
    }
    out << std::endl;
  }
  if (!file.Close()) { StopForFailedWrite("CModel::RunDiagnostics", path); }
}
