/*
 * Gives a test its own output directory by redirecting the global output settings for the lifetime
 * of an object, and provides helpers that read and write whole files and run shell commands. The
 * settings are saved before they are replaced and put back on destruction, so nested scopes must
 * end in reverse order of creation.
 */
#include "support/TestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"

ScopedOutputDir::ScopedOutputDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "jendo_test_XXXXXX").string();
  // mkdtemp replaces the X's in pattern itself, so pattern names the new directory afterwards.
  char *made = mkdtemp(pattern.data());
  if (made == nullptr) { ADD_FAILURE() << "cannot create a temporary directory"; }
  _path = pattern + "/";
  _savedOutputDir = Options.output_dir;
  _savedGlobalDir = g_output_directory;
  _savedEndPause = Options.end_pause;
  _savedSuppress = g_suppress_warnings;
  Options.output_dir = _path;
  g_output_directory = _path;
  Options.end_pause = false;
  g_suppress_warnings = false;
  ResetRecordedMessages();
}

ScopedOutputDir::~ScopedOutputDir() {
  Options.output_dir = _savedOutputDir;
  g_output_directory = _savedGlobalDir;
  Options.end_pause = _savedEndPause;
  g_suppress_warnings = _savedSuppress;
  ResetRecordedMessages();
  std::error_code ec;
  // With an error code, a failed removal is ignored instead of throwing out of the destructor.
  std::filesystem::remove_all(_path, ec);
}

std::string ScopedOutputDir::ErrorsFilePath() const { return _path + ERRORS_FILE_NAME; }

std::vector<std::string> ReadLines(const std::string &path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  // A file that cannot be opened ends the loop at once and gives no lines.
  while (std::getline(in, line)) { lines.push_back(line); }
  return lines;
}

std::string LastLine(const std::string &path) {
  std::vector<std::string> lines = ReadLines(path);
  return lines.empty() ? std::string() : lines.back();
}

void WriteTextFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadTextFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int RunCommand(const std::string &command, std::string &out) {
  out.clear();
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) { return -1; }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) { out.append(buffer, n); }
  int status = pclose(pipe);
  // A command ended by a signal has no exit status and gives -1, as a failed popen does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
