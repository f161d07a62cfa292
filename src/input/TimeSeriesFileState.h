// The working state of one time-series file reading, shared by the units of
// the .jdt reader.
#pragma once

#include <string>

#include "input/ReaderFrame.h"

class CGauge;
class CModel;
struct optStruct;

struct JDTState {
  CReaderFrame &f;
  CModel &model;
  const optStruct &Options;
  CGauge *gauge = nullptr;  // borrowed: the gauge the last ":Gauge" made
};

// The current gauge, or the stop with the message when there is none.
CGauge &CurrentGauge(const JDTState &st, const char *message);

// The block commands acting on several gauges, and the series that belong to no gauge.
bool DispatchGaugeBlockCommand(const std::string &word, JDTState &st);
bool DispatchObservationCommand(const std::string &word, JDTState &st);
std::vector<std::string> GaugeBlockCommandNames();
std::vector<std::string> ObservationCommandNames();
