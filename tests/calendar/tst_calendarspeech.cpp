// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "controls/announcer.h"
#include "controls/tcalendar.h"
#include "controls/tpagecontrol.h"
#include "controls/tpanel.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QToolButton>

namespace {

// An accessibility event as a screen reader would get it: its kind, and
// the role and name of what it is about at that moment.
struct SeenEvent {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QObject *object;
};

QList<SeenEvent> seenEvents;

void recordEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *about = event->accessibleInterface();
    seenEvents.append({event->type(), about ? about->role() : QAccessible::NoRole,
                       about ? about->text(QAccessible::Name) : QString(), event->object()});
}

} // namespace

// What the calendar tells a screen reader: the month and year shown after
// each step, the warning strip as it appears, the date box's name, and the
// grid as a table of named days.
class TestCalendarSpeech : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void navigationIsSaid_data();
    void navigationIsSaid();
    void typedDateIsSaid_data();
    void typedDateIsSaid();
    void warningIsSaidWhenItAppears();
    void dateBoxIsNamedWhenItOpens();
    void gridIsATableOfDays_data();
    void gridIsATableOfDays();
    void cellsFollowTheShownMonth();
    void screenReadersHearOfChanges();

private:
    TCalendar *calendar() const { return window->findChild<TCalendar *>("Calendar1"); }
    TPanel *warning() const { return window->findChild<TPanel *>("WarningPanel"); }
    QLineEdit *dateInput() const { return window->findChild<QLineEdit *>("DateInput"); }
    QLineEdit *input() const { return window->findChild<QLineEdit *>("MemoInput"); }
    controls::Announcer *announcer() const { return window->findChild<controls::Announcer *>(); }
    QAccessibleTableInterface *table() const
    {
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(calendar());
        return grid ? grid->tableInterface() : nullptr;
    }
    // Waits until what was said settles, then forgets it.
    void settle();

    QStringList said;
};

void TestCalendarSpeech::init()
{
    resetEnvironment();
    said.clear();
    QLocale::setDefault(QLocale(QLatin1String("en_GB")));
    QVERIFY(createWindow());
    connect(announcer(), &controls::Announcer::said, this, [this](const QString &message) { said << message; });
    QTest::keyClicks(input(), "10");
    auto *pages = window->findChild<TPageControl *>("PageControl");
    QTest::keyClick(window.get(), Qt::Key_M, Qt::AltModifier);
    QCOMPARE(pages->currentIndex(), 5);
    QTRY_COMPARE(said, QStringList{"Temperatures & Dates, 254"});
    settle();
}

void TestCalendarSpeech::cleanup()
{
    QAccessible::installUpdateHandler(nullptr);
    seenEvents.clear();
    tearDown();
    QLocale::setDefault(QLocale::c());
}

void TestCalendarSpeech::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    said.clear();
}

void TestCalendarSpeech::navigationIsSaid_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("expected");

    const QString minimum = QStringLiteral("Minimum date is 1 January 1600");
    const QString maximum = QStringLiteral("Maximum date is 31 December 3000");
    QTest::addRow("Alt+N") << QDate(2026, 12, 31) << int(Qt::Key_N) << QStringList{"January, 2027"};
    QTest::addRow("Alt+U") << QDate(2026, 3, 31) << int(Qt::Key_U) << QStringList{"February, 2026"};
    QTest::addRow("Alt+Y") << QDate(2026, 5, 20) << int(Qt::Key_Y) << QStringList{"May, 2027"};
    QTest::addRow("Alt+R") << QDate(2026, 1, 20) << int(Qt::Key_R) << QStringList{"January, 2025"};
    QTest::addRow("Alt+D") << QDate(2030, 9, 1) << int(Qt::Key_D) << QStringList{"May, 2026"};
    QTest::addRow("Alt+U out of the range")
        << QDate(1600, 1, 10) << int(Qt::Key_U) << QStringList{"December, 1599, " + minimum};
    QTest::addRow("Alt+N out of the range")
        << QDate(3000, 12, 1) << int(Qt::Key_N) << QStringList{"January, 3001, " + maximum};
    QTest::addRow("Alt+R out of the range")
        << QDate(1600, 4, 1) << int(Qt::Key_R) << QStringList{"April, 1599, " + minimum};
    QTest::addRow("Alt+Y out of the range")
        << QDate(3000, 4, 1) << int(Qt::Key_Y) << QStringList{"April, 3001, " + maximum};
    QTest::addRow("Alt+D back into the range") << QDate(1599, 2, 1) << int(Qt::Key_D) << QStringList{"May, 2026"};
}

