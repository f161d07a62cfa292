/*
 * Prints a fixed sequence of labelled lines about the model's size and run settings, reading the
 * model without changing it. The writer takes any stream, and CModel::SummarizeToScreen passes it
 * the standard output.
 */
#include "output/ModelSummary.h"

#include <iostream>
#include <string>

#include "foundation/Options.h"
#include "foundation/StateVariables.h"
#include "model/Model.h"
#include "routing/SubBasin.h"

void WriteModelSummary(std::ostream &out, const CModel &model, const optStruct &Options) {
  if (Options.silent_mode) { return; }
  // Reservoirs are counted here by looking for sub-basins that have one, and the count is shown
  // beside the number of sub-basins.
  int nReservoirs = 0;
  for (int p = 0; p < model.GetNumSubBasins(); p++) {
    if (model.GetSubBasin(p)->GetReservoir() != nullptr) { nReservoirs++; }
  }
  out << "==MODEL SUMMARY=======================================" << "\n";
  out << "       Model Run: " << Options.run_name << "\n";
  out << "     # SubBasins: " << model.GetNumSubBasins() << " (" << nReservoirs << " reservoirs)"
      << "\n";
  out << "          # HRUs: " << model.GetNumHRUs() << "\n";
  out << "        # Gauges: " << model.GetNumGauges() << "\n";
  out << "#State Variables: " << model.GetNumStateVars() << "\n";
  for (int i = 0; i < model.GetNumStateVars(); i++) {
    const sv_type type = model.GetStateVarType(i);
    // The layer goes with the type into both names, so that stores of one type in different layers
    // can be told apart.
    const int layer = model.GetStateVarLayer(i);
    out << "                -" << CStateVariable::GetStateVarLongName(type, layer) << " ("
        << CStateVariable::SVTypeToString(type, layer) << ")" << "\n";
  }
  out << "     # Processes: " << model.GetNumProcesses() << "\n";
  for (int j = 0; j < model.GetNumProcesses(); j++) {
    out << "                - " << GetProcessName(model.GetProcessType(j)) << "\n";
  }
  out << "    #Connections: " << model.GetTotalConnections() << "\n";
  out << "        Duration: " << Options.duration << " d" << "\n";
  out << "       Time step: " << Options.timestep << " d" << "\n";
  out << "  Watershed Area: " << model.GetWatershedArea() << " km2" << "\n";
  out << std::string(54, '=') << "\n";
  // Lines above end in a plain newline; this one adds an empty line and flushes, so the summary
  // appears before the run goes on.
  out << std::endl;
}

void CModel::SummarizeToScreen(const optStruct &Options) const { WriteModelSummary(std::cout, *this, Options); }
