// Irregular time series: observations, each with its own stamp (Julian day
// and year), kept in the order read, which is to be ascending in time.
// The observations whose model time lies in [0, duration) form the samples.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "forcing/TimeSeriesABC.h"

class CParser;

class CIrregularTimeSeries : public CTimeSeriesABC {
 public:
  CIrregularTimeSeries(const std::string &name, const std::string &tag, const std::string &filename,
                       const double *vals, const double *ObsDays, const int *ObsYears, int numObs);
  ~CIrregularTimeSeries() override = default;

  // The body of an irregular block: N lines "yyyy-mm-dd hh:mm:ss value" or
  // "julian_day year value", then a closing line that is skipped.
  static std::unique_ptr<CIrregularTimeSeries> Parse(CParser *p, const std::string &name, const std::string &tag,
                                                     int N);

  // Model times of the observations; the time step is not used.
  void Initialize(double model_start_day, int model_start_year, double model_duration, double timestep,
                  bool is_observation) override;

  double GetInterval() const override { return 0.0; }
  double GetTime(int n) const override;  // model time of observation n, d
  double GetValue(int n) const override;
  int GetNumValues() const override { return static_cast<int>(values.size()); }

  // Over the closed window [t, t + tstep]: an observation on a boundary
  // belongs to both neighbouring windows.
  double GetAvgValue(const double &t, const double &tstep) const override;
  double GetMinValue(const double &t, const double &tstep) const override;
  double GetMaxValue(const double &t, const double &tstep) const override;

  double GetSampledValue(int nn) const override;
  double GetSampledTime(int nn) const override;
  double GetSampledInterval() const override { return 0.0; }
  int GetNumSampledValues() const override { return num_in_period; }

 private:
  std::vector<int> years;      // year of each stamp
  std::vector<double> days;    // Julian day of each stamp, with fraction
  std::vector<double> times;   // model time of each observation, d; made by Initialize
  std::vector<double> values;  // the observed values, never empty
  int first_in_period;         // first observation at model time >= 0; -1 until found
  int num_in_period;           // observations in [0, duration)
  bool is_forcing_input;       // last initialised as input, not as an observation

  int SampleIndex(int nn) const;  // stored position of sample nn, -1 when none
};
