// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "calendar/dateboxformat.h"
#include "controls/tcalendar.h"
#include "controls/tpagecontrol.h"
#include "controls/tpanel.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

// Drives the calendar page inside the real window with simulated clicks and key presses, then
// reads the outcome back from the widgets. Each test starts with open(), which sets the locale,
// builds the window and brings the page to the front; the accessors look widgets up in that window
// and are of no use before it. A date comes from a navigation button, a day cell or the date box,
// and the tests follow it into the calendar, the caption and the warning panel. The window, the
// recorded messages and today's date are shared through WindowFixture, with init() and cleanup()
// run around every test and every data row.
class TestCalendarPage : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void navigation_data();
    void navigation();
    void lockedOutsideRangeUntilToday();
    void mnemonicsClickTheButtons();
    void gotoThenEnterWithoutEditing();
    void typedDates_data();
    void typedDates();
    void typedYearOutOfRangeLocksNavigation();
    void clickOnDayRecomputes();
    void boxStaysAcrossPageChanges();

private:
    void open(const char *locale);
    // findChild() matches both type and object name and gives null when nothing fits, so these
    // names must agree with the ones set in the window.
    CalendarPage *page() const { return window->findChild<CalendarPage *>("CalendarPage"); }
    TCalendar *calendar() const { return window->findChild<TCalendar *>("Calendar1"); }
    QString caption() const { return window->findChild<TPanel *>("MonthYearPanel")->caption(); }
    TPanel *warning() const { return window->findChild<TPanel *>("WarningPanel"); }
    QLineEdit *dateInput() const { return window->findChild<QLineEdit *>("DateInput"); }
    QLineEdit *input() const { return window->findChild<QLineEdit *>("MemoInput"); }
    QLineEdit *output() const { return window->findChild<QLineEdit *>("MemoOutput"); }
    // Takes the button's object name, not its label, and clicks the middle of it.
    void click(const char *button) { QTest::mouseClick(window->findChild<QToolButton *>(button), Qt::LeftButton); }
    void clickDay(int day);
};

void TestCalendarPage::init()
{
    resetEnvironment();
}

void TestCalendarPage::cleanup()
{
    tearDown();
    // The default locale belongs to the whole process; left as it is, it would carry over into the
    // next test.
    QLocale::setDefault(QLocale::c());
}

void TestCalendarPage::open(const char *locale)
{
    // Comes before createWindow(), so that anything reading the default locale while the window is
    // built already sees this one.
    QLocale::setDefault(QLocale(QLatin1String(locale)));
    QVERIFY(createWindow());
    auto *pages = window->findChild<TPageControl *>("PageControl");
    // Index 5 is the sixth tab, counted from zero. The click goes through the tab itself, as a
    // user's would, and the check after it proves that the page really changed.
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(5).center());
    QCOMPARE(pages->currentIndex(), 5);
}

void TestCalendarPage::clickDay(int day)
{
    QTest::mouseClick(calendar(), Qt::LeftButton, {}, calendar()->cellRect(day).center());
}

void TestCalendarPage::startState()
{
    open("en_GB");
    // The fixture's today lies in May 2026, as the caption below shows, so this does not depend on
    // the day the test is run.
    QCOMPARE(calendar()->date(), today);
    QCOMPARE(caption(), QStringLiteral("May, 2026"));
    QCOMPARE(calendar()->firstDayOfWeek(), Qt::Monday);
    QVERIFY(!dateInput()->isVisible());
    QVERIFY(!warning()->isVisible());
    QCOMPARE(window->findChild<QLabel *>("Label2")->text(),
             QStringLiteral("Click on the GOTO button to select  a Date"));
    QCOMPARE(window->findChild<TPanel *>("MonthYearPanel")->toolTip(), QStringLiteral("This month & year"));
    QCOMPARE(dateInput()->toolTip(), QStringLiteral("Type in date & press Enter"));
    // Only the Tab bit is tested: the calendar stays out of the tab order, whatever else its focus
    // policy allows.
    QVERIFY(!(calendar()->focusPolicy() & Qt::TabFocus));
}

