// SPDX-License-Identifier: MIT
#include "conversion/convert.h"

#include <QTest>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

using namespace conversion;

namespace {

// Written out here instead of being read from the catalogue, so these tests exercise only the
// arithmetic and the text format.
constexpr double InchesToMillimeters = 25.4;
constexpr double InchesToCentimeters = 2.54;
constexpr double StonesToPounds = 14.0;
constexpr double KilometersToYards = 1093.6;
// Not multipliers: convertText takes exactly 1.0 and 2.0 as requests for the temperature formulas,
// so 212 with 1.0 gives 100, not 212.
constexpr double FahrenheitToCelsius = 1.0;
constexpr double CelsiusToFahrenheit = 2.0;

// Rounds the decimal string `digits` up by one in its last place.
std::string incremented(std::string digits)
{
    // Carries from the right: a 9 becomes 0 and the carry moves on, and the first other digit
    // takes it and ends the loop. "199" becomes "200".
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return digits;
        }
        *it = '0';
    }
    // Reached only when every digit was 9: "999" comes back as "1000". Callers notice the carry by
    // the extra length.
    return "1" + digits;
}

// An independent statement of the fixed format, from the exact decimal
// expansion that glibc's printf gives: keep 17 places below 10 or 18
// significant digits above (ties to even), then show `decimals` places
// rounding half away from zero.
std::string referenceFixed(double value, int decimals)
{
    char buffer[1500];
    // A double never needs more than 1074 decimal places, so 1100 give the exact value with
    // nothing rounded by printf. The buffer has room for the 37 integer digits of values just
    // under 2^120. The sign is dropped here and put back at the end.
    std::snprintf(buffer, sizeof buffer, "%.1100f", std::fabs(value));
    std::string exact(buffer);
    const std::size_t point = exact.find('.');
    // Never empty: values below 1 give "0", and that zero counts as the first of the 18 digits.
    std::string integer = exact.substr(0, point);
    std::string fraction = exact.substr(point + 1);

    // Produced digits: 1 + 17 below 10, 18 significant digits above, so
    // always the first 18 digits of the expansion.
    const std::string all = integer + fraction;
    const std::size_t keep = 18;
    std::string kept = all.substr(0, keep);
    const std::string rest = all.substr(keep);
    // Above half means a first dropped digit over 5, or a 5 with something other than zero after
    // it. A 5 followed only by zeros is the exact tie handled next.
    const bool aboveHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool tie = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
    // A tie goes up only from an odd last digit, which leaves an even one.
    if (aboveHalf || (tie && (kept.back() - '0') % 2 == 1))
        kept = incremented(kept);
    // Eighteen nines round up to a 1 and eighteen zeros. The string is then one longer, and so is
    // the integer part: 9.99... becomes 10.
    std::size_t integerDigits = integer.size() + (kept.size() > keep ? 1 : 0);
    // Zeros stand for the digits that are not produced, in long integers as well as after many
    // decimals. The extra one keeps kept[shown.size()] in range below.
    kept += std::string(integerDigits + static_cast<std::size_t>(decimals) + 1, '0');

    // Shown digits.
    std::string shown = kept.substr(0, integerDigits + static_cast<std::size_t>(decimals));
    // The second rounding looks at one digit only and goes away from zero: 2.625 with 2 places has
    // "262" shown and a 5 next, giving 2.63.
    if (kept[shown.size()] >= '5') {
        shown = incremented(shown);
        // For 99.5 with 0 places "99" turns into "100", so the point must move one digit to the
        // right.
        if (shown.size() > integerDigits + static_cast<std::size_t>(decimals))
            ++integerDigits;
    }
    // signbit, not a comparison with zero, because -0.0 and negative values that round to zero
    // keep their minus.
    std::string text = std::signbit(value) ? "-" : "";
    text += shown.substr(0, integerDigits);
    if (decimals > 0)
        text += "." + shown.substr(integerDigits);
    // The text is at least two characters wide, so 3 is shown as " 3" while "-0" already fits.
    if (text.size() < 2)
        text.insert(0, 2 - text.size(), ' ');
    return text;
}

} // namespace

