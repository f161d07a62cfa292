// Times the per-step forcing update apart from the solver on a model built in
// code: HRUs spread over a region, 10 gauges with daily series, inverse-
// distance weights; the default methods at daily steps, with 50 latitudes
// shared by the HRUs and with every HRU at its own, and a heavy set
// (clear-sky short-wave, Penman-Monteith, energy-balance melt, UBC sub-daily
// correction) at hourly steps. The reference is the plainest form of the
// update's core: a hand-written loop weighting the same gauge samples into
// every weighted field of every HRU's record.
//
// Before it times anything it checks that the update's records are the same,
// bit for bit, as those of the untuned update: every record of every HRU at
// every step, and then the text of the run's warnings, are folded into one
// digest per method set, over a model with varied geometry, land use and
// gauge series, and compared with the digest the untuned update gave on
// x86-64 with glibc (another maths library may round differently). The
// untuned update computed every field; the update now leaves out the fields
// that nothing of the run reads, so these records come from a model where a
// custom output reads each such field. The same model without those readers
// (the path that is timed) must then give the same records in every other
// field. "--dump DIR" writes the records of the first model, one file per
// set, to compare two builds field by field.
//
// Usage: jendo_bench_forcing [--dump DIR] [--only SET] [--smoke] [repetitions]
//   repetitions: default 5, 0 checks only; --only times the sets whose names
//   begin so, without the check (for a profiler); --smoke checks, then times
//   each set once on 50 HRUs and 10 steps, whose records it does not compare.
#include "BenchSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "forcing/Gauge.h"
#include "forcing/TimeSeries.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "input/ParseInput.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "output/CustomOutput.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/VegetationClass.h"
#include "routing/SubBasin.h"
#include "support/ClassProtocols.h"
#include "support/TestProcesses.h"

