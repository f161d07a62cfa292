/*
 * Reads parameters by name and stops the run at the first value outside its range. Three of the
 * checks walk all classes of one kind, whether or not an HRU uses them, and share CheckValue. The
 * fourth walks HRUs and tests the records a process reads there. InRange decides and RangeText
 * words the same bounds for the message, so the two must change together.
 */
#include "processes/ParameterChecks.h"

#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"
#include "model/HydroProcessABC.h"
#include "model/ModelABC.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/VegetationClass.h"

namespace {

// An upper bound of ALMOST_INF or more counts as no limit and is left out. Bounds 0 and 1 with the
// floor excluded read as "above 0 and at most 1", up to number format.
std::string RangeText(double lower, double upper, range_floor floor) {
  std::string text = (floor == FLOOR_INCLUDED ? "at least " : "above ") + to_string(lower);
  if (upper < ALMOST_INF) { text += " and at most " + to_string(upper); }
  return text;
}

// The floor applies to the lower end only. For 0 to 1 with the floor excluded, 0 fails and 1
// passes.
bool InRange(double value, double lower, double upper, range_floor floor) {
  const bool above = (floor == FLOOR_INCLUDED) ? value >= lower : value > lower;
  return above && value <= upper;  // NaN is in no range
}

void CheckValue(const std::string &caller, const std::string &param, const std::string &owner,
                const std::string &tag, double value, double lower, double upper,
                range_floor floor = FLOOR_EXCLUDED) {
  if (!InRange(value, lower, upper, floor)) {
    ExitGracefully(caller + ": " + param + " of " + owner + " " + tag + " is " + to_string(value) + "; it must be " +
                       RangeText(lower, upper, floor),
                   EXIT_BAD_INPUT);
  }
}

// The class whose record this is, for the message; empty for the blank record.
std::string SoilClassTagOf(const soil_struct *record) {
  for (int c = 0; c < CSoilClass::GetNumClasses(); c++) {
    const CSoilClass *pClass = CSoilClass::GetSoilClass(c);
    // Records are matched by address, not by content, so two classes with equal values are still
    // told apart.
    if (pClass->GetSoilStruct() == record) { return pClass->GetTag(); }
  }
  return "";
}

}  // namespace

void CheckLandUseParameter(const std::string &caller, const std::string &param, double lower, double upper,
                           range_floor floor) {
  for (int c = 0; c < CLandUseClass::GetNumClasses(); c++) {
    const CLandUseClass *pClass = CLandUseClass::GetLUClass(c);
    CheckValue(caller, param, "land use class", pClass->GetTag(), pClass->GetSurfaceProperty(param), lower, upper,
               floor);
  }
}

void CheckSoilParameter(const std::string &caller, const std::string &param, double lower, double upper) {
  for (int c = 0; c < CSoilClass::GetNumClasses(); c++) {
    const CSoilClass *pClass = CSoilClass::GetSoilClass(c);
    // No floor is passed, so the lower bound itself is rejected, as it is for vegetation classes.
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

void CheckHRUSoilParameter(const CHydroProcessABC &process, HRU_type kind, int m, const std::string &caller,
                           const std::string &param, double lower, double upper) {
  const CModelABC *pModel = CHydroProcessABC::pModel;
  for (int k = 0; k < pModel->GetNumHRUs(); k++) {
    const CHydroUnit *pHRU = pModel->GetHydroUnit(k);
    // HRUs the process does not act on are skipped, so an unsuitable value there does not stop the
    // run.
    if (pHRU->GetType() != kind || !process.ShouldApply(pHRU)) { continue; }
    const soil_struct *record = pHRU->GetSoilProps(m);
    // The value is read from the record rather than through a class, because a blank record
    // belongs to no class.
    const double value = CSoilClass::GetSoilProperty(*record, param);
    // The range is tested before the tag is looked up, so the search through the classes is made
    // only for a failing value.
    if (InRange(value, lower, upper, FLOOR_EXCLUDED)) { continue; }
    const std::string tag = SoilClassTagOf(record);
    const std::string source =
        tag.empty() ? "its soil profile, which has no horizons" : "soil class " + tag;
    ExitGracefully(caller + ": " + param + " of soil layer " + to_string(m) + " of HRU " + to_string(pHRU->GetID()) +
                       " (from " + source + ") is " + to_string(value) + "; it must be " +
                       RangeText(lower, upper, FLOOR_EXCLUDED),
                   EXIT_BAD_INPUT);
  }
}
