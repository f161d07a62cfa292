// Bad input of every family in the five files, as a user meets it: jendo run
// on an edited copy of the tiny model ends with status 1, an "ERROR : " line
// that starts with the row's text and names the file and the line, nothing
// in the output directory but the errors file, and its inputs unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

// How a row spoils its file. The first four act on the first line that contains the anchor. The
// last two ignore anchor and text, and keep the file from being written at all.
enum edit_kind {
  REPLACE,   // the first line holding the anchor becomes the text
  INSERT,    // the text is put after the first line holding the anchor
  DELETE,    // the first line holding the anchor goes
  TRUNCATE,  // the file ends before the first line holding the anchor
  MISSING,   // the file is not there
  DIRECTORY  // a directory of the file's name stands in its place
};

// One bad input and the message it must produce. Rows are filled in by position, so the order of
// the fields matters, and a row that ends after message gets an empty also.
struct CatalogueRow {
  const char *label;
  // Written without the dot and compared with kExtensions. A value that matches none of them would
  // leave the whole model unedited.
  const char *file;  // extension of the edited file
  edit_kind edit;
  // Matched as a plain substring, so indentation does not matter, but neither do word ends: a
  // short anchor can be caught by an earlier line than the one meant.
  const char *anchor;
  // May hold several lines joined by newlines. It then counts as one entry while the edit is made
  // and becomes several lines of the file when the text is joined. DELETE and TRUNCATE do not use
  // it.
  std::string text;
  // Only the start is needed, which lets a row leave out a changing tail such as a line number. It
  // may run over a line break, as in the row whose message goes on with GRASS on the next line. It
  // is empty in tests that check otherwise.
  const char *message;      // start of the expected "ERROR : " message
  const char *also = "";    // a second message the run must show (console or errors file), when not empty
};

// The five files that make up the tiny model; each is copied from the fixtures unless the row's
// edit takes it away.
const char *const kExtensions[] = {"jdi", "jdp", "jdh", "jdc", "jdt"};

// Splits the original into lines, edits at the first line holding the anchor and joins the lines
// again. Each line comes back with a newline, so a last line without one gains it. An anchor found
// nowhere fails the test but still returns the text unedited; a fatal ASSERT cannot be used here,
// because it needs a function returning void.
std::string Edited(const std::string &original, const CatalogueRow &row) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < original.size()) {
    const size_t end = original.find('\n', start);
    // A last line without a newline has no end position, so the rest of the text is taken.
    lines.push_back(original.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // After a final newline start equals the size and the loop ends, so no empty line is added at
    // the end.
    start = end == std::string::npos ? original.size() : end + 1;
  }
  size_t at = 0;
  while (at < lines.size() && lines[at].find(row.anchor) == std::string::npos) { at++; }
  EXPECT_LT(at, lines.size()) << "no line of tiny." << row.file << " holds \"" << row.anchor << "\"";
  // The failed expectation above does not stop the function, so this guard keeps the edits from
  // indexing past the last line.
  if (at < lines.size()) {
    switch (row.edit) {
      case REPLACE: lines[at] = row.text; break;
      // One past the anchor, so the text follows it. When the anchor is the last line this is the
      // end iterator, where insert simply appends.
      case INSERT: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at) + 1, row.text); break;
      case DELETE: lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at)); break;
      // Drops the anchor line itself as well as what follows it. With ":EndSoilClasses" as the
      // anchor, the block is left open at the end of the file.
      case TRUNCATE: lines.resize(at); break;
      // RunEdited deals with these two before it would call this function; they are listed so that
      // the switch names every kind of edit.
      case MISSING:
      case DIRECTORY: break;
    }
  }
  std::string text;
  for (const std::string &l : lines) { text += l + "\n"; }
  return text;
}

// What the run shows: its console and its errors file.
struct RunResult {
  // Exit status of the program: 1 for a refused run, 0 for one that goes through.
  int status;
  // Standard output and standard error together, since the command joins them.
  std::string console;
  // One entry per line of the file, so a message with a line break in it takes up several entries;
  // ErrorsText joins them for searching.
  std::vector<std::string> errors_file;
};

// A refused run leaves its inputs as they were and writes nothing but the errors file.
RunResult RunEdited(const ScopedOutputDir &dir, const CatalogueRow &row, bool refused = true) {
  // The fixtures are only read. The model is built in the test's own directory, so a run that
  // changed its inputs could not spoil the fixtures for other tests.
  const std::string fixtures = std::string(JENDO_FIXTURES) + "/tiny/";
  // Pairs of extension and text exactly as written to disk, kept for the comparison after the run.
  // A file that is left out or replaced by a directory has no entry and so is not compared.
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const char *ext : kExtensions) {
    const std::string original = ReadTextFile(fixtures + "tiny." + ext);
    // One side is made a std::string on purpose: == on two char pointers would compare addresses,
    // not text.
    if (row.file == std::string(ext)) {
      if (row.edit == MISSING) { continue; }
      if (row.edit == DIRECTORY) {
        // The name exists but cannot be read as a file, which must lead to the same message as no
        // file at all.
        std::filesystem::create_directories(dir.Path() + "tiny." + ext);
        continue;
      }
      inputs.emplace_back(ext, Edited(original, row));
    } else {
      inputs.emplace_back(ext, original);
    }
  }
  for (const auto &in : inputs) { WriteTextFile(dir.Path() + "tiny." + in.first, in.second); }
  // Made before the run because -o names it. The row that redirects to "out" also depends on it,
  // as it needs a directory of that name beside the model files.
  std::filesystem::create_directories(dir.Path() + "out");

  RunResult r;
  // The program runs from inside the directory, so the model is named plainly "tiny" and messages
  // say "tiny.jdi" without a path that changes from run to run. Standard input is /dev/null, so a
  // read from it meets the end of file instead of waiting for a key. The quotes keep a path with
  // blanks in one piece.
  r.status = RunCommand("cd '" + dir.Path() + "' && '" + std::string(JENDO_EXE) + "' tiny -o out/ < /dev/null 2>&1",
                        r.console);
  r.errors_file = ReadLines(dir.Path() + "out/Jendo_errors.txt");
  // A run that is expected to go through writes its results into out/, so the checks below hold
  // only for refused runs.
  if (!refused) { return r; }

  // The comparison is with the edited text, not with the fixture, so the row's own edit does not
  // count as a change.
  for (const auto &in : inputs) {
    EXPECT_EQ(ReadTextFile(dir.Path() + "tiny." + in.first), in.second) << "tiny." << in.first << " was changed";
  }
  std::vector<std::string> produced;
  for (const auto &entry : std::filesystem::directory_iterator(dir.Path() + "out")) {
    produced.push_back(entry.path().filename().string());
  }
  // The whole list is compared, so an errors file that was not written fails as well as an extra
  // output file. The order of directory entries plays no part, since a second entry already makes
  // the lengths differ.
  EXPECT_EQ(produced, std::vector<std::string>{"Jendo_errors.txt"});
  return r;
}

