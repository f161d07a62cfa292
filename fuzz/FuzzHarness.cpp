// The fuzz harness of one reader (FUZZ_EXTENSION): the tiny model's other
// files as they are, its own file mutated. With libFuzzer (clang) the engine
// makes the inputs; otherwise this driver mutates the fixture from a fixed
// seed for a given number of inputs.
//
// An input that crashes, trips a sanitizer or runs past the hang limit ends
// the process; the driver has saved it beforehand as <crash-dir>/<ext>-input
// so that it can become a row of the bad-input catalogue, or a file of
// found/<ext>/, which every build runs again (--replay DIR; libFuzzer
// builds: -runs=0 DIR).
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzRun.h"
#include "Mutator.h"

namespace {

FuzzTarget Target() {
  static const std::string work =
      (std::filesystem::temp_directory_path() / ("jendo_fuzz_" FUZZ_EXTENSION "_" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(work);
  return FuzzTarget{FUZZ_EXTENSION, JENDO_TINY_FIXTURE, work};
}

}  // namespace

#ifdef JENDO_LIBFUZZER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const FuzzTarget t = Target();
  RunOneInput(t, std::string(reinterpret_cast<const char *>(data), size));
  return 0;
}

#else

namespace {
constexpr unsigned HANG_SECONDS = 60;  // far beyond what any input of the tiny model needs
std::string g_saved_input;             // path of the input being run

void OnHang(int) {
  const char message[] = "fuzz: input did not end within the hang limit; it is saved\n";
  ssize_t ignored = write(2, message, sizeof message - 1);
  (void)ignored;
  _exit(3);
}

long Argument(int argc, char *argv[], const std::string &flag, long fallback) {
  for (int i = 1; i + 1 < argc; i++) {
    if (argv[i] == flag) { return std::strtol(argv[i + 1], nullptr, 10); }
  }
  return fallback;
}

std::string TextArgument(int argc, char *argv[], const std::string &flag, const std::string &fallback) {
  for (int i = 1; i + 1 < argc; i++) {
    if (argv[i] == flag) { return argv[i + 1]; }
  }
  return fallback;
}
}  // namespace

// Every file of the directory once, in name order.
int Replay(const FuzzTarget &t, const std::string &dir) {
  std::vector<std::filesystem::path> inputs;
  for (const auto &entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) { inputs.push_back(entry.path()); }
  }
  std::sort(inputs.begin(), inputs.end());
  std::ofstream null_out("/dev/null");
  std::streambuf *console = std::cout.rdbuf(null_out.rdbuf());
  for (const std::filesystem::path &path : inputs) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::cerr << "fuzz " FUZZ_EXTENSION ": " << path.filename().string() << std::endl;
    alarm(HANG_SECONDS);
    RunOneInput(t, text.str());
    alarm(0);
  }
  std::filesystem::remove_all(t.work_dir);
  std::cout.rdbuf(console);
  std::cout << "fuzz " FUZZ_EXTENSION ": the inputs of " << dir << " ran, none failed" << std::endl;
  return 0;
}

int main(int argc, char *argv[]) {
  const std::string replay = TextArgument(argc, argv, "--replay", "");
  if (!replay.empty()) {
    std::signal(SIGALRM, OnHang);
    return Replay(Target(), replay);
  }
  const long runs = Argument(argc, argv, "--runs", 100);
  const unsigned seed = static_cast<unsigned>(Argument(argc, argv, "--seed", 20260611));
  const std::string crash_dir = TextArgument(argc, argv, "--crash-dir", ".");
  const FuzzTarget t = Target();
  std::filesystem::create_directories(crash_dir);
  g_saved_input = crash_dir + "/" FUZZ_EXTENSION "-input";
  std::signal(SIGALRM, OnHang);

  // Quiet: the reports of each input are what the inputs are for.
  std::ofstream null_out("/dev/null");
  std::streambuf *console = std::cout.rdbuf(null_out.rdbuf());

  CMutator mutator(seed);
  const std::string fixture = FixtureFile(t, FUZZ_EXTENSION);
  RunOneInput(t, fixture);  // the fixture itself, first
  for (long n = 0; n < runs; n++) {
    const std::string input = mutator.Mutate(fixture);
    {
      std::ofstream saved(g_saved_input, std::ios::binary);
      saved << input;
    }
    alarm(HANG_SECONDS);
    RunOneInput(t, input);
    alarm(0);
  }
  std::filesystem::remove(g_saved_input);
  std::filesystem::remove_all(t.work_dir);
  std::cout.rdbuf(console);
  std::cout << "fuzz " FUZZ_EXTENSION ": " << runs << " inputs from seed " << seed << ", none failed" << std::endl;
  return 0;
}

#endif
