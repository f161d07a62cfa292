/*
 * Works from one list that pairs a parameter name with the kind of class owning it.
 * BuildMasterParamList fills the list through a scratch buffer, MarkTemplates uses the owner to
 * choose the template record whose marker is rewritten, and JDPParameterWarning uses it again to
 * choose the classes to check. The check is meaningful only after marking, since a parameter still
 * marked as not needed is not reported.
 */
#include "input/RequiredParameters.h"

#include <iostream>
#include <memory>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "model/HydroProcessABC.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"

namespace {
// The contribution buffer is far larger than any contributor's list, so that
// a list past its limit is caught by the count below and never overruns it.
constexpr int CONTRIBUTION_BUFFER = 10 * MAX_CONTRIBUTED_PARAMS;

// One object is reused for the options and then for each process. Only the first count entries
// belong to the current contributor; those after it may be left from an earlier one or, in owners,
// never set.
struct Contribution {
  std::unique_ptr<std::string[]> names{new std::string[CONTRIBUTION_BUFFER]};
  std::unique_ptr<class_type[]> owners{new class_type[CONTRIBUTION_BUFFER]};
  int count = 0;
};

void Append(MasterParamList &master, const Contribution &c, const std::string &contributor) {
  // Checked before anything is copied. A list of 100 passes and one of 101 stops the run, well
  // inside the 1000 entries of the buffer.
  ExitGracefullyIf(c.count < 0 || c.count > MAX_CONTRIBUTED_PARAMS,
                   "ParseClassPropertiesFile: " + contributor + " lists " + std::to_string(c.count) +
                       " parameters; at most " + std::to_string(MAX_CONTRIBUTED_PARAMS) + " are allowed",
                   EXIT_RUNTIME_FAULT);
  AddToMasterParamList(master, c.names.get(), c.owners.get(), c.count);
}

// A needed parameter of a template: automatic where it can be computed,
// else to be given by the file.
double MarkedValue(double v) {
  // A value that is neither marker passes through unchanged, so a number already present in the
  // template is kept.
  if (v == PARAM_NOT_NEEDED_AUTO) { return PARAM_AUTO; }
  if (v == PARAM_NOT_NEEDED) { return PARAM_UNSPECIFIED; }
  return v;
}

template <class Class>
void RecordMissing(int count, Class *(*get)(int), double (Class::*value)(const std::string &) const,
                   const std::string &name, const std::string &what, const std::string &which) {
  // The class accessor and the property lookup come in as pointers, which lets one loop serve four
  // unrelated class types. A count of 0 reports nothing, even for a needed parameter.
  for (int c = 0; c < count; c++) {
    const Class *pClass = get(c);
    // Only PARAM_UNSPECIFIED is an error here; a value still at PARAM_AUTO is not reported.
    if ((pClass->*value)(name) == PARAM_UNSPECIFIED) {
      ExitGracefully("ParsePropertyFile: required " + what + " " + name + " not included in .jdp file for " + which +
                         pClass->GetTag(),
                     EXIT_BAD_INPUT_NOTED);
    }
  }
}
}  // namespace

void AddToMasterParamList(MasterParamList &master, const std::string *names, const class_type *owners, int n) {
  // Both vectors grow together, because Count looks at names alone and readers index owners with
  // the same number.
  for (int i = 0; i < n; i++) {
    master.names.push_back(names[i]);
    master.owners.push_back(owners[i]);
  }
}

