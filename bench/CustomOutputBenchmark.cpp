// Times the custom outputs' per-step work: a daily mean and a monthly median
// of a state variable in every HRU, over ten years of daily steps, against a
// hand-written loop that reads the same values into plain arrays, keeps the
// same running mean and samples, sorts them at the end of each month and
// writes the same rows. Both must write the same rows, or the benchmark fails.
//
// Prints, at 1,000 and 10,000 HRUs, the time per HRU-step of the custom
// outputs and of the hand loop and R = custom outputs / hand loop (each the
// least of 3 alternating repetitions).
//
// Usage: jendo_bench_custom_outputs [--smoke]   (--smoke: 50 HRUs, 90 steps, once)
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "output/CustomOutputStatistics.h"
#include "processes/Flush.h"
#include "support/ModelBuilder.h"

namespace {

constexpr int N_BASINS = 10;
int N_STEPS = 3650;
int REPETITIONS = 3;

// The store's value in HRU k after step n: varies from HRU to HRU and step to step.
double Value(int k, int n) { return 50.0 + (k % 17) + 0.5 * ((n * 7 + k) % 31); }

std::vector<std::string> RowsOf(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> rows;
  std::string line;
  int skipped = 0;
  while (std::getline(in, line)) {
    if (skipped++ >= 2) { rows.push_back(line); }
  }
  return rows;
}

struct Timing {
  double custom = 1e99, hand = 1e99;  // s
};

// The custom outputs, stepped as the row pass steps them.
double RunCustom(CModel &m, CCustomOutput &mean, CCustomOutput &median, int iSoil) {
  mean.InitializeCustomOutput(Options);
  median.InitializeCustomOutput(Options);
  mean.WriteFileHeader(Options);
  median.WriteFileHeader(Options);
  time_struct tt;
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < N_STEPS; n++) {
    for (int k = 0; k < m.GetNumHRUs(); k++) { m.GetHydroUnit(k)->SetStateVarValue(iSoil, Value(k, n)); }
    JulianConvert((n + 1) * Options.timestep, Options.julian_start_day, Options.julian_start_year, tt);
    mean.WriteCustomOutput(tt, Options);
    median.WriteCustomOutput(tt, Options);
  }
  const auto end = std::chrono::steady_clock::now();
  mean.CloseFiles();
  median.CloseFiles();
  return std::chrono::duration<double>(end - start).count();
}

// The same work on plain arrays.
double RunHand(CModel &m, int iSoil, const std::string &mean_path, const std::string &median_path) {
  const int nHRUs = m.GetNumHRUs();
  std::vector<double> mean(static_cast<size_t>(nHRUs), 0.0);
  const int length = static_cast<int>(std::ceil(31.0 / Options.timestep)) + 1;
  std::vector<double> samples(static_cast<size_t>(nHRUs) * length);
  std::ofstream mean_out(mean_path), median_out(median_path);
  mean_out << "\n\n";
  median_out << "\n\n";
  int n_mean = 0, n_median = 0;
  time_struct tt, start_tt, prev;
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < N_STEPS; n++) {
    for (int k = 0; k < nHRUs; k++) { m.GetHydroUnit(k)->SetStateVarValue(iSoil, Value(k, n)); }
    const double t = (n + 1) * Options.timestep;
    JulianConvert(t, Options.julian_start_day, Options.julian_start_year, tt);
    JulianConvert(t - Options.timestep, Options.julian_start_day, Options.julian_start_year, start_tt);
    JulianConvert(t - 1.0, Options.julian_start_day, Options.julian_start_year, prev);
    const bool month_ends = start_tt.month != tt.month || start_tt.year != tt.year;
    n_mean++;
    n_median++;
    mean_out << tt.model_time << ',' << prev.date_string << ',';
    if (month_ends) { median_out << tt.model_time << ',' << prev.date_string.substr(0, 7) << ','; }
    for (int k = 0; k < nHRUs; k++) {
      const double v = m.GetHydroUnit(k)->GetStateVarValue(iSoil);
      double &b = mean[static_cast<size_t>(k)];
      b = (n_mean - 1.0) / n_mean * b + v / n_mean;
      mean_out << b << ',';
      b = 0.0;
      double *x = &samples[static_cast<size_t>(k) * length];
      x[n_median - 1] = v;
      if (month_ends) {
        std::sort(x, x + n_median);
        double q1, q2, q3;
        GetQuartiles(x, n_median, q1, q2, q3);
        median_out << q2 << ',';
      }
    }
    mean_out << '\n';
    n_mean = 0;
    if (month_ends) {
      median_out << '\n';
      n_median = 0;
    }
  }
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(end - start).count();
}

