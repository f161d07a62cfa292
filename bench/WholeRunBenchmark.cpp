// Times a whole run of the bundled example scaled up: its three sub-basins
// and mill pond with 1,000 HRUs, ten years of daily steps (the example's
// three years of forcing repeated), its standard outputs. Reading,
// stepping and writing are timed apart, each beside a plain reference:
// reading against a raw read of the same input bytes, writing against a
// hand-written loop that writes as many numbers in as many rows and files.
// The outputs of a step should cost at most a fifth of the step itself.
#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "input/ParseInput.h"
#include "model/JendoMain.h"
#include "model/Model.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int N_HRUS = 1000;
int N_YEARS = 10;
const std::string EXAMPLE_DIR = JENDO_EXAMPLE_DIR;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of the example file between two commands, both excluded.
std::vector<std::string> LinesBetween(const std::string &text, const std::string &from, const std::string &to) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.find(to) != std::string::npos) { inside = false; }
    if (inside) { lines.push_back(line); }
    if (line.find(from) != std::string::npos) { inside = true; }
  }
  return lines;
}

// The example with 1,000 HRUs and ten years: its main and class files as
// they are, its HRUs repeated with their areas divided, its forcing repeated.
void WriteScaledExample(const std::string &dir) {
  std::string jdi = ReadFile(EXAMPLE_DIR + "/falling_river.jdi");
  const std::string duration = ":Duration           1096";
  jdi.replace(jdi.find(duration), duration.size(), ":Duration           " + std::to_string(365 * N_YEARS + 2));
  std::ofstream(dir + "bench.jdi") << jdi;
  std::ofstream(dir + "bench.jdp") << ReadFile(EXAMPLE_DIR + "/falling_river.jdp");

  const std::string jdh = ReadFile(EXAMPLE_DIR + "/falling_river.jdh");
  const std::vector<std::string> rows = LinesBetween(jdh, ":Units, none, km2", ":EndHRUs");
  // The pond's HRU stays one, linked to the reservoir; every land HRU is
  // split into equal parts, as many as make 1,000 HRUs in all.
  std::vector<std::string> land;
  std::string pond;
  for (const std::string &row : rows) {
    if (row.find("LAKE") != std::string::npos) {
      pond = row;
    } else {
      land.push_back(row);
    }
  }
  const int nLand = static_cast<int>(land.size());
  std::ostringstream hrus;
  std::ostringstream ics;
  ics << ":HRUStateVariableTable\n  :Attributes, SOIL[0], SOIL[1], SOIL[2]\n";
  hrus << pond << "\n";
  ics << "  " << pond.substr(0, pond.find(',')) << ", 0, 0, 0\n";
  int ID = 100;
  for (int i = 0; i < nLand; i++) {
    const int parts = (N_HRUS - 1) / nLand + (i < (N_HRUS - 1) % nLand ? 1 : 0);
    std::istringstream cells(land[i]);
    std::string original_ID, area, rest;
    std::getline(cells, original_ID, ',');
    std::getline(cells, area, ',');
    std::getline(cells, rest);
    for (int n = 0; n < parts; n++) {
      ID++;
      hrus << "  " << ID << ", " << std::stod(area) / parts << "," << rest << "\n";
      ics << "  " << ID << ", 50, 80, 60\n";
    }
  }
  ics << ":EndHRUStateVariableTable\n:InitialReservoirStage 2 2.2\n";
  std::string scaled = jdh;
  const size_t begin = scaled.find(rows.front());
  const size_t end = scaled.find(":EndHRUs");
  scaled.replace(begin, end - begin, hrus.str());
  std::ofstream(dir + "bench.jdh") << scaled;
  std::ofstream(dir + "bench.jdc") << ics.str();

  // The forcing blocks' values repeated to the ten years.
  const std::string jdt = ReadFile(EXAMPLE_DIR + "/falling_river.jdt");
  std::ofstream out(dir + "bench.jdt");
  std::istringstream in(jdt);
  std::string line;
  const int days = 365 * N_YEARS + 3;
  while (std::getline(in, line)) {
    if (line.find(":ObservationData") != std::string::npos) { break; }
    const size_t stamp = line.find("2000-01-01 00:00:00 1.0 ");
    if (stamp == std::string::npos) {
      out << line << "\n";
      continue;
    }
    out << line.substr(0, stamp) << "2000-01-01 00:00:00 1.0 " << days << "\n";
    std::vector<std::string> values;
    while (std::getline(in, line) && line.find(":End") == std::string::npos) {
      std::istringstream words(line);
      std::string v;
      while (words >> v) { values.push_back(v); }
    }
    for (int d = 0; d < days; d++) { out << values[d % values.size()] << ((d % 10 == 9) ? "\n" : " "); }
    out << "\n" << line << "\n";
  }
}

// The model as the time loop drives it, with the time of its outputs kept apart.
struct TimedModel {
  CModel &m;
  double output_seconds = 0.0;

