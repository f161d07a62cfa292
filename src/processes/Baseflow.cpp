/*
 * Works out how fast one soil or groundwater store drains to surface water. The constructor fixes
 * both ends of the single connection, and Initialize then derives from the source's type and layer
 * whose properties and capacity to read. GetRatesOfChange gathers these for the HRU and hands them
 * to BaseflowRate, which needs neither model nor HRU, and ApplyConstraints trims the result to the
 * water held. Initialize has to run before rates are computed, because until then the layer and
 * the soil-or-aquifer choice are only defaults.
 */
#include "processes/Baseflow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/SoilClass.h"
#include "properties/TerrainClass.h"

namespace {

constexpr KeywordRow<baseflow_type> kBaseflowKeywords[] = {
    {"BASE_CONSTANT", BASE_CONSTANT},
    {"BASE_LINEAR", BASE_LINEAR},
    {"BASE_LINEAR_CONSTRAIN", BASE_LINEAR_CONSTRAIN},
    {"BASE_LINEAR_ANALYTIC", BASE_LINEAR_ANALYTIC},
    {"BASE_VIC", BASE_VIC},
    {"BASE_TOPMODEL", BASE_TOPMODEL},
    {"BASE_POWER_LAW", BASE_POWER_LAW},
    {"BASE_GR4J", BASE_GR4J},
    {"BASE_THRESH_POWER", BASE_THRESH_POWER},
};

}  // namespace

const KeywordTable<baseflow_type> CmvBaseflow::Keywords{kBaseflowKeywords};

double BaseflowRate(baseflow_type type, const soil_struct &P, double S_source, double K, double lambda,
                    double tstep) {
  const bool has_capacity = K > 0.0;
  // The clamp keeps s within 0 to 1 and gives the powers below a base that is not negative, since
  // a fractional exponent on a negative base yields NaN. With K = 200, a storage of 250 counts as
  // 200 (s = 1) and one of -5 counts as 0.
  const double S = has_capacity ? std::min(std::max(S_source, 0.0), K) : 0.0;  // mm
  const double s = has_capacity ? S / K : 0.0;
  const double n = P.BASEFLOW_N;
  switch (type) {
    case BASE_CONSTANT: return P.MAX_BASEFLOW_RATE;
    case BASE_LINEAR: return P.BASEFLOW_COEFF * S;
    // Past the threshold the whole of S drains, not just the part above it, so the rate jumps:
    // with K = 100, FIELD_CAPACITY 0.3 and BASEFLOW_COEFF 0.1, S = 30 gives 0 but S = 31 gives 3.1
    // mm/d.
    case BASE_LINEAR_CONSTRAIN: return (has_capacity && s > P.FIELD_CAPACITY) ? P.BASEFLOW_COEFF * S : 0.0;
    // This is the mean rate over the step of an exponentially emptying store, so a long step
    // cannot overdraw it while the coefficient is not negative. S = 100, coefficient 0.1 and a
    // step of 1 d give 9.52 mm/d, where BASE_LINEAR gives 10.
    case BASE_LINEAR_ANALYTIC: return S * (1.0 - std::exp(-P.BASEFLOW_COEFF * tstep)) / tstep;
    case BASE_VIC: return has_capacity ? P.MAX_BASEFLOW_RATE * std::pow(s, n) : 0.0;
    case BASE_TOPMODEL:
      // Both n and lambda must be positive: n divides, and a zero lambda raised to -n is infinite.
      return has_capacity ? P.MAX_BASEFLOW_RATE * (K / n) * std::pow(lambda, -n) * std::pow(s, n) : 0.0;
    case BASE_POWER_LAW: return P.BASEFLOW_COEFF * std::pow(S, n);
    case BASE_GR4J:
      if (!(P.GR4J_X3 > 0.0)) { return 0.0; }  // a routing store without capacity
      // With S = GR4J_X3 = 100 and a step of 1 d the bracket is 1 - 2^-0.25 = 0.159, so 15.9 mm/d
      // drain.
      return S * (1.0 - std::pow(1.0 + std::pow(S / P.GR4J_X3, 4.0), -0.25)) / tstep;
    case BASE_THRESH_POWER: {
      const double th = P.BASEFLOW_THRESH;
      // Since s is at most 1, a threshold of 1 fails the test and the division by zero is never
      // reached. With s = 0.6, th = 0.2, n = 2 and a maximum of 10, the rate is 10 (0.4/0.8)^2 =
      // 2.5 mm/d.
      return (has_capacity && s > th) ? P.MAX_BASEFLOW_RATE * std::pow((s - th) / (1.0 - th), n) : 0.0;
    }
    default:
      ExitGracefully("CmvBaseflow::GetRatesOfChange: undefined baseflow type", EXIT_BAD_INPUT);
      return 0.0;
  }
}

