/*
 * Sets up one custom output: a state variable or forcing, reduced by a statistic over a time
 * period and over HRUs, sub-basins, HRU groups or the watershed. The constructor checks the choice
 * and fixes the variable's name, units and words, and a histogram also needs SetHistogramParams
 * for its bins. InitializeCustomOutput then names the file, counts the spatial units and gives
 * each a buffer in _data, so the model's HRUs, basins and groups must be complete by then.
 * ColumnsPerUnit and UnitLabel describe the result per unit and rely on that setup.
 */
#include "output/CustomOutput.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "model/HRUGroup.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/OutputDirectory.h"
#include "routing/SubBasin.h"
#include "transport/TransportModel.h"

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
// BY_HRU_IN_GROUP needs a row here although it has no input keyword, because its word still goes
// into the default file name.
constexpr KeywordRow<spatial_agg> SPATIAL_AGG_WORD_ROWS[] = {
    {"ByHRU", BY_HRU}, {"BySubbasin", BY_BASIN}, {"ByWatershed", ENTIRE_WATERSHED}, {"ByHRUGroup", BY_HRU_GROUP},
    {"ByHRU", BY_HRU_IN_GROUP},
};
// clang-format on

template <class E>
std::string WordOf(const KeywordTable<E> &words, E value) {
  // A value without a word does not fail here. An HOURLY output can thus be constructed, and is
  // refused only in InitializeCustomOutput.
  const std::string word = words.Name(value);
  return word.empty() ? "UNKNOWN" : word;
}

// Far below real model values, so the first sample replaces it; the minimum's start mirrors it.
constexpr double NO_MAXIMUM_YET = -1e99;  // start of a running maximum
constexpr double NO_MINIMUM_YET = 1e99;   // start of a running minimum

const char *const GROUP_MESSAGE =
    "CCustomOutput Constructor: invalid HRU group index for Select HRU Aggregation. Undefined HRU group?";
}  // namespace

const KeywordTable<time_agg> TIME_AGG_KEYWORDS(TIME_AGGS);
const KeywordTable<agg_stat> AGG_STAT_KEYWORDS(AGG_STATS);
const KeywordTable<spatial_agg> SPATIAL_AGG_KEYWORDS(SPATIAL_AGGS);
// Kept apart from the input keywords because those may give one value several spellings: YEARLY
// and ANNUAL both mean YEARLY, which is written only as "Yearly".
const KeywordTable<time_agg> TIME_AGG_WORDS(TIME_AGG_WORD_ROWS);
const KeywordTable<agg_stat> AGG_STAT_WORDS(AGG_STAT_WORD_ROWS);
const KeywordTable<spatial_agg> SPATIAL_AGG_WORDS(SPATIAL_AGG_WORD_ROWS);

CCustomOutput::CCustomOutput(diagnostic variable, sv_type sv, int sv_index, const std::string &force_string,
                             agg_stat stat, time_agg how_long, spatial_agg over_what, const std::string &filename,
                             int kk, const CModel *pMod, const optStruct &)
    : _varKind(variable),
      _svType(sv),
      _svIndex(sv_index),
      _forcingName(force_string),
      _aggStat(stat),
      _timeAgg(how_long),
      _spaceAgg(over_what),
      _groupIndex(kk),
      _givenFileName(filename),
      _pModel(pMod) {
  ExitGracefullyIf(_pModel == nullptr, "CCustomOutput Constructor: NULL model", EXIT_BAD_INPUT);
  // Only the -1 marker is refused here; the full range is checked in InitializeCustomOutput, just
  // before the group is looked up.
  ExitGracefullyIf(_groupIndex == -1 && _spaceAgg == BY_HRU_IN_GROUP, GROUP_MESSAGE, EXIT_BAD_INPUT);
  if (_varKind == VAR_STATE_VAR) {
    ExitGracefullyIf(_svIndex < 0 || _svIndex >= _pModel->GetNumStateVars(),
                     "CCustomOutput Constructor: invalid state variable index", EXIT_BAD_INPUT);
    const sv_type typ = _pModel->GetStateVarType(_svIndex);
    _varName = CStateVariable::SVTypeToString(typ, _pModel->GetStateVarLayer(_svIndex));
    // Set before the units, which depend on it. It also makes InitializeCustomOutput restrict the
    // output to single HRUs and look up the water store.
    _isConcentration = typ == CONSTITUENT;
    _varUnits = _isConcentration ? "mg/L" : CStateVariable::GetStateVarUnits(typ);
  } else if (_varKind == VAR_FORCING_FUNCTION) {
    const forcing_type ftype = GetForcingTypeFromString(_forcingName);
    ExitGracefullyIf(ftype == FORCING_UNRECOGNIZED, "CCustomOutput Constructor: invalid forcing type string",
                     EXIT_BAD_INPUT);
    _varName = _forcingName;
    _varUnits = GetForcingTypeUnits(ftype);
  }
  _timeAggWord = WordOf(TIME_AGG_WORDS, _timeAgg);
  _statWord = WordOf(AGG_STAT_WORDS, _aggStat);
  _spaceAggWord = WordOf(SPATIAL_AGG_WORDS, _spaceAgg);
}

