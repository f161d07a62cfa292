// Percolation: moves water down from a soil layer to a lower soil layer or a
// groundwater store; the GR4J exchange variants may move it either way.
//
// Connection:  SOIL[m] -> receiver (SOIL or GROUNDWATER), both from the command
// S = S_source [mm], K, T: capacity and tension capacity of layer m [mm],
// FC = FIELD_CAPACITY; parameters of layer m. Rates [mm/d], dt [d]:
//   PERC_CONSTANT          MAX_PERC_RATE
//   PERC_GAWSER            MAX_PERC_RATE max(S - FC K, 0) / (K - FC K)
//   PERC_GAWSER_CONSTRAIN  the PERC_GAWSER rate, lowered to (S - FC K)/dt: below field
//                          capacity negative, refilling the layer from the receiver
//   PERC_POWER_LAW         MAX_PERC_RATE (max(S, 0)/K)^PERC_N
//   PERC_PRMS              MAX_PERC_RATE (max(S - T, 0)/(K - T))^PERC_N
//   PERC_SACRAMENTO        (1 + alpha (1 - Sr/Kr)^e) MAX_BASEFLOW_RATE max(S - T, 0)/(K - T);
//                          alpha, e: SAC_PERC_ALPHA, SAC_PERC_EXPON of the receiver; Kr its
//                          capacity from the top layer, else no limit (Sr/Kr held in [0, 1])
//   PERC_LINEAR            PERC_COEFF S
//   PERC_LINEAR_ANALYTIC   S (1 - exp(-PERC_COEFF dt)) / dt   (exact linear reservoir)
//   PERC_GR4J              S (1 - (1 + (4/9 S/K)^4)^-1/4), a GR4J depth used as the rate
//                          without dividing by dt (GR4J at dt = 1 d)
//   PERC_GR4JEXCH          -GR4J_X2 min(S/GR4J_X3, 1)^3.5 (negative: into the source)
//   PERC_GR4JEXCH2         the same with SOIL[1]'s content, GR4J_X2 and GR4J_X3
// Layers without capacity or free water (K <= 0, K <= T, K (1 - FC) <= 0,
// GR4J_X3 <= 0) give 0 where a relation divides by it; K <= 0 writes no rate.
// Constraints (not on lakes): a positive rate at most max(S, 0)/dt and the
//   receiver's room max(K_to - S_to, 0)/dt. Only PERC_GAWSER_CONSTRAIN and the
//   exchanges give negative rates: PERC_GAWSER_CONSTRAIN's at most max(S_to, 0)/dt
//   and the source's room in size; the exchanges' pass unchanged, since their
//   receiver stands for the world outside the catchment and may go negative.
//   Every other variant's rate is not negative.
// Parameters (soil class of layer m, GR4J_X2 of the exchange's layer).
// Acts on every HRU kind but lakes.
#pragma once

#include <string>

#include "foundation/StateVariables.h"
#include "model/HydroProcessABC.h"
#include "foundation/KeywordTable.h"

enum perc_type {
  PERC_GAWSER = 0,
  PERC_GAWSER_CONSTRAIN = 1,
  PERC_POWER_LAW = 2,
  PERC_PRMS = 3,
  PERC_SACRAMENTO = 4,
  PERC_LINEAR = 5,
  PERC_LINEAR_ANALYTIC = 6,
  PERC_CONSTANT = 7,
  PERC_GR4J = 8,
  PERC_GR4JEXCH = 9,
  PERC_GR4JEXCH2 = 10
};

struct soil_struct;

// GR4J percolation depth (mm) of a production store S (mm) of capacity K (mm).
double GR4JPercolation(double S, double K);

// GR4J groundwater exchange (mm/d; negative moves water into the source) of
// a store S (mm) with GR4J_X2 (mm/d) and GR4J_X3 (mm).
double GR4JExchange(double X2, double X3, double S);

class CmvPercolation : public CHydroProcessABC {
 public:
  static const KeywordTable<perc_type> Keywords;

  CmvPercolation(perc_type type, int from_index, int to_index);

  static void GetParticipatingStateVarList(perc_type type, sv_type *aSV, int *aLev, int &nSV);
  static void GetParticipatingParamList(perc_type type, std::string *aP, class_type *aPC, int &nP);

  void Initialize() override;
  void GetParticipatingParamList(std::string *aP, class_type *aPC, int &nP) const override;
  void GetRatesOfChange(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;
  void ApplyConstraints(const double *state_vars, const CHydroUnit *pHRU, const optStruct &Options,
                        const time_struct &tt, double *rates) const override;

 private:
  perc_type _type;
  // Set by Initialize from the connected stores.
  int _layer = 0;              // source layer
  int _toLayer = 0;            // receiving layer
  bool _toGroundwater = false;
  int _iSoil1 = -1;            // SOIL[1], read by PERC_GR4JEXCH2
};
