// Whole runs of tests/fixtures/tiny, edited so that a value that is not a
// finite number would be made during the run (or a channel could only make
// such values): each ends with status 1 and its own message, and no output
// file holds a value that is not a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

const char *const kExtensions[] = {"jdi", "jdp", "jdh", "jdc", "jdt"};

// In the file of that extension, the text replaced (appended when empty).
struct Edit {
  const char *file;
  std::string find, replace;
};

struct Row {
  std::vector<Edit> edits;
  std::string message;             // the start of the errors file's last line, after "ERROR : "
  std::vector<std::string> files;  // every file the run leaves in its output directory
  int hydrograph_rows;             // data rows of Hydrographs.csv; -1 when it is not written
  const char *label;
};

// An inflow of 1e308 m3/s from the third sample on: a number, but not the
// volume it carries over a day.
const Edit kHugeInflow{"jdt", "",
                       ":BasinInflowHydrograph 1\n  2001-01-01 00:00:00 1.0 6\n  1.0 1.0 1e308 1e308 1e308 1e308\n"
                       ":EndBasinInflowHydrograph\n"};
const char *const kWetSurvey = "    0  5.0\n    5  0.0\n    10 5.0\n";
const Edit kFourDays{"jdi", ":Duration           100", ":Duration           4"};

Edit Routing(const std::string &method) {
  return {"jdi", ":Routing            ROUTE_NONE", ":Routing            " + method};
}

Edit ProfileAndReach(const std::string &profile, const std::string &km) {
  return {"jdh", "1, Tiny, -1, NONE, _AUTO, 1", "1, Tiny, -1, " + profile + ", " + km + ", 1"};
}

// A survey of three points across the channel, and the runoff that sets the reference flow.
Edit Survey(const std::string &name, const std::string &points) {
  return {"jdp", "",
          ":AvgAnnualRunoff 300\n:ChannelProfile " + name + "\n  :Bedslope 0.002\n  :SurveyPoints\n" + points +
              "  :EndSurveyPoints\n  :RoughnessZones\n    0 0.035\n  :EndRoughnessZones\n:EndChannelProfile\n"};
}

std::string Edited(std::string text, const Edit &e) {
  if (e.find.empty()) { return text + e.replace; }
  const size_t at = text.find(e.find);
  EXPECT_NE(at, std::string::npos) << "tiny." << e.file << " holds no \"" << e.find << "\"";
  if (at != std::string::npos) { text.replace(at, e.find.size(), e.replace); }
  return text;
}

// A word of a csv or model-state file that reads as no finite number.
bool HoldsNotFinite(const std::string &text) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char *word : {"nan", "inf"}) {
    for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
      const bool starts = at == 0 || !std::isalpha(static_cast<unsigned char>(lower[at - 1]));
      const size_t end = at + 3;
      const bool ends = end == lower.size() || !std::isalpha(static_cast<unsigned char>(lower[end]));
      if (starts && ends) { return true; }
    }
  }
  return false;
}

// Runs the tiny model with the edits in the directory, its outputs in out/;
// gives the exit status. A run that would not end is ended after a minute.
int RunEditedTiny(const ScopedOutputDir &dir, const std::vector<Edit> &edits, std::string &console) {
  for (const char *ext : kExtensions) {
    std::string text = ReadTextFile(std::string(JENDO_FIXTURES) + "/tiny/tiny." + ext);
    for (const Edit &e : edits) {
      if (e.file == std::string(ext)) { text = Edited(text, e); }
    }
    WriteTextFile(dir.Path() + "tiny." + ext, text);
  }
  std::filesystem::create_directories(dir.Path() + "out");
  return RunCommand(
      "cd '" + dir.Path() + "' && timeout 60 '" + std::string(JENDO_EXE) + "' tiny -o out/ < /dev/null 2>&1", console);
}

void CheckRow(const Row &row) {
  SCOPED_TRACE(row.label);
  ScopedOutputDir dir;
  std::string console;
  const int status = RunEditedTiny(dir, row.edits, console);

  EXPECT_EQ(status, 1) << console;
  EXPECT_EQ(console.find("Successful Simulation"), std::string::npos) << console;
  const std::string last = LastLine(dir.Path() + "out/Jendo_errors.txt");
  EXPECT_EQ(last.rfind("ERROR : " + row.message, 0), 0u) << last;
  std::vector<std::string> produced;
  for (const auto &entry : std::filesystem::directory_iterator(dir.Path() + "out")) {
    const std::string name = entry.path().filename().string();
    produced.push_back(name);
    if (name != "Jendo_errors.txt") {
      EXPECT_FALSE(HoldsNotFinite(ReadTextFile(entry.path().string()))) << name;
    }
  }
  std::sort(produced.begin(), produced.end());
  EXPECT_EQ(produced, row.files);
  if (row.hydrograph_rows >= 0) {
    EXPECT_EQ(static_cast<int>(ReadLines(dir.Path() + "out/Hydrographs.csv").size()), 1 + row.hydrograph_rows)
        << "the header, then the rows of the steps before the one that stopped";
  }
}

