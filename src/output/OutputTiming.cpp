/*
 * Derives the row schedule from model time and the options alone, and names state dumps from the
 * date of the last one.
 */
#include "output/OutputTiming.h"

#include <cmath>

#include "foundation/DateTime.h"
#include "foundation/NumericalFunctions.h"
#include "foundation/Options.h"

bool IsOutputStep(double t, const optStruct &Options) {
  const double I = Options.output_interval * Options.timestep;
  return std::fabs(ffmod(t, I)) <= 0.5 * Options.timestep;
}

double FirstOutputTimeAfterStart(const optStruct &Options) {
  // Output steps recur every interval, so one interval's worth of steps
  // (and one more) always holds the first.
  const int steps = static_cast<int>(std::ceil(Max(Options.output_interval, 1.0))) + 1;
  // Counting from 1 leaves out the start itself; an interval of 4 steps is found at n = 4.
  for (int n = 1; n <= steps; n++) {
    if (IsOutputStep(n * Options.timestep, Options)) { return n * Options.timestep; }
  }
  return Options.timestep;
}

double RowInterval(const optStruct &Options) { return Max(Options.output_interval, 1.0) * Options.timestep; }

std::string StateDumpName(const time_struct &tt, const std::string &previous_date) {
  std::string name = "state_" + tt.date_string;
  // A colon of the time becomes "-" in the name: 06:30 gives "_06-30".
  if (tt.date_string == previous_date) {
    const std::string hour = DecDaysToHours(tt.julian_day);  // hh:mm:ss.ss
    name += "_" + hour.substr(0, 2) + "-" + hour.substr(3, 2);
  }
  return name;
}
