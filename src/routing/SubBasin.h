// A sub-basin: a catchment of HRUs that drains into one river reach. Runoff
// of its HRUs (lateral inflow) reaches the reach through the catchment unit
// hydrograph; outflow of the sub-basins upstream (and a specified inflow
// hydrograph) enters at its upstream end; the reach routes both to the
// outlet, where an optional reservoir holds water back. Its outflow becomes
// inflow of the sub-basin downstream.
//
// Units: flows m3/s, volumes m3, lengths and stages m, areas km2, times d.
// Histories hold the newest value at index 0 and keep their length for the
// whole run: each step shifts them in place.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class CChannelXSect;
class CHydroUnit;
class CModelABC;
class CReservoir;
class CTimeSeries;
struct optStruct;
struct time_struct;

class CSubBasin {
 public:
  // reach_len (m) and Qreference (m3/s) may be PARAM_AUTO; the channel may be
  // null only for a model without channel routing.
  CSubBasin(long Identifier, const std::string &Name, const CModelABC *pMod, long down_ID,
            const CChannelXSect *pChan, double reach_len, double Qreference, bool gaged);
  ~CSubBasin();
  CSubBasin(const CSubBasin &) = delete;
  CSubBasin &operator=(const CSubBasin &) = delete;

  // ---- set-up (HRU-file and time-series readers) --------------------------
  void AddHRU(const CHydroUnit *pHRU);
  void AddReservoir(CReservoir *pRes);              // takes ownership
  void AddInflowHydrograph(CTimeSeries *pInflow);   // takes ownership
  void AddReservoirExtract(CTimeSeries *pOutflow);  // takes ownership
  // TIME_CONC, TIME_TO_PEAK, TIME_LAG, RES_CONSTANT, NUM_RESERVOIRS or
  // Q_REFERENCE, in any case; false for any other name.
  bool SetBasinProperties(const std::string &label, double value);
  double CalculateBasinArea();  // km2, the sum of its HRUs' areas; kept

  // ---- initial conditions (initial-conditions reader) ---------------------
  void SetChannelStorage(double V) { _channel_storage = V; }  // m3
  void SetRivuletStorage(double V) { _rivulet_storage = V; }  // m3
  void SetQoutArray(int N, const double *aQo, double QoLast);
  void SetQlatHist(int N, const double *aQl, double QlLast);
  void SetQinHist(int N, const double *aQi);
  void SetReservoirFlow(double Q);   // m3/s
  void SetReservoirStage(double h);  // m

  // ---- initialisation (once, before the first step) -----------------------
  // Aligns the inflow hydrograph with the model period (once).
  void PrepareInflowHydrograph(const optStruct &Options);
  void Initialize(double Qin_avg, double Qlat_avg, double total_drain_area, const optStruct &Options);
  void ResetReferenceFlow(double Qreference);
  void GenerateCatchmentHydrograph(double Qlat_avg, const optStruct &Options);
  void GenerateRoutingHydrograph(double Qin_avg, const optStruct &Options);
  // The inflow at the start of the first step (m3/s): what the sub-basins
  // upstream release then, which the newest history entry holds.
  void SetStartingInflow(double Qin);

  // ---- per step, in the solver's order -------------------------------------
  void UpdateFlowRules(const time_struct &tt, const optStruct &Options);
  void SetInflow(double Qin);         // pushes the upstream inflow of the step
  void SetLateralInflow(double Qlat);  // pushes the lateral inflow of the step
  // New segment outflows (aQout_new holds at least GetNumSegments() values)
  // and reservoir stage; the sub-basin is not changed.
  void RouteWater(double *aQout_new, double &res_ht, const optStruct &Options, const time_struct &tt) const;
  // Commits them; while initialising only outflows and stage are set.
  void UpdateOutflows(const double *aQo, double res_ht, const optStruct &Options, bool initialize);
  double GetMuskingumK(double dx) const;  // d
  double GetMuskingumX(double dx) const;

