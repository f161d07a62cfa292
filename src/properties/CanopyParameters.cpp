// Derived canopy and root values of one HRU: what the vegetation and
// land-use records, the date and the current forcings give for the step.
#include <algorithm>
#include <cmath>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/Options.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/VegetationClass.h"

namespace {

constexpr double SHELTER_FACTOR = 0.5;          // -
constexpr double REFERENCE_HEIGHT_ABOVE = 2.0;  // m above the vegetation
constexpr double EXPLAI_ICEPT_COEFF = 0.5;      // - per unit leaf and stem area
constexpr double MIN_ROOT_WEIGHT = 1e-5;        // -, below: the layer holds no roots
constexpr double MIN_ROOT_LENGTH = 0.1;         // below: the roots conduct nothing

// Fraction of the full canopy that stands over the ground: the unit's
// (1 - sparseness).
double CoverFraction(const surface_struct &U) { return 1.0 - U.FOREST_SPARSENESS; }

// Zero-plane displacement (m) of a canopy too sparse to close, from the
// closed-canopy displacement d and the density ratio q (< 1).
double SparseZeroPlaneDisp(double height, double d, double q, double &X) {
  X = 0.0;
  if (height > REAL_SMALL) {
    X = q * std::pow(std::exp(0.909 - 3.03 * d / height) - 1.0, 4);
  }
  return 1.1 * height * std::log(1.0 + std::pow(X, 0.25));
}

// Root-zone thickness of soil layer m as the root resistances count it.
double RootZoneThickness(const CHydroUnit *pHRU, int m) {
  const double stones = pHRU->GetSoilProps(m)->STONE_FRAC;
  return pHRU->GetSoilThickness(m) * 1000.0 * (1.0 - (IsParamMarker(stones) ? 0.0 : stones));
}

}  // namespace

double CVegetationClass::CalcClosedRoughness(double height) {
  if (height >= 10.0) {
    return 0.05 * height;
  }
  if (height <= 1.0) {
    return 0.13 * height;
  }
  return 0.13 + 0.37 * (height - 1.0) / 9.0;
}

double CVegetationClass::CalcClosedZeroPlaneDisp(double height, double roughness) {
  return height - roughness / 0.3;
}

double CalculateLeafConductance(double max_conductance, double min_conductance, const force_struct &F) {
  // No light, no opening: a negative short-wave value would give a negative
  // factor, and two negative factors must not multiply into an opening.
  const double SW = std::max(F.SW_radia, 0.0);  // MJ/m2/d
  const double radiation_factor = 12.78 * SW / (11.57 * SW + 104.4);

  // The vapour-pressure deficit needs the air pressure; without one (the
  // forcing record before the first forcing update) the stomata count as closed.
  double humidity_factor = 0.0;
  if (F.air_pres > 0.0) {
    humidity_factor = 1.0 - 66.6 * 0.622 * (1.0 - F.rel_humidity) * F.air_dens / F.air_pres;
  }

  const double T = F.temp_ave;  // C
  const double temperature_factor = T * std::pow(std::max(40.0 - T, 0.0), 1.18) / 691.0;

  const double g =
      std::max(radiation_factor, 0.0) * std::max(humidity_factor, 0.0) * std::max(temperature_factor, 0.0);
  return min_conductance + (max_conductance - min_conductance) * std::min(g, 1.0);
}

namespace {

// The canopy values of the classes and the date: all but the conductances.
void CanopyOfClassesAndDate(veg_var_struct &VV, const veg_struct &V, const surface_struct &U,
                            const time_struct &tt, const optStruct &Options) {
  const double cover = CoverFraction(U);
  const double r = V.SAI_HT_RATIO;

  VV.shelter_factor = SHELTER_FACTOR;
  VV.height = V.MAX_HEIGHT * InterpolateMo(V.RELATIVE_HT, tt, Options);
  VV.lai = cover * V.MAX_LAI * InterpolateMo(V.RELATIVE_LAI, tt, Options);
  VV.sai = cover * VV.height * r;
  const double P = VV.lai + VV.sai;

  VV.sky_view_factor = std::exp(-V.SVF_EXTINCTION * P);

  switch (Options.precip_icept_frac) {
    case PRECIP_ICEPT_USER:
      VV.rain_intercept_frac = V.RAIN_ICEPT_PCT;
      VV.snow_intercept_frac = V.SNOW_ICEPT_PCT;
      break;
    case PRECIP_ICEPT_LAI:
      VV.rain_intercept_frac = std::min(V.RAIN_ICEPT_FACT * P, 1.0);
      VV.snow_intercept_frac = std::min(V.SNOW_ICEPT_FACT * P, 1.0);
      break;
    case PRECIP_ICEPT_EXPLAI:
      VV.rain_intercept_frac = 1.0 - std::exp(-EXPLAI_ICEPT_COEFF * P);
      VV.snow_intercept_frac = VV.rain_intercept_frac;
      break;
    default:
      ExitGracefully("CVegetationClass::RecalculateCanopyParams: undefined interception method",
                     EXIT_RUNTIME_FAULT);
      break;
  }

  // The capacities scale with the share of the full leaf and stem area that
  // stands this month; sparseness does not enter the full area.
  const double full_area = V.MAX_LAI + V.MAX_HEIGHT * r;
  if (full_area > 0.0) {
    VV.canopy_capacity = V.MAX_CAPACITY * P / full_area;
    VV.snow_capacity = V.MAX_SNOW_CAPACITY * P / full_area;
  } else {
    VV.canopy_capacity = 0.0;
    VV.snow_capacity = 0.0;
  }

  double z = CVegetationClass::CalcClosedRoughness(VV.height);
  const double d = CVegetationClass::CalcClosedZeroPlaneDisp(VV.height, z);
  z = std::max(z, U.ROUGHNESS);

  const double q = P / (4.0 + r * VV.height);  // canopy density ratio
  if (q >= 1.0) {
    VV.zero_plane_disp = d;
    VV.roughness = z;
  } else {
    double X;
    VV.zero_plane_disp = SparseZeroPlaneDisp(VV.height, d, q, X);
    VV.roughness =
        std::min(0.3 * (VV.height - VV.zero_plane_disp), U.ROUGHNESS + 0.3 * VV.height * std::sqrt(X));
  }
  // Bare, smooth ground would otherwise give 0, whose logarithm the wind
  // profile takes.
  VV.roughness = std::max(VV.roughness, MIN_ROUGHNESS_HEIGHT);

  VV.reference_height = VV.height + REFERENCE_HEIGHT_ABOVE;
}

// Root length and resistivity of the classes and the canopy height.
void RootLengthOfClasses(veg_var_struct &VV, const veg_struct &V, const surface_struct &U) {
  // Height relative to the class's full height; no height, no roots.
  const double R = V.MAX_HEIGHT > 0.0 ? CoverFraction(U) * VV.height / V.MAX_HEIGHT : 0.0;
  VV.root_length = R * CVegetationClass::UsableRootParam(V.MAX_ROOT_LENGTH);
  VV.root_resistivity =
      R > 0.0 ? CVegetationClass::UsableRootParam(V.MIN_RESISTIVITY) / R : NO_ROOT_RESISTANCE;
}

}  // namespace

