// Two services of the main model file's reader: the warning for a command
// line of the wrong form, and a state-variable word turned into the model's
// index of that store.
#pragma once

#include <string>

class CModel;
class CParser;

// Warns "<command> command: improper line format at line <n>"; the caller
// then skips the line.
void ImproperFormatWarning(const std::string &command, const CParser &p, bool noisy);

// The model's index of the store the word names (SOIL[1], an alias, ...);
// -1 when the word names no store or the model lacks it. Stops when no
// model exists yet.
int ParseSVTypeIndex(const std::string &s, const CModel *pModel);
