// A user-defined output. Until the output subsystem is built it holds nothing.
#pragma once

struct optStruct;
struct time_struct;

class CCustomOutput {
 public:
  void InitializeCustomOutput(const optStruct &) {}
  void WriteFileHeader(const optStruct &) {}
  void WriteCustomOutput(const time_struct &, const optStruct &) {}
  void CloseFiles() {}
};
