#include "processes/SnowBalance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "processes/SnowParameters.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"

namespace {

constexpr KeywordRow<snowbal_type> kSnowBalanceKeywords[] = {
    {"SNOBAL_SIMPLE_MELT", SNOBAL_SIMPLE_MELT},
    {"SNOBAL_COLD_CONTENT", SNOBAL_COLD_CONTENT},
    {"SNOBAL_UBCWM", SNOBAL_UBCWM},
    {"UBC", SNOBAL_UBCWM},
    {"SNOBAL_CEMA_NIEGE", SNOBAL_CEMA_NIEGE},
    {"SNOBAL_TWO_LAYER", SNOBAL_TWO_LAYER},
};

constexpr double LH_FUSION = 0.334;               // MJ/m2 per mm of melt
constexpr double PACK_HEAT_CAPACITY = 0.0021;     // MJ/m2/K per mm SWE, cold-content balance
constexpr double LAYER_HEAT_CAPACITY = 0.001938;  // MJ/m2/K per mm SWE, two-layer balance
constexpr double COLD_RADIATIVE_COEFF = 0.6;      // MJ/m2/d/K of day length, air below freezing
constexpr double WARM_TRANSFER_COEFF = 3.0;       // MJ/m2/d/K of day length, air above freezing
constexpr double SAI_EXTINCTION = 0.5;
constexpr double LAI_EXTINCTION = 0.2;
constexpr double RUNOFF_LIQUID_DRAIN = 0.05;  // liquid drained per mm of melt run off
constexpr double FREEZING_TEMP = 0.0;         // C
constexpr double CEMA_MIN_MELT_SHARE = 0.1;   // share of the potential melt at no cover
constexpr double THIN_SURFACE_LAYER = 10.0;   // mm SWE
constexpr double SNOW_TEMP_AT_MELT = 1e-12;   // C, within this of 0 the pack melts

// Connections of the table-driven variants: from, to, layer (layer of both).
struct Connection {
  sv_type from;
  sv_type to;
  int layer;
};
constexpr Connection kColdContent[] = {{COLD_CONTENT, ENERGY_LOSSES, 0},
                                       {SNOW_LIQ, SNOW, 0},
                                       {ENERGY_LOSSES, COLD_CONTENT, 0},
                                       {SNOW, SURFACE_WATER, 0},
                                       {SNOW_LIQ, SURFACE_WATER, 0}};
constexpr Connection kUBCWM[] = {{SNOW, SNOW_LIQ, 0},
                                 {SNOW_LIQ, PONDED_WATER, 0},
                                 {SNOW, PONDED_WATER, 0},
                                 {COLD_CONTENT, COLD_CONTENT, 0},
                                 {SNOW_COVER, SNOW_COVER, 0},
                                 {CUM_SNOWMELT, CUM_SNOWMELT, 0},
                                 {SNOW_DEFICIT, SNOW_DEFICIT, 0}};
constexpr Connection kCemaNeige[] = {{SNOW, PONDED_WATER, 0}, {SNOW_COVER, SNOW_COVER, 0}};
constexpr Connection kTwoLayer[] = {{NEW_SNOW, NEW_SNOW, 0},         {SNOW, SNOW, 0},
                                    {SNOW_LIQ, SNOW_LIQ, 0},         {SNOW_LIQ, SNOW_LIQ, 1},
                                    {COLD_CONTENT, COLD_CONTENT, 0}, {COLD_CONTENT, COLD_CONTENT, 1},
                                    {PONDED_WATER, PONDED_WATER, 0}, {SNOW_TEMP, SNOW_TEMP, 0}};

// Connection indices of the UBCWM and two-layer rates.
enum { UBC_MELT = 2, UBC_CC = 3, UBC_COVER = 4, UBC_CUM = 5, UBC_DEFICIT = 6 };
enum { TL_NEW = 0, TL_SNOW, TL_LIQ0, TL_LIQ1, TL_CC0, TL_CC1, TL_PONDED, TL_TEMP };

template <std::size_t N>
void Connect(const Connection (&table)[N], std::vector<int> &iFrom, std::vector<int> &iTo) {
  const CModelABC *m = CHydroProcessABC::pModel;
  for (std::size_t q = 0; q < N; q++) {
    iFrom[q] = m->GetStateVarIndex(table[q].from, table[q].layer);
    iTo[q] = m->GetStateVarIndex(table[q].to, table[q].layer);
  }
}

// Melt E (mm, > 0) of a surface layer G (mm) holding Lq liquid at holding
// capacity h: held as liquid first, then drained; the drained SWE is added to K.
void MeltSurfaceLayer(double E, double h, double &G, double &Lq, double &K) {
  if (h * G - Lq >= E) {
    Lq += E;
    return;
  }
  E -= h * G - Lq;
  if (G * (1.0 - h) > E) {
    const double x = E / (1.0 - h);
    K += x;
    G -= x;
    Lq = h * G;
  } else {
    K += G;
    G = 0.0;
    Lq = 0.0;
  }
}

// Rain Pw (mm) on a surface layer G (mm) with liquid Lq and cold content U
// (MJ/m2): frozen by the cold content, held, or passed on to K.
void RainOnSurfaceLayer(double Pw, double h, double &G, double &Lq, double &U, double &K) {
  if (Pw == 0.0 || G == 0.0) {
    K += Pw;
    return;
  }
  if (U > 0.0) {
    if (U > LH_FUSION * Pw) {
      U -= LH_FUSION * Pw;
      G += Pw;
      return;
    }
    const double z = U / LH_FUSION;
    G += z;
    U = 0.0;
    Pw -= z;
    const double room = h * G / (1.0 - h);
    if (room > Pw) {
      Lq = Pw;
      G += Pw;
    } else {
      Lq = room;
      G += Lq;
      K += Pw - Lq;
    }
    return;
  }
  if (Lq >= h * G) {
    K += Pw;
    return;
  }
  const double room = h * G - Lq;
  if (room > Pw) {
    Lq += Pw;
    G += Pw;
  } else {
    const double x = room / (1.0 - h);
    G += x;
    Lq = h * G;
    K += Pw - x;
  }
}

}  // namespace

