// The one transport model of a run. Until constituent transport is built this
// holds only what the name functions of the state-variable registry need (the
// constituent names and the water compartments their masses live in) and the
// model's calls, which have nothing to do while there are no constituents.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/StateVariables.h"

class CModel;
class CTimeSeries;
struct optStruct;
struct time_struct;

class CTransportModel {
 public:
  explicit CTransportModel(CModel *pModel);  // becomes pTransModel
  ~CTransportModel();
  CTransportModel(const CTransportModel &) = delete;
  CTransportModel &operator=(const CTransportModel &) = delete;

  static CTransportModel *pTransModel;  // borrowed; the model owns the object

  void AddConstituent(const std::string &name);
  // A source holding the water store i_stor of the HRUs of group kk (-1: all
  // HRUs) at the series' concentration; takes the series over. A name that
  // is no constituent, or no store, is a recorded error.
  void AddDirichletTimeSeries(const std::string &const_name, int i_stor, int kk, CTimeSeries *pTS);
  void AddWaterCompartment(sv_type typ, int layer);

  int GetNumConstituents() const { return static_cast<int>(_names.size()); }
  int GetNumWaterCompartments() const { return static_cast<int>(_compartments.size()); }

  // Layer of the CONSTITUENT state variable holding constituent c in the water
  // store at state-variable position i_sv; -1 when that store is no compartment.
  int GetLayerIndex(int c, int i_sv) const;
  // State-variable position of the water store that holds the mass of the
  // CONSTITUENT state variable of layer m.
  int GetWaterStorIndexFromLayer(int m) const;

  void Initialize();
  void IncrementCumulInput(const optStruct &Options, const time_struct &tt);
  void IncrementCumulOutput(const optStruct &Options);

  // The concentration and pollutograph files of every constituent, csv or tb0.
  void WriteOutputFileHeaders(const optStruct &Options);
  void WriteEnsimOutputFileHeaders(const optStruct &Options);
  void WriteMinorOutput(const optStruct &Options, const time_struct &tt);
  void WriteEnsimMinorOutput(const optStruct &Options, const time_struct &tt);
  void CloseOutputFiles();

  // Layer of the CONSTITUENT state variable named "!name|STORE" with the
  // store's layer; -1 when the text or the name matches nothing.
  static int GetLayerIndexFromName(const std::string &name, int comp_layer);
  static std::string GetConstituentLongName(int layerindex);
  static std::string GetConstituentTypeName(int layerindex);  // from a CONSTITUENT layer
  static std::string GetConstituentTypeName2(int c);          // from a constituent index
  static int GetConstituentIndex(const std::string &name);    // case-insensitive; -1 when none

 private:
  struct Compartment {
    sv_type type;
    int layer;
  };
  CModel *_pModel;  // borrowed
  std::vector<std::string> _names;
  std::vector<Compartment> _compartments;
  struct SeriesSource {
    int constit_index;  // -1 when the name matched no constituent
    int i_stor;         // state-variable position of the water store
    int kk;             // HRU group, -1 for every HRU
    std::unique_ptr<CTimeSeries> pTS;
  };
  std::vector<SeriesSource> _seriesSources;
};
