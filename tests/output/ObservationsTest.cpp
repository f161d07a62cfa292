// Observations and their modelled companions: the pairing of the stored
// values with the driver's calls, the samples read beside the observation's,
// the weights, and observations that refer to nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "forcing/Gauge.h"
#include "forcing/IrregularTimeSeries.h"
#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "model/HydroUnit.h"
#include "model/JendoMain.h"
#include "model/Model.h"
#include "output/DiagnosticsTestModel.h"
#include "routing/SubBasin.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"

namespace {

// Runs a small rainy model through the driver's own time loop and compares the modelled series
// kept for each added observation with what the model held at the time. A test adds its
// observations, and any weights and metrics, before Initialize, since the companion series can be
// read from then on; the run then fills them through UpdateDiagnostics. BLANK_DATA marks a slot
// that was not filled, so many checks are about which slots stay blank. The tests share the global
// Options and read warnings back from the errors file in the test's output directory.
constexpr double B = CTimeSeriesABC::BLANK_DATA;

// Forwards the driver's calls to the model and records, at every update of
// the companions, what the observed quantities are at that moment.
struct Recorder {
  // Held by reference: the model must outlive the recorder, and also the copy that RunRecorded
  // returns.
  CModel &m;
  // Parallel vectors: entry i of each belongs to the i-th call of UpdateDiagnostics.
  std::vector<double> times, rates, step_means, soil;

