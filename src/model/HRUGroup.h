// A named list of HRUs with one aggregation flag per state variable.
#pragma once

#include <string>
#include <vector>

#include "foundation/Constants.h"

class CHydroUnit;

class CHRUGroup {
 public:
  CHRUGroup(const std::string &name, int global_ind);

  void AddHRU(CHydroUnit *pHRU);
  int GetNumHRUs() const { return static_cast<int>(_aHRUs.size()); }
  std::string GetName() const { return _name; }
  int GetGlobalIndex() const { return _globalIndex; }
  CHydroUnit *GetHRU(int k) const;  // stops on a position outside the members
  bool IsInGroup(int k) const;      // k: an HRU's global index

  void SetAsAggregator(int i);
  bool IsAggregatorGroup(int i) const;

  // Area-weighted means over the members; 0 for a group without members or
  // without area, which the aggregation skips.
  double GetAvgStateVar(int i) const;
  double GetAvgForcing(const std::string &forcing_string) const;
  double GetTotalArea() const;  // km2

 private:
  std::string _name;
  std::vector<CHydroUnit *> _aHRUs;  // borrowed: the model owns the HRUs
  std::vector<bool> _isMember;       // by global index, so that a membership test costs no scan
  int _globalIndex;
  bool _aAggregate[MAX_STATE_VARS];
};
