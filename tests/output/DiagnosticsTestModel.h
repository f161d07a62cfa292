// A one-HRU watershed whose outflow and soil water change every day, for the
// observation and diagnostics tests, and small helpers around it.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/Diagnostic.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

// The precipitation of the step into one store.
class RainInto : public CHydroProcessABC {
 public:
  explicit RainInto(int to) : CHydroProcessABC(PRECIPITATION, pModel->GetStateVarIndex(ATMOS_PRECIP), to) {}
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *pHRU, const optStruct &, const time_struct &,
                        double *rates) const override {
    rates[0] = pHRU->GetForcingFunctions()->precip;
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
};

// Daily rain of a repeating, uneven pattern, from 1 January 2000, for 400 days.
inline CTimeSeries *UnevenRain() {
  const double pattern[] = {0.0, 12.0, 3.0, 25.0, 0.0, 7.0, 1.0};
  std::vector<double> rain;
  for (int d = 0; d < 400; d++) { rain.push_back(pattern[d % 7]); }
  return new CTimeSeries("PRECIP", "", "", 0.0, 2000, 1.0, rain, true);
}

// Sub-basin 1, the outlet, with HRU 1 of 10 km2: the rain soaks into one
// soil layer, 30 % of which runs off each day.
inline void RainyBasin(ModelBuilder &b) {
  b.SoilLayers(1).SubBasin(1, -1).HRU(1, 1, 10.0).State(SOIL, 0, 20.0).Gauge("G").Forcing(PRECIP, 0.0);
  b.Process([](CModel &m) { return new RainInto(m.GetStateVarIndex(SOIL, 0)); })
      .Process([](CModel &m) {
        return new CmvLinearTest(m.GetStateVarIndex(SOIL, 0), m.GetStateVarIndex(SURFACE_WATER), 0.3);
      });
}

// After Build(): the uneven rain in place of the constant one.
inline void MakeRainUneven(CModel &m) { m.GetGauge(0)->AddTimeSeries(UnevenRain(), PRECIP); }

inline CDiagnostic *MakeDiagnostic() { return new CDiagnostic(); }

// Names of the files in the test's output directory, sorted.
inline std::vector<std::string> OutputFilesIn(const ScopedOutputDir &dir) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
