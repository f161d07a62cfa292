// Vegetation quantities of the current date derived per HRU from its class
// records, soil layers and forcings; recomputed every step.
#pragma once

struct veg_var_struct {
  double lai = 0.0;                   // m2/m2
  double sai = 0.0;                   // m2/m2
  double height = 0.0;                // m
  double canopy_capacity = 0.0;       // mm of rain the canopy holds
  double snow_capacity = 0.0;         // mm SWE the canopy holds
  double leaf_conductance = 0.0;      // mm/s
  double canopy_conductance = 0.0;    // mm/s
  double rain_intercept_frac = 0.0;   // 0-1
  double snow_intercept_frac = 0.0;   // 0-1
  double shelter_factor = 0.5;        // -
  double sky_view_factor = 1.0;       // 0-1
  double roughness = 0.0;             // m
  double zero_plane_disp = 0.0;       // m
  double reference_height = 2.0;      // m, height + 2
  double root_length = 0.0;           // unit of MAX_ROOT_LENGTH
  double root_resistivity = 0.0;      // unit of MIN_RESISTIVITY
  double root_weight = 0.0;           // share of roots of a layer; assigned by nothing
  double plant_resistance = 0.0;
  double soil_root_resistance = 0.0;
};

// The values of the record that the classes and the date alone decide,
// shared by the HRUs of the same two classes, and a count of their changes:
// an HRU takes them into its own record when that is next read.
struct shared_veg_var {
  veg_var_struct values;
  unsigned version = 0;
};
