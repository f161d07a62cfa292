// Completion and parameters.csv output shared by the vegetation, land-use
// and terrain classes.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "foundation/Constants.h"
#include "properties/ParameterTable.h"

// A field with a fixed start value and no automatic value: the parsed value,
// or the template's where the class gives "_DEFAULT"; "_AUTO" is refused as
// for a specified field, and where the template itself says "_DEFAULT" the
// start value stands, so no marker is left for arithmetic.
template <class Record>
void ResolveFixedField(double &val, double parsed_value, double template_value, const ParamField<Record> &f) {
  SetSpecifiedValue(val, parsed_value, template_value, false, f.key);
  if (IsParamFromTemplate(val)) {
    val = f.fixed_value;
  }
}

template <class Record, size_t N>
void ResolveFixedFields(const ParamField<Record> (&table)[N], Record &V, const Record &P, const Record &T) {
  for (const ParamField<Record> &f : table) {
    if (f.kind == PARAM_KIND_FIXED) {
      ResolveFixedField(V.*(f.field), P.*(f.field), T.*(f.field), f);
    }
  }
}

// Resolves the computable fields of one class and announces automatic values.
struct ClassCompleter {
  const char *class_word;  // "vegetation class", "land use class"
  const std::string &tag;

  // Writes auto_value where resolution asks for computation and gives true
  // then (with a warning when announce is set). A field that code reads
  // whatever the options are (read_always) never keeps a not-needed or
  // template marker: it takes the class's own value, else auto_value.
  bool Computable(double &val, double parsed_value, double template_value, const char *key, double auto_value,
                  bool announce, bool read_always) const;
};

template <class Record>
struct OutputColumn {
  const char *header;
  double Record::*field;
};

// The header line and one line per class of a parameters.csv block; every
// name and value is followed by a comma.
template <class Class, class Record, size_t N>
void WriteClassBlock(std::ostream &OUT, const OutputColumn<Record> (&columns)[N], Class *const *classes,
                     int count, const Record *(Class::*record)() const) {
  OUT << "CLASS,";
  for (const OutputColumn<Record> &col : columns) {
    OUT << col.header << ",";
  }
  OUT << "\n";
  for (int c = 0; c < count; c++) {
    OUT << classes[c]->GetTag() << ",";
    for (const OutputColumn<Record> &col : columns) {
      OUT << (classes[c]->*record)()->*(col.field) << ",";
    }
    OUT << "\n";
  }
}
