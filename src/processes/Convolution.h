// Convolution: delays water inside an HRU by a GR4J unit hydrograph. Water
// that other processes deliver to CONVOLUTION[n] leaves to the receiver over
// the following steps in the shares of the unit hydrograph.
//
// Instance n (numbered 0, 1, ... in the order of construction) owns
//   CONVOLUTION[n]                 the water in transit, mm
//   CONV_STOR[20n] .. [20n + 19]   sub-store i: what entered i steps ago, mm
//                                  (sub-store 20n itself is never read)
// Connections (40):
//   [i]      CONV_STOR[20n + i] -> receiver            release, i = 0..19
//   [20 + i] CONV_STOR[20n + i] -> CONV_STOR[20n + i + 1]  shift, i = 0..18
//   [39]     CONVOLUTION[n] -> CONVOLUTION[n]         total, to the water still in the chain
// Unit hydrograph of N = ceil(t_b / dt) <= 20 ordinates, X4 = GR4J_X4 [d]:
//   CONVOL_GR4J_1  t_b = X4:    u_j = SH1((j+1)dt) - SH1(j dt),  SH1(t) = min((t/X4)^2.5, 1)
//   CONVOL_GR4J_2  t_b = 2 X4:  u_j = SH2((j+1)dt) - SH2(j dt)
//   normalised to sum 1; X4 = 0 gives the one ordinate 1, as X4 <= dt does.
// Rates [mm/d]: release r_i = u_i S_i / c_i (c_i the share not yet released),
//   then the remainder moves one sub-store on.
// Parameters:  GR4J_X4 (land use)
// Acts on every HRU kind; no constraints.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "foundation/KeywordTable.h"

enum convolution_type { CONVOL_GR4J_1 = 1, CONVOL_GR4J_2 = 2 };

constexpr int MAX_CONVOL_STORES = 20;  // sub-stores of one convolution, hence ordinates

// Cumulative S-curve of GR4J unit hydrograph 2 at time t [d] for X4 [d].
double GR4J_SH2(const double &t, const double &X4);

class CmvConvolution : public CHydroProcessABC {
 public:
  static const KeywordTable<convolution_type> Keywords;

  // The receiver is the store named in the command; index -1 stops the run.
  CmvConvolution(convolution_type type, int to_index);

  // The stores of the instance about to be built (the next number).
  static void GetParticipatingStateVarList(convolution_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(convolution_type type, std::string *aP, class_type *aPC, int &nP);
  // A new model numbers its convolutions from 0 again.
  static void ResetInstanceCount() { _nConv = -1; }

  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

  // Up to 20 ordinates for the HRU's GR4J_X4 and the time step.
  void GenerateUnitHydrograph(const CHydroUnit *pHRU, const optStruct &Options, double *aUnitHydro,
                              int &N) const;
  // The same from X4 [d] and the step [d].
  static void UnitHydrograph(convolution_type type, double X4, double tstep, double *aUnitHydro, int &N);

  int GetInstanceNumber() const { return _n; }

 private:
  static int _nConv;  // number of the last instance built; -1 before the first

  convolution_type _type;
  int _n;        // this instance's number
  int _iTarget;  // receiving store
};
