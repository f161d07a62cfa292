// Equality of doubles bit for bit, for the forcing update's caches: equal
// bits give equal results, where == would take -0 for 0 and never match a NaN.
#pragma once

#include <cstdint>
#include <cstring>

inline std::uint64_t BitsOf(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

inline bool SameBits(double a, double b) { return BitsOf(a) == BitsOf(b); }