// Months that end within the run: the last one is still open.
size_t MonthsClosed() {
  size_t months = 0;
  time_struct start, end;
  for (int n = 0; n < N_STEPS; n++) {
    JulianConvert(n * Options.timestep, Options.julian_start_day, Options.julian_start_year, start);
    JulianConvert((n + 1) * Options.timestep, Options.julian_start_day, Options.julian_start_year, end);
    months += start.month != end.month ? 1 : 0;
  }
  return months;
}

bool Measure(int nHRUs, const std::string &dir) {
  ModelBuilder b;
  Options.julian_start_year = 2001;
  Options.output_dir = dir;
  b.Duration(N_STEPS).SoilLayers(1);
  for (int s = 0; s < N_BASINS; s++) { b.SubBasin(s + 1, -1); }
  for (int k = 0; k < nHRUs; k++) { b.HRU(k + 1, k % N_BASINS + 1, 1.0 + 0.01 * (k % 37)); }
  b.Gauge("G").Forcing(PRECIP, 0.0);
  b.Process([](CModel &m) { return new CmvFlush(m.GetStateVarIndex(PONDED_WATER), m.GetStateVarIndex(SURFACE_WATER)); });
  CModel *m = b.BuildInitialized();
  const int iSoil = m->GetStateVarIndex(SOIL, 0);
  auto *mean = new CCustomOutput(VAR_STATE_VAR, SOIL, iSoil, "", AVERAGE, DAILY, BY_HRU, "mean.csv", -1, m, Options);
  auto *median = new CCustomOutput(VAR_STATE_VAR, SOIL, iSoil, "", MEDIAN, MONTHLY, BY_HRU, "median.csv", -1, m,
                                   Options);
  m->AddCustomOutput(mean);
  m->AddCustomOutput(median);

  Timing best;
  for (int r = 0; r < REPETITIONS; r++) {
    best.custom = std::min(best.custom, RunCustom(*m, *mean, *median, iSoil));
    best.hand = std::min(best.hand, RunHand(*m, iSoil, dir + "hand_mean.csv", dir + "hand_median.csv"));
  }
  const bool same = RowsOf(dir + "mean.csv") == RowsOf(dir + "hand_mean.csv") &&
                    RowsOf(dir + "median.csv") == RowsOf(dir + "hand_median.csv") &&
                    RowsOf(dir + "median.csv").size() == MonthsClosed();
  const double per = 1e9 / (static_cast<double>(nHRUs) * N_STEPS);
  std::printf("%6d HRUs  custom outputs %7.1f ns/HRU-step  hand loop %7.1f ns/HRU-step  R %.2f%s\n", nHRUs,
              best.custom * per, best.hand * per, best.custom / best.hand, same ? "" : "  ROWS DIFFER");
  return same;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<int> sizes = {1000, 10000};
  if (bench::Smoke(argc, argv)) {
    sizes = {50};
    N_STEPS = 90;
    REPETITIONS = 1;
  }
  bench::CScratchDir scratch("custom_outputs");
  Options.silent_mode = true;
  bool ok = true;
  for (int n : sizes) { ok = Measure(n, scratch.Path()) && ok; }
  return ok ? 0 : 1;
}
