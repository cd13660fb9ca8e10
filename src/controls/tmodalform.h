// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

// A window shown modally that closes by its own buttons, by the platform's
// close request, or by Esc, which ends the showing as their OK does (a
// cancel result): no one using the keyboard is held in it, even where no
// control of the window takes the focus and no window manager offers a
// close box.
class TModalForm : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
