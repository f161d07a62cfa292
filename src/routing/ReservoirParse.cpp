// The :Reservoir block of the HRU file, read up to :EndReservoir (or the end
// of the file) into the reservoir it describes.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "foundation/Parser.h"
#include "foundation/TextConversions.h"
#include "routing/Reservoir.h"

namespace {

enum class ResKind { POWER_LAW, TABLE, VARYING };

// One relation given as a table of stage and value.
struct StageTable {
  std::vector<double> stages;  // m
  std::vector<double> values;
};

// What the block has said so far, with the defaults before it.
struct ReservoirBlock {
  ResKind kind = ResKind::POWER_LAW;
  long SBID = -1;
  int HRUID = -1;
  res_type type = RESROUTE_STANDARD;
  double aV = 1000.0, bV = 1.0;  // volume = aV h^bV
  double aQ = 10.0, bQ = 1.0;    // outflow = aQ h^bQ
  double aA = 1000.0, bA = 0.0;  // area = aA h^bA
  StageTable Q, V, A;            // the relations' tables
  // :VaryingStageRelations
  std::vector<int> days;
  std::vector<double> stages, volumes, areas;
  std::vector<std::vector<double>> Qtables;  // [column][row]
};

// The block's reader: the parser and the words of the line last read.
class BlockReader {
 public:
  BlockReader(CParser *p, const std::string &name, const optStruct &Options)
      : _p(p), _context(*p), _name(name), _noisy(Options.noisy_mode) {}

  // The next line; false at the end of the file.
  bool Next() {
    if (_p->Tokenize(s, Len)) { return false; }
    if (_noisy) {
      std::cout << "-->reading line " << _p->GetLineNumber() << ": ";
      for (int i = 0; i < Len; i++) { std::cout << s[i] << " "; }
      std::cout << std::endl;
    }
    return true;
  }
  // The next line, which the command needs.
  void Require(const std::string &command) {
    if (!Next()) {
      _context.SetAtEndOfFile();
      Fail("the file ends inside " + command);
    }
  }
  // The message names the reservoir; the error exit adds the file and line.
  [[noreturn]] void Fail(const std::string &text) const {
    ExitGracefully("CReservoir::Parse: reservoir " + _name + ": " + text, EXIT_BAD_INPUT);
    std::abort();  // not reached: the error exit ends the process
  }
  void NeedWords(int n, const std::string &what) const {
    if (Len < n) { Fail(what); }
  }
  void Echo(const std::string &text) const {
    if (_noisy) { std::cout << text << std::endl; }
  }
  // A row count: the first word of the line, never below 0. Nothing is
  // allocated by it: the tables grow with the rows that really follow.
  int RowCount(const std::string &command) {
    Require(command);
    NeedWords(1, command + " needs its number of rows");
    const int N = FiniteInteger(s[0], command + " number of rows");
    return N < 0 ? 0 : N;
  }

  std::vector<std::string> s;
  int Len = 0;

