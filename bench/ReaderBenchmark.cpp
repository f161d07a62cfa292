// Times the input tokenizer on the largest files a model reads: a 10-year
// hourly series of 250 gauges, once as one gauge data table and once as one
// data block per gauge, and an HRU file of 10,000 HRUs. Each file is read
// twice: the plainest way (std::getline and strtod of every word) and the
// readers' way (CParser::Tokenize and s_to_d of every word), and the ratio of
// the two times is printed. Target: at most 2.
//
//   jendo_bench_reader [years]      (default 10)
//   jendo_bench_reader --smoke      (two days, 200 HRUs)
#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/Parser.h"
#include "foundation/StateVariables.h"
#include "foundation/TextConversions.h"
#include "forcing/Gauge.h"
#include "input/HRUFileReader.h"
#include "input/ParseInput.h"
#include "input/TimeSeriesFileReader.h"
#include "model/Model.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/VegetationClass.h"
#include "routing/SubBasin.h"

namespace {

constexpr int N_GAUGES = 250;
int N_HRUS = 10000;
constexpr int HOURS_PER_YEAR = 8760;

// A value that looks like a measured one: a few digits with a decimal point.
std::string Value(long i, int g) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", static_cast<double>((i * 7 + g * 13) % 2000) / 100.0);
  return text;
}

void WriteGaugeTable(const std::string &path, long nRows) {
  std::ofstream out(path);
  out << ":GaugeDataTable\n:DataType TEMP_AVE\n:Units C\n:NumMeasurements " << nRows
      << "\n:TimeIncrement 0.041666667\n:StartTime 2000-01-01 00:00:00\n:Gauge";
  for (int g = 0; g < N_GAUGES; g++) { out << " G" << g; }
  out << "\n";
  for (long i = 0; i < nRows; i++) {
    out << i;
    for (int g = 0; g < N_GAUGES; g++) { out << "," << Value(i, g); }
    out << "\n";
  }
  out << ":EndGaugeDataTable\n";
}

void WriteDataBlocks(const std::string &path, long nRows) {
  std::ofstream out(path);
  for (int g = 0; g < N_GAUGES; g++) {
    out << ":Gauge G" << g << "\n  :Latitude 45.0\n  :Longitude -80.0\n  :Elevation 300\n";
    out << "  :Data TEMP_AVE C\n  2000-01-01 00:00:00 0.041666667 " << nRows << "\n";
    for (long i = 0; i < nRows; i++) { out << "  " << Value(i, g) << "\n"; }
    out << "  :EndData\n:EndGauge\n";
  }
}

void WriteHRUFile(const std::string &path) {
  std::ofstream out(path);
  out << ":HRUs\n  :Attributes AREA ELEVATION LATITUDE LONGITUDE BASIN_ID LAND_USE_CLASS VEG_CLASS SOIL_PROFILE "
         "AQUIFER_PROFILE TERRAIN_CLASS SLOPE ASPECT\n  :Units km2 m deg deg none none none none none none deg deg\n";
  for (int k = 1; k <= N_HRUS; k++) {
    out << "  " << k << ", " << Value(k, 1) << ", " << 200 + k % 900 << ", 45." << k % 1000 << ", -80." << k % 997
        << ", " << 1 + k / 100 << ", FOREST, CONIFER, LOAM_2L, [NONE], [NONE], 0." << k % 30 << ", " << k % 360
        << "\n";
  }
  out << ":EndHRUs\n";
}

double TokenizerPass(const std::string &path, long &nWords) {
  std::ifstream in(path);
  CParser parser(in, path, 0);
  std::vector<std::string> s;
  int Len = 0;
  double sum = 0.0;
  nWords = 0;
  while (!parser.Tokenize(s, Len)) {
    for (int i = 0; i < Len; i++) { sum += s_to_d(s[i]); }
    nWords += Len;
  }
  return sum;
}

