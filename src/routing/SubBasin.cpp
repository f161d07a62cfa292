#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "routing/SubBasin.h"

CSubBasin::CSubBasin(long Identifier, const std::string &Name, const CModelABC *pMod, long down_ID)
    : _ID(Identifier),
      _name(Name),
      _pModel(pMod),
      _downstream_ID(down_ID < 0 ? -1 : down_ID),
      _aQout(1, 0.0) {
  ExitGracefullyIf(pMod == nullptr, "CSubBasin:Constructor: NULL model", EXIT_BAD_INPUT);
}

void CSubBasin::AddHRU(const CHydroUnit *pHRU) {
  ExitGracefullyIf(pHRU == nullptr, "CSubBasin::AddHRU: adding NULL HRU", EXIT_BAD_INPUT);
  _aHRUs.push_back(pHRU);
}

double CSubBasin::CalculateBasinArea() {
  _basin_area = 0.0;
  for (const CHydroUnit *pHRU : _aHRUs) {
    ExitGracefullyIf(!(pHRU->GetArea() > 0.0),
                     "CSubBasin::CalculateBasinArea: one or more HRUs has a negative or zero area",
                     EXIT_BAD_INPUT);
    _basin_area += pHRU->GetArea();
  }
  ExitGracefullyIf(_aHRUs.empty(),
                   "CSubBasin::CalculateBasinArea: one or more subbasins has zero constituent HRUs",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(!(_basin_area > 0.0), "CSubBasin::CalculateBasinArea: negative or zero subbasin area!",
                   EXIT_BAD_INPUT);
  return _basin_area;
}

// A sub-basin without a reservoir has no flow rules.
void CSubBasin::UpdateFlowRules(const time_struct &, const optStruct &) {}

// No inflow hydrograph can be attached yet.
double CSubBasin::GetSpecifiedInflow(double) const { return 0.0; }

double CSubBasin::GetIntegratedSpecInflow(double t, double tstep) const {
  return 0.5 * (GetSpecifiedInflow(t) + GetSpecifiedInflow(t + tstep)) * SEC_PER_DAY * tstep;
}

void CSubBasin::SetInflow(double Qin) { _Qin = Qin; }

void CSubBasin::SetLateralInflow(double Qlat) { _Qlat = Qlat; }

void CSubBasin::RouteWater(double *aQout_new, double &res_ht, const optStruct &, const time_struct &) const {
  aQout_new[0] = _Qin + _Qlat;
  res_ht = 0.0;
}

void CSubBasin::UpdateOutflows(const double *aQo, double, const optStruct &, bool initialize) {
  _QoutLast = initialize ? aQo[0] : _aQout.back();
  _aQout[0] = aQo[0];
}

double CSubBasin::GetIntegratedOutflow(double tstep) const {
  return 0.5 * (_aQout.back() + _QoutLast) * SEC_PER_DAY * tstep;
}

// The outlet releases the trapezoid of the last two outflows, so half of the
// flow added here in the last step is still on its way: counting it keeps the
// watershed's water balance exact.
double CSubBasin::GetChannelStorage() const {
  const optStruct *pOptions = _pModel->GetOptStruct();
  const double tstep = pOptions == nullptr ? 0.0 : pOptions->timestep;
  return 0.5 * (_aQout.back() - _Qin) * SEC_PER_DAY * tstep;
}

void CSubBasin::SetInitialOutflow(double Q) {
  _aQout[0] = Q;
  _QoutLast = Q;
}
