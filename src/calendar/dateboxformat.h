// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

namespace calendar {

// How the date-entry box lays out a date for a locale: three fields of
// digits (two for day and month, four for the year) in the order of the
// locale's short date format, joined by its date separator. Locales that
// write two-digit years or drop leading zeros still get the full fields.
struct DateBoxFormat {
    enum class Order { DayMonthYear, MonthDayYear, YearMonthDay };

    Order order = Order::DayMonthYear;
    QString separator = QStringLiteral("/");

    static DateBoxFormat fromLocale(const QLocale &locale);

    // A Qt input mask: "99/99/0000;_" (or "0000/99/99;_" year first).
    QString inputMask() const;
    // The date with every place filled, as the box shows it.
    QString toText(QDate date) const;
    // Reads the box's displayed text ("_" or blanks in empty places): three
    // numbers at their places, blanks around them allowed. A year of one or
    // two digits falls in the hundred years that begin 50 years before
    // `currentYear`. Nothing for text that is not a valid calendar date.
    std::optional<QDate> read(const QString &text, int currentYear) const;
};

// "December, 2026" (withComma) or "December 2026": the month's full name
// in the locale and the year in four digits.
QString monthYearCaption(const QLocale &locale, QDate date, bool withComma);

} // namespace calendar
