// SPDX-License-Identifier: MIT
#include "content/referencetexts.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace content;

using TextWidth = std::function<int(const QString &)>;
// Checks the reference texts twice over: whole, against golden files, and by properties worked out
// here, such as the value of each Roman numeral, the products in the times tables and the places
// of the columns in the atomic weights. A _data slot fills a table and the test of the same name
// fetches its columns row by row. Width functions take the place of fonts and are handed to
// atomicWeightsLines, which is why their type is declared as a metatype: addColumn demands it. The
// tests share no changing state, only two constants, of which ElementLine is used by capture
// number.
Q_DECLARE_METATYPE(TextWidth)

namespace {

// One pixel per character, as in a fixed-pitch font.
int monospaceWidth(const QString &text)
{
    return int(text.size());
}

// The width of one character in a made-up proportional font: narrow dots,
// middling digits, letters of several widths.
int proportionalCharWidth(QChar c, int capitalPWidth)
{
    if (c == QLatin1Char('.'))
        return 3;
    if (c.isDigit())
        return 6;
    // P is asked for before the other capitals, being one itself: further down it would get 8 + 80
    // % 4 = 8, whatever capitalPWidth says.
    if (c == QLatin1Char('P'))
        return capitalPWidth;
    if (c.isUpper())
        return 8 + c.unicode() % 4;
    return 4 + c.unicode() % 5;
}

// A proportional width function; a huge capital P makes some columns
// impossible to line up within the limits on the runs of dots.
TextWidth proportionalWidth(int capitalPWidth)
{
    // The width is captured by value, since the function returned outlives this call. Widths
    // simply add up, without kerning, so a prefix of a line measures the same alone as within the
    // line.
    return [capitalPWidth](const QString &text) {
        int width = 0;
        for (QChar c : text)
            width += proportionalCharWidth(c, capitalPWidth);
        return width;
    };
}

// The value of a Roman numeral read letter by letter: a letter worth less
// than the one after it counts negative.
int romanValue(const QString &numeral)
{
    const auto letterValue = [](QChar c) {
        switch (c.toLatin1()) {
        case 'I': return 1;
        case 'V': return 5;
        case 'X': return 10;
        case 'L': return 50;
        case 'C': return 100;
        case 'D': return 500;
        case 'M': return 1000;
        default: return 0;
        }
    };
    int total = 0;
    for (qsizetype i = 0; i < numeral.size(); ++i) {
        const int value = letterValue(numeral[i]);
        // The bound is tested first, so the last letter looks at nothing beyond it and is added.
        // Equal letters add too. XIV gives 10, then -1 because 1 is less than 5, then 5: 14 in
        // all.
        if (i + 1 < numeral.size() && value < letterValue(numeral[i + 1]))
            total -= value;
        else
            total += value;
    }
    return total;
}

// The lines of a golden file: UTF-8, one line of text per line, ending in
// one newline.
QStringList goldenLines(const QString &fileName, QString *error)
{
    QFile file(QStringLiteral(GOLDEN_DIR "/") + fileName);
    // Opened without the Text flag, so that no line ending is translated and a carriage return in
    // the file is still there to be found.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.fileName() + QStringLiteral(": ") + file.errorString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    // An empty file is refused here as well, for it does not end in a newline.
    if (!bytes.endsWith('\n') || bytes.contains('\r')) {
        *error = file.fileName() + QStringLiteral(": not LF-terminated lines");
        return {};
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The final newline is cut off before the split, which would otherwise add an empty last line:
    // "a\nb\n" must give two lines, not three.
    const QString text = decoder(bytes.chopped(1));
    if (decoder.hasError()) {
        *error = file.fileName() + QStringLiteral(": not UTF-8");
        return {};
    }
    return text.split(QLatin1Char('\n'));
}

// Where two texts first differ, in words.
QString firstDifference(const QStringList &actual, const QStringList &expected)
{
    const qsizetype common = std::min(actual.size(), expected.size());
    for (qsizetype i = 0; i < common; ++i) {
        // Both lines go in through a single arg call, so a percent sign and digit within the first
        // is not taken for the place of the second.
        if (actual[i] != expected[i])
            return QStringLiteral("line %1 is\n  \"%2\"\ninstead of\n  \"%3\"").arg(i + 1).arg(actual[i], expected[i]);
    }
    // The common lines are equal from here on, so only a difference in length is left to report;
    // equal texts give an empty string.
    if (actual.size() > expected.size())
        return QStringLiteral("extra line %1: \"%2\"").arg(common + 1).arg(actual[common]);
    if (actual.size() < expected.size())
        return QStringLiteral("missing line %1: \"%2\"").arg(common + 1).arg(expected[common]);
    return QString();
}

// The planets' paragraphs, each joined back into one text.
QStringList planetParagraphs()
{
    // The list starts with one empty paragraph, so last() is valid from the first line on. A blank
    // line opens another, and two in a row would leave an empty paragraph that upsets the count of
    // nine. Lines are joined by one space, so a sentence broken across lines can be searched for
    // whole.
    QStringList paragraphs{QString()};
    // Skips the heading: rule, title, rule and blank line, as planetsLayout checks them.
    const QStringList lines = planetsGuideLines().mid(4);
    for (const QString &line : lines) {
        if (line.isEmpty())
            paragraphs << QString();
        else if (paragraphs.last().isEmpty())
            paragraphs.last() = line;
        else
            paragraphs.last() += QLatin1Char(' ') + line;
    }
    return paragraphs;
}

// The order counts: planetsSentences picks out the sentences left out for Earth by their index
// here, 1, 5 and 6. The first opening begins with the full stop after the planet's name.
const QStringList SentenceOpenings{
    QStringLiteral(". Distance from the Sun is "),
    QStringLiteral("Theoretical minimum time to reach the planet from Earth would be "),
    QStringLiteral("Diameter is "),
    QStringLiteral("Time to complete one orbital revolution around the Sun would be "),
    QStringLiteral("Length of day would be "),
    QStringLiteral("Surface gravity (measured in terms of 1g on Earth) would be "),
    QStringLiteral("Weight of a man on the planet if he weighted 200 lbs. on Earth would be "),
    QStringLiteral("Escape velocity "),
    QStringLiteral("Temperature on the surface is "),
    QStringLiteral("Number of Moons is "),
};

// Name, dots, symbol, dots, atomic number, dots, weight.
const QRegularExpression ElementLine(QStringLiteral(
    R"(^([A-Za-z0]+?)(\.{2,19})([A-Z][a-z]{0,2})(\.{2,19})(\d{1,3})(\.{2,19})(\d{1,3}(?:\.\d{1,4})?)$)"));

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared. A slot
// whose name ends in _data is not run as a test but supplies the rows of its namesake.
class TestReferenceTexts : public QObject
{
    Q_OBJECT

private slots:
    void lineCounts_data();
    void lineCounts();
    void goldenTexts_data();
    void goldenTexts();
    void romanValueLines();
    void planetsLayout();
    void planetsSentences();
    void eniac();
    void timesTablesBlocks();
    void atomicOrderAndNumbers();
    void atomicNamesAsDesigned_data();
    void atomicNamesAsDesigned();
    void atomicColumns_data();
    void atomicColumns();
};

void TestReferenceTexts::lineCounts_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("count");
    // The counts follow from the layouts tested below: 3 heading lines and 30 numerals make 33,
    // and for the times tables 4 heading lines, 6 blocks of 12 and 5 blank lines between them make
    // 81.
    QTest::newRow("roman") << romanNumeralsLines() << 33;
    QTest::newRow("planets") << planetsGuideLines() << 170;
    QTest::newRow("eniac") << eniacLines() << 5;
    QTest::newRow("times tables") << timesTablesLines() << 81;
    QTest::newRow("atomic weights") << atomicWeightsLines(monospaceWidth) << 109;
    // clang-format on
}

void TestReferenceTexts::lineCounts()
{
    QFETCH(QStringList, lines);
    QFETCH(int, count);
    QCOMPARE(lines.size(), count);
    // The count alone would not notice two lines held in one string.
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')), qPrintable(line));
}

void TestReferenceTexts::goldenTexts_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("roman") << romanNumeralsLines() << QStringLiteral("roman-numerals.txt");
    QTest::newRow("planets") << planetsGuideLines() << QStringLiteral("planets-guide.txt");
    QTest::newRow("eniac") << eniacLines() << QStringLiteral("eniac.txt");
    QTest::newRow("times tables") << timesTablesLines() << QStringLiteral("times-tables.txt");
    // Only the monospace layout has a golden file; atomicColumns checks the proportional ones by
    // measuring them.
    QTest::newRow("atomic weights, monospace")
        << atomicWeightsLines(monospaceWidth) << QStringLiteral("atomic-weights.txt");
    // clang-format on
}

