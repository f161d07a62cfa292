/*
 * Gives a metric its printed name and its value. CalculateDiagnostic checks that the series hold
 * data, MetricOf passes them to the one computation for the kind, and NotPerformed turns a lack of
 * data or a result that is not finite into a warning and DIAG_NOT_PERFORMED. The object itself is
 * never changed, so one metric can serve many pairs of series.
 */
#include "output/Diagnostic.h"

#include <cmath>

#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "output/DiagnosticMetrics.h"

namespace {
// A kind needs a row here as well as a case in MetricOf: without the row its name is empty and
// CalculateDiagnostic returns 0 before it reads a series.
constexpr KeywordRow<diag_type> DIAG_TYPES[] = {
    {"NASH_SUTCLIFFE", DIAG_NASH_SUTCLIFFE},
    {"RMSE", DIAG_RMSE},
    {"PCT_BIAS", DIAG_PCT_BIAS},
    {"ABSERR", DIAG_ABSERR},
    {"ABSMAX", DIAG_ABSMAX},
    {"PDIFF", DIAG_PDIFF},
    {"TMVOL", DIAG_TMVOL},
    {"RCOEF", DIAG_RCOEF},
    {"NSC", DIAG_NSC},
    {"RSR", DIAG_RSR},
    {"R2", DIAG_R2},
};
}  // namespace

const KeywordTable<diag_type> DIAG_TYPE_KEYWORDS(DIAG_TYPES);

std::string CDiagnostic::GetName() const {
  const std::string keyword = DIAG_TYPE_KEYWORDS.Name(_type);
  return keyword.empty() ? "" : "DIAG_" + keyword;
}

namespace {
// The metric's value from its series; the data are known to be there.
double MetricOf(diag_type type, const MetricSeries &s, const optStruct &Options) {
  switch (type) {
    case DIAG_NASH_SUTCLIFFE: return NashSutcliffe(s);
    case DIAG_RMSE: return RootMeanSquareError(s);
    case DIAG_PCT_BIAS: return PercentBias(s);
    case DIAG_ABSERR: return MeanAbsoluteError(s);
    case DIAG_ABSMAX: return LargestAbsoluteError(s);
    case DIAG_PDIFF: return PeakDifference(s);
    // The one metric that needs dates, hence the model start taken from Options.
    case DIAG_TMVOL: return MonthlyErrorSum(s, Options.julian_start_day, Options.julian_start_year);
    case DIAG_RCOEF: return ResidualCoefficient(s);
    case DIAG_NSC: return SignChanges(s);
    case DIAG_RSR: return RMSEToStandardDeviation(s);
    case DIAG_R2: return CoefficientOfDetermination(s);
  }
  return 0.0;
}

// The warning names each series that failed; none failed names all three.
double NotPerformed(const std::string &name, const DataPresence &has, const optStruct &Options) {
  const bool all = has.observed && has.modelled && has.weights;
  std::string warning = name + " not performed correctly. Check ";
  if (all || !has.observed) { warning += "OBSERVED_DATA  "; }
  if (all || !has.modelled) { warning += "MODELED_DATA  "; }
  if (all || !has.weights) { warning += "WEIGHTS "; }
  WriteWarning(warning, Options.noisy_mode);
  return DIAG_NOT_PERFORMED;
}
}  // namespace

double CDiagnostic::CalculateDiagnostic(const CTimeSeriesABC *pTSMod, const CTimeSeriesABC *pTSObs,
                                        const CTimeSeriesABC *pTSWeights, const optStruct &Options) const {
  const std::string name = GetName();
  if (name.empty()) { return 0.0; }
  const MetricSeries s{*pTSMod, *pTSObs, pTSWeights};
  // These two work on neighbouring samples, so data must be looked for pair by pair. A series with
  // a value at every other sample holds data but no pair, and the sign count would then return a
  // plausible 0.
  const bool pairs = _type == DIAG_RCOEF || _type == DIAG_NSC;
  const DataPresence has = pairs ? PairDataPresence(s) : SampleDataPresence(s);
  if (!has.All()) { return NotPerformed(name, has, Options); }
  // Observations that never vary or sum to 0, or series that never meet,
  // leave a ratio without a denominator: no number to write.
  const double value = MetricOf(_type, s, Options);
  // Observations 5, 5 against 5, 6 give a Nash-Sutcliffe of 1 - 1/0, minus infinity; a perfect
  // match gives 0/0. Both are caught here.
  return std::isfinite(value) ? value : NotPerformed(name, has, Options);
}
