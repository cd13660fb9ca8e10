// SPDX-License-Identifier: MIT
#include "app/application.h"
#include "content/referencetexts.h"
#include "controls/readingcaret.h"
#include "controls/tmaskedit.h"
#include "controls/tmemo.h"
#include "controls/tpagecontrol.h"
#include "testmain.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <memory>

namespace {

// Compares what text boxes answer to accessibility queries with answers worked out from a list of
// pieces that the text falls into. ask puts one of three queries to a box, expected derives the
// same result from the pieces, and both return the text with its two offsets in one value that can
// be compared and printed. The first tests build single boxes through makeBox; most of the later
// ones open the program's window through WindowFixture, calling resetEnvironment and then
// createWindow, and cleanup takes it down. The last ones follow a screen reader's review and the
// reading caret through the reference texts.
struct Answer {
    QString text;
    int start;
    int end;

    friend bool operator==(const Answer &, const Answer &) = default;
};

QByteArray describe(const Answer &answer)
{
    // An answer reads like "02 " 3-6, with quotes around the text so that spaces at its ends can
    // be seen.
    return QStringLiteral("\"%1\" %2-%3").arg(answer.text).arg(answer.start).arg(answer.end).toUtf8();
}

char *toString(const Answer &answer)
{
    // QCOMPARE finds this overload by the type of its arguments and frees the result with
    // delete[], so it must be a copy from qstrdup; the byte array itself is gone when the
    // statement ends.
    return qstrdup(describe(answer).constData());
}

const char *sideName(int side)
{
    // The sides are numbered as in ask and expected: 0 before, 1 at, 2 after.
    return side == 0 ? "before" : side == 1 ? "at" : "after";
}

Answer ask(QAccessibleTextInterface *text, int side, int offset, QAccessible::TextBoundaryType boundary)
{
    // The offsets start at -9, which expected does not produce, so a query that leaves them unset
    // cannot pass by chance.
    Answer answer{QString(), -9, -9};
    if (side == 0)
        answer.text = text->textBeforeOffset(offset, boundary, &answer.start, &answer.end);
    else if (side == 1)
        answer.text = text->textAtOffset(offset, boundary, &answer.start, &answer.end);
    else
        answer.text = text->textAfterOffset(offset, boundary, &answer.start, &answer.end);
    return answer;
}

// What a screen reader is owed, from the pieces the text falls into (the
// last one empty where an item starts at the text's very end): at an
// offset, the piece holding it, the end of the text in the last piece;
// before it and after it, the pieces on either side, or nothing at the
// text's start or end; outside the text, nothing and -1.
Answer expected(const QStringList &pieces, int side, int offset)
{
    const int length = int(pieces.join(QString()).size());
    // An offset of -1 means the end of the text. This comes before the range check, which would
    // turn it away as negative.
    if (offset == -1)
        offset = length;
    if (offset < 0 || offset > length)
        return {QString(), -1, -1};
    QList<int> starts;
    int start = 0;
    for (const QString &piece : pieces) {
        starts << start;
        start += int(piece.size());
    }
    // The last piece is the default because no piece holds the end of the text: each covers its
    // start but not its end. With "31 ", "02 " and "2027", starting at 0, 3 and 6, offset 4 falls
    // in the second, while offset 10 finds none and stays with the third.
    qsizetype index = pieces.size() - 1;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (starts[i] <= offset && offset < starts[i] + pieces[i].size()) {
            index = i;
            break;
        }
    }
    // The piece before ends where the current one starts: for offset 4 in "31 02 2027" by words
    // that is "31 ", 0 to 3. In the first piece there is nothing before, given as empty text at 0.
    if (side == 0)
        return index == 0 ? Answer{QString(), 0, 0} : Answer{pieces[index - 1], starts[index - 1], starts[index]};
    if (side == 2) {
        // Nothing follows the last piece, so the answer is empty text with both offsets at the
        // end, not the -1 used outside the text.
        if (index + 1 == pieces.size())
            return {QString(), length, length};
        return {pieces[index + 1], starts[index + 1], int(starts[index + 1] + pieces[index + 1].size())};
    }
    return {pieces[index], starts[index], int(starts[index] + pieces[index].size())};
}

