/*
 * Splits the water ponded on a standard HRU into infiltration and surface runoff by one of several
 * selectable relations. The constructor lays out the connections, whose number and meaning depend
 * on the type, and Initialize checks the target store and the parameters before a run.
 * GetRatesOfChange turns the ponded depth into an intensity w and either branches to the
 * Green-Ampt or UBC method or computes a runoff that is subtracted from w. ApplyConstraints then
 * moves what the top layer cannot hold into runoff. Green-Ampt with event memory also carries two
 * stores from step to step, written as rates like the water fluxes.
 */
#include "processes/Infiltration.h"

#include <algorithm>
#include <cmath>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/Distributions.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ParameterChecks.h"
#include "processes/ProcessLists.h"
#include "processes/SCSCurveNumber.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"

namespace {

// Two keywords may share a type: INF_PARTITION is another name for INF_RATIONAL.
constexpr KeywordRow<infil_type> kInfiltrationKeywords[] = {
    {"INF_SCS", INF_SCS},
    {"INF_SCS_NOABSTRACTION", INF_SCS_NOABSTRACTION},
    {"INF_RATIONAL", INF_RATIONAL},
    {"INF_PARTITION", INF_RATIONAL},
    {"INF_GREEN_AMPT", INF_GREEN_AMPT},
    {"INF_GA_SIMPLE", INF_GA_SIMPLE},
    {"INF_VIC_ARNO", INF_VIC_ARNO},
    {"INF_PRMS", INF_PRMS},
    {"INF_HBV", INF_HBV},
    {"INF_UBC", INF_UBC},
    {"INF_GR4J", INF_GR4J},
};

// Connections.
constexpr int INFIL = 0;
// Slots 0 and 1 mean the same for all types, but slots 2 and 3 are reused: event memory for
// INF_GA_SIMPLE, soil layers for INF_UBC. Use these names only under a test of the type.
constexpr int RUNOFF = 1;
constexpr int CUM_INF = 2;   // INF_GA_SIMPLE
constexpr int MOIST = 3;     // INF_GA_SIMPLE
constexpr int TO_SOIL1 = 2;  // INF_UBC
constexpr int TO_SOIL2 = 3;
constexpr int TO_SOIL3 = 4;
constexpr int UBC_LAYERS = 4;

// UBC watershed model flash-factor reference intensity (mm/d).
constexpr double UBC_FLASH_REFERENCE = 1800.0;
// Below this intensity (mm/d) nothing is offered.
constexpr double NO_INPUT = REAL_SMALL;

// Area-weighted runoff: the impermeable share sheds all of w, the rest sheds pervious_runoff. With
// a fraction of 0.2, w = 10 and pervious runoff 4 the result is 2 + 3.2 = 5.2 mm/d.
double Mixed(double impermeable_frac, double w, double pervious_runoff) {
  return impermeable_frac * w + (1.0 - impermeable_frac) * pervious_runoff;
}

}  // namespace

const KeywordTable<infil_type> CmvInfiltration::Keywords{kInfiltrationKeywords};

double UBCDeficitFactor(double deficit, double soil_def) {
  if (!(deficit > 0.0)) { return 1.0; }   // no deficit: 10^0, whatever the scale
  if (!(soil_def > 0.0)) { return 0.0; }  // the limit as the scale falls to 0
  // A deficit equal to the scale leaves a tenth of the impermeable fraction, and twice the scale a
  // hundredth.
  return std::pow(10.0, -deficit / soil_def);
}

