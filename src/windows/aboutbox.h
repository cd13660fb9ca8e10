// SPDX-License-Identifier: MIT
#pragma once

#include "controls/tmodalform.h"

class QLabel;
class TSpeedButton;
class TPanel;

// The photo window: a framed photograph with a short caption, shown
// modally; nothing in it takes the keyboard focus, so its OK is for the
// mouse and Esc is the keyboard's way out.
class TAboutBox : public TModalForm
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SpeedButton1Click();

    TPanel *Panel1 = nullptr;
    QLabel *PhotoImage = nullptr;
    QLabel *Comments = nullptr;
    TSpeedButton *SpeedButton1 = nullptr;
    bool photoLoaded = false;
};