// Each character of `text` (a surrogate pair one character), then the
// empty piece at its end.
QStringList characters(const QString &text)
{
    QStringList pieces;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // counts as a character by itself.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                                                  : 1;
        pieces << text.mid(i, length);
        // Steps over the second half of a pair; the loop's own increment covers the first.
        i += length - 1;
    }
    // The empty piece makes a query at the end answer with empty text, and one before the end with
    // the last character. For an empty text it is the only piece, so the list has at least one
    // entry, as expected requires.
    return pieces << QString();
}

// A box of the kind named, holding `text`, wide enough that no line wraps.
std::unique_ptr<QWidget> makeBox(const QString &kind, const QString &text)
{
    if (kind == QLatin1String("line")) {
        auto box = std::make_unique<QLineEdit>();
        box->setText(text);
        box->resize(300, 25);
        return box;
    }
    if (kind == QLatin1String("date")) {
        auto box = std::make_unique<TMaskEdit>();
        // The mask goes in before the text, so the text has to suit it: "31 02 2027" fills its
        // two, two and four places.
        box->setEditMask(QStringLiteral("99 99 0000;_"), true);
        box->setText(text);
        box->resize(120, 25);
        return box;
    }
    std::unique_ptr<QWidget> box;
    if (kind == QLatin1String("memo")) {
        // Kept under its own type until the text is set, as QWidget has no setPlainText; box takes
        // ownership directly afterwards.
        auto *memo = new TMemo;
        memo->setPlainText(text);
        box.reset(memo);
    } else {
        auto *edit = new QTextEdit;
        edit->setPlainText(text);
        box.reset(edit);
    }
    box->resize(700, 300);
    return box;
}

} // namespace

// The text boxes' answers to a screen reader's text queries (the program's
// own, since Qt 6.4's never returns some and reads others one short), and
// what the reference texts and the result box tell it.
class TestAccessibleText : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void cleanup();

    void answersAtEveryOffset_data();
    void answersAtEveryOffset();
    void queriesThatHungReturn_data();
    void queriesThatHungReturn();
    void theCaretStandsForOffsetMinusTwo();
    void wholeTextReadBackAfterFocusMoves();
    void resultBoxIsReadOnly();
    void referenceTextsReviewAsShown_data();
    void referenceTextsReviewAsShown();
    void upAndDownInTheAtomicWeightsSayTheLine();
};

void TestAccessibleText::cleanup()
{
    // Qt Test calls this after each test and each data row, also when a check has failed and left
    // the test early, so no window stays open for the next. It runs as well after tests that
    // opened none.
    tearDown();
}