// The errors file's text with the lines that continue a message joined back.
std::string ErrorsText(const RunResult &r) {
  // Each line gets its newline back, including the last. CheckRow relies on that when it looks for
  // a closing bracket followed by a newline to find where a message ends.
  std::string text;
  for (const std::string &l : r.errors_file) { text += l + "\n"; }
  return text;
}

// Runs one row and checks in turn the exit status, the text of the message, the place it names and
// the second message, if there is one. A failed ASSERT leaves only this function, so the caller's
// loop goes on with the next row and one failure does not hide the others.
void CheckRow(const CatalogueRow &row) {
  SCOPED_TRACE(std::string(row.label) + " (tiny." + row.file + ")");
  ScopedOutputDir dir;
  // RunEdited has by now also checked that the inputs are unchanged and that nothing but the
  // errors file was written.
  const RunResult r = RunEdited(dir, row);
  EXPECT_EQ(r.status, 1) << r.console;
  const std::string text = ErrorsText(r);
  // The prefix ties the text to an error: the same words recorded as a warning would not match.
  // The search covers the whole file, so other lines may come before it.
  const std::string wanted = std::string("ERROR : ") + row.message;
  const size_t at = text.find(wanted);
  ASSERT_NE(at, std::string::npos) << "errors file:\n" << text;
  if (row.edit == MISSING || row.edit == DIRECTORY) {  // no file, no line: the console names it
    EXPECT_NE(r.console.find(std::string("tiny.") + row.file), std::string::npos) << r.console;
    return;
  }
  // The message names its place: the file it came from and a line or its end.
  const size_t line_end = text.find(")\n", at);
  // A message can contain line breaks, so a newline alone does not end it; the bracket that closes
  // its place, followed by a newline, does. The position is needed for the cuts below, hence
  // ASSERT and not EXPECT.
  ASSERT_NE(line_end, std::string::npos) << text.substr(at);
  // The added 1 keeps the closing bracket, which the search for ", end of file)" needs, and leaves
  // the newline out.
  const std::string message = text.substr(at, line_end + 1 - at);
  // Searched from the back, because a message may quote input text that has a bracket or the same
  // words in it; the place is what comes last.
  const size_t place = message.rfind(" (file ");
  ASSERT_NE(place, std::string::npos) << message;
  const std::string where = message.substr(place);
  EXPECT_TRUE(where.find("tiny.") != std::string::npos &&
              (where.find(", line ") != std::string::npos || where.find(", end of file)") != std::string::npos))
      << message;
  // The second message may turn up in either place, so both are searched. An empty string is
  // skipped, as it would be found in any text.
  if (row.also[0] != '\0') {
    EXPECT_TRUE(r.console.find(row.also) != std::string::npos || text.find(row.also) != std::string::npos)
        << "neither the console nor the errors file shows \"" << row.also << "\"";
  }
}

}  // namespace

// The model as it stands must run through. Without this, a refusal in the other tests could come
// from the fixture and not from the edit under test.
TEST(BadInputCatalogueTest, TheTinyModelRuns) {
  ScopedOutputDir dir;
  std::filesystem::create_directories(dir.Path() + "out");
  for (const char *ext : kExtensions) {
    WriteTextFile(dir.Path() + "tiny." + ext, ReadTextFile(std::string(JENDO_FIXTURES) + "/tiny/tiny." + ext));
  }
  std::string console;
  const int status = RunCommand("cd '" + dir.Path() + "' && '" + std::string(JENDO_EXE) + "' tiny -o out/ < /dev/null 2>&1",
                                console);
  EXPECT_EQ(status, 0) << console;
  EXPECT_NE(console.find("Successful Simulation"), std::string::npos);
  // Only lines with ERROR are ruled out; the file may hold warnings.
  for (const std::string &line : ReadLines(dir.Path() + "out/Jendo_errors.txt")) {
    EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  }
}

