// SPDX-License-Identifier: MIT
#include "content/referencetexts.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <utility>

namespace content {
namespace {

// The Roman numeral of a positive value, with the subtractive forms (IV, IX,
// XL, XC, CD, CM).
QString romanNumeral(int value)
{
    // The steps must run from large to small, with each subtractive pair ahead of the smaller
    // letters it replaces. Without the 9 and 4 entries, 9 would come out as VIIII and 4 as IIII.
    static constexpr std::array<std::pair<int, const char *>, 13> steps{{{1000, "M"},
                                                                         {900, "CM"},
                                                                         {500, "D"},
                                                                         {400, "CD"},
                                                                         {100, "C"},
                                                                         {90, "XC"},
                                                                         {50, "L"},
                                                                         {40, "XL"},
                                                                         {10, "X"},
                                                                         {9, "IX"},
                                                                         {5, "V"},
                                                                         {4, "IV"},
                                                                         {1, "I"}}};
    QString numeral;
    for (const auto &[stepValue, letters] : steps) {
        // A step repeats while it still fits: 30 takes X three times, and 19 takes X once, then
        // IX. Zero or a negative value passes every step and gives an empty string.
        while (value >= stepValue) {
            numeral += QLatin1String(letters);
            value -= stepValue;
        }
    }
    return numeral;
}

// The facts of one planet as shown; nullptr marks a sentence left out.
struct PlanetFacts {
    const char *name;
    // Distance, diameter, weight and escape hold bare numbers, because planetSentences adds their
    // units. Travel, year, day and temperature carry their units in the text itself.
    const char *distance;
    const char *travel;
    const char *diameter;
    const char *year;
    const char *day;
    const char *gravity;
    const char *weight;
    const char *escape;
    const char *temperature;
    const char *moons;
};

// clang-format off
constexpr std::array<PlanetFacts, 9> Planets{{
    {"MERCURY", "36", "83 days", "3,100", "88 days", "88 days", "0.35", "70", "9,700",
     "-260 F to 650 F", "0"},
    {"VENUS", "67.1", "45 days", "7,700", "225 days", "225 days", "0.88", "176", "23,000", "800 F",
     "0"},
    {"EARTH", "92.9", nullptr, "7,927", "365.26 days", "23 hours 56 minutes", nullptr, nullptr,
     "25,000", "-90 F to 136 F", "1"},
    {"MARS", "141.5", "58 days", "4,200", "687 days", "24 hours 37 minutes", "0.38", "70",
     "11,500", "-200 F to 85 F", "2"},
    {"JUPITER", "483.4", "1 year and 8 months", "85,750", "11 years and 314 days",
     "9 hours and 55 minutes", "2.64", "528", "133,200", "-215 F average", "16"},
    {"SATURN", "886.7", "3 years and 5 months", "71,150", "29 years and 168 days",
     "10 hours 14 minutes", "1.17", "234", "79,200", "-285 average", "17"},
    {"URANUS", "1,783", "7 years and 5 months", "32,000", "84 years and 7 days",
     "10 hours and 49 minutes", "0.96", "184", "49,320", "-360 F average", "5"},
    {"NEPTUNE", "2794.3", "12 years and 2 months", "27,600", "164 years 285 days",
     "15 hours and 40 minutes", "1.5", "280", "57,600", "-375 F average", "2"},
    {"PLUTO", "3,666.1", "12 years and 2 months", "3,700", "248 years and 146 days", "16 hours",
     "0.16", "32", "22,000", "-300 F estaimted", "1"},
}};
// clang-format on

// The sentences of a planet's paragraph, in their fixed order: each is its
// opening text, the value and the closing text.
QStringList planetSentences(const PlanetFacts &planet)
{
    // Frames and values are matched by index alone, so a sentence added, removed or moved in one
    // array needs the same change in the other, and both sizes have to agree.
    const std::array<std::pair<const char *, const char *>, 10> frames{{
        {". Distance from the Sun is ", " million miles."},
        {"Theoretical minimum time to reach the planet from Earth would be ", "."},
        {"Diameter is ", " miles."},
        {"Time to complete one orbital revolution around the Sun would be ", "."},
        {"Length of day would be ", "."},
        {"Surface gravity (measured in terms of 1g on Earth) would be ", "."},
        {"Weight of a man on the planet if he weighted 200 lbs. on Earth would be ", " lbs."},
        {"Escape velocity ", " mph."},
        {"Temperature on the surface is ", "."},
        {"Number of Moons is ", "."},
    }};
    const std::array<const char *, 10> values{planet.distance,    planet.travel,  planet.diameter, planet.year,
                                              planet.day,         planet.gravity, planet.weight,   planet.escape,
                                              planet.temperature, planet.moons};
    QStringList sentences;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // EARTH has no travel time, gravity or weight, so three of the ten sentences drop out and
        // seven remain.
        if (!values[i])
            continue;
        // The planet's name goes in front of the first sentence only, whose frame therefore opens
        // with a full stop: "MERCURY. Distance from the Sun is 36 million miles." The distance
        // must never be nullptr, or the name would vanish along with its sentence.
        QString sentence = i == 0 ? QLatin1String(planet.name) : QString();
        sentence += QLatin1String(frames[i].first) + QLatin1String(values[i]) + QLatin1String(frames[i].second);
        sentences << sentence;
    }
    return sentences;
}

// A sentence's unbreakable pieces: its words, with a number joined to the
// word after it so that "-260 F" or "24 hours" never splits.
QStringList sentenceTokens(const QString &sentence)
{
    // Matches a word made of digits, points and commas that ends in a digit, with an optional
    // minus: "-260", "3,100" and "365.26" do, but "1g" does not, nor "0." at the end of a
    // sentence.
    static const QRegularExpression number(QStringLiteral("^-?[0-9.,]*[0-9]$"));
    QStringList tokens;
    bool joinNext = false;
    for (const QString &word : sentence.split(QLatin1Char(' '))) {
        // There is always a last token to extend here, because joinNext starts false and the first
        // word is appended.
        if (joinNext)
            tokens.last() += QLatin1Char(' ') + word;
        else
            tokens << word;
        // The word itself is tested, not the joined token, so the joining stops after the unit:
        // "24 hours 37 minutes" gives "24 hours" and "37 minutes".
        joinNext = number.match(word).hasMatch();
    }
    return tokens;
}

// Wraps sentences into lines of at most `width` characters. A sentence that
// does not fit whole on the current line starts a new one when less than
// `minimumStart` characters of it would fit there.
QStringList wrapSentences(const QStringList &sentences, qsizetype width, qsizetype minimumStart)
{
    QStringList lines;
    // The line still being filled. It carries over from one sentence to the next, which lets a
    // short sentence follow another on the same line, and it enters `lines` only once it is
    // closed.
    QString line;
    for (const QString &sentence : sentences) {
        const QStringList tokens = sentenceTokens(sentence);
        // A trial run that places nothing: it measures how much of the sentence the current line
        // could take. After "36 million miles." (17 characters) only "Theoretical" fits within 35,
        // which is 11 characters and under 20, so that sentence starts a new line.
        if (!line.isEmpty()) {
            qsizetype length = line.size();
            // Every token adds a blank and its own length, and the -1 cancels the first blank. If
            // not even one token fits, the value stays -1 and is below any minimum of zero or
            // more.
            qsizetype fitting = -1; // The fitting part, without its leading blank.
            for (const QString &token : tokens) {
                if (length + 1 + token.size() > width)
                    break;
                length += 1 + token.size();
                fitting += 1 + token.size();
            }
            // Tested apart from the minimum, since a complete sentence of 15 characters would
            // otherwise be moved for being under 20. With "83 days." on the line, "Diameter is
            // 3,100 miles." brings it to 33 characters and stays.
            const bool wholeFits = line.size() + 1 + sentence.size() <= width;
            if (!wholeFits && fitting < minimumStart) {
                lines << line;
                line.clear();
            }
        }
        // The real placing, token by token. A token longer than `width` would get a line to itself
        // and stick out, as tokens are never split; the planet texts have none that long.
        for (const QString &token : tokens) {
            if (line.isEmpty()) {
                line = token;
            } else if (line.size() + 1 + token.size() <= width) {
                line += QLatin1Char(' ') + token;
            } else {
                lines << line;
                line = token;
            }
        }
    }
    // The last line has not been closed by the loop. With no sentences at all it is empty and the
    // result is an empty list.
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// The number of decimal digits of a non-negative value.
int digitCount(int value)
{
    // Zero counts as one digit. A minus sign would be counted as a digit too, hence the
    // non-negative value.
    return int(QString::number(value).size());
}

// One element of the atomic-weights list, as shown.
struct Element {
    const char *name;
    const char *symbol;
    int number;
    // Kept as text so that the zeros at the end of weights such as "162.50" and "83.80" are shown
    // as written.
    const char *weight;
};

// Standard atomic weights to at most four places; an element with no
// stable isotope carries the relative atomic mass of its reference isotope,
// except the three newest, which keep whole mass numbers.
// clang-format off
constexpr std::array<Element, 109> Elements{{
    {"Actinium", "Ac", 89, "227.027"},
    {"Aluminium", "Al", 13, "26.9815"},
    {"Americium", "Am", 95, "243.0614"},
    {"Antimony", "Sb", 51, "121.75"},
    {"Argon", "Ar", 18, "39.948"},
    {"Arsenic", "As", 33, "74.9216"},
    {"Astatine", "At", 85, "209.9871"},
    {"Barium", "Ba", 56, "137.33"},
    {"Berkelium", "Bk", 97, "247.0703"},
    {"Beryllium", "Be", 4, "9.0122"},
    {"Bismuth", "Bi", 83, "208.9804"},
    {"Boron", "B", 5, "10.811"},
    {"Bromine", "Br", 35, "79.904"},
    {"Cadmium", "Cd", 48, "112.41"},
    {"Caesium", "Cs", 55, "132.9054"},
    {"Calcium", "Ca", 20, "40.08"},
    {"Californium", "Cf", 98, "251.0796"},
    {"Carbon", "C", 6, "12.011"},
    {"Cerium", "Ce", 58, "140.12"},
    {"Chlorine", "Cl", 17, "35.453"},
    {"Chromium", "Cr", 24, "51.996"},
    {"Cobalt", "Co", 27, "58.9332"},
    {"Copper", "Cu", 29, "63.546"},
    {"Curium", "Cm", 96, "247.0704"},
    {"Dysprosium", "Dy", 66, "162.50"},
    {"Einsteinium", "Es", 99, "252.083"},
    {"Erbium", "Er", 68, "167.26"},
    {"Europium", "Eu", 63, "151.96"},
    {"Fermium", "Fm", 100, "257.0951"},
    {"Flourine", "F", 9, "18.9984"},
    {"Francium", "Fr", 87, "223.0197"},
    {"Gadolinium", "Gd", 64, "157.25"},
    {"Gallium", "Ga", 31, "69.72"},
    {"Germanium", "Ge", 32, "72.59"},
    {"Gold", "Au", 79, "196.9665"},
    {"Hafnium", "Hf", 72, "178.49"},
    {"Helium", "He", 2, "4.0026"},
    {"Holmium", "Ho", 67, "164.9304"},
    {"Hydrogen", "H", 1, "1.0079"},
    {"Indium", "In", 49, "114.82"},
    {"Iodine", "I", 53, "126.9045"},
    {"Iridium", "Ir", 77, "192.22"},
    {"Iron", "Fe", 26, "55.847"},
    {"Krypton", "Kr", 36, "83.80"},
    {"Lanthanium", "La", 57, "138.9055"},
    {"Lawrenceium", "Lr", 103, "260.1055"},
    {"Lead", "Pb", 82, "207.2"},
    {"Lithium", "Li", 3, "6.941"},
    {"Lutetium", "Lu", 71, "174.967"},
    {"Magnesium", "Mg", 12, "24.305"},
    {"Manganese", "Mn", 25, "54.938"},
    {"Mendelevium", "Md", 101, "258.0984"},
    {"Mercury", "Hg", 80, "200.59"},
    {"Molybdenum", "Mo", 42, "95.94"},
    {"Neodymium", "Nd", 60, "144.24"},
    {"Neon", "Ne", 10, "20.179"},
    {"Neptunium", "Np", 93, "237.0482"},
    {"Nickel", "Ni", 28, "58.69"},
    {"Niobium", "Nb", 41, "92.9064"},
    {"Nitrogen", "N", 7, "14.0067"},
    {"Nobelium", "No", 102, "259.101"},
    {"Osmium", "Os", 76, "190.2"},
    {"Oxygen", "O", 8, "15.9994"},
    {"Palladium", "Pd", 46, "106.42"},
    {"Phosphorus", "P", 15, "30.9738"},
    {"Platinum", "Pt", 78, "195.08"},
    {"Plutonium", "Pu", 94, "244.0642"},
    {"Polonium", "Po", 84, "208.9824"},
    {"Potassium", "K", 19, "39.0983"},
    {"Praseodymium", "Pr", 59, "140.9077"},
    {"Promethium", "Pm", 61, "144.9128"},
    {"Prot0actinium", "Pa", 91, "231.0359"},
    {"Radium", "Ra", 88, "226.0254"},
    {"Radon", "Rn", 86, "222.0176"},
    {"Rhenium", "Re", 75, "186.207"},
    {"Rhodium", "Rh", 45, "102.9055"},
    {"Rubidium", "Rb", 37, "85.4678"},
    {"Ruthenium", "Ru", 44, "101.07"},
    {"Samarium", "Sm", 62, "150.36"},
    {"Scandium", "Sc", 21, "44.9559"},
    {"Selenium", "Se", 34, "78.96"},
    {"Silicon", "Si", 14, "28.0855"},
    {"Silver", "Ag", 47, "107.8682"},
    {"Sodium", "Na", 11, "22.9898"},
    {"Strontium", "Sr", 38, "87.62"},
    {"Sulphur", "S", 16, "32.06"},
    {"Tantalum", "Ta", 73, "180.9479"},
    {"Technetium", "Tc", 43, "97.9072"},
    {"Tellurium", "Te", 52, "127.60"},
    {"Terbium", "Tb", 65, "158.9254"},
    {"Thallium", "Tl", 81, "204.383"},
    {"Thorium", "Th", 90, "232.0381"},
    {"Thulium", "Tm", 69, "168.9342"},
    {"Tin", "Sn", 50, "118.69"},
    {"Titanium", "Ti", 22, "47.88"},
    {"Tungsten", "W", 74, "183.85"},
    {"Unnilennium", "Une", 109, "266"},
    {"Unnilhexium", "Unh", 106, "263.1183"},
    {"Unniloctium", "Uno", 108, "265"},
    {"Unnilpentium", "Unp", 105, "262.1141"},
    {"Unnilquadium", "Unq", 104, "261.1088"},
    {"Unnilseptium", "Uns", 107, "262"},
    {"Uranium", "U", 92, "238.0289"},
    {"Vanadium", "V", 23, "50.9415"},
    {"Xenon", "Xe", 54, "131.29"},
    {"Ytterbium", "Yb", 70, "173.04"},
    {"Yttrium", "Y", 39, "88.9059"},
    {"Zinc", "Zn", 30, "65.38"},
    {"Zirconium", "Zr", 40, "91.22"},
}};
// clang-format on

} // namespace

QStringList romanNumeralsLines()
{
    const QString rule(34, QLatin1Char('-'));
    QStringList lines{rule, QStringLiteral("ROMAN NUMERALS"), rule};

    QList<int> values;
    for (int value = 1; value <= 20; ++value)
        values << value;
    for (int value = 30; value <= 90; value += 10)
        values << value;
    values << 100 << 500 << 1000;

    for (int value : values) {
        // The indent below comes to 11 blanks for one digit, 9 for two and 7 for three. "1,000"
        // has five characters, one of them a comma, and takes a fixed 4 where the formula would
        // give 3.
        const QString label = value == 1000 ? QStringLiteral("1,000") : QString::number(value);
        // A digit is about two blanks wide in the memo's font, so the indent
        // shrinks by two per digit to keep the " = " signs roughly in line.
        const qsizetype indent = label.size() > 3 ? 4 : 13 - 2 * label.size();
        // The numeral is spread out with blanks between its letters, so 14 reads "14 = X I V".
        QStringList letters;
        for (QChar letter : romanNumeral(value))
            letters << QString(letter);
        lines << QString(indent, QLatin1Char(' ')) + label + QStringLiteral(" = ") + letters.join(QLatin1Char(' '));
    }
    return lines;
}

QStringList planetsGuideLines()
{
    // The heading has its own width, 5 blanks and 39 dashes; the limit of 35 characters holds for
    // the paragraphs only.
    const QString rule = QStringLiteral("     ") + QString(39, QLatin1Char('-'));
    QStringList lines{rule, QStringLiteral("     GUIDE TO THE STARS"), rule, QString()};
    // Each planet is wrapped by itself, so two paragraphs never share a line. The blank line comes
    // before every planet but the first, which leaves none at the end of the list.
    for (std::size_t i = 0; i < Planets.size(); ++i) {
        if (i > 0)
            lines << QString();
        // Greedy at 35, numbers kept with the next word; a sentence starts a new line if under 20 of its characters
        // fit.
        lines << wrapSentences(planetSentences(Planets[i]), 35, 20);
    }
    return lines;
}

QStringList eniacLines()
{
    // The line breaks are fixed here by hand and do not pass through wrapSentences. Each
    // QStringLiteral is one of the five lines; the two pieces inside it are joined by the
    // compiler, so the first has to end in a blank.
    return {
        QStringLiteral("The ENIAC computer went into service in 1946 at the University of "
                       "Pennsylvania and is considered the"),
        QStringLiteral("world's first truly electronic digital computer. It contained 18,000 "
                       "vacuum tubes and took up as much"),
        QStringLiteral("space as a large garage. Its vacuum tubes were an improvement over the "
                       "electromechanical relays that"),
        QStringLiteral("earlier computers used as switches, but the machine was temperamental "
                       "and worked only in short bursts."),
        QStringLiteral("By comparison, a modern handheld computer is far more powerful than this "
                       "giant of the early days was."),
    };
}

QStringList timesTablesLines()
{
    const QString rule = QStringLiteral("          ") + QString(26, QLatin1Char('-'));
    QStringList lines{rule, QStringLiteral("          TIMES TABLES"), rule, QString()};
    // Each round puts the table of an even number beside that of the next odd one: 2 with 3, up to
    // 12 with 13. That makes six blocks of twelve lines with a blank line between blocks.
    for (int left = 2; left <= 12; left += 2) {
        if (left > 2)
            lines << QString();
        const int right = left + 1;
        for (int k = 1; k <= 12; ++k) {
            // The left entry alone sets the gap. "7 x 8 = 56" has four digits and gets 19 - 8 = 11
            // blanks; the longest, "12 x 12 = 144", has seven and gets 5. Ten digits or more would
            // make the gap negative, which matters if the tables are ever extended.
            const QString leftEntry = QStringLiteral("%1 x %2 = %3").arg(k).arg(left).arg(k * left);
            const QString rightEntry = QStringLiteral("%1 x %2 = %3").arg(k).arg(right).arg(k * right);
            // The gap shrinks by two for every digit of the left entry, which
            // keeps the right-hand column roughly in line in the memo's font.
            const int gap = 19 - 2 * (digitCount(k) + digitCount(left) + digitCount(k * left));
            // A one-digit multiplier gets two blanks in front, the width reckoned for its missing
            // digit, so that the "x" signs stay roughly in line from 9 to 10.
            lines << QString(k < 10 ? 2 : 0, QLatin1Char(' ')) + leftEntry + QString(gap, QLatin1Char(' '))
                         + rightEntry;
        }
    }
    return lines;
}

// `textWidth` must hold a function, as it is called for every line. It should measure in the font
// the lines are shown in, since the dots are fitted to its results and would not line up in
// another.
QStringList atomicWeightsLines(const std::function<int(const QString &)> &textWidth, AtomicColumns columns)
{
    // Even the widest entry keeps two dots before the next column. The upper limit bounds the
    // search: a line that cannot reach its column with 19 dots stops there and falls short.
    constexpr int MinimumDots = 2;
    constexpr int MaximumDots = 19;

    QStringList lines;
    // Each line starts as the bare name and grows from left to right. From here on lines[i]
    // belongs to Elements[i], so the list must not be sorted or filtered before the loops are
    // done.
    for (const Element &element : Elements)
        lines << QLatin1String(element.name);

    // Each column in turn: it starts at its wanted place, or where the widest
    // entry puts it with the fewest dots if that is further right, and every
    // line takes the run that comes closest.
    const int wanted[] = {columns.symbol, columns.number, columns.weight};
    // The columns cannot be swapped or handled together: a target is the width of everything
    // before the column, so symbols have to be in place before the numbers are measured, and
    // numbers before the weights.
    for (int column = 1; column <= 3; ++column) {
        int target = wanted[column - 1];
        // The target is settled over all lines before any of them is extended. With a wanted place
        // of 0, the widest line plus two dots decides it alone.
        for (const QString &line : std::as_const(lines))
            target = std::max(target, textWidth(line + QString(MinimumDots, QLatin1Char('.'))));

        for (std::size_t i = 0; i < Elements.size(); ++i) {
            const Element &element = Elements[i];
            QString &line = lines[qsizetype(i)];
            int bestDots = MinimumDots;
            // Starting from the largest int, the first run tried is always accepted, so bestDots
            // comes from a real measurement.
            int bestDistance = std::numeric_limits<int>::max();
            // With dots 4 pixels wide, a line of 71 and a target of 100, seven dots reach 99 and
            // eight reach 103. The search stops at eight and keeps seven, which is 1 pixel off
            // instead of 3.
            for (int dots = MinimumDots; dots <= MaximumDots; ++dots) {
                const int width = textWidth(line + QString(dots, QLatin1Char('.')));
                const int distance = std::abs(width - target);
                // Strictly less, so when two runs are equally far from the target, the shorter one
                // is kept.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    bestDots = dots;
                }
                // More dots would only lead further past the target. The run that reaches it has
                // already been compared above, so it can still be the one chosen.
                if (width >= target)
                    break;
            }
            // The entry added next starts right where these dots end, which is the place that was
            // fitted to the target. After the weight nothing follows, so line ends may differ.
            line += QString(bestDots, QLatin1Char('.'));
            if (column == 1)
                line += QLatin1String(element.symbol);
            else if (column == 2)
                line += QString::number(element.number);
            else
                line += QLatin1String(element.weight);
        }
    }
    return lines;
}

} // namespace content
