/*
 * Reads the .jdh file and builds the model's sub-basins, HRUs, reservoirs and HRU groups from it.
 * ParseHRUPropsFile opens a CReaderFrame whose Run passes command words to DispatchCommand; that
 * picks a handler from kCommands, and the handler reads the lines of its own block. The handlers
 * share one JDHState, whose ID look-ups spare the rows a search of the model. Order in the file
 * matters: an HRU needs its sub-basin to be known already, and reservoirs, properties and groups
 * look for sub-basins or HRUs read before them. EndChecks comes last, when the number of
 * sub-basins is final.
 */
#include "input/HRUFileReader.h"

#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "input/ReaderFrame.h"
#include "model/HRUGroup.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilProfile.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"
#include "routing/ChannelXSect.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"

namespace {

constexpr double M_PER_KM = 1000.0;

// The fields are set by position, so their order has to follow ReaderTexts.
const ReaderTexts kTexts{
    ".jdh",
    "ERROR opening file: ",
    "Parsing HRU Input File ",
    COMMENT_IS_COMMENT,
    BLOCK_EOF_WARNED,
    [](const std::string &w, const CParser &) { return "IGNORING unrecognized command: " + w + " in .jdh file"; },
    [](const std::string &w, const CParser &) { return "Unrecognized command in .jdh file:\n   " + w; },
};

// A class look-up remembered by its word: the class registries do not change
// while the HRU file is read, and its rows repeat a few words many times.
template <class Class>
class CachedLookup {
 public:
  explicit CachedLookup(Class *(*lookup)(const std::string &)) : _lookup(lookup) {}
  // The last word is tried first, without hashing, then the map, and only a word new to both calls
  // _lookup. For the words FOREST, FOREST, CROP, FOREST it runs twice. A null result is stored
  // like any other, so an unknown word gives null again without a second call.
  const Class *Find(const std::string &word) {
    if (_hasLast && word == _lastWord) { return _last; }  // rows in a run often share their classes
    const auto it = _found.find(word);
    _last = it != _found.end() ? it->second : _found.emplace(word, _lookup(word)).first->second;
    _lastWord = word;
    _hasLast = true;
    return _last;
  }

 private:
  Class *(*_lookup)(const std::string &);
  std::unordered_map<std::string, const Class *> _found;
  std::string _lastWord;
  const Class *_last = nullptr;
  // Needed because _lastWord starts out empty: without the flag, a first search for an empty word
  // would match it and return null without asking _lookup.
  bool _hasLast = false;
};

// What the handlers share during one run. It holds references, so the frame, the model and the
// options must outlive it. Whoever adds a sub-basin has to enter it in basin_position as well,
// while the HRU index catches up by itself.
struct JDHState {
  JDHState(CReaderFrame &frame, CModel &m, const optStruct &opts)
      : f(frame), model(m), Options(opts) {
    // Sub-basins the model already holds are entered too, so a :SubBasins row that repeats one of
    // their IDs counts as a duplicate.
    for (int p = 0; p < m.GetNumSubBasins(); p++) { basin_position[m.GetSubBasin(p)->GetID()] = p; }
  }

  CReaderFrame &f;
  CModel &model;
  const optStruct &Options;
  std::vector<std::string> property_keys;  // the latest :Parameters line, that word included
  // Look-ups by ID while the file is read, so that a row costs no scan of
  // every sub-basin or HRU: sub-basin position, and the HRUs of one ID in
  // model order (made when first asked for, after the HRUs it holds).
  std::unordered_map<long, int> basin_position;
  std::unordered_map<int, std::vector<CHydroUnit *>> HRUs_by_ID;
  // How many HRUs are in HRUs_by_ID, and so also the model position of the next one to enter.
  int HRUs_indexed = 0;
  CachedLookup<CLandUseClass> landuse{CLandUseClass::StringToLUClass};
  CachedLookup<CVegetationClass> vegetation{CVegetationClass::StringToVegClass};
  CachedLookup<CSoilProfile> profiles{CSoilProfile::StringToSoilProfile};
  CachedLookup<CTerrainClass> terrain{CTerrainClass::StringToTerrainClass};
  const CSoilProfile *typed_profile = nullptr;  // the profile whose HRU type is remembered
  HRU_type profile_type = HRU_STANDARD;

