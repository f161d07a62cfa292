/*
 * Leads from antecedent rain to runoff in stateless steps: moisture class, adjusted curve number,
 * retention, runoff depth. Each result feeds the next call, while the caller supplies the initial
 * abstraction.
 */
#include "processes/SCSCurveNumber.h"

#include <algorithm>

namespace {
constexpr double MM_PER_INCH = 25.4;
constexpr double MAX_CURVE_NUMBER = 100.0;
}  // namespace

SCS_moisture_class SCSMoistureClass(double precip_5day, int month) {
  const double P5 = precip_5day / MM_PER_INCH;  // in
  const bool growing_season = month >= 5 && month <= 8;
  const double dry = growing_season ? 1.4 : 0.5;  // in
  const double wet = growing_season ? 2.1 : 1.1;  // in
  if (P5 < dry) { return SCS_CLASS_I; }
  if (P5 > wet) { return SCS_CLASS_III; }
  return SCS_CLASS_II;
}

double SCSAdjustedCurveNumber(double CN, SCS_moisture_class moisture_class) {
  double adjusted = CN;
  if (moisture_class == SCS_CLASS_I) {
    adjusted = 5e-5 * CN * CN * CN + 8e-4 * CN * CN + 0.4431 * CN;
  } else if (moisture_class == SCS_CLASS_III) {
    adjusted = 7e-5 * CN * CN * CN - 0.0185 * CN * CN + 2.1586 * CN;
  }
  return std::min(adjusted, MAX_CURVE_NUMBER);
}

double SCSRetention(double CN) { return MM_PER_INCH * (1000.0 / CN - 10.0); }

double SCSRunoffDepth(double P, double S, double Ia) {
  if (P <= Ia) { return 0.0; }
  return (P - Ia) * (P - Ia) / (P + S - Ia);
}