// The rows are grouped by input file. Each starts the program once on its own copy of the model
// with a single edit, so a message can only come from that edit and no row depends on the one
// before.
TEST(BadInputCatalogueTest, EveryFamilyEndsInItsOwnMessage) {
  // Inserted as one word on one line of the class-properties file, to go past the longest line the
  // reader takes. The row's message stops before the line number.
  const std::string long_line(6000, 'x');
  const CatalogueRow rows[] = {
      // ---- main model file ----
      {"no main model file", "jdi", MISSING, "", "", "Cannot find or read .jdi file"},
      {"a directory for the main model file", "jdi", DIRECTORY, "", "", "Cannot find or read .jdi file"},
      {"an unknown word", "jdi", INSERT, ":Duration", "Duration 100", "Unrecognized command in .jdi file:"},
      {"a process before :SoilModel", "jdi", INSERT, ":Method", ":Baseflow BASE_LINEAR SOIL[0] SURFACE_WATER",
       "ParseMainInputFile: :HydrologicalProcesses command must be called before hydrological processes are "
       "specified"},
      {"a step of zero", "jdi", REPLACE, ":TimeStep", ":TimeStep 0", "ParseMainInputFile::Must have a postitive time step"},
      {"a start at noon", "jdi", REPLACE, ":StartDate", ":StartDate 2001-01-01 12:00:00",
       "ParseMainInputFile: the simulation starting time must be at midnight"},
      {"an unknown soil model", "jdi", REPLACE, ":SoilModel", ":SoilModel SOIL_MANY", "ParseMainInputFile: Unrecognized Soil model"},
      {"an unknown infiltration", "jdi", REPLACE, ":Infiltration", ":Infiltration INF_MAGIC PONDED_WATER MULTIPLE",
       "ParseMainInputFile: Unrecognized infiltration process representation"},
      {"no :SoilModel", "jdi", DELETE, ":SoilModel", "",
       "ParseMainInputFile: :HydrologicalProcesses command must be called before hydrological processes are "
       "specified"},
      {"a command needing the model before :SoilModel", "jdi", INSERT, ":Method", ":AquiferLayers 2",
       ":AquiferLayers command must be after :SoilModel command in .jdi file."},
      {"a process after the list is closed", "jdi", INSERT, ":EndHydrologicProcesses",
       ":Flush FLUSH_ALL PONDED_WATER SNOW", "ParseMainInputFile: the :Precipitation of line 12 is not connected to SNOW"},
      // Water moved out of a store into itself would be made from nothing.
      {"a process from a store into itself", "jdi", INSERT, ":Baseflow", ":Percolation PERC_LINEAR SOIL[0] SOIL[0]",
       "CModel AddProcess: Percolation names SOIL[0] as both the store it moves water from and the store it moves "
       "water to"},
      {"a cascade back into its source", "jdi", INSERT, ":Baseflow", ":-->Cascade SURFACE_WATER SOIL[0]",
       "CHydroProcessABC::AddCascade: the cascade compartment SOIL[0] is the store the process draws from"},
      {"a cascade of 201 stores", "jdi", INSERT, ":Baseflow", [] {
         // Built in place by a lambda that is called at once. The command's own word is not
         // counted among the stores, so the line names 201 of them, one more than the 200 allowed.
         std::string c = ":-->Cascade";
         for (int i = 0; i < 201; i++) { c += " SOIL[0]"; }
         return c;
       }(),
       "ParseMainInputFile: :-->Cascade names 201 stores; a cascade holds at most 200"},
      {"an output interval of zero", "jdi", INSERT, ":Method", ":OutputInterval 0",
       "ParseMainInputFile: :OutputInterval must be positive (0)"},
      {"a major output interval of no number", "jdi", INSERT, ":SoilModel", ":MajorOutputInterval fortnight",
       ":MajorOutputInterval must be a number, not fortnight"},
      // ---- class-properties file ----
      {"no class-properties file", "jdp", MISSING, "", "", "Cannot find or read .jdp file"},
      {"a directory for the class-properties file", "jdp", DIRECTORY, "", "", "Cannot find or read .jdp file"},
      {"an unknown word", "jdp", INSERT, ":EndSoilClasses", "LOAMY", "Unrecognized command in .jdp file:"},
      {"end of file in a class block", "jdp", TRUNCATE, ":EndSoilClasses", "",
       ":SoilClasses: end of file before :EndSoilClasses"},
      {"end of file in a profile block", "jdp", TRUNCATE, ":EndSoilProfiles", "",
       ":SoilProfiles: end of file before :EndSoilProfiles"},
      {"end of file in a table header", "jdp", TRUNCATE, ":Units, 1/d", "",
       ":SoilParameterList: end of file before :EndSoilParameterList"},
      {"end of file in a table", "jdp", TRUNCATE, ":EndLandUseParameterList", "",
       ":LandUseParameterList: end of file before :EndLandUseParameterList"},
      {"a short vegetation row; the next row read as a command", "jdp", INSERT, ":VegetationClasses", "SHRUB 1 2",
       "Unrecognized command in .jdp file:\n   GRASS", "is wrong length"},
      {"a table tag of another case", "jdp", REPLACE, "LOAM, 0.2", "loam, 0.2",
       "ParseClassPropertiesFile: Invalid soiltype code in SoilParameterList command", "bad tag:loam"},
      {"a profile of the wrong length", "jdp", REPLACE, "ONE_METRE 1", "ONE_METRE 2 LOAM 1.0",
       "ParseClassPropertiesFile:  :SoilProfiles invalid command length"},
      {"a profile naming no soil class", "jdp", REPLACE, "ONE_METRE 1", "ONE_METRE 1 CLAY 1.0",
       "ParseClassPropertiesFile: bad soiltype code in soil profile", "Offending soilcode: CLAY"},
      {"21 parameter columns", "jdp", REPLACE, ":Parameters, BASEFLOW_COEFF",
       [] {
         // One column more than the 20 a table may have, so the row sits right at the limit. The
         // name is repeated, because the count is what has to be refused here.
         std::string c = ":Parameters";
         for (int i = 0; i < 21; i++) { c += " BASEFLOW_COEFF"; }
         return c;
       }(),
       "ParseClassPropertiesFile: :SoilParameterList: more than 20 parameter columns in one table"},
      {"a required parameter missing", "jdp", REPLACE, "LOAM, 0.2", "LOAM, _DEFAULT",
       "ParsePropertyFile: required soil property BASEFLOW_COEFF not included in .jdp file for class LOAM"},
      {"a nested continuation file", "jdp", INSERT, ":EndVegetationClasses", ":RedirectToFile tiny.jdp",
       ":RedirectToFile: tiny.jdp cannot redirect to tiny.jdp: continuation files do not nest"},
      {"a continuation file that is not there", "jdp", INSERT, ":EndVegetationClasses", ":RedirectToFile more.jdp",
       ":RedirectToFile: Cannot find file more.jdp"},
      {"a continuation file that is a directory", "jdp", INSERT, ":EndVegetationClasses", ":RedirectToFile out",
       ":RedirectToFile: Cannot find file out"},
      {"a line too long", "jdp", INSERT, ":EndVegetationClasses", long_line, "CParser::Tokenize: line "},
      {"a profile of no horizons", "jdp", REPLACE, "ONE_METRE 1", "ONE_METRE 0",
       "ParseClassPropertiesFile:  only special soil profiles (LAKE,GLACIER, or ROCK) can have zero horizons"},
      {"a channel profile without survey points", "jdp", INSERT, ":EndLandUseClasses",
       ":ChannelProfile C\n :Bedslope 0.01\n :RoughnessZones\n 0 0.03\n :EndRoughnessZones\n:EndChannelProfile",
       "ParseClassPropertiesFile: :ChannelProfile C needs at least 2 survey points and 1 roughness zone"},
      {"end of file in a channel profile", "jdp", INSERT, ":EndLandUseParameterList",
       ":ChannelProfile C\n :Bedslope 0.01", ":ChannelProfile: end of file before :EndChannelProfile"},
      {"a time-varying parameter of an unknown owner", "jdp", INSERT, ":EndLandUseClasses",
       ":TransientParameter MELT_FACTOR LandUse FIELD\n 2001-01-01 00:00:00 1.0 1\n 1\n:EndTransientParameter",
       "ParsePropertyFile: invalid parameter class in :TransientParameter command"},
      // ---- HRU file ----
      {"no HRU file", "jdh", MISSING, "", "", "Cannot find or read .jdh file"},
      {"a directory for the HRU file", "jdh", DIRECTORY, "", "", "Cannot find or read .jdh file"},
      {"an unknown word", "jdh", INSERT, ":EndSubBasins", "SUBBASIN", "Unrecognized command in .jdh file:"},
      {"a sub-basin row of five words", "jdh", REPLACE, "1, Tiny", "1, Tiny, -1, NONE, _AUTO",
       "Parse HRU File: a :SubBasins row needs 6 words"},
      {"an HRU row of twelve words", "jdh", REPLACE, "1, 30.0", "1, 30.0, 250, 45.00, -80.00, 1, FIELD, GRASS, "
                                                               "ONE_METRE, [NONE], [NONE], 0",
       "Parse HRU File: an :HRUs row needs 13 words"},
      {"a reach of no length", "jdh", REPLACE, "1, Tiny", "1, Tiny, -1, NONE, 0, 1",
       "Parse HRU File: the reach length of sub-basin 1 must be positive or _AUTO (0)"},
      {"a sub-basin given twice", "jdh", INSERT, "1, Tiny", "1, Again, -1, NONE, _AUTO, 1",
       "Parse HRU File: sub-basin ID 1 is given twice in :SubBasins"},
      {"an unknown land use", "jdh", REPLACE, "2, 20.0", "2, 20.0, 260, 45, -80, 1, CITY, GRASS, ONE_METRE, [NONE], "
                                                         "[NONE], 5, 180",
       "Parse HRU File: Unrecognized Land Use Code/index: \"CITY\""},
      {"an HRU of no sub-basin", "jdh", REPLACE, "2, 20.0", "2, 20.0, 260, 45, -80, 9, FIELD, GRASS, ONE_METRE, "
                                                           "[NONE], [NONE], 5, 180",
       "ParseHRUProps: Bad Sub-basin index in :HRUs command"},
      {"a reservoir without its name", "jdh", INSERT, ":EndHRUs", ":Reservoir",
       "ParseHRUPropsFile: :Reservoir needs the reservoir's name on its line"},
      {"a group without its name", "jdh", INSERT, ":EndHRUs", ":HRUGroup\n 1\n:EndHRUGroup",
       "Parse HRU File: :HRUGroup needs the group's name on its line"},
      {"a group range too wide", "jdh", INSERT, ":EndHRUs", ":HRUGroup G\n 1-20000\n:EndHRUGroup",
       "Parsing :HRUGroup command: invalid range of HRU indices"},
      {"an area of zero", "jdh", REPLACE, "2, 20.0", "2, 0.0, 260, 45, -80, 1, FIELD, GRASS, ONE_METRE, [NONE], "
                                                      "[NONE], 5, 180",
       "CHydroUnit"},
      // ---- initial-conditions file ----
      {"no initial-conditions file", "jdc", MISSING, "", "", "Cannot find or read .jdc file"},
      {"a directory for the initial-conditions file", "jdc", DIRECTORY, "", "", "Cannot find or read .jdc file"},
      {"an unknown word", "jdc", INSERT, "SOIL[0]", "SOIL 5", "Unrecognized command in .jdc file:"},
      {"a table row of the wrong length", "jdc", INSERT, "SOIL[0]",
       ":HRUStateVariableTable\n :Attributes SOIL[0]\n 1 5 6\n:EndHRUStateVariableTable",
       "Parse Initial Conditions File: incorrect number of columns in HRU State Variable Table"},
      {"a table row beyond the HRUs", "jdc", INSERT, "SOIL[0]",
       ":HRUStateVariableTable\n :Attributes SOIL[0]\n 1 5\n 2 5\n 3 5\n:EndHRUStateVariableTable",
       "Parse: HRUStateVariableTable: # of rows more than # of HRUs"},
      {"a basin index not in the model", "jdc", INSERT, "SOIL[0]", ":BasinStateVariables\n :BasinIndex 7\n"
                                                                    ":EndBasinStateVariables",
       "ParseInitialConditionsFile: bad basin index in .jdc file"},
      {"a history before its basin index", "jdc", INSERT, "SOIL[0]", ":BasinStateVariables\n :Qout,1,2,3\n"
                                                                      ":EndBasinStateVariables",
       "ParseInitialConditionsFile: :Qout in :BasinStateVariables comes before any :BasinIndex"},
      {"a reservoir flow of a basin not in the model", "jdc", INSERT, "SOIL[0]", ":InitialReservoirFlow 5 2.0",
       "ParseInitialConditionsFile: bad basin index in :InitialReservoirFlow command (.jdc file)"},
      {"a basin row of one word", "jdc", INSERT, "SOIL[0]", ":BasinInitialConditions\n 1\n:EndBasinInitialConditions",
       "ParseInitialConditionsFile: a :BasinInitialConditions row needs a sub-basin ID and an outflow"},
      {"a malformed time stamp", "jdc", INSERT, "SOIL[0]", ":TimeStamp 2001-13-45 00:00:00", "DateStringToTimeStruct"},
      // ---- time-series file ----
      {"no time-series file", "jdt", MISSING, "", "", "Cannot find or read .jdt file"},
      {"a directory for the time-series file", "jdt", DIRECTORY, "", "", "Cannot find or read .jdt file"},
      {"an unknown word", "jdt", INSERT, ":EndGauge", "rain", "Unrecognized command in .jdt file: |rain|"},
      {"a series before any gauge", "jdt", REPLACE, ":Gauge Station", "# no gauge",
       "ParseTimeSeriesFile::Latitude specified outside of a :Gauge-:EndGauge statement"},
      {"a gauge without longitude", "jdt", DELETE, ":Longitude", "",
       "ParseTimeSeriesFile::longitude not specified for gauge station"},
      {"an unknown :Data kind", "jdt", INSERT, ":EndGauge",
       ":Data RAIN\n 2001-01-01 00:00:00 1.0 1\n 1\n:EndData",
       "ParseTimeSeriesFile: :Data command: unrecognized forcing type RAIN"},
      {"end of file in a gauge list", "jdt", INSERT, ":EndGauge", ":GaugeList\n :Attributes ELEVATION\n :Units m\n G2 1",
       ":GaugeList: end of file before :EndGaugeList"},
      {"end of file in a data table", "jdt", INSERT, ":EndGauge",
       ":GaugeDataTable\n :DataType PRECIP\n :NumMeasurements 3\n :TimeIncrement 1\n :Gauge Station\n 1 1",
       ":GaugeDataTable: end of file before :EndGaugeDataTable"},
      {"end of file in a monthly block", "jdt", INSERT, ":EndGauge", ":MonthlyAveTemperatures\n Station 1 2 3 4 5 6 7 8 9 10 11 12",
       ":MonthlyAveTemperatures: end of file before :EndMonthlyAveTemperatures"},
      {"more table rows than measurements", "jdt", INSERT, ":EndGauge",
       ":GaugeDataTable\n :DataType PRECIP\n :NumMeasurements 1\n :TimeIncrement 1\n :Gauge Station\n 1 1\n 2 2\n"
       ":EndGaugeDataTable",
       "ParseTimeSeriesFile:GaugeDataTable: more measurement entries than specified by :NumMeasurements"},
      {"a listed gauge without location", "jdt", INSERT, ":EndGauge", ":GaugeList\n :Attributes ELEVATION\n :Units m\n"
                                                                       " G2 300\n:EndGaugeList",
       "ParseTimeSeriesFile: gauge G2 has no latitude or longitude"},
      {"an observation without its tag; its block read as commands", "jdt", INSERT, ":EndGauge",
       ":ObservationData HYDROGRAPH\n 2001-01-01 00:00:00 1.0 1\n 1\n:EndObservationData",
       "Unrecognized command in .jdt file: |2001-01-01|", "is wrong length"},
      {"a series claiming more values than the file holds", "jdt", REPLACE, "1.0 100",
       "    2001-01-01 00:00:00 1.0 400", "CTimeSeries::Parse: Bad number of time series points"},
      {"a concentration series of a store the model lacks", "jdt", INSERT, ":EndGauge",
       ":ConcentrationTimeSeries N SNOW\n 2001-01-01 00:00:00 1.0 1\n 1\n:EndConcentrationTimeSeries",
       ":ConcentrationTimeSeries command: invalid state variable name"},
      {"a concentration line of two words", "jdt", INSERT, ":EndGauge", ":ConcentrationTimeSeries N\n 1",
       "Unrecognized command in .jdt file: |1|", "is wrong length"},
  };
  // Rows run one after another, each in a fresh output directory made by CheckRow.
  for (const CatalogueRow &row : rows) { CheckRow(row); }
}

