/*
 * Resolves one parameter field from a class's parsed value and the template's value, and supplies
 * the markers records start with, so an untouched class field falls through to the template.
 */
#include "properties/ParameterMarkers.h"

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"

double DefaultParameterValue(bool is_template, bool is_computable) {
  if (!is_template) { return PARAM_FROM_TEMPLATE; }
  return is_computable ? PARAM_NOT_NEEDED_AUTO : PARAM_NOT_NEEDED;
}

// True tells the caller that val still holds an auto marker and has to be computed; a plain number
// gives false.
bool SetCalculableValue(double &val, double parsed_value, double template_value) {
  // Nothing in the model needs the parameter: the template's marker wins over
  // whatever the file gives for the class.
  if (IsParamNotNeeded(template_value)) {
    val = template_value;
    return false;
  }
  val = IsParamFromTemplate(parsed_value) ? template_value : parsed_value;
  return IsParamAuto(val);
}

bool SetSpecifiedValue(double &val, double parsed_value, double template_value, bool report_missing,
                       const std::string &param_name) {
  val = IsParamFromTemplate(parsed_value) ? template_value : parsed_value;
  // Tested after the template fallback, so an auto marker from either source is refused.
  if (IsParamAuto(val)) {
    ExitGracefully(
        "SetSpecifiedValue::Cannot specify _AUTO as the default value for any parameter that cannot be autocomputed. A required parameter " +
            param_name + "is missing from the .jdp file",
        EXIT_BAD_INPUT_NOTED);
  }
  return report_missing && IsParamUnspecified(val);
}
