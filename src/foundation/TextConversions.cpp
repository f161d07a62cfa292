#include "foundation/TextConversions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"

namespace {
// A word that is one plain decimal number in range, as nearly every number of
// the input files is, takes the quicker conversion; it rounds as strtod does.
// Every other word (a sign or blank before it, a hexadecimal number, a name,
// text after the number, inf, nan, a number out of range) is left to strtod.
bool PlainDecimal(const std::string &s, double &v) {
  if (s.empty()) { return false; }
  const char c = (s[0] == '-' && s.size() > 1) ? s[1] : s[0];
  if (!((c >= '0' && c <= '9') || c == '.')) { return false; }
  const char *first = s.data(), *last = first + s.size();
  const std::from_chars_result r = std::from_chars(first, last, v);
  return r.ec == std::errc() && r.ptr == last;
}

// Reads the leading number of a word; consumed is false when there is none,
// whole is true when the number is all of the word.
double LeadingNumber(const std::string &s, bool &consumed, bool &whole) {
  double quick;
  if (PlainDecimal(s, quick)) {
    consumed = whole = true;
    return quick;
  }
  const char *start = s.c_str();
  char *end = nullptr;
  const double v = std::strtod(start, &end);
  consumed = (end != start);
  whole = consumed && *end == '\0';
  return consumed ? v : 0.0;
}

double LeadingNumber(const std::string &s, bool &consumed) {
  bool whole;
  return LeadingNumber(s, consumed, whole);
}

// Truncates toward zero into [lo, hi]; NaN gives 0.
template <class I>
I ClampTruncate(double v, I lo, I hi) {
  if (std::isnan(v)) { return 0; }
  if (v <= static_cast<double>(lo)) { return lo; }
  if (v >= static_cast<double>(hi)) { return hi; }
  return static_cast<I>(v);
}
}  // namespace

double s_to_d(const std::string &s) {
  bool consumed;
  return LeadingNumber(s, consumed);
}

int s_to_i(const std::string &s) { return ClampTruncate<int>(s_to_d(s), INT_MIN, INT_MAX); }

long long s_to_l(const std::string &s) {
  return ClampTruncate<long long>(s_to_d(s), LLONG_MIN, LLONG_MAX);
}

bool s_to_b(const std::string &s) { return s_to_i(s) != 0; }

bool is_numeric(const std::string &s) {
  bool consumed;
  LeadingNumber(s, consumed);
  return consumed;
}

void s_to_range(const std::string &s, int &low, int &high) {
  const size_t dash = s.rfind('-');
  if (dash == std::string::npos) {
    low = high = s_to_i(s);
    return;
  }
  // Only a sign and decimal digits count here, after the white space that any
  // number may lead with: reading stops at a point.
  auto integer = [](const std::string &part) {
    size_t i = 0;
    while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i]))) { i++; }
    size_t j = i;
    if (j < part.size() && (part[j] == '+' || part[j] == '-')) { j++; }
    while (j < part.size() && part[j] >= '0' && part[j] <= '9') { j++; }
    return s_to_i(part.substr(i, j - i));
  };
  low = integer(s.substr(0, dash));
  high = integer(s.substr(dash + 1));
}

std::string StringToUppercase(const std::string &s) {
  std::string out(s);
  for (char &c : out) {
    if (c >= 'a' && c <= 'z') { c = static_cast<char>(c - 'a' + 'A'); }
  }
  return out;
}

bool IsComment(const std::string &s, int Len) {
  if (Len == 0) { return true; }
  return !s.empty() && (s[0] == '#' || s[0] == '*');
}

namespace {
// The marker a parameter word stands for, compared exactly.
bool MarkerWord(const std::string &s, double &marker) {
  if (s == "_AUTO" || s == "AUTO") {
    marker = PARAM_AUTO;
  } else if (s == "_DEFAULT" || s == "_DEF") {
    marker = PARAM_FROM_TEMPLATE;
  } else {
    return false;
  }
  return true;
}
}  // namespace

double AutoOrDouble(const std::string &s) {
  double marker;
  return MarkerWord(s, marker) ? marker : s_to_d(s);
}