  void UpdateTransientParams(const optStruct &o, const time_struct &tt) { m.UpdateTransientParams(o, tt); }
  void RecalculateHRUDerivedParams(const optStruct &o, const time_struct &tt) { m.RecalculateHRUDerivedParams(o, tt); }
  void UpdateHRUForcingFunctions(const optStruct &o, const time_struct &tt) { m.UpdateHRUForcingFunctions(o, tt); }
  void UpdateDiagnostics(const optStruct &o, const time_struct &tt) { m.UpdateDiagnostics(o, tt); }
  void IncrementCumulInput(const optStruct &o, const time_struct &tt) { m.IncrementCumulInput(o, tt); }
  void IncrementCumOutflow(const optStruct &o) { m.IncrementCumOutflow(o); }
  void WriteMinorOutput(const optStruct &o, const time_struct &tt) {
    const Clock::time_point start = Clock::now();
    m.WriteMinorOutput(o, tt);
    output_seconds += Seconds(start, Clock::now());
  }
  void WriteMajorOutput(const std::string &name, const optStruct &o, const time_struct &tt, bool final) const {
    m.WriteMajorOutput(name, o, tt, final);
  }
  void CloseOutputStreams() { m.CloseOutputStreams(); }
};

}  // namespace

void MassEnergyBalance(TimedModel *t, const optStruct &o, const time_struct &tt) { MassEnergyBalance(&t->m, o, tt); }

namespace {

// As many numbers, in as many rows of as many files, written by a plain loop.
double ReferenceWriting(const std::string &dir, const std::vector<std::pair<std::string, int>> &files, int rows) {
  const Clock::time_point start = Clock::now();
  std::vector<std::ofstream> streams;
  for (const auto &f : files) { streams.emplace_back(dir + "reference_" + f.first); }
  double v = 0.1234567;
  for (int r = 0; r < rows; r++) {
    for (size_t i = 0; i < files.size(); i++) {
      for (int c = 0; c < files[i].second; c++) {
        streams[i] << v << ',';
        v = v * 1.0001 + 0.37;
      }
      streams[i] << '\n';
    }
  }
  streams.clear();
  return Seconds(start, Clock::now());
}

}  // namespace

int main(int argc, char **argv) {
  if (bench::Smoke(argc, argv)) {
    N_HRUS = 20;
    N_YEARS = 1;
  }
  bench::CScratchDir scratch("whole_run");
  const std::string dir = scratch.Path();
  fs::create_directories(dir + "out");
  WriteScaledExample(dir);

  Options.jdi_filename = dir + "bench.jdi";
  Options.jdp_filename = dir + "bench.jdp";
  Options.jdh_filename = dir + "bench.jdh";
  Options.jdc_filename = dir + "bench.jdc";
  Options.jdt_filename = dir + "bench.jdt";
  Options.output_dir = dir + "out/";
  Options.silent_mode = true;
  Options.version = JENDO_VERSION_TEXT;
  g_output_directory = Options.output_dir;
  g_suppress_warnings = true;

  Clock::time_point start = Clock::now();
  std::size_t input_bytes = 0;
  for (const char *ext : {"jdi", "jdp", "jdh", "jdc", "jdt"}) { input_bytes += ReadFile(dir + "bench." + ext).size(); }
  const double raw_read = Seconds(start, Clock::now());

  start = Clock::now();
  CStateVariable::Initialize();
  ParseInputFiles(pModel, Options);
  CheckForErrorWarnings();
  pModel->Initialize(Options);
  const double reading = Seconds(start, Clock::now());

  TimedModel timed{*pModel};
  time_struct tt;
  start = Clock::now();
  RunTimeZero(timed, Options, tt);
  const int steps = RunTimeLoop(timed, Options, tt);
  const double loop = Seconds(start, Clock::now());
  start = Clock::now();
  pModel->WriteMajorOutput("solution", Options, tt, true);
  pModel->CloseOutputStreams();
  const double writing = timed.output_seconds + Seconds(start, Clock::now());
  const double stepping = loop - timed.output_seconds;

  // The same count of numbers, row for row, in the same files.
  std::vector<std::pair<std::string, int>> files;
  for (const auto &entry : fs::directory_iterator(dir + "out")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".csv") { continue; }
    std::ifstream in(entry.path());
    std::string header;
    std::getline(in, header);
    int cells = 1;
    for (char c : header) { cells += c == ',' ? 1 : 0; }
    files.emplace_back(name, cells);
  }
  const double reference = ReferenceWriting(dir + "out/", files, steps + 1);

  std::printf("Whole run: %d HRUs, %d daily steps, %zu standard csv files, %zu input bytes\n",
              pModel->GetNumHRUs(), steps, files.size(), input_bytes);
  std::printf("  reading   %8.3f s   (raw read of the input bytes %8.4f s, ratio %6.1f)\n", reading, raw_read,
              reading / raw_read);
  std::printf("  stepping  %8.3f s   (%6.1f ns per HRU-step)\n", stepping,
              stepping * 1e9 / (static_cast<double>(steps) * pModel->GetNumHRUs()));
  std::printf("  writing   %8.3f s   (plain loop of the same numbers %8.3f s, ratio %5.2f)\n", writing, reference,
              writing / reference);
  std::printf("  writing / stepping = %.3f (at most 0.2 wanted)\n", writing / stepping);

  CModel *m = pModel;
  pModel = nullptr;
  delete m;
  return 0;
}
