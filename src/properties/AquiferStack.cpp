#include "properties/AquiferStack.h"

#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "properties/ClassRegistry.h"

CAquiferStack **CAquiferStack::pAllAqStacks = nullptr;
int CAquiferStack::NumAqStacks = 0;

CAquiferStack::CAquiferStack(const std::string &tag) : _tag(tag) {
  if (!DynArrayAppend(pAllAqStacks, this, NumAqStacks)) {
    ExitGracefully("CAquiferStack::Constructor: creating NULL soil profile", EXIT_BAD_INPUT);
  }
}

void CAquiferStack::AddLayer(double thickness, const CSoilClass *pSoilClass) {
  if (pSoilClass == nullptr) {
    ExitGracefully("CAquiferStack::Constructor: creating NULL aquifer layer", EXIT_BAD_INPUT);
    return;
  }
  _layerClasses.push_back(pSoilClass);
  _layerThicknesses.push_back(thickness);
}

int CAquiferStack::GetNumAqStacks() { return NumAqStacks; }

void CAquiferStack::DestroyAllAqStacks() { DestroyAllClasses(pAllAqStacks, NumAqStacks); }
