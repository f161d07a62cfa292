/*
 * Builds one response unit and answers what it can hold, what it reflects and what its canopy is
 * like today. The constructor checks its inputs, derives the slope geometry and lays soil and
 * aquifer layers end to end in one array. States start in storage of the unit's own and forcings
 * in a shared cleared record; the Bind methods later move both into rows of the model, while
 * readers keep using the same member pointers. Canopy values are computed for the unit alone or
 * copied from a shared daily record on the next read, so they are reached through GetVegVarProps.
 */
#include "model/HydroUnit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/ErrorExit.h"
#include "foundation/UTM.h"
#include "model/HRUPool.h"
#include "model/ModelABC.h"
#include "processes/SnowParameters.h"
#include "properties/AquiferStack.h"
#include "properties/GlobalParams.h"
#include "properties/LandUseClass.h"
#include "properties/SoilClass.h"
#include "properties/SoilProfile.h"
#include "properties/TerrainClass.h"
#include "properties/VegetationClass.h"

namespace {

constexpr double TWO_PI_SIX_DECIMALS = 6.283185;  // radians per day of the solar-noon shift

constexpr double SNOW_ALBEDO_START = 0.8;   // - where the model keeps no snow albedo
constexpr double SNOW_COVER_MIN_SWE = 0.1;  // mm, the least water equivalent that covers the ground

// Ground albedo (-) of the HRU kinds whose ground is not soil.
constexpr double GLACIER_GROUND_ALBEDO = 0.4;
constexpr double LAKE_GROUND_ALBEDO = 0.1;
constexpr double ROCK_GROUND_ALBEDO = 0.35;

// Thousands of HRUs are built and stepped: a fixed array or a large record
// added to the class shows here first.
static_assert(sizeof(CHydroUnit) <= 640, "the HRU record has grown");

// New HRUs all point here through a pointer to const; writes go through _pOwnRecord, which stays
// null until the HRU has a record that is not shared.
const force_struct CLEARED_FORCINGS{};  // ZeroOutForcings leaves no other value

CHRUPool &Pool() {
  static CHRUPool *pool = new CHRUPool(sizeof(CHydroUnit));  // never destroyed: HRUs may outlive the statics
  return *pool;
}

std::string HRUText(int ID) { return "CHydroUnit constructor:: HRU " + std::to_string(ID); }

}  // namespace

