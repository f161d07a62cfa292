#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input/ClassPropertiesReader.h"
#include "input/ReaderFrame.h"
#include "input/ReaderTestSupport.h"
#include "properties/SoilClass.h"

TEST(ReaderFrameTest, ContinuationNamesAreTakenInTheFilesDirectory) {
  struct Case {
    const char *name;
    const char *dir;
    const char *expected;
  };
  const Case cases[] = {
      {"more params.jdp", "data", "data//more params.jdp"},
      {"DATA/extra.jdp", "data", "DATA/extra.jdp"},         // begins with the directory, case ignored
      {"data\\extra.jdp", "data", "data\\extra.jdp"},
      {"mydata.jdp", "data", "data//mydata.jdp"},           // holds the directory's name, yet is another file
      {"database/x.jdp", "data", "data//database/x.jdp"},
      {"/x/y.jdp", "d", "/x/y.jdp"},                        // absolute names stand
      {"C:\\runs\\y.jdp", "d", "C:\\runs\\y.jdp"},
      {"met.jdt", "", "met.jdt"},                           // a file named without a directory
      {"data", "data", "data//data"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResolveInputFileName(c.name, c.dir), c.expected);
  }
}

namespace {
const std::string kSoil = ":SoilClasses\n MAIN\n:EndSoilClasses\n";

bool HasSoil(const char *tag) { return CSoilClass::StringToSoilClass(tag) != nullptr; }
}  // namespace

// A continuation file is read where its command stands; the reading then
// goes on after the command, and several continuations one after another work.
TEST(ReaderFrameTest, RedirectReadsTheContinuationAndComesBack) {
  ReaderModel r;
  r.File("more params.jdp", ":SoilClasses\n FIRST\n:EndSoilClasses\n");
  r.File("second.jdp", ":SoilClasses\n SECOND\n");  // ends inside its block
  Options.jdp_filename = r.File("model.jdp", ":RedirectToFile more params.jdp\n" + kSoil +
                                                 ":RedirectToFile second.jdp\n:SoilClasses\n AFTER\n:EndSoilClasses\n");
  ASSERT_TRUE(ParseClassPropertiesFile(r.model, Options));
  EXPECT_TRUE(HasSoil("FIRST"));
  EXPECT_TRUE(HasSoil("MAIN"));
  EXPECT_TRUE(HasSoil("SECOND"));
  EXPECT_TRUE(HasSoil("AFTER"));
  // The block left open by the end of the continuation file is reported.
  std::vector<std::string> errors = r.Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], ":SoilClasses: end of file before :EndSoilClasses");
}

TEST(ReaderFrameTest, EndInAContinuationEndsTheWholeReading) {
  ReaderModel r;
  r.File("cont.jdp", ":SoilClasses\n FIRST\n:EndSoilClasses\n:End\n:SoilClasses\n NOT_READ\n:EndSoilClasses\n");
  Options.jdp_filename = r.File("model.jdp", ":RedirectToFile cont.jdp\n" + kSoil);
  ASSERT_TRUE(ParseClassPropertiesFile(r.model, Options));
  EXPECT_TRUE(HasSoil("FIRST"));
  EXPECT_FALSE(HasSoil("NOT_READ"));
  EXPECT_FALSE(HasSoil("MAIN"));
}

TEST(ReaderFrameDeathTest, RedirectStops) {
  struct Case {
    const char *label;
    const char *continuation;  // null: no continuation file
    const char *message_tail;  // after the directory
  };
  const Case cases[] = {
      {"a missing file", nullptr, "//cont.jdp"},
      {"a nested redirection", ":RedirectToFile other.jdp\n", "//other.jdp: continuation files do not nest"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ReaderModel r;
    if (c.continuation != nullptr) {
      r.File("cont.jdp", c.continuation);
      r.File("other.jdp", "# exists\n");
    }
    Options.jdp_filename = r.File("model.jdp", ":RedirectToFile cont.jdp\n");
    const std::string d = r.dir.Path().substr(0, r.dir.Path().size() - 1);
    const std::string message = c.continuation == nullptr
                                    ? ":RedirectToFile: Cannot find file " + d + c.message_tail
                                    : ":RedirectToFile: " + d + "//cont.jdp cannot redirect to " + d + c.message_tail;
    EXPECT_READER_STOPS(r, ParseClassPropertiesFile(r.model, Options), message);
  }
}

// Messages name the file and line being read: the continuation file inside
// it, and the end of the file for what is found after the last line.
TEST(ReaderFrameTest, MessagesNameTheirPlace) {
  ReaderModel r;
  r.File("cont.jdp", "# one\n:SoilClasses\n");
  Options.jdp_filename = r.File("model.jdp", ":RedirectToFile cont.jdp\n:SoilClasses\n SAND\n:EndSoilClasses\n");
  ASSERT_TRUE(ParseClassPropertiesFile(r.model, Options));
  const std::string d = r.dir.Path().substr(0, r.dir.Path().size() - 1);
  const std::vector<std::string> lines = ReadLines(r.dir.ErrorsFilePath());
  auto has = [&](const std::string &line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("ERROR : :SoilClasses: end of file before :EndSoilClasses (file " + d + "//cont.jdp, end of file)"));
  EXPECT_TRUE(has("ERROR : No vegetation classes specified in .jdp file. Cannot proceed. (file " + d +
                  "/model.jdp, end of file)"));
}

TEST(ReaderFrameDeathTest, StopsNameTheLine) {
  ReaderModel r;
  Options.jdp_filename = r.File("model.jdp", "# one\n\n:SoilProfiles\n P -1\n");
  EXPECT_EXIT(ParseClassPropertiesFile(r.model, Options), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(r.LastErrorWithPlace(),
            "ParseClassPropertiesFile: invalid number of soil horizons in profile (file " + Options.jdp_filename +
                ", line 4)");
}
