// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "calendar/calendarpage.h"
#include "controls/tpagecontrol.h"
#include "controls/tradiogroup.h"
#include "conversion/catalogue.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

class TestPagesDlg : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so no typed text,
    // selection or recorded message carries over from one row to the next.
    void init();
    void cleanup();

    void startState();
    void pagesNotShownAtStartAreBuiltWhenChosen();
    void frameAndMenu();
    void menuBarOverflowArrowsAreTheStylesOwn();
    void controlsStandInTheClientArea_data();
    void controlsStandInTheClientArea();
    void pageControlIsCutAtThePanelsBorder();
    void groupsStandWhereTheCatalogueSays();
    void typing_data();
    void typing();
    void leadingZeroKeepsCaret();
    void clipboardShortcutsAreDiscardedButPasteWorks();
    void contextMenusNameOnlyShortcutsThatWork();
    void modifiedKeysPassTheFilter_data();
    void modifiedKeysPassTheFilter();
    void keypadDecimalKeyTypesThePoint_data();
    void keypadDecimalKeyTypesThePoint();
    void clickSelectsExclusivelyAcrossPages();
    void clickOnSelectedItemRecomputes();
    void keyboardSelectionRecomputesOnLeavingGroup();
    void onlyTheSelectedItemIsATabStop_data();
    void onlyTheSelectedItemIsATabStop();
    void pageChangeSendsFocusToInput();
    void tabUnderTheMouseIsHighlighted();
    void oneFaceColourBehindPagesAndCaptions();
    void everyItemCaptionFitsItsButton();
    void overflowShowsErrorBoxAndKeepsResult();
    void temperatureFormulas();
    void hostilePaste_data();
    void hostilePaste();

private:
    // The lookups run at each call and keep no pointer, so they stay right when a test replaces
    // `window` with another one.
    QLineEdit *input() const { return window->findChild<QLineEdit *>("MemoInput"); }
    QLineEdit *output() const { return window->findChild<QLineEdit *>("MemoOutput"); }
    TPageControl *pages() const { return window->findChild<TPageControl *>("PageControl"); }
    TRadioGroup *group(const char *name) const { return window->findChild<TRadioGroup *>(name); }
    // Needs a group that exists already: the lookup gives null for a group whose page has not been
    // filled, and the result is used at once. The index counts from 0 in the order of buttons().
    TGroupButton *item(const char *groupName, int index) const { return group(groupName)->buttons()[index]; }
    void showPage(int index);
    void clickItem(const char *groupName, int index);
    void paste(const QString &text);
    // Counts over all groups on all pages filled so far; 1 means that the selection is exclusive
    // across the whole window.
    int selectedItemCount() const;
};

void TestPagesDlg::init()
{
    // The environment is reset before the window is made, so that the window starts from it.
    resetEnvironment();
    // The clipboard belongs to the whole application, so text that an earlier test copied would
    // still be there.
    QGuiApplication::clipboard()->clear();
    // When this fails, Qt Test skips the test function, so the tests can use `window` without
    // checking it.
    QVERIFY(createWindow());
}

void TestPagesDlg::cleanup()
{
    tearDown();
}

// Goes through a real click on the tab, so the focus behaves as it does for a user. A failed
// comparison here ends only this helper: it marks the test as failed, but the caller runs on.
void TestPagesDlg::showPage(int index)
{
    QTest::mouseClick(pages(), Qt::LeftButton, {}, pages()->tabRect(index).center());
    QCOMPARE(pages()->currentIndex(), index);
}

// Clicks the middle of the button, which is where mouseClick aims when it gets no position. The
// item's page should be the current one.
void TestPagesDlg::clickItem(const char *groupName, int index)
{
    QTest::mouseClick(item(groupName, index), Qt::LeftButton);
}

// Uses Shift+Insert because the input box discards Ctrl+V. The text replaces the current
// selection, so callers that want to replace the whole content call selectAll() first.
void TestPagesDlg::paste(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(input(), Qt::Key_Insert, Qt::ShiftModifier);
}

int TestPagesDlg::selectedItemCount() const
{
    int count = 0;
    for (auto *radioGroup : window->findChildren<TRadioGroup *>()) {
        for (auto *button : radioGroup->buttons())
            count += button->isChecked() ? 1 : 0;
    }
    return count;
}

// With no input the result is " 0": a result of one character gets a leading blank, while "-0" and
// "76" already fill two places.
void TestPagesDlg::startState()
{
    QCOMPARE(pages()->currentIndex(), 0);
    QVERIFY(input()->hasFocus());
    QCOMPARE(input()->text(), QString());
    QVERIFY(item("LengthI2M", 0)->isChecked());
    QCOMPARE(selectedItemCount(), 1);
    QCOMPARE(output()->text(), QStringLiteral(" 0"));
}