double UBCEffectiveImpermeableFraction(const CHydroUnit &hru, double deficit, double w) {
  const double F_imp = hru.GetSurfaceProps()->IMPERMEABLE_FRAC;
  // A fully impermeable surface stays at 1 whatever the deficit; only a smaller fraction is shrunk
  // by dry soil.
  const double b =
      (F_imp < 1.0) ? F_imp * UBCDeficitFactor(deficit, hru.GetSoilProps(0)->UBC_INFIL_SOIL_DEF) : 1.0;
  const double ponding = CGlobalParams::GetParams()->UBC_FLASH_PONDING;
  double flash = 0.0;
  // Logarithmic ramp from 0 at the ponding threshold to 1 at the reference intensity. With a
  // threshold of 18 and w = 180 mm/d it is 1 + ln(0.1)/ln(100) = 0.5. Above the reference it would
  // pass 1, hence the clamp that follows.
  if (w > ponding) { flash = 1.0 + std::log(w / UBC_FLASH_REFERENCE) / std::log(UBC_FLASH_REFERENCE / ponding); }
  flash = Clamp01(flash);
  // Flash fills part of what b leaves pervious, so the result cannot pass 1: b = 0.2 and flash =
  // 0.5 give 0.6.
  return b + (1.0 - b) * flash;
}

double GR4JProductionInflow(double ponded, double C0, double x, double impermeable_frac) {
  if (!(C0 > 0.0)) { return 0.0; }
  // The tanh makes the uptake level off as the ponded depth grows against C0. With C0 = 100, 10 mm
  // ponded, x = 0.5 and no impermeable area, t is 0.0997 and the store takes 7.12 mm; at x = 1 it
  // takes nothing.
  const double t = std::tanh(std::max(ponded, 0.0) / C0);
  return (1.0 - impermeable_frac) * C0 * (1.0 - x * x) * t / (1.0 + x * t);
}

CmvInfiltration::CmvInfiltration(infil_type type) : CHydroProcessABC(INFILTRATION), _type(type) {
  // Checked before the connections are made, because the UBC branch below addresses soil layers 1
  // to 3.
  ExitGracefullyIf(type == INF_UBC && pModel->GetNumSoilLayers() < UBC_LAYERS,
                   "INF_UBCWM infiltration algorithm requires at least 4 soil layers to operate. Please use a "
                   "different :SoilModel or replace this infiltration algorithm.",
                   EXIT_BAD_INPUT);
  const int iPonded = pModel->GetStateVarIndex(PONDED_WATER);
  const int nConnections_needed = (type == INF_GA_SIMPLE) ? 4 : (type == INF_UBC) ? 5 : 2;
  DynamicSpecifyConnections(nConnections_needed);
  // A model without SOIL[0] leaves -1 here; Initialize refuses it.
  iFrom[INFIL] = iPonded;
  iTo[INFIL] = pModel->GetStateVarIndex(SOIL, 0);
  iFrom[RUNOFF] = iPonded;
  iTo[RUNOFF] = pModel->GetStateVarIndex(SURFACE_WATER);
  if (type == INF_GA_SIMPLE) {
    // Each memory store is connected to itself, so its rate changes the store in place and moves
    // no water between stores.
    iFrom[CUM_INF] = iTo[CUM_INF] = pModel->GetStateVarIndex(CUM_INFIL);
    iFrom[MOIST] = iTo[MOIST] = pModel->GetStateVarIndex(GA_MOISTURE_INIT);
    // Both indices are later used to read state_vars, so a missing store has to stop the run here.
    ExitGracefullyIf(iFrom[CUM_INF] < 0 || iFrom[MOIST] < 0,
                     "CmvInfiltration Constructor: INF_GA_SIMPLE needs the CUM_INFIL and GA_MOISTURE_INIT stores",
                     EXIT_BAD_INPUT);
  } else if (type == INF_UBC) {
    const int layers[] = {1, 2, 3};
    for (int q = 0; q < 3; q++) {
      iFrom[TO_SOIL1 + q] = iPonded;
      iTo[TO_SOIL1 + q] = pModel->GetStateVarIndex(SOIL, layers[q]);
    }
  }
}

void CmvInfiltration::GetParticipatingStateVarList(infil_type type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  stores.Add(PONDED_WATER);
  stores.Add(SURFACE_WATER);
  if (type == INF_GA_SIMPLE) {
    stores.Add(CUM_INFIL);
    stores.Add(GA_MOISTURE_INIT);
  } else if (type == INF_UBC) {
    // Starts at layer 1: the top layer is not requested here, though the constructor looks it up
    // for every type.
    for (int m = 1; m < UBC_LAYERS; m++) { stores.Add(SOIL, m); }
  }
}

