// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QAbstractScrollArea;

namespace controls {

// The line a screen reader reads in a read-only multi-line box that the
// keyboard reaches but whose own caret the keys do not move: Up and Down
// step it one shown line and the reader is told, while the box scrolls as
// it always has; the paging keys put it on the first line shown. A child of
// its box.
class ReadingCaret : public QObject
{
    Q_OBJECT
public:
    // `lineStarts`: where the box's shown lines start; `firstShown`: an
    // offset on its first line shown; `isShown`: whether an offset's line
    // is shown.
    ReadingCaret(QAbstractScrollArea *box, std::function<QList<int>()> lineStarts, std::function<int()> firstShown,
                 std::function<bool(int)> isShown);

    // The reading caret of `box`, if it has one.
    static ReadingCaret *of(const QObject *box);

    int offset() const { return m_offset; }
    // Moves it, telling the screen reader when it changes.
    void moveTo(int offset);

signals:
    void moved(int offset);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int lineStartOf(int offset) const;
    void stepLine(int step);

    QAbstractScrollArea *m_box;
    std::function<QList<int>()> m_lineStarts;
    std::function<int()> m_firstShown;
    std::function<bool(int)> m_isShown;
    int m_offset = 0;
};

} // namespace controls
