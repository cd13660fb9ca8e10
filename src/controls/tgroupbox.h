// SPDX-License-Identifier: MIT
#pragma once

#include <QGroupBox>

// A group box drawn the classic way: an etched frame whose top line runs
// through the middle of the caption, the caption at the left.
class TGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit TGroupBox(const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