  // RunTimeZero and RunTimeLoop are used with a CModel as well as with a Recorder, so these
  // members keep the names and arguments of the model's own. Except for UpdateDiagnostics they
  // only pass the call on.
  void UpdateTransientParams(const optStruct &O, const time_struct &tt) { m.UpdateTransientParams(O, tt); }
  void RecalculateHRUDerivedParams(const optStruct &O, const time_struct &tt) {
    m.RecalculateHRUDerivedParams(O, tt);
  }
  void UpdateHRUForcingFunctions(const optStruct &O, const time_struct &tt) { m.UpdateHRUForcingFunctions(O, tt); }
  void UpdateDiagnostics(const optStruct &O, const time_struct &tt) {
    // The quantities are read before the call is forwarded, so they are what the model finds when
    // it updates its companions.
    const CSubBasin &basin = *m.GetSubBasin(0);
    times.push_back(tt.model_time);
    rates.push_back(basin.GetOutflowRate());
    // The outflow integrated over the step, divided by the step's length in seconds, gives the
    // mean rate; for an hourly step the divisor is SEC_PER_DAY / 24.
    step_means.push_back(basin.GetIntegratedOutflow(O.timestep) / (O.timestep * SEC_PER_DAY));
    soil.push_back(m.GetHydroUnit(0)->GetStateVarValue(m.GetStateVarIndex(SOIL, 0)));
    m.UpdateDiagnostics(O, tt);
  }
  void IncrementCumulInput(const optStruct &O, const time_struct &tt) { m.IncrementCumulInput(O, tt); }
  void IncrementCumOutflow(const optStruct &O) { m.IncrementCumOutflow(O); }
  void WriteMinorOutput(const optStruct &O, const time_struct &tt) { m.WriteMinorOutput(O, tt); }
  void WriteMajorOutput(const std::string &f, const optStruct &O, const time_struct &tt, bool final) {
    m.WriteMajorOutput(f, O, tt, final);
  }
  void CloseOutputStreams() { m.CloseOutputStreams(); }
};
// Overload for the recorder, which hands over the wrapped model. The leading :: names the global
// function rather than this one.
void MassEnergyBalance(Recorder *r, const optStruct &O, const time_struct &tt) { ::MassEnergyBalance(&r->m, O, tt); }

// The driver's sequence up to the end-of-run update.
Recorder RunRecorded(CModel &m) {
  Recorder r{m, {}, {}, {}, {}};
  time_struct tt;
  RunTimeZero(r, Options, tt);
  RunTimeLoop(r, Options, tt);
  // The loop leaves tt at the end of the run. This last update stores the value of that time and
  // completes the samples whose window ends there.
  r.UpdateDiagnostics(Options, tt);
  return r;
}

// One value per day from the start of 2000, where the runs start too, so value k covers the window
// [k, k + 1] in model time.
CTimeSeries *Daily(const std::string &name, const std::string &tag, const std::vector<double> &values) {
  return new CTimeSeries(name, tag, "obs.jdt", 0.0, 2000, 1.0, values, true);
}

class ObservationsTest : public ::testing::Test {
 protected:
  // Declared before the builder, so the directory is destroyed after it.
  ScopedOutputDir dir;
  ModelBuilder b;
  CModel *Build(double timestep, double duration) {
    RainyBasin(b);
    b.Timestep(timestep).Duration(duration);
    CModel *m = b.Build();
    MakeRainUneven(*m);
    return m;
  }
};

TEST_F(ObservationsTest, StoredValueJIsTheStartOfStepJ) {
  for (bool averaged : {false, true}) {
    SCOPED_TRACE(averaged ? "averaged hydrographs" : "snapshot hydrographs");
    // Two models are needed here, so each pass has its own builder and output directory instead of
    // the fixture's.
    ScopedOutputDir scenario;
    ModelBuilder builder;
    RainyBasin(builder);
    builder.Duration(6.0);
    CModel *m = builder.Build();
    MakeRainUneven(*m);
    Options.average_hydrographs = averaged;
    m->AddObservedTimeSeries(Daily("HYDROGRAPH", "1", std::vector<double>(6, 1.0)));
    m->AddObservedTimeSeries(Daily("SOIL[0]", "1", std::vector<double>(6, 1.0)));
    m->AddDiagnostic(MakeDiagnostic());
    m->Initialize(Options);
    const Recorder r = RunRecorded(*m);

    // Two updates at time 0, one at the start of every step, one at the end.
    ASSERT_EQ(r.times.size(), 8u);
    // Companions have the index of their observation, in the order in which these were added.
    const CTimeSeries &flow = *m->GetModelledTS(0);
    const CTimeSeries &soil = *m->GetModelledTS(1);
    EXPECT_EQ(flow.GetName(), "MODELEDHYDROGRAPH");
    EXPECT_EQ(flow.GetTag(), "1");
    EXPECT_EQ(flow.GetNumValues(), 8);  // ceil(6.0001) + 1
    for (int j = 0; j <= 6; j++) {
      SCOPED_TRACE(j);
      const size_t call = static_cast<size_t>(j) + 1;  // the update of time j, after the first one at 0
      EXPECT_DOUBLE_EQ(r.times[call], j);
      // No step has ended at time 0, so there is no mean yet and the rate is expected in both
      // modes. Later, value j is the mean over the step that ended at time j, or the rate at time
      // j for snapshots.
      const double expected_flow = averaged && j > 0 ? r.step_means[call] : r.rates[call];
      EXPECT_DOUBLE_EQ(flow.GetValue(j), expected_flow);
      EXPECT_DOUBLE_EQ(soil.GetValue(j), r.soil[call]);
    }
    // Times 0 to 6 fill slots 0 to 6; the eighth slot lies past the end of the run.
    EXPECT_EQ(flow.GetValue(7), B);
    // The flows differ from step to step, and the mean over a step from the
    // flow at its end: a pairing off by a step would show.
    EXPECT_NE(r.rates[3], r.rates[4]);
    // Without this difference the averaged and the snapshot pass could not be told apart.
    EXPECT_NE(r.rates[4], r.step_means[4]);
  }
}

TEST_F(ObservationsTest, DailySamplesAreFilledWhenTheirDayHasEnded) {
  CModel *m = Build(1.0, 5.0);
  m->AddObservedTimeSeries(Daily("SOIL[0]", "1", {1, 2, 3, 4, 5, 6, 7}));
  m->AddDiagnostic(MakeDiagnostic());
  m->Initialize(Options);
  const CTimeSeries &c = *m->GetModelledTS(0);
  ASSERT_EQ(c.GetNumSampledValues(), m->GetObservedTS(0)->GetNumSampledValues());
  ASSERT_EQ(c.GetNumSampledValues(), 6);  // windows [k, k + 1], k = 0 .. 5
  EXPECT_DOUBLE_EQ(c.GetSampledInterval(), 1.0);

  time_struct tt;
  // Only time 0 is run here, to look at the first window while it is still open. RunRecorded below
  // starts again from time 0 with a time_struct of its own.
  RunTimeZero(*m, Options, tt);
  EXPECT_EQ(c.GetSampledValue(0), B) << "window [0, 1] has not ended at time 0";
  const Recorder r = RunRecorded(*m);
  for (int k = 0; k < 5; k++) {
    SCOPED_TRACE(k);
    // With a daily step a window holds a single stored value, the one at its start. The last
    // window to end within the five days is [4, 5], hence k up to 4.
    EXPECT_DOUBLE_EQ(c.GetSampledValue(k), c.GetValue(k));
  }
  EXPECT_EQ(c.GetSampledValue(5), B) << "window [5, 6] ends after the run";
}

TEST_F(ObservationsTest, DailyObservationInAnHourlyRunTakesTheDaysMeanAndTheDaysWeight) {
  CModel *m = Build(1.0 / 24.0, 3.0);
  m->AddObservedTimeSeries(Daily("SOIL[0]", "1", {1, 2, 3, 4}));
  m->AddObservedWeightsTS(Daily("SOIL[0]", "1", {1.0, 0.0, 2.0, 5.0}));
  m->AddDiagnostic(MakeDiagnostic());
  m->Initialize(Options);
  RunRecorded(*m);

  const CTimeSeries &c = *m->GetModelledTS(0);
  const CTimeSeriesABC &w = *m->GetObservedWeightTS(0);
  ASSERT_EQ(c.GetNumSampledValues(), 4);
  ASSERT_EQ(w.GetNumSampledValues(), 4) << "weights on the observation's daily step";
  const double weights[] = {1.0, 0.0, 2.0, 5.0};
  // The fourth window, [3, 4], ends after the three-day run and is left out.
  for (int k = 0; k < 3; k++) {
    SCOPED_TRACE(k);
    double day_mean = 0.0;
    // Day k takes the hourly values at its 24 step starts: day 1 averages values 24 to 47, and
    // value 48 already belongs to day 2.
    for (int h = 0; h < 24; h++) { day_mean += c.GetValue(24 * k + h) / 24.0; }
    // A tolerance, because the order of summing and dividing may differ from the model's and
    // change the last digits.
    EXPECT_NEAR(c.GetSampledValue(k), day_mean, 1e-9);
    // The weights are not spread over the hourly steps, and the weight 0.0 of day 1 comes back as
    // a value, not as a blank.
    EXPECT_DOUBLE_EQ(w.GetSampledValue(k), weights[k]);
  }
}

TEST_F(ObservationsTest, IrregularObservationIsInterpolatedAtItsTime) {
  CModel *m = Build(1.0, 5.0);
  const double values[] = {4.0, 5.0};
  const double days[] = {2.5, 4.0};
  const int years[] = {2000, 2000};
  m->AddObservedTimeSeries(new CIrregularTimeSeries("SOIL[0]", "1", "", values, days, years, 2));
  m->AddDiagnostic(MakeDiagnostic());
  m->Initialize(Options);
  RunRecorded(*m);
  const CTimeSeries &c = *m->GetModelledTS(0);
  ASSERT_EQ(c.GetNumSampledValues(), 2);
  // Day 2.5 lies midway between the stored values of times 2 and 3, so both count half. Day 4.0
  // falls on a stored value and takes it unchanged.
  EXPECT_DOUBLE_EQ(c.GetSampledValue(0), (c.GetValue(2) + c.GetValue(3)) / 2.0);
  EXPECT_DOUBLE_EQ(c.GetSampledValue(1), c.GetValue(4));
}

// Companions exist even with no metric added, but the run's updates then write neither their
// stored values nor their samples.
TEST_F(ObservationsTest, WithoutMetricsTheCompanionsStayBlank) {
  CModel *m = Build(1.0, 3.0);
  m->AddObservedTimeSeries(Daily("HYDROGRAPH", "1", {1, 2, 3, 4}));
  m->Initialize(Options);
  RunRecorded(*m);
  const CTimeSeries &c = *m->GetModelledTS(0);
  for (int j = 0; j < c.GetNumValues(); j++) { EXPECT_EQ(c.GetValue(j), B); }
  for (int k = 0; k < c.GetNumSampledValues(); k++) { EXPECT_EQ(c.GetSampledValue(k), B); }
}

TEST_F(ObservationsTest, ObservationsThatReferToNothingAreLeftBlank) {
  CModel *m = Build(1.0, 3.0);
  struct Case {
    const char *name, *tag, *warning;
  };
  const Case cases[] = {
      {"HYDROGRAPH", "99", "no sub-basin of the model"},
      {"HYDROGRAPH", "-1", "no sub-basin of the model"},
      {"SOIL[0]", "99", "no HRU of the model"},
      {"GLACIER", "1", "a state variable the model does not have"},
      {"SOIL[7]", "1", "a state variable the model does not have"},
  };
  // All the cases go into one model, so one bad observation must not keep the others from being
  // reported.
  for (const Case &c : cases) { m->AddObservedTimeSeries(Daily(c.name, c.tag, {1, 2, 3, 4})); }
  m->AddDiagnostic(MakeDiagnostic());
  m->Initialize(Options);
  const std::vector<std::string> lines = ReadLines(dir.ErrorsFilePath());
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(cases[i].name + std::string(" ") + cases[i].tag);
    const std::string warning = std::string("WARNING : CModel::InitializeObservations: observation ") +
                                cases[i].name + " " + cases[i].tag + " refers to " + cases[i].warning +
                                "; its modelled series is left blank";
    // Whole lines are compared, in any order, so the text of each warning must match exactly.
    EXPECT_NE(std::find(lines.begin(), lines.end(), warning), lines.end()) << warning;
  }
  // The run has to go through to its end with these observations present; their series are then
  // still blank.
  RunRecorded(*m);
  for (int i = 0; i < m->GetNumObservations(); i++) {
    const CTimeSeries &c = *m->GetModelledTS(i);
    for (int j = 0; j < c.GetNumValues(); j++) { EXPECT_EQ(c.GetValue(j), B); }
    for (int k = 0; k < c.GetNumSampledValues(); k++) { EXPECT_EQ(c.GetSampledValue(k), B); }
  }
}

