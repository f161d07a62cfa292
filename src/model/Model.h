// The model container: owns every object of the model description, keeps the
// table of state variables and answers registration, look-up and averaging
// requests. Exactly one exists per run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/ErrorExit.h"
#include "foundation/Forcings.h"
#include "foundation/Options.h"
#include "model/BalanceTable.h"
#include "foundation/FirstPositions.h"
#include "model/ModelABC.h"
#include "properties/ParameterMarkers.h"

class CHydroUnit;
class CHRUGroup;
class CSubBasin;
class CGauge;
class CHydroProcessABC;
class CTransientParam;
class CTransportModel;
class CTimeSeriesABC;
class CTimeSeries;
class CDiagnostic;
class CCustomOutput;
struct time_struct;
struct MassBalanceWorkspace;
struct ForcingWorkspace;
struct ObservationTarget;
struct ModelOutputState;
class CCanopyOfDay;

class CModel final : public CModelABC {
 public:
  CModel(soil_model SM, int nsoillayers, const optStruct &Options);
  ~CModel() override;
  CModel(const CModel &) = delete;
  CModel &operator=(const CModel &) = delete;

  // ---- the abstract model ------------------------------------------------
  int GetNumStateVars() const override { return static_cast<int>(_aStateVarTypes.size()); }
  sv_type GetStateVarType(int i) const override { return _aStateVarTypes[i]; }
  // One bounds test and one indexed read: processes look stores up every step.
  int GetStateVarIndex(sv_type type) const override {
    if (static_cast<unsigned>(type) >= static_cast<unsigned>(NUM_SV_TYPES)) {
      return OutsideStateVarTable(type, 0);
    }
    return _aStateVarIndex[type][0];
  }
  int GetStateVarIndex(sv_type type, int layer) const override {
    if (static_cast<unsigned>(type) >= static_cast<unsigned>(NUM_SV_TYPES) ||
        static_cast<unsigned>(layer + 1) > static_cast<unsigned>(MAX_SV_LAYERS)) {
      return OutsideStateVarTable(type, layer);
    }
    return _aStateVarIndex[type][layer < 0 ? 0 : layer];
  }
  int GetStateVarLayer(int i) const override { return _aStateVarLayerCount[i]; }
  // The layer state variable i was named with (-1 for a single-layer type).
  int GetStateVarNamedLayer(int i) const { return _aStateVarLayers[i]; }
  // The command that added state variable i, for the messages of later checks.
  const InputPlace &GetStateVarPlace(int i) const { return _aStateVarPlaces[i]; }
  double GetFlux(int k, int iFrom, int iTo, const optStruct &Options) const override;
  double GetFlux(int k, int js, const optStruct &Options) const override;
  int GetNumSoilLayers() const override { return _nSoilLayers; }
  int GetNumAquiferLayers() const override { return _nAquiferLayers; }
  double GetAvgStateVar(int i) const override;
  bool StateVarExists(sv_type type) const override { return GetStateVarIndex(type) != -1; }
  int GetLakeStorageIndex() const override { return _lakeStorageIndex; }
  const optStruct *GetOptStruct() const override { return _pOptions; }

  // ---- accessors (positions are not checked) -----------------------------
  int GetNumSubBasins() const { return static_cast<int>(_aBasins.size()); }
  int GetNumHRUs() const override { return static_cast<int>(_aHRUs.size()); }
  int GetNumHRUGroups() const { return static_cast<int>(_aHRUGroups.size()); }
  int GetNumGauges() const { return static_cast<int>(_aGauges.size()); }
  int GetNumProcesses() const { return static_cast<int>(_aProcesses.size()); }
  int GetNumTransientParams() const { return static_cast<int>(_aTransientParams.size()); }
  int GetNumObservations() const { return static_cast<int>(_aObservations.size()); }
  int GetNumSnowLayers() const { return _nSnowLayers; }
  int GetTotalConnections() const { return _nTotalConnections; }
  int GetUTMZone() const { return _UTMZone; }
  double GetWatershedArea() const { return _watershedArea; }   // km2
  double GetCumulativeInput() const { return _cumulInput; }     // mm
  double GetCumulativeOutflow() const { return _cumulOutflow; } // mm
  double GetCumulativeEnergyGain() const { return _cumulEnergyGain; }
  double GetCumulativeEnergyLoss() const { return _cumulEnergyLoss; }
  double GetInitialWaterStorage() const { return _initialWaterStorage; }  // mm

