// Every process class's keyword table holds exactly the keywords of its
// command, synonyms included, and each keyword finds its variant again.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "processes/Abstraction.h"
#include "processes/Baseflow.h"
#include "processes/CanopyDrip.h"
#include "processes/CanopyEvaporation.h"
#include "processes/CanopySnowEvaporation.h"
#include "processes/CapillaryRise.h"
#include "processes/Convolution.h"
#include "processes/CropHeatUnits.h"
#include "processes/GlacierInfiltration.h"
#include "processes/GlacierMelt.h"
#include "processes/GlacierRelease.h"
#include "processes/Infiltration.h"
#include "processes/Interflow.h"
#include "processes/LakeEvaporation.h"
#include "processes/OpenWaterEvaporation.h"
#include "processes/Percolation.h"
#include "processes/SnowAlbedoEvolve.h"
#include "processes/SnowBalance.h"
#include "processes/SnowMelt.h"
#include "processes/SnowRefreeze.h"
#include "processes/SnowTempEvolve.h"
#include "processes/SoilEvaporation.h"
#include "processes/Sublimation.h"

namespace {

using Rows = std::vector<std::pair<std::string, int>>;

// The keyword tables are templates over different enum types, so they cannot share one array as
// they are. This struct holds one flattened table, with the enum values as plain ints, so that a
// single loop can check them all.
struct TableCase {
  const char *command;
  Rows rows;       // the table as it stands
  Rows expected;   // keyword and value, in table order
  // Collects the outcome of every lookup made while the enum type is still known. One failed
  // lookup turns it false and nothing sets it back to true.
  bool round_trips;
  std::string list;
};

// Flattens one table and runs its lookups. These have to happen here because Find and Name need
// the Enum type, which is lost once the values become ints. The table must have at least one row,
// since row 0 is read without a check on the count.
template <class Enum>
TableCase Describe(const char *command, const KeywordTable<Enum> &table, Rows expected) {
  // Starts with no rows and with round_trips true. List() is stored now because the table itself
  // is not kept.
  TableCase c{command, {}, std::move(expected), true, table.List()};
  for (int i = 0; i < table.Count(); i++) {
    const KeywordRow<Enum> &row = table.Row(i);
    c.rows.emplace_back(row.keyword, static_cast<int>(row.value));
    // Seeds the output from the opposite end of the table, so that Find has to write its result
    // and not merely return true. For ABST_PERCENTAGE (0) the seed is the value of ABST_SCS (2),
    // and found must come back as 0.
    Enum found = table.Row(table.Count() - 1 - i).value;
    c.round_trips = c.round_trips && table.Find(row.keyword, found) && found == row.value;
    // The name of a variant is its first keyword, which finds it again.
    Enum again = table.Row(table.Count() - 1 - i).value;
    // For a synonym row, Name gives another keyword than the row's own. INF_PARTITION has value 2,
    // Name(2) gives INF_RATIONAL, and finding that must give 2 again.
    c.round_trips = c.round_trips && table.Find(table.Name(row.value), again) && again == row.value;
  }
  const Enum first = table.Row(0).value;
  Enum untouched = first;
  // An unknown keyword must return false and also leave the caller's variable as it was, so a
  // value set beforehand survives a failed lookup.
  c.round_trips = c.round_trips && !table.Find("NOT_A_KEYWORD", untouched) && untouched == first;
  std::string lower = table.Row(0).keyword;
  // The cast to unsigned char is needed because std::tolower has undefined behaviour for negative
  // values other than EOF, and plain char may be signed.
  for (char &ch : lower) { ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); }
  c.round_trips = c.round_trips && !table.Find(lower, untouched);  // keywords are case-sensitive
  return c;
}

