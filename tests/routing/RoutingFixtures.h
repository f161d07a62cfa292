// Channel profiles of known hydraulics, and one sub-basin stepped as the
// solver steps it, for the routing tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "input/ParseInput.h"
#include "model/HydroUnit.h"
#include "routing/ChannelXSect.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"
#include "support/FakeModel.h"

// The global Options with the main model file's start values, silent, a
// daily step; the routing methods as given.
inline void RoutingOptions(routing_method routing, catchment_route_method catchment = ROUTE_DUMP,
                           double tstep = 1.0) {
  SetOptionStartValues(::Options);
  ::Options.silent_mode = true;
  ::Options.noisy_mode = false;
  ::Options.timestep = tstep;
  ::Options.duration = 1000.0;
  ::Options.routing = routing;
  ::Options.catchment_routing = catchment;
}

// A rating table whose flow is c times its area (a celerity of c m/s at every
// flow) over a rectangle of width W: stage = area / W. The registry owns it.
inline CChannelXSect *LinearChannel(const std::string &tag, double c, double W, double slope) {
  const double A[3] = {0.0, 1.0e3, 1.0e6};
  const double Q[3] = {0.0, c * A[1], c * A[2]};
  const double stage[3] = {0.0, A[1] / W, A[2] / W};
  const double width[3] = {W, W, W};
  const double perim[3] = {W, W + 2.0 * stage[1], W + 2.0 * stage[2]};
  return new CChannelXSect(tag, 3, Q, stage, width, A, perim, slope);
}

// One sub-basin of nHRUs HRUs of 1 km2 on a model stand-in, routed step by
// step as the solver does: flow rules, inflow, lateral inflow, route, commit.
class LoneBasin {
 public:
  LoneBasin(const CChannelXSect *pChannel, double reach_length, double Qref, int nHRUs = 1)
      : _classes(1), _model(1) {
    _model.GetOptions() = ::Options;
    for (int k = 0; k < nHRUs; k++) { _HRUs.push_back(_classes.MakeHRU(_model, HRU_STANDARD, k + 1, k)); }
    basin = std::make_unique<CSubBasin>(1, "Lone", &_model, -1, pChannel, reach_length, Qref, true);
    for (const auto &pHRU : _HRUs) { basin->AddHRU(pHRU.get()); }
  }
  ~LoneBasin() {
    basin.reset();  // before the HRUs it borrows
    _HRUs.clear();
    CChannelXSect::DestroyAllChannelXSections();
  }

  CHydroUnit &HRU(int k = 0) { return *_HRUs[k]; }
  void Initialize(double Qin, double Qlat) {
    basin->CalculateBasinArea();
    basin->Initialize(Qin, Qlat, basin->GetBasinArea(), ::Options);
  }
  // One step with upstream inflow I and lateral inflow L (m3/s); the outflow.
  double Step(double I, double L) {
    time_struct tt;
    JulianConvert(_t, ::Options.julian_start_day, ::Options.julian_start_year, tt);
    basin->UpdateFlowRules(tt, ::Options);
    basin->SetInflow(I);
    basin->SetLateralInflow(L);
    double Qnew[MAX_RIVER_SEGS] = {};
    double stage = 0.0;
    basin->RouteWater(Qnew, stage, ::Options, tt);
    basin->UpdateOutflows(Qnew, stage, ::Options, false);
    _t += ::Options.timestep;
    return basin->GetOutflowRate();
  }
  double Storage() const { return basin->GetChannelStorage() + basin->GetRivuletStorage(); }  // m3

  std::unique_ptr<CSubBasin> basin;

 private:
  FakeHRUClasses _classes;
  FakeModel _model;
  std::vector<std::unique_ptr<CHydroUnit>> _HRUs;
  double _t = 0.0;  // d
};

// The warnings the errors file holds, without their "WARNING : " head.
inline std::vector<std::string> Warnings(const std::string &errors_file) {
  std::vector<std::string> found;
  std::ifstream in(errors_file);
  std::string line;
  const std::string head = "WARNING : ";
  while (std::getline(in, line)) {
    if (line.compare(0, head.size(), head) == 0) { found.push_back(line.substr(head.size())); }
  }
  return found;
}