namespace {

constexpr int N_GAUGES = 10;
constexpr int N_FIELDS = 23;  // the weighted fields of a record
constexpr double TWO_PI = 6.2831853;

// ---- the model ---------------------------------------------------------------------

// A daily series with a yearly cycle, a weekly ripple and a gauge's own phase.
std::vector<double> DailyValues(int nDays, double mean, double amplitude, double phase) {
  std::vector<double> v(static_cast<size_t>(nDays));
  for (int i = 0; i < nDays; i++) {
    v[i] = mean + amplitude * std::sin(TWO_PI * i / 365.0 + phase) + 0.2 * amplitude * std::sin(TWO_PI * i / 7.3);
  }
  return v;
}

std::vector<double> Clamped(std::vector<double> v, double lo, double hi) {
  for (double &x : v) { x = std::min(std::max(x, lo), hi); }
  return v;
}

void SetGlobals() {
  CompleteGlobalParams();
  const std::pair<const char *, double> globals[] = {
      {"RAINSNOW_TEMP", 0.0},      {"RAINSNOW_DELTA", 2.0},   {"SNOW_TEMPERATURE", 0.0}, {"ADIABATIC_LAPSE", 6.4},
      {"WET_ADIABATIC_LAPSE", 4.0}, {"PRECIP_LAPSE", 0.5},    {"UBC_A0STAB", 0.01},      {"UBC_A0TLXM", 6.0},
      {"UBC_A0TLNM", 4.0},         {"UBC_A0TLXH", 7.0},       {"UBC_A0TLNH", 5.0},       {"UBC_P0TEDL", 5.0},
      {"UBC_P0TEDU", 6.0},         {"UBC_E0LLOW", 500.0},     {"UBC_E0LMID", 1500.0},    {"UBC_E0LHI", 2500.0},
      {"UBC_P0GRADL", 5.0},        {"UBC_P0GRADM", 3.0},      {"UBC_P0GRADU", 1.0},      {"UBC_MAX_RANGE_TEMP", 11.0},
      {"UBC_A0PPTP", 10.0},        {"UBC_CLOUD_PENET", 0.5},  {"UBC_LW_FOREST_FACT", 0.8}, {"UBC_EXPOSURE_FACT", 0.6},
      {"UBC_MIN_SNOW_ALBEDO", 0.3}};
  for (const auto &kv : globals) { CGlobalParams::SetGlobalProperty(kv.first, kv.second); }
}

// What varies between the HRUs and the gauges of a model.
struct ModelShape {
  int nHRUs;
  bool varied;  // HRUs over all latitudes, slopes, aspects and land uses; gauges with every series
  bool own_latitudes = false;  // else 50 latitudes shared by the HRUs
};

CLandUseClass *LandUse(int i) {
  const double forest[] = {0.0, 0.3, 0.65, 0.9};
  CLandUseClass *pLU = MakeLandUseClass("BENCH_LU_" + std::to_string(i));
  pLU->SetSurfaceProperty("FOREST_COVERAGE", forest[i]);
  pLU->SetSurfaceProperty("MELT_FACTOR", 3.0 + i);
  pLU->SetSurfaceProperty("MIN_MELT_FACTOR", 1.0 + 0.2 * i);
  pLU->SetSurfaceProperty("HBV_MELT_FOR_CORR", 0.8);
  pLU->SetSurfaceProperty("HBV_MELT_ASP_CORR", 0.1 * i);
  pLU->SetSurfaceProperty("WIND_EXPOSURE", 0.5 + 0.1 * i);
  pLU->SetSurfaceProperty("FOREST_PET_CORR", 0.9);
  pLU->SetSurfaceProperty("UBC_ICEPT_FACTOR", 0.5);
  return pLU;
}

CVegetationClass *Vegetation(int i) {
  CVegetationClass *pVeg = MakeVegClass("BENCH_VEG_" + std::to_string(i));
  pVeg->SetVegetationProperty("MAX_HEIGHT", 0.5 + 10.0 * i);
  pVeg->SetVegetationProperty("MAX_LAI", 2.0 + 2.0 * i);
  pVeg->SetVegetationProperty("MAX_LEAF_COND", 5.0);
  pVeg->SetVegetationProperty("SVF_EXTINCTION", 0.5);
  pVeg->SetVegetationProperty("ALBEDO", 0.15 + 0.05 * i);
  pVeg->SetVegetationProperty("RAIN_ICEPT_PCT", 0.1);
  pVeg->SetVegetationProperty("MAX_INTERCEPT_RATE", 2.0);
  return pVeg;
}

void AddHRUs(CModel *pM, const ModelShape &s, CSoilProfile *pProfile) {
  CLandUseClass *aLU[4];
  CVegetationClass *aVeg[2];
  for (int i = 0; i < 4; i++) { aLU[i] = LandUse(i); }
  for (int i = 0; i < 2; i++) { aVeg[i] = Vegetation(i); }
  // Latitudes from polar night to polar day; some HRUs share their geometry.
  const double lats[] = {-72.0, -40.0, 0.0, 23.5, 44.95, 44.95, 45.1, 50.0, 61.0, 66.6, 70.0, 78.0};
  const double slopes[] = {0.0, 0.0, 0.3, 0.6};
  const double aspects[] = {0.0, 3.0, 1.5, 4.7};
  for (int k = 0; k < s.nHRUs; k++) {
    double lat = s.own_latitudes ? 45.0 + 0.0001 * k : 45.0 + 0.01 * (k % 50);
    double lon = -80.5 + 0.01 * (k / 50), elev = 200.0 + k % 300;
    double slope = 0.05, aspect = 3.0;
    CLandUseClass *pLU = aLU[0];
    CVegetationClass *pVeg = aVeg[0];
    if (s.varied) {
      lat = lats[k % 12];
      lon = -80.6 + 0.004 * k;
      elev = 100.0 + 73.0 * k;  // across the UBCWM bands and 2000 m
      slope = slopes[(k / 12) % 4];
      aspect = aspects[(k / 3) % 4];
      pLU = aLU[k % 4];
      pVeg = aVeg[(k / 2) % 2];
    }
    CHydroUnit *pHRU = new CHydroUnit(pM, k + 1, k, 1.0, 0, elev, lat, lon, slope, aspect, HRU_STANDARD, pProfile,
                                      pVeg, nullptr, nullptr, pLU);
    pM->AddHRU(pHRU);
    pM->GetSubBasin(0)->AddHRU(pHRU);
    pHRU->SetStateVarValue(pM->GetStateVarIndex(SOIL, 0), 100.0 + 3.0 * k);
  }
}

// Monthly normals, the cloud ranges, corrections and the series beyond
// precipitation and daily temperatures; some gauges lack some, so that each
// of the gauges' completion rules is met.
void AddVariedSeries(CGauge *pG, int g, int nDays,
                     void (*add)(CGauge *, forcing_type, const std::vector<double> &, double)) {
  double ave[MONTHS_IN_YEAR], mn[MONTHS_IN_YEAR], mx[MONTHS_IN_YEAR], pet[MONTHS_IN_YEAR];
  for (int m = 0; m < MONTHS_IN_YEAR; m++) {
    ave[m] = 5.0 - 12.0 * std::cos(TWO_PI * (m + 0.5) / 12.0) + 0.3 * g;
    mn[m] = ave[m] - 5.0 - 0.1 * g;
    mx[m] = ave[m] + 6.0 + 0.1 * g;
    // Gauge 2's winter normals fall below zero, so that a PET method may warn.
    pet[m] = (g == 2 ? 0.5 : 2.0) - 1.8 * std::cos(TWO_PI * (m + 0.5) / 12.0);
  }
  pG->SetMonthlyAveTemps(ave);
  pG->SetMonthlyMinTemps(mn);
  pG->SetMonthlyMaxTemps(mx);
  pG->SetMonthlyPET(pet);
  pG->SetProperty("RAINFALL_CORR", 1.0 + 0.02 * g);
  pG->SetProperty("SNOWFALL_CORR", 1.1 - 0.01 * g);
  pG->SetProperty("CLOUD_MIN_RANGE", 4.0 + 0.3 * g);
  pG->SetProperty("CLOUD_MAX_RANGE", 14.0 + 0.5 * g);
  add(pG, REL_HUMIDITY, Clamped(DailyValues(nDays, 0.6, 0.3, 0.7 * g), 0.05, 1.0), 1.0);
  add(pG, WIND_VEL, Clamped(DailyValues(nDays, g == 0 ? 0.5 : 3.0, 2.0, 0.3 * g), 0.0, 20.0), 1.0);
  add(pG, AIR_PRES, DailyValues(nDays, 99.0 - 0.3 * g, 1.0, g), 1.0);
  add(pG, CLOUD_COVER, Clamped(DailyValues(nDays, 0.5, 0.5, 1.3 * g), 0.0, 1.0), 1.0);
  add(pG, SW_RADIA, Clamped(DailyValues(nDays, 12.0, 9.0, 0.2 * g), 0.5, 40.0), 1.0);
  add(pG, SW_RADIA_NET, Clamped(DailyValues(nDays, 9.0, 7.0, 0.2 * g), 0.0, 40.0), 1.0);
  add(pG, LW_RADIA, DailyValues(nDays, -4.0, 2.0, 0.5 * g), 1.0);
  add(pG, PET, Clamped(DailyValues(nDays, 2.0, 2.0, 0.1 * g), 0.0, 10.0), 1.0);
  add(pG, OW_PET, Clamped(DailyValues(nDays, 2.5, 2.0, 0.1 * g), 0.0, 10.0), 1.0);
  add(pG, POTENTIAL_MELT, Clamped(DailyValues(nDays, 3.0, 4.0, 0.4 * g), 0.0, 20.0), 1.0);
  if (g != 0) { add(pG, ET_RADIA, Clamped(DailyValues(nDays, 25.0, 15.0, 0.0), 1.0, 45.0), 1.0); }
}

void AddGauges(CModel *pM, const ModelShape &s, int nDays) {
  auto add = [](CGauge *pG, forcing_type type, const std::vector<double> &v, double interval) {
    pG->AddTimeSeries(new CTimeSeries(ForcingToString(type), "", "", Options.julian_start_day,
                                      Options.julian_start_year, interval, v, true),
                      type);
  };
  for (int g = 0; g < N_GAUGES; g++) {
    const double elev = s.varied ? 150.0 + 300.0 * g : 150.0 + 40.0 * g;
    CGauge *pG = new CGauge("G" + std::to_string(g), 44.9 + 0.06 * g, -80.6 + 0.05 * (g % 4), elev);
    pM->AddGauge(pG);
    const std::vector<double> precip = Clamped(DailyValues(nDays, 2.0, 3.0, g), 0.0, 100.0);
    if (!s.varied) {
      add(pG, PRECIP, precip, 1.0);
      add(pG, TEMP_DAILY_MIN, DailyValues(nDays, 2.0, 12.0, 0.1 * g), 1.0);
      add(pG, TEMP_DAILY_MAX, DailyValues(nDays, 12.0, 12.0, 0.1 * g), 1.0);
      continue;
    }
    AddVariedSeries(pG, g, nDays, add);
    std::vector<double> snow = DailyValues(nDays, 0.0, 2.0, 0.5 + g);
    for (int i = 0; i < nDays; i++) { snow[i] = std::min(std::max(snow[i], 0.0), precip[i]); }
    add(pG, SNOWFALL, snow, 1.0);
    if (g % 2 == 0) {  // the total given: rainfall derived from it
      add(pG, PRECIP, precip, 1.0);
    } else {  // rain given: the total derived
      std::vector<double> rain(precip);
      for (int i = 0; i < nDays; i++) { rain[i] -= snow[i]; }
      add(pG, RAINFALL, rain, 1.0);
    }
    if (g % 4 == 1) {  // hourly mean temperatures: the daily ones derived from them
      std::vector<double> T(static_cast<size_t>(nDays) * 24);
      for (size_t i = 0; i < T.size(); i++) {
        const double day = i / 24.0;
        T[i] = 4.0 + 14.0 * std::sin(TWO_PI * day / 365.0 + 0.1 * g) + 5.0 * std::sin(TWO_PI * (day - 0.375));
      }
      add(pG, TEMP_AVE, T, 1.0 / 24.0);
    } else if (g % 4 == 2) {  // daily means only
      add(pG, TEMP_DAILY_AVE, DailyValues(nDays, 6.0, 13.0, 0.1 * g), 1.0);
    } else {
      std::vector<double> tmin = DailyValues(nDays, 1.0, 12.0, 0.1 * g);
      std::vector<double> tmax = DailyValues(nDays, 11.0, 13.0, 0.1 * g);
      if (g == 3) {  // now and then a minimum above the maximum, which the update warns of
        for (int i = 5; i < nDays; i += 61) { std::swap(tmin[i], tmax[i]); }
      }
      add(pG, TEMP_DAILY_MIN, tmin, 1.0);
      add(pG, TEMP_DAILY_MAX, tmax, 1.0);
    }
  }
}

// The fields that the update computes only where something of the run reads
// them, and a reader of each.
double force_struct::*const kFieldsComputedWhereRead[] = {&force_struct::SW_radia_net};
const char *const kReadersOfThoseFields[] = {"SW_RADIA_NET"};  // custom outputs of these forcings

// every_field: custom outputs read the fields that are otherwise left out.
CModel *BuildModel(const ModelShape &s, int nDays, bool every_field) {
  CSoilClass *pSoil = MakeSoilClass("BENCH_SOIL", {}, {}, {{"SAND_CON", 0.4}, {"CLAY_CON", 0.2}, {"ORG_CON", 0.0}});
  SetGlobals();
  CSoilProfile *pProfile = new CSoilProfile("BENCH_PROFILE");
  pProfile->AddHorizon(0.5, pSoil);

  CModel *pM = new CModel(SOIL_MULTILAYER, 1, Options);
  pModel = pM;
  pM->AddProcess(new CmvLinearTest(pM->GetStateVarIndex(SOIL, 0), pM->GetStateVarIndex(SURFACE_WATER), 0.05));
  pM->AddSubBasin(new CSubBasin(1, "SB1", pM, -1, nullptr, PARAM_AUTO, PARAM_AUTO, true));
  AddHRUs(pM, s, pProfile);
  AddGauges(pM, s, nDays);
  if (every_field) {
    for (const char *forcing : kReadersOfThoseFields) {
      pM->AddCustomOutput(new CCustomOutput(VAR_FORCING_FUNCTION, UNRECOGNIZED_SVTYPE, -1, forcing, AVERAGE,
                                            DAILY, BY_HRU, "", -1, pM, Options));
    }
  }
  pM->Initialize(Options);
  return pM;
}

// ---- the methods ---------------------------------------------------------------------

struct MethodSet {
  const char *name;
  double tstep;  // d
  int nSteps;
  double start_day;  // Julian day of 2000 (a leap year)
  void (*methods)(optStruct &);
  std::uint64_t digest;  // of the untuned update's records
};

void DefaultMethods(optStruct &) {}

void HeavyMethods(optStruct &O) {
  O.SW_radiation = SW_RAD_DEFAULT;
  O.evaporation = PET_PENMAN_MONTEITH;
  O.potmelt = POTMELT_EB;
  O.subdaily = SUBDAILY_UBC;
}

void UBCMethods(optStruct &O) {
  O.interpolation = INTERP_INVERSE_DISTANCE;
  O.orocorr_temp = OROCORR_UBCWM;
  O.orocorr_precip = OROCORR_UBCWM;
  O.rainsnow = RAINSNOW_UBCWM;
  O.windvel = WINDVEL_UBCWM;
  O.cloudcov = CLOUDCOV_UBCWM;
  O.SW_radiation = SW_RAD_UBCWM;
  O.SW_cloudcorr = SW_CLOUD_CORR_UBCWM;
  O.SW_canopycorr = SW_CANOPY_CORR_UBCWM;
  O.LW_radiation = LW_RAD_UBCWM;
  O.airpress = AIRPRESS_UBC;
  O.potmelt = POTMELT_UBCWM;
  O.evaporation = PET_MONTHLY_FACTOR;
  O.ow_evaporation = PET_HARGREAVES;
  O.subdaily = SUBDAILY_UBC;
}

void UBCWithBugsMethods(optStruct &O) {
  UBCMethods(O);
  O.retain_UBCWM_bugs = true;
  O.subdaily = SUBDAILY_SIMPLE;
}

void HBVMethods(optStruct &O) {
  O.interpolation = INTERP_INVERSE_DISTANCE_ELEVATION;
  O.orocorr_temp = OROCORR_HBV;
  O.orocorr_precip = OROCORR_HBV;
  O.orocorr_PET = OROCORR_HBV;
  O.rainsnow = RAINSNOW_HBV;
  O.relhum = RELHUM_MINDEWPT;
  O.potmelt = POTMELT_HBV;
  O.evaporation = PET_HAMON;
  O.ow_evaporation = PET_PRIESTLEY_TAYLOR;
  O.SW_cloudcorr = SW_CLOUD_CORR_DINGMAN;
  O.SW_canopycorr = SW_CANOPY_CORR_STATIC;
  O.LW_radiation = LW_RAD_HSPF;
  O.cloudcov = CLOUDCOV_DATA;
}

void DataMethods(optStruct &O) {
  O.interpolation = INTERP_NEAREST_NEIGHBOR;
  O.rainsnow = RAINSNOW_DATA;
  O.airpress = AIRPRESS_DATA;
  O.relhum = RELHUM_DATA;
  O.windvel = WINDVEL_DATA;
  O.cloudcov = CLOUDCOV_DATA;
  O.SW_radiation = SW_RAD_DATA;
  O.LW_radiation = LW_RAD_DATA;
  O.potmelt = POTMELT_DATA;
  O.evaporation = PET_DATA;
  O.ow_evaporation = PET_DATA;
}

void LapseMethods(optStruct &O) {
  O.interpolation = INTERP_AVERAGE_ALL;
  O.orocorr_temp = OROCORR_SIMPLELAPSE;
  O.orocorr_precip = OROCORR_SIMPLELAPSE;
  O.orocorr_PET = OROCORR_PRMS;
  O.rainsnow = RAINSNOW_HSPF;
  O.relhum = RELHUM_DATA;
  O.subdaily = SUBDAILY_SIMPLE;
  O.potmelt = POTMELT_RESTRICTED;
  O.evaporation = PET_TURC_1961;
  O.ow_evaporation = PET_MAKKINK_1957;
  O.SW_canopycorr = SW_CANOPY_CORR_STATIC;
}

void TwoGaugeLapseMethods(optStruct &O) {
  O.interpolation = INTERP_INVERSE_DISTANCE;
  O.orocorr_temp = OROCORR_UBCWM2;
  O.orocorr_precip = OROCORR_UBCWM2;
  O.cloudcov = CLOUDCOV_DATA;
  O.windvel = WINDVEL_DATA;
  O.relhum = RELHUM_DATA;
  O.potmelt = POTMELT_USACE;
  O.evaporation = PET_PENMAN_COMBINATION;
  O.ow_evaporation = PET_FROMMONTHLY;
  O.SW_cloudcorr = SW_CLOUD_CORR_UBCWM;
}

void ConstantMethods(optStruct &O) {
  O.interpolation = INTERP_INVERSE_DISTANCE;
  O.airpress = AIRPRESS_CONST;
  O.rainsnow = RAINSNOW_DINGMAN;
  O.evaporation = PET_CONSTANT;
  O.ow_evaporation = PET_HARGREAVES_1985;
  O.SW_radiation = SW_RAD_DATA;
  O.LW_radiation = LW_RAD_DEFAULT;
  O.potmelt = POTMELT_EB;
  O.relhum = RELHUM_MINDEWPT;
  O.subdaily = SUBDAILY_UBC;
}

void MonthlyPETMethods(optStruct &O) {
  O.interpolation = INTERP_INVERSE_DISTANCE_ELEVATION;
  O.evaporation = PET_FROMMONTHLY;
  O.ow_evaporation = PET_FROMMONTHLY;
}

// The digests the untuned update gave for these sets.
const MethodSet kCheckedSets[] = {
    {"default, daily", 1.0, 800, 300.0, DefaultMethods, 0xc9ae458b69d9c396ull},
    {"default, hourly", 1.0 / 24.0, 24 * 30, 350.0, DefaultMethods, 0xcf093a5e37bdbe59ull},
    {"heavy, hourly", 1.0 / 24.0, 24 * 30, 350.0, HeavyMethods, 0xa0f6e5c065d30752ull},
    {"heavy, 6-hourly", 0.25, 4 * 400, 100.0, HeavyMethods, 0x1b5532f11666c695ull},
    {"UBCWM, 6-hourly", 0.25, 4 * 60, 340.0, UBCMethods, 0x851387019e2da5dbull},
    {"UBCWM, daily", 1.0, 500, 300.0, UBCMethods, 0x857cb9ef1f18ffc2ull},
    {"UBCWM with its bugs, 3-hourly", 0.125, 8 * 30, 160.0, UBCWithBugsMethods, 0x6b32cc3098050574ull},
    {"HBV, daily", 1.0, 800, 300.0, HBVMethods, 0x5b2f7b688119d4c0ull},
    {"HBV, hourly", 1.0 / 24.0, 24 * 20, 170.0, HBVMethods, 0x59a07d3a6c631f14ull},
    {"data, hourly", 1.0 / 24.0, 24 * 20, 355.0, DataMethods, 0xfc58b997a2e05aacull},
    {"lapse, 3-hourly", 0.125, 8 * 60, 340.0, LapseMethods, 0x7d497bf93fea1a6cull},
    {"two-gauge lapse, daily", 1.0, 800, 300.0, TwoGaugeLapseMethods, 0xcdf9d2d55827c318ull},
    {"two-gauge lapse, hourly", 1.0 / 24.0, 24 * 20, 350.0, TwoGaugeLapseMethods, 0x6f6820b9a6434d0eull},
    {"monthly PET, daily", 1.0, 400, 300.0, MonthlyPETMethods, 0xe185085d3271bc9dull},
    {"constants, 2-hourly", 1.0 / 12.0, 12 * 40, 330.0, ConstantMethods, 0xcf79e59d4a4a7b45ull},
};

void PrepareOptions(const MethodSet &set) {
  SetOptionStartValues(Options);
  Options.silent_mode = true;
  Options.julian_start_day = set.start_day;
  Options.julian_start_year = 2000;
  Options.timestep = set.tstep;
  Options.duration = set.nSteps * set.tstep;
  Options.interpolation = INTERP_INVERSE_DISTANCE;
  Options.routing = ROUTE_NONE;  // the sub-basin has no channel profile
  Options.output_dir = g_output_directory;  // the scratch directory
  set.methods(Options);
}

int DaysOfData(const MethodSet &set) { return static_cast<int>(std::ceil(set.nSteps * set.tstep)) + 2; }

// ---- the check ---------------------------------------------------------------------

// FNV-1a over the bits of every double of every record, a double at a time:
// each step is one to one, so a record that differs in one value always
// changes the digest.
class Digest {
 public:
  void Add(const force_struct &F) {
    static_assert(sizeof(force_struct) % sizeof(std::uint64_t) == 0, "a record of doubles");
    std::uint64_t words[sizeof(force_struct) / sizeof(std::uint64_t)];
    std::memcpy(words, &F, sizeof F);
    for (std::uint64_t w : words) { Add(w); }
  }
  void Add(const std::string &text) {
    for (unsigned char c : text) { Add(static_cast<std::uint64_t>(c)); }
  }
  std::uint64_t Value() const { return _h; }

