// SPDX-License-Identifier: MIT
#include "controls/tgroupbox.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

// Draws its own frame and caption in place of the style's group box; the constructor only hands
// the caption on.
TGroupBox::TGroupBox(const QString &caption, QWidget *parent) : QGroupBox(caption, parent) {}

void TGroupBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // With a font height of 16 the frame starts at y = 8.
    const int top = metrics.height() / 2;
    qDrawShadeRect(&painter, QRect(0, top, width(), height() - top), palette(), true, 1);

    const QString caption = title();
    if (caption.isEmpty())
        return;
    const QRect textRect(8, 0, metrics.horizontalAdvance(caption), metrics.height());
    // Clears the frame line behind the caption, so it must follow the frame.
    painter.fillRect(textRect, palette().brush(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, caption);
}