// Each text whole, against its golden file.
void TestReferenceTexts::goldenTexts()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, fileName);
    QString error;
    const QStringList golden = goldenLines(fileName, &error);
    // Without this stop, a file that could not be read would show up as a difference in the text.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Printed ahead of QCOMPARE, which leaves the function on failure. noquote keeps the line
    // breaks of the message from being escaped.
    if (lines != golden)
        qInfo().noquote() << fileName + QStringLiteral(": ") + firstDifference(lines, golden);
    QCOMPARE(lines, golden);
}

void TestReferenceTexts::romanValueLines()
{
    QList<int> expected;
    for (int value = 1; value <= 20; ++value)
        expected << value;
    expected << 30 << 40 << 50 << 60 << 70 << 80 << 90 << 100 << 500 << 1000;

    // Captures the indent, the label and the letters, which stand one space apart.
    static const QRegularExpression form(QStringLiteral(R"(^( *)([0-9,]+) = ([IVXLCDM](?: [IVXLCDM])*)$)"));
    const QStringList lines = romanNumeralsLines().mid(3);
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto match = form.match(lines[i]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
        const QString label = match.captured(2);
        const int value = expected[i];
        QCOMPARE(label, value == 1000 ? QStringLiteral("1,000") : QString::number(value));
        const qsizetype indent = match.capturedLength(1);
        // Counting a digit as two spaces and the comma as one, indent and label come to 13 for
        // each length: 11 + 2, 9 + 4, 7 + 6, and 4 + 9 for "1,000". The labels thus end in line
        // where a digit is twice as wide as a space.
        switch (label.size()) {
        case 1: QCOMPARE(indent, 11); break;
        case 2: QCOMPARE(indent, 9); break;
        case 3: QCOMPARE(indent, 7); break;
        default: QCOMPARE(indent, 4); break;
        }
        const QString numeral = match.captured(3).remove(QLatin1Char(' '));
        // The sum alone does not settle the form, since romanValue would also read IIII as 4;
        // hence the check that follows.
        QCOMPARE(romanValue(numeral), value);
        // No letter may appear four times in a row in a standard numeral.
        QVERIFY2(!numeral.contains(QRegularExpression(QStringLiteral("(.)\\1\\1\\1"))), qPrintable(numeral));
    }
}

