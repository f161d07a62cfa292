/*
 * Keeps the terrain classes in one static array and gives access to their parameters by name. Each
 * constructor adds its object to the array, and the lookups, the output and the final destruction
 * all work from there. Key access goes through kTerrainFields, which turns an upper-cased name
 * into a pointer to a record member. The static functions work on a record passed in, such as a
 * template, while the member versions apply them to the class's own record, which holds nothing
 * usable until AutoCalculateTerrainProps has filled it.
 */
#include "properties/TerrainClass.h"

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/TextConversions.h"
#include "properties/ClassRegistry.h"
#include "properties/ClassCompletion.h"
#include "properties/ParameterTable.h"

CTerrainClass **CTerrainClass::pAllTerrainClasses = nullptr;
int CTerrainClass::NumTerrainClasses = 0;

namespace {

// Every terrain field has a fixed start value, in templates and classes alike.
const ParamField<terrain_struct> kTerrainFields[] = {
    {"HILLSLOPE_LENGTH", &terrain_struct::HILLSLOPE_LENGTH, PARAM_KIND_FIXED, 100.0},
    {"DRAINAGE_DENSITY", &terrain_struct::DRAINAGE_DENSITY, PARAM_KIND_FIXED, 1.0},
    {"LAMBDA", &terrain_struct::LAMBDA, PARAM_KIND_FIXED, 7.5},
};

// Sets the column order of the written block, which differs from that of kTerrainFields; a new
// parameter needs a row in both tables to be both settable and written.
const OutputColumn<terrain_struct> kOutputColumns[] = {
    {"DRAINAGE_DENSITY", &terrain_struct::DRAINAGE_DENSITY},
    {"HILLSLOPE_LENGTH", &terrain_struct::HILLSLOPE_LENGTH},
    {"LAMBDA", &terrain_struct::LAMBDA},
};

}  // namespace

// The array keeps the address of this object, so a class must be created with new and left to
// DestroyAllTerrainClasses.
CTerrainClass::CTerrainClass(const std::string &name) : _tag(name) {
  if (!DynArrayAppend(pAllTerrainClasses, this, NumTerrainClasses)) {
    ExitGracefully("CTerrainClass::Constructor: creating NULL terrain class", EXIT_BAD_INPUT);
  }
}

int CTerrainClass::GetNumClasses() { return NumTerrainClasses; }

CTerrainClass *CTerrainClass::GetTerrainClass(int c) {
  return GetClassByIndex(pAllTerrainClasses, NumTerrainClasses, c);
}

CTerrainClass *CTerrainClass::StringToTerrainClass(const std::string &s) {
  return FindClassByTagOrNumber(pAllTerrainClasses, NumTerrainClasses, s);
}

void CTerrainClass::DestroyAllTerrainClasses() { DestroyAllClasses(pAllTerrainClasses, NumTerrainClasses); }

void CTerrainClass::InitializeTerrainProperties(terrain_struct &TT, bool is_template) {
  InitializeParamFields(kTerrainFields, TT, is_template);
}

void CTerrainClass::SetTerrainProperty(terrain_struct &TT, const std::string &param_name, double value) {
  // The table keys are upper case, so lambda and LAMBDA reach the same field.
  const std::string name = StringToUppercase(param_name);
  if (const ParamField<terrain_struct> *f = FindParamField(kTerrainFields, name)) {
    TT.*(f->field) = value;
  } else {
    WriteWarning("CTerrainClass::SetTerrainProperty: Unrecognized/invalid terrain parameter name (" + name +
                     ") in .jdp file",
                 false);
  }
}

double CTerrainClass::GetTerrainProperty(const terrain_struct &TT, const std::string &param_name) {
  const std::string name = StringToUppercase(param_name);
  if (const ParamField<terrain_struct> *f = FindParamField(kTerrainFields, name)) {
    return TT.*(f->field);
  }
  ExitGracefully(
      "CTerrainClass::GetTerrainProperty: Unrecognized/invalid terrain parameter name in .jdp file: " + name,
      EXIT_BAD_INPUT);
  return 0.0;
}

void CTerrainClass::SetTerrainProperty(const std::string &param_name, double value) {
  SetTerrainProperty(_terrain, param_name, value);
}

double CTerrainClass::GetTerrainProperty(const std::string &param_name) const {
  return GetTerrainProperty(_terrain, param_name);
}

// Lets a caller test a name without the warning of the setter or the stop of the getter.
bool CTerrainClass::IsTerrainKey(const std::string &param_name) {
  return FindParamField(kTerrainFields, StringToUppercase(param_name)) != nullptr;
}

// Covers fixed fields alone; a row of another kind in kTerrainFields would need its own completion
// step here.
void CTerrainClass::AutoCalculateTerrainProps(const terrain_struct &Ttmp, const terrain_struct &Tdefault) {
  // Nothing is computed: each field is the class's own value or the template's.
  ResolveFixedFields(kTerrainFields, _terrain, Ttmp, Tdefault);
}

void CTerrainClass::WriteParamsToFile(std::ostream &TER) {
  TER << "\n---Terrain Class Parameters---------------------\n";
  WriteClassBlock(TER, kOutputColumns, pAllTerrainClasses, NumTerrainClasses,
                  &CTerrainClass::GetTerrainStruct);
}
