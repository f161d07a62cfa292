// A one-HRU watershed whose outflow and soil water change every day, for the
// observation and diagnostics tests, and small helpers around it.
#pragma once

#include <string>
#include <vector>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/JendoMain.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "output/Diagnostic.h"
#include "output/OutputTestModel.h"
#include "processes/Flush.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"


// Daily rain of a repeating, uneven pattern, from 1 January 2000, for 400 days.
inline CTimeSeries *UnevenRain() {
  const double pattern[] = {0.0, 12.0, 3.0, 25.0, 0.0, 7.0, 1.0};
  std::vector<double> rain;
  for (int d = 0; d < 400; d++) { rain.push_back(pattern[d % 7]); }
  return new CTimeSeries("PRECIP", "", "", 0.0, 2000, 1.0, rain, true);
}

// Sub-basin 1, the outlet, with HRU 1 of 10 km2: the rain soaks into one
// soil layer, 30 % of which runs off each day.
inline void RainyBasin(ModelBuilder &b) {
  b.SoilLayers(1).SubBasin(1, -1).HRU(1, 1, 10.0).State(SOIL, 0, 20.0).Gauge("G").Forcing(PRECIP, 0.0);
  b.Process([](CModel &) { return new output_test::RainIntoSoil(); })
      .Process([](CModel &m) {
        return new CmvLinearTest(m.GetStateVarIndex(SOIL, 0), m.GetStateVarIndex(SURFACE_WATER), 0.3);
      });
}

// A process that moves nothing while the ponded water is empty, for models
// that need one.
inline void EmptyFlush(ModelBuilder &b) {
  b.Process([](CModel &m) { return new CmvFlush(m.GetStateVarIndex(PONDED_WATER), m.GetStateVarIndex(SURFACE_WATER)); });
}

// After Build(): the uneven rain in place of the constant one.
inline void MakeRainUneven(CModel &m) { m.GetGauge(0)->AddTimeSeries(UnevenRain(), PRECIP); }

inline CDiagnostic *MakeDiagnostic() { return new CDiagnostic(DIAG_NASH_SUTCLIFFE); }


// A series of the gauge g in place of its constant one, starting with the run
// (1 January of start_year) at interval days.
inline void SetGaugeSeries(CModel &m, int g, forcing_type type, double interval, const std::vector<double> &values,
                           int start_year) {
  m.GetGauge(g)->AddTimeSeries(new CTimeSeries(ForcingToString(type), "", "", 0.0, start_year, interval, values, true),
                               type);
}

using output_test::CsvCells;
using output_test::FilesIn;

// Initialises the model, runs it as the driver does and closes its files.
inline time_struct InitializeRunAndClose(CModel &m) {
  m.Initialize(Options);
  return output_test::RunAndClose(m);
}


// A custom output of the model as the reader defines one: a state variable
// by its name, else a forcing; the model owns it.
inline CCustomOutput *Define(CModel &m, const std::string &variable, agg_stat stat, time_agg period,
                             spatial_agg space, const std::string &filename = "", int group = -1) {
  int layer = -1;
  const sv_type type = CStateVariable::StringToSVType(variable, layer, false);
  CCustomOutput *pCO = nullptr;
  if (type != UNRECOGNIZED_SVTYPE) {
    pCO = new CCustomOutput(VAR_STATE_VAR, type, m.GetStateVarIndex(type, layer), "", stat, period, space, filename,
                            group, &m, Options);
  } else {
    pCO = new CCustomOutput(VAR_FORCING_FUNCTION, UNRECOGNIZED_SVTYPE, -1, variable, stat, period, space, filename,
                            group, &m, Options);
  }
  m.AddCustomOutput(pCO);
  return pCO;
}
