// The one transport model of a run: dissolved constituents carried with the
// water. It owns the constituents and their parameters, the advective
// connections (every water flux of the hydrologic process list between two
// different water stores), the maps between water stores and constituent
// state variables, the fixed-concentration sources, the cumulative masses and
// the channel mass-routing histories.
//
// Units: concentrations in mg/l; a store of W mm at C mg/l holds
// KG_PER_M2_PER_MGL_MM x C x W kg/m2 of constituent; watershed totals in kg
// (mass per area x km2 x 1e6); channel mass rates in kg/d.
//
// Constituent state variables: for constituent c and water compartment ii,
// (CONSTITUENT, c x nWaterCompartments + ii) holds its mass in that store;
// (CONSTITUENT_SRC, c) supplies the fixed-concentration sources (it turns
// negative as it supplies); (CONSTITUENT_SW, c) ends the advection's
// surface-water sink connection; (CONSTITUENT_SINK, c), made with the first
// decay process of c, holds the mass c lost by decay.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "foundation/StateVariables.h"
#include "output/OutputFile.h"

class CModel;
class CTimeSeries;
struct optStruct;
struct time_struct;

struct constituent {
  std::string name;           // as ":Transport" gives it; compared without regard to case
  bool is_tracer = false;     // the output files label its quantities dimensionless
  double cumul_input = 0.0;   // kg; nothing adds to it
  double cumul_output = 0.0;  // kg that left the watershed at its outlets
  double initial_mass = 0.0;  // kg in the water stores at initialisation
  // What a run that starts from a saved state finds in the stores that count
  // the loading and the losses (kg); 0 for a run from the start.
  double initial_supplied = 0.0;  // by the source store and the precipitation store
  double initial_decayed = 0.0;   // in the decay sink
  OutputFile concentration_file;  // <name>Concentrations.csv or .tb0
  OutputFile pollutograph_file;   // <name>Pollutographs.csv or .tb0
};

struct transport_params {
  double decay_coeff = 0.0;  // 1/d, first-order decay
};

struct constituent_source {
  int constit_index;        // -1 when the name matched no constituent
  int i_stor;               // water state variable held at the concentration
  int kk;                   // HRU group global index, -1 for every HRU
  double concentration;     // mg/l; -1 for a series-driven source
  const CTimeSeries *pTS;   // the series (held by the transport model), null for a fixed value
};

// A constituent's watershed budget (kg): the error is (total - initial mass)
// + (lost - loading), 0 to round-off when mass is conserved.
struct constituent_budget {
  double influx = 0.0;   // always 0
  double channel = 0.0;  // in transit: entered a reach, not yet out of an outlet
  double rivulet = 0.0;  // in the surface-water sink stores
  double total = 0.0;    // the water stores but ATMOS_PRECIP, the channel and rivulet terms
  double loading = 0.0;  // supplied by the sources and by precipitation at a fixed concentration
  double lost = 0.0;     // out of the outlets and decayed
  double error = 0.0;
};

class CTransportModel {
 public:
  explicit CTransportModel(CModel *pModel);  // becomes pTransModel
  ~CTransportModel();
  CTransportModel(const CTransportModel &) = delete;
  CTransportModel &operator=(const CTransportModel &) = delete;

  static CTransportModel *pTransModel;  // borrowed; the model owns the object

  // ---- set-up, while the input files are read -----------------------------
  // The advective connections and water compartments, from the processes and
  // state variables the model has now; once, before the first constituent.
  void Prepare(const optStruct &Options);
  bool IsPrepared() const { return _prepared; }
  // Adds the constituent and its state variables. A name that repeats an
  // earlier one (without regard to case) or holds "/", "\" or ".." is a
  // recorded error: nothing is added and the result is false.
  bool AddConstituent(const std::string &name, bool is_tracer = false);
  static void InitializeConstitParams(transport_params *P);
  // Holds water store i_stor of HRU group kk (-1: every HRU) at Cs mg/l.
  void AddDirichletCompartment(const std::string &const_name, int i_stor, int kk, double Cs);
  // The same at the series' concentration; takes the series over.
  void AddDirichletTimeSeries(const std::string &const_name, int i_stor, int kk, CTimeSeries *pTS);
  // ":DecayCoefficient name k" of the class-properties file; an unknown
  // constituent or a negative k is a recorded error.
  void SetDecayCoefficient(const std::string &const_name, double k);
  // The state variable of the decay sink of constituent c, made on the first call.
  int AddDecaySink(int c);