// Checks the three stages of a conversion separately and together: parseNumber reads the text,
// formatResult writes the number, and convertText runs from text to text with a factor in between.
// Most tests are tables of inputs with exact expected strings, since blanks, signs and digit
// counts are part of the result. The last test compares formatResult with referenceFixed over many
// generated values, to reach roundings that no table row names.
class TestConvert : public QObject
{
    Q_OBJECT

private slots:
    void convertText_data();
    void convertText();
    void overflowRaisesError_data();
    void overflowRaisesError();
    void parseNumber_data();
    void parseNumber();
    void formatResult_data();
    void formatResult();
    void fixedFormatMatchesExactExpansion();
};

void TestConvert::convertText_data()
{
    // clang-format off
    QTest::addColumn<QString>("input");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    const double mm = InchesToMillimeters;
    // Empty input converts as 0. Without decimals the result is padded to two characters.
    QTest::addRow("empty, 0 places") << "" << mm << 0 << " 0";
    QTest::addRow("empty, 2 places") << "" << mm << 2 << "0.00";
    QTest::addRow("fraction typed with a point first") << ".5" << mm << 2 << "12.70";
    QTest::addRow("trailing point, 0 places") << "12." << mm << 0 << "305";
    QTest::addRow("trailing point, 2 places") << "12." << mm << 2 << "304.80";
    QTest::addRow("lone point") << "." << mm << 0 << " 0";
    QTest::addRow("minus point is negative zero") << "-." << mm << 0 << "-0";
    QTest::addRow("minus zero, 2 places") << "-0" << mm << 2 << "-0.00";
    QTest::addRow("lone minus") << "-" << mm << 0 << " 0";
    QTest::addRow("negative, 0 places") << "-3" << mm << 0 << "-76";
    QTest::addRow("negative, 1 place") << "-3" << mm << 1 << "-76.2";
    QTest::addRow("one digit gets a leading blank") << "1" << InchesToCentimeters << 0 << " 3";
    QTest::addRow("inches to cm, 1 place") << "1" << InchesToCentimeters << 1 << "2.5";
    // .75 * 14 is exactly 10.5, and 2.625 in the next row is exact too. Rounding ties to even
    // would give 10 and 2.62.
    QTest::addRow("tie rounds away: 10.5") << ".75" << StonesToPounds << 0 << "11";
    QTest::addRow("tie rounds away: 2.625") << ".1875" << StonesToPounds << 2 << "2.63";
    // 25.4 is stored slightly low, so the product is about 25399999999999973.2. Doubles of this
    // size lie 4 apart, and the nearest one ends in 972. The row fails if the product is printed
    // without being rounded to a double first.
    QTest::addRow("largest typed input, mm") << "999999999999999" << mm << 0 << "25399999999999972";
    // The double is 1093599999999998848. Its first 18 digits round to 109359999999999885, and a
    // zero fills the last place.
    QTest::addRow("18 significant digits then zeros")
        << "999999999999999" << KilometersToYards << 0 << "1093599999999998850";
    QTest::addRow("212 F") << "212" << FahrenheitToCelsius << 0 << "100";
    // Empty input is 0 here as well, but 0 F is (0 - 32) * 5 / 9 = -17.78 C, so an empty box does
    // not show zero.
    QTest::addRow("empty F, 0 places") << "" << FahrenheitToCelsius << 0 << "-18";
    QTest::addRow("empty F, 2 places") << "" << FahrenheitToCelsius << 2 << "-17.78";
    QTest::addRow("37 C") << "37" << CelsiusToFahrenheit << 2 << "98.60";
    QTest::addRow("-40 F") << "-40" << FahrenheitToCelsius << 0 << "-40";
    QTest::addRow("-40 C") << "-40" << CelsiusToFahrenheit << 0 << "-40";
    // Large results switch to a fixed scientific form whatever the requested places: one decimal,
    // a four-digit exponent and a blank where a minus would stand.
    QTest::addRow("pasted exponent: scientific form") << "1e300" << mm << 2 << " 2.5E+0301";
    QTest::addRow("negative scientific form") << "-1e300" << mm << 0 << "-2.5E+0301";
    // From a written exponent of 5120 the input counts as infinite and converts to a text. Smaller
    // exponents that are still too large raise the overflow error, see overflowRaisesError_data.
    QTest::addRow("power of ten 5120 up is infinity") << "1e9999" << mm << 0 << "+Inf";
    QTest::addRow("negative infinity") << "-1e9999" << mm << 4 << "-Inf";
    // The exponent alone decides, even though the digits before it are zero.
    QTest::addRow("zero digits still give infinity") << "0e5120" << mm << 0 << "+Inf";
    QTest::addRow("tiny power of ten gives zero") << "1e-5000" << mm << 2 << "0.00";
    QTest::addRow("zero, 10 places") << "0" << mm << 10 << "0.0000000000";
    // A negative number of places asks for the scientific form even for small results.
    QTest::addRow("negative places: scientific") << "1" << mm << -1 << " 2.5E+0001";
    QTest::addRow("negative places, zero") << "" << mm << -3 << " 0.0E+0000";
    // 18 significant digits leave 16 decimals after "25", and 200 zeros bring that to the limit of
    // 216.
    QTest::addRow("more than 216 places is 216")
        << "1" << mm << 500 << QString("25.3999999999999986") + QString(200, QLatin1Char('0'));
    QTest::addRow("malformed: 5-") << "5-" << mm << 0 << "127";
    // Malformed text falls back to the digits read so far, without sign or point: "12.5-" counts
    // as 125, and 125 * 25.4 = 3175. In the next row "-5-" likewise loses its leading minus.
    QTest::addRow("malformed: 12.5-") << "12.5-" << mm << 0 << "3175";
    QTest::addRow("malformed: -5-") << "-5-" << mm << 0 << "127";
    QTest::addRow("malformed: exponent without digits") << "2e" << mm << 1 << "50.8";
    QTest::addRow("malformed: trailing blank") << "2 " << mm << 0 << "51";
    QTest::addRow("malformed: letters only") << "abc" << mm << 0 << " 0";
    QTest::addRow("leading blanks are skipped") << "  -2" << mm << 0 << "-51";
    // clang-format on
}

