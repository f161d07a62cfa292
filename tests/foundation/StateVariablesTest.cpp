/*
 * Checks how CStateVariable turns a type and layer into text and reads text back, including layers
 * in brackets, constituent forms and aliases. Constituent names and layers are resolved through
 * the transport model, so the fixture builds a small model with two constituents. The alias list
 * is static state shared by all tests, which is why the fixture calls Initialize both before and
 * after each one. Tables of rows drive the checks, with ExpectReads as the common reader for text
 * that may be unrecognised. The death tests cover names and types that stop the program, and
 * StrArrayAppend is tested by itself at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "model/Model.h"
#include "support/TestEnvironment.h"
#include "transport/TransportModel.h"

namespace {
// It is also the value layer starts from before a read. No row expects INT_MIN as a result, so a
// recognised name that leaves layer unset fails the comparison.
constexpr int ANY_LAYER = INT_MIN;  // the layer of an unrecognised name is not checked

// Two constituents over the six water compartments of a two-layer model
// (SURFACE_WATER, ATMOSPHERE, ATMOS_PRECIP, PONDED_WATER, SOIL[0], SOIL[1]):
// constituent layers 0-5 are NITRATE, 6-11 Phosphate (declared in mixed case
// to test look-ups by name).
class StateVariableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CStateVariable::Initialize();
    _options.silent_mode = true;
    _model = std::make_unique<CModel>(SOIL_MULTILAYER, 2, _options);
    CTransportModel *transport = _model->GetTransportModel();
    transport->Prepare(_options);
    // The order of the two calls fixes the numbering: NITRATE becomes constituent 0 and Phosphate
    // 1. A constituent layer is then 6 times the constituent plus the compartment, so Phosphate in
    // SOIL[0] is 6 + 4 = 10. The expected layers in the tables below rest on this.
    transport->AddConstituent("NITRATE", false);
    transport->AddConstituent("Phosphate", false);
  }
  // No model may outlive its test: StateVariableNoTransportTest asserts that
  // CTransportModel::pTransModel is null. Clearing the aliases keeps one test's names from being
  // recognised in the next.
  void TearDown() override {
    _model.reset();
    CStateVariable::Initialize();
  }

  optStruct _options;
  std::unique_ptr<CModel> _model;
};

// The same setup under a second name: GoogleTest runs suites whose names end in DeathTest before
// the others.
class StateVariableDeathTest : public StateVariableTest {};

struct TypeRow {
  sv_type type;
  const char *written;    // SVTypeToString at layer 0
  // -1 means that the text carries no layer. SNOW at layer 0 is written without a bracket and so
  // comes back as -1, while !NITRATE_SRC has no bracket either but gets 0, the constituent's
  // index, from its name.
  int read_layer;         // layer when the written form is read back
  const char *long_name;  // GetStateVarLongName at layer 0
  const char *units;
  // The units do not decide this flag: TRUNK, NEW_SNOW and CONV_STOR are in mm and yet are no
  // water stores. Likewise COLD_CONTENT, in C, is an energy store, but MELTING_LOSS, in MJ/m2, is
  // not. No row sets both flags.
  bool water;
  bool energy;
  // Other spellings that must read as the same type and layer, though SVTypeToString writes only
  // the main one.
  std::vector<std::string> also_read;
};

// Every type, transcribed independently of the registry's own table.
// clang-format off
const std::vector<TypeRow> ALL_TYPES = {
    {SURFACE_WATER, "SURFACE_WATER", -1, "Surface Water", "mm", true, false, {"SURFACEWATER"}},
    {ATMOSPHERE, "ATMOSPHERE", -1, "Cum. Losses to Atmosphere", "mm", true, false, {}},
    {ATMOS_PRECIP, "ATMOS_PRECIP", -1, "Cum. Precipitation", "mm", true, false, {}},
    {PONDED_WATER, "PONDED_WATER", -1, "Ponded Water", "mm", true, false, {}},
    {SOIL, "SOIL[0]", 0, "Soil Water[0]", "mm", true, false, {}},
    {CANOPY, "CANOPY", -1, "Canopy", "mm", true, false, {}},
    {CANOPY_SNOW, "CANOPY_SNOW", -1, "Canopy Snow", "mm", true, false, {"CANOPYSNOW"}},
    {TRUNK, "TRUNK", -1, "Trunks of trees", "mm", false, false, {}},
    {ROOT, "ROOT", -1, "Root Storage", "mm", true, false, {}},
    {GROUNDWATER, "GROUNDWATER[0]", 0, "Deep Groundwater[0]", "mm", true, false, {"GROUND_WATER[0]", "AQUIFER[0]"}},
    {DEPRESSION, "DEPRESSION", -1, "Depression", "mm", true, false, {}},
    {SNOW, "SNOW", -1, "Snow[0]", "mm", true, false, {}},
    {NEW_SNOW, "NEW_SNOW", -1, "Snowfall", "mm", false, false, {}},
    {SNOW_LIQ, "SNOW_LIQ", -1, "Snow Melt (Liquid)", "mm", true, false, {"SNOWLIQ"}},
    {WETLAND, "WETLAND", -1, "Wetlands", "mm", true, false, {}},
    {LUMPED_LANDFORM, "LUMPED_LANDFORM", -1, "Lumped Landform", "mm", true, false, {"LUMPEDLANDFORM"}},
    {GLACIER, "GLACIER", -1, "Glacier Liquid Storage", "mm", true, false, {}},
    {GLACIER_ICE, "GLACIER_ICE", -1, "Glacier Ice", "mm", true, false, {}},
    {CONVOLUTION, "CONVOLUTION[0]", 0, "Convolution Storage[0]", "mm", true, false, {}},
    {CONV_STOR, "CONV_STOR[0]", 0, "Convolution Substorage[0]", "mm", false, false, {}},
    {CUM_INFIL, "CUM_INFIL", -1, "Cumulative infiltration", "mm", false, false, {}},
    {GA_MOISTURE_INIT, "GA_MOISTURE_INIT", -1, "Green Ampt initial soil Water", "mm", false, false, {}},
    {CUM_SNOWMELT, "CUM_SNOWMELT", -1, "Cumulative Snowmelt", "mm", false, false, {}},
    {FREEZING_LOSS, "FREEZING_LOSS", -1, "Energy lost during freezing", "MJ/m2", false, false, {}},
    {MELTING_LOSS, "MELTING_LOSS", -1, "Energy consumed during melting", "MJ/m2", false, false, {}},
    {ENERGY_LOSSES, "ENERGY_LOSSES", -1, "Energy Losses", "MJ/m2", false, true, {}},
    {SURFACE_WATER_TEMP, "SURFACE_WATER_TEMP", -1, "Surface Water Temperature", "C", false, false, {}},
    {SNOW_TEMP, "SNOW_TEMP", -1, "Temperature of snow", "C", false, false, {}},
    {COLD_CONTENT, "COLD_CONTENT", -1, "Cold Content", "C", false, true, {}},
    {SOIL_TEMP, "SOIL_TEMP[0]", 0, "Temperature of soil[0]", "C", false, false, {}},
    {CANOPY_TEMP, "CANOPY_TEMP", -1, "Temperature of canopy", "C", false, false, {}},
    {SNOW_DEPTH, "SNOW_DEPTH", -1, "Snow depth", "mm", false, false, {}},
    {PERMAFROST_DEPTH, "PERMAFROST_DEPTH", -1, "Permafrost depth", "mm", false, false, {}},
    {SNOW_DEPTH_STDDEV, "SNOW_DEPTH_STDDEV", -1, "Snow depth sigma", "log(mm)", false, false, {}},
    {SNOW_COVER, "SNOW_COVER", -1, "Fractional Snow Cover", "0-1", false, false, {}},
    {GLACIER_CC, "GLACIER_CC", -1, "Glacier Cold Content", "mm", false, false, {"GLACIER_COLD_CONTENT"}},
    {SNOW_DEFICIT, "SNOW_DEFICIT", -1, "Snow Deficit", "mm", false, false, {}},
    {SNOW_ALBEDO, "SNOW_ALBEDO", -1, "Snow Albedo", "none", false, false, {}},
    {CROP_HEAT_UNITS, "CROP_HEAT_UNITS", -1, "Crop Heat Units", "none", false, false, {}},
    {CONSTITUENT, "!NITRATE[0]", 0, "NITRATE in Surface Water", "kg/m2", false, false, {"CONSTITUENT[0]"}},
    {CONSTITUENT_SRC, "!NITRATE_SRC", 0, "Source of NITRATE", "kg/m2", false, false, {"CONSTITUENT_SRC[0]"}},
    {CONSTITUENT_SW, "!NITRATE_SW", 0, "SW Sink of NITRATE", "kg/m2", false, false, {"CONSTITUENT_SW[0]"}},
    {CONSTITUENT_SINK, "!NITRATE_SINK", 0, "Decay Sink of NITRATE", "kg/m2", false, false, {"CONSTITUENT_SINK[0]"}},
};
// clang-format on

TEST_F(StateVariableTest, EveryTypeWritesItsNamesAndReadsThemBack) {
  // A new type without a row here fails at once. Together with the index check in the loop, this
  // proves that the table covers each value from 0 to NUM_SV_TYPES - 1.
  ASSERT_EQ(ALL_TYPES.size(), static_cast<size_t>(NUM_SV_TYPES));
  for (size_t i = 0; i < ALL_TYPES.size(); i++) {
    const TypeRow &row = ALL_TYPES[i];
    SCOPED_TRACE(row.written);
    ASSERT_EQ(static_cast<int>(row.type), static_cast<int>(i));  // each type once, in order

    EXPECT_EQ(CStateVariable::SVTypeToString(row.type, 0), row.written);
    EXPECT_EQ(CStateVariable::GetStateVarLongName(row.type, 0), row.long_name);
    EXPECT_EQ(CStateVariable::GetStateVarUnits(row.type), row.units);
    EXPECT_EQ(CStateVariable::IsWaterStorage(row.type), row.water);
    EXPECT_EQ(CStateVariable::IsEnergyStorage(row.type), row.energy);

    int layer = ANY_LAYER;
    // Strict reading is used because each of these names must be known; an unrecognised one would
    // stop the program.
    EXPECT_EQ(CStateVariable::StringToSVType(row.written, layer, true), row.type);
    EXPECT_EQ(layer, row.read_layer);
    for (const std::string &name : row.also_read) {
      SCOPED_TRACE(name);
      EXPECT_EQ(CStateVariable::StringToSVType(name, layer, true), row.type);
      EXPECT_EQ(layer, row.read_layer);
    }
  }
}

// A type without layers drops the number it is given: SURFACE_WATER at 2 is written plain and read
// as -1. For a constituent the layer selects both name and compartment: 5 is NITRATE in SOIL[1],
// while 10 is 6 + 4, Phosphate in SOIL[0]. For sources and sinks the layer is the constituent's
// own index, so 1 is Phosphate.
TEST_F(StateVariableTest, LayeredNamesRoundTripTheirLayer) {
  struct Row {
    sv_type type;
    int layer;
    const char *written;
    const char *long_name;
    int read_layer;
  };
  const std::vector<Row> rows = {
      {SOIL, 2, "SOIL[2]", "Soil Water[2]", 2},
      {GROUNDWATER, 2, "GROUNDWATER[2]", "Deep Groundwater[2]", 2},
      {SNOW, 2, "SNOW[2]", "Snow[2]", 2},
      {SNOW, -1, "SNOW", "Snow", -1},
      {CONVOLUTION, 2, "CONVOLUTION[2]", "Convolution Storage[2]", 2},
      {CONV_STOR, 2, "CONV_STOR[2]", "Convolution Substorage[2]", 2},
      {SOIL_TEMP, 2, "SOIL_TEMP[2]", "Temperature of soil[2]", 2},
      {SURFACE_WATER, 2, "SURFACE_WATER", "Surface Water", -1},
      {CONSTITUENT, 2, "!NITRATE[2]", "NITRATE in Cum. Precipitation", 2},
      {CONSTITUENT, 5, "!NITRATE[5]", "NITRATE in Soil Water[1]", 5},
      {CONSTITUENT, 10, "!Phosphate[10]", "Phosphate in Soil Water[0]", 10},
      // The second constituent's source and sinks come back by its name.
      {CONSTITUENT_SRC, 1, "!Phosphate_SRC", "Source of Phosphate", 1},
      {CONSTITUENT_SW, 1, "!Phosphate_SW", "SW Sink of Phosphate", 1},
      {CONSTITUENT_SINK, 1, "!Phosphate_SINK", "Decay Sink of Phosphate", 1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.written);
    EXPECT_EQ(CStateVariable::SVTypeToString(row.type, row.layer), row.written);
    EXPECT_EQ(CStateVariable::GetStateVarLongName(row.type, row.layer), row.long_name);
    int layer = ANY_LAYER;
    EXPECT_EQ(CStateVariable::StringToSVType(row.written, layer, true), row.type);
    EXPECT_EQ(layer, row.read_layer);
  }
}

struct ReadRow {
  const char *text;
  sv_type type;
  int layer;  // ANY_LAYER for an unrecognised name
};

// Reads without the strict flag, so that an unrecognised name gives UNRECOGNIZED_SVTYPE to compare
// instead of stopping the program. It uses no fixture member and therefore also serves the test
// that has no model.
void ExpectReads(const std::vector<ReadRow> &rows) {
  for (const ReadRow &row : rows) {
    SCOPED_TRACE(row.text);
    int layer = ANY_LAYER;
    EXPECT_EQ(CStateVariable::StringToSVType(row.text, layer, false), row.type);
    // For an unrecognised name only the type is promised, so callers must check it before using
    // layer.
    if (row.layer != ANY_LAYER) {
      EXPECT_EQ(layer, row.layer);
    }
  }
}

// Names are read in any case. A missing bracket gives layer -1 but an empty one gives 0, and text
// after the closing bracket is ignored, so SOIL[1]X is layer 1. Unpaired or reversed brackets make
// the whole name unrecognised.
TEST_F(StateVariableTest, ReadsLayersFromBrackets) {
  ExpectReads({
      {"soil[2]", SOIL, 2},
      {"SOIL", SOIL, -1},
      {"SOIL[]", SOIL, 0},
      {"SOIL[1]X", SOIL, 1},
      {"GROUND_WATER[1]", GROUNDWATER, 1},
      {"aquifer[1]", GROUNDWATER, 1},
      {"SOIL[2", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"SO]IL[1]", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"SOIL]1[", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"]", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"SOILS", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      // A layer that is not digits would read as a layer nobody wrote.
      {"SOIL[x]", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"SOIL[1.5]", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"SOIL[ 1]", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"SOIL[-]", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"SOIL[+1]", SOIL, 1},
  });
}

// In the form !name|store the store is turned into a compartment and combined with the
// constituent: !phosphate|ATMOS_PRECIP is 6 + 2 = 8. Both parts must exist, and the leading ! is
// required. The plain form is looser: it takes the layer from the bracket alone and does not look
// the name up, so !A is a CONSTITUENT with layer -1. For _SRC, _SW and _SINK a known name gives
// the layer.
TEST_F(StateVariableTest, ReadsConstituentForms) {
  ExpectReads({
      {"!NITRATE[3]", CONSTITUENT, 3},
      {"!A", CONSTITUENT, -1},
      {"!nitrate_src", CONSTITUENT_SRC, 0},
      {"!PHOSPHATE_SRC", CONSTITUENT_SRC, 1},
      {"!phosphate_sw", CONSTITUENT_SW, 1},
      {"!PHOSPHATE_SRC[0]", CONSTITUENT_SRC, 1},  // the name outranks the bracket
      {"!X_SW[1]", CONSTITUENT_SW, 1},            // no such constituent: the bracket gives the layer
      {"!X_SRC[0]", CONSTITUENT_SRC, 0},
      {"!X_SW", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"!X_SRC", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"!_SW", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"CONSTITUENT_SRC[1]", CONSTITUENT_SRC, 1},
      {"!NITRATE|SOIL[1]", CONSTITUENT, 5},
      {"!phosphate|soil[0]", CONSTITUENT, 10},
      {"!phosphate|ATMOS_PRECIP", CONSTITUENT, 8},
      {"!phosphate_sink", CONSTITUENT_SINK, 1},
      {"!X_SINK", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"!NITRATE|SURFACE_WATER", CONSTITUENT, 0},
      {"!UNKNOWN|SOIL[1]", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"!NITRATE|SOIL[7]", UNRECOGNIZED_SVTYPE, ANY_LAYER},  // no such compartment
      {"NITRATE|SOIL[1]", UNRECOGNIZED_SVTYPE, ANY_LAYER},
  });
}

// A plain TEST, so no model is built. The assertion guards the premise: with a transport model
// left over, the first and last names could be resolved. A source name with a bracket still works,
// because the layer then needs no look-up.
TEST(StateVariableNoTransportTest, SourceNamesNeedATransportModelOrABracket) {
  ASSERT_EQ(CTransportModel::pTransModel, nullptr);
  ExpectReads({
      {"!NITRATE_SRC", UNRECOGNIZED_SVTYPE, ANY_LAYER},
      {"!NITRATE_SRC[1]", CONSTITUENT_SRC, 1},
      {"!NITRATE|SOIL[1]", UNRECOGNIZED_SVTYPE, ANY_LAYER},
  });
}

// Alias names match in any case, but the reference is returned exactly as it was given. Since type
// names are compared in upper case, the lower-case soil[1] is found through Subsoil and then not
// recognised, whereas SOIL[0] works. The whole text is compared, so an alias cannot be combined
// with a bracket of its own.
TEST_F(StateVariableTest, AliasStandsForItsReferenceAsWritten) {
  CStateVariable::AddAlias("TOPSOIL", "SOIL[0]");
  CStateVariable::AddAlias("Subsoil", "soil[1]");
  CStateVariable::AddAlias("N_SOURCE", "!NITRATE_SRC");
  ExpectReads({
      {"topsoil", SOIL, 0},
      {"TOPSOIL[1]", UNRECOGNIZED_SVTYPE, ANY_LAYER},  // the bracket is part of the compared text
      {"SUBSOIL", UNRECOGNIZED_SVTYPE, ANY_LAYER},     // reference not upper-cased again
      {"n_source", CONSTITUENT_SRC, 0},
  });
  EXPECT_EQ(CStateVariable::CheckAliasList("subsoil"), "soil[1]");
  // Text that matches no alias comes back unchanged, with its case kept.
  EXPECT_EQ(CStateVariable::CheckAliasList("Soil[3]"), "Soil[3]");
}

// Upper and UPPER are the same alias, since case is ignored. The later call does not replace the
// earlier reference, so the result is SOIL[1] and not GROUNDWATER[0].
TEST_F(StateVariableTest, FirstAliasOfANameWins) {
  CStateVariable::AddAlias("Upper", "SOIL[1]");
  CStateVariable::AddAlias("UPPER", "GROUNDWATER[0]");
  ExpectReads({{"upper", SOIL, 1}});
}

// The list can be filled again after Initialize, and Destroy empties it just the same. TearDown
// then calls Initialize on a list that was already destroyed, so that order has to work too.
TEST_F(StateVariableTest, InitializeAndDestroyEmptyTheAliasList) {
  CStateVariable::AddAlias("TOPSOIL", "SOIL[0]");
  CStateVariable::Initialize();
  ExpectReads({{"TOPSOIL", UNRECOGNIZED_SVTYPE, ANY_LAYER}});

  CStateVariable::AddAlias("TOPSOIL", "SOIL[0]");
  CStateVariable::Destroy();
  ExpectReads({{"TOPSOIL", UNRECOGNIZED_SVTYPE, ANY_LAYER}});
}

TEST_F(StateVariableTest, OutOfRangeTypesAreNoStores) {
  // The 43 types have the values 0 to 42, so 43 is the first beyond them. These literals, used
  // again in the death test below, must move up when a type is added, or 43 would become a valid
  // value.
  for (int t : {-1, 43, 44, 1000}) {
    SCOPED_TRACE(t);
    EXPECT_FALSE(CStateVariable::IsWaterStorage(static_cast<sv_type>(t)));
    EXPECT_FALSE(CStateVariable::IsEnergyStorage(static_cast<sv_type>(t)));
  }
}

// Sends standard output to a file (inside the dying child), then runs the statement.
void RunWithStdoutTo(const std::string &path, const std::function<void()> &statement) {
  // Pending text goes to the old target first. Left in the buffer, it could end up ahead of the
  // keyword, and the tests compare the first line of the file.
  std::cout.flush();
  // If the file cannot be opened the statement is not run, so there is no stop and the caller's
  // check fails instead of passing without the printed text.
  if (std::freopen(path.c_str(), "w", stdout) == nullptr) {
    return;
  }
  statement();
}

// What is printed is the upper-cased text, so soil[2 appears as SOIL[2. A well-formed bracket has
// been split off by then: BOGUS[1] leaves BOGUS, while a malformed one is still part of the name.
// In the last row the constituent is known and strict is false, yet the store after the bar stops
// the program.
TEST_F(StateVariableDeathTest, UnrecognisedStrictNameStopsAfterPrintingItsKeyword) {
  struct Row {
    const char *text;
    bool strict;
    const char *printed;
  };
  const std::vector<Row> rows = {
      {"soil[2", true, "SOIL[2"},
      {"SO]IL[1]", true, "SO]IL[1]"},
      {"!X_SW", true, "!X_SW"},
      {"!NITRATE|BOGUS[1]", false, "BOGUS"},  // the store part is always read strictly
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    ScopedOutputDir dir;
    // The statement runs in a child process, so its output cannot be captured in a variable here;
    // the file is what carries it back.
    const std::string out = dir.Path() + "stdout.txt";
    int layer;
    EXPECT_STOPS_WITH(
        dir, RunWithStdoutTo(out, [&] { CStateVariable::StringToSVType(row.text, layer, row.strict); }),
        "StringToSVtype: Unrecognized State Variable (2)");
    const std::vector<std::string> lines = ReadLines(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), row.printed);
  }
}

// The same values for which the storage tests simply give false stop all three functions that
// return text. SVTypeToString also prints the number first, and the check on the first line of
// output covers that function alone.
TEST_F(StateVariableDeathTest, UnknownTypeStopsEveryWriter) {
  for (int t : {-1, 43, 44, 1000}) {
    SCOPED_TRACE(t);
    const sv_type typ = static_cast<sv_type>(t);
    ScopedOutputDir dir;
    const std::string out = dir.Path() + "stdout.txt";
    EXPECT_STOPS_WITH(dir, RunWithStdoutTo(out, [&] { CStateVariable::SVTypeToString(typ, 0); }),
                      "CStateVariable::SVTypeToString: Unknown State Variable Type");
    const std::vector<std::string> lines = ReadLines(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), std::to_string(t));
    EXPECT_STOPS_WITH(dir, CStateVariable::GetStateVarLongName(typ, 0),
                      "CStateVariable::GetStateVarLongName: Unknown State Variable Type");
    EXPECT_STOPS_WITH(dir, CStateVariable::GetStateVarUnits(typ),
                      "CStateVariable::GetStateVarUnits: Unknown State Variable Type");
  }
}

// Two constituents over six compartments give the layers 0 to 11, so -1 and 12 lie just outside at
// either end. The type itself is valid here, so the stop comes from the transport model's mapping
// and carries its message.
TEST_F(StateVariableDeathTest, UnmappableConstituentLayerStops) {
  for (int layer : {-1, 12}) {
    SCOPED_TRACE(layer);
    ScopedOutputDir dir;
    EXPECT_STOPS_WITH(dir, CStateVariable::SVTypeToString(CONSTITUENT, layer),
                      "CTransportModel::LayerIndToConstitData: invalid layer index");
    EXPECT_STOPS_WITH(dir, CStateVariable::GetStateVarLongName(CONSTITUENT, layer),
                      "CTransportModel::LayerIndToConstitData: invalid layer index");
  }
}

// A null pointer with a count of 0 is the valid empty start. A successful call updates both the
// pointer and the count in the caller, so an earlier copy of the pointer must not be used
// afterwards. The caller owns the array and frees it with delete[].
TEST(StrArrayAppendTest, GrowsByOneKeepingOrder) {
  std::string *names = nullptr;
  int count = 0;
  for (const char *name : {"TOPSOIL", "SUBSOIL", "DEEP"}) {
    ASSERT_TRUE(StrArrayAppend(names, name, count));
  }
  ASSERT_EQ(count, 3);
  EXPECT_EQ(names[0], "TOPSOIL");
  EXPECT_EQ(names[1], "SUBSOIL");
  EXPECT_EQ(names[2], "DEEP");
  delete[] names;
}

// A null array that claims 2 entries contradicts itself and is refused, as is a negative count for
// a real array. Refusal gives false and leaves pointer, count and contents as they were.
TEST(StrArrayAppendTest, RefusesAMissingArrayOrANegativeCount) {
  std::string *names = nullptr;
  int count = 2;
  EXPECT_FALSE(StrArrayAppend(names, "X", count));
  EXPECT_EQ(names, nullptr);
  EXPECT_EQ(count, 2);

  count = 0;
  ASSERT_TRUE(StrArrayAppend(names, "A", count));
  // Kept to show that the refused call did not put a new array in place of the old one.
  std::string *const kept = names;
  count = -1;
  EXPECT_FALSE(StrArrayAppend(names, "X", count));
  EXPECT_EQ(names, kept);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(names[0], "A");
  delete[] names;
}
}  // namespace
