/*
 * Pins down how words of input text become numbers, ranges, markers, comment flags, directory
 * names and printed text, mostly through tables of cases run in a loop. The lenient readings
 * (s_to_d, s_to_i, s_to_l, s_to_b, s_to_range) take the number a word starts with and ignore the
 * rest. The Finite and Read conversions accept a word only as a whole, and otherwise record one
 * error and give 0. Tests of that second kind open a ScopedOutputDir for each case, read the
 * message back from its errors file and call ResetRecordedMessages after each check, so that every
 * count seen is 0 or 1.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"
#include "support/TestEnvironment.h"

namespace {

// Infinity equals itself, so overflow rows can be compared with EXPECT_EQ like ordinary values.
const double INF = std::numeric_limits<double>::infinity();
// NaN is unequal to everything, itself included, so in the table it only marks a row that has to
// be checked with isnan.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Runs five lenient readings on the same word, so one row shows where they agree and where they
// part. For "3e9" the double keeps the value, the int stops at INT_MAX and the long long holds
// 3000000000.
TEST(TextConversionsTest, NumbersFromWords) {
  struct Case {
    std::string word;
    double d;
    // Truncated toward zero, then held to the int range; a NaN gives 0.
    int i;
    long long l;
    // Follows the integer reading, not the double: "0.5" truncates to 0 and is false, while "-2"
    // is true because it is not 0.
    bool b;
    // True as soon as some leading number is read, so "12abc" and "nan" count as numeric. It is
    // what tells "0" from "abc", which both read 0.
    bool numeric;
    const char *label;
  };
  // The rows beyond the integer ranges matter because casting an out-of-range double to an integer
  // type is undefined in C++. The ends INT_MAX, INT_MIN, LLONG_MAX and LLONG_MIN therefore cannot
  // be left to a plain cast.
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
    // EXPECT_EQ would fail on the "nan" row even for a correct result, since NaN never compares
    // equal.
    if (std::isnan(c.d)) {
      EXPECT_TRUE(std::isnan(s_to_d(c.word)));
    } else {
      // Exact equality, but blind to the sign of zero: the "-0" row expects 0.0 and -0.0 == 0.0
      // holds. The next test compares bits and does see the sign.
      EXPECT_EQ(s_to_d(c.word), c.d);
    }
    EXPECT_EQ(s_to_i(c.word), c.i);
    EXPECT_EQ(s_to_l(c.word), c.l);
    EXPECT_EQ(s_to_b(c.word), c.b);
    EXPECT_EQ(is_numeric(c.word), c.numeric);
  }
}

// Words that are one decimal number are converted apart from the others:
// the value is strtod's to the last bit, whatever the digits, exponent or
// range, and so is that of every word beside them.
TEST(TextConversionsTest, EveryWordReadsAsStrtodReadsIt) {
  // Several words sit at the edges of the double format. 9007199254740993 is 2^53 + 1, which no
  // double holds, so it must be rounded; 4.9e-324 reads as the smallest subnormal, and
  // 2.4703282292062327e-324 lies about halfway between that and 0.
  const char *const words[] = {
      "0.1", "0.30000000000000004", "-0.0", "5.", "-.5", ".25e1", "1e+5", "1E-5", "123456789012345678901234567890",
      "3.14159265358979323846264338327950288419716939937510582097494459", "2.2250738585072011e-308",
      "2.2250738585072014e-308", "4.9e-324", "2.4703282292062327e-324", "1e-400", "-1e-400",
      "1.7976931348623157e308", "1.7976931348623159e308", "-1e400", "9007199254740993", "0.000001",
      "00012.5", "1e0000000000000000000001", "7.0e", "7e+", "1.5e3x", "12,5", "--1", "-+1", "+.5", " 1",
      "1 ", "0x1p-2", "-0x10", "infinity", "-nan", "1..2", "1e5.5",
  };
  for (const char *word : words) {
    SCOPED_TRACE(word);
    char *end = nullptr;
    // The expected value is computed when the test runs, not tabled, so the C library's own
    // rounding is the reference. When strtod can read nothing, it leaves end at the start of the
    // word.
    const double expected = std::strtod(word, &end);
    const double got = s_to_d(word);
    // Comparing bytes tells -0.0 from 0.0 and lets a NaN match a NaN of the same bits; == would do
    // neither.
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " against " << expected;
    EXPECT_EQ(is_numeric(word), end != word);
    // As a whole word: the same bits where strtod reads it all and finds it finite.
    double whole = -1.0;
    // whole starts at -1.0, so a call that refuses the word but leaves its output alone fails the
    // comparison with 0.0 below.
    const WordNumber kind = NumberOfWord(word, whole);
    // Reaching the terminator is not enough, as an empty word would do that with nothing read;
    // hence the test on end as well. Leading blanks are skipped by strtod but trailing ones are
    // not, so " 1" is a whole number word and "1 " is not.
    const bool all = end != word && *end == '\0';
    // Wholeness is decided before finiteness: "1e400" is read to its end and gives infinity, so it
    // is NOT_FINITE, while "12,5" stops at the comma and is NOT_A_NUMBER.
    EXPECT_EQ(kind, !all ? WordNumber::NOT_A_NUMBER
                         : std::isfinite(expected) ? WordNumber::FINITE : WordNumber::NOT_FINITE);
    // A refused word must give a positive zero, since the comparison that follows is by bits.
    const double wanted = kind == WordNumber::FINITE ? expected : 0.0;
    EXPECT_EQ(std::memcmp(&whole, &wanted, sizeof whole), 0) << whole << " against " << wanted;
  }
}

// Holds the lenient range reading. A word with a dash is split at its last one and each side is
// read apart: "3--7" becomes "3-" and "7" and gives 3 to 7, and "-4" has an empty left side, read
// as 0. Without a dash the one number serves as both bounds and is read in full, so "1e3" gives
// 1000, while the low side of "1e3-5" stops at the e and gives 1.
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
    // No row expects -99, so a bound that is never written shows up as a failure.
    int low = -99, high = -99;
    s_to_range(c.word, low, high);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
  }
}

TEST(TextConversionsTest, UppercaseRaisesOnlyAtoZ) {
  EXPECT_EQ(StringToUppercase("soil_Class[1]-x9"), "SOIL_CLASS[1]-X9");
  // A hex escape runs on for as long as hex digits follow. The t is not one, so \xa9 ends there
  // and the t is a letter of its own, the only byte that changes.
  const std::string accented = "\xc3\xa9t\xe9";  // bytes beyond 7 bits stay as they are
  EXPECT_EQ(StringToUppercase(accented), "\xc3\xa9T\xe9");
  EXPECT_EQ(StringToUppercase(""), "");
}

// Only the first character of the first word decides, so "x#" is no comment. A line of no words
// counts as one whatever the text passed with it, which is why ":Cmd" is true with a length of 0
// and false with 2.
TEST(TextConversionsTest, CommentLines) {
  struct Case {
    std::string first;
    // The number of words on the line, not the length of the first word.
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

// The four marker spellings must match exactly; anything else falls back to the lenient number
// reading, so "auto" and "_AUTOMATIC" read 0. A number equal to a marker's constant cannot be told
// from the marker: "-55555.5x" gives PARAM_FROM_TEMPLATE.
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

// A quantity's word that is not wholly a number, or reads NaN or an
// infinity, is recorded, once, naming what it stands for, and reads 0; a
// count's or ID's word must be a whole number too. Every other reading, the
// markers where they are allowed and the blank-data value included, passes as
// s_to_d and AutoOrDouble give it.
TEST(TextConversionsTest, QuantityWordsMustBeWhollyFiniteNumbers) {
  // These complete the text ":Thing must be ..., not <word>". NUMBER stands for a word not read to
  // its end, FINITE for NaN or an infinity, WHOLE for a word that is no whole number.
  const char *const NUMBER = "a number", *const FINITE = "a finite number", *const WHOLE = "a whole number";
  // One row serves six conversions. The two complaints are kept apart because a word can pass as a
  // quantity and fail as a count: 2.5 has no complaint in refused, but WHOLE in whole_refused.
  struct Case {
    std::string word;
    double value;           // FiniteValue and ReadFinite
    const char *refused;    // its complaint; null: read
    // Beyond the long long range the value is clamped without a complaint: 1e300 is a whole number
    // and gives LLONG_MAX.
    long long whole;        // FiniteLong, FiniteInteger clamped to int
    const char *whole_refused;
    double auto_or_value;   // FiniteAutoOrDouble: as FiniteValue but for the markers
  };
  const Case cases[] = {
      {"2.5", 2.5, nullptr, 0, WHOLE, 2.5},
      {"-1.2345", -1.2345, nullptr, 0, WHOLE, -1.2345},
      {"7", 7.0, nullptr, 7, nullptr, 7.0},
      {"-3", -3.0, nullptr, -3, nullptr, -3.0},
      {"2.0", 2.0, nullptr, 2, nullptr, 2.0},
      {"1e3", 1000.0, nullptr, 1000, nullptr, 1000.0},
      {".5", 0.5, nullptr, 0, WHOLE, 0.5},
      {"0x1A", 26.0, nullptr, 26, nullptr, 26.0},
      {"1e-999", 0.0, nullptr, 0, nullptr, 0.0},
      {"1e300", 1e300, nullptr, LLONG_MAX, nullptr, 1e300},
      {"-3e9", -3e9, nullptr, -3000000000LL, nullptr, -3e9},
      // Not wholly a number: the leading number is not taken.
      {"abc", 0.0, NUMBER, 0, WHOLE, 0.0},
      {"twenty", 0.0, NUMBER, 0, WHOLE, 0.0},
      {"30.0x", 0.0, NUMBER, 0, WHOLE, 0.0},
      {"12abc", 0.0, NUMBER, 0, WHOLE, 0.0},
      {"1.5days", 0.0, NUMBER, 0, WHOLE, 0.0},
      {"1e", 0.0, NUMBER, 0, WHOLE, 0.0},
      {"-", 0.0, NUMBER, 0, WHOLE, 0.0},
      {"", 0.0, NUMBER, 0, WHOLE, 0.0},
      {"INFILTRATION", 0.0, NUMBER, 0, WHOLE, 0.0},
      // The markers are words of parameters only.
      {"_AUTO", 0.0, NUMBER, 0, WHOLE, PARAM_AUTO},
      {"AUTO", 0.0, NUMBER, 0, WHOLE, PARAM_AUTO},
      {"_DEFAULT", 0.0, NUMBER, 0, WHOLE, PARAM_FROM_TEMPLATE},
      {"_DEF", 0.0, NUMBER, 0, WHOLE, PARAM_FROM_TEMPLATE},
      {"auto", 0.0, NUMBER, 0, WHOLE, 0.0},
      // Numbers, but not finite.
      {"nan", 0.0, FINITE, 0, FINITE, 0.0},
      {"-NaN", 0.0, FINITE, 0, FINITE, 0.0},
      {"nan(7)", 0.0, FINITE, 0, FINITE, 0.0},
      {"inf", 0.0, FINITE, 0, FINITE, 0.0},
      {"-Infinity", 0.0, FINITE, 0, FINITE, 0.0},
      {"1e999", 0.0, FINITE, 0, FINITE, 0.0},
      {"-1e999", 0.0, FINITE, 0, FINITE, 0.0},
      {"0x1p99999", 0.0, FINITE, 0, FINITE, 0.0},
  };
  // Each conversion on its own: the errors it records, the last one's text.
  auto expect_record = [](const ScopedOutputDir &dir, const std::string &word, const char *refused) {
    // Exactly one error is asked for, so a conversion built on another must not add a second
    // message for the same word.
    EXPECT_EQ(GetNumRecordedErrors(), refused == nullptr ? 0 : 1);
    if (refused != nullptr) {
      // The six conversions of a row share one errors file, so the text that belongs to the latest
      // call is its last line.
      EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "ERROR : :Thing must be " + std::string(refused) + ", not " + word);
    }
    // Without this reset the second conversion of a refused word would find two errors recorded.
    ResetRecordedMessages();
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("\"" + c.word + "\"");
    ScopedOutputDir dir;
    // The start value differs from 0, which proves that a refusal sets the output and does not
    // merely leave it.
    double value = -1.0;
    EXPECT_EQ(ReadFinite(c.word, ":Thing", value), c.refused == nullptr);
    EXPECT_EQ(value, c.value);
    expect_record(dir, c.word, c.refused);
    EXPECT_EQ(FiniteValue(c.word, ":Thing"), c.value);
    expect_record(dir, c.word, c.refused);
    long long whole = -1;
    EXPECT_EQ(ReadWholeNumber(c.word, ":Thing", whole), c.whole_refused == nullptr);
    EXPECT_EQ(whole, c.whole);
    expect_record(dir, c.word, c.whole_refused);
    EXPECT_EQ(FiniteLong(c.word, ":Thing"), c.whole);
    expect_record(dir, c.word, c.whole_refused);
    // FiniteInteger is expected to clamp what FiniteLong gives: -3000000000 becomes INT_MIN. The
    // cast is reached only for values that fit an int.
    const int clamped = c.whole > INT_MAX ? INT_MAX : c.whole < INT_MIN ? INT_MIN : static_cast<int>(c.whole);
    EXPECT_EQ(FiniteInteger(c.word, ":Thing"), clamped);
    expect_record(dir, c.word, c.whole_refused);
    // A marker row carries a complaint for the plain conversions, but here the word is accepted,
    // so no error is expected. "auto" is not a marker and keeps its complaint.
    const bool marker = c.auto_or_value == PARAM_AUTO || c.auto_or_value == PARAM_FROM_TEMPLATE;
    EXPECT_EQ(FiniteAutoOrDouble(c.word, ":Thing"), c.auto_or_value);
    expect_record(dir, c.word, marker ? nullptr : c.refused);
  }
}

// An ID or a range of them: what s_to_range reads, when every bound is a
// whole number of digits; anything else is recorded and reads 0 to 0.
TEST(TextConversionsTest, RangeWordsMustBeWholeNumbers) {
  struct Case {
    std::string word;
    bool read;
    int low, high;
  };
  // "12.9" and "1e3-5" are refused here although s_to_range reads them. A single number may be
  // written "12.0" or "1e3", but the bounds of a range must be digits with an optional sign. An
  // empty low bound is still 0, as in "-4", while the empty high bound of "3-" is refused. Too
  // large a bound is clamped, not refused.
  const Case cases[] = {
      {"3-7", true, 3, 7},   {"12", true, 12, 12},   {"1e3", true, 1000, 1000}, {"12.0", true, 12, 12},
      {"-4", true, 0, 4},    {"+2-+9", true, 2, 9},  {"-2-5", true, -2, 5},    {"1-99999999999", true, 1, INT_MAX},
      {"12.9", false, 0, 0}, {"3-", false, 0, 0},    {"3--7", false, 0, 0},    {"2.5-7.9", false, 0, 0},
      {"1e3-5", false, 0, 0}, {"a-b", false, 0, 0},  {"abc", false, 0, 0},     {"1x", false, 0, 0},
      {"-", false, 0, 0},    {"nan", false, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    ScopedOutputDir dir;
    int low = -99, high = -99;
    EXPECT_EQ(ReadRange(c.word, ":Group member", low, high), c.read);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
    EXPECT_EQ(GetNumRecordedErrors(), c.read ? 0 : 1);
    if (!c.read) {
      EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
                "ERROR : :Group member must be a whole number or a range of them (3-7), not " + c.word);
    }
    ResetRecordedMessages();
  }
}

// The result is the text before the last separator of either kind, with the separator dropped.
// "a\\b/c.jdi" is cut at the slash and keeps its backslash. A file at the root and a bare file
// name both give an empty string.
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

// A stream writes six significant digits and drops trailing zeros. std::to_string would give
// "0.100000" for 0.1 and does not take a string, so the two are not interchangeable.
TEST(TextConversionsTest, ToStringWritesWhatTheStreamWrites) {
  EXPECT_EQ(to_string(0.1), "0.1");
  EXPECT_EQ(to_string(1e-7), "1e-07");
  EXPECT_EQ(to_string(42), "42");
  EXPECT_EQ(to_string(std::string("GR4J_X2")), "GR4J_X2");
}

}  // namespace
