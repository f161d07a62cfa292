// Vegetation classes: named sets of canopy and root parameters. Every HRU
// points to its class's record, so a change reaches all of them at once.
#pragma once

#include <ostream>
#include <string>

#include "properties/VegVarStruct.h"

class CHydroUnit;
class CModelABC;
struct force_struct;
struct optStruct;
struct surface_struct;
struct time_struct;

// Parameter record of one vegetation class. Monthly arrays hold January first.
struct veg_struct {
  double MAX_HEIGHT;         // m
  double MAX_LEAF_COND;      // mm/s
  double MAX_LAI;            // m2/m2
  double SVF_EXTINCTION;     // - extinction of the sky view factor over leaf and stem area
  double RAIN_ICEPT_FACT;    // - rain interception per unit leaf and stem area
  double SNOW_ICEPT_FACT;    // - snow interception per unit leaf and stem area
  double RAIN_ICEPT_PCT;     // 0-1 share of rain caught (key TFRAIN writes 1 - throughfall)
  double SNOW_ICEPT_PCT;     // 0-1 share of snow caught (key TFSNOW writes 1 - throughfall)
  double SAI_HT_RATIO;       // m2/m3 stem area index per metre of height
  double TRUNK_FRACTION;     // 0-1
  double STEMFLOW_FRAC;      // 0-1 stemflow share of canopy drip
  double ALBEDO;             // 0-1
  double ALBEDO_WET;         // 0-1
  double RELATIVE_HT[12];    // - height of each month as a fraction of MAX_HEIGHT
  double RELATIVE_LAI[12];   // - leaf area of each month as a fraction of MAX_LAI
  double MAX_CAPACITY;       // mm rain held at full leaf and stem area
  double MAX_SNOW_CAPACITY;  // mm snow water held at full leaf and stem area
  double ROOT_EXTINCT;       // -
  double MAX_ROOT_LENGTH;
  double MIN_RESISTIVITY;
  double XYLEM_FRAC;  // 0-1
  double ROOTRADIUS;
  double PSI_CRITICAL;
  double DRIP_PROPORTION;     // 1/d
  double MAX_INTERCEPT_RATE;  // mm/d
  double CHU_MATURITY;        // - crop heat units at maturity
};

// Root fields are specified (no automatic value), yet the derived root values
// read them every step; where one holds a marker the reader takes this.
constexpr double VEG_ROOT_PARAM_START = 0.0;

// Smallest roughness height (m) of the derived values, about that of smooth
// ice or open water: wind and melt estimates take its logarithm.
constexpr double MIN_ROUGHNESS_HEIGHT = 1e-4;
// Root resistances where no roots conduct (no root weight, short or no roots).
constexpr double NO_ROOT_RESISTANCE = 1e20;

class CVegetationClass {
 public:
  explicit CVegetationClass(const std::string &name);
  CVegetationClass(const CVegetationClass &) = delete;
  CVegetationClass &operator=(const CVegetationClass &) = delete;

  std::string GetTag() const { return _tag; }
  const veg_struct *GetVegetationStruct() const { return &_veg; }

  static int GetNumClasses();
  static CVegetationClass *GetVegClass(int c);                      // 0-based; null out of range
  static CVegetationClass *StringToVegClass(const std::string &s);  // tag or 1-based number; null
  static void DestroyAllVegClasses();

  static void InitializeVegetationProps(veg_struct &VV, bool is_template);
  // Unknown key: a warning (also on screen) and nothing changes.
  static void SetVegetationProperty(veg_struct &VV, const std::string &param_name, double value);
  // Unknown key (TFRAIN and TFSNOW included): the run stops.
  static double GetVegetationProperty(const veg_struct &VV, const std::string &param_name);
  void SetVegetationProperty(const std::string &param_name, double value);
  double GetVegetationProperty(const std::string &param_name) const;
  // True for every key SetVegetationProperty accepts.
  static bool IsVegetationKey(const std::string &param_name);

  // One month (0 = January) of RELATIVE_HT or RELATIVE_LAI; a month outside
  // 0-11 stops the run, another key is treated as by the whole-array access.
  static void SetVegetationMonthlyProperty(veg_struct &VV, const std::string &param_name, int mon,
                                           double value);
  static double GetVegetationMonthlyProperty(const veg_struct &VV, const std::string &param_name, int mon);

  // A root field as the derived root values use it: its value, or
  // VEG_ROOT_PARAM_START where nothing gave it.
  static double UsableRootParam(double value);

  void AutoCalculateVegetationProps(const veg_struct &Vtmp, const veg_struct &Vtemplate);

  // ---- derived canopy and root values of one HRU ---------------------------
  // Leaf and stem area, height, capacities, interception, conductances,
  // roughness, zero-plane displacement and reference height of the date and
  // of the HRU's current forcings. Every value is finite for finite records.
  static void RecalculateCanopyParams(veg_var_struct &VV, const CHydroUnit *pHRU, const CModelABC *pModel,
                                      const time_struct &tt, const optStruct &Options);
  // Root length, resistivity and resistances; reads the height set by
  // RecalculateCanopyParams of the same step.
  static void RecalculateRootParams(veg_var_struct &VV, const CHydroUnit *pHRU, const CModelABC *pModel,
                                    const time_struct &tt, const optStruct &Options);
  // The two together in three parts. The values the classes and the date
  // alone decide (all but the conductances and the root resistances), which
  // the HRUs of the same two classes share:
  static void RecalculateDailyCanopyParams(veg_var_struct &VV, const veg_struct &V, const surface_struct &U,
                                           const time_struct &tt, const optStruct &Options);
  // the leaf and canopy conductances of the forcings F, which read the leaf
  // area of the part above;
  static void RecalculateConductances(veg_var_struct &VV, const veg_struct &V, const force_struct &F);
  // the root resistances of the HRU's soil layers, which read the root
  // length of the part above.
  static void RecalculateRootResistances(veg_var_struct &VV, const CHydroUnit *pHRU, const CModelABC *pModel);
  // Whether any estimate of the run reads the canopy conductance (the
  // Penman-Monteith PET alone does); when none does, it need not be computed.
  static bool ConductanceIsRead(const optStruct &Options);
  // Roughness height (m) of a closed canopy of height h (m).
  static double CalcClosedRoughness(double height);
  // Zero-plane displacement (m) of a closed canopy: height - roughness / 0.3 (m).
  static double CalcClosedZeroPlaneDisp(double height, double roughness);

  static void WriteParamsToFile(std::ostream &VEG);

 private:
  std::string _tag;
  veg_struct _veg;  // unset until AutoCalculateVegetationProps

  static CVegetationClass **pAllVegClasses;  // owns the classes, creation order
  static int NumVegClasses;
};

// Leaf conductance (unit of the bounds, mm/s) under the forcings F: the
// bounds scaled by radiation, humidity deficit and temperature factors.
double CalculateLeafConductance(double max_conductance, double min_conductance, const force_struct &F);
