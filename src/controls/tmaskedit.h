// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>
#include <QList>

// A one-line box with an edit mask, like the classic masked edit. Qt's
// input mask fills the optional places of a field from the left, leaving
// its blanks after the digits; with `blanksFirst` (the classic mask's "!")
// the digits of an optional field move to its right end, the blanks before
// them, as soon as the caret leaves the field.
class TMaskEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget *parent = nullptr);

    // `inputMask` in Qt's notation ("99/99/0000;_").
    void setEditMask(const QString &inputMask, bool blanksFirst);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Field {
        int start;
        int length;
    };

    void alignOptionalFields(int caret);
    void alignField(const Field &field);

    QList<Field> m_optionalFields;
    QChar m_blank = QLatin1Char(' ');
    bool m_blanksFirst = false;
    bool m_aligning = false;
};
