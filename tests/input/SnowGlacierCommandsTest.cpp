// The snow and glacier process commands whose words or messages differ from
// the common row: the snow balance's target, the albedo's message, glacier
// infiltration after the glacier's store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Globals.h"
#include "foundation/StateVariables.h"
#include "input/MainFileReader.h"
#include "model/HydroProcessABC.h"
#include "model/Model.h"

namespace {

const std::string SOIL_MODEL = ":SoilModel SOIL_MULTILAYER 4\n";

// Turns a store index back into its keyword, for example SOIL[2], so that connections can be
// compared by name without fixing the index at which a store was added.
std::string Name(const CModel &m, int i) {
  return CStateVariable::SVTypeToString(m.GetStateVarType(i), m.GetStateVarLayer(i));
}

TEST(SnowGlacierCommandsTest, SimpleMeltTargetOtherThanPondedWaterOrLiquidIsRecorded) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":SnowBalance SNOBAL_SIMPLE_MELT SNOW SURFACE_WATER\n"));
  EXPECT_EQ(r.ErrorsFile(),
            (std::vector<std::string>{"ERROR : CmvSnowBalance Constructor: SNOBAL_SIMPLE_MELT target "
                                      "should be either PONDED_WATER or SNOW_LIQ" +
                                      At(2)}));
  EXPECT_EQ(pModel->GetNumProcesses(), 1);  // reading goes on; the run stops after the input files
}

// Keywords are matched by exact case: "ubc" is refused here, while UBC is accepted in the table of
// variants below. The error is recorded without a stop, and neither a process nor an albedo store
// is left behind.
TEST(SnowGlacierCommandsTest, UnrecognizedAlbedoAlgorithmIsQuoted) {
  for (const char *word : {"NOT_A_VARIANT", "ubc"}) {
    SCOPED_TRACE(word);
    MainFileReader r;
    ASSERT_TRUE(r.Read(SOIL_MODEL + ":SnowAlbedoEvolve " + word + "\n"));
    EXPECT_EQ(r.ErrorsFile(),
              (std::vector<std::string>{std::string("ERROR : ParseMainInputFile: Unrecognized snow "
                                                    "albedo algorithm ") +
                                        word + At(2)}));
    EXPECT_EQ(pModel->GetNumProcesses(), 0);
    EXPECT_EQ(pModel->GetStateVarIndex(SNOW_ALBEDO), -1) << "nothing added";
  }
}

TEST(SnowGlacierCommandsTest, GlacierInfiltrationFillsTheGlaciersStoreAndTheDeepSoil) {
  MainFileReader r;
  ASSERT_TRUE(r.Read(SOIL_MODEL + ":GlacierRelease GRELEASE_LINEAR GLACIER SURFACE_WATER\n"
                                  ":GlacierInfiltration GINFIL_UBCWM PONDED_WATER GLACIER\n"
                                  ":GlacierInfiltration UBC PONDED_WATER GLACIER\n"));
  EXPECT_EQ(
      r.ErrorsFile(),
      (std::vector<std::string>{
          "ERROR : ParseMainInputFile: Unrecognized Glacier Infiltration process representation" + At(4)}));
  ASSERT_EQ(pModel->GetNumProcesses(), 2);
  const CHydroProcessABC &p = *pModel->GetProcess(1);
  EXPECT_EQ(p.GetProcessType(), GLACIER_INFIL);
  ASSERT_EQ(p.GetNumConnections(), 3);
  // Of the four soil layers the two lowest, 2 and 3, receive water besides the glacier. All three
  // connections start from ponded water.
  const char *to[] = {"GLACIER", "SOIL[2]", "SOIL[3]"};
  for (int q = 0; q < 3; q++) {
    EXPECT_EQ(Name(*pModel, p.GetFromIndices()[q]), "PONDED_WATER");
    EXPECT_EQ(Name(*pModel, p.GetToIndices()[q]), to[q]);
  }
}

// The same infiltration line as above, but with no release before it: the missing store ends the
// process instead of being recorded.
TEST(SnowGlacierCommandsDeathTest, GlacierInfiltrationBeforeTheGlaciersStoreStops) {
  MainFileReader r;
  EXPECT_STOPS_WITH(
      r.Dir(), r.Read(SOIL_MODEL + ":GlacierInfiltration GINFIL_UBCWM PONDED_WATER GLACIER\n"),
      "CmvGlacierInfil Constructor: GINFIL_UBCWM glacier infiltration requires a GLACIER state variable; "
      "list a glacier melt or release process before it" +
          At(2));
}

// A and B only fill the places of the source and target words. These variants build their process
// without recording an error about them, whereas the canopy drip row names real stores.
TEST(SnowGlacierCommandsTest, EveryVariantKeywordBuildsItsProcess) {
  struct Case {
    const char *line;
    process_type kind;
  };
  const Case cases[] = {
      {":SnowBalance SNOBAL_TWO_LAYER A B", SNOW_BALANCE},
      {":SnowBalance SNOBAL_UBCWM A B", SNOW_BALANCE},
      {":Sublimation SUBLIM_SVERDRUP A B", SUBLIMATION},
      {":Sublimation SUBLIM_CENTRAL_SIERRA A B", SUBLIMATION},
      {":Sublimation SUBLIM_PBSM A B", SUBLIMATION},
      {":Sublimation SUBLIM_WILLIAMS A B", SUBLIMATION},
      {":SnowAlbedoEvolve UBC", SNOW_ALBEDO_EVOLVE},
      {":CanopyEvaporation CANEVP_MAXIMUM A B", CANOPY_EVAPORATION},
      {":CanopyEvaporation CANEVP_ALL A B", CANOPY_EVAPORATION},
      {":CanopySnowEvap CANEVP_RUTTER A B", CANOPY_SNOW_EVAPORATION},
      {":CanopySnowEvap MAXIMUM A B", CANOPY_SNOW_EVAPORATION},
      {":CanopySnowEvap ALL A B", CANOPY_SNOW_EVAPORATION},
      {":CanopyDrip CANDRIP_RUTTER CANOPY SURFACE_WATER", CANOPY_DRIP},
      {":GlacierMelt GMELT_SIMPLE_MELT A B", GLACIER_MELT},
      {":GlacierMelt SIMPLE A B", GLACIER_MELT},
      {":GlacierMelt HBV A B", GLACIER_MELT},
      {":GlacierRelease LINEAR_STORAGE A B", GLACIER_RELEASE},
      {":GlacierRelease GRELEASE_LINEAR_ANALYTIC A B", GLACIER_RELEASE},
      {":GlacierRelease GRELEASE_HBV_EC A B", GLACIER_RELEASE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    // A new reader for each row, so the process count starts from zero and index 0 is the process
    // of this row's line.
    MainFileReader r;
    ASSERT_TRUE(r.Read(SOIL_MODEL + c.line + "\n"));
    EXPECT_TRUE(r.ErrorsFile().empty());
    ASSERT_EQ(pModel->GetNumProcesses(), 1);
    EXPECT_EQ(pModel->GetProcessType(0), c.kind);
  }
}

}  // namespace
