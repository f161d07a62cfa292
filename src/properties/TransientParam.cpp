/*
 * Ties a time series to the one parameter it drives and checks the pairing before the steps of the
 * run begin. Initialize prepares the series first, then branches on the class type to find the
 * owner and probe it for the parameter name. The values returned by the probing getters are
 * dropped, since the calls are made for their stop on an unknown name. No parameter is changed
 * here.
 */
#include "properties/TransientParam.h"

#include "forcing/TimeSeries.h"
#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"

// A null series is accepted here and caught in Initialize.
CTransientParam::CTransientParam(CTimeSeries *pTS, const std::string &param_name, class_type ctype,
                                 const std::string &class_name)
    : _param_name(param_name), _param_type(ctype), _pTimeSeries(pTS) {
  if (ctype != CLASS_GLOBAL) {
    _class_name = class_name;
  }
}

// Defined here, where CTimeSeries is a complete type, because the unique_ptr must be able to
// delete it.
CTransientParam::~CTransientParam() = default;

// The owner's keyed getter stops the run with the owner's own message for a
// name it does not know; the class getters are only asked about names that
// their setter (which the model calls each step) would refuse.
void CTransientParam::Initialize(const optStruct &Options) {
  if (_pTimeSeries == nullptr) {
    ExitGracefully("CTransientParam::Initialize: no time series given for parameter " + _param_name,
                   EXIT_BAD_INPUT);
    // Keeps the null pointer from being used below should ExitGracefully return.
    return;
  }
  _pTimeSeries->Initialize(Options.julian_start_day, Options.julian_start_year, Options.duration,
                           Options.timestep, false);

  switch (_param_type) {
    case CLASS_SOIL: {
      const CSoilClass *pClass = CSoilClass::StringToSoilClass(_class_name);
      if (pClass == nullptr) {
        ExitGracefully("CTransientParam::Initialize: invalid soil class name: " + _class_name,
                       EXIT_BAD_INPUT);
        return;
      }
      pClass->GetSoilProperty(_param_name);
      break;
    }
    case CLASS_VEGETATION: {
      const CVegetationClass *pClass = CVegetationClass::StringToVegClass(_class_name);
      if (pClass == nullptr) {
        ExitGracefully("CTransientParam::Initialize: invalid vegetation class name: " + _class_name,
                       EXIT_BAD_INPUT);
        return;
      }
      // The setter accepts TFRAIN and TFSNOW but the getter stops on them, so the key test comes
      // first and lets a throughfall series pass.
      if (!CVegetationClass::IsVegetationKey(_param_name)) {
        pClass->GetVegetationProperty(_param_name);
      }
      break;
    }
    case CLASS_LANDUSE: {
      const CLandUseClass *pClass = CLandUseClass::StringToLUClass(_class_name);
      if (pClass == nullptr) {
        ExitGracefully("CTransientParam::Initialize: invalid land use/land type class name: " + _class_name,
                       EXIT_BAD_INPUT);
        return;
      }
      if (!CLandUseClass::IsSurfaceKey(_param_name)) {
        pClass->GetSurfaceProperty(_param_name);
      }
      break;
    }
    case CLASS_TERRAIN: {
      const CTerrainClass *pClass = CTerrainClass::StringToTerrainClass(_class_name);
      if (pClass == nullptr) {
        ExitGracefully("CTransientParam::Initialize: invalid terrain class name: " + _class_name,
                       EXIT_BAD_INPUT);
        return;
      }
      // The test and the getter search the same table, so the getter is reached only with a name
      // it will refuse.
      if (!CTerrainClass::IsTerrainKey(_param_name)) {
        pClass->GetTerrainProperty(_param_name);
      }
      break;
    }
    case CLASS_GLOBAL:
      CGlobalParams::GetParameter(_param_name);
      break;
    default:
      ExitGracefully("CTransientParam::Initialize: unrecognized class type of parameter " + _param_name,
                     EXIT_BAD_INPUT);
  }
}
