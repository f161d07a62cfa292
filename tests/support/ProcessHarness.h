// A small model in code for process tests: 2-5 soil layers, one HRU of each
// kind (standard, lake, glacier, rock) in one sub-basin, the forcing record
// set per HRU and step, and the processes stepped by the solver. After every
// step it checks, as non-fatal failures naming the step, the HRU and the store:
//   - the water balance: the water stores (ATMOS_PRECIP included, so that what
//     precipitation delivers is counted as it leaves) and NEW_SNOW, plus what
//     left the HRUs into the sub-basin, stay at their start to 1e-12 relative;
//   - every water store but ATMOS_PRECIP is at least -1e-12 mm, unless the test
//     names it (AllowNegative);
//   - every state of every HRU is finite.
//
//   ScopedOutputDir dir;                       // first: the error exit writes there
//   ProcessHarness h(3);                       // soil layers
//   h.Builder().Method(EULER).LandUse("SCS_CN", 80.0);
//   h.Process(CmvInfiltration::GetParticipatingStateVarList, INF_SCS,
//             [](CModel &) { return new CmvInfiltration(INF_SCS); });
//   h.State(HRU_STANDARD, PONDED_WATER, -1, 50.8);
//   h.Build();                                 // connects precipitation, initialises
//   h.Forcing(HRU_STANDARD).precip_5day = 20.0;
//   h.Step(3);
//   double soil = h.Get(HRU_STANDARD, SOIL, 0);
//   std::vector<double> r = h.Rates(0, HRU_STANDARD, {{SOIL, 0, 10.0}});
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/Forcings.h"
#include "foundation/StateVariables.h"
#include "model/HydroUnit.h"
#include "support/ModelBuilder.h"

class CModel;
class CHydroProcessABC;

class ProcessHarness {
 public:
  // The forcing record of one HRU kind at one step (0 first); it starts as
  // the record Forcing(kind) holds.
  using ForcingRule = std::function<void(int step, HRU_type kind, force_struct &F)>;
  struct StoreValue {
    sv_type type;
    int layer;
    double value;
  };

  // HRU IDs 1 to 4 of areas 1.5, 0.5, 2 and 1 km2, one per kind in HRU_type order.
  static const HRU_type kKinds[4];

  explicit ProcessHarness(int nSoilLayers = 2);
  ProcessHarness(const ProcessHarness &) = delete;
  ProcessHarness &operator=(const ProcessHarness &) = delete;

  // ---- before Build ----------------------------------------------------------
  ModelBuilder &Builder() { return _builder; }  // options, classes, extra stores
  // A process whose stores are added as the main-model-file reader adds them:
  // from its list, just before it is built.
  template <class Variant>
  ProcessHarness &Process(void (*stores)(Variant, sv_type *, int *, int &), Variant type,
                          ModelBuilder::ProcessFactory make) {
    return AddProcess([stores, type](sv_type *aSV, int *aLev, int &nSV) { stores(type, aSV, aLev, nSV); },
                      std::move(make));
  }
  ProcessHarness &Process(void (*stores)(sv_type *, int *, int &), ModelBuilder::ProcessFactory make);
  ProcessHarness &State(HRU_type kind, sv_type type, int layer, double value);  // initial value
  CModel &Build();

  // ---- forcing and checks ------------------------------------------------------
  force_struct &Forcing(HRU_type kind) { return _forcing[kind]; }
  void SetForcingRule(ForcingRule rule) { _rule = std::move(rule); }
  void AllowNegative(sv_type type, int layer = -1);

  // ---- stepping and reading ------------------------------------------------------
  void Step(int nSteps = 1);
  int StepsTaken() const { return _step; }
  const time_struct &Time() const { return _tt; }  // start of the last step taken
  CModel &Model() const { return *_pModel; }
  CHydroUnit &HRU(HRU_type kind) const;
  int Index(sv_type type, int layer = -1) const;  // stops the test's assertions when absent
  double Get(HRU_type kind, sv_type type, int layer = -1) const;
  // Sets a state between steps; the balance starts again from the new states.
  void Set(HRU_type kind, sv_type type, int layer, double value);
  double Left() const { return _left; }  // mm km2 that left the HRUs into the sub-basin

  // The rates of process j after its constraints, for the HRU of that kind at
  // its current states with the overrides, with the forcing record of the
  // next step, as the solver asks for them (conditions aside).
  std::vector<double> Rates(int j, HRU_type kind, const std::vector<StoreValue> &overrides = {});

 private:
  using StoreList = std::function<void(sv_type *, int *, int &)>;
  ProcessHarness &AddProcess(StoreList stores, ModelBuilder::ProcessFactory make);
  void PrepareStep(int step);  // time record, derived parameters, forcings of that step
  double WaterTotal() const;   // mm km2, stores counted by the balance
  double Magnitude() const;    // mm km2, the size of the numbers the balance sums
  void CheckStep();

  ModelBuilder _builder;
  std::vector<StoreValue> _initial[4];
  force_struct _forcing[4];
  ForcingRule _rule;
  std::vector<std::pair<sv_type, int>> _allowedNegative;

  CModel *_pModel = nullptr;  // borrowed from the builder
  time_struct _tt;
  double _t = 0.0;  // d, start of the next step
  int _step = 0;
  double _total0 = 0.0;  // mm km2
  double _left = 0.0;    // mm km2
  double _moved = 0.0;   // mm km2, for the balance's scale
};
