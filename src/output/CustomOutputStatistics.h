// The order statistics of a custom output's period: quartiles, the 95 %
// interval and histogram counts of samples sorted in ascending order.
#pragma once

// Room in a histogram's count table; more bins are refused when defined.
constexpr int MAX_HISTOGRAM_BINS = 40;

// First quartile, median and third quartile of x[0 .. n - 1], sorted
// ascending, n >= 1. The median is the ordinary one. For n >= 2 the
// quartiles follow the rule of this system, in which the third quartile's
// lower index comes from 3(n - 2)/4: 1, 2, 3, 4 give 1.5, 2.5 and 3. One
// sample is all three quartiles.
void GetQuartiles(const double *x, int n, double &q1, double &q2, double &q3);

// Indices of the 5 % and 95 % quantiles of n >= 1 sorted samples:
// floor(0.025 (n - 1)) and ceil(0.975 (n - 1)).
void ConfidenceInterval95Indices(int n, int &lower, int &upper);

// Lower bound of histogram bin b of numBins from histMin to histMax; bin b
// covers [lower of b, lower of b + 1).
double HistogramBinBound(double histMin, double histMax, int numBins, int b);

// counts[0 .. numBins - 1] of the n samples x in each bin; a sample below
// histMin or at or above histMax counts in no bin. 1 <= numBins <= MAX_HISTOGRAM_BINS.
void HistogramCounts(const double *x, int n, double histMin, double histMax, int numBins, int *counts);
