// Shared helpers of the test programs: a per-test output directory that the
// error exit and the warning writer use, and readers of the errors file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A fresh temporary directory; while it lives, Options.output_dir and
// g_output_directory point into it, end_pause is off and the recorded
// error and warning counts start at 0.
class ScopedOutputDir {
 public:
  ScopedOutputDir();
  ~ScopedOutputDir();
  ScopedOutputDir(const ScopedOutputDir &) = delete;
  ScopedOutputDir &operator=(const ScopedOutputDir &) = delete;

  const std::string &Path() const { return _path; }  // ends with '/'
  std::string ErrorsFilePath() const;

 private:
  std::string _path;
  std::string _savedOutputDir;
  std::string _savedGlobalDir;
  bool _savedEndPause;
  bool _savedSuppress;
};

std::vector<std::string> ReadLines(const std::string &path);
std::string LastLine(const std::string &path);  // empty when the file is missing or empty
void WriteTextFile(const std::string &path, const std::string &text);
std::string ReadTextFile(const std::string &path);

// Runs a shell command; gives its exit status and fills the captured stdout.
int RunCommand(const std::string &command, std::string &out);

// A stopping error: the statement ends the process with status 1 and the
// last line of the errors file is "ERROR : " + message.
#define EXPECT_STOPS_WITH(dir, statement, message)                                  \
  do {                                                                              \
    EXPECT_EXIT(statement, ::testing::ExitedWithCode(1), "");                       \
    EXPECT_EQ(LastLine((dir).ErrorsFilePath()), std::string("ERROR : ") + (message)); \
  } while (0)
