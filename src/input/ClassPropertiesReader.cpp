/*
 * Reads the class-properties file and completes the classes it defines. ParseClassPropertiesFile
 * sets up a JDPState, marks the template records and lets the frame send each command word to a
 * handler. Class blocks add slots to a kind's parallel tags, records and classes; parameter tables
 * find those slots by tag and profiles find soil classes by name, so a class must be defined
 * before anything that refers to it. The values stay in the records until CompleteAndCheck, after
 * the last command, hands them to the class objects and records what is missing.
 */
#include "input/ClassPropertiesReader.h"

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "input/ClassPropertiesState.h"
#include "input/RequiredParameters.h"
#include "model/Model.h"
#include "properties/AquiferStack.h"
#include "properties/SoilProfile.h"
#include "transport/TransportModel.h"

namespace {

const ReaderTexts kTexts{
    ".jdp",
    "ERROR opening file: ",
    "Parsing Properties File ",
    COMMENT_MARKS,
    BLOCK_EOF_RECORDED,
    [](const std::string &w, const CParser &) {
      return "Ignoring unrecognized command starting with " + w + " in .jdp file";
    },
    [](const std::string &w, const CParser &) { return "Unrecognized command in .jdp file:\n   " + w; },
};

// ---- class blocks -------------------------------------------------------------

bool SkipClassBlockLine(const Words &s, int Len) {
  // SkipIsComment is asked first, so the first word is looked at only on lines that it lets
  // through. The two label lines carry no class and would otherwise become classes of those names.
  return SkipIsComment(s, Len) || s[0] == ":Attributes" || s[0] == ":Units";
}

// Reads the rows of one class block; row(s, Len) gives false on a row of the
// wrong length, which it has not used.
template <class Row>
void ReadClassBlock(JDPState &st, const char *command, const char *terminator, Row row) {
  const BlockRules rules{command, terminator, false, true, SkipClassBlockLine};
  st.f.ReadRows(rules, [&](const Words &s, int Len) {
    // A false from the row function is reported here once for all four kinds, and it ends the
    // block.
    if (row(s, Len)) { return true; }
    st.f.ImproperFormat();
    return false;
  });
}

// The next slot of a kind's table, its record at the ordinary start values.
template <class Kind>
typename Kind::record_type &NewSlot(Kind &kind, const std::string &tag, const char *limit_message) {
  // The limit is checked before anything is added. Tag and record are then added together, because
  // the index at which ParsePropArray finds a tag is used as the index of the record.
  ExitGracefullyIf(kind.NumClasses() >= kind.max_classes, limit_message, EXIT_BAD_INPUT);
  kind.tags.push_back(tag);
  kind.records.emplace_back();
  kind.init(kind.records.back(), false);
  return kind.records.back();
}

bool OneWordCommand(JDPState &st) {
  // The block commands take no further words. After a false the handler returns without reading
  // the rows that follow.
  if (st.f.Len == 1) { return true; }
  st.f.ImproperFormat();
  return false;
}

void SoilClasses(JDPState &st) {
  if (!OneWordCommand(st)) { return; }
  ReadClassBlock(st, ":SoilClasses", ":EndSoilClasses", [&](const Words &s, int Len) {
    // Each row with a name is accepted here, whatever its length, so the slot can be taken at
    // once; the other three kinds check the length first.
    soil_struct &S = NewSlot(st.soil, s[0], "ParseClassPropertiesFile: exceeded maximum # of soil classes");
    st.soil.classes.push_back(new CSoilClass(s[0]));  // the registry owns it
    // All three fractions and the organic content are needed. A row of two to four words is
    // treated like one with the name alone and gets the set values of the other branch.
    if (Len >= 5) {
      const std::string of = ":SoilClasses " + s[0] + " ";
      const double sand = FiniteValue(s[1], of + "SAND_CON"), clay = FiniteValue(s[2], of + "CLAY_CON");
      // Silt is used for the sum check only and is not stored in the record.
      const double silt = FiniteValue(s[3], of + "silt content");
      CSoilClass::SetSoilProperty(S, "SAND_CON", sand);
      CSoilClass::SetSoilProperty(S, "CLAY_CON", clay);
      CSoilClass::SetSoilProperty(S, "ORG_CON", FiniteValue(s[4], of + "ORG_CON"));
      // Contents of 0.4, 0.2 and 0.3 add up to 0.9 and bring the warning; reading goes on with
      // sand and clay as given.
      if (std::fabs((sand + clay) + silt - 1.0) > REAL_SMALL) {
        WriteWarning("sand, clay, and silt content should add up to one for soil class " + s[0] +
                         ". Silt content will be recalculated.",
                     st.Options.noisy_mode);
      }
    } else {
      CSoilClass::SetSoilProperty(S, "SAND_CON", 0.4111111);
      CSoilClass::SetSoilProperty(S, "CLAY_CON", 0.0);
      CSoilClass::SetSoilProperty(S, "ORG_CON", 0.0);
    }
    return true;
  });
}

void LandUseClasses(JDPState &st) {
  if (!OneWordCommand(st)) { return; }
  ReadClassBlock(st, ":LandUseClasses", ":EndLandUseClasses", [&](const Words &s, int Len) {
    // Checked before NewSlot, so that a refused row leaves neither a slot nor a class object
    // behind.
    if (Len < 2) { return false; }
    surface_struct &S = NewSlot(st.landuse, s[0], "ParseClassPropertiesFile: exceeded maximum # of LU/LT classes");
    st.landuse.classes.push_back(new CLandUseClass(s[0]));
    const std::string of = ":LandUseClasses " + s[0] + " ";
    CLandUseClass::SetSurfaceProperty(S, "IMPERMEABLE_FRAC", FiniteValue(s[1], of + "IMPERMEABLE_FRAC"));
    // Optional: without a third word the forest coverage keeps the start value that NewSlot gave
    // it.
    if (Len >= 3) {
      CLandUseClass::SetSurfaceProperty(S, "FOREST_COVERAGE", FiniteValue(s[2], of + "FOREST_COVERAGE"));
    }
    return true;
  });
}

void VegetationClasses(JDPState &st) {
  if (!OneWordCommand(st)) { return; }
  ReadClassBlock(st, ":VegetationClasses", ":EndVegetationClasses", [&](const Words &s, int Len) {
    // The only class block with a fixed length: the name and all three values, with nothing
    // optional.
    if (Len != 4) { return false; }
    veg_struct &V = NewSlot(st.veg, s[0], "ParseClassPropertiesFile: exceeded maximum # of vegetation classes");
    st.veg.classes.push_back(new CVegetationClass(s[0]));
    const std::string of = ":VegetationClasses " + s[0] + " ";
    CVegetationClass::SetVegetationProperty(V, "MAX_HEIGHT", FiniteValue(s[1], of + "MAX_HEIGHT"));
    CVegetationClass::SetVegetationProperty(V, "MAX_LAI", FiniteValue(s[2], of + "MAX_LAI"));
    CVegetationClass::SetVegetationProperty(V, "MAX_LEAF_COND", FiniteValue(s[3], of + "MAX_LEAF_COND"));
    return true;
  });
}

void TerrainClasses(JDPState &st) {
  if (!OneWordCommand(st)) { return; }
  ReadClassBlock(st, ":TerrainClasses", ":EndTerrainClasses", [&](const Words &s, int Len) {
    if (Len < 3) { return false; }
    terrain_struct &T = NewSlot(st.terrain, s[0], "ParseClassPropertiesFile: exceeded maximum # of terrain classes");
    st.terrain.classes.push_back(new CTerrainClass(s[0]));
    const std::string of = ":TerrainClasses " + s[0] + " ";
    CTerrainClass::SetTerrainProperty(T, "HILLSLOPE_LENGTH", FiniteValue(s[1], of + "HILLSLOPE_LENGTH"));
    CTerrainClass::SetTerrainProperty(T, "DRAINAGE_DENSITY", FiniteValue(s[2], of + "DRAINAGE_DENSITY"));
    // Optional as well: a row of three words leaves LAMBDA at its start value.
    if (Len == 4) { CTerrainClass::SetTerrainProperty(T, "LAMBDA", FiniteValue(s[3], of + "LAMBDA")); }
    return true;
  });
}

// ---- profile blocks -------------------------------------------------------------

struct ProfileTexts {
  const char *command;
  const char *terminator;
  // The largest number of profiles of this kind, compared with the count kept in JDPState.
  int max_count;
  const char *limit;
  const char *negative;
  const char *length;
  const char *bad_soil;
};

// ReadProfileBlock recognises a soil profile block by the address of this object, so the object
// itself must be passed on, not a copy of it.
const ProfileTexts kSoilProfileTexts{
    ":SoilProfiles",
    ":EndSoilProfiles",
    MAX_SOIL_PROFILES,
    "ParseClassPropertiesFile: exceeded maximum # of soil profiles",
    "ParseClassPropertiesFile: invalid number of soil horizons in profile",
    "ParseClassPropertiesFile:  :SoilProfiles invalid command length",
    "ParseClassPropertiesFile: bad soiltype code in soil profile"};
const ProfileTexts kAquiferStackTexts{
    ":AquiferProfiles",
    ":EndAquiferProfiles",
    MAX_AQUIFER_STACKS,
    "ParseClassPropertiesFile: exceeded maximum # of aquifer stacks",
    "ParseClassPropertiesFile: invalid number of aquifer layers in stack",
    "ParseClassPropertiesFile:  :AquiferProfiles invalid command length",
    "ParseClassPropertiesFile: bad soiltype code in aquifer stack"};

// The only soil profiles that may have no horizons. The match is exact, capitals included.
bool IsSpecialProfile(const std::string &name) { return name == "LAKE" || name == "GLACIER" || name == "ROCK"; }

// Reads rows of name, count n and n pairs of soil class and thickness;
// add(name, n, s) creates the object and gives the function adding one pair.
template <class Create>
void ReadProfileBlock(JDPState &st, const ProfileTexts &t, int &count, Create create) {
  const BlockRules rules{t.command, t.terminator, false, true, SkipIsComment};
  st.f.ReadRows(rules, [&](const Words &s, int Len) {
    if (Len < 2) {
      st.f.ImproperFormat();
      return false;
    }
    // Has to come before create, which makes a lasting object for the profile.
    ExitGracefullyIf(count >= t.max_count, t.limit, EXIT_BAD_INPUT);
    // The object is made and counted before its layers are checked; addPair then stays bound to it
    // for the rest of the row.
    auto addPair = create(s[0]);
    count++;
    const int n = FiniteInteger(s[1], std::string(t.command) + " " + s[0] + " number of layers");
    ExitGracefullyIf(n < 0, t.negative, EXIT_BAD_INPUT);
    // A name, a count and n pairs make 2n + 2 words, so two horizons need 6. The product is taken
    // in long long because the count may be as large as an int can hold, and doubling that would
    // overflow.
    ExitGracefullyIf(2LL * n + 2 != Len, t.length, EXIT_BAD_INPUT);
    // Aquifer stacks pass with zero layers under any name; soil profiles do so only under a
    // special one.
    ExitGracefullyIf(&t == &kSoilProfileTexts && n == 0 && !IsSpecialProfile(s[0]),
                     "ParseClassPropertiesFile:  only special soil profiles (LAKE,GLACIER, or ROCK) can have zero "
                     "horizons",
                     EXIT_BAD_INPUT);
    for (int i = 0; i < n; i++) {
      // Pair i starts at word 2 + 2i: the second pair has its class in word 4 and its thickness in
      // word 5. Pairs are added in the order of the line.
      const std::string &code = s[2 + 2 * i];
      const double thickness = FiniteValue(s[3 + 2 * i], std::string(t.command) + " " + s[0] + " thickness");
      // The lookup covers the soil classes made so far, so a profile that names a class defined
      // further down the file ends in the error below.
      const CSoilClass *pSoil = CSoilClass::StringToSoilClass(code);
      if (pSoil == nullptr) {
        std::cout << "Offending soilcode: " << code << std::endl;
        ExitGracefully(t.bad_soil, EXIT_BAD_INPUT);
      }
      addPair(thickness, pSoil);
    }
    return true;
  });
}

void SoilProfiles(JDPState &st) {
  if (!OneWordCommand(st)) { return; }
  ReadProfileBlock(st, kSoilProfileTexts, st.nSoilProfiles, [](const std::string &name) {
    CSoilProfile *p = new CSoilProfile(name);  // the registry owns it
    // The pointer is captured by value, since the variable p is gone by the time the pairs are
    // added.
    return [p](double thickness, const CSoilClass *c) { p->AddHorizon(thickness, c); };
  });
}

void AquiferProfiles(JDPState &st) {
  if (!OneWordCommand(st)) { return; }
  // Aquifer layers are described by soil classes too, so the same reader serves, with only the
  // object and the adding call changed.
  ReadProfileBlock(st, kAquiferStackTexts, st.nAquiferStacks, [](const std::string &name) {
    CAquiferStack *p = new CAquiferStack(name);  // the registry owns it
    return [p](double thickness, const CSoilClass *c) { p->AddLayer(thickness, c); };
  });
}

// ---- parameter tables ------------------------------------------------------------

// The command is copied: the frame's words change as the table is read.
template <class Kind>
void ParameterList(JDPState &st, Kind &kind, const std::string command, const char *bad_tag) {
  PropTable table;
  // The header must be read first, because the number of columns it finds is the width that every
  // row has to have.
  if (!ReadTableHeader(st.f, table, command)) { return; }
  // True means an unknown class tag. No record has been touched by then, as the values are written
  // only after the whole table has been read.
  if (ParsePropArray(st.f, table, kind.tags, table.NumColumns(), command)) {
    ExitGracefully(bad_tag, EXIT_BAD_INPUT);
  }
  for (int j = 1; j < table.NumColumns(); j++) { st.f.Echo("  " + table.columns[j]); }
  for (int r = 0; r < table.NumRows(); r++) {
    for (int j = 1; j < table.NumColumns(); j++) {
      // Column 0 is the :Parameters word, in line with the tag of a row, and the tag is not kept
      // among the values. So the name in columns[2] belongs to the value in rows[r][1].
      kind.set(kind.records[table.row_class[r]], table.columns[j], table.rows[r][j - 1]);
    }
  }
}

void SoilParameterList(JDPState &st) {
  ParameterList(st, st.soil, ":SoilParameterList",
                "ParseClassPropertiesFile: Invalid soiltype code in SoilParameterList command");
}
void LandUseParameterList(JDPState &st) {
  // Three commands share this handler, so the word is taken from the line. The terminator is built
  // from it: :SnowParameterList must end with :EndSnowParameterList.
  ParameterList(st, st.landuse, st.f.s[0],
                "ParseClassPropertiesFile: Invalid land use code in LandUseParameterList command");
}
void VegetationParameterList(JDPState &st) {
  ParameterList(st, st.veg, ":VegetationParameterList",
                "ParseClassPropertiesFile: Invalid vegetation code in VegetationParameterList command");
}
void TerrainParameterList(JDPState &st) {
  ParameterList(st, st.terrain, ":TerrainParameterList",
                "ParseClassPropertiesFile: Invalid terrain class code in TerrainParameterList command");
}

void SoilProperties(JDPState &st) {
  if (!OneWordCommand(st)) { return; }
  PropTable table;
  // This older form has no :Parameters line. The width is fixed at the tag and three values, and a
  // bad value is reported by its column number.
  if (ParsePropArray(st.f, table, st.soil.tags, 4, ":SoilProperties")) {
    ExitGracefully("ParseClassPropertiesFile: Invalid soiltype code in SoilProperties command", EXIT_BAD_INPUT);
  }
  // The order of the keys is the order of the columns in the file.
  const char *keys[3] = {"POROSITY", "STONE_FRAC", "BULK_DENSITY"};
  for (int r = 0; r < table.NumRows(); r++) {
    for (int j = 0; j < 3; j++) {
      // Works on the same records as SoilParameterList, so of two tables setting one parameter the
      // later in the file prevails.
      CSoilClass::SetSoilProperty(st.soil.records[table.row_class[r]], keys[j], table.rows[r][j]);
    }
  }
}

void SeasonalTable(JDPState &st, const char *key, const char *bad_tag) {
  if (!OneWordCommand(st)) { return; }
  // Copied because reading the table replaces the frame's words. Each seasonal table has two
  // command names, and the copy makes the terminator follow the one that was used.
  const std::string command = st.f.s[0];
  PropTable table;
  // 13 is the class tag and twelve monthly values; the tag is not stored, so month 0 is at
  // rows[r][0].
  if (ParsePropArray(st.f, table, st.veg.tags, 13, command.c_str())) { ExitGracefully(bad_tag, EXIT_BAD_INPUT); }
  for (int r = 0; r < table.NumRows(); r++) {
    for (int mon = 0; mon < 12; mon++) {
      CVegetationClass::SetVegetationMonthlyProperty(st.veg.records[table.row_class[r]], key, mon,
                                                     table.rows[r][mon]);
    }
  }
}

void SeasonalCanopyLAI(JDPState &st) {
  SeasonalTable(st, "RELATIVE_LAI", "ParseClassPropertiesFile: Invalid vegetation code in SeasonalCanopyLAI command");
}
void SeasonalCanopyHeight(JDPState &st) {
  SeasonalTable(st, "RELATIVE_HT",
                "ParseClassPropertiesFile: Invalid vegetation code in SeasonalCanopyHeight command");
}

// Accepted without effect. The table entry keeps the word recognised, but nothing after the
// command's own line is read here.
void AquiferClasses(JDPState &) {}

// ":DecayCoefficient constituent k", k in 1/d.
void DecayCoefficient(JDPState &st) {
  if (!st.f.HasWords(3)) { return; }
  // Catches a word that does not even begin with a number, such as abc. A word such as 0.1x passes
  // this test and is refused by ReadFinite below as not wholly a number.
  if (!is_numeric(st.f.s[2])) {
    ExitGracefully(":DecayCoefficient command: the decay coefficient " + st.f.s[2] + " is not a number",
                   EXIT_BAD_INPUT_NOTED);
    return;
  }
  double k = 0.0;
  // ReadFinite has already recorded the error when it gives false, so the handler only has to
  // leave the coefficient unset.
  if (!ReadFinite(st.f.s[2], ":DecayCoefficient coefficient", k)) { return; }
  st.model.GetTransportModel()->SetDecayCoefficient(st.f.s[1], k);
}

void SoilTransportParamList(JDPState &st) {
  if (!st.f.HasWords(2)) { return; }
  // The table's values belong to one constituent, which must already be known to the transport
  // model when this line is read.
  const int c = CTransportModel::GetConstituentIndex(st.f.s[1]);
  if (c == -1) {
    ExitGracefully("Parsing property file: invalid constituent name in :SoilTransportParameterList command",
                   EXIT_BAD_INPUT_NOTED);
    // Nothing is read after an unknown name, so that no values are stored under the index -1.
    return;
  }
  PropTable table;
  if (!ReadTableHeader(st.f, table, ":SoilTransportParamList")) { return; }
  // Works as ParameterList does, but with its own loops, because the setter also needs the
  // constituent's index.
  if (ParsePropArray(st.f, table, st.soil.tags, table.NumColumns(), ":SoilTransportParamList")) {
    ExitGracefully("ParseClassPropertiesFile: Invalid soiltype code in SoilParameterList command", EXIT_BAD_INPUT);
  }
  for (int j = 1; j < table.NumColumns(); j++) { st.f.Echo("  " + table.columns[j]); }
  for (int r = 0; r < table.NumRows(); r++) {
    for (int j = 1; j < table.NumColumns(); j++) {
      // As in ParameterList, column j of the header goes with value j - 1 of the row.
      CSoilClass::SetSoilTransportProperty(c, st.soil.records[table.row_class[r]], table.columns[j],
                                           table.rows[r][j - 1]);
    }
  }
}

// Several words may lead to one handler. ClassPropertiesCommandNames lists the words from here as
// well, so a new command needs just its handler and one entry.
const CommandEntry<JDPState> kCommands[] = {
    {":SoilClasses", "Soil Classes", SoilClasses},
    {":SoilProperties", "Soil Properties", SoilProperties},
    {":SoilProfiles", "Soil Profiles", SoilProfiles},
    {":SoilParameterList", "Soil Parameter List", SoilParameterList},
    {":LandUseClasses", "Land Use Classes", LandUseClasses},
    {":LandUseParameterList", "Land Use / Land Type Parameter List", LandUseParameterList},
    {":SnowParameterList", "Land Use / Land Type Parameter List", LandUseParameterList},
    {":GlacierParameterList", "Land Use / Land Type Parameter List", LandUseParameterList},
    {":VegetationClasses", "Vegetation Classes", VegetationClasses},
    {":SeasonalCanopyLAI", "Seasonal Canopy LAI", SeasonalCanopyLAI},
    {":SeasonalRelativeLAI", "Seasonal Canopy LAI", SeasonalCanopyLAI},
    {":SeasonalCanopyHeight", "Seasonal Canopy Height", SeasonalCanopyHeight},
    {":SeasonalRelativeHeight", "Seasonal Canopy Height", SeasonalCanopyHeight},
    {":VegetationParameterList", "Vegetation Parameter List", VegetationParameterList},
    {":AquiferClasses", "Aquifer Classes (OBSOLETE)", AquiferClasses},
    {":AquiferProfiles", "Aquifer Profiles", AquiferProfiles},
    {":AquiferStacks", "Aquifer Profiles", AquiferProfiles},
    {":TerrainClasses", "Terrain Classes", TerrainClasses},
    {":TerrainParameterList", "Terrain Parameter List", TerrainParameterList},
    {":DecayCoefficient", "DecayCoefficient", DecayCoefficient},
    {":SoilTransportParamList", "Soil Transport Parameter List", SoilTransportParamList},
};

// ---- phase 3 ------------------------------------------------------------------------

template <class Kind>
void CompleteClasses(Kind &kind) {
  for (size_t c = 0; c < kind.classes.size(); c++) {
    // Record 0 is the template, so the records run one ahead of the class objects: the third
    // class, c = 2, takes records[3].
    kind.complete(*kind.classes[c], kind.records[c + 1], kind.records[0]);
  }
}

void CompleteAndCheck(JDPState &st, const MasterParamList &master) {
  const bool talk = !st.Options.silent_mode;
  if (talk) { std::cout << "Autocalculating Model Parameters..." << std::endl; }
  // From here on the parsed records are final: whatever a later step needs has to be in them
  // before the file has been read to its end.
  CGlobalParams::AutoCalculateGlobalParams(st.parsedGlobal, st.templateGlobal);
  CompleteClasses(st.veg);
  CompleteClasses(st.soil);
  CompleteClasses(st.landuse);
  CompleteClasses(st.terrain);
  if (talk) {
    std::cout << "...done Autocalculating." << std::endl;
    std::cout << "Checking for Required Model Parameters..." << std::endl;
  }
  JDPParameterWarning(master, st.Options);

  int needed[4] = {0, 0, 0, 0};  // soil, vegetation, land use, terrain
  for (class_type owner : master.owners) {
    // The owner's enum value is the index into needed, so only these four may pass. CLASS_GLOBAL
    // has no counter, and the array must keep the order of the enum.
    if (owner == CLASS_SOIL || owner == CLASS_VEGETATION || owner == CLASS_LANDUSE || owner == CLASS_TERRAIN) {
      needed[owner]++;
    }
  }
  auto record_if = [](bool condition, const char *message) {
    // The noted kind of exit is used so that the checks after this one still run and one reading
    // of the file can report several gaps.
    if (condition) { ExitGracefully(message, EXIT_BAD_INPUT_NOTED); }
  };
  // The first four checks depend on what the chosen model requires; a kind that no required
  // parameter belongs to may be missing as far as they go.
  record_if(needed[CLASS_SOIL] > 0 && st.soil.NumClasses() == 0,
            "ParsePropertyFile: Soil parameters needed for model, but no soil classes have been defined");
  record_if(needed[CLASS_LANDUSE] > 0 && st.landuse.NumClasses() == 0,
            "ParsePropertyFile: Land use parameters needed for model, but no land use classes have been defined");
  record_if(needed[CLASS_VEGETATION] > 0 && st.veg.NumClasses() == 0,
            "ParsePropertyFile: Vegetation parameters needed for model, but no vegetation classes have been defined");
  record_if(needed[CLASS_TERRAIN] > 0 && st.terrain.NumClasses() == 0,
            "ParsePropertyFile: Terrain parameters needed for model, but no terrain classes have been defined");
  if (talk) { std::cout << "...Done Checking" << std::endl; }

  // These hold whatever the model requires. Terrain is left out, so a model that needs no terrain
  // parameter may have no terrain classes.
  record_if(st.soil.NumClasses() == 0, "No soil classes specified in .jdp file. Cannot proceed.");
  record_if(st.veg.NumClasses() == 0, "No vegetation classes specified in .jdp file. Cannot proceed.");
  record_if(st.landuse.NumClasses() == 0, "No land use classes specified in .jdp file. Cannot proceed.");
  record_if(st.nSoilProfiles == 0, "No soil profiles specified in .jdp file. Cannot proceed.");
  // Channel profiles are asked for only when water is routed; with ROUTE_NONE a file without any
  // is accepted.
  record_if(NumChannelProfiles() == 0 && st.Options.routing != ROUTE_NONE,
            "No channel profiles specified in .jdp file. Cannot proceed.");
}

}  // namespace

