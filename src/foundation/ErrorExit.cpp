#include "foundation/ErrorExit.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/Parser.h"
#include "foundation/StateVariables.h"
#include "model/Model.h"

namespace {
// Counted as they are written, so the check after reading sees exactly what
// this run recorded, whichever directory the errors file is in.
int g_recorded_errors = 0;
int g_recorded_warnings = 0;

ScopedReaderContext *g_reader_context = nullptr;  // innermost; null outside the readers

const char *TypeText(exitcode code) {
  switch (code) {
    case EXIT_BAD_INPUT: return "Error Type: Bad input data";
    case EXIT_RUNTIME_FAULT: return "Error Type: Runtime Error";
    case EXIT_FILE_OPEN_FAILED: return "Error Type: File opening error";
    case EXIT_STUB_CALLED: return "Error Type: Stub function called";
    case EXIT_NO_MEMORY: return "Error Type: Out of memory";
    case EXIT_FINISHED: return "===============================================";
    default: return "Error Type: Unknown";
  }
}

// A failed allocation is named by the operation that asked for memory; the
// errors file must say what failed too, not only the console's type line.
std::string WithCause(const std::string &message, exitcode code) {
  const std::string cause = "Out of memory";
  if (code != EXIT_NO_MEMORY || message.find(cause) != std::string::npos) { return message; }
  return message + ": " + cause;
}

[[noreturn]] void EndProcess(const std::string &statement, exitcode code, const std::string &lost) {
  std::cout << "\n\n";
  std::cout << "===============Exiting Gracefully==============" << "\n";
  std::cout << "Exiting Gracefully: " << statement << "\n";
  if (!lost.empty()) { std::cout << "Unrecorded message: " << lost << "\n"; }
  std::cout << TypeText(code) << "\n";
  std::cout << "===============================================" << std::endl;

  // The message is out; a place an object of the model keeps goes with the model.
  g_reader_context = nullptr;
  // Null the pointer first: a destructor that reports an error must not delete twice.
  CModel *model = pModel;
  pModel = nullptr;
  delete model;

  CStateVariable::Destroy();

#ifdef JENDO_FUZZ
  throw JendoFuzzExit{code};
#endif
  if (Options.end_pause) {
    std::cout << "Press the ENTER key to continue" << std::endl;
    std::cin.get();
  }
  std::exit(code == EXIT_FINISHED ? 0 : 1);
}
}  // namespace

ScopedReaderContext::ScopedReaderContext(const CParser &parser)
    : _parser(&parser), _place(nullptr), _outer(g_reader_context) {
  g_reader_context = this;
}

ScopedReaderContext::ScopedReaderContext(const InputPlace *place)
    : _parser(nullptr), _place(place), _outer(g_reader_context) {
  g_reader_context = this;
}

ScopedReaderContext::~ScopedReaderContext() { g_reader_context = _outer; }

InputPlace ScopedReaderContext::Here() {
  const ScopedReaderContext *c = g_reader_context;
  if (c == nullptr) { return InputPlace{}; }
  if (c->_parser == nullptr) { return *c->_place; }
  return InputPlace{c->_parser->GetFilename(), c->_parser->GetLineNumber(), c->_atEnd};
}

namespace {
// The names of the files read, each kept once; the last asked for first.
const std::string *SharedFileName(const std::string &file) {
  static std::set<std::string> *names = new std::set<std::string>;  // never destroyed: its users may outlive it
  static const std::string *last = nullptr;
  if (last == nullptr || *last != file) { last = &*names->insert(file).first; }
  return last;
}
}  // namespace

SharedInputPlace ScopedReaderContext::HereShared() {
  const ScopedReaderContext *c = g_reader_context;
  if (c == nullptr) { return SharedInputPlace{}; }
  if (c->_parser == nullptr) {
    const InputPlace &p = *c->_place;
    return SharedInputPlace{p.file.empty() ? nullptr : SharedFileName(p.file), p.line, p.at_end};
  }
  return SharedInputPlace{SharedFileName(c->_parser->GetFilename()), c->_parser->GetLineNumber(), c->_atEnd};
}

void ScopedReaderContext::MarkCommand() {
  if (_parser != nullptr) { _commandLine = _parser->GetLineNumber(); }
}

InputPlace ScopedReaderContext::CommandPlace() {
  const ScopedReaderContext *c = g_reader_context;
  if (c == nullptr || c->_parser == nullptr || c->_atEnd || c->_commandLine == 0) { return Here(); }
  return InputPlace{c->_parser->GetFilename(), c->_commandLine, false};
}

std::string ScopedReaderContext::PlaceText(const InputPlace &place) {
  if (place.file.empty()) { return ""; }
  const std::string where = place.at_end ? "end of file" : "line " + std::to_string(place.line);
  return " (file " + place.file + ", " + where + ")";
}

std::string ScopedReaderContext::CurrentPlace() { return PlaceText(Here()); }

void ExitGracefully(const std::string &message, exitcode code) {
  // The normal end and the errors file's own failure are no reader's doing.
  const bool placed = code != EXIT_FINISHED && code != EXIT_UNCLASSIFIED;
  const std::string statement = placed ? WithCause(message, code) + ScopedReaderContext::CurrentPlace() : message;
  if (code != EXIT_UNCLASSIFIED) {
    const std::string path = Options.output_dir + ERRORS_FILE_NAME;
    std::ofstream errors(path, std::ios::app);
    if (!errors.is_open()) {
      EndProcess("Unable to open errors file (" + path + ")", EXIT_UNCLASSIFIED, statement);
    }
    if (code == EXIT_FINISHED) {
      errors << "SIMULATION COMPLETE :)" << std::endl;
    } else {
      errors << "ERROR : " << statement << std::endl;
      g_recorded_errors++;
    }
  }
  if (code == EXIT_BAD_INPUT_NOTED) { return; }
  EndProcess(statement, code, "");
}

void WriteWarning(const std::string &message, bool to_screen) {
  if (g_suppress_warnings) { return; }
  const std::string warn = message + ScopedReaderContext::CurrentPlace();
  g_recorded_warnings++;
  std::ofstream warnings(g_output_directory + ERRORS_FILE_NAME, std::ios::app);
  if (to_screen) { std::cout << "WARNING!: " << warn << std::endl; }
  if (warnings.is_open()) { warnings << "WARNING : " << warn << std::endl; }
}

void CheckForErrorWarnings() {
  if (g_recorded_warnings > 0) {
    const std::string stars(55, '*');
    std::cout << stars << "\n\n";
    std::cout << "WARNING: Warnings have been issued while parsing data. " << "\n";
    std::cout << "         See Jendo_errors.txt for details              " << "\n\n";
    std::cout << stars << "\n" << std::endl;
  }
  if (g_recorded_errors > 0) {
    ExitGracefully("Errors found in input data. See Jendo_errors.txt for details", EXIT_BAD_INPUT);
  }
}

int GetNumRecordedErrors() { return g_recorded_errors; }
int GetNumRecordedWarnings() { return g_recorded_warnings; }

void ResetRecordedMessages() {
  g_recorded_errors = 0;
  g_recorded_warnings = 0;
}