void TestReferenceTexts::planetsLayout()
{
    const QStringList lines = planetsGuideLines();
    const QString rule = QStringLiteral("     ") + QString(39, QLatin1Char('-'));
    QCOMPARE(lines.mid(0, 4), QStringList({rule, QStringLiteral("     GUIDE TO THE STARS"), rule, QString()}));
    // The limits hold from the fifth line on; the rules of the heading have 5 + 39 = 44
    // characters.
    for (const QString &line : lines.mid(4)) {
        QVERIFY2(line.size() <= 35, qPrintable(line));
        QCOMPARE(line.trimmed(), line);
        QVERIFY2(!line.contains(QStringLiteral("  ")), qPrintable(line));
    }
    // A blank line at the end would make planetParagraphs return an empty tenth paragraph.
    QVERIFY(!lines.last().isEmpty());

    const QStringList names{"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUNE", "PLUTO"};
    const QStringList paragraphs = planetParagraphs();
    QCOMPARE(paragraphs.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        QVERIFY2(paragraphs[i].startsWith(names[i] + QStringLiteral(". Distance")), qPrintable(paragraphs[i]));
}

void TestReferenceTexts::planetsSentences()
{
    const QStringList paragraphs = planetParagraphs();
    QCOMPARE(paragraphs.size(), 9);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const bool earth = i == 2;
        for (qsizetype s = 0; s < SentenceOpenings.size(); ++s) {
            // Earth, third in order, has no travel time, no surface gravity and no weight of a
            // man.
            const bool leftOut = earth && (s == 1 || s == 5 || s == 6);
            // Counting, rather than asking whether it is contained, also catches a sentence that
            // appears twice.
            QCOMPARE(paragraphs[i].count(SentenceOpenings[s]), leftOut ? 0 : 1);
        }
    }
    // These shorter searches also find a reworded sentence, which the full openings would miss.
    QVERIFY(!paragraphs[2].contains(QStringLiteral("Theoretical")));
    QVERIFY(!paragraphs[2].contains(QStringLiteral("Surface gravity")));
    QVERIFY(!paragraphs[2].contains(QStringLiteral("Weight of a man")));
}

