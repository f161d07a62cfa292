// Model structure commands: the soil model, lake store, layers, aliases,
// HRU groups and aggregated variables.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "input/MainFileReader.h"
#include "model/HRUGroup.h"
#include "model/HydroProcessABC.h"
#include "model/Model.h"

namespace {

using Stores = std::vector<std::string>;

// The model's stores, as the state-variable registry writes them.
Stores StoresOf(const CModel &m) {
  Stores names;
  // Stores are listed by index, so comparing two lists also checks the order in which the stores
  // were added.
  for (int i = 0; i < m.GetNumStateVars(); i++) {
    names.push_back(CStateVariable::SVTypeToString(m.GetStateVarType(i), m.GetStateVarLayer(i)));
  }
  return names;
}

// The stores a model holds ahead of its soil, at indices 0 to 3. The expected lists below
// therefore start their own stores at index 4.
const Stores FIRST_FOUR = {"SURFACE_WATER", "ATMOSPHERE", "ATMOS_PRECIP", "PONDED_WATER"};

// The full expected list: the first four stores followed by the given ones, in that order.
Stores With(Stores more) {
  Stores all = FIRST_FOUR;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

TEST(SoilModelTest, KeywordGivesTheModelItsSoilStores) {
  struct Case {
    const char *line;
    soil_model model;
    int layers;
    Stores stores;
  };
  // SOIL_LUMPED counts as one layer, yet its store is LUMPED_LANDFORM and not SOIL[0]. A count
  // written 3.0 is whole and accepted. SOIL_TWO_LAYER fixes its own count, so the 5 and the words
  // after it have no effect.
  const Case cases[] = {
      {":SoilModel SOIL_ONE_LAYER", SOIL_ONE_LAYER, 1, With({"SOIL[0]"})},
      {":SoilModel SOIL_TWO_LAYER", SOIL_TWO_LAYER, 2, With({"SOIL[0]", "SOIL[1]"})},
      {":SoilModel SOIL_LUMPED", SOIL_LUMPED, 1, With({"LUMPED_LANDFORM"})},
      {":SoilModel SOIL_MULTILAYER 3", SOIL_MULTILAYER, 3, With({"SOIL[0]", "SOIL[1]", "SOIL[2]"})},
      {":SoilModel SOIL_MULTILAYER 3.0", SOIL_MULTILAYER, 3, With({"SOIL[0]", "SOIL[1]", "SOIL[2]"})},
      {":SoilModel SOIL_TWO_LAYER 5 extra words", SOIL_TWO_LAYER, 2, With({"SOIL[0]", "SOIL[1]"})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    MainFileReader r;
    ASSERT_TRUE(r.Read(std::string(c.line) + "\n"));
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(Options.soil_representation, c.model);
    EXPECT_EQ(Options.num_soil_layers, c.layers);
    EXPECT_EQ(pModel->GetNumSoilLayers(), c.layers);
    EXPECT_EQ(StoresOf(*pModel), c.stores);
    // Processes reach the model through this static pointer, so it must be set to the same model
    // as the global one.
    EXPECT_EQ(CHydroProcessABC::pModel, pModel);
    EXPECT_TRUE(r.ErrorsFile().empty());
  }
}

// A layer count that is not a whole number is recorded, and the model is
// made with one layer so that reading goes on to the stop after reading.
TEST(SoilModelTest, ALayerCountThatIsNotAWholeNumberIsRecorded) {
  // A fraction, a word, and a number with text after it: "3layers" is refused as a whole and not
  // read as 3.
  for (const char *count : {"3.7", "three", "3layers"}) {
    SCOPED_TRACE(count);
    MainFileReader r;
    ASSERT_TRUE(r.Read(std::string(":SoilModel SOIL_MULTILAYER ") + count + "\n"));
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(pModel->GetNumSoilLayers(), 1);
    EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{"ERROR : :SoilModel SOIL_MULTILAYER layer count must be a "
                                                         "whole number, not " +
                                                         std::string(count) + At(1)}));
  }
}

TEST(SoilModelDeathTest, BadSoilModelsStop) {
  struct Case {
    const char *text;
    std::string message;
  };
  const Case cases[] = {
      {":SoilModel SOIL_3_LAYER\n", "ParseMainInputFile: Unrecognized Soil model" + At(1)},
      {":SoilModel soil_one_layer\n", "ParseMainInputFile: Unrecognized Soil model" + At(1)},
      {":SoilModel SOIL_MULTILAYER 0\n",
       "CModel constructor::improper number of soil layers. SoilModel not specified?" + At(1)},
      {":SoilModel SOIL_ONE_LAYER\n:SoilModel SOIL_TWO_LAYER\n",
       "CHydroProcessABC::SetModel: Cannot specify more than one model in Jendo" + At(2)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    MainFileReader r;
    EXPECT_STOPS_WITH(r.Dir(), r.Read(c.text), c.message);
  }
}

TEST(StructureCommandsTest, LakeStorageBeforeAndAfterTheModel) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(":LakeStorage SURFACE_WATER\n:SoilModel SOIL_ONE_LAYER\n:LakeStorage DEPRESSION\n"));
  EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{
                                "ERROR : :LakeStorage command must be after :SoilModel command in .jdi file." +
                                At(1)}));
  EXPECT_EQ(StoresOf(*pModel), With({"SOIL[0]", "DEPRESSION"}));
  EXPECT_EQ(pModel->GetLakeStorageIndex(), pModel->GetStateVarIndex(DEPRESSION));
}

