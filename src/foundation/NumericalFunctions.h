// Comparisons, one-sided updates, smooth thresholds, counted pointer arrays,
// sorting and the centred remainder.
#pragma once

#include <new>

#include "foundation/ErrorExit.h"

// Named apart from std::max/std::min so that neither can be picked by mistake.
inline double Max(double a, double b) { return (a >= b) ? a : b; }
inline double Min(double a, double b) { return (a <= b) ? a : b; }
inline int Max(int a, int b) { return (a < b) ? b : a; }
inline int Min(int a, int b) { return (b < a) ? b : a; }

inline void upperswap(double &a, double b) { if (b > a) { a = b; } }
inline void lowerswap(double &a, double b) { if (b < a) { a = b; } }
inline void upperswap(int &a, int b) { if (a < b) { a = b; } }

inline double threshPositive(const double &x) { return Max(x, 0.0); }
double threshMax(const double &a, const double &b, const double &w);
double threshMin(const double &a, const double &b, const double &w);

void quickSort(double arr[], int lo, int hi);
double ffmod(const double &a, const double &b);

// Grows a counted array of pointers by one element. Refuses (false, nothing
// changed) a null element or a null array with a positive count.
template <class T>
bool DynArrayAppend(T **&pArr, T *xptr, int &size) {
  if (xptr == nullptr) { return false; }
  if (pArr == nullptr && size > 0) { return false; }
  T **pNew = new (std::nothrow) T *[size + 1];
  if (pNew == nullptr) {
    ExitGracefully("DynArrayAppend::Out of memory", EXIT_NO_MEMORY);
    return false;
  }
  for (int i = 0; i < size; i++) {
    if (pArr[i] == nullptr) {
      delete[] pNew;
      ExitGracefully("DynArrayAppend::Bad existing array", EXIT_BAD_INPUT);
      return false;
    }
    pNew[i] = pArr[i];
  }
  pNew[size] = xptr;
  delete[] pArr;
  pArr = pNew;
  size++;
  return true;
}