// ---- shared with the other .jdp commands ---------------------------------------------

bool ReadTableHeader(CReaderFrame &f, PropTable &table, const std::string &command) {
  table.columns.clear();  // a table never takes over an earlier table's columns
  while (f.ReadLine()) {
    if (SkipIsComment(f.s, f.Len)) { continue; }
    if (f.s[0] == ":Parameters") {
      // The :Parameters word itself is not counted as a column, hence the 1 taken off.
      ExitGracefullyIf(f.Len - 1 > MAX_TABLE_COLUMNS,
                       "ParseClassPropertiesFile: " + command + ": more than " +
                           std::to_string(MAX_TABLE_COLUMNS) + " parameter columns in one table",
                       EXIT_BAD_INPUT);
      // The whole line is kept, with :Parameters at index 0, so that the index of a name equals
      // the index of its word in the rows. A second :Parameters line would replace the first.
      table.columns = f.s;
      continue;
    }
    // The :Units line closes the header and is used up here. Another line in its place is
    // reported, yet the result is still true, so that the rows after it are read.
    if (f.s[0] != ":Units") { f.ImproperFormat(); }
    return true;
  }
  // The terminator is the command with End put in after the colon: :SoilParameterList gives
  // :EndSoilParameterList.
  f.ReportEndOfFile(command, ":End" + command.substr(1));
  return false;
}

