// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The fixed texts shown in the "Did you know ?" panels, one entry per line.
namespace content {

// The values 1 … 20, the tens up to 90, 100, 500 and 1,000 with their Roman
// numerals, under a heading.
QStringList romanNumeralsLines();

// One paragraph of facts per planet, Mercury to Pluto, wrapped to lines of
// at most 35 characters, under a heading.
QStringList planetsGuideLines();

// A short paragraph about the ENIAC computer.
QStringList eniacLines();

// The times tables of 2 to 13, two tables side by side, under a heading.
QStringList timesTablesLines();

// Where the symbol, number and weight columns of the atomic weights should
// start, as widths of the text before them (for instance under the words of
// a heading); 0 packs a column as close as its widest entry allows.
struct AtomicColumns {
    int symbol = 0;
    int number = 0;
    int weight = 0;
};

// One line per element: name, symbol, atomic number and atomic weight joined
// by runs of dots sized so that the columns line up in the font measured by
// `textWidth` (the pixel width of a text). Each column starts at its place
// in `columns`, or further right where an entry before it needs the room.
QStringList atomicWeightsLines(const std::function<int(const QString &)> &textWidth, AtomicColumns columns = {});

} // namespace content
