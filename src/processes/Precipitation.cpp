/*
 * Splits one step's precipitation into rain and snow and shares it among the stores the model has.
 * Initialize lays one connection per state variable, so a store's index is also its rate's index,
 * and it must run before GetRatesOfChange. There the water passes downward: the canopy stores take
 * their share first, the snowpack next, and PONDED_WATER gets the remaining rain. Lakes bypass
 * this path and take everything at once.
 */
#include "processes/Precipitation.h"

#include <algorithm>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "processes/SnowParameters.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"

namespace {
// Volumetric heat capacity of snow falling below 0 C; per mm of water
// equivalent it brings 1/1000 of this per degree.
constexpr double SNOW_HEAT_CAPACITY = 1938000.0 * 1e-6;  // MJ/m3/K

// A further non-water store given a rate here has to be listed too, or its rate would be drawn
// from ATMOS_PRECIP as if it were water.
bool HoldsNoWater(sv_type type) { return type == SNOW_DEPTH || type == COLD_CONTENT || type == SNOW_DEFICIT; }

// The interception parameter of the option chosen, if it has one.
void AddInterceptionParam(ParamListWriter &params, icept_method method, const char *pct, const char *fact) {
  // A method other than these two adds no parameter.
  if (method == PRECIP_ICEPT_USER) { params.Add(pct, CLASS_VEGETATION); }
  if (method == PRECIP_ICEPT_LAI) { params.Add(fact, CLASS_VEGETATION); }
}
}  // namespace

// Goes with the empty ApplyConstraints: the room left in each limited store is already applied
// while the rates are worked out.
CmvPrecipitation::CmvPrecipitation() : CHydroProcessABC(PRECIPITATION) { DeclareUnconstrained(); }

void CmvPrecipitation::GetParticipatingStateVarList(sv_type *aSV, int *aLev, int &nSV) {
  // The other stores are optional and looked up by Initialize, except PONDED_WATER, without which
  // GetRatesOfChange stops.
  StoreListWriter(aSV, aLev, nSV).Add(ATMOS_PRECIP);
}

void CmvPrecipitation::Initialize() {
  const int nSV = pModel->GetNumStateVars();
  const int iAtmosPrecip = pModel->GetStateVarIndex(ATMOS_PRECIP);
  DynamicSpecifyConnections(nSV);
  for (int i = 0; i < nSV; i++) {
    // The entry of ATMOS_PRECIP itself also runs from the store to itself; GetRatesOfChange gives
    // it no rate.
    iFrom[i] = HoldsNoWater(pModel->GetStateVarType(i)) ? i : iAtmosPrecip;
    iTo[i] = i;
  }
  _iPonded = pModel->GetStateVarIndex(PONDED_WATER);
  _iSnow = pModel->GetStateVarIndex(SNOW);
  _iSnowCover = pModel->GetStateVarIndex(SNOW_COVER);
  _iCanopy = pModel->GetStateVarIndex(CANOPY);
  _iCanopySnow = pModel->GetStateVarIndex(CANOPY_SNOW);
  _iNewSnow = pModel->GetStateVarIndex(NEW_SNOW);
  _iSnowDepth = pModel->GetStateVarIndex(SNOW_DEPTH);
  _iColdContent = pModel->GetStateVarIndex(COLD_CONTENT);
  _iSnowLiq = pModel->GetStateVarIndex(SNOW_LIQ);
  _iSnowDeficit = pModel->GetStateVarIndex(SNOW_DEFICIT);
}

void CmvPrecipitation::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  ParamListWriter params(aP, aPC, nP);
  params.Add("SAI_HT_RATIO", CLASS_VEGETATION);
  params.Add("FOREST_SPARSENESS", CLASS_LANDUSE);
  params.Add("MAX_LAI", CLASS_VEGETATION);
  const icept_method method = pModel->GetOptStruct()->precip_icept_frac;
  // The list depends on which stores the model already has, so it is complete only once they have
  // been added.
  if (pModel->StateVarExists(CANOPY)) {
    params.Add({"MAX_CAPACITY", "RELATIVE_LAI"}, CLASS_VEGETATION);
    AddInterceptionParam(params, method, "RAIN_ICEPT_PCT", "RAIN_ICEPT_FACT");
  }
  if (pModel->StateVarExists(CANOPY_SNOW)) {
    params.Add("MAX_SNOW_CAPACITY", CLASS_VEGETATION);
    AddInterceptionParam(params, method, "SNOW_ICEPT_PCT", "SNOW_ICEPT_FACT");
  }
}