const KeywordTable<snowbal_type> CmvSnowBalance::Keywords{kSnowBalanceKeywords};

// ---- relations ---------------------------------------------------------------

double CemaNeigeMeltRate(double S_snow, double snow_temp, double pm, double G_th, double tstep) {
  const double p = (std::fabs(snow_temp) <= SNOW_TEMP_AT_MELT) ? std::max(pm, 0.0) : 0.0;
  const double f = std::min(S_snow / G_th, 1.0);
  return ((1.0 - CEMA_MIN_MELT_SHARE) * f + CEMA_MIN_MELT_SHARE) * std::min(S_snow / tstep, p);
}

double ColdContentEnergy(const ColdContentInputs &in) {
  const double Ta = in.temp;
  if (Ta <= FREEZING_TEMP) {
    const double Tp = -in.cold_content / in.swe / PACK_HEAT_CAPACITY;  // C
    return COLD_RADIATIVE_COEFF * in.day_length * (Ta - Tp);
  }
  return WARM_TRANSFER_COEFF * in.day_length * (Ta - FREEZING_TEMP) * std::exp(-SAI_EXTINCTION * in.SAI) *
         std::exp(-LAI_EXTINCTION * in.LAI);
}

void ColdContentRates(const ColdContentInputs &in, double tstep, double *rates) {
  const double W = in.swe;
  if (W == 0.0) {
    return;
  }
  double CC = in.cold_content;
  double L = in.liquid;

  // The liquid refreezes by the cold content first.
  if (CC > 0.0 && L > 0.0) {
    const double f = std::min(L / tstep, CC / LH_FUSION / tstep);
    rates[1] += f;
    rates[0] += LH_FUSION * f;
    L -= f * tstep;
    CC -= LH_FUSION * f * tstep;
  }

  double M = ColdContentEnergy(in) / LH_FUSION;  // mm/d
  const double CCa =
      (FREEZING_TEMP - in.temp) * PACK_HEAT_CAPACITY * W;  // MJ/m2, the pack at air temperature
  const double Lc = in.liquid_capacity;

  if (M <= 0.0) {
    // The air takes energy: the liquid refreezes, then the pack cools, never below the air.
    const double f2 = std::min(L / tstep, -M);
    rates[1] += f2;
    M += f2;
    rates[2] += std::max(0.0, std::min((CCa - CC) / tstep, LH_FUSION * (-M)));
  } else if (CC / tstep > LH_FUSION * M || in.temp < FREEZING_TEMP) {
    // The energy warms the pack, never above the air nor above 0 C.
    rates[0] += std::min(LH_FUSION * M, std::max(CC - std::max(CCa, 0.0), 0.0) / tstep);
  } else {
    // The energy satisfies the cold content; the rest melts the pack.
    rates[0] += CC / tstep;
    double Mr = M - (CC / tstep) / LH_FUSION;
    const double f3 = std::min(Mr, (Lc - L) / tstep);
    rates[1] -= f3;
    Mr -= f3;
    const double f4 = std::min(Mr, W / tstep - f3);
    rates[3] += f4;
    rates[4] += std::min(RUNOFF_LIQUID_DRAIN * f4, std::max(L / tstep + f3, 0.0));
  }
}

