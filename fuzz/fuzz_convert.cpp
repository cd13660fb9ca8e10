// SPDX-License-Identifier: MIT
// Fuzz target for the number rules: conversion::convertText on arbitrary
// text, with a number of decimals and a catalogue factor taken from the
// first two input bytes.
//
// Checked properties:
//  - parseNumber agrees with an independent reading of the number grammar
//    (well-formed or not, the value of malformed text, the infinity and zero
//    cases) and, in the double range, with strtold;
//  - roundToDouble and applyFactor give what 64-bit significand arithmetic
//    rounded once to double gives, and throw exactly when a finite value
//    leaves the double range;
//  - convertText throws FloatingPointOverflow exactly when that chain does,
//    and otherwise equals formatResult of the chain's result;
//  - the text has one of the allowed shapes (fixed with exactly the asked
//    decimals, scientific, "+Inf"/"-Inf") and its value lies within half a
//    unit of the last shown digit of the result, plus half a unit of the
//    last digit the formatter produces internally (17 places below 10,
//    18 significant digits from 10 up).

#include "conversion/catalogue.h"
#include "conversion/convert.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int MaxFixedDecimals = 216;
constexpr std::size_t MaxTextLength = 64;
constexpr std::size_t CatalogueSize = 98;

const std::vector<double> &catalogueFactors()
{
    static const std::vector<double> factors = [] {
        std::vector<double> list;
        for (const auto &group : conversion::conversionCatalogue()) {
            for (const auto &item : group.items)
                list.push_back(item.factor);
        }
        return list;
    }();
    return factors;
}

// Byte 0 to a number of decimals: every value from -5 to 224 (around the
// 216 clamp), then steps of 3 up to 300.
int decimalsFromByte(std::uint8_t b)
{
    return b < 230 ? b - 5 : 225 + (b - 230) * 3;
}

std::string show(long double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", v);
    return text;
}

std::string showDouble(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (%a)", v, v);
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text read by the number grammar: blanks, a sign, digits, a point,
// digits, then an exponent; written here independently of the library.
struct Reading {
    bool wellFormed = true;
    bool negative = false;
    std::string mantissa; // every digit before the exponent, the point left out
    long long power = 0; // exponent minus the number of fraction digits
};

Reading readGrammar(std::string_view t)
{
    Reading r;
    std::size_t i = 0;
    const std::size_t n = t.size();
    while (i < n && t[i] == ' ')
        ++i;
    if (i == n)
        return r;
    if (t[i] == '+' || t[i] == '-') {
        if (i + 1 == n) // a lone sign reads as zero
            return r;
        r.negative = t[i++] == '-';
    }
    long long fraction = 0;
    while (i < n && isDigit(t[i]))
        r.mantissa += t[i++];
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && isDigit(t[i])) {
            r.mantissa += t[i++];
            ++fraction;
        }
    }
    long long exponent = 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            negativeExponent = t[i++] == '-';
        if (i == n || !isDigit(t[i])) {
            r.wellFormed = false;
            return r;
        }
        while (i < n && isDigit(t[i]))
            exponent = std::min(exponent * 10 + (t[i++] - '0'), 1000000LL);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        r.wellFormed = false;
    r.power = exponent - fraction;
    return r;
}

