// The derived canopy and root values that the classes and the date alone
// decide (all but the conductances and the root resistances): the same for
// every HRU of one vegetation and one land-use class. HRUs that share both
// records form one group; each group keeps its last values with the inputs
// they were made from (both records as they were, the date, the options
// read), so it computes once per day, and again in the step a time-varying
// parameter changes either record, however many HRUs it has. The values are
// those of CVegetationClass::RecalculateDailyCanopyParams, bit for bit.
#pragma once

#include <memory>
#include <vector>

#include "foundation/Options.h"
#include "properties/LandUseClass.h"
#include "properties/VegVarStruct.h"
#include "properties/VegetationClass.h"

class CHydroUnit;
struct time_struct;

class CCanopyOfDay {
 public:
  // Groups the HRUs by their two records; once for the run.
  void Group(const std::vector<std::unique_ptr<CHydroUnit>> &HRUs);
  size_t NumHRUs() const { return _group.size(); }

  // Brings every group to the date and the records of now; a group whose
  // values change counts a new version.
  void Update(const time_struct &tt, const optStruct &Options);
  // The values of HRU k's group; they stay where they are while the groups do.
  const shared_veg_var *Of(int k) const {
    return &_groups[static_cast<size_t>(_group[static_cast<size_t>(k)])].shared;
  }

 private:
  struct Slot {
    const veg_struct *pVeg;          // borrowed
    const surface_struct *pSurface;  // borrowed
    // The inputs the values were made from.
    veg_struct veg;
    surface_struct surface;
    int year = 0, month = 0, day_of_month = 0;
    monthly_interp_method month_interp = MONTHINT_UNIFORM;
    icept_method precip_icept_frac = PRECIP_ICEPT_USER;
    bool made = false;
    shared_veg_var shared;
  };
  static bool SameInputs(const Slot &s, const time_struct &tt, const optStruct &Options);

  std::vector<int> _group;  // per HRU
  std::vector<Slot> _groups;
};
