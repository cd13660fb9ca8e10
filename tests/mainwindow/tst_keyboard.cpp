// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "controls/announcer.h"
#include "controls/tpagecontrol.h"
#include "controls/tradiogroup.h"
#include "conversion/catalogue.h"
#include "conversion/convert.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

// Every conversion chosen with the keyboard alone: Tab from the input box
// comes to the page's items, the arrows walk all of them from group to
// group, and leaving them by Tab computes and says the new result once.
class TestKeyboard : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each row of a data-driven test, not once per function, so the rows
    // share no window, selection or result.
    void init();
    void cleanup();

    // A slot ending in _data fills the table once; the slot of the same name without the ending
    // then runs once for each row.
    void everyConversionIsChosenByKeyboard_data();
    void everyConversionIsChosenByKeyboard();
    void upAndDownWalkEveryItemOfThePage_data();
    void upAndDownWalkEveryItemOfThePage();
    void arrowsAtAGroupsEdge_data();
    void arrowsAtAGroupsEdge();
    void tabStopOfAPage_data();
    void tabStopOfAPage();
    void kilogramsToPoundsFromTheInputBox();
    void settingsItemsAreCheckItems_data();
    void settingsItemsAreCheckItems();

private:
    // The lookups go by object name each time they are called. Each row has a window of its own,
    // so a pointer found in one row must not be kept for the next.
    QLineEdit *input() const { return window->findChild<QLineEdit *>("MemoInput"); }
    QLineEdit *output() const { return window->findChild<QLineEdit *>("MemoOutput"); }
    TPageControl *pages() const { return window->findChild<TPageControl *>("PageControl"); }
    controls::Announcer *announcer() const { return window->findChild<controls::Announcer *>(); }
    TRadioGroup *group(const QString &name) const { return window->findChild<TRadioGroup *>(name); }
    // QList::value() gives null for an index past the end, which is why the tests check the button
    // before they use it.
    TGroupButton *item(const QString &groupName, int index) const { return group(groupName)->buttons().value(index); }
    QWidget *focused() const { return QApplication::focusWidget(); }
    // The index of the page that holds the widget at any depth, or -1 when it is on none of them.
    int pageOf(const QWidget *widget) const
    {
        for (int i = 0; i < pages()->count(); ++i) {
            if (pages()->page(i)->isAncestorOf(widget))
                return i;
        }
        return -1;
    }
    // Brings up a page by Ctrl+Tab from the input box; what that says is dropped.
    void goToPage(int page);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // Looks through the groups of all pages, shown or not, so comparing with a list of one item
    // also proves that nothing stayed selected elsewhere.
    QList<TGroupButton *> selectedItems() const;
    // The result "10" gives through `groupName`'s item `index`, with four decimals.
    QString resultOf(const QString &groupName, int index) const;

    // What the announcer said since the last clear, in order. The tests clear it just before the
    // part whose messages they count.
    QStringList said;
};

// The order matters: the input is typed and the queued events are delivered before the announcer
// is connected, so nothing said during the setup gets into the list.
void TestKeyboard::init()
{
    resetEnvironment();
    QVERIFY(createWindow());
    // The four decimals here and the "10" typed below must agree with the values resultOf()
    // converts with.
    chooseDecimals(4);
    QTest::keyClicks(input(), "10");
    QCoreApplication::processEvents();
    // The test object outlives a single row, so messages of the row before would still be in the
    // list.
    said.clear();
    connect(announcer(), &controls::Announcer::said, this, [this](const QString &message) { said << message; });
}

void TestKeyboard::cleanup()
{
    tearDown();
}

// Counts from the first page: it sends one Ctrl+Tab for each step, three for page 3 and none for
// page 0. A caller must therefore have page 0 up, with the input box able to take the keys.
void TestKeyboard::goToPage(int page)
{
    for (int i = 0; i < page; ++i)
        QTest::keyClick(input(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pages()->currentIndex(), page);
    // Changing the page must leave the focus in the input box, since the tests' next Tab starts
    // from there.
    QVERIFY(input()->hasFocus());
    QCoreApplication::processEvents();
    said.clear();
}

void TestKeyboard::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The focus is looked up anew for each key, so a run of calls follows the focus wherever the
    // key before it went.
    QTest::keyClick(focused(), key, modifiers);
}

