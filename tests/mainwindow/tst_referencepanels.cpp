// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "buildsettings.h"
#include "controls/tgroupbox.h"
#include "controls/tjdurllabel.h"
#include "controls/tpagecontrol.h"
#include "controls/tradiogroup.h"
#include "openedlinks.h"
#include "testmain.h"
#include "windowfixture.h"
#include "windows/aboutbox.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

// Drives the main window's captioned boxes, reference texts and links through Qt Test, mostly with
// simulated clicks and keys, and checks the state that follows. init() creates the window anew for
// each test function and each data row and cleanup() takes it down, so the focus, typed input or
// hover colour left by one case does not reach the next. The functions ending in _data supply the
// rows that the function of the same name fetches. Tests that need a certain page on screen call
// showPage() first, and those that follow a link compare the URLs gathered by OpenedLinks or the
// error box recorded in messages.
class TestReferencePanels : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void panelCaptions_data();
    void panelCaptions();
    void pressInTextFocusesInput_data();
    void pressInTextFocusesInput();
    void eniacTextIsEditableByKeyboard();
    void atomicWeightsScrollButCannotBeEdited();
    void atomicColumnsStandUnderTheHeading();
    void linksFollowThePointer();
    void linksOpenTheirAddresses();
    void linkWithoutAnOpenerSaysSo_data();
    void linkWithoutAnOpenerSaysSo();
    void addressesWithoutSchemeGetHttp_data();
    void addressesWithoutSchemeGetHttp();
    void webLinkCompletesTheSentence();
    void tooltips();
    void onlyTheTenthWordOpensThePhoto();

private:
    void showPage(int index);
    // findChild() matches both object name and type and returns null if either differs. The tests
    // mostly use the results of these helpers directly, so renaming a widget or changing its class
    // means changing the names here too.
    QLineEdit *input() const { return window->findChild<QLineEdit *>("MemoInput"); }
    QLineEdit *output() const { return window->findChild<QLineEdit *>("MemoOutput"); }
    QPlainTextEdit *memo(const char *name) const { return window->findChild<QPlainTextEdit *>(name); }
    TJDUrlLabel *link(const char *name) const { return window->findChild<TJDUrlLabel *>(name); }
};

void TestReferencePanels::init()
{
    resetEnvironment();
    // When this check fails, Qt Test does not run the test function, which is why the tests use
    // window without checking it.
    QVERIFY(createWindow());
}

void TestReferencePanels::cleanup()
{
    tearDown();
}

void TestReferencePanels::showPage(int index)
{
    auto *pages = window->findChild<TPageControl *>("PageControl");
    // Clicks the tab as a user would instead of setting the index, so the tab bar and whatever
    // reacts to the click take part.
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(index).center());
    // A failed comparison returns from this helper only: the test is marked as failed, but the
    // caller carries on with its next line.
    QCOMPARE(pages->currentIndex(), index);
}

void TestReferencePanels::panelCaptions_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("page");

    // The captions are compared character by character. The outer spaces and the differing
    // capitals ("Did you Know", "Did You Know") are part of what is expected.
    QTest::addRow("Length, texts") << "DidYouKnow1" << " Did you Know ? " << "TabSheet1";
    QTest::addRow("Length, link") << "DidYouKnow2" << " Did you Know ? " << "TabSheet1";
    QTest::addRow("Weight, planets") << "DidYouKnow3" << " Did you know ? " << "TabSheet2";
    QTest::addRow("Weight, photo word") << "GroupBox1" << " Did you know ? " << "TabSheet2";
    QTest::addRow("Velocity") << "DidYouKnow6" << " Did You Know ? " << "TabSheet5";
    QTest::addRow("Temperatures") << "DidYouKnow7" << " Did you know ? " << "TabSheet6";
    QTest::addRow("About") << "GroupBox3" << "Did You Know? " << "TabSheet8";
    // clang-format on
}

void TestReferencePanels::panelCaptions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, page);
    auto *box = window->findChild<TGroupBox *>(name);
    // Stops here on an unknown name, before box is dereferenced below.
    QVERIFY(box);
    QCOMPARE(box->title(), caption);
    QVERIFY(box->font().bold());
    QCOMPARE(box->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // isAncestorOf() accepts any depth, so the box may sit inside another container as long as
    // that container is on the page.
    QVERIFY(window->findChild<QWidget *>(page)->isAncestorOf(box));
}

