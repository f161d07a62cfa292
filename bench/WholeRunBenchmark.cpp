// Times a whole run of the bundled example scaled up: its three sub-basins
// and mill pond with every land HRU split into equal parts, at 1,000 and
// 10,000 HRUs over ten years of daily steps and at 100,000 HRUs over one (the
// example's three years of forcing repeated), with all its outputs. Each size
// runs in a process of its own, so that its largest resident set is its own.
//
// Per size it prints reading (beside the plainest read of the same bytes:
// lines, words, strtod), initialisation, stepping and writing, the largest
// resident set, and R_whole = (stepping + writing) / a hand-written loop
// that takes the parsed model's parameters and forcing and does the same work
// on plain arrays: the precipitation of the step, every HRU's
// extraterrestrial radiation and Hargreaves PET, the seven
// processes with their constraints in the solver's order, lateral flow,
// routing to the outlet through the reach convolutions and the pond, the
// watershed sums and the rows of the same files. The hand loop's final stores
// and outflows must agree with the model's within 1e-9 relative, or the
// benchmark fails.
//
// Usage: jendo_bench_whole_run [--smoke] [--size HRUS DAYS [--inputs DIR]]
//   --smoke: 20 HRUs, 60 days; --size: that size alone; --inputs: only
//   writes that size's input files, as bench.*, into DIR (for a profiler).
#include "BenchSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "forcing/Gauge.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/ErrorExit.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "input/ParseInput.h"
#include "model/HydroUnit.h"
#include "model/JendoMain.h"
#include "model/Model.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string EXAMPLE_DIR = JENDO_EXAMPLE_DIR;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// A file that cannot be opened gives an empty string and no error, so a wrong example directory
// shows up only later, when the text searched for in it is missing.
std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- the scaled example ----------------------------------------------------------

// The lines of the example file between two commands, both excluded.
std::vector<std::string> LinesBetween(const std::string &text, const std::string &from, const std::string &to) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    // The end test stands before the push and the start test after it, which keeps both command
    // lines out of the result. Both match a substring anywhere in the line, and a second start
    // line would open the range again.
    if (line.find(to) != std::string::npos) { inside = false; }
    if (inside) { lines.push_back(line); }
    if (line.find(from) != std::string::npos) { inside = true; }
  }
  return lines;
}

// The example with nHRUs HRUs and `days` daily steps: its main and class
// files as they are, its land HRUs repeated with their areas divided, its
// forcing repeated, its observations left out.
void WriteScaledExample(const std::string &dir, int nHRUs, int days) {
  std::string jdi = ReadFile(EXAMPLE_DIR + "/falling_river.jdi");
  const std::string duration = ":Duration           1096";
  // The searched text has to match the example's line exactly, down to the number of spaces.
  // Otherwise find returns npos and replace throws std::out_of_range, so a changed duration in the
  // example stops the benchmark here.
  jdi.replace(jdi.find(duration), duration.size(), ":Duration           " + std::to_string(days));
  std::ofstream(dir + "bench.jdi") << jdi;
  std::ofstream(dir + "bench.jdp") << ReadFile(EXAMPLE_DIR + "/falling_river.jdp");

  const std::string jdh = ReadFile(EXAMPLE_DIR + "/falling_river.jdh");
  const std::vector<std::string> rows = LinesBetween(jdh, ":Units, none, km2", ":EndHRUs");
  // The pond's HRU stays one, linked to the reservoir; every land HRU is
  // split into equal parts, as many as make nHRUs in all.
  std::vector<std::string> land;
  std::string pond;
  for (const std::string &row : rows) {
    // A row is the pond's if it contains LAKE anywhere. The example is expected to have one such
    // row: with two, the later would replace the earlier and an HRU would be lost.
    if (row.find("LAKE") != std::string::npos) {
      pond = row;
    } else {
      land.push_back(row);
    }
  }
  const int nLand = static_cast<int>(land.size());
  std::ostringstream hrus;
  std::ostringstream ics;
  ics << ":HRUStateVariableTable\n  :Attributes, SOIL[0], SOIL[1], SOIL[2]\n";
  hrus << pond << "\n";
  ics << "  " << pond.substr(0, pond.find(',')) << ", 0, 0, 0\n";
  // Incremented before use, so the land parts are numbered from 101. The pond's row keeps the ID
  // it has in the example, which must not fall in that range.
  int ID = 100;
  for (int i = 0; i < nLand; i++) {
    // Shares nHRUs - 1 parts among the land rows, the first rows taking one more each until the
    // remainder is used up. With 20 HRUs and 6 land rows, 19 / 6 gives 3 and the remainder is 1:
    // one row gets 4 parts, five get 3, and the pond makes 20. With fewer parts than land rows,
    // the last rows get none and drop out with their area.
    const int parts = (nHRUs - 1) / nLand + (i < (nHRUs - 1) % nLand ? 1 : 0);
    std::istringstream cells(land[i]);
    std::string original_ID, area, rest;
    std::getline(cells, original_ID, ',');
    std::getline(cells, area, ',');
    // The remainder of the row is kept as it stands, with its leading blank, and goes back behind
    // the new ID and area. The old ID is read only to step over it.
    std::getline(cells, rest);
    for (int n = 0; n < parts; n++) {
      ID++;
      // The area is written with the stream's default six significant digits, so the parts add up
      // to the original area only about that closely. The comparison does not suffer, because the
      // hand loop takes its areas from the parsed model and not from this text.
      hrus << "  " << ID << ", " << std::stod(area) / parts << "," << rest << "\n";
      ics << "  " << ID << ", 50, 80, 60\n";
    }
  }
  ics << ":EndHRUStateVariableTable\n:InitialReservoirStage 2 2.2\n";
  std::string scaled = jdh;
  // Everything from the first HRU row up to the closing command is swapped for the new rows, so
  // the commands before and after the table stay untouched. The table must have at least one row,
  // since front() is taken without a test.
  const size_t begin = scaled.find(rows.front());
  const size_t end = scaled.find(":EndHRUs");
  scaled.replace(begin, end - begin, hrus.str());
  std::ofstream(dir + "bench.jdh") << scaled;
  std::ofstream(dir + "bench.jdc") << ics.str();

  // The forcing blocks' values repeated to cover the run.
  const std::string jdt = ReadFile(EXAMPLE_DIR + "/falling_river.jdt");
  std::ofstream out(dir + "bench.jdt");
  std::istringstream in(jdt);
  std::string line;
  const int values_needed = days + 1;
  while (std::getline(in, line)) {
    // Copying ends at the first observation block, so whatever follows it in the example is
    // dropped as well. Forcing blocks must therefore come before the observations.
    if (line.find(":ObservationData") != std::string::npos) { break; }
    // This text marks the header of a forcing block: start date, time and interval, followed by
    // the number of values. Only that number is replaced; the indentation before the stamp is
    // kept, and lines without the stamp are copied unchanged.
    const size_t stamp = line.find("2000-01-01 00:00:00 1.0 ");
    if (stamp == std::string::npos) {
      out << line << "\n";
      continue;
    }
    out << line.substr(0, stamp) << "2000-01-01 00:00:00 1.0 " << values_needed << "\n";
    std::vector<std::string> values;
    // When this loop ends, line holds the block's :End command, which is written back after the
    // new values.
    while (std::getline(in, line) && line.find(":End") == std::string::npos) {
      std::istringstream words(line);
      std::string v;
      while (words >> v) { values.push_back(v); }
    }
    // The values are reused in a cycle, ten to a line: from a block of 1,096 values, index 1,095
    // takes the last and index 1,096 the first again. The block must hold at least one value, as
    // the index is taken modulo their count.
    for (int d = 0; d < values_needed; d++) { out << values[d % values.size()] << ((d % 10 == 9) ? "\n" : " "); }
    out << "\n" << line << "\n";
  }
}

