// The EnSim tb0 header as every tb0 file of the system writes it: the
// opening block of keyword lines, the start and step of the rows, and the
// closing lines. The standard, custom-output and transport files share it.
#pragma once

#include <ostream>
#include <string>

struct optStruct;

// The "#" rule, file type, application, version, creation date and
// ":RunName"; keys padded to 15 characters, so that their values start in
// column 16, the run name's key to run_name_column (the custom outputs' 22).
void WriteTb0OpeningBlock(std::ostream &out, const optStruct &Options, int run_name_column = 15);

// ":StartTime " value of model time t: the date, a blank and the time of day.
std::string Tb0TimeStamp(double t, const optStruct &Options);

// ":DeltaT " value of a duration in days: its total hours, minutes and
// seconds (one day 24:00:00.00, two days 48:00:00.00, an hour 01:00:00.00).
std::string Tb0Duration(double days);

void WriteTb0HeaderEnd(std::ostream &out);  // ":EndColumnMetaData", ":EndHeader"