// Unlike GLACIER or SOIL[7] above, which are refused at Initialize and stay blank, this name is
// neither the outflow nor a state variable, and its companion is filled with zeros.
TEST_F(ObservationsTest, NameThatIsNoStateVariableGivesZeroAndAWarningAtTimeZero) {
  CModel *m = Build(1.0, 3.0);
  m->AddObservedTimeSeries(Daily("hydrograph", "1", {1, 2, 3, 4}));  // not upper case: no outflow
  m->AddDiagnostic(MakeDiagnostic());
  m->Initialize(Options);
  RunRecorded(*m);
  const CTimeSeries &c = *m->GetModelledTS(0);
  for (int j = 0; j <= 3; j++) { EXPECT_EQ(c.GetValue(j), 0.0); }
  for (int k = 0; k < 3; k++) { EXPECT_EQ(c.GetSampledValue(k), 0.0); }
  int warnings = 0;
  for (const std::string &line : ReadLines(dir.ErrorsFilePath())) {
    // Counting exact matches also shows that the updates after time 0 do not repeat the warning.
    if (line == "WARNING : CModel::UpdateDiagnostics: invalid tag used for specifying Observation type") { warnings++; }
  }
  EXPECT_EQ(warnings, 2) << "once for each of the two updates at time 0";
}

