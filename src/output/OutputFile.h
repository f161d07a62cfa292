// An output file that knows its path, so that every failure can name it.
// Writers check each file after its header, after each row and at its close:
// a run whose outputs are incomplete never ends as a successful one.
#pragma once

#include <fstream>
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

// The stops for files that cannot be written. Both name the caller and the
// path; the run ends with exit status 1.
void StopForUnopenedFile(const std::string &caller, const std::string &path);  // "Unable to open ..."
void StopForFailedWrite(const std::string &caller, const std::string &path);   // "Unable to write ..."
