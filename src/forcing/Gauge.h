// A meteorological gauge: its location and one time series per forcing kind.
// Until the forcing subsystem is built, the forcing update hands each HRU the
// weighted series values as they stand.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "foundation/Forcings.h"
#include "model/HydroUnit.h"

class CTimeSeries;
struct optStruct;

class CGauge {
 public:
  CGauge(const std::string &gauge_name, double latit, double longit, double elev);
  ~CGauge();
  CGauge(const CGauge &) = delete;
  CGauge &operator=(const CGauge &) = delete;

  std::string GetName() const { return _name; }
  location GetLocation() const { return _Loc; }
  double GetElevation() const { return _elevation; }

  // Takes the series over; a second series of one kind replaces the first.
  void AddTimeSeries(CTimeSeries *pTS, forcing_type ftype);
  const CTimeSeries *GetTimeSeries(forcing_type ftype) const;  // null when absent

  void Initialize(const optStruct &Options, int UTM_zone);
  // The gauge's values for model step n, laid into a forcing record.
  void AddForcingsForStep(int n, double weight, force_struct &F) const;

 private:
  std::string _name;
  location _Loc;
  double _elevation;  // masl
  std::map<forcing_type, std::unique_ptr<CTimeSeries>> _series;
};