// ---- the model, timed ----------------------------------------------------------------

// The model as the time loop drives it, with the time of its outputs kept apart.
struct TimedModel {
  // The wrapper offers the time loop the member functions it calls on a model, under the same
  // names, and passes each on. It refers to the model without owning it, so the model has to
  // outlive it.
  CModel &m;
  double output_seconds = 0.0;

  void UpdateTransientParams(const optStruct &o, const time_struct &tt) { m.UpdateTransientParams(o, tt); }
  void RecalculateHRUDerivedParams(const optStruct &o, const time_struct &tt) { m.RecalculateHRUDerivedParams(o, tt); }
  void UpdateHRUForcingFunctions(const optStruct &o, const time_struct &tt) { m.UpdateHRUForcingFunctions(o, tt); }
  void UpdateDiagnostics(const optStruct &o, const time_struct &tt) { m.UpdateDiagnostics(o, tt); }
  void IncrementCumulInput(const optStruct &o, const time_struct &tt) { m.IncrementCumulInput(o, tt); }
  void IncrementCumOutflow(const optStruct &o) { m.IncrementCumOutflow(o); }
  // The one call timed here. Its seconds add up in output_seconds, which RunSize takes off the
  // time of the whole loop to get stepping and adds to writing.
  void WriteMinorOutput(const optStruct &o, const time_struct &tt) {
    const Clock::time_point start = Clock::now();
    m.WriteMinorOutput(o, tt);
    output_seconds += Seconds(start, Clock::now());
  }
  // Passed on without timing, so a call from inside the time loop would count as stepping. RunSize
  // makes the final call on the model directly and times it there.
  void WriteMajorOutput(const std::string &name, const optStruct &o, const time_struct &tt, bool final) const {
    m.WriteMajorOutput(name, o, tt, final);
  }
  void CloseOutputStreams() { m.CloseOutputStreams(); }
};

}  // namespace

// Unwraps the model for the solver. The inner call passes a CModel pointer, so it resolves to the
// solver's own function and not back to this one. It stands in the global namespace, outside the
// unnamed one, where a lookup through the types of the other two arguments finds it.
void MassEnergyBalance(TimedModel *t, const optStruct &o, const time_struct &tt) { MassEnergyBalance(&t->m, o, tt); }

