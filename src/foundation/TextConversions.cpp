#include "foundation/TextConversions.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"

namespace {
// Reads the leading number of a word; consumed is false when there is none.
double LeadingNumber(const std::string &s, bool &consumed) {
  const char *start = s.c_str();
  char *end = nullptr;
  const double v = std::strtod(start, &end);
  consumed = (end != start);
  return consumed ? v : 0.0;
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

double AutoOrDouble(const std::string &s) {
  if (s == "_AUTO" || s == "AUTO") { return PARAM_AUTO; }
  if (s == "_DEFAULT" || s == "_DEF") { return PARAM_FROM_TEMPLATE; }
  return s_to_d(s);
}

std::string GetDirectoryName(const std::string &path) {
  const size_t sep = path.find_last_of("/\\");
  if (sep == std::string::npos) { return ""; }
  return path.substr(0, sep);
}

void NoteNonFinite(const std::string &word, const std::string &meaning) {
  ExitGracefully(meaning + " must be a finite number, not " + word, EXIT_BAD_INPUT_NOTED);
}

bool ReadFinite(const std::string &word, const std::string &meaning, double &value) {
  value = s_to_d(word);
  if (std::isfinite(value)) { return true; }
  NoteNonFinite(word, meaning);
  value = 0.0;
  return false;
}

double FiniteValue(const std::string &word, const std::string &meaning) {
  double value;
  ReadFinite(word, meaning, value);
  return value;
}

int FiniteInteger(const std::string &word, const std::string &meaning) {
  double value;
  ReadFinite(word, meaning, value);
  return ClampTruncate<int>(value, INT_MIN, INT_MAX);
}

double FiniteAutoOrDouble(const std::string &word, const std::string &meaning) {
  const double value = AutoOrDouble(word);
  if (std::isfinite(value)) { return value; }
  NoteNonFinite(word, meaning);
  return 0.0;
}