// The result of closing is dropped here, so a caller that needs it has to call CloseFiles itself
// beforehand.
CCustomOutput::~CCustomOutput() {
  _data.clear();
  CloseFiles();
}

void CCustomOutput::SetHistogramParams(double minv, double maxv, int numBins) {
  // The count table holds MAX_HISTOGRAM_BINS bins; no bins or no width divides by zero.
  if (numBins < 1 || numBins > MAX_HISTOGRAM_BINS || !(maxv > minv)) {
    ExitGracefully("CCustomOutput::SetHistogramParams: a histogram needs 1 to " + ::to_string(MAX_HISTOGRAM_BINS) +
                       " bins and an upper bound above the lower one (" + ::to_string(minv) + " " +
                       ::to_string(maxv) + " " + ::to_string(numBins) + ")",
                   EXIT_BAD_INPUT);
  }
  _histMin = minv;
  _histMax = maxv;
  _numBins = numBins;
}

std::string CCustomOutput::FileNameFor(const optStruct &Options) const {
  // A given name is used without adding an extension. Otherwise the name is assembled from its
  // parts: "X", daily, average and by HRU give "X_Daily_Average_ByHRU.csv", or ".tb0" in the Ensim
  // format.
  if (!_givenFileName.empty()) { return FilenamePrepare(_givenFileName, Options); }
  const std::string extension = Options.output_format == OUTPUT_ENSIM ? ".tb0" : ".csv";
  return FilenamePrepare(_varName + "_" + _timeAggWord + "_" + _statWord + "_" + _spaceAggWord + extension, Options);
}

