/*
 * Turns the model's gauged sub-basins into a table of flows by planning the columns once and
 * letting both the header and the rows walk that plan, which keeps titles and values aligned. The
 * plan holds positions, not pointers, so header and rows need the model it was made from, with
 * sub-basins and observed series in unchanged order. A row takes its outflow from HydrographFlow
 * and its observed values from ObservedSampleAt.
 */
#include "output/HydrographsFile.h"

#include <cmath>

#include "forcing/TimeSeriesABC.h"
#include "foundation/Constants.h"
#include "foundation/DateTime.h"
#include "foundation/Options.h"
#include "foundation/TextConversions.h"
#include "model/Model.h"
#include "output/CsvCells.h"
#include "routing/SubBasin.h"

namespace {
// An observed hydrograph of a sub-basin: a regular series named HYDROGRAPH
// whose tag is the sub-basin's ID.
bool IsObservedHydrographOf(const CTimeSeriesABC &obs, const CSubBasin &basin) {
  // The name is tested first, so the tag of a series that is not a hydrograph is not parsed as a
  // number.
  return obs.GetName() == "HYDROGRAPH" && s_to_l(obs.GetTag()) == basin.GetID() &&
         obs.GetType() == CTimeSeriesABC::TS_REGULAR;
}

void WriteLabel(std::ostream &out, const CSubBasin &basin) {
  if (basin.GetName().empty()) {
    out << ",ID=" << basin.GetID();
  } else {
    out << "," << basin.GetName();
  }
}
}  // namespace

std::vector<HydrographColumns> PlanHydrographColumns(const CModel &model) {
  std::vector<HydrographColumns> plan;
  for (int p = 0; p < model.GetNumSubBasins(); p++) {
    const CSubBasin &basin = *model.GetSubBasin(p);
    if (!basin.IsGauged()) { continue; }
    HydrographColumns columns;
    columns.basin = p;
    columns.reservoir = basin.GetReservoir() != nullptr;
    // Several series may match one sub-basin; each gets its own column, in the order of the
    // model's observations.
    for (int i = 0; i < model.GetNumObservations(); i++) {
      if (IsObservedHydrographOf(*model.GetObservedTS(i), basin)) { columns.observations.push_back(i); }
    }
    plan.push_back(columns);
  }
  return plan;
}

void WriteHydrographsHeader(std::ostream &out, const CModel &model, const std::vector<HydrographColumns> &plan) {
  out << "time,date,hour" << ",precip[mm/day]";
  for (const HydrographColumns &columns : plan) {
    const CSubBasin &basin = *model.GetSubBasin(columns.basin);
    WriteLabel(out, basin);
    out << " [m3/s]";
    if (columns.reservoir) {
      if (basin.GetName().empty()) {
        out << ",ID=" << basin.GetID() << " [res inflow]  [m3/s]";
      } else {
        out << "," << basin.GetName() << " [res inflow] [m3/s]";
      }
    }
    for (size_t n = 0; n < columns.observations.size(); n++) {
      WriteLabel(out, basin);
      out << " (observed) [m3/s]";
    }
  }
  EndRow(out);
}

double HydrographFlow(const CSubBasin &basin, double t, const optStruct &Options) {
  // At time 0 no step has ended, so there is no mean to take. Otherwise the step's volume is
  // divided by its length in seconds: 172800 m3 over a step of 1 d gives 2 m3/s.
  if (Options.average_hydrographs && t != 0.0) {
    return basin.GetIntegratedOutflow(Options.timestep) / (Options.timestep * SEC_PER_DAY);
  }
  return basin.GetOutflowRate();
}

double ObservedSampleAt(const CTimeSeriesABC &observation, double t, double timestep) {
  // Observations are sampled at their own interval when it is longer than
  // the time step, so an hourly row reads the day's sample all day long.
  const double interval = observation.GetSampledInterval() > 0.0 ? observation.GetSampledInterval() : timestep;
  // The small offset absorbs roundoff in the summed model time: with an interval of 1 d, t =
  // 0.99999 gives sample 1, not 0, while t = 0.5 still gives 0.
  const int n = static_cast<int>(std::floor((t + 0.0001) / interval));
  return observation.GetSampledValue(n);
}

void WriteHydrographsRow(std::ostream &out, const CModel &model, const std::vector<HydrographColumns> &plan,
                         const time_struct &tt, const std::string &hour, double precip,
                         const optStruct &Options) {
  const double t = tt.model_time;
  // The same condition as in HydrographFlow, so a row's reservoir inflow and outflow are both step
  // means or both current rates.
  const bool mean_flows = Options.average_hydrographs && t != 0.0;
  WriteTimeCells(out, tt, hour);
  if (t == 0.0) {
    out << ",---";
  } else {
    out << "," << precip;
  }
  for (const HydrographColumns &columns : plan) {
    const CSubBasin &basin = *model.GetSubBasin(columns.basin);
    out << "," << HydrographFlow(basin, t, Options);
    if (columns.reservoir) {
      if (mean_flows) {
        out << "," << basin.GetIntegratedReservoirInflow(Options.timestep) / (Options.timestep * SEC_PER_DAY);
      } else {
        out << "," << basin.GetReservoirInflow();
      }
    }
    for (int i : columns.observations) {
      const double v = ObservedSampleAt(*model.GetObservedTS(i), t, Options.timestep);
      // A blank cell still keeps its comma, so later columns stay in place; the row at time 0
      // shows no observation even when a sample exists.
      if (v == CTimeSeriesABC::BLANK_DATA || t <= 0.0) {
        out << ", ";
      } else {
        out << "," << v;
      }
    }
  }
  EndRow(out);
}
