// Common interface of every time series: regular series (values at a fixed
// interval) and irregular series (observations with their own stamps).
// A series is aligned with the model start and sampled onto the model time
// step once, by Initialize; during the run a per-step user reads sample n
// of step n, an array look-up.
//
// Times: a stamp is a Julian day (0-based day of the year, with fraction) and
// a year; model time is days since the start of the simulation.
#pragma once

#include <string>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"

class CTimeSeriesABC {
 public:
  enum ts_type { TS_REGULAR = 0, TS_IRREGULAR = 1 };

  // Marks a missing value; the same constant as the foundation's BLANK_DATA.
  static constexpr double BLANK_DATA = ::BLANK_DATA;

  CTimeSeriesABC(ts_type type, const std::string &name, const std::string &tag, const std::string &filename);
  // Type, tag, place and owner from the other series; source file empty.
  CTimeSeriesABC(const std::string &name, const CTimeSeriesABC &t);
  virtual ~CTimeSeriesABC() = default;

  CTimeSeriesABC(const CTimeSeriesABC &) = delete;
  CTimeSeriesABC &operator=(const CTimeSeriesABC &) = delete;

  ts_type GetType() const { return series_type; }
  std::string GetName() const { return series_name; }
  std::string GetTag() const { return series_tag; }
  std::string GetSourceFile() const { return source_filename; }
  // The command that made the series (no file for a series made in code),
  // also when it was read from a file that command named.
  const InputPlace &GetInputPlace() const { return series_place; }
  // What the series belongs to, for messages: "gauge Naruna", "sub-basin 3";
  // empty when its name says enough.
  const std::string &GetOwner() const { return series_owner; }
  void SetOwner(const std::string &owner) { series_owner = owner; }

  // Aligns with the model start (day of year, year), checks coverage unless
  // the series is an observation, and builds the samples. Durations in days.
  virtual void Initialize(double model_start_day, int model_start_year, double model_duration,
                          double timestep, bool is_observation) = 0;

  virtual double GetInterval() const = 0;    // d between stored values
  virtual double GetTime(int n) const = 0;   // time of stored value n, d
  virtual double GetValue(int n) const = 0;  // stored value n
  virtual int GetNumValues() const = 0;

  // Statistics over the model-time window [t, t + tstep); BLANK_DATA where
  // the series has no data there.
  virtual double GetAvgValue(const double &t, const double &tstep) const = 0;
  virtual double GetMinValue(const double &t, const double &tstep) const = 0;
  virtual double GetMaxValue(const double &t, const double &tstep) const = 0;

  virtual double GetSampledValue(int nn) const = 0;  // sample of step nn
  virtual double GetSampledTime(int nn) const = 0;   // model time of sample nn, d
  virtual double GetSampledInterval() const = 0;     // d between samples
  virtual int GetNumSampledValues() const = 0;

 protected:
  // Days from 1 January of from_year to 1 January of to_year, leap days
  // included; negative when to_year is earlier.
  static double DaysBetweenYearStarts(int from_year, int to_year);

  // Stops the run because the series does not cover what the run needs: the
  // message, then the series with its owner, the period of its data and the
  // period the run needs it for (each a start day and year and a length in
  // days), at the place of the command that made the series.
  void StopForCoverage(const std::string &message, double data_day, int data_year, double data_days,
                       double run_day, int run_year, double run_days) const;

 private:
  ts_type series_type;
  std::string series_name;      // forcing keyword, observed variable, or a built name
  std::string series_tag;       // owning sub-basin or HRU ID; empty when not needed
  std::string source_filename;  // empty for series made in code
  InputPlace series_place = ScopedReaderContext::CommandPlace();
  std::string series_owner;
};
