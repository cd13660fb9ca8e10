// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "app/startup.h"
#include "controls/tradiogroup.h"
#include "mainwindow/pagesdlg.h"
#include "testmain.h"
#include "windowfixture.h"
#include "windows/aboutbox.h"
#include "windows/form_message.h"
#include "windows/helpform.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>

// Checks the help, photo and message windows that hang off the main window: when they are made,
// where they open, how they close and where the focus goes afterwards. Each test uses the windows
// held by the fixture, which are set up before it and torn down after it. Modal windows are driven
// through whileModal, which takes one callable that opens the window and one that acts while it is
// up; checks that must hold after closing follow that call. Many tests first choose a conversion
// other than the default, so that a run of the main window's activation steps shows up as a
// changed selection.
class TestSecondaryWindows : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void madeHiddenAtFirstUse();
    void helpText();
    void helpOpensAtMainCornerAndEnterCloses();
    void helpClosesWithEnterAfterClickInText();
    void photoWindowPlaceAndPicture();
    void escapeClosesAsOkDoes_data();
    void escapeClosesAsOkDoes();
    void focusBackInTheInputBoxAfterEachWindow_data();
    void focusBackInTheInputBoxAfterEachWindow();
    void helpShowsWithFocusOnOkEveryTime();
    void dragInHelpTextSelectsNothing();
    void helpTextTabMovesOnAndCentringStays();
    void photoOkCentresGlyphAndCaption();
    void messageWindowCentredAndReturnRunsActivation();

private:
    // Runs `whileShown` inside the modal showing that `open` starts.
    void selectFeetToMeters();
    bool inchesToMillimetersSelected() const;
};

void TestSecondaryWindows::init()
{
    // The environment is reset before the window is created, so the window starts from the reset
    // state. A failed QVERIFY in init makes Qt Test skip the test function instead of running it
    // without a window.
    resetEnvironment();
    QVERIFY(createWindow());
}

void TestSecondaryWindows::cleanup()
{
    tearDown();
}

void TestSecondaryWindows::selectFeetToMeters()
{
    // Entry 2 is used because it is not the default entry 0. Moving the selection away from 0
    // gives later checks something that the activation steps would visibly undo.
    auto *group = window->findChild<TRadioGroup *>("LengthI2M");
    QTest::mouseClick(group->buttons()[2], Qt::LeftButton);
    QVERIFY(group->buttons()[2]->isChecked());
}

bool TestSecondaryWindows::inchesToMillimetersSelected() const
{
    // Index 0 is what the activation steps select, so after selectFeetToMeters a true result means
    // they ran and a false one means they did not.
    return window->findChild<TRadioGroup *>("LengthI2M")->itemIndex() == 0;
}

