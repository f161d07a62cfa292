// The model's output operations. Until the output subsystem is built they
// write nothing; the driver and initialisation already call them in place.
#include "model/Model.h"
#include "output/CustomOutput.h"

void CModel::WriteOutputFileHeaders(const optStruct &Options) {
  for (const std::unique_ptr<CCustomOutput> &pCO : _aCustomOutputs) { pCO->WriteFileHeader(Options); }
}

void CModel::WriteMinorOutput(const optStruct &Options, const time_struct &tt) {
  for (const std::unique_ptr<CCustomOutput> &pCO : _aCustomOutputs) { pCO->WriteCustomOutput(tt, Options); }
}

void CModel::WriteMajorOutput(const std::string &, const optStruct &, const time_struct &, bool) const {}

void CModel::CloseOutputStreams() {
  for (const std::unique_ptr<CCustomOutput> &pCO : _aCustomOutputs) { pCO->CloseFiles(); }
}

void CModel::SummarizeToScreen(const optStruct &) const {}