CmvBaseflow::CmvBaseflow(baseflow_type type, int from_index) : CHydroProcessABC(BASEFLOW), _type(type) {
  ExitGracefullyIf(from_index < 0 || from_index >= pModel->GetNumStateVars(),
                   "CmvBaseflow Constructor: invalid from compartment specified", EXIT_BAD_INPUT);
  DynamicSpecifyConnections(1);
  iFrom[0] = from_index;
  iTo[0] = pModel->GetStateVarIndex(SURFACE_WATER);
}

// Only the fixed destination is listed; the source index arrives through the constructor.
void CmvBaseflow::GetParticipatingStateVarList(baseflow_type, sv_type *aSV, int *aLev, int &nSV) {
  StoreListWriter(aSV, aLev, nSV).Add(SURFACE_WATER);
}

// A new baseflow type needs a case here as well as in BaseflowRate, because both switches report
// an unknown type as bad input.
void CmvBaseflow::GetParticipatingParamList(baseflow_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case BASE_CONSTANT: params.Add("MAX_BASEFLOW_RATE", CLASS_SOIL); break;
    case BASE_LINEAR:
    case BASE_LINEAR_CONSTRAIN:
    case BASE_LINEAR_ANALYTIC: params.Add("BASEFLOW_COEFF", CLASS_SOIL); break;
    case BASE_VIC: params.Add({"MAX_BASEFLOW_RATE", "BASEFLOW_N"}, CLASS_SOIL); break;
    case BASE_TOPMODEL:
      params.Add({"MAX_BASEFLOW_RATE", "BASEFLOW_N"}, CLASS_SOIL);
      params.Add("LAMBDA", CLASS_TERRAIN);
      break;
    case BASE_POWER_LAW: params.Add({"BASEFLOW_COEFF", "BASEFLOW_N"}, CLASS_SOIL); break;
    case BASE_GR4J: params.Add("GR4J_X3", CLASS_SOIL); break;
    case BASE_THRESH_POWER: params.Add({"MAX_BASEFLOW_RATE", "BASEFLOW_N", "BASEFLOW_THRESH"}, CLASS_SOIL); break;
    default:
      ExitGracefully("CmvBaseflow::GetParticipatingParamList: undefined baseflow algorithm", EXIT_BAD_INPUT);
      break;
  }
}

void CmvBaseflow::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

void CmvBaseflow::Initialize() {
  const sv_type from = pModel->GetStateVarType(iFrom[0]);
  ExitGracefullyIf(from != SOIL && from != GROUNDWATER,
                   "CmvBaseflow::Initialize:Baseflow must come from soil or groundwater unit", EXIT_BAD_INPUT);
  _fromGroundwater = (from == GROUNDWATER);
  // A negative layer number becomes 0, so the property and capacity lookups get a usable index.
  _layer = std::max(pModel->GetStateVarLayer(iFrom[0]), 0);
}

void CmvBaseflow::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                   const time_struct &, double *rates) const {
  const soil_struct *P = _fromGroundwater ? pHRU->GetAquiferProps(_layer) : pHRU->GetSoilProps(_layer);
  const double K = _fromGroundwater ? pHRU->GetAquiferCapacity(_layer) : pHRU->GetSoilCapacity(_layer);
  double lambda = 0.0;
  if (_type == BASE_TOPMODEL) {
    const terrain_struct *T = pHRU->GetTerrainProps();
    if (T == nullptr) {
      ExitGracefully("CmvBaseflow::GetRatesOfChange: BASE_TOPMODEL needs a terrain class for HRU " +
                         std::to_string(pHRU->GetID()),
                     EXIT_BAD_INPUT);
      // Leaves before T is dereferenced, should ExitGracefully return.
      return;
    }
    lambda = T->LAMBDA;
  }
  rates[0] = BaseflowRate(_type, *P, state_vars[iFrom[0]], K, lambda, Options.timestep);
}

void CmvBaseflow::ApplyConstraints(const double *state_vars, const CHydroUnit *, const optStruct &Options,
                                   const time_struct &, double *rates) const {
  // The cap comes before the floor so that an overdrawn store ends at zero: with -2 mm and a step
  // of 1 d the cap gives -2 and the next line makes it 0. With 5 mm held, a BASE_CONSTANT rate of
  // 8 mm/d is cut to 5.
  rates[0] = std::min(rates[0], state_vars[iFrom[0]] / Options.timestep);
  rates[0] = std::max(rates[0], 0.0);
}
