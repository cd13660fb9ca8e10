// SPDX-License-Identifier: MIT
#include "controls/readingcaret.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QKeyEvent>

#include <algorithm>

namespace controls {

// The box becomes the parent, so the caret is destroyed with it and of() can find it among the
// box's children. The three functions are kept and called again on each use, so they must go on
// answering for as long as the box lives.
ReadingCaret::ReadingCaret(QAbstractScrollArea *box, std::function<QList<int>()> lineStarts,
                           std::function<int()> firstShown, std::function<bool(int)> isShown)
    : QObject(box), m_box(box), m_lineStarts(std::move(lineStarts)), m_firstShown(std::move(firstShown)),
      m_isShown(std::move(isShown))
{
    box->installEventFilter(this);
}

ReadingCaret *ReadingCaret::of(const QObject *box)
{
    // Direct children only: a box nested inside this one may have a caret of its own, which is not
    // this box's.
    return box->findChild<ReadingCaret *>(QString(), Qt::FindDirectChildrenOnly);
}

void ReadingCaret::moveTo(int offset)
{
    if (offset == m_offset)
        return;
    // Stored before the event goes out, because a reader may ask for the position while it handles
    // the event.
    m_offset = offset;
    QAccessibleTextCursorEvent event(m_box, m_offset);
    QAccessible::updateAccessibility(&event);
    emit moved(m_offset);
}

bool ReadingCaret::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box)
        return false;
    if (event->type() == QEvent::FocusIn && !m_isShown(m_offset)) {
        // Set without moveTo(), so gaining the focus sends neither a cursor event nor moved().
        m_offset = lineStartOf(m_firstShown());
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrows on the numeric keypad carry this extra flag and must count as plain arrows.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            stepLine(key->key() == Qt::Key_Down ? 1 : -1);
        } else if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown
                   || ((modifiers & Qt::ControlModifier)
                       && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End))) {
            // Once the box has scrolled.
            QMetaObject::invokeMethod(
                this, [this] { moveTo(lineStartOf(m_firstShown())); }, Qt::QueuedConnection);
        }
    }
    // The box handles every key as before.
    return false;
}

int ReadingCaret::lineStartOf(int offset) const
{
    int start = 0;
    for (int lineStart : m_lineStarts()) {
        // With starts 0, 12 and 30, offset 20 gives 12. An empty list gives 0.
        if (lineStart <= offset)
            start = lineStart;
    }
    return start;
}

void ReadingCaret::stepLine(int step)
{
    const QList<int> starts = m_lineStarts();
    if (starts.isEmpty())
        return;
    // A line the mouse scrolled away is left for the first one shown.
    const int from = m_isShown(m_offset) ? m_offset : lineStartOf(m_firstShown());
    qsizetype line = 0;
    while (line + 1 < starts.size() && starts[line + 1] <= from)
        ++line;
    // First put on its own line's start, so that moveTo() sends nothing when the step is clamped.
    // With starts 0, 12 and 30, Down from 20 goes to 30, and Down from 30 stays silent.
    m_offset = starts[line];
    moveTo(starts[std::clamp<qsizetype>(line + step, 0, starts.size() - 1)]);
}

} // namespace controls