// Only the Length page is filled while the window is made and shown; every
// other page is filled when it is first chosen, before it shows, whichever
// way it is chosen.
void TestPagesDlg::pagesNotShownAtStartAreBuiltWhenChosen()
{
    // The fixture's window goes first, and this test makes its own, because it needs to look at
    // the window before any page is chosen.
    window.reset();
    // The callback reads the fixture's `today` each time it is called, so the windows get their
    // date from the test and not from the machine's clock.
    ProgramWindows windows = createProgramWindows([this] { return today; });
    window = std::move(windows.PagesDlg);
    // These checks come before show() and before any page change; after either of them they would
    // no longer tell what making the window alone fills.
    QVERIFY(!window->allPagesBuilt());
    QVERIFY(group("LengthI2M"));
    QVERIFY(!group("WeightOther"));
    QVERIFY(!window->findChild<CalendarPage *>());

    // Chosen by code while the window is still hidden, which is the first of three ways tried
    // here; the keyboard ones follow.
    pages()->setCurrentIndex(1);
    QVERIFY(group("WeightOther"));
    // Object names count pages from 1, indexes from 0: page 1 is TabSheet2.
    QCOMPARE(group("WeightOther")->parentWidget()->objectName(), QStringLiteral("TabSheet2"));
    QVERIFY(!window->findChild<CalendarPage *>());

    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QVERIFY(group("WeightOther")->isVisible());
    // Painted and idle: still only the two pages chosen so far.
    window->grab();
    // Handles the events already queued, so that a page filled by a deferred event would show up
    // in the two checks that follow.
    QCoreApplication::processEvents();
    QVERIFY(!group("AreaOther"));
    QVERIFY(!window->findChild<CalendarPage *>());

    // By keyboard: Ctrl+Tab to the next page.
    window->findChild<QWidget *>("MemoInput")->setFocus();
    // Sent to the window and not to the input box, so it tests the window's own handling of
    // Ctrl+Tab. The step goes from page 1 to page 2.
    QTest::keyClick(window.get(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(pages()->currentIndex(), 2);
    QVERIFY(group("AreaOther") && group("AreaOther")->isVisible());

    // By the tab's own mnemonic, straight to the calendar's page.
    QTest::keyClick(window.get(), Qt::Key_M, Qt::AltModifier);
    // Goes from page 2 to page 5, passing over pages 3 and 4, which stay unchosen until
    // buildRemainingPages() is called.
    QCOMPARE(pages()->currentIndex(), 5);
    // The calendar made after the activation looks as an activation leaves it.
    auto *calendar = window->findChild<CalendarPage *>();
    // Checked before use, since the next lines look up the calendar's children through this
    // pointer.
    QVERIFY(calendar);
    QVERIFY(!calendar->findChild<QWidget *>("DateInput")->isVisible());
    QVERIFY(!calendar->findChild<QWidget *>("WarningPanel")->isVisible());
    QVERIFY(calendar->findChild<QWidget *>("Calendar1")->isVisible());

    // Every page made: every group exactly once, the default item the only
    // selection.
    window->buildRemainingPages();
    QVERIFY(window->allPagesBuilt());
    // Some of these groups were filled by choosing their page and the others by
    // buildRemainingPages(). A size of 2 would mean that a page was filled a second time, and 0
    // that one was left out.
    for (const auto &design : conversion::conversionCatalogue())
        QCOMPARE(window
                     ->findChildren<TRadioGroup *>(QString::fromUtf8(design.name.data(), qsizetype(design.name.size())))
                     .size(),
                 1);
    // Groups made late must not bring a selection of their own: the item chosen at start is still
    // the one selected.
    QCOMPARE(selectedItemCount(), 1);
    QVERIFY(item("LengthI2M", 0)->isChecked());
}

void TestPagesDlg::frameAndMenu()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("Calvane v4.3"));
    // The fixed size is that of the client area, without menu bar and frame, whose sizes depend on
    // the platform.
    QCOMPARE(window->centralWidget()->size(), QSize(542, 375));
    QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(window->windowFlags() & Qt::WindowSystemMenuHint));

    QStringList bar;
    for (QAction *action : window->menuBar()->actions())
        bar << action->text();
    QCOMPARE(bar, QStringList({"E&xit", "&Settings", "Check for updates", "&Help"}));

    QStringList captions;
    for (int i = 0; i < pages()->count(); ++i)
        captions << pages()->tabCaption(i);
    // A single & marks the letter that works with Alt, as in Alt+M for page 5, and && shows as one
    // ampersand. Other tests rely on the page order and on these letters.
    QCOMPARE(captions, QStringList({"&Length", "&Weight", "&Area", "&Volume", "V&elocity", "Te&mperatures && Dates",
                                    "&Pressures, Energy, Power && Fuel Consumption", "A&bout the Author"}));
    // The eight captions do not fit in one row, so the tabs must wrap; the exact number of rows
    // depends on the font.
    QVERIFY(pages()->rowCount() >= 2);
    // Every tab is whole and inside the control.
    for (int i = 0; i < pages()->count(); ++i)
        QVERIFY(pages()->rect().contains(pages()->tabRect(i)));
}

// The program's style reads the overflow arrows only when one is drawn; what
// it draws then is the platform style's own picture.
void TestPagesDlg::menuBarOverflowArrowsAreTheStylesOwn()
{
    auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
    // The cast gives null if the application's style is not a proxy style, and the loop below
    // needs its baseStyle().
    QVERIFY(style);
    for (const auto arrow : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon own = style->baseStyle()->standardIcon(arrow);
        const QIcon deferred = style->standardIcon(arrow);
        QVERIFY(!own.isNull());
        QVERIFY(!deferred.isNull());
        // Equal sizes alone would not prove the same picture, so the images are compared as well,
        // in the normal and in the disabled state.
        QCOMPARE(deferred.availableSizes(), own.availableSizes());
        QCOMPARE(deferred.pixmap(16).toImage(), own.pixmap(16).toImage());
        QCOMPARE(deferred.pixmap(16, QIcon::Disabled).toImage(), own.pixmap(16, QIcon::Disabled).toImage());
    }
}

