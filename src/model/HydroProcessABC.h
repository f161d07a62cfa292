// Base of every hydrologic process: a set of connections between the stores
// of one HRU, an optional cascade and the conditions that select its HRUs.
#pragma once

#include <string>
#include <vector>

#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "properties/ParameterMarkers.h"

class CModelABC;
class CHydroUnit;
struct time_struct;

enum condition_basis { BASIS_HRU_TYPE = 0, BASIS_HRU_GROUP = 1, BASIS_LANDCLASS = 2 };
enum comparison { COMPARE_IS = 0, COMPARE_IS_NOT = 1 };

struct condition {
  condition_basis basis;
  comparison compare_method;
  std::string data;
};

class CHydroProcessABC {
 public:
  explicit CHydroProcessABC(process_type ptype);
  CHydroProcessABC(process_type ptype, int From_index, int To_index);
  virtual ~CHydroProcessABC() = default;
  CHydroProcessABC(const CHydroProcessABC &) = delete;
  CHydroProcessABC &operator=(const CHydroProcessABC &) = delete;

  static void SetModel(const CModelABC *pM);
  static void ClearModel(const CModelABC *pM);  // forgets pM if it is the model
  static const CModelABC *pModel;  // the one model; borrowed

  virtual void Initialize() {}
  // Names and owners of the parameters the process reads.
  virtual void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const = 0;
  // One rate per own connection, in the store's unit per day.
  virtual void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                const time_struct &tt, double *rates) const = 0;
  // Corrects the rates so the step keeps every store within its limits.
  virtual void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                                const time_struct &tt, double *rates) const = 0;
  // False only for a class that declared its ApplyConstraints empty; the
  // solver then skips the call.
  bool AppliesConstraints() const { return _appliesConstraints; }

  process_type GetProcessType() const { return _process; }
  // The command that made the process, for the messages of later checks.
  const InputPlace &GetInputPlace() const { return _place; }
  const int *GetFromIndices() const { return iFrom.data(); }
  const int *GetToIndices() const { return iTo.data(); }
  int GetNumConnections() const { return nConnections + nCascades; }

  // Whether connection q changes its store's own value (a temperature, a
  // depth, a total kept in step with the stores it sums) rather than moving
  // an amount out of one store into another. Only such a connection may
  // name one store at both ends.
  bool ChangesStoreInPlace(int q) const;

  bool HasCascade() const { return cascading; }
  int GetNumCascades() const { return nCascades; }
  int GetCascadeFromIndex() const { return cascading ? iCascade[0] : -1; }  // -1 without a cascade
  const int *GetCascadeToIndices() const { return cascading ? iCascade.data() + 1 : nullptr; }

  void AddCondition(condition_basis basis, comparison compare_method, const std::string &data);
  bool ShouldApply(const CHydroUnit *pHRU) const;

  void AddCascade(const int *indices, int nIndices);
  void Cascade(double *rates, const double *state_vars, const double *maximum_state_vars,
               const double &tstep) const;
  // After the constraints: the own and cascade rates together take no more
  // than the source holds, max(S, 0) / tstep; the chain is cut back from its
  // last connection, no rate below 0.
  void LimitCascadeToSource(double *rates, const double *state_vars, const double &tstep) const;

 protected:
  void DynamicSpecifyConnections(int nConnects);
  // For a class whose ApplyConstraints does nothing.
  void DeclareUnconstrained() { _appliesConstraints = false; }
  // Own connection q, from a store to itself, carries the change of that
  // store's value: the solver adds its amount to the store alone.
  void DeclareInPlace(int q) { _inPlace.push_back(q); }

  std::vector<int> iFrom;  // own connections, then cascade connections
  std::vector<int> iTo;
  int nConnections = 0;  // own connections only

 private:
  process_type _process;
  bool cascading = false;
  std::vector<int> iCascade;
  int nCascades = 0;
  // The exchange stores with the atmosphere count what passed, not water
  // held: a cascade out of them is not held to their content.
  bool _cascadeSourceLimited = false;
  bool _appliesConstraints = true;
  std::vector<condition> pConditions;
  std::vector<int> _inPlace;  // own connections declared in place
  InputPlace _place = ScopedReaderContext::CommandPlace();  // read by messages only, so kept apart
};