QList<TGroupButton *> TestKeyboard::selectedItems() const
{
    QList<TGroupButton *> selected;
    for (TRadioGroup *radioGroup : window->findChildren<TRadioGroup *>()) {
        for (TGroupButton *button : radioGroup->buttons()) {
            if (button->isChecked())
                selected << button;
        }
    }
    return selected;
}

// Finds the group's place in the catalogue by its name and converts with the factor of that
// group's item. The figure comes from the conversion library itself, so a comparison with it shows
// that the right item's factor was used; a figure written out by hand is in
// kilogramsToPoundsFromTheInputBox(). An unknown group gives an empty string.
QString TestKeyboard::resultOf(const QString &groupName, int index) const
{
    const auto catalogue = conversion::conversionCatalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        // The name is compared by pointer and length, so nothing here relies on a closing null.
        if (QLatin1String(catalogue[i].name.data(), qsizetype(catalogue[i].name.size())) == groupName)
            return QString::fromStdString(conversion::convertText("10", *conversion::factorOf(i, index), 4));
    }
    return {};
}

// The rows come from the catalogue, so a conversion added there is tested without a change here.
// It needs a radio group whose object name is the catalogue's name, with its buttons in the order
// of the catalogue's items.
void TestKeyboard::everyConversionIsChosenByKeyboard_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<int>("index");
    for (const conversion::ConversionGroup &design : conversion::conversionCatalogue()) {
        const QString name = QString::fromLatin1(design.name.data(), qsizetype(design.name.size()));
        for (int i = 0; i < int(design.items.size()); ++i) {
            // The copy into a QByteArray ends in a null, which the %s of addRow() needs.
            const QByteArray caption(design.items[std::size_t(i)].caption.data(),
                                     qsizetype(design.items[std::size_t(i)].caption.size()));
            QTest::addRow("%s: %s", name.toLatin1().constData(), caption.constData())
                << int(design.placement.page) << name << i;
        }
    }
}

// From the input box: the page by Ctrl+Tab, Tab to its items, Down until
// the conversion has the focus (Space where the walk starts on it
// unselected), Tab back to the input box.
void TestKeyboard::everyConversionIsChosenByKeyboard()
{
    QFETCH(int, page);
    QFETCH(QString, groupName);
    QFETCH(int, index);
    TGroupButton *target = item(groupName, index);
    QVERIFY(target);
    goToPage(page);

    // Tab comes to the selected item if this page has it, otherwise to the page's first item,
    // which stays unselected. The walk below starts from there.
    press(Qt::Key_Tab);
    QVERIFY(qobject_cast<TGroupButton *>(focused()));
    QVERIFY(pages()->page(page)->isAncestorOf(focused()));
    for (int steps = 0; focused() != target; ++steps) {
        // Keeps a walk that goes round without meeting the target from running for ever. It allows
        // 40 presses of Down, so a page of more than 41 items would need a higher limit.
        QVERIFY2(steps < 40, "Down never came to the conversion");
        // Remembered so that a Down that leaves the focus where it was fails at once, and not only
        // when the limit is reached.
        QWidget *before = focused();
        press(Qt::Key_Down);
        QVERIFY2(focused() != before, "Down went nowhere");
        // Each arrow selects the item it comes to, and only that one.
        QCOMPARE(selectedItems(), QList<TGroupButton *>{qobject_cast<TGroupButton *>(focused())});
    }
    // For WeightI2M's item 0 the loop above runs no step: Tab alone came to it, and Tab selects
    // nothing. An item reached by an arrow is already selected.
    if (!target->isChecked())
        press(Qt::Key_Space);
    QCOMPARE(selectedItems(), QList<TGroupButton *>{target});
    QCOMPARE(focused(), target);
    // Nothing is computed while the focus is among the items.
    QCoreApplication::processEvents();
    // The events were delivered first, so a message still waiting in the queue would show up here.
    QCOMPARE(said, QStringList());

    press(Qt::Key_Tab);
    // After a choice Tab has to come straight to the input box, also on the Velocity page, where
    // passing the items without choosing goes on to Memo3, as tabStopOfAPage() checks.
    QVERIFY(input()->hasFocus());
    const QString expected = resultOf(groupName, index);
    QCOMPARE(output()->text(), expected);
    // The output box is compared with the text as converted, the spoken message with the same text
    // without the spaces around it.
    QTRY_COMPARE(said, QStringList{expected.trimmed()});
    QCoreApplication::processEvents();
    // The wait above ends as soon as the list matches. Only this second look, after the queue is
    // emptied, would catch the result being said twice.
    QCOMPARE(said, QStringList{expected.trimmed()});
}