void CCustomOutput::InitializeCustomOutput(const optStruct &Options) {
  // Named now, so that the name and the format agree with the options as read to the end.
  _fileName = FileNameFor(Options);

  // _numUnits becomes the number of buffers in _data, and the unit index k runs below it.
  switch (_spaceAgg) {
    case BY_HRU: _numUnits = _pModel->GetNumHRUs(); break;
    case BY_BASIN: _numUnits = _pModel->GetNumSubBasins(); break;
    case ENTIRE_WATERSHED: _numUnits = 1; break;
    case BY_HRU_GROUP: _numUnits = _pModel->GetNumHRUGroups(); break;
    case BY_HRU_IN_GROUP:
      ExitGracefullyIf(_groupIndex < 0 || _groupIndex >= _pModel->GetNumHRUGroups(), GROUP_MESSAGE, EXIT_BAD_INPUT);
      _numUnits = _pModel->GetHRUGroup(_groupIndex)->GetNumHRUs();
      break;
    default:
      ExitGracefully("CCustomOutput::InitializeCustomOutput(): bad spatial aggregation", EXIT_BAD_INPUT);
      break;
  }

  if (_isConcentration) {
    ExitGracefullyIf(_spaceAgg != BY_HRU,
                     "CustomOutput: cannot currently generate basin,watershed, or hru group based aggregate "
                     "constituent concentrations",
                     EXIT_BAD_INPUT);
    // The store is found through the constituent's layer number, not through its state variable
    // index.
    _waterIndex = _pModel->GetTransportModel()->GetWaterStorIndexFromLayer(_pModel->GetStateVarLayer(_svIndex));
  }

  // Steps of one period, for the order statistics that keep every sample: a
  // period holds the steps that start in it, at most ceil(length / dt).
  double period_days = 0.0;
  // The longest case of each period, a 31-day month and a leap year, so shorter ones fit as well.
  switch (_timeAgg) {
    case DAILY: period_days = 1.0; break;
    case MONTHLY: period_days = 31.0; break;
    case YEARLY: period_days = 366.0; break;
    case CONTINUOUS: break;
    default:  // no period ends: no row would ever be written and the samples would grow without end
      ExitGracefully("CCustomOutput::InitializeCustomOutput(): " + _varName +
                         ": no period is defined for this temporal aggregation; use DAILY, MONTHLY, YEARLY or "
                         "CONTINUOUS",
                     EXIT_BAD_INPUT);
      break;
  }
  double length = 1.0;
  switch (_aggStat) {
    case AVERAGE:
    case MAXIMUM:
    case MINIMUM: length = 1.0; break;
    case RANGE: length = 2.0; break;
    case MEDIAN:
    case AGG_95CI:
    case QUARTILES:
    // These statistics need the samples themselves. With a time step of 0.25 days, a daily period
    // gets ceil(1 / 0.25) + 1 = 5 entries and a monthly one 125, one more than the steps that fit.
    // CONTINUOUS has no period length to size from, so it starts with one entry.
    case HISTOGRAM: length = _timeAgg == CONTINUOUS ? 1.0 : std::ceil(period_days / Options.timestep) + 1.0; break;
    default: ExitGracefully("CCustomOutput::InitializeCustomOutput(): bad aggregator", EXIT_BAD_INPUT); break;
  }
  // Written as a negation so that NaN is refused too, as is the infinity that a zero time step
  // gives. It has to come before the conversion to int, which is undefined for values out of
  // range.
  ExitGracefullyIf(!(length < std::numeric_limits<int>::max() / 8.0), "CCustomOutput constructor", EXIT_NO_MEMORY);
  _bufferLength = static_cast<int>(length);

  try {
    _data.assign(static_cast<size_t>(_numUnits), std::vector<double>(static_cast<size_t>(_bufferLength), 0.0));
  } catch (const std::bad_alloc &) {
    ExitGracefully("CCustomOutput constructor", EXIT_NO_MEMORY);
  }
  // The zeros just assigned would be wrong for extremes: a maximum over negative values only would
  // stay at 0.
  for (int k = 0; k < _numUnits; k++) { ResetBuffer(k); }
  // With the buffers assigned afresh above, zeroing both counters lets a repeated initialisation
  // start over.
  _numSamples = 0;
  _stepsTaken = 0;
}

// Puts one unit's buffer back to its start values and keeps its length. For RANGE, entry 0 is the
// running minimum and entry 1 the running maximum, an order that readers of the buffer must
// follow.
void CCustomOutput::ResetBuffer(int k) {
  std::vector<double> &b = _data[static_cast<size_t>(k)];
  switch (_aggStat) {
    case MAXIMUM: b[0] = NO_MAXIMUM_YET; break;
    case MINIMUM: b[0] = NO_MINIMUM_YET; break;
    case RANGE:
      b[0] = NO_MINIMUM_YET;
      b[1] = NO_MAXIMUM_YET;
      break;
    default: std::fill(b.begin(), b.end(), 0.0); break;
  }
}

bool CCustomOutput::CloseFiles() { return _file.Close(); }

// Columns written are not samples held: yearly quartiles at a 0.25-day step hold 1465 entries but
// give 3 columns. The default case returns 1, or 2 for RANGE, and is valid only once
// InitializeCustomOutput has set the buffer length.
int CCustomOutput::ColumnsPerUnit() const {
  switch (_aggStat) {
    case MEDIAN: return 1;
    case AGG_95CI: return 2;
    case QUARTILES: return 3;
    case HISTOGRAM: return _numBins;
    default: return _bufferLength;  // the running values themselves
  }
}

std::string CCustomOutput::UnitLabel(int k) const {
  switch (_spaceAgg) {
    case BY_HRU: return std::to_string(_pModel->GetHydroUnit(k)->GetID());
    case BY_BASIN: return std::to_string(_pModel->GetSubBasin(k)->GetID());
    case ENTIRE_WATERSHED: return "Watershed";
    case BY_HRU_GROUP: return _pModel->GetHRUGroup(k)->GetName();
    // Here k is a position within the group, not the HRU's index in the model, so the HRU has to
    // be reached through the group.
    case BY_HRU_IN_GROUP: return std::to_string(_pModel->GetHRUGroup(_groupIndex)->GetHRU(k)->GetID());
    default: return "";
  }
}
