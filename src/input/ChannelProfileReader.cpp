/*
 * Turns the two channel blocks of the class-properties file into CChannelXSect objects. A surveyed
 * profile gathers its points and roughness zones through ReadPairRows, is checked for enough of
 * both, and has its zones turned into one roughness per point by SurveyPointRoughness before the
 * object is made. A rating-curve block brings its table ready-made and goes to another
 * constructor. Both add rows through AppendRow, which keeps parallel arrays equally long and
 * within the limit.
 */
#include "input/ChannelProfileReader.h"

#include <algorithm>

#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"
#include "input/ReaderFrame.h"
#include "routing/ChannelXSect.h"

namespace {

// Appends one value to each array of a profile, refusing more than MAX_SURVEY_PTS.
void AppendRow(std::vector<std::vector<double> *> arrays, std::vector<double> values, const std::string &what) {
  // The first array speaks for all, since they grow together: with 49 rows held the 50th is still
  // taken, with 50 held the next one is refused.
  if (static_cast<int>(arrays[0]->size()) >= MAX_SURVEY_PTS) {
    ExitGracefully("ParseClassPropertiesFile: a channel profile holds at most " + std::to_string(MAX_SURVEY_PTS) +
                       " " + what,
                   EXIT_BAD_INPUT);
  }
  // The arrays set the count, so a caller must give one value for each array, in the same order.
  for (size_t i = 0; i < arrays.size(); i++) { arrays[i]->push_back(values[i]); }
}

// Rows of two words (x and a value) up to the terminator; a row of another
// length is reported and ends them. False when the file ended first.
bool ReadPairRows(CReaderFrame &f, const char *command, const char *terminator, std::vector<double> &a,
                  std::vector<double> &b, const char *what, const char *value_name) {
  const BlockRules rules{command, terminator, false, true, SkipIsComment};
  const std::string x_meaning = std::string(command) + " x",
                    value_meaning = std::string(command) + " " + value_name;
  // The result tells only whether the file ran out. A malformed row ends the block but not the
  // profile, whose own loop then goes on reading.
  return f.ReadRows(rules, [&](const Words &s, int Len) {
           if (Len != 2) {
             f.ImproperFormat();
             return false;
           }
           AppendRow({&a, &b}, {FiniteValue(s[0], x_meaning), FiniteValue(s[1], value_meaning)}, what);
           return true;
         }) != BLOCK_AT_END_OF_FILE;
}

}  // namespace

std::vector<double> SurveyPointRoughness(const std::vector<double> &x, const std::vector<double> &zx,
                                         const std::vector<double> &zn) {
  // With x = 0, 10, 20, zones starting at 0 and 4 and n of 0.03 and 0.05, the first point gets
  // 4/10 * 0.03 + 6/10 * 0.05 = 0.042 and the other two get 0.05.
  const int N = static_cast<int>(x.size());
  const int last = static_cast<int>(zx.size()) - 1;
  std::vector<double> n(x.size(), 0.0);
  int z = 0;
  for (int i = 0; i + 1 < N; i++) {
    // The segment lies wholly in zone z. The start of zone 0 is not looked at, so that zone also
    // covers whatever lies to its left.
    if (z == last || zx[z + 1] > x[i + 1]) {
      n[i] = zn[z];
      continue;
    }
    const double dx = x[i + 1] - x[i];
    if (dx == 0.0) {  // two points at one x: no length to weight by
      n[i] = zn[z];
      continue;
    }
    // The part of the segment up to the end of zone z. When that end is exactly x[i + 1], this is
    // the whole width, and z moves on with the next segment, whose first term is then 0.
    double v = (zx[z + 1] - x[i]) / dx * zn[z];
    while (z != last && x[i + 1] > zx[z + 1]) {
      z++;
      // The last zone has no end of its own, so it reaches to the end of the segment.
      const double right = z == last ? x[i + 1] : std::min(x[i + 1], zx[z + 1]);
      v += (right - zx[z]) / dx * zn[z];
    }
    n[i] = v;
  }
  // The last point starts no segment: the zone it lies in.
  int holding = 0;
  // The last match wins, which relies on the zone starts ascending; zone 0 holds when none starts
  // at or before the point.
  for (int j = 0; j <= last; j++) {
    if (zx[j] <= x[N - 1]) { holding = j; }
  }
  n[N - 1] = zn[holding];
  return n;
}

