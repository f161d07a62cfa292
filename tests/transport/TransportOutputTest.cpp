// The transport output files: headers, rows and their field counts, csv and
// tb0, the files of a whole run and what stops when a file cannot be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "input/ReaderTestSupport.h"
#include "model/JendoMain.h"
#include "output/Tb0Header.h"
#include "routing/SubBasin.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "transport/TransportFixtures.h"

namespace {

// The transport model's headers and rows are mostly written to string streams, split into cells
// and compared with the expected columns. Most of these tests share a model of two constituents,
// one in mg/l and one without units, over gauged and ungauged sub-basins. The later tests go
// through real files: the program run on the tracer fixture, the driver run in this process, and
// output paths that cannot be used. Column positions differ between the formats, because csv rows
// begin with three time cells and tb0 rows have none.
class TransportOutputTest : public ::testing::Test {
 protected:
  // Takes the output of models built in this process; some tests open a second directory for each
  // run.
  ScopedOutputDir dir;
};
using TransportOutputDeathTest = TransportOutputTest;

// Empty cells in front or in between are kept, but a separator at the very end adds none: "a,b,"
// gives two cells. Text that ends in a newline therefore yields no extra line.
std::vector<std::string> Split(const std::string &line, char sep) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, sep)) { cells.push_back(cell); }
  return cells;
}

// A tb0 row: values each preceded by one blank.
std::vector<std::string> Tb0Values(const std::string &row) {
  // The leading blank makes an empty first cell: " 0.0 5" splits into "", "0.0" and "5", and the
  // first is dropped below.
  std::vector<std::string> values = Split(row, ' ');
  EXPECT_TRUE(values.empty() || values.front().empty()) << "a tb0 row begins with a blank: " << row;
  if (!values.empty()) { values.erase(values.begin()); }
  return values;
}

// The newline that ends a header or row adds no line, so the size is the number of lines written.
std::vector<std::string> Lines(const std::string &text) { return Split(text, '\n'); }

// Nitrate and the tracer Dye on the builder's two soil layers: sub-basin 1
// (gauged, no name) drains into 2 (gauged, "Outlet"); 3 ("Hidden") is not gauged.
CModel *BuildTwoConstituents(ModelBuilder &b) {
  // Both flows stand before the first constituent, which fixes the advective connections when it
  // is added.
  Flow(b, PONDED_WATER, -1, SOIL, 0, 2.0);
  Flow(b, SOIL, 0, SURFACE_WATER, -1, 1.0);
  // Nitrate has to come before Dye: this helper prepares the transport model, and the process
  // below relies on that.
  Constituent(b, "Nitrate");
  b.Process([](CModel &m) {
    // The second argument is true for Dye and false in the Constituent helper. It is what turns
    // the units to "[-]" in csv and "none" in tb0.
    m.GetTransportModel()->AddConstituent("Dye", true);
    return new CmvAdvection("Dye", m.GetTransportModel());
  });
  // With an empty name the sub-basin is headed by its number, "ID=1"; the next one is headed
  // "Outlet".
  b.SubBasin([](CModel &m) { return new CSubBasin(1, "", &m, 2, nullptr, PARAM_AUTO, PARAM_AUTO, true); });
  b.SubBasin([](CModel &m) { return new CSubBasin(2, "Outlet", &m, -1, nullptr, PARAM_AUTO, PARAM_AUTO, true); });
  b.SubBasin([](CModel &m) { return new CSubBasin(3, "Hidden", &m, 2, nullptr, PARAM_AUTO, PARAM_AUTO, false); });
  b.HRU(1, 1, 2.0).State(PONDED_WATER, -1, 10.0).State(SOIL, 0, 40.0);
  b.HRU(2, 2, 3.0).State(SOIL, 0, 20.0).HRU(3, 3, 1.0).Gauge("G");
  // SetConcentration works out a mass from the water present, so the stores must exist and be
  // filled first. Initialize comes last so that the initial mass counts what was set.
  CModel *m = b.Build();
  SetConcentration(*m, 0, 0, PONDED_WATER, -1, 4.0);
  SetConcentration(*m, 1, 0, SOIL, 0, 2.0);
  m->Initialize(::Options);
  return m;
}

