// Gauge interpolation weights on small layouts, and the gauge weighting file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forcing/Gauge.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

namespace {

// 1 km of latitude, in degrees, near 45 N.
constexpr double KM = 1.0 / 111.13;
// On the central meridian of the model's UTM zone distances are plain.
constexpr double LON = -81.0;

// A process for the builder to put into the model; the weights do not depend on it. It is passed
// as a function because the index of the soil store can be asked for only once a model exists.
CHydroProcessABC *Drain(CModel &m) { return new CmvLinearTest(m.GetStateVarIndex(SOIL, 0), 0, 0.1); }

// One row for each HRU and one column for each gauge, the layout of the expected tables.
std::vector<std::vector<double>> Weights(const CModel &m) {
  std::vector<std::vector<double>> w(m.GetNumHRUs(), std::vector<double>(m.GetNumGauges()));
  for (int k = 0; k < m.GetNumHRUs(); k++) {
    for (int g = 0; g < m.GetNumGauges(); g++) { w[k][g] = m.GetGaugeWeight(k, g); }
  }
  return w;
}

// Only the number of rows is checked beforehand, so each expected row must have a value for every
// gauge. The sum keeps its own tight tolerance, even where tol is loose.
void ExpectWeights(const CModel &m, const std::vector<std::vector<double>> &expected, double tol) {
  const auto w = Weights(m);
  ASSERT_EQ(w.size(), expected.size());
  for (size_t k = 0; k < w.size(); k++) {
    double sum = 0.0;
    for (size_t g = 0; g < w[k].size(); g++) {
      EXPECT_NEAR(w[k][g], expected[k][g], tol) << k << "," << g;
      sum += w[k][g];
    }
    EXPECT_NEAR(sum, 1.0, 1e-12) << k;
  }
}

TEST(GaugeWeightsTest, MethodsOnASmallLayout) {
  struct GaugeAt {
    double lat, lon, elev;
  };
  struct Case {
    interp_method method;
    std::vector<GaugeAt> gauges;
    double hru_elev;
    std::vector<double> weights;  // of the one HRU at 45 N on the meridian
    double tol;
    const char *label;
  };
  // Distances of 1 and 2 km give 1 and 1/4, hence 0.8 and 0.2: the weights follow the inverse
  // square. KM is rounded, so that row needs the tolerance of 1e-4. The elevation method uses the
  // height difference in the same way and ignores position, as the gauge at the HRU's own place
  // gets nothing. A distance of zero cannot be divided by, so one gauge takes the full weight.
  // Among equals the inverse-distance methods keep the last gauge, nearest neighbour the first.
  const Case cases[] = {
      {INTERP_INVERSE_DISTANCE, {{45 + KM, LON, 0}, {45 - 2 * KM, LON, 0}}, 0, {0.8, 0.2}, 1e-4, "1 km and 2 km"},
      {INTERP_INVERSE_DISTANCE, {{45 + KM, LON, 0}, {45, LON, 0}, {45 - KM, LON, 0}}, 0, {0, 1, 0}, 0,
       "centroid on a gauge"},
      {INTERP_INVERSE_DISTANCE, {{45, LON, 0}, {45, LON, 0}, {46, LON, 0}}, 0, {0, 1, 0}, 0,
       "two gauges on the centroid: the last"},
      {INTERP_NEAREST_NEIGHBOR, {{45, LON + 0.01, 0}, {45, LON + 0.01, 0}, {45 + 2 * KM, LON, 0}}, 0, {1, 0, 0}, 0,
       "equally near (one place): the first"},
      {INTERP_NEAREST_NEIGHBOR, {{46, LON, 0}, {45 - KM, LON, 0}}, 0, {0, 1}, 0, "the nearer"},
      {INTERP_INVERSE_DISTANCE_ELEVATION, {{46, LON, 1100}, {44, LON, 2100}}, 100, {0.8, 0.2}, 1e-12,
       "1000 m and 2000 m above"},
      {INTERP_INVERSE_DISTANCE_ELEVATION, {{46, LON, 100}, {44, LON, 100}, {45, LON, 500}}, 100, {0, 1, 0}, 0,
       "two at the HRU's elevation: the later"},
      {INTERP_AVERAGE_ALL, {{46, LON, 0}, {44, LON, 0}, {45, LON, 0}}, 0, {1 / 3.0, 1 / 3.0, 1 / 3.0}, 1e-15,
       "three gauges"},
      {INTERP_INVERSE_DISTANCE, {{45.3, LON, 0}}, 0, {1}, 0, "one gauge"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    ModelBuilder b;
    b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).At(45.0, LON).Elevation(c.hru_elev);
    for (size_t g = 0; g < c.gauges.size(); g++) {
      b.Gauge("G" + std::to_string(g)).At(c.gauges[g].lat, c.gauges[g].lon).Elevation(c.gauges[g].elev);
    }
    // Must be set before BuildInitialized, during which the weights are generated.
    Options.interpolation = c.method;
    CModel *m = b.BuildInitialized();
    ExpectWeights(*m, {c.weights}, c.tol);
  }
}

TEST(GaugeWeightsTest, InverseDistanceRowsSumToOne) {
  ScopedOutputDir dir;
  ModelBuilder b;
  b.Process(Drain).SubBasin(1, -1);
  // The spacings are chosen so that no HRU shares a longitude with a gauge. No gauge then takes
  // the full weight, and each one must get a share above zero.
  for (int k = 0; k < 7; k++) { b.HRU(k + 1, 1, 1.0).At(44.0 + 0.37 * k, -79.0 - 0.61 * k); }
  for (int g = 0; g < 9; g++) { b.Gauge("G" + std::to_string(g)).At(43.5 + 0.29 * g, -82.0 + 0.43 * g); }
  Options.interpolation = INTERP_INVERSE_DISTANCE;
  CModel *m = b.BuildInitialized();
  for (const std::vector<double> &row : Weights(*m)) {
    double sum = 0.0;
    for (double w : row) {
      EXPECT_GT(w, 0.0);
      sum += w;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
}

// Three HRUs, two gauges, weights from a file.
CModel *BuildFromFile(ModelBuilder &b, const ScopedOutputDir &dir, const std::string &text) {
  b.Process(Drain).SubBasin(1, -1).HRU(1, 1, 1.0).HRU(2, 1, 1.0).HRU(3, 1, 1.0).Gauge("A").Gauge("B");
  Options.interpolation = INTERP_FROM_FILE;
  Options.interpolation_file = dir.Path() + "weights.txt";
  // Empty text writes nothing, which lets a test leave the file missing or put something else at
  // its path.
  if (!text.empty()) { WriteTextFile(Options.interpolation_file, text); }
  return b.BuildInitialized();
}

TEST(GaugeWeightsTest, TheWeightingFileGivesEveryRow) {
  ScopedOutputDir dir;
  ModelBuilder b;
  // The line "2, 3" gives gauges first, then HRUs, and a comma may separate them. Comments, tags,
  // the header and the blank line between the rows are skipped.
  CModel *m = BuildFromFile(b, dir,
                            "# weights\n:GaugeWeightTable\n* note\nheader\n2, 3\n0.5 0.5\n\n1.0 0.0\n-0.25 1.25\n"
                            ":EndGaugeWeightTable\n");
  // A negative weight is accepted as long as its row sums to 1: -0.25 + 1.25.
  ExpectWeights(*m, {{0.5, 0.5}, {1.0, 0.0}, {-0.25, 1.25}}, 0.0);
}

TEST(GaugeWeightsDeathTest, BadWeightingFilesStop) {
  const char *const sum = "GenerateGaugeWeights: Bad weighting scheme- weights for each HRU must sum to 1";
  // A surplus value, a sum of 0.999999 and a missing third row all end in the message about the
  // sum. The rows "3 3" and "2 4" each change one count of the model's 2 gauges and 3 HRUs, which
  // fixes their order in the file.
  const struct {
    const char *text;
    const char *message;  // the file's path follows when it ends with a blank
  } cases[] = {
      {"2 3\n0.5 0.5\n1.0 0.0 0.0\n0.0 1.0\n", sum},
      {"2 3\n0.5 0.499999\n1.0 0.0\n0.0 1.0\n", sum},
      {"2 3\n0.5 0.5\n1.0 0.0\n", sum},
      {"3 3\n", "GenerateGaugeWeights: the gauge weighting file has an improper number of gauges specified"},
      {"2 4\n", "GenerateGaugeWeights: the gauge weighting file has an improper number of HRUs specified"},
      {":GaugeWeightTable\n# nothing but comments\n", "GenerateGaugeWeights: the gauge weighting file "},
      {"", "GenerateGaugeWeights:: Cannot find gauge weighting file "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    ScopedOutputDir dir;
    ModelBuilder b;
    std::string message = c.message;
    const std::string path = dir.Path() + "weights.txt";
    // Here the path stands in the middle of the message, so this text is matched in full before
    // the general rule for a trailing blank.
    if (message == "GenerateGaugeWeights: the gauge weighting file ") {
      message += path + " ends before its line with the numbers of gauges and HRUs";
    } else if (message.back() == ' ') {
      message += path;
    }
    EXPECT_STOPS_WITH(dir, BuildFromFile(b, dir, c.text), message);
  }
}

TEST(GaugeWeightsDeathTest, AWeightingFileThatIsADirectoryStops) {
  ScopedOutputDir dir;
  ModelBuilder b;
  const std::string path = dir.Path() + "weights.txt";
  // The path exists but cannot be read as a file, so testing for existence alone would not be
  // enough. The directory is made first, and the empty text below keeps BuildFromFile from writing
  // to it.
  std::filesystem::create_directory(path);
  EXPECT_STOPS_WITH(dir, BuildFromFile(b, dir, ""),
                    "GenerateGaugeWeights:: Cannot find gauge weighting file " + path);
}

}  // namespace
