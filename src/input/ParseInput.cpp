/*
 * Sets the options' starting values and runs five input readers in sequence over one shared model
 * pointer and one shared options struct, so each reader works on what the earlier ones left. A
 * reader reports failure by returning false, which is turned into an exit with a message giving
 * the file extension. Between the third and fourth readers the sub-basins are scanned for
 * reservoirs, which may switch on one output option. The starting values depend on the silent flag
 * already being set, so that flag has to be settled before they are applied.
 */
#include "input/ParseInput.h"

#include <fstream>
#include <iostream>
#include <string>

#include "foundation/ErrorExit.h"
#include "foundation/Options.h"
#include "input/ClassPropertiesReader.h"
#include "input/HRUFileReader.h"
#include "input/InitialConditionsReader.h"
#include "input/MainInputFile.h"
#include "input/TimeSeriesFileReader.h"
#include "model/Model.h"
#include "routing/SubBasin.h"

// Only ever raises the flag: if no sub-basin has a reservoir, the option keeps the value it came
// in with, so a true set earlier in the input survives. A null reservoir pointer means the
// sub-basin has none.
void SetReservoirStageOutput(const CModel &model, optStruct &Options) {
  for (int p = 0; p < model.GetNumSubBasins(); p++) {
    if (model.GetSubBasin(p)->GetReservoir() != nullptr) { Options.write_reservoir_stages = true; }
  }
}

void SetOptionStartValues(optStruct &Options) {
  Options.julian_start_day = 0.0;
  Options.julian_start_year = 2000;
  Options.duration = 365.0;
  Options.sol_method = ORDERED_SERIES;
  Options.convergence_criterion = 0.01;
  Options.max_iterations = 30.0;
  Options.timestep = 1.0;
  Options.output_interval = 1.0;
  Options.interpolation = INTERP_NEAREST_NEIGHBOR;
  Options.interpolation_file = "";
  Options.run_name = "";
  Options.orocorr_temp = OROCORR_NONE;
  Options.orocorr_precip = OROCORR_NONE;
  Options.orocorr_PET = OROCORR_NONE;
  Options.rainsnow = RAINSNOW_DINGMAN;
  Options.cloudcov = CLOUDCOV_NONE;
  Options.LW_radiation = LW_RAD_DEFAULT;
  Options.SW_radiation = SW_RAD_DEFAULT;
  Options.SW_cloudcorr = SW_CLOUD_CORR_NONE;
  Options.SW_canopycorr = SW_CANOPY_CORR_NONE;
  Options.evaporation = PET_HARGREAVES_1985;
  Options.ow_evaporation = PET_HARGREAVES_1985;
  Options.relhum = RELHUM_CONSTANT;
  Options.airpress = AIRPRESS_BASIC;
  Options.windvel = WINDVEL_CONSTANT;
  Options.potmelt = POTMELT_DEGREE_DAY;
  Options.subdaily = SUBDAILY_NONE;
  Options.precip_icept_frac = PRECIP_ICEPT_USER;
  Options.routing = ROUTE_STORAGECOEFF;
  Options.catchment_routing = ROUTE_DUMP;
  Options.distrib_lat_inflow = false;
  Options.month_interp = MONTHINT_LINEAR_MID;
  Options.retain_UBCWM_bugs = false;
  Options.soil_representation = SOIL_ONE_LAYER;
  // A layer count cannot be negative, so -1 stays distinct from any real count.
  Options.num_soil_layers = -1;
  Options.debug_mode = false;
  if (!Options.silent_mode) {  // silent mode from the command line stays, with noisy mode
    Options.noisy_mode = false;
  }
  Options.output_format = OUTPUT_STANDARD;
  Options.write_forcing_functions = false;
  Options.write_mass_balance = false;
  Options.write_energy_storage = false;
  Options.write_parameters = false;
  Options.write_reservoir_stages = false;
  Options.average_hydrographs = true;
  Options.write_exhaustive_mass_balance = false;
  Options.suppress_output_ICs = false;
  Options.period_ending = false;
  Options.end_pause = false;
}

bool ParseInputFiles(CModel *&pModel, optStruct &Options) {
  ExitGracefullyIf(!ParseMainInputFile(pModel, Options), "Cannot find or read .jdi file", EXIT_BAD_INPUT);
  ExitGracefullyIf(!ParseClassPropertiesFile(pModel, Options), "Cannot find or read .jdp file", EXIT_BAD_INPUT);
  ExitGracefullyIf(!ParseHRUPropsFile(pModel, Options), "Cannot find or read .jdh file", EXIT_BAD_INPUT);
  // Dereferences the pointer, so a model must exist by now. The scan sees only the sub-basins
  // present at this moment; ones added later would not count.
  SetReservoirStageOutput(*pModel, Options);
  ExitGracefullyIf(!ParseInitialConditionsFile(pModel, Options), "Cannot find or read .jdc file", EXIT_BAD_INPUT);
  ExitGracefullyIf(!ParseTimeSeriesFile(pModel, Options), "Cannot find or read .jdt file", EXIT_BAD_INPUT);
  // Reached only after the five readers have succeeded.
  if (!Options.silent_mode) { std::cout << "...model input successfully parsed" << "\n" << std::endl; }
  return true;
}
