// Conversions of input words to numbers, flags, ranges and parameter values,
// and the small text helpers of the readers.
#pragma once

#include <sstream>
#include <string>

// The number that the word's leading characters form (sign, digits, point,
// exponent, hex, inf, nan); 0 when the word does not begin with a number.
double s_to_d(const std::string &s);
int s_to_i(const std::string &s);    // truncated toward zero, clamped to the int range
long long s_to_l(const std::string &s);
bool s_to_b(const std::string &s);   // the truncated number is not 0
void s_to_range(const std::string &s, int &low, int &high);  // "3-7", "12"
bool is_numeric(const std::string &s);  // the word begins with a number

std::string StringToUppercase(const std::string &s);
bool IsComment(const std::string &s, int Len);
double AutoOrDouble(const std::string &s);  // "_AUTO"/"AUTO", "_DEFAULT"/"_DEF", or a number
std::string GetDirectoryName(const std::string &path);

template <class T>
std::string to_string(const T &value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
