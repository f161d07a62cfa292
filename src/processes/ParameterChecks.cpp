#include "processes/ParameterChecks.h"

#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/VegetationClass.h"

namespace {

std::string RangeText(double lower, double upper) {
  std::string text = "above " + to_string(lower);
  if (upper < ALMOST_INF) { text += " and at most " + to_string(upper); }
  return text;
}

void CheckValue(const std::string &caller, const std::string &param, const std::string &owner,
                const std::string &tag, double value, double lower, double upper) {
  if (!(value > lower && value <= upper)) {
    ExitGracefully(caller + ": " + param + " of " + owner + " " + tag + " is " + to_string(value) + "; it must be " +
                       RangeText(lower, upper),
                   EXIT_BAD_INPUT);
  }
}

}  // namespace

void CheckLandUseParameter(const std::string &caller, const std::string &param, double lower, double upper) {
  for (int c = 0; c < CLandUseClass::GetNumClasses(); c++) {
    const CLandUseClass *pClass = CLandUseClass::GetLUClass(c);
    CheckValue(caller, param, "land use class", pClass->GetTag(), pClass->GetSurfaceProperty(param), lower, upper);
  }
}

void CheckSoilParameter(const std::string &caller, const std::string &param, double lower, double upper) {
  for (int c = 0; c < CSoilClass::GetNumClasses(); c++) {
    const CSoilClass *pClass = CSoilClass::GetSoilClass(c);
    CheckValue(caller, param, "soil class", pClass->GetTag(), pClass->GetSoilProperty(param), lower, upper);
  }
}

void CheckVegetationParameter(const std::string &caller, const std::string &param, double lower, double upper) {
  for (int c = 0; c < CVegetationClass::GetNumClasses(); c++) {
    const CVegetationClass *pClass = CVegetationClass::GetVegClass(c);
    CheckValue(caller, param, "vegetation class", pClass->GetTag(), pClass->GetVegetationProperty(param), lower,
               upper);
  }
}
