// Fixed-concentration sources: what is refused, and the look-up that the
// processes use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forcing/TimeSeries.h"
#include "model/HRUGroup.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "transport/TransportFixtures.h"

namespace {

// Checks how a transport model takes a fixed concentration for a store, given as one constant or
// as a time series, and how it later answers for a store, constituent, HRU and time. The tests
// share one two-HRU model, add their sources after Build but before Initialize, and then query
// IsDirichlet unless initialisation stops the run. Bad names, stores and constants are reported as
// they are added, whereas a bad value inside a series is found only by Initialize.
constexpr int iSOIL0 = 4;

// The second name for this fixture ends in DeathTest because googletest runs suites named that way
// before the others.
class ConstituentSourcesTest : public ::testing::Test {
 protected:
  ScopedOutputDir dir;
};
using ConstituentSourcesDeathTest = ConstituentSourcesTest;

// CUM_INFIL is added so that the model has a state variable without water to refuse. Only HRU 2 is
// in the group, so a source limited to the group must leave HRU 1 free.
CModel *BuildWithTracer(ModelBuilder &b) {
  b.StateVariable(CUM_INFIL);
  Constituent(b, "Tracer");
  b.SubBasin(1, -1).HRU(1, 1, 1.0).State(SOIL, 0, 50.0).HRU(2, 1, 1.0).State(SOIL, 0, 50.0);
  b.HRUGroup("Second", {2}).Gauge("G");
  return b.Build();
}

// Values are one day apart from the model's start, so values[n] applies from model time n to n +
// 1.
std::unique_ptr<CTimeSeries> Series(const std::vector<double> &values) {
  return std::make_unique<CTimeSeries>("TRACER_SOIL[0]", "", "", ::Options.julian_start_day,
                                       ::Options.julian_start_year, 1.0, values, true);
}

// Each refused source is recorded (the run stops once the input is read)
// and holds no store.
TEST_F(ConstituentSourcesTest, BadSourcesAreRecordedAndAddNothing) {
  struct Row {
    const char *label;
    const char *constituent;
    sv_type store;
    double Cs;
    bool series;
    const char *message;
  };
  const std::vector<Row> rows = {
      {"unknown constituent", "Nitrate", SOIL, 1.0, false, "AddDirichletCompartment: invalid constituent name"},
      {"no store", "Tracer", SNOW, 1.0, false, "AddDirichletCompartment: invalid storage compartment index"},
      {"no water store", "Tracer", CUM_INFIL, 1.0, false,
       "AddDirichletCompartment: CUM_INFIL holds no water: a fixed concentration needs one of the water stores of "
       "the model"},
      {"constituent store", "Tracer", CONSTITUENT_SRC, 1.0, false,
       "AddDirichletCompartment: !Tracer_SRC holds no water: a fixed concentration needs one of the water stores "
       "of the model"},
      {"negative concentration", "Tracer", SOIL, -1.0, false,
       "AddDirichletCompartment: the concentration of SOIL[0] may not be negative (-1 mg/l given)"},
      {"unknown constituent of a series", "Nitrate", SOIL, 0.0, true,
       "AddDirichletTimeSeries: invalid constituent name Nitrate"},
      {"series on no store", "Tracer", SNOW, 0.0, true, "AddDirichletTimeSeries: invalid storage compartment index"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    ModelBuilder b;
    CModel *m = BuildWithTracer(b);
    CTransportModel *pTM = m->GetTransportModel();
    // SNOW is not among this model's state variables, so its look-up yields the invalid index that
    // the "no store" rows need.
    const int i = m->GetStateVarIndex(row.store, 0);
    if (row.series) {
      pTM->AddDirichletTimeSeries(row.constituent, i, -1, Series({1.0, 2.0}).release());
    } else {
      pTM->AddDirichletCompartment(row.constituent, i, -1, row.Cs);
    }
    // Read before Initialize, so that the last line is the one this add call wrote.
    EXPECT_EQ(LastLine(dir.ErrorsFilePath()), std::string("ERROR : ") + row.message);
    m->Initialize(::Options);
    time_struct tt;
    // Starts at an impossible concentration, so the final check proves that IsDirichlet writes 0
    // even when it returns false.
    double Cs = -1.0;
    for (int j = 0; j < m->GetNumStateVars(); j++) { EXPECT_FALSE(pTM->IsDirichlet(j, 0, 0, tt, Cs)); }
    EXPECT_EQ(Cs, 0.0);
  }
}

// A missing value would hold a store at a negative concentration.
TEST_F(ConstituentSourcesDeathTest, SeriesWithAMissingValueStopsAtInitialisation) {
  ModelBuilder b;
  CModel *m = BuildWithTracer(b);
  std::vector<double> values(12, 2.0);
  // Index 2 is the third value, which the message counts from one as position 3.
  values[2] = BLANK_DATA;
  m->GetTransportModel()->AddDirichletTimeSeries("Tracer", iSOIL0, -1, Series(values).release());
  EXPECT_STOPS_WITH(dir, m->Initialize(::Options),
                    "CTransportModel::Initialize: the concentration series TRACER_SOIL[0] holds a negative or missing "
                    "value (-1.2345) at position 3");
}

TEST_F(ConstituentSourcesTest, LookUpByStoreConstituentAndGroup) {
  ModelBuilder b;
  CModel *m = BuildWithTracer(b);
  CTransportModel *pTM = m->GetTransportModel();
  const int group = m->GetHRUGroup("Second")->GetGlobalIndex();
  const int iPOND = m->GetStateVarIndex(PONDED_WATER);
  // The names here and in the series below differ from "Tracer" in case only, so both must match
  // regardless of case.
  pTM->AddDirichletCompartment("TRACER", iSOIL0, group, 2.5);
  std::vector<double> values(12, 0.0);
  for (size_t n = 0; n < values.size(); n++) { values[n] = 1.0 + static_cast<double>(n); }
  pTM->AddDirichletTimeSeries("tracer", iPOND, -1, Series(values).release());
  m->Initialize(::Options);

  struct Row {
    int store, k;
    double t;  // model time, d
    bool fixed;
    double Cs;  // mg/l
  };
  // The group's constant reaches HRU index 1 but not 0, while the series, added with group -1,
  // reaches both. Its values are 1, 2, 3, 4 and so on, so t = 3.0 gives 4.0, and t = 3.5 still
  // gives 4.0 because values are not interpolated within a day.
  const std::vector<Row> rows = {
      {iSOIL0, 1, 0.0, true, 2.5}, {iSOIL0, 0, 0.0, false, 0.0}, {iPOND, 0, 0.0, true, 1.0},
      {iPOND, 1, 3.0, true, 4.0},  {iPOND, 0, 3.5, true, 4.0},   {m->GetStateVarIndex(SOIL, 1), 1, 0.0, false, 0.0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::Message() << "store " << row.store << " HRU " << row.k << " t " << row.t);
    time_struct tt;
    JulianConvert(row.t, ::Options.julian_start_day, ::Options.julian_start_year, tt);
    double Cs = -1.0;
    EXPECT_EQ(pTM->IsDirichlet(row.store, 0, row.k, tt, Cs), row.fixed);
    EXPECT_EQ(Cs, row.Cs);
  }
}

}  // namespace
