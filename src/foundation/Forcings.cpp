/*
 * Ties each forcing kind to its name, units, record field and input words through one constant
 * table, and answers the look-ups from it. A look-up by kind indexes the table through FindRow; a
 * look-up by word scans the rows and yields the kind. The value getters then apply the row's
 * member pointer to the caller's force_struct, so no state is kept here. Rain and snow have no
 * field and are worked out from precipitation and its snow fraction. Compile-time checks stop the
 * build when a row is out of order or the record gains a field without a row.
 */
#include "foundation/Forcings.h"

#include <cstddef>
#include <iterator>

#include "foundation/ErrorExit.h"

namespace {
// One row per forcing kind with a field or a keyword: the name written, the
// units, the field it reads (none for the derived rain and snow series) and
// every word read as it. SW_RADIA_UNC has a field but neither name nor word,
// and FORCING_UNRECOGNIZED has no row: both read from no word and write "none".
struct ForcingRow {
  forcing_type type;
  const char *name;
  const char *units;
  // A member pointer names a place within the record, not an address, so one constant row serves
  // every force_struct.
  double force_struct::*field;
  // Places left out of a row's list are null, so a scan must test each one before comparing.
  const char *words[3];
};

constexpr ForcingRow FORCING_TABLE[] = {
    {PRECIP, "PRECIP", "mm/d", &force_struct::precip, {"PRECIP"}},
    {PRECIP_DAILY_AVE, "PRECIP_DAILY_AVE", "mm/d", &force_struct::precip_daily_ave, {"PRECIP_DAILY_AVE"}},
    {PRECIP_5DAY, "PRECIP_5DAY", "mm", &force_struct::precip_5day, {"PRECIP_5DAY"}},
    {SNOW_FRAC, "SNOW_FRAC", "0-1", &force_struct::snow_frac, {"SNOW_FRAC"}},
    {RAINFALL, "RAINFALL", "mm/d", nullptr, {"RAINFALL"}},
    {SNOWFALL, "SNOWFALL", "mm/d", nullptr, {"SNOWFALL"}},
    {TEMP_AVE, "TEMP_AVE", "C", &force_struct::temp_ave, {"TEMP_AVE"}},
    {TEMP_DAILY_MIN, "TEMP_DAILY_MIN", "C", &force_struct::temp_daily_min,
     {"TEMP_MIN", "MIN_TEMPERATURE", "TEMP_DAILY_MIN"}},
    {TEMP_DAILY_MAX, "TEMP_DAILY_MAX", "C", &force_struct::temp_daily_max,
     {"TEMP_MAX", "MAX_TEMPERATURE", "TEMP_DAILY_MAX"}},
    {TEMP_DAILY_AVE, "TEMP_DAILY_AVE", "C", &force_struct::temp_daily_ave, {"TEMP_DAILY_AVE"}},
    {TEMP_MONTH_MAX, "TEMP_MONTH_MAX", "C", &force_struct::temp_month_max, {"TEMP_MONTH_MAX"}},
    {TEMP_MONTH_MIN, "TEMP_MONTH_MIN", "C", &force_struct::temp_month_min, {"TEMP_MONTH_MIN"}},
    {TEMP_MONTH_AVE, "TEMP_MONTH_AVE", "C", &force_struct::temp_month_ave, {"TEMP_MONTH_AVE"}},
    {TEMP_AVE_UNC, "TEMP_AVE_UNC", "C", &force_struct::temp_ave_unc, {"TEMP_AVE_UNC"}},
    {TEMP_MIN_UNC, "TEMP_MIN_UNC", "C", &force_struct::temp_min_unc, {"TEMP_MIN_UNC"}},
    {TEMP_MAX_UNC, "TEMP_MAX_UNC", "C", &force_struct::temp_max_unc, {"TEMP_MAX_UNC"}},
    {AIR_PRES, "AIR_PRES", "kPa", &force_struct::air_pres, {"AIR_PRES"}},
    {AIR_DENS, "AIR_DENSITY", "kg/m3", &force_struct::air_dens, {"AIR_DENS", "AIR_DENSITY"}},
    {REL_HUMIDITY, "REL_HUMIDITY", "0-1", &force_struct::rel_humidity, {"REL_HUMIDITY"}},
    {CLOUD_COVER, "CLOUD_COVER", "0-1", &force_struct::cloud_cover, {"CLOUD_COVER"}},
    {SW_RADIA, "SW_RADIA", "MJ/m2/d", &force_struct::SW_radia, {"SW_RADIA", "SHORTWAVE"}},
    {LW_RADIA, "LW_RADIA", "MJ/m2/d", &force_struct::LW_radia, {"LW_RADIA", "LONGWAVE"}},
    {ET_RADIA, "ET_RADIA", "MJ/m2/d", &force_struct::ET_radia, {"ET_RADIA"}},
    {SW_RADIA_NET, "SW_RADIA_NET", "MJ/m2/d", &force_struct::SW_radia_net, {"SW_RADIA_NET"}},
    {SW_RADIA_UNC, nullptr, nullptr, &force_struct::SW_radia_unc, {}},
    {DAY_LENGTH, "DAY_LENGTH", "d", &force_struct::day_length, {"DAY_LENGTH"}},
    {DAY_ANGLE, "DAY_ANGLE", "rad", &force_struct::day_angle, {"DAY_ANGLE"}},
    {WIND_VEL, "WIND_VEL", "m/s", &force_struct::wind_vel, {"WIND_VEL"}},
    {PET, "PET", "mm/d", &force_struct::PET, {"PET"}},
    {OW_PET, "OW_PET", "mm/d", &force_struct::OW_PET, {"OW_PET"}},
    {PET_MONTH_AVE, "PET_MONTH_AVE", "mm/d", &force_struct::PET_month_ave, {"PET_MONTH_AVE"}},
    {SUBDAILY_CORR, "SUBDAILY_CORR", "none", &force_struct::subdaily_corr, {"SUBDAILY_CORR"}},
    {POTENTIAL_MELT, "POTENTIAL_MELT", "mm/d", &force_struct::potential_melt, {"POTENTIAL_MELT"}},
};

// RAINFALL and SNOWFALL are not counted: of the 33 rows, 31 have a field, so the record must be
// the size of 31 doubles.
constexpr size_t CountFields() {
  size_t n = 0;
  for (const ForcingRow &row : FORCING_TABLE) {
    if (row.field != nullptr) { n++; }
  }
  return n;
}
// Only totals are compared, so each field must be named by one row alone.
static_assert(CountFields() * sizeof(double) == sizeof(force_struct), "every value of the record has a kind");

// Row k holds kind k, so that the look-up a gauge makes for every series in
// every step is one bounds test.
constexpr bool RowsInKindOrder() {
  for (size_t k = 0; k < std::size(FORCING_TABLE); k++) {
    if (FORCING_TABLE[k].type != static_cast<forcing_type>(k)) { return false; }
  }
  return true;
}
static_assert(RowsInKindOrder(), "the rows are in the order of forcing_type");

// The cast to unsigned turns a negative kind into a huge index, so the single comparison rejects
// both ends. FORCING_UNRECOGNIZED gives null too.
const ForcingRow *FindRow(forcing_type ftype) {
  const size_t k = static_cast<size_t>(static_cast<unsigned>(ftype));
  return k < std::size(FORCING_TABLE) ? &FORCING_TABLE[k] : nullptr;
}

// The result is null for a kind without a row and for rain and snow; it must be tested before it
// is applied to a record.
double force_struct::*FindField(forcing_type ftype) {
  const ForcingRow *row = FindRow(ftype);
  return row != nullptr ? row->field : nullptr;
}
}  // namespace