  // ---- initialisation and the bookkeeping after each step ------------------
  void Initialize();
  void IncrementCumulInput(const optStruct &Options, const time_struct &tt);
  void IncrementCumulOutput(const optStruct &Options);

  // ---- queries ---------------------------------------------------------------
  int GetNumConstituents() const { return static_cast<int>(_aConstituents.size()); }
  int GetNumWaterCompartments() const { return static_cast<int>(_iWaterStorage.size()); }
  int GetNumAdvConnections() const { return static_cast<int>(_iFromWater.size()); }
  const constituent *GetConstituent(int c) const { return &_aConstituents[c]; }
  const transport_params *GetConstituentParams(int c) const { return &_aConstitParams[c]; }
  int GetFromWaterIndex(int q) const { return _iFromWater[q]; }
  int GetToWaterIndex(int q) const { return _iToWater[q]; }
  int GetJsIndex(int q) const { return _jsIndices[q]; }
  int GetStorWaterIndex(int ii) const { return _iWaterStorage[ii]; }
  // Layer of the CONSTITUENT variable of c in water store i; -1 when c or i
  // is -1 or i is no compartment.
  int GetLayerIndex(int c, int i) const;
  void m_to_cj(int m, int &c, int &ii) const;  // stops for a layer outside the constituents
  int GetStorIndex(int c, int ii) const;      // state variable of c in compartment ii
  int GetFromIndex(int c, int q) const;       // mass of c in the from store of connection q
  int GetToIndex(int c, int q) const;         // and in its to store
  int GetWaterStorIndexFromLayer(int m) const;
  std::string GetConstituentName(int m) const;  // "name in <store long name>"
  // Whether a source holds store i_stor of HRU k at a concentration at the
  // time of tt; Cs (mg/l) is that concentration, else 0.
  bool IsDirichlet(int i_stor, int c, int k, const time_struct &tt, double &Cs) const;
  int GetDecaySinkIndex(int c) const { return _iDecaySink[c]; }  // -1 without decay
  int GetNumSources() const { return static_cast<int>(_aSources.size()); }
  const constituent_source *GetSource(int s) const { return &_aSources[s]; }

  // The first (or, with last, the last) constituent of that name without regard to case; -1.
  int FindConstituent(const std::string &name, bool last) const;

  // ---- names for the state-variable registry (through pTransModel) ---------
  static int GetConstituentIndex(const std::string &name);  // first match without case; -1
  static int GetLayerIndexFromName(const std::string &name, int comp_layer);
  int GetLayerIndexFromName2(const std::string &name, int comp_layer) const;
  static std::string GetConstituentLongName(int layerindex);
  static std::string GetConstituentTypeName(int layerindex);  // from a CONSTITUENT layer
  static std::string GetConstituentTypeName2(int c);          // from a constituent index

  // ---- channel mass routing (MassRouting.cpp) -------------------------------
  // Segment outflow arrays are [segment][constituent], row after row, with
  // a row for every reach segment of the sub-basin.
  void InitializeRoutingVars();
  void DeleteRoutingVars();
  void SetMassInflows(int p, const double *aMinnew);   // kg/d per constituent
  void SetLateralInfluxes(int p, const double *aMlat);  // kg/d per constituent
  void RouteMass(int p, double *aMoutnew, const optStruct &Options) const;
  void UpdateMassOutflows(int p, const double *aMoutnew, double res_mass, const optStruct &Options,
                          bool initialize);
  double GetOutflowConcentration(int p, int c) const;   // mg/l at the outlet, 0 without outflow
  double GetIntegratedMassOutflow(int p, int c) const;  // kg/d out of the outlet in the last step
  double GetChannelMass(int c) const;                   // kg in transit in every reach

