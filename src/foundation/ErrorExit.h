// The one error exit, the warning writer and the check after reading.
// Nothing is thrown: a fault is reported here with a message and a code.
#pragma once

#include <string>

enum exitcode : int {
  EXIT_BAD_INPUT = 0,        // stop: input or set-up makes going on pointless
  EXIT_BAD_INPUT_NOTED = 1,  // recorded; reading goes on
  EXIT_RUNTIME_FAULT = 2,
  EXIT_FILE_OPEN_FAILED = 3,
  EXIT_UNCLASSIFIED = 4,     // only the error exit itself uses it
  EXIT_STUB_CALLED = 5,
  EXIT_NO_MEMORY = 6,
  EXIT_FINISHED = 7          // a normal end
};

const std::string ERRORS_FILE_NAME = "Jendo_errors.txt";

class CParser;

// While a reader reads, every message of the error exit and the warning
// writer ends with the place being read, " (file model.jdi, line 42)", so
// that messages raised deep inside constructors name it too. A reader sets
// one for its parser; contexts nest (a continuation file's reader sets its
// own, and the outer one is back when it ends).
class ScopedReaderContext {
 public:
  explicit ScopedReaderContext(const CParser &parser);
  ~ScopedReaderContext();
  ScopedReaderContext(const ScopedReaderContext &) = delete;
  ScopedReaderContext &operator=(const ScopedReaderContext &) = delete;

  // The lines are read: later messages name the file's end, not its last line.
  void SetAtEndOfFile() { _atEnd = true; }

  // " (file name, line n)", " (file name, end of file)", or empty outside any reader.
  static std::string CurrentPlace();

 private:
  const CParser *_parser;  // borrowed; outlives the context
  ScopedReaderContext *_outer;
  bool _atEnd = false;
};

#ifdef JENDO_FUZZ
// Fuzz builds only: the error exit throws this instead of ending the process,
// so that one process can read many inputs. The product never throws.
struct JendoFuzzExit {
  exitcode code;
};
#endif

// Records the message and, unless the code is EXIT_BAD_INPUT_NOTED, ends the
// process: status 0 for EXIT_FINISHED, 1 for every other code.
void ExitGracefully(const std::string &statement, exitcode code);
inline void ExitGracefullyIf(bool condition, const std::string &statement, exitcode code) {
  if (condition) { ExitGracefully(statement, code); }
}
// A literal message builds no string unless the condition holds: checks on
// the per-step path allocate nothing.
inline void ExitGracefullyIf(bool condition, const char *statement, exitcode code) {
  if (condition) { ExitGracefully(statement, code); }
}

void WriteWarning(const std::string &warn, bool to_screen);

// After the five input files are read: prints the warning notice when this run
// issued warnings and stops when it recorded errors.
void CheckForErrorWarnings();

// What this run has recorded so far (the errors file itself may hold older lines).
int GetNumRecordedErrors();
int GetNumRecordedWarnings();
void ResetRecordedMessages();  // for tests that run several scenarios in one process
