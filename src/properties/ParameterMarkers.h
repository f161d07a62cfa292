// The owner kinds of parameters and the three functions with which class
// completion resolves a field from its parsed and template values.
#pragma once

#include <string>

enum class_type {
  CLASS_SOIL = 0,
  CLASS_VEGETATION = 1,
  CLASS_LANDUSE = 2,
  CLASS_TERRAIN = 3,
  CLASS_GLOBAL = 5
};

double DefaultParameterValue(bool is_template, bool is_computable);
bool SetCalculableValue(double &val, double parsed_value, double template_value);
bool SetSpecifiedValue(double &val, double parsed_value, double template_value,
                       bool report_missing, const std::string &param_name);