TEST(StructureCommandsTest, LayersGroupsAndTheirCounts) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(":SoilModel SOIL_ONE_LAYER\n:MultilayerSnow 3\n:AquiferLayers 2\n:AquiferLayers 3\n"
                     ":MultilayerSnow 0\n:DefineHRUGroups Upland Valley Lake\n:DefineHRUGroup Upland\n"
                     ":StateVariables SOIL[7] ANYTHING\n"));
  EXPECT_TRUE(r.ErrorsFile().empty());
  // The first snow layer is written without an index. The second aquifer command raises the count
  // from 2 to 3 and adds only GROUNDWATER[2]; a snow count of 0 removes nothing. The
  // :StateVariables line adds no store and records no error, although its words name none of the
  // model's stores.
  EXPECT_EQ(StoresOf(*pModel), With({"SOIL[0]", "SNOW", "SNOW[1]", "SNOW[2]", "GROUNDWATER[0]", "GROUNDWATER[1]",
                                     "GROUNDWATER[2]"}));
  EXPECT_EQ(pModel->GetNumAquiferLayers(), 3);
  // Defining Upland a second time makes a fourth group of the same name with index 3; names are
  // not merged.
  const std::vector<std::pair<std::string, int>> groups = {{"Upland", 0}, {"Valley", 1}, {"Lake", 2}, {"Upland", 3}};
  ASSERT_EQ(pModel->GetNumHRUGroups(), 4);
  for (int kk = 0; kk < 4; kk++) {
    EXPECT_EQ(pModel->GetHRUGroup(kk)->GetName(), groups[kk].first);
    EXPECT_EQ(pModel->GetHRUGroup(kk)->GetGlobalIndex(), groups[kk].second);
  }
}

// Zero layers are accepted in the test above; a count below zero ends the process.
TEST(StructureCommandsDeathTest, NegativeSnowLayersStop) {
  MainFileReader r;
  EXPECT_STOPS_WITH(r.Dir(), r.Read(":SoilModel SOIL_ONE_LAYER\n:MultilayerSnow -1\n"),
                    "CModel::SetNumSnowLayers: cannot set negative number of snow layers" + At(2));
}

