// SPDX-License-Identifier: MIT
#pragma once

#include "controls/tmodalform.h"

class QLabel;
class QPushButton;
class QTextEdit;
class TPanel;

// The help window: a short text on how to use the converter, shown
// modally; Enter or Esc closes it, Enter also after a click in the text,
// which leaves no caret or selection there.
class THelpForm : public TModalForm
{
    Q_OBJECT
public:
    explicit THelpForm(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void OKButtonClick();
    void Memo2MouseDown();

    QPushButton *OKButton = nullptr;
    QLabel *Label1 = nullptr;
    TPanel *Panel1 = nullptr;
    QTextEdit *Memo1 = nullptr;
};