// Where the window's fixed controls stand in its client area. A panel's
// border width moves its children in; its bevels do not.
void TestPagesDlg::controlsStandInTheClientArea_data()
{
    // All places are relative to the central widget and not to the control's parent. The page
    // control at (13, 77) thus stands 5 pixels in from Panel1 at (8, 72), which is the panel's
    // border width.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::newRow("page area") << "Panel1" << QRect(8, 72, 537, 321);
    QTest::newRow("page control, inside the page area's border") << "PageControl" << QRect(13, 77, 529, 297);
    QTest::newRow("top strip") << "Panel2" << QRect(0, 0, 542, 65);
    QTest::newRow("input box") << "MemoInput" << QRect(10, 2, 273, 25);
    QTest::newRow("result box") << "MemoOutput" << QRect(10, 34, 273, 25);
    QTest::newRow("banner") << "Panel3" << QRect(301, 3, 233, 56);
    QTest::newRow("banner icon, not moved by the bevel") << "Image4" << QRect(315, 16, 32, 32);
    QTest::newRow("banner's upper line") << "Label6" << QRect(355, 11, 169, 20);
    QTest::newRow("banner's lower line") << "Label1" << QRect(372, 33, 135, 20);
}

void TestPagesDlg::controlsStandInTheClientArea()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    auto *control = window->findChild<QWidget *>(name);
    QVERIFY(control);
    QWidget *client = window->centralWidget();
    // mapTo() adds up the offsets of all parents in between, so a nested control such as Image4
    // can be compared with the same kind of coordinates as a panel.
    QCOMPARE(QRect(control->mapTo(client, QPoint(0, 0)), control->size()), place);
}

// What of the page control reaches past the page area's client area, its
// right-hand two pixels, is cut off: neither drawn nor clickable. Every tab
// stays whole.
void TestPagesDlg::pageControlIsCutAtThePanelsBorder()
{
    TPageControl *control = pages();
    auto *area = window->findChild<QWidget *>("Panel1");
    // Translating by the control's position turns the panel's inner area into the control's own
    // coordinates. The panel is 537 wide with a border of 5 on each side, which leaves 527 of the
    // control's 529 pixels.
    const QRect inside = area->contentsRect().translated(-control->pos()).intersected(control->rect());
    QCOMPARE(inside, QRect(0, 0, 527, 297));
    for (int i = 0; i < control->count(); ++i)
        QVERIFY2(inside.contains(control->tabRect(i)), qPrintable(control->tabCaption(i)));

    // The whole window is grabbed, not the control alone: a grab of the control by itself would
    // also draw the columns that the panel cuts off.
    const QImage shot = window->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const QColor face = window->palette().color(QPalette::Window);
    const auto pixel = [&](const QPoint &onControl) {
        // The picture is in device pixels and the points are in logical ones. At a ratio of 1.5,
        // logical 100 is pixel 150.
        return shot.pixelColor((QPointF(control->mapTo(window.get(), onControl)) * ratio).toPoint());
    };
    // A height near the bottom of the control, 297 - 40 = 257, well away from the tabs at its top.
    const int middle = control->height() - 40;
    // The frame shows on the left; on the right the panel's border shows instead.
    QVERIFY(pixel(QPoint(0, middle)) != face);
    // Exactly the two columns past the 527 visible ones, which are 0 to 526.
    for (const int x : {527, 528})
        QCOMPARE(pixel(QPoint(x, middle)), face);

    const QPoint cut = control->mapTo(window.get(), QPoint(528, middle));
    // childAt() respects the clipping, so the panel itself is found here, and that is where a
    // click would go.
    QCOMPARE(window->childAt(cut), area);
    QWidget *shown = window->childAt(control->mapTo(window.get(), QPoint(520, middle)));
    // Inside the visible part the hit may be the control, its page or something on the page; all
    // of them count.
    QVERIFY(shown == control || control->isAncestorOf(shown));
}

void TestPagesDlg::groupsStandWhereTheCatalogueSays()
{
    // The order in which the Tab key meets the groups.
    QList<TRadioGroup *> tabOrder;
    // The focus chain is a ring, so the walk ends when it comes back to the window. Each item's
    // parent is its group, and a group is noted only when its first item is met.
    for (QWidget *widget = window->nextInFocusChain(); widget != window.get(); widget = widget->nextInFocusChain()) {
        auto *group = qobject_cast<TRadioGroup *>(widget->parentWidget());
        if (group && !tabOrder.contains(group))
            tabOrder << group;
    }
    // This test chooses no page, so it needs every page filled by the time init() returns.
    QCOMPARE(tabOrder.size(), 22);

    for (const auto &design : conversion::conversionCatalogue()) {
        const QString name = QString::fromUtf8(design.name.data(), qsizetype(design.name.size()));
        TRadioGroup *placed = group(name.toLatin1().constData());
        QVERIFY2(placed, qPrintable(name));
        const auto &place = design.placement;
        // The catalogue's page value counts from 0 and the sheet names from 1, so page 0 is
        // TabSheet1.
        QCOMPARE(placed->parentWidget()->objectName(), QStringLiteral("TabSheet%1").arg(int(place.page) + 1));
        QCOMPARE(placed->geometry(), QRect(place.frame.left, place.frame.top, place.frame.width, place.frame.height));
        // Groups of the same page come in the order of their tab places.
        for (const auto &other : conversion::conversionCatalogue()) {
            // Tab places are compared only within a page. The <= also leaves out the group itself.
            if (other.placement.page != place.page || other.placement.tabOrder <= place.tabOrder)
                continue;
            // The name comes with a length, so it is copied into a QByteArray, which ends it with
            // the null that group() needs. The temporary lives until the call returns.
            TRadioGroup *later = group(QByteArray(other.name.data(), qsizetype(other.name.size())).constData());
            QVERIFY2(tabOrder.indexOf(placed) < tabOrder.indexOf(later), qPrintable(name));
        }
    }
}

