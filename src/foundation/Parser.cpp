#include "foundation/Parser.h"

#include <filesystem>
#include <iostream>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"

namespace {
// Blank, tab, comma, carriage return and line feed, looked up by byte.
struct DelimiterTable {
  bool is[256];
  constexpr DelimiterTable() : is() {
    is[static_cast<unsigned char>(' ')] = is[static_cast<unsigned char>('\t')] = true;
    is[static_cast<unsigned char>(',')] = is[static_cast<unsigned char>('\r')] = true;
    is[static_cast<unsigned char>('\n')] = true;
  }
};
constexpr DelimiterTable DELIMITERS;
bool IsDelimiter(char c) { return DELIMITERS.is[static_cast<unsigned char>(c)]; }
}  // namespace

bool OpenInputFile(std::ifstream &in, const std::string &filename) {
  std::error_code ec;
  const std::filesystem::file_type type = std::filesystem::status(filename, ec).type();
  if (ec || (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::character &&
             type != std::filesystem::file_type::fifo)) {
    return false;
  }
  in.open(filename);
  return in.is_open();
}

CParser::CParser(std::istream &input, const std::string &filename, int line_start)
    : _input(input), _lineno(line_start), _filename(filename) {}

bool CParser::Tokenize(std::vector<std::string> &s, int &Len) {
  std::string &line = _line;
  line.clear();
  while (line.empty()) {
    // The end of the file; also a stream never opened, which would
    // otherwise give empty lines for ever.
    if (!_input.good() && !_input.bad()) { return true; }
    std::getline(_input, line);
    // A read error is no end of file: a truncated file would be read as whole.
    if (_input.bad()) {
      ExitGracefully("CParser::Tokenize: file " + _filename + " cannot be read after line " +
                         std::to_string(_lineno),
                     EXIT_BAD_INPUT);
      return true;
    }
    _lineno++;
  }
  // The carriage return of a CR LF line is still in the text and counts.
  if (line.size() > static_cast<size_t>(MAXCHARINLINE)) {
    ExitGracefully("CParser::Tokenize: line " + std::to_string(_lineno) + " of file " + _filename +
                       " is longer than " + std::to_string(MAXCHARINLINE) + " characters",
                   EXIT_BAD_INPUT);
  }

  // Words are written over the array's earlier ones, so that a line costs no
  // allocation once the array has grown to it.
  size_t n = 0;
  const char *p = line.data();
  const char *const end = p + line.size();
  while (p < end) {
    while (p < end && IsDelimiter(*p)) { p++; }
    if (p == end) { break; }
    const char *const start = p;
    while (p < end && !IsDelimiter(*p)) { p++; }
    if (n == static_cast<size_t>(MAXINPUTITEMS)) {
      ExitGracefully("CParser::Tokenize: line " + std::to_string(_lineno) + " of file " + _filename +
                         " has more than " + std::to_string(MAXINPUTITEMS) + " words",
                     EXIT_BAD_INPUT);
    }
    const size_t length = static_cast<size_t>(p - start);
    if (n < s.size()) {
      s[n].clear();  // then appended: the plain copy, with no overlap to allow for
      s[n].append(start, length);
    } else {
      s.emplace_back(start, length);
    }
    n++;
  }
  s.resize(n);
  Len = static_cast<int>(n);
  return false;
}

void CParser::ImproperFormat(const std::vector<std::string> &s) const {
  std::cout << "line " << _lineno << " in file " << _filename << " is wrong length" << std::endl;
  std::cout << "line " << _lineno << ": ";
  for (size_t i = 0; i < s.size(); i++) { std::cout << (i == 0 ? "" : " ") << s[i]; }
  std::cout << std::endl;
}

parse_result CParser::Parse2DArray_dbl(std::vector<std::vector<double>> &aVals, int nrows, int ncols,
                                       int *extra) {
  ExitGracefullyIf(nrows < 0 || ncols < 0,
                   "CParser::Parse2DArray_dbl: negative table size in file " + _filename,
                   EXIT_RUNTIME_FAULT);
  aVals.assign(static_cast<size_t>(nrows), std::vector<double>(static_cast<size_t>(ncols), 0.0));

  std::vector<std::string> s;
  int Len = 0;
  int row = 0;
  bool done = false;
  while (!done) {
    if (Tokenize(s, Len)) { return PARSE_END_OF_FILE; }
    // The width test comes first: with one or two columns an "&" line is a row.
    if (Len == ncols) {
      if (row == nrows) { return PARSE_TOO_LONG; }
      for (int j = 0; j < ncols; j++) { aVals[row][j] = s_to_d(s[j]); }
      row++;
    } else if (Len == 1 && s[0] == "&") {
      if (row != nrows) { return PARSE_TOO_SHORT; }
      done = true;
    } else if (Len == 2 && s[0] == "&") {
      if (row != nrows) { return PARSE_TOO_SHORT; }
      if (extra != nullptr) { *extra = s_to_i(s[1]); }
      done = true;
    } else if (Len != 0) {
      return PARSE_BAD;
    }
  }
  return PARSE_GOOD;
}
