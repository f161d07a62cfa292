#include "output/Diagnostic.h"

namespace {
constexpr KeywordRow<diag_type> DIAG_TYPES[] = {
    {DIAG_NASH_SUTCLIFFE, {"NASH_SUTCLIFFE"}},
    {DIAG_RMSE, {"RMSE"}},
    {DIAG_PCT_BIAS, {"PCT_BIAS"}},
    {DIAG_ABSERR, {"ABSERR"}},
    {DIAG_ABSMAX, {"ABSMAX"}},
    {DIAG_PDIFF, {"PDIFF"}},
    {DIAG_TMVOL, {"TMVOL"}},
    {DIAG_RCOEF, {"RCOEF"}},
    {DIAG_NSC, {"NSC"}},
    {DIAG_RSR, {"RSR"}},
    {DIAG_R2, {"R2"}},
};
}  // namespace

const KeywordTable<diag_type> DIAG_TYPE_KEYWORDS = MakeKeywordTable(DIAG_TYPES);

std::string CDiagnostic::GetName() const {
  const char *keyword = DIAG_TYPE_KEYWORDS.Name(_type);
  return keyword == nullptr ? "" : std::string("DIAG_") + keyword;
}
