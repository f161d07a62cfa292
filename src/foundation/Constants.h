// Named constants shared by every subsystem: unit conversions, parameter
// markers, blank data and the fixed limits of the model.
#pragma once

// ---- unit conversions ------------------------------------------------------
constexpr double MM_PER_METER = 1000.0;
constexpr double METER_PER_MM = 0.001;
constexpr double M2_PER_KM2 = 1.0e6;
constexpr double SEC_PER_DAY = 86400.0;
constexpr double HR_PER_DAY = 24.0;
constexpr double MIN_PER_DAY = 1440.0;
constexpr double PI = 3.1415926535898;  // the decimal value the formulas use
constexpr double ALMOST_INF = 1e99;     // a capacity that means "no limit"
constexpr double REAL_SMALL = 1e-12;
// Constituent mass per area held by 1 mm of water at 1 mg/l: 1 g/m3 over
// 0.001 m is 0.001 g/m2, that is 1e-6 kg/m2.
constexpr double KG_PER_M2_PER_MGL_MM = 1.0e-6;
constexpr double MGL_PER_KG_PER_M3 = 1000.0;  // 1 kg/m3 is 1000 g/m3, 1000 mg/l

// ---- parameter markers -----------------------------------------------------
// Reserved values carried in parameter doubles in place of a value.
constexpr double PARAM_AUTO = -11111.1;             // compute automatically
constexpr double PARAM_UNSPECIFIED = -33333.3;      // required, given nowhere yet
constexpr double PARAM_FROM_TEMPLATE = -55555.5;    // take the [DEFAULT] class value
constexpr double PARAM_NOT_NEEDED = -66666.6;       // nothing needs it; no auto value
constexpr double PARAM_NOT_NEEDED_AUTO = -77777.7;  // nothing needs it; has an auto value

// A marker is exactly its constant, so these compare exactly.
inline bool IsParamAuto(double v) { return v == PARAM_AUTO; }
inline bool IsParamUnspecified(double v) { return v == PARAM_UNSPECIFIED; }
inline bool IsParamFromTemplate(double v) { return v == PARAM_FROM_TEMPLATE; }
inline bool IsParamNotNeeded(double v) { return v == PARAM_NOT_NEEDED || v == PARAM_NOT_NEEDED_AUTO; }
inline bool IsParamMarker(double v) {
  return IsParamAuto(v) || IsParamUnspecified(v) || IsParamFromTemplate(v) || IsParamNotNeeded(v);
}

// Missing value of a time series.
constexpr double BLANK_DATA = -1.2345;
inline bool IsBlankData(double v) { return v == BLANK_DATA; }

// ---- limits ----------------------------------------------------------------
constexpr int MAX_STATE_VARS = 200;      // state variables in one model
constexpr int MAX_SV_LAYERS = 100;       // layers 0-99 of the state-variable table
constexpr int MAX_SOILLAYERS = 50;
constexpr int MAX_AQUIFER_LAYERS = 10;
constexpr int MAX_GAUGES = 250;
constexpr int MAX_CONNECTIONS = 200;     // connections of one process
constexpr int MAX_RIVER_SEGS = 50;
constexpr int MAX_AGG_FLAGS = 200;       // aggregation flags of one HRU group
constexpr int MAX_TIME_STEPS = 100000000;  // steps of one run (a minute's step for 190 years)
constexpr int MAXINPUTITEMS = 500;       // words on one input line
constexpr int MAXCHARINLINE = 5999;      // characters on one input line
