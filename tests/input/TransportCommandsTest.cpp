// The transport commands of the main model file: constituents with their
// advection, fixed concentrations and decay; what is refused and how.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "input/MainFileReader.h"
#include "model/HRUGroup.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "support/FakeModel.h"
#include "transport/Decay.h"
#include "transport/TransportModel.h"

namespace {

// Six stores (SURFACE_WATER, ATMOSPHERE, ATMOS_PRECIP, PONDED_WATER, SOIL[0],
// SOIL[1]), one water flux, the transport model prepared.
const std::string HEAD = ":SoilModel SOIL_TWO_LAYER\n"
                         ":DefineHRUGroups Upland Valley\n"
                         ":HydrologicProcesses\n"
                         ":Flush DEFAULT PONDED_WATER SOIL[0]\n"
                         ":EndHydrologicProcesses\n";
// Water stores that HEAD yields, and so mass stores per constituent: the first constituent takes
// layers 0 to 5, the second starts at layer 6.
constexpr int COMPARTMENTS = 6;

// Reads one valid file and checks what the model then holds. Flush is process 0, the two
// :Transport lines add advections 1 and 2, and :Decay adds process 3; the :Advection block adds
// nothing to that list. The one flux of Flush gives the one advection connection.
TEST(TransportCommandsTest, ConstituentsSourcesAndDecayAreMade) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(HEAD + ":Transport Nitrate\n"
                            ":GeochemicalProcesses\n"
                            ":Advection\n"
                            ":EndGeochemicalProcesses\n"
                            ":Transport Chloride\n"
                            ":FixedConcentration nitrate SOIL[0] 2.5\n"
                            ":FixedConcentration Chloride ATMOS_PRECIP 0.75 Valley extra words\n"
                            ":Decay DECAY_ANALYTIC Nitrate unused\n"));
  EXPECT_TRUE(r.ErrorsFile().empty());
  const CTransportModel *pTM = pModel->GetTransportModel();
  ASSERT_EQ(pTM->GetNumConstituents(), 2);
  EXPECT_EQ(pTM->GetConstituent(1)->name, "Chloride");
  EXPECT_EQ(pTM->GetNumAdvConnections(), 1);
  // Chloride's first mass store follows Nitrate's six.
  EXPECT_EQ(pModel->GetStateVarLayer(pTM->GetStorIndex(1, 0)), COMPARTMENTS);

  ASSERT_EQ(pModel->GetNumProcesses(), 4);
  EXPECT_EQ(pModel->GetProcessType(1), ADVECTION);
  EXPECT_EQ(pModel->GetProcessType(2), ADVECTION);
  // Must be an ASSERT: the static_cast below is valid only for a process of type DECAY, and a
  // failed EXPECT would go on to it.
  ASSERT_EQ(pModel->GetProcessType(3), DECAY);
  const CmvDecay *pDecay = static_cast<const CmvDecay *>(pModel->GetProcess(3));
  EXPECT_EQ(pDecay->GetDecayType(), DECAY_ANALYTIC);
  EXPECT_EQ(pDecay->GetConstituentIndex(), 0);

  // Sources stand in file order. The first line writes nitrate in lower case and still finds
  // constituent 0.
  ASSERT_EQ(pTM->GetNumSources(), 2);
  const constituent_source *s0 = pTM->GetSource(0);
  EXPECT_EQ(s0->constit_index, 0);
  EXPECT_EQ(s0->i_stor, pModel->GetStateVarIndex(SOIL, 0));
  // Without a group word on the line kk stays -1; the second source names Valley and so carries
  // that group's global index. The words after the group change nothing.
  EXPECT_EQ(s0->kk, -1);
  EXPECT_EQ(s0->concentration, 2.5);
  const constituent_source *s1 = pTM->GetSource(1);
  EXPECT_EQ(s1->constit_index, 1);
  EXPECT_EQ(s1->i_stor, pModel->GetStateVarIndex(ATMOS_PRECIP));
  EXPECT_EQ(s1->kk, pModel->GetHRUGroup("Valley")->GetGlobalIndex());
  EXPECT_EQ(s1->concentration, 0.75);
}

