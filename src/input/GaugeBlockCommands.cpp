// The .jdt blocks that act on several gauges at once: gauge lists, gauge
// data tables and the monthly blocks.
#include <string>
#include <vector>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/TextConversions.h"
#include "input/TimeSeriesFileState.h"
#include "model/Model.h"

namespace {

// Passed as the second and third constructor arguments of each gauge built from :GaugeList, before
// the listed attributes are applied to it.
constexpr double NO_LOCATION = -33333.3;
constexpr int DATA_TABLE_START_YEAR = 1863;  // of a table without :StartTime

// ---- monthly blocks -------------------------------------------------------------

struct MonthlyBlock {
  // Matched against the input word, and also the source of the block's closing word.
  const char *command;
  const char *name;  // in the block's messages
  const char *echo;
  // The setter is handed a pointer to an array that lives for one row only, so a setter listed
  // here has to copy the values rather than keep the pointer.
  void (CGauge::*set)(const double *);
};

// :MonthlyEvapFactors shares its message name, echo and setter with :MonthlyAveEvaporations, so
// the later of the two blocks sets the same gauge values again. It still closes with its own word,
// :EndMonthlyEvapFactors.
const MonthlyBlock kMonthlyBlocks[] = {
    {":MonthlyAveTemperatures", ":MonthlyAveTemperatures", "Monthly Average temperatures",
     &CGauge::SetMonthlyAveTemps},
    {":MonthlyMinTemperatures", ":MonthlyMinTemperatures", "Monthly Minimum temperatures",
     &CGauge::SetMonthlyMinTemps},
    {":MonthlyMaxTemperatures", ":MonthlyMaxTemperatures", "Monthly Maximum temperatures",
     &CGauge::SetMonthlyMaxTemps},
    {":MonthlyAveEvaporations", ":MonthlyAveEvaporations", "Monthly Average Evaporation", &CGauge::SetMonthlyPET},
    {":MonthlyEvapFactors", ":MonthlyAveEvaporations", "Monthly Average Evaporation", &CGauge::SetMonthlyPET},
};

// Each row names a gauge the model already holds, followed by its monthly values. The values go
// straight to that gauge as the row is read, so earlier rows stay applied when a later one is
// rejected.
void ReadMonthlyBlock(JDTState &st, const MonthlyBlock &b) {
  const std::string name = b.name;
  // Dropping the leading colon turns ":MonthlyEvapFactors" into ":EndMonthlyEvapFactors". The
  // string is a named local so that the pointer given to the rules stays valid while the rows are
  // read.
  const std::string terminator = ":End" + std::string(b.command).substr(1);
  const BlockRules rules{b.command, terminator.c_str(), true, false, SkipIsComment};
  st.f.ReadRows(rules, [&](const Words &s, int Len) {
    const int g = st.model.GetGaugeIndexFromName(s[0]);
    ExitGracefullyIf(g < 0, "ParseTimeSeriesFile:: " + name + ": invalid gauge name", EXIT_BAD_INPUT);
    // Word 0 is the gauge and words 1 to 12 are the months, so 13 words are needed before s[m + 1]
    // can be read. Further words are ignored.
    if (Len < 13) {
      WriteWarning(name + ": bad number of entries", st.Options.noisy_mode);
      return false;
    }
    double v[MONTHS_IN_YEAR];
    for (int m = 0; m < MONTHS_IN_YEAR; m++) {
      v[m] = FiniteValue(s[m + 1], name + " month " + std::to_string(m + 1) + " of gauge " + s[0]);
    }
    (st.model.GetGauge(g)->*b.set)(v);
    return true;
  });
}

// ---- gauge list -----------------------------------------------------------------

void GaugeList(JDTState &st) {
  // Works in three stages: the header fixes the columns, the rows are checked and collected, and
  // the gauges are created once reading is over.
  CReaderFrame &f = st.f;
  std::vector<std::string> attributes;
  bool header = true;
  while (header) {
    if (!f.ReadLine()) {
      f.ReportEndOfFile(":GaugeList", ":EndGaugeList");
      return;
    }
    if (SkipIsComment(f.s, f.Len)) { continue; }
    if (f.s[0] == ":Attributes") {
      // The command word is left out, so attributes[j] describes word j + 1 of a row. A repeated
      // :Attributes line replaces the earlier list.
      attributes.assign(f.s.begin() + 1, f.s.end());
    } else {
      if (f.s[0] != ":Units") { WriteWarning("Improper format of :GaugeList command", st.Options.noisy_mode); }
      header = false;
    }
  }
  struct Row {
    std::string name;
    std::vector<double> values;
  };
  std::vector<Row> rows;
  // The gauge name takes one word and each attribute another: two attributes give a width of 3.
  // Rows must match it exactly, which keeps the index j - 1 below within the attributes.
  const int width = static_cast<int>(attributes.size()) + 1;
  const BlockRules rules{":GaugeList", ":EndGaugeList", false, true, SkipIsComment};
  f.ReadRows(rules, [&](const Words &s, int Len) {
    if (Len != width) {
      f.ImproperFormat();
      return false;
    }
    Row r{s[0], {}};
    for (int j = 1; j < Len; j++) {
      r.values.push_back(
          FiniteValue(s[j], ":GaugeList " + attributes[static_cast<size_t>(j - 1)] + " of gauge " + s[0]));
    }
    rows.push_back(std::move(r));
    return true;
  });
  for (const Row &r : rows) {
    CGauge *pGauge = new CGauge(r.name, NO_LOCATION, NO_LOCATION, 0.0);
    st.model.AddGauge(pGauge);  // the model owns it, and refuses more than it can hold
    for (size_t j = 0; j < attributes.size(); j++) { pGauge->SetProperty(attributes[j], r.values[j]); }
  }
}

// ---- gauge data table --------------------------------------------------------------

void GaugeDataTable(JDTState &st) {
  // Header lines may come in any order, but all must precede the :Gauge line, which names the
  // columns. Values are gathered by column, and each column then becomes one time series of its
  // gauge.
  CReaderFrame &f = st.f;
  forcing_type kind = FORCING_UNRECOGNIZED;
  double start_day = 0.0;
  int start_year = DATA_TABLE_START_YEAR;
  double interval = 0.0;
  long long num_measurements = 0;
  const char *const terminator = ":EndGaugeDataTable";

  // Header lines up to the ":Gauge" line; a value word missing is reported.
  while (true) {
    if (!f.ReadLine()) {
      f.ReportEndOfFile(":GaugeDataTable", terminator);
      return;
    }
    if (SkipIsComment(f.s, f.Len)) { continue; }
    const std::string &w = f.s[0];
    if (w == ":Gauge") { break; }
    if (w == ":DataType") {
      if (!f.HasWords(2)) { continue; }
      kind = GetForcingTypeFromString(f.s[1]);
      ExitGracefullyIf(kind == FORCING_UNRECOGNIZED, "ParseTimeSeriesFile:GaugeDataTable: invalid data type specifier",
                       EXIT_BAD_INPUT);
    } else if (w == ":NumMeasurements") {
      if (f.HasWords(2)) { num_measurements = FiniteInteger(f.s[1], ":NumMeasurements"); }
    } else if (w == ":TimeIncrement") {
      if (f.HasWords(2)) { interval = FiniteValue(f.s[1], ":TimeIncrement"); }
    } else if (w == ":StartTime") {
      if (!f.HasWords(3)) { continue; }
      const time_struct tt = DateStringToTimeStruct(f.s[1], f.s[2]);
      start_day = tt.julian_day;
      start_year = tt.year;
    }
  }

  // The starting value of 0 makes this check also catch a header without :NumMeasurements.
  ExitGracefullyIf(num_measurements < 1, "ParseTimeSeriesFile:GaugeDataTable: :NumMeasurements not specified or invalid",
                   EXIT_BAD_INPUT);
  std::vector<int> gauges;
  // The frame still holds the :Gauge line here. Its names must be taken before ReadRows moves on
  // to other lines, which is also why the column descriptions are built beforehand.
  for (int i = 1; i < f.Len; i++) {
    const int g = st.model.GetGaugeIndexFromName(f.s[i]);
    ExitGracefullyIf(g < 0, "ParseTimeSeriesFile:GaugeDataTable: unrecognized gauge name", EXIT_BAD_INPUT);
    gauges.push_back(g);
  }
  // Columns grow with the rows read, never to the stated count beforehand:
  // only rows that are there take memory.
  std::vector<std::vector<double>> columns(gauges.size());
  std::vector<std::string> meaning;  // of each column's values
  for (int i = 1; i < f.Len; i++) { meaning.push_back(":GaugeDataTable value of gauge " + f.s[i]); }
  long long rows = 0;
  // Each row has one leading word, which is not used, and then one value per gauge. Times follow
  // from the start and the interval.
  const int width = static_cast<int>(gauges.size()) + 1;
  const BlockRules rules{":GaugeDataTable", terminator, false, false, SkipIsComment};
  const block_end end = f.ReadRows(rules, [&](const Words &s, int Len) {
    ExitGracefullyIf(Len != width, "ParseTimeSeriesFile:GaugeDataTable: incorrect number of columns in table",
                     EXIT_BAD_INPUT);
    // The count covers rows already stored, so with :NumMeasurements 3 the fourth row finds 3 and
    // is refused.
    ExitGracefullyIf(rows >= num_measurements,
                     "ParseTimeSeriesFile:GaugeDataTable: more measurement entries than specified by :NumMeasurements",
                     EXIT_BAD_INPUT);
    for (int j = 1; j < Len; j++) { columns[j - 1].push_back(FiniteValue(s[j], meaning[j - 1])); }
    rows++;
    return true;
  });
  // A table cut off by the end of the file adds no series to any gauge.
  if (end == BLOCK_AT_END_OF_FILE) { return; }
  ExitGracefullyIf(interval <= 0.0, "ParseTimeSeriesFile:GaugeDataTable: invalid interval", EXIT_BAD_INPUT);
  // Catches a table without a :DataType line; an unknown type word was already checked in the
  // header.
  ExitGracefullyIf(kind == FORCING_UNRECOGNIZED, "ParseTimeSeriesFile:GaugeDataTable: unrecognized datatype",
                   EXIT_BAD_INPUT);
  // Entry i of gauges and of columns belong together, both following the order of the :Gauge line.
  for (size_t i = 0; i < gauges.size(); i++) {
    CTimeSeries *pTS = new CTimeSeries(ForcingToString(kind), "", f.Parser().GetFilename(), start_day, start_year,
                                       interval, columns[i], true);
    st.model.GetGauge(gauges[i])->AddTimeSeries(pTS, kind);
  }
}

const CommandEntry<JDTState> kCommands[] = {
    {":GaugeList", "Gauge List", GaugeList},
    {":GaugeDataTable", "Gauge Data Table", GaugeDataTable},
};

}  // namespace

// Monthly blocks are matched first because their reader needs the table entry as well as the
// state, which the handlers in kCommands do not take. A true result for them means the word was
// recognized, not that its rows were accepted.
bool DispatchGaugeBlockCommand(const std::string &word, JDTState &st) {
  for (const MonthlyBlock &b : kMonthlyBlocks) {
    if (word == b.command) {
      st.f.Echo(b.echo);
      ReadMonthlyBlock(st, b);
      return true;
    }
  }
  return DispatchCommand(kCommands, word, st, st.f);
}

// Built from the same two tables the dispatcher searches, so a command added to either is listed
// here too.
std::vector<std::string> GaugeBlockCommandNames() {
  std::vector<std::string> names;
  for (const MonthlyBlock &b : kMonthlyBlocks) { names.push_back(b.command); }
  const std::vector<std::string> more = CommandNames(kCommands);
  names.insert(names.end(), more.begin(), more.end());
  return names;
}
