// SPDX-License-Identifier: MIT
#include "controls/textboundaries.h"

#include <algorithm>
#include <vector>

namespace controls {

namespace {

struct Span {
    int start;
    int end;
};

bool isLetterOrNumberAt(const QString &text, int i)
{
    const QChar c = text[i];
    if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
        return isLetterOrNumberAt(text, i - 1);
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
        return QChar::isLetterOrNumber(code) || QChar::isMark(code);
    }
    return c.isLetterOrNumber() || c.isMark();
}

// A letter, digit or mark; or a point, comma or apostrophe between two of
// them, which keeps "12.5", "1,000" and "world's" one word each.
bool isWordCharacter(const QString &text, int i)
{
    if (isLetterOrNumberAt(text, i))
        return true;
    const char16_t c = text[i].unicode();
    const bool joiner = c == u'.' || c == u',' || c == u'\'' || c == u'\u2019';
    return joiner && i > 0 && i + 1 < text.size() && isLetterOrNumberAt(text, i - 1) && isLetterOrNumberAt(text, i + 1);
}

bool isTerminal(QChar c)
{
    return c == u'.' || c == u'!' || c == u'?';
}

bool isCloser(QChar c)
{
    return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == u'\u2019' || c == u'\u201d';
}

// Where the items of `boundary` start, 0 first, in order.
std::vector<int> itemStarts(const QString &text, QAccessible::TextBoundaryType boundary, const QList<int> &lineStarts)
{
    const int length = int(text.size());
    std::vector<int> starts{0};
    switch (boundary) {
    case QAccessible::CharBoundary:
        for (int i = 1; i <= length; ++i) {
            if (i == length || !(text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()))
                starts.push_back(i);
        }
        break;
    case QAccessible::WordBoundary:
        for (int i = 1; i < length; ++i) {
            if (isWordCharacter(text, i) && !isWordCharacter(text, i - 1))
                starts.push_back(i);
        }
        break;
    case QAccessible::SentenceBoundary:
        for (int i = 0; i < length; ++i) {
            int next = -1;
            if (isTerminal(text[i])) {
                int j = i + 1;
                while (j < length && isTerminal(text[j]))
                    ++j;
                while (j < length && isCloser(text[j]))
                    ++j;
                if (j < length && text[j].isSpace()) {
                    while (j < length && text[j].isSpace())
                        ++j;
                    // "lbs. on Earth": a point before a small letter ends no sentence.
                    if (j < length && !(text[i] == u'.' && text[j].isLower()))
                        next = j;
                }
            } else if (text[i] == u'\n') {
                // A blank line ends a paragraph, and with it the sentence.
                int j = i + 1;
                while (j < length && text[j] != u'\n' && text[j].isSpace())
                    ++j;
                if (j < length && text[j] == u'\n') {
                    while (j < length && text[j].isSpace())
                        ++j;
                    if (j < length)
                        next = j;
                }
            }
            if (next > starts.back())
                starts.push_back(next);
        }
        break;
    case QAccessible::LineBoundary:
        if (!lineStarts.isEmpty()) {
            for (int start : lineStarts) {
                if (start > starts.back() && start <= length)
                    starts.push_back(start);
            }
            break;
        }
        [[fallthrough]];
    case QAccessible::ParagraphBoundary:
        for (int i = 0; i < length; ++i) {
            if (text[i] == u'\n')
                starts.push_back(i + 1);
        }
        break;
    case QAccessible::NoBoundary: break;
    }
    return starts;
}

// The items in order. Each runs to the next one's start; one that starts at
// the text's end (a character's end, the line after a final line break) is
// empty. An empty text has one empty item.
std::vector<Span> items(const QString &text, QAccessible::TextBoundaryType boundary, const QList<int> &lineStarts)
{
    const int length = int(text.size());
    const std::vector<int> starts = itemStarts(text, boundary, lineStarts);
    std::vector<Span> result;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const int end = i + 1 < starts.size() ? starts[i + 1] : length;
        if (end > starts[i] || starts[i] == length)
            result.push_back({starts[i], end});
    }
    return result;
}

} // namespace

TextItem textItem(const QString &text, QAccessible::TextBoundaryType boundary, TextSide side, int offset,
                  const QList<int> &lineStarts)
{
    const int length = int(text.size());
    if (offset == -1)
        offset = length;
    if (offset < 0 || offset > length)
        return {};
    const std::vector<Span> all = items(text, boundary, lineStarts);
    // The item at `offset`: the last one starting at or before it.
    const auto after = std::upper_bound(all.begin(), all.end(), offset,
                                        [](int at, const Span &span) { return at < span.start; });
    std::size_t index = std::size_t(after - all.begin()) - 1;
    if (side == TextSide::Before) {
        if (index == 0)
            return {QString(), all[0].start, all[0].start};
        --index;
    } else if (side == TextSide::After) {
        if (index + 1 == all.size())
            return {QString(), length, length};
        ++index;
    }
    const Span span = all[index];
    return {text.mid(span.start, span.end - span.start), span.start, span.end};
}

} // namespace controls
