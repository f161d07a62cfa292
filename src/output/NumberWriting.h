// How the output files write their numbers: as the stream's own formatting
// writes them ("%.*g" with the stream's precision), to the byte, but
// through std::to_chars, several times quicker than the formatted printing
// the stream goes through, which the rows of a large model spend much of
// their time in. Other flags, a field width and numbers that are not finite
// are left to the stream's own formatting.
#pragma once

#include <locale>

// The classic locale with this way of writing doubles, for an output stream
// to imbue before it is opened.
const std::locale &OutputNumberLocale();