 private:
  CParser *_p;  // borrowed
  ScopedReaderContext _context;  // every message of the block, the reservoir's own too, names the line
  std::string _name;
  bool _noisy;
};

bool IsRelationCommand(const std::string &w) {
  return w == ":VolumeStageRelation" || w == ":AreaStageRelation" || w == ":OutflowStageRelation" ||
         w == ":StageRelations" || w == ":VaryingStageRelations";
}

bool IsBlockCommand(const std::string &w) {
  return IsRelationCommand(w) || w == ":EndReservoir" || w == ":SubBasinID" || w == ":HRUID" || w == ":Type";
}

// The line that closes a relation is read unseen, unless it is a command of
// the block: then the closing line is missing and the command would be lost.
void ReadClosingLine(BlockReader &r, const std::string &command) {
  r.Require(command);
  if (r.Len > 0 && IsBlockCommand(r.s[0])) {
    r.Fail("the closing line of " + command + " is missing (found " + r.s[0] + ")");
  }
}

void ReadPowerLaw(BlockReader &r, const std::string &command, double &a, double &b, bool linear) {
  r.Require(command);
  if (linear) {
    r.NeedWords(1, command + " LINEAR needs its coefficient");
    a = FiniteValue(r.s[0], command + " coefficient");
    b = 1.0;
  } else if (r.Len >= 2) {
    a = FiniteValue(r.s[0], command + " coefficient");
    b = FiniteValue(r.s[1], command + " exponent");
  }
  ReadClosingLine(r, command);
}

void ReadLookupTable(BlockReader &r, const std::string &command, StageTable &t) {
  const int N = r.RowCount(command);
  const std::string stage = command + " LOOKUP_TABLE stage", value = command + " LOOKUP_TABLE value";
  t.stages.clear();
  t.values.clear();
  for (int i = 0; i < N; i++) {
    r.Require(command);
    r.NeedWords(2, command + " LOOKUP_TABLE row needs a stage and a value");
    t.stages.push_back(FiniteValue(r.s[0], stage));
    t.values.push_back(FiniteValue(r.s[1], value));
  }
  ReadClosingLine(r, command);
}

// :VolumeStageRelation, :AreaStageRelation and :OutflowStageRelation.
void ReadRelation(BlockReader &r, ReservoirBlock &b) {
  const std::string command = r.s[0];
  r.NeedWords(2, command + " needs its form (POWER_LAW, LINEAR or LOOKUP_TABLE)");
  const std::string form = r.s[1];
  double *a = &b.aQ, *e = &b.bQ;
  StageTable *t = &b.Q;
  if (command == ":VolumeStageRelation") {
    a = &b.aV;
    e = &b.bV;
    t = &b.V;
  } else if (command == ":AreaStageRelation") {
    a = &b.aA;
    e = &b.bA;
    t = &b.A;
  }
  if (form == "POWER_LAW" || form == "LINEAR") {
    ReadPowerLaw(r, command, *a, *e, form == "LINEAR");
    b.kind = ResKind::POWER_LAW;
  } else if (form == "LOOKUP_TABLE") {
    ReadLookupTable(r, command, *t);
    b.kind = ResKind::TABLE;
  }
}

// Data rows of a table, passing over rows whose first word begins with "#".
void NextDataRow(BlockReader &r, const std::string &command, int nWords, const std::string &what) {
  do {
    r.Require(command);
  } while (r.Len > 0 && r.s[0][0] == '#');
  r.NeedWords(nWords, what);
}

void ReadStageRelations(BlockReader &r, ReservoirBlock &b) {
  const std::string command = ":StageRelations";
  const int N = r.RowCount(command);
  b.Q = b.V = b.A = StageTable();
  for (int i = 0; i < N; i++) {
    NextDataRow(r, command, 4, ":StageRelations row needs stage, outflow, volume and area");
    b.Q.stages.push_back(FiniteValue(r.s[0], ":StageRelations stage"));
    b.Q.values.push_back(FiniteValue(r.s[1], ":StageRelations outflow"));
    b.V.values.push_back(FiniteValue(r.s[2], ":StageRelations volume"));
    b.A.values.push_back(FiniteValue(r.s[3], ":StageRelations area"));
  }
  b.V.stages = b.A.stages = b.Q.stages;
  ReadClosingLine(r, command);
  b.kind = ResKind::TABLE;
}

void ReadVaryingStageRelations(BlockReader &r, ReservoirBlock &b) {
  const std::string command = ":VaryingStageRelations";
  const int N = r.RowCount(command);
  r.Require(command);
  r.NeedWords(1, ":VaryingStageRelations needs a line of the days from which each outflow column applies");
  const int M = r.Len;  // words of one line: at most 500 columns
  b.days.assign(M, 0);
  for (int j = 0; j < M; j++) { b.days[j] = FiniteInteger(r.s[j], ":VaryingStageRelations day"); }
  b.stages.clear();
  b.volumes.clear();
  b.areas.clear();
  b.Qtables.assign(M, std::vector<double>());
  for (int i = 0; i < N; i++) {
    do {
      r.Require(command);
    } while (r.Len > 0 && r.s[0][0] == '#');
    ExitGracefullyIf(r.Len < M + 3, "CReservoir::Parse: improper number of columns in :VaryingStageRelations command",
                     EXIT_BAD_INPUT);
    b.stages.push_back(FiniteValue(r.s[0], ":VaryingStageRelations stage"));
    b.volumes.push_back(FiniteValue(r.s[1], ":VaryingStageRelations volume"));
    b.areas.push_back(FiniteValue(r.s[2], ":VaryingStageRelations area"));
    for (int j = 0; j < M; j++) {
      b.Qtables[j].push_back(FiniteValue(r.s[3 + j], ":VaryingStageRelations outflow"));
    }
  }
  ReadClosingLine(r, command);
  b.kind = ResKind::VARYING;
}

// A table reservoir takes its stages from the outflow table; the volume and
// area tables must share them, or the rows would pair values of other stages.
CReservoir *BuildTableReservoir(const ReservoirBlock &b, const std::string &name) {
  const std::string who = "CReservoir::Parse: reservoir " + name + ": ";
  ExitGracefullyIf(b.Q.stages.empty(), who + "it has tables but no outflow table (LOOKUP_TABLE or :StageRelations)",
                   EXIT_BAD_INPUT);
  const StageTable *tables[2] = {&b.V, &b.A};
  const char *names[2] = {"volume", "area"};
  for (int k = 0; k < 2; k++) {
    ExitGracefullyIf(tables[k]->stages.empty(), who + "it has no " + names[k] + " table", EXIT_BAD_INPUT);
    ExitGracefullyIf(tables[k]->stages != b.Q.stages,
                     who + "its " + names[k] + " table must have the stages of its outflow table",
                     EXIT_BAD_INPUT);
  }
  return new CReservoir(name, b.SBID, b.type, b.Q.stages.data(), b.Q.values.data(), b.A.values.data(),
                        b.V.values.data(), static_cast<int>(b.Q.stages.size()));
}

CReservoir *BuildReservoir(const ReservoirBlock &b, const std::string &name) {
  switch (b.kind) {
    case ResKind::TABLE: return BuildTableReservoir(b, name);
    case ResKind::VARYING: {
      std::vector<const double *> columns;
      for (const std::vector<double> &c : b.Qtables) { columns.push_back(c.data()); }
      return new CReservoir(name, b.SBID, b.type, static_cast<int>(b.days.size()), b.days.data(),
                            b.stages.data(), columns.data(), b.areas.data(), b.volumes.data(),
                            static_cast<int>(b.stages.size()));
    }
    case ResKind::POWER_LAW:
    default: return new CReservoir(name, b.SBID, b.type, b.aV, b.bV, b.aQ, b.bQ, b.aA, b.bA);
  }
}

}  // namespace