// Fills the table with the rows up to the terminator. The width counts the tag, so a row needs
// that many words and words beyond it are ignored. The result is true only when a row names an
// unknown tag; a row that is too short is reported through the frame and gives false, with the
// rows before it kept.
bool ParsePropArray(CReaderFrame &f, PropTable &table, const std::vector<std::string> &tags, int width,
                    const std::string &command) {
  table.row_class.clear();
  table.rows.clear();
  const std::string terminator = ":End" + command.substr(1);
  // The rules get bare character pointers, so command and terminator must outlive ReadRows; that
  // is why the terminator has a variable of its own. The length is tested first because an empty
  // line has no first word.
  const BlockRules rules{command.c_str(), terminator.c_str(), true, true,
                         [](const Words &s, int Len) { return Len == 0 || s[0] == "*" || s[0] == "#"; }};
  bool bad_tag = false;
  f.ReadRows(rules, [&](const Words &s, int Len) {
    if (Len < width) {
      f.ImproperFormat();
      return false;
    }
    int index = -1;
    // Stops at the first match, so when a tag was defined twice the values go to the earlier
    // class.
    for (size_t t = 0; t < tags.size() && index < 0; t++) {
      if (tags[t] == s[0]) { index = static_cast<int>(t); }
    }
    if (index < 0) {
      // The tag is printed here because the callers' own messages name only the command.
      std::cout << "bad tag:" << s[0] << std::endl;
      bad_tag = true;
      return false;
    }
    // Tested before the row is added, so a table of exactly MAX_TABLE_ROWS rows is accepted.
    if (table.NumRows() >= MAX_TABLE_ROWS) {
      ExitGracefully("ParseClassPropertiesFile: " + command + ": more than " + std::to_string(MAX_TABLE_ROWS) +
                         " rows in one table",
                     EXIT_BAD_INPUT);
    }
    // Rows and class indices grow in step: row_class[r] tells whose values rows[r] holds.
    table.row_class.push_back(index);
    table.rows.emplace_back();
    for (int j = 1; j < width; j++) {
      // The column's name when the table has a :Parameters line, else its position.
      const std::string column =
          j < static_cast<int>(table.columns.size()) ? table.columns[j] : "column " + std::to_string(j);
      // Unlike the values in class blocks, those in tables may be the automatic or default marker.
      // Any other word that is not a finite number is recorded as an error and read as 0.
      table.rows.back().push_back(FiniteAutoOrDouble(s[j], command + " " + column + " of " + s[0]));
    }
    return true;
  });
  return bad_tag;
}

