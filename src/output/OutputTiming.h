// When the standard files get rows and what a state dump is called.
#pragma once

#include <string>

struct optStruct;
struct time_struct;

// A row-pass call is an output step when its model time lies within half a
// time step of a multiple of output_interval x timestep.
bool IsOutputStep(double t, const optStruct &Options);

// The model time of the first output step after the start: the end of the
// first step at the default interval, later ones otherwise.
double FirstOutputTimeAfterStart(const optStruct &Options);

// Days between two rows of the standard files: output_interval time steps,
// and never less than one step, since no step writes two rows.
double RowInterval(const optStruct &Options);

// "state_" and the date; a second dump on the same date (sub-daily steps)
// adds the time of day, "state_yyyy-mm-dd_hh-mm", so it replaces nothing.
// previous_date is the date of the last dump written, empty before the first.
std::string StateDumpName(const time_struct &tt, const std::string &previous_date);
