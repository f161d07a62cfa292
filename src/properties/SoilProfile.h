// Soil profiles: named, ordered lists of horizons, each a soil class with a
// thickness. An HRU maps its profile onto its soil layers once, when it is
// built; its layers then point into the soil-class records, so a change to a
// class reaches every layer of that class.
#pragma once

#include <string>
#include <vector>

class CSoilClass;
struct soil_struct;

// Thickness of every layer of a profile without horizons (lake, glacier,
// rock): practically no size, and no water capacity through the blank record.
constexpr double BLANK_LAYER_THICKNESS = 1e-12;  // m

class CSoilProfile {
 public:
  // Registers the new profile; a refused registration stops the run.
  explicit CSoilProfile(const std::string &tag);
  ~CSoilProfile() = default;
  CSoilProfile(const CSoilProfile &) = delete;
  CSoilProfile &operator=(const CSoilProfile &) = delete;

  std::string GetTag() const { return _tag; }
  int GetNumHorizons() const { return static_cast<int>(_horizonClasses.size()); }
  // Horizon i, 0 at the top; an index outside 0..GetNumHorizons()-1 stops the run.
  double GetHorizonThickness(int i) const;  // m
  const CSoilClass *GetHorizonSoilClass(int i) const;

  // Appends one horizon below the others; a null class stops the run.
  void AddHorizon(double thickness, const CSoilClass *pSoilClass);

  // Gives each of nSoilLayers layers a soil record and a thickness (m): one
  // layer per horizon, or each horizon split into equal layers when the layer
  // count is a multiple of the horizon count; without horizons every layer
  // gets the shared blank record. Any other combination stops the run.
  void AllocateSoilLayers(int nSoilLayers, const soil_struct **pSoils, double *thickness) const;

  // By tag (case ignored) or 1-based number, tried profile by profile; null when none.
  static CSoilProfile *StringToSoilProfile(const std::string &s);
  static int GetNumProfiles();
  static void DestroyAllSoilProfiles();

 private:
  std::string _tag;
  std::vector<const CSoilClass *> _horizonClasses;  // borrowed from the soil-class registry, top first
  std::vector<double> _horizonThicknesses;          // m, one per horizon

  void CheckHorizonIndex(int i) const;

  static CSoilProfile **pAllSoilProfiles;  // owns the profiles, creation order
  static int NumSoilProfiles;
};