void TestCalendarPage::navigation_data()
{
    // clang-format off
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("expected");
    // How many times the changed signal must fire for the one click.
    QTest::addColumn<int>("changes");
    QTest::addColumn<QString>("warningText");

    // A null string, not just an empty one: navigation() uses isNull() to decide whether the
    // warning panel has to be hidden.
    const QString none;
    const QString minimum = QStringLiteral(" Minimum date is 1 January 1600 ");
    const QString maximum = QStringLiteral(" Maximum date is 31 December 3000 ");
    // A day the new month lacks becomes that month's last day: 31 January 2027 goes to 28
    // February, and in the leap year 2028 to the 29th.
    QTest::addRow("31 January, next month") << QDate(2027, 1, 31) << "NextMonth" << QDate(2027, 2, 28) << 1 << none;
    QTest::addRow("31 January, next month, leap year") << QDate(2028, 1, 31) << "NextMonth" << QDate(2028, 2, 29) << 1 << none;
    QTest::addRow("31 March, previous month") << QDate(2026, 3, 31) << "PreviousMonth" << QDate(2026, 2, 28) << 1 << none;
    QTest::addRow("31 May, next month") << QDate(2026, 5, 31) << "NextMonth" << QDate(2026, 6, 30) << 1 << none;
    // 1900 divides by 100 but not by 400, so its February ends on the 28th; 2000 divides by 400
    // and keeps the 29th.
    QTest::addRow("1900 is no leap year") << QDate(1900, 1, 31) << "NextMonth" << QDate(1900, 2, 28) << 1 << none;
    QTest::addRow("2000 is a leap year") << QDate(2000, 3, 31) << "PreviousMonth" << QDate(2000, 2, 29) << 1 << none;
    // A year step from 29 February is expected to signal twice; the other rows expect a single
    // signal.
    QTest::addRow("29 February, next year") << QDate(2008, 2, 29) << "NextYear" << QDate(2009, 2, 28) << 2 << none;
    QTest::addRow("29 February, previous year") << QDate(2008, 2, 29) << "PreviousYear" << QDate(2007, 2, 28) << 2 << none;
    // The step that leaves the range is still carried out: the calendar shows December 1599, and
    // the warning appears along with it.
    QTest::addRow("January 1600, previous month") << QDate(1600, 1, 10) << "PreviousMonth" << QDate(1599, 12, 10) << 1 << minimum;
    QTest::addRow("1600, previous year") << QDate(1600, 7, 4) << "PreviousYear" << QDate(1599, 7, 4) << 1 << minimum;
    QTest::addRow("December 3000, next month") << QDate(3000, 12, 1) << "NextMonth" << QDate(3001, 1, 1) << 1 << maximum;
    QTest::addRow("3000, next year") << QDate(3000, 6, 1) << "NextYear" << QDate(3001, 6, 1) << 1 << maximum;
    QTest::addRow("back into the range hides nothing stale") << QDate(1601, 1, 1) << "PreviousMonth" << QDate(1600, 12, 1) << 1 << none;
    // clang-format on
}

void TestCalendarPage::navigation()
{
    QFETCH(QDate, start);
    QFETCH(QString, button);
    QFETCH(QDate, expected);
    QFETCH(int, changes);
    QFETCH(QString, warningText);
    open("en_GB");
    // Set before the spy is attached, so that the count covers the click alone.
    calendar()->setDate(start);
    QSignalSpy changed(calendar(), &TCalendar::changed);
    click(button.toLatin1().constData());
    QCOMPARE(calendar()->date(), expected);
    QCOMPARE(changed.count(), changes);
    // The true asks for the comma between month and year, the form that follows navigation.
    // QLocale() is the default that open() set.
    QCOMPARE(caption(), calendar::monthYearCaption(QLocale(), expected, true));
    QCOMPARE(warning()->isVisible(), !warningText.isNull());
    if (!warningText.isNull())
        QCOMPARE(warning()->caption(), warningText);
    QVERIFY(input()->hasFocus()); // speed buttons never take the focus
}

void TestCalendarPage::lockedOutsideRangeUntilToday()
{
    open("en_GB");
    calendar()->setDate(QDate(1600, 1, 20));
    click("PreviousMonth");
    QCOMPARE(calendar()->date(), QDate(1599, 12, 20));
    // Kept for comparison, because a locked button must leave the caption alone as well as the
    // date.
    const QString lockedCaption = caption();
    // Direction makes no difference: NextMonth would lead from 20 December 1599 back into the
    // range, yet it does nothing either.
    for (const char *button : {"PreviousMonth", "NextMonth", "PreviousYear", "NextYear"}) {
        click(button);
        QCOMPARE(calendar()->date(), QDate(1599, 12, 20));
        QCOMPARE(caption(), lockedCaption);
        QVERIFY(warning()->isVisible());
    }
    // This button still works while the other four are locked, and it takes the warning away.
    click("TodaysDate");
    QCOMPARE(calendar()->date(), today);
    QVERIFY(!warning()->isVisible());
    QCOMPARE(caption(), QStringLiteral("May, 2026"));
}

