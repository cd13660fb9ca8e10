// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace conversion {

// Raised where a value leaves the range of a double (or of the 64-bit
// significand format while a number is read).
class FloatingPointOverflow : public std::overflow_error
{
public:
    FloatingPointOverflow() : std::overflow_error("Floating point overflow") {}
};

struct ParsedNumber {
    long double value = 0.0L;
    // False for text that is not a number; `value` then holds the digits
    // read before the offending character, taken as one whole number.
    bool wellFormed = true;
};

// Reads a decimal number ("-12.5", ".5", "1e300", ...) with a 64-bit
// significand. Throws FloatingPointOverflow when the value exceeds that
// format's range; a power of ten of 5120 or more gives infinity instead.
ParsedNumber parseNumber(std::string_view text);

// Rounds to a double; throws FloatingPointOverflow when a finite value
// does not fit.
double roundToDouble(long double value);

// Applies a catalogue factor, or one of the two temperature formulas
// selected by the codes 1.0 and 2.0, in 64-bit significand arithmetic.
double applyFactor(double value, double factor);

// Fixed notation with `decimals` places, at least two characters wide,
// halves rounded away from zero; scientific form from 2^120 up or for a
// negative number of decimals; "+Inf" and "-Inf" for infinities.
std::string formatResult(double value, int decimals);

// The whole recompute: parse the input (malformed text still gives a
// value), apply the factor and format the result.
std::string convertText(std::string_view input, double factor, int decimalNumber);

} // namespace conversion
