// The keyed access of each parameter record, one protocol per record kind, and
// classes made and completed the way the class-properties reader does it.
// Headers only, so that the benchmarks can use them without the test framework.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"
#include "support/PropertyProtocol.h"

inline const ClassProtocol<soil_struct> kSoilProtocol{
    CSoilClass::InitializeSoilProperties,
    [](const soil_struct &r, const std::string &k) { return CSoilClass::GetSoilProperty(r, k); },
    [](soil_struct &r, const std::string &k, double v) { CSoilClass::SetSoilProperty(r, k, v); }};
inline const ClassProtocol<veg_struct> kVegProtocol{
    CVegetationClass::InitializeVegetationProps,
    [](const veg_struct &r, const std::string &k) { return CVegetationClass::GetVegetationProperty(r, k); },
    [](veg_struct &r, const std::string &k, double v) { CVegetationClass::SetVegetationProperty(r, k, v); }};
inline const ClassProtocol<surface_struct> kSurfaceProtocol{
    CLandUseClass::InitializeSurfaceProperties,
    [](const surface_struct &r, const std::string &k) { return CLandUseClass::GetSurfaceProperty(r, k); },
    [](surface_struct &r, const std::string &k, double v) { CLandUseClass::SetSurfaceProperty(r, k, v); }};
inline const ClassProtocol<terrain_struct> kTerrainProtocol{
    CTerrainClass::InitializeTerrainProperties,
    [](const terrain_struct &r, const std::string &k) { return CTerrainClass::GetTerrainProperty(r, k); },
    [](terrain_struct &r, const std::string &k, double v) { CTerrainClass::SetTerrainProperty(r, k, v); }};
inline const ClassProtocol<global_struct> kGlobalProtocol{
    CGlobalParams::InitializeGlobalParameters, CGlobalParams::GetGlobalProperty,
    [](global_struct &r, const std::string &k, double v) { CGlobalParams::SetGlobalProperty(r, k, v); }};

// Creates one class and completes it from the template (required keys
// marked, then template_values) and one parsed record of file_values. The
// class registry owns what is made.
template <class Class, class Record>
Class *MakeCompletedClass(const ClassProtocol<Record> &p,
                          void (Class::*complete)(const Record &, const Record &), const std::string &tag,
                          const std::vector<std::string> &required, const KeyedValues &template_values,
                          const KeyedValues &file_values) {
  ProtocolRecords<Record> r = PrepareRecords(p, required, template_values, {file_values});
  Class *c = new Class(tag);
  (c->*complete)(r.parsed[0], r.templ);
  return c;
}

inline CSoilClass *MakeSoilClass(const std::string &tag, const std::vector<std::string> &required = {},
                                 const KeyedValues &template_values = {},
                                 const KeyedValues &file_values = {}) {
  return MakeCompletedClass(kSoilProtocol, &CSoilClass::AutoCalculateSoilProps, tag, required,
                            template_values, file_values);
}

inline CVegetationClass *MakeVegClass(const std::string &tag, const std::vector<std::string> &required = {},
                                      const KeyedValues &template_values = {},
                                      const KeyedValues &file_values = {}) {
  return MakeCompletedClass(kVegProtocol, &CVegetationClass::AutoCalculateVegetationProps, tag, required,
                            template_values, file_values);
}

inline CLandUseClass *MakeLandUseClass(const std::string &tag, const std::vector<std::string> &required = {},
                                       const KeyedValues &template_values = {},
                                       const KeyedValues &file_values = {}) {
  return MakeCompletedClass(kSurfaceProtocol, &CLandUseClass::AutoCalculateLandUseProps, tag, required,
                            template_values, file_values);
}

inline CTerrainClass *MakeTerrainClass(const std::string &tag, const std::vector<std::string> &required = {},
                                       const KeyedValues &template_values = {},
                                       const KeyedValues &file_values = {}) {
  return MakeCompletedClass(kTerrainProtocol, &CTerrainClass::AutoCalculateTerrainProps, tag, required,
                            template_values, file_values);
}

// The global parameters, completed the same way.
inline void CompleteGlobalParams(const std::vector<std::string> &required = {},
                                 const KeyedValues &template_values = {},
                                 const KeyedValues &file_values = {}) {
  ProtocolRecords<global_struct> r =
      PrepareRecords(kGlobalProtocol, required, template_values, {file_values});
  CGlobalParams::AutoCalculateGlobalParams(r.parsed[0], r.templ);
}

// Writes values by key into a completed class, past what completion derives
// from them; gives the class back.
template <class Class>
Class *SetAfterCompletion(Class *c, void (Class::*set)(const std::string &, double),
                          const KeyedValues &values) {
  for (const auto &kv : values) {
    (c->*set)(kv.first, kv.second);
  }
  return c;
}

// A record of doubles as its values in order, so that a test sees every field at once.
template <class Record>
std::array<double, sizeof(Record) / sizeof(double)> AsArray(const Record &r) {
  static_assert(sizeof(Record) % sizeof(double) == 0, "a record of doubles only");
  std::array<double, sizeof(Record) / sizeof(double)> a;
  std::memcpy(a.data(), &r, sizeof r);
  return a;
}
