// A tracer in a small model read from the five text files of
// tests/fixtures/tracer: rain at 2 mg/l on two sub-basins, runoff and
// baseflow, a plug-flow reach, a reservoir at the outlet and first-order
// decay, 60 daily steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/StateVariables.h"
#include "input/ParseInput.h"
#include "input/ReaderTestSupport.h"
#include "model/JendoMain.h"
#include "model/Model.h"
#include "routing/SubBasin.h"
#include "transport/TransportFixtures.h"

namespace {

constexpr double AREA = 50.0;        // km2, both HRUs
constexpr double RAIN_TOTAL = 240.0;  // mm over the run: 8 mm/d on 30 of the 60 days
constexpr double RAIN_CONC = 2.0;    // mg/l
constexpr double INITIAL_CONC = 1.0;  // mg/l in the 20 mm of soil water

// The driver's calls passed on to the model; every row pass also checks the
// tracer's budget, as the row of its concentrations file would show it.
class BudgetCheckingModel {
 public:
  explicit BudgetCheckingModel(CModel &m) : model(m) {}
  void UpdateTransientParams(const optStruct &O, const time_struct &tt) { model.UpdateTransientParams(O, tt); }
  void RecalculateHRUDerivedParams(const optStruct &O, const time_struct &tt) {
    model.RecalculateHRUDerivedParams(O, tt);
  }
  void UpdateHRUForcingFunctions(const optStruct &O, const time_struct &tt) { model.UpdateHRUForcingFunctions(O, tt); }
  void UpdateDiagnostics(const optStruct &O, const time_struct &tt) { model.UpdateDiagnostics(O, tt); }
  void IncrementCumulInput(const optStruct &O, const time_struct &tt) { model.IncrementCumulInput(O, tt); }
  void IncrementCumOutflow(const optStruct &O) { model.IncrementCumOutflow(O); }
  void WriteMajorOutput(const std::string &name, const optStruct &O, const time_struct &tt, bool final) const {
    model.WriteMajorOutput(name, O, tt, final);
  }
  void CloseOutputStreams() { model.CloseOutputStreams(); }
  void WriteMinorOutput(const optStruct &O, const time_struct &tt) {
    model.WriteMinorOutput(O, tt);
    rows++;
    ExpectBudgetCloses(model, 0, "on " + tt.date_string);
    const CTransportModel *pTM = model.GetTransportModel();
    most_in_transit = std::max(most_in_transit, pTM->GetChannelMass(0));
    for (int p = 0; p < model.GetNumSubBasins(); p++) {
      const double C = pTM->GetOutflowConcentration(p, 0);
      EXPECT_GE(C, 0.0);
      // Decay only lowers what rain and soil bring. A reservoir holds water
      // back but no mass, so its outflow may carry more.
      if (model.GetSubBasin(p)->GetReservoir() == nullptr) { EXPECT_LE(C, RAIN_CONC * (1.0 + 1e-12)); }
    }
  }

  CModel &model;
  int rows = 0;
  double most_in_transit = 0.0;  // kg
};

void MassEnergyBalance(BudgetCheckingModel *w, const optStruct &O, const time_struct &tt) {
  ::MassEnergyBalance(&w->model, O, tt);
}

void UseTracerFiles(const std::string &output_dir) {
  Options.jdi_filename = FixturePath("tracer/tracer.jdi");
  Options.jdp_filename = FixturePath("tracer/tracer.jdp");
  Options.jdh_filename = FixturePath("tracer/tracer.jdh");
  Options.jdc_filename = FixturePath("tracer/tracer.jdc");
  Options.jdt_filename = FixturePath("tracer/tracer.jdt");
  Options.output_dir = output_dir;
}

// The five files read into a model in this process, which the test owns.
class TracerModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Discard();  // the reader's empty model: the files make their own
    UseTracerFiles(r.dir.Path());
    Options.silent_mode = true;
  }
  // Reads the files and initialises the model; null when reading failed.
  CModel *ReadAndInitialize() {
    CStateVariable::Initialize();
    if (!ParseInputFiles(::pModel, Options) || GetNumRecordedErrors() != 0) {
      ADD_FAILURE() << "the tracer model's files were not read without errors";
      return nullptr;
    }
    r.model = ::pModel;
    r.model->Initialize(Options);
    return r.model;
  }
  void Discard() {
    ::pModel = nullptr;
    delete r.model;
    r.model = nullptr;
  }

  ReaderModel r;  // for its output directory
};

}  // namespace

TEST_F(TracerModelTest, JendoRunsItToTheEnd) {
  ScopedOutputDir dir;
  for (const char *ext : {"jdi", "jdp", "jdh", "jdc", "jdt"}) {
    WriteTextFile(dir.Path() + "tracer." + ext, FixtureText(std::string("tracer/tracer.") + ext));
  }
  std::string console;
  const int status =
      RunCommand("cd '" + dir.Path() + "' && '" + std::string(JENDO_EXE) + "' tracer < /dev/null 2>&1", console);
  EXPECT_EQ(status, 0) << console;
  EXPECT_NE(console.find("Successful Simulation"), std::string::npos) << console;
  for (const std::string &line : ReadLines(dir.ErrorsFilePath())) {
    EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  }
}

