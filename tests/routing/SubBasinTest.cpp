/*
 * Checks CSubBasin mostly outside Initialize: what its constructor and setters accept, warn about
 * or stop on, which objects it takes over, its area-weighted averages and the text it writes to a
 * state file. SetUp switches in-reach routing off, so a basin can do without a channel; the
 * state-file test switches plug flow on for itself. Warnings are compared as the last line of the
 * errors file, so a check has to follow directly on the call that causes the warning.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "routing/Reservoir.h"
#include "routing/RoutingFixtures.h"
#include "support/TestEnvironment.h"

namespace {

class SubBasinTest : public ::testing::Test {
 protected:
  void SetUp() override { RoutingOptions(ROUTE_NONE); }
  ScopedOutputDir dir;
};

TEST_F(SubBasinTest, ConstructorKeepsItsArgumentsAndStopsOnBadOnes) {
  FakeModel model;
  const CSubBasin outlet(5, "Outlet", &model, -7, nullptr, PARAM_AUTO, PARAM_AUTO, false);
  EXPECT_EQ(outlet.GetID(), 5);
  EXPECT_EQ(outlet.GetName(), "Outlet");
  EXPECT_EQ(outlet.GetDownstreamID(), -1) << "any negative ID marks an outlet";
  EXPECT_FALSE(outlet.IsGauged());
  EXPECT_EQ(outlet.GetNumSegments(), 1);
  EXPECT_EQ(outlet.GetReservoir(), nullptr);
  EXPECT_EQ(outlet.GetIntegratedSpecInflow(0.0, 1.0), 0.0);
  EXPECT_EQ(outlet.GetSpecifiedInflow(3.0), 0.0);

  EXPECT_STOPS_WITH(dir, CSubBasin(1, "x", nullptr, -1, nullptr, 1.0, 1.0, true),
                    "CSubBasin:Constructor: NULL model");
  // Zero and negative flows stop, while the PARAM_AUTO passed for the outlet above is let through.
  for (double Qref : {0.0, -2.0}) {
    SCOPED_TRACE(Qref);
    EXPECT_STOPS_WITH(dir, CSubBasin(1, "x", &model, -1, nullptr, 1.0, Qref, true),
                      "CSubBasin::Constructor: Reference flow must be non-zero and positive (or _AUTO)");
  }
}

TEST_F(SubBasinTest, BasinPropertiesByNameInAnyCase) {
  LoneBasin lone(nullptr, 1000.0, 5.0);
  CSubBasin &b = *lone.basin;
  struct Case {
    const char *key;
    double value;
    std::function<double()> read;
  };
  const Case cases[] = {
      {"time_conc", 2.5, [&] { return b.GetTimeConcentration(); }},
      {"Time_To_Peak", 0.5, [&] { return b.GetTimeToPeak(); }},
      {"TIME_LAG", 0.25, [&] { return b.GetTimeLag(); }},
      {"RES_CONSTANT", 0.8, [&] { return b.GetReservoirConstant(); }},
      {"NUM_RESERVOIRS", 2.7, [&] { return static_cast<double>(b.GetNumReservoirs()); }},
      {"Q_REFERENCE", 12.0, [&] { return b.GetReferenceFlow(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(b.SetBasinProperties(c.key, c.value));
    // The count is cut to a whole number, not rounded: 2.7 is stored as 2.
    EXPECT_DOUBLE_EQ(c.read(), std::string(c.key) == "NUM_RESERVOIRS" ? 2.0 : c.value);
  }
  // An unknown key gives false, and the reference flow set in the loop stays at 12.
  EXPECT_FALSE(b.SetBasinProperties("MANNINGS_N", 3.0));
  EXPECT_DOUBLE_EQ(b.GetReferenceFlow(), 12.0);
}

TEST_F(SubBasinTest, OwnsOneReservoirAndOneInflowHydrograph) {
  LoneBasin lone(nullptr, 1000.0, PARAM_AUTO);
  CSubBasin &b = *lone.basin;
  // Without a reservoir these three calls warn and go on, unlike a second reservoir further down,
  // which stops the run.
  b.AddReservoirExtract(new CTimeSeries("EXTRACTION", "1", 1.0));
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()), "WARNING : Reservoir extraction history specified for basin without reservoir");
  b.SetReservoirFlow(3.0);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "WARNING : CSubBasin::SetReservoirFlow: trying to set flow for non-existent reservoir.");
  b.SetReservoirStage(3.0);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "WARNING : CSubBasin::SetReservoirStage: trying to set flow for non-existent reservoir.");

  // The checks below follow an outflow of 10 x stage and a volume of 1000 x stage: a stage of 0.5
  // gives 5 m3/s and 500 m3, and a flow of 2 is solved back to a stage of 0.2.
  b.AddReservoir(new CReservoir("R", 1, RESROUTE_STANDARD, 1000.0, 1.0, 10.0, 1.0, 1000.0, 0.0));
  b.AddInflowHydrograph(new CTimeSeries("INFLOW", "1", 4.0));
  b.SetReservoirStage(0.5);
  EXPECT_DOUBLE_EQ(b.GetOutflowRate(), 5.0) << "the reservoir's outflow";
  EXPECT_DOUBLE_EQ(b.GetChannelStorage(), 500.0) << "the reach holds nothing yet; the reservoir 500 m3";
  b.SetReservoirFlow(2.0);
  EXPECT_NEAR(b.GetReservoir()->GetStage(), 0.2, 1e-12);
  EXPECT_DOUBLE_EQ(b.GetSpecifiedInflow(0.0), 4.0);
  // Times are in days and flow is per second, so the volume is 4 x 0.5 x 86400 = 172800 m3.
  EXPECT_DOUBLE_EQ(b.GetIntegratedSpecInflow(0.0, 0.5), 4.0 * 0.5 * SEC_PER_DAY);

  // A rejected object stays with the caller, hence the delete after the stop; the accepted ones
  // belong to the basin.
  CReservoir *second = new CReservoir("S", 1, RESROUTE_STANDARD, 1.0, 1.0, 1.0, 1.0, 1.0, 0.0);
  EXPECT_STOPS_WITH(dir, b.AddReservoir(second),
                    "CSubBasin::AddReservoir: only one inflow reservoir may be specified per basin");
  delete second;
  CTimeSeries *inflow = new CTimeSeries("INFLOW", "1", 1.0);
  EXPECT_STOPS_WITH(dir, b.AddInflowHydrograph(inflow),
                    "CSubBasin::AddInflowHydrograph: only one inflow hydrograph may be specified per basin");
  delete inflow;
  EXPECT_STOPS_WITH(dir, b.AddHRU(nullptr), "CSubBasin::AddHRU: adding NULL HRU");
}

TEST_F(SubBasinTest, InitialConditionSettersAndTheirGuards) {
  LoneBasin lone(nullptr, 1000.0, PARAM_AUTO);
  CSubBasin &b = *lone.basin;
  const double two[2] = {4.0, 5.0};
  // The basin has one segment, so two outflows do not fit and are ignored. The later call passes a
  // count of 1 and takes the first value, 4.
  b.SetQoutArray(2, two, 1.0);
  EXPECT_EQ(LastLine(dir.ErrorsFilePath()),
            "WARNING : Number of reach segments in state file and input file are inconsistent. Unable to read "
            "in-reach flow initial conditions");
  EXPECT_TRUE(IsParamAuto(b.GetOutflowRate())) << "the outflows stay as they were";
  b.SetQoutArray(1, two, 1.0);
  EXPECT_DOUBLE_EQ(b.GetOutflowRate(), 4.0);

  const double hist[3] = {1.0, 2.0, 3.0};
  // A negative length has to stop before a history is stored, otherwise the valid calls below
  // would run into the guard against overwriting.
  EXPECT_STOPS_WITH(dir, b.SetQlatHist(-1, hist, 0.0), "CSubBasin::SetQlatHist: negative history length for basin 1");
  EXPECT_STOPS_WITH(dir, b.SetQinHist(-3, hist), "CSubBasin::SetQinHist: negative history length for basin 1");
  b.SetQlatHist(3, hist, 0.5);
  b.SetQinHist(2, hist);
  EXPECT_EQ(b.GetLatHistorySize(), 3);
  EXPECT_EQ(b.GetInflowHistorySize(), 2);
  EXPECT_DOUBLE_EQ(b.GetLastLateral(), 0.5);
  EXPECT_STOPS_WITH(dir, b.SetQlatHist(3, hist, 0.0),
                    "CSubBasin::SetQlatHist: should not overwrite existing history array. Improper use.");
  EXPECT_STOPS_WITH(dir, b.SetQinHist(2, hist),
                    "CSubBasin::SetQinHist: should not overwrite existing history array. Improper use.");
}

TEST_F(SubBasinTest, AreaWeightedAverages) {
  LoneBasin lone(nullptr, 1000.0, PARAM_AUTO, 3);
  CSubBasin &b = *lone.basin;
  // The averages are weighted by area and Initialize is not called here, so the basin area has to
  // be summed first.
  b.CalculateBasinArea();
  for (int k = 0; k < 3; k++) { lone.HRU(k).SetStateVarValue(4, 10.0); }  // SOIL[0]
  EXPECT_DOUBLE_EQ(b.GetAvgStateVar(4), 10.0);
  // The three units count equally: (10 + 10 + 40) / 3 = 20. Below, rain of 6 on one of them
  // averages to 2.
  lone.HRU(2).SetStateVarValue(4, 40.0);
  EXPECT_DOUBLE_EQ(b.GetAvgStateVar(4), 20.0);
  force_struct F;
  F.precip = 6.0;
  lone.HRU(0).UpdateForcingFunctions(F);
  EXPECT_DOUBLE_EQ(b.GetAvgForcing("PRECIP"), 2.0);
  // Index 4 is valid above, so 5 is the first one past the end and -1 the last one before the
  // start.
  for (int i : {-1, 5}) {
    SCOPED_TRACE(i);
    EXPECT_STOPS_WITH(dir, b.GetAvgStateVar(i), "CSubBasin:GetAverageStateVar::improper index");
  }
}

TEST_F(SubBasinTest, StateFileLines) {
  RoutingOptions(ROUTE_PLUG_FLOW);
  // At a celerity of 1 m/s this length takes two days to pass.
  LoneBasin lone(LinearChannel("LIN", 1.0, 10.0, 0.001), 2.0 * SEC_PER_DAY, 5.0);
  CSubBasin &b = *lone.basin;
  b.AddReservoir(new CReservoir("R", 1, RESROUTE_STANDARD, 1000.0, 1.0, 10.0, 1.0, 1000.0, 0.0));
  lone.Initialize(2.0, 0.5);
  // One step makes old and new values differ in the file: the starting outflow was 2 + 0.5 = 2.5,
  // and the new inflow of 3 stands in front of the older 2s.
  lone.Step(3.0, 1.5);
  std::ostringstream out;
  b.WriteToSolutionFile(out);
  std::ostringstream expected;
  // Known numbers are literals, while routed results come from the getters, so for those the test
  // checks place and format, not size. The Qlat line gives its length, the history from newest to
  // oldest and then the last lateral flow. Numbers print with the default six significant digits,
  // so another precision in the writer would fail here.
  expected << "Lone\n"
           << "    :ChannelStorage, " << b.GetReachStorage() << "\n"
           << "    :RivuletStorage, " << b.GetRivuletStorage() << "\n"
           << "    :Qout,1," << b.GetReservoirInflow() << "," << 2.5 << "\n"
           << "    :Qlat,3,1.5,0.5,0.5,1.5\n"
           << "    :Qin ,4,3,2,2,2,\n"
           << "    :ResStage, " << b.GetReservoir()->GetStage() << "," << b.GetReservoir()->GetOldStage() << "\n";
  EXPECT_EQ(out.str(), expected.str());
}

}  // namespace