void TestReferenceTexts::eniac()
{
    const QStringList lines = eniacLines();
    QCOMPARE(lines.size(), 5);
    for (const QString &line : lines)
        QVERIFY2(line.size() >= 90 && line.size() <= 110, qPrintable(line));
}

void TestReferenceTexts::timesTablesBlocks()
{
    // Captures 3 to 5 are the left factors and product, 7 to 9 the right ones; 1 is the indent and
    // 6 the gap between the two.
    static const QRegularExpression form(QStringLiteral(R"(^( *)((\d+) x (\d+) = (\d+))( +)(\d+) x (\d+) = (\d+)$)"));
    const QStringList lines = timesTablesLines();
    for (int block = 0; block < 6; ++block) {
        // Twelve lines and a blank one make 13, so the blocks start at index 4, 17, 30 and so on
        // to 69. The last line read is index 80, which relies on the 81 lines that lineCounts
        // checks.
        const int first = 4 + block * 13;
        if (block > 0)
            QCOMPARE(lines[first - 1], QString());
        for (int k = 1; k <= 12; ++k) {
            const QString &line = lines[first + k - 1];
            const auto match = form.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            // The left tables are 2, 4, 6 up to 12, each with the next higher table on its right.
            const int leftTable = 2 + 2 * block;
            QCOMPARE(match.captured(3).toInt(), k);
            QCOMPARE(match.captured(4).toInt(), leftTable);
            QCOMPARE(match.captured(5).toInt(), k * leftTable);
            QCOMPARE(match.captured(7).toInt(), k);
            QCOMPARE(match.captured(8).toInt(), leftTable + 1);
            QCOMPARE(match.captured(9).toInt(), k * (leftTable + 1));
            QCOMPARE(match.capturedLength(1), k < 10 ? 2 : 0);
            const qsizetype digits = match.capturedLength(3) + match.capturedLength(4) + match.capturedLength(5);
            // Each digit on the left takes two spaces from the gap: 1 x 2 = 2 has three digits and
            // leaves 13 spaces, 12 x 12 = 144 has seven and leaves 5.
            QCOMPARE(match.capturedLength(6), 19 - 2 * digits);
        }
    }
}

void TestReferenceTexts::atomicOrderAndNumbers()
{
    const QStringList lines = atomicWeightsLines(monospaceWidth);
    QCOMPARE(lines.size(), 109);
    QSet<int> numbers;
    QString previousName;
    QStringList wholeWeights;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The odd captures are name, symbol, number and weight; the even ones are the runs of dots
        // between them.
        const auto match = ElementLine.match(lines[i]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
        const QString name = match.captured(1);
        // A strict comparison, so a name given twice fails as well as one out of order. The empty
        // name at the start comes before any other.
        QVERIFY2(previousName < name, qPrintable(previousName + QStringLiteral(" before ") + name));
        previousName = name;
        const int number = match.captured(5).toInt();
        QVERIFY2(number >= 1 && number <= 109, qPrintable(lines[i]));
        numbers.insert(number);
        if (!match.captured(7).contains(QLatin1Char('.')))
            wholeWeights << name;
    }
    // With 109 lines and each number between 1 and 109, a set of 109 means that no number is
    // missing or repeated.
    QCOMPARE(numbers.size(), 109);
    // Every weight has decimals but those of the three newest elements.
    QCOMPARE(wholeWeights, QStringList({"Unnilennium", "Unniloctium", "Unnilseptium"}));
}

// The list keeps its own spellings of four names, not today's.
void TestReferenceTexts::atomicNamesAsDesigned_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("notName");
    QTest::newRow("F") << "F"
                       << "Flourine"
                       << "Fluorine";
    QTest::newRow("La") << "La"
                        << "Lanthanium"
                        << "Lanthanum";
    QTest::newRow("Lr") << "Lr"
                        << "Lawrenceium"
                        << "Lawrencium";
    // This name contains the digit zero, which is why ElementLine admits 0 among the letters of a
    // name.
    QTest::newRow("Pa") << "Pa"
                        << "Prot0actinium"
                        << "Protactinium";
}

