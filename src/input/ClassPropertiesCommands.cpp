// The .jdp commands that are no class or class table: global parameters,
// time-varying parameters and channel profiles.
#include <memory>
#include <string>
#include <vector>

#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "input/ClassPropertiesReader.h"
#include "forcing/TimeSeries.h"
#include "input/ChannelProfileReader.h"
#include "input/ClassPropertiesState.h"
#include "routing/ChannelXSect.h"
#include "model/Model.h"
#include "properties/TransientParam.h"

// Gives each of the four class kinds its limit and the three functions in which the kinds differ:
// start a record, set one named value, and complete a class from its own record and the template.
// The block and table readers are templates over a kind and reach the class types through these.
JDPState::JDPState(CReaderFrame &frame, CModel &m, const optStruct &opts)
    : f(frame),
      model(m),
      Options(opts),
      soil(MAX_SOIL_CLASSES, CSoilClass::InitializeSoilProperties,
           [](soil_struct &r, const std::string &k, double v) { CSoilClass::SetSoilProperty(r, k, v); },
           [](CSoilClass &c, const soil_struct &p, const soil_struct &t) { c.AutoCalculateSoilProps(p, t); }),
      veg(MAX_VEG_CLASSES, CVegetationClass::InitializeVegetationProps,
          [](veg_struct &r, const std::string &k, double v) { CVegetationClass::SetVegetationProperty(r, k, v); },
          [](CVegetationClass &c, const veg_struct &p, const veg_struct &t) {
            c.AutoCalculateVegetationProps(p, t);
          }),
      landuse(MAX_LULT_CLASSES, CLandUseClass::InitializeSurfaceProperties,
              [](surface_struct &r, const std::string &k, double v) { CLandUseClass::SetSurfaceProperty(r, k, v); },
              [](CLandUseClass &c, const surface_struct &p, const surface_struct &t) {
                c.AutoCalculateLandUseProps(p, t);
              }),
      terrain(MAX_TERRAIN_CLASSES, CTerrainClass::InitializeTerrainProperties,
              [](terrain_struct &r, const std::string &k, double v) { CTerrainClass::SetTerrainProperty(r, k, v); },
              [](CTerrainClass &c, const terrain_struct &p, const terrain_struct &t) {
                c.AutoCalculateTerrainProps(p, t);
              }) {
  // The flag tells a template from an ordinary record. Globals keep the two as separate members,
  // where a class kind keeps its template as record 0.
  CGlobalParams::InitializeGlobalParameters(templateGlobal, true);
  CGlobalParams::InitializeGlobalParameters(parsedGlobal, false);
}

