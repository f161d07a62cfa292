// The model's side of the meteorological forcing: which gauges feed each HRU
// and the forcing record every HRU receives at the start of a step.
#include <cmath>
#include <new>

#include "forcing/Gauge.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "model/StepIndex.h"

// Builds a row of weights per HRU with a column per gauge, and reports an error unless each row
// sums to 1. UpdateHRUForcingFunctions reads these rows, so this has to run before it, and again
// if the number of HRUs changes.
void CModel::GenerateGaugeWeights(const optStruct &Options) {
  const int nHRUs = GetNumHRUs();
  const int nGauges = GetNumGauges();
  try {
    _aGaugeWeights.assign(nHRUs, std::vector<double>(nGauges, 0.0));
  } catch (const std::bad_alloc &) { ExitGracefully("GenerateGaugeWeights", EXIT_NO_MEMORY); }

  for (int k = 0; k < nHRUs; k++) {
    const location hru = _aHRUs[k]->GetCentroid();
    switch (Options.interpolation) {
      case INTERP_AVERAGE_ALL:
        for (int g = 0; g < nGauges; g++) { _aGaugeWeights[k][g] = 1.0 / nGauges; }
        break;
      case INTERP_NEAREST_NEIGHBOR: {
        // Squared distances rank the gauges as distances do, so no root is taken: offsets of 3000
        // m and 4000 m compare as 25,000,000 m2.
        double nearest = ALMOST_INF;  // m2
        int g_near = 0;
        for (int g = 0; g < nGauges; g++) {
          const location gauge = _aGauges[g]->GetLocation();
          const double dx = gauge.UTM_x - hru.UTM_x;
          const double dy = gauge.UTM_y - hru.UTM_y;
          if (dx * dx + dy * dy < nearest) {  // the first of equally near gauges keeps it
            nearest = dx * dx + dy * dy;
            g_near = g;
          }
        }
        _aGaugeWeights[k][g_near] = 1.0;
        break;
      }
      case INTERP_INVERSE_DISTANCE:
      case INTERP_INVERSE_DISTANCE_ELEVATION:
      case INTERP_FROM_FILE:
        ExitGracefully(
            "CModel::GenerateGaugeWeights: only the interpolation methods INTERP_NEAREST_NEIGHBOR and INTERP_AVERAGE_ALL are available in this version",
            EXIT_STUB_CALLED);
        break;
      default:
        ExitGracefully("CModel::GenerateGaugeWeights: Invalid interpolation method", EXIT_BAD_INPUT);
        break;
    }
  }

  for (int k = 0; k < nHRUs; k++) {
    double sum = 0.0;
    for (int g = 0; g < nGauges; g++) { sum += _aGaugeWeights[k][g]; }
    // The tolerance absorbs rounding: ten weights of 0.1 add up to slightly less than 1. Averaging
    // over no gauges leaves a sum of 0 and is caught here.
    ExitGracefullyIf(std::fabs(sum - 1.0) > REAL_SMALL,
                     "GenerateGaugeWeights: Bad weighting scheme- weights for each HRU must sum to 1",
                     EXIT_BAD_INPUT);
  }
}

void CModel::UpdateHRUForcingFunctions(const optStruct &Options, const time_struct &tt) {
  const int n = GetStepIndex(tt.model_time, Options.timestep);
  const int nGauges = GetNumGauges();
  // The loop indexes the weight rows by HRU, so a row count that differs from the HRU count would
  // read outside the table.
  ExitGracefullyIf(static_cast<int>(_aGaugeWeights.size()) != GetNumHRUs(),
                   "CModel::UpdateHRUForcingFunctions: the model must be initialized first",
                   EXIT_RUNTIME_FAULT);
  force_struct F;
  for (int k = 0; k < GetNumHRUs(); k++) {
    // F is shared by the whole loop and built up gauge by gauge, so without clearing it an HRU
    // would start from the record of the one before.
    ZeroOutForcings(F);
    for (int g = 0; g < nGauges; g++) {
      const double w = _aGaugeWeights[k][g];
      // Under nearest neighbour this leaves a single gauge to read per HRU.
      if (w != 0.0) { _aGauges[g]->AddForcingsForStep(n, w, F); }
    }
    _aHRUs[k]->UpdateForcingFunctions(F);
  }
}