  // ---- the budget (MassBudget.cpp) ---------------------------------------
  // Watershed-average concentration (mg/l) of c in compartment ii; 0 where
  // the store holds at most 1e-6 mm.
  double GetCompartmentConcentration(int c, int ii) const;
  constituent_budget GetMassBudget(int c) const;

  // ---- the output files (TransportOutput.cpp) -------------------------------
  // Per constituent its concentrations and pollutograph files, csv or tb0; a
  // file that cannot be created or written at the header pass stops the run.
  void WriteOutputFileHeaders(const optStruct &Options);
  void WriteEnsimOutputFileHeaders(const optStruct &Options);
  // One row in each file of every constituent; the path of the first file a
  // row could not be written to, empty when all went through.
  std::string WriteMinorOutput(const optStruct &Options, const time_struct &tt);
  std::string WriteEnsimMinorOutput(const optStruct &Options, const time_struct &tt);
  // The path of the first file that did not close cleanly, empty when none.
  std::string CloseOutputFiles();
  // The lines of one file, on any stream.
  void WriteConcentrationsHeader(std::ostream &out, int c, bool ensim, const optStruct &Options) const;
  void WritePollutographHeader(std::ostream &out, int c, bool ensim, const optStruct &Options) const;
  void WriteConcentrationsRow(std::ostream &out, int c, bool ensim, const time_struct &tt) const;
  void WritePollutographRow(std::ostream &out, int c, bool ensim, const time_struct &tt) const;

  // Stops unless mass routing supports the routing method (at initialisation,
  // not at the first step).
  static void CheckRoutingMethod(const optStruct &Options);

 private:
  CModel *_pModel;  // borrowed; owns this object
  bool _prepared = false;
  int _nPreparedProcesses = 0;  // processes whose water the advection follows

  std::vector<int> _iFromWater;  // [advective connection]: water store it leaves
  std::vector<int> _iToWater;    // [advective connection]: water store it enters
  std::vector<int> _jsIndices;   // [advective connection]: its column in the balance tables

  std::vector<int> _iWaterStorage;  // [compartment]: its water state variable
  std::vector<int> _aIndexMapping;  // [state variable at Prepare]: compartment, -1 for no water store

  std::vector<constituent> _aConstituents;
  std::vector<transport_params> _aConstitParams;
  std::vector<int> _iDecaySink;  // [constituent]: decay sink state variable, -1 without decay

  std::vector<constituent_source> _aSources;
  std::vector<std::unique_ptr<CTimeSeries>> _aSourceSeries;  // owned series of the sources
  std::vector<int> _aSourceIndices;           // [c x nStateVars + i]: governing source, -1
  std::vector<std::vector<char>> _aSourceHRUs;  // [source][HRU]: 1 where its group holds the HRU
  int _nSourceStateVars = 0;                   // row length of _aSourceIndices

  // [sub-basin][constituent][history entry], newest first; kg/d
  std::vector<std::vector<std::vector<double>>> _aMinHist;
  std::vector<std::vector<std::vector<double>>> _aMlatHist;
  std::vector<std::vector<std::vector<double>>> _aMout;  // [p][c][segment]
  std::vector<std::vector<double>> _aChannelMass;        // [p][c]: kg between entering and leaving

  void WriteSummary(const optStruct &Options) const;
  void CheckProcessesAfterPrepare() const;
  void BuildSourceIndices();
  void WarnOverriddenSources() const;
  std::string SourceDescription(const constituent_source &s) const;
  void AddSource(constituent_source source, const std::string &caller, const std::string &unknown_name_message);
  void CheckSourceSeries() const;
  void SuppliedAndDecayed(int c, double &supplied, double &decayed) const;  // kg, see GetMassBudget
  std::vector<int> WrittenCompartments() const;  // every compartment but ATMOS_PRECIP's
  std::string CompartmentLongName(int ii) const;
  std::string WriteRows(bool ensim, const time_struct &tt);
};