void TestReferencePanels::pressInTextFocusesInput_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("gesture");

    // Object name, index of the page and number of lines of each text. Five texts with five
    // gestures each give 25 rows, named like "Memo1, left drag".
    const struct { const char *name; int page; int lines; } texts[] = {
        {"Memo1", 0, 33}, {"Memo2", 1, 170}, {"Memo3", 4, 5}, {"Memo5", 5, 81}, {"Memo6", 7, 109}};
    for (const auto &text : texts) {
        for (const char *gesture : {"left drag", "right press", "middle click", "double click", "triple click"})
            QTest::addRow("%s, %s", text.name, gesture) << text.name << text.page << text.lines << gesture;
    }
    // clang-format on
}

// Any press in a reference text, of any button, single, double or triple,
// only sends the focus to the input box and recomputes, also when the box
// had the focus already: the text stays as it was, with no selection.
void TestReferencePanels::pressInTextFocusesInput()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(int, lines);
    QFETCH(QString, gesture);
    // The input 2 with one decimal is the basis of the "50.8" expected after each gesture. It is
    // typed before the page changes, so the expectation also relies on the page change leaving the
    // conversion as it was.
    QTest::keyClicks(input(), "2");
    chooseDecimals(1);
    showPage(page);
    QPlainTextEdit *text = memo(name.toLatin1().constData());
    QCOMPARE(text->document()->blockCount(), lines);
    QCOMPARE(text->palette().color(QPalette::Text), QColor(0, 0, 255));
    const QString before = text->toPlainText();
    // What a middle click would paste, where the platform has a selection.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"), QClipboard::Selection);
    // A scroll area gets its mouse events through its viewport, so the gestures are aimed there
    // and not at the text widget itself.
    QWidget *area = text->viewport();
    const QPoint at(30, 20);
    const auto perform = [&] {
        if (gesture == "left drag") {
            QTest::mousePress(area, Qt::LeftButton, {}, at);
            // Built by hand so that the event says the left button is held down, which makes it a
            // drag. The button that caused the event is NoButton, as for any move.
            QMouseEvent move(QEvent::MouseMove, QPoint(90, 60), area->mapToGlobal(QPoint(90, 60)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &move);
            QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(90, 60));
        } else if (gesture == "right press") {
            QTest::mouseClick(area, Qt::RightButton, {}, at);
        } else if (gesture == "middle click") {
            QTest::mouseClick(area, Qt::MiddleButton, {}, at);
        } else {
            QTest::mouseDClick(area, Qt::LeftButton, {}, at);
            // Qt's text edits take a press at the same spot shortly after a double click as a
            // triple click, which would normally select the whole paragraph.
            if (gesture == "triple click")
                QTest::mouseClick(area, Qt::LeftButton, {}, at);
        }
    };
    // From somewhere else, then with the focus already in the input box.
    for (QWidget *from : {static_cast<QWidget *>(output()), static_cast<QWidget *>(input())}) {
        // In the second round the input box already has the focus, so no change of focus can set
        // off the recomputation; the press itself has to do it.
        from->setFocus();
        // Puts a wrong result in place, so that "50.8" can only come from a recomputation made
        // during the gesture.
        output()->setText(QStringLiteral("stale"));
        perform();
        QVERIFY(input()->hasFocus());
        QCOMPARE(output()->text(), QStringLiteral("50.8"));
        QVERIFY(!text->textCursor().hasSelection());
        QCOMPARE(text->toPlainText(), before);
    }
}

