/*
 * Checks how messages, warnings and stops end up in the errors file, on the console and in the
 * exit status. Tests work inside a ScopedOutputDir, call ExitGracefully, WriteWarning or
 * CheckForErrorWarnings, and then compare captured output, the file's lines and the recorded
 * counts. Calls that end the program run in the child process of EXPECT_EXIT: the parent sees its
 * status and stderr and afterwards reads the file it left on disk. The reader tests add the place
 * in the input file that is appended to a message while a ScopedReaderContext or
 * ScopedCommandPlace is alive, so the order in which those scopes open and close decides the
 * expected text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/Parser.h"
#include "support/TestEnvironment.h"

namespace {

// Death-test statements send the console to stderr so the block can be matched.
void ExitWithConsoleOnStderr(const std::string &message, exitcode code) {
  // Text still buffered in cout must go out to the old target first; flushed after the dup2, it
  // would land in the stderr text that EXPECT_EXIT matches.
  std::cout.flush();
  dup2(STDERR_FILENO, STDOUT_FILENO);
  // A code that lets this call return makes the surrounding EXPECT_EXIT fail, because the
  // death-test statement then finishes without exiting.
  ExitGracefully(message, code);
}

using ErrorExitDeathTest = ::testing::Test;

// No death test is used here: both calls run in the test's own process, so an exit in either would
// end the whole test program. The second call shows that a noted error adds a line and raises the
// count instead of replacing the first.
TEST(ErrorExitTest, NotedErrorIsRecordedSilentlyAndReturns) {
  ScopedOutputDir dir;
  ::testing::internal::CaptureStdout();
  ExitGracefully("ParseMainInputFile: bad keyword", EXIT_BAD_INPUT_NOTED);
  ExitGracefully("second", EXIT_BAD_INPUT_NOTED);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()),
            (std::vector<std::string>{"ERROR : ParseMainInputFile: bad keyword", "ERROR : second"}));
  EXPECT_EQ(GetNumRecordedErrors(), 2);
}

TEST_F(ErrorExitDeathTest, StoppingCodesRecordThePrintedBlockAndStatus) {
  struct Case {
    // Kept as an int so that the table can also hold the bare 9, which is cast to exitcode at the
    // call.
    int code;
    const char *type_text;
    int status;
    const char *file_line;  // last line of the errors file
    const char *shown = "msg";  // the message as the block shows it
    const char *message = "msg";
  };
  // Rows that leave out the last two members get "msg" for both. A message that already ends in
  // "Out of memory" is not given that text a second time. For EXIT_FINISHED a rule of equal signs
  // stands where the error type would be, so the expected block closes with two such rules and
  // names no error type. An empty file_line means that LastLine is expected to give an empty
  // string.
  const Case cases[] = {
      {EXIT_BAD_INPUT, "Error Type: Bad input data", 1, "ERROR : msg"},
      {EXIT_RUNTIME_FAULT, "Error Type: Runtime Error", 1, "ERROR : msg"},
      {EXIT_FILE_OPEN_FAILED, "Error Type: File opening error", 1, "ERROR : msg"},
      {EXIT_STUB_CALLED, "Error Type: Stub function called", 1, "ERROR : msg"},
      // The errors file says what failed, not only the operation that asked.
      {EXIT_NO_MEMORY, "Error Type: Out of memory", 1, "ERROR : msg: Out of memory", "msg: Out of memory"},
      {EXIT_NO_MEMORY, "Error Type: Out of memory", 1, "ERROR : main::Out of memory", "main::Out of memory",
       "main::Out of memory"},
      {9, "Error Type: Unknown", 1, "ERROR : msg"},
      {EXIT_FINISHED, "===============================================", 0, "SIMULATION COMPLETE :)"},
      {EXIT_UNCLASSIFIED, "Error Type: Unknown", 1, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file_line);
    // Opened once per row, so a row cannot pass on a line written for the row before it; the last
    // row, which expects no line at all, depends on this.
    ScopedOutputDir dir;
    // EXPECT_EXIT takes this text as a regular expression. The strings joined here hold no special
    // characters and need no escaping; a new row with parentheses or similar in its message or
    // type would.
    const std::string block = "===============Exiting Gracefully==============\nExiting Gracefully: " +
                              std::string(c.shown) + "\n" + c.type_text +
                              "\n===============================================";
    EXPECT_EXIT(ExitWithConsoleOnStderr(c.message, static_cast<exitcode>(c.code)),
                ::testing::ExitedWithCode(c.status), block);
    EXPECT_EQ(LastLine(dir.ErrorsFilePath()), c.file_line);
  }
}

TEST_F(ErrorExitDeathTest, UnwritableErrorsFileStillShowsTheOriginalMessage) {
  ScopedOutputDir dir;
  // This directory is never created, so opening the errors file in it fails. The stop then reports
  // the failed opening, keeps the original message as "Unrecorded message" and shows the type
  // Unknown although the code passed was EXIT_BAD_INPUT.
  Options.output_dir = dir.Path() + "missing/";
  EXPECT_EXIT(ExitWithConsoleOnStderr("CModel::AddHRU: adding NULL HRU", EXIT_BAD_INPUT),
              ::testing::ExitedWithCode(1),
              "Exiting Gracefully: Unable to open errors file \\(" + dir.Path() +
                  "missing/Jendo_errors.txt\\)\nUnrecorded message: CModel::AddHRU: adding NULL HRU\n"
                  "Error Type: Unknown");
  // A noted error cannot be recorded either, so it ends the run too.
  EXPECT_EXIT(ExitWithConsoleOnStderr("noted", EXIT_BAD_INPUT_NOTED), ::testing::ExitedWithCode(1),
              "Unrecorded message: noted");
}

// The second argument decides only about the console; both warnings reach the file and the count.
// The prefixes differ on purpose of the comparison: "WARNING!: " on the console and "WARNING : "
// in the file.
TEST(WarningTest, WritesFileAndOptionalEcho) {
  ScopedOutputDir dir;
  ::testing::internal::CaptureStdout();
  WriteWarning("first", false);
  WriteWarning("second", true);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "WARNING!: second\n");
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()),
            (std::vector<std::string>{"WARNING : first", "WARNING : second"}));
  EXPECT_EQ(GetNumRecordedWarnings(), 2);
}

// The echo argument is true, so the empty console shows that suppression wins over it. The file
// and the count stay untouched as well.
TEST(WarningTest, SuppressedWarningsLeaveNoTrace) {
  ScopedOutputDir dir;
  g_suppress_warnings = true;
  ::testing::internal::CaptureStdout();
  WriteWarning("hidden", true);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(ReadLines(dir.ErrorsFilePath()).empty());
  EXPECT_EQ(GetNumRecordedWarnings(), 0);
}

TEST(WarningTest, UnwritableFileStillEchoes) {
  ScopedOutputDir dir;
  // Points at a directory that does not exist. Unlike a stop or a noted error, a warning that
  // cannot be written lets the run go on and is still echoed.
  g_output_directory = dir.Path() + "missing/";
  ::testing::internal::CaptureStdout();
  WriteWarning("lost", true);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "WARNING!: lost\n");
}

// Compared as a whole string, so the padding spaces before the line ends and the blank lines are
// part of what must stay the same.
const char *const WARNING_NOTICE =
    "*******************************************************\n\n"
    "WARNING: Warnings have been issued while parsing data. \n"
    "         See Jendo_errors.txt for details              \n\n"
    "*******************************************************\n\n";

TEST(CheckForErrorWarningsTest, WarningsOnlyPrintTheNoticeAndGoOn) {
  ScopedOutputDir dir;
  WriteWarning("a warning", false);
  ::testing::internal::CaptureStdout();
  // Has to return: it runs in the test's own process, with one warning and no error recorded.
  CheckForErrorWarnings();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), WARNING_NOTICE);
}

TEST(CheckForErrorWarningsTest, NothingRecordedPrintsNothing) {
  ScopedOutputDir dir;
  // Lines an earlier run left in the file are not this run's errors.
  WriteTextFile(dir.ErrorsFilePath(), "ERROR : from an earlier run\nWARNING : old\n");
  ::testing::internal::CaptureStdout();
  // The file holds both an error and a warning line, so silence here shows that the decision rests
  // on what this run has recorded and not on the file's text.
  CheckForErrorWarnings();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(CheckForErrorWarningsDeathTest, RecordedErrorsStopAfterTheNotice) {
  ScopedOutputDir dir;
  // Both records are made before EXPECT_EXIT, so the child process already holds them when it
  // reaches the check.
  WriteWarning("a warning", false);
  ExitGracefully("a noted error", EXIT_BAD_INPUT_NOTED);
  // The pattern fixes the order, notice first and stop second, with (.|\n)* spanning the lines
  // between them.
  EXPECT_EXIT(
      {
        std::cout.flush();
        dup2(STDERR_FILENO, STDOUT_FILENO);
        CheckForErrorWarnings();
      },
      ::testing::ExitedWithCode(1),
      "WARNING: Warnings have been issued while parsing data.(.|\n)*"
      "Exiting Gracefully: Errors found in input data. See Jendo_errors.txt for details");
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "ERROR : Errors found in input data. See Jendo_errors.txt for details");
}

TEST(CheckForErrorWarningsDeathTest, ErrorsRecordedInAnEarlierDirectoryStillStop) {
  ScopedOutputDir dir;
  ExitGracefully("noted before the output directory changed", EXIT_BAD_INPUT_NOTED);
  // As if the main model file named a new output directory after the error.
  const std::string other = dir.Path() + "other/";
  // The new directory must exist before the check runs, since the stop writes its own line there.
  ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
  Options.output_dir = other;
  g_output_directory = other;
  // The empty pattern accepts any stderr text, so this line tests only the status. The error was
  // noted in the first directory and the new one has no such line, yet the check still stops.
  EXPECT_EXIT(CheckForErrorWarnings(), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(LastLine(other + ERRORS_FILE_NAME),
            "ERROR : Errors found in input data. See Jendo_errors.txt for details");
}

// A parser that has read n lines of a file of that name.
struct ReadingAt {
  ReadingAt(const std::string &name, int n) : in(std::string(static_cast<size_t>(n), '\n') + "x\n"), p(in, name, 0) {
    std::vector<std::string> words;
    int len = 0;
    p.Tokenize(words, len);  // skips the empty lines: now at line n + 1
  }
  // Declared before p because members are built in declaration order and p is constructed from
  // this stream.
  std::istringstream in;
  CParser p;
};

TEST(ReaderContextTest, MessagesNameThePlaceWhileAReaderReads) {
  ScopedOutputDir dir;
  ReadingAt jdi("model.jdi", 41);
  {
    ScopedReaderContext context(jdi.p);
    ExitGracefully("ParseMainInputFile: Unrecognized routing method", EXIT_BAD_INPUT_NOTED);
    ::testing::internal::CaptureStdout();
    WriteWarning(":Duration command: improper line format at line 42", true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "WARNING!: :Duration command: improper line format at line 42 (file model.jdi, line 42)\n");
    {
      // The parser comes before its context, so on leaving the block the context is destroyed
      // first. From then on messages name the outer reader again.
      ReadingAt next("more/other.jdp", 2);
      ScopedReaderContext inner(next.p);
      WriteWarning("inner", false);
    }
    WriteWarning("outer again", false);
    // From here on the suffix says "end of file" in place of a line number, for checks made after
    // the last line has been read.
    context.SetAtEndOfFile();
    WriteWarning("after the lines", false);
  }
  WriteWarning("outside", false);
  ExitGracefully("outside", EXIT_BAD_INPUT_NOTED);
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()),
            (std::vector<std::string>{
                "ERROR : ParseMainInputFile: Unrecognized routing method (file model.jdi, line 42)",
                "WARNING : :Duration command: improper line format at line 42 (file model.jdi, line 42)",
                "WARNING : inner (file more/other.jdp, line 3)",
                "WARNING : outer again (file model.jdi, line 42)",
                "WARNING : after the lines (file model.jdi, end of file)",
                "WARNING : outside",
                "ERROR : outside",
            }));
  EXPECT_EQ(ScopedReaderContext::CurrentPlace(), "");
}

// What a command makes keeps the command's place; a later check about it
// names that place, whichever reader is open then, and an object made
// outside any reader gives no place at all.
TEST(ReaderContextTest, ChecksNameTheCommandOfTheirObject) {
  ScopedOutputDir dir;
  EXPECT_TRUE(ScopedReaderContext::Here().file.empty());
  EXPECT_TRUE(ScopedReaderContext::CommandPlace().file.empty());
  // Taken while no reader is open, so it stands for an object the program made by itself and has
  // an empty file name.
  const InputPlace made_by_program = ScopedReaderContext::CommandPlace();

  InputPlace baseflow, row;
  {
    std::istringstream in(":HydrologicProcesses\n:Baseflow\n:Block\n 1 2\n\n 3 4\n");
    CParser p(in, "model.jdi", 0);
    ScopedReaderContext context(p);
    std::vector<std::string> words;
    int len = 0;
    p.Tokenize(words, len);
    // Marks the line just tokenized, so it has to follow Tokenize; called before it, it would mark
    // the previous command.
    context.MarkCommand();
    p.Tokenize(words, len);
    context.MarkCommand();
    baseflow = ScopedReaderContext::CommandPlace();
    p.Tokenize(words, len);
    context.MarkCommand();  // :Block, then its rows
    p.Tokenize(words, len);
    p.Tokenize(words, len);
    row = ScopedReaderContext::Here();
    EXPECT_EQ(ScopedReaderContext::CommandPlace().line, 3);
  }
  // Read after the parser and its context are gone: a stored place must stay usable for checks
  // made much later.
  EXPECT_EQ(baseflow.file, "model.jdi");
  EXPECT_EQ(baseflow.line, 2);
  EXPECT_EQ(row.line, 6);

  ReadingAt jdc("model.jdc", 3);
  {
    ScopedReaderContext context(jdc.p);
    context.SetAtEndOfFile();
    {
      const ScopedCommandPlace at(baseflow);
      WriteWarning("a store the HRU cannot hold", false);
      EXPECT_EQ(ScopedReaderContext::CommandPlace().line, 2);
      // An empty place hides the outer one too: the warning gets no suffix at all and does not
      // fall back to the open reader.
      const ScopedCommandPlace none(made_by_program);
      WriteWarning("a derived series", false);
    }
    WriteWarning("the file's own check", false);
  }
  {
    // No reader is open any more; the stored place alone supplies the suffix.
    const ScopedCommandPlace at(row);
    WriteWarning("an HRU at initialisation", false);
  }
  WriteWarning("a check about no object", false);
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()),
            (std::vector<std::string>{
                "WARNING : a store the HRU cannot hold (file model.jdi, line 2)",
                "WARNING : a derived series",
                "WARNING : the file's own check (file model.jdc, end of file)",
                "WARNING : an HRU at initialisation (file model.jdi, line 6)",
                "WARNING : a check about no object",
            }));
}

TEST_F(ErrorExitDeathTest, StopsInsideAReaderNameThePlaceOnConsoleAndInTheFile) {
  ScopedOutputDir dir;
  ReadingAt jdi("model.jdi", 6);
  ScopedReaderContext context(jdi.p);
  // The parentheses are escaped for the pattern, while the file's line below is compared as plain
  // text. The context was opened before the child process starts, so the child knows the place.
  EXPECT_EXIT(ExitWithConsoleOnStderr("ParseMainInputFile: Unrecognized Soil model", EXIT_BAD_INPUT),
              ::testing::ExitedWithCode(1),
              "Exiting Gracefully: ParseMainInputFile: Unrecognized Soil model \\(file model.jdi, line 7\\)\n");
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "ERROR : ParseMainInputFile: Unrecognized Soil model (file model.jdi, line 7)");
  // The normal end is no reader's message.
  EXPECT_EXIT(ExitWithConsoleOnStderr("Successful Simulation", EXIT_FINISHED), ::testing::ExitedWithCode(0),
              "Exiting Gracefully: Successful Simulation\n");
}

}  // namespace
