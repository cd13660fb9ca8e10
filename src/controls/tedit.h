// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

// A one-line text box with the classic key-press event: every character a
// key would put into the box goes to `keyPress` first, which discards it by
// setting it to 0. That includes characters typed with Alt, Meta or AltGr
// (Qt's own line edit inserts those unfiltered) and the control characters
// of editing keys: Backspace (8), Enter (13), Esc (27) and Ctrl+letter (1 to
// 26). Keys that type nothing (arrows, Delete, Shift+Insert) are the box's
// own; pasted text does not pass the event. A Backspace character that
// passes deletes as Backspace does, whichever key typed it (Ctrl+H too),
// and the context menu names no shortcut that the event discards.
class TEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    // The numeric keypad's decimal key types '.', whatever the keyboard
    // layout puts on it (',' on a German one): a person who presses it
    // means the decimal point. The main keyboard's ',' stays a ','.
    void setKeypadDecimalPoint(bool on) { m_keypadDecimalPoint = on; }

signals:
    void keyPress(char16_t &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool m_keypadDecimalPoint = false;
};
