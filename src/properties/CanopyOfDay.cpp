#include "properties/CanopyOfDay.h"

#include <cstring>
#include <map>
#include <type_traits>
#include <utility>

#include "foundation/DateTime.h"
#include "model/HydroUnit.h"

namespace {
// Records are compared byte for byte: equal bytes give equal values, where
// == would take -0 for 0 and never match a NaN. Both are doubles throughout.
static_assert(std::is_trivially_copyable<veg_struct>::value && sizeof(veg_struct) % sizeof(double) == 0,
              "veg_struct is compared as bytes");
static_assert(std::is_trivially_copyable<surface_struct>::value &&
                  sizeof(surface_struct) % sizeof(double) == 0,
              "surface_struct is compared as bytes");

template <class Record>
bool SameBytes(const Record &a, const Record &b) {
  return std::memcmp(&a, &b, sizeof(Record)) == 0;
}
}  // namespace

void CCanopyOfDay::Group(const std::vector<std::unique_ptr<CHydroUnit>> &HRUs) {
  std::map<std::pair<const veg_struct *, const surface_struct *>, int> index;  // records -> group
  _group.assign(HRUs.size(), 0);
  _groups.clear();
  for (size_t k = 0; k < HRUs.size(); k++) {
    const CHydroUnit &h = *HRUs[k];
    const auto found = index.emplace(std::make_pair(h.GetVegetationProps(), h.GetSurfaceProps()),
                                     static_cast<int>(_groups.size()));
    if (found.second) {
      Slot slot;
      slot.pVeg = h.GetVegetationProps();
      slot.pSurface = h.GetSurfaceProps();
      _groups.push_back(slot);
    }
    _group[k] = found.first->second;
  }
}

bool CCanopyOfDay::SameInputs(const Slot &s, const time_struct &tt, const optStruct &Options) {
  return s.made && s.year == tt.year && s.month == tt.month && s.day_of_month == tt.day_of_month &&
         s.month_interp == Options.month_interp && s.precip_icept_frac == Options.precip_icept_frac &&
         SameBytes(s.veg, *s.pVeg) && SameBytes(s.surface, *s.pSurface);
}

void CCanopyOfDay::Update(const time_struct &tt, const optStruct &Options) {
  for (Slot &s : _groups) {
    if (SameInputs(s, tt, Options)) {
      continue;
    }
    // The HRUs' root resistances read the vegetation record too.
    const bool records_changed = !s.made || !SameBytes(s.veg, *s.pVeg) || !SameBytes(s.surface, *s.pSurface);
    s.veg = *s.pVeg;
    s.surface = *s.pSurface;
    s.year = tt.year;
    s.month = tt.month;
    s.day_of_month = tt.day_of_month;
    s.month_interp = Options.month_interp;
    s.precip_icept_frac = Options.precip_icept_frac;
    veg_var_struct values = s.shared.values;
    CVegetationClass::RecalculateDailyCanopyParams(values, s.veg, s.surface, tt, Options);
    // A new day may well give the values of the day before (uniform
    // months): the HRUs hold them already.
    if (records_changed || !SameBytes(values, s.shared.values)) {
      s.shared.values = values;
      s.shared.version++;
    }
    s.made = true;
  }
}
