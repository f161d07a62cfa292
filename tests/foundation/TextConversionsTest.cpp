#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"
#include "support/TestEnvironment.h"

namespace {

const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(TextConversionsTest, NumbersFromWords) {
  struct Case {
    std::string word;
    double d;
    int i;
    long long l;
    bool b;
    bool numeric;
    const char *label;
  };
  const Case cases[] = {
      {"7", 7.0, 7, 7, true, true, "integer"},
      {"12abc", 12.0, 12, 12, true, true, "rest of the word ignored"},
      {"1e3", 1000.0, 1000, 1000, true, true, "exponent"},
      {"2.5E-1x", 0.25, 0, 0, false, true, "capital exponent, trailing text"},
      {"1e", 1.0, 1, 1, true, true, "exponent without digits is not read"},
      {"2.9", 2.9, 2, 2, true, true, "truncated toward zero"},
      {"-2.9", -2.9, -2, -2, true, true, "negative truncated toward zero"},
      {"-2", -2.0, -2, -2, true, true, "negative integer is true"},
      {"0.5", 0.5, 0, 0, false, true, "flag of a fraction is false"},
      {".5", 0.5, 0, 0, false, true, "leading point"},
      {"  \t7", 7.0, 7, 7, true, true, "leading white space"},
      {"0x1A", 26.0, 26, 26, true, true, "hexadecimal"},
      {"0", 0.0, 0, 0, false, true, "zero"},
      {"0.0", 0.0, 0, 0, false, true, "zero with point"},
      {".0", 0.0, 0, 0, false, true, "zero with leading point"},
      {"-0", 0.0, 0, 0, false, true, "minus zero"},
      {"+0", 0.0, 0, 0, false, true, "plus zero"},
      {"1abc", 1.0, 1, 1, true, true, "number then letters"},
      {"TRUE", 0.0, 0, 0, false, false, "a word reads 0"},
      {"abc", 0.0, 0, 0, false, false, "letters"},
      {"", 0.0, 0, 0, false, false, "empty"},
      {"-", 0.0, 0, 0, false, false, "lone sign"},
      {".", 0.0, 0, 0, false, false, "lone point"},
      {"e5", 0.0, 0, 0, false, false, "exponent alone"},
      {"3e9", 3e9, INT_MAX, 3000000000LL, true, true, "above the int range"},
      {"-3e9", -3e9, INT_MIN, -3000000000LL, true, true, "below the int range"},
      {"1e19", 1e19, INT_MAX, LLONG_MAX, true, true, "above the long range"},
      {"-1e19", -1e19, INT_MIN, LLONG_MIN, true, true, "below the long range"},
      {"1e400", INF, INT_MAX, LLONG_MAX, true, true, "overflow"},
      {"inf", INF, INT_MAX, LLONG_MAX, true, true, "infinity"},
      {"-Infinity", -INF, INT_MIN, LLONG_MIN, true, true, "negative infinity"},
      {"nan", NaN, 0, 0, false, true, "not-a-number"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    if (std::isnan(c.d)) {
      EXPECT_TRUE(std::isnan(s_to_d(c.word)));
    } else {
      EXPECT_EQ(s_to_d(c.word), c.d);
    }
    EXPECT_EQ(s_to_i(c.word), c.i);
    EXPECT_EQ(s_to_l(c.word), c.l);
    EXPECT_EQ(s_to_b(c.word), c.b);
    EXPECT_EQ(is_numeric(c.word), c.numeric);
  }
}

TEST(TextConversionsTest, RangesFromWords) {
  struct Case {
    std::string word;
    int low;
    int high;
    const char *label;
  };
  const Case cases[] = {
      {"3-7", 3, 7, "range"},
      {"12", 12, 12, "single number"},
      {"12.9", 12, 12, "single number truncated"},
      {"1e3", 1000, 1000, "single number read in full"},
      {"-4", 0, 4, "leading dash: empty low bound"},
      {"3-", 3, 0, "trailing dash: empty high bound"},
      {"3--7", 3, 7, "last dash splits"},
      {"2.5-7.9", 2, 7, "bounds stop at the point"},
      {"1e3-5", 1, 5, "bounds take digits only"},
      {"+2-+9", 2, 9, "signed bounds"},
      {"a-b", 0, 0, "no numbers"},
      {"1-99999999999", 1, INT_MAX, "bound beyond the int range"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    int low = -99, high = -99;
    s_to_range(c.word, low, high);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
  }
}

TEST(TextConversionsTest, UppercaseRaisesOnlyAtoZ) {
  EXPECT_EQ(StringToUppercase("soil_Class[1]-x9"), "SOIL_CLASS[1]-X9");
  const std::string accented = "\xc3\xa9t\xe9";  // bytes beyond 7 bits stay as they are
  EXPECT_EQ(StringToUppercase(accented), "\xc3\xa9T\xe9");
  EXPECT_EQ(StringToUppercase(""), "");
}

TEST(TextConversionsTest, CommentLines) {
  struct Case {
    std::string first;
    int Len;
    bool expected;
    const char *label;
  };
  const Case cases[] = {
      {"#", 1, true, "hash"},
      {"#note", 3, true, "hash word"},
      {"*", 1, true, "star"},
      {"**x", 2, true, "star word"},
      {"", 0, true, "no words"},
      {":Cmd", 0, true, "word not looked at without words"},
      {":Cmd", 2, false, "command"},
      {"x#", 1, false, "hash later in the word"},
      {"", 1, false, "empty first word"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(IsComment(c.first, c.Len), c.expected);
  }
}

TEST(TextConversionsTest, AutoOrDoubleMarkers) {
  struct Case {
    std::string word;
    double expected;
  };
  const Case cases[] = {
      {"_AUTO", PARAM_AUTO},
      {"AUTO", PARAM_AUTO},
      {"_DEFAULT", PARAM_FROM_TEMPLATE},
      {"_DEF", PARAM_FROM_TEMPLATE},
      {"auto", 0.0},
      {"_Auto", 0.0},
      {"_AUTOMATIC", 0.0},
      {"0.25", 0.25},
      {"-11111.1", PARAM_AUTO},
      {"-55555.5x", PARAM_FROM_TEMPLATE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(AutoOrDouble(c.word), c.expected);
  }
}

// A quantity's word that reads NaN or an infinity is recorded, once, naming
// what it stands for, and reads 0; every finite reading, the markers and the
// blank-data value included, passes as s_to_d and AutoOrDouble give it.
TEST(TextConversionsTest, QuantityWordsMustBeFinite) {
  struct Case {
    std::string word;
    double value;          // FiniteValue and ReadFinite
    int integer;           // FiniteInteger
    double auto_or_value;  // FiniteAutoOrDouble
    bool refused;
  };
  const Case cases[] = {
      {"2.5", 2.5, 2, 2.5, false},
      {"-1.2345", -1.2345, -1, -1.2345, false},
      {"1e-999", 0.0, 0, 0.0, false},
      {"abc", 0.0, 0, 0.0, false},
      {"1e300", 1e300, INT_MAX, 1e300, false},
      {"_AUTO", 0.0, 0, PARAM_AUTO, false},
      {"_DEF", 0.0, 0, PARAM_FROM_TEMPLATE, false},
      {"nan", 0.0, 0, 0.0, true},
      {"-NaN", 0.0, 0, 0.0, true},
      {"nan(7)", 0.0, 0, 0.0, true},
      {"inf", 0.0, 0, 0.0, true},
      {"-Infinity", 0.0, 0, 0.0, true},
      {"INFILTRATION", 0.0, 0, 0.0, true},
      {"1e999", 0.0, 0, 0.0, true},
      {"-1e999", 0.0, 0, 0.0, true},
      {"0x1p99999", 0.0, 0, 0.0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    ScopedOutputDir dir;
    double value = -1.0;
    EXPECT_EQ(ReadFinite(c.word, ":Thing", value), !c.refused);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(FiniteValue(c.word, ":Thing"), c.value);
    EXPECT_EQ(FiniteInteger(c.word, ":Thing"), c.integer);
    EXPECT_EQ(FiniteAutoOrDouble(c.word, ":Thing"), c.auto_or_value);
    EXPECT_EQ(GetNumRecordedErrors(), c.refused ? 4 : 0);
    if (c.refused) {
      EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "ERROR : :Thing must be a finite number, not " + c.word);
    }
  }
}

TEST(TextConversionsTest, DirectoryOfAPath) {
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"data/basin/model.jdi", "data/basin"},
      {"model.jdi", ""},
      {"/model.jdi", ""},
      {"C:\\runs\\a\\model.jdi", "C:\\runs\\a"},
      {"a/b\\c.jdi", "a/b"},
      {"a\\b/c.jdi", "a\\b"},
      {"out/", "out"},
      {"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetDirectoryName(c.path), c.expected);
  }
}

TEST(TextConversionsTest, ToStringWritesWhatTheStreamWrites) {
  EXPECT_EQ(to_string(0.1), "0.1");
  EXPECT_EQ(to_string(1e-7), "1e-07");
  EXPECT_EQ(to_string(42), "42");
  EXPECT_EQ(to_string(std::string("GR4J_X2")), "GR4J_X2");
}

}  // namespace
