// The gauges of the model: their initialisation as a set, the weight of every
// gauge for every HRU, and the tables the forcing update keeps for the run.
#include <cmath>
#include <fstream>
#include <new>

#include "forcing/ForcingWorkspace.h"
#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Parser.h"
#include "foundation/TextConversions.h"
#include "model/HydroUnit.h"
#include "model/Model.h"

namespace {

constexpr double COINCIDENT_DISTANCE = 1e-12;  // m; a gauge this near takes the whole weight
// Admits the round-off of weights such as three times 1/3, but not weights rounded to a few
// decimals.
constexpr double WEIGHT_SUM_TOLERANCE = 1e-12;

// Inverse-distance-squared weights of one HRU, given its distance to every gauge.
void InverseDistanceWeights(const std::vector<double> &dist, std::vector<double> &w) {
  // Found before any division: a distance of 0 would make the reciprocal infinite and the
  // normalised weight NaN.
  int coincident = -1;
  for (size_t g = 0; g < dist.size(); g++) {
    if (dist[g] < COINCIDENT_DISTANCE) { coincident = static_cast<int>(g); }  // the last one wins
  }
  if (coincident >= 0) {
    for (size_t g = 0; g < dist.size(); g++) { w[g] = (static_cast<int>(g) == coincident) ? 1.0 : 0.0; }
    return;
  }
  double sum = 0.0;
  for (size_t g = 0; g < dist.size(); g++) { sum += 1.0 / (dist[g] * dist[g]); }
  // Distances of 100 and 200 m give 1e-4 and 2.5e-5, which sum to 1.25e-4, so the weights are 0.8
  // and 0.2.
  for (size_t g = 0; g < dist.size(); g++) { w[g] = 1.0 / (dist[g] * dist[g]) / sum; }
}

// Skips comments, the :GaugeWeightTable line and lines of one token, and takes the next line as
// the counts of gauges and HRUs. Both must match the model. The table that follows has one row per
// HRU and one column per gauge, in the model's order.
void ReadWeightingFile(const std::string &filename, int nGauges, int nHRUs,
                       std::vector<std::vector<double>> &weights) {
  std::ifstream in;
  ExitGracefullyIf(!OpenInputFile(in, filename),
                   "GenerateGaugeWeights:: Cannot find gauge weighting file " + filename, EXIT_BAD_INPUT);
  CParser p(in, filename, 0);
  std::vector<std::string> s;
  int Len = 0;
  while (true) {
    if (p.Tokenize(s, Len)) {
      ExitGracefully("GenerateGaugeWeights: the gauge weighting file " + filename +
                         " ends before its line with the numbers of gauges and HRUs",
                     EXIT_BAD_INPUT);
      return;
    }
    if (IsComment(Len > 0 ? s[0] : std::string(), Len) || s[0] == ":GaugeWeightTable" || Len == 1) { continue; }
    break;
  }
  ExitGracefullyIf(s_to_i(s[0]) != nGauges,
                   "GenerateGaugeWeights: the gauge weighting file has an improper number of gauges specified",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(s_to_i(s[1]) != nHRUs,
                   "GenerateGaugeWeights: the gauge weighting file has an improper number of HRUs specified",
                   EXIT_BAD_INPUT);
  // How the table ended is not examined: rows not read keep zero weights,
  // which the sum check rejects.
  std::vector<std::vector<double>> table;
  p.Parse2DArray_dbl(table, nHRUs, nGauges);
  for (int k = 0; k < nHRUs; k++) { weights[k] = table[k]; }
}

}  // namespace

// Initialises the gauges one by one and stops on missing data only after the last, so that the
// errors of all gauges are recorded together. It has to run before GenerateGaugeWeights, whose
// distances use the UTM coordinates that CGauge::Initialize computes.
void CModel::InitializeGauges(const optStruct &Options) {
  int nMissing = 0;
  for (const std::unique_ptr<CGauge> &pGauge : _aGauges) {
    // While this object lives, messages raised by Initialize refer to the input command that made
    // the gauge.
    const ScopedCommandPlace at(pGauge->GetInputPlace());
    pGauge->Initialize(Options, _UTMZone);
    nMissing += pGauge->GetNumMissingData();
  }
  // Each missing series is recorded above, gauge by gauge.
  ExitGracefullyIf(nMissing > 0,
                   "CModel::Initialize: " + std::to_string(nMissing) +
                       " time series needed by the chosen forcing methods are missing at the gauges (see the "
                       "errors above)",
                   EXIT_BAD_INPUT);
  if (Options.orocorr_temp == OROCORR_UBCWM2 && GetNumGauges() >= 2) {
    ExitGracefullyIf(_aGauges[0]->GetElevation() == _aGauges[1]->GetElevation(),
                     "CModel::Initialize: the first two gauges must lie at different elevations to use "
                     ":OroTempCorrect method OROCORR_UBCWM2",
                     EXIT_BAD_INPUT);
  }
}

// Fills _aGaugeWeights, indexed by HRU and then gauge, checks that each HRU's weights sum to 1,
// and builds the forcing workspace from them. The workspace is derived from the weights, so a
// later change to a weight would not reach it.
void CModel::GenerateGaugeWeights(const optStruct &Options) {
  const int nHRUs = GetNumHRUs();
  const int nGauges = GetNumGauges();
  try {
    // The zeros matter: the nearest-neighbour case writes only the one weight that is not 0.
    _aGaugeWeights.assign(nHRUs, std::vector<double>(nGauges, 0.0));
  } catch (const std::bad_alloc &) { ExitGracefully("GenerateGaugeWeights", EXIT_NO_MEMORY); }

  if (Options.interpolation == INTERP_FROM_FILE) {
    ReadWeightingFile(Options.interpolation_file, nGauges, nHRUs, _aGaugeWeights);
  } else {
    std::vector<double> dist(static_cast<size_t>(nGauges));
    for (int k = 0; k < nHRUs; k++) {
      const CHydroUnit &hru = *_aHRUs[k];
      const location c = hru.GetCentroid();
      std::vector<double> &w = _aGaugeWeights[k];
      switch (Options.interpolation) {
        case INTERP_AVERAGE_ALL:
          for (int g = 0; g < nGauges; g++) { w[g] = 1.0 / nGauges; }
          break;
        case INTERP_NEAREST_NEIGHBOR: {
          double nearest = ALMOST_INF;  // m2
          int g_near = 0;
          for (int g = 0; g < nGauges; g++) {
            const location gl = _aGauges[g]->GetLocation();
            // Squared distances rank the gauges as the distances would, without a square root.
            const double d2 = (gl.UTM_x - c.UTM_x) * (gl.UTM_x - c.UTM_x) + (gl.UTM_y - c.UTM_y) * (gl.UTM_y - c.UTM_y);
            if (d2 < nearest) {  // the first of equally near gauges keeps it
              nearest = d2;
              g_near = g;
            }
          }
          w[g_near] = 1.0;
          break;
        }
        case INTERP_INVERSE_DISTANCE:
          for (int g = 0; g < nGauges; g++) {
            const location gl = _aGauges[g]->GetLocation();
            dist[g] = std::sqrt((gl.UTM_x - c.UTM_x) * (gl.UTM_x - c.UTM_x) + (gl.UTM_y - c.UTM_y) * (gl.UTM_y - c.UTM_y));
          }
          InverseDistanceWeights(dist, w);
          break;
        case INTERP_INVERSE_DISTANCE_ELEVATION:
          // Only the difference in height counts here, not the horizontal distance. If several
          // gauges share the HRU's elevation, the last of them takes the whole weight.
          for (int g = 0; g < nGauges; g++) { dist[g] = std::fabs(hru.GetElevation() - _aGauges[g]->GetElevation()); }
          InverseDistanceWeights(dist, w);
          break;
        default:
          ExitGracefully("CModel::GenerateGaugeWeights: Invalid interpolation method", EXIT_BAD_INPUT);
          break;
      }
    }
  }

  for (int k = 0; k < nHRUs; k++) {
    double sum = 0.0;
    for (int g = 0; g < nGauges; g++) { sum += _aGaugeWeights[k][g]; }
    // Written as a negated test so that a NaN sum is rejected too. Weights read from a file need
    // enough digits: three of 0.333 sum to 0.999 and stop the run. A model without gauges sums to
    // 0 and stops here as well.
    ExitGracefullyIf(!(std::fabs(sum - 1.0) <= WEIGHT_SUM_TOLERANCE),
                     "GenerateGaugeWeights: Bad weighting scheme- weights for each HRU must sum to 1", EXIT_BAD_INPUT);
  }

  // The forcing update's tables, once for the run.
  try {
    _pForcing = std::make_unique<ForcingWorkspace>();
    ForcingWorkspace &W = *_pForcing;
    W.gauge_forcings.assign(static_cast<size_t>(nGauges), force_struct());
    // One flat array, in which the row of gauge g begins at g * GAUGE_ROW.
    W.gauge_weighted.assign(static_cast<size_t>(nGauges) * ForcingWorkspace::GAUGE_ROW, 0.0);
    W.gauge_precip.assign(static_cast<size_t>(nGauges), ForcingWorkspace::GaugePrecip());
    W.hru_gauges.assign(static_cast<size_t>(nHRUs), {});
    // Starts as true for every HRU; the loop below clears it at the first weighted gauge without
    // an ET_RADIA series. Gauges of zero weight have no say.
    W.ET_radia_from_gauges.assign(static_cast<size_t>(nHRUs), 1);
    for (int k = 0; k < nHRUs; k++) {
      for (int g = 0; g < nGauges; g++) {
        const double w = _aGaugeWeights[k][g];
        if (w == 0.0) { continue; }
        // Weights 0.8, 0 and 0.2 give the pairs (0, 0.8) and (2, 0.2), in rising gauge order.
        W.hru_gauges[k].emplace_back(g, w);
        if (_aGauges[g]->GetTimeSeries(ET_RADIA) == nullptr) { W.ET_radia_from_gauges[k] = 0; }
      }
    }
    // The same count that NumSteps gives the gauges, so the generated series and the update agree
    // on the number of steps.
    W.num_samples = CTimeSeries::NumInputSamples(Options.timestep, Options.duration);
    W.ubc_day.Reserve(nHRUs, nGauges, Options.timestep, W.num_samples);
    W.solar.Group(_aHRUs);
  } catch (const std::bad_alloc &) { ExitGracefully("GenerateGaugeWeights", EXIT_NO_MEMORY); }
}
