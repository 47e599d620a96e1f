// Number and text formatting: money amounts with thousands separators, rounding half up, and
// the readable dump of a value for the debug log.
#pragma once

#include "engine/json.h"
#include "engine/platform.h"

#include <string>
#include <string_view>

namespace orvani::lib_util {

// floor(value × 10^decimals + 0.5) / 10^decimals: halves go towards plus infinity, also below
// zero (-2.5 gives -2).
double round(double value, int decimals = 0);

// Puts a "," before every group of three digits of the first run of digits (after an optional
// "-"); digits after any other character, such as a decimal point, are left alone.
std::string comma_value(std::string_view text);
// The same for a number written as text: whole numbers without a decimal point, others with up
// to 14 significant digits.
std::string comma_value(double value);

// The amount with grouped thousands and exactly `decimals` decimals (fewer than 0 count as 0),
// the prefix in front, and for an amount below zero the negative marker before the prefix, or
// with the marker "()" the whole text in parentheses. The sign shows also when the rounded
// digits are all zero (-0.004 gives "-0.00"). Whole parts of more than 14 digits are not exact.
std::string format_num(double amount, int decimals = 2, std::string_view prefix = "",
                       std::string_view negative = "-");

// Writes the value to the log, one line per entry of each object or array, nested ones
// indented, then an empty line.
void print_r(engine::Platform& platform, const engine::Json& value);

}  // namespace orvani::lib_util