void TestAccessibleText::answersAtEveryOffset_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<QStringList>("pieces");

    // Turns one text into six rows, one per boundary type. Characters and the whole text follow
    // from the text itself; words, sentences and lines are given by hand.
    const auto rows = [](const char *box, const QString &text, const QStringList &words, const QStringList &sentences,
                         const QStringList &lines) {
        // The line break is spelled out as a backslash and n, which keeps the row's name on one
        // line.
        const QByteArray name = QByteArray(box) + " \"" + text.toUtf8().replace('\n', "\\n") + "\"";
        QTest::addRow("%s: characters", name.constData())
            << box << text << int(QAccessible::CharBoundary) << characters(text);
        QTest::addRow("%s: words", name.constData()) << box << text << int(QAccessible::WordBoundary) << words;
        QTest::addRow("%s: sentences", name.constData())
            << box << text << int(QAccessible::SentenceBoundary) << sentences;
        QTest::addRow("%s: lines", name.constData()) << box << text << int(QAccessible::LineBoundary) << lines;
        // Paragraphs share the pieces of the lines, because makeBox leaves the boxes wide enough
        // that nothing wraps.
        QTest::addRow("%s: paragraphs", name.constData())
            << box << text << int(QAccessible::ParagraphBoundary) << lines;
        QTest::addRow("%s: whole text", name.constData())
            << box << text << int(QAccessible::NoBoundary) << QStringList{text};
    };

    rows("line", QString(), {""}, {""}, {""});
    rows("line", "12", {"12"}, {"12"}, {"12"});
    rows("line", "1e308", {"1e308"}, {"1e308"}, {"1e308"});
    rows("line", "31 02 2027", {"31 ", "02 ", "2027"}, {"31 02 2027"}, {"31 02 2027"});
    rows("line", " 2.5E+0301", {" ", "2.5E+", "0301"}, {" 2.5E+0301"}, {" 2.5E+0301"});
    rows("line", "-17.78", {"-", "17.78"}, {"-17.78"}, {"-17.78"});
    rows("date", "31 02 2027", {"31 ", "02 ", "2027"}, {"31 02 2027"}, {"31 02 2027"});
    rows("memo", QString(), {""}, {""}, {""});
    rows("memo", "12", {"12"}, {"12"}, {"12"});
    // A single line break belongs to the word before it and does not end a sentence here, so
    // "Diameter is" runs on into the next line. The comma in 7,700 does not divide the number.
    rows("memo", "VENUS. Diameter is\n7,700 miles.", {"VENUS. ", "Diameter ", "is\n", "7,700 ", "miles."},
         {"VENUS. ", "Diameter is\n7,700 miles."}, {"VENUS. Diameter is\n", "7,700 miles."});
    // The stop in "lbs." ends no sentence, as a small letter follows, while the one after "Earth"
    // does, and so does a blank line. The break at the very end opens an empty last line but no
    // empty word or sentence.
    rows("memo", "lbs. on Earth. Two\n\nthree\n", {"lbs. ", "on ", "Earth. ", "Two\n\n", "three\n"},
         {"lbs. on Earth. ", "Two\n\n", "three\n"}, {"lbs. on Earth. Two\n", "\n", "three\n", ""});
    // A sign between spaces stays with the word before it, as in "2 = ", and a run of line breaks
    // with the space after it also goes to the word before. Spaces at the start of the text form a
    // piece of their own.
    rows("memo", "  1 x 2 = 2\n\n\n 10 = X\n", {"  ", "1 ", "x ", "2 = ", "2\n\n\n ", "10 = ", "X\n"},
         {"  1 x 2 = 2\n\n\n ", "10 = X\n"}, {"  1 x 2 = 2\n", "\n", "\n", " 10 = X\n", ""});
    rows("rich", "Hello world!\nIt's 1,000 F.", {"Hello ", "world!\n", "It's ", "1,000 ", "F."},
         {"Hello world!\n", "It's 1,000 F."}, {"Hello world!\n", "It's 1,000 F."});
    rows("rich", "\n", {"\n"}, {"\n"}, {"\n", ""});
    // A character outside the Basic Multilingual Plane takes two offsets,
    // and either of them answers with the whole character.
    const QString pair = QString::fromUtf8("a\xF0\x9D\x9F\x99" "b 12");
    // The pair takes offsets 1 and 2, so b starts at 3. The literal above is split in front of b
    // because a hexadecimal escape would take that letter as one more digit.
    QTest::addRow("line \"a<U+1D7D9>b 12\": characters")
        << "line" << pair << int(QAccessible::CharBoundary) << characters(pair);
    QTest::addRow("memo \"a<U+1D7D9>b 12\": characters")
        << "memo" << pair << int(QAccessible::CharBoundary) << characters(pair);
}

