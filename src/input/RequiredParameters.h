// The parameters a model needs, gathered before the class-properties file
// is read: the master parameter list from the options and every process,
// the marks it leaves in the template classes, and the one recorded error
// per class and parameter still unspecified after completion.
#pragma once

#include <string>
#include <vector>

#include "properties/ParameterMarkers.h"

class CModel;
struct optStruct;
struct soil_struct;
struct veg_struct;
struct surface_struct;
struct terrain_struct;
struct global_struct;

// At most this many parameters come from one contributor (the options or one process).
constexpr int MAX_CONTRIBUTED_PARAMS = 100;

struct MasterParamList {
  std::vector<std::string> names;
  std::vector<class_type> owners;  // parallel to names; a name may appear more than once
  int Count() const { return static_cast<int>(names.size()); }
};

// Appends n entries, in their order.
void AddToMasterParamList(MasterParamList &master, const std::string *names, const class_type *owners, int n);

// The options' list, then each process's in model order, then SNOW_SWI when
// the model has SNOW_LIQ and DEP_MAX when it has DEPRESSION.
MasterParamList BuildMasterParamList(const CModel &model, const optStruct &Options);

// The template records of the four class kinds and of the global parameters.
struct TemplateRecords {
  soil_struct &soil;
  veg_struct &veg;
  surface_struct &surface;
  terrain_struct &terrain;
  global_struct &global;
};

// Each needed parameter of a template that is not needed yet becomes
// automatic (when it can be computed) or unspecified (when it must be given).
void MarkTemplates(const MasterParamList &master, TemplateRecords templates);

// Records one error for every class (or the global record) that still holds
// PARAM_UNSPECIFIED for a needed parameter.
void JDPParameterWarning(const MasterParamList &master, const optStruct &Options);