// The conditional line follows :Transport, so it binds to the advection just added, process 1.
// Process 0, the Flush of HEAD, still applies to the lake, which shows that the condition does not
// reach back to earlier processes.
TEST(TransportCommandsTest, ConditionAfterTransportAttachesToItsAdvection) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(HEAD + ":Transport Nitrate\n:-->Conditional HRU_TYPE IS_NOT LAKE\n"));
  EXPECT_TRUE(r.ErrorsFile().empty());
  FakeHRUClasses classes(2);
  const std::unique_ptr<CHydroUnit> lake = classes.MakeHRU(*pModel, HRU_LAKE);
  EXPECT_TRUE(pModel->GetProcess(0)->ShouldApply(lake.get()));
  EXPECT_FALSE(pModel->GetProcess(1)->ShouldApply(lake.get()));
}

// How a refused line shows in the errors file: as an ERROR or a WARNING entry. Reading goes on
// after both.
enum class Reaction { RECORDED, WARNED };

// Each case puts one faulty line in a file and expects exactly one entry for it, with the rest of
// the file still read and no source, decay or further constituent added.
TEST(TransportCommandsTest, FaultyLinesAreRecordedOrWarnedAboutAndAddNothing) {
  struct Case {
    std::string before;  // lines in place of HEAD's (HEAD when empty)
    // Empty when before is itself the faulty line; HEAD then follows it, so that the model exists
    // for the checks.
    std::string line;
    Reaction reaction;
    std::string message;  // without "ERROR : " or "WARNING : " and the place
  };
  const std::string soil_first = " command must be after :SoilModel command in .jdi file.";
  const std::string none;
  // A store name the reader does not know, BOGUS, gives a warning, but a known name without a
  // store in this model, such as SNOW or SOIL[150], gives an error. !Nitrate_SRC passes both
  // checks and is refused later, because it holds no water.
  const Case cases[] = {
      // Too short to read.
      {none, ":Transport", Reaction::WARNED, ":Transport command: improper line format at line 7"},
      {none, ":FixedConcentration Nitrate SOIL[0]", Reaction::WARNED,
       ":FixedConcentration command: improper line format at line 7"},
      {none, ":MassInflux Nitrate SOIL[0]", Reaction::WARNED, ":MassInflux command: improper line format at line 7"},
      {none, ":Decay DECAY_BASIC Nitrate", Reaction::WARNED, ":Decay command: improper line format at line 7"},
      // Before the model exists.
      {":Transport Nitrate\n", "", Reaction::RECORDED, ":Transport" + soil_first},
      {":FixedConcentration Nitrate SOIL[0] 1\n", "", Reaction::RECORDED, ":FixedConcentration" + soil_first},
      {":MassInflux Nitrate SOIL[0] 1\n", "", Reaction::RECORDED, ":MassInflux" + soil_first},
      {":Decay DECAY_BASIC Nitrate x\n", "", Reaction::RECORDED, ":Decay" + soil_first},
      // Before the transport model is prepared.
      {":SoilModel SOIL_TWO_LAYER\n", ":FixedConcentration Nitrate SOIL[0] 1", Reaction::RECORDED,
       ":FixedConcentration command must be after :Transport command in .jdi file"},
      {":SoilModel SOIL_TWO_LAYER\n", ":MassInflux Nitrate SOIL[0] 1", Reaction::RECORDED,
       ":MassInflux command must be after :Transport command in .jdi file"},
      // The store.
      {none, ":FixedConcentration Nitrate BOGUS 1", Reaction::WARNED,
       ":FixedConcentration command: unrecognized storage variable name: BOGUS"},
      {none, ":MassInflux Nitrate BOGUS 1", Reaction::WARNED,
       ":MassInflux command: unrecognized storage variable name: BOGUS"},
      {none, ":FixedConcentration Nitrate SNOW 1", Reaction::RECORDED,
       ":FixedConcentration command: invalid state variable name"},
      {none, ":FixedConcentration Nitrate SOIL[150] 1", Reaction::RECORDED,
       ":FixedConcentration command: invalid state variable name"},
      {none, ":MassInflux Nitrate SNOW 1", Reaction::RECORDED, ":MassInflux command: invalid state variable name"},
      {none, ":FixedConcentration Nitrate !Nitrate_SRC 1", Reaction::RECORDED,
       "AddDirichletCompartment: !Nitrate_SRC holds no water: a fixed concentration needs one of the water stores "
       "of the model"},
      // The group, the constituent and the concentration.
      {none, ":FixedConcentration Nitrate SOIL[0] 1 Hills", Reaction::RECORDED,
       "Invalid HRU Group name supplied in :FixedConcentration command in .jdi file"},
      {none, ":MassInflux Nitrate SOIL[0] 1 Hills", Reaction::RECORDED,
       "Invalid HRU Group name supplied in :MassInflux command in .jdi file"},
      {none, ":FixedConcentration Nitrite SOIL[0] 1", Reaction::RECORDED,
       "AddDirichletCompartment: invalid constituent name"},
      {none, ":FixedConcentration Nitrate SOIL[0] high", Reaction::RECORDED,
       ":FixedConcentration command: the concentration high is not a number"},
      {none, ":FixedConcentration Nitrate SOIL[0] -2", Reaction::RECORDED,
       "AddDirichletCompartment: the concentration of SOIL[0] may not be negative (-2 mg/l given)"},
      // Decay.
      {none, ":Decay DECAY_FAST Nitrate x", Reaction::RECORDED,
       "ParseMainInputFile: Unrecognized decay process representation"},
      {none, ":Decay DECAY_BASIC Nitrite x", Reaction::RECORDED,
       "CmvDecay constructor: invalid constituent name in :Decay command"},
      {none, ":Decay DECAY_BASIC DECAY_BASIC x", Reaction::RECORDED,
       "CmvDecay constructor: invalid constituent name in :Decay command"},
      // A second constituent of one name.
      {none, ":Transport NITRATE", Reaction::RECORDED,
       "CTransportModel::AddConstituent: a constituent named NITRATE is declared already (names are compared "
       "without regard to case); each constituent writes its own output files"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    MainFileReader r;
    const std::string before = c.before.empty() ? HEAD + ":Transport Nitrate\n" : c.before;
    const bool first_line = c.line.empty();
    // The faulty line goes either first, with HEAD behind it, or after the text it needs.
    // :Duration comes last, so its value of 7 shows that the reader got past the fault.
    ASSERT_TRUE(r.Read(before + c.line + (first_line ? "" : "\n") + (first_line ? HEAD : std::string()) +
                       ":Duration 7\n"));
    EXPECT_EQ(Options.duration, 7.0);  // reading went on
    const int line = first_line ? 1 : static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 1;
    const std::string kind = c.reaction == Reaction::RECORDED ? "ERROR : " : "WARNING : ";
    EXPECT_EQ(r.ErrorsFile(), (std::vector<std::string>{kind + c.message + At(line)}));
    const CTransportModel *pTM = pModel->GetTransportModel();
    EXPECT_EQ(pTM->GetNumSources(), 0);
    EXPECT_LE(pTM->GetNumConstituents(), 1);
    for (int j = 0; j < pModel->GetNumProcesses(); j++) { EXPECT_NE(pModel->GetProcessType(j), DECAY); }
    // One advection per constituent, plus the Flush of HEAD. That makes 1 + 1 after the default
    // text and 0 + 1 when the faulty line comes first. The cases with just :SoilModel lack HEAD
    // and so have no process.
    EXPECT_EQ(pModel->GetNumProcesses(), pTM->GetNumConstituents() + (c.before == ":SoilModel SOIL_TWO_LAYER\n" ? 0 : 1));
  }
}

// These commands end the program instead of being recorded and passed over. The last two cases
// show that :Transformation stops it with or without a model.
TEST(TransportCommandsDeathTest, RefusedFeaturesStop) {
  struct Case {
    std::string text;
    const char *message;
    const char *type;
  };
  const Case cases[] = {
      {":SoilModel SOIL_TWO_LAYER\n:Transport Nitrate\n",
       ":Transport command must be after :EndHydrologicProcesses command in .jdi file", "Bad input data"},
      {HEAD + ":Transport Nitrate\n:MassInflux Nitrate SOIL[0] 1\n", ":MassInflux command", "Stub function called"},
      {HEAD + ":Transformation\n", ":Transformation input command", "Stub function called"},
      {":Transformation\n", ":Transformation input command", "Stub function called"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    MainFileReader r;
    // The exit happens in a child process, and EXPECT_EXIT matches that child's stderr, so the
    // console is sent there first. The error type is checked in this output, the message in the
    // errors file, which outlives the child on disk.
    EXPECT_EXIT((ConsoleToStderr(), r.Read(c.text)), ::testing::ExitedWithCode(1), std::string("Error Type: ") + c.type);
    // The text ends with the refused command, so its line breaks count up to that line: 2 in the
    // first case, 7 for :MassInflux.
    const int line = static_cast<int>(std::count(c.text.begin(), c.text.end(), '\n'));
    EXPECT_EQ(r.LastErrorsLine(), std::string("ERROR : ") + c.message + At(line));
  }
}

}  // namespace