// Each navigation key says the month and year it leaves shown, once, and
// the warning that comes with them; the focus stays in the input box, so
// no result is said.
void TestCalendarSpeech::navigationIsSaid()
{
    QFETCH(QDate, start);
    QFETCH(int, key);
    QFETCH(QStringList, expected);
    calendar()->setDate(start);
    settle();
    QTest::keyClick(window.get(), Qt::Key(key), Qt::AltModifier);
    QTRY_COMPARE(said, expected);
    QCoreApplication::processEvents();
    QCOMPARE(said, expected);
    QVERIFY(input()->hasFocus());

    // While the year is out of the range the keys move nothing, and say
    // what stays shown, and why.
    if (!warning()->isHidden()) {
        settle();
        for (Qt::Key step : {Qt::Key_N, Qt::Key_U, Qt::Key_Y, Qt::Key_R}) {
            QTest::keyClick(window.get(), step, Qt::AltModifier);
            QTRY_COMPARE(said, expected);
            said.clear();
        }
    }
}

void TestCalendarSpeech::typedDateIsSaid_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("expected");
    // The input box takes the focus back and recomputes: its result comes last.
    QTest::addRow("unchanged") << QString() << QStringList{"May 2026, 254"};
    QTest::addRow("another month") << "04072030" << QStringList{"July 2030, 254"};
    QTest::addRow("below the range") << "15031500" << QStringList{"March 1500, Minimum date is 1 January 1600, 254"};
    QTest::addRow("above the range") << "01013001"
                                     << QStringList{"January 3001, Maximum date is 31 December 3000, 254"};
    // Refused: the message box speaks for itself; the calendar says nothing.
    QTest::addRow("impossible") << "31022026" << QStringList{"254"};
}

void TestCalendarSpeech::typedDateIsSaid()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, expected);
    QTest::keyClick(window.get(), Qt::Key_G, Qt::AltModifier);
    QVERIFY(dateInput()->hasFocus());
    QTest::keyClicks(dateInput(), keys);
    settle();
    QTest::keyClick(dateInput(), Qt::Key_Return);
    QTRY_COMPARE(said, expected);
    QCoreApplication::processEvents();
    QCOMPARE(said, expected);
}

// The strip is said as it appears, not again while it stays.
void TestCalendarSpeech::warningIsSaidWhenItAppears()
{
    calendar()->setDate(QDate(1600, 1, 10));
    QTest::keyClick(window.get(), Qt::Key_U, Qt::AltModifier);
    QVERIFY(warning()->isVisible());
    settle();

    QTest::mouseClick(calendar(), Qt::LeftButton, {}, calendar()->cellRect(11).center());
    QCOMPARE(calendar()->date(), QDate(1599, 12, 11));
    QTRY_COMPARE(said, QStringList{"254"});

    // The window's activation hides it; the next change shows it again.
    window->findChild<CalendarPage *>()->hideEntryAndWarning();
    settle();
    QTest::mouseClick(calendar(), Qt::LeftButton, {}, calendar()->cellRect(12).center());
    QVERIFY(warning()->isVisible());
    QTRY_COMPARE(said, QStringList{"Minimum date is 1 January 1600, 254"});
    QCoreApplication::processEvents();
    QCOMPARE(said, QStringList{"Minimum date is 1 January 1600, 254"});
}

void TestCalendarSpeech::dateBoxIsNamedWhenItOpens()
{
    QTest::keyClick(window.get(), Qt::Key_G, Qt::AltModifier);
    QVERIFY(dateInput()->hasFocus());
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(dateInput());
    QCOMPARE(box->role(), QAccessible::EditableText);
    QCOMPARE(box->text(QAccessible::Name), QStringLiteral("Goto Date"));
    QCOMPARE(box->text(QAccessible::Description), QStringLiteral("Type in date & press Enter"));
    QVERIFY(box->state().focused);
    QVERIFY(!box->state().invisible);
    QCOMPARE(dateInput()->toolTip(), QStringLiteral("Type in date & press Enter"));
}