CReservoir *CReservoir::Parse(CParser *p, const std::string &name, int &HRUID, const optStruct &Options) {
  ExitGracefullyIf(p == nullptr, "CReservoir::Parse: no parser", EXIT_RUNTIME_FAULT);
  BlockReader r(p, name, Options);
  ReservoirBlock b;
  while (r.Next()) {
    if (r.Len == 0) { continue; }
    const std::string &w = r.s[0];
    if (IsComment(w, r.Len)) {
      r.Echo("#");
    } else if (w == ":EndReservoir") {
      r.Echo(":EndReservoir");
      break;
    } else if (w == ":SubBasinID") {
      r.NeedWords(2, ":SubBasinID needs the sub-basin ID");
      b.SBID = static_cast<long>(s_to_l(r.s[1]));
      r.Echo(":SubBasinID");
    } else if (w == ":HRUID") {
      r.NeedWords(2, ":HRUID needs the HRU ID");
      b.HRUID = s_to_i(r.s[1]);
      r.Echo(":HRUID");
    } else if (w == ":Type") {
      r.NeedWords(2, ":Type needs RESROUTE_STANDARD or RESROUTE_NONE");
      if (r.s[1] == "RESROUTE_STANDARD") { b.type = RESROUTE_STANDARD; }
      if (r.s[1] == "RESROUTE_NONE") { b.type = RESROUTE_NONE; }
      r.Echo(":Type");
    } else if (w == ":VolumeStageRelation" || w == ":AreaStageRelation" || w == ":OutflowStageRelation") {
      r.Echo(w);
      ReadRelation(r, b);
    } else if (w == ":StageRelations") {
      r.Echo(w);
      ReadStageRelations(r, b);
    } else if (w == ":VaryingStageRelations") {
      r.Echo(w);
      ReadVaryingStageRelations(r, b);
    }
  }
  HRUID = b.HRUID;
  return BuildReservoir(b, name);
}