void TestAccessibleText::answersAtEveryOffset()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(int, boundary);
    QFETCH(QStringList, pieces);
    // Checks the row itself: expected takes its offsets from the pieces, so they must add up to
    // the text without gaps.
    QCOMPARE(pieces.join(QString()), text);

    std::unique_ptr<QWidget> widget = makeBox(box, text);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget.get());
    QVERIFY(accessible);
    QAccessibleTextInterface *textInterface = accessible->textInterface();
    QVERIFY(textInterface);
    // Counted in UTF-16 units, as QString does, so a surrogate pair counts as two.
    QCOMPARE(textInterface->characterCount(), int(text.size()));
    QCOMPARE(textInterface->text(0, textInterface->characterCount()), text);

    const auto type = QAccessible::TextBoundaryType(boundary);
    // Runs from -1, the other name for the end, to one past the end, where nothing may be found.
    // For "12" these are the five offsets -1 to 3, each asked on three sides.
    for (int offset = -1; offset <= int(text.size()) + 1; ++offset) {
        for (int side = 0; side < 3; ++side) {
            const Answer answer = ask(textInterface, side, offset, type);
            const QByteArray where = QByteArray(sideName(side)) + " offset " + QByteArray::number(offset);
            // Not a QCOMPARE, so that the message can name the side and the offset at which the
            // answer went wrong.
            QVERIFY2(
                answer == expected(pieces, side, offset),
                (where + ": " + describe(answer) + ", not " + describe(expected(pieces, side, offset))).constData());
        }
    }
}

void TestAccessibleText::queriesThatHungReturn_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("boundary");
    for (const char *box : {"line", "date", "memo", "rich"}) {
        QTest::addRow("%s: word at the end", box) << box << int(QAccessible::WordBoundary);
        QTest::addRow("%s: sentence at the end", box) << box << int(QAccessible::SentenceBoundary);
    }
}

// Qt 6.4's own answer to these never came back (the program hung at full
// load): "12", a word or sentence asked for at offset 2, the text's end.
void TestAccessibleText::queriesThatHungReturn()
{
    QFETCH(QString, box);
    QFETCH(int, boundary);
    // The date box gets a text that suits its mask.
    const QString text = box == QLatin1String("date") ? QStringLiteral("31 02 2027") : QStringLiteral("12");
    std::unique_ptr<QWidget> widget = makeBox(box, text);
    widget->show();
    QAccessibleTextInterface *textInterface = QAccessible::queryAccessibleInterface(widget.get())->textInterface();
    const auto type = QAccessible::TextBoundaryType(boundary);
    const Answer whole{text, 0, int(text.size())};
    const QString last = text.section(QLatin1Char(' '), -1);
    // By words, the last item of the date is "2027", from 10 - 4 = 6 to 10; by sentences it is the
    // whole text from 0. For "12" both come to the same.
    const Answer lastItem{type == QAccessible::WordBoundary ? last : text,
                          int(type == QAccessible::WordBoundary ? text.size() - last.size() : 0), int(text.size())};
    QCOMPARE(ask(textInterface, 1, int(text.size()), type), lastItem);
    QCOMPARE(ask(textInterface, 1, -1, type), lastItem);
    // The parentheses around the expected answer are needed: the preprocessor would otherwise
    // split the macro's arguments at the commas within the braces.
    QCOMPARE(ask(textInterface, 2, int(text.size()), type), (Answer{QString(), int(text.size()), int(text.size())}));
    // Left out for the date, whose word at offset 1 is "31 " and not the whole text.
    if (box != QLatin1String("date"))
        QCOMPARE(ask(textInterface, 1, 1, type), whole);
}

void TestAccessibleText::theCaretStandsForOffsetMinusTwo()
{
    QLineEdit box(QStringLiteral("31 02 2027"));
    box.setCursorPosition(4);
    QAccessibleTextInterface *textInterface = QAccessible::queryAccessibleInterface(&box)->textInterface();
    QCOMPARE(textInterface->cursorPosition(), 4);
    // The caret at 4 stands inside "02 ", which covers 3 to 6, so -2 must give the same answer as
    // offset 4 would.
    QCOMPARE(ask(textInterface, 1, -2, QAccessible::WordBoundary), (Answer{"02 ", 3, 6}));
    QCOMPARE(ask(textInterface, 0, -2, QAccessible::WordBoundary), (Answer{"31 ", 0, 3}));
    // After the character at 4 comes the space at 5, so the caret's own character is the one
    // passed over.
    QCOMPARE(ask(textInterface, 2, -2, QAccessible::CharBoundary), (Answer{" ", 5, 6}));
}