 private:
  void Add(std::uint64_t w) {
    _h ^= w;
    _h *= 0x100000001b3ull;
  }

  std::uint64_t _h = 0xcbf29ce484222325ull;
};

// A record's digest in full, and without the fields computed only where read.
struct RecordDigests {
  Digest full, others;
  void Add(const force_struct &F) {
    full.Add(F);
    force_struct G = F;
    for (double force_struct::*field : kFieldsComputedWhereRead) { G.*field = 0.0; }
    others.Add(G);
  }
  void Add(const std::string &text) {
    full.Add(text);
    others.Add(text);
  }
};

// The warnings file of the run (in g_output_directory): its text, which is
// then removed, and the number of its lines.
std::string TakeWarnings(int &nLines) {
  const std::string name = g_output_directory + ERRORS_FILE_NAME;
  std::string text;
  if (std::FILE *f = std::fopen(name.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) { text.append(buf, n); }
    std::fclose(f);
    std::remove(name.c_str());
  }
  nLines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  return text;
}

// Steps the model as the driver does, the solver included (it changes the
// soil moisture that the albedo reads), and digests every record and then
// the warnings of the run.
RecordDigests RunDigests(const MethodSet &set, bool every_field, const char *dump_dir, int &nWarnings) {
  PrepareOptions(set);
  CModel *pM = BuildModel({48, true}, DaysOfData(set), every_field);
  std::FILE *dump = nullptr;
  if (dump_dir != nullptr) {
    std::string file = std::string(dump_dir) + "/" + set.name + ".rec";
    std::replace(file.begin() + static_cast<long>(std::strlen(dump_dir)) + 1, file.end(), ' ', '_');
    dump = std::fopen(file.c_str(), "wb");
  }
  RecordDigests d;
  time_struct tt;
  for (int n = 0; n < set.nSteps; n++) {
    JulianConvert(n * set.tstep, Options.julian_start_day, Options.julian_start_year, tt);
    pM->UpdateTransientParams(Options, tt);
    pM->RecalculateHRUDerivedParams(Options, tt);
    pM->UpdateHRUForcingFunctions(Options, tt);
    for (int k = 0; k < pM->GetNumHRUs(); k++) {
      const force_struct &F = *pM->GetHydroUnit(k)->GetForcingFunctions();
      d.Add(F);
      if (dump != nullptr) { std::fwrite(&F, sizeof F, 1, dump); }
    }
    MassEnergyBalance(pM, Options, tt);
  }
  if (dump != nullptr) { std::fclose(dump); }
  pModel = nullptr;
  delete pM;
  d.Add(TakeWarnings(nWarnings));
  return d;
}

// The warnings are written, so that their text is checked too.
bool CheckRecords(const char *dump_dir) {
  g_suppress_warnings = false;
  bool all_same = true;
  for (const MethodSet &set : kCheckedSets) {
    int nWarnings = 0, nTunedWarnings = 0;
    const RecordDigests every = RunDigests(set, true, dump_dir, nWarnings);
    const RecordDigests tuned = RunDigests(set, false, nullptr, nTunedWarnings);
    const bool same = every.full.Value() == set.digest;
    const bool tuned_same = tuned.others.Value() == every.others.Value();
    all_same = all_same && same && tuned_same;
    std::printf("  %-30s records and %4d warnings %016llx  %s; where nothing reads them: %s\n", set.name,
                nWarnings, static_cast<unsigned long long>(every.full.Value()),
                same ? "same as untuned" : "DIFFER FROM THE UNTUNED UPDATE",
                tuned_same ? "the same" : "OTHER FIELDS DIFFER");
  }
  g_suppress_warnings = true;  // the timed runs write none
  return all_same;
}

// ---- the timing ---------------------------------------------------------------------

// Every weighted field lands in the record, as the update's do.
void StoreWeighted(const double (&acc)[N_FIELDS], force_struct &F) {
  double *const fields[N_FIELDS] = {
      &F.precip,         &F.precip_daily_ave, &F.precip_5day,     &F.snow_frac,      &F.temp_ave,
      &F.temp_daily_ave, &F.temp_daily_min,   &F.temp_daily_max,  &F.temp_month_max, &F.temp_month_min,
      &F.temp_month_ave, &F.air_pres,         &F.rel_humidity,    &F.wind_vel,       &F.cloud_cover,
      &F.ET_radia,       &F.LW_radia,         &F.SW_radia,        &F.SW_radia_net,   &F.PET_month_ave,
      &F.PET,            &F.OW_PET,           &F.potential_melt};
  for (int f = 0; f < N_FIELDS; f++) { *fields[f] = acc[f]; }
}

// The plain loop: every HRU's record the weighted sum of its gauges' samples.
void PlainWeighting(const CModel &m, int nSteps, std::vector<force_struct> &out) {
  const int nHRUs = m.GetNumHRUs();
  std::vector<double> samples(static_cast<size_t>(N_GAUGES) * N_FIELDS);
  std::vector<double> weights(static_cast<size_t>(nHRUs) * N_GAUGES);
  for (int k = 0; k < nHRUs; k++) {
    for (int g = 0; g < N_GAUGES; g++) { weights[k * N_GAUGES + g] = m.GetGaugeWeight(k, g); }
  }
  for (int n = 0; n < nSteps; n++) {
    for (int g = 0; g < N_GAUGES; g++) {
      const CGauge &G = *m.GetGauge(g);
      for (int f = 0; f < N_FIELDS; f++) { samples[g * N_FIELDS + f] = G.GetForcingValue(PRECIP, n) + f; }
    }
    for (int k = 0; k < nHRUs; k++) {
      double acc[N_FIELDS] = {};
      for (int g = 0; g < N_GAUGES; g++) {
        const double w = weights[k * N_GAUGES + g];
        for (int f = 0; f < N_FIELDS; f++) { acc[f] += w * samples[g * N_FIELDS + f]; }
      }
      StoreWeighted(acc, out[k]);
    }
  }
}

// Seconds of processor time, the least of the repetitions: on a shared
// machine the wall clock also counts the time the program waits for a core.
template <class F>
double MinSeconds(int repetitions, F work) {
  double best = 1e300;
  for (int r = 0; r < repetitions; r++) {
    const std::clock_t t0 = std::clock();
    work();
    best = std::min(best, static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC);
  }
  return best;
}

struct TimedSet {
  MethodSet set;
  int nHRUs;
  bool own_latitudes;  // every HRU at its own latitude, as HRU centroids usually lie
};

bool g_smoke = false;

// The records of the updates of a set's steps, untimed.
RecordDigests StepRecords(CModel &m, const MethodSet &set) {
  RecordDigests d;
  time_struct tt;
  for (int n = 0; n < set.nSteps; n++) {
    JulianConvert(n * set.tstep, Options.julian_start_day, Options.julian_start_year, tt);
    m.UpdateHRUForcingFunctions(Options, tt);
    for (int k = 0; k < m.GetNumHRUs(); k++) { d.Add(*m.GetHydroUnit(k)->GetForcingFunctions()); }
  }
  return d;
}

// The records of the model whose every field is read are checked; the model
// without those readers is timed, after its records are checked against them.
bool Time(const TimedSet &timed, int repetitions) {
  MethodSet set = timed.set;
  const int nHRUs = g_smoke ? std::min(timed.nHRUs, 50) : timed.nHRUs;
  if (g_smoke) { set.nSteps = std::min(set.nSteps, 10); }
  const ModelShape shape{nHRUs, false, timed.own_latitudes};
  PrepareOptions(set);
  CModel *pM = BuildModel(shape, DaysOfData(set), true);
  const RecordDigests every = StepRecords(*pM, set);
  pModel = nullptr;
  delete pM;
  PrepareOptions(set);
  pM = BuildModel(shape, DaysOfData(set), false);
  const RecordDigests tuned = StepRecords(*pM, set);
  time_struct tt;
  const double s_forcing = MinSeconds(repetitions, [&]() {
    for (int n = 0; n < set.nSteps; n++) {
      JulianConvert(n * set.tstep, Options.julian_start_day, Options.julian_start_year, tt);
      pM->UpdateHRUForcingFunctions(Options, tt);
    }
  });
  const double s_solver = MinSeconds(repetitions, [&]() {
    for (int n = 0; n < set.nSteps; n++) {
      JulianConvert(n * set.tstep, Options.julian_start_day, Options.julian_start_year, tt);
      MassEnergyBalance(pM, Options, tt);
    }
  });
  std::vector<force_struct> plain(static_cast<size_t>(nHRUs));
  const double s_plain = MinSeconds(repetitions, [&]() { PlainWeighting(*pM, set.nSteps, plain); });
  double check = 0.0;
  for (const force_struct &F : plain) { check += F.precip + F.potential_melt; }

  const double HRU_steps = static_cast<double>(nHRUs) * set.nSteps;
  const double ns_forcing = 1e9 * s_forcing / HRU_steps;
  const double ns_solver = 1e9 * s_solver / HRU_steps;
  const double ns_plain = 1e9 * s_plain / HRU_steps;
  // At the smoke size only the timed path's other fields are compared.
  const bool same = g_smoke || every.full.Value() == set.digest;
  const bool tuned_same = tuned.others.Value() == every.others.Value();
  std::printf("%-26s %5d HRUs %6d steps   forcing %8.1f ns/HRU-step   solver %6.1f ns/HRU-step   "
              "plain weighting %6.1f ns/HRU-step   forcing/plain %6.1f   records %016llx %s, timed path's %s%s\n",
              set.name, nHRUs, set.nSteps, ns_forcing, ns_solver, ns_plain, ns_forcing / ns_plain,
              static_cast<unsigned long long>(every.full.Value()),
              g_smoke ? "not compared" : same ? "same as untuned" : "DIFFER FROM THE UNTUNED UPDATE",
              tuned_same ? "the same" : "OTHER FIELDS DIFFER", check > 0.0 ? "" : " (no plain sums)");
  pModel = nullptr;
  delete pM;
  return same && tuned_same;
}

const TimedSet kTimedSets[] = {
    {{"default methods, daily", 1.0, 3650, 0.0, DefaultMethods, 0x678162a7c9ab7520ull}, 1000, false},
    {{"default, own latitudes", 1.0, 3650, 0.0, DefaultMethods, 0xd12a673f6db9f874ull}, 1000, true},
    {{"heavy set, hourly", 1.0 / 24.0, 24 * 60, 0.0, HeavyMethods, 0xd2783282b58898bcull}, 200, false},
};

}  // namespace

