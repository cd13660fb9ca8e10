// SPDX-License-Identifier: MIT
#include "calendar/dateboxformat.h"

#include <QStringList>

#include <array>

namespace calendar {
namespace {

// Derives the field order and separator of a date from a locale's short date pattern, and converts
// dates to and from text laid out that way. fromLocale fills in the two values; inputMask, toText
// and read depend on nothing else in the struct, so text and mask agree as long as both come from
// an unchanged format. Fields have fixed widths of two, two and four places, which lets read cut
// the text by position instead of searching for separators.
bool isPatternLetter(QChar c)
{
    return c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y');
}

// Characters with a meaning in Qt's input masks.
bool isMaskSpecial(QChar c)
{
    // The backslash and the semicolon count too: one escapes, the other ends the mask proper.
    return QStringLiteral("AaNnXx90DdHhBb#><![]{}\\;").contains(c);
}

QString field(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

std::optional<int> number(const QString &text, int maxDigits)
{
    const QString digits = text.trimmed();
    // The length limit also keeps toInt from overflowing. A blank between digits, as in "1 2",
    // survives the trim and fails the digit test below.
    if (digits.isEmpty() || digits.size() > maxDigits)
        return std::nullopt;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return digits.toInt();
}

int expandYear(int year, int digits, int currentYear)
{
    if (digits > 2)
        return year;
    // With currentYear 2026 the window starts at 1976 and the century base is 1900: 80 gives 1980,
    // while 30 gives 1930, which lies before the window and moves to 2030.
    const int windowStart = currentYear - 50;
    int expanded = windowStart - windowStart % 100 + year;
    if (expanded < windowStart)
        expanded += 100;
    return expanded;
}

} // namespace

DateBoxFormat DateBoxFormat::fromLocale(const QLocale &locale)
{
    DateBoxFormat format;
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    // Only the quote marks go; quoted words stay in the pattern and can still be met by the
    // searches below.
    pattern.remove(QLatin1Char('\''));
    const qsizetype day = pattern.indexOf(QLatin1Char('d'));
    const qsizetype month = pattern.indexOf(QLatin1Char('M'));
    const qsizetype year = pattern.indexOf(QLatin1Char('y'));
    if (day < 0 || month < 0 || year < 0)
        return format;
    // Orders other than the two tested here keep the default, DayMonthYear.
    if (year < month && month < day)
        format.order = Order::YearMonthDay;
    else if (month < day && day < year)
        format.order = Order::MonthDayYear;

    // The separator: what stands between the first two fields.
    qsizetype i = std::min({day, month, year});
    while (i < pattern.size() && isPatternLetter(pattern[i]))
        ++i;
    // For "dd.MM.yyyy", i stops at 2 and end at 3, giving ".".
    qsizetype end = i;
    while (end < pattern.size() && !isPatternLetter(pattern[end]))
        ++end;
    const QString separator = pattern.mid(i, end - i);
    // An empty separator, or one holding a letter or digit, leaves the default "/" in place.
    bool usable = !separator.isEmpty();
    for (QChar c : separator)
        usable = usable && !c.isLetterOrNumber();
    if (usable)
        format.separator = separator;
    return format;
}

QString DateBoxFormat::inputMask() const
{
    QString literal;
    for (QChar c : separator) {
        // Without the backslash, such a separator character would act as a mask instruction
        // instead of standing for itself.
        if (isMaskSpecial(c))
            literal += QLatin1Char('\\');
        literal += c;
    }
    const QString shortField = QStringLiteral("99");
    const QString yearField = QStringLiteral("0000");
    const QStringList fields = order == Order::YearMonthDay ? QStringList{yearField, shortField, shortField}
                                                            : QStringList{shortField, shortField, yearField};
    return fields.join(literal) + QStringLiteral(";_");
}

QString DateBoxFormat::toText(QDate date) const
{
    const QString day = field(date.day(), 2);
    const QString month = field(date.month(), 2);
    const QString year = field(date.year(), 4);
    switch (order) {
    case Order::MonthDayYear: return month + separator + day + separator + year;
    case Order::YearMonthDay: return year + separator + month + separator + day;
    case Order::DayMonthYear: break;
    }
    return day + separator + month + separator + year;
}

std::optional<QDate> DateBoxFormat::read(const QString &text, int currentYear) const
{
    // The fields stand at fixed places: cut them out by their widths.
    const bool yearFirst = order == Order::YearMonthDay;
    const std::array<qsizetype, 3> widths = yearFirst ? std::array<qsizetype, 3>{4, 2, 2}
                                                      : std::array<qsizetype, 3>{2, 2, 4};
    std::array<QString, 3> parts;
    qsizetype at = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        parts[k] = text.mid(at, widths[k]);
        parts[k].replace(QLatin1Char('_'), QLatin1Char(' '));
        at += widths[k];
        if (k < 2) {
            // Text too short to hold the separator fails here as well, because mid then returns
            // less.
            if (text.mid(at, separator.size()) != separator)
                return std::nullopt;
            at += separator.size();
        }
    }
    // For "31/12/2026" the cursor ends at 10, the text's length. Surplus characters or a short
    // last field make the two differ.
    if (at != text.size())
        return std::nullopt;

    const std::size_t yearAt = yearFirst ? 0 : 2;
    const std::size_t dayAt = order == Order::DayMonthYear ? 0 : order == Order::MonthDayYear ? 1 : 2;
    const std::size_t monthAt = order == Order::MonthDayYear ? 0 : 1;
    const auto day = number(parts[dayAt], 2);
    const auto month = number(parts[monthAt], 2);
    const auto year = number(parts[yearAt], 4);
    if (!day || !month || !year)
        return std::nullopt;
    // The count of typed digits decides, not the value: "26" is placed in the window, but "0026"
    // is the year 26.
    const auto yearDigits = static_cast<int>(parts[yearAt].trimmed().size());
    const int fullYear = expandYear(*year, yearDigits, currentYear);
    const QDate date(fullYear, *month, *day);
    if (fullYear < 1 || !date.isValid())
        return std::nullopt;
    return date;
}

QString monthYearCaption(const QLocale &locale, QDate date, bool withComma)
{
    return locale.standaloneMonthName(date.month(), QLocale::LongFormat)
           + (withComma ? QStringLiteral(", ") : QStringLiteral(" ")) + field(date.year(), 4);
}

} // namespace calendar
