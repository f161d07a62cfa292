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

// Every number that an input file gives for a quantity (a parameter, state,
// area, coordinate, sample, stage, duration, count ...) is read through
// these. NaN or an infinity would be carried into every output of the run:
// such a word is recorded as an input error, "<meaning> must be a finite
// number, not <word>", to which the error exit adds the place being read,
// and it reads 0, as a word of no number does, so that reading goes on to
// the stop after all input files are read.
bool ReadFinite(const std::string &word, const std::string &meaning, double &value);  // false when refused
double FiniteValue(const std::string &word, const std::string &meaning);
int FiniteInteger(const std::string &word, const std::string &meaning);          // truncated as s_to_i
double FiniteAutoOrDouble(const std::string &word, const std::string &meaning);  // markers pass
// The record alone, for a reader that has converted the word itself.
void NoteNonFinite(const std::string &word, const std::string &meaning);

template <class T>
std::string to_string(const T &value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