double UBCPatchyMelt(double &swe, double P, double patch_limit) {
  const double SPL = patch_limit;
  double W = swe;
  double e = 0.0;
  if (W > SPL && SPL >= W - P) {  // the step melts the pack down into patches
    e = W - SPL;
    W = SPL;
    P -= e;
  }
  double m = 0.0;
  if (W <= SPL) {
    if (W > 0.0) {
      const double D = 2.0 * std::sqrt(W * SPL);  // mm, depth at the deepest point
      P = std::min(P, D);
      m = D * (D / (2.0 * SPL)) / 2.0 - (D - P) / 2.0 * ((D - P) / (2.0 * SPL)) + e;
      const double Dr = std::max(D - P, 0.0);
      if (Dr < 2.0 * SPL) {
        W = Dr * Dr * 0.5 / (2.0 * SPL);
      }
    }
  } else {
    m = std::max(std::min(P, W), 0.0);
    W -= m;
  }
  swe = W;
  return m;
}

double UBCSnowpackStep(UBCSnowpack &p, double P, double patch_limit, double cc_decay, double tstep) {
  const double W0 = p.swe;
  // The cold content is satisfied first; a negative potential adds to it.
  if (p.cold_content > P) {
    p.cold_content -= P;
    P = 0.0;
  } else {
    P -= p.cold_content;
    p.cold_content = 0.0;
  }

  double m = 0.0;
  if (patch_limit > 0.0) {
    m = UBCPatchyMelt(p.swe, P, patch_limit);
  } else {
    m = std::max(std::min(P, p.swe), 0.0);
    p.swe -= m;
  }

  // Melt first fills what the pack can still retain.
  if (p.swe < REAL_SMALL) {
    p.deficit = 0.0;
    p.cold_content = 0.0;
  } else if (m > p.deficit) {
    m -= p.deficit;
    p.swe += p.deficit;
    p.deficit = 0.0;
  } else {
    p.deficit -= m;
    p.swe += m;
    m = 0.0;
  }

  p.cum_melt += W0 - p.swe;
  if (patch_limit != 0.0) {
    p.cover = Clamp01(p.swe / patch_limit);
  } else {
    p.cover = (p.swe > 0.0) ? 1.0 : 0.0;
  }
  p.cold_content *= std::exp(-cc_decay * tstep);
  return m;
}

void SplitTwoLayerPack(double swe, double max_surface, double &surface, double &bottom) {
  surface = std::min(swe, max_surface);
  bottom = swe - surface;
}