void CmvInfiltration::GetParticipatingParamList(infil_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case INF_SCS: params.Add({"SCS_CN", "SCS_IA_FRACTION"}, CLASS_LANDUSE); break;
    case INF_SCS_NOABSTRACTION: params.Add("SCS_CN", CLASS_LANDUSE); break;
    case INF_RATIONAL: params.Add("PARTITION_COEFF", CLASS_LANDUSE); break;
    case INF_GREEN_AMPT:
    case INF_GA_SIMPLE:
      params.Add({"HYDRAUL_COND", "WETTING_FRONT_PSI", "POROSITY"}, CLASS_SOIL);
      params.Add("IMPERMEABLE_FRAC", CLASS_LANDUSE);
      break;
    case INF_VIC_ARNO:
      params.Add("B_EXP", CLASS_LANDUSE);
      params.Add("POROSITY", CLASS_SOIL);
      params.Add("IMPERMEABLE_FRAC", CLASS_LANDUSE);
      break;
    case INF_PRMS:
      params.Add("MAX_SAT_AREA_FRAC", CLASS_LANDUSE);
      params.Add({"POROSITY", "FIELD_CAPACITY", "SAT_WILT"}, CLASS_SOIL);
      params.Add("IMPERMEABLE_FRAC", CLASS_LANDUSE);
      break;
    case INF_HBV:
      params.Add({"POROSITY", "HBV_BETA"}, CLASS_SOIL);
      params.Add("IMPERMEABLE_FRAC", CLASS_LANDUSE);
      break;
    case INF_UBC:
      params.Add("IMPERMEABLE_FRAC", CLASS_LANDUSE);
      params.Add({"MAX_PERC_RATE", "UBC_INFIL_SOIL_DEF", "POROSITY"}, CLASS_SOIL);
      params.Add({"UBC_GW_SPLIT", "UBC_FLASH_PONDING"}, CLASS_GLOBAL);
      break;
    case INF_GR4J: params.Add("POROSITY", CLASS_SOIL); break;
    default:
      ExitGracefully("CmvInfiltration::GetParticipatingParamList: undefined infiltration algorithm", EXIT_BAD_INPUT);
      break;
  }
}

void CmvInfiltration::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvInfiltration::Initialize() {
  // A missing store is mapped to an unrecognized type first, so that the model is not queried with
  // index -1.
  const sv_type to = (iTo[INFIL] < 0) ? UNRECOGNIZED_SVTYPE : pModel->GetStateVarType(iTo[INFIL]);
  ExitGracefullyIf(to != SOIL && to != LUMPED_LANDFORM,
                   "CmvInfiltration::Initialize:Infiltration must go to soil or lumped landform", EXIT_BAD_INPUT);
  const std::string caller = "CmvInfiltration::Initialize";
  // The retention formula divides by the curve number, so 0 itself is refused.
  if (_type == INF_SCS || _type == INF_SCS_NOABSTRACTION) { CheckLandUseParameter(caller, "SCS_CN", 0.0, 100.0); }
  // A negative abstraction would draw the soil on a dry step.
  if (_type == INF_SCS) { CheckLandUseParameter(caller, "SCS_IA_FRACTION", 0.0, 1.0, FLOOR_INCLUDED); }
  if (_type == INF_UBC) {
    CheckSoilParameter(caller, "UBC_INFIL_SOIL_DEF", 0.0);
    CheckHRUSoilParameter(*this, HRU_STANDARD, 0, caller, "UBC_INFIL_SOIL_DEF", 0.0);
  }
}