MasterParamList BuildMasterParamList(const CModel &model, const optStruct &Options) {
  MasterParamList master;
  Contribution c;
  model.GetParticipatingParamList(c.names.get(), c.owners.get(), c.count, Options);
  Append(master, c, "the model options");
  for (int j = 0; j < model.GetNumProcesses(); j++) {
    // Without the reset, a process that left count untouched would contribute the previous list
    // again.
    c.count = 0;
    model.GetProcess(j)->GetParticipatingParamList(c.names.get(), c.owners.get(), c.count);
    // Numbered from 1 in the message, so the process at index 0 is "process 1".
    Append(master, c, "process " + std::to_string(j + 1));
  }
  // An index of -1 means the model lacks the store. The parameter is tied to the store's presence,
  // whichever process brought it in.
  if (model.GetStateVarIndex(SNOW_LIQ) != -1) {
    const std::string name = "SNOW_SWI";
    const class_type owner = CLASS_GLOBAL;
    // A single name and owner are passed as arrays of length 1; the values are copied, so the
    // locals may end here.
    AddToMasterParamList(master, &name, &owner, 1);
  }
  if (model.GetStateVarIndex(DEPRESSION) != -1) {
    const std::string name = "DEP_MAX";
    const class_type owner = CLASS_LANDUSE;
    AddToMasterParamList(master, &name, &owner, 1);
  }
  return master;
}

// t is passed by value, but its members are references, so the caller's own records are changed.
void MarkTemplates(const MasterParamList &master, TemplateRecords t) {
  for (int i = 0; i < master.Count(); i++) {
    const std::string &name = master.names[i];
    switch (master.owners[i]) {
      case CLASS_SOIL:
        // Reads the template's value, turns a marker into its needed form and writes it back under
        // the same name. The other kinds follow the same pattern with their own accessors.
        CSoilClass::SetSoilProperty(t.soil, name, MarkedValue(CSoilClass::GetSoilProperty(t.soil, name)));
        break;
      case CLASS_VEGETATION:
        CVegetationClass::SetVegetationProperty(
            t.veg, name, MarkedValue(CVegetationClass::GetVegetationProperty(t.veg, name)));
        break;
      case CLASS_LANDUSE:
        CLandUseClass::SetSurfaceProperty(t.surface, name,
                                          MarkedValue(CLandUseClass::GetSurfaceProperty(t.surface, name)));
        break;
      case CLASS_TERRAIN:
        CTerrainClass::SetTerrainProperty(t.terrain, name,
                                          MarkedValue(CTerrainClass::GetTerrainProperty(t.terrain, name)));
        break;
      case CLASS_GLOBAL:
        CGlobalParams::SetGlobalProperty(t.global, name,
                                         MarkedValue(CGlobalParams::GetGlobalProperty(t.global, name)));
        break;
    }
  }
}

void JDPParameterWarning(const MasterParamList &master, const optStruct &Options) {
  for (int i = 0; i < master.Count(); i++) {
    const std::string &name = master.names[i];
    if (Options.noisy_mode) { std::cout << "    checking availability of parameter " << name << std::endl; }
    switch (master.owners[i]) {
      case CLASS_SOIL:
        RecordMissing(CSoilClass::GetNumClasses(), &CSoilClass::GetSoilClass, &CSoilClass::GetSoilProperty, name,
                      "soil property", "class ");
        break;
      case CLASS_VEGETATION:
        RecordMissing(CVegetationClass::GetNumClasses(), &CVegetationClass::GetVegClass,
                      &CVegetationClass::GetVegetationProperty, name, "vegetation property", "vegetation class ");
        break;
      case CLASS_LANDUSE:
        RecordMissing(CLandUseClass::GetNumClasses(), &CLandUseClass::GetLUClass,
                      &CLandUseClass::GetSurfaceProperty, name, "land use/land type property",
                      "land use class ");
        break;
      case CLASS_TERRAIN:
        RecordMissing(CTerrainClass::GetNumClasses(), &CTerrainClass::GetTerrainClass,
                      &CTerrainClass::GetTerrainProperty, name, "terrain property", "terrain class ");
        break;
      case CLASS_GLOBAL:
        // Global parameters exist once, so there is no loop over classes and the message names no
        // class.
        if (CGlobalParams::GetParameter(name) == PARAM_UNSPECIFIED) {
          ExitGracefully("ParsePropertyFile: required global parameter " + name + " not included in .jdp file.",
                         EXIT_BAD_INPUT_NOTED);
        }
        break;
    }
  }
}
