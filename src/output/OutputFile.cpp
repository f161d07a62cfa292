#include "output/OutputFile.h"

#include <filesystem>
#include <system_error>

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

SaveResult SaveWholeFile(const std::string &path, const std::function<void(std::ostream &)> &write) {
  const std::string temporary = path + ".partial";
  std::error_code ignored;
  // A leftover of a run that was killed, or a link someone put there: gone
  // before the file is made, so that nothing is written through it.
  std::filesystem::remove(temporary, ignored);
  OutputFile file;
  if (!file.Create(temporary)) { return SaveResult::NOT_OPENED; }
  write(file.Stream());
  file.Stream().flush();
  if (!file.Close()) {
    std::filesystem::remove(temporary, ignored);
    return SaveResult::NOT_WRITTEN;
  }
  std::error_code renamed;
  std::filesystem::rename(temporary, path, renamed);
  if (renamed) {  // a directory or an unwritable entry of that name
    std::filesystem::remove(temporary, ignored);
    return SaveResult::NOT_OPENED;
  }
  return SaveResult::SAVED;
}

std::string UnopenedFileMessage(const std::string &caller, const std::string &path) {
  return caller + ": Unable to open output file " + path + " for writing.";
}

std::string FailedWriteMessage(const std::string &caller, const std::string &path) {
  return caller + ": Unable to write to output file " + path + " (disk full or file not writable?)";
}

void StopForUnopenedFile(const std::string &caller, const std::string &path) {
  ExitGracefully(UnopenedFileMessage(caller, path), EXIT_FILE_OPEN_FAILED);
}

void StopForFailedWrite(const std::string &caller, const std::string &path) {
  ExitGracefully(FailedWriteMessage(caller, path), EXIT_RUNTIME_FAULT);
}
