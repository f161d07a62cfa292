/*
 * Builds up a sub-basin and answers for its flows, volumes and averages between routing steps.
 * Set-up attaches HRUs, a reservoir and series, after which CalculateBasinArea stores the area
 * that the averages divide by. The initial-condition setters then load flows and histories of the
 * kind WriteToSolutionFile writes out. Flow queries share one rule: with a reservoir, the last
 * reach segment is its inflow and the reservoir gives the outflow; without one, that segment is
 * the outlet itself.
 */
#include "routing/SubBasin.h"

#include <ostream>

#include "forcing/TimeSeries.h"
#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/TextConversions.h"
#include "model/HydroUnit.h"
#include "model/ModelABC.h"
#include "routing/ChannelXSect.h"
#include "routing/Reservoir.h"

// Any negative downstream ID is stored as -1, so -7 also means an outlet. Parameters not passed in
// start as PARAM_AUTO, marking them as not yet given. The reach starts with one segment, so
// _aQout.back() is valid from the start and GetNumSegments() returns 1.
CSubBasin::CSubBasin(long Identifier, const std::string &Name, const CModelABC *pMod, long down_ID,
                     const CChannelXSect *pChan, double reach_len, double Qreference, bool gaged)
    : _ID(Identifier),
      _name(Name),
      _pModel(pMod),
      _downstream_ID(down_ID < 0 ? -1 : down_ID),
      _gauged(gaged),
      _t_conc(PARAM_AUTO),
      _t_peak(PARAM_AUTO),
      _t_lag(PARAM_AUTO),
      _reservoir_constant(PARAM_AUTO),
      _pChannel(pChan),
      _reach_length(reach_len),
      _Q_ref(Qreference),
      _c_ref(PARAM_AUTO),
      _w_ref(PARAM_AUTO),
      _aQout(1, PARAM_AUTO),
      _QoutLast(PARAM_AUTO),
      _QlatLast(PARAM_AUTO) {
  ExitGracefullyIf(pMod == nullptr, "CSubBasin:Constructor: NULL model", EXIT_BAD_INPUT);
  // Written as !(Q > 0) so that NaN is refused along with zero and negative flows.
  ExitGracefullyIf(!IsParamAuto(Qreference) && !(Qreference > 0.0),
                   "CSubBasin::Constructor: Reference flow must be non-zero and positive (or _AUTO)", EXIT_BAD_INPUT);
}

// Defined here because the header only forward-declares CReservoir and CTimeSeries, and unique_ptr
// needs the complete types to delete them.
CSubBasin::~CSubBasin() = default;

// ---- set-up -------------------------------------------------------------------

void CSubBasin::AddHRU(const CHydroUnit *pHRU) {
  ExitGracefullyIf(pHRU == nullptr, "CSubBasin::AddHRU: adding NULL HRU", EXIT_BAD_INPUT);
  _aHRUs.push_back(pHRU);
}

void CSubBasin::AddReservoir(CReservoir *pRes) {
  // Ownership is taken before the check, so the pointer has an owner whichever way the check goes.
  std::unique_ptr<CReservoir> owned(pRes);
  ExitGracefullyIf(_pReservoir != nullptr,
                   "CSubBasin::AddReservoir: only one inflow reservoir may be specified per basin", EXIT_BAD_INPUT);
  _pReservoir = std::move(owned);
}

void CSubBasin::AddInflowHydrograph(CTimeSeries *pInflow) {
  std::unique_ptr<CTimeSeries> owned(pInflow);
  ExitGracefullyIf(_pInflowHydro != nullptr,
                   "CSubBasin::AddInflowHydrograph: only one inflow hydrograph may be specified per basin",
                   EXIT_BAD_INPUT);
  _pInflowHydro = std::move(owned);
  // The new series has not been aligned with the model period yet, so PrepareInflowHydrograph
  // still has work to do.
  _inflowHydroPrepared = false;
}

// The reservoir must be attached first. Without one the series is deleted, since the caller has
// already handed it over, and the run goes on with a warning.
void CSubBasin::AddReservoirExtract(CTimeSeries *pOutflow) {
  if (_pReservoir == nullptr) {
    delete pOutflow;
    WriteWarning("Reservoir extraction history specified for basin without reservoir", false);
    return;
  }
  _pReservoir->AddExtractionTimeSeries(pOutflow);
}

