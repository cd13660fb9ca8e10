// SPDX-License-Identifier: MIT
#include "conversion/convert.h"

#include "conversion/catalogue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the number rules need a long double with a 64-bit significand");

namespace conversion {
namespace {

// The largest finite value of the format is near 1.19e4932, so 10^5120 lies well beyond it.
constexpr int InfinitePowerOfTen = 5120;
constexpr int MaxFixedDecimals = 216;
constexpr int ExactPowersOfTen = 28; // 10^27 still fits 64 significand bits
constexpr long double TemperatureScale = 1.8L;

// Each product up to 10^27 is exact, as 5^27 needs 63 bits and the factors of two go into the
// exponent, so no error builds up along the table. The last multiplication makes 10^28, which is
// not stored.
constexpr std::array<long double, ExactPowersOfTen> makeExactPowersOfTen()
{
    std::array<long double, ExactPowersOfTen> powers{};
    long double p = 1.0L;
    for (auto &power : powers) {
        power = p;
        p *= 10.0L;
    }
    return powers;
}

constexpr auto ExactPowers = makeExactPowersOfTen();

// 10^n correctly rounded to the 64-bit significand format; infinity
// when it is beyond that format's range.
long double powerOfTen(int n)
{
    // `n` must not be negative: the cast would turn it into an index far outside the table.
    // scaleByPowerOfTen passes 1 to 5119.
    if (n < ExactPowersOfTen)
        return ExactPowers[static_cast<std::size_t>(n)];
    // The text has no decimal point, so the locale cannot change how strtold reads it. The end is
    // held back by one character for the terminator strtold needs.
    std::array<char, 16> text{'1', 'e'};
    auto [end, ec] = std::to_chars(text.data() + 2, text.data() + text.size() - 1, n);
    *end = '\0';
    return std::strtold(text.data(), nullptr);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

long double scaleByPowerOfTen(long double digits, int power)
{
    if (power >= InfinitePowerOfTen)
        return std::numeric_limits<long double>::infinity();
    if (power <= -InfinitePowerOfTen)
        return 0.0L;
    // Zero must leave here: for a power such as 5000 powerOfTen is infinite, and zero times
    // infinity would be NaN.
    if (power == 0 || digits == 0.0L)
        return digits;
    // Dividing by the positive power rounds less than multiplying by an inexact negative one:
    // "12.5" arrives as 125 and -1, and 125 / 10 is exact.
    if (power < 0)
        return digits / powerOfTen(-power); // an infinite divisor just gives 0
    const long double scaled = digits * powerOfTen(power);
    // So 1e5000 throws, while 1e5120 has already returned infinity above.
    if (std::isinf(scaled))
        throw FloatingPointOverflow();
    return scaled;
}

// Rounds the decimal digit string [first, last) up by one unit in its
// last place; returns true when the carry runs out of the front.
bool roundUp(char *first, char *last)
{
    // "19" becomes "20" and returns false; "99" becomes "00" and returns true, and the caller must
    // then put the 1 in front.
    for (char *p = last; p != first;) {
        --p;
        if (*p != '9') {
            ++*p;
            return false;
        }
        *p = '0';
    }
    return true;
}

// Both ways of producing digits fill 18 of them, without the decimal point. Below 10 the first is
// the units digit even when it is 0, so 0.05 starts 0, 0, 5.
struct ProducedDigits {
    std::array<char, 24> digits{};
    int count = 0;
    int exponent = 0; // power of ten of the first digit
};

// The digits the result is built from: 17 decimal places below 10,
// 18 significant digits from 10 up, the last one rounded half to even.
ProducedDigits produceDigits(double magnitude, bool significant)
{
    ProducedDigits produced;
    if (magnitude == 0.0 && !significant) {
        // Zero's 17 decimal places need no conversion; the program's first
        // result is one, and std::to_chars's tables stay untouched at start.
        produced.digits.fill('0');
        produced.count = 18;
        return produced;
    }
    std::array<char, 48> text{};
    char *end = nullptr;
    if (!significant) {
        end = std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::fixed, 17).ptr;
        produced.exponent = 0;
    } else {
        end = std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::scientific, 17).ptr;
        char *e = std::find(text.data(), end, 'e');
        // std::from_chars accepts a minus sign but not a plus, so the plus is stepped over.
        std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, produced.exponent);
        // Cuts off the exponent, whose digits the loop below would otherwise collect as well.
        end = e;
    }
    for (const char *p = text.data(); p != end; ++p) {
        if (isDigit(*p))
            produced.digits[static_cast<std::size_t>(produced.count++)] = *p;
    }
    return produced;
}

std::string formatScientific(double magnitude, bool negative)
{
    ProducedDigits produced = produceDigits(magnitude, true);
    std::array<char, 3> shown{produced.digits[0], produced.digits[1], '\0'};
    // The third digit alone decides the rounding. For 9.96e40 the shown "99" carries out, so the
    // result becomes 1.0 with the exponent raised to 41.
    if (produced.digits[2] >= '5' && roundUp(shown.data(), shown.data() + 2)) {
        shown = {'1', '0', '\0'};
        ++produced.exponent;
    }
    std::string text;
    text.reserve(10);
    // A space stands in for the plus sign, which keeps the text ten characters wide: 2^120 gives "
    // 1.3E+0036".
    text += negative ? '-' : ' ';
    text += shown[0];
    text += '.';
    text += shown[1];
    text += 'E';
    text += produced.exponent < 0 ? '-' : '+';
    const int exponent = std::abs(produced.exponent);
    std::array<char, 4> exponentDigits{};
    for (int i = 3, e = exponent; i >= 0; --i, e /= 10)
        exponentDigits[static_cast<std::size_t>(i)] = static_cast<char>('0' + e % 10);
    text.append(exponentDigits.data(), exponentDigits.size());
    return text;
}

