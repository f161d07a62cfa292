/*
 * Moves ponded water into depression storage at a rate set by one of three variants.
 * GetRatesOfChange reads the state and the land-use parameters and hands them to a small free
 * function for the chosen variant, which turns an amount in mm into a rate by dividing by the time
 * step. ApplyConstraints then limits that rate to the water present and the room left. Both work
 * on the single connection at index 0, from ponded water to the depression.
 */
#include "processes/Abstraction.h"

#include <algorithm>

#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ParameterChecks.h"
#include "processes/ProcessLists.h"
#include "processes/SCSCurveNumber.h"
#include "properties/LandUseClass.h"

namespace {
// A new variant needs a row here and a case in both the parameter list and GetRatesOfChange.
constexpr KeywordRow<abstraction_type> kAbstractionKeywords[] = {
    {"ABST_PERCENTAGE", ABST_PERCENTAGE},
    {"ABST_FILL", ABST_FILL},
    {"ABST_SCS", ABST_SCS},
};
}  // namespace

const KeywordTable<abstraction_type> CmvAbstraction::Keywords{kAbstractionKeywords};

// The fraction multiplies the ponded depth directly: 0.25 of 20 mm over a 0.5 d step is 10 mm/d.
double AbstractionPercentage(double fraction, double ponded, double tstep) { return fraction * ponded / tstep; }

// Takes the smaller of free room and ponded water, each at least 0. Capacity 10, depression 7 and
// ponded 5 mm give 3 mm, or 6 mm/d over half a day.
double AbstractionFill(double capacity, double depression, double ponded, double tstep) {
  return std::min(std::max(capacity - depression, 0.0), std::max(ponded, 0.0)) / tstep;
}

// The curve number is first adjusted for the moisture class, and its retention times ia_fraction
// is the most that can be abstracted. A retention of 50 mm and a fraction of 0.2 allow 10 mm, but
// only 4 mm when 4 mm are ponded.
double AbstractionSCS(double CN, double ia_fraction, double precip_5day, int month, double ponded, double tstep) {
  const double CN_adjusted = SCSAdjustedCurveNumber(CN, SCSMoistureClass(precip_5day, month));
  const double Ia = ia_fraction * SCSRetention(CN_adjusted);  // mm
  return std::min(Ia, ponded) / tstep;
}

// The store positions are looked up during construction, so the model must be set beforehand;
// otherwise both are -1 and cannot index the state.
CmvAbstraction::CmvAbstraction(abstraction_type type)
    : CHydroProcessABC(ABSTRACTION, pModel == nullptr ? -1 : pModel->GetStateVarIndex(PONDED_WATER),
                       pModel == nullptr ? -1 : pModel->GetStateVarIndex(DEPRESSION)),
      _type(type) {}

// The variant is ignored because all of them connect the same two stores.
void CmvAbstraction::GetParticipatingStateVarList(abstraction_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(PONDED_WATER);
  stores.Add(DEPRESSION);
}

void CmvAbstraction::GetParticipatingParamList(abstraction_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case ABST_PERCENTAGE: params.Add("ABST_PERCENT", CLASS_LANDUSE); break;
    case ABST_FILL: params.Add("DEP_MAX", CLASS_LANDUSE); break;
    case ABST_SCS: params.Add({"SCS_CN", "SCS_IA_FRACTION"}, CLASS_LANDUSE); break;
    default:
      ExitGracefully("CmvAbstraction::GetParticipatingParamList: undefined abstraction algorithm", EXIT_BAD_INPUT);
      break;
  }
}

void CmvAbstraction::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

// Only the curve number variant has its parameters checked here.
void CmvAbstraction::Initialize() {
  if (_type == ABST_SCS) { CheckSCSParameters("CmvAbstraction::Initialize", true); }
}

void CmvAbstraction::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                      const time_struct &tt, double *rates) const {
  const double tstep = Options.timestep;
  const double ponded = state_vars[iFrom[0]];
  const surface_struct *LU = pHRU->GetSurfaceProps();
  switch (_type) {
    case ABST_PERCENTAGE: rates[0] = AbstractionPercentage(LU->ABST_PERCENT, ponded, tstep); break;
    case ABST_FILL:
      // The depression's capacity: DEP_MAX, or no limit where DEP_MAX is not positive.
      rates[0] = AbstractionFill(pHRU->GetStateVarMax(iTo[0], state_vars, Options), state_vars[iTo[0]], ponded, tstep);
      break;
    case ABST_SCS:
      // Rain of the last five days and the month select the moisture class, so equal ponding can
      // give different rates through the year.
      rates[0] = AbstractionSCS(LU->SCS_CN, LU->SCS_IA_FRACTION, pHRU->GetForcingFunctions()->precip_5day, tt.month,
                                ponded, tstep);
      break;
    default: break;  // an unknown variant abstracts nothing
  }
}

// Limits the rate in place, and so has to run after GetRatesOfChange.
void CmvAbstraction::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                      const time_struct &, double *rates) const {
  const double tstep = Options.timestep;
  const double depression = state_vars[iTo[0]];
  const double capacity = pHRU->GetStateVarMax(iTo[0], state_vars, Options);
  // Negative ponded water never drains the depression.
  rates[0] = std::max(rates[0], 0.0);
  // No more than the ponded water can leave in one step; the inner limit of 0 keeps negative
  // ponding from reversing the flow.
  rates[0] = std::min(rates[0], std::max(state_vars[iFrom[0]] / tstep, 0.0));
  // The percentage and curve number variants meet the depression's capacity only here. With a 1 d
  // step, capacity 10 and depression 8 mm, a rate of 4 is cut to 2 mm/d. A negative depression
  // counts as empty, and an overfull one takes nothing.
  rates[0] = std::min(rates[0], std::max((capacity - std::max(depression, 0.0)) / tstep, 0.0));
}