TEST_F(ObservationsTest, WeightsMatchByNameTagAndLength) {
  CModel *m = Build(1.0, 3.0);
  m->AddObservedTimeSeries(Daily("HYDROGRAPH", "1", {1, 2, 3, 4}));
  m->AddObservedTimeSeries(Daily("HYDROGRAPH", "1", {1, 2, 3, 4}));
  m->AddObservedTimeSeries(Daily("SOIL[0]", "1", {1, 2, 3, 4}));
  m->AddObservedTimeSeries(Daily("SOIL[0]", "2", {1, 2, 3, 4}));
  m->AddObservedWeightsTS(Daily("HYDROGRAPH", "1", {7, 7, 7, 7}));  // replaced by the next one
  m->AddObservedWeightsTS(Daily("HYDROGRAPH", "1", {3, 3, 3, 3}));
  m->AddObservedWeightsTS(Daily("SOIL[0]", "1", {2, 2, 2}));        // one value short
  m->AddObservedWeightsTS(Daily("soil[0]", "2", {2, 2, 2, 2}));     // the name in another case
  m->Initialize(Options);

  ASSERT_NE(m->GetObservedWeightTS(0), nullptr);
  // Both weight series fit the first observation. The value 3 rather than 7 shows that the later
  // one stands.
  EXPECT_EQ(m->GetObservedWeightTS(0)->GetSampledValue(0), 3.0);
  EXPECT_EQ(m->GetObservedWeightTS(1), nullptr) << "the first observation took it";
  EXPECT_EQ(m->GetObservedWeightTS(2), nullptr);
  EXPECT_EQ(m->GetObservedWeightTS(3), nullptr);
  const std::vector<std::string> lines = ReadLines(dir.ErrorsFilePath());
  const std::vector<std::string> expected = {
      "WARNING : Observation Weight SOIL[0] 1 not matched to observation time series",
      "WARNING : Observation Weight soil[0] 2 not matched to observation time series",
  };
  // The two unmatched weights are reported last, in the order in which they were added.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), expected);
}