// The photo, help and message windows belong to the main window and are
// made, hidden, the first time each is needed; none exists at start.
void TestSecondaryWindows::madeHiddenAtFirstUse()
{
    // A separate set of windows is made here, so the searches below start from a main window whose
    // accessors have not been called by this test. The lambda reads the fixture's date at each
    // call and captures this, so the set must not outlive the test object; being a local, it does
    // not.
    ProgramWindows fresh = createProgramWindows([this] { return today; });
    TPagesDlg *main = fresh.PagesDlg.get();
    QVERIFY(!main->findChild<TAboutBox *>());
    QVERIFY(!main->findChild<THelpForm *>());
    QVERIFY(!main->findChild<Tform_Message *>());
    THelpForm *help = main->helpForm();
    QCOMPARE(help->parent(), main);
    // A second request has to give the same window back, and the count on the next line rules out
    // a further one made alongside it.
    QCOMPARE(main->helpForm(), help);
    QCOMPARE(main->findChildren<THelpForm *>().size(), 1);
    // Asking for the help window must not bring the photo window into being as well; each is made
    // on its own request.
    QVERIFY(!main->findChild<TAboutBox *>());
    QCOMPARE(main->aboutBox()->parent(), main);
    QCOMPARE(main->messageWindow()->parent(), main);
    // The order in which the two arguments are evaluated is not fixed, which does no harm because
    // the line above has already made the window.
    QCOMPARE(main->messageWindow(), main->findChild<Tform_Message *>());

    // From here on the fixture's own windows are checked, not the fresh set.
    QVERIFY(window->isVisible());
    QVERIFY(!aboutBox->isVisible());
    QVERIFY(!helpForm->isVisible());
    QVERIFY(!messageWindow->isVisible());
    QCOMPARE(helpForm->windowTitle(), QStringLiteral("Calvane Help"));
    QCOMPARE(helpForm->size(), QSize(542, 395));
    QCOMPARE(aboutBox->size(), QSize(225, 271));
    QCOMPARE(messageWindow->size(), QSize(247, 58));
    QVERIFY(messageWindow->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(messageWindow->windowFlags() & Qt::WindowStaysOnTopHint);
    // The casts give both list entries one type, which the braced list needs for its element type
    // to be deduced. The two flags are tested together, so finding either one fails the check.
    for (QWidget *dialog : {static_cast<QWidget *>(helpForm), static_cast<QWidget *>(aboutBox)})
        QVERIFY(!(dialog->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
}

void TestSecondaryWindows::helpText()
{
    auto *memo = helpForm->findChild<QTextEdit *>("Memo1");
    QTextDocument *text = memo->document();
    // Blocks are the document's paragraphs, numbered from 0, so with 23 of them the last is number
    // 22, checked further down.
    QCOMPARE(text->blockCount(), 23);
    QCOMPARE(text->findBlockByNumber(0).text(), QString());
    QCOMPARE(text->findBlockByNumber(1).text(), QStringLiteral("Thank you for using this program."));
    QCOMPARE(text->findBlockByNumber(7).text(),
             QStringLiteral("You  have the option to change the decimal point from 0 to 10"));
    // One sentence runs over blocks 13 and 14, which pins the line breaks as fixed parts of the
    // text and not as the result of wrapping.
    QCOMPARE(text->findBlockByNumber(13).text(),
             QStringLiteral("at the screen center by default. With the \"Display on Screen"));
    QCOMPARE(text->findBlockByNumber(14).text(),
             QStringLiteral("Center\" option ticked the program will start in the middle of the"));
    QCOMPARE(text->findBlockByNumber(22).text(), QStringLiteral("Website automatically."));
    // The mask drops the vertical alignment bits, so only the horizontal part is compared. Every
    // block is visited, the empty ones included.
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
        QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The text can be edited, which is why other tests check that Tab, Return and Undo leave it as
    // it was.
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void TestSecondaryWindows::helpOpensAtMainCornerAndEnterCloses()
{
    window->move(200, 100);
    // Sets the marker for the last check of this test: had closing the help window run the
    // activation steps, the selection would be back at entry 0.
    selectFeetToMeters();
    whileModal([&] { window->findChild<QAction *>("Help1")->trigger(); },
               [&] {
                   QVERIFY(helpForm->isVisible());
                   QCOMPARE(helpForm->pos(), QPoint(200, 100));
                   // Focus arrives through the event loop after the window is shown, so the check
                   // polls instead of comparing once. The key then goes to whichever widget really
                   // holds the focus.
                   QTRY_COMPARE(QApplication::focusWidget(), helpForm->findChild<QPushButton *>("OKButton"));
                   QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
               });
    QVERIFY(!helpForm->isVisible());
    // Closing through the OK button leaves the Rejected result, so callers cannot tell OK from Esc
    // by it.
    QCOMPARE(helpForm->result(), int(QDialog::Rejected));
    // The window takes the focus back, though no window manager hands it
    // back here; closing a modal window does not run the activation steps.
    QTRY_COMPARE(QGuiApplication::focusWindow(), window->windowHandle());
    QVERIFY(!inchesToMillimetersSelected());
}

void TestSecondaryWindows::helpClosesWithEnterAfterClickInText()
{
    whileModal([&] { window->findChild<QAction *>("Help1")->trigger(); },
               [&] {
                   auto *memo = helpForm->findChild<QTextEdit *>("Memo1");
                   auto *ok = helpForm->findChild<QPushButton *>("OKButton");
                   QTRY_COMPARE(QApplication::focusWidget(), ok);
                   QTest::keyClick(ok, Qt::Key_Tab); // the keyboard still reaches the text
                   QCOMPARE(QApplication::focusWidget(), memo);
                   // A text edit receives its mouse events on the viewport, so the click goes
                   // there and not to the edit itself. The focus is in the text at this point and
                   // the click has to send it to OK, from where Enter closes the window.
                   QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(100, 60));
                   QCOMPARE(QApplication::focusWidget(), ok);
                   // Key_Enter is the keypad's key, distinct from the Key_Return sent in other
                   // tests.
                   QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
               });
    QVERIFY(!helpForm->isVisible());
}

void TestSecondaryWindows::photoWindowPlaceAndPicture()
{
    // Partly off the screen is fine.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The main window's left edge is 100 pixels inside the right edge of the screen. The photo
    // window opens 162 further right and 72 further down, so its corner is at width + 62 and 112.
    // Any placement that pulled it back onto the screen would fail the comparison.
    const QPoint mainAt(screen.width() - 100, 40);
    window->move(mainAt);
    whileModal([&] { window->KnowClick(); },
               [&] {
                   QVERIFY(aboutBox->isVisible());
                   QCOMPARE(aboutBox->pos(), mainAt + QPoint(162, 72));
                   auto *photo = aboutBox->findChild<QLabel *>("PhotoImage");
                   QCOMPARE(photo->size(), QSize(177, 145));
                   QVERIFY(photo->hasScaledContents());
                   // The label returns the picture at its own size of 320 by 288; the scaled
                   // contents setting is what fits it into the 177 by 145 label when painted.
                   QCOMPARE(photo->pixmap().size(), QSize(320, 288));
                   auto *ok = aboutBox->findChild<QToolButton *>("SpeedButton1");
                   QCOMPARE(ok->focusPolicy(), Qt::NoFocus);
                   QVERIFY(!ok->icon().isNull());
                   QTest::mouseClick(ok, Qt::LeftButton);
               });
    QVERIFY(!aboutBox->isVisible());
}

void TestSecondaryWindows::escapeClosesAsOkDoes_data()
{
    // Column names and types must match the QFETCH lines of the test with the same name less its
    // _data ending, which runs once for each row.
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("inText"); // the help window's focus moved on to its text first
    QTest::addRow("help, the focus on OK") << "help" << false;
    QTest::addRow("help, the focus in the text") << "help" << true;
    QTest::addRow("photo, where nothing takes the focus") << "photo" << false;
}

// Esc ends the showing as OK does: hidden, with the cancel result. The
// photo window's OK is for the mouse only, so without Esc a keyboard would
// be held there.
void TestSecondaryWindows::escapeClosesAsOkDoes()
{
    QFETCH(QString, which);
    QFETCH(bool, inText);
    // The two pointers have different types, so both are cast to QDialog to give the conditional
    // expression a single one.
    QDialog *dialog = which == "help" ? static_cast<QDialog *>(helpForm) : static_cast<QDialog *>(aboutBox);
    // Starts false so that a check failing early inside the second lambda, which returns from that
    // lambda only, also fails the check after the call.
    bool closedByEscape = false;
    whileModal(
        [&] {
            if (which == "help")
                window->findChild<QAction *>("Help1")->trigger();
            else
                window->KnowClick();
        },
        [&] {
            // Keys are sent only once the dialog is the active window; before that the focus
            // widget could still be one of the main window's.
            QTRY_COMPARE(QApplication::activeWindow(), dialog);
            if (inText) {
                QTRY_VERIFY(QApplication::focusWidget());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), helpForm->findChild<QTextEdit *>("Memo1"));
            }
            // In the photo window no widget takes the focus, so the key goes to the dialog itself.
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            QTest::keyClick(target, Qt::Key_Escape);
            // Visibility is read right after the key press, while the modal showing is still being
            // driven, so a hidden dialog here is the work of Esc.
            closedByEscape = !dialog->isVisible();
        });
    QVERIFY(closedByEscape);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
}

void TestSecondaryWindows::focusBackInTheInputBoxAfterEachWindow_data()
{
    // The strings in the open and close columns are compared literally in the test, so a changed
    // spelling sends a row down another branch. "OK clicked" is not compared at all: it is what
    // remains after Enter, Esc and the close request.
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addRow("help: Alt+H, Enter") << "help"
                                        << "Alt+H"
                                        << "Enter";
    QTest::addRow("help: Alt+H, Esc") << "help"
                                      << "Alt+H"
                                      << "Esc";
    QTest::addRow("help: Alt+H from a conversion's button, Enter") << "help"
                                                                   << "Alt+H from a button"
                                                                   << "Enter";
    QTest::addRow("help: the menu bar clicked, OK clicked") << "help"
                                                            << "click"
                                                            << "OK clicked";
    QTest::addRow("help: the menu bar clicked, the close request") << "help"
                                                                   << "click"
                                                                   << "close request";
    QTest::addRow("photo: Know\" clicked, OK clicked") << "photo"
                                                       << "click"
                                                       << "OK clicked";
    QTest::addRow("photo: Know\" clicked, Esc") << "photo"
                                                << "click"
                                                << "Esc";
    QTest::addRow("photo: Know\" clicked, the close request") << "photo"
                                                              << "click"
                                                              << "close request";
}

// However a window was opened and closed, the main window is active again
// with the focus in the input box, where typing works, and nothing else of
// it changed: the selection and the result stay, the activation steps do
// not run. No window manager hands the focus back here.
void TestSecondaryWindows::focusBackInTheInputBoxAfterEachWindow()
{
    QFETCH(QString, which);
    QFETCH(QString, open);
    QFETCH(QString, close);
    auto *input = window->findChild<QLineEdit *>("MemoInput");
    auto *result = window->findChild<QLineEdit *>("MemoOutput");
    QTest::keyClicks(input, "12");
    selectFeetToMeters();
    const QString before = result->text();
    // 12 feet are 3.6576 metres, which without decimals rounds to 4; the leading space is part of
    // the output.
    QCOMPARE(before, QStringLiteral(" 4"));
    QDialog *dialog = which == "help" ? static_cast<QDialog *>(helpForm) : static_cast<QDialog *>(aboutBox);

    whileModal(
        [&] {
            QWidget *from = input;
            // This exact match comes before the prefix match below, which also accepts this
            // string. Here only the widget that gets the key changes, from the input box to the
            // button.
            if (open == "Alt+H from a button") {
                from = window->findChild<TRadioGroup *>("LengthI2M")->buttons()[2];
                from->setFocus(Qt::TabFocusReason);
                QCOMPARE(QApplication::focusWidget(), from);
            }
            if (open.startsWith("Alt+H")) {
                QTest::keyClick(from, Qt::Key_H, Qt::AltModifier);
            } else if (which == "help") {
                QMenuBar *bar = window->menuBar();
                // The menu bar draws its items itself, so the click is aimed at the centre of the
                // action's rectangle in the bar's own coordinates.
                QTest::mouseClick(bar, Qt::LeftButton, {},
                                  bar->actionGeometry(window->findChild<QAction *>("Help1")).center());
            } else {
                QTest::mouseClick(window->findChild<QLabel *>("Label5"), Qt::LeftButton);
            }
        },
        [&] {
            QTRY_COMPARE(QApplication::activeWindow(), dialog);
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            if (close == "Enter")
                QTest::keyClick(target, Qt::Key_Return);
            else if (close == "Esc")
                QTest::keyClick(target, Qt::Key_Escape);
            else if (close == "close request")
                dialog->close();
            else if (which == "help")
                QTest::mouseClick(helpForm->findChild<QPushButton *>("OKButton"), Qt::LeftButton);
            else
                QTest::mouseClick(aboutBox->findChild<QToolButton *>("SpeedButton1"), Qt::LeftButton);
            QVERIFY(!dialog->isVisible());
        });
    // The wait covers the activation, which arrives through events; the focus in the input box
    // must already be in place once it is done.
    QTRY_COMPARE(QApplication::activeWindow(), window.get());
    QCOMPARE(QApplication::focusWidget(), input);
    // Assistive technology has to see the same focus, so the accessible state is asked for as well
    // as Qt's focus widget.
    QVERIFY(QAccessible::queryAccessibleInterface(input)->state().focused);
    // The menu bar's flash of the item chosen by its shortcut ends (the
    // mouse's hover over an item is its own).
    if (open.startsWith("Alt+H"))
        QTRY_COMPARE(window->menuBar()->activeAction(), nullptr);
    QCOMPARE(window->findChild<TRadioGroup *>("LengthI2M")->itemIndex(), 2);
    // Compared before the next key is typed, since typing changes the input that the result
    // depends on.
    QCOMPARE(result->text(), before);
    // Typing shows that the focus is usable and the caret sits at the end: "12" becomes "125". Had
    // the return of the focus selected the whole text, the key would have replaced it and left
    // "5".
    QTest::keyClicks(QApplication::focusWidget(), "5");
    QCOMPARE(input->text(), QStringLiteral("125"));
}

void TestSecondaryWindows::helpShowsWithFocusOnOkEveryTime()
{
    auto *memo = helpForm->findChild<QTextEdit *>("Memo1");
    auto *ok = helpForm->findChild<QPushButton *>("OKButton");
    whileModal([&] { window->findChild<QAction *>("Help1")->trigger(); },
               [&] {
                   QTRY_COMPARE(QApplication::focusWidget(), ok);
                   QTest::keyClick(ok, Qt::Key_Tab);
                   QCOMPARE(QApplication::focusWidget(), memo);
                   // The focus stays in the text at closing, so the second showing proves that the
                   // focus is set to OK afresh each time and not just kept from before.
                   helpForm->close(); // the platform's close request, the focus left in the text
               });
    QVERIFY(!helpForm->isVisible());
    // A Return that reached the text instead of OK would split a paragraph and raise this count,
    // which is compared again after the second showing.
    const int lines = memo->document()->blockCount();
    whileModal([&] { window->findChild<QAction *>("Help1")->trigger(); },
               [&] {
                   QTRY_COMPARE(QApplication::focusWidget(), ok);
                   QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
               });
    QVERIFY(!helpForm->isVisible());
    QCOMPARE(memo->document()->blockCount(), lines);
}

void TestSecondaryWindows::dragInHelpTextSelectsNothing()
{
    auto *memo = helpForm->findChild<QTextEdit *>("Memo1");
    whileModal([&] { window->findChild<QAction *>("Help1")->trigger(); },
               [&] {
                   QTRY_COMPARE(QApplication::focusWidget(), helpForm->findChild<QPushButton *>("OKButton"));
                   QWidget *text = memo->viewport();
                   QTest::mousePress(text, Qt::LeftButton, {}, QPoint(40, 30));
                   // Moves with the button held down, as a drag sends them.
                   for (const QPoint to : {QPoint(200, 90), QPoint(420, 150)}) {
                       // A move has no button of its own, hence NoButton, while the held buttons
                       // say LeftButton. A text edit extends a selection only while the left
                       // button is reported as held, so without it the check would pass for
                       // nothing.
                       QMouseEvent move(QEvent::MouseMove, to, text->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                                        Qt::NoModifier);
                       QApplication::sendEvent(text, &move);
                   }
                   QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(420, 150));
                   QVERIFY(!memo->textCursor().hasSelection());
                   // A double click normally selects the word under the pointer, a second way to a
                   // selection that the drag does not cover.
                   QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(100, 60));
                   QVERIFY(!memo->textCursor().hasSelection());
                   QCOMPARE(QApplication::focusWidget(), helpForm->findChild<QPushButton *>("OKButton"));
               });
}

