#include "foundation/Distributions.h"

#include <cmath>
#include <limits>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"

namespace {
constexpr double LAMBERT_BRANCH_POINT = -0.36787944117144233;  // -1/e

// Tolerance and pass limit of the incomplete gamma series and continued
// fraction; both converge in O(sqrt(a)) passes near x = a.
constexpr double INCGAMMA_EPS = std::numeric_limits<double>::epsilon();
constexpr int INCGAMMA_MAX_PASSES = 100000;
constexpr double LENTZ_TINY = 1e-300;

// Sum of x^i / (a (a+1) ... (a+i)), i = 0, 1, ..., until the terms no longer
// change it. For 0 < x < a + 1 every term is smaller than the one before.
double LowerGammaSeries(double x, double a) {
  double term = 1.0 / a;
  double sum = term;
  for (int i = 1; i < INCGAMMA_MAX_PASSES; i++) {
    term *= x / (a + i);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * INCGAMMA_EPS) {
      break;
    }
  }
  return sum;
}

// Gamma(a, x) x^-a e^x by its continued fraction (modified Lentz); it
// converges fast for x > a + 1, where the series would need about x terms.
double UpperGammaContinuedFraction(double x, double a) {
  double b = x + 1.0 - a;
  double c = 1.0 / LENTZ_TINY;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < INCGAMMA_MAX_PASSES; i++) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < LENTZ_TINY) {
      d = LENTZ_TINY;
    }
    c = b + an / c;
    if (std::fabs(c) < LENTZ_TINY) {
      c = LENTZ_TINY;
    }
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < INCGAMMA_EPS) {
      break;
    }
  }
  return h;
}

// ln(x^a e^-x / Gamma(a)), the common factor of P(a, x) and Q(a, x).
double LogGammaPrefactor(double x, double a) { return a * std::log(x) - x - std::lgamma(a); }

// exp(z^2) erfc(z) for z >= 0; the asymptotic series where erfc underflows.
double ScaledErfc(double z) {
  constexpr double SERIES_FROM = 26.0;
  if (z < SERIES_FROM) {
    return std::exp(z * z) * std::erfc(z);
  }
  const double inv2z2 = 1.0 / (2.0 * z * z);
  double term = 1.0;
  double sum = 1.0;
  for (int k = 1; k <= 6; k++) {
    term *= -(2 * k - 1) * inv2z2;
    sum += term;
  }
  return sum / (z * std::sqrt(PI));
}

// Regularised upper gamma Q(a, x), for x > 0, a > 0 and x >= a + 1.
double UpperRegularisedGamma(double x, double a) {
  return std::exp(LogGammaPrefactor(x, a)) * UpperGammaContinuedFraction(x, a);
}
}  // namespace

// Lower branch W-1 on (-1/e, 0). At and beyond the branch point it is -1. At
// x >= 0, where the branch would be -infinity, x is taken as the smallest
// negative double: the finite end of the branch, about -751.
double LambertN(const double &x, int n) {
  if (x <= LAMBERT_BRANCH_POINT) {
    return -1.0;
  }
  const double xs = (x >= 0.0) ? -std::numeric_limits<double>::denorm_min() : x;
  const double ln_mx = std::log(-xs);
  const double sigma_sq = -2.0 - 2.0 * ln_mx;
  // the branch point to double precision
  if (!(sigma_sq > 0.0)) {
    return -1.0;
  }
  const double sigma = std::sqrt(sigma_sq);
  double W = -1.0 - 0.5 * sigma_sq - sigma / (1.0 + sigma / 6.3);
  const int passes = (n <= 2) ? 1 : n - 1;
  for (int p = 0; p < passes; p++) {
    const double next = W / (1.0 + W) * (1.0 + ln_mx - std::log(-W));
    if (!(next < -1.0)) {  // rounding near the branch point
      return -1.0;
    }
    if (next == W) {  // further passes change nothing
      break;
    }
    W = next;
  }
  return W;
}

// Whole numbers by their factorial, others by the series of 1/Gamma on the
// fractional part (Abramowitz & Stegun 6.1.34) and the recurrence, negative
// ones by reflection. +infinity where Gamma exceeds the double range.
double Gamma(double x) {
  // clang-format off
  static constexpr double g[25] = {
       1.0,                 0.5772156649015329, -0.6558780715202538, -0.0420026350340952,
       0.1665386113822915, -0.0421977345555443, -0.0096219715278770,  0.0072189432466630,
      -0.0011651675918591, -0.0002152416741149,  0.0001280502823882, -0.0000201348547807,
      -0.0000012504934821,  0.0000011330272320, -0.0000002056338417,  0.0000000061160950,
       0.0000000050020075, -0.0000000011812746,  0.0000000001043427,  0.0000000000077823,
      -0.0000000000036968,  0.0000000000005100, -0.0000000000000206, -0.0000000000000054,
       0.0000000000000014};
  // clang-format on
  if (x >= 172.0) {  // 171! is already above the double range
    return HUGE_VAL;
  }
  if (x == std::floor(x)) {
    if (x <= 0.0) {
      ExitGracefully("Gamma:negative integer values not allowed", EXIT_RUNTIME_FAULT);
      return 0.0;
    }
    double r = 1.0;
    for (double k = 2.0; k < x; k += 1.0) {
      r *= k;
    }
    return r;
  }
  const double y = std::fabs(x);
  if (x < 0.0 && y > 171.0) {
    // Gamma(y) overflows although Gamma(x) may not: reflect in log space.
    const double t = -PI / (x * std::sin(PI * x));
    return std::copysign(std::exp(std::log(std::fabs(t)) - std::lgamma(y)), t);
  }
  double c = x;
  double f = 1.0;
  if (y > 1.0) {
    const int m = static_cast<int>(y);
    for (int k = 1; k <= m; k++) {
      f *= (y - k);
    }
    c = y - m;
  }
  double s = g[24];
  for (int k = 23; k >= 0; k--) {
    s = s * c + g[k];
  }
  double r = 1.0 / (s * c);
  if (y > 1.0) {
    r *= f;
    if (x < 0.0) {
      return -PI / (x * r * std::sin(PI * x));
    }
  }
  return r;
}

