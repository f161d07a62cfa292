// A text cell of a csv file that a standard csv reader reads back as it
// stands: quoted, with its quotes doubled, when it holds a comma, a quote
// or a line end.
#pragma once

#include <string>

inline std::string CsvField(const std::string &text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) { return text; }
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') { quoted += '"'; }
    quoted += c;
  }
  return quoted + "\"";
}