void CVegetationClass::RecalculateCanopyParams(veg_var_struct &VV, const CHydroUnit *pHRU,
                                               const CModelABC * /*pModel*/, const time_struct &tt,
                                               const optStruct &Options) {
  const veg_struct &V = *pHRU->GetVegetationProps();
  CanopyOfClassesAndDate(VV, V, *pHRU->GetSurfaceProps(), tt, Options);
  RecalculateConductances(VV, V, *pHRU->GetForcingFunctions());
}

void CVegetationClass::RecalculateDailyCanopyParams(veg_var_struct &VV, const veg_struct &V,
                                                    const surface_struct &U, const time_struct &tt,
                                                    const optStruct &Options) {
  CanopyOfClassesAndDate(VV, V, U, tt, Options);
  RootLengthOfClasses(VV, V, U);
}

void CVegetationClass::RecalculateConductances(veg_var_struct &VV, const veg_struct &V,
                                               const force_struct &F) {
  VV.leaf_conductance = CalculateLeafConductance(V.MAX_LEAF_COND, 0.0, F);
  VV.canopy_conductance = VV.shelter_factor * VV.leaf_conductance * VV.lai;
}

void CVegetationClass::RecalculateRootParams(veg_var_struct &VV, const CHydroUnit *pHRU,
                                             const CModelABC *pModel, const time_struct & /*tt*/,
                                             const optStruct & /*Options*/) {
  RootLengthOfClasses(VV, *pHRU->GetVegetationProps(), *pHRU->GetSurfaceProps());
  RecalculateRootResistances(VV, pHRU, pModel);
}

void CVegetationClass::RecalculateRootResistances(veg_var_struct &VV, const CHydroUnit *pHRU,
                                                  const CModelABC *pModel) {
  const veg_struct &V = *pHRU->GetVegetationProps();
  VV.plant_resistance = NO_ROOT_RESISTANCE;
  VV.soil_root_resistance = NO_ROOT_RESISTANCE;
  if (VV.root_weight < MIN_ROOT_WEIGHT || VV.root_length < MIN_ROOT_LENGTH) {
    return;
  }

  const int nSoilLayers = pModel->GetNumSoilLayers();
  double S = 0.0;
  for (int m = 0; m < nSoilLayers; m++) {
    S += RootZoneThickness(pHRU, m) * VV.root_weight;
  }
  const double radius = UsableRootParam(V.ROOTRADIUS);
  const double xylem = UsableRootParam(V.XYLEM_FRAC);
  // One field each, so the last layer's values remain; a layer whose values
  // are undefined (no thickness, no root surface) conducts nothing.
  for (int m = 0; m < nSoilLayers; m++) {
    const double t = RootZoneThickness(pHRU, m);
    VV.plant_resistance = NO_ROOT_RESISTANCE;
    VV.soil_root_resistance = NO_ROOT_RESISTANCE;
    if (!(t > 0.0) || !(S > 0.0)) {
      continue;
    }
    const double l = VV.root_weight * t / S;
    const double x = l / 1000.0 / 1000.0 * VV.root_length / t;
    const double y = PI * radius * radius * x;
    if (!(x > 0.0) || !(y > 0.0) || y == 1.0) {
      continue;
    }
    const double w = (y - 3.0 - 2.0 * std::log(y) / (1.0 - y)) / (8.0 * PI * x);
    VV.soil_root_resistance = w / 1000.0 * 0.00981 / t;
    VV.plant_resistance = (1.0 - xylem) * VV.root_resistivity / l;
  }
}

bool CVegetationClass::ConductanceIsRead(const optStruct &Options) {
  return Options.evaporation == PET_PENMAN_MONTEITH || Options.ow_evaporation == PET_PENMAN_MONTEITH;
}
