// The model as processes, HRUs, sub-basins and the vegetation class see it.
#pragma once

#include "foundation/StateVariables.h"

struct optStruct;

class CModelABC {
 public:
  virtual ~CModelABC() = default;

  virtual int GetNumStateVars() const = 0;
  virtual sv_type GetStateVarType(int i) const = 0;
  virtual int GetStateVarIndex(sv_type type) const = 0;             // layer 0; -1 when absent
  virtual int GetStateVarIndex(sv_type type, int layer) const = 0;  // layer -1 means 0
  virtual int GetStateVarLayer(int i) const = 0;
  // Net rate (per day) between two stores of HRU k in the last step.
  virtual double GetFlux(int k, int iFrom, int iTo, const optStruct &Options) const = 0;
  // Rate (per day) of one connection column of HRU k in the last step.
  virtual double GetFlux(int k, int js, const optStruct &Options) const = 0;
  virtual int GetNumSoilLayers() const = 0;
  virtual int GetNumAquiferLayers() const = 0;
  virtual double GetAvgStateVar(int i) const = 0;
  virtual bool StateVarExists(sv_type type) const = 0;
  virtual int GetLakeStorageIndex() const = 0;
  virtual const optStruct *GetOptStruct() const = 0;
};