void CmvPrecipitation::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                        const time_struct &, double *rates) const {
  // Rates are written by store index: unconnected, they would land nowhere.
  ExitGracefullyIf(nConnections == 0 || _iPonded < 0,
                   "CmvPrecipitation::GetRatesOfChange: precipitation is not connected to the stores", EXIT_RUNTIME_FAULT);
  const double tstep = Options.timestep;
  const force_struct *F = pHRU->GetForcingFunctions();
  const double snow_frac = (_iSnow >= 0) ? F->snow_frac : 0.0;  // without a snowpack all is rain
  const double snowfall = snow_frac * F->precip;                // mm/d
  const double rainfall = (1.0 - snow_frac) * F->precip;        // mm/d

  if (pHRU->IsLake()) {
    // The return below keeps the land stores from receiving the same water a second time.
    rates[pModel->GetLakeStorageIndex()] = snowfall + rainfall;
    return;
  }

  // Without a SNOW_COVER store the pack counts as covering the whole HRU.
  const double cover = (_iSnowCover >= 0) ? state_vars[_iSnowCover] : 1.0;
  const double Fc = pHRU->GetSurfaceProps()->FOREST_COVERAGE;
  // Read only where a canopy store catches something: the HRU's derived
  // record is brought up to date when read.
  const veg_var_struct *veg = (_iCanopy >= 0 || _iCanopySnow >= 0) ? pHRU->GetVegVarProps() : nullptr;

  double rain_caught = 0.0;  // mm/d per forested area
  if (_iCanopy >= 0) {
    // Dividing by the step turns free storage (mm) into the largest rate that just fills it. With
    // capacity 2, 1.5 stored and a step of 0.5 d, room is 1 mm/d; rain of 10 mm/d at fraction 0.2
    // offers 2, so 1 is caught. At Fc 0.6 the canopy store gains 0.6 mm/d and 9.4 goes on to the
    // ground.
    const double room = std::max((veg->canopy_capacity - state_vars[_iCanopy]) / tstep, 0.0);
    rain_caught = std::min(rainfall * veg->rain_intercept_frac, room);
    rates[_iCanopy] = Fc * rain_caught;
  }
  double snow_caught = 0.0;  // mm/d per forested area
  if (_iCanopySnow >= 0) {
    const double room = std::max((veg->snow_capacity - state_vars[_iCanopySnow]) / tstep, 0.0);
    snow_caught = std::max(std::min(snowfall * veg->snow_intercept_frac, room), 0.0);
    rates[_iCanopySnow] = Fc * snow_caught;
  }

  const double snow_to_ground = snowfall - Fc * snow_caught;
  double rain_to_ground = rainfall - Fc * rain_caught;

  // With a NEW_SNOW store the snow waits there for the two-layer snow balance, which moves it into
  // the pack and works out its cold content itself; adding either here would count it twice.
  if (_iNewSnow >= 0) {
    rates[_iNewSnow] = snow_to_ground;
  } else if (_iSnow >= 0) {
    rates[_iSnow] = snow_to_ground;
    const double T = F->temp_ave;
    if (_iSnowDepth >= 0) { rates[_iSnowDepth] = NEW_SNOW_DEPTH_FACTOR * snow_to_ground / CalcFreshSnowDensity(T); }
    if (_iColdContent >= 0) {
      // Snowfall of 10 mm/d at -5 C brings 10 * 5 * 1.938 / 1000 = 0.0969 MJ/m2/d; at or above 0 C
      // it brings none.
      rates[_iColdContent] = snow_to_ground * std::max(-T, 0.0) * SNOW_HEAT_CAPACITY / MM_PER_METER;
    }
    // Judged on the pack at the start of the step, so the first snowfall on bare ground adds
    // neither liquid nor deficit.
    const bool has_pack = state_vars[_iSnow] > 0.0;
    if (_iSnowLiq >= 0 && has_pack && _iSnowDeficit < 0) {
      // Rain on a pack first fills its liquid-water room, on the covered share.
      const double capacity = pHRU->GetStateVarMax(_iSnowLiq, state_vars, Options);
      // With capacity 3, 1 mm held, a step of 1 d, rain of 5 mm/d and cover 0.5, the pack keeps
      // 0.5 * min(2, 5) = 1 mm/d and 4 go on.
      const double liquid =
          cover * std::min(std::max(capacity - state_vars[_iSnowLiq], 0.0) / tstep, rain_to_ground);
      rates[_iSnowLiq] = liquid;
      rain_to_ground -= liquid;
    }
    if (_iSnowDeficit >= 0 && has_pack) {
      // New snow raises the amount of melt the pack can retain; the UBCWM snow balance fills this
      // deficit before it releases melt.
      rates[_iSnowDeficit] = CGlobalParams::GetParams()->SNOW_SWI * snow_to_ground;
    }
  }
  // Comes last because the canopy and the liquid store have reduced the rain by now; the water
  // rates then add up to the precipitation.
  rates[_iPonded] = rain_to_ground;
}

void CmvPrecipitation::ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                                        double *) const {}