void TestCalendarSpeech::gridIsATableOfDays_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<int>("blanksBefore");
    // 1 May 2026 is a Friday, 1 February 2027 a Monday, 1 August 2026 a Saturday.
    QTest::addRow("May 2026, five weeks") << QDate(2026, 5, 20) << 5 << 4;
    QTest::addRow("February 2027, four weeks") << QDate(2027, 2, 28) << 4 << 0;
    QTest::addRow("August 2026, six weeks") << QDate(2026, 8, 1) << 6 << 5;
    QTest::addRow("December 1599") << QDate(1599, 12, 31) << 5 << 2;
}

void TestCalendarSpeech::gridIsATableOfDays()
{
    QFETCH(QDate, date);
    QFETCH(int, weeks);
    QFETCH(int, blanksBefore);
    calendar()->setDate(date);
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(calendar());
    QCOMPARE(grid->role(), QAccessible::Table);
    QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("Calendar"));
    QAccessibleTableInterface *days = table();
    QVERIFY(days);
    QCOMPARE(days->rowCount(), weeks);
    QCOMPARE(days->columnCount(), 7);
    // The children are the cells alone, row by row: screen readers' table
    // calls turn an index into a row and column by that rule.
    QCOMPARE(grid->childCount(), 7 * weeks);

    const QStringList weekdays{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (int column = 0; column < 7; ++column) {
        QCOMPARE(days->columnDescription(column), weekdays[column]);
        const QList<QAccessibleInterface *> headers
            = days->cellAt(0, column)->tableCellInterface()->columnHeaderCells();
        QCOMPARE(headers.size(), 1);
        QAccessibleInterface *header = headers.first();
        QCOMPARE(header->role(), QAccessible::ColumnHeader);
        QCOMPARE(header->text(QAccessible::Name), weekdays[column]);
        QCOMPARE(header->parent(), grid);
        const QRect drawn = calendar()->headerRect(column);
        QCOMPARE(header->rect(), QRect(calendar()->mapToGlobal(drawn.topLeft()), drawn.size()));
    }

    int selected = 0;
    for (int row = 0; row < weeks; ++row) {
        for (int column = 0; column < 7; ++column) {
            const QString where = QStringLiteral("row %1, column %2").arg(row).arg(column);
            QAccessibleInterface *cell = days->cellAt(row, column);
            QVERIFY2(cell, qPrintable(where));
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(cell->parent(), grid);
            QCOMPARE(grid->indexOfChild(cell), 7 * row + column);
            QCOMPARE(grid->child(7 * row + column), cell);
            QAccessibleTableCellInterface *place = cell->tableCellInterface();
            QVERIFY(place);
            QCOMPARE(place->rowIndex(), row);
            QCOMPARE(place->columnIndex(), column);
            QCOMPARE(place->table(), grid);
            QCOMPARE(place->columnHeaderCells(), days->cellAt(0, column)->tableCellInterface()->columnHeaderCells());

            const int day = row * 7 + column - blanksBefore + 1;
            if (day < 1 || day > date.daysInMonth()) {
                QVERIFY2(cell->text(QAccessible::Name).isEmpty(), qPrintable(where));
                QVERIFY(!cell->state().selectable);
                QVERIFY(!place->isSelected());
                continue;
            }
            const QDate shown(date.year(), date.month(), day);
            QCOMPARE(cell->text(QAccessible::Name), QLocale().toString(shown, QLocale::LongFormat));
            QCOMPARE(shown.dayOfWeek(), column + 1);
            QVERIFY(cell->state().selectable);
            QCOMPARE(cell->state().selected, shown == date);
            QCOMPARE(place->isSelected(), shown == date);
            selected += place->isSelected();
            const QRect drawn = calendar()->cellRect(day);
            QCOMPARE(cell->rect(), QRect(calendar()->mapToGlobal(drawn.topLeft()), drawn.size()));
            QCOMPARE(grid->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
        }
    }
    QCOMPARE(selected, 1);
    QCOMPARE(days->cellAt(weeks, 0), nullptr);
    QCOMPARE(days->cellAt(0, 7), nullptr);
    QCOMPARE(days->selectedCellCount(), 1);
    QCOMPARE(days->selectedCells().value(0)->text(QAccessible::Name), QLocale().toString(date, QLocale::LongFormat));
}

void TestCalendarSpeech::cellsFollowTheShownMonth()
{
    calendar()->setDate(QDate(2026, 12, 31));
    QAccessibleInterface *last = table()->cellAt(4, 3);
    QCOMPARE(last->text(QAccessible::Name), QStringLiteral("Thursday, 31 December 2026"));
    QVERIFY(last->state().selected);
    const QAccessible::Id lastId = QAccessible::uniqueId(last);

    QTest::keyClick(window.get(), Qt::Key_N, Qt::AltModifier);
    QCOMPARE(calendar()->date(), QDate(2027, 1, 31));
    // 1 January 2027 is a Friday; the 31st a Sunday in the fifth week.
    QCOMPARE(table()->rowCount(), 5);
    QCOMPARE(table()->cellAt(0, 3)->text(QAccessible::Name), QString());
    QCOMPARE(table()->cellAt(0, 4)->text(QAccessible::Name), QStringLiteral("Friday, 1 January 2027"));
    QAccessibleInterface *now = table()->cellAt(4, 6);
    QCOMPARE(now->text(QAccessible::Name), QStringLiteral("Sunday, 31 January 2027"));
    QVERIFY(now->state().selected);
    // The old month's cells are gone, not left standing for the new one.
    QCOMPARE(QAccessible::accessibleInterface(lastId), nullptr);

    // A click on a day moves the selection within the same cells.
    QTest::mouseClick(calendar(), Qt::LeftButton, {}, calendar()->cellRect(6).center());
    QVERIFY(table()->cellAt(1, 2)->state().selected);
    QCOMPARE(table()->cellAt(1, 2), now->parent()->child(7 * 1 + 2));
    QVERIFY(!now->state().selected);
}

// A screen reader keeps what it has read unless it is told: a new month
// resets the table and selects its day; a new day moves the selection.
void TestCalendarSpeech::screenReadersHearOfChanges()
{
    calendar()->setDate(QDate(2026, 5, 20));
    // Events reach screen readers only once one listens: on X11 with the
    // accessibility bus up (which tst_calendarspeech_x11 brings, and says
    // so), not on the offscreen platform.
    const bool busExpected = qEnvironmentVariableIsSet("CALVANE_ACCESSIBILITY_BUS");
    if (!busExpected && QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("no accessibility bus here; tst_calendarspeech_x11 runs this with one");
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); })) {
        if (busExpected)
            QFAIL("the accessibility bus is up, but Qt sends no accessibility events");
        QSKIP("no accessibility bus here; tst_calendarspeech_x11 runs this with one");
    }
    QAccessible::installUpdateHandler(recordEvent);
    const auto kinds = [] {
        QList<std::pair<QAccessible::Event, QString>> seen;
        for (const SeenEvent &event : std::as_const(seenEvents)) {
            if (event.type == QAccessible::TableModelChanged || event.type == QAccessible::StateChanged
                || event.type == QAccessible::Selection)
                seen.append({event.type, event.name});
        }
        seenEvents.clear();
        return seen;
    };

    QTest::keyClick(window.get(), Qt::Key_N, Qt::AltModifier);
    QCOMPARE(kinds(), (QList<std::pair<QAccessible::Event, QString>>{
                          {QAccessible::TableModelChanged, QStringLiteral("Calendar")},
                          {QAccessible::StateChanged, QStringLiteral("Saturday, 20 June 2026")},
                          {QAccessible::Selection, QStringLiteral("Saturday, 20 June 2026")},
                      }));

    QTest::mouseClick(calendar(), Qt::LeftButton, {}, calendar()->cellRect(3).center());
    QCOMPARE(kinds(), (QList<std::pair<QAccessible::Event, QString>>{
                          {QAccessible::StateChanged, QStringLiteral("Saturday, 20 June 2026")},
                          {QAccessible::StateChanged, QStringLiteral("Wednesday, 3 June 2026")},
                          {QAccessible::Selection, QStringLiteral("Wednesday, 3 June 2026")},
                      }));

    // The same date again changes nothing a screen reader holds.
    calendar()->setDate(QDate(2026, 6, 3));
    QCOMPARE(kinds(), (QList<std::pair<QAccessible::Event, QString>>{}));

    // The date box, shown and focused, is named as the focus reaches it.
    QTest::keyClick(window.get(), Qt::Key_G, Qt::AltModifier);
    QVERIFY(dateInput()->hasFocus());
    const auto focus = std::find_if(seenEvents.cbegin(), seenEvents.cend(),
                                    [](const SeenEvent &seen) { return seen.type == QAccessible::Focus; });
    QVERIFY2(focus != seenEvents.cend(), "no focus event");
    QCOMPARE(focus->object, dateInput());
    QCOMPARE(focus->name, QStringLiteral("Goto Date"));
}

CALVANE_TEST_MAIN(TestCalendarSpeech, TApplication)

#include "tst_calendarspeech.moc"