void ParseChannelProfile(CReaderFrame &f) {
  if (!f.HasWords(2)) { return; }
  const std::string name = f.s[1];
  std::vector<double> x, elev, zx, zn;
  double bedslope = 0.0;
  bool reading = true;
  while (reading) {
    if (!f.ReadLine()) {
      f.ReportEndOfFile(":ChannelProfile", ":EndChannelProfile");
      break;
    }
    if (SkipIsComment(f.s, f.Len)) { continue; }
    // A reference into the frame's words, good for choosing the branch only: ReadPairRows puts
    // later lines in their place. The name was copied for the same reason.
    const std::string &w = f.s[0];
    if (w == ":Bedslope" && f.Len == 2) {
      bedslope = FiniteValue(f.s[1], ":Bedslope");
    } else if (w == ":SurveyPoints" && f.Len == 1) {
      reading = ReadPairRows(f, ":SurveyPoints", ":EndSurveyPoints", x, elev, "survey points", "elevation");
    } else if (w == ":RoughnessZones" && f.Len == 1) {
      reading =
          ReadPairRows(f, ":RoughnessZones", ":EndRoughnessZones", zx, zn, "roughness zones", "Manning's n");
    } else if (w == ":EndChannelProfile" && f.Len == 1) {
      reading = false;
    } else {
      f.ImproperFormat();
      reading = false;
    }
  }
  // SurveyPointRoughness indexes the last point and the first zone without checking, so both must
  // exist by here.
  ExitGracefullyIf(x.size() < 2 || zx.empty(),
                   "ParseClassPropertiesFile: :ChannelProfile " + name +
                       " needs at least 2 survey points and 1 roughness zone",
                   EXIT_BAD_INPUT);
  if (zx[0] > x[0]) {
    WriteWarning(":ChannelProfile command: leftmost mannings zone to right of leftmost survey point", f.Noisy());
  }
  const std::vector<double> n = SurveyPointRoughness(x, zx, zn);
  new CChannelXSect(name, static_cast<int>(x.size()), x.data(), elev.data(), n.data(), bedslope);  // registered
}

void ParseChannelRatingCurves(CReaderFrame &f) {
  if (!f.HasWords(2)) { return; }
  const std::string name = f.s[1];
  std::vector<double> stage, area, width, flow, perimeter;
  double bedslope = 0.0;
  bool reading = true;
  while (reading) {
    if (!f.ReadLine()) {
      f.ReportEndOfFile(":ChannelRatingCurves", ":EndChannelRatingCurves");
      break;
    }
    if (SkipIsComment(f.s, f.Len)) { continue; }
    const std::string &w = f.s[0];
    if (w == ":Bedslope" && f.Len >= 2) {
      bedslope = FiniteValue(f.s[1], ":Bedslope");
    } else if (w == ":StageRelationships") {
      const BlockRules rules{":StageRelationships", ":EndStageRelationships", false, true, SkipIsComment};
      reading = f.ReadRows(rules, [&](const Words &s, int Len) {
                  if (Len < 4) {
                    f.ImproperFormat();
                    return false;
                  }
                  const double h = FiniteValue(s[0], ":StageRelationships stage");
                  const double top = FiniteValue(s[2], ":StageRelationships top width");
                  // Without a fifth word the perimeter is that of a rectangular channel: stage 1.5
                  // and top width 10 give 2 * 1.5 + 10 = 13.
                  const double wetted =
                      Len >= 5 ? FiniteValue(s[4], ":StageRelationships wetted perimeter") : 2.0 * h + top;
                  AppendRow({&stage, &area, &width, &flow, &perimeter},
                            {h, FiniteValue(s[1], ":StageRelationships area"), top,
                             FiniteValue(s[3], ":StageRelationships flow"), wetted},
                            "stage rows");
                  return true;
                }) != BLOCK_AT_END_OF_FILE;
    } else if (w == ":EndChannelRatingCurves") {
      reading = false;
    } else {
      f.ImproperFormat();
      reading = false;
    }
  }
  // The constructor takes the arrays in another order than the file's columns. All five are arrays
  // of double, so a swapped pair would still compile.
  new CChannelXSect(name, static_cast<int>(stage.size()), flow.data(), stage.data(), width.data(), area.data(),
                    perimeter.data(), bedslope);  // registered
}