bool allZeros(const std::string &digits)
{
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

void checkParse(std::string_view text, const Reading &g, bool threw, const conversion::ParsedNumber &parsed)
{
    const std::string input(text);
    const auto context = [&] {
        return "input text: \"" + fuzzcheck::printable(text)
               + "\"\nparsed value: " + (threw ? std::string("threw FloatingPointOverflow") : show(parsed.value))
               + (threw               ? std::string()
                  : parsed.wellFormed ? " (well formed)"
                                      : " (malformed)");
    };

    if (threw) {
        // Only a well-formed number beyond the 64-bit significand format's
        // range may overflow.
        const long double reference = std::strtold(input.c_str(), nullptr);
        FUZZ_CHECK(g.wellFormed && !allZeros(g.mantissa) && g.power < 5120 && std::fabs(reference) >= 1e4931L,
                   context() + "\nstrtold: " + show(reference));
        return;
    }

    if (!g.wellFormed) {
        FUZZ_CHECK(!parsed.wellFormed, context() + "\nthe text is not a number");
        // Malformed text keeps the digits read so far as one whole number.
        const std::string digits = g.mantissa.empty() ? std::string("0") : g.mantissa;
        const long double whole = std::strtold(digits.c_str(), nullptr);
        const std::size_t significant = digits.size() - std::min(digits.find_first_not_of('0'), digits.size());
        if (significant <= 19)
            FUZZ_CHECK(parsed.value == whole, context() + "\nexpected the digits as a whole number: " + show(whole));
        else
            FUZZ_CHECK(std::fabs(parsed.value - whole) <= whole * 1e-17L,
                       context() + "\nexpected about the digits as a whole number: " + show(whole));
        return;
    }

    FUZZ_CHECK(parsed.wellFormed, context() + "\nthe text is a well-formed number");
    const bool zeroDigits = allZeros(g.mantissa);
    if (g.power >= 5120) {
        const long double infinity = g.negative ? -HUGE_VALL : HUGE_VALL;
        FUZZ_CHECK(parsed.value == infinity || (zeroDigits && parsed.value == 0.0L),
                   context() + "\na power of ten of 5120 or more gives infinity");
        return;
    }
    if (g.power <= -5120 || zeroDigits) {
        FUZZ_CHECK(parsed.value == 0.0L, context() + "\nexpected zero");
        return;
    }
    FUZZ_CHECK(std::signbit(parsed.value) == g.negative, context() + "\nwrong sign");
    const long double reference = std::strtold(input.c_str(), nullptr);
    const long double magnitude = std::fabs(reference);
    if (magnitude >= 1e-300L && magnitude <= 1e300L) {
        FUZZ_CHECK(std::fabs(parsed.value - reference) <= magnitude * 1e-16L,
                   context() + "\nstrtold reads " + show(reference));
    }
}

// Result of applyFactor as defined: 64-bit significand arithmetic, rounded
// once to double; nothing when a finite value leaves the double range.
std::optional<double> modelFactor(double x, double factor)
{
    const long double lx = x;
    long double exact;
    if (factor == 1.0)
        exact = (lx - 32.0L) / 1.8L;
    else if (factor == 2.0)
        exact = 1.8L * lx + 32.0L;
    else
        exact = lx * static_cast<long double>(factor);
    const double rounded = static_cast<double>(exact);
    if (std::isinf(rounded) && !std::isinf(exact))
        return std::nullopt;
    return rounded;
}

// Half a unit of the last digit the formatter produces before it rounds
// to the shown decimals: 17 places below 10, 18 significant digits above.
long double producedHalfUnit(double magnitude)
{
    if (magnitude < 10.0)
        return 0.5e-17L;
    char text[64];
    std::snprintf(text, sizeof text, "%.17e", magnitude);
    const char *e = std::strchr(text, 'e');
    const int exponent = std::atoi(e + 1);
    return 0.5L * std::pow(10.0L, exponent - 17);
}

void checkFormatted(const std::string &s, double r, int decimals, const std::string &inputContext)
{
    const auto context = [&] {
        return inputContext + "\nresult: " + showDouble(r) + "\ndecimals asked: " + std::to_string(decimals)
               + "\nshown: \"" + fuzzcheck::printable(s) + "\"";
    };

    FUZZ_CHECK(!std::isnan(r), context() + "\nthe result must not be NaN");
    if (std::isinf(r)) {
        FUZZ_CHECK(s == (r > 0 ? "+Inf" : "-Inf"), context() + "\ninfinity must show as +Inf or -Inf");
        return;
    }

    const long double magnitude = std::fabs(static_cast<long double>(r));
    if (decimals < 0 || std::fabs(r) >= 0x1p120) {
        // " 2.5E+0301": a blank or '-', a digit, '.', a digit, 'E', a sign,
        // four exponent digits.
        const bool shape = s.size() == 10 && (s[0] == ' ' || s[0] == '-') && isDigit(s[1]) && s[2] == '.'
                           && isDigit(s[3]) && s[4] == 'E' && (s[5] == '+' || s[5] == '-') && isDigit(s[6])
                           && isDigit(s[7]) && isDigit(s[8]) && isDigit(s[9]);
        FUZZ_CHECK(shape, context() + "\nnot the scientific form");
        FUZZ_CHECK((s[0] == '-') == static_cast<bool>(std::signbit(r)), context() + "\nwrong sign");
        if (r == 0.0) {
            FUZZ_CHECK(s.compare(1, 4, "0.0E") == 0 && s.compare(6, 4, "0000") == 0, context() + "\nzero");
            return;
        }
        FUZZ_CHECK(s[1] != '0', context() + "\nthe first digit of a non-zero value must not be 0");
        const int exponent = (s[5] == '-' ? -1 : 1) * std::atoi(s.c_str() + 6);
        const long double shown = std::strtold(s.c_str(), nullptr);
        const long double tolerance = (0.5L * std::pow(10.0L, exponent - 1) + 0.5L * std::pow(10.0L, exponent - 17))
                                          * (1.0L + 1e-12L)
                                      + (magnitude + std::fabs(shown)) * 0x1p-62L;
        FUZZ_CHECK(std::fabs(shown - static_cast<long double>(r)) <= tolerance,
                   context() + "\nshown value " + show(shown) + " is not within " + show(tolerance) + " of the result");
        return;
    }

    const int shownDecimals = std::min(decimals, MaxFixedDecimals);
    FUZZ_CHECK(s.size() >= 2, context() + "\nnarrower than 2 characters");
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    FUZZ_CHECK(i == 0 || s.size() == 2, context() + "\nblanks only pad to a width of 2");
    const bool minus = i < s.size() && s[i] == '-';
    if (minus)
        ++i;
    const std::size_t integerStart = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    const std::size_t integerDigits = i - integerStart;
    FUZZ_CHECK(integerDigits >= 1, context() + "\nno integer digits");
    FUZZ_CHECK(integerDigits == 1 || s[integerStart] != '0', context() + "\nleading zero");
    if (shownDecimals > 0) {
        FUZZ_CHECK(i < s.size() && s[i] == '.', context() + "\nno decimal point");
        const std::size_t fractionStart = ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        FUZZ_CHECK(i - fractionStart == static_cast<std::size_t>(shownDecimals),
                   context() + "\nexpected " + std::to_string(shownDecimals) + " decimals");
    }
    FUZZ_CHECK(i == s.size(), context() + "\nunexpected characters");
    FUZZ_CHECK(!minus || std::signbit(r), context() + "\na minus sign on a positive result");

    const long double shown = std::strtold(s.c_str(), nullptr);
    FUZZ_CHECK(r >= 0.0 || shown == 0.0L || minus, context() + "\na negative result without its minus sign");
    const long double tolerance = (0.5L * std::pow(10.0L, -shownDecimals) + producedHalfUnit(std::fabs(r)))
                                      * (1.0L + 1e-12L)
                                  + (magnitude + std::fabs(shown)) * 0x1p-62L;
    FUZZ_CHECK(std::fabs(shown - static_cast<long double>(r)) <= tolerance,
               context() + "\nshown value " + show(shown) + " is not within " + show(tolerance) + " of the result");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto &factors = catalogueFactors();
    FUZZ_CHECK(factors.size() == CatalogueSize,
               "the catalogue holds " + std::to_string(factors.size()) + " conversions");
    if (size < 2)
        return 0;

    const int decimals = decimalsFromByte(data[0]);
    const double factor = factors[data[1] % factors.size()];
    const std::string_view text(reinterpret_cast<const char *>(data) + 2, std::min(size - 2, MaxTextLength));
    const auto inputContext = [&] {
        return "input text: \"" + fuzzcheck::printable(text) + "\"\nfactor: " + showDouble(factor);
    };

    // The chain of parts, each checked against its own definition.
    const Reading grammar = readGrammar(text);
    conversion::ParsedNumber parsed;
    bool parseThrew = false;
    try {
        parsed = conversion::parseNumber(text);
    } catch (const conversion::FloatingPointOverflow &) {
        parseThrew = true;
    }
    checkParse(text, grammar, parseThrew, parsed);

    std::optional<double> result;
    if (!parseThrew) {
        std::optional<double> x;
        try {
            x = conversion::roundToDouble(parsed.value);
        } catch (const conversion::FloatingPointOverflow &) {}
        const double rounded = static_cast<double>(parsed.value);
        FUZZ_CHECK(x.has_value() == !(std::isinf(rounded) && !std::isinf(parsed.value)),
                   inputContext() + "\nroundToDouble must throw exactly when a finite value does not fit");
        if (x) {
            FUZZ_CHECK(std::memcmp(&*x, &rounded, sizeof rounded) == 0,
                       inputContext() + "\nroundToDouble gave " + showDouble(*x));
            try {
                result = conversion::applyFactor(*x, factor);
            } catch (const conversion::FloatingPointOverflow &) {}
            const std::optional<double> model = modelFactor(*x, factor);
            FUZZ_CHECK(result.has_value() == model.has_value(), inputContext() + "\napplyFactor(" + showDouble(*x)
                                                                    + ") " + (result ? "did not throw" : "threw")
                                                                    + " against the definition");
            if (result) {
                FUZZ_CHECK(std::memcmp(&*result, &*model, sizeof(double)) == 0,
                           inputContext() + "\napplyFactor(" + showDouble(*x) + ") gave " + showDouble(*result)
                               + ", expected " + showDouble(*model));
            }
        }
    }

    // The whole recompute.
    std::string shown;
    bool threw = false;
    try {
        shown = conversion::convertText(text, factor, decimals);
    } catch (const conversion::FloatingPointOverflow &error) {
        threw = true;
        FUZZ_CHECK(std::string_view(error.what()) == "Floating point overflow",
                   inputContext() + "\nmessage: " + error.what());
    }
    FUZZ_CHECK(threw == !result.has_value(),
               inputContext()
                   + (threw ? "\nconvertText threw FloatingPointOverflow unexpectedly"
                            : "\nconvertText gave \"" + shown + "\" where it must throw"));
    if (threw)
        return 0;

    const std::string formatted = conversion::formatResult(*result, decimals);
    FUZZ_CHECK(shown == formatted,
               inputContext() + "\nconvertText gave \"" + shown + "\", formatResult \"" + formatted + "\"");
    checkFormatted(shown, *result, decimals, inputContext());
    return 0;
}