// Every change of the input bounces the focus through the result box; the
// text read back afterwards is the whole text, in both boxes.
void TestAccessibleText::wholeTextReadBackAfterFocusMoves()
{
    resetEnvironment();
    QVERIFY(createWindow());
    auto *input = window->findChild<QLineEdit *>(QStringLiteral("MemoInput"));
    auto *result = window->findChild<QLineEdit *>(QStringLiteral("MemoOutput"));
    QVERIFY(input->hasFocus());
    QTest::keyClicks(input, "12");
    // Runs the event loop until the result has arrived; the focus is looked at only after that,
    // when it must be back in the input.
    QTRY_COMPARE(result->text(), QStringLiteral("305"));
    QVERIFY(input->hasFocus());
    for (auto [box, shown] : {std::pair{input, QStringLiteral("12")}, std::pair{result, QStringLiteral("305")}}) {
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(box)->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), int(shown.size()));
        QCOMPARE(text->text(0, -1), shown);
        QCOMPARE(text->text(0, text->characterCount()), shown);
        // Asked at the last character and then at the end of the text, both of which must give the
        // whole text: for "305" these are offsets 2 and 3.
        QCOMPARE(ask(text, 1, int(shown.size()) - 1, QAccessible::LineBoundary), (Answer{shown, 0, int(shown.size())}));
        QCOMPARE(ask(text, 1, int(shown.size()), QAccessible::LineBoundary), (Answer{shown, 0, int(shown.size())}));
        QCOMPARE(ask(text, 1, int(shown.size()), QAccessible::WordBoundary), (Answer{shown, 0, int(shown.size())}));
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Value), shown);
    }
    // The caret still stands behind the two characters typed, so the moves of the focus have not
    // shifted it.
    QCOMPARE(QAccessible::queryAccessibleInterface(input)->textInterface()->cursorPosition(), 2);
}

void TestAccessibleText::resultBoxIsReadOnly()
{
    resetEnvironment();
    QVERIFY(createWindow());
    auto *input = window->findChild<QLineEdit *>(QStringLiteral("MemoInput"));
    auto *result = window->findChild<QLineEdit *>(QStringLiteral("MemoOutput"));
    QAccessibleInterface *resultBox = QAccessible::queryAccessibleInterface(result);
    QCOMPARE(resultBox->text(QAccessible::Name), QStringLiteral("Result"));
    QVERIFY(resultBox->state().readOnly);
    QVERIFY(!resultBox->state().editable);
    // Without this interface a screen reader is offered no way to change the text, while the plain
    // text interface still lets it read.
    QVERIFY(!resultBox->editableTextInterface());
    QVERIFY(resultBox->textInterface());
    QAccessibleInterface *inputBox = QAccessible::queryAccessibleInterface(input);
    // The input box serves as the counterpart: it must report the opposite, which shows that the
    // states tell the two boxes apart.
    QVERIFY(inputBox->state().editable);
    QVERIFY(!inputBox->state().readOnly);
    QVERIFY(inputBox->editableTextInterface());
    // The box itself is as it was: read-only, no tab stop, a click selects.
    QVERIFY(result->isReadOnly());
    QCOMPARE(result->focusPolicy(), Qt::ClickFocus);
}

void TestAccessibleText::referenceTextsReviewAsShown_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("Roman numerals") << "Memo1" << 0 << content::romanNumeralsLines();
    QTest::newRow("planets") << "Memo2" << 1 << content::planetsGuideLines();
    QTest::newRow("ENIAC") << "Memo3" << 4 << content::eniacLines();
    QTest::newRow("times tables") << "Memo5" << 5 << content::timesTablesLines();
}

