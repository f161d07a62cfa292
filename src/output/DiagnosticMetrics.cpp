/*
 * Reduces three series to single numbers by walking their samples by index. Samples does the
 * reading and decides which indices count; the metrics pass it a visitor that adds to local sums,
 * and divide once the walk is over. A metric built on deviations from a mean walks twice, since
 * the mean must be complete first. The two presence functions walk every index themselves, because
 * they have to see the samples that the visitors skip.
 */
#include "output/DiagnosticMetrics.h"

#include <cmath>

#include "forcing/TimeSeriesABC.h"
#include "foundation/DateTime.h"

namespace {

constexpr double BLANK = CTimeSeriesABC::BLANK_DATA;
constexpr double RESIDUAL_RESOLUTION = 1000.0;  // residuals of the sign count are taken up to 0.001

// Observed value, modelled value and weight of one index. Samples::At fills them by position, so
// changing the order of the fields would swap values without a compile error.
struct Sample {
  double o, m, w;
};

// A weight that is missing (blank) or below 0 leaves its sample out: a
// weight series shorter than its observation is blank past its end.
double WeightOf(double w) { return w > 0.0 ? w : 0.0; }

// Reads sample i of the three series; valid when both values are given and
// the weight is not 0, all compared exactly.
class Samples {
 public:
  // The observed series sets the length for all three; the others are read up to its count,
  // whatever their own.
  explicit Samples(const MetricSeries &s) : _s(s), _n(s.observed.GetNumSampledValues()) {}
  int Count() const { return _n; }
  Sample At(int i) const {
    return {_s.observed.GetSampledValue(i), _s.modelled.GetSampledValue(i),
            _s.weights == nullptr ? 1.0 : WeightOf(_s.weights->GetSampledValue(i))};
  }
  static bool Valid(const Sample &x) { return x.o != BLANK && x.m != BLANK && x.w != 0.0; }

  // Visits every valid index in increasing order: visit(i, sample).
  template <class Visit>
  void ForEachValid(Visit visit) const {
    for (int i = 0; i < _n; i++) {
      const Sample x = At(i);
      if (Valid(x)) { visit(i, x); }
    }
  }
  // Visits every pair (i, i + 1) whose two indices are valid: visit(first, second).
  template <class Visit>
  void ForEachValidPair(Visit visit) const {
    // Keeps At(0) from being read when there are no samples.
    if (_n < 2) { return; }
    // Each sample is read once and carried over as the first member of the next pair. One invalid
    // index breaks two pairs: with index 2 of 0 to 4 blank, only (0, 1) and (3, 4) are visited.
    Sample prev = At(0);
    for (int i = 1; i < _n; i++) {
      const Sample next = At(i);
      if (Valid(prev) && Valid(next)) { visit(prev, next); }
      prev = next;
    }
  }

 private:
  // Held by reference: the MetricSeries must outlive this object.
  const MetricSeries &_s;
  int _n;
};

struct WeightedMeans {
  double obs = 0.0;
  double mod = 0.0;
};

// Weighted means of both series: observations 2 and 4 with weights 1 and 3 give 14 / 4 = 3.5.
// Without a valid index this is 0/0, and the NaN carries through to the metric.
WeightedMeans MeansOf(const Samples &samples) {
  double so = 0.0, sm = 0.0, W = 0.0;
  samples.ForEachValid([&](int, const Sample &x) {
    so += x.w * x.o;
    sm += x.w * x.m;
    W += x.w;
  });
  return {so / W, sm / W};
}

// sum w(o - m)^2 and sum w(o - mean o)^2.
void SquaredErrorSums(const Samples &samples, double &SSE, double &SST) {
  const double obar = MeansOf(samples).obs;
  SSE = 0.0;
  SST = 0.0;
  samples.ForEachValid([&](int, const Sample &x) {
    SSE += x.w * (x.o - x.m) * (x.o - x.m);
    SST += x.w * (x.o - obar) * (x.o - obar);
  });
}

double SignResidual(const Sample &x) { return std::ceil(RESIDUAL_RESOLUTION * (x.o - x.m)) / RESIDUAL_RESOLUTION; }

}  // namespace

DataPresence SampleDataPresence(const MetricSeries &s) {
  const Samples samples(s);
  DataPresence has;
  for (int i = 0; i < samples.Count(); i++) {
    const Sample x = samples.At(i);
    has.observed = has.observed || x.o != BLANK;
    has.modelled = has.modelled || x.m != BLANK;
    has.weights = has.weights || x.w != 0.0;
  }
  return has;
}

DataPresence PairDataPresence(const MetricSeries &s) {
  const Samples samples(s);
  DataPresence has;
  // Fewer than two samples make no pair, so all three facts stay false.
  if (samples.Count() < 2) { return has; }
  Sample prev = samples.At(0);
  for (int i = 1; i < samples.Count(); i++) {
    const Sample next = samples.At(i);
    has.observed = has.observed || (prev.o != BLANK && next.o != BLANK);
    has.modelled = has.modelled || (prev.m != BLANK && next.m != BLANK);
    has.weights = has.weights || (prev.w != 0.0 && next.w != 0.0);
    prev = next;
  }
  return has;
}

// Observations 1, 2, 3 against 1, 2, 4 give SSE 1 and SST 2, hence 0.5. A perfect model gives 1,
// and one no better than the observed mean gives 0.
double NashSutcliffe(const MetricSeries &s) {
  double SSE = 0.0, SST = 0.0;
  SquaredErrorSums(Samples(s), SSE, SST);
  return 1.0 - SSE / SST;
}