TEST(NotFiniteRunTest, ValuesThatAreNotNumbersEndTheRunWithTheirOwnMessage) {
  const std::vector<std::string> run_files = {"Hydrographs.csv", "Jendo_errors.txt", "WatershedStorage.csv"};
  const Row rows[] = {
      {{kFourDays, kHugeInflow},
       "MassEnergyBalance: the outflow volume of the step of sub-basin 1 is not a finite number (inf) at "
       "2001-01-03 00:00:00.00, the end of the step",
       run_files, 2, "an inflow whose daily volume overflows, passed on by the reach"},
      {{kFourDays, kHugeInflow,
        {"jdh", "",
         ":Reservoir Pond\n  :SubBasinID 1\n  :VolumeStageRelation LINEAR\n    4.0e5\n  :EndVolumeStageRelation\n"
         "  :OutflowStageRelation LINEAR\n    2.0\n  :EndOutflowStageRelation\n:EndReservoir\n"}},
       "CReservoir::RouteWater: the water balance of reservoir Pond of basin 1 is not a finite number (inf) on "
       "2001-01-02: inflow ",
       {"Hydrographs.csv", "Jendo_errors.txt", "ReservoirStages.csv", "WatershedStorage.csv"}, 2,
       "the same inflow into a reservoir, whose stage would be looked up at no number"},
      {{Routing("ROUTE_HYDROLOGIC"), ProfileAndReach("DRY", "_AUTO"),
        Survey("DRY", "    0  0.0\n    0  5.0\n    10 5.0\n")},
       "CChannelXSect::Constructor: the rating curve of channel profile DRY is not usable: ",
       {"Jendo_errors.txt"}, -1, "a channel survey whose panels never get wet"},
      {{Routing("ROUTE_MUSKINGUM"), ProfileAndReach("CREEK", "1e-9"), Survey("CREEK", kWetSurvey)},
       "CSubBasin::Initialize: basin 1: Muskingum routing would take 1.25962e+11 local steps per time step on its "
       "reach of 1e-06 m (at most 100000)",
       {"Jendo_errors.txt"}, -1, "a Muskingum reach of a micrometre would route for ever"},
  };
  for (const Row &row : rows) { CheckRow(row); }
}

// The edits themselves are sound: with a finite inflow, a survey that holds
// water and a reach of ten metres the same models run to the end.
TEST(NotFiniteRunTest, TheEditedModelsRunWithSoundValues) {
  struct Sound {
    std::vector<Edit> edits;
    const char *label;
  };
  const Sound cases[] = {
      {{kFourDays, {"jdt", "", ":BasinInflowHydrograph 1\n  2001-01-01 00:00:00 1.0 6\n  1 1 1e3 1e3 1e3 1e3\n"
                               ":EndBasinInflowHydrograph\n"}},
       "a large inflow"},
      {{kFourDays, Routing("ROUTE_HYDROLOGIC"), ProfileAndReach("CREEK", "_AUTO"), Survey("CREEK", kWetSurvey)},
       "a survey that holds water, routed on its rating curve"},
      {{kFourDays, Routing("ROUTE_MUSKINGUM"), ProfileAndReach("CREEK", "1e-2"),
        Survey("CREEK", kWetSurvey)},
       "a Muskingum reach of ten metres: 12596 local steps a day"},
  };
  for (const Sound &c : cases) {
    SCOPED_TRACE(c.label);
    ScopedOutputDir dir;
    std::string console;
    EXPECT_EQ(RunEditedTiny(dir, c.edits, console), 0) << console;
    EXPECT_EQ(LastLine(dir.Path() + "out/Jendo_errors.txt"), "SIMULATION COMPLETE :)");
    EXPECT_FALSE(HoldsNotFinite(ReadTextFile(dir.Path() + "out/Hydrographs.csv")));
  }
}

}  // namespace
