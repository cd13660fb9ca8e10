// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QList>
#include <QString>

namespace controls {

// A piece of a text that a screen reader asked for: the text and where it
// starts and ends; both -1 when the offset asked lies outside the text.
struct TextItem {
    QString text;
    int start = -1;
    int end = -1;

    friend bool operator==(const TextItem &, const TextItem &) = default;
};

enum class TextSide { Before, At, After };

// The character, word, sentence, line, paragraph or whole text before, at or
// after `offset` of `text`, as a screen reader's text queries want them: a
// word runs from its start to the next word's start (the blanks after it
// included), a sentence likewise; a line from where `lineStarts` says one
// starts (the lines as shown; the text's own lines when empty) to the next,
// its line break included. The end of the text belongs to the last item,
// except for a character (there is none there) and for the empty line after
// a final line break. An offset of -1 stands for the text's end. Every
// answer comes from one pass over the text: nothing here can loop.
TextItem textItem(const QString &text, QAccessible::TextBoundaryType boundary, TextSide side, int offset,
                  const QList<int> &lineStarts = {});

} // namespace controls
