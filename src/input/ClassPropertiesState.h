// The working state of one class-properties file reading, shared by the
// units of the .jdp reader: per class kind the tags, parsed records and class
// objects (slot 0 the "[DEFAULT]" template), the two global records, and the
// parameter-table work area.
#pragma once

#include <string>
#include <vector>

#include "input/ReaderFrame.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"

class CModel;
struct optStruct;

template <class Record, class Class>
struct ClassKind {
  using record_type = Record;
  int max_classes;
  void (*init)(Record &, bool is_template);
  void (*set)(Record &, const std::string &key, double value);
  void (*complete)(Class &c, const Record &parsed, const Record &templ);
  std::vector<std::string> tags;  // slot 0 "[DEFAULT]", then the classes in file order
  std::vector<Record> records;    // parallel to tags: the template, then the parsed records
  std::vector<Class *> classes;   // borrowed from the registry; class i has slot i + 1

  ClassKind(int max, void (*i)(Record &, bool), void (*s)(Record &, const std::string &, double),
            void (*c)(Class &, const Record &, const Record &))
      : max_classes(max), init(i), set(s), complete(c), tags{"[DEFAULT]"}, records(1) {
    init(records[0], true);
  }
  int NumClasses() const { return static_cast<int>(classes.size()); }
};

// The parameter-table work area of one table.
struct PropTable {
  std::vector<std::string> columns;         // the ":Parameters" line, that word included
  std::vector<int> row_class;               // slot of each row's class
  std::vector<std::vector<double>> rows;    // the values of each row, one per column after the first
  int NumColumns() const { return static_cast<int>(columns.size()); }
  int NumRows() const { return static_cast<int>(rows.size()); }
};

struct JDPState {
  JDPState(CReaderFrame &frame, CModel &m, const optStruct &opts);

  CReaderFrame &f;
  CModel &model;
  const optStruct &Options;
  ClassKind<soil_struct, CSoilClass> soil;
  ClassKind<veg_struct, CVegetationClass> veg;
  ClassKind<surface_struct, CLandUseClass> landuse;
  ClassKind<terrain_struct, CTerrainClass> terrain;
  int nSoilProfiles = 0;
  int nAquiferStacks = 0;
  global_struct parsedGlobal;    // the global-parameter commands write here
  global_struct templateGlobal;  // marked with what the model needs
};

// The header of a parameter table: ":Parameters" gives the columns, ":Units"
// ends it, any other line is reported and ends it. False when the file ended.
bool ReadTableHeader(CReaderFrame &f, PropTable &table, const std::string &command);

// Reads rows of a table, each a tag and at least width - 1 values, until a
// line beginning ":End". Gives true when a row names no tag of tags.
bool ParsePropArray(CReaderFrame &f, PropTable &table, const std::vector<std::string> &tags, int width,
                    const std::string &command);

// The channel-profile, global-parameter and time-varying-parameter commands.
bool DispatchOtherJDPCommand(const std::string &word, JDPState &st);
std::vector<std::string> OtherJDPCommandNames();

// The channel profiles registered so far.
int NumChannelProfiles();