// A screen reader's review reads what lies inside the window, line by line
// in the order of their places (Orca's flat review, whose search this
// follows): the lines of a reference text that it finds are those shown,
// from the first one shown on, in their order.
void TestAccessibleText::referenceTextsReviewAsShown()
{
    QFETCH(QString, memo);
    QFETCH(int, page);
    QFETCH(QStringList, lines);
    resetEnvironment();
    QVERIFY(createWindow());
    // The page has to be chosen first, as the box on it must be visible before its characters have
    // places worth asking for.
    window->findChild<TPageControl *>(QStringLiteral("PageControl"))->choose(page);
    auto *box = window->findChild<QPlainTextEdit *>(memo);
    QVERIFY(box->isVisible());
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(box)->textInterface();
    // The text interface gives the whole text, including what is scrolled out of sight; only the
    // places tell what is shown.
    QCOMPARE(text->text(0, -1), lines.join(QLatin1Char('\n')));

    const QRect bounds = window->frameGeometry();
    // The smallest rectangle around all characters from start to end, with end itself included.
    const auto extents = [text](int start, int end) {
        QRect rect = text->characterRect(start);
        for (int i = start + 1; i <= end; ++i)
            rect |= text->characterRect(i);
        return rect;
    };
    const auto firstOffsetBelow = [&](int limit) {
        // Halves the range until the middle repeats, and relies on places not moving up as offsets
        // grow. With 8 characters and those from 5 on below the limit, the middle goes 4, 6, 5, 4
        // and the result is 4 and 5: the last offset not below and the first one below.
        int low = 0;
        int high = text->characterCount();
        int mid = high / 2;
        int old = -1;
        while (old != mid) {
            old = mid;
            if (extents(mid, mid + 1).y() > limit)
                high = mid;
            else
                low = mid;
            mid = (high - low) / 2 + low;
        }
        return std::pair{low, high};
    };
    const auto review = [&] {
        const int from = firstOffsetBelow(bounds.y()).first;
        // Held to the length of the text, beyond which there is no character to ask about.
        const int to = std::min(firstOffsetBelow(bounds.bottom()).second, text->characterCount());
        QStringList found;
        for (int offset = from; offset < to;) {
            const Answer line = ask(text, 1, offset, QAccessible::LineBoundary);
            const QRect place = extents(line.start, line.end);
            // A blank line still holds its line break, so it passes this test and is listed as an
            // empty string; only the empty item at the end of a text is dropped.
            if (!line.text.isEmpty() && place.intersects(bounds))
                found << line.text.chopped(line.text.endsWith(QLatin1Char('\n')) ? 1 : 0);
            // Moves on by at least one offset, so the loop ends even if an answer is empty or
            // reports -1.
            offset = std::max(line.end, offset + 1);
        }
        return found;
    };
    const QRect view(box->viewport()->mapToGlobal(QPoint(0, 0)), box->viewport()->size());

    QStringList shown = review();
    // An empty result would match an empty stretch of the lines below, so some lines must have
    // been found before they are compared.
    QVERIFY2(shown.size() >= 4, qPrintable(shown.join(" | ")));
    QCOMPARE(shown, lines.mid(0, shown.size()));
    // The last line found is shown, the next one lies below the window.
    const int lastStart = shown.size() == 1 ? 0
                                            : int(lines.mid(0, shown.size() - 1).join(QLatin1Char('\n')).size()) + 1;
    // The start of a line is the length of the lines before it, joined by line breaks, plus one
    // for the last break. After lines of 5 and 0 characters that is 6 + 1 = 7.
    QVERIFY(view.intersects(text->characterRect(lastStart)));
    if (shown.size() == lines.size())
        return;
    const int next = int(lines.mid(0, shown.size()).join(QLatin1Char('\n')).size()) + 1;
    // Measured against the bottom of the window, not of the box: a line still inside the window
    // should have been found by the review.
    QVERIFY(text->characterRect(next).top() > bounds.bottom());

    QScrollBar *scrollBar = box->verticalScrollBar();
    if (scrollBar->maximum() == 0)
        return;
    scrollBar->setValue(scrollBar->maximum());
    shown = review();
    QVERIFY2(shown.size() >= 4, qPrintable(shown.join(" | ")));
    // At the end of the scroll range the lines found must be the last ones of the text, with none
    // missing at the bottom.
    QCOMPARE(shown, lines.mid(lines.size() - shown.size()));
    QVERIFY(!shown.contains(lines.first()));
}