CHydroUnit::CHydroUnit(const CModelABC *pMod, int ID, int global_ind, double area, int basin_index,
                       double elev, double lat, double lon, double slope, double aspect, HRU_type typ,
                       const CSoilProfile *soil_prof, const CVegetationClass *veg_class,
                       const CAquiferStack *aq_stack, const CTerrainClass *terrain_class,
                       const CLandUseClass *lult_class)
    : _aStateVar(nullptr),
      _pCapacity(nullptr),
      _pForcings(&CLEARED_FORCINGS),
      _pOwnRecord(nullptr),
      _aLayers(_inlineLayers),
      _pSurface(nullptr),
      _pVeg(nullptr),
      _nSoilLayers(0),
      _nAquiferLayers(0),
      _inlineLayers(),
      _elevation(elev),
      _slope(slope),
      _latRad(0.0),
      _latEq(0.0),
      _solarNoon(0.0),
      _area(area),
      _pModel(pMod),
      _type(typ),
      _subBasinIndex(basin_index),
      _nStateVars(0),
      _ID(ID),
      _globalIndex(global_ind),
      _aspect(aspect),
      _pVegClass(veg_class),
      _pTerrain(nullptr),
      _precipMultiplier(1.0),
      _pDaily(nullptr),
      _dailyVersion(0) {
  if (area <= 0.0) {
    ExitGracefully(HRUText(ID) + " has a negative or zero area", EXIT_BAD_INPUT_NOTED);
  }
  if (basin_index < 0) {
    ExitGracefully(HRUText(ID) + " has a bad subbasin index specified", EXIT_BAD_INPUT_NOTED);
  }
  // The messages are built only when needed: a reader makes thousands of HRUs.
  if (soil_prof == nullptr) { ExitGracefully(HRUText(ID) + ": invalid soil profile specified", EXIT_BAD_INPUT); }
  if (lult_class == nullptr) { ExitGracefully(HRUText(ID) + ": invalid land use class specified", EXIT_BAD_INPUT); }
  if (veg_class == nullptr) { ExitGracefully(HRUText(ID) + ": invalid vegetation class specified", EXIT_BAD_INPUT); }
  if (pMod == nullptr) { ExitGracefully(HRUText(ID) + ": invalid model pointer specified", EXIT_RUNTIME_FAULT); }
  // If ExitGracefully comes back, this return keeps the null pointers from being read below. The
  // object is then left with no states and zero layers.
  if (soil_prof == nullptr || lult_class == nullptr || veg_class == nullptr || pMod == nullptr) {
    return;
  }

  _centroid.latitude = lat;
  _centroid.longitude = lon;

  // Sized once: every state variable is registered before the first HRU.
  _nStateVars = std::max(pMod->GetNumStateVars(), 0);
  // The trailing () zeroes the array, so every state starts at 0.
  _ownStates.reset(new double[static_cast<size_t>(_nStateVars)]());
  _aStateVar = _ownStates.get();

  _latRad = lat / 180.0 * PI;
  // Latitude of the horizontal surface parallel to the slope. At 45 degrees north, a 10 degree
  // slope facing south (aspect PI) gives asin(sin(45 - 10)), that is 35 degrees; a flat HRU gets
  // its own latitude back.
  _latEq =
      std::asin(std::cos(slope) * std::sin(_latRad) + std::sin(slope) * std::cos(_latRad) * std::cos(aspect));
  double denom = std::cos(slope) * std::cos(_latRad) - std::sin(slope) * std::sin(_latRad) * std::cos(aspect);
  // Keeps the division below defined; with a zero numerator as well, the shift becomes 0 instead
  // of NaN.
  if (denom == 0.0) {
    denom = REAL_SMALL;
  }
  // Negative when noon on the slope comes early. On the equator, a 45 degree slope facing east
  // gives -atan(1) / 6.283185, about -0.125 d, or three hours before true noon.
  _solarNoon = -std::atan(std::sin(slope) * std::sin(aspect) / denom) / TWO_PI_SIX_DECIMALS;

  _pVeg = veg_class->GetVegetationStruct();
  _pSurface = lult_class->GetSurfaceStruct();
  _pTerrain = terrain_class != nullptr ? terrain_class->GetTerrainStruct() : nullptr;

  const int nSoilLayers = pMod->GetNumSoilLayers();
  // Must come before AllocateSoilLayers, which fills the two fixed arrays below with as many
  // layers as it is asked for.
  if (nSoilLayers > MAX_SOILLAYERS) {
    ExitGracefully(HRUText(ID) + ": the model's " + std::to_string(nSoilLayers) +
                       " soil layers exceed the limit of " + std::to_string(MAX_SOILLAYERS),
                   EXIT_BAD_INPUT);
    return;
  }
  // The profile fills arrays of the most layers a model may have; only the
  // model's own layers are kept.
  const soil_struct *soils[MAX_SOILLAYERS];
  double thickness[MAX_SOILLAYERS];
  soil_prof->AllocateSoilLayers(nSoilLayers, soils, thickness);
  const int nSoil = std::max(nSoilLayers, 0);

  const int nAquifer = aq_stack != nullptr ? aq_stack->GetNumLayers() : 0;
  if (nAquifer > MAX_AQUIFER_LAYERS) {
    ExitGracefully(HRUText(ID) + ": aquifer stack " + aq_stack->GetTag() + " has " + std::to_string(nAquifer) +
                       " layers, more than " + std::to_string(MAX_AQUIFER_LAYERS),
                   EXIT_BAD_INPUT);
    return;
  }
  const int nKept = std::max(nAquifer, 0);
  // Three soil and two aquifer layers make 5, more than the 4 inline places, so they go to the
  // heap; two and two stay inside the object. _aLayers then points into the object itself, which
  // is one reason an HRU cannot be copied.
  if (nSoil + nKept > INLINE_LAYERS) {
    _moreLayers.reset(new Layer[static_cast<size_t>(nSoil + nKept)]);
    _aLayers = _moreLayers.get();
  }
  for (int m = 0; m < nSoil; m++) {
    _aLayers[m] = Layer{soils[m], thickness[m]};
  }
  _nSoilLayers = nSoil;
  // Aquifer layer m goes to nSoil + m, where GetAquiferProps and GetAquiferCapacity look for it:
  // after three soil layers, aquifer layer 0 is element 3.
  for (int m = 0; m < nKept; m++) {
    _aLayers[nSoil + m] = Layer{aq_stack->GetLayerSoilClass(m)->GetSoilStruct(), aq_stack->GetLayerThickness(m)};
  }
  _nAquiferLayers = nKept;
}