namespace {

// A command writing words 2 on into named global parameters, or, for the
// monthly corrections, into the twelve months of one of them.
struct GlobalCommand {
  const char *name;
  // Counts the command word too, so it must be at least the number of keys plus one; the loops
  // that read the values do not check the length again.
  int min_words;
  // Word i + 1 of the line goes to keys[i]; empty for a monthly command.
  std::vector<const char *> keys;
  // Names the array of twelve that the command fills; null for a command that works through keys.
  double (global_struct::*monthly)[MONTHS_PER_YEAR];
  const char *echo;
};

// The single list for both running and naming these commands: a row added here is dispatched and
// reported with no other change. It is built on the first call and kept, so references to its rows
// stay valid.
const std::vector<GlobalCommand> &GlobalCommands() {
  static const std::vector<GlobalCommand> commands = {
      {":AdiabaticLapseRate", 2, {"ADIABATIC_LAPSE"}, nullptr, "Adiabatic Lapse Rate"},
      {":UBCTempLapseRates",
       7,
       {"UBC_A0TLXM", "UBC_A0TLNM", "UBC_A0TLXH", "UBC_A0TLNH", "UBC_P0TEDL", "UBC_P0TEDU"},
       nullptr,
       "UBC Temperature Lapse Rate Params"},
      {":UBCPrecipLapseRates",
       8,
       {"UBC_E0LLOW", "UBC_E0LMID", "UBC_E0LHI", "UBC_P0GRADL", "UBC_P0GRADM", "UBC_P0GRADU", "UBC_A0STAB"},
       nullptr,
       "UBC Precipitation Lapse Rate Params"},
      {":UBCEvapLapseRates", 2, {"UBC_A0PELA"}, nullptr, "UBC Evaporation Lapse Rate Params"},
      {":WetAdiabaticLapse",
       3,
       {"WET_ADIABATIC_LAPSE", "UBC_A0PPTP"},
       nullptr,
       "UBC Precipitation Wet Adiabatic Lapse Rate Params"},
      {":ReferenceMaxTemperatureRange",
       2,
       {"UBC_MAX_RANGE_TEMP"},
       nullptr,
       "UBC Precipitation Wet Adiabatic Lapse Rate Params"},
      {":UBCSnowParams",
       7,
       {"UBC_MIN_SNOW_ALBEDO", "UBC_MAX_SNOW_ALBEDO", "UBC_ALBREC", "UBC_ALBASE", "UBC_ALBSNW", "UBC_MAX_CUM_MELT"},
       nullptr,
       "UBC Snow Parameters"},
      {":RainSnowTransition", 3, {"RAINSNOW_TEMP", "RAINSNOW_DELTA"}, nullptr, "Rain/Snow Transition Parameters"},
      {":IrreducibleSnowSaturation", 2, {"SNOW_SWI"}, nullptr, "Maximum liquid water content in snow"},
      {":UBCGroundwaterSplit", 2, {"UBC_GW_SPLIT"}, nullptr, "UBC Groundwater split fraction (PODZSH)"},
      {":PrecipitationLapseRate", 2, {"PRECIP_LAPSE"}, nullptr, "Precipitation Lapse Rate"},
      {":UBCExposureFactor", 2, {"UBC_EXPOSURE_FACT"}, nullptr, "UBC exposure factor (F0ERGY)"},
      {":UBCCloudPenetration", 2, {"UBC_CLOUD_PENET"}, nullptr, "UBC cloud penetration factor (P0CAST)"},
      {":UBCLWForestFactor",
       2,
       {"UBC_LW_FOREST_FACT"},
       nullptr,
       "UBC longwave forest estimation factor (P0BLUE*P0LWVF)"},
      {":UBCFlashPonding", 2, {"UBC_FLASH_PONDING"}, nullptr, "UBC Flash Factor ponding threshold (V0FLAS)"},
      {":AirSnowCoeff", 2, {"AIRSNOW_COEFF"}, nullptr, "air/snow heat transfer coefficient"},
      {":AvgAnnualSnow", 2, {"AVG_ANNUAL_SNOW"}, nullptr, "average annual snowfall"},
      {":AvgAnnualRunoff", 2, {"AVG_ANNUAL_RUNOFF"}, nullptr, "average annual runoff"},
      {":UBCNorthSWCorr", 13, {}, &global_struct::UBC_SW_N_CORR, "UBC North-facing shortwave correction"},
      {":UBCSouthSWCorr", 13, {}, &global_struct::UBC_SW_S_CORR, "UBC South-facing shortwave correction"},
  };
  return commands;
}

void RunGlobalCommand(JDPState &st, const GlobalCommand &c) {
  st.f.Echo(c.echo);
  // A short line leaves the parsed globals as they were, since nothing is written before this
  // check.
  if (!st.f.HasWords(c.min_words)) { return; }
  const Words &s = st.f.s;
  if (c.monthly != nullptr) {
    // Month 0 is word 1 and month 11 is word 12, which is why the monthly rows ask for 13 words.
    for (int mon = 0; mon < MONTHS_PER_YEAR; mon++) {
      (st.parsedGlobal.*c.monthly)[mon] =
          FiniteValue(s[mon + 1], std::string(c.name) + " month " + std::to_string(mon + 1));
    }
    return;
  }
  // A refused word is recorded as an error and set as 0, and the loop goes on, so one line can
  // report several bad values.
  for (size_t i = 0; i < c.keys.size(); i++) {
    CGlobalParams::SetGlobalProperty(st.parsedGlobal, c.keys[i],
                                     FiniteValue(s[i + 1], std::string(c.name) + " " + c.keys[i]));
  }
}

// The general form of the commands above: the line itself names the parameter in word 1 and gives
// its value in word 2.
void GlobalParameter(JDPState &st) {
  if (!st.f.HasWords(3)) { return; }
  CGlobalParams::SetGlobalProperty(st.parsedGlobal, st.f.s[1],
                                   FiniteValue(st.f.s[2], ":GlobalParameter " + st.f.s[1]));
}

// ":TransientParameter name owner [class]": the series that follows gives the
// parameter its value at every step. A line of three words names the series
// with an empty fourth word.
void TransientParameter(JDPState &st) {
  if (!st.f.HasWords(3)) { return; }
  const Words &s = st.f.s;
  struct Owner {
    const char *word;
    class_type owner;
  };
  static const Owner kOwners[] = {{"SOIL", CLASS_SOIL},
                                  {"VEGETATION", CLASS_VEGETATION},
                                  {"LANDUSE", CLASS_LANDUSE},
                                  {"TERRAIN", CLASS_TERRAIN},
                                  {"GLOBALS", CLASS_GLOBAL}};
  // Stays null when no owner word matches exactly; the check below must come before found is used.
  const Owner *found = nullptr;
  for (const Owner &o : kOwners) {
    if (s[2] == o.word) { found = &o; }
  }
  ExitGracefullyIf(found == nullptr, "ParsePropertyFile: invalid parameter class in :TransientParameter command",
                   EXIT_BAD_INPUT);
  // The words are taken apart before the series is read from the same parser, and only these
  // copies are used afterwards.
  const std::string param = s[1];
  const std::string word4 = st.f.Len >= 4 ? s[3] : std::string();
  // Globals have no classes, so a fourth word on such a line goes into the series' name but not
  // into class_name. POROSITY SOIL LOAM gives the series POROSITY_SOIL_LOAM and the class LOAM.
  const std::string class_name = found->owner != CLASS_GLOBAL ? word4 : std::string();
  std::unique_ptr<CTimeSeries> pTS =
      CTimeSeries::Parse(&st.f.Parser(), true, param + "_" + s[2] + "_" + word4, "", false);
  // The release gives up the series to the new CTransientParam; without it the unique_ptr would
  // delete the series at the end of this function while the parameter still points to it.
  st.model.AddTransientParameter(new CTransientParam(pTS.release(), param, found->owner, class_name));
}

// These two adapt the profile readers, which need only the frame, to the signature that the
// command table calls.
void ChannelProfile(JDPState &st) { ParseChannelProfile(st.f); }
void ChannelRatingCurves(JDPState &st) { ParseChannelRatingCurves(st.f); }

const CommandEntry<JDPState> kCommands[] = {
    {":GlobalParameter", "Global Parameter", GlobalParameter},
    {":TransientParameter", "Transient Parameter", TransientParameter},
    {":ChannelProfile", "Channel Profile", ChannelProfile},
    {":ChannelRatingCurves", "Channel Profile", ChannelRatingCurves},
};

}  // namespace

// Tries the global commands by name first and then this file's table. True means that the word was
// recognised, not that its line was good: a global command with too few words still gives true.
bool DispatchOtherJDPCommand(const std::string &word, JDPState &st) {
  for (const GlobalCommand &c : GlobalCommands()) {
    if (word == c.name) {
      RunGlobalCommand(st, c);
      return true;
    }
  }
  return DispatchCommand(kCommands, word, st, st.f);
}

// Lists the names in the order in which DispatchOtherJDPCommand tries them, from the same two
// tables, so the list cannot drift from what is accepted.
std::vector<std::string> OtherJDPCommandNames() {
  std::vector<std::string> names;
  for (const GlobalCommand &c : GlobalCommands()) { names.push_back(c.name); }
  const std::vector<std::string> more = CommandNames(kCommands);
  names.insert(names.end(), more.begin(), more.end());
  return names;
}

// The count is held by the CChannelXSect class rather than by JDPState, so surveyed profiles and
// rating curves both add to it.
int NumChannelProfiles() { return CChannelXSect::GetNumChannelXSects(); }