namespace {

// ---- the hand-written loop ---------------------------------------------------------

// The stores of the example, in the model's order of state variables.
struct Stores {
  // These are positions within one HRU's row of HandModel::S, not amounts of water; n is the
  // length of a row.
  int SW, atmos, precip, pond, soil[3], n;
};

// What a step of an HRU reads, taken from the parsed and initialised model.
struct HandHRU {
  // The soil and surface parameters are filled in for land HRUs alone. A lake's stay at zero from
  // the resize in TakeModel, and RunHand does not read them in its lake branch.
  double area, areaM2;  // km2, m2
  int basin;
  bool lake;
  double cap[3];         // mm, the soil layers' capacities
  double tension0;       // mm, the top layer's tension storage
  double PET_corr, F_imp, B_exp;
  double perc_max[2], field_cap[2];           // layers 0 and 1 percolate
  double base_max, base_n, base_thresh;       // layer 1 gives baseflow above a threshold
  double base_coeff;                          // layer 2 gives linear baseflow
  // Extraterrestrial radiation: the latitude, and the latitude of the
  // equivalent horizontal surface where the HRU slopes.
  bool sloped;
  // Sines and tangents of the latitudes do not change during the run, so they are worked out once
  // in TakeModel. The plain latitude gives the true sunrise and sunset, the ones ending in _s
  // those of the equivalent surface.
  double tan_lat, sin_lat_s, cos_lat_s, tan_lat_s, solar_noon;
};

// The reservoir's stage relations at equal stage steps, with the model's
// interpolation.
struct HandPond {
  double min_stage, max_stage;
  std::vector<double> V, Q, A;
  // Linear between points and extended along the last segment above the top. Below the bottom it
  // is extended if below is set, as for volumes, and otherwise held at the first value. With
  // stages 0 to 2 and v = {0, 10, 30}, x = 1.5 gives 20, x = 2.5 gives 40, and x = -0.5 gives -5
  // or 0. At least two points are needed.
  double Interp(double x, const std::vector<double> &v, bool below) const {
    const int N = static_cast<int>(v.size());
    const double dh = (max_stage - min_stage) / (N - 1);
    if (x <= min_stage) { return below ? v[0] + (v[1] - v[0]) / dh * (x - min_stage) : v[0]; }
    if (x >= max_stage) { return v[N - 1] + (v[N - 1] - v[N - 2]) / dh * (x - max_stage); }
    const double t = (x - min_stage) / dh;
    // The cap at N - 2 keeps i + 1 inside the table when x lies just under the top stage and the
    // division rounds up to N - 1.
    const int i = std::min(static_cast<int>(std::floor(t)), N - 2);
    return v[i] + (v[i + 1] - v[i]) * (t - i);
  }
};

struct HandBasin {
  int down, order;
  std::vector<double> qin, qlat, route, unit;  // histories (newest first) and their weights
  // Qout is what the reach delivers at its end. In a sub-basin with a pond that is the pond's
  // inflow, and Qres is what leaves the sub-basin; Outflow() makes that choice for the routing and
  // the final comparison.
  double Qout, Qout_last, Qlat_last, channel, rivulet;
  bool has_pond = false;
  int pond_HRU = -1;  // gives the pond's evaporation
  double stage = 0.0, stage_last = 0.0, Qres = 0.0, Qres_last = 0.0, losses = 0.0;
  HandPond pond;
  double Outflow() const { return has_pond ? Qres : Qout; }
};

struct HandModel {
  Stores st;
  std::vector<HandHRU> HRU;
  std::vector<double> S;  // [HRU][store]
  std::vector<HandBasin> basin;
  std::vector<int> routing_order;
  std::vector<double> P, T_ave, T_min, T_max;  // the gauge's samples, one per step
  double watershed_area = 0.0;  // km2
  int nSteps = 0;
};

// Shifts the history by one place, dropping the oldest value and putting the new one first: {3, 2,
// 1} with 4 becomes {4, 3, 2}. Going from the back keeps a value from being overwritten before it
// is copied. The history must not be empty, since size() - 1 would wrap around.
void Push(std::vector<double> &h, double v) {
  for (size_t i = h.size() - 1; i > 0; i--) { h[i] = h[i - 1]; }
  h[0] = v;
}

// Copies parameters, forcing and starting state, so it has to run after the model is initialised
// and before its first step; RunSize calls it between the two. From then on the hand loop shares
// no state with the model and can run after it.
HandModel TakeModel(const CModel &m, int nSteps) {
  HandModel h;
  h.nSteps = nSteps;
  h.st = {m.GetStateVarIndex(SURFACE_WATER), m.GetStateVarIndex(ATMOSPHERE), m.GetStateVarIndex(ATMOS_PRECIP),
          m.GetStateVarIndex(PONDED_WATER),  {m.GetStateVarIndex(SOIL, 0), m.GetStateVarIndex(SOIL, 1),
                                              m.GetStateVarIndex(SOIL, 2)},
          m.GetNumStateVars()};
  const int nHRUs = m.GetNumHRUs();
  h.HRU.resize(nHRUs);
  h.S.resize(static_cast<size_t>(nHRUs) * h.st.n);
  for (int k = 0; k < nHRUs; k++) {
    const CHydroUnit &u = *m.GetHydroUnit(k);
    HandHRU &p = h.HRU[k];
    p.area = u.GetArea();
    p.areaM2 = p.area * M2_PER_KM2;
    p.basin = u.GetSubBasinIndex();
    p.lake = u.IsLake();
    if (!p.lake) {
      for (int layer = 0; layer < 3; layer++) { p.cap[layer] = u.GetSoilCapacity(layer); }
      p.tension0 = u.GetSoilTensionStorageCapacity(0);
      p.PET_corr = u.GetSoilProps(0)->PET_CORRECTION;
      p.F_imp = u.GetSurfaceProps()->IMPERMEABLE_FRAC;
      p.B_exp = u.GetSurfaceProps()->B_EXP;
      for (int layer = 0; layer < 2; layer++) {
        p.perc_max[layer] = u.GetSoilProps(layer)->MAX_PERC_RATE;
        p.field_cap[layer] = u.GetSoilProps(layer)->FIELD_CAPACITY;
      }
      const soil_struct &sub = *u.GetSoilProps(1);
      p.base_max = sub.MAX_BASEFLOW_RATE;
      p.base_n = sub.BASEFLOW_N;
      p.base_thresh = sub.BASEFLOW_THRESH;
      p.base_coeff = u.GetSoilProps(2)->BASEFLOW_COEFF;
    }
    p.sloped = u.GetSlope() != 0.0;
    // A level HRU uses its own latitude for both sets, so RunHand can apply one radiation formula
    // to level and sloping HRUs alike.
    const double lat_s = p.sloped ? u.GetLatEq() : u.GetLatRad();
    p.tan_lat = std::tan(u.GetLatRad());
    p.sin_lat_s = std::sin(lat_s);
    p.cos_lat_s = std::cos(lat_s);
    p.tan_lat_s = std::tan(lat_s);
    p.solar_noon = u.GetSolarNoon();
    std::copy(u.GetStateVarArray(), u.GetStateVarArray() + h.st.n, &h.S[static_cast<size_t>(k) * h.st.n]);
  }
  const int nBasins = m.GetNumSubBasins();
  h.basin.resize(nBasins);
  for (int p = 0; p < nBasins; p++) {
    const CSubBasin &b = *m.GetSubBasin(p);
    HandBasin &B = h.basin[p];
    B.down = m.GetDownstreamBasin(p);
    B.order = m.GetBasinOrder(p);
    // Histories and weights are copied with the same length, because RunHand walks the weights and
    // indexes the history with the same counter.
    B.qin.assign(b.GetInflowHistory(), b.GetInflowHistory() + b.GetInflowHistorySize());
    B.qlat.assign(b.GetLateralHistory(), b.GetLateralHistory() + b.GetLatHistorySize());
    B.route.assign(b.GetRoutingHydrograph(), b.GetRoutingHydrograph() + b.GetInflowHistorySize());
    B.unit.assign(b.GetUnitHydrograph(), b.GetUnitHydrograph() + b.GetLatHistorySize());
    B.Qlat_last = b.GetLastLateral();
    B.channel = b.GetReachStorage();
    B.rivulet = b.GetRivuletStorage();
    const CReservoir *pRes = b.GetReservoir();
    B.has_pond = pRes != nullptr;
    // With a reservoir, the starting reach outflow is the reservoir's inflow, not the sub-basin's
    // outflow rate, which is compared with Qres at the end of the run.
    B.Qout = B.has_pond ? b.GetReservoirInflow() : b.GetOutflowRate();
    if (B.has_pond) {
      B.stage = pRes->GetStage();
      B.Qres = pRes->GetOutflowRate();
      HandPond &R = B.pond;
      R.min_stage = pRes->GetMinStage();
      R.max_stage = pRes->GetMaxStage();
      const int N = pRes->GetNumStages();
      for (int i = 0; i < N; i++) {
        // Samples the relations at N evenly spaced stages, from the lowest at i = 0 to the highest
        // at i = N - 1, the spacing that Interp assumes when it turns a stage into an index.
        const double x = R.min_stage + i * (R.max_stage - R.min_stage) / (N - 1);
        R.V.push_back(pRes->GetVolume(x));
        R.Q.push_back(pRes->GetOutflow(x));
        R.A.push_back(pRes->GetArea(x));
      }
      for (int k = 0; k < nHRUs; k++) {
        // The pond's evaporation is driven by the PET of the lake HRU in the same sub-basin. A
        // sub-basin with a reservoir needs such an HRU, because RunHand uses this index without
        // testing for -1.
        if (h.HRU[k].lake && h.HRU[k].basin == p) { B.pond_HRU = k; }
      }
    }
  }
  for (int i = 0; i < nBasins; i++) { h.routing_order.push_back(m.GetOrderedSubBasinIndex(i)); }
  h.watershed_area = m.GetWatershedArea();
  const CGauge &g = *m.GetGauge(0);
  for (int n = 0; n < nSteps; n++) {
    h.P.push_back(g.GetForcingValue(PRECIP, n));
    h.T_ave.push_back(g.GetForcingValue(TEMP_AVE, n));
    h.T_min.push_back(g.GetForcingValue(TEMP_DAILY_MIN, n));
    h.T_max.push_back(g.GetForcingValue(TEMP_DAILY_MAX, n));
  }
  return h;
}

constexpr double TWO_PI_HOUR = 6.283185;  // as the radiation's hour-angle terms take it
constexpr double WATTS_PER_MJ_PER_DAY = 11.574;  // as the forcing file writes radiation

// The radiation integral over the lit part [t1, t2] of the day (d from noon).
inline double DailyRadiation(double sin_d, double cos_d, double sin_l, double cos_l, double noon, double t1,
                             double t2) {
  // The integrand is sin_d sin_l + cos_d cos_l cos(w (t - noon)) with t in days, which gives the
  // difference of sines over w. At the equator with zero declination, from -0.25 to 0.25 about
  // noon 0, the result is 2 / 6.283, or about 0.318.
  const double w = TWO_PI_HOUR;
  return sin_d * sin_l * (t2 - t1) + cos_d * cos_l * (std::sin(w * (t2 - noon)) - std::sin(w * (t1 - noon))) / w;
}

// Gives the lit fraction of the day from the cosine of the sunset hour angle. The two early
// returns are polar night and midnight sun, and they also keep the argument of acos within its
// domain. On the equator x is 0 and the result is 0.5.
inline double DayLength(double tan_d, double tan_l) {
  const double x = -tan_d * tan_l;
  if (x >= 1.0) { return 0.0; }
  if (x <= -1.0) { return 1.0; }
  return std::acos(x) / PI;
}

// The rows the run writes, each cell as the ostream writes it.
struct HandFiles {
  std::ofstream storage, hydrographs, stages, balance, forcings, soil;
  explicit HandFiles(const std::string &dir)
      : storage(dir + "hand_WatershedStorage.csv"),
        hydrographs(dir + "hand_Hydrographs.csv"),
        stages(dir + "hand_ReservoirStages.csv"),
        balance(dir + "hand_WatershedMassEnergyBalance.csv"),
        forcings(dir + "hand_ForcingFunctions.csv"),
        soil(dir + "hand_SOIL[0]_Monthly_Average_ByHRU.csv") {}
  // Closing flushes the buffers. RunHand does this before it reads the clock for the last time, so
  // the flush counts in its time, just as closing the model's streams counts as writing.
  void Close() {
    for (std::ofstream *f : {&storage, &hydrographs, &stages, &balance, &forcings, &soil}) { f->close(); }
  }
};

// The step of the model on plain arrays, the rows included; gives the seconds.
double RunHand(HandModel &h, const std::string &dir) {
  // The clock starts before the files are opened and stops after they are closed. The run
  // overwrites h, which ends at the final state that SameResults compares, so a second run would
  // need a fresh TakeModel.
  const Clock::time_point start = Clock::now();
  const Stores &st = h.st;
  const int nSV = st.n;
  const int nHRUs = static_cast<int>(h.HRU.size());
  const int nBasins = static_cast<int>(h.basin.size());
  const double dt = Options.timestep;
  const double step_s = SEC_PER_DAY * dt;
  const double WA = h.watershed_area;
  HandFiles out(dir);
  std::vector<double> routed(nBasins), Qin(nBasins);
  std::vector<double> soil_sum(nHRUs, 0.0);  // SOIL[0] over the month so far
  int soil_count = 0;
  double cum_in = 0.0, cum_out = 0.0, total0 = 0.0;
  constexpr int N_CONNECTIONS = 14;  // 7 of precipitation, 2 of infiltration, 5 more
  // Slot 0 is rain on lakes, 3 rain on land, 7 infiltration, 8 runoff and 9 soil evaporation; 10
  // and 12 are percolation out of layers 0 and 1, 11 and 13 baseflow from layers 1 and 2. The
  // other slots stay at zero but are written too, which keeps the columns in place.
  double cum[N_CONNECTIONS] = {};  // m3 moved per connection (area weighted), since the start

  // The watershed rows of a time; sums are mm x km2.
  auto write_rows = [&](const time_struct &tt, double precip_sum, const double *store_sum, const double *forcing_sum,
                        double day_angle, bool first) {
    double channel = 0.0, rivulet = 0.0;
    for (const HandBasin &B : h.basin) {
      channel += B.channel + (B.has_pond ? B.pond.Interp(B.stage, B.pond.V, true) : 0.0);
      rivulet += B.rivulet;
    }
    // Turns cubic metres into millimetres over the watershed: 5,000 m3 on 10 km2 is 5,000 /
    // 10,000,000 m, or 0.5 mm. The pond's volume has been counted with the channel above.
    channel = channel / (M2_PER_KM2 * WA) * MM_PER_METER;
    rivulet = rivulet / (M2_PER_KM2 * WA) * MM_PER_METER;
    double total = channel + rivulet;
    for (int i = 0; i < 6; i++) { total += store_sum[i] / WA; }
    // The first row fixes the storage that the balance is measured from, so it has to be written
    // before any step is taken.
    if (first) { total0 = total; }
    const std::string hour = "00:00:00.00";
    std::ofstream &s = out.storage;
    s << tt.model_time << ',' << tt.date_string << ',' << hour << ',';
    if (first) {
      s << "---,---,";
    } else {
      s << precip_sum / WA << ',' << 0.0 << ',';
    }
    s << channel << ',' << rivulet;
    for (int i = 0; i < 6; i++) { s << ',' << store_sum[i] / WA; }
    // The last column is the closure of the water balance, the gain in storage less input plus
    // outflow, and stays near zero when no water is lost. The totals are captured by reference, so
    // they must be brought up to date before a row is written.
    s << ',' << total << ',' << cum_in << ',' << cum_out << ',' << (total - total0) + (cum_out - cum_in) << '\n';

    std::ofstream &q = out.hydrographs;
    q << tt.model_time << ',' << tt.date_string << ',' << hour << ',';
    if (first) {
      q << "---";
    } else {
      q << precip_sum / WA;
    }
    for (const HandBasin &B : h.basin) {  // the step's mean flows
      if (first) {
        // Before the first step there is no previous flow to average with, so the starting row
        // shows the current flows. Later rows take the mean of the flows at both ends of the step.
        q << ',' << B.Outflow();
        if (B.has_pond) { q << ',' << B.Qout; }
      } else {
        q << ',' << (B.has_pond ? 0.5 * (B.Qres + B.Qres_last) : 0.5 * (B.Qout + B.Qout_last));
        if (B.has_pond) { q << ',' << 0.5 * (B.Qout + B.Qout_last); }
      }
    }
    q << '\n';
    std::ofstream &r = out.stages;
    r << tt.model_time << ',' << tt.date_string << ',' << hour << ',' << precip_sum / WA;
    for (const HandBasin &B : h.basin) {
      if (B.has_pond) { r << ',' << B.stage; }
    }
    r << '\n';
    std::ofstream &b = out.balance;
    b << tt.model_time << ',' << tt.date_string << ',' << hour;
    for (double c : cum) { b << ',' << c / WA; }
    b << '\n';
    // The forcing fields that no process of this model reads are not computed: 0.
    std::ofstream &f = out.forcings;
    f << tt.model_time << ',' << tt.date_string << ',' << hour << ',' << day_angle << ',' << forcing_sum[0] / WA
      << ',' << 0.0;
    for (int i = 1; i < 5; i++) { f << ',' << forcing_sum[i] / WA; }
    f << ",0,0,0,0,0,0," << forcing_sum[5] / WA * WATTS_PER_MJ_PER_DAY << ",0,0,0," << forcing_sum[6] / WA << ',' << forcing_sum[6] / WA
      << ",1,0\n";
  };

  out.soil << ",HRU:";
  for (int k = 0; k < nHRUs; k++) { out.soil << ',' << k + 1; }
  out.soil << "\ntime,month";
  for (int k = 0; k < nHRUs; k++) { out.soil << ",mean"; }
  out.soil << '\n';

  time_struct tt, end_tt;
  JulianConvert(0.0, Options.julian_start_day, Options.julian_start_year, tt);
  {
    double store_sum[6] = {}, forcing_sum[7] = {};
    for (int k = 0; k < nHRUs; k++) {
      const double *s = &h.S[static_cast<size_t>(k) * nSV];
      // The precipitation store is left out of the sums because it only gives water and runs
      // further below zero with the rain; counting it would cancel the input in the balance.
      // Evaporated water stays in the atmosphere store and so counts as stored, not as outflow.
      const int order[6] = {st.SW, st.atmos, st.pond, st.soil[0], st.soil[1], st.soil[2]};
      for (int i = 0; i < 6; i++) { store_sum[i] += s[order[i]] * h.HRU[k].area; }
    }
    write_rows(tt, 0.0, store_sum, forcing_sum, 0.0, true);
  }
  std::vector<double> pond_PET(nHRUs, 0.0);
  for (int n = 0; n < h.nSteps; n++) {
    const double t = n * dt;
    // The day's sun.
    const double day_angle =
        6.2831853071796 * (std::floor(tt.julian_day) + 0.5) / (IsLeapYear(tt.year) ? 366.0 : 365.0);
    // These terms depend on the date alone and are computed once per step for all HRUs. The
    // declination, in radians, swings by about 23.45 degrees either way and crosses zero at a day
    // angle of 1.384, some 80 days into the year.
    const double declination = 0.40928 * std::sin(day_angle - 1.384);
    const double sin_d = std::sin(declination), cos_d = std::cos(declination), tan_d = std::tan(declination);
    const double ecc = 1.00011 + 0.034221 * std::cos(day_angle) + 0.00128 * std::sin(day_angle) +
                       0.000719 * std::cos(2.0 * day_angle) + 0.000077 * std::sin(2.0 * day_angle);
    const double P = h.P[n];
    const double T = h.T_ave[n], range = h.T_max[n] - h.T_min[n];

    // Both arrays are added to during the step, routed by the HRUs and Qin by the sub-basins
    // upstream, so they have to start from zero each time.
    for (int b = 0; b < nBasins; b++) { routed[b] = Qin[b] = 0.0; }
    double precip_sum = 0.0, store_sum[6] = {}, forcing_sum[7] = {};
    for (int k = 0; k < nHRUs; k++) {
      const HandHRU &u = h.HRU[k];
      double *s = &h.S[static_cast<size_t>(k) * nSV];
      // Extraterrestrial radiation of the day and the Hargreaves PET.
      const double half_day = DayLength(tan_d, u.tan_lat) / 2.0;
      const double half_day_s = u.sloped ? DayLength(tan_d, u.tan_lat_s) / 2.0 : half_day;
      const double noon = u.solar_noon;
      // The surface is lit while the sun is above both the true horizon and its own plane, so the
      // interval is the overlap of the two. Where they do not overlap, t1 passes t2 and both are
      // set to zero, which makes the integral zero.
      double t1 = std::max(-half_day, noon - half_day_s);
      double t2 = std::min(half_day, noon + half_day_s);
      if (t1 > t2) { t1 = t2 = 0.0; }
      double I = DailyRadiation(sin_d, cos_d, u.sin_lat_s, u.cos_lat_s, noon, t1, t2);
      // A slope can be lit twice in one day: a is its next sunrise, b its previous sunset. With
      // half_day 0.4, noon 0.3 and half_day_s 0.4, the main interval is -0.1 to 0.4 and b is -0.3,
      // so -0.4 to -0.3 is added.
      const double a = 1.0 + noon - half_day_s;
      const double b = noon - 1.0 + half_day_s;
      if (half_day > a) {
        I += DailyRadiation(sin_d, cos_d, u.sin_lat_s, u.cos_lat_s, noon, a, half_day);
      } else if (b > -half_day) {
        I += DailyRadiation(sin_d, cos_d, u.sin_lat_s, u.cos_lat_s, noon, -half_day, b);
      }
      const double ET = 118.1 * ecc * I;
      // A maximum below the minimum gives zero before the square root could return NaN, and a mean
      // temperature under -17.8 gives zero through the max.
      const double PET = range < 0.0 ? 0.0 : std::max(0.0, 0.0023 * (ET / 2.501) * std::sqrt(range) * (T + 17.8));

      const double rain = P * dt;
      s[st.precip] -= rain;
      if (u.lake) {
        s[st.SW] += rain;
        cum[0] += rain * u.area;
        // A lake HRU does not evaporate here. Its PET is kept for the routing below, which takes
        // the loss from the pond over the area that belongs to its stage.
        pond_PET[k] = PET;
      } else {
        s[st.pond] += rain;
        cum[3] += rain * u.area;
        // Infiltration by the saturated share of the HRU, limited by the water and the room.
        const double w = std::max(s[st.pond], 0.0) / dt;
        // The clamp keeps 1 - x from going negative inside pow, and a layer without capacity
        // counts as full. With w = 10, F_imp = 0.2, x = 0.5 and B_exp = 2, runoff is 2 + 0.8 x 7.5
        // = 8 and infiltration is 2.
        const double x = u.cap[0] > 0.0 ? std::min(std::max(s[st.soil[0]] / u.cap[0], 0.0), 1.0) : 1.0;
        double runoff = u.F_imp * w + (1.0 - u.F_imp) * ((1.0 - std::pow(1.0 - x, u.B_exp)) * w);
        double infil = w - runoff;
        infil = std::min(infil, std::max(s[st.pond], 0.0) / dt);
        const double room = std::max(u.cap[0] - s[st.soil[0]], 0.0) / dt;
        // Water that finds no room in the soil is added to the runoff, which has to happen before
        // infil itself is cut. With infil 2 and room 0.5, runoff grows by 1.5. The two together
        // still make w, so the ponded store empties in the step.
        runoff += infil - std::min(infil, room);
        infil = std::min(infil, room);
        double moved = infil * dt;
        s[st.pond] -= moved;
        s[st.soil[0]] += moved;
        cum[7] += moved * u.area;
        moved = runoff * dt;
        s[st.pond] -= moved;
        s[st.SW] += moved;
        cum[8] += moved * u.area;
        // HBV soil evaporation from the top layer.
        const double E = PET * u.PET_corr;
        // Evaporation rises linearly with the water in the top layer, up to the full rate at its
        // tension storage. It reads the store after this step's infiltration, since each process
        // acts on what the one before it left; another order would give other results than the
        // solver's.
        double evap = E * (u.tension0 > 0.0 ? std::min(s[st.soil[0]] / u.tension0, 1.0) : 0.0);
        evap = std::max(std::min(evap, std::max(s[st.soil[0]], 0.0) / dt), 0.0);
        moved = evap * dt;
        s[st.soil[0]] -= moved;
        s[st.atmos] += moved;
        cum[9] += moved * u.area;
        // Drainage above field capacity down the profile; each lower layer
        // gives baseflow after it has been fed.
        for (int layer = 0; layer < 2; layer++) {
          const int from = st.soil[layer], to = st.soil[layer + 1];
          const double K = u.cap[layer], FC = u.field_cap[layer] * K;
          double perc = 0.0;
          // Percolation rises from zero at field capacity to perc_max at a full layer: with
          // capacity 100, field capacity 30, 65 in store and perc_max 10, it is 10 x 35 / 70 = 5.
          // The test K > FC avoids dividing by zero. The lines below limit it to the water above
          // and the room below.
          if (K > 0.0) { perc = K > FC ? u.perc_max[layer] * std::max(s[from] - FC, 0.0) / (K - FC) : 0.0; }
          perc = std::min(perc, std::max(s[from], 0.0) / dt);
          perc = std::min(perc, std::max(u.cap[layer + 1] - s[to], 0.0) / dt);
          perc = std::max(perc, 0.0);
          moved = perc * dt;
          s[from] -= moved;
          s[to] += moved;
          cum[10 + 2 * layer] += moved * u.area;
          const double K_to = u.cap[layer + 1];
          // Read after the percolation has arrived, so baseflow sees the water that has just come
          // in, and the next pass percolates from what baseflow leaves.
          const double S_to = K_to > 0.0 ? std::min(std::max(s[to], 0.0), K_to) : 0.0;
          double base = 0.0;
          if (layer == 0) {
            const double f = K_to > 0.0 ? S_to / K_to : 0.0, th = u.base_thresh;
            // Zero up to the threshold, then a power of the share of the range above it. With f =
            // 0.7, th = 0.4, base_n = 2 and base_max = 8, it is 8 x 0.5 squared, or 2.
            base = (K_to > 0.0 && f > th) ? u.base_max * std::pow((f - th) / (1.0 - th), u.base_n) : 0.0;
          } else {
            base = u.base_coeff * S_to;
          }
          base = std::max(std::min(base, s[to] / dt), 0.0);
          moved = base * dt;
          s[to] -= moved;
          s[st.SW] += moved;
          cum[11 + 2 * layer] += moved * u.area;
        }
      }
      // Surface water leaves for the sub-basin.
      routed[u.basin] += (s[st.SW] * METER_PER_MM) * u.areaM2;
      // The volume has just been handed to the sub-basin in cubic metres, so clearing the store
      // keeps it from being counted again next step. That is also why store_sum[0] gets no term
      // below and stays zero.
      s[st.SW] = 0.0;

      precip_sum += P * u.area;
      store_sum[1] += s[st.atmos] * u.area;
      store_sum[2] += s[st.pond] * u.area;
      for (int i = 0; i < 3; i++) { store_sum[3 + i] += s[st.soil[i]] * u.area; }
      soil_sum[k] += s[st.soil[0]];
      forcing_sum[0] += P * u.area;
      forcing_sum[1] += T * u.area;
      forcing_sum[2] += h.T_min[n] * u.area;
      forcing_sum[3] += h.T_max[n] * u.area;
      forcing_sum[4] += T * u.area;
      forcing_sum[5] += ET * u.area;
      forcing_sum[6] += PET * u.area;
    }

    // Routing, upstream first.
    double volume = 0.0;  // m3 leaving the watershed
    for (int m = 0; m < nBasins; m++) {
      // A sub-basin adds its outflow to Qin of the one downstream at the end of its turn. Going
      // upstream first means that Qin[p] is complete when it is read here.
      const int p = h.routing_order[m];
      HandBasin &B = h.basin[p];
      Push(B.qin, Qin[p]);
      Push(B.qlat, routed[p] / (dt * SEC_PER_DAY));
      double Qlat = 0.0, O = 0.0;
      for (size_t i = 0; i < B.unit.size(); i++) { Qlat += B.unit[i] * B.qlat[i]; }
      for (size_t i = 0; i < B.route.size(); i++) { O += B.route[i] * B.qin[i]; }
      // Kept before Qout is overwritten: the pond's balance needs its inflow at both ends of the
      // step.
      const double O_old = B.Qout;
      const double Qnew = O + Qlat;
      B.Qout_last = B.Qout;
      B.Qout = Qnew;
      if (B.has_pond) {
        const HandPond &R = B.pond;
        // Turns mm/d into m/s, so that multiplying by the pond's area gives a flow: 4.32 mm/d is
        // 5e-8 m/s.
        const double e = pond_PET[B.pond_HRU] / SEC_PER_DAY / MM_PER_METER;
        const double target =
            R.Interp(B.stage, R.V, true) + (O_old + Qnew - B.Qres - e * R.Interp(B.stage, R.A, false)) / 2.0 * step_s;
        double stage = R.min_stage;
        // The new stage x solves V(x) + (Q(x) + e A(x)) / 2 x step_s = target, where target holds
        // the terms known from the start of the step and the new inflow. A negative target means
        // more is taken than the pond holds, and the stage stays at its minimum.
        if (target >= 0.0) {
          auto g = [&](double x) {
            return R.Interp(x, R.V, true) + (R.Interp(x, R.Q, false) + e * R.Interp(x, R.A, false)) / 2.0 * step_s;
          };
          stage = B.stage;
          double omega = 1.0, change;
          int count = 0;
          // Newton's method with a slope taken over a stage difference of 0.001, starting from the
          // old stage. It stops at a change of 1e-4, far coarser than the 1e-9 that SameResults
          // asks for, so starting point, difference, damping and stopping rule all have to match
          // the model's for the results to agree.
          do {
            const double gh = g(stage);
            const double slope = (g(stage + 0.001) - gh) / 0.001;
            // On a flat spot the division is avoided and the stage is nudged by 1e-7; that is
            // below the stopping limit, so the loop ends there.
            change = slope == 0.0 ? 1e-7 : -(gh - target) / slope;
            stage += omega * change;
            if (count > 3) { omega = 0.9; }
            count++;
          } while (count < 20 && std::fabs(change) > 1e-4);
        }
        B.stage_last = B.stage;
        B.stage = stage;
        B.Qres_last = B.Qres;
        B.Qres = R.Interp(stage, R.Q, false);
        // Evaporated volume from the mean of the areas at the old and new stage, which is why
        // stage_last is saved before stage is replaced.
        B.losses = 0.5 * e * (R.Interp(B.stage_last, R.A, false) + R.Interp(stage, R.A, false)) * step_s;
      }
      const double into_reach = 0.5 * (Qlat + B.Qlat_last) * step_s;
      // Storage in the reach changes by the mean flows in and out over the step. The inflow
      // history needs at least two entries, because the mean uses the new value and the one before
      // it.
      B.channel += into_reach + 0.5 * (B.qin[0] + B.qin[1]) * step_s - 0.5 * (B.Qout + B.Qout_last) * step_s;
      B.rivulet += B.qlat[0] * step_s - into_reach;
      B.Qlat_last = Qlat;
      // Comes after the pond has been solved, since Outflow() returns the new Qres where there is
      // one.
      if (B.down != -1) { Qin[B.down] += B.Outflow(); }
    }
    for (const HandBasin &B : h.basin) {
      // Flow leaves the watershed only from sub-basins of order 0, while pond evaporation is
      // counted wherever a pond lies; losses is zero without one.
      if (B.order == 0) {
        volume += B.has_pond ? 0.5 * (B.Qres + B.Qres_last) * step_s : 0.5 * (B.Qout + B.Qout_last) * step_s;
      }
      volume += B.losses;
    }
    cum_in += precip_sum / WA * dt;
    cum_out += volume / (M2_PER_KM2 * WA) * MM_PER_METER;

    JulianConvert(t + dt, Options.julian_start_day, Options.julian_start_year, end_tt);
    write_rows(end_tt, precip_sum, store_sum, forcing_sum, day_angle, false);
    soil_count++;
    // The step that ends in a new month still belongs to the old one, so its storage is added
    // before the mean is written and the row is labelled from the start of the step. A run that
    // stops within a month writes no row for that part.
    if (end_tt.month != tt.month || end_tt.year != tt.year) {
      out.soil << end_tt.model_time << ',' << tt.date_string.substr(0, 7);
      for (int k = 0; k < nHRUs; k++) {
        out.soil << ',' << soil_sum[k] / soil_count;
        soil_sum[k] = 0.0;
      }
      out.soil << ",\n";
      soil_count = 0;
    }
    tt = end_tt;
  }

  // The final state of every HRU and sub-basin.
  std::ofstream state(dir + "hand_solution.jdc");
  // Seventeen significant digits are enough for a double to be read back exactly.
  state.precision(17);
  state << ":HRUStateVariableTable\n";
  for (int k = 0; k < nHRUs; k++) {
    state << "  " << k + 1;
    for (int i = 0; i < nSV; i++) { state << ',' << h.S[static_cast<size_t>(k) * nSV + i]; }
    state << '\n';
  }
  state << ":EndHRUStateVariableTable\n";
  for (const HandBasin &B : h.basin) {
    state << B.channel << ',' << B.rivulet << ',' << B.Qout << ',' << B.stage << '\n';
  }
  state.close();
  out.Close();
  return Seconds(start, Clock::now());
}

// The small absolute term lets two values near zero pass where a relative limit alone would be too
// strict. At 100 the allowed difference is about 1e-7. A NaN on either side makes the comparison
// false and so counts as a difference.
bool Close(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)) + 1e-12; }

