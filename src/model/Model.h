// The model container. Until the model core is built this holds only the
// operations the driver calls, each doing nothing.
#pragma once

#include <string>

struct optStruct;
struct time_struct;

class CModel {
 public:
  CModel() = default;
  ~CModel() = default;
  CModel(const CModel &) = delete;
  CModel &operator=(const CModel &) = delete;

  void Initialize(const optStruct &) {}
  void SummarizeToScreen(const optStruct &) const {}
  void RecalculateHRUDerivedParams(const optStruct &, const time_struct &) {}
  void UpdateHRUForcingFunctions(const optStruct &, const time_struct &) {}
  void UpdateDiagnostics(const optStruct &, const time_struct &) {}
  void UpdateTransientParams(const optStruct &, const time_struct &) {}
  void IncrementCumulInput(const optStruct &, const time_struct &) {}
  void IncrementCumOutflow(const optStruct &) {}
  void WriteMinorOutput(const optStruct &, const time_struct &) {}
  void WriteMajorOutput(const std::string &, const optStruct &, const time_struct &, bool) const {}
  void RunDiagnostics(const optStruct &) {}
  void CloseOutputStreams() {}
};

// Advances every HRU one time step.
void MassEnergyBalance(CModel *pModel, const optStruct &Options, const time_struct &tt);