// The order of the groups is written out by hand, since it is the very thing under test; a group
// added to a page has to be put in its place here.
void TestKeyboard::upAndDownWalkEveryItemOfThePage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("groups"); // in the order Down walks them
    QTest::addRow("Length") << 0 << QStringList{"LengthI2M", "LengthM2I"};
    QTest::addRow("Weight") << 1 << QStringList{"WeightI2M", "WeightM2I", "WeightOther"};
    QTest::addRow("Area") << 2 << QStringList{"AreaI2M", "AreaM2I", "AreaOther"};
    QTest::addRow("Volume") << 3 << QStringList{"VolumeI2M", "VolumeM2I", "VolumeOtherL", "VolumeOtherR"};
    QTest::addRow("Velocity") << 4 << QStringList{"VelocityFrom", "VelocityTo", "VelocityOtherL", "VelocityOtherR"};
    QTest::addRow("Temperatures") << 5 << QStringList{"Temperature"};
    QTest::addRow("Pressures") << 6
                               << QStringList{"Pressure", "Energy", "Power", "FuelConsumptionL", "FuelConsumptionR"};
}

// Down from the page's first item comes to every item of the page once,
// group after group, each column top to bottom, and stops at the last;
// Up walks back the same way and stops at the first.
void TestKeyboard::upAndDownWalkEveryItemOfThePage()
{
    QFETCH(int, page);
    QFETCH(QStringList, groups);
    // The items are kept as QWidget pointers so that the list can be compared with the focus
    // widgets directly.
    QList<QWidget *> expected;
    for (const QString &name : groups) {
        for (TGroupButton *button : group(name)->buttons())
            expected << button;
    }
    goToPage(page);
    press(Qt::Key_Tab);
    QCOMPARE(focused(), expected.first());

    QList<QWidget *> walked{focused()};
    // One press fewer than there are items, as the first has the focus already: the Length page,
    // with two groups of nine, takes 17.
    for (int i = 1; i < expected.size(); ++i) {
        press(Qt::Key_Down);
        walked << focused();
    }
    // Comparing the whole list finds an item skipped, visited twice or out of order.
    QCOMPARE(walked, expected);
    press(Qt::Key_Down);
    QCOMPARE(focused(), expected.last());
    // The Down too many must neither wrap round nor take the selection away. The state is read as
    // a property because QWidget has no isChecked().
    QVERIFY(expected.last()->property("checked").toBool());

    QList<QWidget *> back{focused()};
    for (int i = 1; i < expected.size(); ++i) {
        press(Qt::Key_Up);
        // Walking from the last item, each one is put in front, so the list ends up in page order
        // and can be compared with the same expected list.
        back.prepend(focused());
    }
    QCOMPARE(back, expected);
    press(Qt::Key_Up);
    QCOMPARE(focused(), expected.first());
    // Up selects as it goes, just as Down does, so the first item is now the only one selected.
    QCOMPARE(selectedItems(), QList<TGroupButton *>{qobject_cast<TGroupButton *>(expected.first())});
}

