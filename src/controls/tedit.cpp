// SPDX-License-Identifier: MIT
#include "controls/tedit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The character a key press types, as the classic key-press event sees it;
// 0 for keys that type nothing.
char16_t typedCharacter(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const int key = event.key();
    // Ctrl with a letter types a control character, Shift or not: Ctrl+C is 3, Ctrl+H is 8. With
    // Alt or Meta held as well, the event's own text decides.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & (Qt::AltModifier | Qt::MetaModifier))) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return static_cast<char16_t>(key - Qt::Key_A + 1);
        return key == Qt::Key_Backspace ? 127 : 0;
    }
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    const QString text = event.text();
    if (text.isEmpty() || !text.front().isPrint())
        return 0;
    return text.front().unicode();
}

} // namespace

void TEdit::keyPressEvent(QKeyEvent *event)
{
    // A keypad decimal key that would type something else is replayed as a full stop. The replayed
    // event's text is ".", so this test fails the second time and the recursion ends.
    if (m_keypadDecimalPoint && (event->modifiers() & Qt::KeypadModifier)
        && (event->key() == Qt::Key_Comma || event->key() == Qt::Key_Period) && event->text() != QLatin1String(".")) {
        QKeyEvent point(event->type(), Qt::Key_Period, event->modifiers(), QStringLiteral("."), event->isAutoRepeat(),
                        ushort(event->count()));
        keyPressEvent(&point);
        // The caller looks at the original event, so the outcome is copied back.
        event->setAccepted(point.isAccepted());
        return;
    }
    char16_t key = typedCharacter(*event);
    if (key != 0) {
        // A slot can set the key to 0 to discard the press. Any other value lets the original
        // event through unchanged.
        emit keyPress(key);
        if (key == 0) {
            event->accept();
            return;
        }
        // Ctrl+H also gives 8 and erases like Backspace; the real Backspace key goes on to
        // QLineEdit.
        if (key == 8 && event->key() != Qt::Key_Backspace) {
            backspace();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// Qt's own menu, without the shortcuts beside its items that the key-press
// event would discard: they would do nothing here.
void TEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    for (QAction *action : menu->actions()) {
        const QString text = action->text();
        // Qt puts the shortcut's text after a tab in the item's text.
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        const QKeySequence shortcut = QKeySequence::fromString(text.mid(tab + 1), QKeySequence::NativeText);
        if (shortcut.isEmpty())
            continue;
        const QKeyCombination combination = shortcut[0];
        // This trial press has no text, so just Ctrl combinations and the keys named in
        // typedCharacter give a character; other shortcuts keep their hint.
        const QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        char16_t key = typedCharacter(press);
        if (key == 0)
            continue;
        // Slots run as for a real press, so they are asked about each such shortcut whenever the
        // menu opens.
        emit keyPress(key);
        if (key == 0)
            action->setText(text.left(tab));
    }
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
