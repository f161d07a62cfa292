// Series whose samples are given directly, as the modelled companions and
// the observations hold them after initialisation: sample i at model time
// i x interval from the start of the run.
#pragma once

#include <memory>
#include <vector>

#include "forcing/IrregularTimeSeries.h"
#include "forcing/TimeSeries.h"

inline std::unique_ptr<CTimeSeries> SampledSeries(const std::vector<double> &samples, double interval = 1.0) {
  const int n = static_cast<int>(samples.size());
  auto ts = std::make_unique<CTimeSeries>("SERIES", "1", "", 0.0, 2001, interval, n, true);
  ts->InitializeResample(n, interval);
  for (int i = 0; i < n; i++) { ts->SetSampledValue(i, samples[static_cast<size_t>(i)]); }
  return ts;
}

// An observation with no sample inside a run of duration days from 1 January
// 2001: its one observation lies a year earlier.
inline std::unique_ptr<CIrregularTimeSeries> SeriesWithoutSamples(double duration) {
  const double value = 1.0, day = 0.0;
  const int year = 2000;
  auto ts = std::make_unique<CIrregularTimeSeries>("SERIES", "1", "", &value, &day, &year, 1);
  ts->Initialize(0.0, 2001, duration, 1.0, true);
  return ts;
}
