#include "output/Diagnostic.h"

#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "output/DiagnosticMetrics.h"

namespace {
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

double CDiagnostic::CalculateDiagnostic(const CTimeSeriesABC *pTSMod, const CTimeSeriesABC *pTSObs,
                                        const CTimeSeriesABC *pTSWeights, const optStruct &Options) const {
  const std::string name = GetName();
  if (name.empty()) { return 0.0; }
  const MetricSeries s{*pTSMod, *pTSObs, pTSWeights};
  const bool pairs = _type == DIAG_RCOEF || _type == DIAG_NSC;
  const DataPresence has = pairs ? PairDataPresence(s) : SampleDataPresence(s);
  if (!has.All()) {
    std::string warning = name + " not performed correctly. Check ";
    if (!has.observed) { warning += "OBSERVED_DATA  "; }
    if (!has.modelled) { warning += "MODELED_DATA  "; }
    if (!has.weights) { warning += "WEIGHTS "; }
    WriteWarning(warning, Options.noisy_mode);
    return DIAG_NOT_PERFORMED;
  }
  switch (_type) {
    case DIAG_NASH_SUTCLIFFE: return NashSutcliffe(s);
    case DIAG_RMSE: return RootMeanSquareError(s);
    case DIAG_PCT_BIAS: return PercentBias(s);
    case DIAG_ABSERR: return MeanAbsoluteError(s);
    case DIAG_ABSMAX: return LargestAbsoluteError(s);
    case DIAG_PDIFF: return PeakDifference(s);
    case DIAG_TMVOL: return MonthlyErrorSum(s, Options.julian_start_day, Options.julian_start_year);
    case DIAG_RCOEF: return ResidualCoefficient(s);
    case DIAG_NSC: return SignChanges(s);
    case DIAG_RSR: return RMSEToStandardDeviation(s);
    case DIAG_R2: return CoefficientOfDetermination(s);
  }
  return 0.0;
}