// The pool hands out blocks of one size, so a request of another size, as from a larger derived
// class, goes to the global heap. operator delete must make the same test, or a block would return
// to the wrong place.
void *CHydroUnit::operator new(std::size_t size) {
  return size == sizeof(CHydroUnit) ? Pool().Take() : ::operator new(size);
}

void CHydroUnit::operator delete(void *p, std::size_t size) noexcept {
  if (p == nullptr) { return; }
  if (size == sizeof(CHydroUnit)) {
    Pool().Give(p);
  } else {
    ::operator delete(p);
  }
}

// The centroid's UTM coordinates stay 0 until this has run.
void CHydroUnit::Initialize(int UTM_zone) {
  LatLonToUTMXY(_centroid.latitude, _centroid.longitude, UTM_zone, _centroid.UTM_x, _centroid.UTM_y);
}

void CHydroUnit::RecalculateDerivedParams(const optStruct &Options, const time_struct &tt) {
  // Cleared first: with a shared record still set, the next GetVegVarProps could overwrite the
  // values computed here.
  _pDaily = nullptr;
  CVegetationClass::RecalculateCanopyParams(_vegVar, this, _pModel, tt, Options);
  CVegetationClass::RecalculateRootParams(_vegVar, this, _pModel, tt, Options);
}

void CHydroUnit::ShareDailyCanopyParams(const shared_veg_var *daily) {
  _pDaily = daily;
  // One less than the current version can never match it, so the next GetVegVarProps copies the
  // values. The arithmetic is unsigned: version 0 wraps to the largest value, which still differs.
  if (daily != nullptr) { _dailyVersion = daily->version - 1u; }  // taken when next read
}

// Called by GetVegVarProps when the shared version has moved on, and const because the record is
// mutable. The struct assignment replaces every field, so the three values that belong to this HRU
// are saved before it and put back after. The root resistances are then redone for this HRU's own
// layers.
void CHydroUnit::TakeDailyCanopyParams() const {
  const double leaf = _vegVar.leaf_conductance;
  const double canopy = _vegVar.canopy_conductance;
  const double root_weight = _vegVar.root_weight;
  _vegVar = _pDaily->values;
  _vegVar.leaf_conductance = leaf;
  _vegVar.canopy_conductance = canopy;
  _vegVar.root_weight = root_weight;
  CVegetationClass::RecalculateRootResistances(_vegVar, this, _pModel);
  _dailyVersion = _pDaily->version;
}

void CHydroUnit::RecalculateConductances() {
  GetVegVarProps();  // the day's leaf area first
  CVegetationClass::RecalculateConductances(_vegVar, *_pVeg, *_pForcings);
}