void TestPagesDlg::typing_data()
{
    // clang-format off
    QTest::addColumn<QString>("keys");
    // Set before typing, because it decides the rounding: with 1 decimal, 1.2 gives 30.48 and so
    // "30.5".
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    // The result is the same " 0" as for an empty box, so the empty text is what shows that the
    // key was discarded.
    QTest::addRow("zero into empty box is discarded") << "0" << 0 << "" << " 0";
    QTest::addRow("fraction") << ".5" << 2 << ".5" << "12.70";
    QTest::addRow("second point discarded") << "1..2." << 1 << "1.2" << "30.5";
    QTest::addRow("second minus discarded") << "-3-" << 0 << "-3" << "-76";
    // The minus is accepted because it is the first one, though it stands after the digit. The
    // conversion takes the leading number 5, and 5 x 25.4 = 127.
    QTest::addRow("minus after digits stays, converts the digits") << "5-" << 0 << "5-" << "127";
    QTest::addRow("letters, blanks and Enter discarded") << "a 1\rE2x" << 0 << "12" << "305";
    // Types 17 digits, of which the last two are dropped. All 16 digits of the result are exact,
    // so a loss of precision on the way would show here.
    QTest::addRow("at most 15 characters") << "12345678901234567" << 0 << "123456789012345"
                                           << "3135802440913563";
    // clang-format on
}

void TestPagesDlg::typing()
{
    QFETCH(QString, keys);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QFETCH(QString, result);
    // chooseDecimals() comes before the keys, and the focus is checked last, so that choosing
    // decimals may not leave the focus outside the input box.
    chooseDecimals(decimals);
    QTest::keyClicks(input(), keys);
    QCOMPARE(input()->text(), text);
    QCOMPARE(output()->text(), result);
    QVERIFY(input()->hasFocus());
}

void TestPagesDlg::leadingZeroKeepsCaret()
{
    QTest::keyClicks(input(), "5");
    QTest::keyClick(input(), Qt::Key_Home);
    // The zero is typed before the 5 and would make "05". It is removed again, and the caret must
    // end at 0 rather than after the 5.
    QTest::keyClick(input(), '0');
    QCOMPARE(input()->text(), QStringLiteral("5"));
    QCOMPARE(input()->cursorPosition(), 0);

    // "50" with the 5 deleted leaves a lone "0"; a point typed after it
    // drops the zero and leaves the caret after the point.
    QTest::keyClick(input(), Qt::Key_End);
    // Here the zero is accepted, since it follows the 5; it only becomes a leading one when the 5
    // is deleted.
    QTest::keyClick(input(), '0');
    QTest::keyClick(input(), Qt::Key_Left);
    QTest::keyClick(input(), Qt::Key_Backspace);
    QCOMPARE(input()->text(), QStringLiteral("0"));
    QTest::keyClick(input(), Qt::Key_End);
    QTest::keyClick(input(), '.');
    QCOMPARE(input()->text(), QStringLiteral("."));
    QCOMPARE(input()->cursorPosition(), 1);

    // A pasted run of zeros is removed one by one.
    input()->clear();
    // Pasting gets round the key filter, so the zeros do arrive in the text and must be taken out
    // afterwards. What is left, 7, gives 177.8 and so "178".
    paste("0007");
    QCOMPARE(input()->text(), QStringLiteral("7"));
    QCOMPARE(output()->text(), QStringLiteral("178"));
}

