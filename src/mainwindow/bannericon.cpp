/*
 * Draws a 32 by 32 pixel icon in code, a yellow ruler under a red two-way arrow on a transparent
 * ground, so no image file is loaded.
 */
#include "mainwindow/bannericon.h"

#include <QPainter>
#include <QPainterPath>

QPixmap bannerIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Ruler with tick marks.
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.setBrush(QColor(255, 215, 0));
    painter.drawRect(QRectF(1.5, 18.5, 29, 11));
    // Nine ticks, three pixels apart: those at 4, 10, 16, 22 and 28 are long, the ones between are
    // half as long.
    for (int x = 4; x <= 28; x += 3) {
        const double length = (x - 4) % 6 == 0 ? 6 : 3;
        painter.drawLine(QPointF(x + 0.5, 18.5), QPointF(x + 0.5, 18.5 + length));
    }

    // Two-way arrow above it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 0, 0));
    QPainterPath arrow;
    arrow.moveTo(2, 9);
    arrow.lineTo(9, 3);
    arrow.lineTo(9, 7);
    arrow.lineTo(23, 7);
    arrow.lineTo(23, 3);
    arrow.lineTo(30, 9);
    arrow.lineTo(23, 15);
    arrow.lineTo(23, 11);
    arrow.lineTo(9, 11);
    arrow.lineTo(9, 15);
    arrow.closeSubpath();
    painter.drawPath(arrow);
    return pixmap;
}
