/*
 * Advances a seasonal heat sum by one daily increment, with negative values of the same store
 * marking that no season is running. GetRatesOfChange passes the stored value and the day's
 * temperatures to OntarioCropHeatUnits and turns the difference between new and old value into a
 * rate. The store is therefore the only memory of the season from one day to the next.
 */
#include "processes/CropHeatUnits.h"

#include <algorithm>

#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"

namespace {
constexpr KeywordRow<CHUevolve_type> kCHUKeywords[] = {
    {"CHU_ONTARIO", CHU_ONTARIO},
};

// SEASON_OVER lies below this threshold, so a finished season reads as one not yet begun and can
// start again on a warm day. The heat sum itself starts at 0 and never falls during the season.
constexpr double SEASON_NOT_BEGUN = -0.5;  // at or below: before the season
constexpr double SEASON_OVER = -1.0;
constexpr double SEASON_START_TEMP = 12.8;  // C, daily average that begins the season
constexpr double SEASON_END_TEMP = -2.0;    // C, daily average that ends it
constexpr int LAST_SEASON_MONTH = 9;
}  // namespace

const KeywordTable<CHUevolve_type> CmvCropHeatUnitEvolve::Keywords{kCHUKeywords};

double OntarioCropHeatUnits(double H, double T_max, double T_min, double T_avg, int month) {
  // The day that opens the season only sets the sum to 0; its own heat is not counted.
  if (H <= SEASON_NOT_BEGUN) { return (T_avg > SEASON_START_TEMP) ? 0.0 : H; }
  const double dmax = T_max - 10.0;
  // The parabola peaks near T_max = 29.8 and is cut to 0 below 10. With T_max = 25 and T_min = 12,
  // Y_max is 31.05 and Y_min 13.68, so the day adds about 22.4.
  const double Y_max = std::max(3.33 * dmax - 0.084 * dmax * dmax, 0.0);
  const double Y_min = std::max(1.8 * (T_min - 4.4), 0.0);
  // A warm October day can reset the store to 0, but the next day's month test puts it back to -1.
  if (T_avg < SEASON_END_TEMP || month > LAST_SEASON_MONTH) { return SEASON_OVER; }
  return H + 0.5 * (Y_max + Y_min);
}

CmvCropHeatUnitEvolve::CmvCropHeatUnitEvolve(CHUevolve_type type)
    : CHydroProcessABC(CROP_HEAT_UNIT_EVOLVE), _type(type) {
  DeclareUnconstrained();
  const int iCHU = pModel->GetStateVarIndex(CROP_HEAT_UNITS);
  ExitGracefullyIf(iCHU < 0, "CROP HEAT EVOLVE: crop heat unit state variable required", EXIT_BAD_INPUT);
  ExitGracefullyIf(type != CHU_ONTARIO, "CmvCropHeatUnitEvolve::Constructor: undefined crop heat evolution algorithm",
                   EXIT_BAD_INPUT);
  DynamicSpecifyConnections(1);
  iFrom[0] = iCHU;
  iTo[0] = iCHU;
}

void CmvCropHeatUnitEvolve::GetParticipatingStateVarList(CHUevolve_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter(aSV, aLev, nSV).Add(CROP_HEAT_UNITS);
}

void CmvCropHeatUnitEvolve::GetParticipatingParamList(CHUevolve_type, std::string *aP, class_type *aPC, int &nP) {
  const ParamListWriter none(aP, aPC, nP);
}

void CmvCropHeatUnitEvolve::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvCropHeatUnitEvolve::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU,
                                             const optStruct &Options, const time_struct &tt, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) { return; }
  const double tstep = Options.timestep;
  // A daily increment: at shorter steps it comes once, when the day begins.
  if (tstep < 1.0 && !tt.day_changed) { return; }
  const force_struct *F = pHRU->GetForcingFunctions();
  const double H = state_vars[iFrom[0]];
  // Dividing by the step makes the whole daily increment arrive in this one step: 22.4 units at a
  // step of 0.25 d become a rate of 89.6 per day.
  rates[0] = (OntarioCropHeatUnits(H, F->temp_daily_max, F->temp_daily_min, F->temp_daily_ave, tt.month) - H) / tstep;
}

void CmvCropHeatUnitEvolve::ApplyConstraints(const double *, const CHydroUnit *, const optStruct &,
                                             const time_struct &, double *) const {}