void TestCalendarPage::mnemonicsClickTheButtons()
{
    open("en_GB");
    calendar()->setDate(QDate(2026, 5, 10));
    // The key goes to the window rather than to a button, so it has to be found as a shortcut.
    QTest::keyClick(window.get(), Qt::Key_N, Qt::AltModifier);
    QCOMPARE(calendar()->date(), QDate(2026, 6, 10));
    // Presses in quick succession step once each.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window.get(), Qt::Key_N, Qt::AltModifier);
    QCOMPARE(calendar()->date(), QDate(2026, 9, 10));
    QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
    // Alt+R steps back a whole year, from September 2026 to September 2025.
    QCOMPARE(calendar()->date(), QDate(2025, 9, 10));
    QTest::keyClick(window.get(), Qt::Key_G, Qt::AltModifier);
    QVERIFY(dateInput()->isVisible());
}

void TestCalendarPage::gotoThenEnterWithoutEditing()
{
    open("en_GB");
    chooseDecimals(2);
    // A marker that no calculation gives: if it is still there later, the output was not
    // recomputed.
    output()->setText(QStringLiteral("stale"));
    calendar()->setDate(QDate(2026, 5, 17));
    click("RightGoto1");
    QVERIFY(dateInput()->isVisible());
    QVERIFY(dateInput()->hasFocus());
    // The box opens on the calendar's date, written in the order of the locale.
    QCOMPARE(dateInput()->displayText(), QStringLiteral("17/05/2026"));
    QCOMPARE(page()->gotoText(), QStringLiteral("17/05/2026"));

    QTest::keyClick(dateInput(), Qt::Key_Return);
    QVERIFY(!dateInput()->isVisible());
    QCOMPARE(calendar()->date(), QDate(2026, 5, 17));
    QCOMPARE(page()->gotoDate(), QDate(2026, 5, 17));
    // A date taken from the box gives a caption without the comma, even when the date itself has
    // not changed.
    QCOMPARE(caption(), QStringLiteral("May 2026"));
    QVERIFY(input()->hasFocus());
    QCOMPARE(output()->text(), QStringLiteral("0.00")); // recomputed on entering the input box

    // The next navigation brings the comma back.
    click("NextMonth");
    QCOMPARE(caption(), QStringLiteral("June, 2026"));
}

void TestCalendarPage::typedDates_data()
{
    // clang-format off
    QTest::addColumn<QString>("locale");
    // The keys are typed one by one; typedText is what the box must show after the last of them,
    // blanks included.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QString>("typedText");

    QTest::addRow("en_GB leap day") << "en_GB" << "29022024" << QDate(2024, 2, 29) << "29/02/2024";
    // An invalid QDate marks the rows that must be refused; typedDates() picks its set of checks
    // by it.
    QTest::addRow("en_GB 31 February") << "en_GB" << "31022026" << QDate() << "31/02/2026";
    QTest::addRow("en_GB month 13") << "en_GB" << "01132026" << QDate() << "01/13/2026";
    QTest::addRow("en_GB year 0000") << "en_GB" << "01010000" << QDate() << "01/01/0000";
    QTest::addRow("en_US month first") << "en_US" << "02292024" << QDate(2024, 2, 29) << "02/29/2024";
    // The digits fill the mask from left to right, so in US order 29 lands in the month.
    QTest::addRow("en_US day 29 as month") << "en_US" << "29022024" << QDate() << "29/02/2024";
    QTest::addRow("ja_JP year first") << "ja_JP" << "20240229" << QDate(2024, 2, 29) << "2024/02/29";
    QTest::addRow("de_DE dots") << "de_DE" << "01031999" << QDate(1999, 3, 1) << "01.03.1999";
    // Typing a separator early closes the field, and a lone digit moves to its right end:
    // "1/1/1500" is shown as "_1/_1/1500".
    QTest::addRow("en_GB one-digit day and month") << "en_GB" << "1/1/1500" << QDate(1500, 1, 1) << "_1/_1/1500";
    QTest::addRow("de_DE one-digit day") << "de_DE" << "2.11.2031" << QDate(2031, 11, 2) << "_2.11.2031";
    QTest::addRow("en_GB blanks first, then impossible") << "en_GB" << "31/2/2026" << QDate() << "31/_2/2026";
    QTest::addRow("ja_JP one-digit month") << "ja_JP" << "2024/3/15" << QDate(2024, 3, 15) << "2024/_3/15";
    // clang-format on
}