void TestPagesDlg::clipboardShortcutsAreDiscardedButPasteWorks()
{
    QTest::keyClicks(input(), "12");
    QGuiApplication::clipboard()->setText("99");
    // Any shortcut that got through would leave a trace: Ctrl+V would bring 99 into the text, and
    // Ctrl+A followed by Ctrl+C or Ctrl+X would put 12 on the clipboard.
    for (Qt::Key key : {Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z})
        QTest::keyClick(input(), key, Qt::ControlModifier);
    QCOMPARE(input()->text(), QStringLiteral("12"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("99"));

    // Shift+Insert pastes unfiltered, within the 15-character limit.
    paste("e1-x");
    QCOMPARE(input()->text(), QStringLiteral("12e1-x"));
    // Still the result for 12. Had the exponent in "12e1" counted, it would be 3048.
    QCOMPARE(output()->text(), QStringLiteral("305"));

    // So does the context menu's Paste.
    input()->clear();
    QGuiApplication::clipboard()->setText("1e2345678901234567");
    // The caller owns the menu that createStandardContextMenu() returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(input()->createStandardContextMenu());
    QAction *pasteAction = nullptr;
    for (QAction *action : menu->actions()) {
        // Compares only the start, because a menu text may go on with a tab and the shortcut.
        if (action->text().startsWith("&Paste"))
            pasteAction = action;
    }
    QVERIFY(pasteAction);
    pasteAction->trigger();
    // The pasted text has 18 characters and is cut after 15. What remains still has an exponent
    // far beyond any floating-point format, and the result box shows "+Inf" instead of an error
    // box.
    QCOMPARE(input()->text(), QStringLiteral("1e2345678901234"));
    QCOMPARE(output()->text(), QStringLiteral("+Inf"));
}

// The input box's key filter discards Ctrl+Z, X, C, V and A, so its
// context menu names none of them; its items still work. The result box
// has no filter: its shortcuts work and its menu names them.
void TestPagesDlg::contextMenusNameOnlyShortcutsThatWork()
{
    QTest::keyClicks(input(), "12");
    // Sends the event that a right click leads to and picks up the popup it opened. The result is
    // null if no menu came up, which the callers check.
    const auto openMenu = [](QLineEdit *box) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    const auto itemTexts = [](QMenu *menu) {
        QStringList texts;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
        return texts;
    };

    QMenu *menu = openMenu(input());
    QVERIFY(menu);
    const QStringList texts = itemTexts(menu);
    QVERIFY2(texts.contains("&Paste") && texts.contains("Select All"), qPrintable(texts.join(" | ")));
    // In a menu text, a tab separates the caption from the shortcut, so a text without a tab names
    // no shortcut.
    for (const QString &text : texts)
        QVERIFY2(!text.contains(QLatin1Char('\t')), qPrintable(text));
    for (QAction *action : menu->actions()) {
        if (action->text() == "Select All")
            action->trigger();
    }
    menu->close();
    // The item itself must still work, although Ctrl+A typed into the box is discarded.
    QCOMPARE(input()->selectedText(), QStringLiteral("12"));

    output()->setFocus();
    menu = openMenu(output());
    QVERIFY(menu);
    // The expected shortcut is built from the platform's own Copy key, since its spelling differs
    // between systems.
    QVERIFY2(itemTexts(menu).contains("&Copy\t" + QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText)),
             qPrintable(itemTexts(menu).join(" | ")));
    menu->close();
}

void TestPagesDlg::modifiedKeysPassTheFilter_data()
{
    // clang-format off
    QTest::addColumn<QString>("strokes"); // "A+" Alt, "M+" Meta, "C+" Ctrl, "G+" AltGr; then the typed character
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    // Q, Z and K are mnemonics of no tab and no menu, so these keys reach the input box as
    // characters and its filter has to drop them.
    QTest::addRow("Alt+letters discarded") << "1 2 A+q A+z A+k" << "12" << "305";
    QTest::addRow("Alt+period once only") << "1 A+. A+. 5" << "1.5" << "38";
    QTest::addRow("Alt+minus once only") << "A+- 2 A+-" << "-2" << "-51";
    QTest::addRow("Alt+N where no speed button shows") << "7 A+n" << "7" << "178";
    QTest::addRow("Alt+0 into the empty box") << "A+0 4" << "4" << "102";
    QTest::addRow("Meta+letter discarded") << "M+a 3" << "3" << "76";
    // Ctrl+Alt+E must neither type its character nor act as Alt+E, which is the mnemonic of the
    // Velocity page.
    QTest::addRow("AltGr as Ctrl+Alt") << "1 C+A+@ C+A+e" << "1" << "25";
    QTest::addRow("AltGr modifier") << "2 G+\u00b2 G+|" << "2" << "51";
    QTest::addRow("Ctrl+H deletes as Backspace") << "1 2 3 C+h" << "12" << "305";
    QTest::addRow("Ctrl+H in the empty box") << "C+h 4" << "4" << "102";
    // clang-format on
}

// A key typed with Alt, Meta or AltGr that is no live shortcut types its
// character only if the key filter lets it through.
void TestPagesDlg::modifiedKeysPassTheFilter()
{
    QFETCH(QString, strokes);
    QFETCH(QString, text);
    QFETCH(QString, result);
    for (QString stroke : strokes.split(QLatin1Char(' '))) {
        Qt::KeyboardModifiers modifiers;
        const std::pair<const char *, Qt::KeyboardModifier> prefixes[] = {{"A+", Qt::AltModifier},
                                                                          {"M+", Qt::MetaModifier},
                                                                          {"C+", Qt::ControlModifier},
                                                                          {"G+", Qt::GroupSwitchModifier}};
        // Takes off one or more prefixes in any order until a pass finds none: "C+A+e" loses "C+",
        // then "A+", and leaves "e" with Ctrl and Alt set.
        for (bool found = true; found;) {
            found = false;
            for (const auto &[prefix, modifier] : prefixes) {
                // The size check keeps at least one character, since stroke.front() needs one.
                if (stroke.startsWith(QLatin1String(prefix)) && stroke.size() > 2) {
                    modifiers |= modifier;
                    stroke.remove(0, 2);
                    found = true;
                }
            }
        }
        if (stroke.startsWith(QLatin1String("\\u")))
            stroke = QChar(stroke.mid(2).toUShort(nullptr, 16));
        const QChar typed = stroke.front();
        // Letters map to the key of their capital, so q becomes Key_Q; other ASCII characters have
        // a key code equal to their own. The rest, such as the superscript two, stays Key_unknown
        // and is known by its text alone.
        Qt::Key key = Qt::Key_unknown;
        if (typed.isLetter() && typed.unicode() < 128)
            key = Qt::Key(Qt::Key_A + (typed.toUpper().unicode() - 'A'));
        else if (typed.unicode() < 128)
            key = Qt::Key(typed.unicode());
        // Goes to whatever has the focus and not to the input box, so a stroke that wrongly moved
        // the focus also spoils the strokes after it.
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, stroke, modifiers);
    }
    QCOMPARE(input()->text(), text);
    QCOMPARE(output()->text(), result);
    // No stroke may have acted as a tab's mnemonic.
    QCOMPARE(pages()->currentIndex(), 0);
}