// Checks made once the readers are done name the command that made what they
// are about (a process or the store it added, an HRU, a gauge, a series, an
// observation), and no place when the program keeps none; data that do not
// cover the run name the series, its gauge or sub-basin and both periods.
// GCC 12 at -O2 takes the strings of this table's nested rows for unset.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST(BadInputCatalogueTest, ChecksAfterReadingNameTheCommandTheyAreAbout) {
  // The tiny model runs 100 days: 90 days lead from 1 January to 1 April 2001, and ten more to 11
  // April. Changing the fixture's start or duration changes this text.
  const std::string run = "; the run needs it from 2001-01-01 00:00:00.00 to 2001-04-11 00:00:00.00";
  // The part shared by the rows on data that do not cover the run; each row adds which end falls
  // short, the series and the period it has.
  const std::string shorter = "CTimeSeries::Initialize: time series forcing data not available ";
  // Wraps a CatalogueRow so that RunEdited can be used as it is; only the expectation differs.
  struct Row {
    CatalogueRow edit;  // its message is left empty
    // Must be a single complete line, prefix and place included, since it is looked up among the
    // lines of the file.
    std::string line;   // of the errors file
    // True when the run must end with status 1. False is for a warning: the run goes through and
    // writes its results, so the value is also handed to RunEdited to leave out the checks for
    // refused runs.
    bool stops;
  };
  const Row rows[] = {
      {{"a store the HRUs' soil has no layer for", "jdi", INSERT, ":Baseflow",
        "  :Baseflow BASE_LINEAR SOIL[1] SURFACE_WATER", ""},
       "ERROR : ParseInitialConditionsFile: SOIL[1] names a soil layer the model does not have: its :SoilModel "
       "gives 1 soil layer, SOIL[0] (file tiny.jdi, line 15)",
       true},
      // Named as the command names it, not as the next layer the HRUs lack.
      {{"a soil store layers past the HRUs' soil", "jdi", REPLACE, ":Baseflow",
        "  :Baseflow BASE_LINEAR SOIL[5] SURFACE_WATER", ""},
       "ERROR : ParseInitialConditionsFile: SOIL[5] names a soil layer the model does not have: its :SoilModel "
       "gives 1 soil layer, SOIL[0] (file tiny.jdi, line 14)",
       true},
      {{"a process refused at initialisation", "jdi", INSERT, ":Baseflow",
        "  :Baseflow BASE_LINEAR PONDED_WATER SURFACE_WATER", ""},
       "ERROR : CmvBaseflow::Initialize:Baseflow must come from soil or groundwater unit (file tiny.jdi, line 15)",
       true},
      {{"a check about no object", "jdi", TRUNCATE, ":HydrologicProcesses", "", ""},
       "ERROR : CModel::Initialize: must have at least one hydrological process included in model",
       true},
      {{"a gauge without temperatures", "jdt", REPLACE, ":MinTemperature", "  :Snow", ""},
       "ERROR : CGauge::Initialize: Insufficient data to generate temperature time series at gauge (file tiny.jdt, "
        "line 2)",
       true},
      {{"a gauge series ending before the run", "jdt", REPLACE, "1.0 100", "    2001-01-01 00:00:00 1.0 90", ""},
       "ERROR : " + shorter +
            "at end of model simulation: series PRECIP of gauge Station has data from 2001-01-01 00:00:00.00 to "
            "2001-04-01 00:00:00.00" + run + " (file tiny.jdt, line 6)",
       true},
      {{"a gauge series starting after the run", "jdt", REPLACE, "1.0 100", "    2001-01-05 00:00:00 1.0 100", ""},
       "ERROR : " + shorter +
            "at beginning of model simulation: series PRECIP of gauge Station has data from 2001-01-05 00:00:00.00 "
            "to 2001-04-15 00:00:00.00" + run + " (file tiny.jdt, line 6)",
       true},
      {{"a gauge series of another year", "jdt", REPLACE, "1.0 100", "    2002-01-01 00:00:00 1.0 100", ""},
       "ERROR : " + shorter +
            "at beginning of model simulation: series PRECIP of gauge Station has data from 2002-01-01 00:00:00.00 "
            "to 2002-04-11 00:00:00.00" + run + " (file tiny.jdt, line 6)",
       true},
      {{"an inflow hydrograph ending before the run", "jdt", INSERT, ":EndGauge",
        ":BasinInflowHydrograph 1\n 2001-01-01 00:00:00 1.0 3\n 1 2 3\n:EndBasinInflowHydrograph", ""},
       "ERROR : " + shorter +
            "at end of model simulation: series Inflow_Hydrograph_1 of sub-basin 1 has data from 2001-01-01 "
            "00:00:00.00 to 2001-01-04 00:00:00.00" + run + " (file tiny.jdt, line 46)",
       true},
      {{"an observation of a sub-basin not in the model", "jdt", INSERT, ":EndGauge",
        ":ObservationData HYDROGRAPH 9\n 2001-01-01 00:00:00 1.0 1\n 1\n:EndObservationData", ""},
       "WARNING : CModel::InitializeObservations: observation HYDROGRAPH 9 refers to no sub-basin of the model; "
       "its modelled series is left blank (file tiny.jdt, line 46)",
       false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.edit.label) + " (tiny." + row.edit.file + ")");
    ScopedOutputDir dir;
    // The third argument follows the row: with true, the call also checks that the inputs are
    // unchanged and the output directory holds nothing else.
    const RunResult r = RunEdited(dir, row.edit, row.stops);
    EXPECT_EQ(r.status, row.stops ? 1 : 0) << r.console;
    // find compares complete lines, so a message with anything added or left out does not match.
    EXPECT_NE(std::find(r.errors_file.begin(), r.errors_file.end(), row.line), r.errors_file.end())
        << "errors file:\n" << ErrorsText(r);
  }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// A reservoir at the outlet of the tiny model's one sub-basin; {ROWS} stands