void TestKeyboard::arrowsAtAGroupsEdge_data()
{
    QTest::addColumn<QString>("fromGroup");
    QTest::addColumn<int>("fromIndex");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("toGroup"); // empty: the focus and selection stay
    // Not used when toGroup is empty; the 0 in those rows only fills the column.
    QTest::addColumn<int>("toIndex");
    // clang-format off
    QTest::addRow("Down at a group's last item") << "LengthI2M" << 8 << int(Qt::Key_Down) << "LengthM2I" << 0;
    QTest::addRow("Up at a group's first item") << "LengthM2I" << 0 << int(Qt::Key_Up) << "LengthI2M" << 8;
    // Left and Right keep the row: item 3 leads to item 3 of the group beside.
    QTest::addRow("Right into the group beside") << "LengthI2M" << 3 << int(Qt::Key_Right) << "LengthM2I" << 3;
    QTest::addRow("Left into the group beside") << "LengthM2I" << 5 << int(Qt::Key_Left) << "LengthI2M" << 5;
    QTest::addRow("Left with no group that way") << "LengthI2M" << 4 << int(Qt::Key_Left) << "" << 0;
    QTest::addRow("Up at the page's first item") << "LengthI2M" << 0 << int(Qt::Key_Up) << "" << 0;
    QTest::addRow("Down at the page's last item") << "LengthM2I" << 8 << int(Qt::Key_Down) << "" << 0;
    QTest::addRow("Down into the group below") << "WeightM2I" << 6 << int(Qt::Key_Down) << "WeightOther" << 0;
    QTest::addRow("Up from the group below") << "WeightOther" << 0 << int(Qt::Key_Up) << "WeightM2I" << 6;
    QTest::addRow("Right across a group's columns") << "WeightOther" << 0 << int(Qt::Key_Right) << "WeightOther" << 1;
    QTest::addRow("Left across a group's columns") << "WeightOther" << 1 << int(Qt::Key_Left) << "WeightOther" << 0;
    // Right looks only sideways. It does not go on to a later item in the order Down walks.
    QTest::addRow("Right from the last column") << "WeightOther" << 1 << int(Qt::Key_Right) << "" << 0;
    QTest::addRow("Down inside a group") << "Pressure" << 0 << int(Qt::Key_Down) << "Pressure" << 1;
    QTest::addRow("Right along a row of groups") << "Energy" << 1 << int(Qt::Key_Right) << "Power" << 1;
    QTest::addRow("Left from a lower group") << "VolumeOtherR" << 2 << int(Qt::Key_Left) << "VolumeOtherL" << 2;
    // Down goes from the last item of one group to the first of the next in the walk, even when
    // that group is not straight below.
    QTest::addRow("Down into the next row") << "VelocityTo" << 2 << int(Qt::Key_Down) << "VelocityOtherL" << 0;
    QTest::addRow("Down at a page's only group") << "Temperature" << 1 << int(Qt::Key_Down) << "" << 0;
    // clang-format on
}

// An item chosen by mouse, then Tab to it and an arrow: the arrow goes on
// into the neighbouring group and selects there, without computing; Tab
// back to the input box computes and says it.
void TestKeyboard::arrowsAtAGroupsEdge()
{
    QFETCH(QString, fromGroup);
    QFETCH(int, fromIndex);
    QFETCH(int, key);
    QFETCH(QString, toGroup);
    QFETCH(int, toIndex);
    TGroupButton *from = item(fromGroup, fromIndex);
    // In the rows where the arrow goes nowhere the target is the start itself, so the checks below
    // hold for both cases.
    TGroupButton *to = toGroup.isEmpty() ? from : item(toGroup, toIndex);
    QVERIFY(from && to);
    // The page has to be up before the click, or the item would not be there to be hit.
    pages()->choose(pageOf(from));
    QTest::mouseClick(from, Qt::LeftButton, {}, QPoint(5, from->height() / 2));
    // Unlike the arrows, a choice by mouse leaves the focus in the input box, so the Tab below
    // starts from there.
    QVERIFY(input()->hasFocus());
    QCoreApplication::processEvents();
    // Drops what the change of page and the click said, so that only the messages of the keys are
    // counted.
    said.clear();

    press(Qt::Key_Tab);
    // The clicked item is the selected one, and so it is the page's tab stop even in the middle of
    // a group.
    QCOMPARE(focused(), from);
    press(Qt::Key(key));
    QCOMPARE(focused(), to);
    QCOMPARE(selectedItems(), QList<TGroupButton *>{to});
    QCoreApplication::processEvents();
    QCOMPARE(said, QStringList());

    press(Qt::Key_Tab);
    QVERIFY(input()->hasFocus());
    // The result belongs to the item that ends up selected: the one the arrow came to, or the
    // starting one if it went nowhere. In the second case the result must still be said on
    // leaving, though the choice is the same.
    const QString expected = resultOf(toGroup.isEmpty() ? fromGroup : toGroup, toGroup.isEmpty() ? fromIndex : toIndex);
    QCOMPARE(output()->text(), expected);
    QTRY_COMPARE(said, QStringList{expected.trimmed()});
}

