// The observed columns of Hydrographs.csv.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forcing/IrregularTimeSeries.h"
#include "forcing/TimeSeries.h"
#include "model/Model.h"
#include "output/OutputTestModel.h"

using namespace output_test;

namespace {

CTimeSeries *DailyObservation(const std::string &basin_ID, const std::vector<double> &values) {
  return new CTimeSeries("HYDROGRAPH", basin_ID, "", 0.0, 2000, 1.0, values, true);
}

// An hourly run reads a daily observed hydrograph at the day's value in every
// hour of that day, through the whole run; a blank day is a blank cell, and
// so is the row of model time 0. Only regular HYDROGRAPH series of a gauged
// sub-basin get a column.
TEST(ObservedHydrographTest, HourlyRowsShowTheDailyObservation) {
  ScopedOutputDir dir;
  ModelBuilder b;
  SmallWatershed(b);
  b.Timestep(1.0 / 24.0).Duration(3.0);
  CModel *m = b.Build();
  m->AddObservedTimeSeries(DailyObservation("2", {10.0, 20.0, CTimeSeriesABC::BLANK_DATA, 40.0}));
  m->AddObservedTimeSeries(DailyObservation("1", {1.5, 2.5, 3.5, 4.5}));
  const double value = 7.0, noon = 0.5;
  const int year = 2000;
  m->AddObservedTimeSeries(new CIrregularTimeSeries("HYDROGRAPH", "2", "", &value, &noon, &year, 1));
  m->AddObservedTimeSeries(new CTimeSeries("SNOW", "2", "", 0.0, 2000, 1.0, {1.0, 2.0, 3.0, 4.0}, true));
  m->Initialize(Options);
  RunAndClose(*m);

  const std::vector<std::vector<std::string>> rows = ReadCsv(dir.Path() + "Hydrographs.csv");
  ASSERT_EQ(rows.size(), 1u + 1u + 72u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "date", "hour", "precip[mm/day]", "SB1 [m3/s]",
                                                 "SB1 (observed) [m3/s]", "SB2 [m3/s]", "SB2 (observed) [m3/s]"}));
  EXPECT_EQ(rows[1][5], " ");
  EXPECT_EQ(rows[1][7], " ");
  for (size_t r = 2; r < rows.size(); r++) {
    const int hour = static_cast<int>(r) - 1;  // rows of hour 1 to 72
    SCOPED_TRACE(hour);
    const int day = hour / 24;  // the row at hour 24 holds the end of day 1: day 2's sample
    const char *basin1[] = {"1.5", "2.5", "3.5", "4.5"};
    const char *basin2[] = {"10", "20", " ", "40"};
    EXPECT_EQ(rows[r][5], basin1[day]);
    EXPECT_EQ(rows[r][7], basin2[day]);
  }
}

}  // namespace
