// Terrain classes: named sets of landform parameters. An HRU points to its
// class's record, or has none ("[NONE]").
#pragma once

#include <ostream>
#include <string>

struct terrain_struct {
  double DRAINAGE_DENSITY;  // carried and written out; no computation reads it
  double HILLSLOPE_LENGTH;  // carried and written out; no computation reads it
  double LAMBDA;            // - TOPMODEL baseflow parameter
};

class CTerrainClass {
 public:
  explicit CTerrainClass(const std::string &name);
  CTerrainClass(const CTerrainClass &) = delete;
  CTerrainClass &operator=(const CTerrainClass &) = delete;

  std::string GetTag() const { return _tag; }
  const terrain_struct *GetTerrainStruct() const { return &_terrain; }

  static int GetNumClasses();
  static CTerrainClass *GetTerrainClass(int c);                      // 0-based; null out of range
  static CTerrainClass *StringToTerrainClass(const std::string &s);  // tag or 1-based number; null
  static void DestroyAllTerrainClasses();

  static void InitializeTerrainProperties(terrain_struct &TT, bool is_template);
  // Unknown key: a warning and nothing changes.
  static void SetTerrainProperty(terrain_struct &TT, const std::string &param_name, double value);
  // Unknown key: the run stops.
  static double GetTerrainProperty(const terrain_struct &TT, const std::string &param_name);
  void SetTerrainProperty(const std::string &param_name, double value);
  double GetTerrainProperty(const std::string &param_name) const;
  static bool IsTerrainKey(const std::string &param_name);

  void AutoCalculateTerrainProps(const terrain_struct &Ttmp, const terrain_struct &Tdefault);

  static void WriteParamsToFile(std::ostream &TER);

 private:
  std::string _tag;
  terrain_struct _terrain;  // unset until AutoCalculateTerrainProps

  static CTerrainClass **pAllTerrainClasses;  // owns the classes, creation order
  static int NumTerrainClasses;
};