void TestCalendarPage::typedDates()
{
    QFETCH(QString, locale);
    QFETCH(QString, keys);
    QFETCH(QDate, expected);
    QFETCH(QString, typedText);
    open(locale.toLatin1().constData());
    // Differs from every expected date, so a calendar that did not move cannot pass for one that
    // took the typed date.
    const QDate before(2026, 7, 4);
    calendar()->setDate(before);
    const QString captionBefore = caption();
    click("RightGoto1");
    // The box already holds 4 July 2026; the comparison below shows that nothing of it remains
    // among the typed characters.
    QTest::keyClicks(dateInput(), keys);
    QCOMPARE(dateInput()->displayText(), typedText);
    // The Enter key of the number pad; other tests press Return, and both must confirm.
    QTest::keyClick(dateInput(), Qt::Key_Enter);

    if (expected.isValid()) {
        QVERIFY(messages.isEmpty());
        QCOMPARE(calendar()->date(), expected);
        QCOMPARE(caption(), calendar::monthYearCaption(QLocale(), expected, false));
        QVERIFY(!dateInput()->isVisible());
        QVERIFY(input()->hasFocus());
    } else {
        // A refusal gives exactly one message and changes nothing else: the calendar and caption
        // stay, and the box remains open with the focus and the typed text, ready to be corrected.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].icon, QMessageBox::Warning);
        QCOMPARE(messages[0].caption, QStringLiteral("Warning"));
        QCOMPARE(messages[0].text, QStringLiteral("Invalid date, try again!"));
        QCOMPARE(messages[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(calendar()->date(), before);
        QCOMPARE(caption(), captionBefore);
        QVERIFY(dateInput()->isVisible());
        QVERIFY(dateInput()->hasFocus());
        QCOMPARE(dateInput()->displayText(), typedText);
    }
}

void TestCalendarPage::typedYearOutOfRangeLocksNavigation()
{
    open("en_GB");
    click("RightGoto1");
    // 15 March 1500 is a real date, so the box accepts it although it lies below the minimum year;
    // the warning panel reports the range.
    QTest::keyClicks(dateInput(), "15031500");
    QTest::keyClick(dateInput(), Qt::Key_Return);
    QCOMPARE(calendar()->date(), QDate(1500, 3, 15));
    QCOMPARE(caption(), QStringLiteral("March 1500"));
    QVERIFY(warning()->isVisible());
    QCOMPARE(warning()->caption(), QStringLiteral(" Minimum date is 1 January 1600 "));
    // A typed date outside the range locks navigation just as stepping out of it does, and the
    // caption keeps its form without the comma.
    click("NextYear");
    QCOMPARE(calendar()->date(), QDate(1500, 3, 15));
    QCOMPARE(caption(), QStringLiteral("March 1500"));
}

void TestCalendarPage::clickOnDayRecomputes()
{
    open("en_GB");
    calendar()->setDate(QDate(2026, 9, 3));
    const QString captionBefore = caption();
    chooseDecimals(3);
    output()->setText(QStringLiteral("stale"));
    QSignalSpy changed(calendar(), &TCalendar::changed);
    clickDay(24);
    QCOMPARE(calendar()->date(), QDate(2026, 9, 24));
    QCOMPARE(changed.count(), 1);
    // The new day is in the same month, so the caption must not change.
    QCOMPARE(caption(), captionBefore);
    // Three decimals were chosen after the last calculation, so "0.000" can only come from a new
    // one.
    QCOMPARE(output()->text(), QStringLiteral("0.000"));
    QVERIFY(input()->hasFocus());
    // The empty cell before 1 September 2026 (a Tuesday) picks nothing.
    const QPoint blank = calendar()->cellRect(1).center() - QPoint(calendar()->cellRect(1).width(), 0);
    // With Monday as the first day, the Tuesday cell has a single blank to its left, exactly one
    // cell width away.
    QTest::mouseClick(calendar(), Qt::LeftButton, {}, blank);
    QCOMPARE(calendar()->date(), QDate(2026, 9, 24));
    QCOMPARE(changed.count(), 1);
}

void TestCalendarPage::boxStaysAcrossPageChanges()
{
    open("en_GB");
    click("RightGoto1");
    QTest::keyClick(window.get(), Qt::Key_L, Qt::AltModifier);
    QTest::keyClick(window.get(), Qt::Key_M, Qt::AltModifier);
    // isVisible() also needs every parent to be visible, so this holds only once the box's page is
    // in front again.
    QVERIFY(dateInput()->isVisible());
    // Jumping to today changes the date but does not close the box; only a confirmed entry was
    // seen to do that above.
    click("TodaysDate");
    QVERIFY(dateInput()->isVisible());
}

CALVANE_TEST_MAIN(TestCalendarPage, TApplication)

#include "tst_calendarpage.moc"
