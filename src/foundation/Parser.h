// The line tokenizer every input reader uses: words of the next line, the
// file name and line number for messages, and a reader of numeric tables.
#pragma once

#include <fstream>
#include <istream>
#include <string>
#include <vector>

enum parse_result {
  PARSE_BAD = 0,          // a line whose word count is neither the width, an end marker nor 0
  PARSE_TOO_SHORT = 1,    // the end marker came before all rows were read
  PARSE_TOO_LONG = 2,     // a further row came after all rows were read
  PARSE_GOOD = 3,
  PARSE_END_OF_FILE = 4   // the file ended before the end marker
};

// Opens a file of input words: a regular file, or a character device or pipe
// a user names on purpose. False, with nothing opened, for a name that is
// not there, cannot be read, or names anything else (a directory above all,
// which would otherwise read as an empty file).
bool OpenInputFile(std::ifstream &in, const std::string &filename);

class CParser {
 public:
  // The stream is borrowed: the reader opens and closes it.
  CParser(std::istream &input, const std::string &filename, int line_start);

  // Words of the next non-empty line. Gives false when a line was delivered,
  // true at the end of the file. A line over the length or word limit, or a
  // stream that fails before its end, stops the run with a message naming
  // the file and line.
  bool Tokenize(std::vector<std::string> &s, int &Len);

  int GetLineNumber() const { return _lineno; }
  const std::string &GetFilename() const { return _filename; }

  // Console report of a line with the wrong number of words; goes on.
  void ImproperFormat(const std::vector<std::string> &s) const;

  // Reads nrows rows of ncols numbers, ended by "&" (optionally "& n", which
  // sets *extra). aVals is resized to nrows x ncols.
  parse_result Parse2DArray_dbl(std::vector<std::vector<double>> &aVals, int nrows, int ncols,
                                int *extra = nullptr);

 private:
  std::istream &_input;
  int _lineno;
  std::string _filename;
  std::string _line;  // the line being split; its room is kept from line to line
};