void TwoLayerStep(TwoLayerPack &p, double E, double Ta, double swi, double max_surface) {
  const double h = swi;
  const double Smax = max_surface;
  const double Nw = p.new_snow;
  double G = 0.0, H = 0.0;
  SplitTwoLayerPack(p.swe, Smax, G, H);
  double &Lq0 = p.liq[0], &Lq1 = p.liq[1];
  double &U0 = p.cold[0], &U1 = p.cold[1];
  // Each layer's water equivalent holds its liquid: a pack no deeper than the
  // surface layer has no bottom liquid, and no layer holds more liquid than SWE.
  if (Lq1 > H) {
    Lq0 += Lq1 - H;
    Lq1 = H;
  }
  if (Lq0 > G) {
    Lq1 += Lq0 - G;
    Lq0 = G;
  }

  // New snow fills the surface layer; what overfills it moves to the bottom,
  // old surface snow first, each share with its cold content.
  const double J = LAYER_HEAT_CAPACITY * Nw * std::max(-Ta, 0.0);
  if (Smax - G > Nw) {
    G += Nw;
    U0 += J;
  } else {
    const double k = G + Nw - Smax;
    if (k <= G) {
      const double share = (G > 0.0) ? k / G : 0.0;
      U1 += share * U0;
      U0 = J - share * U0 + U0;
    } else {
      const double new_share = (Nw > 0.0) ? std::min((k - G) / Nw, 1.0) : 1.0;
      U1 += U0 + new_share * J;
      U0 = J - new_share * J;
    }
    H += k;
    G = Smax;
  }
  p.new_snow = 0.0;

  // The surface liquid refreezes by the surface cold content.
  if (U0 > 0.0 && Lq0 > 0.0) {
    if (U0 > LH_FUSION * Lq0) {
      U0 -= LH_FUSION * Lq0;
      Lq0 = 0.0;
    } else {
      Lq0 -= U0 / LH_FUSION;
      U0 = 0.0;
    }
  }

  double K = 0.0;  // mm leaving the surface layer
  double Pw = p.ponded;
  if (G > 0.0) {
    if (E <= 0.0) {
      if (Lq0 > -E) {
        Lq0 += E;
        U0 = 0.0;
      } else {
        U0 += LH_FUSION * (-E - Lq0);
        Lq0 = 0.0;
        if (G < THIN_SURFACE_LAYER) {
          U0 = std::max(std::min(U0, LAYER_HEAT_CAPACITY * G * (-Ta)), 0.0);
        }
      }
    } else if (U0 > LH_FUSION * E) {
      U0 -= LH_FUSION * E;
      Lq0 = 0.0;
    } else {
      E -= U0 / LH_FUSION;
      U0 = 0.0;
      MeltSurfaceLayer(E, h, G, Lq0, K);
    }
    RainOnSurfaceLayer(Pw, h, G, Lq0, U0, K);
  } else {
    K += Pw;
  }

  // The bottom layer takes what the surface passes on.
  double R = 0.0;  // mm leaving the pack
  if (H > 0.0) {
    Lq1 += K;
    if (U1 > LH_FUSION * Lq1) {
      U1 -= LH_FUSION * Lq1;
      Lq1 = 0.0;
      H += K;
    } else {
      Lq1 -= U1 / LH_FUSION;
      U1 = 0.0;
      H += K;
      if (Lq1 > h * H) {
        R = Lq1 - h * H;
        Lq1 = h * H;
        H = std::max(0.0, H - R);
      }
    }
  } else {
    R = K;
  }

  p.snow_temp = -U0 / (LAYER_HEAT_CAPACITY * std::max(1.0, G));
  p.swe = G + H;
  p.ponded = R;
}

// ---- the process -------------------------------------------------------------

CmvSnowBalance::CmvSnowBalance(snowbal_type type, int to_index)
    : CHydroProcessABC(SNOW_BALANCE, pModel->GetStateVarIndex(SNOW), to_index), _type(type) {
  ExitGracefullyIf(type != SNOBAL_SIMPLE_MELT,
                   "CmvSnowBalance::Constructor: incorrect constructor for this type.", EXIT_RUNTIME_FAULT);
  const sv_type to = pModel->GetStateVarType(to_index);
  ExitGracefullyIf(
      to != PONDED_WATER && to != SNOW_LIQ,
      "CmvSnowBalance Constructor: SNOBAL_SIMPLE_MELT target should be either PONDED_WATER or SNOW_LIQ",
      EXIT_BAD_INPUT_NOTED);
}

CmvSnowBalance::CmvSnowBalance(snowbal_type type) : CHydroProcessABC(SNOW_BALANCE), _type(type) {
  DeclareUnconstrained();  // only SNOBAL_SIMPLE_MELT, made by the other constructor, limits its rate
  auto connect = [this](const auto &table) {
    DynamicSpecifyConnections(static_cast<int>(std::size(table)));
    Connect(table, iFrom, iTo);
    // A row from a store to itself carries that store's new value less its old.
    for (int q = 0; q < static_cast<int>(std::size(table)); q++) {
      if (table[q].from == table[q].to) { DeclareInPlace(q); }
    }
  };
  switch (type) {
    case SNOBAL_COLD_CONTENT:
      connect(kColdContent);
      break;
    case SNOBAL_UBCWM:
      connect(kUBCWM);
      break;
    case SNOBAL_CEMA_NIEGE:
      connect(kCemaNeige);
      break;
    case SNOBAL_TWO_LAYER:
      connect(kTwoLayer);
      break;
    case SNOBAL_SIMPLE_MELT:
      // Its melt goes to the store the command names, which only the other constructor receives.
      ExitGracefully("CmvSnowBalance::Constructor: incorrect constructor for this type.", EXIT_RUNTIME_FAULT);
      break;
    default:
      ExitGracefully("CmvSnowBalance::Constructor: undefined snow balance type", EXIT_BAD_INPUT);
      break;
  }
}