template <class Pass>
double Seconds(Pass pass) {
  const auto start = std::chrono::steady_clock::now();
  pass();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- the readers' full passes: every object of the file made ----------------

// A model as the earlier files leave it for the file read: the HRU file's
// classes, profile and sub-basins, or the gauges a data table names.
enum class Prepared { NOTHING, GAUGES, BASINS };

CModel *PreparedModel(Prepared what) {
  SetOptionStartValues(Options);
  Options.silent_mode = true;
  Options.routing = ROUTE_NONE;
  CModel *m = new CModel(SOIL_MULTILAYER, 2, Options);
  pModel = m;
  if (what == Prepared::GAUGES) {
    for (int g = 0; g < N_GAUGES; g++) { m->AddGauge(new CGauge("G" + std::to_string(g), 45.0, -80.0, 300.0)); }
  }
  if (what == Prepared::BASINS) {
    new CLandUseClass("FOREST");  // the registries own the classes
    new CVegetationClass("CONIFER");
    const CSoilClass *loam = new CSoilClass("LOAM");
    CSoilProfile *profile = new CSoilProfile("LOAM_2L");
    profile->AddHorizon(0.5, loam);
    profile->AddHorizon(1.0, loam);
    for (long b = 1; b <= 1 + N_HRUS / 100; b++) {
      m->AddSubBasin(new CSubBasin(b, "B" + std::to_string(b), m, -1, nullptr, PARAM_AUTO, PARAM_AUTO, false));
    }
  }
  return m;
}

// Reads the file with its reader into a prepared model; gives the seconds
// the reader took, the model's making and unmaking left out.
double ReaderSeconds(const std::string &path, bool (*reader)(CModel *&, const optStruct &), Prepared what,
                     long &made) {
  CModel *m = PreparedModel(what);
  const auto start = std::chrono::steady_clock::now();
  if (reader == ParseTimeSeriesFile) {
    Options.jdt_filename = path;
  } else {
    Options.jdh_filename = path;
  }
  const bool read = reader(m, Options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  made = read ? (reader == ParseTimeSeriesFile ? m->GetNumGauges() : m->GetNumHRUs()) : -1;
  pModel = nullptr;
  delete m;
  return seconds;
}

// Small files are read more often: their few milliseconds are easily disturbed.
bool CompareReader(const char *label, const std::string &path, bool (*reader)(CModel *&, const optStruct &),
                   Prepared what, long expected) {
  long words = 0, made = 0;
  double raw = 1e99, full = 1e99;
  const int reps = std::filesystem::file_size(path) < 10000000 ? 7 : 2;
  for (int rep = 0; rep < reps; rep++) {
    raw = std::min(raw, Seconds([&] { bench::RawRead(path, words); }));
    full = std::min(full, ReaderSeconds(path, reader, what, made));
  }
  std::printf("%-22s %8.1f MB %11ld words   raw %7.3f s   full reader     %7.3f s   ratio %5.2f\n", label,
              static_cast<double>(std::filesystem::file_size(path)) / 1.0e6, words, raw, full, full / raw);
  if (made != expected) { std::printf("  the reader made %ld objects, not %ld\n", made, expected); }
  return made == expected;
}

bool Compare(const char *label, const std::string &path) {
  long rawWords = 0, tokWords = 0;
  double rawSum = 0.0, tokSum = 0.0;
  // Each pass twice, the better time kept: the first read also warms the file cache.
  double raw = 1e99, tok = 1e99;
  for (int rep = 0; rep < 2; rep++) {
    raw = std::min(raw, Seconds([&] { rawSum = bench::RawRead(path, rawWords); }));
    tok = std::min(tok, Seconds([&] { tokSum = TokenizerPass(path, tokWords); }));
  }
  const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1.0e6;
  std::printf("%-22s %8.1f MB %11ld words   raw %7.3f s   Tokenize+s_to_d %7.3f s   ratio %5.2f\n", label, mb,
              rawWords, raw, tok, tok / raw);
  const bool same = rawWords == tokWords && rawSum == tokSum;
  if (!same) { std::printf("  the two passes read different words or values\n"); }
  return same;
}

}  // namespace

int main(int argc, char *argv[]) {
  const bool smoke = bench::Smoke(argc, argv);
  const int years = smoke ? 1 : argc > 1 ? std::atoi(argv[1]) : 10;
  if (years < 1) {
    std::fprintf(stderr, "usage: jendo_bench_reader [years >= 1 | --smoke]\n");
    return 2;
  }
  const long nRows = smoke ? 48 : static_cast<long>(years) * HOURS_PER_YEAR;
  if (smoke) { N_HRUS = 200; }

  // The files, and the readers' warnings, in a scratch directory of this run.
  bench::CScratchDir scratch("reader");
  const std::string dir = scratch.Path();
  std::printf("Writing %ld hours of data for %d gauges and %d HRUs to %s\n", nRows, N_GAUGES, N_HRUS, dir.c_str());
  WriteGaugeTable(dir + "table.jdt", nRows);
  WriteDataBlocks(dir + "blocks.jdt", nRows);
  WriteHRUFile(dir + "basin.jdh");

  bool ok = Compare("gauge data table", dir + "table.jdt");
  ok = Compare("per-gauge data blocks", dir + "blocks.jdt") && ok;
  ok = Compare("HRU file", dir + "basin.jdh") && ok;
  CStateVariable::Initialize();
  // The HRU file first: the large series passes leave a heap that later
  // small allocations pay for again.
  ok = CompareReader("HRU file", dir + "basin.jdh", ParseHRUPropsFile, Prepared::BASINS, N_HRUS) && ok;
  ok = CompareReader("gauge data table", dir + "table.jdt", ParseTimeSeriesFile, Prepared::GAUGES, N_GAUGES) && ok;
  ok = CompareReader("per-gauge data blocks", dir + "blocks.jdt", ParseTimeSeriesFile, Prepared::NOTHING, N_GAUGES) &&
       ok;
  return ok ? 0 : 1;
}
