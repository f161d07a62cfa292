// The fields of an HRU's forcing record that the update first makes as the
// weighted sums of its gauges' records, and which of them the chosen methods
// read. A weighted field that a later step of the update overwrites before
// anything reads it (the short-wave radiation under a method that computes
// it, the net short-wave, the precipitation that the gauge corrections make
// anew, and on a step within a day the fields kept within a day) need not be
// summed: the record comes out the same, bit for bit. An estimator that comes
// to read a weighted field must be entered in ReadBy's table.
#pragma once

#include "foundation/Forcings.h"

struct optStruct;

struct WeightedFields {
  static constexpr int MAX_FIELDS = 23;
  double force_struct::*field[MAX_FIELDS];
  int count = 0;

  // The fields that the methods of Options read on a step that starts a new
  // day or not, in the record's order.
  static WeightedFields ReadBy(const optStruct &Options, bool new_day);
};
