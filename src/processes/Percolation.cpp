/*
 * Computes the flow between a soil layer and its receiver with one of several relations, chosen by
 * _type. Initialize must run first: it checks the connected stores and sets the layer numbers that
 * GetRatesOfChange uses to find capacities and parameter records. GetRatesOfChange gives the raw
 * rate of the relation, which may exceed what the stores allow. ApplyConstraints then limits it,
 * treating downward and upward flow differently. A new variant needs a keyword row, a parameter
 * case and a rate case, and an entry in MayBeNegative if it can flow upward.
 */
#include "processes/Percolation.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/SoilClass.h"

namespace {

constexpr KeywordRow<perc_type> kPercolationKeywords[] = {
    {"PERC_GAWSER", PERC_GAWSER},
    {"PERC_GAWSER_CONSTRAIN", PERC_GAWSER_CONSTRAIN},
    {"PERC_POWER_LAW", PERC_POWER_LAW},
    {"POWER_LAW", PERC_POWER_LAW},
    {"PERC_PRMS", PERC_PRMS},
    {"PERC_SACRAMENTO", PERC_SACRAMENTO},
    {"PERC_LINEAR", PERC_LINEAR},
    {"PERC_LINEAR_ANALYTIC", PERC_LINEAR_ANALYTIC},
    {"PERC_CONSTANT", PERC_CONSTANT},
    {"PERC_GR4J", PERC_GR4J},
    {"PERC_GR4JEXCH", PERC_GR4JEXCH},
    {"PERC_GR4JEXCH2", PERC_GR4JEXCH2},
};

constexpr double GR4J_EXCHANGE_EXPONENT = 3.5;

// Free water above a threshold as a share of the room above it; 0 without room.
double FreeShare(double S, double threshold, double K) {
  // Written as a negation so that a NaN also gives 0. With S = 80, threshold 60 and K = 100 the
  // share is 0.5; it is not capped, so S = 110 gives 1.25.
  if (!(K > threshold)) { return 0.0; }
  return std::max(S - threshold, 0.0) / (K - threshold);
}

// ApplyConstraints raises a negative rate to 0 for every variant that is not named here.
bool MayBeNegative(perc_type type) {
  return type == PERC_GAWSER_CONSTRAIN || type == PERC_GR4JEXCH || type == PERC_GR4JEXCH2;
}

}  // namespace

const KeywordTable<perc_type> CmvPercolation::Keywords{kPercolationKeywords};

double GR4JPercolation(double S, double K) {
  // K must not be 0; GetRatesOfChange returns before this call when it is. A full store of 100 mm
  // gives x = 0.444 and a result of about 0.95 mm.
  const double x = 4.0 / 9.0 * S / K;
  return S * (1.0 - std::pow(1.0 + x * x * x * x, -0.25));
}

double GR4JExchange(double X2, double X3, double S) {
  if (!(X3 > 0.0)) { return 0.0; }  // a routing store without capacity
  // The cap at 1 keeps the exchange within X2 in size, however full the store is. With X2 = 2, X3
  // = 100 and S = 50 the result is about -0.18; a negative X2 turns the sign round.
  const double relative = std::min(std::max(S, 0.0) / X3, 1.0);
  return -X2 * std::pow(relative, GR4J_EXCHANGE_EXPONENT);
}

CmvPercolation::CmvPercolation(perc_type type, int from_index, int to_index)
    : CHydroProcessABC(PERCOLATION, from_index, to_index), _type(type) {
  // This variant reads soil layer 1 by its fixed number, whatever the connection is, so that layer
  // has to exist.
  ExitGracefullyIf(type == PERC_GR4JEXCH2 && pModel->GetNumSoilLayers() < 2,
                   "PERC_GR4JEXCH2 percolation algorithm requires at least 2 soil layers to operate. Please use a "
                   "different :SoilModel or replace this percolation algorithm.",
                   EXIT_BAD_INPUT);
}

void CmvPercolation::GetParticipatingStateVarList(perc_type, sv_type *aSV, int *aLev, int &nSV) {
  const StoreListWriter none(aSV, aLev, nSV);  // no store beyond the command's
}