// Five headings for six water compartments: ATMOS_PRECIP has no column, so the columns after it
// sit one place lower than their compartment numbers.
const std::string STORES_CSV[] = {"Surface Water", "Cum. Losses to Atmosphere", "Ponded Water", "Soil Water[0]",
                                  "Soil Water[1]"};

TEST_F(TransportOutputTest, CsvHeadersNameEveryStoreAndGaugedSubBasinWithItsUnit) {
  ModelBuilder b;
  CModel *m = BuildTwoConstituents(b);
  const CTransportModel *pTM = m->GetTransportModel();
  struct Row {
    int c;
    const char *flux, *mass, *conc;
  };
  // Constituent 0 is Nitrate with real units; constituent 1 is Dye, whose columns have none.
  for (const Row &row : {Row{0, "[kg/d]", "[kg]", "[mg/l]"}, Row{1, "[-]", "[-]", "[-]"}}) {
    SCOPED_TRACE(row.c);
    std::ostringstream conc, poll;
    pTM->WriteConcentrationsHeader(conc, row.c, false, ::Options);
    pTM->WritePollutographHeader(poll, row.c, false, ::Options);
    // The unit follows directly on influx, channel and rivulet storage, while the store and total
    // columns put a blank before it.
    std::string expected = std::string("time[d],date,hour,influx") + row.flux + ",Channel Storage" + row.mass +
                           ",Rivulet Storage" + row.mass;
    for (const std::string &store : STORES_CSV) { expected += "," + store + " " + row.conc; }
    expected += std::string(", Total Mass ") + row.mass + ", Cum. Loading " + row.mass + ", Cum. Mass Lost " +
                row.mass + ", MB Error " + row.mass + "\n";
    EXPECT_EQ(conc.str(), expected);
    // Two columns for three sub-basins: "Hidden" is not gauged and is left out.
    EXPECT_EQ(poll.str(), std::string("time[d],date,hour,ID=1 ") + row.conc + ",Outlet " + row.conc + "\n");
    // The ten are three time cells, influx, channel and rivulet storage in front, and four totals
    // at the end.
    EXPECT_EQ(Split(Lines(conc.str())[0], ',').size(), 15u);  // 10 + 5 stores
  }
}

// A row has a value under every heading; at model time 0 the influx is "---".
TEST_F(TransportOutputTest, CsvRowsFillEveryColumn) {
  ModelBuilder b;
  CModel *m = BuildTwoConstituents(b);
  const CTransportModel *pTM = m->GetTransportModel();
  TransportStepper stepper(m);
  // Each pass writes the row for the current time and then steps, so the rows stand at the start
  // and after one and two steps.
  for (int n = 0; n < 3; n++) {
    SCOPED_TRACE(n);
    time_struct tt;
    // The stepper's time is converted as Step converts it, so the row carries the date of the
    // state it shows.
    JulianConvert(stepper.Time(), ::Options.julian_start_day, ::Options.julian_start_year, tt);
    std::ostringstream conc, poll;
    pTM->WriteConcentrationsRow(conc, 0, false, tt);
    pTM->WritePollutographRow(poll, 0, false, tt);
    const std::vector<std::string> cells = Split(Lines(conc.str())[0], ',');
    ASSERT_EQ(cells.size(), 15u);
    EXPECT_EQ(cells[1], tt.date_string);
    EXPECT_EQ(cells[2], DecDaysToHours(tt.julian_day));
    // No mass enters this model from outside, so the influx after the first row is written as a
    // plain 0.
    EXPECT_EQ(cells[3], n == 0 ? "---" : "0");
    const constituent_budget B = pTM->GetMassBudget(0);
    // Cells 0-2 are time, 3-5 influx, channel and rivulet storage and 6-10 the stores, which puts
    // the total mass at 11.
    EXPECT_NEAR(std::stod(cells[11]), B.total, 1e-5 * B.total);  // kg: masses per area x km2 x 1e6
    // The pond is the third store column, cell 6 + 2 = 8, but compartment 3, because ATMOS_PRECIP
    // is compartment 2 and has no column.
    EXPECT_NEAR(std::stod(cells[8]), pTM->GetCompartmentConcentration(0, 3), 1e-5);  // the pond, mg/l
    const std::vector<std::string> outflow = Split(Lines(poll.str())[0], ',');
    ASSERT_EQ(outflow.size(), 5u);
    // After three time cells come sub-basin 1 and then Outlet, which has index 1 in the model,
    // hence cell 4.
    EXPECT_NEAR(std::stod(outflow[4]), pTM->GetOutflowConcentration(1, 0), 1e-6);
    stepper.Step();
  }
  // kg: 10 mm at 4 mg/l over 2 km2 and 20 mm at 2 mg/l over 3 km2.
  EXPECT_NEAR(pTM->GetConstituent(0)->initial_mass, 10.0 * 4.0 * 2.0 + 20.0 * 2.0 * 3.0, 1e-9);
}

