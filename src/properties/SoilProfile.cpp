#include "properties/SoilProfile.h"

#include <iostream>

#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "properties/ClassRegistry.h"
#include "properties/SoilClass.h"

CSoilProfile **CSoilProfile::pAllSoilProfiles = nullptr;
int CSoilProfile::NumSoilProfiles = 0;

namespace {
// Shared by every layer of every profile without horizons. No class owns it,
// so no time-varying parameter reaches it. Every field is 0: no water
// capacity, and no marker for a process on a lake, glacier or rock to meet.
soil_struct g_blank_soil;

void PrepareBlankSoil() { g_blank_soil = soil_struct{}; }
}  // namespace

CSoilProfile::CSoilProfile(const std::string &tag) : _tag(tag) {
  if (!DynArrayAppend(pAllSoilProfiles, this, NumSoilProfiles)) {
    ExitGracefully("CSoilProfile::Constructor: creating NULL soil profile", EXIT_BAD_INPUT);
  }
}

void CSoilProfile::CheckHorizonIndex(int i) const {
  if (i < 0 || i >= GetNumHorizons()) {
    ExitGracefully("CSoilProfile: horizon index " + std::to_string(i) + " out of range for soil profile " +
                       _tag + " (nHorizons:" + std::to_string(GetNumHorizons()) + ")",
                   EXIT_RUNTIME_FAULT);
  }
}

double CSoilProfile::GetHorizonThickness(int i) const {
  CheckHorizonIndex(i);
  return _horizonThicknesses[i];
}

const CSoilClass *CSoilProfile::GetHorizonSoilClass(int i) const {
  CheckHorizonIndex(i);
  return _horizonClasses[i];
}

void CSoilProfile::AddHorizon(double thickness, const CSoilClass *pSoilClass) {
  if (pSoilClass == nullptr) {
    ExitGracefully("CSoilProfile::Constructor: creating NULL soil profile", EXIT_BAD_INPUT);
    return;
  }
  _horizonClasses.push_back(pSoilClass);
  _horizonThicknesses.push_back(thickness);
}

void CSoilProfile::AllocateSoilLayers(int nSoilLayers, const soil_struct **pSoils, double *thickness) const {
  const int nHorizons = GetNumHorizons();
  PrepareBlankSoil();
  // A negative count would index before the caller's arrays, whatever the
  // horizons: refused like any other combination that cannot be mapped.
  const bool can_map = nSoilLayers >= 0 && (nHorizons == 0 || nSoilLayers % nHorizons == 0);
  if (!can_map) {
    std::cout << "nSoilLayers:" << nSoilLayers << " nHorizons:" << nHorizons << std::endl;
    ExitGracefully(
        "CSoilProfile::AllocateSoilLayers: cannot currently handle # of horizons-# of layers combination",
        EXIT_BAD_INPUT);
    return;
  }
  if (nHorizons == 0) {
    for (int m = 0; m < nSoilLayers; m++) {
      pSoils[m] = &g_blank_soil;
      thickness[m] = BLANK_LAYER_THICKNESS;
    }
    return;
  }
  // One horizon is split into k equal layers, the first horizon filling the top ones.
  const int k = nSoilLayers / nHorizons;
  for (int h = 0; h < nHorizons; h++) {
    for (int j = 0; j < k; j++) {
      pSoils[h * k + j] = _horizonClasses[h]->GetSoilStruct();
      thickness[h * k + j] = _horizonThicknesses[h] / k;
    }
  }
}

CSoilProfile *CSoilProfile::StringToSoilProfile(const std::string &s) {
  return FindClassByTagOrNumber(pAllSoilProfiles, NumSoilProfiles, s);
}

int CSoilProfile::GetNumProfiles() { return NumSoilProfiles; }

void CSoilProfile::DestroyAllSoilProfiles() { DestroyAllClasses(pAllSoilProfiles, NumSoilProfiles); }
