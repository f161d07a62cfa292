// A goodness-of-fit metric of a modelled against an observed series, with
// optional weights. It holds its kind only; every computation reads its
// series (DiagnosticMetrics.h).
#pragma once

#include <string>

#include "foundation/KeywordTable.h"

class CTimeSeriesABC;
struct optStruct;

enum diag_type {
  DIAG_NASH_SUTCLIFFE = 0,
  DIAG_RMSE = 1,
  DIAG_PCT_BIAS = 2,
  DIAG_ABSERR = 3,
  DIAG_ABSMAX = 4,
  DIAG_PDIFF = 5,
  DIAG_TMVOL = 6,
  DIAG_RCOEF = 7,
  DIAG_NSC = 8,
  DIAG_RSR = 9,
  DIAG_R2 = 10
};

// The value of a metric that had no data to work on, or no finite value.
constexpr double DIAG_NOT_PERFORMED = -1e99;

// The keywords of :EvaluationMetrics: each kind's name without "DIAG_".
extern const KeywordTable<diag_type> DIAG_TYPE_KEYWORDS;

class CDiagnostic {
 public:
  explicit CDiagnostic(diag_type typ) : _type(typ) {}

  diag_type GetType() const { return _type; }
  // "DIAG_" and the keyword; empty for a kind outside the table.
  std::string GetName() const;

  // The metric of pTSMod against pTSObs sample by sample, weighted by
  // pTSWeights (null: every weight 1). When one series holds no data at all
  // it warns naming that series and gives DIAG_NOT_PERFORMED; a value that
  // would not be finite (a zero denominator) warns naming all three and gives
  // it too; 0 for a kind outside the table.
  double CalculateDiagnostic(const CTimeSeriesABC *pTSMod, const CTimeSeriesABC *pTSObs,
                             const CTimeSeriesABC *pTSWeights, const optStruct &Options) const;

 private:
  diag_type _type;
};