// The model's final stores and flows against the hand loop's; the first few
// differences are printed.
bool SameResults(const CModel &m, const HandModel &h) {
  int differences = 0;
  auto report = [&](const std::string &what, double model, double hand) {
    if (Close(model, hand)) { return; }
    // The counter goes up for every mismatch, also for those not printed, because the result
    // depends on it being zero.
    if (differences++ < 5) { std::printf("    %s: model %.17g, hand loop %.17g\n", what.c_str(), model, hand); }
  };
  for (int k = 0; k < m.GetNumHRUs(); k++) {
    for (int i = 0; i < h.st.n; i++) {
      report("HRU " + std::to_string(m.GetHydroUnit(k)->GetID()) + " store " + std::to_string(i),
             m.GetHydroUnit(k)->GetStateVarValue(i), h.S[static_cast<size_t>(k) * h.st.n + i]);
    }
  }
  for (int p = 0; p < m.GetNumSubBasins(); p++) {
    const CSubBasin &b = *m.GetSubBasin(p);
    report("outflow of sub-basin " + std::to_string(b.GetID()), b.GetOutflowRate(), h.basin[p].Outflow());
    if (b.GetReservoir() != nullptr) {
      report("stage in sub-basin " + std::to_string(b.GetID()), b.GetReservoir()->GetStage(), h.basin[p].stage);
    }
  }
  return differences == 0;
}