void TestAccessibleText::upAndDownInTheAtomicWeightsSayTheLine()
{
    resetEnvironment();
    QVERIFY(createWindow());
    window->findChild<TPageControl *>(QStringLiteral("PageControl"))->choose(7);
    auto *memo = window->findChild<QPlainTextEdit *>(QStringLiteral("Memo6"));
    QVERIFY(memo->isVisible());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(memo);
    QAccessibleTextInterface *text = accessible->textInterface();
    QVERIFY(accessible->state().readOnly);
    QVERIFY(accessible->state().multiLine);

    // Each move is told as a caret move (the offscreen platform has no
    // accessibility bus to watch, so the caret's own report is).
    controls::ReadingCaret *caret = controls::ReadingCaret::of(memo);
    QVERIFY(caret);
    QList<int> caretMoves;
    // Collects each reported offset in order, so the checks below can count the moves as well as
    // compare the latest with the cursor position.
    connect(caret, &controls::ReadingCaret::moved, this, [&caretMoves](int offset) { caretMoves << offset; });

    memo->setFocus(Qt::TabFocusReason);
    QVERIFY(memo->hasFocus());
    // Taken from the box itself rather than from the content functions, as the dots in this list
    // depend on the widths of the font.
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    // Asks as a screen reader does, for the line at the cursor position, and removes the line
    // break that all lines but the last carry.
    const auto lineAtCaret = [text] {
        return ask(text, 1, text->cursorPosition(), QAccessible::LineBoundary).text.remove(QLatin1Char('\n'));
    };
    QCOMPARE(lineAtCaret(), lines[0]);
    QVERIFY(lines[0].startsWith(QLatin1String("Actinium")));

    QTest::keyClick(memo, Qt::Key_Down);
    QCOMPARE(caretMoves.size(), 1);
    QCOMPARE(caretMoves.last(), text->cursorPosition());
    QCOMPARE(lineAtCaret(), lines[1]);
    // The box scrolls a line, as it always has, and still cannot be edited.
    QCOMPARE(memo->verticalScrollBar()->value(), 1);
    QTest::keyClick(memo, Qt::Key_Down);
    QCOMPARE(lineAtCaret(), lines[2]);
    QTest::keyClick(memo, Qt::Key_Up);
    // Two steps down and one up make three reports and leave the caret on the second line.
    QCOMPARE(caretMoves.size(), 3);
    QCOMPARE(lineAtCaret(), lines[1]);
    QTest::keyClick(memo, Qt::Key_Up);
    QTest::keyClick(memo, Qt::Key_Up);
    // Of the two presses, the first reaches the top line and makes the fourth report; the second
    // has nowhere to go and must report nothing.
    QCOMPARE(caretMoves.size(), 4);
    QCOMPARE(lineAtCaret(), lines[0]);
    QCOMPARE(memo->verticalScrollBar()->value(), 0);

    // Down to the last line, past the last page's top: each line is said.
    for (int i = 1; i < lines.size(); ++i) {
        // The caret starts on the first line, so after press number i it must be on line i, also
        // once the scroll bar has reached its end and only the caret can move.
        QTest::keyClick(memo, Qt::Key_Down);
        QCOMPARE(lineAtCaret(), lines[i]);
    }
    QCOMPARE(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
    const int moves = int(caretMoves.size());
    QTest::keyClick(memo, Qt::Key_Down);
    // At the last line another press down must stay silent, just as at the top.
    QCOMPARE(caretMoves.size(), moves);
    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')), lines);
}

#include "tst_accessibletext.moc"

// These tests show widgets, which need an application object, here the program's own TApplication.
CALVANE_TEST_MAIN(TestAccessibleText, TApplication)