TEST(KeywordTables, EveryCommandsKeywordsAndSynonyms) {
  // The numbers are the raw enumerator values, so renumbering an enum shows up here. Equal numbers
  // within one table mark synonyms, such as PERC_POWER_LAW and POWER_LAW, both 2. Gaps, such as 6
  // in the baseflow table, are values without a keyword. The same keyword may stand in several
  // tables with different values: UBC is 3 for :SnowBalance but 0 for :SnowAlbedoEvolve.
  const TableCase cases[] = {
      Describe(":Convolve", CmvConvolution::Keywords, {{"CONVOL_GR4J_1", 1}, {"CONVOL_GR4J_2", 2}}),
      Describe(":Abstraction", CmvAbstraction::Keywords,
               {{"ABST_PERCENTAGE", 0}, {"ABST_FILL", 1}, {"ABST_SCS", 2}}),
      Describe(":OpenWaterEvaporation", CmvOWEvaporation::Keywords, {{"OPEN_WATER_EVAP", 0}}),
      Describe(":LakeEvaporation", CmvLakeEvaporation::Keywords, {{"LAKE_EVAP_BASIC", 0}, {"BASIC", 0}}),
      Describe(":Infiltration", CmvInfiltration::Keywords,
               {{"INF_SCS", 0},
                {"INF_SCS_NOABSTRACTION", 1},
                {"INF_RATIONAL", 2},
                {"INF_PARTITION", 2},
                {"INF_GREEN_AMPT", 4},
                {"INF_GA_SIMPLE", 5},
                {"INF_VIC_ARNO", 9},
                {"INF_PRMS", 11},
                {"INF_HBV", 12},
                {"INF_UBC", 13},
                {"INF_GR4J", 14}}),
      Describe(":Baseflow", CmvBaseflow::Keywords,
               {{"BASE_CONSTANT", 0},
                {"BASE_LINEAR", 1},
                {"BASE_LINEAR_CONSTRAIN", 2},
                {"BASE_LINEAR_ANALYTIC", 3},
                {"BASE_VIC", 4},
                {"BASE_TOPMODEL", 5},
                {"BASE_POWER_LAW", 7},
                {"BASE_GR4J", 8},
                {"BASE_THRESH_POWER", 9}}),
      Describe(":Interflow", CmvInterflow::Keywords, {{"INTERFLOW_PRMS", 0}}),
      Describe(":Percolation", CmvPercolation::Keywords,
               {{"PERC_GAWSER", 0},
                {"PERC_GAWSER_CONSTRAIN", 1},
                {"PERC_POWER_LAW", 2},
                {"POWER_LAW", 2},
                {"PERC_PRMS", 3},
                {"PERC_SACRAMENTO", 4},
                {"PERC_LINEAR", 5},
                {"PERC_LINEAR_ANALYTIC", 6},
                {"PERC_CONSTANT", 7},
                {"PERC_GR4J", 8},
                {"PERC_GR4JEXCH", 9},
                {"PERC_GR4JEXCH2", 10}}),
      Describe(":CapillaryRise", CmvCapillaryRise::Keywords, {{"RISE_HBV", 0}, {"CRISE_HBV", 0}}),
      Describe(":SoilEvaporation", CmvSoilEvap::Keywords,
               {{"SOILEVAP_VIC", 3},
                {"SOILEVAP_TOPMODEL", 4},
                {"SOILEVAP_SEQUEN", 5},
                {"SOILEVAP_ROOT", 6},
                {"SOILEVAP_ROOT_CONSTRAIN", 7},
                {"SOILEVAP_HBV", 8},
                {"SOILEVAP_UBC", 9},
                {"SOILEVAP_CHU", 10},
                {"SOILEVAP_GR4J", 11}}),
      Describe(":CropHeatUnitEvolve", CmvCropHeatUnitEvolve::Keywords, {{"CHU_ONTARIO", 0}}),
      Describe(":SnowBalance", CmvSnowBalance::Keywords,
               {{"SNOBAL_SIMPLE_MELT", 0},
                {"SNOBAL_COLD_CONTENT", 1},
                {"SNOBAL_UBCWM", 3},
                {"UBC", 3},
                {"SNOBAL_CEMA_NIEGE", 4},
                {"SNOBAL_TWO_LAYER", 5}}),
      Describe(":SnowMelt", CmvSnowMelt::Keywords, {{"MELT_POTMELT", 0}}),
      Describe(":SnowRefreeze", CmvSnowRefreeze::Keywords, {{"FREEZE_DEGREE_DAY", 0}}),
      Describe(":SnowAlbedoEvolve", CmvSnowAlbedoEvolve::Keywords, {{"SNOALB_UBCWM", 0}, {"UBC", 0}}),
      Describe(":SnowTempEvolve", CmvSnowTempEvolve::Keywords, {{"SNOTEMP_NEWTONS", 0}}),
      Describe(":Sublimation", CmvSublimation::Keywords,
               {{"SUBLIM_SVERDRUP", 0},
                {"SUBLIM_KUZMIN", 1},
                {"SUBLIM_CENTRAL_SIERRA", 2},
                {"SUBLIM_PBSM", 3},
                {"SUBLIM_WILLIAMS", 4}}),
      Describe(":CanopyEvaporation", CmvCanopyEvap::Keywords,
               {{"CANEVP_RUTTER", 0}, {"CANEVP_MAXIMUM", 1}, {"CANEVP_ALL", 2}}),
      Describe(":CanopySnowEvaporation", CmvCanopySnowEvap::Keywords,
               {{"CANEVP_RUTTER", 0},
                {"CANEVP_MAXIMUM", 1},
                {"MAXIMUM", 1},
                {"CANEVP_ALL", 2},
                {"ALL", 2},
                {"HBV", 2}}),
      Describe(":CanopyDrip", CmvCanopyDrip::Keywords, {{"CANDRIP_RUTTER", 0}, {"CANDRIP_SLOWDRAIN", 1}}),
      Describe(":GlacierMelt", CmvGlacierMelt::Keywords,
               {{"GMELT_SIMPLE_MELT", 0}, {"SIMPLE", 0}, {"GMELT_HBV", 1}, {"HBV", 1}, {"GMELT_UBC", 2}, {"UBC", 2}}),
      Describe(":GlacierRelease", CmvGlacierRelease::Keywords,
               {{"GRELEASE_LINEAR", 0},
                {"LINEAR_STORAGE", 0},
                {"GRELEASE_LINEAR_ANALYTIC", 1},
                {"GRELEASE_HBV_EC", 2},
                {"HBV_EC", 2}}),
      Describe(":GlacierInfiltration", CmvGlacierInfil::Keywords, {{"GINFIL_UBCWM", 0}}),
  };
  for (const TableCase &c : cases) {
    // Adds the command to each failure message, since all commands share the assertions below.
    // These are EXPECT checks, so one wrong table does not hide the results of the next.
    SCOPED_TRACE(c.command);
    // Vector equality compares length, order, keyword and value, so a missing, extra or moved row
    // fails. A new keyword has to be entered above at the same position as in its table.
    EXPECT_EQ(c.rows, c.expected);
    EXPECT_TRUE(c.round_trips);
    std::string list;
    // Rebuilds the expected text with a comma and a space between keywords and none before the
    // first, which gives "LAKE_EVAP_BASIC, BASIC" for :LakeEvaporation.
    for (const auto &row : c.expected) { list += (list.empty() ? "" : ", ") + row.first; }
    EXPECT_EQ(c.list, list) << "the list a message names";
  }
  // These spot checks fix which keyword is the primary one where several share a value. The loop
  // would still pass if two synonyms were swapped both in the table and in its expected rows.
  EXPECT_STREQ(CmvLakeEvaporation::Keywords.Name(LAKE_EVAP_BASIC), "LAKE_EVAP_BASIC") << "synonyms follow";
  EXPECT_STREQ(CmvPercolation::Keywords.Name(PERC_POWER_LAW), "PERC_POWER_LAW");
  EXPECT_STREQ(CmvInfiltration::Keywords.Name(INF_RATIONAL), "INF_RATIONAL");
  // A value without a row gives an empty string and not a null pointer, a difference that
  // EXPECT_STREQ does notice.
  EXPECT_STREQ(CmvBaseflow::Keywords.Name(static_cast<baseflow_type>(6)), "") << "no variant 6";
}

}  // namespace
