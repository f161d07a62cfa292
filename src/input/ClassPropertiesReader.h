// The class-properties file (.jdp): soil, vegetation, land-use and terrain
// classes, soil profiles, aquifer stacks, parameter tables, channel
// profiles, global, time-varying and transport parameters.
//
// One call in three phases: the parameters the model needs are marked in
// the template class of each kind; the file is read into per-class parsed
// records; then every class is completed from its record and the template,
// with one recorded error per class and needed parameter still missing.
#pragma once

#include <string>
#include <vector>

class CModel;
struct optStruct;

// False only when the file cannot be opened.
bool ParseClassPropertiesFile(CModel *&pModel, const optStruct &Options);

// The commands the reader dispatches, besides the frame's own.
std::vector<std::string> ClassPropertiesCommandNames();

// Limits of the reader's tables.
constexpr int MAX_SOIL_CLASSES = 48;
constexpr int MAX_VEG_CLASSES = 48;
constexpr int MAX_TERRAIN_CLASSES = 48;
constexpr int MAX_LULT_CLASSES = 198;
constexpr int MAX_SOIL_PROFILES = 49;
constexpr int MAX_AQUIFER_STACKS = 49;
constexpr int MAX_TABLE_ROWS = 200;     // rows of one parameter table
constexpr int MAX_TABLE_COLUMNS = 20;   // parameter columns of one table