void TestPagesDlg::keypadDecimalKeyTypesThePoint_data()
{
    // clang-format off
    QTest::addColumn<QString>("strokes"); // "K" the keypad's decimal key (a ',' on this layout), "," the main keyboard's
    QTest::addColumn<QString>("text");
    QTest::addRow("keypad comma is the point") << "1 K 5" << "1.5";
    QTest::addRow("a second one is discarded") << "1 K 5 K 2" << "1.52";
    QTest::addRow("after a typed point too") << "1 . K 5" << "1.5";
    QTest::addRow("main keyboard comma discarded") << "1 , 5" << "15";
    // clang-format on
}

// On a comma-decimal keyboard layout the keypad's decimal key types ','.
void TestPagesDlg::keypadDecimalKeyTypesThePoint()
{
    QFETCH(QString, strokes);
    QFETCH(QString, text);
    for (const QString &stroke : strokes.split(QLatin1Char(' '))) {
        // The two commas differ only in the keypad modifier; key and text are the same, so the
        // modifier alone must decide.
        if (stroke == "K")
            QTest::sendKeyEvent(QTest::Click, input(), Qt::Key_Comma, QStringLiteral(","), Qt::KeypadModifier);
        else if (stroke == ",")
            QTest::sendKeyEvent(QTest::Click, input(), Qt::Key_Comma, QStringLiteral(","), Qt::NoModifier);
        else
            QTest::keyClicks(input(), stroke);
    }
    QCOMPARE(input()->text(), text);
}

void TestPagesDlg::clickSelectsExclusivelyAcrossPages()
{
    QTest::keyClicks(input(), "12");
    clickItem("LengthI2M", 2); // Feet to Meters
    // 12 feet are 3.6576 metres: " 4" with no decimals and "3.66" with two.
    QCOMPARE(output()->text(), QStringLiteral(" 4"));
    QVERIFY(input()->hasFocus());

    chooseDecimals(2);
    QCOMPARE(output()->text(), QStringLiteral("3.66"));
    // The input box keeps the focus across a page change: no recompute.
    output()->setText(QStringLiteral("not recomputed"));
    showPage(1);
    QCOMPARE(output()->text(), QStringLiteral("not recomputed"));
    clickItem("WeightOther", 1); // Stones to Pounds
    QCOMPARE(output()->text(), QStringLiteral("168.00"));
    // The old group lost its selection although its page is hidden and the new item is in another
    // group, which radio buttons do not do by themselves across parents.
    QCOMPARE(group("LengthI2M")->itemIndex(), -1);
    QCOMPARE(selectedItemCount(), 1);

    // The selection survives page changes and keeps driving the result.
    showPage(0);
    showPage(1);
    QVERIFY(item("WeightOther", 1)->isChecked());
    // Leaves "1" in the box, and the selected item still converts it: 1 stone is 14 pounds.
    QTest::keyClick(input(), Qt::Key_Backspace);
    QCOMPARE(output()->text(), QStringLiteral("14.00"));
}

void TestPagesDlg::clickOnSelectedItemRecomputes()
{
    QTest::keyClicks(input(), "3");
    QCOMPARE(output()->text(), QStringLiteral("76"));
    // Without this marker a recompute could not be seen, since the result would be 76 before and
    // after.
    output()->setText(QStringLiteral("stale"));
    clickItem("LengthI2M", 0);
    QCOMPARE(output()->text(), QStringLiteral("76"));
    // A right-button release over an item also recomputes.
    output()->setText(QStringLiteral("stale"));
    // This item is not selected and does not become so. The result is again that of the selected
    // item, 3 x 25.4.
    QTest::mouseClick(item("LengthM2I", 3), Qt::RightButton);
    QCOMPARE(output()->text(), QStringLiteral("76"));
    QVERIFY(input()->hasFocus());
}

