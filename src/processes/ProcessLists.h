// Writers of the lists a process class gives the readers: the stores a
// variant needs and the parameters it reads, filled into the caller's arrays
// in order, with the count.
#pragma once

#include <initializer_list>
#include <string>

#include "foundation/ErrorExit.h"
#include "foundation/StateVariables.h"
#include "properties/ParameterMarkers.h"

// Entries of the caller's parameter arrays.
constexpr int MAX_PROCESS_PARAMS = 100;

class ParamListWriter {
 public:
  ParamListWriter(std::string *aP, class_type *aPC, int &nP) : _aP(aP), _aPC(aPC), _nP(nP) { _nP = 0; }
  void Add(const char *name, class_type owner) {
    ExitGracefullyIf(_nP >= MAX_PROCESS_PARAMS, "ParamListWriter: more parameters than the list holds",
                     EXIT_RUNTIME_FAULT);
    _aP[_nP] = name;
    _aPC[_nP] = owner;
    _nP++;
  }
  void Add(std::initializer_list<const char *> names, class_type owner) {
    for (const char *name : names) { Add(name, owner); }
  }

 private:
  std::string *_aP;   // borrowed
  class_type *_aPC;   // borrowed
  int &_nP;
};

class StoreListWriter {
 public:
  StoreListWriter(sv_type *aSV, int *aLev, int &nSV) : _aSV(aSV), _aLev(aLev), _nSV(nSV) { _nSV = 0; }
  void Add(sv_type type, int layer = -1) {  // layer -1: a type without layers
    _aSV[_nSV] = type;
    _aLev[_nSV] = layer;
    _nSV++;
  }

 private:
  sv_type *_aSV;  // borrowed
  int *_aLev;     // borrowed
  int &_nSV;
};

// A share held within [0, 1]; NaN gives 0.
inline double Clamp01(double x) { return (x > 0.0) ? (x < 1.0 ? x : 1.0) : 0.0; }
