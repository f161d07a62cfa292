/*
 * Keeps one current line, the words in s and their count Len, and refills it from whichever parser
 * _current points at. Open sets that pointer and has to succeed before a line is read. Redirect
 * moves it to a continuation file, and ReadCommandLine moves it back when that file runs out. Rows
 * of a block come through ReadLine alone, so a block cannot run over from a continuation file into
 * the file that named it.
 */
#include "input/ReaderFrame.h"

#include <iostream>

#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"

namespace {
struct HeaderWord {
  const char *word;
  const char *echo;
};
// Matched whole and by letter case. FrameCommandNames walks the same table, so an entry added here
// is both handled and listed.
const HeaderWord kHeaderWords[] = {
    {":FileType", "Filetype"},       {":Application", "Application"},   {":Version", "Version"},
    {":WrittenBy", "WrittenBy"},     {":CreationDate", "CreationDate"}, {":SourceFile", "SourceFile"},
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAbsolutePath(const std::string &name) {
  if (!name.empty() && IsSeparator(name[0])) { return true; }
  // A drive letter: "C:\..." or "C:/...".
  return name.size() >= 3 && name[1] == ':' && IsSeparator(name[2]);
}
}  // namespace

std::string ResolveInputFileName(const std::string &name, const std::string &dir) {
  if (dir.empty() || IsAbsolutePath(name)) { return name; }
  const std::string upper_name = StringToUppercase(name);
  const std::string upper_dir = StringToUppercase(dir);
  // With dir "in", the name "IN/a.jdp" stays as it is, while "input.jdp" becomes "in//input.jdp",
  // because the character after the matching "in" is "p" and no separator. The strict size test
  // keeps that index inside the name.
  if (upper_name.size() > upper_dir.size() && upper_name.compare(0, upper_dir.size(), upper_dir) == 0 &&
      IsSeparator(upper_name[upper_dir.size()])) {
    return name;
  }
  return dir + "//" + name;
}

// A from at or past Len gives an empty string, as for a command line with nothing after its first
// word.
std::string JoinWords(const Words &s, int Len, int from) {
  std::string joined;
  for (int i = from; i < Len; i++) {
    if (i > from) { joined += " "; }
    joined += s[i];
  }
  return joined;
}

bool SkipIsComment(const Words &s, int Len) { return IsComment(Len > 0 ? s[0] : std::string(), Len); }

CReaderFrame::CReaderFrame(const std::string &filename, const ReaderTexts &texts, const optStruct &Options)
    : _filename(filename), _texts(texts), _noisy(Options.noisy_mode) {}

CReaderFrame::~CReaderFrame() {
  _contContext.reset();  // before the parsers they name
  _context.reset();
}

bool CReaderFrame::Open() {
  _input.open(_filename);
  if (!_input.is_open()) {
    std::cout << _texts.opening_error << _filename << std::endl;
    return false;
  }
  _parser = std::make_unique<CParser>(_input, _filename, 0);
  _context = std::make_unique<ScopedReaderContext>(*_parser);
  _current = _parser.get();
  return true;
}

void CReaderFrame::PrintBanner() const {
  if (!_noisy) { return; }
  const std::string rule(54, '=');
  std::cout << rule << "\n" << _texts.banner << _filename << "..." << "\n" << rule << std::endl;
}

bool CReaderFrame::ReadLine() {
  // Tokenize gives true at the end of the input, the reverse of what this method returns.
  if (_current->Tokenize(s, Len)) {
    s.clear();
    Len = 0;
    return false;
  }
  return true;
}

bool CReaderFrame::ReadCommandLine() {
  if (ReadLine()) { return true; }
  if (_contParser == nullptr) { return false; }
  if (_noisy) { std::cout << "...Return to main file" << std::endl; }
  // The stream is cleared and closed so that a later :RedirectToFile can open it again. The
  // context goes before the parser it was built on, and _current must leave that parser before the
  // next read.
  _continuation.clear();
  _continuation.close();
  _contContext.reset();
  _contParser.reset();
  _current = _parser.get();
  return ReadLine();
}

void CReaderFrame::EchoLinePrefix() const { std::cout << "reading line " << _current->GetLineNumber() << ": "; }

void CReaderFrame::Echo(const std::string &text) const {
  if (_noisy) { std::cout << text << std::endl; }
}

bool CReaderFrame::IsCommentLine() const {
  // Needs at least one word, so blank lines have to be sorted out before the call.
  const std::string &w = s[0];
  if (_texts.comments == COMMENT_IS_COMMENT) { return IsComment(w, Len); }
  return w == "*" || w == "%" || (!w.empty() && w[0] == '#');
}

std::vector<std::string> FrameCommandNames() {
  std::vector<std::string> names = {":End", ":RedirectToFile"};
  for (const HeaderWord &h : kHeaderWords) { names.push_back(h.word); }
  return names;
}

bool CReaderFrame::HandleFrameCommand() {
  // Tested first because the tests below read s[0].
  if (Len == 0) {
    Echo("");
    return true;
  }
  if (IsCommentLine()) {
    Echo("*");
    return true;
  }
  const std::string &w = s[0];
  if (w == ":End") {
    Echo("EOF");
    // Ends the whole run of lines, even when the word stands in a continuation file: the rest of
    // the main file is then not read.
    _ended = true;
    return true;
  }
  if (w == ":RedirectToFile") {
    Redirect();
    return true;
  }
  for (const HeaderWord &h : kHeaderWords) {
    if (w == h.word) {
      Echo(h.echo);
      return true;
    }
  }
  return false;
}

void CReaderFrame::DefaultRule() const {
  const std::string &w = s[0];
  // An unknown word with a colon lets reading go on, silently unless the run is noisy.
  if (w[0] == ':') {
    if (_noisy) { WriteWarning(_texts.ignored_command(w, *_current), true); }
    return;
  }
  ExitGracefully(_texts.unrecognized_command(w, *_current), EXIT_BAD_INPUT);
}

void CReaderFrame::Redirect() {
  const std::string name = JoinWords(s, Len, 1);
  Echo("Redirect to file: " + name);
  const std::string resolved = ResolveInputFileName(name, GetDirectoryName(_filename));
  // There is one continuation stream and one parser for it, so a second redirect would replace the
  // parser the outer continuation file is still being read with.
  if (_contParser != nullptr) {
    ExitGracefully(":RedirectToFile: " + _contName + " cannot redirect to " + resolved +
                       ": continuation files do not nest",
                   EXIT_BAD_INPUT);
  }
  _continuation.open(resolved);
  if (!_continuation.is_open()) {
    _continuation.clear();
    ExitGracefully(":RedirectToFile: Cannot find file " + resolved, EXIT_BAD_INPUT);
  }
  _contName = resolved;
  _contParser = std::make_unique<CParser>(_continuation, resolved, 0);
  _contContext = std::make_unique<ScopedReaderContext>(*_contParser);
  _current = _contParser.get();
}

void CReaderFrame::CloseFiles() {
  // Still set when :End was read inside the continuation file; at its normal end ReadCommandLine
  // has already released it.
  if (_contParser != nullptr) {
    _continuation.close();
    _contContext.reset();
    _contParser.reset();
  }
  _current = _parser.get();
  _input.close();
}

bool CReaderFrame::IsTerminator(const BlockRules &rules) const {
  if (Len == 0) { return false; }
  // Takes ":EndGauge" as well as ":End"; a shorter word such as ":En" does not match.
  if (rules.terminator_is_prefix) { return s[0].compare(0, 4, ":End") == 0; }
  return s[0] == rules.terminator;
}

void CReaderFrame::ReportEndOfFile(const std::string &command, const std::string &terminator) const {
  // The file being read is at its end: its messages name the end, not a line past the last.
  ScopedReaderContext *context = _contContext != nullptr ? _contContext.get() : _context.get();
  if (context != nullptr) { context->SetAtEndOfFile(); }
  const std::string message = command + ": end of file before " + terminator;
  if (_texts.block_eof == BLOCK_EOF_RECORDED) {
    ExitGracefully(message, EXIT_BAD_INPUT_NOTED);
  } else {
    WriteWarning(message, _noisy);
  }
}

bool CReaderFrame::HasWords(int n) const {
  // n counts the command word too, so a command with one value asks for 2.
  if (Len >= n) { return true; }
  ImproperFormat();
  return false;
}

void CReaderFrame::RequireWords(int n, const char *message) const {
  ExitGracefullyIf(Len < n, message, EXIT_BAD_INPUT);
}
