// SPDX-License-Identifier: MIT
#pragma once

#include <QToolButton>

// A button like the classic speed button: it never takes the focus, its
// "&" letter works as an Alt shortcut that clicks it once per press (Qt's
// buttons run one animated click for a burst of presses), and a glyph
// beside the caption is centred with it, as on a push button.
class TSpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
