// A user-defined output. Until the output subsystem is built it holds nothing.
#pragma once

struct optStruct;

class CCustomOutput {
 public:
  void InitializeCustomOutput(const optStruct &) {}
  void CloseFiles() {}
};