// On x > 0, a > 0: the series below a + 1, Gamma(a) - Gamma(a, x) above it.
// Elsewhere the plain 500-term series.
double two_param_gamma(const double &x, const double &a) {
  if (x == 0.0) {
    return 0.0;
  }
  if (x > 0.0 && a > 0.0) {
    if (std::isinf(x)) {
      return Gamma(a);
    }
    if (x < a + 1.0) {
      return std::exp(a * std::log(x) - x + std::log(LowerGammaSeries(x, a)));
    }
    return Gamma(a) * (1.0 - UpperRegularisedGamma(x, a));
  }
  double term = 1.0 / a;
  double sum = term;
  for (int i = 1; i < 500; i++) {
    term *= x / (a + i);
    sum += term;
  }
  return sum * std::pow(x, a) * std::exp(-x);
}

// A distribution on x > 0: 0 at and below 0. A shape at or below 0 puts all
// of it at 0 (the limit a -> 0+), so the result is 1 for x > 0.
double GammaCumDist(const double &x, const double &a) {
  if (x <= 0.0) {
    return 0.0;
  }
  if (a <= 0.0) {
    return 1.0;
  }
  if (std::isinf(x)) {
    return 1.0;
  }
  if (x < a + 1.0) {
    return std::exp(LogGammaPrefactor(x, a) + std::log(LowerGammaSeries(x, a)));
  }
  return 1.0 - UpperRegularisedGamma(x, a);
}

// Triangle on [0, tc] with its peak at tp. A peak outside [0, tc] is moved to
// the nearer end; a base of 0 or less puts all the mass at t = 0.
double TriCumDist(const double &t, const double &tc, const double &tp) {
  if (t < 0.0) {
    return 0.0;
  }
  if (!(tc > 0.0)) {
    return (t > 0.0) ? 1.0 : 0.0;
  }
  const double peak = Min(Max(tp, 0.0), tc);
  const double h = 2.0 / tc;
  if (t <= peak) {
    return (peak > 0.0) ? 0.5 * (h / peak) * t * t : 0.0;
  }
  if (t <= tc) {
    const double dt = t - peak;
    return peak / tc + h * dt - 0.5 * h / (tc - peak) * dt * dt;
  }
  return 1.0;
}

// Erlang distribution of N reservoirs in series, P(N, k t); N <= 0 counts as
// one reservoir, and a rate at or below 0 lets nothing through.
double NashCumDist(const double &t, const double &k, const int &NR) {
  if (t < 0.0) {
    return 0.0;
  }
  const double kt = k * t;
  if (!(kt > 0.0)) {
    return 0.0;
  }
  return GammaCumDist(kt, static_cast<double>(Max(NR, 1)));
}

// Closed form of the integral of the inverse-Gaussian travel-time density
// L / (2 sqrt(pi D tau^3)) exp(-(v tau - L)^2 / (4 D tau)) from 0 to t. A
// fixed quadrature misses the peak once it is narrower than t / 500 and can
// give values far above 1. A reach of length 0 or less is crossed at once.
double ADRCumDist(const double &t, const double &L, const double &v, const double &D) {
  ExitGracefullyIf(D <= 0.0, "ADRCumDist: Invalid diffusivity", EXIT_RUNTIME_FAULT);
  if (t <= 0.0) {
    return 0.0;
  }
  if (L <= 0.0) {
    return 1.0;
  }
  if (std::isinf(t)) {  // against the flow not all arrive
    return (v >= 0.0) ? 1.0 : std::exp(v * L / D);
  }
  const double spread = std::sqrt(4.0 * D * t);
  const double ahead = 0.5 * std::erfc((L - v * t) / spread);
  const double z = (v * t + L) / spread;
  // Apart, exp(vL/D) overflows and erfc(z) underflows on long reaches;
  // joined, the exponent is -(vt - L)^2 / (4 D t) <= 0.
  const double behind = (z >= 0.0)
                            ? 0.5 * std::exp(-(v * t - L) * (v * t - L) / (4.0 * D * t)) * ScaledErfc(z)
                            : 0.5 * std::exp(v * L / D) * std::erfc(z);
  return Min(1.0, ahead + behind);
}
