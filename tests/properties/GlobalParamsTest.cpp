/*
 * Checks the global parameters at three levels: the memory layout of the record, keyed access to
 * one record, and the completion that merges required keys, [DEFAULT] values and file values into
 * the record of the run. The table from ScalarFields drives most checks: SentinelRecord fills a
 * local record through it, so that a stray or missed write stands out against SENTINEL. Completion
 * tests go through CompleteGlobalParams and then read the shared record by G() or by key. That
 * record outlives a single test, so the tests that check its values complete it first, with a
 * ScopedOutputDir already alive to collect the messages.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "properties/GlobalParams.h"
#include "support/ClassProtocols.h"
#include "support/References.h"
#include "support/TestEnvironment.h"

namespace {

constexpr double SENTINEL = 12345.678;  // no start value or marker equals it

// Every scalar key with the member that holds it, named independently of the
// key table of the code.
struct KeyedField {
  const char *key;
  // Gives the member by reference, so one entry serves both to fill a record and to check it. It
  // needs a non-const record, so the view from G() cannot be passed here and is read by key
  // instead.
  std::function<double &(global_struct &)> field;
};
// The key is the stringised member name, so an entry cannot pair a key with a differently spelt
// member. The explicit double & return type matters: a deduced one would drop the reference and
// yield a copy.
#define LAPSE_FIELD(name)                                                        \
  {                                                                              \
#name, [](global_struct & g) -> double & { return g.UBC_lapse_params.name; } \
  }
// The same for members that lie directly in global_struct, outside the nested lapse record.
#define SCALAR_FIELD(name)                                      \
  {                                                             \
#name, [](global_struct & g) -> double & { return g.name; } \
  }
// Holds 39 entries: 16 in the lapse record and 23 direct members. UBC_SW_S_CORR and UBC_SW_N_CORR
// stay out because one key there stands for twelve values. With those 24 monthly values the table
// accounts for all 16 + 23 + 24 = 63 doubles that RecordLayout expects, so a new scalar member
// needs an entry here as well as a new size there.
const std::vector<KeyedField> &ScalarFields() {
  static const std::vector<KeyedField> fields = {
      LAPSE_FIELD(UBC_A0STAB),        LAPSE_FIELD(UBC_A0TLXM),           LAPSE_FIELD(UBC_A0TLNM),
      LAPSE_FIELD(UBC_A0TLXH),        LAPSE_FIELD(UBC_A0TLNH),           LAPSE_FIELD(UBC_P0TEDL),
      LAPSE_FIELD(UBC_P0TEDU),        LAPSE_FIELD(UBC_E0LLOW),           LAPSE_FIELD(UBC_E0LMID),
      LAPSE_FIELD(UBC_E0LHI),         LAPSE_FIELD(UBC_P0GRADL),          LAPSE_FIELD(UBC_P0GRADM),
      LAPSE_FIELD(UBC_P0GRADU),       LAPSE_FIELD(UBC_A0PELA),           LAPSE_FIELD(UBC_MAX_RANGE_TEMP),
      LAPSE_FIELD(UBC_A0PPTP),        SCALAR_FIELD(UBC_MAX_SNOW_ALBEDO), SCALAR_FIELD(UBC_MIN_SNOW_ALBEDO),
      SCALAR_FIELD(UBC_ALBASE),       SCALAR_FIELD(UBC_ALBREC),          SCALAR_FIELD(UBC_MAX_CUM_MELT),
      SCALAR_FIELD(UBC_ALBSNW),       SCALAR_FIELD(UBC_GW_SPLIT),        SCALAR_FIELD(UBC_EXPOSURE_FACT),
      SCALAR_FIELD(UBC_CLOUD_PENET),  SCALAR_FIELD(UBC_LW_FOREST_FACT),  SCALAR_FIELD(UBC_FLASH_PONDING),
      SCALAR_FIELD(ADIABATIC_LAPSE),  SCALAR_FIELD(WET_ADIABATIC_LAPSE), SCALAR_FIELD(PRECIP_LAPSE),
      SCALAR_FIELD(RAINSNOW_TEMP),    SCALAR_FIELD(RAINSNOW_DELTA),      SCALAR_FIELD(SNOW_SWI),
      SCALAR_FIELD(SNOW_TEMPERATURE), SCALAR_FIELD(SNOW_ROUGHNESS),      SCALAR_FIELD(AIRSNOW_COEFF),
      SCALAR_FIELD(AVG_ANNUAL_SNOW),  SCALAR_FIELD(AVG_ANNUAL_RUNOFF),   SCALAR_FIELD(MAX_SWE_SURFACE),
  };
  return fields;
}
#undef LAPSE_FIELD
#undef SCALAR_FIELD

// The table sets the scalars and the loop sets both monthly arrays, which together is the whole
// record. A member left out of the table would keep whatever it held before, and comparisons on it
// would mean nothing.
global_struct SentinelRecord() {
  global_struct g;
  for (const KeyedField &f : ScalarFields()) {
    f.field(g) = SENTINEL;
  }
  for (int mon = 0; mon < MONTHS_PER_YEAR; mon++) {
    g.UBC_SW_S_CORR[mon] = g.UBC_SW_N_CORR[mon] = SENTINEL;
  }
  return g;
}

// A read-only view of the record of the run. The pointer is asked for on each call, so a value
// just set by key or by completion shows in the next use.
const global_struct &G() { return *CGlobalParams::GetParams(); }

std::vector<std::string> ErrorsFileLines(const ScopedOutputDir &dir) {
  return ReadLines(dir.ErrorsFilePath());
}

// Counted in doubles, the lapse record takes 16 and each monthly table 12, so the remaining
// scalars start at 16 + 12 + 12 = 40, and 23 of them end the record at 63. A double inserted
// before UBC_MAX_SNOW_ALBEDO shifts an offset; one added after it shows only in the total size.
TEST(GlobalParamsTest, RecordLayout) {
  // The UBC corrections take the lapse record whole, from the head of the record.
  EXPECT_EQ(sizeof(UBC_lapse), 16 * sizeof(double));
  EXPECT_EQ(offsetof(global_struct, UBC_lapse_params), 0u);
  EXPECT_EQ(offsetof(global_struct, UBC_SW_S_CORR), 16 * sizeof(double));
  EXPECT_EQ(offsetof(global_struct, UBC_SW_N_CORR), 28 * sizeof(double));
  EXPECT_EQ(offsetof(global_struct, UBC_MAX_SNOW_ALBEDO), 40 * sizeof(double));
  EXPECT_EQ(sizeof(global_struct), 63 * sizeof(double));
}

// Each key writes and reads exactly its own field, whatever its letter case.
TEST(GlobalParamsTest, KeyRoundTrip) {
  ScopedOutputDir dir;
  const std::vector<KeyedField> &fields = ScalarFields();
  for (size_t i = 0; i < fields.size(); i++) {
    const std::string key = fields[i].key;
    const std::string lower = Lowercase(key);
    for (const std::string &written : {key, lower}) {
      SCOPED_TRACE(written);
      // A new record for each spelling: otherwise the lower-case pass would find the value already
      // written by the first and prove nothing.
      global_struct g = SentinelRecord();
      // The values run from 1.5 for the first field to 39.5 for the last, so no two keys share one
      // and none equals SENTINEL. A key mapped to a neighbour's field then fails twice, at its own
      // field and at the neighbour's.
      const double value = 1.5 + static_cast<double>(i);
      CGlobalParams::SetGlobalProperty(g, written, value);
      for (size_t j = 0; j < fields.size(); j++) {
        EXPECT_EQ(fields[j].field(g), i == j ? value : SENTINEL) << fields[j].key;
      }
      for (int mon = 0; mon < MONTHS_PER_YEAR; mon++) {
        EXPECT_EQ(g.UBC_SW_S_CORR[mon], SENTINEL);
        EXPECT_EQ(g.UBC_SW_N_CORR[mon], SENTINEL);
      }
      EXPECT_EQ(CGlobalParams::GetGlobalProperty(g, written), value);
    }
  }
  // A spelling that was not recognised would have left a warning.
  EXPECT_EQ(GetNumRecordedWarnings(), 0);
}

// A monthly key is not symmetric: writing fills all twelve months with the one value, while
// reading returns index 0 alone. The two tables are set one after the other so that a key reaching
// the wrong table, or both, shows in the first loop.
TEST(GlobalParamsTest, MonthlyKeysWriteEveryMonthAndReadJanuary) {
  ScopedOutputDir dir;
  global_struct g = SentinelRecord();
  CGlobalParams::SetGlobalProperty(g, "UBC_SW_N_CORR", 0.9);
  for (int mon = 0; mon < MONTHS_PER_YEAR; mon++) {
    EXPECT_EQ(g.UBC_SW_N_CORR[mon], 0.9);
    EXPECT_EQ(g.UBC_SW_S_CORR[mon], SENTINEL);
  }
  CGlobalParams::SetGlobalProperty(g, "ubc_sw_s_corr", 1.1);
  for (int mon = 0; mon < MONTHS_PER_YEAR; mon++) {
    EXPECT_EQ(g.UBC_SW_S_CORR[mon], 1.1);
  }
  for (const KeyedField &f : ScalarFields()) {
    EXPECT_EQ(f.field(g), SENTINEL) << f.key;
  }

  // Unequal months tell the possible ways of reading apart. With 0.3 in January, 0.7 in July and
  // 0.9 in the other ten, a mean would give 10.0 / 12, about 0.83, and the last month 0.9; only
  // index 0 gives 0.3.
  g.UBC_SW_N_CORR[0] = 0.3;
  g.UBC_SW_N_CORR[6] = 0.7;
  EXPECT_EQ(CGlobalParams::GetGlobalProperty(g, "UBC_SW_N_CORR"), 0.3);
}

// The keys miss for different reasons: a letter too many, a leading blank that is not trimmed, and
// a name close to both monthly keys that matches neither. The warning quotes the key in upper case
// with its blank kept.
TEST(GlobalParamsTest, UnknownKeyOnWritingWarnsAndChangesNothing) {
  struct Case {
    const char *key;
    const char *warning;
  };
  const Case cases[] = {
      {"snow_swix",
       "WARNING : CGlobalParams::SetGlobalProperty: Unrecognized/invalid global parameter name "
       "(SNOW_SWIX) in .jdp file"},
      {" SNOW_SWI",
       "WARNING : CGlobalParams::SetGlobalProperty: Unrecognized/invalid global parameter name "
       "( SNOW_SWI) in .jdp file"},
      {"UBC_SW_CORR",
       "WARNING : CGlobalParams::SetGlobalProperty: Unrecognized/invalid global parameter name "
       "(UBC_SW_CORR) in .jdp file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    // One output directory per case, so that the count of one and the single line belong to this
    // key alone.
    ScopedOutputDir dir;
    global_struct g = SentinelRecord();
    const global_struct before = g;
    CGlobalParams::SetGlobalProperty(g, c.key, 0.5);
    // Comparing bytes covers the monthly tables along with the scalars. It works because the
    // record is 63 doubles with no padding, whose content would be undefined.
    EXPECT_EQ(std::memcmp(&g, &before, sizeof(global_struct)), 0);
    EXPECT_EQ(GetNumRecordedWarnings(), 1);
    EXPECT_EQ(ErrorsFileLines(dir), std::vector<std::string>{c.warning});
  }
}

// Writing an unknown key only warns, but reading one ends the run. The access to a given record
// and the access to the record of the run must stop with the same GetParameter text, and the
// trailing blank of the second key stays part of the name.
TEST(GlobalParamsDeathTest, UnknownKeyOnReadingStops) {
  ScopedOutputDir dir;
  const global_struct g = SentinelRecord();
  EXPECT_STOPS_WITH(
      dir, CGlobalParams::GetGlobalProperty(g, "snow_swix"),
      "CGlobalParams::GetParameter: Unrecognized/invalid global parameter name in .jdp file: SNOW_SWIX");
  EXPECT_STOPS_WITH(
      dir, CGlobalParams::GetParameter("SNOW_SWI "),
      "CGlobalParams::GetParameter: Unrecognized/invalid global parameter name in .jdp file: SNOW_SWI ");
}

TEST(GlobalParamsTest, StartValues) {
  // The scalar keys that completion can fill by itself. The monthly tables have automatic values
  // too, but they are not in ScalarFields and are checked in a loop of their own below.
  const char *const computable[] = {
      "SNOW_SWI",        "SNOW_TEMPERATURE",    "SNOW_ROUGHNESS",      "RAINSNOW_TEMP",
      "RAINSNOW_DELTA",  "ADIABATIC_LAPSE",     "WET_ADIABATIC_LAPSE", "PRECIP_LAPSE",
      "MAX_SWE_SURFACE", "UBC_MAX_SNOW_ALBEDO", "UBC_MIN_SNOW_ALBEDO", "UBC_EXPOSURE_FACT",
      "UBC_CLOUD_PENET", "UBC_LW_FOREST_FACT",  "UBC_FLASH_PONDING",
  };
  auto is_computable = [&](const std::string &key) {
    for (const char *k : computable) {
      if (key == k) {
        return true;
      }
    }
    return false;
  };

  // Both records start from SENTINEL, so a field that initialisation skips fails the comparison
  // instead of passing by chance.
  global_struct templ = SentinelRecord();
  global_struct parsed = SentinelRecord();
  // The flag chooses the markers. With true, the record for [DEFAULT] distinguishes keys with an
  // automatic value from those without; with false, the record for the file gets one marker
  // throughout, whatever the key.
  CGlobalParams::InitializeGlobalParameters(templ, true);
  CGlobalParams::InitializeGlobalParameters(parsed, false);
  for (const KeyedField &f : ScalarFields()) {
    SCOPED_TRACE(f.key);
    // AIRSNOW_COEFF has no automatic value, so a needed one left out stays
    // unspecified and the required-parameter check names it.
    EXPECT_EQ(f.field(templ), is_computable(f.key) ? -77777.7 : -66666.6);
    EXPECT_EQ(f.field(parsed), -55555.5);
  }
  for (int mon = 0; mon < MONTHS_PER_YEAR; mon++) {
    EXPECT_EQ(templ.UBC_SW_S_CORR[mon], -77777.7);
    EXPECT_EQ(templ.UBC_SW_N_CORR[mon], -77777.7);
    EXPECT_EQ(parsed.UBC_SW_S_CORR[mon], -55555.5);
    EXPECT_EQ(parsed.UBC_SW_N_CORR[mon], -55555.5);
  }
}

// Every parameter with an automatic value required and none given: the fixed
// values, announced in completion order, the monthly tables and PRECIP_LAPSE silently.
TEST(GlobalParamsTest, CompletionComputesRequiredParametersWithWarnings) {
  ScopedOutputDir dir;
  // The keys are listed in the reverse of the order in which the warnings are expected, so the
  // test fails if messages follow the order of the request instead of the fixed order of
  // completion.
  CompleteGlobalParams({"UBC_FLASH_PONDING", "UBC_LW_FOREST_FACT", "UBC_CLOUD_PENET", "UBC_EXPOSURE_FACT",
                        "UBC_MIN_SNOW_ALBEDO", "UBC_MAX_SNOW_ALBEDO", "UBC_SW_N_CORR", "UBC_SW_S_CORR",
                        "PRECIP_LAPSE", "WET_ADIABATIC_LAPSE", "ADIABATIC_LAPSE", "MAX_SWE_SURFACE",
                        "RAINSNOW_DELTA", "RAINSNOW_TEMP", "SNOW_ROUGHNESS", "SNOW_TEMPERATURE", "SNOW_SWI"},
                       {}, {});
  const std::string w = "WARNING : The required global parameter ";
  const std::vector<std::string> expected = {
      w + "SNOW_SWI was autogenerated with value 0.050000",
      w + "SNOW_TEMPERATURE was autogenerated with value 0.000000",
      w + "SNOW_ROUGHNESS was autogenerated with value 0.200000",
      w + "RAINSNOW_TEMP was autogenerated with value 0.150000",
      w + "RAINSNOW_DELTA was autogenerated with value 2.000000",
      w + "MAX_SWE_SURFACE was autogenerated with value 100.000000",
      w + "ADIABATIC_LAPSE was autogenerated with value 6.400000",
      w + "WET_ADIABATIC_LAPSE was autogenerated with value 6.400000",
      w + "UBC_MAX_SNOW_ALBEDO was autogenerated with value 0.950000",
      w + "UBC_MIN_SNOW_ALBEDO was autogenerated with value 0.300000",
      w + "UBC_EXPOSURE_FACT was autogenerated with value 0.010000",
      w + "UBC_CLOUD_PENET was autogenerated with value 0.250000",
      w + "UBC_LW_FOREST_FACT was autogenerated with value 0.760000",
      w + "UBC_FLASH_PONDING was autogenerated with value 36.000000",
  };
  // Seventeen keys are required but fourteen lines are expected: the two monthly tables and
  // PRECIP_LAPSE are filled without a message, so their values are checked directly below.
  EXPECT_EQ(ErrorsFileLines(dir), expected);
  EXPECT_EQ(G().SNOW_SWI, 0.05);
  EXPECT_EQ(G().MAX_SWE_SURFACE, 100.0);
  EXPECT_EQ(G().PRECIP_LAPSE, 0.0);
  EXPECT_EQ(G().UBC_FLASH_PONDING, 36.0);
  for (int mon = 0; mon < MONTHS_PER_YEAR; mon++) {
    EXPECT_EQ(G().UBC_SW_S_CORR[mon], 1.0);
    EXPECT_EQ(G().UBC_SW_N_CORR[mon], 1.0);
  }
  // Parameters without an automatic value that nothing requires keep their marker.
  EXPECT_EQ(G().UBC_lapse_params.UBC_A0STAB, -66666.6);
  EXPECT_EQ(G().AVG_ANNUAL_RUNOFF, -66666.6);
}

// One parameter per row, resolved from the file and the [DEFAULT] row.
TEST(GlobalParamsTest, CompletionOutcomes) {
  struct Case {
    const char *key;
    bool required;
    // An empty list here or in file_values means that the row or the file says nothing about the
    // parameter, which is not the same as giving it a marker such as PARAM_AUTO.
    std::vector<std::pair<std::string, double>> template_values;
    std::vector<std::pair<std::string, double>> file_values;
    double expected;
    int warnings;
    int errors;
    const char *label;
  };
  // A usable file value comes first, then the [DEFAULT] one, then the automatic one. RAINSNOW_TEMP
  // with 1.5 in the file and 1.0 in [DEFAULT] gives 1.5. SNOW_SWI as _AUTO gives 0.05 either way,
  // with one warning if required and none if not. Without an automatic value, a required parameter
  // left out ends as -33333.3 with no message here, while one given as _AUTO records an error.
  const Case cases[] = {
      {"SNOW_SWI", true, {}, {{"SNOW_SWI", 0.1}}, 0.1, 0, 0, "required, given"},
      {"SNOW_SWI", true, {}, {{"SNOW_SWI", PARAM_AUTO}}, 0.05, 1, 0, "required, given as _AUTO"},
      {"SNOW_TEMPERATURE", true, {{"SNOW_TEMPERATURE", -2.0}}, {}, -2.0, 0, 0, "required, from [DEFAULT]"},
      {"RAINSNOW_TEMP",
       true,
       {{"RAINSNOW_TEMP", 1.0}},
       {{"RAINSNOW_TEMP", 1.5}},
       1.5,
       0,
       0,
       "file wins over [DEFAULT]"},
      {"AVG_ANNUAL_RUNOFF",
       false,
       {},
       {{"AVG_ANNUAL_RUNOFF", 400.0}},
       400.0,
       0,
       0,
       "not required, no auto, given"},
      {"AVG_ANNUAL_RUNOFF", false, {}, {}, -66666.6, 0, 0, "not required, no auto, not given"},
      {"AVG_ANNUAL_RUNOFF", true, {}, {}, -33333.3, 0, 0, "required, no auto, not given"},
      {"AIRSNOW_COEFF", true, {}, {}, -33333.3, 0, 0, "AIRSNOW_COEFF required, not given: left to the check"},
      {"AIRSNOW_COEFF",
       true,
       {},
       {{"AIRSNOW_COEFF", 0.8}},
       0.8,
       0,
       0,
       "AIRSNOW_COEFF given is used unchanged"},
      {"UBC_GW_SPLIT",
       true,
       {},
       {{"UBC_GW_SPLIT", PARAM_AUTO}},
       -11111.1,
       0,
       1,
       "no auto value, given as _AUTO"},
      // Always-running code reads the parameters with an automatic value, so
      // one that nothing requires takes the file's value, else the automatic one.
      {"SNOW_SWI", false, {}, {{"SNOW_SWI", 0.1}}, 0.1, 0, 0, "not required, given"},
      {"SNOW_TEMPERATURE", false, {}, {}, 0.0, 0, 0, "not required, not given"},
      {"SNOW_SWI", false, {}, {{"SNOW_SWI", PARAM_AUTO}}, 0.05, 0, 0, "not required, given as _AUTO"},
      {"RAINSNOW_TEMP",
       false,
       {{"RAINSNOW_TEMP", PARAM_FROM_TEMPLATE}},
       {},
       0.15,
       0,
       0,
       "[DEFAULT] given as _DEFAULT"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    // Made anew in each round, so the warning and error counts below start from zero for the case
    // at hand.
    ScopedOutputDir dir;
    std::vector<std::string> required;
    if (c.required) {
      required.push_back(c.key);
    }
    CompleteGlobalParams(required, c.template_values, c.file_values);
    EXPECT_EQ(CGlobalParams::GetParameter(c.key), c.expected);
    EXPECT_EQ(GetNumRecordedWarnings(), c.warnings);
    EXPECT_EQ(GetNumRecordedErrors(), c.errors);
  }
}

// Nothing required and nothing given: no message, and no marker where a
// parameter has an automatic value.
TEST(GlobalParamsTest, CompletionWithNothingRequired) {
  ScopedOutputDir dir;
  // Completion writes every field of the record of the run.
  for (const KeyedField &f : ScalarFields()) {
    // The record of the run may still hold good values from an earlier test, which would hide a
    // field that completion leaves alone. Overwriting it with SENTINEL first makes such a field
    // show.
    CGlobalParams::SetGlobalProperty(std::string(f.key), SENTINEL);
  }
  CGlobalParams::SetGlobalProperty(std::string("UBC_SW_S_CORR"), SENTINEL);
  CGlobalParams::SetGlobalProperty(std::string("UBC_SW_N_CORR"), SENTINEL);
  CompleteGlobalParams({}, {}, {});
  // This also confirms that the keys set above were recognised, since an unknown one would have
  // left a warning in the same file.
  EXPECT_TRUE(ErrorsFileLines(dir).empty());
  for (const KeyedField &f : ScalarFields()) {
    EXPECT_NE(CGlobalParams::GetParameter(f.key), SENTINEL) << f.key;
  }
  // Each pair holds the completed value and the automatic one expected. The numbers are those of
  // the case where the parameters are required; only the warnings are absent.
  const double automatic[][2] = {{G().SNOW_SWI, 0.05},           {G().SNOW_TEMPERATURE, 0.0},
                                 {G().SNOW_ROUGHNESS, 0.2},      {G().RAINSNOW_TEMP, 0.15},
                                 {G().RAINSNOW_DELTA, 2.0},      {G().MAX_SWE_SURFACE, 100.0},
                                 {G().ADIABATIC_LAPSE, 6.4},     {G().WET_ADIABATIC_LAPSE, 6.4},
                                 {G().PRECIP_LAPSE, 0.0},        {G().UBC_MAX_SNOW_ALBEDO, 0.95},
                                 {G().UBC_MIN_SNOW_ALBEDO, 0.3}, {G().UBC_EXPOSURE_FACT, 0.01},
                                 {G().UBC_CLOUD_PENET, 0.25},    {G().UBC_LW_FOREST_FACT, 0.76},
                                 {G().UBC_FLASH_PONDING, 36.0}};
  for (const auto &pair : automatic) {
    EXPECT_EQ(pair[0], pair[1]);
  }
  for (int mon = 0; mon < MONTHS_PER_YEAR; mon++) {
    EXPECT_EQ(G().UBC_SW_S_CORR[mon], 1.0);
    EXPECT_EQ(G().UBC_SW_N_CORR[mon], 1.0);
  }
  for (const char *key : {"UBC_A0STAB", "UBC_A0PPTP", "UBC_ALBASE", "UBC_GW_SPLIT", "AIRSNOW_COEFF",
                          "AVG_ANNUAL_SNOW", "AVG_ANNUAL_RUNOFF"}) {
    EXPECT_EQ(CGlobalParams::GetParameter(key), -66666.6) << key;
  }
}

// A refused _AUTO is recorded as an error and does not stop completion. UBC_GW_SPLIT comes first
// and is refused, and AVG_ANNUAL_RUNOFF must still receive its 350.0 from the file.
TEST(GlobalParamsTest, AutoMarkerRecordedAndCompletionGoesOn) {
  ScopedOutputDir dir;
  CompleteGlobalParams({"UBC_GW_SPLIT", "AVG_ANNUAL_RUNOFF"}, {},
                       {{"UBC_GW_SPLIT", PARAM_AUTO}, {"AVG_ANNUAL_RUNOFF", 350.0}});
  EXPECT_EQ(
      ErrorsFileLines(dir),
      std::vector<std::string>{"ERROR : SetSpecifiedValue::Cannot specify _AUTO as the default value for any "
                               "parameter that cannot be autocomputed. A required parameter UBC_GW_SPLITis "
                               "missing from the .jdp file"});
  EXPECT_EQ(G().AVG_ANNUAL_RUNOFF, 350.0);  // resolved after the refused one
}

// Keyed writes after completion act on the same record that GetParams exposes and GetParameter
// reads, so all three must agree at once, without completing again.
TEST(GlobalParamsTest, KeyedAccessOnTheRecordOfTheRun) {
  ScopedOutputDir dir;
  CompleteGlobalParams({}, {}, {});
  CGlobalParams::SetGlobalProperty(std::string("rainsnow_temp"), 1.75);
  EXPECT_EQ(G().RAINSNOW_TEMP, 1.75);
  EXPECT_EQ(CGlobalParams::GetParameter("RAINSNOW_TEMP"), 1.75);
  CGlobalParams::SetGlobalProperty(std::string("UBC_SW_S_CORR"), 0.8);
  // Index 11 is the last month, so the write reached the far end of the table and not just
  // January.
  EXPECT_EQ(G().UBC_SW_S_CORR[11], 0.8);
}

TEST(GlobalParamsTest, ParametersFileBlock) {
  ScopedOutputDir dir;
  // The row mixes the sources of a value: RAINSNOW_TEMP from the file, SNOW_TEMPERATURE from
  // [DEFAULT], RAINSNOW_DELTA automatic because nothing gives it. ADIABATIC_LAPSE has more digits
  // than the stream's default precision of six, so 6.123456789 must come out as 6.12346.
  CompleteGlobalParams(
      {"RAINSNOW_TEMP", "RAINSNOW_DELTA"}, {{"SNOW_TEMPERATURE", -1.25}},
      {{"ADIABATIC_LAPSE", 6.123456789}, {"WET_ADIABATIC_LAPSE", 5.5}, {"RAINSNOW_TEMP", 0.5}});
  std::ostringstream out;
  CGlobalParams::WriteParamsToFile(out);
  EXPECT_EQ(out.str(),
            "\n"
            "---Global Parameters---------------------\n"
            "ADIABATIC_LAPSE,WET_ADIABATIC_LAPSE,PRECIP_LAPSE,RAINSNOW_DELTA,RAINSNOW_TEMP,"
            "SNOW_SWI,SNOW_TEMPERATURE,SNOW_ROUGHNESS,\n"
            "6.12346,5.5,0,2,0.5,0.05,-1.25,0.2,\n");
}

}  // namespace
