/*
 * Words a warning from the parser's line number, and resolves a store word first to a type and
 * layer, then to an index.
 */
#include "input/ReaderServices.h"

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Parser.h"
#include "foundation/StateVariables.h"
#include "model/Model.h"

void ImproperFormatWarning(const std::string &command, const CParser &p, bool noisy) {
  WriteWarning(command + " command: improper line format at line " + std::to_string(p.GetLineNumber()), noisy);
}

int ParseSVTypeIndex(const std::string &s, const CModel *pModel) {
  ExitGracefullyIf(pModel == nullptr, "ParseSVTypeIndex: NULL model!?", EXIT_RUNTIME_FAULT);
  // The range check below lets -1 through; lower values and those from MAX_SV_LAYERS up are
  // refused.
  int layer = -1;
  const sv_type typ = CStateVariable::StringToSVType(s, layer, false);
  if (typ == UNRECOGNIZED_SVTYPE) { return -1; }
  // A layer beyond the store table is a store no model can hold.
  if (layer < -1 || layer >= MAX_SV_LAYERS) { return -1; }
  return pModel->GetStateVarIndex(typ, layer);
}