// Read and run in this process: the budget closes on every row, the rain
// brings exactly its concentration, and mass is in transit, leaves and decays.
TEST_F(TracerModelTest, BudgetClosesOnEveryRow) {
  CModel *pM = ReadAndInitialize();
  ASSERT_NE(pM, nullptr);
  CModel &m = *pM;
  const CTransportModel *pTM = m.GetTransportModel();
  ASSERT_EQ(pTM->GetNumConstituents(), 1);
  EXPECT_EQ(pTM->GetConstituentParams(0)->decay_coeff, 0.05);
  const double initial = INITIAL_CONC * 20.0 * KG_PER_M2_PER_MGL_MM * AREA * M2_PER_KM2;  // kg
  EXPECT_NEAR(pTM->GetConstituent(0)->initial_mass, initial, 1e-9 * initial);

  BudgetCheckingModel checked(m);
  time_struct tt;
  RunTimeZero(checked, Options, tt);
  EXPECT_EQ(RunTimeLoop(checked, Options, tt), 60);
  EXPECT_EQ(checked.rows, 61);

  const constituent_budget B = pTM->GetMassBudget(0);
  const double rain_mass = RAIN_TOTAL * RAIN_CONC * KG_PER_M2_PER_MGL_MM * AREA * M2_PER_KM2;  // kg
  EXPECT_NEAR(B.loading, rain_mass, 1e-9 * rain_mass);
  EXPECT_GT(checked.most_in_transit, 0.0);
  EXPECT_GT(pTM->GetConstituent(0)->cumul_output, 0.0);
  EXPECT_GT(m.GetAvgStateVar(pTM->GetDecaySinkIndex(0)), 0.0);
  EXPECT_GT(pTM->GetOutflowConcentration(1, 0), 0.0);
}

// The rain's concentration from a series of the time-series file instead:
// a series of 2 mg/l on every day loads what the fixed concentration does.
TEST_F(TracerModelTest, ConcentrationSeriesLoadsAsTheFixedConcentration) {
  Options.jdi_filename = r.File("tracer.jdi", Replaced(FixtureText("tracer/tracer.jdi"),
                                                       ":FixedConcentration Tracer ATMOS_PRECIP 2.0\n", ""));
  std::string series = ":ConcentrationTimeSeries Tracer ATMOS_PRECIP\n  2001-01-01 00:00:00 1.0 60\n";
  for (int n = 0; n < 60; n++) { series += "  2.0\n"; }
  series += ":EndConcentrationTimeSeries\n";
  Options.jdt_filename = r.File("tracer.jdt", FixtureText("tracer/tracer.jdt") + series);
  CModel *pM = ReadAndInitialize();
  ASSERT_NE(pM, nullptr);
  CModel &m = *pM;
  ASSERT_EQ(m.GetTransportModel()->GetNumSources(), 1);
  EXPECT_NE(m.GetTransportModel()->GetSource(0)->pTS, nullptr);

  BudgetCheckingModel checked(m);
  time_struct tt;
  RunTimeZero(checked, Options, tt);
  RunTimeLoop(checked, Options, tt);
  const double rain_mass = RAIN_TOTAL * RAIN_CONC * KG_PER_M2_PER_MGL_MM * AREA * M2_PER_KM2;  // kg
  EXPECT_NEAR(m.GetTransportModel()->GetMassBudget(0).loading, rain_mass, 1e-9 * rain_mass);
}

// A run that starts from the state another run ended with: its budget counts
// from its own start and closes on every row, though the sources, the decay
// sink and the precipitation store hold what the first run put there.
TEST_F(TracerModelTest, RunFromASavedStateBalancesFromItsOwnStart) {
  double final_in_stores = 0.0;  // kg the first run ends with outside its channels
  for (int run = 0; run < 2; run++) {
    SCOPED_TRACE(run == 0 ? "first run" : "from its state");
    if (run == 1) { Options.jdc_filename = r.dir.Path() + "solution.jdc"; }
    CModel *pM = ReadAndInitialize();
    ASSERT_NE(pM, nullptr);
    CModel &m = *pM;
    const CTransportModel *pTM = m.GetTransportModel();
    if (run == 1) {
      // The mass in transit in the channels is not part of the saved state.
      EXPECT_NEAR(pTM->GetConstituent(0)->initial_mass, final_in_stores, 1e-9 * final_in_stores);
      EXPECT_GT(m.GetAvgStateVar(pTM->GetDecaySinkIndex(0)), 0.0);
    }
    BudgetCheckingModel checked(m);
    time_struct tt;
    RunTimeZero(checked, Options, tt);
    RunTimeLoop(checked, Options, tt);
    const constituent_budget B = pTM->GetMassBudget(0);
    final_in_stores = B.total - B.channel;
    m.WriteMajorOutput("solution", Options, tt, true);
    Discard();
  }
}