// In the help text Tab moves the focus on, as in the main window's texts,
// and Undo takes back typed edits only: the lines stay centred.
void TestSecondaryWindows::helpTextTabMovesOnAndCentringStays()
{
    auto *memo = helpForm->findChild<QTextEdit *>("Memo1");
    auto *ok = helpForm->findChild<QPushButton *>("OKButton");
    const QString text = memo->toPlainText();
    // Centring is stored in each block's format and does not show in the plain text, so it needs
    // its own check beside the text comparison.
    const auto allCentred = [memo] {
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
            if ((block.blockFormat().alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignHCenter)
                return false;
        }
        return true;
    };
    whileModal([&] { window->findChild<QAction *>("Help1")->trigger(); },
               [&] {
                   QTRY_COMPARE(QApplication::focusWidget(), ok);
                   QTest::keyClick(ok, Qt::Key_Tab);
                   QCOMPARE(QApplication::focusWidget(), memo);
                   // Nothing has been typed yet. If the setting of the text or its centring were
                   // on the undo stack, this would take it back.
                   QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
                   QCOMPARE(memo->toPlainText(), text);
                   QVERIFY(allCentred());
                   QTest::keyClick(memo, Qt::Key_Tab);
                   QCOMPARE(QApplication::focusWidget(), ok);
                   // Equal text shows that Tab moved the focus without also putting a tab
                   // character into the text.
                   QCOMPARE(memo->toPlainText(), text);

                   QTest::keyClick(ok, Qt::Key_Tab);
                   // Ctrl+End puts the caret behind the last character, so the typed mark is
                   // appended and the expected text is simply the old one plus "!".
                   QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
                   QTest::keyClicks(memo, "!");
                   QCOMPARE(memo->toPlainText(), text + "!");
                   QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
                   // The first undo removes the "!"; this second one finds no typed edit left and
                   // must not reach the text or its formatting.
                   QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
                   QCOMPARE(memo->toPlainText(), text);
                   QVERIFY(allCentred());
               });
}

