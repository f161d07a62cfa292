// The model as processes, HRUs, sub-basins and the vegetation class see it.
#pragma once

#include "foundation/StateVariables.h"

class CHydroUnit;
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
  // The HRUs in model order, for the checks a process makes once at
  // initialisation of the class records each HRU really uses.
  virtual int GetNumHRUs() const = 0;
  virtual CHydroUnit *GetHydroUnit(int k) const = 0;
};
