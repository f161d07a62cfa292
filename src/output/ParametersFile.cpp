/*
 * Has each parameter class print its own block to the one stream, so the order of the calls is the
 * order of the blocks.
 */
#include "output/ParametersFile.h"

#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"

void WriteParametersFile(std::ostream &out) {
  CGlobalParams::WriteParamsToFile(out);
  CSoilClass::WriteParamsToFile(out);
  CVegetationClass::WriteParamsToFile(out);
  CLandUseClass::WriteParamsToFile(out);
  CTerrainClass::WriteParamsToFile(out);
}
