// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

// A window shown modally that closes by its OK, by the platform's close
// request or by Esc, each ending the showing with a cancel result: no one
// using the keyboard is held in it, even where nothing in it takes the
// focus and no window manager offers a close box.
class TModalForm : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
