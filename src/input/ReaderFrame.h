// The frame shared by the readers of the class-properties, HRU,
// initial-conditions and time-series files: opening, the line loop with its
// comments, header words, ":End" and one level of ":RedirectToFile", the
// dispatch of the first word through a reader's command table, and the
// helpers every block and command of those files is read with.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ErrorExit.h"
#include "foundation/Parser.h"

struct optStruct;

using Words = std::vector<std::string>;

// Which first words the line loop passes over as comments.
enum comment_rule {
  COMMENT_MARKS,      // "*", "%", "#" exactly, or a word beginning with "#"
  COMMENT_IS_COMMENT  // IsComment: a word beginning with "#" or "*"
};

// How a block that meets the end of its file before its closing line is reported.
enum block_eof_report {
  BLOCK_EOF_RECORDED,  // a recorded error: the run stops after all input is read
  BLOCK_EOF_WARNED     // a warning: the block simply ends there
};

// The texts and rules in which the four readers differ.
struct ReaderTexts {
  const char *extension;      // ".jdp"
  const char *opening_error;  // console text before the name of a file that cannot be opened
  const char *banner;         // noisy banner text before the file name
  comment_rule comments;
  block_eof_report block_eof;
  // The noisy-only warning for an unknown word beginning with ":".
  std::string (*ignored_command)(const std::string &word, const CParser &p);
  // The stop for a first word that is no command and does not begin with ":".
  std::string (*unrecognized_command)(const std::string &word, const CParser &p);
};

// How one block's lines are told apart.
struct BlockRules {
  const char *command;     // the block's command, for the end-of-file report
  const char *terminator;  // its closing word, also for the report
  bool terminator_is_prefix;  // any first word beginning with ":End" closes it
  bool first_line_is_row;     // the first line after the command line never closes the block
  bool (*skip)(const Words &s, int Len);  // lines passed over inside the block
};

enum block_end {
  BLOCK_CLOSED,          // its closing line was read
  BLOCK_ENDED_BY_ROW,    // a row ended it; the lines after it are read as commands
  BLOCK_AT_END_OF_FILE   // the file ended first (reported as the reader's texts say)
};

// A relative name is taken in the directory dir ("//" between them) unless it
// already begins with that directory and a separator (letter case ignored);
// an absolute name, or any name with an empty directory, stands as it is.
std::string ResolveInputFileName(const std::string &name, const std::string &dir);

// Words from..Len-1 joined by single blanks.
std::string JoinWords(const Words &s, int Len, int from);

// Passed over in .jdh/.jdc blocks and most .jdp/.jdt blocks.
bool SkipIsComment(const Words &s, int Len);

// One row of a reader's command table: the command word, its noisy echo
// (null when the command echoes itself) and its handler.
template <class State>
struct CommandEntry {
  const char *name;
  const char *echo;
  void (*run)(State &);
};

class CReaderFrame;

// The command words of a table, in order.
template <class State, size_t N>
std::vector<std::string> CommandNames(const CommandEntry<State> (&table)[N]) {
  std::vector<std::string> names;
  for (const CommandEntry<State> &c : table) { names.push_back(c.name); }
  return names;
}

// The words the frame handles in every reader: ":End", ":RedirectToFile" and the header words.
std::vector<std::string> FrameCommandNames();

// Runs the table's command for the word; false when the word is none of them.
template <class State, size_t N>
bool DispatchCommand(const CommandEntry<State> (&table)[N], const std::string &word, State &st,
                     const CReaderFrame &f);

class CReaderFrame {
 public:
  CReaderFrame(const std::string &filename, const ReaderTexts &texts, const optStruct &Options);
  ~CReaderFrame();
  CReaderFrame(const CReaderFrame &) = delete;
  CReaderFrame &operator=(const CReaderFrame &) = delete;

  // Opens the reader's file; prints the opening error and gives false when it
  // cannot be opened.
  bool Open();
  // The noisy banner: a rule, the banner text with the file name, a rule.
  void PrintBanner() const;

  // The line loop. For each command line: comments, ":End", ":RedirectToFile"
  // and header words are handled here; any other first word goes to
  // dispatch(word), which runs the command and gives true, or gives false
  // when the word is none of the reader's, for the default rule.
  template <class Dispatch>
  void Run(Dispatch dispatch) {
    while (!_ended && ReadCommandLine()) {
      if (_noisy) { EchoLinePrefix(); }
      if (!HandleFrameCommand() && !dispatch(s[0])) { DefaultRule(); }
    }
    CloseFiles();
    if (_context != nullptr) { _context->SetAtEndOfFile(); }
  }

  // The words of the line being read, and their count. Both are cleared at
  // the end of a file, so no stale line is ever read again.
  Words s;
  int Len = 0;

  // Reads the next line of the file being read; false at its end.
  bool ReadLine();

  // Reads the lines of a block after its command line; row(s, Len) handles
  // one row and gives false to end the block at that row.
  template <class Row>
  block_end ReadRows(const BlockRules &rules, Row row) {
    bool first = true;
    while (ReadLine()) {
      if (!(first && rules.first_line_is_row) && IsTerminator(rules)) { return BLOCK_CLOSED; }
      first = false;
      if (rules.skip != nullptr && rules.skip(s, Len)) { continue; }
      if (!row(s, Len)) { return BLOCK_ENDED_BY_ROW; }
    }
    ReportEndOfFile(rules.command, rules.terminator);
    return BLOCK_AT_END_OF_FILE;
  }

  // The block's end-of-file report as the reader's texts say.
  void ReportEndOfFile(const std::string &command, const std::string &terminator) const;

  // False, with the improper-format report, when the line has fewer than n words.
  bool HasWords(int n) const;
  // Stops the run with the message when the line has fewer than n words.
  void RequireWords(int n, const char *message) const;
  // The improper-format console report of the current line.
  void ImproperFormat() const { Parser().ImproperFormat(s); }

  const CParser &Parser() const { return *_current; }
  CParser &Parser() { return *_current; }
  const std::string &FileName() const { return _filename; }
  bool Noisy() const { return _noisy; }
  const ReaderTexts &Texts() const { return _texts; }
  // Noisy echo of a command, ending the console line that "reading line" opened.
  void Echo(const std::string &text) const;

 private:
  // As ReadLine, but a finished continuation file hands back to the file
  // that named it; false only at the end of the reader's own file.
  bool ReadCommandLine();
  bool HandleFrameCommand();
  void DefaultRule() const;
  void EchoLinePrefix() const;
  bool IsCommentLine() const;
  bool IsTerminator(const BlockRules &rules) const;
  void Redirect();
  void CloseFiles();

  std::string _filename;
  const ReaderTexts &_texts;
  bool _noisy;
  bool _ended = false;  // ":End" was read

  std::ifstream _input;
  std::unique_ptr<CParser> _parser;  // on the reader's file
  std::unique_ptr<ScopedReaderContext> _context;  // messages name the place in the reader's file
  std::ifstream _continuation;
  std::unique_ptr<CParser> _contParser;  // on the continuation file while one is read
  std::unique_ptr<ScopedReaderContext> _contContext;
  std::string _contName;
  CParser *_current = nullptr;  // borrowed: one of the two above
};

template <class State, size_t N>
bool DispatchCommand(const CommandEntry<State> (&table)[N], const std::string &word, State &st,
                     const CReaderFrame &f) {
  for (const CommandEntry<State> &c : table) {
    if (word == c.name) {
      if (c.echo != nullptr) { f.Echo(c.echo); }
      c.run(st);
      return true;
    }
  }
  return false;
}
