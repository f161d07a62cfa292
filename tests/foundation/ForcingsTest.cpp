/*
 * Checks that forcing kinds, their written names, units, accepted words and record fields agree
 * with one another. AllKinds holds the expected answers as one table, and most of the checks walk
 * it and compare each row with what the lookup functions return. DistinctRecord supplies a record
 * whose fields all differ, so reading the wrong field shows up as a wrong value. Kinds without a
 * stored field are the special case throughout: rain and snow are computed from two other fields,
 * and an unrecognized word gives a kind in one function but stops the program in another.
 */
#include "foundation/Forcings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace {
// Every forcing kind: its written name, units, the words read as it and the
// record field it gives (none for the derived and the nameless kinds).
struct KindRow {
  forcing_type type;
  std::string name;
  // What GetForcingTypeUnits gives; "none" serves both for the nameless kinds and for
  // SUBDAILY_CORR, which has a name but no unit.
  std::string units;
  // May hold several words for one kind, while name is the single form written back: AIR_DENS is
  // read from two words but written as "AIR_DENSITY".
  std::vector<std::string> words;
  // A pointer to a member, applied to a record as f.*(row.field). It is also null for
  // SW_RADIA_UNC, which has a field but no word that reads it; EveryKindGivesItsField puts that
  // field in by itself.
  double force_struct::*field;
};