void TestConvert::convertText()
{
    QFETCH(QString, input);
    QFETCH(double, factor);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    // The qualification is needed because the test method of the same name hides the function.
    QCOMPARE(QString::fromStdString(conversion::convertText(input.toStdString(), factor, decimals)), expected);
}

void TestConvert::overflowRaisesError_data()
{
    // clang-format off
    QTest::addColumn<QString>("input");
    QTest::addColumn<double>("factor");

    // 1e308 is a valid double, but 25.4 times that exceeds the largest one, about 1.8e308.
    QTest::addRow("result beyond a double") << "1e308" << InchesToMillimeters;
    QTest::addRow("input beyond a double") << "1e400" << 0.00091;
    // 5000 lies below the 5120 limit, so this is an overflow and not an infinity.
    QTest::addRow("input beyond the 64-bit format") << "1e5000" << 0.00091;
    QTest::addRow("Celsius beyond a double") << "1.7e308" << CelsiusToFahrenheit;
    // clang-format on
}

void TestConvert::overflowRaisesError()
{
    QFETCH(QString, input);
    QFETCH(double, factor);
    try {
        conversion::convertText(input.toStdString(), factor, 2);
        // Reached only when nothing was thrown. Other exception types are not caught and end the
        // test as well.
        QFAIL("no overflow raised");
    } catch (const std::overflow_error &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Floating point overflow"));
    }
    // A value that stays within range right below does not raise.
    QVERIFY(!conversion::convertText("1e300", factor, 0).empty());
}

void TestConvert::parseNumber_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("wellFormed");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::addRow("plain") << "12" << 12.0 << true;
    QTest::addRow("plus sign") << "+7" << 7.0 << true;
    QTest::addRow("exponent with sign") << "1.5E+2" << 150.0 << true;
    QTest::addRow("negative exponent") << "25e-1" << 2.5 << true;
    // An exponent without digits before it is accepted as zero, whereas "3e+" below, with no
    // digits after the sign, is malformed.
    QTest::addRow("exponent without mantissa digits") << "e5" << 0.0 << true;
    QTest::addRow("point only with exponent") << ".e1" << 0.0 << true;
    QTest::addRow("power 5119 is no infinity but 10^5119") << "1e-5119" << 0.0 << true;
    QTest::addRow("power 5120 is infinity") << "1e5120" << inf << true;
    // The exponent does not fit a 32-bit integer, so the reader must not let it wrap round to a
    // small or negative power.
    QTest::addRow("huge exponent text") << "1e99999999999999" << inf << true;
    QTest::addRow("negative infinity") << "-2e6000" << -inf << true;
    QTest::addRow("power -5120 is zero") << "1e-5120" << 0.0 << true;
    QTest::addRow("sign in the middle") << "12.5-" << 125.0 << false;
    QTest::addRow("exponent sign without digits") << "3e+" << 3.0 << false;
    // A bad exponent is discarded as a whole: the result is 4, neither 45 nor 400000.
    QTest::addRow("digits after a bad exponent are dropped") << "4e5x" << 4.0 << false;
    // Reading stops at the second point, and the fallback ignores the first: "1.2" counts as 12.
    QTest::addRow("second point") << "1.2.3" << 12.0 << false;
    // An Arabic-Indic three. Only ASCII digits count, so reading ends after the 1.
    QTest::addRow("unicode digit") << QString::fromUtf8("1\u0663") << 1.0 << false;
    // clang-format on
}

