/*
 * Reduces one period's samples to quartiles, interval positions or bin counts, without keeping
 * state between calls. WriteStatistic sorts the buffer first, because quartiles and interval
 * indices are positions in ascending order; the bin counts would be the same in any order.
 */
#include "output/CustomOutputStatistics.h"

#include <cmath>

namespace {
int Floor(double v) { return static_cast<int>(std::floor(v)); }
int Ceil(double v) { return static_cast<int>(std::ceil(v)); }
}  // namespace

void GetQuartiles(const double *x, int n, double &q1, double &q2, double &q3) {
  if (n <= 1) {  // the rules below would read before the array for one sample
    q1 = q2 = q3 = x[0];
    return;
  }
  const double a = (n - 1) / 4.0;
  const double h = (n - 1) / 2.0;
  const double c = 3.0 * (n - 1) / 4.0;
  const double d = 3.0 * (n - 2) / 4.0;
  const double q1_mean = (x[Ceil(a)] + x[Floor(a)]) / 2.0;
  const double q3_mean = (x[Ceil(c)] + x[Floor(d)]) / 2.0;
  if (n % 2 == 0) {
    q2 = (x[Ceil(h)] + x[Floor(h)]) / 2.0;
    // Samples 1 to 6 have an odd half, so single samples serve: 2, 3.5 and 5.
    if ((n / 2) % 2 == 0) {
      q1 = q1_mean;
      q3 = q3_mean;
    } else {
      q1 = x[Floor(a)];
      q3 = x[Ceil(c)];
    }
  } else {
    q2 = x[(n - 1) / 2];
    if (((n - 1) / 2) % 2 == 1) {
      q1 = q1_mean;
      q3 = x[Ceil(c)];
    } else {
      q1 = x[Floor(a)];
      q3 = q3_mean;
    }
  }
}

void ConfidenceInterval95Indices(int n, int &lower, int &upper) {
  // Up to 40 samples, these are the first and last index.
  lower = Floor(0.025 * (n - 1));
  upper = Ceil(0.975 * (n - 1));
}

double HistogramBinBound(double histMin, double histMax, int numBins, int b) {
  return histMin + b * (histMax - histMin) / numBins;
}

void HistogramCounts(const double *x, int n, double histMin, double histMax, int numBins, int *counts) {
  const double w = (histMax - histMin) / numBins;
  for (int j = 0; j < numBins; j++) { counts[j] = 0; }
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < numBins; j++) {
      // Neighbouring bins compute their shared edge alike, so a sample on it counts once, in the
      // upper bin.
      if (histMin + j * w <= x[i] && x[i] < histMin + (j + 1) * w) { counts[j]++; }
    }
  }
}