// The table is a function-local static, built on the first call and shared by later ones, so the
// returned reference stays valid. A new kind needs a row here and a new count in
// TableRoundTripsEveryKind.
const std::vector<KindRow> &AllKinds() {
  static const std::vector<KindRow> rows = {
      {PRECIP, "PRECIP", "mm/d", {"PRECIP"}, &force_struct::precip},
      {PRECIP_DAILY_AVE, "PRECIP_DAILY_AVE", "mm/d", {"PRECIP_DAILY_AVE"}, &force_struct::precip_daily_ave},
      {PRECIP_5DAY, "PRECIP_5DAY", "mm", {"PRECIP_5DAY"}, &force_struct::precip_5day},
      {SNOW_FRAC, "SNOW_FRAC", "0-1", {"SNOW_FRAC"}, &force_struct::snow_frac},
      {RAINFALL, "RAINFALL", "mm/d", {"RAINFALL"}, nullptr},
      {SNOWFALL, "SNOWFALL", "mm/d", {"SNOWFALL"}, nullptr},
      {TEMP_AVE, "TEMP_AVE", "C", {"TEMP_AVE"}, &force_struct::temp_ave},
      {TEMP_DAILY_MIN, "TEMP_DAILY_MIN", "C", {"TEMP_MIN", "MIN_TEMPERATURE", "TEMP_DAILY_MIN"},
       &force_struct::temp_daily_min},
      {TEMP_DAILY_MAX, "TEMP_DAILY_MAX", "C", {"TEMP_MAX", "MAX_TEMPERATURE", "TEMP_DAILY_MAX"},
       &force_struct::temp_daily_max},
      {TEMP_DAILY_AVE, "TEMP_DAILY_AVE", "C", {"TEMP_DAILY_AVE"}, &force_struct::temp_daily_ave},
      {TEMP_MONTH_MAX, "TEMP_MONTH_MAX", "C", {"TEMP_MONTH_MAX"}, &force_struct::temp_month_max},
      {TEMP_MONTH_MIN, "TEMP_MONTH_MIN", "C", {"TEMP_MONTH_MIN"}, &force_struct::temp_month_min},
      {TEMP_MONTH_AVE, "TEMP_MONTH_AVE", "C", {"TEMP_MONTH_AVE"}, &force_struct::temp_month_ave},
      {TEMP_AVE_UNC, "TEMP_AVE_UNC", "C", {"TEMP_AVE_UNC"}, &force_struct::temp_ave_unc},
      {TEMP_MIN_UNC, "TEMP_MIN_UNC", "C", {"TEMP_MIN_UNC"}, &force_struct::temp_min_unc},
      {TEMP_MAX_UNC, "TEMP_MAX_UNC", "C", {"TEMP_MAX_UNC"}, &force_struct::temp_max_unc},
      {AIR_PRES, "AIR_PRES", "kPa", {"AIR_PRES"}, &force_struct::air_pres},
      {AIR_DENS, "AIR_DENSITY", "kg/m3", {"AIR_DENS", "AIR_DENSITY"}, &force_struct::air_dens},
      {REL_HUMIDITY, "REL_HUMIDITY", "0-1", {"REL_HUMIDITY"}, &force_struct::rel_humidity},
      {CLOUD_COVER, "CLOUD_COVER", "0-1", {"CLOUD_COVER"}, &force_struct::cloud_cover},
      {SW_RADIA, "SW_RADIA", "MJ/m2/d", {"SW_RADIA", "SHORTWAVE"}, &force_struct::SW_radia},
      {LW_RADIA, "LW_RADIA", "MJ/m2/d", {"LW_RADIA", "LONGWAVE"}, &force_struct::LW_radia},
      {ET_RADIA, "ET_RADIA", "MJ/m2/d", {"ET_RADIA"}, &force_struct::ET_radia},
      {SW_RADIA_NET, "SW_RADIA_NET", "MJ/m2/d", {"SW_RADIA_NET"}, &force_struct::SW_radia_net},
      {SW_RADIA_UNC, "none", "none", {}, nullptr},
      {DAY_LENGTH, "DAY_LENGTH", "d", {"DAY_LENGTH"}, &force_struct::day_length},
      {DAY_ANGLE, "DAY_ANGLE", "rad", {"DAY_ANGLE"}, &force_struct::day_angle},
      {WIND_VEL, "WIND_VEL", "m/s", {"WIND_VEL"}, &force_struct::wind_vel},
      {PET, "PET", "mm/d", {"PET"}, &force_struct::PET},
      {OW_PET, "OW_PET", "mm/d", {"OW_PET"}, &force_struct::OW_PET},
      {PET_MONTH_AVE, "PET_MONTH_AVE", "mm/d", {"PET_MONTH_AVE"}, &force_struct::PET_month_ave},
      {SUBDAILY_CORR, "SUBDAILY_CORR", "none", {"SUBDAILY_CORR"}, &force_struct::subdaily_corr},
      {POTENTIAL_MELT, "POTENTIAL_MELT", "mm/d", {"POTENTIAL_MELT"}, &force_struct::potential_melt},
      {FORCING_UNRECOGNIZED, "none", "none", {}, nullptr},
  };
  return rows;
}

// The 31 fields of the record, in order.
const std::vector<double force_struct::*> ALL_FIELDS = {
    &force_struct::precip,         &force_struct::precip_daily_ave, &force_struct::precip_5day,
    &force_struct::snow_frac,      &force_struct::temp_ave,         &force_struct::temp_daily_min,
    &force_struct::temp_daily_max, &force_struct::temp_daily_ave,   &force_struct::temp_month_max,
    &force_struct::temp_month_min, &force_struct::temp_month_ave,   &force_struct::temp_ave_unc,
    &force_struct::temp_min_unc,   &force_struct::temp_max_unc,     &force_struct::air_dens,
    &force_struct::air_pres,       &force_struct::rel_humidity,     &force_struct::cloud_cover,
    &force_struct::ET_radia,       &force_struct::SW_radia_unc,     &force_struct::SW_radia,
    &force_struct::SW_radia_net,   &force_struct::LW_radia,         &force_struct::day_length,
    &force_struct::day_angle,      &force_struct::potential_melt,   &force_struct::wind_vel,
    &force_struct::PET,            &force_struct::OW_PET,           &force_struct::PET_month_ave,
    &force_struct::subdaily_corr,
};
// Adding a double to the record changes its size and stops the build here, which is the reminder
// to extend the list above and this count together.
static_assert(sizeof(force_struct) == 31 * sizeof(double), "the field list covers the whole record");