bool CSubBasin::SetBasinProperties(const std::string &label, double value) {
  const std::string key = StringToUppercase(label);
  if (key == "TIME_CONC") {
    _t_conc = value;
  } else if (key == "TIME_TO_PEAK") {
    _t_peak = value;
  } else if (key == "TIME_LAG") {
    _t_lag = value;
  } else if (key == "RES_CONSTANT") {
    _reservoir_constant = value;
  } else if (key == "NUM_RESERVOIRS") {
    // The cast drops the fraction: 2.9 gives 2 reservoirs.
    _num_reservoirs = static_cast<int>(value);
  } else if (key == "Q_REFERENCE") {
    _Q_ref = value;
  } else {
    return false;
  }
  return true;
}

double CSubBasin::CalculateBasinArea() {
  // Summing restarts from zero, so a repeated call, for instance after another AddHRU, does not
  // count areas twice.
  _basin_area = 0.0;
  for (const CHydroUnit *pHRU : _aHRUs) {
    ExitGracefullyIf(!(pHRU->GetArea() > 0.0),
                     "CSubBasin::CalculateBasinArea: one or more HRUs has a negative or zero area", EXIT_BAD_INPUT);
    _basin_area += pHRU->GetArea();
  }
  ExitGracefullyIf(_aHRUs.empty(), "CSubBasin::CalculateBasinArea: one or more subbasins has zero constituent HRUs",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(!(_basin_area > 0.0), "CSubBasin::CalculateBasinArea: negative or zero subbasin area!",
                   EXIT_BAD_INPUT);
  return _basin_area;
}

// ---- initial conditions ---------------------------------------------------------

void CSubBasin::SetQoutArray(int N, const double *aQo, double QoLast) {
  // The segment count must be settled before this call. With 1 segment and N = 3, only a warning
  // is given and both the outflows and _QoutLast keep their values.
  if (N != GetNumSegments()) {
    WriteWarning("Number of reach segments in state file and input file are inconsistent. Unable to read in-reach "
                 "flow initial conditions",
                 false);
    return;
  }
  _aQout.assign(aQo, aQo + N);
  _QoutLast = QoLast;
}

void CSubBasin::SetQlatHist(int N, const double *aQl, double QlLast) {
  ExitGracefullyIf(!_aQlatHist.empty(),
                   "CSubBasin::SetQlatHist: should not overwrite existing history array. Improper use.",
                   EXIT_RUNTIME_FAULT);
  // Must come before the assign, where a negative N would form an invalid pointer range.
  ExitGracefullyIf(N < 0, "CSubBasin::SetQlatHist: negative history length for basin " + std::to_string(_ID),
                   EXIT_BAD_INPUT);
  _aQlatHist.assign(aQl, aQl + N);
  _QlatLast = QlLast;
}

void CSubBasin::SetQinHist(int N, const double *aQi) {
  ExitGracefullyIf(!_aQinHist.empty(),
                   "CSubBasin::SetQinHist: should not overwrite existing history array. Improper use.",
                   EXIT_RUNTIME_FAULT);
  ExitGracefullyIf(N < 0, "CSubBasin::SetQinHist: negative history length for basin " + std::to_string(_ID),
                   EXIT_BAD_INPUT);
  _aQinHist.assign(aQi, aQi + N);
}

void CSubBasin::SetReservoirFlow(double Q) {
  if (_pReservoir == nullptr) {
    WriteWarning("CSubBasin::SetReservoirFlow: trying to set flow for non-existent reservoir.", false);
    return;
  }
  _pReservoir->SetInitialFlow(Q);
}

// Needs the reservoir to be attached already; otherwise the stage is dropped with a warning.
void CSubBasin::SetReservoirStage(double h) {
  if (_pReservoir == nullptr) {
    WriteWarning("CSubBasin::SetReservoirStage: trying to set flow for non-existent reservoir.", false);
    return;
  }
  _pReservoir->UpdateStage(h);
}

// ---- flows and volumes ------------------------------------------------------------

double CSubBasin::GetOutflowRate() const {
  return _pReservoir != nullptr ? _pReservoir->GetOutflowRate() : _aQout.back();
}

double CSubBasin::GetReservoirInflow() const { return _pReservoir != nullptr ? _aQout.back() : 0.0; }

double CSubBasin::GetChannelStorage() const {
  return _channel_storage + (_pReservoir != nullptr ? _pReservoir->GetStorage() : 0.0);
}

double CSubBasin::GetSpecifiedInflow(double t) const {
  return _pInflowHydro != nullptr ? _pInflowHydro->GetValue(t) : 0.0;
}

// Trapezoidal rule over the step, with tstep in days: flows of 4 and 6 m3/s over 0.5 d give 5 *
// 86400 * 0.5 = 216000 m3.
double CSubBasin::ReachOutflowVolume(double tstep) const {
  return 0.5 * (_aQout.back() + _QoutLast) * SEC_PER_DAY * tstep;
}

double CSubBasin::GetIntegratedOutflow(double tstep) const {
  return _pReservoir != nullptr ? _pReservoir->GetIntegratedOutflow(tstep) : ReachOutflowVolume(tstep);
}

double CSubBasin::GetIntegratedReservoirInflow(double tstep) const {
  return _pReservoir != nullptr ? ReachOutflowVolume(tstep) : 0.0;
}

double CSubBasin::GetIntegratedSpecInflow(double t, double tstep) const {
  if (_pInflowHydro == nullptr) { return 0.0; }
  // Only the two ends of the step are sampled, so a peak between them does not count.
  return 0.5 * (GetSpecifiedInflow(t) + GetSpecifiedInflow(t + tstep)) * SEC_PER_DAY * tstep;
}

double CSubBasin::GetReservoirLosses() const {
  return _pReservoir != nullptr ? _pReservoir->GetStepLosses() : 0.0;
}

// ---- averages ---------------------------------------------------------------------

double CSubBasin::GetAvgStateVar(int i) const {
  ExitGracefullyIf(i < 0 || i >= _pModel->GetNumStateVars(), "CSubBasin:GetAverageStateVar::improper index",
                   EXIT_BAD_INPUT);
  double sum = 0.0;
  for (const CHydroUnit *pHRU : _aHRUs) { sum += pHRU->GetStateVarValue(i) * pHRU->GetArea(); }
  // Divides by the stored area, so CalculateBasinArea must have run since the last AddHRU. HRUs of
  // 2 and 3 km2 holding 10 and 20 average (20 + 60) / 5 = 16.
  return sum / _basin_area;
}

double CSubBasin::GetAvgForcing(const std::string &forcing_string) const {
  double sum = 0.0;
  for (const CHydroUnit *pHRU : _aHRUs) { sum += pHRU->GetForcing(forcing_string) * pHRU->GetArea(); }
  return sum / _basin_area;
}

// ---- model state ------------------------------------------------------------------

void CSubBasin::WriteToSolutionFile(std::ostream &OUT) const {
  OUT << _name << "\n";
  // The reach's storage alone, not GetChannelStorage(), which would add the reservoir's water.
  OUT << "    :ChannelStorage, " << _channel_storage << "\n";
  OUT << "    :RivuletStorage, " << _rivulet_storage << "\n";
  // The count leaves out the closing value: segments 1.5 and 1.2 with a last outflow of 1.1 give
  // "2,1.5,1.2,1.1". This matches the arguments of SetQoutArray.
  OUT << "    :Qout," << _aQout.size() << ",";
  for (double Q : _aQout) { OUT << Q << ","; }
  OUT << _QoutLast << "\n";
  OUT << "    :Qlat," << _aQlatHist.size() << ",";
  for (double Q : _aQlatHist) { OUT << Q << ","; }
  OUT << _QlatLast << "\n";
  // Unlike the two lines above, no previous value follows the history, just as SetQinHist takes
  // none.
  OUT << "    :Qin ," << _aQinHist.size() << ",";
  for (double Q : _aQinHist) { OUT << Q << ","; }
  OUT << "\n";
  if (_pReservoir != nullptr) { _pReservoir->WriteToSolutionFile(OUT); }
}
