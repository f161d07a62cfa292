// Water is conserved to round-off in every step, for any model: random
// processes between random water stores, random HRU areas, random networks
// of sub-basins and all three numerical methods.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/Model.h"
#include "processes/Flush.h"
#include "processes/Overflow.h"
#include "processes/Split.h"
#include "routing/SubBasin.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

namespace {

// Water entering from the atmosphere at a rate that varies in time (mm/d).
class CmvInputTest : public CHydroProcessABC {
 public:
  CmvInputTest(int from, int to, double mean) : CHydroProcessABC(PRECIPITATION, from, to), _mean(mean) {}
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *, const optStruct &, const time_struct &tt,
                        double *rates) const override {
    rates[0] = _mean * (1.0 + std::sin(tt.model_time));
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}

 private:
  double _mean;
};

struct Store {
  sv_type type;
  int layer;
};

// One random model, described before it is built so that a failing seed can
// be read from the trace.
struct RandomModel {
  numerical_method method;
  double timestep;  // d
  int nSoil;
  int nBasins;
  std::vector<long> downstream;  // per basin ID 1..n, -1 at an outlet
  std::vector<double> areas;     // km2, per HRU
  std::vector<long> basinOf;     // per HRU
  std::string description;
};

class Random {
 public:
  explicit Random(unsigned seed) : _gen(seed) {}
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(_gen); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(_gen); }  // inclusive
  bool Chance(double p) { return Uniform(0.0, 1.0) < p; }

 private:
  std::mt19937 _gen;
};

const char *MethodName(numerical_method m) {
  switch (m) {
    case EULER:
      return "EULER";
    case ORDERED_SERIES:
      return "ORDERED_SERIES";
    case ITER_HEUN:
      return "ITER_HEUN";
  }
  return "?";
}

// sum over HRUs of area x store, in mm km2 (1 mm km2 = 1000 m3)
double AreaWeighted(const CModel &m, int i) {
  double sum = 0.0;
  for (int k = 0; k < m.GetNumHRUs(); k++) {
    sum += m.GetHydroUnit(k)->GetArea() * m.GetHydroUnit(k)->GetStateVarValue(i);
  }
  return sum;
}

// The size of the numbers whose round-off the balance carries, in mm km2.
double Magnitude(const CModel &m) {
  double sum = 0.0;
  for (int k = 0; k < m.GetNumHRUs(); k++) {
    for (int i = 0; i < m.GetNumStateVars(); i++) {
      sum += m.GetHydroUnit(k)->GetArea() * std::fabs(m.GetHydroUnit(k)->GetStateVarValue(i));
    }
  }
  return sum;
}

double WaterStored(const CModel &m, int iAtmosPrecip) {
  double sum = 0.0;
  for (int i = 0; i < m.GetNumStateVars(); i++) {
    if (i != iAtmosPrecip && CStateVariable::IsWaterStorage(m.GetStateVarType(i))) {
      sum += AreaWeighted(m, i);
    }
  }
  return sum;
}