// Every field a different value, so a wrong field cannot pass.
force_struct DistinctRecord() {
  // Starts out uninitialized and gets its values only through ALL_FIELDS, so a field absent from
  // that list would stay undefined.
  force_struct f;
  // The values run 1.5, 2.5 and so on up to 31.5 for the last of the 31 fields. They are exact in
  // binary, so tests may compare them with EXPECT_EQ, and none is 0, which gives ZeroOutForcings
  // something to clear in each field.
  double v = 1.5;
  for (double force_struct::*field : ALL_FIELDS) {
    f.*field = v;
    v += 1.0;
  }
  return f;
}
}  // namespace

TEST(ForcingNamesTest, TableRoundTripsEveryKind) {
  // Guards the loop below: a row dropped from the table would otherwise just go untested.
  ASSERT_EQ(AllKinds().size(), 34u);
  std::set<std::string> seen;
  for (const KindRow &row : AllKinds()) {
    SCOPED_TRACE(row.name + " (" + std::to_string(row.type) + ")");
    EXPECT_EQ(ForcingToString(row.type), row.name);
    EXPECT_EQ(GetForcingTypeUnits(row.type), row.units);
    for (const std::string &word : row.words) {
      EXPECT_EQ(GetForcingTypeFromString(word), row.type) << word;
      // The second part of what insert returns is false if the word is already in the set, which
      // would mean that two rows claim it.
      EXPECT_TRUE(seen.insert(word).second) << word << " read as two kinds";
    }
    // The nameless kinds are left out because "none" reads as FORCING_UNRECOGNIZED, so
    // SW_RADIA_UNC could not come back as itself.
    if (row.name != "none") {
      // What is written reads back as the same kind.
      EXPECT_EQ(GetForcingTypeFromString(ForcingToString(row.type)), row.type);
    }
  }
}

TEST(ForcingNamesTest, AliasesAndUnknownWords) {
  struct Row {
    std::string word;
    forcing_type type;
  };
  // Besides the aliases, the rows show that a word must match in full and in case: "precip",
  // "PRECIP " with a trailing space and the shortened "PRECI" are all unrecognized. The written
  // name "none" and the identifier SW_RADIA_UNC are not words either.
  const std::vector<Row> rows = {
      {"AIR_DENS", AIR_DENS},
      {"AIR_DENSITY", AIR_DENS},
      {"TEMP_MIN", TEMP_DAILY_MIN},
      {"MIN_TEMPERATURE", TEMP_DAILY_MIN},
      {"TEMP_MAX", TEMP_DAILY_MAX},
      {"MAX_TEMPERATURE", TEMP_DAILY_MAX},
      {"SHORTWAVE", SW_RADIA},
      {"LONGWAVE", LW_RADIA},
      {"precip", FORCING_UNRECOGNIZED},
      {"Precip", FORCING_UNRECOGNIZED},
      {"PRECIP ", FORCING_UNRECOGNIZED},
      {"PRECI", FORCING_UNRECOGNIZED},
      {"none", FORCING_UNRECOGNIZED},
      {"SW_RADIA_UNC", FORCING_UNRECOGNIZED},
      {"FORCING_UNRECOGNIZED", FORCING_UNRECOGNIZED},
      {"", FORCING_UNRECOGNIZED},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE("'" + r.word + "'");
    EXPECT_EQ(GetForcingTypeFromString(r.word), r.type);
  }
  // Values outside the enumeration have neither name nor units.
  EXPECT_EQ(ForcingToString(static_cast<forcing_type>(57)), "none");
  EXPECT_EQ(GetForcingTypeUnits(static_cast<forcing_type>(-1)), "none");
}