TEST_F(TransportOutputTest, Tb0HeadersAndRows) {
  ModelBuilder b;
  ::Options.run_name = "calib";
  CModel *m = BuildTwoConstituents(b);
  const CTransportModel *pTM = m->GetTransportModel();
  // Names that hold blanks are quoted, since blanks separate the columns in tb0.
  const std::string stores = " \"Surface Water\" \"Cum. Losses to Atmosphere\" \"Ponded Water\" \"Soil Water[0]\" "
                             "\"Soil Water[1]\"";
  struct Row {
    int c;
    const char *flux, *mass, *outflow;
  };
  // The same two constituents as in the csv test; tb0 writes units without brackets and "none" for
  // Dye.
  for (const Row &row : {Row{0, "kg/d", "kg", "mg/l"}, Row{1, "none", "none", "none"}}) {
    SCOPED_TRACE(row.c);
    std::ostringstream conc, poll;
    pTM->WriteConcentrationsHeader(conc, row.c, true, ::Options);
    pTM->WritePollutographHeader(poll, row.c, true, ::Options);
    const std::vector<std::string> c_lines = Lines(conc.str()), p_lines = Lines(poll.str());
    // Ten opening lines, of which two are compared below, and the twelve listed for each file.
    ASSERT_EQ(c_lines.size(), 22u);
    ASSERT_EQ(p_lines.size(), 22u);
    EXPECT_EQ(c_lines[1], ":FileType tb0 ASCII EnSim 1.0");
    EXPECT_EQ(c_lines[9], ":RunName       calib");
    const std::string mass = std::string(" ") + row.mass;
    // Twelve columns: influx and the two channel stores, five water stores and four totals. The
    // names, units, types and formats must each list that many.
    const std::vector<std::string> concentrations = {
        ":Format        Instantaneous",
        "#",
        ":StartTime " + Tb0TimeStamp(0.0, ::Options),
        ":DeltaT 24:00:00.00",
        "#",
        ":ColumnMetaData",
        "  :ColumnName influx \"Channel storage\" \"Rivulet storage\"" + stores +
            " \"Total Mass\" \"Cum. Loading\" \"Cum. Mass lost\" \"MB error\"",
        std::string("  :ColumnUnits ") + row.flux + mass + mass + " mgL mgL mgL mgL mgL" + mass + mass + mass + mass,
        "  :ColumnType float float float float float float float float float float float float",
        "  :ColumnFormat -1 0 0 0 0 0 0 0 0 0 0 0",
        ":EndColumnMetaData",
        ":EndHeader"};
    EXPECT_EQ(std::vector<std::string>(c_lines.begin() + 10, c_lines.end()), concentrations);
    // The same twelve lines with two columns, one for each gauged sub-basin.
    const std::vector<std::string> pollutographs = {
        ":Format        Instantaneous", "#", ":StartTime " + Tb0TimeStamp(0.0, ::Options), ":DeltaT 24:00:00.00",
        "#", ":ColumnMetaData", "  :ColumnName ID=1 Outlet",
        std::string("  :ColumnUnits ") + row.outflow + " " + row.outflow, "  :ColumnType float float",
        "  :ColumnFormat 0 0", ":EndColumnMetaData", ":EndHeader"};
    EXPECT_EQ(std::vector<std::string>(p_lines.begin() + 10, p_lines.end()), pollutographs);
  }

  time_struct tt;
  JulianConvert(0.0, ::Options.julian_start_day, ::Options.julian_start_year, tt);
  std::ostringstream conc, poll;
  pTM->WriteConcentrationsRow(conc, 0, true, tt);
  pTM->WritePollutographRow(poll, 0, true, tt);
  const std::vector<std::string> values = Tb0Values(Lines(conc.str())[0]);
  // A tb0 row holds no time cells; the header's StartTime and DeltaT place it in time.
  ASSERT_EQ(values.size(), 12u);  // 7 + 5 stores
  // The influx at model time 0 is a number here, where csv writes "---".
  EXPECT_EQ(values[0], "0.0");
  EXPECT_EQ(Tb0Values(Lines(poll.str())[0]).size(), 2u);
}

