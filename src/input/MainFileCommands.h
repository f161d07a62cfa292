// The main model file's reader from the inside: its working state and the
// rows of its command table. Each unit of commands adds its own rows; the
// frame (MainInputFile.cpp) looks the first word of a line up among them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/KeywordTable.h"
#include "foundation/StateVariables.h"

class CModel;
class CParser;
class CHydroProcessABC;
struct optStruct;

using Words = std::vector<std::string>;

// A precipitation process and the line that made it.
struct PrecipitationLine {
  const CHydroProcessABC *process;  // borrowed: the model owns it
  int line;
};

// What the reader keeps while it reads one main model file.
struct MainFileState {
  MainFileState(CParser &parser, CModel *&model, optStruct &options) : p(parser), pModel(model), Options(options) {}

  CParser &p;
  CModel *&pModel;  // created by :SoilModel
  optStruct &Options;

  // Scratch lists the structure, process and cascade commands fill before
  // they hand stores to the model.
  sv_type tmpS[MAX_STATE_VARS];
  int tmpLev[MAX_STATE_VARS];

  CHydroProcessABC *pLastProcess = nullptr;  // conditions and cascades attach here; borrowed
  CHydroProcessABC *pLastPrecip = nullptr;   // connected by :EndHydrologicProcesses; borrowed
  std::vector<PrecipitationLine> precipitation;  // every one, checked at the end of the file
  bool transport_prepared = false;               // set by :EndHydrologicProcesses
  bool ended = false;                            // set by :End

  // The one word-count check: true when the line has at least n words,
  // otherwise the improper-format warning naming the command.
  bool HasWords(int Len, int n, const std::string &command) const;
  // In noisy mode, completes the console line the frame opened.
  void Echo(const std::string &label) const;
};

// What a command needs of the model when it comes before :SoilModel.
enum class ModelNeed {
  NONE,      // nothing, or the command itself says
  RECORDED,  // a recorded error naming the command; the line is skipped
  STOP       // the process list's stop
};

using CommandHandler = std::function<void(const Words &s, int Len, MainFileState &st)>;

struct CommandRow {
  std::vector<std::string> names;  // the command and its aliases; the first names it in messages
  int min_words;                   // the command included; checked before the handler runs
  ModelNeed model;
  const char *echo;                // noisy label written before the count; null: none, or the handler's own
  CommandHandler handler;          // runs on a line of at least min_words words
  std::vector<std::string> keywords = {};  // of the table word 1 is looked up in; empty for other commands
};

// Every keyword of a table, in table order.
template <class Enum>
std::vector<std::string> KeywordsOf(const KeywordTable<Enum> &table) {
  std::vector<std::string> words;
  for (int i = 0; i < table.Count(); i++) { words.push_back(table.Row(i).keyword); }
  return words;
}

// A command recognised but not built yet: it stops the run naming it.
CommandRow StubCommand(const std::vector<std::string> &names);

void AddStructureCommands(std::vector<CommandRow> &rows);
void AddProcessCommands(std::vector<CommandRow> &rows);
void AddTransportCommands(std::vector<CommandRow> &rows);
void AddMethodCommands(std::vector<CommandRow> &rows);
void AddControlCommands(std::vector<CommandRow> &rows);
void AddOutputCommands(std::vector<CommandRow> &rows);

// The end of the file's check of every precipitation process: connected to
// every store but the constituent ones; recorded errors otherwise.
void CheckPrecipitationConnections(const MainFileState &st);