double CmvInfiltration::GreenAmptCumInf(const double &t, const double &psiM, const double &Ks, const double &w) {
  // Keeps the divisors w and psiM below off zero.
  if (Ks == 0.0 || w == 0.0 || psiM == 0.0) { return 0.0; }
  // Time at which the infiltration capacity has fallen to w. With psiM = 50, Ks = 10 and w = 60 it
  // is 500 / 60 / 50 = 0.167 d, when 10 mm have gone in and the capacity is 10 * (1 + 50/10) = 60.
  const double t_ponding = psiM * Ks / w / (w - Ks);
  // Until ponding everything infiltrates. Below Ks ponding never occurs and t_ponding comes out
  // negative, so the second test is needed.
  if (t < t_ponding || w < Ks) { return w * t; }
  const double F_ponding = w * t_ponding;
  // Recasts the implicit Green-Ampt equation as W exp(W) = X, with W = -1 - F/psiM. At t =
  // t_ponding this yields F_ponding, so the two regimes join without a jump. Continuing the
  // example to t = 1 d, X is -0.306, W about -1.736 and F about 36.8 mm.
  const double X =
      -(1.0 + F_ponding / psiM) * std::exp(-(1.0 + Ks * (t - t_ponding) / psiM + F_ponding / psiM));
  return psiM * (-1.0 - LambertN(X, 3));
}

double CmvInfiltration::GetSCSRunoff(const CHydroUnit *pHRU, const time_struct &tt, double w, double tstep) const {
  const surface_struct *LU = pHRU->GetSurfaceProps();
  // The moisture class comes from five-day precipitation and the month, not from the simulated
  // soil store.
  const SCS_moisture_class moisture = SCSMoistureClass(pHRU->GetForcingFunctions()->precip_5day, tt.month);
  const double CN = SCSAdjustedCurveNumber(LU->SCS_CN, moisture);
  const double S = SCSRetention(CN);                                     // mm
  const double Ia = (_type == INF_SCS) ? LU->SCS_IA_FRACTION * S : 0.0;  // mm
  // The curve number works on depths, so w becomes a depth for the step and the runoff is turned
  // back into a rate. With CN = 80, S is 63.5 mm and Ia at 0.2 is 12.7 mm, so 50 mm of input sheds
  // 37.3^2 / 100.8 = 13.8 mm. The relation is not linear, so the result depends on the step
  // length.
  return SCSRunoffDepth(w * tstep, S, Ia) / tstep;
}