void TestConvert::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, wellFormed);
    const ParsedNumber parsed = conversion::parseNumber(text.toStdString());
    QCOMPARE(static_cast<double>(parsed.value), value);
    QCOMPARE(parsed.wellFormed, wellFormed);
}

void TestConvert::formatResult_data()
{
    // clang-format off
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // 0.1 is stored as 0.10000000000000000555..., which rounds to 0.10000000000000001 at 17
    // places. The last three places are filled with zeros.
    QTest::addRow("17 places below 10") << 0.1 << 20 << "0.10000000000000001000";
    // The stored value is about 9.99499999999999922, so the third decimal is a 4 and the result
    // rounds down.
    QTest::addRow("produced digits decide, not the naive value") << 9.995 << 2 << "9.99";
    // 2^-18 is exactly 0.000003814697265625. The 18th decimal is a lone 5, and the 2 before it is
    // even, so it stays.
    QTest::addRow("tie at the 17th place goes to even") << 0x1p-18 << 17 << "0.00000381469726562";
    QTest::addRow("then half away from zero") << 0x1p-18 << 16 << "0.0000038146972656";
    QTest::addRow("carry into the integer part") << 99.5 << 0 << "100";
    QTest::addRow("negative value rounding to zero keeps its sign") << -0.001 << 2 << "-0.00";
    QTest::addRow("negative zero") << -0.0 << 0 << "-0";
    // With the next row this pins the switch to the scientific form at exactly 2^120, using the
    // largest double below it.
    QTest::addRow("just below 2^120 is fixed")
        << std::nextafter(0x1p120, 0.0) << 1 << "1329227995784915730000000000000000000.0";
    QTest::addRow("2^120 is scientific") << 0x1p120 << 1 << " 1.3E+0036";
    // 9.96 rounds to 10.0, which has to be written as 1.0 with the exponent one higher.
    QTest::addRow("scientific carry raises the exponent") << 9.96e300 << 0 << " 1.0E+0301";
    QTest::addRow("scientific, small magnitude") << 0.000123 << -1 << " 1.2E-0004";
    QTest::addRow("positive infinity") << std::numeric_limits<double>::infinity() << 2 << "+Inf";
    // clang-format on
}

void TestConvert::formatResult()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(conversion::formatResult(value, decimals)), expected);
}

void TestConvert::fixedFormatMatchesExactExpansion()
{
    // A fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937_64 random(20261215);
    // At most 2^119 times a mantissa below 2 stays under 2^120, where the format turns scientific
    // and referenceFixed no longer applies.
    std::uniform_int_distribution<int> exponent(-70, 119);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    // Goes beyond the 17 places produced for small values, so the zero filling is covered too.
    std::uniform_int_distribution<int> places(0, 25);
    for (int i = 0; i < 20000; ++i) {
        double value = std::ldexp(mantissa(random), exponent(random));
        if (i % 2)
            value = -value;
        if (i % 7 == 0) // values near a tie after few decimals
            value = std::round(value * 1000.0) / 1000.0 + 0.0005;
        const int decimals = places(random);
        const std::string actual = conversion::formatResult(value, decimals);
        const std::string expected = referenceFixed(value, decimals);
        // Compared by hand so that the long message is built only on failure. Its 17 significant
        // digits identify the double exactly.
        if (actual != expected) {
            QFAIL(qPrintable(QStringLiteral("%1 with %2 places: %3, expected %4")
                                 .arg(value, 0, 'g', 17)
                                 .arg(decimals)
                                 .arg(QString::fromStdString(actual), QString::fromStdString(expected))));
        }
    }
}

QTEST_APPLESS_MAIN(TestConvert)
#include "tst_convert.moc"
