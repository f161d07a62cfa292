// Aquifer stacks: named, ordered lists of layers (a soil class and a
// thickness) read from the class-properties file. They live with the model;
// an HRU built with a stack takes its aquifer layers from it.
#pragma once

#include <string>
#include <vector>

class CSoilClass;

class CAquiferStack {
 public:
  // Registers the new stack; a refused registration stops the run.
  explicit CAquiferStack(const std::string &tag);
  ~CAquiferStack() = default;
  CAquiferStack(const CAquiferStack &) = delete;
  CAquiferStack &operator=(const CAquiferStack &) = delete;

  std::string GetTag() const { return _tag; }
  int GetNumLayers() const { return static_cast<int>(_layerClasses.size()); }
  // Layer i, 0 at the top; an index outside 0..GetNumLayers()-1 stops the run.
  double GetLayerThickness(int i) const;  // m
  const CSoilClass *GetLayerSoilClass(int i) const;

  // Appends one layer below the others; a null class stops the run.
  void AddLayer(double thickness, const CSoilClass *pSoilClass);

  static int GetNumAqStacks();
  static void DestroyAllAqStacks();

 private:
  std::string _tag;
  std::vector<const CSoilClass *> _layerClasses;  // borrowed from the soil-class registry, top first
  std::vector<double> _layerThicknesses;          // m, one per layer

  void CheckLayerIndex(int i) const;

  static CAquiferStack **pAllAqStacks;  // owns the stacks, creation order
  static int NumAqStacks;
};