// for its :StageRelations rows (stage, outflow, volume, area).
std::string ReservoirBlock(const std::string &rows) {
  // The rows must start with the line giving their number and end without a newline, because the
  // literal that follows supplies it. Sub-basin 1 and HRU 1 have to exist in the tiny model.
  return ":Reservoir R1\n  :SubBasinID 1\n  :HRUID 1\n  :StageRelations\n" + rows +
         "\n  :EndStageRelations\n"
         ":EndReservoir";
}
// The first line is the number of rows, then one row per stage. The test of bounded counts cuts
// this text at character 5, right after four blanks and the 3, to put a larger count in front of
// the same rows. Changing the indent or the number of digits breaks that cut.
const std::string kStageRows = "    3\n    0 0 0 1000\n    1 1 1000 1000\n    2 5 2000 1000";

// Ten days of a series with one word changed.
std::string Series(const std::string &command, const std::string &word) {
  // The word lands as the fourth of ten daily values. The closing command is made from the first
  // word of the opening one: ":ObservationData HYDROGRAPH 1" has its first blank at 16, so the 15
  // letters after the colon give ":EndObservationData". A command without a blank is used to its
  // end. Ten days do not cover the run, which observations are allowed; the last test runs such a
  // series to success.
  return command + "\n  2001-01-01 00:00:00 1.0 10\n  1.0 2.0 3.0 " + word +
         " 5.0 6.0 7.0 8.0 9.0 10.0\n:End" +
         command.substr(1,
                        command.find(' ') == std::string::npos ? std::string::npos : command.find(' ') - 1);
}

