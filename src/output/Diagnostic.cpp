#include "output/Diagnostic.h"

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
