// A reservoir at a sub-basin outlet. It holds back the reach outflow: each
// step it finds the stage at which the stored volume balances inflow,
// outflow, open-water evaporation from its surface and a prescribed
// extraction (level-pool routing). Volume, outflow and surface area are
// functions of stage on a grid of equal stage steps, from power laws or from
// a table; a date-varying reservoir swaps its outflow column by day of year.
// Owned by its sub-basin.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

enum exitcode : int;
class CHydroUnit;
class CParser;
class CTimeSeries;
struct optStruct;
struct time_struct;

enum res_type {
  RESROUTE_STANDARD = 0,  // level-pool routing
  RESROUTE_NONE = 1       // no routing: the inflow passes through
};

constexpr int NUM_POWER_LAW_STAGES = 100;
constexpr double POWER_LAW_MAX_STAGE = 10.0;  // m

class CReservoir {
 public:
  // volume = aV h^bV (m3), outflow = aQ h^bQ (m3/s), area = aA h^bA (m2) on
  // 100 stages h from 0 to 10 m.
  CReservoir(const std::string &name, long SubID, res_type typ, double aV, double bV, double aQ, double bQ,
             double aA, double bA);
  // N rows of stage (m), outflow (m3/s), area (m2) and volume (m3).
  CReservoir(const std::string &name, long SubID, res_type typ, const double *stages, const double *Qs,
             const double *areas, const double *volumes, int N);
  // As the table, with nDates outflow columns, column j from day of year
  // days[j] (counted from 1) on.
  CReservoir(const std::string &name, long SubID, res_type typ, int nDates, const int *days,
             const double *stages, const double *const *Qtables, const double *areas, const double *volumes,
             int N);
  ~CReservoir();
  CReservoir(const CReservoir &) = delete;
  CReservoir &operator=(const CReservoir &) = delete;

  // Reads a :Reservoir block up to :EndReservoir with the open parser and
  // builds the reservoir it describes; HRUID receives the block's :HRUID (-1
  // without one). The caller owns the result.
  static CReservoir *Parse(CParser *p, const std::string &name, int &HRUID, const optStruct &Options);

  // ---- set-up --------------------------------------------------------------
  void SetHRU(const CHydroUnit *pHRU) { _pHRU = pHRU; }
  void AddExtractionTimeSeries(CTimeSeries *pOutflow);  // takes ownership
  // Aligns the extraction series with the model period; a reservoir that
  // does not route starts passing the reach outflow it receives (m3/s).
  void Initialize(const optStruct &Options, double initial_inflow);
  // Finds and takes the stage of outflow Q (m3/s).
  void SetInitialFlow(double Q);

  // ---- look-ups ------------------------------------------------------------
  std::string GetName() const { return _name; }
  long GetSubbasinID() const { return _SBID; }
  res_type GetRoutingType() const { return _type; }
  double GetStage() const { return _stage; }                  // m
  double GetOldStage() const { return _stage_last; }          // m
  double GetOutflowRate() const { return _Qout; }              // m3/s at the current stage
  double GetOldOutflowRate() const { return _Qout_last; }      // m3/s before the last update
  double GetStorage() const { return GetVolume(_stage); }      // m3
  double GetVolume(double ht) const;                          // m3, extrapolated below the lowest stage
  double GetOutflow(double ht) const;                         // m3/s
  double GetArea(double ht) const;                            // m2
  double GetMinStage() const { return _min_stage; }
  double GetMaxStage() const { return _max_stage; }
  int GetNumStages() const { return static_cast<int>(_aStage.size()); }
  double GetIntegratedOutflow(double tstep) const;            // m3 over the last step
  // m3 that evaporation and extraction took in the last completed step.
  double GetStepLosses() const { return _stepLosses; }

  // ---- per step --------------------------------------------------------------
  // The rules of the step starting at tt: the outflow column of the day, the
  // evaporation rate of the linked HRU and the extraction of the step.
  void UpdateFlowRules(const time_struct &tt, const optStruct &Options);
  // New stage (m) from the reservoir inflow at the start and end of the step.
  double RouteWater(double Qin_old, double Qin_new, double tstep, const time_struct &tt) const;
  // Moves to a stage (initial conditions): outflow follows the stage.
  void UpdateStage(double new_stage);
  // Commits the routed step: the new stage, the inflow at its end (the
  // outflow when the reservoir does not route) and the step's losses.
  void CompleteStep(double new_stage, double Qin_new, double tstep);

  void WriteToSolutionFile(std::ostream &OUT) const;

 private:
  std::string _name;
  long _SBID;      // -1 when not given
  res_type _type;
  const CHydroUnit *_pHRU = nullptr;            // borrowed: gives the evaporation
  std::unique_ptr<CTimeSeries> _pExtractTS;     // m3/s; owned

  double _stage = 0.0, _stage_last = 0.0;  // m
  double _Qout = 0.0, _Qout_last = 0.0;    // m3/s

  double _min_stage = 0.0, _max_stage = 0.0;  // m
  std::vector<double> _aStage;   // m, equal steps from _min_stage to _max_stage
  std::vector<double> _aQ;       // m3/s: the outflow column in force
  std::vector<double> _aArea;    // m2
  std::vector<double> _aVolume;  // m3
  std::vector<std::vector<double>> _aQ_back;  // date-varying outflow columns
  std::vector<int> _aDates;                   // day of year (from 0) each column starts

  // The rules of the current step (UpdateFlowRules).
  double _evap_rate = 0.0;   // m/s of open water
  double _extract_old = 0.0, _extract_new = 0.0;  // m3/s at the start and end of the step
  double _stepLosses = 0.0;  // m3

  void BuildTable(const double *stages, const double *Qs, const double *areas, const double *volumes, int N,
                  const char *kind);
  double Interpolate(double x, const std::vector<double> &values, bool extrapolate_below) const;
  double ExtractionSample(int n) const;  // m3/s of step n; 0 for a blank
  std::string Label(const char *kind) const;
  void CheckRelationsFinite(const char *kind) const;
  // Stops the run: what (of this reservoir) is not a finite number; the
  // detail ends the message.
  void StopNotFinite(const char *caller, const char *what, double value, exitcode code,
                     const std::string &detail = "") const;
};
