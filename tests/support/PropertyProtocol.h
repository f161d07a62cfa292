// Completes property classes the way the class-properties reader does:
// start values, marking of the required parameters in the template, keyed
// writes of the file's values, then completion of every class.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/Constants.h"

template <class Record>
struct ClassProtocol {
  std::function<void(Record &, bool)> initialize;                          // start values
  std::function<double(const Record &, const std::string &)> get;          // keyed read
  std::function<void(Record &, const std::string &, double)> set;          // keyed write
};

// The file's parameter values of one class (or of "[DEFAULT]"), by key.
using KeyedValues = std::vector<std::pair<std::string, double>>;

// Marks the required keys in a template: a not-needed marker with an
// automatic value becomes PARAM_AUTO, one without becomes PARAM_UNSPECIFIED.
template <class Record>
void MarkRequired(const ClassProtocol<Record> &p, Record &templ, const std::vector<std::string> &required) {
  for (const std::string &key : required) {
    const double v = p.get(templ, key);
    if (v == PARAM_NOT_NEEDED_AUTO) { p.set(templ, key, PARAM_AUTO); }
    else if (v == PARAM_NOT_NEEDED) { p.set(templ, key, PARAM_UNSPECIFIED); }
  }
}

// Builds the template and one parsed record per class; the caller then
// completes each class from (parsed, template).
template <class Record>
struct ProtocolRecords {
  Record templ;
  std::vector<Record> parsed;
};

template <class Record>
ProtocolRecords<Record> PrepareRecords(const ClassProtocol<Record> &p, const std::vector<std::string> &required,
                                       const KeyedValues &template_values,
                                       const std::vector<KeyedValues> &class_values) {
  ProtocolRecords<Record> r;
  p.initialize(r.templ, true);
  MarkRequired(p, r.templ, required);
  for (const auto &kv : template_values) { p.set(r.templ, kv.first, kv.second); }
  for (const KeyedValues &values : class_values) {
    Record rec;
    p.initialize(rec, false);
    for (const auto &kv : values) { p.set(rec, kv.first, kv.second); }
    r.parsed.push_back(rec);
  }
  return r;
}