// A word that is not wholly a number, or not finite, where the files give a
// number; for a count or an ID, one that is not a whole number.
TEST(BadInputCatalogueTest, AWordThatIsNoFiniteNumberIsRefusedWhereverANumberIsRead) {
  // The wording depends on how the word fails: nan, inf and 1e999 are numbers but not finite,
  // 1.5days is not wholly a number, and 1999.9 is no whole number for a year. A sample of 5.0x in
  // a series has a message of its own. Messages name the quantity down to its column or owner and
  // quote the word as it was written. Months count from 1, so a nan as the sixth value is reported
  // as month 6.
  const CatalogueRow rows[] = {
      // ---- main model file: control, structure, output, processes ----
      {"a time step NAN", "jdi", REPLACE, ":TimeStep", ":TimeStep NAN",
       ":TimeStep must be a finite number, not NAN"},
      {"a duration INF", "jdi", REPLACE, ":Duration", ":Duration INF",
       ":Duration must be a finite number, not INF"},
      {"a start day nan", "jdi", INSERT, ":StartDate", ":JulianStartDay nan",
       ":JulianStartDay must be a finite number, not nan"},
      {"a snow layer count INF", "jdi", INSERT, ":SoilModel", ":MultilayerSnow INF",
       ":MultilayerSnow must be a finite number, not INF"},
      {"an output interval inf", "jdi", INSERT, ":Method", ":OutputInterval inf",
       ":OutputInterval must be a finite number, not inf"},
      {"a split fraction nan", "jdi", INSERT, ":Baseflow",
       ":Split SPLIT_ALL PONDED_WATER SOIL[0] SURFACE_WATER nan",
       ":Split fraction must be a finite number, not nan"},
      // ---- class-properties file: classes, profiles, tables, globals, channels ----
      {"a soil parameter nan", "jdp", REPLACE, "LOAM, 0.2", "  LOAM, nan",
       ":SoilParameterList BASEFLOW_COEFF of LOAM must be a finite number, not nan"},
      {"a land-use parameter -inf", "jdp", REPLACE, "FIELD, 0.5", "  FIELD, -inf",
       ":LandUseParameterList PARTITION_COEFF of FIELD must be a finite number, not -inf"},
      {"a soil class content inf", "jdp", REPLACE, "LOAM 0.4", "  LOAM 0.4 0.2 0.4 inf",
       ":SoilClasses LOAM ORG_CON must be a finite number, not inf"},
      {"a leaf area NaN", "jdp", REPLACE, "GRASS 0.5", "  GRASS 0.5 NaN 5.0",
       ":VegetationClasses GRASS MAX_LAI must be a finite number, not NaN"},
      {"a horizon thickness nan", "jdp", REPLACE, "ONE_METRE 1", "  ONE_METRE 1 LOAM nan",
       ":SoilProfiles ONE_METRE thickness must be a finite number, not nan"},
      {"a global parameter infinity", "jdp", INSERT, ":EndLandUseParameterList",
       ":GlobalParameter RAINSNOW_TEMP infinity",
       ":GlobalParameter RAINSNOW_TEMP must be a finite number, not infinity"},
      {"a survey point nan", "jdp", INSERT, ":EndLandUseParameterList",
       ":ChannelProfile C\n :Bedslope 0.01\n :SurveyPoints\n 0 5\n nan 0\n 10 5\n :EndSurveyPoints\n"
       " :RoughnessZones\n 0 0.03\n :EndRoughnessZones\n:EndChannelProfile",
       ":SurveyPoints x must be a finite number, not nan"},
      // ---- HRU file: sub-basins, HRUs, reservoirs ----
      {"an HRU latitude nan", "jdh", REPLACE, "2, 20.0",
       "2, 20.0, 260, nan, -80.01, 1, FIELD, GRASS, ONE_METRE, [NONE], [NONE], 5, 180",
       ":HRUs LATITUDE must be a finite number, not nan"},
      {"an HRU elevation nan", "jdh", REPLACE, "2, 20.0",
       "2, 20.0, nan, 45.01, -80.01, 1, FIELD, GRASS, ONE_METRE, [NONE], [NONE], 5, 180",
       ":HRUs ELEVATION must be a finite number, not nan"},
      {"an HRU area inf", "jdh", REPLACE, "2, 20.0",
       "2, inf, 260, 45.01, -80.01, 1, FIELD, GRASS, ONE_METRE, [NONE], [NONE], 5, 180",
       ":HRUs AREA must be a finite number, not inf"},
      {"an HRU aspect 1e999", "jdh", REPLACE, "2, 20.0",
       "2, 20.0, 260, 45.01, -80.01, 1, FIELD, GRASS, ONE_METRE, [NONE], [NONE], 5, 1e999",
       ":HRUs ASPECT must be a finite number, not 1e999"},
      {"a reach length nan", "jdh", REPLACE, "1, Tiny", "1, Tiny, -1, NONE, nan, 1",
       ":SubBasins REACH_LENGTH must be a finite number, not nan"},
      {"a reservoir row nan", "jdh", INSERT, ":EndHRUs",
       ReservoirBlock("    3\n    0 0 0 1000\n    1 nan 1000 1000\n    2 5 2000 1000"),
       ":StageRelations outflow must be a finite number, not nan"},
      // ---- initial-conditions file: states, flows, stages ----
      {"a uniform store nan", "jdc", REPLACE, "SOIL[0]", ":UniformInitialConditions SOIL[0] nan",
       ":UniformInitialConditions SOIL[0] must be a finite number, not nan"},
      {"a table store inf", "jdc", INSERT, "SOIL[0]",
       ":HRUStateVariableTable\n :Attributes SOIL[0]\n 1 5\n 2 inf\n:EndHRUStateVariableTable",
       ":HRUStateVariableTable SOIL[0] must be a finite number, not inf"},
      {"a basin outflow nan", "jdc", INSERT, "SOIL[0]",
       ":BasinInitialConditions\n 1 nan\n:EndBasinInitialConditions",
       ":BasinInitialConditions outflow of sub-basin 1 must be a finite number, not nan"},
      {"a reservoir stage nan", "jdc", INSERT, "SOIL[0]", ":InitialReservoirStage 1 nan",
       ":InitialReservoirStage must be a finite number, not nan"},
      {"a flow history -inf", "jdc", INSERT, "SOIL[0]",
       ":BasinStateVariables\n :BasinIndex 1\n :Qout,2,1.0,-inf,1.0\n:EndBasinStateVariables",
       ":Qout history value must be a finite number, not -inf"},
      // ---- time-series file: forcing series, gauges, observations, inflows ----
      {"a precipitation sample nan", "jdt", REPLACE, "5.0 5.0 5.0",
       "    5.0 5.0 5.0 nan 5.0 5.0 5.0 5.0 5.0 5.0",
       "A value of time series PRECIP must be a finite number, not nan"},
      {"a series interval nan", "jdt", REPLACE, "1.0 100", "    2001-01-01 00:00:00 nan 100",
       "The interval of time series PRECIP must be a finite number, not nan"},
      {"a gauge elevation inf", "jdt", REPLACE, ":Elevation", "  :Elevation inf",
       ":Elevation of gauge Station must be a finite number, not inf"},
      {"an observed flow nan", "jdt", INSERT, ":EndGauge", Series(":ObservationData HYDROGRAPH 1", "nan"),
       "A value of time series HYDROGRAPH 1 must be a finite number, not nan"},
      {"an observation weight inf", "jdt", INSERT, ":EndGauge",
       Series(":ObservationData HYDROGRAPH 1", "4.0") + "\n" +
           Series(":ObservationWeights HYDROGRAPH 1", "inf"),
       "A value of time series HYDROGRAPH 1 must be a finite number, not inf"},
      {"an irregular observation nan", "jdt", INSERT, ":EndGauge",
       ":IrregularObservations HYDROGRAPH 1 2\n 2001-01-02 00:00:00 3.0\n 2001-01-05 00:00:00 nan\n"
       ":EndIrregularObservations",
       "A value of time series HYDROGRAPH 1 must be a finite number, not nan"},
      {"an inflow hydrograph nan", "jdt", INSERT, ":EndGauge", Series(":BasinInflowHydrograph 1", "nan"),
       "A value of time series Inflow_Hydrograph_1 1 must be a finite number, not nan"},
      {"a reservoir extraction inf", "jdt", INSERT, ":EndGauge", Series(":ReservoirExtraction 1", "inf"),
       "A value of time series Extraction_1 1 must be a finite number, not inf"},
      {"a gauge table value nan", "jdt", INSERT, ":EndGauge",
       ":GaugeDataTable\n :DataType TEMP_AVE\n :NumMeasurements 2\n :TimeIncrement 1\n :Gauge Station\n 1 "
       "3.0\n"
       " 2 nan\n:EndGaugeDataTable",
       ":GaugeDataTable value of gauge Station must be a finite number, not nan"},
      {"a monthly normal nan", "jdt", INSERT, ":Elevation",
       "  :MonthlyAveTemperature 1 2 3 4 5 nan 7 8 9 10 11 12",
       ":MonthlyAveTemperature month 6 of gauge Station must be a finite number, not nan"},
      // ---- words that are not wholly numbers, and counts and IDs that are not whole ----
      {"a time step with its unit", "jdi", REPLACE, ":TimeStep", ":TimeStep 1.5days",
       ":TimeStep must be a number, not 1.5days"},
      {"a start year with a fraction", "jdi", INSERT, ":StartDate", ":JulianStartYear 1999.9",
       ":JulianStartYear must be a whole number, not 1999.9"},
      {"a soil layer count with a fraction", "jdi", REPLACE, ":SoilModel", ":SoilModel SOIL_MULTILAYER 3.7",
       ":SoilModel SOIL_MULTILAYER layer count must be a whole number, not 3.7"},
      {"a soil parameter abc", "jdp", REPLACE, "LOAM, 0.2", "  LOAM, abc",
       ":SoilParameterList BASEFLOW_COEFF of LOAM must be a number, not abc"},
      {"a class value _AUTO where no marker is read", "jdp", REPLACE, "GRASS 0.5", "  GRASS _AUTO 2.0 5.0",
       ":VegetationClasses GRASS MAX_HEIGHT must be a number, not _AUTO"},
      {"an HRU area 30.0x", "jdh", REPLACE, "1, 30.0",
       "1, 30.0x, 250, 45.00, -80.00, 1, FIELD, GRASS, ONE_METRE, [NONE], [NONE], 0, 0",
       ":HRUs AREA must be a number, not 30.0x"},
      {"an HRU ID nan", "jdh", REPLACE, "2, 20.0",
       "nan, 20.0, 260, 45.01, -80.01, 1, FIELD, GRASS, ONE_METRE, [NONE], [NONE], 5, 180",
       ":HRUs ID must be a finite number, not nan"},
      {"an HRU's sub-basin 1.5", "jdh", REPLACE, "2, 20.0",
       "2, 20.0, 260, 45.01, -80.01, 1.5, FIELD, GRASS, ONE_METRE, [NONE], [NONE], 5, 180",
       ":HRUs BASIN_ID must be a whole number, not 1.5"},
      {"a sub-basin ID nan", "jdh", REPLACE, "1, Tiny", "nan, Tiny, -1, NONE, _AUTO, 1",
       ":SubBasins ID must be a finite number, not nan"},
      {"a downstream ID one", "jdh", REPLACE, "1, Tiny", "1, Tiny, one, NONE, _AUTO, 1",
       ":SubBasins DOWNSTREAM_ID must be a whole number, not one"},
      {"a gauged flag yes", "jdh", REPLACE, "1, Tiny", "1, Tiny, -1, NONE, _AUTO, yes",
       ":SubBasins GAUGED must be a whole number, not yes"},
      {"an HRU group member 1x", "jdh", INSERT, ":EndHRUs", ":HRUGroup G\n 1x 2\n:EndHRUGroup",
       ":HRUGroup G member must be a whole number or a range of them (3-7), not 1x"},
      {"a uniform store twenty", "jdc", REPLACE, "SOIL[0]", ":UniformInitialConditions SOIL[0] twenty",
       ":UniformInitialConditions SOIL[0] must be a number, not twenty"},
      {"a basin index one", "jdc", INSERT, "SOIL[0]", ":BasinStateVariables\n :BasinIndex one\n:EndBasinStateVariables",
       ":BasinIndex must be a whole number, not one"},
      {"a precipitation sample 5.0x", "jdt", REPLACE, "5.0 5.0 5.0", "    5.0 5.0 5.0 5.0x 5.0 5.0 5.0 5.0 5.0 5.0",
       "Non-numeric value found in time series (line 8 of file tiny.jdt)"},
      {"a gauge latitude _AUTO", "jdt", REPLACE, ":Latitude", "  :Latitude _AUTO",
       ":Latitude of gauge Station must be a number, not _AUTO"},
      {"a series count with a fraction", "jdt", REPLACE, "1.0 100", "    2001-01-01 00:00:00 1.0 100.5",
       "The number of values of time series PRECIP must be a whole number, not 100.5"},
      {"an observation of sub-basin 1x", "jdt", INSERT, ":EndGauge", Series(":ObservationData HYDROGRAPH 1x", "4.0"),
       ":ObservationData HYDROGRAPH ID must be a whole number, not 1x"},
      {"an inflow of sub-basin 10.7", "jdt", INSERT, ":EndGauge", Series(":BasinInflowHydrograph 10.7", "1.0"),
       ":BasinInflowHydrograph sub-basin ID must be a whole number, not 10.7"},
  };
  // CheckRow also asks for a file and line in each of these messages, although the conversion
  // itself is only given the word and the name of the quantity.
  for (const CatalogueRow &row : rows) { CheckRow(row); }
}