// ---- one size, in a process of its own ------------------------------------------------

struct Result {
  // The child sends this struct through a pipe as raw bytes, so it must stay trivially copyable: a
  // string, vector or pointer added here would mean nothing in the parent.
  int nHRUs = 0, steps = 0, files = 0;
  long input_bytes = 0;
  double raw = 0, reading = 0, init = 0, stepping = 0, writing = 0, hand = 0;
  long rss_kb = 0;
  bool same = false;
};

long MaxRSSkB() {
  rusage usage{};
  // On Linux ru_maxrss is in kilobytes. It is a peak that does not fall when memory is freed, so
  // the moment of the call decides what is included.
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Sets the global Options and pModel and starts from their initial state, which is another reason
// why main gives each size its own process.
Result RunSize(int nHRUs, int days) {
  bench::CScratchDir scratch("whole_run");
  const std::string dir = scratch.Path();
  fs::create_directories(dir + "out");
  fs::create_directories(dir + "hand");
  WriteScaledExample(dir, nHRUs, days);

  Result r;
  Options.jdi_filename = dir + "bench.jdi";
  Options.jdp_filename = dir + "bench.jdp";
  Options.jdh_filename = dir + "bench.jdh";
  Options.jdc_filename = dir + "bench.jdc";
  Options.jdt_filename = dir + "bench.jdt";
  Options.output_dir = dir + "out/";
  Options.silent_mode = true;
  Options.version = JENDO_VERSION_TEXT;
  g_output_directory = Options.output_dir;
  g_suppress_warnings = true;

  // The raw read, best of three: a reference, so the least disturbed.
  double check = 0.0;
  r.raw = 1e99;
  for (int rep = 0; rep < 3; rep++) {
    const Clock::time_point from = Clock::now();
    long words = 0;
    for (const char *ext : {"jdi", "jdp", "jdh", "jdc", "jdt"}) { check += bench::RawRead(dir + "bench." + ext, words); }
    r.raw = std::min(r.raw, Seconds(from, Clock::now()));
  }
  for (const char *ext : {"jdi", "jdp", "jdh", "jdc", "jdt"}) {
    r.input_bytes += static_cast<long>(fs::file_size(dir + "bench." + ext));
  }
  if (check == 1.2345) { std::printf("\n"); }  // keeps the raw read's sums alive

  Clock::time_point start = Clock::now();
  CStateVariable::Initialize();
  ParseInputFiles(pModel, Options);
  CheckForErrorWarnings();
  r.reading = Seconds(start, Clock::now());
  start = Clock::now();
  pModel->Initialize(Options);
  r.init = Seconds(start, Clock::now());
  r.nHRUs = pModel->GetNumHRUs();

  // The small subtraction keeps a quotient that rounds just above a whole number from adding a
  // step: 60.0000000001 still gives 60. The count is later checked against the steps the model
  // really took.
  const int steps = static_cast<int>(std::ceil(Options.duration / Options.timestep - 1e-9));
  HandModel hand = TakeModel(*pModel, steps);
  TimedModel timed{*pModel};
  time_struct tt;
  start = Clock::now();
  RunTimeZero(timed, Options, tt);
  r.steps = RunTimeLoop(timed, Options, tt);
  const double loop = Seconds(start, Clock::now());
  start = Clock::now();
  pModel->WriteMajorOutput("solution", Options, tt, true);
  pModel->CloseOutputStreams();
  r.writing = timed.output_seconds + Seconds(start, Clock::now());
  r.stepping = loop - timed.output_seconds;
  // Read before RunHand, so the buffers and streams of the hand loop do not raise the model's
  // peak.
  r.rss_kb = MaxRSSkB();
  for (const auto &entry : fs::directory_iterator(dir + "out")) { r.files += entry.path().extension() == ".csv"; }

  r.hand = RunHand(hand, dir + "hand/");
  r.same = r.steps == steps && SameResults(*pModel, hand);

  CModel *m = pModel;
  // The global is cleared first, so nothing that runs during the destruction can reach the model
  // through it.
  pModel = nullptr;
  delete m;
  return r;
}

}  // namespace

