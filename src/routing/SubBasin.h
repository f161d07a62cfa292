// A sub-basin: its HRUs, its place in the network and its outflow. Until
// channel routing is built, a sub-basin passes inflow plus lateral inflow
// straight to its outlet.
#pragma once

#include <string>
#include <vector>

class CHydroUnit;
class CModelABC;
struct optStruct;
struct time_struct;

class CSubBasin {
 public:
  CSubBasin(long Identifier, const std::string &Name, const CModelABC *pMod, long down_ID);

  long GetID() const { return _ID; }
  std::string GetName() const { return _name; }
  long GetDownstreamID() const { return _downstream_ID; }
  int GetNumHRUs() const { return static_cast<int>(_aHRUs.size()); }
  const CHydroUnit *GetHRU(int k) const { return _aHRUs[k]; }
  void AddHRU(const CHydroUnit *pHRU);

  double CalculateBasinArea();  // km2, the sum of its HRUs' areas; kept
  double GetBasinArea() const { return _basin_area; }
  double GetDrainageArea() const { return _drainage_area; }  // km2 draining through the outlet
  void SetDrainageArea(double area) { _drainage_area = area; }

  void UpdateFlowRules(const time_struct &tt, const optStruct &Options);
  double GetSpecifiedInflow(double t) const;                       // m3/s
  double GetIntegratedSpecInflow(double t, double tstep) const;     // m3 over the step
  void SetInflow(double Qin);                                       // m3/s
  void SetLateralInflow(double Qlat);                               // m3/s
  void RouteWater(double *aQout_new, double &res_ht, const optStruct &Options, const time_struct &tt) const;
  void UpdateOutflows(const double *aQo, double res_ht, const optStruct &Options, bool initialize);
  double GetOutflowRate() const { return _aQout.back(); }           // m3/s
  double GetInflowRate() const { return _Qin; }                     // m3/s
  double GetLateralInflowRate() const { return _Qlat; }             // m3/s
  double GetIntegratedOutflow(double tstep) const;                  // m3 over the last step
  int GetNumSegments() const { return static_cast<int>(_aQout.size()); }
  // m3: the pass-through reach's share of the trapezoid lag, the half step of
  // added flow that the outlet releases only in the next step.
  double GetChannelStorage() const;
  double GetRivuletStorage() const { return 0.0; }                  // m3
  void SetInitialOutflow(double Q);                                 // m3/s

 private:
  long _ID;
  std::string _name;
  const CModelABC *_pModel;  // borrowed
  long _downstream_ID;       // negative at an outlet
  std::vector<const CHydroUnit *> _aHRUs;  // borrowed: the model owns the HRUs
  double _basin_area = 0.0;     // km2
  double _drainage_area = 0.0;  // km2
  double _Qin = 0.0;            // m3/s, upstream inflow of the step
  double _Qlat = 0.0;           // m3/s, lateral inflow of the step
  std::vector<double> _aQout;   // m3/s per reach segment, at the end of the step
  double _QoutLast = 0.0;       // m3/s, outflow at the start of the step
};
