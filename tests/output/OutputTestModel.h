// A small watershed for the output tests, the run as the driver makes it,
// and the readers the tests check the files with.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/DateTime.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/HydroProcessABC.h"
#include "model/HydroUnit.h"
#include "model/JendoMain.h"
#include "model/Model.h"
#include "routing/Reservoir.h"
#include "routing/SubBasin.h"
#include "support/ModelBuilder.h"
#include "support/TestEnvironment.h"
#include "support/TestProcesses.h"

namespace output_test {

// All precipitation of the step into the top soil layer.
class RainIntoSoil : public CHydroProcessABC {
 public:
  RainIntoSoil()
      : CHydroProcessABC(PRECIPITATION, pModel->GetStateVarIndex(ATMOS_PRECIP),
                         pModel->GetStateVarIndex(SOIL, 0)) {}
  void GetParticipatingParamList(std::string *, class_type *, int &nP) const override { nP = 0; }
  void GetRatesOfChange(const double *, const CHydroUnit *pHRU, const optStruct &, const time_struct &,
                        double *rates) const override {
    rates[0] = pHRU->GetForcingFunctions()->precip;
  }
  void ApplyConstraints(const double *, const CHydroUnit *, const optStruct &, const time_struct &,
                        double *) const override {}
};

inline ModelBuilder::ProcessFactory Linear(sv_type from, int from_layer, sv_type to, int to_layer, double k,
                                           process_type type = BASEFLOW) {
  return [=](CModel &m) -> CHydroProcessABC * {
    return new CmvLinearTest(m.GetStateVarIndex(from, from_layer), m.GetStateVarIndex(to, to_layer), k, type);
  };
}

// Two sub-basins (1 drains into 2), three HRUs of uneven areas, two soil
// layers, rain of 5 mm/d, drainage to the surface and a loss to the
// atmosphere.
inline void SmallWatershed(ModelBuilder &b) {
  b.SoilLayers(2).SubBasin(1, 2).SubBasin(2, -1);
  b.HRU(11, 1, 2.5).State(SOIL, 0, 20.0).State(SOIL, 1, 40.0);
  b.HRU(12, 1, 7.5).State(SOIL, 0, 30.0).State(SOIL, 1, 10.0);
  b.HRU(21, 2, 10.0).State(SOIL, 0, 5.0).State(PONDED_WATER, -1, 4.0);
  b.Gauge("G").Forcing(PRECIP, 5.0).Forcing(TEMP_AVE, 3.0);
  b.Process([](CModel &) { return new RainIntoSoil(); })
      .Process(Linear(SOIL, 0, SOIL, 1, 0.2, PERCOLATION))
      .Process(Linear(SOIL, 1, SURFACE_WATER, -1, 0.1))
      .Process(Linear(SOIL, 0, ATMOSPHERE, -1, 0.05, SOIL_EVAPORATION));
}

// Three sub-basins with reservoirs: "Dam" (1) and an unnamed one (3) are
// gauged, "Hidden" (2) is not; 1 and 2 drain into 3.
inline void ReservoirWatershed(ModelBuilder &b) {
  auto basin = [](long ID, const char *name, long down, bool gauged, double stage) {
    return [=](CModel &m) {
      CSubBasin *pB = new CSubBasin(ID, name, &m, down, nullptr, PARAM_AUTO, PARAM_AUTO, gauged);
      pB->AddReservoir(new CReservoir(std::string("Lake") + std::to_string(ID), ID, RESROUTE_STANDARD, 5.0e5, 1.0,
                                      8.0, 1.0, 2.0e5, 0.0));
      pB->SetReservoirStage(stage);
      return pB;
    };
  };
  b.SoilLayers(2);
  b.SubBasin(basin(1, "Dam", 3, true, 0.25)).SubBasin(basin(2, "Hidden", 3, false, 0.5));
  b.SubBasin(basin(3, "", -1, true, 0.1));
  b.HRU(1, 1, 20.0).State(SOIL, 0, 50.0).HRU(2, 2, 10.0).State(SOIL, 0, 30.0).HRU(3, 3, 5.0);
  b.Gauge("G").Forcing(PRECIP, 5.0).Forcing(TEMP_AVE, 3.0);
  b.Process([](CModel &) { return new RainIntoSoil(); }).Process(Linear(SOIL, 0, SURFACE_WATER, -1, 0.2));
}

// Model time 0 and every step, as the driver runs them; the files are then
// closed so that the tests can read them.
inline time_struct RunAndClose(CModel &m) {
  time_struct tt;
  RunTimeZero(m, Options, tt);
  RunTimeLoop(m, Options, tt);
  m.CloseOutputStreams();
  return tt;
}

// The cells of one csv line, quoted cells as a standard csv reader takes them.
inline std::vector<std::string> CsvCells(const std::string &line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); i++) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cells.back() += '"';
        i++;
      } else if (c == '"') {
        quoted = false;
      } else {
        cells.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

inline std::vector<std::vector<std::string>> ReadCsv(const std::string &path) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string &line : ReadLines(path)) { rows.push_back(CsvCells(line)); }
  return rows;
}

inline double Number(const std::string &cell) {
  char *end = nullptr;
  const double v = std::strtod(cell.c_str(), &end);
  EXPECT_TRUE(end != cell.c_str() && *end == '\0') << "not a number: '" << cell << "'";
  return v;
}

// The names of the files in a directory, sorted.
inline std::vector<std::string> FilesIn(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The working directory for the debug file, restored at the end of the scope.
class ScopedWorkingDir {
 public:
  explicit ScopedWorkingDir(const std::string &dir) {
    char buffer[4096];
    if (getcwd(buffer, sizeof(buffer)) != nullptr) { _saved = buffer; }
    if (chdir(dir.c_str()) != 0) { ADD_FAILURE() << "cannot enter " << dir; }
  }
  ~ScopedWorkingDir() {
    if (!_saved.empty() && chdir(_saved.c_str()) != 0) { ADD_FAILURE() << "cannot return to " << _saved; }
  }
  ScopedWorkingDir(const ScopedWorkingDir &) = delete;
  ScopedWorkingDir &operator=(const ScopedWorkingDir &) = delete;

 private:
  std::string _saved;
};

}  // namespace output_test