// Fills only the daily and monthly fields; whatever else F holds is left as it was.
void CHydroUnit::CopyDailyForcings(force_struct &F) const {
  F.temp_daily_min = _pForcings->temp_daily_min;
  F.temp_daily_max = _pForcings->temp_daily_max;
  F.temp_daily_ave = _pForcings->temp_daily_ave;
  F.temp_month_max = _pForcings->temp_month_max;
  F.temp_month_min = _pForcings->temp_month_min;
  F.temp_month_ave = _pForcings->temp_month_ave;
  F.ET_radia = _pForcings->ET_radia;
  F.SW_radia_unc = _pForcings->SW_radia_unc;
  F.day_length = _pForcings->day_length;
  F.day_angle = _pForcings->day_angle;
  F.PET_month_ave = _pForcings->PET_month_ave;
}

double CHydroUnit::GetForcing(const std::string &forcing_string) const {
  return GetForcingFromString(forcing_string, *_pForcings);
}

// ---- store capacities -------------------------------------------------------

void CHydroUnit::MakeOwnForcingRecord() {
  _ownForcings = std::make_unique<force_struct>(*_pForcings);
  // Both pointers must name the same record, or readers would miss what UpdateForcingFunctions
  // writes.
  _pForcings = _pOwnRecord = _ownForcings.get();
}

// The copy comes before the reset because _pForcings may point into _ownForcings. Afterwards
// _pOwnRecord is set, so UpdateForcingFunctions writes to the model's record and makes none of its
// own.
void CHydroUnit::BindForcingStorage(force_struct *record) {
  *record = *_pForcings;
  _pForcings = _pOwnRecord = record;
  _ownForcings.reset();
}

// The row needs room for _nStateVars values and must outlive its use here. A pointer obtained from
// GetStateVarArray before the first binding is invalid afterwards, since the old array is freed.
void CHydroUnit::BindStateStorage(double *row) {
  for (int i = 0; i < _nStateVars; i++) {
    row[i] = _aStateVar[i];
  }
  _aStateVar = row;
  _ownStates.reset();
}

double CHydroUnit::FixedStateVarMax(int i) const {
  switch (_pModel->GetStateVarType(i)) {
    case SOIL: {
      const int m = _pModel->GetStateVarLayer(i);
      // NaN instead of a stop lets the capacity cache be filled for HRUs with fewer layers. Only a
      // later GetStateVarMax for that layer reaches GetSoilCapacity, which stops the run.
      return m < _nSoilLayers ? GetSoilCapacity(m) : std::nan("");
    }
    case CANOPY:
    case CANOPY_SNOW:
    case SNOW_LIQ:
      return std::nan("");
    case DEPRESSION:
      // A maximum of 0 or less means the depressions have no limit, not that they hold nothing.
      return _pSurface->DEP_MAX > 0.0 ? _pSurface->DEP_MAX : ALMOST_INF;
    case SNOW_COVER:
      return 1.0;
    default:
      return ALMOST_INF;
  }
}

// Reached from GetStateVarMax when no cache is set or its entry is NaN. The snow is read from the
// states passed in, not from _aStateVar, so the result fits states the caller has not stored.
double CHydroUnit::ComputeStateVarMax(int i, const double *curr_state_var, const optStruct &Options) const {
  switch (_pModel->GetStateVarType(i)) {
    case SOIL:
      return GetSoilCapacity(_pModel->GetStateVarLayer(i));
    case CANOPY:
      return GetVegVarProps()->canopy_capacity;
    case CANOPY_SNOW:
      return GetVegVarProps()->snow_capacity;
    case SNOW_LIQ: {
      // Without a SNOW store the pack holds no water equivalent, so no liquid.
      const int iSnow = _pModel->GetStateVarIndex(SNOW);
      const double SWE = iSnow == -1 ? 0.0 : curr_state_var[iSnow];
      const int iDepth = _pModel->GetStateVarIndex(SNOW_DEPTH);
      // Without a depth store the pack is taken to have the density of fresh snow.
      const double depth = iDepth == -1 ? GetSnowDepth(SWE, FRESH_SNOW_DENS) : curr_state_var[iDepth];
      return CalculateSnowLiquidCapacity(SWE, depth, Options);
    }
    default:
      return FixedStateVarMax(i);
  }
}

