#include "foundation/NumericalFunctions.h"

#include <cmath>
#include <utility>

namespace {
// Beyond this many widths the smooth forms are replaced by the plain ones.
constexpr double THRESH_CUTOVER_WIDTHS = 100.0;

bool UsePlainThreshold(double d, double w) { return w == 0.0 || std::fabs(d) / w > THRESH_CUTOVER_WIDTHS; }
}  // namespace

double threshMax(const double &a, const double &b, const double &w) {
  const double d = b - a;
  if (UsePlainThreshold(d, w)) {
    return Max(a, b);
  }
  return a + 0.5 * (d + std::sqrt(d * d + 4.0 * w * w));
}

double threshMin(const double &a, const double &b, const double &w) {
  const double d = b - a;
  if (UsePlainThreshold(d, w)) {
    return Min(a, b);
  }
  return b - 0.5 * (d + std::sqrt(d * d + 4.0 * w * w));
}

// Hoare partition around the middle value. The smaller part is sorted by
// recursion and the larger one by the loop, so the stack stays O(log n).
void quickSort(double arr[], int lo, int hi) {
  while (lo < hi) {
    const double pivot = arr[lo + (hi - lo) / 2];
    int i = lo;
    int j = hi;
    while (i <= j) {
      while (arr[i] < pivot) {
        i++;
      }
      while (arr[j] > pivot) {
        j--;
      }
      if (i <= j) {
        std::swap(arr[i], arr[j]);
        i++;
        j--;
      }
    }
    if (j - lo < hi - i) {
      if (lo < j) {
        quickSort(arr, lo, j);
      }
      lo = i;
    } else {
      if (i < hi) {
        quickSort(arr, i, hi);
      }
      hi = j;
    }
  }
}

// The only multiple of 0 is 0, so the distance of a from it is a itself.
// The quotient is truncated as a double: an int cannot hold every quotient.
double ffmod(const double &a, const double &b) {
  if (b == 0.0) {
    return a;
  }
  const double q = a / b;
  return (q - std::trunc(q + 0.5)) * b;
}