TEST(StructureCommandsTest, AggregatedVariableFlagsTheNamedGroupsOnly) {
  struct Case {
    const char *line;
    std::vector<bool> flagged;  // groups ALL, Upland, Valley
  };
  // Without a group name the group called ALL is flagged. One name flags that group alone, and two
  // names are handled like none, so ALL is flagged again. An unknown name flags nothing and
  // records no error.
  const Case cases[] = {
      {":AggregatedVariable SNOW", {true, false, false}},
      {":AggregatedVariable SNOW Upland", {false, true, false}},
      {":AggregatedVariable SNOW Upland Valley", {true, false, false}},
      {":AggregatedVariable SNOW Nowhere", {false, false, false}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    MainFileReader r;
    // One snow layer is asked for because the command needs SNOW to be a store of the model;
    // without it the reading stops, as the next test shows.
    ASSERT_TRUE(r.Read(std::string(":SoilModel SOIL_ONE_LAYER\n:MultilayerSnow 1\n:DefineHRUGroups ALL Upland "
                                   "Valley\n") +
                       c.line + "\n"));
    const int iSnow = pModel->GetStateVarIndex(SNOW);
    for (int kk = 0; kk < 3; kk++) { EXPECT_EQ(pModel->GetHRUGroup(kk)->IsAggregatorGroup(iSnow), c.flagged[kk]); }
    EXPECT_TRUE(r.ErrorsFile().empty());
  }
}

TEST(StructureCommandsDeathTest, AggregatedVariableNeedsAKnownStoreOfTheModel) {
  struct Case {
    const char *line;
    const char *message;
  };
  // SNOW is a known keyword, but this model has no such store, so the model itself refuses it.
  // SNOWW and LAKE are not keywords and already fail when the word is turned into a type.
  const Case cases[] = {
      {":AggregatedVariable SNOW", "CModel::SetAggregatedVariable: non-existent state variable"},
      {":AggregatedVariable SNOWW", "StringToSVtype: Unrecognized State Variable (2)"},
      {":LakeStorage LAKE", "StringToSVtype: Unrecognized State Variable (2)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    MainFileReader r;
    EXPECT_STOPS_WITH(r.Dir(), r.Read(std::string(":SoilModel SOIL_ONE_LAYER\n") + c.line + "\n"),
                      c.message + At(2));
  }
}

// The alias is given before there is a model, so its target is not checked against one. The word
// is resolved when the :Flush line uses it.
TEST(StructureCommandsTest, AliasStandsForItsStoreFromItsLineOn) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(":Alias TOPSOIL SOIL[0]\n:SoilModel SOIL_TWO_LAYER\n:Flush DEFAULT TOPSOIL SOIL[1]\n"));
  ASSERT_EQ(pModel->GetNumProcesses(), 1);
  EXPECT_EQ(pModel->GetProcess(0)->GetFromIndices()[0], pModel->GetStateVarIndex(SOIL, 0));
  EXPECT_EQ(pModel->GetProcess(0)->GetToIndices()[0], pModel->GetStateVarIndex(SOIL, 1));
}

// Each short line follows a valid :SoilModel. The short :SoilModel lines only warn too: they are
// turned away before a second model could be made, which would stop the reading.
TEST(StructureCommandsTest, ShortLinesWarnAndChangeNothing) {
  struct Case {
    const char *line;
    const char *name;
  };
  const Case cases[] = {
      {":SoilModel", ":SoilModel"},           {":SoilModel SOIL_MULTILAYER", ":SoilModel"},
      {":LakeStorage", ":LakeStorage"},       {":AquiferLayers", ":AquiferLayers"},
      {":MultilayerSnow", ":MultilayerSnow"}, {":DefineHRUGroup", ":DefineHRUGroup"},
      {":DefineHRUGroups", ":DefineHRUGroups"}, {":Alias TOPSOIL", ":Alias"},
      {":AggregatedVariable", ":AggregatedVariable"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    MainFileReader r;
    ASSERT_TRUE(r.Read(std::string(":SoilModel SOIL_TWO_LAYER\n") + c.line + "\n"));
    // The line number appears twice: once in the warning's own text and once in the place appended
    // to it.
    EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{std::string("WARNING : ") + c.name +
                                                         " command: improper line format at line 2" + At(2)}));
    EXPECT_EQ(StoresOf(*pModel), With({"SOIL[0]", "SOIL[1]"}));
    EXPECT_EQ(pModel->GetNumHRUGroups(), 0);
  }
}

}  // namespace