int main(int argc, char **argv) {
  const char *dump_dir = nullptr;
  const char *only = nullptr;  // a timed set, without the check (for a profiler)
  int repetitions = 5;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
      dump_dir = argv[++i];
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (std::strcmp(argv[i], "--smoke") == 0) {
      g_smoke = true;
      repetitions = 1;
    } else {
      repetitions = std::atoi(argv[i]);
    }
  }
  // The runs' files (warnings, outputs) go to a scratch directory, not the tree.
  bench::CScratchDir scratch("forcing");
  g_suppress_warnings = true;
  bool same = true;
  if (only == nullptr) {
    std::printf("Forcing records of %zu method sets, 48 HRUs of varied geometry, 10 gauges:\n",
                sizeof(kCheckedSets) / sizeof(kCheckedSets[0]));
    same = CheckRecords(dump_dir);
  }
  if (repetitions > 0) {
    std::printf("Forcing update: %d gauges with daily series, inverse-distance weights; "
                "processor time, least of %d runs\n",
                N_GAUGES, repetitions);
    for (const TimedSet &timed : kTimedSets) {
      if (only != nullptr && std::strncmp(timed.set.name, only, std::strlen(only)) != 0) { continue; }
      same = Time(timed, repetitions) && same;
    }
  }
  return same ? 0 : 1;
}