// The photo window's OK shows glyph and caption in the middle of the
// button: as much room on their left as on their right.
void TestSecondaryWindows::photoOkCentresGlyphAndCaption()
{
    auto *ok = aboutBox->findChild<QToolButton *>("SpeedButton1");
    // The button is drawn once with its glyph and caption and once without. The pixels that differ
    // belong to those two, whatever the style paints as background.
    const QImage drawn = ok->grab().toImage();
    const QString text = ok->text();
    const QIcon icon = ok->icon();
    ok->setText(QString());
    ok->setIcon(QIcon());
    const QImage empty = ok->grab().toImage();
    // Text and icon are put back before any check can return early, so the button is whole again
    // in either case.
    ok->setText(text);
    ok->setIcon(icon);

    // The starting values are deliberately crossed: if no pixel differs, right stays at -1 and
    // left at the width, and the check after the loops fails.
    int left = drawn.width();
    int right = -1;
    // A margin of 4 pixels on each side is left out, so differences at the button's edge do not
    // count as glyph or caption.
    for (int y = 4; y < drawn.height() - 4; ++y) {
        for (int x = 4; x < drawn.width() - 4; ++x) {
            if (drawn.pixel(x, y) != empty.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY(right > left);
    // The grabbed image is measured in device pixels, so the tolerance of 2 is scaled: at a ratio
    // of 2 the two sides may differ by 4.
    const qreal ratio = drawn.devicePixelRatio();
    const int roomLeft = left;
    // Right is the index of the last differing column, hence the minus 1. In an image 100 wide
    // with columns 20 to 79 drawn, there are 20 on the left and 100 - 1 - 79 = 20 on the right.
    const int roomRight = drawn.width() - 1 - right;
    QVERIFY2(std::abs(roomLeft - roomRight) <= 2 * ratio,
             qPrintable(QStringLiteral("%1 px left, %2 px right").arg(roomLeft).arg(roomRight)));
}

void TestSecondaryWindows::messageWindowCentredAndReturnRunsActivation()
{
    selectFeetToMeters();
    // This window is not run through whileModal: showMessage returns while it is still up, and the
    // test goes on beside it.
    messageWindow->showMessage(QStringLiteral("Checking for an update"));
    QVERIFY(messageWindow->isVisible());
    QCOMPARE(messageWindow->message(), QStringLiteral("Checking for an update"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Integer division drops the half pixel: on a screen of 1920 by 1080 the corner is at 836 and
    // 511.
    const QPoint centred((screen.width() - 247) / 2, (screen.height() - 58) / 2);
    QCOMPARE(messageWindow->pos(), centred);
    // The message window must really hold the focus first, otherwise the main window would have
    // nothing to get back and its activation would not be put to the test.
    QTRY_COMPARE(QGuiApplication::focusWindow(), messageWindow->windowHandle());

    // The focus returning from it runs the activation steps: the default
    // selection comes back.
    messageWindow->close();
    // Closing alone is not relied on to return the focus, so the main window is activated
    // explicitly.
    window->activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), window->windowHandle());
    QVERIFY(inchesToMillimetersSelected());

    // Shown again at the same place.
    messageWindow->showMessage(QStringLiteral("again"));
    QCOMPARE(messageWindow->pos(), centred);
    messageWindow->close();
}

// The class uses Q_OBJECT inside a .cpp file, so moc's output for it has to be included here,
// after the class is declared.
CALVANE_TEST_MAIN(TestSecondaryWindows, TApplication)

#include "tst_secondarywindows.moc"
