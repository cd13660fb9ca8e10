// SPDX-License-Identifier: MIT
#pragma once

class QAccessibleInterface;
class QWidget;

namespace controls {

// The program's own accessible text for its text boxes (one-line boxes,
// plain and rich multi-line ones): Qt 6.4's never returns a word or sentence
// asked for at a text's end, reads a one-line box one character short, and
// places every line of a plain multi-line box at its top. Null for any
// other widget.
QAccessibleInterface *textAccessibleFor(QWidget *widget);

} // namespace controls