void TestReferencePanels::eniacTextIsEditableByKeyboard()
{
    // No group on this page has a selection: Tab from the input box comes
    // to the first item of the first group, and from there, in the page's
    // tab order, to the text.
    showPage(4);
    QVERIFY(input()->hasFocus());
    QTest::keyClick(input(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window->findChild<TRadioGroup *>("VelocityFrom")->buttons().first());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QPlainTextEdit *eniac = memo("Memo3");
    QCOMPARE(QApplication::focusWidget(), eniac);
    QVERIFY(!eniac->isReadOnly());
    // Moves the cursor to the very start, so the typed words land in front of the text, where
    // startsWith() looks for them.
    QTest::keyClick(eniac, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(eniac, "Fact: ");
    QVERIFY(eniac->toPlainText().startsWith("Fact: "));
    QCOMPARE(eniac->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Tab leaves the text rather than typing a tab.
    QTest::keyClick(eniac, Qt::Key_Tab);
    // The text is the last stop in the tab order, which wraps round to the input box.
    QVERIFY(input()->hasFocus());
    QVERIFY(!eniac->toPlainText().contains(QLatin1Char('\t')));
}

void TestReferencePanels::atomicWeightsScrollButCannotBeEdited()
{
    showPage(7);
    // Gives Tab a known starting point; the next stop must be the text itself.
    input()->setFocus();
    QTest::keyClick(input(), Qt::Key_Tab);
    QPlainTextEdit *weights = memo("Memo6");
    QCOMPARE(QApplication::focusWidget(), weights);
    const QString before = weights->toPlainText();
    QTest::keyClicks(weights, "xyz");
    QCOMPARE(weights->toPlainText(), before);
    QCOMPARE(weights->verticalScrollBar()->value(), 0);
    // If Down moves a cursor and not the view, the scroll bar leaves 0 only once the cursor passes
    // the last visible line. The number of presses must therefore exceed the number of lines the
    // box shows.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(weights, Qt::Key_Down);
    QVERIFY(weights->verticalScrollBar()->value() > 0);
}

// The symbols, numbers and weights start under the heading's words, as
// laid out on screen, or as near as the widest entry before them allows;
// no line wraps.
void TestReferencePanels::atomicColumnsStandUnderTheHeading()
{
    showPage(7);
    auto *heading = window->findChild<QLabel *>("Label10");
    QPlainTextEdit *weights = memo("Memo6");
    QWidget *box = heading->parentWidget();
    const QString headingText = heading->text();
    const QFontMetrics headingMetrics(heading->font());
    // Gives the x of a word on the group box: the left edge of the label's contents plus the width
    // of the text before the word. The word must occur in the heading: indexOf() gives -1 for a
    // missing one, and left(-1) returns the whole text, so the result would be the heading's end.
    const auto headingX = [&](const QString &word) {
        return heading->x() + heading->contentsRect().left()
               + headingMetrics.horizontalAdvance(headingText.left(headingText.indexOf(word)));
    };
    const int headingColumns[] = {headingX("Symbol"), headingX("Atomic #"), headingX("Atomic weight")};
    // Fields are moved along by whole dots, so one dot's width is the finest step a column can be
    // placed with. It serves as the tolerance below.
    const int dotWidth = QFontMetrics(weights->font()).horizontalAdvance(QLatin1Char('.'));
    // Groups 1, 3, 5 and 7 are the name, symbol, number and weight; groups 2, 4 and 6 are the runs
    // of dots between them. "Iron...Fe...26...55.8" would give Fe, 26 and 55.8 as the three
    // columns.
    const QRegularExpression form(QStringLiteral(R"(^([A-Za-z0]+)(\.+)([A-Za-z]+)(\.+)(\d+)(\.+)([\d.]+)$)"));

    // Where each field and the run of dots before it start, on the group box.
    struct Line {
        int starts[3];
        int runStarts[3];
        qsizetype dots[3];
        QString text;
    };
    QList<Line> lines;
    QTextDocument *document = weights->document();
    // Converts positions inside a text line to the group box's coordinates, the same ones
    // headingX() uses, so that the two can be compared.
    const int textLeft = weights->viewport()->mapTo(box, QPoint(0, 0)).x() + int(document->documentMargin());
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        // The layout of a plain text edit is lazy: a block that has not been shown may have no
        // lines yet. Without this call first, lineCount() and lineAt() below could not be relied
        // on.
        document->documentLayout()->blockBoundingRect(block); // lays the block out
        QCOMPARE(block.layout()->lineCount(), 1);
        const auto match = form.match(block.text());
        QVERIFY2(match.hasMatch(), qPrintable(block.text()));
        const QTextLine line = block.layout()->lineAt(0);
        Line found{{}, {}, {}, block.text()};
        for (int column = 0; column < 3; ++column) {
            // Columns 0, 1 and 2 are groups 3, 5 and 7, and the dots before each are the group one
            // lower: 2, 4 and 6.
            const int field = 3 + 2 * column;
            found.starts[column] = textLeft + int(line.cursorToX(int(match.capturedStart(field))));
            found.runStarts[column] = textLeft + int(line.cursorToX(int(match.capturedStart(field - 1))));
            found.dots[column] = match.capturedLength(field - 1);
        }
        lines << found;
    }
    QCOMPARE(lines.size(), 109);

    for (int column = 0; column < 3; ++column) {
        // The leftmost place where every line still has room for two dots before this column. With
        // dots 4 wide and the longest preceding entry ending at 110, that is 118.
        int needed = 0;
        for (const Line &line : std::as_const(lines))
            needed = std::max(needed, line.runStarts[column] + 2 * dotWidth);
        // The heading wins unless an entry is in the way: with the word at 100 and 118 needed, the
        // column belongs at 118; with the word at 130, it belongs at 130.
        const int place = std::max(headingColumns[column], needed);
        for (const Line &line : std::as_const(lines)) {
            // A line with exactly 19 dots may end left of the place. If its dots start at 20 and
            // are 4 wide, the field starts at 96, which is accepted for a place of 118. Any other
            // line must be within one dot's width, and no line may overshoot by more.
            const bool fallsShort = line.dots[column] == 19 && line.starts[column] < place;
            QVERIFY2(fallsShort || std::abs(line.starts[column] - place) <= dotWidth,
                     qPrintable(QStringLiteral("%1: column %2 at %3, wanted at %4 (heading word at %5)")
                                    .arg(line.text)
                                    .arg(column)
                                    .arg(line.starts[column])
                                    .arg(place)
                                    .arg(headingColumns[column])));
        }
    }
}

void TestReferencePanels::linksFollowThePointer()
{
    for (const char *name : {"JDUrlLabel1", "JDUrlLabel2"}) {
        TJDUrlLabel *label = link(name);
        // The colour before the first hover differs from the one after it: blue at first and while
        // hovered, dark blue once the pointer has left. This check therefore has to come before
        // the enter event.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(!label->font().underline());
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        // Sent straight to the label and handled before sendEvent() returns, so neither a real
        // pointer nor a visible page is needed.
        QApplication::sendEvent(label, &enter);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(label->font().underline());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QVERIFY(!label->font().underline());
    }
}

void TestReferencePanels::linksOpenTheirAddresses()
{
    // Has to exist before the clicks, as its list is what the opened URLs are read from.
    OpenedLinks opened({"http", "https", "mailto"});
    QCOMPARE(link("JDUrlLabel1")->address(), QStringLiteral(CALVANE_WEB_SITE));
    QCOMPARE(link("JDUrlLabel1")->text(), QStringLiteral(CALVANE_WEB_SITE));
    QCOMPARE(link("JDUrlLabel2")->address(), QStringLiteral("mailto:" CALVANE_SUPPORT_MAIL));
    showPage(0);
    QTest::mouseClick(link("JDUrlLabel1"), Qt::LeftButton);
    showPage(7);
    QTest::mouseClick(link("JDUrlLabel2"), Qt::LeftButton);
    QCOMPARE(opened.links, QList<QUrl>({QUrl("http://" CALVANE_WEB_SITE), QUrl("mailto:" CALVANE_SUPPORT_MAIL)}));
}

void TestReferencePanels::linkWithoutAnOpenerSaysSo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    // The address as the error box names it, with its scheme, not as the label shows it.
    QTest::addColumn<QString>("address");
    QTest::addRow("web") << "JDUrlLabel1" << 0 << QStringLiteral("http://" CALVANE_WEB_SITE);
    QTest::addRow("mail") << "JDUrlLabel2" << 7 << QStringLiteral("mailto:" CALVANE_SUPPORT_MAIL);
}

// A desktop without xdg-open (nor any browser Qt knows) cannot open a link:
// an error box says so instead of nothing happening.
void TestReferencePanels::linkWithoutAnOpenerSaysSo()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(QString, address);
    const QByteArray path = qgetenv("PATH");
    // Null if the variable is not set, which differs from set but empty. The restoring code below
    // relies on this to leave an unset variable unset.
    const QByteArray browser = qgetenv("BROWSER");
    QTemporaryDir nothingToRun;
    // An empty directory as the whole search path means no launcher can be found by name. The
    // directory has to last until after the click.
    qputenv("PATH", QFile::encodeName(nothingToRun.path()));
    qunsetenv("BROWSER");
    showPage(page);
    // Qt's word for it: on X11 and Wayland no launcher found, offscreen none offered.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^(Unable to detect a (launcher|web browser)|This plugin "
                                                          "does not support QPlatformServices::openUrl)"));
    QTest::mouseClick(link(qPrintable(name)), Qt::LeftButton);
    // The environment is restored before any check, because a failing QCOMPARE returns at once and
    // would leave the changed PATH to the tests that follow.
    qputenv("PATH", path);
    if (!browser.isNull())
        qputenv("BROWSER", browser);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, QMessageBox::Critical);
    QCOMPARE(messages[0].text, QStringLiteral("There is no program to open %1. Install xdg-utils and choose a web "
                                              "browser and a mail program for your desktop.")
                                   .arg(address));
}

