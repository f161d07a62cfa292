/*
 * Checks two helpers used when reading input files: the warning about a malformed command line,
 * and the lookup that turns a store's name into its index in a model. The tests open a scoped
 * output directory first, then call the helper and read the errors file back from that directory.
 * The lookup tests build small models directly instead of parsing a model file.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/Parser.h"
#include "foundation/StateVariables.h"
#include "input/ReaderServices.h"
#include "model/Model.h"
#include "support/TestEnvironment.h"

namespace {

TEST(ImproperFormatWarningTest, NamesCommandAndLineAndOnlyWarns) {
  ScopedOutputDir dir;
  std::istringstream in(std::string(41, '\n') + ":Duration\n");
  CParser p(in, "model.jdi", 0);
  std::vector<std::string> s;
  int Len = 0;
  p.Tokenize(s, Len);
  ::testing::internal::CaptureStdout();
  // The two calls differ only in the flag. One of them prints, so stdout holds one line, while
  // both are recorded in the errors file.
  ImproperFormatWarning(":Duration", p, false);
  ImproperFormatWarning(":Duration", p, true);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "WARNING!: :Duration command: improper line format at line 42\n");
  EXPECT_EQ(ReadLines(dir.ErrorsFilePath()),
            (std::vector<std::string>{"WARNING : :Duration command: improper line format at line 42",
                                      "WARNING : :Duration command: improper line format at line 42"}));
  EXPECT_EQ(GetNumRecordedErrors(), 0);
}

TEST(ParseSVTypeIndexTest, IndexOfTheNamedStoreOrMinusOne) {
  ScopedOutputDir dir;
  CStateVariable::Initialize();
  CStateVariable::AddAlias("TOPSOIL", "SOIL[0]");
  optStruct options;
  CModel two(SOIL_TWO_LAYER, 2, options);
  struct Case {
    const char *word;
    int expected;  // surface water 0, atmosphere 1, precipitation 2, ponded 3, soil layers from 4
  };
  // SOIL without an index means layer 0, and TOPSOIL reaches the same store through its alias.
  // SOIL[1] is 4 + 1 = 5.
  const Case cases[] = {
      {"SOIL[1]", 5},     {"SOIL[0]", 4},   {"SOIL", 4},          {"TOPSOIL", 4},  {"SURFACE_WATER", 0},
      {"SOIL[2]", -1},    {"SNOW", -1},     {"NOT_A_STORE", -1},  {"SOIL[150]", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(ParseSVTypeIndex(c.word, &two), c.expected);
  }
  EXPECT_EQ(GetNumRecordedErrors() + GetNumRecordedWarnings(), 0);
  CStateVariable::Initialize();
}

TEST(ParseSVTypeIndexTest, OneLayerModelHasNoSecondLayer) {
  ScopedOutputDir dir;
  optStruct options;
  CModel one(SOIL_ONE_LAYER, 1, options);
  EXPECT_EQ(ParseSVTypeIndex("SOIL[1]", &one), -1);
  EXPECT_EQ(ParseSVTypeIndex("SOIL[0]", &one), 4);
}

TEST(ParseSVTypeIndexDeathTest, StopsWithoutAModel) {
  ScopedOutputDir dir;
  EXPECT_EXIT(ParseSVTypeIndex("SOIL[0]", nullptr), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "ERROR : ParseSVTypeIndex: NULL model!?");
}

}  // namespace