TEST_F(TransportOutputTest, WithoutGaugedSubBasinsThePollutographHoldsTimesOnly) {
  ModelBuilder b;
  Constituent(b, "Nitrate");
  b.SubBasin([](CModel &m) { return new CSubBasin(1, "A", &m, -1, nullptr, PARAM_AUTO, PARAM_AUTO, false); });
  b.HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.BuildInitialized();
  time_struct tt;
  // Model time 1 rather than 0, so these are rows as written after a step.
  JulianConvert(1.0, ::Options.julian_start_day, ::Options.julian_start_year, tt);
  std::ostringstream csv_head, csv_row, tb0_row;
  m->GetTransportModel()->WritePollutographHeader(csv_head, 0, false, ::Options);
  m->GetTransportModel()->WritePollutographRow(csv_row, 0, false, tt);
  m->GetTransportModel()->WritePollutographRow(tb0_row, 0, true, tt);
  EXPECT_EQ(csv_head.str(), "time[d],date,hour\n");
  EXPECT_EQ(Split(Lines(csv_row.str())[0], ',').size(), 3u);
  // Without time cells and without gauges, nothing is left of a tb0 row but its line end.
  EXPECT_EQ(tb0_row.str(), "\n");
}

// A whole run from the tracer model's files: the files named after the
// constituent and the run, a row per step, and the budget identity on every
// row to the six digits written.
TEST_F(TransportOutputTest, WholeRunWritesTheFilesAndEveryRowBalances) {
  struct Row {
    const char *format_line;  // added to the main model file
    const char *concentrations, *pollutographs;
  };
  // The first run checks the run name in front of the csv names, the second the tb0 names with no
  // run name given.
  const Row rows[] = {{":RunName calib\n", "calib_TracerConcentrations.csv", "calib_TracerPollutographs.csv"},
                      {":WriteEnsimFormat\n", "TracerConcentrations.tb0", "TracerPollutographs.tb0"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.concentrations);
    ScopedOutputDir run;
    WriteTextFile(run.Path() + "tracer.jdi", FixtureText("tracer/tracer.jdi") + row.format_line);
    for (const char *ext : {"jdp", "jdh", "jdc", "jdt"}) {
      WriteTextFile(run.Path() + "tracer." + ext, FixtureText(std::string("tracer/tracer.") + ext));
    }
    std::string console;
    // The program runs inside the directory, so the model name "tracer" finds its files there.
    // Input from /dev/null gives any prompt an end of file instead of a wait.
    ASSERT_EQ(RunCommand("cd '" + run.Path() + "' && '" + std::string(JENDO_EXE) + "' tracer < /dev/null 2>&1",
                         console),
              0)
        << console;
    const bool tb0 = std::string(row.concentrations).find(".tb0") != std::string::npos;
    std::vector<std::string> lines = ReadLines(run.Path() + row.concentrations);
    std::vector<std::string> outflows = ReadLines(run.Path() + row.pollutographs);
    // The data start after 22 header lines in tb0 and after one in csv, as the header tests count
    // them.
    const size_t header = tb0 ? 22 : 1;
    ASSERT_EQ(lines.size(), header + 61);  // model time 0 and 60 steps
    ASSERT_EQ(outflows.size(), header + 61);
    double initial = 0.0;
    for (size_t r = header; r < lines.size(); r++) {
      SCOPED_TRACE(lines[r]);
      std::vector<std::string> cells = tb0 ? Tb0Values(lines[r]) : Split(lines[r], ',');
      // Dropping the three time cells lets both formats share the indices below. It also leaves
      // "---" in cell 0, which is not converted to a number.
      if (!tb0) { cells.erase(cells.begin(), cells.begin() + 3); }
      ASSERT_EQ(cells.size(), 7u + 4u);  // SURFACE_WATER, ATMOSPHERE, PONDED_WATER, SOIL[0]
      // Influx, channel and rivulet storage are cells 0-2 and the four stores 3-6, so the totals
      // begin at 7.
      const double total = std::stod(cells[7]), loading = std::stod(cells[8]), lost = std::stod(cells[9]),
                   error = std::stod(cells[10]);
      // The row at model time 0 gives the mass that later rows are balanced against.
      if (r == header) { initial = total; }
      const double scale = std::max({1.0, std::fabs(total), std::fabs(loading), std::fabs(lost)});
      EXPECT_NEAR((total - initial) + (lost - loading), error, 1e-5 * scale);  // six digits written
      // The error column is written from its own value and not from the rounded totals, so it can
      // be held to a far tighter limit than the sum above.
      EXPECT_LE(std::fabs(error), 1e-9 * scale);
      // Two outflow columns, with three time cells before them in csv.
      EXPECT_EQ((tb0 ? Tb0Values(outflows[r]) : Split(outflows[r], ',')).size(), tb0 ? 2u : 5u);
    }
    EXPECT_NEAR(initial, 1000.0, 1e-9);  // kg: 20 mm at 1 mg/l over 50 km2
  }
}

