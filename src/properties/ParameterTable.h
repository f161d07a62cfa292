// One table per parameter record maps each key to its field and start kind;
// start values and keyed reads and writes all go through it.
#pragma once

#include <string>

#include "properties/ParameterMarkers.h"

enum param_kind {
  PARAM_KIND_FIXED,       // a fixed start value in every record
  PARAM_KIND_COMPUTABLE,  // has an automatic value in completion
  PARAM_KIND_SPECIFIED    // must come from the file or the template
};

template <class Record>
struct ParamField {
  const char *key;
  double Record::*field;
  param_kind kind;
  double fixed_value;  // used when kind is PARAM_KIND_FIXED
};

template <class Record, size_t N>
const ParamField<Record> *FindParamField(const ParamField<Record> (&table)[N], const std::string &upper_key) {
  for (const ParamField<Record> &f : table) {
    if (upper_key == f.key) { return &f; }
  }
  return nullptr;
}

// Writes the start value of every field of the table: fixed values, or the
// markers the auto/default protocol gives templates and parsed records.
template <class Record, size_t N>
void InitializeParamFields(const ParamField<Record> (&table)[N], Record &rec, bool is_template) {
  for (const ParamField<Record> &f : table) {
    switch (f.kind) {
      case PARAM_KIND_FIXED: rec.*(f.field) = f.fixed_value; break;
      case PARAM_KIND_COMPUTABLE: rec.*(f.field) = DefaultParameterValue(is_template, true); break;
      case PARAM_KIND_SPECIFIED: rec.*(f.field) = DefaultParameterValue(is_template, false); break;
    }
  }
}