  // ---- look-ups --------------------------------------------------------------
  long GetID() const { return _ID; }
  std::string GetName() const { return _name; }
  long GetDownstreamID() const { return _downstream_ID; }  // -1 at an outlet
  bool IsGauged() const { return _gauged; }
  int GetNumHRUs() const { return static_cast<int>(_aHRUs.size()); }
  const CHydroUnit *GetHRU(int k) const { return _aHRUs[k]; }
  double GetBasinArea() const { return _basin_area; }        // km2
  double GetDrainageArea() const { return _drainage_area; }  // km2 draining through the outlet
  const CChannelXSect *GetChannel() const { return _pChannel; }
  const CReservoir *GetReservoir() const { return _pReservoir.get(); }
  double GetReachLength() const { return _reach_length; }        // m
  double GetReferenceFlow() const { return _Q_ref; }             // m3/s
  double GetReferenceCelerity() const { return _c_ref; }         // m/s
  double GetReferenceTopWidth() const { return _w_ref; }         // m
  double GetTimeConcentration() const { return _t_conc; }        // d
  double GetTimeToPeak() const { return _t_peak; }               // d
  double GetTimeLag() const { return _t_lag; }                   // d
  double GetReservoirConstant() const { return _reservoir_constant; }  // 1/d
  int GetNumReservoirs() const { return _num_reservoirs; }
  int GetNumSegments() const { return static_cast<int>(_aQout.size()); }
  const double *GetUnitHydrograph() const { return _aUnitHydro.data(); }
  const double *GetRoutingHydrograph() const { return _aRouteHydro.data(); }
  const double *GetLateralHistory() const { return _aQlatHist.data(); }
  const double *GetInflowHistory() const { return _aQinHist.data(); }
  int GetLatHistorySize() const { return static_cast<int>(_aQlatHist.size()); }
  int GetInflowHistorySize() const { return static_cast<int>(_aQinHist.size()); }
  double GetLastLateral() const { return _QlatLast; }  // m3/s leaving the unit hydrograph in the last step

  double GetOutflowRate() const;         // m3/s at the outlet: the reservoir's, else the reach's
  double GetReservoirInflow() const;     // m3/s, 0 without a reservoir
  double GetChannelStorage() const;      // m3 in the reach and its reservoir
  double GetReachStorage() const { return _channel_storage; }  // m3 in the reach alone
  double GetRivuletStorage() const { return _rivulet_storage; }  // m3
  double GetSpecifiedInflow(double t) const;  // m3/s at model time t, 0 without a hydrograph
  double GetIntegratedOutflow(double tstep) const;           // m3 over the last step
  double GetIntegratedReservoirInflow(double tstep) const;   // m3 over the last step
  double GetIntegratedSpecInflow(double t, double tstep) const;  // m3 over the step from t
  double GetReservoirLosses() const;  // m3 that evaporation and extraction took in the last step

  // Area-weighted averages over the sub-basin's HRUs.
  double GetAvgStateVar(int i) const;
  double GetAvgForcing(const std::string &forcing_string) const;

  // Its lines of the model-state file, after the ":BasinIndex ID," its caller wrote.
  void WriteToSolutionFile(std::ostream &OUT) const;

 private:
  long _ID;
  std::string _name;
  const CModelABC *_pModel;  // borrowed
  double _basin_area = 0.0;     // km2
  double _drainage_area = 0.0;  // km2
  long _downstream_ID;          // -1 at an outlet
  bool _gauged;

  double _t_conc;              // d
  double _t_peak;              // d
  double _t_lag;               // d
  double _reservoir_constant;  // 1/d
  int _num_reservoirs = 1;

  const CChannelXSect *_pChannel;  // borrowed from the profile registry; may be null
  double _reach_length;            // m
  double _Q_ref;                   // m3/s
  double _c_ref;                   // m/s, celerity at the reference flow
  double _w_ref;                   // m, top width at the reference flow

  std::unique_ptr<CReservoir> _pReservoir;       // owned; may be null
  std::unique_ptr<CTimeSeries> _pInflowHydro;    // owned; may be null
  bool _inflowHydroPrepared = false;

  std::vector<double> _aQout;       // m3/s per reach segment at the end of the last step
  std::vector<double> _aQlatHist;   // m3/s, newest first
  std::vector<double> _aQinHist;    // m3/s, newest first
  std::vector<double> _aUnitHydro;  // weights of _aQlatHist
  std::vector<double> _aRouteHydro; // weights of _aQinHist
  double _channel_storage = 0.0;    // m3
  double _rivulet_storage = 0.0;    // m3
  double _QoutLast;                 // m3/s, reach outflow at the start of the last step
  double _QlatLast;                 // m3/s

  std::vector<const CHydroUnit *> _aHRUs;  // borrowed: the model owns the HRUs

  double LateralOutflow() const;      // m3/s leaving the unit hydrograph this step
  double ReachOutflowVolume(double tstep) const;  // m3 out of the reach over the last step
  void CheckRoutingParameters(const optStruct &Options) const;
};