double RootMeanSquareError(const MetricSeries &s) {
  double SSE = 0.0, W = 0.0;
  Samples(s).ForEachValid([&](int, const Sample &x) {
    SSE += x.w * (x.o - x.m) * (x.o - x.m);
    W += x.w;
  });
  return std::sqrt(SSE / W);
}

double PercentBias(const MetricSeries &s) {
  double bias = 0.0, total = 0.0;
  Samples(s).ForEachValid([&](int, const Sample &x) {
    bias += x.w * (x.m - x.o);
    total += x.w * x.o;
  });
  return 100.0 * bias / total;
}

double MeanAbsoluteError(const MetricSeries &s) {
  double sum = 0.0, W = 0.0;
  Samples(s).ForEachValid([&](int, const Sample &x) {
    sum += x.w * std::fabs(x.o - x.m);
    W += x.w;
  });
  return sum / W;
}

double LargestAbsoluteError(const MetricSeries &s) {
  double largest = 0.0;
  Samples(s).ForEachValid([&](int, const Sample &x) {
    // Compared without the weight: a small weight does not shrink an error here.
    if (std::fabs(x.o - x.m) > largest) { largest = std::fabs(x.o - x.m); }
  });
  return largest;
}

// The two peaks may lie at different indices, so an error in timing does not show. A series with
// no value above 0 has peak 0.
double PeakDifference(const MetricSeries &s) {
  double peak_obs = 0.0, peak_mod = 0.0;
  Samples(s).ForEachValid([&](int, const Sample &x) {
    if (x.o > peak_obs) { peak_obs = x.o; }
    if (x.m > peak_mod) { peak_mod = x.m; }
  });
  return peak_mod - peak_obs;
}

double MonthlyErrorSum(const MetricSeries &s, double start_day, int start_year) {
  const Samples samples(s);
  time_struct tt;
  // Refills the shared tt on each call and hands back only the month.
  auto month_of = [&](int i) {
    JulianConvert(s.observed.GetSampledTime(i), start_day, start_year, tt);
    return tt.month;
  };
  // The first valid sample opens the first run. Without one, month stays 0, the walk below visits
  // nothing and the result is 0.
  int month = 0;
  for (int i = 0; i < samples.Count(); i++) {
    if (Samples::Valid(samples.At(i))) {
      month = month_of(i);
      break;
    }
  }
  double S = 0.0, Wg = 0.0, T = 0.0;
  samples.ForEachValid([&](int i, const Sample &x) {
    const int m = month_of(i);
    if (m == month) {
      S += x.w * (x.m - x.o);
      Wg += x.w;
      return;
    }
    month = m;
    // A change of month closes the run before S and Wg restart with the current sample. With
    // weights 1, errors 1 and 3 in one month and 2 in the next give (4/2)^2 + 2^2 = 8.
    if (Wg > 0.0) { T += (S / Wg) * (S / Wg); }
    S = x.w * (x.m - x.o);
    Wg = x.w;
  });
  // No later sample closes the last run, so it is added here.
  if (Wg > 0.0) { T += (S / Wg) * (S / Wg); }
  return T;
}

double ResidualCoefficient(const MetricSeries &s) {
  const Samples samples(s);
  double N = 0.0, sum_m = 0.0, sum_o = 0.0;
  // Means and variances take the first member of each pair only, so the sample that ends a stretch
  // of valid data enters just the product of residuals below.
  samples.ForEachValidPair([&](const Sample &a, const Sample &) {
    N += 1.0;
    sum_m += a.m;
    sum_o += a.o;
  });
  const double mbar = sum_m / N, obar = sum_o / N;
  double K = 0.0, Vm = 0.0, Vo = 0.0;
  samples.ForEachValidPair([&](const Sample &a, const Sample &b) {
    K += (b.m - b.o) * (a.m - a.o);
    Vm += (a.m - mbar) * (a.m - mbar);
    Vo += (a.o - obar) * (a.o - obar);
  });
  return (K / N) / (std::sqrt(Vm / N) * std::sqrt(Vo / N));
}

double SignChanges(const MetricSeries &s) {
  double count = 0.0;
  Samples(s).ForEachValidPair([&](const Sample &a, const Sample &b) {
    // The comparison is strict: a residual rounded to zero makes the product zero, and neither
    // pair it belongs to is counted.
    if (SignResidual(a) * SignResidual(b) < 0.0) { count += 1.0; }
  });
  return count;
}

// Equal to sqrt(1 - Nash-Sutcliffe), as both use the same two sums; 0 is a perfect match.
double RMSEToStandardDeviation(const MetricSeries &s) {
  double SSE = 0.0, SST = 0.0;
  SquaredErrorSums(Samples(s), SSE, SST);
  return std::sqrt(SSE / SST);
}

double CoefficientOfDetermination(const MetricSeries &s) {
  const Samples samples(s);
  const WeightedMeans mean = MeansOf(samples);
  double K = 0.0, Vm = 0.0, Vo = 0.0, W = 0.0;
  samples.ForEachValid([&](int, const Sample &x) {
    K += x.w * (x.m - mean.mod) * (x.o - mean.obs);
    Vm += x.w * (x.m - mean.mod) * (x.m - mean.mod);
    Vo += x.w * (x.o - mean.obs) * (x.o - mean.obs);
    W += x.w;
  });
  K /= W;
  Vm /= W;
  Vo /= W;
  // Squaring drops the sign, so a perfectly inverse relation also gives 1. A constant series has
  // no variance and ends in a division by zero.
  return K * K / (Vm * Vo);
}