  // Gives null for a negative ID and for one not in the map, so callers have to test the result.
  CSubBasin *BasinByID(long ID) const {
    const auto it = basin_position.find(ID);
    return ID < 0 || it == basin_position.end() ? nullptr : model.GetSubBasin(it->second);
  }
  // Enters the HRUs added since the last call before it searches, so calls may come between :HRUs
  // blocks. With 5 indexed and 8 in the model, positions 5, 6 and 7 go in first. The result is
  // null for an unknown ID; otherwise it points into the index itself, and a later call may
  // lengthen that list.
  const std::vector<CHydroUnit *> *HRUsByID(int ID) {
    for (; HRUs_indexed < model.GetNumHRUs(); HRUs_indexed++) {
      CHydroUnit *pHRU = model.GetHydroUnit(HRUs_indexed);
      HRUs_by_ID[pHRU->GetID()].push_back(pHRU);
    }
    const auto it = HRUs_by_ID.find(ID);
    return it == HRUs_by_ID.end() ? nullptr : &it->second;
  }
  // front() needs no size test, because a list comes into being only when an HRU is put in it.
  // Where several HRUs share the ID, the earliest in the model is taken.
  CHydroUnit *FirstHRUByID(int ID) {
    const std::vector<CHydroUnit *> *found = HRUsByID(ID);
    return found == nullptr ? nullptr : found->front();
  }
};

// What the numbers of the rows stand for, in the messages of a word that is
// no finite number; made once, as the rows are many.
const std::string kReachLength = ":SubBasins REACH_LENGTH", kQReference = ":SubBasins Q_REFERENCE";
const std::string kArea = ":HRUs AREA", kElevation = ":HRUs ELEVATION", kLatitude = ":HRUs LATITUDE",
                  kLongitude = ":HRUs LONGITUDE", kSlope = ":HRUs SLOPE", kAspect = ":HRUs ASPECT";

// SkipIsComment has to come first, so that s[0] is looked at only in lines it does not skip.
bool SkipTableLine(const Words &s, int Len) {
  return SkipIsComment(s, Len) || s[0] == ":Attributes" || s[0] == ":Units";
}

// ---- sub-basins ------------------------------------------------------------------------

void SubBasins(JDHState &st) {
  if (st.f.Len != 1) {
    st.f.ImproperFormat();
    return;
  }
  const BlockRules rules{":SubBasins", ":EndSubBasins", false, false, SkipTableLine};
  st.f.ReadRows(rules, [&](const Words &s, int Len) {
    st.f.RequireWords(6, "Parse HRU File: a :SubBasins row needs 6 words: ID, name, downstream ID, channel profile, "
                         "reach length and gauged flag");
    const long ID = static_cast<long>(s_to_l(s[0]));
    // The map also holds the sub-basins of earlier rows, so a repeat inside the block is found
    // too. Two sub-basins under one ID would leave the look-up leading to just one of them.
    if (st.basin_position.count(ID) > 0) {
      ExitGracefully("Parse HRU File: sub-basin ID " + std::to_string(ID) + " is given twice in :SubBasins",
                     EXIT_BAD_INPUT_NOTED);
      return true;
    }
    const CChannelXSect *pChan = CChannelXSect::StringToChannelXSect(s[3]);
    // Without routing no channel is needed, so under ROUTE_NONE an unknown profile goes on as
    // null.
    if (pChan == nullptr && st.Options.routing != ROUTE_NONE) {
      ExitGracefully("Parse HRU File: Unrecognized Channel profile code (" + s[3] + ") in SubBasins command",
                     EXIT_BAD_INPUT);
    }
    double length = FiniteAutoOrDouble(s[4], kReachLength);
    // PARAM_AUTO is a marker and must reach the sub-basin unchanged, so it skips both the check
    // and the scaling. A given length is in kilometres: 2.5 becomes 2500 metres, while 0 or -1
    // leads to the error.
    if (length != PARAM_AUTO) {
      // Muskingum's step min(K, dt) would never advance on a reach of no length.
      if (!(length > 0.0)) {
        ExitGracefully("Parse HRU File: the reach length of sub-basin " + std::to_string(ID) +
                           " must be positive or _AUTO (" + s[4] + ")",
                       EXIT_BAD_INPUT);
      }
      length *= M_PER_KM;
    }
    // The reference flow comes only from a row of exactly 7 words; at other lengths it is
    // PARAM_AUTO.
    const double Qref = Len == 7 ? FiniteAutoOrDouble(s[6], kQReference) : PARAM_AUTO;
    CSubBasin *pSB = new CSubBasin(ID, s[1], &st.model, static_cast<long>(s_to_l(s[2])), pChan, length, Qref,
                                   s_to_b(s[5]));
    st.model.AddSubBasin(pSB);
    // Relies on AddSubBasin putting the new one last, which makes its position the count less one:
    // the third sub-basin gets 2. Without this entry the later blocks would not find it.
    st.basin_position[ID] = st.model.GetNumSubBasins() - 1;
    return true;
  });
}

// ---- HRUs --------------------------------------------------------------------------------

HRU_type TypeOfProfile(const std::string &tag) {
  // Only the start of the tag counts, and case matters: LAKE_DEEP gives HRU_LAKE, while "lake" and
  // "LAK" fall through to HRU_STANDARD. A tag shorter than the word it is compared with simply
  // does not match.
  if (tag.compare(0, 4, "LAKE") == 0) { return HRU_LAKE; }
  if (tag.compare(0, 7, "GLACIER") == 0) { return HRU_GLACIER; }
  if (tag.compare(0, 4, "ROCK") == 0) { return HRU_ROCK; }
  return HRU_STANDARD;
}

std::string Quoted(const std::string &w) { return "\"" + w + "\""; }

// Rows in a run often share their profile: its type is worked out once for them.
HRU_type TypeOfProfile(JDHState &st, const CSoilProfile *pProfile) {
  // Comparing pointers is enough, as a repeated word gets the same pointer from CachedLookup. The
  // profile's tag is read here, so the caller tests for null first.
  if (pProfile != st.typed_profile) {
    st.profile_type = TypeOfProfile(pProfile->GetTag());
    st.typed_profile = pProfile;
  }
  return st.profile_type;
}

// One row makes one HRU, which the model and its sub-basin both point to. The sub-basin has to
// come earlier in the file, since an ID missing from basin_position ends in the error exit below.
void HRUs(JDHState &st) {
  const BlockRules rules{":HRUs", ":EndHRUs", false, false, SkipTableLine};
  st.f.ReadRows(rules, [&](const Words &s, int) {
    st.f.RequireWords(13, "Parse HRU File: an :HRUs row needs 13 words: ID, area, elevation, latitude, longitude, "
                          "sub-basin ID, land use, vegetation, soil profile, aquifer, terrain, slope and aspect");
    const CLandUseClass *pLU = st.landuse.Find(s[6]);
    if (pLU == nullptr) { ExitGracefully("Parse HRU File: Unrecognized Land Use Code/index: " + Quoted(s[6]), EXIT_BAD_INPUT); }
    const CVegetationClass *pVeg = st.vegetation.Find(s[7]);
    if (pVeg == nullptr) { ExitGracefully("Parse HRU File: Unrecognized Vegetation Code/index: " + Quoted(s[7]), EXIT_BAD_INPUT); }
    const CSoilProfile *pProfile = st.profiles.Find(s[8]);
    if (pProfile == nullptr) { ExitGracefully("Parse HRU File: Unrecognized Soil Profile Code/index: " + Quoted(s[8]), EXIT_BAD_INPUT); }
    const CTerrainClass *pTerrain = nullptr;
    // [NONE] is the one word that leaves the terrain null on purpose. Land use, vegetation and
    // soil profile have no such word.
    if (s[10] != "[NONE]") {
      pTerrain = st.terrain.Find(s[10]);
      if (pTerrain == nullptr) {
        ExitGracefully("Parse HRU File: Unrecognized Terrain Code/index: " + Quoted(s[10]), EXIT_BAD_INPUT_NOTED);
      }
    }
    const long basinID = static_cast<long>(s_to_l(s[5]));
    const auto found = st.basin_position.find(basinID);
    // As the model's look-up gives it: -1 for a negative ID, -2 for an unknown one.
    const int basin = basinID < 0 ? -1 : found == st.basin_position.end() ? -2 : found->second;
    const int ID = s_to_i(s[0]);
    const double area = FiniteValue(s[1], kArea), elevation = FiniteValue(s[2], kElevation);
    const double latitude = FiniteValue(s[3], kLatitude), longitude = FiniteValue(s[4], kLongitude);
    // The file gives degrees and the HRU gets radians: a slope of 45 is passed on as about 0.785.
    const double slope = FiniteValue(s[11], kSlope) * PI / 180.0,
                 aspect = FiniteValue(s[12], kAspect) * PI / 180.0;
    // GetNumHRUs() is read before AddHRU, so it is the position the new HRU is about to take, 0
    // for the first.
    CHydroUnit *pHRU =
        new CHydroUnit(&st.model, ID, st.model.GetNumHRUs(), area, basin, elevation, latitude, longitude,
                       slope, aspect, TypeOfProfile(st, pProfile), pProfile, pVeg, nullptr, pTerrain, pLU);
    st.model.AddHRU(pHRU);
    // Both negative codes give a null sub-basin here, and so the exit before pSB is used.
    CSubBasin *pSB = basin >= 0 ? st.model.GetSubBasin(basin) : nullptr;
    ExitGracefullyIf(pSB == nullptr, "ParseHRUProps: Bad Sub-basin index in :HRUs command", EXIT_BAD_INPUT);
    pSB->AddHRU(pHRU);
    return true;
  });
}

// ---- reservoirs ---------------------------------------------------------------------------

void Reservoir(JDHState &st) {
  st.f.RequireWords(2, "ParseHRUPropsFile: :Reservoir needs the reservoir's name on its line");
  int HRUID = -1;
  // The pointer owns the reservoir while its sub-basin is looked up and tested. Only after that
  // does release() hand it over to the sub-basin.
  std::unique_ptr<CReservoir> pRes(CReservoir::Parse(&st.f.Parser(), st.f.s[1], HRUID, st.Options));
  CSubBasin *pSB = st.BasinByID(pRes->GetSubbasinID());
  // When no HRU has the ID, null is passed on as it is. To be found, the HRU has to stand before
  // the reservoir in the file.
  pRes->SetHRU(st.FirstHRUByID(HRUID));
  ExitGracefullyIf(pSB == nullptr, "ParseHRUProps: Bad Sub-basin index in :Reservoir command", EXIT_BAD_INPUT);
  pSB->AddReservoir(pRes.release());
}

// ---- sub-basin properties ----------------------------------------------------------------

void SubBasinProperties(JDHState &st) {
  CReaderFrame &f = st.f;
  bool header = true;
  while (header) {
    if (!f.ReadLine()) {
      f.ReportEndOfFile(":SubBasinProperties", ":EndSubBasinProperties");
      return;
    }
    if (SkipIsComment(f.s, f.Len)) { continue; }
    if (f.s[0] == ":Parameters") {
      // The whole line is kept, first word included, so that index c means the same column in the
      // keys and in a row, where word 0 is the sub-basin ID. The list stays in the state, so a
      // later block without a :Parameters line uses it again.
      st.property_keys = f.s;
    } else {
      if (f.s[0] != ":Units") { f.ImproperFormat(); }
      header = false;
    }
  }
  for (size_t c = 1; c < st.property_keys.size(); c++) { f.Echo("    " + st.property_keys[c]); }
  // Counts the ID column too: with three parameter names it is 4, and a row needs at least 4
  // words. Words beyond that are not read.
  const int width = static_cast<int>(st.property_keys.size());
  const BlockRules rules{":SubBasinProperties", ":EndSubBasinProperties", false, false, SkipIsComment};
  f.ReadRows(rules, [&](const Words &s, int Len) {
    ExitGracefullyIf(Len < width, "Parse HRU File: incorrect number of terms in SubBasin properties", EXIT_BAD_INPUT);
    const long ID = static_cast<long>(s_to_l(s[0]));
    CSubBasin *pSB = st.BasinByID(ID);
    if (pSB == nullptr) {
      // An unknown sub-basin costs a warning and this row's values, not the run.
      WriteWarning("Subbasin " + std::to_string(ID) + " not in model, cannot set subbasin properties", f.Noisy());
      return true;
    }
    for (int c = 1; c < width; c++) {
      const double value =
          FiniteAutoOrDouble(s[c], ":SubBasinProperties " + st.property_keys[c] + " of sub-basin " + s[0]);
      if (!pSB->SetBasinProperties(st.property_keys[c], value)) {
        ExitGracefully("Unknown parameter " + Quoted(st.property_keys[c]) + " in :SubBasinProperties command",
                       EXIT_BAD_INPUT_NOTED);
      }
    }
    return true;
  });
}

// ---- HRU groups ---------------------------------------------------------------------------

void HRUGroup(JDHState &st) {
  st.f.RequireWords(2, "Parse HRU File: :HRUGroup needs the group's name on its line");
  if (st.f.Len != 2) { st.f.ImproperFormat(); }
  // Copied, because reading the rows below replaces the words held by the frame.
  const std::string name = st.f.s[1];
  CHRUGroup *pGroup = st.model.GetHRUGroup(name);
  if (pGroup == nullptr) {
    WriteWarning("HRU groups should ideally be defined in .jdi file (using :DefineHRUGroup(s) commands) before being "
                 "populated in .jdh file",
                 st.f.Noisy());
    pGroup = new CHRUGroup(name, st.model.GetNumHRUGroups());
    st.model.AddHRUGroup(pGroup);
  }
  const BlockRules rules{":HRUGroup", ":EndHRUGroup", false, false, SkipIsComment};
  st.f.ReadRows(rules, [&](const Words &s, int Len) {
    for (int i = 0; i < Len; i++) {
      int low = 0, high = 0;
      s_to_range(s[i], low, high);
      // The difference is taken in long long because it can exceed an int. The limit is on that
      // difference: 1 to 10001 passes, 1 to 10002 does not.
      ExitGracefullyIf(static_cast<long long>(high) - low > MAX_HRU_GROUP_RANGE,
                       "Parsing :HRUGroup command: invalid range of HRU indices", EXIT_BAD_INPUT);
      // One flag for the whole word, so a range gives one warning however many IDs it lacks. For 3
      // to 6 with no HRU 5, HRUs 3, 4 and 6 join the group and a single warning follows.
      bool gap = false;
      // With a long long counter the loop can end even when high is the largest int, where an int
      // would overflow. If low is above high, nothing is added and no gap is reported.
      for (long long ID = low; ID <= high; ID++) {
        const std::vector<CHydroUnit *> *members = st.HRUsByID(static_cast<int>(ID));
        if (members == nullptr) {
          gap = true;
          continue;
        }
        for (CHydroUnit *pHRU : *members) { pGroup->AddHRU(pHRU); }
      }
      if (gap) { WriteWarning("Range specified in HRUGroup command has gaps", st.f.Noisy()); }
    }
    return true;
  });
}

// Both DispatchCommand and HRUFileCommandNames work from this table, so a new command needs just
// its handler and a row here.
const CommandEntry<JDHState> kCommands[] = {
    {":SubBasins", "Subbasin data...", SubBasins},
    {":HRUs", "HRU data...", HRUs},
    {":Reservoir", ":Reservoir", Reservoir},
    {":SubBasinProperties", "   Reading Basin Properties...", SubBasinProperties},
    {":HRUGroup", "   HRU Group...", HRUGroup},
};

// These checks wait for the end of the file because another :SubBasins block could still raise the
// count. A model with one sub-basin or none passes at once.
void EndChecks(const CModel &model, const optStruct &Options) {
  if (model.GetNumSubBasins() <= 1) { return; }
  if (Options.routing == ROUTE_NONE) {
    WriteWarning("ParseHRUPropsFile: ROUTE_NONE is being used for a model with more than one basin. Typically this "
                 "method is used for lumped models only.",
                 Options.noisy_mode);
  }
  // Only a negative value counts as not supplied; zero is accepted.
  if (CGlobalParams::GetParameter("AVG_ANNUAL_RUNOFF") < 0) {
    ExitGracefully("ParseHRUPropsFile:: AVG_ANNUAL_RUNOFF should be supplied if more than one basin is included in "
                   "model",
                   EXIT_BAD_INPUT_NOTED);
  }
}

}  // namespace

bool ParseHRUPropsFile(CModel *&pModel, const optStruct &Options) {
  ExitGracefullyIf(pModel == nullptr, "ParseHRUPropsFile: model has not yet been created.", EXIT_BAD_INPUT);
  CReaderFrame frame(Options.jdh_filename, kTexts, Options);
  if (!frame.Open()) { return false; }
  frame.PrintBanner();
  // Built after the null test above, as its constructor already reads the model's sub-basins. It
  // lives through the whole run, so the ID maps and the :Parameters line of one command are there
  // for the next.
  JDHState st(frame, *pModel, Options);
  frame.Run([&](const std::string &word) { return DispatchCommand(kCommands, word, st, frame); });
  EndChecks(*pModel, Options);
  return true;
}

std::vector<std::string> HRUFileCommandNames() { return CommandNames(kCommands); }
