/*
 * Reads gauges and their forcing data into an existing model. ParseTimeSeriesFile lets the frame
 * deliver command lines and tries three command tables in turn. The commands share a JDTState:
 * :Gauge creates a gauge and makes it current, and later commands reach it through CurrentGauge,
 * so :Gauge has to come first. Data blocks are read by CTimeSeries from the frame's own parser,
 * which leaves the frame to continue after the lines consumed. Gauge locations are checked against
 * the interpolation method once the whole file is read.
 */
#include "input/TimeSeriesFileReader.h"

#include <memory>
#include <string>
#include <vector>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "input/TimeSeriesFileState.h"
#include "model/Model.h"

namespace {

// The frame keeps a reference to this record, so it has to outlive every frame built with it. The
// two lambdas capture nothing, which is what lets them convert to the plain function pointers the
// record holds.
const ReaderTexts kTexts{
    ".jdt",
    "ERROR opening *.jdt file: ",
    "Parsing Forcing Data File ",
    COMMENT_MARKS,
    BLOCK_EOF_RECORDED,
    [](const std::string &w, const CParser &p) {
      return "IGNORING unrecognized command: |" + w + "| in .jdt file " + p.GetFilename() +
             " line: " + std::to_string(p.GetLineNumber());
    },
    [](const std::string &w, const CParser &p) {
      return "Unrecognized command in .jdt file: |" + w + "| file: " + p.GetFilename() +
             " line: " + std::to_string(p.GetLineNumber());
    },
};

// A location not given: what the reader hands the gauge constructor.
constexpr double NO_LOCATION = -33333.3;

void Gauge(JDTState &st) {
  // The default name counts from 1: with two gauges in the model the next one is "Gauge3".
  std::string name = "Gauge" + std::to_string(st.model.GetNumGauges() + 1);
  // A second word beginning with "#" is a trailing comment, not a name.
  if (st.f.Len >= 2 && st.f.s[1][0] != '#') { name = st.f.s[1]; }
  st.gauge = new CGauge(name, NO_LOCATION, NO_LOCATION, 0.0);
  st.model.AddGauge(st.gauge);  // the model owns it
}

void EndGauge(JDTState &st) {
  const CGauge &g = CurrentGauge(st, "ParseTimeSeriesFile:: :EndGauge encountered before :Gauge");
  // A coordinate still equal to the starting value was never given. Exact comparison works because
  // the same constant was handed to the constructor. Elevation is not tested and may be left out.
  ExitGracefullyIf(g.GetLocation().latitude == NO_LOCATION,
                   "ParseTimeSeriesFile::latitude not specified for gauge station", EXIT_BAD_INPUT);
  ExitGracefullyIf(g.GetLocation().longitude == NO_LOCATION,
                   "ParseTimeSeriesFile::longitude not specified for gauge station", EXIT_BAD_INPUT);
}

// ":Latitude", ":Longitude" and ":Elevation": one value; a line without it is reported and skipped.
template <void (CGauge::*set)(double)>
void GaugeValue(JDTState &st, const char *message) {
  // Looked up before the words are counted, so a value line without a gauge stops the run even
  // when its value is missing too.
  CGauge &g = CurrentGauge(st, message);
  // The setter is a template argument, so one body serves three commands. The text built here
  // tells FiniteValue what is being read, for example ":Latitude of gauge Gauge1".
  if (st.f.HasWords(2)) { (g.*set)(FiniteValue(st.f.s[1], st.f.s[0] + " of gauge " + g.GetName())); }
}
void Latitude(JDTState &st) {
  GaugeValue<&CGauge::SetLatitude>(st, "ParseTimeSeriesFile::Latitude specified outside of a :Gauge-:EndGauge statement");
}
void Longitude(JDTState &st) {
  GaugeValue<&CGauge::SetLongitude>(st,
                                    "ParseTimeSeriesFile::Longitude specified outside of a :Gauge-:EndGauge statement");
}
void Elevation(JDTState &st) {
  GaugeValue<&CGauge::SetElevation>(st,
                                    "ParseTimeSeriesFile::Elevation specified outside of a :Gauge-:EndGauge statement");
}

// A single-series data block attached to the current gauge under the kind.
void AttachSeries(JDTState &st, const char *message, const std::string &name, forcing_type kind) {
  CGauge &g = CurrentGauge(st, message);
  // Parse is given the parser of the file being read, main or continuation, and takes the block's
  // lines from it. The command loop then goes on from wherever Parse stopped.
  std::unique_ptr<CTimeSeries> pTS = CTimeSeries::Parse(&st.f.Parser(), true, name, "", false);
  // After release nothing here deletes the series; from then on it is the gauge's.
  g.AddTimeSeries(pTS.release(), kind);
}

const char *const kRainMessage =
    "ParseTimeSeriesFile::Rainfall data added before specifying a gauge station and its properties";
const char *const kSnowMessage =
    "ParseTimeSeriesFile::Snow data added before specifying a gauge station and its properties";
const char *const kTempMessage =
    "ParseTimeSeriesFile::Temperature data added before specifying a gauge station and its properties";
const char *const kPrecipMessage =
    "ParseTimeSeriesFile::Precipitation data added outside of a :Gage-:EndGauge statement";

void Rain(JDTState &st) { AttachSeries(st, kRainMessage, "RAINFALL", RAINFALL); }
void Snow(JDTState &st) { AttachSeries(st, kSnowMessage, "SNOWFALL", SNOWFALL); }
void MinTemperature(JDTState &st) { AttachSeries(st, kTempMessage, "TEMP_DAILY_MIN", TEMP_DAILY_MIN); }
void MaxTemperature(JDTState &st) { AttachSeries(st, kTempMessage, "TEMP_DAILY_MAX", TEMP_DAILY_MAX); }
void AveTemperature(JDTState &st) { AttachSeries(st, kTempMessage, "TEMP_DAILY_AVE", TEMP_DAILY_AVE); }
// Runs for both :TotalPrecip and :Precipitation.
void TotalPrecip(JDTState &st) { AttachSeries(st, kPrecipMessage, "PRECIP", PRECIP); }

// ":Data kind": a kind that is no forcing keyword is a recorded error; its
// block is still read, so that its lines are not taken for commands.
void Data(JDTState &st) {
  // Echoed here and not through the table, because the text includes the kind. The length test is
  // needed since this comes before the check for a missing word.
  st.f.Echo("Time Series Data: " + (st.f.Len >= 2 ? st.f.s[1] : std::string()));
  CGauge &g = CurrentGauge(st, "ParseTimeSeriesFile::Time Series Data added outside of a :Gage-:EndGauge statement");
  if (!st.f.HasWords(2)) { return; }
  const std::string kind_word = st.f.s[1];
  const forcing_type kind = GetForcingTypeFromString(kind_word);
  if (kind == FORCING_UNRECOGNIZED) {
    ExitGracefully("ParseTimeSeriesFile: :Data command: unrecognized forcing type " + kind_word,
                   EXIT_BAD_INPUT_NOTED);
  }
  std::unique_ptr<CTimeSeries> pTS = CTimeSeries::Parse(&st.f.Parser(), true, kind_word, "", false);
  // For an unrecognized kind the series stays with pTS and is deleted on return.
  if (kind != FORCING_UNRECOGNIZED) { g.AddTimeSeries(pTS.release(), kind); }
}

void AttachAll(CGauge &g, std::vector<std::unique_ptr<CTimeSeries>> &series, const forcing_type *kinds, int n) {
  // series and kinds run in parallel and must both hold at least n entries. The vector keeps null
  // pointers afterwards, so its own destruction deletes nothing.
  for (int i = 0; i < n; i++) { g.AddTimeSeries(series[i].release(), kinds[i]); }
}

void MultiData(JDTState &st) {
  CGauge &g = CurrentGauge(
      st, "ParseTimeSeriesFile:: :MultiData command added before specifying a gauge station and its properties");
  forcing_type kinds[MAX_MULTIDATA];
  // Preset so that a slot the parser does not fill holds a definite kind instead of an undefined
  // value.
  for (forcing_type &k : kinds) { k = FORCING_UNRECOGNIZED; }
  int n = 0;
  std::vector<std::unique_ptr<CTimeSeries>> series = CTimeSeries::ParseMultiple(&st.f.Parser(), n, kinds, true);
  // n is set by the parse. Stopping here keeps a block without series from passing as a successful
  // command that attached nothing.
  ExitGracefullyIf(n < 1, "Parse :Multidata command - no series specified", EXIT_BAD_INPUT);
  AttachAll(g, series, kinds, n);
}

void EnsimTimeSeries(JDTState &st) {
  CGauge &g = CurrentGauge(
      st, "ParseTimeSeriesFile:: ensim time series file specified before specifying a gauge station and its "
          "properties");
  // The name may contain blanks: ":EnsimTimeSeries met data.tb0" arrives as three words and gives
  // "met data.tb0".
  std::string name = JoinWords(st.f.s, st.f.Len, 1);
  st.f.Echo("Ensim Time Series: " + name);
  // FileName is the reader's main file, so a relative name is taken from that file's directory
  // even when the command stands in a continuation file.
  name = ResolveInputFileName(name, GetDirectoryName(st.f.FileName()));
  forcing_type kinds[MAX_MULTIDATA];
  for (forcing_type &k : kinds) { k = FORCING_UNRECOGNIZED; }
  int n = 0;
  // The series come from the named file and not from the frame's parser, so the next command is
  // simply the next line.
  std::vector<std::unique_ptr<CTimeSeries>> series = CTimeSeries::ParseEnsimTb0(name, n, kinds);
  ExitGracefullyIf(n < 1, "Parse :EnsimTimeSeries command - no series specified- likely incorrect .tb0 format",
                   EXIT_BAD_INPUT);
  AttachAll(g, series, kinds, n);
}

const char *const kCorrectionMessage =
    "ParseTimeSeriesFile::Precipitation correction added before specifying a gauge station and its properties";

void RainCorrection(JDTState &st) {
  CGauge &g = CurrentGauge(st, kCorrectionMessage);
  // A line without a value is reported and leaves the gauge's correction as it was.
  if (st.f.HasWords(2)) {
    g.SetProperty("RAINFALL_CORR", FiniteValue(st.f.s[1], ":RainCorrection of gauge " + g.GetName()));
  }
}
void SnowCorrection(JDTState &st) {
  CGauge &g = CurrentGauge(st, kCorrectionMessage);
  if (st.f.HasWords(2)) {
    g.SetProperty("SNOWFALL_CORR", FiniteValue(st.f.s[1], ":SnowCorrection of gauge " + g.GetName()));
  }
}
void CloudTempRanges(JDTState &st) {
  CGauge &g = CurrentGauge(
      st, "ParseTimeSeriesFile::Cloudcover temperature ranges added before specifying a gauge station and its "
          "properties");
  // Both values are required before either is stored, so a line with only a minimum does not
  // change one end of the range and leave the other.
  if (!st.f.HasWords(3)) { return; }
  g.SetProperty("CLOUD_MIN_RANGE",
                FiniteValue(st.f.s[1], ":CloudTempRanges minimum of gauge " + g.GetName()));
  g.SetProperty("CLOUD_MAX_RANGE",
                FiniteValue(st.f.s[2], ":CloudTempRanges maximum of gauge " + g.GetName()));
}

// A monthly normal on one line: exactly 13 words, or at least 13 for the
// evaporation form, whose further words are ignored.
template <void (CGauge::*set)(const double *)>
void MonthlyNormal(JDTState &st, const char *message, bool more_allowed) {
  CGauge &g = CurrentGauge(st, message);
  // Thirteen is the command word plus twelve months. With 14 words a temperature normal is refused
  // and reported, while the evaporation form reads words 1 to 12 and drops the last.
  if (st.f.Len != 13 && !(more_allowed && st.f.Len > 13)) {
    st.f.ImproperFormat();
    return;
  }
  double v[MONTHS_IN_YEAR];
  for (int m = 0; m < MONTHS_IN_YEAR; m++) {
    // The offset of 1 steps over the command word, and it also numbers the months from 1 in the
    // message: m = 0 reads s[1] as month 1.
    v[m] = FiniteValue(st.f.s[m + 1],
                       st.f.s[0] + " month " + std::to_string(m + 1) + " of gauge " + g.GetName());
  }
  (g.*set)(v);
}
void MonthlyAveTemperature(JDTState &st) {
  MonthlyNormal<&CGauge::SetMonthlyAveTemps>(
      st, "ParseTimeSeriesFile::Monthly Average Temperatures declared before specifying a gauge station and its "
          "properties",
      false);
}
void MonthlyMinTemperature(JDTState &st) {
  MonthlyNormal<&CGauge::SetMonthlyMinTemps>(
      st, "ParseTimeSeriesFile::Monthly Minimum Temperatures declared before specifying a gauge station and its "
          "properties",
      false);
}
void MonthlyMaxTemperature(JDTState &st) {
  MonthlyNormal<&CGauge::SetMonthlyMaxTemps>(
      st, "ParseTimeSeriesFile::Monthly Maximum Temperatures declared before specifying a gauge station and its "
          "properties",
      false);
}
// Also runs for :MonthlyEvapFactor, whose values are therefore stored in the same way.
void MonthlyAveEvaporation(JDTState &st) {
  MonthlyNormal<&CGauge::SetMonthlyPET>(
      st, "ParseTimeSeriesFile::Monthly Average Evaporation declared before specifying a gauge station and its "
          "properties",
      true);
}

// Searched from the top for an exact match. This table is tried before the gauge-block and
// observation tables, so a word added here would hide the same word there.
const CommandEntry<JDTState> kCommands[] = {
    {":Gauge", "Gauge Information Begin", Gauge},
    {":EndGauge", "End Gauge", EndGauge},
    {":Latitude", "Gauge latitude", Latitude},
    {":Longitude", "Gauge longitude", Longitude},
    {":Elevation", "Gauge elevation", Elevation},
    {":Rain", "Rainfall data", Rain},
    {":Snow", "Snow data", Snow},
    {":MinTemperature", "Minumum Temperature data", MinTemperature},
    {":MaxTemperature", "Maximum Temperature data", MaxTemperature},
    {":TotalPrecip", "Total Precipitation data", TotalPrecip},
    {":Precipitation", "Total Precipitation data", TotalPrecip},
    {":AveTemperature", "Ave. Temperature data", AveTemperature},
    {":Data", nullptr, Data},
    {":MultiData", "Multiple Time Series", MultiData},
    {":EnsimTimeSeries", nullptr, EnsimTimeSeries},
    {":RainCorrection", "Rainfall Correction", RainCorrection},
    {":SnowCorrection", "Snowfall Correction", SnowCorrection},
    {":CloudTempRanges", "Cloud cover temperature ranges", CloudTempRanges},
    {":MonthlyAveTemperature", "Monthly Average Temperatures", MonthlyAveTemperature},
    {":MonthlyAveEvaporation", "Monthly Average Evaporation", MonthlyAveEvaporation},
    {":MonthlyEvapFactor", "Monthly Average Evaporation", MonthlyAveEvaporation},
    {":MonthlyMinTemperature", "Monthly Minimum Temperatures", MonthlyMinTemperature},
    {":MonthlyMaxTemperature", "Monthly Maximum Temperatures", MonthlyMaxTemperature},
};

// Distance weights need every gauge's place; a listed gauge gets no check
// of its own, so one without a place would weigh in from nowhere.
void CheckGaugeLocations(const CModel &model, const optStruct &Options) {
  // Other interpolation methods are not checked, so their gauges may lack a place.
  const bool by_distance = Options.interpolation == INTERP_NEAREST_NEIGHBOR ||
                           Options.interpolation == INTERP_INVERSE_DISTANCE ||
                           Options.interpolation == INTERP_INVERSE_DISTANCE_ELEVATION;
  // With a single gauge there is nothing to weigh by distance, and a missing place is accepted.
  if (!by_distance || model.GetNumGauges() < 2) { return; }
  for (int g = 0; g < model.GetNumGauges(); g++) {
    const location loc = model.GetGauge(g)->GetLocation();
    if (loc.latitude == NO_LOCATION || loc.longitude == NO_LOCATION) {
      // Recorded instead of stopping at once, so the loop goes on and each gauge without a place
      // is named.
      ExitGracefully("ParseTimeSeriesFile: gauge " + model.GetGauge(g)->GetName() +
                         " has no latitude or longitude, which the interpolation of several gauges by distance needs",
                     EXIT_BAD_INPUT_NOTED);
    }
  }
}

}  // namespace

