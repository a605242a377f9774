// Engine formulas (internal): dates as day numbers, for date arithmetic.
//
// A day number counts days from 1970-01-01 (day 0) in the proleptic
// Gregorian calendar, as the engine's dates do; the dates a formula can
// give are those of the years 1 to 9999.
#pragma once

#include "engine/intl.h"

namespace engine::calc {

// The day number of a date; false for a date that does not exist
// (2023-02-29, month 13, the empty date).
bool dayNumber(const VDATE& date, double& day);
// The date of a day number (its whole days); false outside the years 1 to
// 9999.
bool dateOfDay(double day, VDATE& date);

}  // namespace engine::calc
