// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "calendar/calendarpage.h"
#include "controls/announcer.h"
#include "controls/tpagecontrol.h"
#include "controls/tradiogroup.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

// What the window gives a screen reader: the pages as a page tab list on
// the accessibility bus, and each new result and chosen page said through
// a notification in a status area. (What Orca really speaks of it is
// checked end to end, with Orca itself.)
class TestScreenReader : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesAreAPageTabList();
    void announcementIsANotificationInAStatusArea();
    void anEarlierNotificationNeverHoldsALaterMessage();
    void eachNewResultIsSaid_data();
    void eachNewResultIsSaid();

private:
    QLineEdit *input() const { return window->findChild<QLineEdit *>("MemoInput"); }
    TPageControl *pages() const { return window->findChild<TPageControl *>("PageControl"); }
    controls::Announcer *announcer() const { return window->findChild<controls::Announcer *>(); }

    QStringList said;
};

void TestScreenReader::init()
{
    resetEnvironment();
    QVERIFY(createWindow());
    said.clear();
    connect(announcer(), &controls::Announcer::said, this, [this](const QString &message) { said << message; });
}

void TestScreenReader::cleanup()
{
    tearDown();
}

void TestScreenReader::pagesAreAPageTabList()
{
    QTest::keyClicks(input(), "10");
    QTRY_COMPARE(said, QStringList{"254"});
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(pages());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::PageTabList);
    QCOMPARE(list->childCount(), 8);
    const QStringList names{"Length",
                            "Weight",
                            "Area",
                            "Volume",
                            "Velocity",
                            "Temperatures & Dates",
                            "Pressures, Energy, Power & Fuel Consumption",
                            "About the Author"};
    for (int i = 0; i < 8; ++i) {
        QAccessibleInterface *tab = list->child(i);
        QVERIFY(tab);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), names[i]);
        QCOMPARE(tab->state().selected, i == 0);
        QCOMPARE(tab->parent(), list);
        QCOMPARE(list->indexOfChild(tab), i);
        QVERIFY(tab->actionInterface());
        QCOMPARE(tab->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // The tab holds its page, named the same.
        QCOMPARE(tab->childCount(), 1);
        QAccessibleInterface *page = tab->child(0);
        QCOMPARE(page->object(), pages()->page(i));
        QCOMPARE(page->text(QAccessible::Name), names[i]);
        QCOMPARE(page->parent(), tab);
        QCOMPARE(tab->indexOfChild(page), 0);
    }
    // The pages' controls lie inside their tabs.
    QAccessibleInterface *item = QAccessible::queryAccessibleInterface(
        window->findChild<TRadioGroup *>("LengthI2M")->buttons()[2]);
    QAccessibleInterface *up = item;
    while (up && up->role() != QAccessible::PageTab)
        up = up->parent();
    QCOMPARE(up, list->child(0));

    // Pressing a tab chooses its page, as a click does.
    list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(pages()->currentIndex(), 2);
    QVERIFY(list->child(2)->state().selected);
    QVERIFY(!list->child(0)->state().selected);
    QVERIFY(input()->hasFocus());
    QTRY_COMPARE(said.value(said.size() - 1), QStringLiteral("Area"));
}