void CmvSnowBalance::GetParticipatingStateVarList(snowbal_type type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter stores(aSV, aLev, nSV);
  auto add = [&stores](std::initializer_list<sv_type> types) {
    for (sv_type sv : types) {
      stores.Add(sv);
    }
  };
  switch (type) {
    case SNOBAL_SIMPLE_MELT:
      stores.Add(SNOW);
      break;
    case SNOBAL_COLD_CONTENT:
      add({SNOW_LIQ, COLD_CONTENT, ENERGY_LOSSES, SURFACE_WATER, SNOW});
      break;
    case SNOBAL_UBCWM:
      add({SNOW, SNOW_LIQ, PONDED_WATER, COLD_CONTENT, SNOW_COVER, CUM_SNOWMELT, SNOW_ALBEDO, SNOW_DEFICIT});
      break;
    case SNOBAL_CEMA_NIEGE:
      add({SNOW, PONDED_WATER, SNOW_COVER});
      break;
    case SNOBAL_TWO_LAYER:
      add({NEW_SNOW, SNOW});
      stores.Add(SNOW_LIQ, 0);
      stores.Add(SNOW_LIQ, 1);
      stores.Add(COLD_CONTENT, 0);
      stores.Add(COLD_CONTENT, 1);
      add({PONDED_WATER, SNOW_TEMP});
      break;
    default:
      break;
  }
}

void CmvSnowBalance::GetParticipatingParamList(snowbal_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case SNOBAL_SIMPLE_MELT:
      break;
    case SNOBAL_COLD_CONTENT:
      params.Add("SNOW_SWI", CLASS_GLOBAL);
      break;
    case SNOBAL_UBCWM:
      params.Add("CC_DECAY_COEFF", CLASS_LANDUSE);
      params.Add("SNOW_SWI", CLASS_GLOBAL);
      params.Add("SNOW_PATCH_LIMIT", CLASS_LANDUSE);
      break;
    case SNOBAL_CEMA_NIEGE:
      params.Add("AVG_ANNUAL_SNOW", CLASS_GLOBAL);
      break;
    case SNOBAL_TWO_LAYER:
      params.Add({"MAX_SWE_SURFACE", "SNOW_SWI"}, CLASS_GLOBAL);
      break;
    default:
      ExitGracefully("CmvSnowBalance::GetParticipatingParamList: undefined snow balance algorithm",
                     EXIT_BAD_INPUT);
      break;
  }
}

void CmvSnowBalance::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvSnowBalance::Initialize() {
  if (_type == SNOBAL_CEMA_NIEGE) {
    // The cover is the pack over this threshold: an empty pack would give 0/0.
    const double G_th = CGlobalParams::GetParams()->AVG_ANNUAL_SNOW;
    ExitGracefullyIf(!(G_th > 0.0),
                     "CmvSnowBalance::Initialize: AVG_ANNUAL_SNOW is " + to_string(G_th) +
                         "; SNOBAL_CEMA_NIEGE needs it above 0",
                     EXIT_BAD_INPUT);
  }
}

void CmvSnowBalance::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU,
                                      const optStruct &Options, const time_struct &tt, double *rates) const {
  if (pHRU->IsLake()) {
    return;
  }
  switch (_type) {
    case SNOBAL_SIMPLE_MELT:
      rates[0] = std::max(pHRU->GetForcingFunctions()->potential_melt, 0.0);
      break;
    case SNOBAL_COLD_CONTENT:
      ColdContentBalance(state_vars, pHRU, Options, tt, rates);
      break;
    case SNOBAL_UBCWM:
      UBCWMBalance(state_vars, pHRU, Options, tt, rates);
      break;
    case SNOBAL_CEMA_NIEGE:
      CemaNeigeBalance(state_vars, pHRU, Options, rates);
      break;
    case SNOBAL_TWO_LAYER:
      TwoLayerBalance(state_vars, pHRU, Options, tt, rates);
      break;
    default:
      break;
  }
}

void CmvSnowBalance::CemaNeigeBalance(const double *state_vars, const CHydroUnit *pHRU,
                                      const optStruct &Options, double *rates) const {
  const double tstep = Options.timestep;
  const double S_snow = state_vars[iFrom[0]];
  const double G_th = CGlobalParams::GetParams()->AVG_ANNUAL_SNOW;
  const double pm = pHRU->GetForcingFunctions()->potential_melt;
  rates[0] = CemaNeigeMeltRate(S_snow, pHRU->GetSnowTemperature(), pm, G_th, tstep);
  rates[1] = (std::min(S_snow / G_th, 1.0) - state_vars[iFrom[1]]) / tstep;
}

