// SPDX-License-Identifier: MIT
#include "controls/textaccessible.h"

#include "controls/readingcaret.h"
#include "controls/textboundaries.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <functional>

namespace controls {

namespace {

// The part of `text` from `start` to `end` (-1: its end); empty for a range
// that does not lie in it.
QString textRange(const QString &text, int start, int end)
{
    if (end == -1)
        end = int(text.size());
    // The end may equal the text's length, and an empty range within the text is valid too; both
    // give a plain substring.
    if (start < 0 || end > text.size() || start > end)
        return {};
    return text.mid(start, end - start);
}

// Where a character that the box does not show is said to lie: just above
// the screens for one before the part shown, just below them for one after
// it. A screen reader's review reads what lies inside the window, in the
// order of the lines' places: so it reads the lines shown, and only those.
QRect outOfView(const QRect &rect, bool before)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    QRect moved = rect;
    moved.moveTop(before ? desktop.top() - rect.height() - 1 : desktop.bottom() + 1);
    return moved;
}

// A one-line box: the text as it shows it (an input mask's blanks
// included), a read-only box not editable.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit LineEditAccessible(QLineEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts matter: with several base classes each interface sits at its own address
        // within the object, and a plain `this` returned as void pointer would point at the wrong
        // one.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        // Asked anew on every call, so the editing interface comes and goes with the box's
        // read-only setting.
        if (type == QAccessible::EditableTextInterface)
            return edit()->isReadOnly() ? nullptr : static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectableText = true;
        s.readOnly = edit()->isReadOnly();
        s.editable = !s.readOnly;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        // The value is the displayed text, so a password box gives its mask characters here and
        // not what was typed.
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString &text) override
    {
        // A new value for a read-only box is not written to it but handed to the base class.
        if (t == QAccessible::Value && !edit()->isReadOnly())
            edit()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    // Text interface.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && edit()->hasSelectedText()) {
            *startOffset = edit()->selectionStart();
            *endOffset = edit()->selectionEnd();
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    // The box has a single selection, number 0, so adding one replaces whatever was selected.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // QLineEdit wants a start and a length where the interface gives two ends: 3 to 7 becomes
        // 4 characters from 3.
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override { return textRange(shown(), startOffset, endOffset); }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override
    {
        return answer(TextSide::Before, offset, boundaryType, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override
    {
        return answer(TextSide::After, offset, boundaryType, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        return answer(TextSide::At, offset, boundaryType, startOffset, endOffset);
    }
    // Counted on the shown text, like the offsets the other text methods take and return.
    int characterCount() const override { return int(shown().size()); }

    QRect characterRect(int offset) const override
    {
        const QString text = shown();
        // The offset just past the last character is a valid caret position, but there is no
        // character to measure.
        if (offset < 0 || offset >= text.size())
            return {};
        const QFontMetrics metrics(edit()->font());
        const QRect line = textLine();
        const int width = metrics.horizontalAdvance(text);
        // Resolves leading and trailing alignment into plain left or right for the box's layout
        // direction, so that the tests below hold for right-to-left boxes too.
        const Qt::Alignment alignment = QStyle::visualAlignment(edit()->layoutDirection(), edit()->alignment());
        int left = line.left();
        if (width < line.width()) {
            if (alignment & Qt::AlignRight)
                left = line.right() - width;
            else if (alignment & Qt::AlignHCenter)
                left = line.left() + (line.width() - width) / 2;
        }
        const QRect rect(left + metrics.horizontalAdvance(text.left(offset)), line.top(),
                         metrics.horizontalAdvance(text.mid(offset, 1)), line.height());
        // Measured in the box's own coordinates, while accessibility clients expect screen
        // coordinates.
        return QRect(edit()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = edit()->mapFromGlobal(point);
        if (!edit()->rect().contains(local))
            return -1;
        const int position = edit()->cursorPositionAt(local);
        // cursorPositionAt() gives the nearest gap between characters, which for a point on a
        // character's right half is the gap after it. Pointing at the right half of character 4
        // gives 5; as character 4's rectangle holds the point, the answer is 4.
        return position > 0 && characterRect(position - 1).contains(point) ? position - 1 : position;
    }
    // The view is the user's: a screen reader does not scroll it.
    void scrollToSubstring(int, int) override {}
    // The whole text counts as one run without attributes, whichever offset is asked for.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Editable text interface, as a paste would edit. The offsets are those
    // of the text as shown; a box with an input mask shows its blanks, which
    // its text leaves out, so such a box is edited by typing only.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        QString content = edit()->text();
        // Offsets outside the text are refused rather than clamped, and so is an end of -1. Start
        // and end may both equal the length, which appends.
        if (edit()->isReadOnly() || !edit()->inputMask().isEmpty() || startOffset < 0 || endOffset > content.size()
            || startOffset > endOffset)
            return;
        // Replacing 2 to 4 of "abcdef" with "X" gives "abXef". An empty range inserts and an empty
        // text deletes, which is how the two methods above use this one.
        content.replace(startOffset, endOffset - startOffset, text);
        edit()->setText(content);
    }

private:
    // The cast holds because the constructor accepts nothing but a QLineEdit.
    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }
    QString shown() const { return edit()->displayText(); }

    QString answer(TextSide side, int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                   int *endOffset) const
    {
        // -2 asks for the text at the caret, so it is replaced before the text is searched.
        if (offset == -2)
            offset = cursorPosition();
        // The box has one line, so the list of line starts is just 0.
        const TextItem item = textItem(shown(), boundary, side, offset, {0});
        *startOffset = item.start;
        *endOffset = item.end;
        return item.text;
    }

    // Where the box writes its line, in its own coordinates.
    QRect textLine() const
    {
        QStyleOptionFrame option;
        option.initFrom(edit());
        option.rect = edit()->rect();
        // Without a frame the width must be 0, or the style would take a frame's border off the
        // contents.
        option.lineWidth = edit()->hasFrame()
                               ? edit()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit())
                               : 0;
        QRect contents = edit()->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit());
        contents = contents.marginsRemoved(edit()->textMargins());
        const int height = QFontMetrics(edit()->font()).height();
        // Qt's line edit keeps two pixels to either side of its text.
        return QRect(contents.left() + 2, contents.top() + (contents.height() - height + 1) / 2, contents.width() - 4,
                     height);
    }
};

