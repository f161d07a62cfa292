/*
 * Delays water by spreading each step's inflow over up to 20 later steps. Other processes add to
 * the CONVOLUTION total, and each call to GetRatesOfChange takes the newest parcel as that total
 * minus the older sub-stores, releases part of every parcel by age, moves the rest one sub-store
 * on and resets the total to what remains. The instance counter links listing and building:
 * GetParticipatingStateVarList names the stores of the next number, and the constructor then takes
 * that number and looks them up. UnitHydrograph supplies the shares and depends only on its
 * arguments.
 */
#include "processes/Convolution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "processes/ProcessLists.h"
#include "properties/LandUseClass.h"

namespace {

constexpr KeywordRow<convolution_type> kConvolutionKeywords[] = {
    {"CONVOL_GR4J_1", CONVOL_GR4J_1},
    {"CONVOL_GR4J_2", CONVOL_GR4J_2},
};

// These offsets index iFrom, iTo and rates alike. The last sub-store has no successor, so there
// are only 19 shifts, which leaves slot 39 free for the total.
constexpr int RELEASE = 0;                     // first release connection
constexpr int SHIFT = MAX_CONVOL_STORES;       // first shift connection
constexpr int TOTAL = 2 * MAX_CONVOL_STORES - 1;  // the total's own connection
constexpr int NUM_CONNECTIONS = 2 * MAX_CONVOL_STORES;

constexpr double UH_EXPONENT = 2.5;

// The cap matters when the last step ends beyond X4: with X4 = 1.5 and a step of 1, t = 2 must
// give 1, not more.
double GR4J_SH1(double t, double X4) { return std::min(std::pow(t / X4, UH_EXPONENT), 1.0); }

}  // namespace

const KeywordTable<convolution_type> CmvConvolution::Keywords{kConvolutionKeywords};
int CmvConvolution::_nConv = -1;

// The curve is symmetric about t = X4, where both branches give 0.5. For example, s = 0.5 gives
// about 0.088 and s = 1.5 gives about 0.912.
double GR4J_SH2(const double &t, const double &X4) {
  const double s = t / X4;
  if (s < 1.0) { return 0.5 * std::pow(s, UH_EXPONENT); }
  if (s < 2.0) { return 1.0 - 0.5 * std::pow(2.0 - s, UH_EXPONENT); }
  return 1.0;
}

CmvConvolution::CmvConvolution(convolution_type type, int to_index) : CHydroProcessABC(CONVOLVE), _type(type) {
  DeclareUnconstrained();
  // The number is taken first because every store lookup below depends on it. The second
  // convolution has number 1 and so uses CONV_STOR 20 to 39 and CONVOLUTION 1.
  _nConv++;
  _n = _nConv;
  // Any index outside the model's stores is refused, not only -1: the
  // release connections write into it.
  ExitGracefullyIf(to_index < 0 || to_index >= pModel->GetNumStateVars(),
                   "CmvConvolution Constructor: invalid 'to' compartment specified", EXIT_BAD_INPUT);
  _iTarget = to_index;

  DynamicSpecifyConnections(NUM_CONNECTIONS);
  bool stores_exist = true;
  for (int i = 0; i < MAX_CONVOL_STORES; i++) {
    const int iStore = pModel->GetStateVarIndex(CONV_STOR, MAX_CONVOL_STORES * _n + i);
    stores_exist = stores_exist && iStore >= 0;
    iFrom[RELEASE + i] = iStore;
    iTo[RELEASE + i] = _iTarget;
  }
  for (int i = 0; i < MAX_CONVOL_STORES - 1; i++) {
    iFrom[SHIFT + i] = iFrom[RELEASE + i];
    iTo[SHIFT + i] = iFrom[RELEASE + i + 1];
  }
  const int iTotal = pModel->GetStateVarIndex(CONVOLUTION, _n);
  stores_exist = stores_exist && iTotal >= 0;
  iFrom[TOTAL] = iTotal;
  iTo[TOTAL] = iTotal;
  // Source and target are the same store, so this connection's rate is a net change of the total
  // and not a transfer.
  DeclareInPlace(TOTAL);
  ExitGracefullyIf(!stores_exist,
                   "CmvConvolution Constructor: the model lacks the CONVOLUTION and CONV_STOR stores of convolution " +
                       std::to_string(_n),
                   EXIT_BAD_INPUT);
}

void CmvConvolution::GetParticipatingStateVarList(convolution_type, sv_type *aSV, int *aLev, int &nSV) {
  // Call this before the matching constructor; afterwards the counter has moved on and the list
  // would name the stores of the following instance.
  const int next = _nConv + 1;
  StoreListWriter stores(aSV, aLev, nSV);
  for (int i = 0; i < MAX_CONVOL_STORES; i++) { stores.Add(CONV_STOR, MAX_CONVOL_STORES * next + i); }
  stores.Add(CONVOLUTION, next);
}

void CmvConvolution::GetParticipatingParamList(convolution_type type, std::string *aP, class_type *aPC, int &nP) {
  ParamListWriter params(aP, aPC, nP);
  switch (type) {
    case CONVOL_GR4J_1:
    case CONVOL_GR4J_2: params.Add("GR4J_X4", CLASS_LANDUSE); break;
    default:
      ExitGracefully("CmvConvolution::GetParticipatingParamList: undefined convolution algorithm", EXIT_BAD_INPUT);
      break;
  }
}