void CmvPercolation::GetParticipatingParamList(perc_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);
  // Every parameter of this process belongs to the soil class, so the helper supplies the class
  // type once.
  auto add = [&params](std::initializer_list<const char *> names) { params.Add(names, CLASS_SOIL); };
  switch (type) {
    case PERC_CONSTANT: add({"MAX_PERC_RATE"}); break;
    case PERC_GAWSER:
    case PERC_GAWSER_CONSTRAIN: add({"MAX_PERC_RATE", "FIELD_CAPACITY", "POROSITY"}); break;
    case PERC_POWER_LAW: add({"MAX_PERC_RATE", "PERC_N", "POROSITY"}); break;
    case PERC_PRMS: add({"MAX_PERC_RATE", "PERC_N", "POROSITY", "FIELD_CAPACITY", "SAT_WILT"}); break;
    case PERC_SACRAMENTO:
      add({"SAC_PERC_EXPON", "SAC_PERC_ALPHA", "MAX_BASEFLOW_RATE", "POROSITY", "FIELD_CAPACITY", "SAT_WILT"});
      break;
    case PERC_LINEAR:
    case PERC_LINEAR_ANALYTIC: add({"PERC_COEFF"}); break;
    case PERC_GR4J: break;
    case PERC_GR4JEXCH:
    case PERC_GR4JEXCH2: add({"GR4J_X2"}); break;
    default:
      ExitGracefully("CmvPercolation::GetParticipatingParamList: undefined percolation algorithm", EXIT_BAD_INPUT);
      break;
  }
}

void CmvPercolation::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvPercolation::Initialize() {
  ExitGracefullyIf(pModel->GetStateVarType(iFrom[0]) != SOIL,
                   "CmvPercoclation::Initialize: percolation must be from a soil unit", EXIT_BAD_INPUT);
  const sv_type to = pModel->GetStateVarType(iTo[0]);
  ExitGracefullyIf(to != SOIL && to != GROUNDWATER,
                   "CmvPercoclation::Initialize: percolation must be between two soil or groundwater units",
                   EXIT_BAD_INPUT);
  // A negative layer number is raised to 0, so the fields can be used as layer indices.
  _layer = std::max(pModel->GetStateVarLayer(iFrom[0]), 0);
  _toLayer = std::max(pModel->GetStateVarLayer(iTo[0]), 0);
  _toGroundwater = (to == GROUNDWATER);
  // Looked up for every variant, though only PERC_GR4JEXCH2 uses it; the constructor has made sure
  // of two layers for that one.
  _iSoil1 = pModel->GetStateVarIndex(SOIL, 1);
}

