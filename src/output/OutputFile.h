// An output file that knows its path, so that every failure can name it.
// Writers check each file after its header, after each row and at its close:
// a run whose outputs are incomplete never ends as a successful one.
#pragma once

#include <fstream>
#include <functional>
#include <ostream>
#include <string>

class OutputFile {
 public:
  // Creates the file, truncating an older one; false when it cannot be created.
  bool Create(const std::string &path);
  // Opens the file for appending a row; false when it cannot be opened.
  bool Append(const std::string &path);
  // True when every write since the opening went through and the file closed
  // cleanly; closing a file that is not open is true.
  bool Close();

  std::ofstream &Stream() { return _out; }
  const std::string &Path() const { return _path; }
  bool IsOpen() const { return _out.is_open(); }
  bool Failed() const { return _out.fail(); }  // a write since the opening went wrong

 private:
  std::ofstream _out;
  std::string _path;
};

// Writes a file that replaces an older one only once it is whole: under a
// temporary name in the same folder, renamed over the older file after the
// last write, the flush and the close went through. On any failure the
// temporary file is removed and the older file is left as it was.
enum class SaveResult { SAVED, NOT_OPENED, NOT_WRITTEN };
SaveResult SaveWholeFile(const std::string &path, const std::function<void(std::ostream &)> &write);

// The messages for files that cannot be written, naming the caller and the
// path, and the stops with them; the run ends with exit status 1.
std::string UnopenedFileMessage(const std::string &caller, const std::string &path);  // "Unable to open ..."
std::string FailedWriteMessage(const std::string &caller, const std::string &path);   // "Unable to write ..."
void StopForUnopenedFile(const std::string &caller, const std::string &path);
void StopForFailedWrite(const std::string &caller, const std::string &path);