TEST(ForcingValuesTest, EveryWordGivesItsField) {
  const force_struct f = DistinctRecord();
  for (const KindRow &row : AllKinds()) {
    // RAINFALL and SNOWFALL have a word but no field to compare with;
    // RainAndSnowSplitThePrecipitation covers their values.
    if (row.field == nullptr) { continue; }
    for (const std::string &word : row.words) {
      SCOPED_TRACE(word);
      EXPECT_EQ(GetForcingFromString(word, f), f.*(row.field));
    }
  }
}

// The nameless SW_RADIA_UNC has a field too; every field belongs to one kind.
TEST(ForcingValuesTest, EveryKindGivesItsField) {
  force_struct f = DistinctRecord();
  const force_struct &read_only = f;
  // Collects addresses inside f, so two kinds that lead to the same field are caught even where
  // their values would agree.
  std::set<const double *> seen;
  for (const KindRow &row : AllKinds()) {
    SCOPED_TRACE(row.name + " (" + std::to_string(row.type) + ")");
    // The table has null for this kind, since no word reads it, but GetForcingField still has to
    // give its field.
    double force_struct::*field = row.type == SW_RADIA_UNC ? &force_struct::SW_radia_unc : row.field;
    double *given = GetForcingField(f, row.type);
    EXPECT_EQ(given, field == nullptr ? nullptr : &(f.*field));
    // The read-only record is the same object as f, so the const call must return the very same
    // address.
    EXPECT_EQ(GetForcingField(read_only, row.type), given);
    if (given != nullptr) { EXPECT_TRUE(seen.insert(given).second) << "a field of two kinds"; }
  }
  // Of the 34 kinds, RAINFALL, SNOWFALL and FORCING_UNRECOGNIZED give no field. That leaves 31
  // different addresses for 31 fields, so no field is left without a kind.
  EXPECT_EQ(seen.size(), ALL_FIELDS.size());
  EXPECT_EQ(GetForcingField(f, static_cast<forcing_type>(57)), nullptr);
  EXPECT_EQ(GetForcingField(f, static_cast<forcing_type>(-1)), nullptr);
}

TEST(ForcingValuesTest, RainAndSnowSplitThePrecipitation) {
  struct Row {
    double precip, snow_frac, rain, snow;
  };
  // Snow is the precipitation times the snow fraction and rain is the rest: 10 mm/d at 0.25 gives
  // 2.5 of snow and 7.5 of rain. The other rows take the ends 0 and 1 of the fraction and a dry
  // day.
  const std::vector<Row> rows = {{10, 0.25, 7.5, 2.5}, {10, 0, 10, 0}, {10, 1, 0, 10}, {0, 0.5, 0, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(std::to_string(r.precip) + " mm/d, snow fraction " + std::to_string(r.snow_frac));
    // The remaining fields keep their distinct values, so a result that drew on one of them would
    // not match.
    force_struct f = DistinctRecord();
    f.precip = r.precip;
    f.snow_frac = r.snow_frac;
    EXPECT_DOUBLE_EQ(GetForcingFromString("RAINFALL", f), r.rain);
    EXPECT_DOUBLE_EQ(GetForcingFromString("SNOWFALL", f), r.snow);
  }
}

TEST(ForcingValuesTest, ZeroOutClearsAllFields) {
  force_struct f = DistinctRecord();
  ZeroOutForcings(f);
  for (size_t i = 0; i < ALL_FIELDS.size(); i++) {
    // Reports the position counted from 1, in the order of ALL_FIELDS.
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(f.*ALL_FIELDS[i], 0.0);
  }
}

TEST(ForcingValuesDeathTest, UnknownWordStops) {
  const force_struct f = DistinctRecord();
  // GetForcingTypeFromString answers these same words with FORCING_UNRECOGNIZED. Asking for a
  // value has no such answer to give, so it ends the run with a message.
  for (const std::string word : {"precip", "none", "SW_RADIA_UNC", ""}) {
    SCOPED_TRACE("'" + word + "'");
    ScopedOutputDir dir;
    EXPECT_STOPS_WITH(dir, GetForcingFromString(word, f), "GetForcingFromString: invalid forcing string");
  }
}