void TestReferencePanels::addressesWithoutSchemeGetHttp_data()
{
    // clang-format off
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QUrl>("opened");
    QTest::addRow("bare host and path") << "www.example.com/calvane" << false << QUrl("http://www.example.com/calvane");
    QTest::addRow("host with a port") << "www.example.com:8080/calvane" << false << QUrl("http://www.example.com:8080/calvane");
    // QUrl alone would read this as scheme "localhost" with path "8080", so a colon in the address
    // is not proof of a scheme.
    QTest::addRow("host with a port, no path") << "localhost:8080" << false << QUrl("http://localhost:8080");
    QTest::addRow("http given") << "http://www.example.com:8080/x" << false << QUrl("http://www.example.com:8080/x");
    QTest::addRow("https given") << "https://www.example.com/x" << false << QUrl("https://www.example.com/x");
    QTest::addRow("mail address") << "support@example.com" << true << QUrl("mailto:support@example.com");
    // clang-format on
}

// A link's address is handed to the opener with "http://" in front unless
// it names its scheme.
void TestReferencePanels::addressesWithoutSchemeGetHttp()
{
    QFETCH(QString, url);
    QFETCH(bool, mail);
    QFETCH(QUrl, opened);
    OpenedLinks openedLinks({"http", "https", "mailto", "www.example.com", "localhost"});
    TJDUrlLabel label;
    label.URLType = mail ? TJDUrlLabel::utMail : TJDUrlLabel::utCustom;
    label.URL = url;
    label.setText(url);
    // The label stands alone without a layout, so it gets its size here; mouseClick() without a
    // position aims at the middle of the widget.
    label.resize(200, 20);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(openedLinks.links, QList<QUrl>{opened});
}

