// A goodness-of-fit metric of modelled against observed series. Until the
// diagnostics are built it holds its kind only.
#pragma once

#include <string>

#include "foundation/KeywordTable.h"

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

// The keywords of :EvaluationMetrics: each kind's name without "DIAG_".
extern const KeywordTable<diag_type> DIAG_TYPE_KEYWORDS;

class CDiagnostic {
 public:
  explicit CDiagnostic(diag_type typ) : _type(typ) {}

  diag_type GetType() const { return _type; }
  // "DIAG_" and the keyword; empty for a kind outside the table.
  std::string GetName() const;

 private:
  diag_type _type;
};