TEST_F(ObservationsTest, IrregularWeightsWithOtherSampleCountsAreRefusedBeforeAnyFile) {
  CModel *m = Build(1.0, 3.0);
  const double values[] = {1.0, 2.0, 3.0};
  const double obs_days[] = {0.5, 1.5, 2.5};
  const double weight_days[] = {0.5, 1.5, 9.5};  // the last lies past the run
  const int years[] = {2000, 2000, 2000};
  m->AddObservedTimeSeries(new CIrregularTimeSeries("SOIL[0]", "1", "", values, obs_days, years, 3));
  m->AddObservedWeightsTS(new CIrregularTimeSeries("SOIL[0]", "1", "", values, weight_days, years, 3));
  m->AddDiagnostic(MakeDiagnostic());
  // Both series hold three values, but just those within the three days count: the weights keep
  // 0.5 and 1.5, the observation all three. Samples are paired by index, so unequal counts cannot
  // be used.
  EXPECT_STOPS_WITH(dir, m->Initialize(Options),
                    "CModel::InitializeObservations: Observation Weight SOIL[0] 1 has 2 values within the "
                    "simulation, its observation 3");
  // The errors file alone shows that Initialize stopped before it opened an output file.
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{ERRORS_FILE_NAME});
}

TEST_F(ObservationsTest, IrregularObservationWithoutTimesInTheRunStops) {
  CModel *m = Build(1.0, 3.0);
  const double value = 1.0, day = 10.0;
  const int year = 2000;
  m->AddObservedTimeSeries(new CIrregularTimeSeries("SOIL[0]", "1", "", &value, &day, &year, 1));
  // Day 10 is past the three-day run, which leaves no sample at all. Initialize stops on this even
  // though no metric was added.
  EXPECT_STOPS_WITH(dir, m->Initialize(Options), "CTimeSeries::Resample: bad # of samples");
}

}  // namespace