void CHydroUnit::StopForMissingLayer(const char *kind, int m, const char *caller) const {
  ExitGracefully(std::string("CHydroUnit::") + caller + ": HRU " + std::to_string(_ID) + " has no " + kind +
                     " layer " + std::to_string(m),
                 EXIT_BAD_INPUT);
}

// ---- snow and surface -------------------------------------------------------

double CHydroUnit::GetSnowSWE() const {
  const int i = _pModel->GetStateVarIndex(SNOW);
  return i == -1 ? 0.0 : _aStateVar[i];
}

double CHydroUnit::GetSnowAlbedo() const {
  const int i = _pModel->GetStateVarIndex(SNOW_ALBEDO);
  return i == -1 ? SNOW_ALBEDO_START : _aStateVar[i];
}

double CHydroUnit::GetSnowTemperature() const {
  const int i = _pModel->GetStateVarIndex(SNOW_TEMP);
  return i == -1 ? CGlobalParams::GetParams()->SNOW_TEMPERATURE : _aStateVar[i];
}

double CHydroUnit::GetSnowCover() const {
  const int i = _pModel->GetStateVarIndex(SNOW_COVER);
  if (i != -1) {
    return _aStateVar[i];
  }
  // Without a cover store it is all or nothing: 0.05 mm counts as bare ground, 0.1 mm as fully
  // covered.
  return GetSnowSWE() >= SNOW_COVER_MIN_SWE ? 1.0 : 0.0;
}

double CHydroUnit::GetTotalAlbedo() const {
  double ground = 0.0;
  switch (_type) {
    case HRU_STANDARD: {
      // A model without a SOIL[0] store (the lumped soil model) knows no
      // topsoil moisture: the ground counts as dry soil. No layer, no soil.
      if (_nSoilLayers < 1) {
        break;
      }
      const soil_struct &S = *_aLayers[0].props;
      double wetness = 0.0;
      const int iTop = _pModel->GetStateVarIndex(SOIL, 0);
      const double capacity = GetSoilCapacity(0);
      if (iTop != -1 && capacity > 0.0) {
        // Clamped because a store may stand outside its limits. With 30 mm in a 120 mm layer
        // wetness is 0.25, and albedos of 0.1 wet and 0.3 dry give 0.25 for the ground.
        wetness = std::min(std::max(_aStateVar[iTop] / capacity, 0.0), 1.0);
      }
      ground = wetness * S.ALBEDO_WET + (1.0 - wetness) * S.ALBEDO_DRY;
      break;
    }
    case HRU_GLACIER:
      ground = GLACIER_GROUND_ALBEDO;
      break;
    case HRU_LAKE:
      ground = LAKE_GROUND_ALBEDO;
      break;
    case HRU_ROCK:
      ground = ROCK_GROUND_ALBEDO;
      break;
    default:
      ground = 0.0;
      break;
  }

  const double cover = GetSnowCover();
  const double surface = cover * GetSnowAlbedo() + (1.0 - cover) * ground;

  const double F = _pSurface->FOREST_COVERAGE;
  const double v = GetVegVarProps()->sky_view_factor;
  // The weights add up to 1: canopy hides (1 - v) * F of the surface, and the rest is seen through
  // gaps or lies outside the forest. With v = 0.2, F = 0.5, a canopy albedo of 0.1 and a surface
  // of 0.4, the result is 0.04 + 0.24 = 0.28.
  return (1.0 - v) * F * _pVeg->ALBEDO + (v * F + 1.0 - F) * surface;
}
