// The manual in docs/ names every command each reader dispatches, every
// process command with its variant keywords and every method command with
// its keywords, all read from the tables the program itself uses: a command
// or keyword added without its line in the manual fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input/ClassPropertiesReader.h"
#include "input/HRUFileReader.h"
#include "input/InitialConditionsReader.h"
#include "input/MainFileCommands.h"
#include "input/MainInputFile.h"
#include "input/ReaderFrame.h"
#include "input/TimeSeriesFileReader.h"

namespace {

const std::string DOCS_DIR = JENDO_DOCS_DIR;

std::string ReadText(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The word stands in the text as code of its own, between two backquotes:
// a keyword that is also a plain word of the prose does not count.
bool Mentions(const std::string &text, const std::string &word) {
  return text.find("`" + word + "`") != std::string::npos;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Names and keywords of the rows one unit of the main file's commands adds.
std::vector<std::string> WordsOfRows(void (*add)(std::vector<CommandRow> &)) {
  std::vector<CommandRow> rows;
  add(rows);
  std::vector<std::string> words;
  for (const CommandRow &row : rows) {
    words = Concat(words, row.names);
    words = Concat(words, row.keywords);
  }
  return words;
}

TEST(ManualTest, OnlyAWordInBackquotesCounts) {
  const struct {
    const char *text, *word;
    bool found;
  } cases[] = {
      {"`:SnowMelt` melts snow", ":SnowMelt", true},
      {"`:SnowMelt` melts snow", ":Snow", false},
      {"| `INF_SCS_NOABSTRACTION` |", "INF_SCS", false},
      {"| `INF_SCS`, `INF_SCS_NOABSTRACTION` |", "INF_SCS", true},
      {"a GR4J unit hydrograph", "GR4J", false},
      {"ends at `:End`.", ":End", true},
      {"`SOIL[0]`", "SOIL[0]", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.word);
    EXPECT_EQ(Mentions(c.text, c.word), c.found);
  }
}

TEST(ManualTest, EveryCommandAndKeywordHasItsPage) {
  const std::vector<std::string> frame = FrameCommandNames();
  const struct {
    const char *page;
    std::vector<std::string> words;
  } pages[] = {
      {"jdi.md", MainFileCommandNames()},
      {"processes.md", WordsOfRows(AddProcessCommands)},
      {"methods.md", WordsOfRows(AddMethodCommands)},
      {"jdp.md", Concat(ClassPropertiesCommandNames(), frame)},
      {"jdh.md", Concat(HRUFileCommandNames(), frame)},
      {"jdc.md", Concat(InitialConditionsCommandNames(), frame)},
      {"jdt.md", Concat(TimeSeriesFileCommandNames(), frame)},
  };
  for (const auto &p : pages) {
    SCOPED_TRACE(p.page);
    const std::string text = ReadText(DOCS_DIR + "/" + p.page);
    ASSERT_FALSE(text.empty()) << "no page docs/" << p.page;
    ASSERT_GT(p.words.size(), frame.size());
    std::string missing;
    for (const std::string &w : p.words) {
      if (!Mentions(text, w)) { missing += " " + w; }
    }
    EXPECT_EQ(missing, "") << "docs/" << p.page << " does not mention these words";
  }
}

// The README opens with the two commands a fresh clone needs and leads to the manual.
TEST(ManualTest, TheReadmeLeadsToTheManual) {
  const std::string readme = ReadText(DOCS_DIR + "/../README.md");
  ASSERT_FALSE(readme.empty());
  const size_t run = readme.find("make run"), test = readme.find("make test");
  ASSERT_NE(run, std::string::npos);
  ASSERT_NE(test, std::string::npos);
  const size_t first_section = readme.find("\n## ");
  EXPECT_LT(run, first_section);
  EXPECT_LT(test, first_section);
  EXPECT_NE(readme.find("(docs/README.md)"), std::string::npos) << "no link to docs/README.md";
  for (const char *page : {"README.md", "jdi.md", "jdp.md", "jdh.md", "jdc.md", "jdt.md", "processes.md",
                           "methods.md", "outputs.md"}) {
    SCOPED_TRACE(page);
    EXPECT_FALSE(ReadText(DOCS_DIR + "/" + page).empty());
  }
}

}  // namespace
