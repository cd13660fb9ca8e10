// SPDX-License-Identifier: MIT
#include "calendar/dateboxformat.h"

#include <QTest>

using calendar::DateBoxFormat;

// Checks how a locale's date order becomes a fixed-width input mask, how a date is written into
// it, and how the text is read back. The locale rows send one date through toText() and read() and
// expect it to return unchanged; the reading rows give read() text with blanks, short years and
// impossible dates. Locales and the reference year are passed in, so neither the clock nor the
// settings of the machine matter. The month captions are checked apart from the box.
class TestDateBoxFormat : public QObject
{
    Q_OBJECT

private slots:
    void locales_data();
    void locales();
    void reading_data();
    void reading();
    void captions();
};

void TestDateBoxFormat::locales_data()
{
    // clang-format off
    QTest::addColumn<QString>("locale");
    // The part after the semicolon is the character shown for an empty place, the same underscore
    // that the texts in reading_data() contain.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");

    // The date 5 December 2026 as each box shows it.
    QTest::addRow("en_GB day first") << "en_GB" << "99/99/0000;_" << "05/12/2026";
    QTest::addRow("en_US month first, two-digit year") << "en_US" << "99/99/0000;_" << "12/05/2026";
    QTest::addRow("de_DE dots") << "de_DE" << "99.99.0000;_" << "05.12.2026";
    QTest::addRow("ja_JP year first") << "ja_JP" << "0000/99/99;_" << "2026/12/05";
    QTest::addRow("sv_SE year first with hyphens") << "sv_SE" << "0000-99-99;_" << "2026-12-05";
    QTest::addRow("C month name becomes a number") << "C" << "99 99 0000;_" << "05 12 2026";
    // clang-format on
}

void TestDateBoxFormat::locales()
{
    QFETCH(QString, locale);
    QFETCH(QString, mask);
    QFETCH(QString, text);
    const DateBoxFormat format = DateBoxFormat::fromLocale(QLocale(locale));
    QCOMPARE(format.inputMask(), mask);
    const QDate date(2026, 12, 5);
    QCOMPARE(format.toText(date), text);
    // Reading the written text must give the date back, which would fail if the two disagreed on
    // the order of day and month.
    QCOMPARE(format.read(text, 2026), std::optional<QDate>(date));
}

void TestDateBoxFormat::reading_data()
{
    // clang-format off
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");

    const QDate invalid;
    QTest::addRow("blanks before digits") << "en_GB" << "_5/_3/2026" << QDate(2026, 3, 5);
    QTest::addRow("blanks after digits") << "en_GB" << "5_/3_/2026" << QDate(2026, 3, 5);
    QTest::addRow("leap day") << "en_GB" << "29/02/2024" << QDate(2024, 2, 29);
    QTest::addRow("leap day in a century year") << "en_GB" << "29/02/2000" << QDate(2000, 2, 29);
    QTest::addRow("no leap day in 1900") << "en_GB" << "29/02/1900" << invalid;
    QTest::addRow("31 February") << "en_GB" << "31/02/2026" << invalid;
    QTest::addRow("month 13") << "en_GB" << "01/13/2026" << invalid;
    QTest::addRow("year 0000") << "en_GB" << "01/01/0000" << invalid;
    QTest::addRow("day 0") << "en_GB" << "00/01/2026" << invalid;
    QTest::addRow("empty box") << "en_GB" << "__/__/____" << invalid;
    QTest::addRow("year 1500") << "en_GB" << "15/03/1500" << QDate(1500, 3, 15);
    // A two-digit year falls in the hundred years from 1976 to 2075 when the reference year is
    // 2026: 26 gives 2026, 76 gives 1976 and 75 gives 2075. Blanks may stand on either side of the
    // digits.
    QTest::addRow("two-digit year, this century") << "en_GB" << "01/01/26__" << QDate(2026, 1, 1);
    QTest::addRow("two-digit year, 50 years back") << "en_GB" << "01/01/__76" << QDate(1976, 1, 1);
    QTest::addRow("two-digit year, 49 years on") << "en_GB" << "01/01/75__" << QDate(2075, 1, 1);
    QTest::addRow("three-digit year as it stands") << "en_GB" << "01/01/150_" << QDate(150, 1, 1);
    QTest::addRow("US order") << "en_US" << "02/29/2024" << QDate(2024, 2, 29);
    QTest::addRow("US order, day 13 as month") << "en_US" << "13/02/2024" << invalid;
    QTest::addRow("year first") << "ja_JP" << "2024/02/29" << QDate(2024, 2, 29);
    QTest::addRow("wrong separator") << "en_GB" << "01.01.2026" << invalid;
    // Eight characters where the mask has ten: fields are expected at full width, with blanks
    // filled in.
    QTest::addRow("too short") << "en_GB" << "1/1/2026" << invalid;
    // clang-format on
}

void TestDateBoxFormat::reading()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const auto read = DateBoxFormat::fromLocale(QLocale(locale)).read(text, 2026);
    // A refused text comes back as an empty optional; value_or() turns it into the invalid date
    // that the rows use.
    QCOMPARE(read.value_or(QDate()), date);
}

void TestDateBoxFormat::captions()
{
    const QDate date(1599, 12, 31);
    QCOMPARE(calendar::monthYearCaption(QLocale("en_GB"), date, true), QStringLiteral("December, 1599"));
    QCOMPARE(calendar::monthYearCaption(QLocale("en_GB"), date, false), QStringLiteral("December 1599"));
    // The month name follows the locale, and the year is filled up to four digits, so 150 becomes
    // "0150".
    QCOMPARE(calendar::monthYearCaption(QLocale("de_DE"), QDate(150, 3, 1), false), QStringLiteral("März 0150"));
}

QTEST_APPLESS_MAIN(TestDateBoxFormat)
#include "tst_dateboxformat.moc"