TEST(WaterBalanceTest, ConservedInEveryStepForRandomModels) {
  const int nModels = 60;
  const int nSteps = 40;
  for (unsigned seed = 1; seed <= nModels; seed++) {
    Random rnd(seed);
    RandomModel shape;
    shape.method = static_cast<numerical_method>(rnd.Int(0, 2));
    const double steps[] = {1.0, 0.5, 0.25, 1.0 / 24.0};
    shape.timestep = steps[rnd.Int(0, 3)];
    shape.nSoil = rnd.Int(1, 3);
    shape.nBasins = rnd.Int(1, 4);
    // Each basin drains to one with a smaller ID or is an outlet; registered
    // in ID order, so downstream basins come before upstream ones.
    for (int b = 1; b <= shape.nBasins; b++) {
      shape.downstream.push_back(b == 1 || rnd.Chance(0.2) ? -1 : rnd.Int(1, b - 1));
    }
    const int nHRUs = rnd.Int(shape.nBasins, 7);
    for (int k = 0; k < nHRUs; k++) {
      shape.areas.push_back(rnd.Uniform(0.05, 25.0));
      shape.basinOf.push_back(k < shape.nBasins ? k + 1 : rnd.Int(1, shape.nBasins));
    }
    shape.description = "seed " + std::to_string(seed) + ", " + MethodName(shape.method) + ", dt " +
                        std::to_string(shape.timestep) + ", " + std::to_string(nHRUs) + " HRUs, " +
                        std::to_string(shape.nBasins) + " sub-basins";
    SCOPED_TRACE(shape.description);

    ScopedOutputDir dir;
    ModelBuilder b;
    b.Method(shape.method).Timestep(shape.timestep).Duration(shape.timestep * nSteps).SoilLayers(shape.nSoil);
    b.LayerThickness(rnd.Uniform(0.1, 1.0)).StateVariable(DEPRESSION).StateVariable(GROUNDWATER, 0);
    b.LandUse("DEP_MAX", rnd.Uniform(1.0, 30.0));
    Options.convergence_criterion = 1e-9;
    Options.max_iterations = 25;

    std::vector<Store> stores = {
        {SURFACE_WATER, -1}, {PONDED_WATER, -1}, {DEPRESSION, -1}, {GROUNDWATER, 0}, {ATMOSPHERE, -1}};
    std::vector<Store> capped = {{DEPRESSION, -1}};  // stores with a capacity: overflow sources
    for (int m = 0; m < shape.nSoil; m++) {
      stores.push_back({SOIL, m});
      capped.push_back({SOIL, m});
    }
    auto pick = [&](const std::vector<Store> &from) {
      return from[rnd.Int(0, static_cast<int>(from.size()) - 1)];
    };
    auto pickOther = [&](Store not1, Store not2 = {UNRECOGNIZED_SVTYPE, -1}) {
      Store s;
      do {
        s = pick(stores);
      } while ((s.type == not1.type && s.layer == not1.layer) ||
               (s.type == not2.type && s.layer == not2.layer));
      return s;
    };

    b.Process([to = pick(stores), mean = rnd.Uniform(0.0, 20.0)](CModel &m) -> CHydroProcessABC * {
      return new CmvInputTest(m.GetStateVarIndex(ATMOS_PRECIP), m.GetStateVarIndex(to.type, to.layer), mean);
    });
    const int nProcesses = rnd.Int(2, 9);
    for (int j = 0; j < nProcesses; j++) {
      const int kind = rnd.Int(0, 3);
      const Store from = kind == 2 ? pick(capped) : pick(stores);
      const Store to = pickOther(from);
      const Store to2 = pickOther(from, to);
      const double fraction = rnd.Uniform(0.0, 1.0);
      const double k = rnd.Uniform(0.0, 0.9) / shape.timestep;
      // A cascade on a one-connection process: the receiver first, then one
      // or two more stores.
      std::vector<Store> chain;
      if (kind != 1 && rnd.Chance(0.3)) {
        chain = {to, pickOther(from, to)};
        if (rnd.Chance(0.5)) {
          chain.push_back(pickOther(from, chain[1]));
        }
      }
      b.Process([=](CModel &m) -> CHydroProcessABC * {
        auto idx = [&m](Store s) { return m.GetStateVarIndex(s.type, s.layer); };
        CHydroProcessABC *p = nullptr;
        switch (kind) {
          case 0:
            p = new CmvFlush(idx(from), idx(to));
            break;
          case 1:
            p = new CmvSplit(idx(from), idx(to), idx(to2), fraction);
            break;
          case 2:
            p = new CmvOverflow(idx(from), idx(to));
            break;
          default:
            p = new CmvLinearTest(idx(from), idx(to), k);
            break;
        }
        if (!chain.empty()) {
          std::vector<int> c;
          for (Store s : chain) {
            c.push_back(idx(s));
          }
          p->AddCascade(c.data(), static_cast<int>(c.size()));
        }
        return p;
      });
    }

    for (int bsn = 1; bsn <= shape.nBasins; bsn++) {
      b.SubBasin(bsn, shape.downstream[bsn - 1]);
    }
    for (int k = 0; k < nHRUs; k++) {
      b.HRU(k + 1, shape.basinOf[k], shape.areas[k]);
      for (const Store &s : stores) {
        if (s.type != ATMOSPHERE) {
          b.State(s.type, s.layer, rnd.Uniform(0.0, 80.0));
        }
      }
    }
    const bool aggregate = nHRUs > 1 && rnd.Chance(0.5);
    const int aggregatedLayer = rnd.Int(0, shape.nSoil - 1);
    if (aggregate) {
      b.HRUGroup("Mixed", {1, nHRUs});
    }
    b.Gauge("G");
    CModel *m = b.Build();
    if (aggregate) {
      m->SetAggregatedVariable(SOIL, aggregatedLayer, "Mixed");
    }
    m->Initialize(Options);

    const int iAtmosPrecip = m->GetStateVarIndex(ATMOS_PRECIP);
    const double initial = WaterStored(*m, iAtmosPrecip);
    const double precip0 = AreaWeighted(*m, iAtmosPrecip);
    double left = 0.0;   // mm km2, through the outlets
    double moved = 0.0;  // mm km2, the outflows of all steps whatever their sign
    const double magnitude0 = Magnitude(*m);
    ModelStepper stepper(m);
    for (int n = 0; n < nSteps; n++) {
      stepper.Step();
      for (int p = 0; p < m->GetNumSubBasins(); p++) {
        if (m->GetDownstreamBasin(p) == -1) {
          const double out = m->GetSubBasin(p)->GetOutflowRate() * Options.timestep * SEC_PER_DAY /
                             (M2_PER_KM2 * METER_PER_MM);
          left += out;
          moved += std::fabs(out);
        }
      }
      const double input = precip0 - AreaWeighted(*m, iAtmosPrecip);
      const double stored = WaterStored(*m, iAtmosPrecip);
      // Explicit methods may overshoot (three flushes of one store leave it at
      // minus twice its content), so stores and outflows may be large and of
      // either sign: round-off is relative to their size.
      const double scale = magnitude0 + Magnitude(*m) + moved + std::fabs(input);
      ASSERT_NEAR(stored + left, initial + input, 1e-12 * scale) << "step " << n;
    }
  }
}

}  // namespace
