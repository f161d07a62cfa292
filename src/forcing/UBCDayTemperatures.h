// The day's positive temperature that the UBC sub-daily correction shares out
// over the day's steps: for every step of the day the HRU's weighted gauge
// temperatures, corrected for elevation, and their positive parts summed.
//
// The sum is the same at every step of a day, so it is made once per HRU and
// day and kept while what it reads stays the same: the gauges' samples of the
// day (taken once for all HRUs), the HRU's elevations, and the options and
// global lapse parameters the temperature correction reads. Anything else
// (another day, elevation, step or lapse parameter) makes it anew.
#pragma once

#include <utility>
#include <vector>

class CModel;
struct optStruct;
struct time_struct;

class CUBCDayTemperatures {
 public:
  // Room for the run's HRUs and gauges and a day of num_samples steps of
  // tstep (d), made once with the forcing tables.
  void Reserve(int nHRUs, int nGauges, double tstep, int num_samples);

  // C·steps: the sum over the steps of the day holding tt of max(corrected
  // temperature, 0) for HRU k with its gauges (position, weight); steps from
  // num_samples on lie past the run and add nothing.
  double PositiveSum(const CModel &m, const optStruct &Options, const std::vector<std::pair<int, double>> &gauges,
                     double elev, double ref_elev, const time_struct &tt, int k, int num_samples);

 private:
  // What the temperature correction reads beyond the samples, bit for bit:
  // the method, the step and the global lapse parameters the method reads.
  struct LapseInputs {
    static constexpr int N = 19;
    int method = -1;
    int count = 0;  // of the values held
    double values[N] = {};  // compared bit for bit
    // Takes the current inputs; true when they differ from those held.
    bool Update(const optStruct &Options);
  };
  struct HRUSum {
    int generation = -1;  // of the lapse inputs it was made with; -1: never made
    int first = 0, end = 0;
    double elev = 0.0, ref_elev = 0.0;  // m
    double sum = 0.0;
  };
  // Per step of the day and gauge: TEMP_AVE, TEMP_DAILY_MAX, TEMP_DAILY_MIN
  // and the PRECIP average of the step's day.
  static constexpr int SAMPLES_PER_GAUGE = 4;

  void TakeGaugeSamples(const CModel &m, int first, int end, double tstep);
  double Sum(const CModel &m, const optStruct &Options, const std::vector<std::pair<int, double>> &gauges,
             double elev, double ref_elev, const time_struct &tt);

  int _nGauges = 0;
  int _first = 0, _end = -1;  // the steps [first, end) whose samples are held
  double _tstep = 0.0;
  std::vector<double> _samples;   // [gauge][step - first][SAMPLES_PER_GAUGE]
  std::vector<double> _weighted;  // [step - first][SAMPLES_PER_GAUGE], an HRU's weighted samples
  LapseInputs _lapse;
  int _generation = 0;
  std::vector<HRUSum> _sums;  // per HRU
};
