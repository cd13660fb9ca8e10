// SPDX-License-Identifier: MIT
#include "controls/tmodalform.h"

#include <QKeyEvent>

// Ends the dialog through reject() on the platform's cancel key, leaving other keys to QDialog.
void TModalForm::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