std::string GetDirectoryName(const std::string &path) {
  const size_t sep = path.find_last_of("/\\");
  if (sep == std::string::npos) { return ""; }
  return path.substr(0, sep);
}

namespace {
void Refuse(const std::string &word, const std::string &meaning, const char *kind) {
  ExitGracefully(meaning + " must be " + kind + ", not " + word, EXIT_BAD_INPUT_NOTED);
}

// An optional sign and at least one decimal digit, nothing else.
bool SignedDigits(const std::string &s) {
  const size_t first = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (s.size() == first) { return false; }
  for (size_t i = first; i < s.size(); i++) {
    if (s[i] < '0' || s[i] > '9') { return false; }
  }
  return true;
}
}  // namespace

WordNumber NumberOfWord(const std::string &word, double &value) {
  bool consumed, whole;
  value = LeadingNumber(word, consumed, whole);
  if (!whole) {
    value = 0.0;
    return WordNumber::NOT_A_NUMBER;
  }
  if (!std::isfinite(value)) {
    value = 0.0;
    return WordNumber::NOT_FINITE;
  }
  return WordNumber::FINITE;
}

void NoteNonFinite(const std::string &word, const std::string &meaning) { Refuse(word, meaning, "a finite number"); }

void NoteNotANumber(const std::string &word, const std::string &meaning) { Refuse(word, meaning, "a number"); }

void NoteRefusedWord(WordNumber kind, const std::string &word, const std::string &meaning) {
  switch (kind) {
    case WordNumber::FINITE: break;
    case WordNumber::NOT_A_NUMBER: NoteNotANumber(word, meaning); break;
    case WordNumber::NOT_FINITE: NoteNonFinite(word, meaning); break;
  }
}

bool ReadFinite(const std::string &word, const std::string &meaning, double &value) {
  const WordNumber kind = NumberOfWord(word, value);
  NoteRefusedWord(kind, word, meaning);
  return kind == WordNumber::FINITE;
}

double FiniteValue(const std::string &word, const std::string &meaning) {
  double value;
  ReadFinite(word, meaning, value);
  return value;
}

double FiniteAutoOrDouble(const std::string &word, const std::string &meaning) {
  double marker;
  return MarkerWord(word, marker) ? marker : FiniteValue(word, meaning);
}

bool ReadWholeNumber(const std::string &word, const std::string &meaning, long long &value) {
  double v;
  value = 0;
  const WordNumber kind = NumberOfWord(word, v);
  if (kind == WordNumber::NOT_FINITE) {
    NoteNonFinite(word, meaning);
  } else if (kind == WordNumber::NOT_A_NUMBER || v != std::trunc(v)) {
    Refuse(word, meaning, "a whole number");
  } else {
    value = ClampTruncate<long long>(v, LLONG_MIN, LLONG_MAX);
    return true;
  }
  return false;
}

bool ReadInteger(const std::string &word, const std::string &meaning, int &value) {
  long long whole;
  const bool read = ReadWholeNumber(word, meaning, whole);
  value = static_cast<int>(std::min<long long>(std::max<long long>(whole, INT_MIN), INT_MAX));
  return read;
}

int FiniteInteger(const std::string &word, const std::string &meaning) {
  int value;
  ReadInteger(word, meaning, value);
  return value;
}

long long FiniteLong(const std::string &word, const std::string &meaning) {
  long long value;
  ReadWholeNumber(word, meaning, value);
  return value;
}

bool ReadRange(const std::string &word, const std::string &meaning, int &low, int &high) {
  const size_t dash = word.rfind('-');
  double v;
  bool good;
  if (dash == std::string::npos) {
    good = NumberOfWord(word, v) == WordNumber::FINITE && v == std::trunc(v);
  } else {
    // A leading dash leaves the low bound empty: "-4" is 0 to 4.
    good = (dash == 0 || SignedDigits(word.substr(0, dash))) && SignedDigits(word.substr(dash + 1));
  }
  if (!good) {
    Refuse(word, meaning, "a whole number or a range of them (3-7)");
    low = high = 0;
    return false;
  }
  s_to_range(word, low, high);
  return true;
}
