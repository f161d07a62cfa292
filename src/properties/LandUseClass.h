// Land-use / land-type classes: named sets of surface parameters. Every HRU
// points to its class's record, so a change reaches all of them at once.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "foundation/Constants.h"
#include "properties/ParameterTable.h"

// Parameter record of one land-use class.
struct surface_struct {
  double IMPERMEABLE_FRAC;       // - impermeable share of the surface
  double ROUGHNESS;              // m roughness height of the bare surface
  double FOREST_COVERAGE;        // - forested share of the HRU
  double FOREST_SPARSENESS;      // -
  double UBC_ICEPT_FACTOR;       // -
  double WIND_EXPOSURE;          // -
  double MELT_FACTOR;            // mm/d/K
  double MIN_MELT_FACTOR;        // mm/d/K
  double REFREEZE_FACTOR;        // mm/d/K
  double HBV_MELT_FOR_CORR;      // -
  double HBV_MELT_ASP_CORR;      // -
  double GLAC_STORAGE_COEFF;     // 1/d
  double HBV_MELT_GLACIER_CORR;  // -
  double HBV_GLACIER_KMIN;       // 1/d
  double HBV_GLACIER_AG;         // 1/mm SWE
  double CC_DECAY_COEFF;         // 1/d
  double SCS_CN;                 // -
  double PARTITION_COEFF;        // -
  double SCS_IA_FRACTION;        // - initial abstraction per SCS retention
  double MAX_SAT_AREA_FRAC;      // -
  double B_EXP;                  // - VIC shape exponent (keys B_EXP, VIC_B_EXP)
  double DEP_MAX;                // mm
  double ABST_PERCENT;           // -
  double OW_PET_CORR;            // -
  double LAKE_PET_CORR;          // -
  double FOREST_PET_CORR;        // -
  double SNOW_PATCH_LIMIT;       // mm
  double GR4J_X4;                // d
};

class CLandUseClass {
 public:
  explicit CLandUseClass(const std::string &name);
  CLandUseClass(const CLandUseClass &) = delete;
  CLandUseClass &operator=(const CLandUseClass &) = delete;

  std::string GetTag() const { return _tag; }
  const surface_struct *GetSurfaceStruct() const { return &_surface; }

  static int GetNumClasses();
  static CLandUseClass *GetLUClass(int c);                      // 0-based; null out of range
  static CLandUseClass *StringToLUClass(const std::string &s);  // tag or 1-based number; null
  static void DestroyAllLUClasses();

  static void InitializeSurfaceProperties(surface_struct &SS, bool is_template);
  // Unknown key: a warning and nothing changes.
  static void SetSurfaceProperty(surface_struct &SS, const std::string &param_name, double value);
  // Unknown key: the run stops.
  static double GetSurfaceProperty(const surface_struct &SS, const std::string &param_name);
  void SetSurfaceProperty(const std::string &param_name, double value);
  double GetSurfaceProperty(const std::string &param_name) const;
  static bool IsSurfaceKey(const std::string &param_name);

  void AutoCalculateLandUseProps(const surface_struct &Stmp, const surface_struct &Sdefault);

  static void WriteParamsToFile(std::ostream &LU);

 private:
  std::string _tag;
  surface_struct _surface;  // unset until AutoCalculateLandUseProps

  static CLandUseClass **pAllLUClasses;  // owns the classes, creation order
  static int NumLUClasses;
};
