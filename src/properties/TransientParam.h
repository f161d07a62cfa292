// A time-varying parameter: one parameter of one soil, vegetation, land-use or
// terrain class, or one global parameter, that takes its value from a time
// series at every step. The model owns it and applies it before each step;
// HRUs point into the class records, so the whole class sees the new value.
#pragma once

#include <memory>
#include <string>

#include "properties/ParameterMarkers.h"

class CTimeSeries;
struct optStruct;

class CTransientParam {
 public:
  // Takes ownership of the series. The class name is kept only for a class
  // parameter; a global parameter has none.
  CTransientParam(CTimeSeries *pTS, const std::string &param_name, class_type ctype,
                  const std::string &class_name);
  ~CTransientParam();
  CTransientParam(const CTransientParam &) = delete;
  CTransientParam &operator=(const CTransientParam &) = delete;

  const CTimeSeries *GetTimeSeries() const { return _pTimeSeries.get(); }
  std::string GetParameterName() const { return _param_name; }
  std::string GetParameterClass() const { return _class_name; }
  class_type GetParameterClassType() const { return _param_type; }

  // Aligns and resamples the series onto the model's steps (stopping the run
  // when it does not cover the simulation), then checks once that the owning
  // class exists and knows the parameter, so that no step meets a bad name.
  void Initialize(const optStruct &Options);

 private:
  std::string _param_name;  // key as the owner's setter knows it
  class_type _param_type;
  std::string _class_name;  // tag or 1-based number of the owning class; empty for a global
  std::unique_ptr<CTimeSeries> _pTimeSeries;
};
