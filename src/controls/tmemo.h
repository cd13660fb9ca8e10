// SPDX-License-Identifier: MIT
#pragma once

#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

// One of Qt's multi-line text edits that takes plain text only, by paste or
// by drop, and nothing at all where there is no text: Qt 6.4's own
// insertion crashes on an X clipboard or selection that holds nothing (as
// after logging in), on a paste key or a middle click.
template <typename Edit>
class PlainTextInsertion : public Edit
{
public:
    using Edit::Edit;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override
    {
        return source && source->hasText() && !this->isReadOnly();
    }
    void insertFromMimeData(const QMimeData *source) override
    {
        if (canInsertFromMimeData(source))
            this->insertPlainText(source->text());
    }
};

// The classic multi-line text box.
using TMemo = PlainTextInsertion<QPlainTextEdit>;
