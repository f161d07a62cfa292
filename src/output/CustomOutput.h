// A user-defined output: one state variable or forcing, gathered over a
// period, reduced to a statistic, per spatial unit. Until the output
// subsystem is built it holds its definition and its file path only.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"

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

constexpr int MAX_HISTOGRAM_BINS = 40;

class CCustomOutput {
 public:
  // Stops without a model, for BY_HRU_IN_GROUP without a group (index -1) and
  // for a forcing name that is no forcing keyword. The file path is fixed
  // here from the options in force.
  CCustomOutput(diagnostic variable, sv_type sv, int sv_index, const std::string &force_string, agg_stat stat,
                time_agg how_long, spatial_agg over_what, const std::string &filename, int kk,
                const CModel *pMod, const optStruct &Options);

  void SetHistogramParams(double minv, double maxv, int numBins);

  void InitializeCustomOutput(const optStruct &) {}
  void WriteFileHeader(const optStruct &) {}
  void WriteCustomOutput(const time_struct &, const optStruct &) {}
  void CloseFiles() {}

  diagnostic GetVariableKind() const { return _varKind; }
  sv_type GetSVType() const { return _svType; }
  int GetSVIndex() const { return _svIndex; }
  std::string GetForcingName() const { return _forcingName; }
  agg_stat GetAggStat() const { return _aggStat; }
  time_agg GetTimeAgg() const { return _timeAgg; }
  spatial_agg GetSpatialAgg() const { return _spaceAgg; }
  int GetGroupIndex() const { return _groupIndex; }
  std::string GetFileName() const { return _fileName; }  // full path
  double GetHistogramMin() const { return _histMin; }
  double GetHistogramMax() const { return _histMax; }
  int GetNumBins() const { return _numBins; }

 private:
  diagnostic _varKind;
  sv_type _svType;  // as the reader passed it
  int _svIndex;     // global state-variable index, -1 for a forcing
  std::string _forcingName;
  agg_stat _aggStat;
  time_agg _timeAgg;
  spatial_agg _spaceAgg;
  int _groupIndex;  // of the named group for BY_HRU_IN_GROUP, else -1
  double _histMin = 0.0;
  double _histMax = 10.0;
  int _numBins = 1;
  std::string _varName = "UNKNOWN";
  std::string _fileName;
  const CModel *_pModel;  // borrowed
};
