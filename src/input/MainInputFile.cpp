/*
 * Turns the main model file into a model and a filled set of options, one line at a time. Each
 * line's first word is looked up in a command table that the command units fill once, and the
 * matching row says what is checked before its handler runs. Handlers share one MainFileState, so
 * what a line does can depend on the lines above it, the creation of the model above all. Checks
 * that need the whole file wait until the loop has ended.
 */
#include "input/MainInputFile.h"

#include <fstream>
#include <iostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/Parser.h"
#include "input/MainFileCommands.h"
#include "input/ParseInput.h"
#include "input/ReaderServices.h"
#include "model/Model.h"
#include "transport/TransportModel.h"

namespace {

// The command table, built once: every row of every unit, found by any of
// its names.
class CommandTable {
 public:
  // The rows are complete before any name is indexed. A name claimed by two rows stops the program
  // here, since otherwise one of the two handlers could not be reached.
  CommandTable() {
    AddStructureCommands(_rows);
    AddProcessCommands(_rows);
    AddTransportCommands(_rows);
    AddMethodCommands(_rows);
    AddControlCommands(_rows);
    AddOutputCommands(_rows);
    for (size_t r = 0; r < _rows.size(); r++) {
      for (const std::string &name : _rows[r].names) {
        const bool added = _byName.emplace(name, r).second;
        ExitGracefullyIf(!added, "ParseMainInputFile: command " + name + " has two rows", EXIT_RUNTIME_FAULT);
      }
    }
  }
  // The pointer leads into _rows, which does not change after construction, so it stays valid as
  // long as the table.
  const CommandRow *Find(const std::string &word) const {
    const auto it = _byName.find(word);
    return it == _byName.end() ? nullptr : &_rows[it->second];
  }
  const std::vector<CommandRow> &Rows() const { return _rows; }

 private:
  std::vector<CommandRow> _rows;
  std::unordered_map<std::string, size_t> _byName;
};

// Built on first use and then shared by the reader and by MainFileCommandNames, so both see the
// same rows.
const CommandTable &Commands() {
  static const CommandTable table;
  return table;
}

// File header words: accepted and ignored with the rest of their line.
struct HeaderWord {
  const char *word;
  const char *echo;
};
const HeaderWord HEADER_WORDS[] = {
    {":FileType", "Filetype"},         {":Application", "Application"}, {":Version", "Version"},
    {":WrittenBy", "WrittenBy"},       {":CreationDate", "CreationDate"}, {":SourceFile", "SourceFile"},
    {":Name", "Name"},
};

// "*" and "%" must stand alone as a word, while "#" may be joined to text: "#note" is a comment,
// but "*note" falls through to DefaultBranch and stops the run.
bool IsMainFileComment(const std::string &word) { return word == "*" || word == "%" || word[0] == '#'; }

// The order matters: the stop for a missing model comes first, then the echo, the word count and
// the recorded model error. A handler may therefore index words up to min_words - 1 without
// testing Len.
void RunCommand(const CommandRow &row, const Words &s, int Len, MainFileState &st) {
  const std::string &name = row.names.front();
  ExitGracefullyIf(row.model == ModelNeed::STOP && st.pModel == nullptr,
                   "ParseMainInputFile: :HydrologicalProcesses command must be called before hydrological processes "
                   "are specified",
                   EXIT_BAD_INPUT);
  if (row.echo != nullptr) { st.Echo(row.echo); }
  if (!st.HasWords(Len, row.min_words, name)) { return; }
  if (row.model == ModelNeed::RECORDED && st.pModel == nullptr) {
    // This error is only recorded and control comes back, so the return keeps the handler from
    // using a null model.
    ExitGracefully(name + " command must be after :SoilModel command in .jdi file.", EXIT_BAD_INPUT_NOTED);
    return;
  }
  row.handler(s, Len, st);
}

// A first word that is no command.
void DefaultBranch(const std::string &word, const MainFileState &st) {
  // A word without a colon is probably data out of place and stops the run; an unknown word with
  // one only earns a warning.
  if (word[0] != ':') {
    ExitGracefully("Unrecognized command in .jdi file:\n   " + word, EXIT_BAD_INPUT);
    return;
  }
  for (const HeaderWord &h : HEADER_WORDS) {
    if (word == h.word) {
      st.Echo(h.echo);
      return;
    }
  }
  WriteWarning("IGNORING unrecognized command: " + word + " in .jdi file", st.Options.noisy_mode);
}

void EndOfFileChecks(const MainFileState &st) {
  // First, because the checks below dereference the model.
  ExitGracefullyIf(st.pModel == nullptr,
                   "ParseMainInputFile: no :SoilModel command in the .jdi file, so no model was created",
                   EXIT_BAD_INPUT);
  ExitGracefullyIf(st.Options.timestep <= 0.0, "ParseMainInputFile::Must have a postitive time step",
                   EXIT_BAD_INPUT);
  // The cast drops the fraction of the day: 100.5 leaves 0.5 and stops the run, while a rounding
  // remainder up to REAL_SMALL passes.
  const double start = st.Options.julian_start_day;
  ExitGracefullyIf(start - static_cast<double>(static_cast<long long>(start)) > REAL_SMALL,
                   "ParseMainInputFile: the simulation starting time must be at midnight", EXIT_BAD_INPUT);
  ExitGracefullyIf(st.pModel->GetStateVarIndex(CONVOLUTION, 0) != -1 &&
                       st.pModel->GetTransportModel()->GetNumConstituents() > 0,
                   "ParseMainInputFile: cannot currently perform transport with convolution processes",
                   EXIT_BAD_INPUT);
  CheckPrecipitationConnections(st);
}

}  // namespace

