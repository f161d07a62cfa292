// A model as the main model file leaves it, for the tests of the other four
// readers: the options at the main model file's start values (silent, no
// routing), an empty model with soil layers, and input files written into
// the per-test output directory.
#pragma once

#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "input/ParseInput.h"
#include "model/Model.h"
#include "support/TestEnvironment.h"

// A message without the place the reader context appends to it:
// " (file X, line N)" or " (file X, end of file)". (No std::regex: GCC 12
// warns inside it under the sanitizers.)
inline std::string WithoutPlace(const std::string &message) {
  const size_t at = message.rfind(" (file ");
  if (at == std::string::npos || message.empty() || message.back() != ')') { return message; }
  const size_t comma = message.rfind(", ");
  if (comma == std::string::npos || comma < at) { return message; }
  const std::string where = message.substr(comma + 2, message.size() - comma - 3);
  bool is_line = where.size() > 5 && where.compare(0, 5, "line ") == 0;
  for (size_t i = 5; is_line && i < where.size(); i++) { is_line = where[i] >= '0' && where[i] <= '9'; }
  return (is_line || where == "end of file") ? message.substr(0, at) : message;
}

// A fixture file of tests/fixtures, by its path below that folder.
inline std::string FixturePath(const std::string &name) { return std::string(JENDO_FIXTURES) + "/" + name; }
inline std::string FixtureText(const std::string &name) { return ReadTextFile(FixturePath(name)); }

// The text with its first occurrence of what replaced by with; a test that
// names text the fixture lacks fails.
inline std::string Replaced(std::string text, const std::string &what, const std::string &with) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << "the text holds no \"" << what << "\"";
  if (at != std::string::npos) { text.replace(at, what.size(), with); }
  return text;
}

class ReaderModel {
 public:
  explicit ReaderModel(int soil_layers = 1) {
    SetOptionStartValues(::Options);
    ::Options.silent_mode = true;
    ::Options.noisy_mode = false;
    ::Options.routing = ROUTE_NONE;
    model = new CModel(SOIL_MULTILAYER, soil_layers, ::Options);
    ::pModel = model;
  }
  ~ReaderModel() {
    if (::pModel == model) {
      ::pModel = nullptr;
      delete model;
    }
  }
  ReaderModel(const ReaderModel &) = delete;
  ReaderModel &operator=(const ReaderModel &) = delete;

  // Writes the file under the output directory; gives its path.
  std::string File(const std::string &name, const std::string &text) const {
    const std::string path = dir.Path() + name;
    WriteTextFile(path, text);
    return path;
  }

  std::vector<std::string> Lines(const std::string &prefix) const {
    std::vector<std::string> found;
    for (const std::string &line : ReadLines(dir.ErrorsFilePath())) {
      if (line.compare(0, prefix.size(), prefix) == 0) { found.push_back(WithoutPlace(line.substr(prefix.size()))); }
    }
    return found;
  }
  // Recorded errors and warnings, without the place each names.
  std::vector<std::string> Errors() const { return Lines("ERROR : "); }
  // The last recorded error with the lines that continue it (a message may
  // hold line breaks), place included; empty when there is none.
  std::string LastErrorWithPlace() const {
    const std::string text = ReadTextFile(dir.ErrorsFilePath());
    const size_t at = text.rfind("ERROR : ");
    if (at == std::string::npos) { return ""; }
    std::string message = text.substr(at + 8);
    while (!message.empty() && message.back() == '\n') { message.pop_back(); }
    return message;
  }
  std::string LastError() const { return WithoutPlace(LastErrorWithPlace()); }
  std::vector<std::string> Warnings() const { return Lines("WARNING : "); }

  ScopedOutputDir dir;  // first: the error exit writes into it
  CModel *model = nullptr;
};

// A stopping error: the statement ends the process with status 1 and the
// last recorded error is the message, line breaks included.
#define EXPECT_READER_STOPS(reader, statement, message)               \
  do {                                                               \
    EXPECT_EXIT(statement, ::testing::ExitedWithCode(1), "");        \
    EXPECT_EQ((reader).LastError(), std::string(message));           \
  } while (0)
