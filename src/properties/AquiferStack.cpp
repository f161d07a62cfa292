/*
 * Keeps named stacks of aquifer layers and a static list of all stacks. Constructing a stack
 * enters it in that list, AddLayer fills it from the top down, and the getters check the index
 * before reading.
 */
#include "properties/AquiferStack.h"

#include <string>

#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "properties/ClassRegistry.h"

CAquiferStack **CAquiferStack::pAllAqStacks = nullptr;
int CAquiferStack::NumAqStacks = 0;

// The list owns what it holds, so a stack has to be created with new.
CAquiferStack::CAquiferStack(const std::string &tag) : _tag(tag) {
  if (!DynArrayAppend(pAllAqStacks, this, NumAqStacks)) {
    ExitGracefully("CAquiferStack::Constructor: creating NULL soil profile", EXIT_BAD_INPUT);
  }
}

void CAquiferStack::CheckLayerIndex(int i) const {
  if (i < 0 || i >= GetNumLayers()) {
    ExitGracefully("CAquiferStack: layer index " + std::to_string(i) + " out of range for aquifer stack " + _tag +
                       " (nLayers:" + std::to_string(GetNumLayers()) + ")",
                   EXIT_RUNTIME_FAULT);
  }
}

double CAquiferStack::GetLayerThickness(int i) const {
  CheckLayerIndex(i);
  return _layerThicknesses[i];
}

const CSoilClass *CAquiferStack::GetLayerSoilClass(int i) const {
  CheckLayerIndex(i);
  return _layerClasses[i];
}

void CAquiferStack::AddLayer(double thickness, const CSoilClass *pSoilClass) {
  if (pSoilClass == nullptr) {
    ExitGracefully("CAquiferStack::Constructor: creating NULL aquifer layer", EXIT_BAD_INPUT);
    return;
  }
  // Both vectors grow together; CheckLayerIndex counts only the classes, yet guards the
  // thicknesses too.
  _layerClasses.push_back(pSoilClass);
  _layerThicknesses.push_back(thickness);
}

int CAquiferStack::GetNumAqStacks() { return NumAqStacks; }

// Pointers to stacks held elsewhere are invalid after this.
void CAquiferStack::DestroyAllAqStacks() { DestroyAllClasses(pAllAqStacks, NumAqStacks); }