// Counts read from the files are held to their limits, or to the rows that
// really follow, before memory is asked for them.
TEST(BadInputCatalogueTest, ACountIsBoundedBeforeMemoryIsAskedForIt) {
  // Some counts are refused by a fixed limit: 100 days at 1e-300 days make about 1e302 steps,
  // against 100000000 at most, and 101 snow layers are one over. Others have no such limit in
  // their message and are refused because the rows that follow are too few. A duration of -5 days
  // is reported as 0 steps, the same as one of 0 days.
  const CatalogueRow rows[] = {
      {"a duration of 1e300 steps", "jdi", REPLACE, ":Duration", ":Duration 1e300",
       "ParseMainInputFile: :Duration 1e+300 d at :TimeStep 1 d makes 1e+300 time steps; a run takes 1 to "
       "100000000"},
      {"a step of 1e-300 d", "jdi", REPLACE, ":TimeStep", ":TimeStep 1e-300",
       "ParseMainInputFile: :Duration 100 d at :TimeStep 1e-300 d makes 9.99999e+301 time steps; a run takes "
       "1 to 100000000"},
      {"a duration of no step", "jdi", REPLACE, ":Duration", ":Duration 0",
       "ParseMainInputFile: :Duration 0 d at :TimeStep 1 d makes 0 time steps; a run takes 1 to 100000000"},
      {"a negative duration", "jdi", REPLACE, ":Duration", ":Duration -5",
       "ParseMainInputFile: :Duration -5 d at :TimeStep 1 d makes 0 time steps; a run takes 1 to 100000000"},
      {"snow layers beyond the store table", "jdi", INSERT, ":SoilModel", ":MultilayerSnow 1e300",
       "CModel::SetNumSnowLayers: no more than 100 snow layers are allowed"},
      {"101 snow layers", "jdi", INSERT, ":SoilModel", ":MultilayerSnow 101",
       "CModel::SetNumSnowLayers: no more than 100 snow layers are allowed"},
      {"model-state times without end", "jdi", INSERT, ":SoilModel", ":MajorOutputInterval 1e-300",
       "ParseMainInputFile: :MajorOutputInterval 1e-300 makes more than 100000000 model-state times in the "
       "run"},
      {"a reservoir table of 2000000000 rows", "jdh", INSERT, ":EndHRUs",
       ":Reservoir R1\n  :SubBasinID 1\n  :OutflowStageRelation LOOKUP_TABLE\n    2000000000\n    0 0\n    1 "
       "1\n"
       "  :EndOutflowStageRelation\n:EndReservoir",
       "CReservoir::Parse: reservoir R1: :OutflowStageRelation LOOKUP_TABLE row needs a stage and a value"},
      {"stage relations of 2000000000 rows", "jdh", INSERT, ":EndHRUs",
       ReservoirBlock(kStageRows.substr(0, kStageRows.find('\n')) + "000000000" + kStageRows.substr(5)),
       "CReservoir::Parse: reservoir R1: :StageRelations row needs stage, outflow, volume and area"},
      {"a series of 2000000000 values", "jdt", REPLACE, "1.0 100", "    2001-01-01 00:00:00 1.0 2000000000",
       "CTimeSeries::Parse: Bad number of time series points"},
      {"2000000000 irregular observations", "jdt", INSERT, ":EndGauge",
       ":IrregularObservations HYDROGRAPH 1 2000000000\n 2001-01-02 00:00:00 3.0\n:EndIrregularObservations",
       "CIrregularTimeSeries::Parse: Bad number of time series points"},
  };
  for (const CatalogueRow &row : rows) { CheckRow(row); }
}

