#include "output/CustomOutput.h"

#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/Options.h"
#include "model/Model.h"

namespace {
// clang-format off
constexpr KeywordRow<time_agg> TIME_AGGS[] = {
    {"HOURLY", HOURLY}, {"DAILY", DAILY}, {"MONTHLY", MONTHLY}, {"YEARLY", YEARLY}, {"ANNUAL", YEARLY},
    {"CONTINUOUS", CONTINUOUS},
};
constexpr KeywordRow<agg_stat> AGG_STATS[] = {
    {"AVERAGE", AVERAGE}, {"MAXIMUM", MAXIMUM}, {"MINIMUM", MINIMUM}, {"MEDIAN", MEDIAN}, {"RANGE", RANGE},
    {"95CI", AGG_95CI}, {"QUARTILES", QUARTILES}, {"HISTOGRAM", HISTOGRAM},
};
// BY_HRU_IN_GROUP is written "BY_HRU ONLY group": it has no keyword of its own.
constexpr KeywordRow<spatial_agg> SPATIAL_AGGS[] = {
    {"BY_HRU", BY_HRU}, {"BY_BASIN", BY_BASIN}, {"ENTIRE_WATERSHED", ENTIRE_WATERSHED},
    {"BY_HRU_GROUP", BY_HRU_GROUP}, {"BY_GROUP", BY_HRU_GROUP},
};

// The words of file names and headers. HOURLY has none: no period is defined for it.
constexpr KeywordRow<time_agg> TIME_AGG_WORD_ROWS[] = {
    {"Daily", DAILY}, {"Monthly", MONTHLY}, {"Yearly", YEARLY}, {"Continuous", CONTINUOUS},
};
constexpr KeywordRow<agg_stat> AGG_STAT_WORD_ROWS[] = {
    {"Average", AVERAGE}, {"Maximum", MAXIMUM}, {"Minimum", MINIMUM}, {"Median", MEDIAN}, {"Range", RANGE},
    {"95%", AGG_95CI}, {"Quartiles", QUARTILES}, {"Histogram", HISTOGRAM},
};
constexpr KeywordRow<spatial_agg> SPATIAL_AGG_WORD_ROWS[] = {
    {"ByHRU", BY_HRU}, {"BySubbasin", BY_BASIN}, {"ByWatershed", ENTIRE_WATERSHED}, {"ByHRUGroup", BY_HRU_GROUP},
    {"ByHRU", BY_HRU_IN_GROUP},
};
// clang-format on

template <class E>
std::string WordOf(const KeywordTable<E> &words, E value) {
  const std::string word = words.Name(value);
  return word.empty() ? "UNKNOWN" : word;
}
}  // namespace

const KeywordTable<time_agg> TIME_AGG_KEYWORDS(TIME_AGGS);
const KeywordTable<agg_stat> AGG_STAT_KEYWORDS(AGG_STATS);
const KeywordTable<spatial_agg> SPATIAL_AGG_KEYWORDS(SPATIAL_AGGS);
const KeywordTable<time_agg> TIME_AGG_WORDS(TIME_AGG_WORD_ROWS);
const KeywordTable<agg_stat> AGG_STAT_WORDS(AGG_STAT_WORD_ROWS);
const KeywordTable<spatial_agg> SPATIAL_AGG_WORDS(SPATIAL_AGG_WORD_ROWS);

CCustomOutput::CCustomOutput(diagnostic variable, sv_type sv, int sv_index, const std::string &force_string,
                             agg_stat stat, time_agg how_long, spatial_agg over_what, const std::string &filename,
                             int kk, const CModel *pMod, const optStruct &Options)
    : _varKind(variable),
      _svType(sv),
      _svIndex(sv_index),
      _forcingName(force_string),
      _aggStat(stat),
      _timeAgg(how_long),
      _spaceAgg(over_what),
      _groupIndex(kk),
      _pModel(pMod) {
  ExitGracefullyIf(_pModel == nullptr, "CCustomOutput Constructor: NULL model", EXIT_BAD_INPUT);
  ExitGracefullyIf(_groupIndex == -1 && _spaceAgg == BY_HRU_IN_GROUP,
                   "CCustomOutput Constructor: invalid HRU group index for Select HRU Aggregation. Undefined HRU group?",
                   EXIT_BAD_INPUT);
  if (_varKind == VAR_STATE_VAR) {
    _varName = CStateVariable::SVTypeToString(_pModel->GetStateVarType(_svIndex), _pModel->GetStateVarLayer(_svIndex));
  } else if (_varKind == VAR_FORCING_FUNCTION) {
    ExitGracefullyIf(GetForcingTypeFromString(_forcingName) == FORCING_UNRECOGNIZED,
                     "CCustomOutput Constructor: invalid forcing type string", EXIT_BAD_INPUT);
    _varName = _forcingName;
  }

  const std::string prefix = Options.run_name.empty() ? Options.output_dir : Options.output_dir + Options.run_name + "_";
  if (!filename.empty()) {
    _fileName = prefix + filename;
  } else {
    const std::string extension = Options.output_format == OUTPUT_ENSIM ? ".tb0" : ".csv";
    _fileName = prefix + _varName + "_" + WordOf(TIME_AGG_WORDS, _timeAgg) + "_" + WordOf(AGG_STAT_WORDS, _aggStat) +
                "_" + WordOf(SPATIAL_AGG_WORDS, _spaceAgg) + extension;
  }
}

void CCustomOutput::SetHistogramParams(double minv, double maxv, int numBins) {
  _histMin = minv;
  _histMax = maxv;
  _numBins = numBins;
}