void TestKeyboard::tabStopOfAPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("selectFirst"); // "group index" chosen by mouse first, or empty
    QTest::addColumn<QString>("tabStop"); // "group index", or an object name
    QTest::addColumn<QString>("secondTab"); // where the next Tab goes
    // No selection on the page: its first item, unselected.
    QTest::addRow("Weight without selection") << 1 << ""
                                              << "WeightI2M 0"
                                              << "MemoInput";
    QTest::addRow("Area without selection") << 2 << ""
                                            << "AreaI2M 0"
                                            << "MemoInput";
    QTest::addRow("Volume without selection") << 3 << ""
                                              << "VolumeI2M 0"
                                              << "MemoInput";
    // The one page here where the Tab after the items does not come back to the input box: Memo3
    // is next.
    QTest::addRow("Velocity without selection") << 4 << ""
                                                << "VelocityFrom 0"
                                                << "Memo3";
    QTest::addRow("Temperatures without selection") << 5 << ""
                                                    << "Temperature 0"
                                                    << "MemoInput";
    QTest::addRow("Pressures without selection") << 6 << ""
                                                 << "Pressure 0"
                                                 << "MemoInput";
    // The window starts with its selection on the Length page, so it is first moved to another
    // page to leave this one without any.
    QTest::addRow("Length without selection") << 0 << "Pressure 1"
                                              << "LengthI2M 0"
                                              << "MemoInput";
    // As before: the selected item, and Tab from it back to the input box.
    QTest::addRow("Length at start") << 0 << ""
                                     << "LengthI2M 0"
                                     << "MemoInput";
    QTest::addRow("Weight, selection in its second group") << 1 << "WeightM2I 3"
                                                           << "WeightM2I 3"
                                                           << "MemoInput";
    // Memo3 comes before the selected item in the tab order here, so the first Tab stops there and
    // the second reaches the item.
    QTest::addRow("Velocity, selection after the text") << 4 << "VelocityOtherL 0"
                                                        << "Memo3"
                                                        << "VelocityOtherL 0";
}

void TestKeyboard::tabStopOfAPage()
{
    QFETCH(int, page);
    QFETCH(QString, selectFirst);
    QFETCH(QString, tabStop);
    QFETCH(QString, secondTab);
    // Two words parted by a space mean a group and an item's index, so "WeightM2I 3" is item 3 of
    // WeightM2I; a single word such as "MemoInput" is looked up as an object name.
    const auto widgetOf = [this](const QString &where) -> QWidget * {
        const QStringList parts = where.split(QLatin1Char(' '));
        if (parts.size() == 2)
            return item(parts[0], parts[1].toInt());
        return window->findChild<QWidget *>(where);
    };
    if (!selectFirst.isEmpty()) {
        auto *button = static_cast<TGroupButton *>(widgetOf(selectFirst));
        pages()->choose(pageOf(button));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
        // goToPage() counts from page 0. Left on the Weight page by the click, its single Ctrl+Tab
        // would go one page too far.
        pages()->choose(0);
        input()->setFocus();
    }
    const QList<TGroupButton *> selection = selectedItems();
    // One item is selected in the whole window in every row, also where the page under test has
    // none.
    QCOMPARE(selection.size(), 1);
    // Taken before the keys are pressed, to show at the end that passing through the items left
    // the output as it was.
    const QString result = output()->text();
    goToPage(page);

    press(Qt::Key_Tab);
    QCOMPARE(focused(), widgetOf(tabStop));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), widgetOf(secondTab));
    // Passing by changes no selection and no result.
    QCOMPARE(selectedItems(), selection);
    QCOMPARE(output()->text(), result);
}

// The sequence a keyboard user types for "Kilograms to Pounds" with the
// input box holding 10: Alt+W, Tab, Right, Down, Down, Down, Tab.
void TestKeyboard::kilogramsToPoundsFromTheInputBox()
{
    QTest::keyClick(input(), Qt::Key_W, Qt::AltModifier);
    QCOMPARE(pages()->currentIndex(), 1);
    // The mnemonic brings up the page and its name is said; it is cleared below so that only the
    // result is left to compare at the end.
    QTRY_COMPARE(said, QStringList{"Weight"});
    said.clear();
    press(Qt::Key_Tab);
    // Nothing on this page is selected yet, so Tab stops at its first item and leaves it
    // unselected.
    QCOMPARE(focused()->property("text").toString(), QStringLiteral("Grains to Grams"));
    QVERIFY(!focused()->property("checked").toBool());
    // Right goes from item 0 of WeightI2M to item 0 of WeightM2I, and the three Downs below go on
    // to item 3.
    press(Qt::Key_Right);
    QCOMPARE(focused()->property("text").toString(), QStringLiteral("Grams to Grains"));
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Down);
    QCOMPARE(focused(), item("WeightM2I", 3));
    QCOMPARE(item("WeightM2I", 3)->text(), QStringLiteral("Kilograms to Pounds"));
    QCOMPARE(selectedItems(), QList<TGroupButton *>{item("WeightM2I", 3)});
    press(Qt::Key_Tab);
    QVERIFY(input()->hasFocus());
    // 10 kilograms times 2.20462 is 22.0462. The figure is written out and not taken from
    // resultOf(), so a wrong factor in the catalogue would show here.
    QCOMPARE(output()->text(), QStringLiteral("22.0462"));
    QTRY_COMPARE(said, QStringList{"22.0462"});
    QCoreApplication::processEvents();
    QCOMPARE(said, QStringList{"22.0462"});
}