void CmvPercolation::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                      const time_struct &, double *rates) const {
  if (pHRU->IsLake()) { return; }
  const double tstep = Options.timestep;
  const double K = pHRU->GetSoilCapacity(_layer);  // mm
  // Returning here protects the relations below that divide by K.
  if (K <= 0.0) { return; }
  const soil_struct *P = pHRU->GetSoilProps(_layer);
  // S may be negative. FreeShare and the power law floor it at 0, while the linear and GR4J
  // percolation relations use it as it is and rely on ApplyConstraints.
  const double S = state_vars[iFrom[0]];                         // mm
  const double T = pHRU->GetSoilTensionStorageCapacity(_layer);  // mm
  const double FC_depth = P->FIELD_CAPACITY * K;                 // mm

  double rate = 0.0;  // mm/d
  switch (_type) {
    case PERC_CONSTANT: rate = P->MAX_PERC_RATE; break;
    case PERC_GAWSER: rate = P->MAX_PERC_RATE * FreeShare(S, FC_depth, K); break;
    case PERC_GAWSER_CONSTRAIN:
      // The second term changes sign at field capacity. With FC_depth = 30, S = 25 and a step of 1
      // d the share is 0 and the rate becomes -5 mm/d.
      rate = std::min(P->MAX_PERC_RATE * FreeShare(S, FC_depth, K), (S - FC_depth) / tstep);
      break;
    case PERC_POWER_LAW: rate = P->MAX_PERC_RATE * std::pow(std::max(S, 0.0) / K, P->PERC_N); break;
    case PERC_PRMS: rate = P->MAX_PERC_RATE * std::pow(FreeShare(S, T, K), P->PERC_N); break;
    case PERC_SACRAMENTO: {
      const soil_struct *R = _toGroundwater ? pHRU->GetAquiferProps(_toLayer) : pHRU->GetSoilProps(_toLayer);
      // Below the top layer K_to stays practically infinite, so filled is close to 0 and the
      // receiver's content hardly affects the rate.
      double K_to = ALMOST_INF;
      if (_layer == 0) {
        K_to = _toGroundwater ? pHRU->GetAquiferCapacity(_toLayer) : pHRU->GetSoilCapacity(_toLayer);
      }
      // A receiver without capacity counts as full, which also avoids dividing by 0. Half full,
      // with SAC_PERC_ALPHA = 3 and SAC_PERC_EXPON = 2, the deficit factor is 1 + 3 * 0.25 = 1.75.
      const double filled = (K_to > 0.0) ? std::min(std::max(state_vars[iTo[0]] / K_to, 0.0), 1.0) : 1.0;
      const double deficit_factor = 1.0 + R->SAC_PERC_ALPHA * std::pow(1.0 - filled, R->SAC_PERC_EXPON);
      rate = deficit_factor * P->MAX_BASEFLOW_RATE * FreeShare(S, T, K);
      break;
    }
    case PERC_LINEAR: rate = P->PERC_COEFF * S; break;
    // Averages the exponential decay over the step, so a coefficient of 0 or more never drains
    // more than S. With S = 100, PERC_COEFF = 0.5 and a step of 1 d it gives 39.3 mm/d, where
    // PERC_LINEAR gives 50.
    case PERC_LINEAR_ANALYTIC: rate = S * (1.0 - std::exp(-P->PERC_COEFF * tstep)) / tstep; break;
    case PERC_GR4J: rate = GR4JPercolation(S, K); break;
    case PERC_GR4JEXCH: rate = GR4JExchange(P->GR4J_X2, P->GR4J_X3, S); break;
    case PERC_GR4JEXCH2: {
      // Both parameters and content come from layer 1, not from the source layer, so that the
      // ratio compares a store with its own capacity.
      const soil_struct *P1 = pHRU->GetSoilProps(1);
      rate = GR4JExchange(P1->GR4J_X2, P1->GR4J_X3, state_vars[_iSoil1]);
      break;
    }
    default:
      ExitGracefully("CmvPercolation::GetRatesOfChange: undefined percolation type", EXIT_BAD_INPUT);
      break;
  }
  rates[0] = rate;
}

void CmvPercolation::ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                      const time_struct &, double *rates) const {
  if (pHRU->IsLake()) { return; }
  const double tstep = Options.timestep;
  const double S_from = state_vars[iFrom[0]];
  const double S_to = state_vars[iTo[0]];
  // Positive rates of the variants in MayBeNegative are limited here too; only their negative
  // rates go past this branch.
  if (rates[0] >= 0.0 || !MayBeNegative(_type)) {
    const double room_to = pHRU->GetStateVarMax(iTo[0], state_vars, Options) - S_to;
    rates[0] = std::min(rates[0], std::max(S_from, 0.0) / tstep);
    // With S_from = 5, room_to = 3 and a step of 0.5 d the source allows 10 mm/d and the receiver
    // 6, so 6 is the limit.
    rates[0] = std::min(rates[0], std::max(room_to, 0.0) / tstep);
    rates[0] = std::max(rates[0], 0.0);
  } else if (_type == PERC_GAWSER_CONSTRAIN) {
    // Upward: no more than the receiver holds nor the source can take.
    const double room_from = pHRU->GetStateVarMax(iFrom[0], state_vars, Options) - S_from;
    // The rate is negative, so taking the larger value shrinks the flow. A rate of -5 with S_to =
    // 3, room_from = 2 and a step of 1 d becomes -3 and then -2.
    rates[0] = std::max(rates[0], -std::max(S_to, 0.0) / tstep);
    rates[0] = std::max(rates[0], -std::max(room_from, 0.0) / tstep);
  }
}