CGauge &CurrentGauge(const JDTState &st, const char *message) {
  // The commands pass their own message, so the stop tells which kind of line came before its
  // gauge. The test has to precede the dereference below.
  ExitGracefullyIf(st.gauge == nullptr, message, EXIT_BAD_INPUT);
  return *st.gauge;
}

bool ParseTimeSeriesFile(CModel *&pModel, const optStruct &Options) {
  // Has to come before the state is built, which binds a reference to the model.
  ExitGracefullyIf(pModel == nullptr, "ParseTimeSeriesFile: model has not yet been created.", EXIT_BAD_INPUT);
  CReaderFrame frame(Options.jdt_filename, kTexts, Options);
  // Open has already printed the error; false leaves it to the caller to decide what a missing
  // file means.
  if (!frame.Open()) { return false; }
  frame.PrintBanner();
  JDTState st{frame, *pModel, Options};
  frame.Run([&](const std::string &word) {
    // The tables are tried from left to right and the first that knows the word runs it; the rest
    // are then skipped. When none does, false sends the word to the frame's default rule.
    return DispatchCommand(kCommands, word, st, frame) || DispatchGaugeBlockCommand(word, st) ||
           DispatchObservationCommand(word, st);
  });
  // Waits for the end of the file because the number of gauges decides whether the check applies,
  // and a :Gauge may stand on any line.
  CheckGaugeLocations(*pModel, Options);
  return true;
}

std::vector<std::string> TimeSeriesFileCommandNames() {
  std::vector<std::string> names = CommandNames(kCommands);
  // Lists the words of the same three tables, in the order they are tried. The words the frame
  // handles itself are not included; FrameCommandNames gives those.
  for (const std::vector<std::string> &more : {GaugeBlockCommandNames(), ObservationCommandNames()}) {
    names.insert(names.end(), more.begin(), more.end());
  }
  return names;
}