void CmvInfiltration::GetGreenAmptRunoff(const double *state_vars, const CHydroUnit *pHRU, double w, double tstep,
                                         double *rates) const {
  const soil_struct *soil = pHRU->GetSoilProps(0);
  const double Ks = soil->HYDRAUL_COND;       // mm/d
  const double psi = soil->WETTING_FRONT_PSI;  // mm
  const double phi = soil->POROSITY;
  const double C0 = pHRU->GetSoilCapacity(0);  // mm
  const double S0 = state_vars[iTo[INFIL]];    // mm
  const bool simple = (_type == INF_GA_SIMPLE);

  // The event memory: F infiltrated since the event began (mm), theta the
  // top-layer water when it began (mm).
  double F = simple ? state_vars[iFrom[CUM_INF]] : 0.0;
  double theta = simple ? state_vars[iFrom[MOIST]] : 0.0;
  // Expresses the memory as the rates that carry the stores from their old values to F and theta
  // within the step. F and theta are captured by reference, so a later call overwrites the rates
  // with newer values.
  auto write_memory = [&]() {
    rates[CUM_INF] = (F - state_vars[iFrom[CUM_INF]]) / tstep;
    rates[MOIST] = (theta - state_vars[iFrom[MOIST]]) / tstep;
  };
  if (simple) {
    if (w <= Ks && F > 0.0) {  // no ponding possible: the wetting front redistributes
      // With F = 30, Ks = 5 and a step of 1 d, f is 20: F falls to 10 and theta rises by 20 mm,
      // but not above the present storage S0.
      const double f = std::max(2.0 * F / 3.0, Ks);
      F -= f * tstep;
      theta = std::min(theta + f * tstep, S0);
    }
    // Tested separately from the block above so that an event used up in this very step is cleared
    // at once and the next wet step starts a new one.
    if (w <= Ks && F <= 0.0) {
      F = 0.0;
      theta = 0.0;
    }
    // Needed before the dry-step return below, which would otherwise leave the memory rates unset.
    write_memory();
  }
  if (w <= NO_INPUT) {
    rates[INFIL] = 0.0;
    rates[RUNOFF] = 0.0;
    return;
  }

  double runoff = w;  // a soil without capacity takes nothing
  if (C0 > 0.0) {
    // A layer above its capacity (a porosity lowered during the run) has no
    // suction left: the relative storage is read within [0, 1].
    double psiM = psi * phi * (1.0 - Clamp01(S0 / C0));  // mm
    double F_capacity = 0.0;                             // mm, the cumulative infiltration the capacity follows
    // An event in progress takes its capacity from the F stored before this step and the suction
    // from its starting moisture, not from the present storage.
    if (simple && F > 0.0) {
      psiM = psi * phi * (1.0 - Clamp01(theta / C0));
      F_capacity = F;
    } else {
      F_capacity = GreenAmptCumInf(tstep, psiM, Ks, w);
      if (simple) {  // a new event starts at the present moisture, with nothing infiltrated yet
        F = 0.0;
        theta = S0;
      }
    }
    // With Ks = 10, psiM = 50 and F = 25 the capacity is 30 mm/d. For w = 60 and an impermeable
    // fraction of 0.1, the runoff is 6 + 0.9 * 30 = 33 and 27 infiltrates.
    const double f_capacity = (F_capacity > 0.0) ? Ks * (1.0 + psiM / F_capacity) : 0.0;  // mm/d
    runoff = Mixed(pHRU->GetSurfaceProps()->IMPERMEABLE_FRAC, w, std::max(w - f_capacity, 0.0));
  }
  if (runoff > w) { runoff = w; }  // infiltration never below 0
  if (simple) {
    // Adds this step's infiltration, averaged over the whole HRU, and rewrites the memory rates
    // set earlier.
    F += (w - runoff) * tstep;
    write_memory();
  }
  rates[INFIL] = w - runoff;
  rates[RUNOFF] = runoff;
}

void CmvInfiltration::GetUBCWMRunoff(const double *state_vars, const CHydroUnit *pHRU, double w, double tstep,
                                     double *rates) const {
  const global_struct *G = CGlobalParams::GetParams();
  const double deficit = std::max(0.0, pHRU->GetSoilCapacity(0) - state_vars[iTo[INFIL]]);  // mm
  const double E = UBCEffectiveImpermeableFraction(*pHRU, deficit, w);
  g_debug_vars[UBC_IMPERMEABLE_DEBUG_SLOT] = E;

  // Water is handed out in order: top-layer deficit, percolation, then the rest. With a deficit of
  // 10 mm, a step of 1 d, w = 30 and MAX_PERC_RATE = 12 the shares are 10, 12 and 8. With E = 0.2
  // and a split of 0.25 the soil rates are 8, 6.4, 7.2 and 2.4, leaving 6 as runoff, which is E *
  // w.
  const double to_top = std::min(deficit / tstep, w);
  const double to_perc = std::min(pHRU->GetSoilProps(1)->MAX_PERC_RATE, w - to_top);
  const double rest = w - to_top - to_perc;
  rates[INFIL] = (1.0 - E) * to_top;
  rates[TO_SOIL1] = (1.0 - E) * rest;
  rates[TO_SOIL2] = (1.0 - E) * to_perc * (1.0 - G->UBC_GW_SPLIT);
  rates[TO_SOIL3] = (1.0 - E) * to_perc * G->UBC_GW_SPLIT;
  // Taken as the remainder, so the five rates add up to w.
  rates[RUNOFF] = w - rates[INFIL] - rates[TO_SOIL1] - rates[TO_SOIL2] - rates[TO_SOIL3];
}