  CSubBasin *GetSubBasin(int p) const { return _aBasins[p].get(); }
  CHydroUnit *GetHydroUnit(int k) const override { return _aHRUs[k].get(); }
  CHRUGroup *GetHRUGroup(int kk) const { return _aHRUGroups[kk].get(); }
  CGauge *GetGauge(int g) const { return _aGauges[g].get(); }
  CHydroProcessABC *GetProcess(int j) const { return _aProcesses[j].get(); }
  CTransientParam *GetTransientParam(int i) const { return _aTransientParams[i].get(); }
  CTimeSeriesABC *GetObservedTS(int i) const { return _aObservations[i].get(); }
  // After InitializeObservations: the companion and the weights (null when
  // none) of observation i.
  const CTimeSeries *GetModelledTS(int i) const { return _aModelledSeries[i].get(); }
  const CTimeSeriesABC *GetObservedWeightTS(int i) const { return _aObservationWeights[i].get(); }
  int GetDownstreamBasin(int p) const { return _aDownstreamBasin[p]; }
  int GetBasinOrder(int p) const { return _aBasinOrder[p]; }
  process_type GetProcessType(int j) const;
  int GetNumConnections(int j) const;
  CTransportModel *GetTransportModel() const { return _pTransportModel.get(); }
  const CHRUGroup *GetOutputGroup() const { return _pOutputGroup; }
  int GetNumCustomOutputs() const { return static_cast<int>(_aCustomOutputs.size()); }
  const CCustomOutput *GetCustomOutput(int i) const { return _aCustomOutputs[i].get(); }
  int GetNumDiagnostics() const { return static_cast<int>(_aDiagnostics.size()); }
  const CDiagnostic *GetDiagnostic(int i) const { return _aDiagnostics[i].get(); }
  const std::vector<double> &GetOutputTimes() const { return _aOutputTimes; }
  double GetGaugeWeight(int k, int g) const { return _aGaugeWeights[k][g]; }

  // ---- look-ups (absence is the result, never a stop) --------------------
  CHydroUnit *GetHRUByID(int HRUID) const;
  CSubBasin *GetSubBasinByID(long SBID) const;   // null for a negative ID
  int GetSubBasinIndex(long SBID) const;         // -1 for a negative ID, -2 when none
  CHRUGroup *GetHRUGroup(const std::string &name) const;
  int GetGaugeIndexFromName(const std::string &name) const;

  // ---- registration (the model owns what it is given) --------------------
  void AddHRU(CHydroUnit *pHRU);
  void AddHRUGroup(CHRUGroup *pHRUGroup);
  void AddSubBasin(CSubBasin *pSB);
  void AddGauge(CGauge *pGage);
  void AddTransientParameter(CTransientParam *pTP);
  void AddObservedTimeSeries(CTimeSeriesABC *pTS);
  void AddObservedWeightsTS(CTimeSeriesABC *pTS);
  void AddDiagnostic(CDiagnostic *pDiag);
  void AddCustomOutput(CCustomOutput *pCO);
  void AddProcess(CHydroProcessABC *pHP);

  void AddStateVariables(const sv_type *aSV, const int *aLev, int nSV);
  void AddAquiferStateVars(int nLayers);
  void SetNumSnowLayers(int nLayers);
  void SetLakeStorage(sv_type type, int layer);
  void SetAggregatedVariable(sv_type SV, int lev, const std::string &group_name);
  void SetOutputGroup(const CHRUGroup *pOut) { _pOutputGroup = pOut; }
  void AddModelOutputTime(const time_struct &tt_out, const optStruct &Options);

  // ---- watershed averages and totals -------------------------------------
  double GetAvgForcing(const std::string &forcing_string) const;
  double GetAveragePrecip() const;    // mm/d
  double GetAverageSnowfall() const;  // mm/d
  force_struct GetAverageForcings() const;
  double GetTotalChannelStorage() const;  // mm over the watershed
  double GetTotalRivuletStorage() const;  // mm over the watershed