std::string formatFixed(double magnitude, bool negative, int decimals)
{
    const ProducedDigits produced = produceDigits(magnitude, magnitude >= 10.0);
    const int integerDigits = produced.exponent + 1;

    // Integer digits and the shown decimals, from the produced digits and
    // zeros past them, with one spare position for a carry at the front.
    const int shownCount = integerDigits + decimals;
    // Index 0 is the spare position. Digits past the 18 produced stay '0', so 2^70 without
    // decimals shows as 1180591620717411300000.
    std::string digits(static_cast<std::size_t>(shownCount) + 1, '0');
    std::copy_n(produced.digits.data(), std::min(produced.count, shownCount), digits.begin() + 1);
    bool carry = false;
    // 9.96 with one decimal shows "99" and the next digit is 6, so the carry gives "100". The
    // point still goes after integerDigits + 1 characters, which makes "10.0".
    if (shownCount < produced.count && produced.digits[static_cast<std::size_t>(shownCount)] >= '5')
        carry = roundUp(digits.data() + 1, digits.data() + digits.size());
    if (carry)
        digits[0] = '1';
    const std::size_t first = carry ? 0 : 1;
    const std::size_t pointAt = static_cast<std::size_t>(integerDigits) + 1;

    std::string text;
    text.reserve(digits.size() + 3);
    if (negative)
        text += '-';
    text.append(digits, first, pointAt - first);
    if (decimals > 0) {
        text += '.';
        text.append(digits, pointAt, std::string::npos);
    }
    // Only a single digit without sign or decimals is this short: 7 becomes " 7".
    if (text.size() < 2)
        text.insert(0, 2 - text.size(), ' ');
    return text;
}

} // namespace

// Gathers all digits as one whole number, counts those after the point and scales once at the end.
// "1.5e3" gives 15 with a power of 3 - 1 = 2, so 1500. Empty or blank text and a lone sign count
// as a well-formed 0.
ParsedNumber parseNumber(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i == n)
        return {};

    bool negative = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        if (++i == n)
            return {};
    }

    long double digits = 0.0L;
    int fractionDigits = 0;
    while (i < n && isDigit(text[i]))
        digits = digits * 10.0L + static_cast<long double>(text[i++] - '0');
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            digits = digits * 10.0L + static_cast<long double>(text[i++] - '0');
            ++fractionDigits;
        }
    }

    int exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '-' || text[i] == '+'))
            negativeExponent = text[i++] == '-';
        // The malformed exits apply neither sign nor scale: "-12.5e" gives 125.
        if (i == n || !isDigit(text[i]))
            return {digits, false};
        // The cap also keeps `exponent` from overflowing an int, however many digits follow.
        while (i < n && isDigit(text[i])) {
            // Past the infinity threshold more digits change nothing.
            exponent = std::min(exponent * 10 + (text[i++] - '0'), 10 * InfinitePowerOfTen);
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return {digits, false};

    const long double value = scaleByPowerOfTen(digits, exponent - fractionDigits);
    return {negative ? -value : value, true};
}

double roundToDouble(long double value)
{
    const double rounded = static_cast<double>(value);
    // An infinity that came in passes through; only a finite value too large for a double, such as
    // 1e400, throws.
    if (std::isinf(rounded) && !std::isinf(value))
        throw FloatingPointOverflow();
    return rounded;
}

double applyFactor(double value, double factor)
{
    const long double x = value;
    long double result;
    // The codes are compared exactly, which works because they arrive as the catalogue's own
    // constants. 212 with the first code gives (212 - 32) / 1.8 = 100.
    if (factor == FahrenheitToCelsiusCode)
        result = (x - 32.0L) / TemperatureScale;
    else if (factor == CelsiusToFahrenheitCode)
        result = TemperatureScale * x + 32.0L;
    else
        result = x * static_cast<long double>(factor);
    return roundToDouble(result);
}

std::string formatResult(double value, int decimals)
{
    if (std::isnan(value))
        return "Nan";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    // signbit also sees the minus of -0.0, which a comparison with 0 would miss.
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    // The limit keeps formatFixed to at most 37 integer digits.
    if (decimals < 0 || magnitude >= 0x1p120)
        return formatScientific(magnitude, negative);
    return formatFixed(magnitude, negative, std::min(decimals, MaxFixedDecimals));
}

std::string convertText(std::string_view input, double factor, int decimalNumber)
{
    // The input is rounded to a double before the factor is applied, and wellFormed is not looked
    // at. An overflow in either step reaches the caller as an exception.
    const double x = roundToDouble(parseNumber(input).value);
    return formatResult(applyFactor(x, factor), decimalNumber);
}

} // namespace conversion