void TestScreenReader::announcementIsANotificationInAStatusArea()
{
    QTest::keyClick(input(), '7');
    QTRY_COMPARE(said, QStringList{"178"});
    QAccessibleInterface *area = QAccessible::queryAccessibleInterface(announcer());
    QCOMPARE(area->role(), QAccessible::StatusBar);
    QCOMPARE(area->childCount(), 1);
    QAccessibleInterface *notification = area->child(0);
    QCOMPARE(notification->role(), QAccessible::Notification);
    QCOMPARE(notification->text(QAccessible::Name), QStringLiteral("178"));
    QVERIFY(!notification->state().invisible);
    // It takes no room, no focus and no clicks.
    for (auto *part : {static_cast<QWidget *>(announcer()), static_cast<QWidget *>(notification->object())}) {
        QCOMPARE(part->size(), QSize(0, 0));
        QCOMPARE(part->focusPolicy(), Qt::NoFocus);
        QVERIFY(part->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

// A screen reader may read a notification's appearance only after the next
// message is up; what it then finds must not be that next message.
void TestScreenReader::anEarlierNotificationNeverHoldsALaterMessage()
{
    QTest::keyClick(input(), '7');
    QTRY_COMPARE(said, QStringList{"178"});
    QAccessibleInterface *area = QAccessible::queryAccessibleInterface(announcer());
    const QPointer<QObject> first = area->child(0)->object();
    QTest::keyClick(input(), '8');
    QTRY_COMPARE(said, (QStringList{"178", "1981"}));
    QVERIFY2(first.isNull(), "the first notification is still there, saying what came after it");
    QCOMPARE(area->childCount(), 1);
    QCOMPARE(area->child(0)->text(QAccessible::Name), QStringLiteral("1981"));
    QVERIFY(!area->child(0)->state().invisible);
}

void TestScreenReader::eachNewResultIsSaid_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("a digit typed") << "type 1" << QStringList{"1385"};
    QTest::addRow("a digit deleted") << "backspace" << QStringList{"1372"};
    QTest::addRow("an item clicked") << "click Feet to Meters" << QStringList{"17"};
    QTest::addRow("a keyboard selection, leaving the group") << "select by keyboard" << QStringList{"138"};
    // The input box keeps the focus: nothing is recomputed, the page is said.
    QTest::addRow("Ctrl+Tab") << "Ctrl+Tab" << QStringList{"Weight"};
    QTest::addRow("Alt+letter") << "Alt+A" << QStringList{"Area"};
    QTest::addRow("a click on a tab") << "click tab 3" << QStringList{"Volume"};
    // From an item of the page left, the input box's enter event recomputes.
    QTest::addRow("Ctrl+Tab from an item") << "Ctrl+Tab from an item" << QStringList{"Weight, 1384"};
    QTest::addRow("decimal places chosen") << "2 decimals" << QStringList{"1384.30"};
    QTest::addRow("a calendar click") << "calendar" << QStringList{"1384"};
}

// Each cause that recomputes has its result said, once, after it; a page
// change says the page's name, first.
void TestScreenReader::eachNewResultIsSaid()
{
    QFETCH(QString, cause);
    QFETCH(QStringList, expected);
    QTest::keyClicks(input(), "54.5");
    // Keys sent in one go are said as one: the last result.
    QTRY_COMPARE(said, QStringList{"1384"});
    said.clear();

    if (cause == "type 1") {
        QTest::keyClick(input(), '1');
    } else if (cause == "backspace") {
        QTest::keyClick(input(), Qt::Key_Backspace);
    } else if (cause == "click Feet to Meters") {
        TGroupButton *feet = window->findChild<TRadioGroup *>("LengthI2M")->buttons()[2];
        QTest::mouseClick(feet, Qt::LeftButton, {}, QPoint(5, feet->height() / 2));
    } else if (cause == "select by keyboard") {
        QTest::keyClick(input(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCoreApplication::processEvents();
        QVERIFY(said.isEmpty()); // nothing recomputed yet
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } else if (cause == "Ctrl+Tab") {
        QTest::keyClick(input(), Qt::Key_Tab, Qt::ControlModifier);
    } else if (cause == "Ctrl+Tab from an item") {
        QTest::keyClick(input(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    } else if (cause == "Alt+A") {
        QTest::keyClick(input(), Qt::Key_A, Qt::AltModifier);
    } else if (cause == "click tab 3") {
        QTest::mouseClick(pages(), Qt::LeftButton, {}, pages()->tabRect(3).center());
    } else if (cause == "2 decimals") {
        chooseDecimals(2);
    } else if (cause == "calendar") {
        emit window->findChild<CalendarPage *>()->dayPressed();
    }
    QTRY_COMPARE(said, expected);
    // And nothing more comes of it.
    QCoreApplication::processEvents();
    QCOMPARE(said, expected);
}

CALVANE_TEST_MAIN(TestScreenReader, TApplication)

#include "tst_screenreader.moc"
