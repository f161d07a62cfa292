// A process of exactly known rates for solver tests and benchmarks, and the
// solver run step by step. Headers only, so that the benchmarks can use them
// without the test framework.
#pragma once

#include <string>

#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/HydroProcessABC.h"
#include "model/Model.h"

// Linear reservoir: every connection moves k x (its source) per day; n
// parallel connections of k/n each drain like one of k. No constraints.
// From a store to itself, each connection changes that store alone.
class CmvLinearTest : public CHydroProcessABC {
 public:
  CmvLinearTest(int from, int to, double k, process_type type = BASEFLOW)
      : CHydroProcessABC(type, from, to), _k(k) {
    DeclareUnconstrained();
    if (from == to) { DeclareInPlace(0); }
  }
  CmvLinearTest(int from, int to, double k, int n) : CHydroProcessABC(BASEFLOW), _k(k / n) {
    DeclareUnconstrained();
    DynamicSpecifyConnections(n);
    for (int q = 0; q < n; q++) {
      iFrom[q] = from;
      iTo[q] = to;
      if (from == to) { DeclareInPlace(q); }
    }
  }
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *S, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *rates) const override {
    for (int q = 0; q < nConnections; q++) {
      rates[q] = _k * S[iFrom[q]];
    }
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}

 private:
  double _k;  // 1/d per connection
};

// A constant rate (per day, either sign) between two stores, whatever they
// hold: a flux of exactly known size; from a store to itself, a change of it.
class CmvConstantTest : public CHydroProcessABC {
 public:
  CmvConstantTest(int from, int to, double rate, process_type type = BASEFLOW)
      : CHydroProcessABC(type, from, to), _rate(rate) {
    DeclareUnconstrained();
    if (from == to) { DeclareInPlace(0); }
  }
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *rates) const override {
    rates[0] = _rate;
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}

 private:
  double _rate;  // store unit per day
};

// Steps the model with the solver as the driver does, from model time 0 in
// steps of the global Options.
class ModelStepper {
 public:
  explicit ModelStepper(CModel *m) : _m(m) {}
  void Step() {
    JulianConvert(_t, Options.julian_start_day, Options.julian_start_year, _tt);
    MassEnergyBalance(_m, Options, _tt);
    _t += Options.timestep;
  }

 private:
  CModel *_m;  // borrowed
  time_struct _tt;
  double _t = 0.0;  // d
};

inline void RunSteps(CModel *m, int nSteps) {
  ModelStepper stepper(m);
  for (int n = 0; n < nSteps; n++) {
    stepper.Step();
  }
}
