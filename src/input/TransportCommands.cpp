// Constituent transport commands: recognised, not built yet.
#include "input/MainFileCommands.h"

void AddTransportCommands(std::vector<CommandRow> &rows) {
  const std::vector<std::vector<std::string>> commands = {
      {":Transport"}, {":FixedConcentration"},      {":MassInflux"}, {":GeochemicalProcesses"},
      {":EndGeochemicalProcesses"}, {":Decay"}, {":Advection"},   {":Transformation"},
  };
  for (const auto &names : commands) { rows.push_back(StubCommand(names)); }
}
