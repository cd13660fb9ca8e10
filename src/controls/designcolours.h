// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QPalette>

#include <initializer_list>

class QWidget;

namespace controls {

// The contrast a text needs against what lies behind it (WCAG's 4.5:1,
// with room for the lighter edges of anti-aliased strokes).
inline constexpr double ReadableContrast = 5.5;

// WCAG's relative luminance of a colour, 0 (black) to 1 (white).
double relativeLuminance(const QColor &colour);

// WCAG's contrast ratio of two colours, 1 to 21.
double contrastRatio(const QColor &one, const QColor &other);

// Whether a colour is dark: it stands further from white than from black,
// so white text reads better on it than black.
bool isDarkColour(const QColor &colour);

// Whether a palette is dark: its window colour is.
bool isDarkPalette(const QPalette &palette);

// `colour` at the same hue, lighter (`lighter`) or darker, just enough to
// reach ReadableContrast against each of `backgrounds`; itself where it
// already does.
QColor readableOn(const QColor &colour, std::initializer_list<QColor> backgrounds, bool lighter);

// The tone a fixed text colour of the design takes on the desktop's
// palette: the colour itself on a light palette; on a dark one a lighter
// tone of the same hue that reads on `backgrounds`, lighter still for the
// colours the design made darker (navy stays apart from blue, black
// becomes white).
QColor designTextTone(const QColor &design, std::initializer_list<QColor> backgrounds, bool dark);

// Sets the colour a widget draws its text in (labels, boxes, buttons):
// `roles` of its palette take the design's colour, or its tone for a dark
// desktop palette, and follow when the desktop's palette changes.
void setTextColor(QWidget *widget, const QColor &color,
                  std::initializer_list<QPalette::ColorRole> roles = {QPalette::WindowText, QPalette::ButtonText,
                                                                      QPalette::Text});

// A text and its background both fixed by the design (a coloured strip or
// box): kept as they are on a light palette; on a dark one the background
// is darkened, same hue, until the text reads on it.
void setFixedColors(QWidget *widget, QPalette::ColorRole textRole, const QColor &text,
                    QPalette::ColorRole backgroundRole, const QColor &background);

// A text box drawn on the button face: its base follows the palette's
// button colour.
void setFaceBackground(QWidget *widget);

} // namespace controls
