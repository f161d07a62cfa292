// Canopy evaporation and glacier release relations on plain numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "processes/CanopyEvaporation.h"
#include "processes/GlacierRelease.h"
#include "properties/LandUseClass.h"

namespace {

// Each row works out to (1 - trunk) * min(S / (cap * Fc), 1) * Fc * PET, with negative S or PET
// giving 0. Half full is S = 1.2 of 2.4 mm, so half of 0.6 * 5 gives 1.5 mm/d, or 1.2 mm/d with a
// trunk share of 0.2. No capacity or no forest makes cap * Fc zero, so those rows demand a plain 0
// and not a division by it.
TEST(RutterCanopyEvaporation, InProportionToTheHeldWater) {
  const double cap = 4.0, Fc = 0.6, PET = 5.0;  // mm, -, mm/d
  struct Row {
    double S, cap, Fc, PET, trunk, rate;
    const char *label;
  };
  const Row rows[] = {
      {0.5 * cap * Fc, cap, Fc, PET, 0.0, 0.5 * Fc * PET, "half full: half the forest-weighted potential"},
      {0.5 * cap * Fc, cap, Fc, PET, 0.2, 0.8 * 0.5 * Fc * PET, "the trunk's share evaporates elsewhere"},
      {cap * Fc, cap, Fc, PET, 0.0, Fc * PET, "full canopy"},
      {3.0 * cap * Fc, cap, Fc, PET, 0.0, Fc * PET, "an overfull canopy evaporates as a full one"},
      {-1.0, cap, Fc, PET, 0.0, 0.0, "negative storage holds nothing"},
      {1.0, cap, Fc, -2.0, 0.0, 0.0, "negative PET"},
      {1.0, 0.0, Fc, PET, 0.0, 0.0, "no capacity"},
      {1.0, cap, 0.0, PET, 0.0, 0.0, "no forest"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(RutterCanopyEvaporation(r.S, r.cap, r.Fc, r.PET, r.trunk), r.rate, 1e-12);
  }
}

TEST(GlacierReleaseRelations, LinearReservoirs) {
  surface_struct LU{};
  LU.GLAC_STORAGE_COEFF = 0.2;  // 1/d
  LU.HBV_GLACIER_KMIN = 0.05;
  LU.HBV_GLACIER_AG = 0.1;  // 1/mm
  struct Row {
    glacial_release_type type;
    double S, snow, tstep, rate;
    const char *label;
  };
  // The HBV rows follow k = KMIN + (k0 - KMIN) * exp(-AG * snow): 10 mm of snow gives 0.05 + 0.15
  // * 0.368 = 0.105 per day, so about 10.5 mm/d from 100 mm.
  const Row rows[] = {
      {GRELEASE_LINEAR, 100, 0, 1, 20.0, "k S"},
      {GRELEASE_LINEAR_ANALYTIC, 100, 0, 1, 100 * (1 - std::exp(-0.2)), "exact outflow over a day: 18.127"},
      {GRELEASE_LINEAR_ANALYTIC, 100, 0, 10, 10 * (1 - std::exp(-2.0)), "over ten days"},
      {GRELEASE_HBV_EC, 100, 0, 1, 20.0, "no snow: the full coefficient"},
      {GRELEASE_HBV_EC, 100, 1000, 1, 5.0, "deep snow: HBV_GLACIER_KMIN"},
      {GRELEASE_HBV_EC, 100, 10, 1, 100 * (0.05 + 0.15 * std::exp(-1.0)), "in between"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_NEAR(GlacierReleaseRate(r.type, LU, r.S, r.snow, r.tstep), r.rate, 1e-9);
  }
  EXPECT_NEAR(GlacierReleaseRate(GRELEASE_LINEAR_ANALYTIC, LU, 100, 0, 1), 18.127, 5e-4);
  // However large k dt, the exact outflow never asks for more than the store holds.
  LU.GLAC_STORAGE_COEFF = 50.0;
  // With k = 50 the plain k S would ask for 5000 mm/d from 100 mm, while S (1 - exp(-k dt)) / dt
  // stays within S / dt.
  for (double tstep : {0.1, 1.0, 5.0}) {
    SCOPED_TRACE(tstep);
    EXPECT_LE(GlacierReleaseRate(GRELEASE_LINEAR_ANALYTIC, LU, 100, 0, tstep), 100 / tstep);
  }
}

}  // namespace
