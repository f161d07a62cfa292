// The rates and constraints of every variant allocate nothing: they run once
// per process, HRU and step.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "forcing/AllocationCounter.h"
#include "foundation/Constants.h"
#include "foundation/Globals.h"
#include "foundation/Options.h"
#include "model/Model.h"
#include "processes/Abstraction.h"
#include "processes/Baseflow.h"
#include "processes/CanopyDrip.h"
#include "processes/CanopyEvaporation.h"
#include "processes/CanopySnowEvaporation.h"
#include "processes/CapillaryRise.h"
#include "processes/Convolution.h"
#include "processes/CropHeatUnits.h"
#include "processes/GlacierInfiltration.h"
#include "processes/GlacierMelt.h"
#include "processes/GlacierRelease.h"
#include "processes/Infiltration.h"
#include "processes/Interflow.h"
#include "processes/LakeEvaporation.h"
#include "processes/OpenWaterEvaporation.h"
#include "processes/Percolation.h"
#include "processes/Precipitation.h"
#include "processes/SnowAlbedoEvolve.h"
#include "processes/SnowBalance.h"
#include "processes/SnowMelt.h"
#include "processes/SnowRefreeze.h"
#include "processes/SnowSqueeze.h"
#include "processes/SnowTempEvolve.h"
#include "processes/SoilEvaporation.h"
#include "processes/Sublimation.h"
#include "properties/GlobalParams.h"
#include "support/ProcessHarness.h"
#include "support/TestEnvironment.h"