void TestPagesDlg::keyboardSelectionRecomputesOnLeavingGroup()
{
    QTest::keyClicks(input(), "2");
    QCOMPARE(output()->text(), QStringLiteral("51"));
    QTest::keyClick(input(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), item("LengthI2M", 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY(item("LengthI2M", 1)->isChecked());
    // Moving with the arrow keys already changes the selection, but the result waits until the
    // focus leaves the group.
    QCOMPARE(output()->text(), QStringLiteral("51")); // not yet
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(input()->hasFocus());
    // The second item gives 5.08 for 2, shown as " 5".
    QCOMPARE(output()->text(), QStringLiteral(" 5"));
}

void TestPagesDlg::onlyTheSelectedItemIsATabStop_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addRow("right click") << "right";
    QTest::addRow("middle click") << "middle";
    QTest::addRow("left press dragged off the button") << "drag off";
}

// However an unselected item got the focus for a moment, the Tab key
// still comes to the selected item, and Down then selects the next one.
void TestPagesDlg::onlyTheSelectedItemIsATabStop()
{
    QFETCH(QString, gesture);
    TGroupButton *metersToFeet = item("LengthM2I", 2);
    if (gesture == "right") {
        QTest::mouseClick(metersToFeet, Qt::RightButton);
    } else if (gesture == "middle") {
        QTest::mouseClick(metersToFeet, Qt::MiddleButton);
    } else {
        // A point 40 pixels to the right of the button, so the release does not count as a click
        // on it.
        const QPoint outside(metersToFeet->width() + 40, metersToFeet->height() / 2);
        QTest::mousePress(metersToFeet, Qt::LeftButton);
        QTest::mouseMove(metersToFeet, outside);
        QTest::mouseRelease(metersToFeet, Qt::LeftButton, {}, outside);
    }
    // None of the three gestures may select the item, and the focus must be back in the input box
    // before Tab is tried.
    QVERIFY(!metersToFeet->isChecked());
    QVERIFY(item("LengthI2M", 0)->isChecked());
    QVERIFY(input()->hasFocus());

    QTest::keyClick(input(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), item("LengthI2M", 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // Down starts from the selected item; had the item touched by the mouse kept its place in the
    // Tab order, the focus would be in the other group.
    QCOMPARE(QApplication::focusWidget(), item("LengthI2M", 1));
    QVERIFY(item("LengthI2M", 1)->isChecked());
    QCOMPARE(selectedItemCount(), 1);
}

void TestPagesDlg::tabUnderTheMouseIsHighlighted()
{
    TPageControl *control = pages();
    // A point on the page, 60 pixels below the control's centre, so that no tab is under the mouse
    // in the first picture.
    const QPoint onPage = control->rect().center() + QPoint(0, 60);
    QTest::mouseMove(control, onPage);
    const QImage plain = control->grab().toImage();
    const QRect tab = control->tabRect(2);
    QTest::mouseMove(control, tab.center());
    const QImage hovered = control->grab().toImage();
    // Must hold before the loop, which reads both pictures by the first one's width and height.
    QCOMPARE(hovered.size(), plain.size());

    bool tabChanged = false;
    bool elsewhereChanged = false;
    const qreal ratio = plain.devicePixelRatio();
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) == hovered.pixel(x, y))
                continue;
            // Turns device pixels back into logical ones, and allows one pixel around the tab for
            // its edge.
            if (tab.adjusted(-1, -1, 1, 1).contains(QPoint(int(x / ratio), int(y / ratio))))
                tabChanged = true;
            else
                elsewhereChanged = true;
        }
    }
    QVERIFY(tabChanged);
    QVERIFY(!elsewhereChanged);

    // Away from the tabs, the highlight goes.
    QTest::mouseMove(control, onPage);
    // Compares the whole picture with the first one, so no trace of the highlight may stay behind.
    QCOMPARE(control->grab().toImage(), plain);
    QCOMPARE(pages()->currentIndex(), 0);
}

// The group captions stand on the same colour as the page around them.
void TestPagesDlg::oneFaceColourBehindPagesAndCaptions()
{
    for (int index = 0; index < 8; ++index) {
        showPage(index);
        const QImage shot = window->grab().toImage();
        QWidget *page = pages()->currentPage();
        QPoint empty(-1, -1);
        // Searches a grid of 5-pixel steps for a spot with no child widget. Both loops stop at the
        // first hit, when empty.x() is no longer negative.
        for (int y = 4; y < page->height() - 4 && empty.x() < 0; y += 5) {
            for (int x = 4; x < page->width() - 4 && empty.x() < 0; x += 5) {
                if (!page->childAt(x, y))
                    empty = QPoint(x, y);
            }
        }
        QVERIFY2(empty.x() >= 0, qPrintable(page->objectName()));
        const QColor face = shot.pixelColor(page->mapTo(window.get(), empty));
        QCOMPARE(face, window->palette().color(QPalette::Window));
        for (QGroupBox *box : page->findChildren<QGroupBox *>()) {
            // A caption without a leading blank would have a letter's ink at the point sampled
            // below.
            if (!box->title().startsWith(QLatin1Char(' ')))
                continue;
            // The caption's leading blank.
            const QPoint blank = box->mapTo(window.get(), QPoint(9, 2));
            QVERIFY2(shot.pixelColor(blank) == face, qPrintable(box->objectName()));
        }
    }
}

// No item caption loses its last letters at its group's frame, whatever
// the sans-serif font the machine has.
void TestPagesDlg::everyItemCaptionFitsItsButton()
{
    // Runs over the first seven pages; the author's page is left out.
    for (int index = 0; index < 7; ++index) {
        showPage(index);
        for (TRadioGroup *radioGroup : pages()->currentPage()->findChildren<TRadioGroup *>()) {
            for (TGroupButton *button : radioGroup->buttons()) {
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                // The part of the button that the style leaves for the text, beside the round
                // indicator.
                const QRect room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
                // The caption's ink, its last letter's overhang included.
                const int needed = QFontMetrics(button->font()).boundingRect(button->text()).right() + 1;
                // right() is the last inked column counted from the text's origin, so a value of
                // 79 needs 80 pixels. The plain text width could miss a slanted letter's overhang.
                QVERIFY2(
                    needed <= room.width(),
                    qPrintable(
                        QStringLiteral("%1: needs %2 px, has %3").arg(button->text()).arg(needed).arg(room.width())));
                // Keeps the last two pixel columns of the group free for its frame: in a group 100
                // wide, a button may reach column 97.
                QVERIFY2(button->geometry().right() < radioGroup->width() - 2, qPrintable(button->text()));
            }
        }
    }
}

