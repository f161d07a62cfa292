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

// Where a command of the input stands: its file and line, or the end of the
// file. No file: the object was made by the program itself.
struct InputPlace {
  std::string file;
  int line = 0;
  bool at_end = false;  // after the file's last line
};

// The same for objects made by the thousand (an HRU per row): the file's
// name is kept once for the run, and each object points to it.
struct SharedInputPlace {
  const std::string *file = nullptr;  // null: made by the program itself
  int line = 0;
  bool at_end = false;
  InputPlace Place() const { return InputPlace{file != nullptr ? *file : std::string(), line, at_end}; }
};

// While a reader reads, every message of the error exit and the warning
// writer ends with the place being read, " (file model.jdi, line 42)", so
// that messages raised deep inside constructors name it too. A reader sets
// one for its parser; contexts nest (a continuation file's reader sets its
// own, and the outer one is back when it ends). The context ends with the
// reader: a check made later names the place the object it is about was
// made at (ScopedCommandPlace), or no place.
class ScopedReaderContext {
 public:
  explicit ScopedReaderContext(const CParser &parser);
  ~ScopedReaderContext();
  ScopedReaderContext(const ScopedReaderContext &) = delete;
  ScopedReaderContext &operator=(const ScopedReaderContext &) = delete;

  // The lines are read: later messages name the file's end, not its last line.
  void SetAtEndOfFile() { _atEnd = true; }
  // The line just read is a command: what it makes belongs to this line,
  // also when the command reads rows after it.
  void MarkCommand();

  // " (file name, line n)", " (file name, end of file)", or empty outside any reader.
  static std::string CurrentPlace();
  // The place being read, for an object to keep; no file outside any reader.
  static InputPlace Here();
  static SharedInputPlace HereShared();
  // The place of the command being run: Here() but for the rows of a block,
  // which belong to its command line.
  static InputPlace CommandPlace();
  static std::string PlaceText(const InputPlace &place);

 protected:
  explicit ScopedReaderContext(const InputPlace *place);

 private:
  const CParser *_parser;     // borrowed; outlives the context; null for a fixed place
  const InputPlace *_place;   // borrowed; the fixed place when there is no parser
  ScopedReaderContext *_outer;
  bool _atEnd = false;
  int _commandLine = 0;  // 0 before the first command
};

// While a check about one object runs, messages name the command the object
// was made by (no place when it was made by the program), whichever reader
// is open: a store the :Baseflow of model.jdi line 24 added is named there,
// not at the end of the initial-conditions file being checked.
class ScopedCommandPlace : public ScopedReaderContext {
 public:
  explicit ScopedCommandPlace(const InputPlace &place) : ScopedReaderContext(&place) {}
  // The place is borrowed for the scope: a temporary would be gone at once.
  explicit ScopedCommandPlace(InputPlace &&) = delete;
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
