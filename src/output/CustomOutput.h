// A user-defined output: one state variable or forcing, gathered over a
// period (a day, a calendar month, a calendar year or every step), reduced
// to a statistic, for every spatial unit (HRU, sub-basin, the watershed, HRU
// group, or the HRUs of one group), in csv or EnSim tb0 form.
//
// Life: defined while the main model file is read; initialised with the
// model (the file name, the units and the sample buffers are fixed then,
// from the options in their final state); header written with the other
// output files; one sample per unit per step; a row at every period end.
#pragma once

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"
#include "output/CustomOutputStatistics.h"
#include "output/OutputFile.h"

class CModel;
struct optStruct;
struct time_struct;

enum diagnostic { VAR_STATE_VAR = 0, VAR_FORCING_FUNCTION = 1 };

enum time_agg { HOURLY = 0, DAILY = 1, MONTHLY = 2, YEARLY = 3, CONTINUOUS = 4 };

enum agg_stat {
  AVERAGE = 0,
  MAXIMUM = 1,
  MINIMUM = 2,
  MEDIAN = 3,
  RANGE = 4,
  AGG_95CI = 5,
  QUARTILES = 6,
  HISTOGRAM = 7
};

enum spatial_agg { BY_HRU = 0, BY_BASIN = 1, ENTIRE_WATERSHED = 2, BY_HRU_GROUP = 3, BY_HRU_IN_GROUP = 4 };

// The keywords of :CustomOutput.
extern const KeywordTable<time_agg> TIME_AGG_KEYWORDS;
extern const KeywordTable<agg_stat> AGG_STAT_KEYWORDS;
extern const KeywordTable<spatial_agg> SPATIAL_AGG_KEYWORDS;  // BY_HRU_IN_GROUP has no keyword
// The words of file names and headers ("Daily", "95%", "ByHRU"); HOURLY has none.
extern const KeywordTable<time_agg> TIME_AGG_WORDS;
extern const KeywordTable<agg_stat> AGG_STAT_WORDS;
extern const KeywordTable<spatial_agg> SPATIAL_AGG_WORDS;

class CCustomOutput {
 public:
  // Stops without a model, for BY_HRU_IN_GROUP without a group (index -1),
  // for a state-variable index the model lacks and for a forcing name that
  // is no forcing keyword. filename: empty for the default name, else the
  // name used unchanged after the output directory and run name.
  CCustomOutput(diagnostic variable, sv_type sv, int sv_index, const std::string &force_string, agg_stat stat,
                time_agg how_long, spatial_agg over_what, const std::string &filename, int kk,
                const CModel *pMod, const optStruct &Options);
  ~CCustomOutput();
  CCustomOutput(const CCustomOutput &) = delete;
  CCustomOutput &operator=(const CCustomOutput &) = delete;

  // Bounds and bin count of a HISTOGRAM; stops for fewer than 1 or more than
  // MAX_HISTOGRAM_BINS bins and for an upper bound not above the lower one.
  void SetHistogramParams(double minv, double maxv, int numBins);

  // Once, with the model initialised and every option read: the file name,
  // the spatial units and the sample buffers. Stops for a period or a
  // statistic it cannot gather and for constituent concentrations over
  // anything but single HRUs.
  void InitializeCustomOutput(const optStruct &Options);
  // Opens the file and writes its header; stops the run, as the standard
  // files do, when the file cannot be created or written.
  void WriteFileHeader(const optStruct &Options);
  // One step, with the time record of its end: a sample of every unit, and
  // a row when the step ends a period. The caller checks WriteFailed().
  void WriteCustomOutput(const time_struct &tt, const optStruct &Options);
  bool WriteFailed() const { return _file.Failed(); }  // a header or row since the opening was lost
  // True when every write went through and the file closed cleanly (or was
  // not open); may be called more than once.
  bool CloseFiles();

  diagnostic GetVariableKind() const { return _varKind; }
  sv_type GetSVType() const { return _svType; }
  int GetSVIndex() const { return _svIndex; }
  std::string GetForcingName() const { return _forcingName; }
  agg_stat GetAggStat() const { return _aggStat; }
  time_agg GetTimeAgg() const { return _timeAgg; }
  spatial_agg GetSpatialAgg() const { return _spaceAgg; }
  int GetGroupIndex() const { return _groupIndex; }
  std::string GetFileName() const { return _fileName; }  // full path; empty until initialised
  // The full path this output takes when initialised with these options.
  std::string FileNameFor(const optStruct &Options) const;
  std::string GetVarName() const { return _varName; }
  std::string GetVarUnits() const { return _varUnits; }
  double GetHistogramMin() const { return _histMin; }
  double GetHistogramMax() const { return _histMax; }
  int GetNumBins() const { return _numBins; }
  int GetNumUnits() const { return _numUnits; }
  int GetBufferLength() const { return _bufferLength; }
  int GetNumSamples() const { return _numSamples; }  // in the open period

 private:
  diagnostic _varKind;
  sv_type _svType;  // as the reader passed it; the model's type of _svIndex is used
  int _svIndex;     // global state-variable index, -1 for a forcing
  std::string _forcingName;
  agg_stat _aggStat;
  time_agg _timeAgg;
  spatial_agg _spaceAgg;
  int _groupIndex;  // of the named group for BY_HRU_IN_GROUP, else -1
  double _histMin = 0.0;
  double _histMax = 10.0;
  int _numBins = 1;

  std::string _givenFileName;  // as the command gave it; empty for the default
  std::string _fileName;       // full path, fixed at initialisation
  std::string _varName = "UNKNOWN";
  std::string _varUnits = "none";
  std::string _timeAggWord = "UNKNOWN";
  std::string _statWord = "UNKNOWN";
  std::string _spaceAggWord = "UNKNOWN";

  bool _isConcentration = false;  // a CONSTITUENT mass reported as mg/L
  int _waterIndex = -1;           // for a concentration: the water store holding the mass

  std::vector<std::vector<double>> _data;  // one sample buffer per unit
  int _numUnits = 1;
  int _bufferLength = 0;
  int _numSamples = 0;
  long long _stepsTaken = 0;  // calls after model time 0: the step count fixes the daily periods
  std::array<int, MAX_HISTOGRAM_BINS> _histCounts{};

  const CModel *_pModel;  // borrowed
  OutputFile _file;
  std::ofstream &_stream = _file.Stream();  // headers and rows

  void WriteCSVFileHeader();
  void WriteEnSimFileHeader(const optStruct &Options);
  void WriteCSVCustomOutput(const time_struct &tt, const optStruct &Options);
  void WriteEnSimCustomOutput(const time_struct &tt, const optStruct &Options);
  // The one procedure of both forms: sep follows every cell.
  void WriteRow(const time_struct &tt, const optStruct &Options, bool ensim, char sep);

  int ColumnsPerUnit() const;
  std::string UnitLabel(int k) const;
  double Sample(int k) const;
  bool PeriodEnds(const time_struct &tt, const optStruct &Options) const;
  double LabelTime(const time_struct &tt, const optStruct &Options) const;  // model time naming a closed period
  void ResetBuffer(int k);
  void WriteStatistic(int k, char sep);
};