// Gives false only when the file cannot be opened. Mistakes within the file go through the error
// exit instead, so a true result does not mean that the input was good.
bool ParseClassPropertiesFile(CModel *&pModel, const optStruct &Options) {
  ExitGracefullyIf(pModel == nullptr, "ParseClassPropertiesFile: model has not yet been created.", EXIT_BAD_INPUT);

  CReaderFrame frame(Options.jdp_filename, kTexts, Options);
  JDPState st(frame, *pModel, Options);
  if (!Options.silent_mode) { std::cout << "Generating Master Parameter List..." << std::endl; }
  // Built from the model as it stands, so the parts that decide which parameters are needed must
  // be in the model before this call.
  const MasterParamList master = BuildMasterParamList(*pModel, Options);
  // Marks the template records before the first command is read; CompleteClasses later passes the
  // same records along with each class.
  MarkTemplates(master, {st.soil.records[0], st.veg.records[0], st.landuse.records[0], st.terrain.records[0],
                         st.templateGlobal});

  frame.PrintBanner();
  if (!frame.Open()) { return false; }
  frame.Run([&](const std::string &word) {
    // The second dispatcher is tried only when the first does not know the word, so at most one
    // handler runs. When both give false, the word counts as unrecognised.
    return DispatchCommand(kCommands, word, st, frame) || DispatchOtherJDPCommand(word, st);
  });
  // Must wait for the last command, since a parameter table may come anywhere after its class
  // block and still change the records.
  CompleteAndCheck(st, master);
  return true;
}

// Joins the names in the order of dispatch, those of this file's table first, so it covers what
// ParseClassPropertiesFile can run.
std::vector<std::string> ClassPropertiesCommandNames() {
  std::vector<std::string> names = CommandNames(kCommands);
  const std::vector<std::string> more = OtherJDPCommandNames();
  names.insert(names.end(), more.begin(), more.end());
  return names;
}