// A multi-line box (`Edit` is QPlainTextEdit or QTextEdit): offsets are the
// document's positions, lines are the lines as laid out on the screen.
template <typename Edit>
class TextViewAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    // The same class serves both kinds of box, which have no common base offering the document and
    // cursor calls used here. The type argument therefore has to match the widget, and edit()
    // casts on that strength.
    explicit TextViewAccessible(Edit *edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        // As in the one-line box, a read-only box offers no editing interface, and the setting is
        // looked up on each call.
        if (type == QAccessible::EditableTextInterface)
            return edit()->isReadOnly() ? nullptr : static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        // Called only for its side effect. A reader that asks for the state thereby gets the
        // reading caret made and its key filter installed, so that keys pressed before anyone asks
        // for the cursor position are followed too.
        readingCaret();
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.selectableText = true;
        s.readOnly = edit()->isReadOnly();
        s.editable = !s.readOnly;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shownText(edit());
        return QAccessibleWidget::text(t);
    }

    // Text interface.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor cursor = edit()->textCursor();
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return edit()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        // textCursor() returns a copy, so the change takes effect only once it is handed back.
        // Clearing the selection leaves the caret where it is.
        QTextCursor cursor = edit()->textCursor();
        cursor.clearSelection();
        edit()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        const int count = characterCount();
        if (selectionIndex != 0 || startOffset < 0 || endOffset > count || startOffset > endOffset)
            return;
        QTextCursor cursor(edit()->document());
        cursor.setPosition(startOffset);
        // The anchor stays at the start, so the range is selected with the caret at its end.
        cursor.setPosition(endOffset, QTextCursor::KeepAnchor);
        edit()->setTextCursor(cursor);
    }
    int cursorPosition() const override
    {
        if (const ReadingCaret *caret = readingCaret())
            return std::min(caret->offset(), characterCount());
        return edit()->textCursor().position();
    }
    void setCursorPosition(int position) override
    {
        // The position after the last character is allowed, as it is for any caret.
        if (position < 0 || position > characterCount())
            return;
        if (ReadingCaret *caret = readingCaret()) {
            // A box with a reading caret moves only that one: moveTo() tells the reader, and the
            // document's own cursor and selection stay as they are.
            caret->moveTo(position);
            return;
        }
        QTextCursor cursor(edit()->document());
        cursor.setPosition(position);
        edit()->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override
    {
        return textRange(shownText(edit()), startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override
    {
        return answer(TextSide::Before, offset, boundaryType, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override
    {
        return answer(TextSide::After, offset, boundaryType, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        return answer(TextSide::At, offset, boundaryType, startOffset, endOffset);
    }
    // Qt counts the paragraph separator that ends every document, even an empty one. Without the
    // subtraction an empty box would report one character.
    int characterCount() const override { return edit()->document()->characterCount() - 1; }

    QRect characterRect(int offset) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset >= count)
            return {};
        QTextCursor cursor(edit()->document());
        cursor.setPosition(offset);
        const QRect at = edit()->cursorRect(cursor);
        int width = 0;
        // The character's width is the distance to the next caret position on the same line, say
        // 47 - 40 = 7. The last character of a line has no such neighbour, nor has one whose next
        // position lies to its left, so a space's width stands in. Position offset + 1 always
        // exists, as the offset is below the count.
        cursor.setPosition(offset + 1);
        const QRect next = edit()->cursorRect(cursor);
        if (next.top() == at.top() && next.left() > at.left())
            width = next.left() - at.left();
        else
            width = QFontMetrics(edit()->font()).horizontalAdvance(QLatin1Char(' '));
        // cursorRect() works in the viewport's coordinates and not the box's, hence the mapping
        // through the viewport.
        QRect rect(edit()->viewport()->mapToGlobal(at.topLeft()), QSize(width, at.height()));
        // Characters scrolled out of view keep their size but are reported beyond the screens, so
        // that a review of the window does not take them for visible text.
        const int place = viewPlace(edit(), offset);
        return place == 0 ? rect : outOfView(rect, place < 0);
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = edit()->viewport()->mapFromGlobal(point);
        if (!edit()->viewport()->rect().contains(local))
            return -1;
        const int position = edit()->cursorForPosition(local).position();
        // As in the one-line box: the nearest caret position may be the one after the character
        // pointed at, and then the character before it is the answer.
        return position > 0 && characterRect(position - 1).contains(point) ? position - 1 : position;
    }
    // The view is the user's: a screen reader does not scroll it.
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Editable text interface.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (edit()->isReadOnly() || startOffset < 0 || endOffset > characterCount() || startOffset > endOffset)
            return;
        // A cursor of its own makes the change, not the user's. Inserting replaces what it has
        // selected, so an empty text deletes the range, and the change goes through the document's
        // undo history.
        QTextCursor cursor(edit()->document());
        cursor.setPosition(startOffset);
        cursor.setPosition(endOffset, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

    // The document's text, one character per position: block, line and
    // frame breaks are line breaks.
    static QString shownText(const Edit *edit)
    {
        const QTextDocument *document = edit->document();
        const int count = document->characterCount() - 1;
        QString text = document->toRawText();
        // Both ways end with exactly `count` characters, since every offset in this class is a
        // document position and a text of another length would shift them. The raw text is used
        // when it is long enough, else the characters are fetched one by one.
        if (text.size() >= count) {
            text.truncate(count);
        } else {
            text.clear();
            for (int position = 0; position < count; ++position)
                text.append(document->characterAt(position));
        }
        for (QChar &c : text) {
            const char16_t code = c.unicode();
            // Each break is exchanged for one character, never for two or none, so the offsets
            // stay true.
            if (code == QChar::ParagraphSeparator || code == QChar::LineSeparator || code == 0xfdd0 || code == 0xfdd1)
                c = QLatin1Char('\n');
        }
        return text;
    }

    // Where each line as laid out starts.
    static QList<int> lineStartsOf(const Edit *edit)
    {
        QList<int> starts;
        QTextDocument *document = edit->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // Asking for the block's place lays it out.
            document->documentLayout()->blockBoundingRect(block);
            const QTextLayout *layout = block.layout();
            // A block without laid-out lines still counts as one line, so that the caret and line
            // reading do not pass over it.
            if (!layout || layout->lineCount() == 0) {
                starts.append(block.position());
                continue;
            }
            // A line's start is relative to its block: a block at position 40 with lines at 0 and
            // 25 adds 40 and 65. The starts come out in rising order, which ReadingCaret's search
            // relies on.
            for (int i = 0; i < layout->lineCount(); ++i)
                starts.append(block.position() + layout->lineAt(i).textStart());
        }
        return starts;
    }

    // Whether the character at `offset` lies above the part shown (-1), in
    // it (0) or below it (1).
    static int viewPlace(const Edit *edit, int offset)
    {
        QTextCursor cursor(edit->document());
        // An offset kept from a longer text would be refused by the cursor, which would then stay
        // at 0. Clamped, it counts as the document's end.
        cursor.setPosition(std::clamp(offset, 0, edit->document()->characterCount() - 1));
        const QRect at = edit->cursorRect(cursor);
        // A line that is only partly visible counts as shown. In a viewport 300 high, a line whose
        // top is at 299 is still in it and one at 300 is below. Only the vertical place counts,
        // not sideways scrolling.
        if (at.bottom() < 0)
            return -1;
        return at.top() >= edit->viewport()->height() ? 1 : 0;
    }

private:
    Edit *edit() const { return static_cast<Edit *>(widget()); }

    // The reading line of a box that the keyboard reaches but whose caret
    // the keys do not move (made when first needed: the box may still be
    // being set up when it is first asked for); null for other boxes.
    ReadingCaret *readingCaret() const
    {
        Edit *box = edit();
        // All three must hold: the box is read-only, Tab reaches it, and the keyboard cannot
        // select in it. Otherwise the box's own caret is the one to report.
        if (!box->isReadOnly() || !(box->focusPolicy() & Qt::TabFocus)
            || (box->textInteractionFlags() & Qt::TextSelectableByKeyboard))
            return nullptr;
        // Looked up on the box first, so that there is one caret per box, and a later accessible
        // object finds the one already there with its place kept.
        if (ReadingCaret *caret = ReadingCaret::of(box))
            return caret;
        // The caret is the box's child and is deleted only in the last stage of the box's
        // destruction. Should a function be called when the box is gone, the guard is null and the
        // answer is an empty list, 0 or false.
        QPointer<Edit> guarded(box);
        // The box owns the new caret, not this object, so it is not deleted here and can outlive
        // this object.
        return new ReadingCaret(
            box, [guarded] { return guarded ? lineStartsOf(guarded) : QList<int>(); },
            [guarded] { return guarded ? guarded->cursorForPosition(QPoint(0, 0)).position() : 0; },
            [guarded](int offset) { return guarded && viewPlace(guarded, offset) == 0; });
    }

    QString answer(TextSide side, int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                   int *endOffset) const
    {
        if (offset == -2)
            offset = cursorPosition();
        // Finding the lines lays out every block of the document, so it is done only when lines
        // are asked for. Other boundaries get an empty list.
        const QList<int> lines = boundary == QAccessible::LineBoundary ? lineStartsOf(edit()) : QList<int>();
        const TextItem item = textItem(shownText(edit()), boundary, side, offset, lines);
        *startOffset = item.start;
        *endOffset = item.end;
        return item.text;
    }
};

} // namespace

// Chooses by the widget's actual class, so subclasses such as TEdit are covered as well. The
// object is new on each call and nothing here keeps it. Null, for a null widget or any other kind,
// tells the caller that there is no special text interface.
QAccessibleInterface *textAccessibleFor(QWidget *widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return new LineEditAccessible(edit);
    if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
        return new TextViewAccessible<QPlainTextEdit>(edit);
    if (auto *edit = qobject_cast<QTextEdit *>(widget))
        return new TextViewAccessible<QTextEdit>(edit);
    return nullptr;
}

} // namespace controls
