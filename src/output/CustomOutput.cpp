#include "output/CustomOutput.h"

#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/Options.h"
#include "model/Model.h"

namespace {
// clang-format off
constexpr KeywordRow<time_agg> TIME_AGGS[] = {
    {HOURLY,     {"HOURLY"}},  // no period is defined for it: no word
    {DAILY,      {"DAILY"},             "Daily"},
    {MONTHLY,    {"MONTHLY"},           "Monthly"},
    {YEARLY,     {"YEARLY", "ANNUAL"},  "Yearly"},
    {CONTINUOUS, {"CONTINUOUS"},        "Continuous"},
};

constexpr KeywordRow<agg_stat> AGG_STATS[] = {
    {AVERAGE,   {"AVERAGE"},   "Average"},
    {MAXIMUM,   {"MAXIMUM"},   "Maximum"},
    {MINIMUM,   {"MINIMUM"},   "Minimum"},
    {MEDIAN,    {"MEDIAN"},    "Median"},
    {RANGE,     {"RANGE"},     "Range"},
    {AGG_95CI,  {"95CI"},      "95%"},
    {QUARTILES, {"QUARTILES"}, "Quartiles"},
    {HISTOGRAM, {"HISTOGRAM"}, "Histogram"},
};

constexpr KeywordRow<spatial_agg> SPATIAL_AGGS[] = {
    {BY_HRU,           {"BY_HRU"},                   "ByHRU"},
    {BY_BASIN,         {"BY_BASIN"},                 "BySubbasin"},
    {ENTIRE_WATERSHED, {"ENTIRE_WATERSHED"},         "ByWatershed"},
    {BY_HRU_GROUP,     {"BY_HRU_GROUP", "BY_GROUP"}, "ByHRUGroup"},
    {BY_HRU_IN_GROUP,  {},                           "ByHRU"},  // "BY_HRU ONLY group"
};
// clang-format on

template <class E>
std::string WordOf(const KeywordTable<E> &table, E value) {
  const char *word = table.Word(value);
  return word == nullptr ? "UNKNOWN" : word;
}
}  // namespace

const KeywordTable<time_agg> TIME_AGG_KEYWORDS = MakeKeywordTable(TIME_AGGS);
const KeywordTable<agg_stat> AGG_STAT_KEYWORDS = MakeKeywordTable(AGG_STATS);
const KeywordTable<spatial_agg> SPATIAL_AGG_KEYWORDS = MakeKeywordTable(SPATIAL_AGGS);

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
    _fileName = prefix + _varName + "_" + WordOf(TIME_AGG_KEYWORDS, _timeAgg) + "_" +
                WordOf(AGG_STAT_KEYWORDS, _aggStat) + "_" + WordOf(SPATIAL_AGG_KEYWORDS, _spaceAgg) + extension;
  }
}

void CCustomOutput::SetHistogramParams(double minv, double maxv, int numBins) {
  _histMin = minv;
  _histMax = maxv;
  _numBins = numBins;
}