// "... interesting links at http://" and the link read as one address.
void TestReferencePanels::webLinkCompletesTheSentence()
{
    auto *sentence = window->findChild<QLabel *>("Label8");
    TJDUrlLabel *web = link("JDUrlLabel1");
    const int width = QFontMetrics(sentence->font()).horizontalAdvance(sentence->text());
    // The text must fit its label, or the margin computed next would be negative and the sentence
    // cut off.
    QVERIFY(width <= sentence->width());
    // The sentence is centred in its label, so half of the spare width lies before it. A label at
    // 10, 400 wide with 380 of text, ends its sentence at 10 + 10 + 380 = 400.
    const int sentenceEnd = sentence->x() + (sentence->width() - width) / 2 + width;
    // One pixel of leeway covers the rounding when an odd spare width is halved.
    QVERIFY2(std::abs(web->x() - sentenceEnd) <= 1,
             qPrintable(QStringLiteral("sentence ends at %1, link starts at %2").arg(sentenceEnd).arg(web->x())));
    QCOMPARE(web->y(), 15);
    // Keeps the link inside the box's right edge: in a box 300 wide, its last pixel may be at 297
    // at most.
    QVERIFY(web->geometry().right() < window->findChild<QWidget *>("DidYouKnow2")->width() - 2);
    QCOMPARE(web->width(), web->sizeHint().width());
}

void TestReferencePanels::tooltips()
{
    QCOMPARE(window->findChild<QLabel *>("Label8")->toolTip(), QStringLiteral(" Please sign my guest book "));
    QCOMPARE(window->findChild<QLabel *>("Image2")->toolTip(), QStringLiteral("Rule Britannia"));
    QVERIFY(link("JDUrlLabel1")->toolTip().isEmpty());
    QVERIFY(link("JDUrlLabel2")->toolTip().isEmpty());
    QCOMPARE(window->findChild<QLabel *>("Label8")->text(),
             QStringLiteral("You can find more of my programs and lots of interesting links at http://"));
}

void TestReferencePanels::onlyTheTenthWordOpensThePhoto()
{
    showPage(1);
    // These neighbouring labels must not react to a click.
    for (const char *name : {"Label3", "Label4"}) {
        QTest::mouseClick(window->findChild<QLabel *>(name), Qt::LeftButton);
        QVERIFY(!aboutBox->isVisible());
    }
    auto *label3 = window->findChild<QLabel *>("Label3");
    auto *label5 = window->findChild<QLabel *>("Label5");
    // Only the joined text is checked, so where the first label ends and the second begins is left
    // open.
    QCOMPARE(label3->text() + label5->text(), QStringLiteral("By clicking the tenth word in this \"Did YouKnow\""));
    bool shown = false;
    // Queued before the click because the click is expected to open the box modally and not return
    // until it closes. The timer then fires in the box's own event loop, notes that it is visible
    // and closes it. If the click opened nothing, the timer would not have run yet and shown would
    // still be false.
    QTimer::singleShot(0, this, [&] {
        shown = aboutBox->isVisible();
        aboutBox->reject();
    });
    QTest::mouseClick(label5, Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY(!aboutBox->isVisible());
}

CALVANE_TEST_MAIN(TestReferencePanels, TApplication)

#include "tst_referencepanels.moc"