TEST_F(TransportOutputTest, WithoutConstituentsNoTransportFileIsMade) {
  ModelBuilder b;
  Flow(b, PONDED_WATER, -1, SOIL, 0, 1.0);
  b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
  CModel *m = b.BuildInitialized();
  time_struct tt;
  // The driver's own functions run in this process, so the files land in the fixture's directory.
  RunTimeZero(*m, ::Options, tt);
  RunTimeLoop(*m, ::Options, tt);
  m->CloseOutputStreams();
  // Without this check the loop below would also pass if the run had written nothing at all.
  ASSERT_TRUE(std::filesystem::exists(dir.Path() + "WatershedStorage.csv"));  // the standard files are there
  for (const auto &entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find("Concentrations"), std::string::npos) << name;
    EXPECT_EQ(name.find("Pollutographs"), std::string::npos) << name;
  }
}

// A directory where the file would be cannot be opened; a link to /dev/full
// takes no byte, so the header cannot be written.
TEST_F(TransportOutputDeathTest, FileThatCannotBeMadeStopsTheRun) {
  const char *const CSV = "CTransportModel::WriteOutputFileHeaders";
  const char *const TB0 = "CTransportModel::WriteEnsimOutputFileHeaders";
  struct Row {
    const char *file;
    out_format format;
    bool full;  // a link to /dev/full, else a directory
    const char *caller;
  };
  // The csv and tb0 headers are written by different functions, so the rows cover both, with a
  // file that does not open and one that does not take the header.
  const Row rows[] = {{"NitrateConcentrations.csv", OUTPUT_STANDARD, false, CSV},
                      {"NitratePollutographs.csv", OUTPUT_STANDARD, false, CSV},
                      {"NitrateConcentrations.tb0", OUTPUT_ENSIM, false, TB0},
                      {"NitrateConcentrations.csv", OUTPUT_STANDARD, true, CSV},
                      {"NitratePollutographs.tb0", OUTPUT_ENSIM, true, TB0}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.file);
    ScopedOutputDir run;
    const std::string path = run.Path() + row.file;
    if (row.full) {
      // Opening the link succeeds and the failure shows when the header is written, which leads to
      // the other message.
      std::filesystem::create_symlink("/dev/full", path);
    } else {
      std::filesystem::create_directory(path);
    }
    // The whole model is made inside the lambda, so it is built in the death test's child process
    // and the exit does not end the test itself.
    auto build = [&] {
      ModelBuilder b;
      Constituent(b, "Nitrate");
      b.SubBasin(1, -1).HRU(1, 1, 1.0).Gauge("G");
      ::Options.output_format = row.format;
      // Initialisation is enough to reach the failure, because the output files are opened and
      // their headers written there.
      b.BuildInitialized();
    };
    EXPECT_EXIT(build(), ::testing::ExitedWithCode(1), "");
    const std::string message = row.full ? ": Unable to write to output file " + path + " (disk full or file not "
                                                                                          "writable?)"
                                         : ": Unable to open output file " + path + " for writing.";
    // The child's errors file stays on disk after it exits, in this row's own directory, so it is
    // read from run and not from dir.
    EXPECT_EQ(LastLine(run.ErrorsFilePath()), std::string("ERROR : ") + row.caller + message);
  }
}

}  // namespace