void TestReferenceTexts::atomicNamesAsDesigned()
{
    QFETCH(QString, symbol);
    QFETCH(QString, name);
    QFETCH(QString, notName);
    QStringList named;
    for (const QString &line : atomicWeightsLines(monospaceWidth)) {
        const auto match = ElementLine.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // Tested on each line, whatever its symbol, so the other spelling may not turn up
        // elsewhere in the list either.
        QVERIFY2(match.captured(1) != notName, qPrintable(line));
        if (match.captured(3) == symbol)
            named << match.captured(1);
    }
    // A list of one name fails both when the symbol is missing and when two entries carry it.
    QCOMPARE(named, QStringList{name});
}

void TestReferenceTexts::atomicColumns_data()
{
    // clang-format off
    QTest::addColumn<TextWidth>("textWidth");
    QTest::addColumn<QList<int>>("wanted"); // symbol, number and weight columns; none: packed
    // Wrapped by hand, because a bare function name would enter the table as a function pointer,
    // not as the TextWidth the column expects.
    QTest::newRow("monospace") << TextWidth(monospaceWidth) << QList<int>{};
    QTest::newRow("proportional") << proportionalWidth(11) << QList<int>{};
    // A P of 200 pixels cannot be made up for by 19 dots of 3 pixels, 57 in all, so here some
    // lines have to fall short.
    QTest::newRow("huge capital P") << proportionalWidth(200) << QList<int>{};
    QTest::newRow("monospace under a heading") << TextWidth(monospaceWidth) << QList<int>{20, 30, 40};
    QTest::newRow("proportional under a heading") << proportionalWidth(11) << QList<int>{130, 190, 260};
    QTest::newRow("heading narrower than the entries") << proportionalWidth(11) << QList<int>{10, 20, 30};
    // clang-format on
}

void TestReferenceTexts::atomicColumns()
{
    QFETCH(TextWidth, textWidth);
    QFETCH(QList<int>, wanted);
    const int dotWidth = textWidth(QStringLiteral("."));

    const AtomicColumns columns = wanted.isEmpty() ? AtomicColumns{} : AtomicColumns{wanted[0], wanted[1], wanted[2]};
    const QStringList lines = atomicWeightsLines(textWidth, columns);
    QCOMPARE(lines.size(), 109);
    QList<QRegularExpressionMatch> matches;
    for (const QString &line : lines) {
        matches << ElementLine.match(line);
        QVERIFY2(matches.last().hasMatch(), qPrintable(line));
    }

    // Each column has a place: where it is wanted, or where its widest entry
    // puts it with two dots if that is further right. Symbol, number and
    // weight start within one dot of it, except where 19 dots fall short.
    for (int field : {3, 5, 7}) {
        // Measures each line up to its run of dots and adds the least run, two dots. In monospace,
        // the 13 characters of Prot0actinium ask for a symbol column at 15 or beyond.
        int needed = 0;
        for (qsizetype i = 0; i < lines.size(); ++i)
            needed = std::max(needed, textWidth(lines[i].left(matches[i].capturedStart(field - 1)) + ".."));
        // Captures 3, 5 and 7 become the indexes 0, 1 and 2.
        const int wantedPlace = wanted.isEmpty() ? 0 : wanted[(field - 3) / 2];
        const int place = std::max(wantedPlace, needed);
        qsizetype fewestDots = 19;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const int start = textWidth(lines[i].left(matches[i].capturedStart(field)));
            const qsizetype dots = matches[i].capturedLength(field - 1);
            fewestDots = std::min(fewestDots, dots);
            // ElementLine allows at most 19 dots, so a line with that many may stop left of the
            // place; one that overshoots gets no such pardon.
            const bool fallsShort = dots == 19 && start < place;
            QVERIFY2(fallsShort || std::abs(start - place) <= dotWidth, qPrintable(lines[i]));
        }
        // Where the entries themselves set the place, the widest must have just two dots, or the
        // columns would not be packed. A heading further right may lengthen all the runs, so
        // nothing is asked then.
        if (wantedPlace <= needed)
            QCOMPARE(fewestDots, qsizetype(2));
    }
}

// No application object is needed, since widths come from the functions above and not from real
// fonts.
QTEST_APPLESS_MAIN(TestReferenceTexts)

#include "tst_referencetexts.moc"
