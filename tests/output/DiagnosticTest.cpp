// The metric object: its kinds and names, and the metrics that are not
// performed for want of data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "output/Diagnostic.h"
#include "output/DiagnosticMetrics.h"
#include "output/SampledSeries.h"
#include "support/TestEnvironment.h"

namespace {

// Runs CDiagnostic over each kind in kAll and compares it with the metric functions called
// directly and with the warnings it writes to the errors file. The tests build short modelled and
// observed series, with weights where a case needs them, and pass them to CalculateDiagnostic as
// raw pointers, so the owning unique_ptrs must outlive the call. Warnings are read back through a
// ScopedOutputDir, which has to exist before the call whose output is examined.
constexpr double B = CTimeSeriesABC::BLANK_DATA;

// The order matters: the names and the expected values in the tests below are matched to these
// kinds by index.
const diag_type kAll[] = {DIAG_NASH_SUTCLIFFE, DIAG_RMSE,  DIAG_PCT_BIAS, DIAG_ABSERR, DIAG_ABSMAX, DIAG_PDIFF,
                          DIAG_TMVOL,          DIAG_RCOEF, DIAG_NSC,      DIAG_RSR,    DIAG_R2};

TEST(DiagnosticTest, NamesAndKeywords) {
  const char *names[] = {"DIAG_NASH_SUTCLIFFE", "DIAG_RMSE", "DIAG_PCT_BIAS", "DIAG_ABSERR",
                         "DIAG_ABSMAX",         "DIAG_PDIFF", "DIAG_TMVOL",   "DIAG_RCOEF",
                         "DIAG_NSC",            "DIAG_RSR",  "DIAG_R2"};
  for (size_t k = 0; k < std::size(kAll); k++) {
    SCOPED_TRACE(names[k]);
    EXPECT_EQ(CDiagnostic(kAll[k]).GetName(), names[k]);
    diag_type found = DIAG_R2;
    // The keyword is the name without its first five characters, so DIAG_RMSE is looked up as
    // RMSE.
    ASSERT_TRUE(DIAG_TYPE_KEYWORDS.Find(std::string(names[k]).substr(5), found));
    EXPECT_EQ(found, kAll[k]);
  }
  EXPECT_EQ(CDiagnostic(static_cast<diag_type>(11)).GetName(), "");
}

TEST(DiagnosticTest, EachKindComputesItsOwnMetric) {
  const std::unique_ptr<CTimeSeries> obs = SampledSeries({1, 2, 3, 4});
  const std::unique_ptr<CTimeSeries> mod = SampledSeries({1, 3, 2, 4});
  const MetricSeries s{*mod, *obs, nullptr};
  // Listed in the order of kAll. The monthly sum also needs the start day and year, which the
  // metric object takes from the Options passed to it.
  const double expected[] = {NashSutcliffe(s),      RootMeanSquareError(s), PercentBias(s),
                             MeanAbsoluteError(s),  LargestAbsoluteError(s), PeakDifference(s),
                             MonthlyErrorSum(s, Options.julian_start_day, Options.julian_start_year),
                             ResidualCoefficient(s), SignChanges(s),        RMSEToStandardDeviation(s),
                             CoefficientOfDetermination(s)};
  for (size_t k = 0; k < std::size(kAll); k++) {
    SCOPED_TRACE(k);
    // Exact equality holds because both sides run the same arithmetic on the same samples.
    EXPECT_EQ(CDiagnostic(kAll[k]).CalculateDiagnostic(mod.get(), obs.get(), nullptr, Options), expected[k]);
  }
  // Created after the loop, so the file read below reflects the unknown kind alone.
  ScopedOutputDir dir;
  EXPECT_EQ(CDiagnostic(static_cast<diag_type>(11)).CalculateDiagnostic(mod.get(), obs.get(), nullptr, Options), 0.0);
  EXPECT_TRUE(ReadLines(dir.ErrorsFilePath()).empty()) << "an unknown kind gives 0 without a warning";
}

TEST(DiagnosticTest, MetricWithoutDataWarnsAndIsNotPerformed) {
  struct Case {
    const char *label;
    std::vector<double> o, m, w;  // w empty: no weight series
    // Null means the metric is computed and nothing is written.
    const char *checks;           // for the metrics of single samples
    const char *pair_checks;      // for DIAG_RCOEF and DIAG_NSC
  };
  // The trailing blanks belong to the message. A null weight series counts as present, so the
  // first two cases do not name WEIGHTS. In the last case index 1 is blank in both series and
  // weighted 0, which spoils both pairs, (0,1) and (1,2), while samples 0 and 2 still serve the
  // other metrics.
  const Case cases[] = {
      {"observed all blank", {B, B, B}, {1, 2, 3}, {}, "OBSERVED_DATA  ", "OBSERVED_DATA  "},
      {"modelled all blank", {1, 2, 3}, {B, B, B}, {}, "MODELED_DATA  ", "MODELED_DATA  "},
      {"weights all zero", {1, 2, 3}, {1, 2, 3}, {0, 0, 0}, "WEIGHTS ", "WEIGHTS "},
      {"nothing anywhere", {B, B}, {B, B}, {0, 0}, "OBSERVED_DATA  MODELED_DATA  WEIGHTS ",
       "OBSERVED_DATA  MODELED_DATA  WEIGHTS "},
      // Data, but no neighbouring pair of it.
      {"no pairs", {1, B, 3}, {1, B, 3}, {1, 0, 1}, nullptr, "OBSERVED_DATA  MODELED_DATA  WEIGHTS "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const std::unique_ptr<CTimeSeries> obs = SampledSeries(c.o), mod = SampledSeries(c.m);
    const std::unique_ptr<CTimeSeries> wts = c.w.empty() ? nullptr : SampledSeries(c.w);
    for (diag_type kind : kAll) {
      const CDiagnostic diag(kind);
      SCOPED_TRACE(diag.GetName());
      // A new directory for each kind keeps one kind's warning out of the next kind's comparison.
      ScopedOutputDir dir;
      const double v = diag.CalculateDiagnostic(mod.get(), obs.get(), wts.get(), Options);
      const bool pairs = kind == DIAG_RCOEF || kind == DIAG_NSC;
      const char *checks = pairs ? c.pair_checks : c.checks;
      if (checks == nullptr) {
        EXPECT_NE(v, DIAG_NOT_PERFORMED);
        EXPECT_TRUE(ReadLines(dir.ErrorsFilePath()).empty());
        continue;
      }
      // The literal pins the value behind DIAG_NOT_PERFORMED, which ends up in the output.
      EXPECT_EQ(v, -1e99);
      // Comparing the whole file also proves that the warning is written once.
      EXPECT_EQ(ReadLines(dir.ErrorsFilePath()),
                std::vector<std::string>{"WARNING : " + diag.GetName() + " not performed correctly. Check " + checks});
    }
  }
}

TEST(DiagnosticTest, ObservationWithoutSamplesIsNotPerformed) {
  const std::unique_ptr<CIrregularTimeSeries> obs = SeriesWithoutSamples(10.0);
  const std::unique_ptr<CTimeSeries> mod = SampledSeries({1, 2, 3});
  for (diag_type kind : kAll) {
    const CDiagnostic diag(kind);
    SCOPED_TRACE(diag.GetName());
    ScopedOutputDir dir;
    EXPECT_EQ(diag.CalculateDiagnostic(mod.get(), obs.get(), nullptr, Options), DIAG_NOT_PERFORMED);
    // Without an observed sample there is no index to examine, so all three are named, although
    // the modelled series has data and no weights were given.
    EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "WARNING : " + diag.GetName() +
                                                  " not performed correctly. Check OBSERVED_DATA  MODELED_DATA  "
                                                  "WEIGHTS ");
  }
}

}  // namespace