void TestKeyboard::settingsItemsAreCheckItems_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    // The names are compared exactly, so the two leading spaces of the captions count.
    QTest::addRow("no decimal place") << "DP0"
                                      << "  No Decimal place";
    QTest::addRow("1 decimal place") << "DP1"
                                     << "  1 decimal place";
    // Only 2 to 9 share this pattern: 1 takes the singular, and the caption for 10 has no leading
    // spaces.
    for (int i = 2; i <= 9; ++i)
        QTest::addRow("%d decimal places", i)
            << QStringLiteral("DP%1").arg(i) << QStringLiteral("  %1 decimal places").arg(i);
    QTest::addRow("10 decimal places") << "DP10"
                                       << "10 decmial places";
    QTest::addRow("Display on Screen Center") << "CenteronScreen"
                                              << "Display on Screen Center";
    QTest::addRow("Stay on Top") << "StayonTop1"
                                 << "Stay on Top";
}

// Each item of the Settings menu is on the accessibility tree as a check
// box of the menu, named by its caption, checkable, its tick as its
// checked state; pressing it chooses it.
void TestKeyboard::settingsItemsAreCheckItems()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    auto *menu = window->findChild<QMenu *>("Defaults1");
    auto *settingsItem = window->findChild<QAction *>(action);
    QAccessibleInterface *menuInterface = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(menuInterface);
    // A child's index in the accessibility tree has to be the action's place among all the menu's
    // actions.
    const int index = int(menu->actions().indexOf(settingsItem));
    QAccessibleInterface *child = menuInterface->child(index);
    QVERIFY(child);
    // Compares the pointers: the item reached through the menu and the one asked for by its action
    // must be the same interface, not two that look alike.
    QCOMPARE(child, QAccessible::queryAccessibleInterface(settingsItem));
    QCOMPARE(child->parent(), menuInterface);
    QCOMPARE(menuInterface->indexOfChild(child), index);
    QCOMPARE(child->role(), QAccessible::CheckBox);
    QCOMPARE(child->text(QAccessible::Name), name);
    QVERIFY(child->state().checkable);
    QCOMPARE(child->state().checked, settingsItem->isChecked());
    QVERIFY(child->actionInterface());
    // The toggle action has to be on offer, as it is the one the test presses below.
    QVERIFY(child->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    // The menu shown: the item stands where the menu draws it, and the
    // menu's current item is the focused one.
    menu->popup(window->mapToGlobal(QPoint(20, 20)));
    // The positions compared below are on the screen, so the menu must really be shown first.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // actionGeometry() is in the menu's own coordinates while the accessibility rectangle is in
    // the screen's, so the corner is mapped and the size kept.
    const QRect drawn(menu->mapToGlobal(menu->actionGeometry(settingsItem).topLeft()),
                      menu->actionGeometry(settingsItem).size());
    QCOMPARE(child->rect(), drawn);
    QCOMPARE(menuInterface->childAt(drawn.center().x(), drawn.center().y()), child);
    QVERIFY(!child->state().invisible);
    menu->setActiveAction(settingsItem);
    QVERIFY(child->state().focused);

    // Pressing it does what a click does: the tick changes.
    const bool expected = action.startsWith(QLatin1String("DP")) ? true : !settingsItem->isChecked();
    // The expected tick is worked out before this line, since pressing changes it. A decimal
    // places item ends up ticked whether or not it was before; the other two items turn their tick
    // round.
    child->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(settingsItem->isChecked(), expected);
    // The interface obtained before the press must report the new state, without being asked for
    // again.
    QCOMPARE(child->state().checked, expected);
    menu->hide();
}

CALVANE_TEST_MAIN(TestKeyboard, TApplication)

#include "tst_keyboard.moc"
