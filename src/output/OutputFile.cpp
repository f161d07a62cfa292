#include "output/OutputFile.h"

#include "foundation/ErrorExit.h"

bool OutputFile::Create(const std::string &path) {
  Close();
  _path = path;
  _out.clear();
  _out.open(path, std::ios::out | std::ios::trunc);
  return _out.is_open();
}

bool OutputFile::Append(const std::string &path) {
  Close();
  _path = path;
  _out.clear();
  _out.open(path, std::ios::out | std::ios::app);
  return _out.is_open();
}

bool OutputFile::Close() {
  if (!_out.is_open()) { return true; }
  const bool written = !_out.fail();
  _out.close();  // the last flush happens here
  const bool closed = !_out.fail();
  _out.clear();
  return written && closed;
}

void StopForUnopenedFile(const std::string &caller, const std::string &path) {
  ExitGracefully(caller + ": Unable to open output file " + path + " for writing.", EXIT_FILE_OPEN_FAILED);
}

void StopForFailedWrite(const std::string &caller, const std::string &path) {
  ExitGracefully(caller + ": Unable to write to output file " + path + " (disk full or file not writable?)",
                 EXIT_RUNTIME_FAULT);
}
