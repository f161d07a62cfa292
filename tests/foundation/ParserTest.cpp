/*
 * Feeds CParser text, mostly from in-memory streams, and checks the words and line numbers
 * Tokenize delivers, the table and result of Parse2DArray_dbl, the console text of ImproperFormat
 * and the paths OpenInputFile accepts. Tokenize gives false for a delivered line and true at the
 * end, so the reading loops run until true. The larger tests are tables of cases, with a label or
 * path in the trace to name the one that fails. Input that must stop the program is read inside
 * EXPECT_STOPS_WITH.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Parser.h"
#include "support/TestEnvironment.h"

namespace {

using Lines = std::vector<std::vector<std::string>>;

// lines and line_nums run in parallel, one entry per delivered line. The final count is kept apart
// because the closing call can still advance the counter: "a\nb\n" gives 1 and 2, then 3.
struct TokenizeRun {
  Lines lines;                 // words of every delivered line
  std::vector<int> line_nums;  // line counter after each delivered line
  int final_line_num = 0;      // line counter once Tokenize gave true
};

// Reads the whole text with a new parser. The check inside the loop holds for every test that goes
// through here: the word vector and Len must agree on each delivered line.
TokenizeRun TokenizeAll(const std::string &text, int line_start = 0) {
  std::istringstream in(text);
  CParser p(in, "test.jdi", line_start);
  TokenizeRun run;
  std::vector<std::string> s;
  // No vector has size -1, so a first line delivered without setting Len fails the comparison
  // below.
  int Len = -1;
  while (!p.Tokenize(s, Len)) {
    EXPECT_EQ(static_cast<int>(s.size()), Len);
    // Stored as a copy, since the next call refills s.
    run.lines.push_back(s);
    run.line_nums.push_back(p.GetLineNumber());
  }
  run.final_line_num = p.GetLineNumber();
  return run;
}

// The unit's separator also follows the last copy, so callers add the closing word themselves:
// Repeat("w ", 499) + "w" holds 500 words. A count of zero or less gives an empty string.
std::string Repeat(const std::string &unit, int n) {
  std::string out;
  for (int i = 0; i < n; i++) {
    out += unit;
  }
  return out;
}

// One inner list stands for one delivered line. A line with no characters at all is skipped, but
// one made only of delimiters is delivered with 0 words, and a lone carriage return counts as such
// a line.
TEST(ParserTokenizeTest, SplitsLinesAtDelimiters) {
  struct Case {
    std::string text;
    Lines expected;
    const char *label;
  };
  // In these literals a hex escape runs on for as long as hex digits follow, so the character
  // after each one must not be 0-9 or a-f: "\x01m" is byte 1 and then m.
  const Case cases[] = {
      {"a b c\n", {{"a", "b", "c"}}, "blanks"},
      {"   a    b   \n", {{"a", "b"}}, "runs of blanks and blanks at both ends"},
      {"a,,b\n", {{"a", "b"}}, "two commas"},
      {"a\tb\r\n", {{"a", "b"}}, "tab, and CR before LF is no part of a word"},
      {":Cmd \"q r\" # note\n", {{":Cmd", "\"q", "r\"", "#", "note"}}, "no quoting, # is ordinary"},
      {"\n\n:End\n", {{":End"}}, "empty lines are skipped"},
      {"   \n,,,\n\r\n\t\n", {{}, {}, {}, {}}, "blank, comma-only, CR-only and tab lines give 0 words"},
      {"one two three\nfour\n", {{"one", "two", "three"}, {"four"}}, "short line after long one"},
      {"first\nlast", {{"first"}, {"last"}}, "final line without a line feed"},
      {"a!b$c%d&e(f)g*h+i-j.k/l\x01m\vn\fo \xc3\xa9t\xe9\n", {{"a!b$c%d&e(f)g*h+i-j.k/l\x01m\vn\fo", "\xc3\xa9t\xe9"}},
       "other characters below the comma, and bytes above 127, are no delimiters"},
      {"", {}, "empty file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(TokenizeAll(c.text).lines, c.expected);
  }
}

// Skipped lines count too. Starting from 10, "\n\na\n \n" passes two empty lines (11, 12),
// delivers a at 13 and the blank line at 14, and the closing call makes 15. That last step is
// absent when the text ends without a line feed.
TEST(ParserTokenizeTest, CountsEveryPhysicalLine) {
  struct Case {
    std::string text;
    int line_start;
    std::vector<int> line_nums;
    int final_line_num;
    const char *label;
  };
  const Case cases[] = {
      {"a\nb\n", 0, {1, 2}, 3, "final line feed: the call that gives true counts one more"},
      {"a\nb", 0, {1, 2}, 2, "no final line feed"},
      {"\n\n\n", 0, {}, 4, "only empty lines"},
      {"", 0, {}, 1, "empty file"},
      {"\n\na\n \n", 10, {13, 14}, 15, "starting value and skipped empty lines"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const TokenizeRun run = TokenizeAll(c.text, c.line_start);
    EXPECT_EQ(run.line_nums, c.line_nums);
    EXPECT_EQ(run.final_line_num, c.final_line_num);
  }
}

// A caller may still look at the last line after the end was reported, so further calls must keep
// giving true without clearing s or resetting Len.
TEST(ParserTokenizeTest, EndOfFileLeavesWordsAndCountAlone) {
  std::istringstream in("a b\n");
  CParser p(in, "test.jdi", 0);
  std::vector<std::string> s;
  int Len = 0;
  ASSERT_FALSE(p.Tokenize(s, Len));
  EXPECT_TRUE(p.Tokenize(s, Len));
  EXPECT_TRUE(p.Tokenize(s, Len));
  EXPECT_EQ(s, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Len, 2);
}

TEST(ParserTokenizeTest, WordsOutliveTheNextLineOfAnotherParser) {
  // A continuation file is read between two lines of the main file.
  std::istringstream main_in(":RedirectToFile more.jdi\n:End\n");
  std::istringstream more_in(":Other x\n");
  CParser main_parser(main_in, "model.jdi", 0);
  CParser more_parser(more_in, "more.jdi", 0);
  std::vector<std::string> s_main, s_more;
  int Len_main = 0, Len_more = 0;
  ASSERT_FALSE(main_parser.Tokenize(s_main, Len_main));
  ASSERT_FALSE(more_parser.Tokenize(s_more, Len_more));
  EXPECT_EQ(s_main, (std::vector<std::string>{":RedirectToFile", "more.jdi"}));
  // The main parser reads again before s_more is checked. If both parsers kept their words in one
  // shared buffer, s_more would by now show :End.
  ASSERT_FALSE(main_parser.Tokenize(s_main, Len_main));
  EXPECT_EQ(s_more, (std::vector<std::string>{":Other", "x"}));
  EXPECT_EQ(main_parser.GetFilename(), "model.jdi");
}

// A failed open sets the stream's failbit before the parser sees it. Tokenize treats that as the
// end of the file, unlike a read error on an open stream, which stops the program.
TEST(ParserTokenizeTest, FailedStreamEndsAtOnce) {
  std::ifstream never_opened("/nonexistent/dir/model.jdi");
  CParser p(never_opened, "model.jdi", 0);
  std::vector<std::string> s;
  int Len = 0;
  EXPECT_TRUE(p.Tokenize(s, Len));
  EXPECT_TRUE(p.Tokenize(s, Len));
}

// The limit of 5999 characters leaves out the line feed but includes a carriage return, hence 5998
// plus one. The lines around the long one show that it is neither split nor allowed to swallow its
// neighbour. The 500 words take only 999 characters, so that case meets the word limit alone.
TEST(ParserTokenizeTest, LinesAtTheLimitsAreReadWhole) {
  struct Case {
    std::string text;
    Lines expected;
    const char *label;
  };
  const std::string w5999(5999, 'x');
  const std::string w5998(5998, 'y');
  const Case cases[] = {
      {"head\n" + w5999 + "\ntail\n", {{"head"}, {w5999}, {"tail"}}, "5999 characters"},
      {"head\n" + w5998 + "\r\ntail\r\n",
       {{"head"}, {w5998}, {"tail"}},
       "5998 characters and a carriage return"},
      {"head\n" + w5999, {{"head"}, {w5999}}, "5999 characters without a final line feed"},
      {"head\n" + Repeat("w ", 499) + "w\ntail\n",
       {{"head"}, std::vector<std::string>(500, "w"), {"tail"}},
       "500 words"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(TokenizeAll(c.text).lines, c.expected);
  }
}

using ParserTokenizeDeathTest = ::testing::Test;

TEST_F(ParserTokenizeDeathTest, LinesPastTheLimitsStopWithFileAndLine) {
  struct Case {
    std::string line;
    std::string message;
    const char *label;
  };
  const std::string too_long = "CParser::Tokenize: line 2 of file model.jdi is longer than 5999 characters";
  const std::string too_many = "CParser::Tokenize: line 2 of file model.jdi has more than 500 words";
  const Case cases[] = {
      {std::string(6000, 'x') + "\n", too_long, "6000 characters"},
      {std::string(5999, 'x') + "\r\n", too_long, "5999 characters and a carriage return"},
      {std::string(6000, 'x'), too_long, "6000 characters without a line feed"},
      {std::string(20000, ' ') + "\n", too_long, "over-long line of blanks"},
      {Repeat("w ", 500) + "w\n", too_many, "501 words"},
      {Repeat(",w", 1000) + "\n", too_many, "1000 words"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    const std::string text = "head\n" + c.line + "tail\n";
    // The complete read is one callable, so the macro receives a single expression and the parser
    // is built and used within it.
    auto read_all = [&text]() {
      std::istringstream in(text);
      CParser p(in, "model.jdi", 0);
      std::vector<std::string> s;
      int Len = 0;
      while (!p.Tokenize(s, Len)) {
      }
    };
    EXPECT_STOPS_WITH(dir, read_all(), c.message);
  }
}

// Gives its text, then fails as a disk or a network file system can.
class FailingAfterText : public std::streambuf {
 public:
  explicit FailingAfterText(const std::string &text) : _text(text) {
    // The get area points into _text itself, so the text must be a member that lives as long as
    // the buffer and is not changed. With an empty text the area is empty and the first read
    // already reaches underflow.
    setg(_text.data(), _text.data(), _text.data() + _text.size());
  }

 protected:
  // Called once the text is used up. The input functions of std::istream catch the exception and
  // set badbit, which sets this apart from the eofbit of a normal end.
  int_type underflow() override { throw std::runtime_error("read error"); }

 private:
  std::string _text;
};

TEST_F(ParserTokenizeDeathTest, AReadErrorStopsAndIsNoEndOfFile) {
  struct Case {
    const char *label;
    std::string text;  // read before the error
    int lines_read;
  };
  const Case cases[] = {
      {"at the first line", "", 0},
      {"after two lines", "head\ntail\n", 2},
      {"inside a line", "head\nta", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    auto read_all = [&c]() {
      FailingAfterText buffer(c.text);
      std::istream in(&buffer);
      CParser p(in, "model.jdi", 0);
      std::vector<std::string> s;
      int Len = 0;
      while (!p.Tokenize(s, Len)) {
      }
    };
    EXPECT_STOPS_WITH(dir, read_all(),
                      "CParser::Tokenize: file model.jdi cannot be read after line " +
                          std::to_string(c.lines_read));
  }
  // A directory opened as if it were a file fails at its first read.
  ScopedOutputDir dir;
  auto read_directory = [&dir]() {
    std::ifstream in(dir.Path());
    CParser p(in, dir.Path(), 0);
    std::vector<std::string> s;
    int Len = 0;
    p.Tokenize(s, Len);
  };
  EXPECT_STOPS_WITH(dir, read_directory(),
                    "CParser::Tokenize: file " + dir.Path() + " cannot be read after line 0");
}

// Only what can be read as a file of lines is opened: a regular file, or a
// character device or a pipe named on purpose.
TEST(OpenInputFileTest, OpensFilesDevicesAndPipesOnly) {
  ScopedOutputDir dir;
  const std::string file = dir.Path() + "model.jdi";
  WriteTextFile(file, ":Duration 3\n");
  const std::string subdir = dir.Path() + "model.jdp";
  std::filesystem::create_directory(subdir);
  // Links are judged by what they lead to, so this one must be refused and the link to the file
  // below must open.
  const std::string link_to_dir = dir.Path() + "model.jdh";
  std::filesystem::create_directory_symlink(subdir, link_to_dir);
  const std::string link_to_file = dir.Path() + "model.jdc";
  std::filesystem::create_symlink(file, link_to_file);
  const std::string pipe = dir.Path() + "model.jdt";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A writer already there, kept open while the pipe is read: opening it
  // to read does not wait, and its line is not lost.
  const int writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  // The text is 12 bytes long with its line feed, and the count must follow any change to it. It
  // waits in the pipe until the loop reaches that case.
  ASSERT_EQ(write(writer, ":Duration 4\n", 12), 12);

  // A path that opens but has a null first_line is one that yields no text, as /dev/null does.
  struct Case {
    std::string path;
    bool opens;
    const char *first_line;  // when it opens
  };
  const Case cases[] = {
      {file, true, ":Duration 3"},
      {link_to_file, true, ":Duration 3"},
      {pipe, true, ":Duration 4"},
      {"/dev/null", true, nullptr},
      {subdir, false, nullptr},
      {link_to_dir, false, nullptr},
      {dir.Path(), false, nullptr},
      {dir.Path() + "absent.jdi", false, nullptr},
      {"", false, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    // A new stream for each case, so no open file or error flag carries over from the one before.
    std::ifstream in;
    ASSERT_EQ(OpenInputFile(in, c.path), c.opens);
    EXPECT_EQ(in.is_open(), c.opens);
    if (!c.opens) { continue; }
    std::string line;
    std::getline(in, line);
    // The null pointer is turned into "" because a std::string cannot be compared with a null char
    // pointer.
    EXPECT_EQ(line, c.first_line == nullptr ? "" : c.first_line);
  }
  close(writer);
}

// The reported number is the parser's current count, here 2 because of the leading empty line, so
// ImproperFormat belongs before the next Tokenize call. The words come from the vector passed in
// and are printed with single blanks between them.
TEST(ParserImproperFormatTest, ReportsLineAndWordsOnConsole) {
  std::istringstream in("\n:Gauge a b\n");
  CParser p(in, "basin.jdt", 0);
  std::vector<std::string> s;
  int Len = 0;
  ASSERT_FALSE(p.Tokenize(s, Len));
  ::testing::internal::CaptureStdout();
  p.ImproperFormat(s);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "line 2 in file basin.jdt is wrong length\nline 2: :Gauge a b\n");
}

// A line beginning with & ends the table only if it cannot be a row. With three columns "& 5" is
// too short for one and carries the extra value; with two columns it has a row's width, becomes
// the fourth row of three and gives PARSE_TOO_LONG.
TEST(ParserParse2DArrayTest, OutcomeByLineSequence) {
  struct Case {
    std::string text;
    int nrows;
    int ncols;
    parse_result expected;
    int extra;  // -1: left alone
    const char *label;
  };
  const std::string rows3 = "1 2 3\n4 5 6\n7 8 9\n";
  const Case cases[] = {
      {rows3 + "&\n", 3, 3, PARSE_GOOD, -1, "three rows then &"},
      {"1 2 3\n4 5 6\n&\n", 3, 3, PARSE_TOO_SHORT, -1, "two rows then &"},
      {rows3 + "1 1 1\n&\n", 3, 3, PARSE_TOO_LONG, -1, "four rows"},
      {rows3 + "& 5\n", 3, 3, PARSE_GOOD, 5, "& with extra value"},
      {"1 2 3\n4 5 6\n& 5\n", 3, 3, PARSE_TOO_SHORT, -1, "& with extra value too early"},
      {"1 2 3\n\n  \n4 5 6\n,,\n7 8 9\n&\n", 3, 3, PARSE_GOOD, -1, "blank lines between rows"},
      {rows3, 3, 3, PARSE_END_OF_FILE, -1, "end of file before &"},
      {"1 2 3\n4 5\n", 3, 3, PARSE_BAD, -1, "row of the wrong width"},
      {"# note\n" + rows3 + "&\n", 3, 3, PARSE_BAD, -1, "comment lines are not recognised"},
      {"1 2\n3 4\n5 6\n& 5\n", 3, 2, PARSE_TOO_LONG, -1, "two columns: & 5 is a row"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    std::istringstream in(c.text);
    CParser p(in, "weights.txt", 0);
    std::vector<std::vector<double>> table;
    // -1 shows whether the call wrote to it: only a table of the right length followed by "& 5"
    // changes it.
    int extra = -1;
    EXPECT_EQ(p.Parse2DArray_dbl(table, c.nrows, c.ncols, &extra), c.expected);
    EXPECT_EQ(extra, c.extra);
    // The table has its full size whatever the result, even when reading broke off at the second
    // row, so callers must go by the result and not by the size.
    ASSERT_EQ(static_cast<int>(table.size()), c.nrows);
    for (const std::vector<double> &row : table) {
      EXPECT_EQ(static_cast<int>(row.size()), c.ncols);
    }
  }
}

TEST(ParserParse2DArrayTest, StoresRowsAndLeavesTheNextLine) {
  std::istringstream in("0.25 -1e2\n\n3 4abc\n&\n:EndGaugeWeights\n");
  CParser p(in, "weights.txt", 0);
  std::vector<std::vector<double>> table;
  EXPECT_EQ(p.Parse2DArray_dbl(table, 2, 2), PARSE_GOOD);  // no extra value wanted
  EXPECT_EQ(table, (std::vector<std::vector<double>>{{0.25, -100.0}, {3.0, 4.0}}));
  std::vector<std::string> s;
  int Len = 0;
  ASSERT_FALSE(p.Tokenize(s, Len));
  EXPECT_EQ(s, (std::vector<std::string>{":EndGaugeWeights"}));
  EXPECT_EQ(p.GetLineNumber(), 5);

  // With one column every lone "&" is a row, read as 0.
  std::istringstream one_col("1\n&\n&\n");
  CParser q(one_col, "weights.txt", 0);
  // The table still has two columns from the first part and must come back with one. The first &
  // fills row 2 as 0, the second would be row 3 of 2, and that surplus row is not stored.
  EXPECT_EQ(q.Parse2DArray_dbl(table, 2, 1), PARSE_TOO_LONG);
  EXPECT_EQ(table, (std::vector<std::vector<double>>{{1.0}, {0.0}}));
}

using ParserParse2DArrayDeathTest = ::testing::Test;

// A negative size comes from the calling code and not from the file's text, so it stops the
// program rather than giving a parse_result, and the message names no line.
TEST_F(ParserParse2DArrayDeathTest, NegativeTableSizeStops) {
  ScopedOutputDir dir;
  std::istringstream in("1 2\n&\n");
  CParser p(in, "weights.txt", 0);
  std::vector<std::vector<double>> table;
  EXPECT_STOPS_WITH(dir, p.Parse2DArray_dbl(table, -1, 2),
                    "CParser::Parse2DArray_dbl: negative table size in file weights.txt");
}

}  // namespace
