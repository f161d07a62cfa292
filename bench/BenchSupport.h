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

// The flag of the smallest size.
inline bool Smoke(int argc, char **argv) { return HasFlag(argc, argv, "--smoke"); }

}  // namespace bench
