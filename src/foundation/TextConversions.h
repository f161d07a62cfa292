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
// area, coordinate, sample, stage, duration, count, ID ...) is read through
// these. A word that is not wholly a number (12abc, twenty, _AUTO where no
// marker is allowed) would be read as a number the user never wrote, and NaN
// or an infinity would be carried into every output of the run: such a word
// is recorded as an input error, "<meaning> must be a number, not <word>"
// ("a whole number" for counts and IDs, "a finite number" for NaN and the
// infinities), to which the error exit adds the place being read, and it
// reads 0, so that reading goes on to the stop after all input files are read.
bool ReadFinite(const std::string &word, const std::string &meaning, double &value);  // false when refused
// What a word is as a number, recording nothing: for the readers of series,
// which convert millions of words and name a refused one themselves.
// The value is 0 unless the word is a finite number as a whole.
enum class WordNumber { FINITE, NOT_A_NUMBER, NOT_FINITE };
WordNumber NumberOfWord(const std::string &word, double &value);
double FiniteValue(const std::string &word, const std::string &meaning);
double FiniteAutoOrDouble(const std::string &word, const std::string &meaning);  // markers pass
// A whole number (2, 2.0, 1e3); one beyond the range is clamped as s_to_i does.
bool ReadWholeNumber(const std::string &word, const std::string &meaning, long long &value);  // false when refused
bool ReadInteger(const std::string &word, const std::string &meaning, int &value);          // clamped to int
int FiniteInteger(const std::string &word, const std::string &meaning);
long long FiniteLong(const std::string &word, const std::string &meaning);
// An ID or a range of IDs, "12" or "3-7", as s_to_range reads it; each bound
// a whole number of digits (or left empty, as in "-4").
bool ReadRange(const std::string &word, const std::string &meaning, int &low, int &high);  // false when refused
// The record alone, for a reader that has converted the word itself.
void NoteNonFinite(const std::string &word, const std::string &meaning);
void NoteNotANumber(const std::string &word, const std::string &meaning);
// The record of the kind of word that is not finite; nothing for a finite one.
void NoteRefusedWord(WordNumber kind, const std::string &word, const std::string &meaning);

template <class T>
std::string to_string(const T &value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