void ZeroOutForcings(force_struct &F) { F = force_struct{}; }  // every field defaults to 0.0

// The match is exact and case-sensitive: "TEMP_MIN" and "MIN_TEMPERATURE" both give
// TEMP_DAILY_MIN, "temp_min" gives FORCING_UNRECOGNIZED.
forcing_type GetForcingTypeFromString(const std::string &forcing_string) {
  for (const ForcingRow &row : FORCING_TABLE) {
    for (const char *word : row.words) {
      if (word != nullptr && forcing_string == word) { return row.type; }
    }
  }
  return FORCING_UNRECOGNIZED;
}

double GetForcingFromString(const std::string &forcing_string, const force_struct &f) {
  const forcing_type ftype = GetForcingTypeFromString(forcing_string);
  // Rain and snow must be handled before the field look-up, which would give null for them and end
  // the run. With precip 10 and snow_frac 0.3 they are 7 and 3 mm/d, together the whole
  // precipitation.
  if (ftype == RAINFALL) { return (1.0 - f.snow_frac) * f.precip; }
  if (ftype == SNOWFALL) { return f.snow_frac * f.precip; }
  const double *value = GetForcingField(f, ftype);
  if (value == nullptr) {
    ExitGracefully("GetForcingFromString: invalid forcing string", EXIT_RUNTIME_FAULT);
    return 0.0;
  }
  return *value;
}

// The pointer leads into the caller's record: writing through it changes F, and it is valid only
// as long as F is.
double *GetForcingField(force_struct &F, forcing_type ftype) {
  double force_struct::*field = FindField(ftype);
  return field != nullptr ? &(F.*field) : nullptr;
}

const double *GetForcingField(const force_struct &F, forcing_type ftype) {
  double force_struct::*field = FindField(ftype);
  return field != nullptr ? &(F.*field) : nullptr;
}

// SUBDAILY_CORR has "none" as its own units, so that answer does not prove the kind unknown.
std::string GetForcingTypeUnits(forcing_type ftype) {
  const ForcingRow *row = FindRow(ftype);
  return row != nullptr && row->units != nullptr ? row->units : "none";
}

// Each name is also among its row's words, so the text reads back as the same kind; a new row must
// keep this.
std::string ForcingToString(forcing_type ftype) {
  const ForcingRow *row = FindRow(ftype);
  return row != nullptr && row->name != nullptr ? row->name : "none";
}