std::vector<std::string> MainFileCommandNames() {
  std::vector<std::string> names;
  for (const CommandRow &row : Commands().Rows()) { names.insert(names.end(), row.names.begin(), row.names.end()); }
  for (const HeaderWord &h : HEADER_WORDS) { names.push_back(h.word); }
  names.push_back(":End");
  return names;
}

bool MainFileState::HasWords(int Len, int n, const std::string &command) const {
  if (Len >= n) { return true; }
  ImproperFormatWarning(command, p, Options.noisy_mode);
  return false;
}

void MainFileState::Echo(const std::string &label) const {
  if (Options.noisy_mode) { std::cout << label << std::endl; }
}

CommandRow StubCommand(const std::vector<std::string> &names) {
  const std::string name = names.front();
  // The name is captured by value because the handler outlives this call.
  return {names, 1, ModelNeed::NONE, nullptr, [name](const Words &, int, MainFileState &) {
            ExitGracefully("ParseMainInputFile: the " + name + " command is not available in this version of Jendo",
                           EXIT_STUB_CALLED);
          }};
}

bool ParseMainInputFile(CModel *&pModel, optStruct &Options) {
  std::ifstream input(Options.jdi_filename);
  if (!input.is_open()) {
    std::cout << "Cannot find file " << Options.jdi_filename << std::endl;
    return false;
  }
  CParser p(input, Options.jdi_filename, 0);
  ScopedReaderContext context(p);

  // Start values go in before the first line is read, so that they cannot overwrite what a command
  // sets.
  SetOptionStartValues(Options);
  pModel = nullptr;
  // The state holds references to pModel and Options, so what the handlers create or set reaches
  // the caller directly.
  MainFileState st(p, pModel, Options);

  Words s;
  int Len = 0;
  // The ended flag is tested first, so nothing after :End is read. Without :End, the loop runs
  // until Tokenize reports the end of the input.
  while (!st.ended && !p.Tokenize(s, Len)) {
    if (Options.noisy_mode) { std::cout << "reading line " << p.GetLineNumber() << ": "; }
    if (Len == 0) {
      st.Echo("");
    } else if (IsMainFileComment(s[0])) {
      st.Echo("*");
    } else if (s[0] == ":End") {
      st.Echo("EOF");
      st.ended = true;
    } else if (const CommandRow *row = Commands().Find(s[0])) {
      RunCommand(*row, s, Len, st);
    } else {
      DefaultBranch(s[0], st);
    }
  }
  input.close();

  // Set before the checks, whose errors concern the file as a whole and not the last line read.
  context.SetAtEndOfFile();
  EndOfFileChecks(st);
  return true;
}
