// The goodness-of-fit computations of a modelled series against an observed
// one, each a pure function of the three series.
//
// Pairing: sample i of the modelled, the observed and the weight series
// belong to the same time and are read side by side, by index alone, for i
// from 0 to the observed series' number of samples - 1. Index i is valid when
// neither o_i nor m_i is BLANK_DATA and w_i is not 0 (w_i = 1 without a
// weight series; a blank or negative weight is 0). Sums run over the valid indices;
// W = sum of w. Nothing is guarded: an empty set of valid indices or a zero
// denominator gives what the floating-point division gives.
#pragma once

class CTimeSeriesABC;

struct MetricSeries {
  const CTimeSeriesABC &modelled;
  const CTimeSeriesABC &observed;
  const CTimeSeriesABC *weights;  // null: every weight is 1
};

// Whether each series holds data at all, each fact taken on its own:
// some o_i not blank, some m_i not blank, some w_i not 0. For the metrics
// of neighbouring pairs a fact needs both members of one pair (i, i + 1).
struct DataPresence {
  bool observed = false;
  bool modelled = false;
  bool weights = false;
  bool All() const { return observed && modelled && weights; }
};
DataPresence SampleDataPresence(const MetricSeries &s);
DataPresence PairDataPresence(const MetricSeries &s);

// 1 - sum w(o - m)^2 / sum w(o - mean o)^2, the mean weighted.
double NashSutcliffe(const MetricSeries &s);
// sqrt(sum w(o - m)^2 / W), in the series' unit.
double RootMeanSquareError(const MetricSeries &s);
// 100 sum w(m - o) / sum w o: positive when the model overestimates, %.
double PercentBias(const MetricSeries &s);
// sum w |o - m| / W.
double MeanAbsoluteError(const MetricSeries &s);
// The largest |o - m|; starts at 0; weights only select indices.
double LargestAbsoluteError(const MetricSeries &s);
// Modelled peak - observed peak; each peak starts at 0.
double PeakDifference(const MetricSeries &s);
// Sum over runs of valid indices in one calendar month (month number alone,
// dates from the observed sample times and the model start) of the squared
// weighted mean error of the run; neither averaged nor rooted.
double MonthlyErrorSum(const MetricSeries &s, double start_day, int start_year);
// Mean product of consecutive residuals over the product of the modelled and
// observed standard deviations, over the valid pairs (i, i + 1), unweighted.
double ResidualCoefficient(const MetricSeries &s);
// Valid pairs whose residuals, rounded up to 0.001, change sign.
double SignChanges(const MetricSeries &s);
// sqrt(sum w(o - m)^2 / sum w(o - mean o)^2).
double RMSEToStandardDeviation(const MetricSeries &s);
// Square of the weighted correlation coefficient.
double CoefficientOfDetermination(const MetricSeries &s);
