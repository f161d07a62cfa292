// What every benchmark shares: a private scratch folder for the files its
// runs write (outputs, the errors file), made when it starts and removed when
// it ends, even through the error exit; and the --smoke flag, which runs it
// once at its smallest size, so that a benchmark that no longer runs or whose
// self-checks fail is seen at once.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "foundation/Globals.h"
#include "foundation/Options.h"

namespace bench {

inline std::string &ScratchPath() {
  static std::string path;
  return path;
}

inline void RemoveScratch() {
  if (ScratchPath().empty()) { return; }
  std::error_code ec;
  std::filesystem::remove_all(ScratchPath(), ec);
  ScratchPath().clear();
}

// A fresh folder under the temporary directory, named after the benchmark
// and unique to this run; the model's outputs and errors file go there.
class CScratchDir {
 public:
  explicit CScratchDir(const char *name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("jendo_bench_" + std::string(name) + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::fprintf(stderr, "cannot create a scratch directory\n");
      std::exit(1);
    }
    ScratchPath() = pattern + "/";
    std::atexit(RemoveScratch);  // the error exit ends the process through std::exit
    Options.output_dir = ScratchPath();
    g_output_directory = ScratchPath();
  }
  ~CScratchDir() { RemoveScratch(); }
  CScratchDir(const CScratchDir &) = delete;
  CScratchDir &operator=(const CScratchDir &) = delete;

  std::string Path() const { return ScratchPath(); }  // ends with '/'
};

inline bool HasFlag(int argc, char **argv, const char *flag) {
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], flag) == 0) { return true; }
  }
  return false;
}

// The plainest read of a file's bytes, the reference of the readers: lines,
// words split in place, strtod of every word. Gives the sum of the numbers
// and the count of words in nWords.
inline double RawRead(const std::string &path, long &nWords) {
  auto delimiter = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; };
  std::ifstream in(path);
  std::string line;
  double sum = 0.0;
  nWords = 0;
  while (std::getline(in, line)) {
    char *p = &line[0];
    char *end = p + line.size();
    while (p < end) {
      while (p < end && delimiter(*p)) { p++; }
      if (p == end) { break; }
      char *word = p;
      while (p < end && !delimiter(*p)) { p++; }
      *p = '\0';  // the delimiter, or the string's own terminator
      char *stop = nullptr;
      const double v = std::strtod(word, &stop);
      sum += (stop == word) ? 0.0 : v;
      nWords++;
      p++;
    }
  }
  return sum;
}

// The flag of the smallest size.
inline bool Smoke(int argc, char **argv) { return HasFlag(argc, argv, "--smoke"); }

}  // namespace bench