void CmvSnowBalance::ColdContentBalance(const double *state_vars, const CHydroUnit *pHRU,
                                        const optStruct &Options, const time_struct &, double *rates) const {
  const force_struct *F = pHRU->GetForcingFunctions();
  const veg_var_struct *V = pHRU->GetVegVarProps();
  const double W = state_vars[iFrom[3]];
  const ColdContentInputs in{state_vars[iFrom[0]],
                             state_vars[iFrom[1]],
                             W,
                             F->temp_daily_ave,
                             F->day_length,
                             V->lai,
                             V->sai,
                             CalculateSnowLiquidCapacity(W, 0.0, Options)};
  ColdContentRates(in, Options.timestep, rates);
}

void CmvSnowBalance::UBCWMBalance(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                  const time_struct &tt, double *rates) const {
  const double tstep = Options.timestep;
  const surface_struct *LU = pHRU->GetSurfaceProps();
  const force_struct *F = pHRU->GetForcingFunctions();
  const double S_snow = state_vars[iFrom[UBC_MELT]];
  UBCSnowpack p{S_snow, state_vars[iFrom[UBC_CC]], state_vars[iFrom[UBC_COVER]], state_vars[iFrom[UBC_CUM]],
                state_vars[iFrom[UBC_DEFICIT]]};
  const bool southern = pHRU->GetCentroid().latitude < 0.0;
  if (tt.day_of_month == 1 && (tt.month == 10 || (southern && tt.month == 4))) {
    p.cum_melt = 0.0;
  }
  const double m =
      UBCSnowpackStep(p, F->potential_melt * tstep, LU->SNOW_PATCH_LIMIT, LU->CC_DECAY_COEFF, tstep);

  // A sub-daily correction above 1 may not melt more than the pack holds.
  const double corr = F->subdaily_corr;
  rates[0] = 0.0;
  rates[1] = 0.0;
  rates[UBC_MELT] = std::min(m / tstep * corr, std::max(S_snow, 0.0) / tstep);
  rates[UBC_CC] = (p.cold_content - state_vars[iFrom[UBC_CC]]) / tstep;
  rates[UBC_COVER] = (p.cover - state_vars[iFrom[UBC_COVER]]) / tstep * corr;
  rates[UBC_CUM] = (p.cum_melt - state_vars[iFrom[UBC_CUM]]) / tstep * corr;
  rates[UBC_DEFICIT] = (p.deficit - state_vars[iFrom[UBC_DEFICIT]]) / tstep * corr;
}

void CmvSnowBalance::TwoLayerBalance(const double *state_vars, const CHydroUnit *pHRU,
                                     const optStruct &Options, const time_struct &, double *rates) const {
  const double tstep = Options.timestep;
  const global_struct *G = CGlobalParams::GetParams();
  const force_struct *F = pHRU->GetForcingFunctions();
  double S[8];
  for (int q = 0; q < 8; q++) {
    S[q] = state_vars[iFrom[q]];
  }
  TwoLayerPack p{S[TL_NEW],
                 S[TL_SNOW] + S[TL_LIQ0] + S[TL_LIQ1],
                 {S[TL_LIQ0], S[TL_LIQ1]},
                 {S[TL_CC0], S[TL_CC1]},
                 S[TL_PONDED],
                 S[TL_TEMP]};
  if (p.swe <= 0.0 && p.new_snow <= 0.0) {
    return;
  }
  TwoLayerStep(p, F->potential_melt * tstep, F->temp_ave, G->SNOW_SWI, G->MAX_SWE_SURFACE);
  // SNOW keeps the frozen part; the layers' liquid is in SNOW_LIQ.
  const double after[8] = {
      p.new_snow, p.swe - p.liq[0] - p.liq[1], p.liq[0], p.liq[1], p.cold[0], p.cold[1], p.ponded,
      p.snow_temp};
  for (int q = 0; q < 8; q++) {
    rates[q] = (after[q] - S[q]) / tstep;
  }
}

void CmvSnowBalance::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU,
                                      const optStruct &Options, const time_struct &, double *rates) const {
  if (_type != SNOBAL_SIMPLE_MELT || pHRU->IsLake()) {
    return;
  }
  rates[0] = std::max(rates[0], 0.0);
  rates[0] = std::min(rates[0], std::max(state_vars[iFrom[0]] / Options.timestep, 0.0));
}