int main(int argc, char **argv) {
  struct Size {
    int nHRUs, days;
  };
  std::vector<Size> sizes = {{1000, 3652}, {10000, 3652}, {100000, 366}};
  if (bench::Smoke(argc, argv)) { sizes = {{20, 60}}; }
  // The bound leaves room for both values after the option. Coming after the smoke test, --size
  // overrides it when both are given.
  for (int i = 1; i + 2 < argc; i++) {
    if (std::strcmp(argv[i], "--size") == 0) { sizes = {{std::atoi(argv[i + 1]), std::atoi(argv[i + 2])}}; }
  }
  for (int i = 1; i + 1 < argc; i++) {
    if (std::strcmp(argv[i], "--inputs") == 0) {
      fs::create_directories(argv[i + 1]);
      // Only the first size is written, so without --size or --smoke this gives the inputs for
      // 1,000 HRUs.
      WriteScaledExample(std::string(argv[i + 1]) + "/", sizes[0].nHRUs, sizes[0].days);
      return 0;
    }
  }
  std::printf("Whole run of the bundled example scaled up: daily steps, all its outputs; times per HRU-step\n"
              "(reading and initialisation per HRU), R_whole = (stepping + writing) / hand loop\n\n");
  std::printf("%7s %6s %9s %8s %6s %10s %10s %10s %10s %9s %8s %10s\n", "HRUs", "steps", "reading", "raw", "ratio",
              "init", "stepping", "writing", "hand loop", "R_whole", "RSS", "RSS/HRU");
  std::printf("%7s %6s %9s %8s %6s %10s %10s %10s %10s %9s %8s %10s\n", "", "", "s", "s", "", "us/HRU", "ns", "ns",
              "ns", "", "MB", "kB");
  std::vector<Result> results;
  bool ok = true;
  for (const Size &size : sizes) {
    // Text still in the buffer would be copied by fork and printed by both processes, so it is
    // flushed first.
    std::fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0) { return 1; }
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      const Result r = RunSize(size.nHRUs, size.days);
      const bool written = write(fds[1], &r, sizeof(r)) == static_cast<ssize_t>(sizeof(r));
      // _exit skips the flushing of stdio, so the differences printed by SameResults would be lost
      // without this call.
      std::fflush(stdout);
      _exit(written ? 0 : 1);
    }
    // The parent has to give up its write end, or read would wait for ever if the child died
    // without sending anything.
    close(fds[1]);
    Result r;
    // Reading before waiting is enough in one call, as the struct is far smaller than the 512
    // bytes that POSIX lets a pipe write without splitting. If the child fails, or fork itself
    // did, the pipe closes empty, read returns 0 and the run is reported as failed.
    const bool got = read(fds[0], &r, sizeof(r)) == static_cast<ssize_t>(sizeof(r));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("FAILED: the run of %d HRUs did not finish\n", size.nHRUs);
      return 1;
    }
    const double HRU_steps = static_cast<double>(r.nHRUs) * r.steps;
    std::printf("%7d %6d %9.3f %8.3f %6.2f %10.2f %10.1f %10.1f %10.1f %9.2f %8.1f %10.2f\n", r.nHRUs, r.steps,
                r.reading, r.raw, r.reading / r.raw, r.init / r.nHRUs * 1e6, r.stepping / HRU_steps * 1e9,
                r.writing / HRU_steps * 1e9, r.hand / HRU_steps * 1e9, (r.stepping + r.writing) / r.hand,
                r.rss_kb / 1024.0, static_cast<double>(r.rss_kb) / r.nHRUs);
    if (!r.same) {
      std::printf("FAILED: the model's final stores or flows are not those of the hand loop\n");
      // A mismatch does not end the benchmark: the remaining sizes still run and print, and the
      // exit code reports it at the end.
      ok = false;
    }
    results.push_back(r);
  }
  // The scaling summary compares sizes by position and so needs the three default ones. Its limits
  // are printed for the reader only; missing them does not change the exit code.
  if (results.size() == 3) {
    auto per_step = [](const Result &r) { return (r.stepping + r.writing) / (static_cast<double>(r.nHRUs) * r.steps); };
    std::printf("\nstepping + writing per HRU-step, 100,000 HRUs against 1,000: %.2f x (at most 1.3 wanted)\n",
                per_step(results[2]) / per_step(results[0]));
    std::printf("initialisation per HRU, 100,000 HRUs against 10,000:        %.2f x (at most 1.5 wanted)\n",
                (results[2].init / results[2].nHRUs) / (results[1].init / results[1].nHRUs));
    std::printf("R_whole at 10,000 HRUs: %.2f (at most 4 wanted); reading against the raw read at most 2 wanted\n",
                (results[1].stepping + results[1].writing) / results[1].hand);
  }
  return ok ? 0 : 1;
}