// What stays allowed: a reservoir, an observation with the blank-data marker
// and the largest snow layer count run as before.
TEST(BadInputCatalogueTest, TheBlankMarkerAndFiniteValuesStillRun) {
  // The messages are empty because these runs must go through. -1.2345 stands for blank data and
  // must pass as an ordinary finite value; 100 snow layers are the most allowed, one less than the
  // refused 101. In the last row 2.0, 2e1 and 1e0 read as HRU 2, an area of 20 and sub-basin 1.
  const CatalogueRow rows[] = {
      {"an observation with blank data", "jdt", INSERT, ":EndGauge",
       Series(":ObservationData HYDROGRAPH 1", "-1.2345"), ""},
      {"a reservoir", "jdh", INSERT, ":EndHRUs", ReservoirBlock(kStageRows), ""},
      {"100 snow layers", "jdi", INSERT, ":SoilModel", ":MultilayerSnow 100", ""},
      {"whole numbers written with a point or an exponent", "jdh", REPLACE, "2, 20.0",
       "2.0, 2e1, 260, 45.01, -80.01, 1e0, FIELD, GRASS, ONE_METRE, [NONE], [NONE], 5, 180", ""},
  };
  for (const CatalogueRow &row : rows) {
    SCOPED_TRACE(row.label);
    ScopedOutputDir dir;
    // With false the call leaves out the check that only the errors file was written, which a
    // successful run would fail.
    const RunResult r = RunEdited(dir, row, false);
    EXPECT_EQ(r.status, 0) << r.console;
    // Asked for besides the status, so that a program ending early with status 0 does not pass as
    // a finished simulation.
    EXPECT_NE(r.console.find("Successful Simulation"), std::string::npos) << r.console;
  }
}
