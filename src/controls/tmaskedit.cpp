// SPDX-License-Identifier: MIT
#include "controls/tmaskedit.h"

TMaskEdit::TMaskEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::cursorPositionChanged, this, [this](int, int caret) {
        if (m_blanksFirst && !m_aligning)
            alignOptionalFields(caret);
    });
}

void TMaskEdit::setEditMask(const QString &inputMask, bool blanksFirst)
{
    setInputMask(inputMask);
    m_blanksFirst = blanksFirst;
    m_optionalFields.clear();
    const QString places = inputMask.section(QLatin1Char(';'), 0, 0);
    const QString blank = inputMask.section(QLatin1Char(';'), 1, 1);
    m_blank = blank.isEmpty() ? QLatin1Char(' ') : blank.front();
    // The masks used here hold no escapes or case switches: one mask
    // character is one place of the text. '9' is an optional digit.
    for (int i = 0; i < places.size(); ++i) {
        if (places[i] != QLatin1Char('9'))
            continue;
        if (!m_optionalFields.isEmpty() && m_optionalFields.last().start + m_optionalFields.last().length == i)
            ++m_optionalFields.last().length;
        else
            m_optionalFields.append({i, 1});
    }
}

void TMaskEdit::focusOutEvent(QFocusEvent *event)
{
    if (m_blanksFirst)
        alignOptionalFields(-1);
    QLineEdit::focusOutEvent(event);
}

// Every optional field but the one the caret is in (at its end included).
void TMaskEdit::alignOptionalFields(int caret)
{
    for (const Field &field : std::as_const(m_optionalFields)) {
        if (caret < field.start || caret > field.start + field.length)
            alignField(field);
    }
}

void TMaskEdit::alignField(const Field &field)
{
    const QString shown = displayText().mid(field.start, field.length);
    QString digits = shown;
    digits.remove(m_blank);
    const QString wanted = QString(field.length - digits.size(), m_blank) + digits;
    if (shown.size() != field.length || shown == wanted)
        return;

    // Qt's mask drops blanks given in set or inserted text; a deleted place
    // becomes a blank without moving the others.
    m_aligning = true;
    const int caret = cursorPosition();
    for (int i = 0; i < field.length; ++i) {
        if (shown[i] == wanted[i])
            continue;
        setSelection(field.start + i, 1);
        if (wanted[i] == m_blank)
            del();
        else
            insert(QString(wanted[i]));
    }
    setCursorPosition(caret);
    m_aligning = false;
}