void TestPagesDlg::pageChangeSendsFocusToInput()
{
    QTest::keyClicks(input(), "10");
    // The focus has to be on an item first. While it stays in the input box, a page change does
    // not recompute.
    QTest::keyClick(input(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), item("LengthI2M", 0));
    output()->setText(QStringLiteral("stale"));
    // Alt+W brings up the Weight page by its mnemonic.
    QTest::keyClick(window.get(), Qt::Key_W, Qt::AltModifier);
    QCOMPARE(pages()->currentIndex(), 1);
    QVERIFY(input()->hasFocus());
    // The focus left the group, so the marker gives way to 10 x 25.4.
    QCOMPARE(output()->text(), QStringLiteral("254"));
}

void TestPagesDlg::overflowShowsErrorBoxAndKeepsResult()
{
    QTest::keyClicks(input(), "7");
    QCOMPARE(output()->text(), QStringLiteral("178"));
    input()->selectAll();
    // Has to be pasted, because the key filter drops a typed e. The number itself fits a double,
    // but 25.4 times it is 2.54e308 x 10, above the largest double of about 1.8e308.
    paste("1e308");
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, QMessageBox::Critical);
    QCOMPARE(messages[0].caption, QStringLiteral("Calvane v4.2"));
    QCOMPARE(messages[0].text, QStringLiteral("Floating point overflow."));
    QCOMPARE(messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The result for 7 stays, although the input box now holds the new text.
    QCOMPARE(output()->text(), QStringLiteral("178"));
    // The program goes on.
    input()->selectAll();
    QTest::keyClicks(input(), "4");
    QCOMPARE(output()->text(), QStringLiteral("102"));
    // Still the one box from before: typing over the bad input shows no second one.
    QCOMPARE(messages.size(), 1);
}

void TestPagesDlg::temperatureFormulas()
{
    chooseDecimals(2);
    // Brings up the page that holds the Temperature group, so that the clicks go to buttons that
    // can be seen.
    showPage(5);
    QTest::keyClicks(input(), "37");
    clickItem("Temperature", 1);
    // Item 1 computes 37 x 9 / 5 + 32 = 98.6, and item 0 computes (37 - 32) x 5 / 9 = 2.78.
    QCOMPARE(output()->text(), QStringLiteral("98.60"));
    clickItem("Temperature", 0);
    QCOMPARE(output()->text(), QStringLiteral("2.78"));
}

void TestPagesDlg::hostilePaste_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result"); // empty: the overflow box instead

    QString controls;
    // Fifteen characters, as many as the box takes, so none is cut off by the limit; the digit
    // strings below have the same length.
    for (char16_t c = 1; c <= 15; ++c)
        controls += QChar(c);
    QString arabicIndic, fullWidth;
    for (int i = 0; i < 15; ++i) {
        // Runs through the digits one to nine and then starts again. They are digits in Unicode,
        // yet must not count as numbers here.
        arabicIndic += QChar(char16_t(0x0661 + i % 9));
        fullWidth += QChar(char16_t(0xFF11 + i % 9));
    }
    QTest::addRow("control characters") << controls << " 0";
    QTest::addRow("Arabic-Indic digits") << arabicIndic << " 0";
    QTest::addRow("full-width digits") << fullWidth << " 0";
    QTest::addRow("lone surrogate") << QString(QChar(char16_t(0xD800))) + QString(14, QLatin1Char('7')) << " 0";
    // The leading 12 still counts, and the conversion stops at the surrogate.
    QTest::addRow("digits after a lone surrogate") << QStringLiteral("12") + QChar(char16_t(0xDC00)) << "305";
    // 1e4932 still fits the 80-bit extended format, which ends near 1.19e4932, and 1e4933 does
    // not. Both are too large for a double, and both must end in the overflow box.
    QTest::addRow("beyond a double") << "1e4932" << "";
    QTest::addRow("beyond the 64-bit format") << "1e4933" << "";
    // Too small for any of these formats, so it becomes zero but keeps its sign.
    QTest::addRow("tiny negative") << "-1e-5000" << "-0";
    QTest::addRow("point") << "." << " 0";
    QTest::addRow("minus") << "-" << " 0";
    QTest::addRow("plus") << "+" << " 0";
    QTest::addRow("exponent only") << "e5" << " 0";
    QTest::addRow("blanks") << QString(15, QLatin1Char(' ')) << " 0";
    // clang-format on
}

// Whatever is pasted, the window shows a result or the overflow box.
void TestPagesDlg::hostilePaste()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    // Gives a known result first, so that the overflow rows can show that 229 stays and the other
    // rows that it is replaced.
    QTest::keyClicks(input(), "9");
    QCOMPARE(output()->text(), QStringLiteral("229"));
    input()->selectAll();
    paste(text);
    QVERIFY(input()->text().size() <= 15);
    // An empty expected result stands for the overflow box; in all other rows no box may appear.
    if (result.isEmpty()) {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Floating point overflow."));
        QCOMPARE(output()->text(), QStringLiteral("229"));
    } else {
        QVERIFY(messages.isEmpty());
        QCOMPARE(output()->text(), result);
    }
}

CALVANE_TEST_MAIN(TestPagesDlg, TApplication)

#include "tst_pagesdlg.moc"