namespace {

// Every variant of every class, as processes of one model.
template <class Variant, class Make>
void AddAll(ProcessHarness &h, const KeywordTable<Variant> &table, void (*stores)(Variant, sv_type *, int *, int &),
            Make make) {
  // Walking the class's own keyword table brings a newly added variant into the test without an
  // edit here, though its parameters may have to be added to the builder below.
  for (int i = 0; i < table.Count(); i++) {
    const Variant type = table.Row(i).value;
    // Both captures are by value, so the factory stays valid after this function has returned. The
    // stated return type turns each class's pointer into the common base pointer.
    h.Process(stores, type, [type, make](CModel &m) -> CHydroProcessABC * { return make(type, m); });
  }
}

// Puts all the processes into one model, steps it until the solver has its arrays, then calls each
// process's two functions directly with the allocation counter running. No rate is compared with
// an expected value, so the parameters only have to let the steps run within the harness's checks.
TEST(ProcessAllocationTest, NoVariantAllocatesPerCall) {
  ScopedOutputDir dir;
  ProcessHarness h(4);
  h.Builder()
      .StateVariable(SNOW)
      .StateVariable(SNOW_LIQ)
      .StateVariable(SNOW_DEPTH)
      .StateVariable(COLD_CONTENT)
      .StateVariable(CANOPY)
      .StateVariable(CANOPY_SNOW)
      .StateVariable(DEPRESSION)
      .StateVariable(GROUNDWATER, 0)
      .Soil("FIELD_CAPACITY", 0.3)
      .Soil("SAT_WILT", 0.1)
      .Soil("HYDRAUL_COND", 24.0)
      .Soil("WETTING_FRONT_PSI", 100.0)
      .Soil("HBV_BETA", 2.0)
      .Soil("MAX_PERC_RATE", 5.0)
      .Soil("PERC_N", 2.0)
      .Soil("PERC_COEFF", 0.1)
      .Soil("SAC_PERC_ALPHA", 2.0)
      .Soil("SAC_PERC_EXPON", 1.5)
      .Soil("MAX_BASEFLOW_RATE", 4.0)
      .Soil("BASEFLOW_N", 2.0)
      .Soil("BASEFLOW_COEFF", 0.05)
      .Soil("BASEFLOW_THRESH", 0.2)
      .Soil("GR4J_X2", 0.5)
      .Soil("GR4J_X3", 100.0)
      .Soil("MAX_CAP_RISE_RATE", 2.0)
      .Soil("MAX_INTERFLOW_RATE", 8.0)
      .Soil("UBC_EVAP_SOIL_DEF", 50.0)
      .Soil("UBC_INFIL_SOIL_DEF", 40.0)
      .Soil("VIC_ALPHA", 1.0)
      .Soil("VIC_ZMAX", 1.5)
      .Soil("VIC_ZMIN", 0.5)
      .Soil("VIC_EVAP_GAMMA", 2.0)
      .Soil("PET_CORRECTION", 1.0)
      .LandUse("SCS_CN", 80.0)
      .LandUse("SCS_IA_FRACTION", 0.2)
      .LandUse("PARTITION_COEFF", 0.3)
      .LandUse("B_EXP", 0.5)
      .LandUse("MAX_SAT_AREA_FRAC", 0.6)
      .LandUse("IMPERMEABLE_FRAC", 0.1)
      .LandUse("DEP_MAX", 5.0)
      .LandUse("ABST_PERCENT", 0.2)
      .LandUse("OW_PET_CORR", 1.0)
      .LandUse("LAKE_PET_CORR", 1.0)
      .LandUse("GR4J_X4", 2.5)
      .LandUse("FOREST_COVERAGE", 0.5)
      .Vegetation("CHU_MATURITY", 1000.0)
      .Vegetation("MAX_CAPACITY", 4.0)
      .Vegetation("RAIN_ICEPT_PCT", 0.3)
      .Vegetation("SNOW_ICEPT_PCT", 0.4)
      .Vegetation("MAX_SNOW_CAPACITY", 6.0)
      .Terrain("LAMBDA", 10.0);
  // Added first, so it is process 0, which the counter's own check at the end asks for.
  h.Process(CmvPrecipitation::GetParticipatingStateVarList, [](CModel &) { return new CmvPrecipitation(); });
  // Store indices exist only once there is a model, so the factories look them up when they are
  // called instead of receiving numbers here.
  auto soil = [](CModel &m, int layer) { return m.GetStateVarIndex(SOIL, layer); };
  AddAll(h, CmvConvolution::Keywords, CmvConvolution::GetParticipatingStateVarList,
         [soil](convolution_type t, CModel &m) { return new CmvConvolution(t, soil(m, 1)); });
  AddAll(h, CmvAbstraction::Keywords, CmvAbstraction::GetParticipatingStateVarList,
         [](abstraction_type t, CModel &) { return new CmvAbstraction(t); });
  AddAll(h, CmvOWEvaporation::Keywords, CmvOWEvaporation::GetParticipatingStateVarList,
         [](owevap_type t, CModel &m) { return new CmvOWEvaporation(t, m.GetStateVarIndex(DEPRESSION)); });
  // The lake store's index comes from the model, not from a fixed store type, because the lake
  // storage can be changed.
  AddAll(h, CmvLakeEvaporation::Keywords, CmvLakeEvaporation::GetParticipatingStateVarList,
         [](lakeevap_type t, CModel &m) { return new CmvLakeEvaporation(t, m.GetLakeStorageIndex()); });
  AddAll(h, CmvInfiltration::Keywords, CmvInfiltration::GetParticipatingStateVarList,
         [](infil_type t, CModel &) { return new CmvInfiltration(t); });
  AddAll(h, CmvBaseflow::Keywords, CmvBaseflow::GetParticipatingStateVarList,
         [soil](baseflow_type t, CModel &m) { return new CmvBaseflow(t, soil(m, 3)); });
  AddAll(h, CmvInterflow::Keywords, CmvInterflow::GetParticipatingStateVarList,
         [soil](interflow_type t, CModel &m) { return new CmvInterflow(t, soil(m, 1)); });
  AddAll(h, CmvPercolation::Keywords, CmvPercolation::GetParticipatingStateVarList,
         [soil](perc_type t, CModel &m) { return new CmvPercolation(t, soil(m, 0), soil(m, 1)); });
  // The deeper layer comes first here, the reverse of percolation above, since this water rises.
  AddAll(h, CmvCapillaryRise::Keywords, CmvCapillaryRise::GetParticipatingStateVarList,
         [soil](crise_type t, CModel &m) { return new CmvCapillaryRise(t, soil(m, 2), soil(m, 1)); });
  AddAll(h, CmvSoilEvap::Keywords, CmvSoilEvap::GetParticipatingStateVarList,
         [](soilevap_type t, CModel &) { return new CmvSoilEvap(t); });
  AddAll(h, CmvCropHeatUnitEvolve::Keywords, CmvCropHeatUnitEvolve::GetParticipatingStateVarList,
         [](CHUevolve_type t, CModel &) { return new CmvCropHeatUnitEvolve(t); });
  // The snow, canopy and glacier classes; the variants that stop at their first rate are left out.
  h.Builder()
      .LandUse("CC_DECAY_COEFF", 0.1)
      .LandUse("SNOW_PATCH_LIMIT", 20.0)
      .LandUse("REFREEZE_FACTOR", 2.0)
      .LandUse("HBV_MELT_GLACIER_CORR", 1.2)
      .LandUse("GLAC_STORAGE_COEFF", 0.1)
      .LandUse("HBV_GLACIER_KMIN", 0.05)
      .LandUse("HBV_GLACIER_AG", 0.1)
      .Vegetation("TRUNK_FRACTION", 0.2)
      .Vegetation("STEMFLOW_FRAC", 0.1)
      .Vegetation("DRIP_PROPORTION", 0.5);
  // Snow balance variants are not taken from the table: this one also needs a target store, while
  // the four below are made from their type alone.
  h.Process(CmvSnowBalance::GetParticipatingStateVarList, SNOBAL_SIMPLE_MELT, [](CModel &m) {
    const std::pair<const char *, double> globals[] = {
        {"AVG_ANNUAL_SNOW", 100.0}, {"MAX_SWE_SURFACE", 20.0},   {"SNOW_SWI", 0.05},       {"AIRSNOW_COEFF", 1.0},
        {"UBC_GW_SPLIT", 0.3},      {"UBC_FLASH_PONDING", 10.0}, {"UBC_MAX_SNOW_ALBEDO", 0.95},
        {"UBC_MIN_SNOW_ALBEDO", 0.3}, {"UBC_ALBASE", 0.65},      {"UBC_ALBREC", 0.9},      {"UBC_MAX_CUM_MELT", 600.0},
        {"UBC_ALBSNW", 15.0}};
    // These parameters are global, so setting them in this one factory serves the other processes
    // of the model too. They are in place before this process is constructed.
    for (const auto &g : globals) { CGlobalParams::SetGlobalProperty(g.first, g.second); }
    return new CmvSnowBalance(SNOBAL_SIMPLE_MELT, m.GetStateVarIndex(PONDED_WATER));
  });
  // Listed by hand because walking the table would also bring in variants that cannot run here. A
  // new variant of this class has to be added to the list to be covered; the same goes for
  // sublimation and canopy snow evaporation below.
  for (snowbal_type t : {SNOBAL_COLD_CONTENT, SNOBAL_UBCWM, SNOBAL_CEMA_NIEGE, SNOBAL_TWO_LAYER}) {
    h.Process(CmvSnowBalance::GetParticipatingStateVarList, t, [t](CModel &) { return new CmvSnowBalance(t); });
  }
  AddAll(h, CmvSnowMelt::Keywords, CmvSnowMelt::GetParticipatingStateVarList,
         [](snowmelt_type t, CModel &m) { return new CmvSnowMelt(t, m.GetStateVarIndex(SNOW_LIQ)); });
  AddAll(h, CmvSnowRefreeze::Keywords, CmvSnowRefreeze::GetParticipatingStateVarList,
         [](refreeze_type t, CModel &) { return new CmvSnowRefreeze(t); });
  // This class has no variants, so it is added directly with the store that receives its water.
  h.Process(CmvSnowSqueeze::GetParticipatingStateVarList,
            [](CModel &m) { return new CmvSnowSqueeze(m.GetStateVarIndex(PONDED_WATER)); });
  AddAll(h, CmvSnowAlbedoEvolve::Keywords, CmvSnowAlbedoEvolve::GetParticipatingStateVarList,
         [](snowalb_type t, CModel &) { return new CmvSnowAlbedoEvolve(t); });
  AddAll(h, CmvSnowTempEvolve::Keywords, CmvSnowTempEvolve::GetParticipatingStateVarList,
         [](snowtemp_evolve_type t, CModel &) { return new CmvSnowTempEvolve(t); });
  for (sublimation_type t : {SUBLIM_SVERDRUP, SUBLIM_KUZMIN, SUBLIM_CENTRAL_SIERRA}) {
    h.Process(CmvSublimation::GetParticipatingStateVarList, t, [t](CModel &) { return new CmvSublimation(t); });
  }
  AddAll(h, CmvCanopyEvap::Keywords, CmvCanopyEvap::GetParticipatingStateVarList,
         [](canevap_type t, CModel &) { return new CmvCanopyEvap(t); });
  for (canevap_type t : {CANEVP_MAXIMUM, CANEVP_ALL}) {
    h.Process(CmvCanopySnowEvap::GetParticipatingStateVarList, t, [t](CModel &) { return new CmvCanopySnowEvap(t); });
  }
  AddAll(h, CmvCanopyDrip::Keywords, CmvCanopyDrip::GetParticipatingStateVarList,
         [](candrip_type t, CModel &m) { return new CmvCanopyDrip(t, m.GetStateVarIndex(PONDED_WATER)); });
  AddAll(h, CmvGlacierMelt::Keywords, CmvGlacierMelt::GetParticipatingStateVarList,
         [](glacial_melt_type t, CModel &) { return new CmvGlacierMelt(t); });
  AddAll(h, CmvGlacierRelease::Keywords, CmvGlacierRelease::GetParticipatingStateVarList,
         [](glacial_release_type t, CModel &) { return new CmvGlacierRelease(t); });
  AddAll(h, CmvGlacierInfil::Keywords, CmvGlacierInfil::GetParticipatingStateVarList,
         [](glacial_infil_type t, CModel &) { return new CmvGlacierInfil(t); });
  // No ice is given at the start, so melt takes this store below zero, which the harness would
  // otherwise report as an overdrawn store.
  h.AllowNegative(GLACIER_ICE);
  // Water in the stores gives the rate code something to move; with empty stores a process could
  // finish early and leave much of its code uncounted.
  for (HRU_type kind : ProcessHarness::kKinds) {
    h.State(kind, SOIL, 0, 80.0).State(kind, SOIL, 1, 50.0).State(kind, PONDED_WATER, -1, 20.0);
    h.State(kind, SNOW, -1, 30.0).State(kind, DEPRESSION, -1, 2.0);
  }
  CModel &m = h.Build();
  // Each kind gets the same weather, with 0.3 * 12 = 3.6 mm/d of snow and 8.4 of rain. The daily
  // temperatures agree among themselves, (20 + 8) / 2 = 14 C, while temp_ave lies below freezing,
  // so cold and warm processes can both be active in the same step.
  for (HRU_type kind : ProcessHarness::kKinds) {
    force_struct &F = h.Forcing(kind);
    F.precip = 12.0;
    F.snow_frac = 0.3;
    F.temp_ave = -1.0;
    F.PET = F.OW_PET = 4.0;
    F.temp_daily_max = 20.0;
    F.temp_daily_min = 8.0;
    F.temp_daily_ave = 14.0;
    F.potential_melt = 3.0;
    F.day_length = 0.5;
    F.subdaily_corr = 1.0;
    F.rel_humidity = 0.5;
    F.wind_vel = 2.0;
    F.air_pres = 95.0;
    F.air_dens = 1.2;
  }
  h.Step(3);  // the harness checks balance, bounds and finiteness; the solver's arrays exist from here on

  // A fixed array sized for the largest number of connections, so the buffer itself needs no heap
  // memory and fits each process in turn.
  std::array<double, MAX_CONNECTIONS> rates;
  long allocations = 0;
  for (int j = 0; j < m.GetNumProcesses(); j++) {
    const CHydroProcessABC *p = m.GetProcess(j);
    // Each kind is tried because a process may take another path on a lake, glacier or rock than
    // on land.
    for (HRU_type kind : ProcessHarness::kKinds) {
      const CHydroUnit &hru = h.HRU(kind);
      // Cleared before each pair of calls, so no rate of the previous process or HRU can reach the
      // constraints.
      rates.fill(0.0);
      // Only the two calls under test stand between start and stop. The check comes after the
      // stop, since building its failure message may allocate.
      StartCountingAllocations();
      p->GetRatesOfChange(hru.GetStateVarArray(), &hru, Options, h.Time(), rates.data());
      // Works on the rates just computed, so the constraints see real input.
      p->ApplyConstraints(hru.GetStateVarArray(), &hru, Options, h.Time(), rates.data());
      const long n = StopCountingAllocations();
      EXPECT_EQ(n, 0) << "process " << j << " (" << GetProcessName(p->GetProcessType()) << ")";
      allocations += n;
    }
  }
  EXPECT_EQ(allocations, 0);
  // A counter that never counted would let everything above pass, so it is tried here on a call
  // known to allocate.
  StartCountingAllocations();
  h.Rates(0, HRU_STANDARD);  // builds vectors
  EXPECT_GT(StopCountingAllocations(), 0) << "the counter sees allocations";
  // Guards against a shrunken process list: with few or no processes the loop would pass while
  // proving little.
  EXPECT_GT(m.GetNumProcesses(), 50);
}

}  // namespace