void CmvConvolution::GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const {
  GetParticipatingParamList(_type, aP, aPC, nP);
}

// The caller's array must hold MAX_CONVOL_STORES values. With CONVOL_GR4J_1, X4 = 2 and a step of
// 1, N is 2 and the ordinates are about 0.177 and 0.823. With CONVOL_GR4J_2, X4 = 12 and the same
// step, 24 ordinates would be needed and the run stops.
void CmvConvolution::UnitHydrograph(convolution_type type, double X4, double tstep, double *aUnitHydro, int &N) {
  double t_base = 0.0;  // d
  switch (type) {
    case CONVOL_GR4J_1: t_base = X4; break;
    case CONVOL_GR4J_2: t_base = 2.0 * X4; break;
    default:
      ExitGracefully("CmvConvolution::GetRatesOfChange: undefined convolution type", EXIT_BAD_INPUT);
      break;
  }
  // Compared before the conversion, so that no value (NaN included) makes an
  // out-of-range count.
  const double steps = std::ceil(t_base / tstep);
  if (!(steps <= MAX_CONVOL_STORES)) {
    ExitGracefully("CmvConvolution::GenerateUnitHydrograph: unit hydrograph duration for convolution too long",
                   EXIT_BAD_INPUT);
  }
  N = steps > 0.0 ? static_cast<int>(steps) : 0;
  if (N == 0) { N = 1; }
  if (t_base < 0.0) {
    ExitGracefully("CmvConvolution::GenerateUnitHydrograph: negative duration of unit hydrograph", EXIT_BAD_INPUT);
  }
  if (X4 == 0.0) {
    // No delay at all: the S-curves would be 0/0 at t = 0.
    aUnitHydro[0] = 1.0;
    return;
  }
  // Each ordinate is the difference of the S-curve at the ends of its step;
  // the curve is evaluated once per step end.
  double sum = 0.0;
  double before = 0.0;  // the S-curve at t = 0
  for (int j = 0; j < N; j++) {
    const double t = (j + 1) * tstep;
    const double after = (type == CONVOL_GR4J_1) ? GR4J_SH1(t, X4) : GR4J_SH2(t, X4);
    aUnitHydro[j] = after - before;
    before = after;
    sum += aUnitHydro[j];
  }
  if (sum == 0.0) {
    ExitGracefully("CmvConvolution::GenerateUnitHydrograph: bad unit hydrograph constructed", EXIT_RUNTIME_FAULT);
  }
  // The differences add up to the curve's value at the last step end, which is 1 apart from
  // rounding. Dividing by the sum removes that rounding, so the last parcel is released in full.
  for (int j = 0; j < N; j++) { aUnitHydro[j] /= sum; }
}

void CmvConvolution::GenerateUnitHydrograph(const CHydroUnit *pHRU, const optStruct &Options, double *aUnitHydro,
                                            int &N) const {
  UnitHydrograph(_type, pHRU->GetSurfaceProps()->GR4J_X4, Options.timestep, aUnitHydro, N);
}

void CmvConvolution::GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                      const time_struct &, double *rates) const {
  const double tstep = Options.timestep;
  // Built anew each call: X4 is the HRU's. Local arrays keep the operation re-entrant.
  std::array<double, MAX_CONVOL_STORES> aUnitHydro;
  std::array<double, MAX_CONVOL_STORES> S;
  int N = 0;
  GenerateUnitHydrograph(pHRU, Options, aUnitHydro.data(), N);

  const double total = state_vars[iFrom[TOTAL]];
  // Inflow reaches only the total, so whatever the older sub-stores do not account for must be
  // new. Sub-stores from N on are not read.
  double older = 0.0;
  for (int i = 1; i < N; i++) {
    S[i] = state_vars[iFrom[RELEASE + i]];
    older += S[i];
  }
  S[0] = total - older;  // what entered since the last step

  // Each parcel leaves in the shares of the unit hydrograph: of what is left
  // of it (the share c), the part u_i / c.
  double c = 1.0;
  // Dividing by c is needed because S[i] has already lost its earlier shares. With ordinates 0.2,
  // 0.5 and 0.3, a parcel of 10 mm releases 2, then 0.5 * 8 / 0.8 = 5, then the last 3. The
  // REAL_SMALL test avoids dividing by a share that is used up.
  for (int i = 0; i < N; i++) {
    const double released = (c < REAL_SMALL) ? 0.0 : aUnitHydro[i] * S[i] / c;
    rates[RELEASE + i] = released / tstep;
    S[i] -= released;
    c -= aUnitHydro[i];
  }
  // Going from old to new empties each sub-store before the younger one moves in. In the opposite
  // order, one parcel would run down the whole chain in a single step.
  for (int i = N - 2; i >= 0; i--) {
    rates[SHIFT + i] = S[i] / tstep;
    S[i + 1] += S[i];
    S[i] = 0.0;
  }
  // S[0] has been shifted on or, when N is 1, fully released, so the sum starts at 1. The next
  // call relies on this total matching the sub-stores when it derives the new inflow.
  double in_chain = 0.0;
  for (int i = 1; i < N; i++) { in_chain += S[i]; }
  rates[TOTAL] = (in_chain - total) / tstep;
}

void CmvConvolution::ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                                      double *) const {}
