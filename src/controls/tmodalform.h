// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

// A window shown modally that closes only by its own buttons or by the
// platform's close request: Esc, which Qt's dialogs take for Cancel, does
// nothing here.
class TModalForm : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
