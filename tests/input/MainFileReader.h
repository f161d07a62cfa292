// Reads a main model file written for one test. The test's temporary
// directory is also the working directory, so messages name the file as a
// user names it: "(file model.jdi, line 3)".
#pragma once

#include <string>
#include <vector>

#include "support/TestEnvironment.h"

class MainFileReader {
 public:
  MainFileReader();   // fresh directory, empty alias registry, no model
  ~MainFileReader();  // deletes the model read, back to the old working directory
  MainFileReader(const MainFileReader &) = delete;
  MainFileReader &operator=(const MainFileReader &) = delete;

  // Writes the text as model.jdi and reads it into the global pModel and Options.
  bool Read(const std::string &text);
  // Reads a file of tests/fixtures/jdi, copied in as model.jdi.
  bool ReadFixture(const std::string &name);

  const ScopedOutputDir &Dir() const { return _dir; }
  std::vector<std::string> ErrorsFile() const { return ReadLines(_dir.ErrorsFilePath()); }
  std::string LastErrorsLine() const { return LastLine(_dir.ErrorsFilePath()); }

 private:
  ScopedOutputDir _dir;
  std::string _savedWorkingDir;
};

// In a death test's statement: the console goes to stderr, where the
// expected text is matched.
void ConsoleToStderr();

// The place every reader message ends with.
std::string At(int line);  // " (file model.jdi, line <line>)"
extern const char *const AT_END;  // " (file model.jdi, end of file)"