  // Parameters the chosen options require, each with its owner.
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP, const optStruct &Options) const;

  // ---- initialisation and the bookkeeping around each step ---------------
  void Initialize(const optStruct &Options);
  void UpdateTransientParams(const optStruct &Options, const time_struct &tt);
  void RecalculateHRUDerivedParams(const optStruct &Options, const time_struct &tt);
  void IncrementCumulInput(const optStruct &Options, const time_struct &tt);
  void IncrementCumOutflow(const optStruct &Options);

  // ---- the solver's operations -------------------------------------------
  bool ApplyProcess(int j, const double *state_var, const CHydroUnit *pHRU, const optStruct &Options,
                    const time_struct &tt, int *iFrom, int *iTo, int &nConnections, double *rates_of_change) const;
  void IncrementBalance(int q_star, int k, double moved);
  // ApplyProcess with the choice to stop after the process's own rates.
  bool ApplyProcess(int j, const double *state_var, const CHydroUnit *pHRU, const optStruct &Options,
                    const time_struct &tt, int *iFrom, int *iTo, int &nConnections, double *rates_of_change,
                    bool limit) const;
  // The cascade, the process's constraints and the cascade's source limit,
  // in this order, on rates computed for state_var.
  void LimitRates(const CHydroProcessABC *pProcess, const double *state_var, const CHydroUnit *pHRU,
                  const optStruct &Options, const time_struct &tt, double *rates) const;

  // ---- meteorological forcing (src/forcing) -------------------------------
  // Every gauge, then the checks across gauges; before the weights.
  void InitializeGauges(const optStruct &Options);
  void GenerateGaugeWeights(const optStruct &Options);
  void UpdateHRUForcingFunctions(const optStruct &Options, const time_struct &tt);
  // The estimators and corrections of one HRU k at elevation elev with
  // reference elevation ref_elev (m), on the record F being built.
  double CalculateSubDailyCorrection(const force_struct &F, const optStruct &Options, double elev,
                                     double ref_elev, const time_struct &tt, int k) const;
  double EstimateWindVelocity(const optStruct &Options, const force_struct &F, int k) const;  // m/s
  double EstimateCloudCover(const optStruct &Options, const force_struct &F, int k) const;    // 0-1
  void CorrectTemp(const optStruct &Options, force_struct &F, double elev, double ref_elev,
                   const time_struct &tt) const;
  void CorrectPrecip(const optStruct &Options, force_struct &F, double elev, double ref_elev, int k,
                     const time_struct &tt);
  void CorrectPET(const optStruct &Options, force_struct &F, const CHydroUnit *pHRU, double elev,
                  double ref_elev, int k) const;
  double EstimatePotentialMelt(const force_struct *F, const optStruct &Options, const CHydroUnit *pHRU,
                               const time_struct &tt) const;  // mm/d

  // ---- routing network ---------------------------------------------------
  void InitializeRoutingNetwork();
  void InitializeBasinFlows(const optStruct &Options);
  int GetOrderedSubBasinIndex(int m) const;

  // ---- output and diagnostics --------------------------------------------
  void WriteOutputFileHeaders(const optStruct &Options);
  void WriteMinorOutput(const optStruct &Options, const time_struct &tt);
  void WriteMajorOutput(const std::string &solfile, const optStruct &Options, const time_struct &tt,
                        bool final) const;
  void CloseOutputStreams();
  void WriteEnsimStandardHeaders(const optStruct &Options);
  void WriteEnsimMinorOutput(const optStruct &Options, const time_struct &tt);
  void SummarizeToScreen(const optStruct &Options) const;
  void UpdateDiagnostics(const optStruct &Options, const time_struct &tt);
  void RunDiagnostics(const optStruct &Options);
  void InitializeObservations(const optStruct &Options);

  // Amount moved per connection column: since the start, and in the last step
  // in which the connection was booked. [HRU][connection]
  BalanceTable aCumulativeBal;
  BalanceTable aFlowBal;

 private:
  friend void MassEnergyBalance(CModel *pModel, const optStruct &Options, const time_struct &tt);

  void RegisterStateVariable(sv_type typ, int layer);
  // The look-up of a type or layer outside the table: -1 for the unrecognised
  // type, else the run stops.
  int OutsideStateVarTable(sv_type type, int layer) const;
  // The HRUs' states in one block and their fixed capacities in another,
  // built at initialisation; a time-varying parameter of the owner kind
  // refreshes the capacities that read its records.
  void BindHRUStorage();
  std::unique_ptr<MassBalanceWorkspace> BuildWorkspace(const optStruct &Options, int nConstituents) const;
  void RefreshCapacities(class_type owner);

  double _watershedArea = 0.0;  // km2
  std::vector<std::unique_ptr<CHydroUnit>> _aHRUs;
  std::vector<std::unique_ptr<CHRUGroup>> _aHRUGroups;
  std::vector<std::unique_ptr<CSubBasin>> _aBasins;
  std::vector<int> _aBasinOrder;       // sub-basins between each and its outlet (0 at an outlet)
  int _maxBasinOrder = 0;
  std::vector<int> _aOrderedBasins;    // positions, upstream first
  std::vector<int> _aDownstreamBasin;  // -1 at an outlet
  CFirstPositions<int> _HRUPositions;  // by ID
  CFirstPositions<long> _basinPositions;
  CFirstPositions<std::string> _groupPositions, _gaugePositions;  // by name

  std::vector<sv_type> _aStateVarTypes;
  std::vector<int> _aStateVarLayers;      // -1 for a single-layer type
  std::vector<int> _aStateVarLayerCount;  // earlier variables of the same type
  std::vector<InputPlace> _aStateVarPlaces;
  int _aStateVarIndex[NUM_SV_TYPES][MAX_SV_LAYERS];  // (type, layer) -> position, -1 when absent
  int _nSoilLayers = 0;
  int _nAquiferLayers = 0;
  int _nSnowLayers = 0;

  std::vector<std::unique_ptr<CHydroProcessABC>> _aProcesses;
  std::vector<std::vector<bool>> _aShouldApplyProcess;  // [process][HRU]

  std::vector<std::unique_ptr<CGauge>> _aGauges;
  std::vector<std::vector<double>> _aGaugeWeights;  // [HRU][gauge], each row sums to 1
  int _UTMZone = -1;
  int _lakeStorageIndex = 0;

  std::vector<std::unique_ptr<CTransientParam>> _aTransientParams;
  std::unique_ptr<CTransportModel> _pTransportModel;

  std::vector<std::unique_ptr<CTimeSeriesABC>> _aObservations;
  std::vector<std::unique_ptr<CTimeSeries>> _aModelledSeries;  // one companion per observation
  std::vector<int> _aObservationCursor;
  std::vector<ObservationTarget> _aObservationTargets;  // what each companion reads
  std::vector<std::unique_ptr<CTimeSeriesABC>> _aObservationWeights;
  std::vector<std::unique_ptr<CDiagnostic>> _aDiagnostics;
  std::vector<std::unique_ptr<CCustomOutput>> _aCustomOutputs;

  int _nTotalConnections = 0;
  double _cumulInput = 0.0;        // mm
  double _cumulOutflow = 0.0;      // mm
  double _cumulEnergyGain = 0.0;   // MJ/m2
  double _cumulEnergyLoss = 0.0;   // MJ/m2
  double _initialWaterStorage = 0.0;  // mm

  std::vector<double> _aOutputTimes;  // d from the start, sorted at initialisation
  int _nextOutputTime = 0;
  const CHRUGroup *_pOutputGroup = nullptr;  // borrowed
  const optStruct *_pOptions;                // borrowed

  std::vector<force_struct> _aHRUForcings;  // [HRU], each HRU's record bound at initialisation
  std::vector<double> _aHRUAreas;            // [HRU], km2, beside the records
  std::vector<double> _aHRUStates;   // [HRU][state variable], each HRU's row bound at initialisation
  std::vector<double> _aCapacities;  // [HRU][state variable]: fixed capacities, NaN where computed when asked
  int _nInitializations = 0;         // so that the solver's arrays follow a second initialisation

  std::unique_ptr<MassBalanceWorkspace> _pWorkspace;  // the solver's arrays, built at the first step
  std::unique_ptr<ForcingWorkspace> _pForcing;  // the forcing update's tables, made with the weights
  std::unique_ptr<ModelOutputState> _pOutput;  // the output files and their columns, from the header pass on
  std::unique_ptr<CCanopyOfDay> _pCanopy;  // the HRUs' canopy values of the day, from the first step on
};

// Advances every HRU of the model one time step by the chosen numerical method.
void MassEnergyBalance(CModel *pModel, const optStruct &Options, const time_struct &tt);