void CmvInfiltration::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                       const time_struct &tt, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) { return; }
  const double tstep = Options.timestep;
  const double w = std::max(state_vars[iFrom[INFIL]], 0.0) / tstep;  // mm/d

  if (_type == INF_GREEN_AMPT || _type == INF_GA_SIMPLE) {
    GetGreenAmptRunoff(state_vars, pHRU, w, tstep, rates);
    return;
  }
  if (_type == INF_UBC) {
    GetUBCWMRunoff(state_vars, pHRU, w, tstep, rates);
    return;
  }

  const double F_imp = pHRU->GetSurfaceProps()->IMPERMEABLE_FRAC;
  const double C0 = pHRU->GetSoilCapacity(0);  // mm
  const double S0 = state_vars[iTo[INFIL]];    // mm
  // Held in [0, 1] so that the powers below do not get a negative base.
  const double x = (C0 > 0.0) ? Clamp01(S0 / C0) : 1.0;  // no capacity counts as full
  double runoff = 0.0;  // mm/d
  switch (_type) {
    case INF_SCS:
    case INF_SCS_NOABSTRACTION: runoff = GetSCSRunoff(pHRU, tt, w, tstep); break;
    case INF_RATIONAL: runoff = pHRU->GetSurfaceProps()->PARTITION_COEFF * w; break;
    // At half capacity with HBV_BETA = 2 a quarter of the pervious input runs off: w = 20 and an
    // impermeable fraction of 0.1 give 2 + 0.9 * 5 = 6.5 mm/d.
    case INF_HBV: runoff = Mixed(F_imp, w, std::pow(x, pHRU->GetSoilProps(0)->HBV_BETA) * w); break;
    case INF_VIC_ARNO:
      runoff = Mixed(F_imp, w, (1.0 - std::pow(1.0 - x, pHRU->GetSurfaceProps()->B_EXP)) * w);
      break;
    case INF_PRMS: {
      const double T0 = pHRU->GetSoilTensionStorageCapacity(0);  // mm
      // Wetness is measured against tension storage rather than full capacity, so runoff peaks
      // once tension storage is full.
      const double wet = (T0 > 0.0) ? Clamp01(S0 / T0) : 1.0;
      runoff = Mixed(F_imp, w, (T0 > 0.0) ? pHRU->GetSurfaceProps()->MAX_SAT_AREA_FRAC * wet * w : w);
      break;
    }
    case INF_GR4J: {
      // This relation yields infiltration directly, with the impermeable share already removed, so
      // it sets both rates and skips the common ending.
      const double Ps = GR4JProductionInflow(state_vars[iFrom[INFIL]], C0, x, F_imp);  // mm
      rates[INFIL] = Ps / tstep;
      rates[RUNOFF] = w - Ps / tstep;
      return;
    }
    default:
      ExitGracefully("CmvInfiltration::GetRatesOfChange: undefined infiltration type", EXIT_BAD_INPUT);
      break;
  }
  rates[INFIL] = w - runoff;
  rates[RUNOFF] = runoff;
}

void CmvInfiltration::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                       const time_struct &, double *rates) const {
  if (pHRU->GetType() != HRU_STANDARD) { return; }
  const double tstep = Options.timestep;
  rates[INFIL] = std::min(rates[INFIL], std::max(state_vars[iFrom[INFIL]], 0.0) / tstep);
  const double capacity = pHRU->GetStateVarMax(iTo[INFIL], state_vars, Options);
  const double room = std::max(capacity - state_vars[iTo[INFIL]], 0.0) / tstep;
  // Must precede the cut of the infiltration rate, since it needs the uncut value to find the
  // excess. With a rate of 20 and room for 12, runoff gains 8 and infiltration becomes 12; in the
  // other order the 8 would stay ponded.
  rates[RUNOFF] += rates[INFIL] - std::min(rates[INFIL], room);
  rates[INFIL] = std::min(rates[INFIL], room);
}
